// Journal-order rows: one ledger account over a date range, by the chosen breakdown keys, with
// the opening and closing balances, the turnovers and the turnovers by correspondent account.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

class TpdCurrency;
class TpdWireBalanceArticle;
class TpdWireNsi;
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_article.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_accounts.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)

// The turnover of a journal row with one correspondent account. Never stored.
class TpdWireJournalLine : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID BalanceArticleID READ BalanceArticleID WRITE SetBalanceArticleID)
    Q_PROPERTY(TpdWireBalanceArticle *BalanceArticle READ BalanceArticle)
    Q_PROPERTY(double PSumNde READ PSumNde WRITE SetPSumNde)
    Q_PROPERTY(double PSumCur READ PSumCur WRITE SetPSumCur)
public:
    Q_INVOKABLE explicit TpdWireJournalLine(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID BalanceArticleID();
    void SetBalanceArticleID(TObjectID v);
    TpdWireBalanceArticle *BalanceArticle();
    double PSumNde() const { return m_psumNde; }
    void SetPSumNde(double v) { SetFloatField(m_psumNde, v); }
    double PSumCur() const { return m_psumCur; }
    void SetPSumCur(double v) { SetFloatField(m_psumCur, v); }

private:
    TObjectID m_balanceArticleId;
    TpdWireBalanceArticle *m_balanceArticle = nullptr;
    double m_psumNde = 0;
    double m_psumCur = 0;
};

class TpdWireJournalLineList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdWireJournalLineList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdWireJournalLine *ItemAt(int index) const { return static_cast<TpdWireJournalLine *>(Item(index)); }
    // The line of the correspondent account, or none.
    TpdWireJournalLine *Find(TObjectID accountId) const;
};

// One row of a journal-order. Never stored; the closing balance follows every change of an
// opening or turnover field, on the side the account's type asks for.
class TpdWireJournal : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID BalanceArticleID READ BalanceArticleID WRITE SetBalanceArticleID)
    Q_PROPERTY(TpdWireBalanceArticle *BalanceArticle READ BalanceArticle)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID An1ID READ An1ID WRITE SetAn1ID)
    Q_PROPERTY(TObjectID An2ID READ An2ID WRITE SetAn2ID)
    Q_PROPERTY(TObjectID An3ID READ An3ID WRITE SetAn3ID)
    Q_PROPERTY(TObjectID An4ID READ An4ID WRITE SetAn4ID)
    Q_PROPERTY(TObjectID An5ID READ An5ID WRITE SetAn5ID)
    Q_PROPERTY(TpdWireNsi *An1 READ An1)
    Q_PROPERTY(TpdWireNsi *An2 READ An2)
    Q_PROPERTY(TpdWireNsi *An3 READ An3)
    Q_PROPERTY(TpdWireNsi *An4 READ An4)
    Q_PROPERTY(TpdWireNsi *An5 READ An5)
    Q_PROPERTY(double SaldoBegDebNde READ SaldoBegDebNde WRITE SetSaldoBegDebNde)
    Q_PROPERTY(double SaldoBegKrtNde READ SaldoBegKrtNde WRITE SetSaldoBegKrtNde)
    Q_PROPERTY(double SaldoBegDebCur READ SaldoBegDebCur WRITE SetSaldoBegDebCur)
    Q_PROPERTY(double SaldoBegKrtCur READ SaldoBegKrtCur WRITE SetSaldoBegKrtCur)
    Q_PROPERTY(double OborotDebNde READ OborotDebNde WRITE SetOborotDebNde)
    Q_PROPERTY(double OborotKrtNde READ OborotKrtNde WRITE SetOborotKrtNde)
    Q_PROPERTY(double OborotDebCur READ OborotDebCur WRITE SetOborotDebCur)
    Q_PROPERTY(double OborotKrtCur READ OborotKrtCur WRITE SetOborotKrtCur)
    Q_PROPERTY(double SaldoEndDebNde READ SaldoEndDebNde STORED false)
    Q_PROPERTY(double SaldoEndKrtNde READ SaldoEndKrtNde STORED false)
    Q_PROPERTY(double SaldoEndDebCur READ SaldoEndDebCur STORED false)
    Q_PROPERTY(double SaldoEndKrtCur READ SaldoEndKrtCur STORED false)
    Q_PROPERTY(TpdWireJournalLineList *DebLines READ DebLines)
    Q_PROPERTY(TpdWireJournalLineList *KrtLines READ KrtLines)
