// The sales report to an airline and the cashier's report (table scs_report_to_airline).
#pragma once

#include <core/model/fw.h>
#include <core/sql/sql_object.h>

class TpdSaleList;

class TpdScsReport : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TObjectID PdrID READ PdrID WRITE SetPdrID)
    Q_PROPERTY(TObjectID ContractID READ ContractID WRITE SetContractID)
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(TDateTime DatBegin READ DatBegin WRITE SetDatBegin)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(TDateTime DatReport READ DatReport WRITE SetDatReport)
    Q_PROPERTY(int KolBso READ KolBso WRITE SetKolBso)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(TDateTime FrDat READ FrDat WRITE SetFrDat)
    Q_PROPERTY(TObjectID ProcessStatusID READ ProcessStatusID WRITE SetProcessStatusID)
    Q_PROPERTY(TObjectID FlowProcessInID READ FlowProcessInID WRITE SetFlowProcessInID)
    Q_PROPERTY(QString KodAvia READ KodAvia WRITE SetKodAvia)
public:
    Q_INVOKABLE explicit TpdScsReport(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID OrgID() const { return m_orgId; }
    void SetOrgID(TObjectID v) { SetIDField(m_orgId, v); }
    TObjectID PdrID() const { return m_pdrId; }
    void SetPdrID(TObjectID v) { SetIDField(m_pdrId, v); }
    TObjectID ContractID() const { return m_contractId; }
    void SetContractID(TObjectID v) { SetIDField(m_contractId, v); }
    double Num() const { return m_num; }
    void SetNum(double v) { SetFloatField(m_num, v); }
    TDateTime DatBegin() const { return m_datBegin; }
    void SetDatBegin(TDateTime v) { SetDateTimeField(m_datBegin, v); }
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v) { SetDateTimeField(m_datEnd, v); }
    TDateTime DatReport() const { return m_datReport; }
    void SetDatReport(TDateTime v) { SetDateTimeField(m_datReport, v); }
    // The number of blanks (sales with a blank number) of the report.
    int KolBso() const { return m_kolBso; }
    void SetKolBso(int v) { SetIntegerField(m_kolBso, v); }
    // The cashier of a cashier's report.
    TObjectID MolID() const { return m_molId; }
    void SetMolID(TObjectID v) { SetIDField(m_molId, v); }
    // The fiscal registrar's date, set once the shift is closed.
    TDateTime FrDat() const { return m_frDat; }
    void SetFrDat(TDateTime v) { SetDateTimeField(m_frDat, v); }

    // The report's process status (1 in work).
    TObjectID ProcessStatusID() const { return m_processStatusId; }
    void SetProcessStatusID(TObjectID v) { SetIDField(m_processStatusId, v); }
    // The business process a cashier's report is made under (the setting FLOW_KASSIR).
    TObjectID FlowProcessInID() const { return m_flowProcessInId; }
    void SetFlowProcessInID(TObjectID v) { SetIDField(m_flowProcessInId, v); }
    // The airline's code ("555"), which names the settlement file of the report.
    QString KodAvia() const { return m_kodAvia; }
    void SetKodAvia(const QString &v) { SetStringField(m_kodAvia, v); }

    // The report's sales, read on first use and owned by the report.
    TpdSaleList *GetSales();
    // Drops the loaded sales, so that they are read again.
    void DropSales();

protected:
    // The list GetSales keeps: the sales of the report to the airline.
    virtual TpdSaleList *loadSales();

private:
    TObjectID m_orgId;
    TObjectID m_pdrId;
    TObjectID m_contractId;
    double m_num = 0;
    TDateTime m_datBegin;
    TDateTime m_datEnd;
    TDateTime m_datReport;
    int m_kolBso = 0;
    TObjectID m_molId;
    TDateTime m_frDat;
    TObjectID m_processStatusId;
    TObjectID m_flowProcessInId;
    QString m_kodAvia;
    TpdSaleList *m_sales = nullptr;
};

// The cashier's report: its sales are those whose cashier-report id is the report.
class TpdScsReportKassir : public TpdScsReport
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsReportKassir(TFWObject *owner = nullptr) : TpdScsReport(owner) { }
    // KolBso := the number of the report's sales with a blank number (saved by the caller).
    void CalcKolBso();
    // The one-day report of the cashier on the date other than leaveOut, new when none.
    static TpdScsReportKassir *CreateByMolDat(TFWObject *owner, TObjectID molId, TDateTime dat, TObjectID leaveOut);

protected:
    TpdSaleList *loadSales() override;
};

// The inspector's report to an airline: its sales are the inspector sales (TpdSaleProv) that
// name it in scs_sale.report_prov_id.
class TpdScsReportProv : public TpdScsReport
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsReportProv(TFWObject *owner = nullptr) : TpdScsReport(owner) { }

protected:
    TpdSaleList *loadSales() override;
};

class TdmScsReport : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmScsReport(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_report_to_airline"); }
    QString IdFieldName() const override { return QStringLiteral("scs_report_to_airline_id"); }
};
