// writeoff_bench: a cashier's report of 1,000 stored sales whose blanks lie in 20 packs of 50,
// held by one cashier, on an embedded Firebird database; times CreateWriteOffDocs, which finds
// each sale's holder, makes the cashier's write-off document and splits the 20 packs; then
// times DeleteKassirReportSales of the same sales with their coupons, taxes and source rows.
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/model/sales_model.h>

#include <blanks/blanks.h>
#include <blanks/bso_doc_out.h>
#include <blanks/bso_obj.h>
#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/sql/db_schema.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <flow/flow.h>
#include <flow/flow_factory.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Ids shared with the insert statements in run, which repeat them as literals. 606, 609 and 610
// occur only there, for the person behind the cashier and the two write-off processes.
constexpr qint64 Report = 600, Usd = 601, OpSale = 602, TypeTicket = 603, Org = 604, Desk = 605, Cashier = 607,
                 Arrival = 608;

TObjectID id(qint64 v)
{
    return TObjectID::fromInt(v);
}

void exec(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), sql, nullptr, nullptr);
}

// Takes whatever follows "from", so a caller may pass a table name alone or a table with a where
// clause.
qint64 count(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), QStringLiteral("select count(*) from ") + sql, nullptr, nullptr);
    return q->FieldValue(0).toLongLong();
}

// A creation procedure in the form the flow factory registers; each document class gets its own
// instance of the template. No session is passed in, so it uses MainSession(), which run must set
// before the write-off. The new document goes to the caller through the reference and is not freed
// here.
template<class Doc>
void makeDoc(TPDObject *&document, TObjectID, TObjectID processId, bool &cancel)
{
    auto *doc = new Doc(MainSession());
    doc->SetFlowProcessInID(processId);
    document = doc;
    cancel = false;
}

