// The cashier-side sale's own statements: the removal of a cashier report's sales and the
// queries the ticket office finds its sales by.
#include "scs_dm_sql_sale.h"

#include "scs_mapper.h"
#include "scs_sale.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>

#include <memory>

namespace {

// Gives an id as text to be joined into a statement. The queries below pass ids this way, while
// strings and amounts go in as bound parameters.
QString spWholeId(TObjectID id)
{
    return IDToStr(id);
}

} // namespace

// Removes the sales of one cashier report together with the rows that hang on them. The order
// matters: first the refusal check, then the slip ids are collected, then the import records, the
// child rows and the sales go, and the slips come last. Each step reads rows that a later step
// deletes.
void TSqlSaleSP::DeleteKassirReportSales(TObjectID reportKassirId)
{
    // A bracketed subselect, not a list of ids fetched once: every statement that includes it
    // looks the sales up again. It gives the right set as long as the scs_sale rows are still
    // there.
    const QString ofReport = QStringLiteral(" (select scs_sale_id from scs_sale where SCS_REPORT_TO_KASSIR_ID = ")
        + spWholeId(reportKassirId) + QStringLiteral(")");
    // A sale of the report that a refund certificate names (as the refunded ticket or as its
    // receipt) stops the removal before anything is deleted, as the sale's own delete does.
    {
        std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
        SQLSession()->ExecSQL(query.get(),
                              QStringLiteral("select count(*) from scs_sp_spravka_line where scs_sale_bso_id in ")
                                  + ofReport + QStringLiteral(" or scs_sale_kvit_id in ") + ofReport,
                              nullptr, nullptr);
        // A count of 0 lets the removal go on, and 1 or more stops it. An empty result is treated
        // like 0.
        const bool named = !query->Eof() && query->FieldValue(0).toInt() > 0;
        // Closed before the throw, so the query is finished on both paths; the unique_ptr then
        // frees it.
        query->Close();
        if (named)
            throw EFWError(ScsRefundCertificateRefusal());
    }
    // The credit-card slips the report's payments name, read before the payments go: once
    // they are gone nothing would tell which slips were theirs.
    QStringList slips;
    {
        std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
        // With distinct, a slip shared by several payments of the report is collected once.
        // Payments without a slip are filtered out, so the list holds real ids.
        SQLSession()->ExecSQL(query.get(),
                              QStringLiteral("select distinct scs_credit_check_id from scs_pay where scs_credit_check_id is not null "
                                             "and scs_sale_id in ")
                                  + ofReport,
                              nullptr, nullptr);
        // The ids are kept as text, ready to be joined into the deletes at the end. With no slips
        // the list stays empty and that last loop does nothing.
        for (; !query->Eof(); query->Next())
            slips << IDToStr(TObjectID::fromDouble(query->FieldValue(0).toDouble()));
        query->Close();
    }
    const struct
    {
        const char *table;
        // A query left open at its end, to be completed by ofReport. Key columns differ from table
        // to table, tax_id for SCS_TAX for instance, so each query is written out.
        const char *ids;
    } imports[] = {{"SCS_SALE_DETAIL", "select id from scs_sale_detail where scs_sale_id in "},
                   {"SCS_TAX", "select tax_id from scs_tax where scs_sale_id in "},
                   {"SCS_TAX_DETAIL", "select scs_tax_detail_id from scs_tax_detail where scs_sale_id in "},
                   {"SCS_PAY", "select scs_pay_id from scs_pay where scs_sale_id in "}};
    // Import records go before the rows they point to, because the ids are read from those rows.
    // For SCS_TAX the condition becomes id_to in (select tax_id from scs_tax where scs_sale_id in
    // (select ...)), and the last character closes the outer bracket.
    for (const auto &i : imports)
        exec(QStringLiteral(" delete from sys_export_from where REC_TYPE=0 and table_name='") + QLatin1String(i.table)
             + QStringLiteral("'  and id_to in (") + QLatin1String(i.ids) + ofReport + QLatin1Char(')'));
    // The sales need no entry in the table above, since ofReport is itself the list of their ids.
    exec(QStringLiteral(" delete from sys_export_from where REC_TYPE=0 and table_name='SCS_SALE'  and id_to in ")
         + ofReport);
    // The child rows go while their sales still exist; after the sales were deleted, ofReport
    // would be empty and these statements would match nothing.
    for (const char *table : {"scs_sale_detail", "scs_tax", "scs_tax_detail", "scs_pay", "scs_sale_advanced"})
        exec(QStringLiteral(" delete from ") + QLatin1String(table) + QStringLiteral(" where scs_sale_id in ") + ofReport);
    exec(QStringLiteral(" delete from scs_sale where SCS_REPORT_TO_KASSIR_ID = ") + spWholeId(reportKassirId));
    // The slips that neither a remaining payment nor an agent invoice's payment line names are
    // freed, with their import records.
    for (const QString &slip : slips) {
        // Tested after the report's payments are gone, so what is found belongs to others. If slip
        // 7 was also used by a payment of another report's sale, that payment remains and slip 7
        // is kept; otherwise both deletes below apply.
        const QString unused = QStringLiteral(" and not exists (select 1 from scs_pay where scs_credit_check_id = ") + slip
            + QStringLiteral(") and not exists (select 1 from scs_sp_account_line_oplata where scs_sp_credit_check_id = ")
            + slip + QLatin1Char(')');
        // Neither this delete nor the next one changes the tables that the condition reads, so
        // both come to the same decision about a slip.
        exec(QStringLiteral(" delete from sys_export_from where REC_TYPE=0 and table_name='SCS_SP_CREDIT_CHECK' and id_to = ")
             + slip + unused);
        exec(QStringLiteral(" delete from scs_sp_credit_check where scs_sp_credit_check_id = ") + slip + unused);
    }
}

