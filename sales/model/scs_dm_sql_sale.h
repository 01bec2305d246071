// The mapper of the sale row and its query interface, with the id lists of the sale templates.
#pragma once

#include <flow/flow_doc_sql.h>

#include <core/sql/sql_object.h>

class TpdSale;
class TPDList;

// The queries of the sale mappers (also answered by the variants' mappers). Every "Open"
// leaves its rows open for a list or one object to be filled.
class ISQLpdSale
{
public:
    virtual ~ISQLpdSale() = default;
    // Moves every sale of a cashier or airline report to the organisation.
    virtual void SetOrgByReport(TObjectID orgId, TObjectID reportId) = 0;
    virtual void OpenByNumInKassirReport(double num, TObjectID typeOperationId, TObjectID reportKassirId) = 0;
    virtual void OpenByRem2(const QString &text) = 0;
    // StatusList: value indexes joined by commas (numbers only); Condition: a where text of
    // program code.
    virtual void OpenByTicketStatus(const QString &statusList, const QString &condition) = 0;
    virtual void OpenInWorkPeriod() = 0;
    virtual void OpenByMainSale(TpdSale *sale) = 0;
    virtual void OpenByKodAviaNum(const QString &kodAvia, double num) = 0;
    // Dates of 0 leave that bound out.
    virtual void OpenWithoutDocument(TDateTime dateFrom, TDateTime dateTo) = 0;
    virtual void OpenByReportID(TObjectID reportId) = 0;
    virtual void OpenByKassirReport(TObjectID reportKassirId) = 0;
    virtual void OpenReportSalesAndRefunds(TObjectID reportId) = 0;
    virtual void OpenByAirlineReport(TObjectID reportId) = 0;
    virtual void OpenInWorkPeriodByPay(TObjectID curFareId, TObjectID typePayId) = 0;
    virtual void OpenByPayOnDate(TObjectID typePayId, TObjectID curFareId, TDateTime dat) = 0;
    virtual void OpenByInvoicePayOnDate(bool onlyNumbered, TObjectID curFareId, TDateTime dat) = 0;
    virtual void OpenRefundsOfMol(TDateTime dat, TObjectID molId, TObjectID curFareId) = 0;
    virtual void OpenMcoOfMol(TDateTime dat, TObjectID molId, TObjectID curFareId) = 0;
    virtual void OpenByNumOld(const QString &text, TObjectID saleId) = 0;
    virtual void OpenOtherByNum(const QString &numText, const QString &kodAvia, TObjectID saleId) = 0;
    virtual void OpenOtherBySabreNum(const QString &sabreNum, const QString &kodAvia, TObjectID saleId) = 0;
    virtual void OpenBySearch(const QString &sabreNum, double num, TDateTime dateFrom, TDateTime dateTo,
                              TObjectID molId) = 0;
    virtual bool HasDuplicate(const QString &kodAvia, double num, TObjectID typeOperationId, TObjectID saleId) = 0;
    // Marks the sales as posted into the first sale's document (clears the mark for 0).
    virtual void UpdateDocID(TPDList *sales) = 0;
    // Writes the document's id (null for 0) into doc_id of the sales of the ids.
    virtual void UpdateDocIDOf(const QList<TObjectID> &saleIds, TObjectID docId) = 0;
    // Deletes an airline report's sales that belong to no cashier report, with every child row;
    // the others only leave the report.
    virtual void DeleteAirlineReport(TObjectID reportId) = 0;
    virtual void OpenKassirSalesInPeriod(TObjectID flowProcessInId, TObjectID curFareId, TDateTime dateFrom,
                                         TDateTime dateTo) = 0;
};
Q_DECLARE_INTERFACE(ISQLpdSale, "{5A8E4C21-7B3D-4F19-9C62-1D0E8B7A3F54}")