public:
    Q_INVOKABLE explicit TpdWireJournal(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID BalanceArticleID();
    void SetBalanceArticleID(TObjectID v);
    TpdWireBalanceArticle *BalanceArticle();
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }

    // Analytic n (1..5) of the row and its item.
    TObjectID AnID(int n);
    void SetAnID(int n, TObjectID v);
    TpdWireNsi *An(int n);
    TObjectID An1ID() { return AnID(1); }
    TObjectID An2ID() { return AnID(2); }
    TObjectID An3ID() { return AnID(3); }
    TObjectID An4ID() { return AnID(4); }
    TObjectID An5ID() { return AnID(5); }
    void SetAn1ID(TObjectID v) { SetAnID(1, v); }
    void SetAn2ID(TObjectID v) { SetAnID(2, v); }
    void SetAn3ID(TObjectID v) { SetAnID(3, v); }
    void SetAn4ID(TObjectID v) { SetAnID(4, v); }
    void SetAn5ID(TObjectID v) { SetAnID(5, v); }
    TpdWireNsi *An1() { return An(1); }
    TpdWireNsi *An2() { return An(2); }
    TpdWireNsi *An3() { return An(3); }
    TpdWireNsi *An4() { return An(4); }
    TpdWireNsi *An5() { return An(5); }

    double SaldoBegDebNde() const { return m_begDebNde; }
    void SetSaldoBegDebNde(double v) { setAmount(m_begDebNde, v); }
    double SaldoBegKrtNde() const { return m_begKrtNde; }
    void SetSaldoBegKrtNde(double v) { setAmount(m_begKrtNde, v); }
    double SaldoBegDebCur() const { return m_begDebCur; }
    void SetSaldoBegDebCur(double v) { setAmount(m_begDebCur, v); }
    double SaldoBegKrtCur() const { return m_begKrtCur; }
    void SetSaldoBegKrtCur(double v) { setAmount(m_begKrtCur, v); }
    double OborotDebNde() const { return m_obDebNde; }
    void SetOborotDebNde(double v) { setAmount(m_obDebNde, v); }
    double OborotKrtNde() const { return m_obKrtNde; }
    void SetOborotKrtNde(double v) { setAmount(m_obKrtNde, v); }
    double OborotDebCur() const { return m_obDebCur; }
    void SetOborotDebCur(double v) { setAmount(m_obDebCur, v); }
    double OborotKrtCur() const { return m_obKrtCur; }
    void SetOborotKrtCur(double v) { setAmount(m_obKrtCur, v); }
    double SaldoEndDebNde() const { return m_endDebNde; }
    double SaldoEndKrtNde() const { return m_endKrtNde; }
    double SaldoEndDebCur() const { return m_endDebCur; }
    double SaldoEndKrtCur() const { return m_endKrtCur; }

    // The debit turnover by credit account, the credit turnover by debit account.
    TpdWireJournalLineList *DebLines();
    TpdWireJournalLineList *KrtLines();

    // Places an opening balance n (national) and c (in currency), debit minus credit, on the
    // side the account's type asks for.
    void PlaceOpening(double n, double c);

    // The whole part of the account's TypeBal: 1 active, 2 passive, 0 active-passive; 0 when the
    // account cannot be loaded.
    int AccountType();
    void SetAccountType(int type) { m_accountType = type; }

private:
    void setAmount(double &field, double v);
    void computeClosing();

    TObjectID m_balanceArticleId;
    TpdWireBalanceArticle *m_balanceArticle = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TDateTime m_dat;
    TObjectID m_an[5];
    TpdWireNsi *m_anItem[5] = {};
    double m_begDebNde = 0, m_begKrtNde = 0, m_begDebCur = 0, m_begKrtCur = 0;
    double m_obDebNde = 0, m_obKrtNde = 0, m_obDebCur = 0, m_obKrtCur = 0;
    double m_endDebNde = 0, m_endKrtNde = 0, m_endDebCur = 0, m_endKrtCur = 0;
    TpdWireJournalLineList *m_debLines = nullptr;
    TpdWireJournalLineList *m_krtLines = nullptr;
    int m_accountType = -1;
};

class TpdWireJournalList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdWireJournalList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdWireJournal *ItemAt(int index) const { return static_cast<TpdWireJournal *>(Item(index)); }

    // The rows of the account from first to last day. keys: property names joined by ";"
    // (CurrencyId when a currency is given, Dat by day, An1ID .. An5ID in ascending order);
    // currencyId 0 any currency; analyticId not 0 only the entries holding that item on the
    // account's side; owner as the balances take it; withoutCertificates drops the entries of
    // certificates. Reads only; the list belongs to the caller.
    static TpdWireJournalList *BuildJournal(TFWObject *session, const QString &keys, TObjectID accountId,
                                            TObjectID currencyId, TObjectID analyticId, TDateTime first,
                                            TDateTime last, const QString &owner, bool byDay,
                                            bool withoutCertificates);
};
