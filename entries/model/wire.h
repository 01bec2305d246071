// The accounting entry: one double-entry posting with its analytics, and the balance list.
#pragma once

#include <flow/flow_doc_cur.h>

#include <core/model/fw_list.h>

class TpdCurrency;
class TpdProcessIn;
class TpdWireBalanceArticle;
class TpdWireList;
class TpdWireNsi;
class TpdWirePeriod;
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_article.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_accounts.h>)
Q_MOC_INCLUDE(<flow/flow_pd_process_in.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<entries/model/wire_period.h>)

// A sum moved on a date from the credit of one ledger account to the debit of another, in one
// currency, with up to five analytic items per side. Entries of a certificate (SpravkaDocId set)
// fill themselves in as the accountant types; generated entries keep what their writer set.
class TpdWire : public TpdFlowLineCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID dtID READ dtID WRITE SetdtID)
    Q_PROPERTY(TpdWireBalanceArticle *Dt READ Dt)
    Q_PROPERTY(TObjectID ktID READ ktID WRITE SetktID)
    Q_PROPERTY(TpdWireBalanceArticle *Kt READ Kt)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(double PsummCurr READ PsummCurr WRITE SetPsummCurr)
    Q_PROPERTY(double PSumNde READ PSumNde WRITE SetPSumNde)
    Q_PROPERTY(QString Overview READ Overview WRITE SetOverview)
    Q_PROPERTY(TObjectID ad1 READ ad1 WRITE Setad1)
    Q_PROPERTY(TObjectID ad2 READ ad2 WRITE Setad2)
    Q_PROPERTY(TObjectID ad3 READ ad3 WRITE Setad3)
    Q_PROPERTY(TObjectID ad4 READ ad4 WRITE Setad4)
    Q_PROPERTY(TObjectID ad5 READ ad5 WRITE Setad5)
    Q_PROPERTY(TObjectID ak1 READ ak1 WRITE Setak1)
    Q_PROPERTY(TObjectID ak2 READ ak2 WRITE Setak2)
    Q_PROPERTY(TObjectID ak3 READ ak3 WRITE Setak3)
    Q_PROPERTY(TObjectID ak4 READ ak4 WRITE Setak4)
    Q_PROPERTY(TObjectID ak5 READ ak5 WRITE Setak5)
    Q_PROPERTY(TpdWireNsi *AnD1 READ AnD1)
    Q_PROPERTY(TpdWireNsi *AnD2 READ AnD2)
    Q_PROPERTY(TpdWireNsi *AnD3 READ AnD3)
    Q_PROPERTY(TpdWireNsi *AnD4 READ AnD4)
    Q_PROPERTY(TpdWireNsi *AnD5 READ AnD5)
    Q_PROPERTY(TpdWireNsi *AnK1 READ AnK1)
    Q_PROPERTY(TpdWireNsi *AnK2 READ AnK2)
    Q_PROPERTY(TpdWireNsi *AnK3 READ AnK3)
    Q_PROPERTY(TpdWireNsi *AnK4 READ AnK4)
    Q_PROPERTY(TpdWireNsi *AnK5 READ AnK5)
    Q_PROPERTY(TObjectID DocInId READ DocInId WRITE SetDocInId)
    Q_PROPERTY(TObjectID DocLineInId READ DocLineInId WRITE SetDocLineInId)
    Q_PROPERTY(TObjectID WirePeriodID READ WirePeriodID WRITE SetWirePeriodID)
    Q_PROPERTY(TpdWirePeriod *WirePeriod READ WirePeriod)
    Q_PROPERTY(TObjectID SpravkaDocId READ SpravkaDocId WRITE SetSpravkaDocId)
    Q_PROPERTY(TObjectID FlowProcessInID READ FlowProcessInID WRITE SetFlowProcessInID)
    Q_PROPERTY(TpdProcessIn *FlowProcessIn READ FlowProcessIn)
