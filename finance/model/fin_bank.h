// Bank documents: statements that write the bank account's turnover, the kind whose lines
// settle debt-control records, and its debit/credit variant with balance articles.
#pragma once

#include "fin_dm_sql_fin_money_doc.h"
#include "fin_money_doc.h"

class TpdBalanceArticle;

// A bank statement entry: each line writes one turnover row of the own bank account.
class TpdBank : public TpdFinMoneyDoc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBank(TFWObject *owner = nullptr) : TpdFinMoneyDoc(owner) { }
    double GetLeaveDB() override;
    const QMetaObject *GetLineClass() const override;
    // One movement row per line (the line's own row when it has one), in and out never below 0.
    void WriteTurnover() override;
};

class TpdFinBankContract : public TpdFinMoneyDocContract
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinBankContract(TFWObject *owner = nullptr) : TpdFinMoneyDocContract(owner) { }
    // The line, then its turnover row.
    void Delete() override;

protected:
    const QMetaObject *moneyDocClass() const override;
};

class TpdFinBankContractList : public TpdFinMoneyDocContractList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinBankContractList(TFWObject *owner = nullptr) : TpdFinMoneyDocContractList(owner) { }
};

// A statement entry whose lines are bound to debt-control records on closing.
class TpdBankSrc : public TpdBank
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBankSrc(TFWObject *owner = nullptr) : TpdBank(owner) { }
    void Load(TObjectID id) override;
    // Refused ("Документ содержит нередактируемые линии", "Удаление невозможно") while a line
    // may not be deleted.
    void Delete() override;
    bool CanOpen() override;
    // Takes the document's row lock, binds every line to a record, then closes.
    bool CloseDoc() override;
    const QMetaObject *GetLineClass() const override;
};

class TpdBankSrcContract : public TpdFinBankContract
{
    Q_OBJECT
    Q_PROPERTY(TObjectID MoneyControlId READ MoneyControlId WRITE SetMoneyControlId)
    Q_PROPERTY(double SumSrc READ SumSrc STORED false)
public:
    Q_INVOKABLE explicit TpdBankSrcContract(TFWObject *owner = nullptr) : TpdFinBankContract(owner) { }

    TObjectID MoneyControlId() const { return m_moneyControlId; }
    // Outside loading a new record gives the line its contract and its remainder.
    virtual void SetMoneyControlId(TObjectID v);
    TpdMoneyControl *MoneyControl();
    // The record's remainder in the line currency; 0 when the record has no currency.
    double SumSrc();

    TObjectID GetMoneyControlIDValue() override { return m_moneyControlId; }
    TpdMoneyControl *GetMoneyControlValue() override { return MoneyControl(); }
    void FillMoneyControlID(TObjectID id) override { SetMoneyControlId(id); }
    bool HasMoneyControl() override { return true; }

    // Gives a line without record a new record carrying the payment alone ("Не введено суммы"
    // for a line without sums).
    virtual void BindMoneyControl();
    virtual bool CanOpenLine() { return true; }

    // The newest other line bound to the record (an empty line when none).
    static TpdBankSrcContract *CreateByMoneyControl(TFWObject *owner, TObjectID moneyControlId, TObjectID lineId);

protected:
    const QMetaObject *moneyDocClass() const override;

private:
    TObjectID m_moneyControlId;
    TPDObject *m_moneyControl = nullptr;
};

class TpdBankSrcContractList : public TpdFinBankContractList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBankSrcContractList(TFWObject *owner = nullptr) : TpdFinBankContractList(owner) { }
    // The lines bound to the record except the given one, newest first.
    static TpdBankSrcContractList *CreateByMoneyControl(TFWObject *owner, TObjectID moneyControlId, TObjectID lineId);
};

// The debit/credit variant: the document and each line name a balance article.
class TpdBankDK : public TpdBankSrc
{
    Q_OBJECT
    Q_PROPERTY(TObjectID BalanceArticleId READ BalanceArticleId WRITE SetBalanceArticleId)
    Q_PROPERTY(QString BalanceArticleKod READ BalanceArticleKod WRITE SetBalanceArticleKod STORED false)
public:
    Q_INVOKABLE explicit TpdBankDK(TFWObject *owner = nullptr) : TpdBankSrc(owner) { }
    TObjectID BalanceArticleId() const { return m_balanceArticleId; }
    void SetBalanceArticleId(TObjectID v) { SetReference(m_balanceArticleId, m_balanceArticle, v); }
    TpdBalanceArticle *BalanceArticle();
    QString BalanceArticleKod();
    // Among the accounts of the own bank account's services; an unknown code aborts silently.
    void SetBalanceArticleKod(const QString &v);
    bool LoadByKodValue(const QVariant &key) override;
    const QMetaObject *GetLineClass() const override;

private:
    TObjectID m_balanceArticleId;
    TPDObject *m_balanceArticle = nullptr;
};

class TpdBankDKContract : public TpdBankSrcContract
{
    Q_OBJECT
    Q_PROPERTY(TObjectID BalanceArticleId READ BalanceArticleId WRITE SetBalanceArticleId)
    Q_PROPERTY(QString BalanceArticleKod READ BalanceArticleKod WRITE SetBalanceArticleKod STORED false)
public:
    Q_INVOKABLE explicit TpdBankDKContract(TFWObject *owner = nullptr) : TpdBankSrcContract(owner) { }
    TObjectID BalanceArticleId() const { return m_balanceArticleId; }
    void SetBalanceArticleId(TObjectID v) { SetReference(m_balanceArticleId, m_balanceArticle, v); }
    TpdBalanceArticle *BalanceArticle();
    QString BalanceArticleKod();
    // By code alone; an unknown code aborts silently.
    void SetBalanceArticleKod(const QString &v);

protected:
    const QMetaObject *moneyDocClass() const override;

private:
    TObjectID m_balanceArticleId;
    TPDObject *m_balanceArticle = nullptr;
};

// The mappers of the kinds: the columns live in the money-document mappers, which write the
// column of each kind object they are given.
class TdmBankSrc : public TdmFinMoneyDoc
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IdmFinMoneyDoc)
public:
    Q_INVOKABLE explicit TdmBankSrc(TDMSession *session) : TdmFinMoneyDoc(session) { }
};

class TdmBankDK : public TdmBankSrc
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IdmFinMoneyDoc)
public:
    Q_INVOKABLE explicit TdmBankDK(TDMSession *session) : TdmBankSrc(session) { }
    // The document whose id is the key.
    void OpenByKodValue(const QVariant &key);
};

class TDMBankSrcContract : public TdmFinMoneyDocContract
{
    Q_OBJECT
    Q_INTERFACES(IdmFinMoneyDocContract)
public:
    Q_INVOKABLE explicit TDMBankSrcContract(TDMSession *session) : TdmFinMoneyDocContract(session) { }
    // Lines of the record other than the given one, newest first.
    void OpenByMoneyControl(TObjectID moneyControlId, TObjectID lineId);
};

class TdmBankDKContract : public TDMBankSrcContract
{
    Q_OBJECT
    Q_INTERFACES(IdmFinMoneyDocContract)
public:
    Q_INVOKABLE explicit TdmBankDKContract(TDMSession *session) : TDMBankSrcContract(session) { }
};
