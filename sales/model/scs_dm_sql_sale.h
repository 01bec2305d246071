// The mapper of the sale row and its query interface, with the id lists of the sale templates.
#pragma once

#include <flow/flow_doc_sql.h>

#include <core/sql/sql_object.h>

#include <QPointer>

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
    // The identity cache's copies carry the sale's report links too (they are no properties).
    void CopyObject(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo) override;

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

    // The paged reads of sale lists open on this session (TpdSaleList::FetchMore): before the
    // transaction ends, and their results with it, each is read to its end (on a rollback a
    // read that fails there ends broken, so that the rollback goes on).
    void AddPagedRead(QObject *list);
    void RemovePagedRead(QObject *list);
    void Commit() override;
    void Rollback() override;
    // Every sale class reads the same row of scs_sale through a mapper of its own, each with
    // its own identity cache: a save or delete through one of them drops the row's copy from
    // all of them, so that no class reads (or saves over) the row as it stood before.
    void Save(TPDObject *object, bool insertWithGivenId) override;
    void Delete(TPDObject *object) override;
    // The number of sales whose column (a report column) is the id, and the sums of their
    // fares and totals.
    void ReportTotals(const QString &column, TObjectID reportId, qint64 *count, double *psumFare, double *psumTotal);

protected:
    // Runs a statement for its effect with the given bound values.
    void exec(const QString &sql, const TSQLParams &params = TSQLParams());
    void open(const QString &sql, const TSQLParams &params = TSQLParams());

private:
    void finishPagedReads(bool rollingBack);
    void forgetInSaleMappers(TObjectID id);
    QList<QPointer<QObject>> m_pagedReads;
};

// A variant mapper whose own query interface extends the sale's: that interface's sale
// queries are answered by the sale mapper's statements.
template<class Queries>
class TSqlSaleVariant : public TSQLpdSale, public Queries
{
public:
    explicit TSqlSaleVariant(TDMSession *session) : TSQLpdSale(session) { }

