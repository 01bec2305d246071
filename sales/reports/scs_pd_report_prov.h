// The inspector's report: the inspector's copies of the sales of one airline code,
// organisation, sub-division and period, checked against the registers.
#pragma once

#include "scs_pd_report_to_airline.h"

class TpdSaleProv;
class TpdSaleProvList;

inline const char *const ScsWrongPeriodText = "Неверный период.";
inline const char *const ScsNoOrgText = "Не заполнена организация.";

class TpdScsReportProv : public TpdScsReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(int InReport READ InReport WRITE SetInReport STORED false)
public:
    Q_INVOKABLE explicit TpdScsReportProv(TFWObject *owner = nullptr) : TpdScsReport(owner) { }
    ~TpdScsReportProv() override;

    // Kept in memory only.
    int InReport() const { return m_inReport; }
    void SetInReport(int v) { m_inReport = v; }

    // The sales in a register marked checked; in a register not checked; outside a register
    // or not checked. Each read on first use and owned by the report.
    TpdSaleProvList *GetCheckedSales();
    TpdSaleProvList *GetUncheckedSales();
    TpdSaleProvList *GetUnconfirmedSales();
    void FreeCheckedSales();
    void FreeUncheckedSales();
    void FreeUnconfirmedSales();

    // Fills the report with the inspector sales of its code, organisation, sub-division and
    // period; refuses a wrong period and a missing organisation before any query. Commits.
    void FillSales();
    // Numbers the processed sales of the report 1, 2, … within each register. Commits.
    void UpdateNumPz();
    // Whether a sale of the report has no inspector's register; whether a processed sale has
    // no position in its register.
    bool HasSalesWithoutReestr();
    bool HasUnnumberedSales();
    // Takes the processed sale back to the differences: its position becomes 0 and its status 0,
    // and the processed sales of its register above it move down by one. All of it in one
    // savepoint: a failure leaves every position as it was (the report's caches are dropped).
    void ReturnCheckedSale(TpdSaleProv *sale);

    // No period rule.
    void SetKodAvia(const QString &v) override;
    // The inspector report closes and reopens without chain checks and without a recount.
    bool CheckBeforeClose() override { return true; }
    bool CheckBeforeOpen() override { return true; }

protected:
    TpdSaleList *loadLines(TFWObject *owner) override;
    // After the import guard: the inspector sales leave the report (keeping their data), then
    // the airline report's release.
    void releaseLinkedSales() override;

private:
    int m_inReport = 0;
    TpdSaleProvList *m_checked = nullptr;
    TpdSaleProvList *m_unchecked = nullptr;
    TpdSaleProvList *m_unconfirmed = nullptr;
};

// The inspector reports' mapper: the chain queries keyed by airline code and sub-division.
class TSQLScsReportProv : public TSQLScsReport
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLScsReportProv(TDMSession *session) : TSQLScsReport(session) { }
    bool NoOverlap(TpdScsReport *report) override;
    bool NoEarlierOpen(TpdScsReport *report) override;
    bool NoLaterClosed(TpdScsReport *report) override;

private:
    QString codeAndPdr(TSQLParams &params, TpdScsReport *report);
};
