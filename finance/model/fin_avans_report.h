// Advance reports: the money document in which an accountable person accounts for cash
// received in advance, in an older form and a newer one with balance articles.
#pragma once

#include "fin_dm_sql_fin_money_doc.h"
#include "fin_money_doc.h"

class TpdBalanceArticle;

class TpdAvansReport : public TpdFinMoneyDoc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdAvansReport(TFWObject *owner = nullptr) : TpdFinMoneyDoc(owner) { }
    void DatChanged() override { SetDatWire(Dat()); }
    // The source person's cash in the document currency just before this document; reading it
    // also makes it the document's sum.
    double GetLeaveDB() override;
    const QMetaObject *GetLineClass() const override;
};

class TpdAvansReportContract : public TpdFinMoneyDocContract
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdAvansReportContract(TFWObject *owner = nullptr) : TpdFinMoneyDocContract(owner) { }

protected:
    const QMetaObject *moneyDocClass() const override;
};

// The newer form: the balance article of the person's advances on the document and one on
// every line.
class TpdAvansReportNew : public TpdAvansReport
{
    Q_OBJECT
    Q_PROPERTY(TObjectID BalanceArticleID READ BalanceArticleID WRITE SetBalanceArticleID)
    Q_PROPERTY(QString BalanceArticleKod READ BalanceArticleKod STORED false)
public:
    Q_INVOKABLE explicit TpdAvansReportNew(TFWObject *owner = nullptr) : TpdAvansReport(owner) { }
    TObjectID BalanceArticleID() const { return m_balanceArticleId; }
    void SetBalanceArticleID(TObjectID v) { SetReference(m_balanceArticleId, m_balanceArticle, v); }
    TpdBalanceArticle *BalanceArticle();
    QString BalanceArticleKod();
    // Then, also while loading, the only balance article of the cash-service folders.
    void SetCurrencyId(TObjectID v) override;
    const QMetaObject *GetLineClass() const override;

private:
    TObjectID m_balanceArticleId;
    TPDObject *m_balanceArticle = nullptr;
};

class TpdAvansReportNewContract : public TpdAvansReportContract
{
    Q_OBJECT
    Q_PROPERTY(TObjectID BalanceArticleId READ BalanceArticleId WRITE SetBalanceArticleId)
    Q_PROPERTY(QString BalanceArticleKod READ BalanceArticleKod WRITE SetBalanceArticleKod STORED false)
public:
    Q_INVOKABLE explicit TpdAvansReportNewContract(TFWObject *owner = nullptr) : TpdAvansReportContract(owner) { }
    TObjectID BalanceArticleId() const { return m_balanceArticleId; }
    void SetBalanceArticleId(TObjectID v) { SetReference(m_balanceArticleId, m_balanceArticle, v); }
    TpdBalanceArticle *BalanceArticle();
    QString BalanceArticleKod();
    // Among the accounts of the line's financial article; an unknown code aborts silently.
    void SetBalanceArticleKod(const QString &v);

protected:
    const QMetaObject *moneyDocClass() const override;

private:
    TObjectID m_balanceArticleId;
    TPDObject *m_balanceArticle = nullptr;
};

// The newer form's mappers add the balance article.
class TdmAvansReportNew : public TdmFinMoneyDoc
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IdmFinMoneyDoc)
public:
    Q_INVOKABLE explicit TdmAvansReportNew(TDMSession *session) : TdmFinMoneyDoc(session) { }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
};

class TdmAvansReportNewContract : public TdmFinMoneyDocContract
{
    Q_OBJECT
    Q_INTERFACES(IdmFinMoneyDocContract)
public:
    Q_INVOKABLE explicit TdmAvansReportNewContract(TDMSession *session) : TdmFinMoneyDocContract(session) { }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
};

// Registers the advance reports, their lines and mappers.
void RegisterFinanceAvansClasses();