    void SetOrgByReport(TObjectID orgId, TObjectID reportId) override { TSQLpdSale::SetOrgByReport(orgId, reportId); }
    void OpenByNumInKassirReport(double num, TObjectID typeOperationId, TObjectID reportKassirId) override
    {
        TSQLpdSale::OpenByNumInKassirReport(num, typeOperationId, reportKassirId);
    }
    void OpenByRem2(const QString &text) override { TSQLpdSale::OpenByRem2(text); }
    void OpenByTicketStatus(const QString &statusList, const QString &condition) override
    {
        TSQLpdSale::OpenByTicketStatus(statusList, condition);
    }
    void OpenInWorkPeriod() override { TSQLpdSale::OpenInWorkPeriod(); }
    void OpenByMainSale(TpdSale *sale) override { TSQLpdSale::OpenByMainSale(sale); }
    void OpenByKodAviaNum(const QString &kodAvia, double num) override { TSQLpdSale::OpenByKodAviaNum(kodAvia, num); }
    void OpenWithoutDocument(TDateTime dateFrom, TDateTime dateTo) override
    {
        TSQLpdSale::OpenWithoutDocument(dateFrom, dateTo);
    }
    void OpenByReportID(TObjectID reportId) override { TSQLpdSale::OpenByReportID(reportId); }
    void OpenByKassirReport(TObjectID reportKassirId) override { TSQLpdSale::OpenByKassirReport(reportKassirId); }
    void OpenReportSalesAndRefunds(TObjectID reportId) override { TSQLpdSale::OpenReportSalesAndRefunds(reportId); }
    void OpenByAirlineReport(TObjectID reportId) override { TSQLpdSale::OpenByAirlineReport(reportId); }
    void OpenInWorkPeriodByPay(TObjectID curFareId, TObjectID typePayId) override
    {
        TSQLpdSale::OpenInWorkPeriodByPay(curFareId, typePayId);
    }
    void OpenByPayOnDate(TObjectID typePayId, TObjectID curFareId, TDateTime dat) override
    {
        TSQLpdSale::OpenByPayOnDate(typePayId, curFareId, dat);
    }
    void OpenByInvoicePayOnDate(bool onlyNumbered, TObjectID curFareId, TDateTime dat) override
    {
        TSQLpdSale::OpenByInvoicePayOnDate(onlyNumbered, curFareId, dat);
    }
    void OpenRefundsOfMol(TDateTime dat, TObjectID molId, TObjectID curFareId) override
    {
        TSQLpdSale::OpenRefundsOfMol(dat, molId, curFareId);
    }
    void OpenMcoOfMol(TDateTime dat, TObjectID molId, TObjectID curFareId) override
    {
        TSQLpdSale::OpenMcoOfMol(dat, molId, curFareId);
    }
    void OpenByNumOld(const QString &text, TObjectID saleId) override { TSQLpdSale::OpenByNumOld(text, saleId); }
    void OpenOtherByNum(const QString &numText, const QString &kodAvia, TObjectID saleId) override
    {
        TSQLpdSale::OpenOtherByNum(numText, kodAvia, saleId);
    }
    void OpenOtherBySabreNum(const QString &sabreNum, const QString &kodAvia, TObjectID saleId) override
    {
        TSQLpdSale::OpenOtherBySabreNum(sabreNum, kodAvia, saleId);
    }
    void OpenBySearch(const QString &sabreNum, double num, TDateTime dateFrom, TDateTime dateTo,
                      TObjectID molId) override
    {
        TSQLpdSale::OpenBySearch(sabreNum, num, dateFrom, dateTo, molId);
    }
    bool HasDuplicate(const QString &kodAvia, double num, TObjectID typeOperationId, TObjectID saleId) override
    {
        return TSQLpdSale::HasDuplicate(kodAvia, num, typeOperationId, saleId);
    }
    void UpdateDocID(TPDList *sales) override { TSQLpdSale::UpdateDocID(sales); }
    void UpdateDocIDOf(const QList<TObjectID> &saleIds, TObjectID docId) override
    {
        TSQLpdSale::UpdateDocIDOf(saleIds, docId);
    }
    void DeleteAirlineReport(TObjectID reportId) override { TSQLpdSale::DeleteAirlineReport(reportId); }
    void OpenKassirSalesInPeriod(TObjectID flowProcessInId, TObjectID curFareId, TDateTime dateFrom,
                                 TDateTime dateTo) override
    {
        TSQLpdSale::OpenKassirSalesInPeriod(flowProcessInId, curFareId, dateFrom, dateTo);
    }
};

// The cashier-side sale's queries. The interface carries the sale queries' identifier, so that
// asking the cashier-side mapper for the sale queries gives this interface.
class ISqlSaleSP : public ISQLpdSale
{
public:
    // Removes the cashier report's sales with their coupons, taxes, tax lines, payments, source
    // rows and import records; the credit-card slips of the payments go too unless another
    // payment still names them.
    virtual void DeleteKassirReportSales(TObjectID reportKassirId) = 0;
    virtual void OpenByReportKassirID(TObjectID reportKassirId) = 0;
    // The sales of the process whose rem is the text and whose total is the sum.
    virtual void OpenByProcessRemTotal(const QString &rem, TObjectID flowProcessInId, double psumTotal) = 0;
    // The sales (operation code 1 or 5) of the reservation-system number.
    virtual void OpenSaleBySabreNum(const QString &sabreNum) = 0;
};
Q_DECLARE_INTERFACE(ISqlSaleSP, "{5A8E4C21-7B3D-4F19-9C62-1D0E8B7A3F54}")