// The sale row: every column written and read in the mapper's own routines.
class TSQLpdSale : public TSQLpdFlowDoc2, public ISQLpdSale
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc ISQLpdSale)
public:
    Q_INVOKABLE explicit TSQLpdSale(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sale"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sale_id"); }
    QString DateFieldName() const override { return QStringLiteral("dat"); }
    QString NumberFieldName() const override { return QStringLiteral("num"); }
    // The column that holds ReportID for the mapper's class.
    virtual QString ReportColumn() const { return QStringLiteral("SCS_REPORT_TO_AIRLINE_ID"); }

    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;

    void SetOrgByReport(TObjectID orgId, TObjectID reportId) override;
    void OpenByNumInKassirReport(double num, TObjectID typeOperationId, TObjectID reportKassirId) override;
    void OpenByRem2(const QString &text) override;
    void OpenByTicketStatus(const QString &statusList, const QString &condition) override;
    void OpenInWorkPeriod() override;
    void OpenByMainSale(TpdSale *sale) override;
    void OpenByKodAviaNum(const QString &kodAvia, double num) override;
    void OpenWithoutDocument(TDateTime dateFrom, TDateTime dateTo) override;
    void OpenByReportID(TObjectID reportId) override;
    void OpenByKassirReport(TObjectID reportKassirId) override;
    void OpenReportSalesAndRefunds(TObjectID reportId) override;
    void OpenByAirlineReport(TObjectID reportId) override;
    void OpenInWorkPeriodByPay(TObjectID curFareId, TObjectID typePayId) override;
    void OpenByPayOnDate(TObjectID typePayId, TObjectID curFareId, TDateTime dat) override;
    void OpenByInvoicePayOnDate(bool onlyNumbered, TObjectID curFareId, TDateTime dat) override;
    void OpenRefundsOfMol(TDateTime dat, TObjectID molId, TObjectID curFareId) override;
    void OpenMcoOfMol(TDateTime dat, TObjectID molId, TObjectID curFareId) override;
    void OpenByNumOld(const QString &text, TObjectID saleId) override;
    void OpenOtherByNum(const QString &numText, const QString &kodAvia, TObjectID saleId) override;
    void OpenOtherBySabreNum(const QString &sabreNum, const QString &kodAvia, TObjectID saleId) override;
    void OpenBySearch(const QString &sabreNum, double num, TDateTime dateFrom, TDateTime dateTo,
                      TObjectID molId) override;
    bool HasDuplicate(const QString &kodAvia, double num, TObjectID typeOperationId, TObjectID saleId) override;
    void UpdateDocID(TPDList *sales) override;
    void UpdateDocIDOf(const QList<TObjectID> &saleIds, TObjectID docId) override;
    void DeleteAirlineReport(TObjectID reportId) override;
    void OpenKassirSalesInPeriod(TObjectID flowProcessInId, TObjectID curFareId, TDateTime dateFrom,
                                 TDateTime dateTo) override;

protected:
    // Runs a statement for its effect with the given bound values.
    void exec(const QString &sql, const TSQLParams &params = TSQLParams());
    void open(const QString &sql, const TSQLParams &params = TSQLParams());
    QString dateText(TDateTime d) const;
};

// The cashier-side sale: ReportID in SCS_REPORT_TO_KASSIR_ID.
class TSQLpdSaleSP : public TSQLpdSale
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc ISQLpdSale)
public:
    Q_INVOKABLE explicit TSQLpdSaleSP(TDMSession *session) : TSQLpdSale(session) { }
    QString ReportColumn() const override { return QStringLiteral("SCS_REPORT_TO_KASSIR_ID"); }
    // Removes the cashier report's sales with their coupons, taxes, tax lines, payments, source
    // rows and import records; the credit-card slips of the payments go too unless another
    // payment still names them.
    void DeleteKassirReportSales(TObjectID reportKassirId);
    void OpenByReportKassirID(TObjectID reportKassirId);
    // The sales of the process whose rem is the text and whose total is the sum.
    void OpenByProcessRemTotal(const QString &rem, TObjectID flowProcessInId, double psumTotal);
    // The sales (operation code 1 or 5) of the reservation-system number.
    void OpenSaleBySabreNum(const QString &sabreNum);
};

// The inspector's sale: ReportID in report_prov_id.
class TSQLpdSaleProv : public TSQLpdSale
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc ISQLpdSale)
public:
    Q_INVOKABLE explicit TSQLpdSaleProv(TDMSession *session) : TSQLpdSale(session) { }
    QString ReportColumn() const override { return QStringLiteral("report_prov_id"); }
    void OpenByReportProv(TObjectID reportProvId);
    // In a register and not checked; not in a register or not checked; in a register and checked.
    void OpenRegisteredUncheckedByReportProv(TObjectID reportProvId);
    void OpenUncheckedByReportProv(TObjectID reportProvId);
    void OpenCheckedByReportProv(TObjectID reportProvId);
    // The sales of the number in the report, of the operation type when it is not 0.
    void OpenByNumInReportProv(double num, TObjectID reportProvId, TObjectID typeOperationId);
    // Every sale leaves the inspector report and loses its check status.
    void ClearReportProv(TObjectID reportProvId);
};

// Whole-number id lists as the sale templates take them. The text must be whole numbers
// joined by commas (blanks allowed around them); anything else fails with a clear error.
QStringList ScsParseIdList(const QString &text);
// " scs_sale_id in (…)" of such a list; anything else fails.
QStringList ScsParseSaleFilter(const QString &filter);
// "(column in (…) or column in (…))" with at most 1,500 ids a list.
QString ScsInCondition(const QString &column, const QStringList &ids);
