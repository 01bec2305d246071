// The cash row of a cashier report in one currency (table scs_money_kassir), which is also a line
// of a cash-book sheet once the cash book has taken it in; its list and its mapper.
#pragma once

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

class TpdCurrency;
class TpdMol;
class TpdScsReportKassir;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)
Q_MOC_INCLUDE(<sales/reports/scs_pd_report_to_airline_kassir.h>)

// Opening sum, inflow, outflow and closing sum in the row's currency and in national money, and
// the exchange difference. While idle the sum setters round to the currency's digits and keep
// the closing sums: closing = opening + inflow - |outflow| (an outflow may be stored with either
// sign). Loading stores the values as they are.
class TpdScsMoneyKassir : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Кассир")
    Q_PROPERTY(TObjectID ScsReportToAirlineId READ ScsReportToAirlineId WRITE SetScsReportToAirlineId)
    Q_PROPERTY(TpdScsReportKassir *ScsReportToAirline READ ScsReportToAirline)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ GetCurrency)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(TpdMol *Mol READ Mol)
    Q_PROPERTY(QString MolName READ MolName)
    Q_PROPERTY(QString MolNum READ MolNum)
    Q_PROPERTY(double PSumCurrIn READ PSumCurrIn WRITE SetPSumCurrIn)
    Q_PROPERTY(double PSumCurrOborotIn READ PSumCurrOborotIn WRITE SetPSumCurrOborotIn)
    Q_PROPERTY(double PSumCurrOborotOut READ PSumCurrOborotOut WRITE SetPSumCurrOborotOut)
    Q_PROPERTY(double PSumCurrOut READ PSumCurrOut WRITE SetPSumCurrOut)
    Q_PROPERTY(double PSumNdeIn READ PSumNdeIn WRITE SetPSumNdeIn)
    Q_PROPERTY(double PSumNdeOborotIn READ PSumNdeOborotIn WRITE SetPSumNdeOborotIn)
    Q_PROPERTY(double PSumNdeOborotOut READ PSumNdeOborotOut WRITE SetPSumNdeOborotOut)
    Q_PROPERTY(double PSumNdeOut READ PSumNdeOut WRITE SetPSumNdeOut)
    Q_PROPERTY(double PsumCourseRazn READ PsumCourseRazn WRITE SetPsumCourseRazn)
public:
    Q_INVOKABLE explicit TpdScsMoneyKassir(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) { }
    const QMetaObject *DocClass() const override;

    TObjectID ScsReportToAirlineId() const;
    void SetScsReportToAirlineId(TObjectID v);
    TpdScsReportKassir *ScsReportToAirline();
    TObjectID CurrencyId() const;
    void SetCurrencyId(TObjectID v);
    TpdCurrency *GetCurrency();
    TObjectID MolID() const;
    void SetMolID(TObjectID v);
    TpdMol *Mol();
    // Name and personnel number of the cashier of the row's report (of the row's own cashier
    // for a carried-over line, which has no report).
    QString MolName();
    QString MolNum();

    double PSumCurrIn() const { return m_psumCurrIn; }
    void SetPSumCurrIn(double v);
    double PSumCurrOborotIn() const { return m_psumCurrOborotIn; }
    void SetPSumCurrOborotIn(double v);
    double PSumCurrOborotOut() const { return m_psumCurrOborotOut; }
    void SetPSumCurrOborotOut(double v);
    double PSumCurrOut() const { return m_psumCurrOut; }
    void SetPSumCurrOut(double v);
    double PSumNdeIn() const { return m_psumNdeIn; }
    void SetPSumNdeIn(double v);
    double PSumNdeOborotIn() const { return m_psumNdeOborotIn; }
    void SetPSumNdeOborotIn(double v);
    double PSumNdeOborotOut() const { return m_psumNdeOborotOut; }
    void SetPSumNdeOborotOut(double v);
    double PSumNdeOut() const { return m_psumNdeOut; }
    void SetPSumNdeOut(double v);
    double PsumCourseRazn() const { return m_psumCourseRazn; }
    void SetPsumCourseRazn(double v) { SetFloatField(m_psumCourseRazn, v); }

    // The national currency (setting CURRENCY), kept after its first use.
    TpdCurrency *NdeCurrency();

    // The first row of the cashier in the currency on the latest cash-book sheet of the currency
    // dated before the date; unsaved (id 0) when there is none. Owned by owner.
    static TpdScsMoneyKassir *CreateLastBooked(TFWObject *owner, TObjectID currencyId, TDateTime date, TObjectID molId);

private:
    // Stores the value when it differs exactly; true when it changed.
    bool storeExact(double &field, double v);
    // The sum rounded to the currency's digits (as it is without a stored currency).
    static double roundBy(TpdCurrency *currency, double v);
    void setCurrSum(double &field, double v);
    void setNdeSum(double &field, double v);

    TObjectID m_reportId;
    TpdScsReportKassir *m_report = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_molId;
    TpdMol *m_mol = nullptr;
    TpdCurrency *m_nde = nullptr;
    double m_psumCurrIn = 0;
    double m_psumCurrOborotIn = 0;
    double m_psumCurrOborotOut = 0;
    double m_psumCurrOut = 0;
    double m_psumNdeIn = 0;
    double m_psumNdeOborotIn = 0;
    double m_psumNdeOborotOut = 0;
    double m_psumNdeOut = 0;
    double m_psumCourseRazn = 0;
};

class TpdScsMoneyKassirList : public TpdFlowLineDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsMoneyKassirList(TFWObject *owner = nullptr);
    TpdScsMoneyKassir *GetItem(int index) override { return static_cast<TpdScsMoneyKassir *>(TPDList::GetItem(index)); }
    TpdScsMoneyKassir *CurrentItem() const { return static_cast<TpdScsMoneyKassir *>(GetCurrent()); }
    // The row of the currency; nil when there is none.
    TpdScsMoneyKassir *FindByCurrency(TObjectID currencyId);

    // The rows of one cashier report.
    static TpdScsMoneyKassirList *CreateByReport(TFWObject *owner, TObjectID reportId);
    // The rows of the currency of the cashier reports of that day.
    static TpdScsMoneyKassirList *CreateByDateCurrency(TFWObject *owner, TDateTime date, TObjectID currencyId);
    // The rows of the currency on no cash-book sheet yet, of cashier reports starting on or
    // before the date (in any status: a report whose rows are booked refuses a recount).
    static TpdScsMoneyKassirList *CreateUnbooked(TFWObject *owner, TObjectID currencyId, TDateTime date);
    // Whether a row of the report is on a cash-book sheet, read afresh from the database.
    static bool HasBookedRows(TDMSession *session, TObjectID reportId);
    // Deletes the rows of the report in the database.
    static void DeleteByReport(TDMSession *session, TObjectID reportId);
};

class TdmScsMoneyKassir : public TdmFlowLineDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmScsMoneyKassir(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_money_kassir"); }
    QString IdFieldName() const override { return QStringLiteral("scs_money_kassir_id"); }

    void OpenByReport(TObjectID reportId);
    void OpenByDateCurrency(TDateTime date, TObjectID currencyId);
    void OpenUnbooked(TObjectID currencyId, TDateTime date);
    void OpenLastBooked(TObjectID currencyId, TDateTime date, TObjectID molId);
    // Whether a row of the report is on a cash-book sheet.
    bool HasBookedRows(TObjectID reportId);
    // Deletes the rows of the report.
    void DeleteByReport(TObjectID reportId);
};
