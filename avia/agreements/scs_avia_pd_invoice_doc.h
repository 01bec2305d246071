// Invoices to agents (table scs_invoise_doc): debit invoices and credit invoices that settle
// one sales report in one currency, with the penalty terms of the agency agreement.
#pragma once

#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>

class TpdMoneyControl;
class TpdOrg;
class TpdSaleList;
class TpdScsAviaContractDoc;
class TpdScsReportKassir;
Q_MOC_INCLUDE(<finance/model/fin_money_control.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<sales/reports/scs_report.h>)
Q_MOC_INCLUDE(<avia/agreements/scs_avia_pd_contract_doc.h>)

class TpdScsAviaInvoiceDoc : public TpdFlowDocSum
{
    Q_OBJECT
    Q_PROPERTY(TDateTime DatProv READ DatProv WRITE SetDatProv)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TpdScsAviaContractDoc *Contract READ Contract)
    Q_PROPERTY(TDateTime DatReport READ DatReport WRITE SetDatReport)
    Q_PROPERTY(TDateTime FineDat READ FineDat WRITE SetFineDat)
    Q_PROPERTY(double Fine READ Fine WRITE SetFine)
    Q_PROPERTY(double FineMax READ FineMax WRITE SetFineMax)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(double PsumReport READ PsumReport WRITE SetPsumReport)
    Q_PROPERTY(double PsumKomis READ PsumKomis WRITE SetPsumKomis)
    Q_PROPERTY(double PsumOld READ PsumOld WRITE SetPsumOld)
    Q_PROPERTY(TObjectID MoneyControlId READ MoneyControlId WRITE SetMoneyControlId)
    Q_PROPERTY(TpdMoneyControl *MoneyControl READ MoneyControl)
    Q_PROPERTY(TObjectID ScsReportToAirlineId READ ScsReportToAirlineId WRITE SetScsReportToAirlineId)
    Q_PROPERTY(TpdScsReportKassir *ScsReportToAirline READ ScsReportToAirline)
    Q_PROPERTY(QString ScsReport READ ScsReport)
public:
    Q_INVOKABLE explicit TpdScsAviaInvoiceDoc(TFWObject *owner = nullptr) : TpdFlowDocSum(owner) { }

    TDateTime DatProv() const { return m_datProv; }
    void SetDatProv(TDateTime v) { SetDateTimeField(m_datProv, v); }
    TObjectID OrgId() const;
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    TObjectID ContractId() const;
    void SetContractId(TObjectID v);
    TpdScsAviaContractDoc *Contract();
    TDateTime DatReport() const { return m_datReport; }
    void SetDatReport(TDateTime v) { SetDateTimeField(m_datReport, v); }
    TDateTime FineDat() const { return m_fineDat; }
    void SetFineDat(TDateTime v) { SetDateTimeField(m_fineDat, v); }
    double Fine() const { return m_fine; }
    void SetFine(double v) { SetFloatField(m_fine, v); }
    double FineMax() const { return m_fineMax; }
    void SetFineMax(double v) { SetFloatField(m_fineMax, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    double PsumReport() const { return m_psumReport; }
    // While idle the two sums recount PSum (report less commission, the other way for credit).
    void SetPsumReport(double v);
    double PsumKomis() const { return m_psumKomis; }
    void SetPsumKomis(double v);
    double PsumOld() const { return m_psumOld; }
    void SetPsumOld(double v) { SetFloatField(m_psumOld, v); }
    TObjectID MoneyControlId() const;
    void SetMoneyControlId(TObjectID v);
    TpdMoneyControl *MoneyControl();
    TObjectID ScsReportToAirlineId() const;
    // While idle: the agreement of the report's finance contract, and the report's end as the
    // posting date when none is set.
    void SetScsReportToAirlineId(TObjectID v);
    TpdScsReportKassir *ScsReportToAirline();
    // "№<number> с <begin> по <end>", the dates only when the report has a beginning.
    QString ScsReport();

    virtual bool IsDebit() const { return true; }
    bool OwnsLines() override { return false; }
    void Recalc() override { }
    // "Договор не заполнен." while the agreement has no finance contract.
    bool CloseDoc() override;

    // The number written in its shortest decimal form.
    QString NumText() const;
    // The finance contract of the agreement (0 without one).
    TObjectID FinContractId();
    // The differences from the agreement and the report, each on a new line; empty when
    // everything agrees.
    QString GetMismatchList();
    // "Номер документа должен быть уникален" when another invoice of the process has the number.
    static void CheckNumUnique(TpdScsAviaInvoiceDoc *invoice);

private:
    void recountPSum();

    TDateTime m_datProv;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_contractId;
    TpdScsAviaContractDoc *m_contract = nullptr;
    TDateTime m_datReport;
    TDateTime m_fineDat;
    double m_fine = 0;
    double m_fineMax = 0;
    QString m_info;
    double m_psumReport = 0;
    double m_psumKomis = 0;
    double m_psumOld = 0;
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
    TObjectID m_reportId;
    TpdScsReportKassir *m_report = nullptr;
};

// The credit invoice: money owed to the agent.
class TpdScsAviaInvoiceDocKt : public TpdScsAviaInvoiceDoc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsAviaInvoiceDocKt(TFWObject *owner = nullptr) : TpdScsAviaInvoiceDoc(owner) { }
    bool IsDebit() const override { return false; }
};

class TpdScsAviaInvoiceDocList : public TpdFlowDocSumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsAviaInvoiceDocList(TFWObject *owner = nullptr);
    // The invoices of the agreement.
    static TpdScsAviaInvoiceDocList *CreateByContract(TDMSession *session, TObjectID agreementId);
    TpdScsAviaInvoiceDoc *GetItem(int index) override
    {
        return static_cast<TpdScsAviaInvoiceDoc *>(TPDList::GetItem(index));
    }
};

// One mapper for debit and credit invoices.
class TdmScsAviaInvoiceDoc : public TdmFlowDocCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmScsAviaInvoiceDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_invoise_doc"); }
    QString IdFieldName() const override { return QStringLiteral("scs_invoise_doc_id"); }
    QString SourceDocFieldName() const override { return QStringLiteral("SCS_REPORT_TO_AIRLINE_ID"); }
    // Whether another invoice (not ownId) of the process has the number; bound values.
    bool ExistsNum(double num, TObjectID ownId, TObjectID processId);
    void OpenByContract(TObjectID agreementId);
};

// The sales the mismatch list checks an invoice against: those of its cashier report.
TpdSaleList *InvoiceReportSales(TpdScsAviaInvoiceDoc *invoice);

// The procedures of invoices: "CloseScsAviaInvoiceDoc", "OpenScsAviaInvoiceDoc",
// "ExportInvoiceDt2FinMoneyFineDoc"; registered once.
void RegisterInvoiceProcs();
// Puts the invoice on the balance of its finance contract; answers true.
bool CloseScsAviaInvoiceDoc(TpdScsAviaInvoiceDoc *invoice);
// Takes it off again with its penalty document; "Возобновление работы невозможно." before
// anything changes when the balance record may not be removed.
void OpenScsAviaInvoiceDoc(TpdScsAviaInvoiceDoc *invoice);
// The penalty document of the invoice, made in the process with status 5; its id.
TObjectID ExportInvoiceDt2FinMoneyFineDoc(TDMSession *session, TObjectID processId, TObjectID invoiceId);