public:
    Q_INVOKABLE explicit TpdWire(TFWObject *owner = nullptr);

    // The certificates of entries keep their rows in fin_spravka_doc.
    const QMetaObject *DocClass() const override;

    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    // A changed account of a certificate entry takes the account's dictionaries into its side's
    // analytics, then the values the certificate's previous entry used for those dictionaries.
    TObjectID dtID();
    void SetdtID(TObjectID v);
    TpdWireBalanceArticle *Dt();
    TObjectID ktID();
    void SetktID(TObjectID v);
    TpdWireBalanceArticle *Kt();
    // A changed currency of a dated certificate entry takes its rate of type 2 on the date.
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    // The entry's own currency, not a document's.
    TpdCurrency *GetCurrency() override { return Currency(); }
    // A changed rate or sum of a certificate entry converts the sum into the national currency.
    double Kurs() const { return m_kurs; }
    void SetKurs(double v);
    double PsummCurr() const { return m_psummCurr; }
    void SetPsummCurr(double v);
    double PSumNde() const { return m_psumNde; }
    void SetPSumNde(double v) { SetFloatField(m_psumNde, v); }
    QString Overview() const { return m_overview; }
    void SetOverview(const QString &v) { SetStringField(m_overview, v); }

    // Analytics 1..5 of the debit side (debit true) or the credit side, and their items.
    TObjectID Analytic(bool debit, int n);
    void SetAnalytic(bool debit, int n, TObjectID v);
    TpdWireNsi *AnalyticItem(bool debit, int n);
    TObjectID ad1() { return Analytic(true, 1); }
    TObjectID ad2() { return Analytic(true, 2); }
    TObjectID ad3() { return Analytic(true, 3); }
    TObjectID ad4() { return Analytic(true, 4); }
    TObjectID ad5() { return Analytic(true, 5); }
    void Setad1(TObjectID v) { SetAnalytic(true, 1, v); }
    void Setad2(TObjectID v) { SetAnalytic(true, 2, v); }
    void Setad3(TObjectID v) { SetAnalytic(true, 3, v); }
    void Setad4(TObjectID v) { SetAnalytic(true, 4, v); }
    void Setad5(TObjectID v) { SetAnalytic(true, 5, v); }
    TObjectID ak1() { return Analytic(false, 1); }
    TObjectID ak2() { return Analytic(false, 2); }
    TObjectID ak3() { return Analytic(false, 3); }
    TObjectID ak4() { return Analytic(false, 4); }
    TObjectID ak5() { return Analytic(false, 5); }
    void Setak1(TObjectID v) { SetAnalytic(false, 1, v); }
    void Setak2(TObjectID v) { SetAnalytic(false, 2, v); }
    void Setak3(TObjectID v) { SetAnalytic(false, 3, v); }
    void Setak4(TObjectID v) { SetAnalytic(false, 4, v); }
    void Setak5(TObjectID v) { SetAnalytic(false, 5, v); }
    TpdWireNsi *AnD1() { return AnalyticItem(true, 1); }
    TpdWireNsi *AnD2() { return AnalyticItem(true, 2); }
    TpdWireNsi *AnD3() { return AnalyticItem(true, 3); }
    TpdWireNsi *AnD4() { return AnalyticItem(true, 4); }
    TpdWireNsi *AnD5() { return AnalyticItem(true, 5); }
    TpdWireNsi *AnK1() { return AnalyticItem(false, 1); }
    TpdWireNsi *AnK2() { return AnalyticItem(false, 2); }
    TpdWireNsi *AnK3() { return AnalyticItem(false, 3); }
    TpdWireNsi *AnK4() { return AnalyticItem(false, 4); }
    TpdWireNsi *AnK5() { return AnalyticItem(false, 5); }

    TObjectID DocInId() const { return m_docInId; }
    void SetDocInId(TObjectID v) { SetIDField(m_docInId, v); }
    TObjectID DocLineInId() const { return m_docLineInId; }
    void SetDocLineInId(TObjectID v) { SetIDField(m_docLineInId, v); }
    TObjectID WirePeriodID();
    void SetWirePeriodID(TObjectID v);
    TpdWirePeriod *WirePeriod();
    // The certificate; an idle change makes it the source document too.
    TObjectID SpravkaDocId() const { return m_spravkaDocId; }
    void SetSpravkaDocId(TObjectID v);
    TObjectID FlowProcessInID();
    void SetFlowProcessInID(TObjectID v);
    TpdProcessIn *FlowProcessIn();

    // The currency of a new certificate entry: that of the certificate's previous entry, else
    // the national currency.
    TObjectID DefaultCurrencyId();

    // The balances of the account at the end of the day before the date, debit minus credit, by
    // the analytics the flags ("1;0;0;0;0") ask for while the switch is on; counted from the
    // start of the period that holds the date (from the first entry when none does). The list
    // belongs to the owner.
    static TpdWireList *CreateOstList(TFWObject *owner, const QString &flags, const QString &entryOwner,
                                      bool analytics, TObjectID currencyId, TObjectID accountId, TDateTime date);

private:
    // A certificate entry outside loading, copying and saving: the one that fills itself in.
    bool fillsItself() const;
    // The certificate's previous entry (the model entry), or none.
    TpdWire *previousEntry(std::unique_ptr<TPDList> &holder);
    void takeAccountDictionaries(bool debit);
    void takePreviousAnalytics(bool debit);
    void convertToNde();

    TDateTime m_dat;
    TObjectID m_dtId;
    TpdWireBalanceArticle *m_dt = nullptr;
    TObjectID m_ktId;
    TpdWireBalanceArticle *m_kt = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    double m_kurs = 0;
    double m_psummCurr = 0;
    double m_psumNde = 0;
    QString m_overview;
    TObjectID m_an[2][5];
    TpdWireNsi *m_anItem[2][5] = {};
    TObjectID m_docInId;
    TObjectID m_docLineInId;
    TObjectID m_wirePeriodId;
    TpdWirePeriod *m_wirePeriod = nullptr;
    TObjectID m_spravkaDocId;
    TObjectID m_flowProcessInId;
    TpdProcessIn *m_flowProcessIn = nullptr;
};

class TpdWireList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdWireList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdWire *ItemAt(int index) const { return static_cast<TpdWire *>(Item(index)); }
};
