// Certificates of entries: a dated, numbered document whose lines are entries made by hand, and
// the correction certificate that fills its lines from the linked analytic items.
#pragma once

#include <finance/model/fin_dm_sql_spravka.h>
#include <finance/model/fin_pd_spravka_list.h>

class TpdCurrency;
class TpdEmployes;
class TpdWireBalanceArticle;
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_article.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// The certificate of entries: its lines are the entries (TpdWire) whose SpravkaDocId it is, and
// it makes no primary documents. A correction certificate has its account and currency.
class TpdWireSpravkaDoc : public TpdFinSpravkaDoc
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString JournalOrder READ JournalOrder WRITE SetJournalOrder)
    Q_PROPERTY(TObjectID MolId READ MolId WRITE SetMolId)
    Q_PROPERTY(TpdEmployes *Mol READ Mol)
    Q_PROPERTY(TObjectID BalanceArticleID READ BalanceArticleID WRITE SetBalanceArticleID)
    Q_PROPERTY(TpdWireBalanceArticle *BalanceArticle READ BalanceArticle)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
public:
    Q_INVOKABLE explicit TpdWireSpravkaDoc(TFWObject *owner = nullptr) : TpdFinSpravkaDoc(owner) { }
    const QMetaObject *LineClass() const override;
    bool UsePrimaryDoc() override { return false; }

    QString JournalOrder() const { return m_journalOrder; }
    void SetJournalOrder(const QString &v) { SetStringField(m_journalOrder, v); }
    TObjectID MolId();
    void SetMolId(TObjectID v);
    TpdEmployes *Mol();
    TObjectID BalanceArticleID();
    void SetBalanceArticleID(TObjectID v);
    TpdWireBalanceArticle *BalanceArticle();
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();

    // The lines of a correction: checks the currency ("Не указана валюта!"), the account ("Не
    // указан счет!") and the date ("Не указана дата!"), then replaces the stored lines by one
    // entry per balance of the account in the currency that holds a linked item, at the rate of
    // type 2 on the date, saved at once. All new lines or, on any error, the old ones: the work
    // runs under a savepoint of the caller's transaction, which it never commits.
    void FormCorrectionLines();

private:
    QString m_journalOrder;
    TObjectID m_molId;
    TpdEmployes *m_mol = nullptr;
    TObjectID m_balanceArticleId;
    TpdWireBalanceArticle *m_balanceArticle = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
};

class TpdWireSpravkaDocList : public TpdFinSpravkaDocList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdWireSpravkaDocList(TFWObject *owner = nullptr) : TpdFinSpravkaDocList(owner) { }
    TpdWireSpravkaDoc *ItemAt(int index) const { return static_cast<TpdWireSpravkaDoc *>(Item(index)); }
};

class TdmWireSpravkaDoc : public TdmFinSpravkaDoc
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmWireSpravkaDoc(TDMSession *session);
};