// The inspector sale's queries; the same identifier as the sale queries.
class ISqlSaleProv : public ISQLpdSale
{
public:
    virtual void OpenByReportProv(TObjectID reportProvId) = 0;
    // In a register and not checked; not in a register or not checked; in a register and checked.
    virtual void OpenRegisteredUncheckedByReportProv(TObjectID reportProvId) = 0;
    virtual void OpenUncheckedByReportProv(TObjectID reportProvId) = 0;
    virtual void OpenCheckedByReportProv(TObjectID reportProvId) = 0;
    // The sales of the number in the report, of the operation type when it is not 0.
    virtual void OpenByNumInReportProv(double num, TObjectID reportProvId, TObjectID typeOperationId) = 0;
    // Every sale leaves the inspector report and loses its check status.
    virtual void ClearReportProv(TObjectID reportProvId) = 0;
    // The sales (whole-number ids) join the inspector report.
    virtual void PutIntoReportProv(TObjectID reportProvId, const QStringList &saleIds) = 0;
};
Q_DECLARE_INTERFACE(ISqlSaleProv, "{5A8E4C21-7B3D-4F19-9C62-1D0E8B7A3F54}")

// The cashier-side sale: ReportID in SCS_REPORT_TO_KASSIR_ID.
class TSqlSaleSP : public TSqlSaleVariant<ISqlSaleSP>
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc ISqlSaleSP:ISQLpdSale)
public:
    Q_INVOKABLE explicit TSqlSaleSP(TDMSession *session) : TSqlSaleVariant<ISqlSaleSP>(session) { }
    QString ReportColumn() const override { return QStringLiteral("SCS_REPORT_TO_KASSIR_ID"); }
    void DeleteKassirReportSales(TObjectID reportKassirId) override;
    void OpenByReportKassirID(TObjectID reportKassirId) override;
    void OpenByProcessRemTotal(const QString &rem, TObjectID flowProcessInId, double psumTotal) override;
    void OpenSaleBySabreNum(const QString &sabreNum) override;
};

// The inspector's sale: ReportID in report_prov_id.
class TSqlSaleProv : public TSqlSaleVariant<ISqlSaleProv>
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc ISqlSaleProv:ISQLpdSale)
public:
    Q_INVOKABLE explicit TSqlSaleProv(TDMSession *session) : TSqlSaleVariant<ISqlSaleProv>(session) { }
    QString ReportColumn() const override { return QStringLiteral("report_prov_id"); }
    void OpenByReportProv(TObjectID reportProvId) override;
    void OpenRegisteredUncheckedByReportProv(TObjectID reportProvId) override;
    void OpenUncheckedByReportProv(TObjectID reportProvId) override;
    void OpenCheckedByReportProv(TObjectID reportProvId) override;
    void OpenByNumInReportProv(double num, TObjectID reportProvId, TObjectID typeOperationId) override;
    void ClearReportProv(TObjectID reportProvId) override;
    void PutIntoReportProv(TObjectID reportProvId, const QStringList &saleIds) override;
};

// Fails naming the query interface a mapper does not answer.
[[noreturn]] void ScsRefuseVariantMapper(const char *queries, TDMObject *mapper);
// A variant mapper's own queries. The sale interfaces share one identifier, so qobject_cast
// would also accept a plain sale mapper; the C++ type decides.
template<class Queries>
Queries *ScsVariantQueries(TDMObject *mapper, const char *name)
{
    if (auto *queries = dynamic_cast<Queries *>(mapper))
        return queries;
    ScsRefuseVariantMapper(name, mapper);
}

// The refusal to delete a sale that a refund certificate names.
QString ScsRefundCertificateRefusal();

// Whole-number id lists as the sale templates take them. The text must be whole numbers
// joined by commas (blanks allowed around them); anything else fails with a clear error.
QStringList ScsParseIdList(const QString &text);
// " scs_sale_id in (…)" of such a list; anything else fails.
QStringList ScsParseSaleFilter(const QString &filter);
// "(column in (…) or column in (…))" with at most 1,500 ids a list.
QString ScsInCondition(const QString &column, const QStringList &ids);