int run(int total, int packs)
{
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("writeoff_bench.fdb"));
    CreateDatabaseFromSchema(database, SchemaScripts(QStringLiteral(ZELMAR_SCHEMA_LIST)));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterBsoClasses();
    RegisterSalesModelClasses();
    // The name must equal proc_create of a flow_process_in row inserted below: BenchPdr belongs to
    // process 10901 and BenchOrg to 11101. That text is the link from a process row to makeDoc.
    TFlowCreateFactory::Instance()->RegisterProc(QStringLiteral("BenchPdr"), makeDoc<TpdBSODocOutWOffPdrAuto>,
                                                 QString(), nullptr, QString());
    TFlowCreateFactory::Instance()->RegisterProc(QStringLiteral("BenchOrg"), makeDoc<TpdBSODocOutWOffOrgAuto>,
                                                 QString(), nullptr, QString());
    auto *session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    session->ConnectParams
        = QStringList {QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("REMOTE DATABASE=") + database};
    session->UserName = QStringLiteral("BENCH");
    session->Connect();
    // Set once the session is connected and before the write-off, since makeDoc builds its
    // documents on the main session.
    SetMainSession(session);
    // Rows come after those they name: the organisation, then its desk, then the person, then the
    // cashier, who refers to both person and desk. The arrival document 608 is there for the packs
    // to refer to.
    for (const char *sql : {
             "insert into scs_report_to_airline (scs_report_to_airline_id, in_report, dat_begin, dat_end) values (600, 0, '2026-03-10', '2026-03-10')",
             "insert into currency (currency_id, kod, name, round_to) values (601, 'USD', 'Доллар США', 2)",
             "insert into scs_type_operation (id, code, code_sim, name) values (602, 1, 'S', 'Продажа')",
             "insert into bso_form (id, name) values (1, 'Пассажирский билет')",
             "insert into bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) values (603, 'TKT/628', 1, 'TKT', 'Белавиа', 1, '628')",
             "insert into org (org_id, name) values (604, 'АГЕНТСТВО')",
             "insert into pdr (pdr_id, name, org_id) values (605, 'Касса 1', 604)",
             "insert into people (id, name) values (606, 'Иванов И.И.')",
             "insert into employes (id, people_id, pdr_id, is_mol) values (607, 606, 605, 1)",
             "insert into bso_doc (doc_id, status, num_reg, dat_reg, org_id, doc_type_id) values (608, 2, 1, '2026-03-01', 604, 1)",
             "insert into flow_process_in (id, kod, name, proc_create, pd_class) values (609, '10901', 'Списание с подразделения', 'BenchPdr', 'TpdBSODocOutWOffPdrAuto')",
             "insert into flow_process_in (id, kod, name, proc_create, pd_class) values (610, '11101', 'Списание с организации', 'BenchOrg', 'TpdBSODocOutWOffOrgAuto')",
         })
        exec(session, QString::fromUtf8(sql));
    SetNdeCurrencyID(session, id(Usd));
    // 1000 sales in 20 packs give 50 blanks a pack. The lower limit of 20 in main keeps this at 1
    // or more, so the divisions by perPack below do not divide by zero.
    const int perPack = total / packs;
    // Packs start on whole hundreds with room for their blanks, so that no two ranges overlap
    // however many sales a run asks for.
    const int stride = (perPack + 99) / 100 * 100;
    for (int p = 0; p < packs; ++p) {
        TpdBSOObj pack(session);
        pack.SetBSOTypeID(id(TypeTicket));
        pack.SetStartNum(100000 + p * stride);
        // The end number is inclusive, hence the minus one: pack 3 of 50 blanks runs from 100300
        // to 100349.
        pack.SetEndNum(100000 + p * stride + perPack - 1);
        pack.SetCurrencyID(id(Usd));
        pack.SetKurs(1);
        pack.SetPSumCur(perPack);
        // Organisation, desk and cashier are the seeded rows 604, 605 and 607, which belong
        // together. The packs reach them on 1 March, before the sales of 10 March, so the blanks
        // are already held on the day of sale.
        pack.SetOrgID(id(Org));
        pack.SetPdrID(id(Desk));
        pack.SetMolID(id(Cashier));
        pack.SetDocCreateID(id(Arrival));
        pack.SetDocInId(id(Arrival));
        pack.SetDatCreate(TDateTime::fromDate(QDate(2026, 3, 1)));
        pack.SetDatIn(TDateTime::fromDate(QDate(2026, 3, 1)));
        pack.Save();
    }
    for (int i = 0; i < total; ++i) {
        TpdSale sale(session);
        sale.SetKodAvia(QStringLiteral("628"));
        // The same arithmetic as the pack ranges, so that the number falls inside a pack: sale 157
        // is blank 7 of pack 3, 100000 + 3 * 100 + 7 = 100307.
        sale.SetNum(100000 + (i / perPack) * stride + i % perPack);
        sale.SetTypeOperationID(id(OpSale));
        sale.SetCurFareID(id(Usd));
        sale.SetOrgID(id(Org));
        sale.SetDat(TDateTime::fromDate(QDate(2026, 3, 10)));
        sale.SetReportID(id(Report));
        for (int c = 1; c <= 2; ++c)
            static_cast<TpdSaleDetail *>(sale.GetDetailList()->AddNew())->SetNumCoup(c);
        static_cast<TpdTax *>(sale.GetTaxList()->AddNew())->SetPSum(10);
        static_cast<TpdSaleAdvanced *>(sale.GetSaleAdvancedList()->AddNew())->SetFileIn(QStringLiteral("A.AIR"));
        sale.Save();
    }
    session->Commit();
    // The packs and sales are committed and the caches emptied, so the write-off has to read them
    // from the database.
    session->ClearCaches();

    QElapsedTimer clock;
    clock.start();
    // Loading the list is part of the measured time, as is the commit after the write-off. A false
    // result ends the run as an error instead of printing a time for work that was not done.
    std::unique_ptr<TpdSaleList> sales(TpdSaleList::CreateByReportID(session, id(Report)));
    if (!sales->CreateWriteOffDocs(id(Org), TDateTime::fromDate(QDate(2026, 3, 10))))
        throw EFWError(QStringLiteral("CreateWriteOffDocs refused"));
    session->Commit();
    const qint64 writeOffMs = clock.elapsed();
    // Both counts are taken after the clock is read and feed the exit code: sales that now have a
    // document, and packs that now have a range.
    const qint64 written = count(session, QStringLiteral("scs_sale where doc_id is not null"));
    const qint64 split = count(session, QStringLiteral("bso_obj where range is not null"));

    // The same sales as the cashier report's, removed with every child row.
    exec(session, QStringLiteral("update scs_sale set SCS_REPORT_TO_KASSIR_ID = 600"));
    session->Commit();
    // The sale objects are freed before their rows are deleted, and the cleared caches keep the
    // delete from using what the write-off loaded.
    sales.reset();
    session->ClearCaches();
    clock.restart();
    // Report is 600, the number the update has just put into the cashier report column; until then
    // it served only as the airline report's id.
    TpdSaleSP::DeleteByKassirReport(session, id(Report));
    session->Commit();
    const qint64 deleteMs = clock.elapsed();
    qint64 left = 0;
    for (const char *table : {"scs_sale", "scs_sale_detail", "scs_tax", "scs_sale_advanced"})
        left += count(session, QString::fromLatin1(table));

    std::printf("sales: %d in %d packs\n", total, packs);
    std::printf("CreateWriteOffDocs: %lld ms (target 3000); sales written off %lld, packs split %lld\n",
                static_cast<long long>(writeOffMs), static_cast<long long>(written), static_cast<long long>(split));
    std::printf("DeleteKassirReportSales: %lld ms (target 1000); rows left %lld\n", static_cast<long long>(deleteMs),
                static_cast<long long>(left));
    // Taken back before the session is disconnected, so that MainSession() no longer hands it out.
    SetMainSession(nullptr);
    session->Disconnect();
    // Success needs three things at once: each sale has a document, each pack was split, and the
    // four tables are empty. The times are only printed beside their targets and do not affect the
    // result.
    return written == total && split == packs && left == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Only the first argument is read. Less than 20, or text that is no number, becomes 20, one
    // blank for each of the 20 packs.
    const int total = argc > 1 ? std::max(20, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    try {
        return run(total, 20);
    } catch (const EFWError &e) {
        std::fprintf(stderr, "writeoff_bench: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