void TSqlSaleSP::OpenByReportKassirID(TObjectID reportKassirId)
{
    open(SelectSQL() + QStringLiteral(" where ") + QStringLiteral(" SCS_REPORT_TO_KASSIR_ID = ") + spWholeId(reportKassirId));
}

// Remark and total have to equal the stored values exactly. The total is compared as a
// floating-point number without a tolerance, and a sale whose rem is null is not matched by the
// equals sign.
void TSqlSaleSP::OpenByProcessRemTotal(const QString &rem, TObjectID flowProcessInId, double psumTotal)
{
    TSQLParams p;
    AddParam(p, QStringLiteral("REM"), TFieldType::String, rem);
    AddParam(p, QStringLiteral("PSUM_TOTAL"), TFieldType::Float, psumTotal);
    open(SelectSQL() + QStringLiteral(" where flow_process_in_id = ") + spWholeId(flowProcessInId)
             + QStringLiteral(" and rem = :REM and psum_total = :PSUM_TOTAL"),
         p);
}

// Takes sales whose operation type has code 1 or 5. The order by id matters to CreateBySabreNum,
// which keeps the first row and so gets the sale with the lowest id.
void TSqlSaleSP::OpenSaleBySabreNum(const QString &sabreNum)
{
    TSQLParams p;
    AddParam(p, QStringLiteral("SABRE_NUM"), TFieldType::String, sabreNum);
    // The operation type is joined just to test its code; selecting a.* keeps its columns out of
    // the rows the mapper reads.
    open(QStringLiteral("SELECT a.* FROM ") + TableName()
             + QStringLiteral(" a, scs_type_operation b where a.type_operation_id = b.id and b.code in (1, 5)"
                              " and a.sabre_num = :SABRE_NUM order by a.scs_sale_id"),
         p);
}

// --- the cashier-side sale's constructors -------------------------------------------------------

namespace {

TDMObject *spMapper(TDMSession *session)
{
    return GetDMObject(session, &TpdSaleSP::staticMetaObject, false);
}

// Gives the query interface that belongs to the mapper, so that a query opened through it can be
// read by FetchNext or Fill on that same mapper.
ISqlSaleSP *spQueries(TDMObject *mapper)
{
    return ScsVariantQueries<ISqlSaleSP>(mapper, "ISqlSaleSP");
}

// Creates a sale, lets the caller's function open a query and loads the first row into the sale.
// The result of FetchNext is not looked at, so the caller gets an object and not null even when no
// row matched.
TpdSaleSP *firstSp(TFWObject *owner, const std::function<void(ISqlSaleSP *)> &open)
{
    // Held by a unique_ptr until the end, so the sale is freed if opening or fetching throws.
    std::unique_ptr<TpdSaleSP> sale(new TpdSaleSP(owner));
    TDMObject *mapper = spMapper(sale->GetSession());
    open(spQueries(mapper));
    mapper->FetchNext(sale.get());
    return sale.release();
}

} // namespace

// The query sets no order, so if several sales match, the database decides which of them is
// loaded.
TpdSaleSP *TpdSaleSP::CreateByProcessRemTotal(TFWObject *owner, const QString &rem, TObjectID flowProcessInId,
                                              double psumTotal)
{
    return firstSp(owner, [&](ISqlSaleSP *m) { m->OpenByProcessRemTotal(rem, flowProcessInId, psumTotal); });
}

TpdSaleSP *TpdSaleSP::CreateBySabreNum(TFWObject *owner, const QString &sabreNum)
{
    return firstSp(owner, [&](ISqlSaleSP *m) { m->OpenSaleBySabreNum(sabreNum); });
}

void TpdSaleSP::DeleteByKassirReport(TFWObject *owner, TObjectID reportKassirId)
{
    // Created just to get at a session, and through it at the mapper; it is destroyed on return.
    // The refusal thrown by DeleteKassirReportSales passes through to the caller.
    std::unique_ptr<TpdSaleSP> probe(new TpdSaleSP(owner));
    spQueries(spMapper(probe->GetSession()))->DeleteKassirReportSales(reportKassirId);
}

// Returns a list object even if the report has no sales. The query has to be opened before Fill,
// which reads the rows from the mapper.
TpdSaleSpList *TpdSaleSpList::CreateByReportKassirID(TFWObject *owner, TObjectID reportKassirId)
{
    auto *list = new TpdSaleSpList(owner);
    TDMObject *mapper = spMapper(list->Session());
    spQueries(mapper)->OpenByReportKassirID(reportKassirId);
    list->Fill(&TpdSaleSP::staticMetaObject, mapper);
    return list;
}
