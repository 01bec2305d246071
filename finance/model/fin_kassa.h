// Cash documents: money moved through a cash desk held by an accountable person, the
// debit/credit kind with balance articles and its printed order, cash of organisations.
#pragma once

#include "fin_dm_sql_fin_money_doc.h"
#include "fin_money_doc.h"

class TpdBalanceArticle;
class TpdMoneyControl;
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_article.h>)

// The cash base: the posting date follows the document date, and each line writes a movement
// row of the source person's cash.
class TpdFinKassa : public TpdFinMoneyDoc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinKassa(TFWObject *owner = nullptr) : TpdFinMoneyDoc(owner) { }
    void DatChanged() override { SetDatWire(Dat()); }
    // One movement row per line on the source person's cash (sub-division, person and the
    // person's status), the line's own row when it has one.
    void WriteTurnover() override;
};

class TpdFinKassaList : public TpdFinMoneyDocList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinKassaList(TFWObject *owner = nullptr) : TpdFinMoneyDocList(owner) { }
};

// Cash received from or paid out to an accountable person.
class TpdKassa : public TpdFinKassa
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdKassa(TFWObject *owner = nullptr) : TpdFinKassa(owner) { }
    // The source person's cash in the document currency just before this document.
    double GetLeaveDB() override;
    const QMetaObject *GetLineClass() const override;
};

class TpdKassaList : public TpdFinKassaList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdKassaList(TFWObject *owner = nullptr) : TpdFinKassaList(owner) { }
};

// The debit/credit kind: balance articles of the cash desk and of the person on the
// document, one on every line, and lines that may pay debt-control records.
class TpdKassaDK : public TpdKassa
{
    Q_OBJECT
    Q_PROPERTY(TObjectID BalanceArticleId READ BalanceArticleId WRITE SetBalanceArticleId)
    Q_PROPERTY(QString BalanceArticleKod READ BalanceArticleKod WRITE SetBalanceArticleKod STORED false)
    Q_PROPERTY(TObjectID BalanceArticleMolId READ BalanceArticleMolId WRITE SetBalanceArticleMolId)
    Q_PROPERTY(QString BalanceArticleMolKod READ BalanceArticleMolKod WRITE SetBalanceArticleMolKod STORED false)
public:
    Q_INVOKABLE explicit TpdKassaDK(TFWObject *owner = nullptr) : TpdKassa(owner) { }

    TObjectID BalanceArticleId() const { return m_balanceArticleId; }
    void SetBalanceArticleId(TObjectID v) { SetReference(m_balanceArticleId, m_balanceArticle, v); }
    TpdBalanceArticle *BalanceArticle();
    QString BalanceArticleKod();
    // Outside loading, by code; an unknown code aborts silently.
    void SetBalanceArticleKod(const QString &v);
    TObjectID BalanceArticleMolId() const { return m_balanceArticleMolId; }
    void SetBalanceArticleMolId(TObjectID v) { SetReference(m_balanceArticleMolId, m_balanceArticleMol, v); }
    TpdBalanceArticle *BalanceArticleMol();
    QString BalanceArticleMolKod();
    void SetBalanceArticleMolKod(const QString &v);

    // Then, also while loading, the only balance article of the cash-service folders.
    void SetCurrencyId(TObjectID v) override;
    // Refused while a line may not be deleted.
    void Delete() override;
    const QMetaObject *GetLineClass() const override;

private:
    TObjectID m_balanceArticleId;
    TPDObject *m_balanceArticle = nullptr;
    TObjectID m_balanceArticleMolId;
    TPDObject *m_balanceArticleMol = nullptr;
};

class TpdKassaDKList : public TpdKassaList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdKassaDKList(TFWObject *owner = nullptr) : TpdKassaList(owner) { }
};

// A line of cash operations: a balance article and the debt-control record it pays.
class TpdKassaDKContract : public TpdFinMoneyDocContract
{
    Q_OBJECT
    Q_PROPERTY(TObjectID BalanceArticleId READ BalanceArticleId WRITE SetBalanceArticleId)
    Q_PROPERTY(QString BalanceArticleKod READ BalanceArticleKod WRITE SetBalanceArticleKod STORED false)
    Q_PROPERTY(TObjectID MoneyControlId READ MoneyControlId WRITE SetMoneyControlId)
public:
    Q_INVOKABLE explicit TpdKassaDKContract(TFWObject *owner = nullptr) : TpdFinMoneyDocContract(owner) { }

    TObjectID BalanceArticleId() const { return m_balanceArticleId; }
    void SetBalanceArticleId(TObjectID v) { SetReference(m_balanceArticleId, m_balanceArticle, v); }
    TpdBalanceArticle *BalanceArticle();
    QString BalanceArticleKod();
    // By code; an unknown code aborts silently.
    void SetBalanceArticleKod(const QString &v);
    TObjectID MoneyControlId() const { return m_moneyControlId; }
    void SetMoneyControlId(TObjectID v) { SetReference(m_moneyControlId, m_moneyControl, v); }
    TpdMoneyControl *MoneyControl();

    TObjectID GetMoneyControlIDValue() override { return m_moneyControlId; }
    TpdMoneyControl *GetMoneyControlValue() override { return MoneyControl(); }
    void FillMoneyControlID(TObjectID id) override { SetMoneyControlId(id); }
    bool HasMoneyControl() override { return true; }

protected:
    const QMetaObject *moneyDocClass() const override;

private:
    TObjectID m_balanceArticleId;
    TPDObject *m_balanceArticle = nullptr;
    TObjectID m_moneyControlId;
    TPDObject *m_moneyControl = nullptr;
};

// The debit/credit document read for printing a cash order.
class TpdKassaDKOrder : public TpdKassaDK
{
    Q_OBJECT
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleCorrespondent READ BalanceArticleCorrespondent STORED false)
    Q_PROPERTY(QString CurrencyWholeName READ CurrencyWholeName STORED false)
    Q_PROPERTY(QString MonthPropis READ MonthPropis STORED false)
    Q_PROPERTY(QString Osnovanie READ Osnovanie STORED false)
    Q_PROPERTY(QString PSumPropis READ PSumPropis STORED false)
    Q_PROPERTY(QString PSumWithNDSPropis READ PSumWithNDSPropis STORED false)
public:
    Q_INVOKABLE explicit TpdKassaDKOrder(TFWObject *owner = nullptr) : TpdKassaDK(owner) { }

    // The first line's balance article; nil without lines.
    TpdBalanceArticle *BalanceArticleCorrespondent();
    QString CurrencyWholeName();
    // The month of Dat in the genitive ("января" ... "декабря").
    QString MonthPropis() const;
    // The names of the lines' contracts, in line order, joined by "; ".
    QString Osnovanie();
    // Psum (Psum + PsumNds) in words in the document currency.
    QString PSumPropis();
    QString PSumWithNDSPropis();
};

// Cash received from or paid to an organisation.
class TpdKassaInOutOrg : public TpdFinMoneyDoc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdKassaInOutOrg(TFWObject *owner = nullptr) : TpdFinMoneyDoc(owner) { }
    // The counterparty's name.
    QString GetSrcTgt() override;
    void DatChanged() override { SetDatWire(Dat()); }
    double GetLeaveDB() override;
    const QMetaObject *GetLineClass() const override;
};

class TpdKassaInOutOrgContract : public TpdFinMoneyDocContract
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdKassaInOutOrgContract(TFWObject *owner = nullptr) : TpdFinMoneyDocContract(owner) { }

protected:
    const QMetaObject *moneyDocClass() const override;
};

// The balance article the cash-service folders refer to when there is exactly one, else 0 (the
// currency is passed on and not used).
TObjectID OnlyServiceFolderBalanceArticle(TDMSession *session, TObjectID currencyId);

// Psum := the lines' incoming sum when it is not 0, else their outgoing sum.
void RecalcPsumFromLines(TpdFinMoneyDoc *doc);

// The debit/credit mappers add the balance articles (read after the currency, so that a
// loaded document keeps its stored article) and the line's debt-control record.
class TdmKassaDK : public TdmFinMoneyDoc
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IdmFinMoneyDoc)
public:
    Q_INVOKABLE explicit TdmKassaDK(TDMSession *session) : TdmFinMoneyDoc(session) { }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
};

class TdmKassaDKContract : public TdmFinMoneyDocContract
{
    Q_OBJECT
    Q_INTERFACES(IdmFinMoneyDocContract)
public:
    Q_INVOKABLE explicit TdmKassaDKContract(TDMSession *session) : TdmFinMoneyDocContract(session) { }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
};

// Registers the cash documents, their lines and mappers.
void RegisterFinanceCashClasses();
