// sale_bench: 1,000 sales of one airline report, each with four coupons, three taxes, two tax
// details, two payments and a 40-line source record, saved in one transaction on an embedded
// Firebird database; loaded back by the report with every child list read; removed with the
// report's delete. With --list [N] (100,000 when not given): only the list of a report of N
// sales without children, read into objects whole, and by the paged read its first rows.
#include <sales/model/scs_dm_sql_sale.h>
#include <sales/model/scs_mapper.h>
#include <sales/model/scs_sale.h>
#include <sales/model/sales_model.h>

#include <core/base/fw_exceptions.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/db_schema.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The ids of the reference rows that run inserts. The same numbers stand as plain literals in
// run's insert statements and in the bulk insert of listOnly, so a constant changed here must be
// changed there too, or the sales point at rows that do not exist.
constexpr qint64 Report = 500, Usd = 501, PayCash = 502, PayCard = 503, Msq = 504, Fra = 505, OpSale = 506;
constexpr qint64 TaxYq = 507, TaxYr = 508, TaxXt = 509, TypeTicket = 510;

TObjectID id(qint64 v)
{
    return TObjectID::fromInt(v);
}

// Runs one statement in a query object of its own, released on return. It does not commit; the
// caller decides where the transaction ends.
void exec(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), sql, nullptr, nullptr);
}

qint64 count(TSDSession *session, const QString &table)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), QStringLiteral("select count(*) from ") + table, nullptr, nullptr);
    return q->FieldValue(0).toLongLong();
}

// Fills a new, unsaved sale with its child rows; the caller saves it. i makes the ticket number,
// the record number, the passenger and the file name differ from sale to sale, and the amounts are
// the same throughout. The ids used must already be in the database, so run seeds them first.
void fill(TpdSale *s, int i, const QStringList &source)
{
    s->SetKodAvia(QStringLiteral("628"));
    s->SetCpn(1);
    // The number is too large for a 32-bit int, hence the double literal; a double holds whole
    // numbers of this size exactly.
    s->SetNum(4412300000.0 + i);
    // 2105500000 alone fits a 32-bit int, but the sum would pass the int limit from i =
    // 41,983,648, so it is formed in 64 bits.
    s->SetSabreNum(QString::number(qint64(2105500000) + i));
    s->SetTypeOperationID(id(OpSale));
    s->SetBsoTypeID(id(TypeTicket));
    s->SetCurFareID(id(Usd));
    // Spreads the sales over 1 to 28 March: i = 27 gives the 28th and i = 28 the 1st again, so the
    // date is valid for whatever i.
    s->SetDat(TDateTime::fromDate(QDate(2026, 3, 1 + i % 28)));
    s->SetFioPass(QStringLiteral("PASSENGER/NUMBER%1 MR").arg(i));
    s->SetTotalFC(QStringLiteral("MSQ B2 FRA 122.50YRT B2 MSQ 122.50YRT NUC245.00END ROE1.000000"));
    s->SetROE(QStringLiteral("1.000000"));
    // The amounts agree with each other: the fare is 2 x 122.50 = 245 as in the calculation text,
    // three taxes of 18.80 add 56.40, which makes the total 301.40, and two payments of 150.70
    // cover it. Change one and the others have to follow.
    s->SetPsumFare(245);
    s->SetPsumTotal(301.4);
    s->SetReportID(id(Report));
    for (int c = 1; c <= 4; ++c) {
        // AddNew gives the general row type; the cast is unchecked, so it must name the row class
        // of this very list. The same holds for the tax, payment and source lists below.
        auto *coupon = static_cast<TpdSaleDetail *>(s->GetDetailList()->AddNew());
        // The bench times the storage, not the look-ups that typed-in carriers, flights,
        // classes and fare bases run: the coupon is filled as a row is read.
        coupon->SetLoading(true);
        coupon->SetNumCoup(c);
        coupon->TypeCoupon()->SetValueIndex(1);
        coupon->SetCarrier(QStringLiteral("B2"));
        coupon->SetNumFlight(800 + c);
        coupon->SetClass1(QStringLiteral("Y"));
        coupon->SetFareBasisCode(QStringLiteral("YRT"));
        // Odd coupons fly Msq to Fra and even ones back, so the four make two round trips on
        // flights 801 to 804.
        coupon->SetAirportID(id(c % 2 ? Msq : Fra));
        coupon->SetAirportToID(id(c % 2 ? Fra : Msq));
        coupon->SetLoading(false);
        // Set by hand once loading mode is off, so that the coupon counts as changed when the sale
        // is saved, whatever the setters did about the flag while loading was on.
        coupon->SetModified(true);
    }
    for (qint64 type : {TaxYq, TaxYr, TaxXt}) {
        auto *tax = static_cast<TpdTax *>(s->GetTaxList()->AddNew());
        tax->SetTypeTaxID(id(type));
        tax->SetPSum(18.8);
    }
    for (double sum : {9.0, 5.1}) {
        auto *d = static_cast<TpdTaxDetail *>(s->GetTaxDetailList()->AddNew());
        d->SetTypeTaxId(id(TaxXt));
        d->SetPsum(sum);
    }
    for (qint64 type : {PayCash, PayCard}) {
        auto *p = static_cast<TpdPay *>(s->GetPayList()->AddNew());
        p->SetScsTypePayID(id(type));
        p->SetCurrencyID(id(Usd));
        p->SetPsum(150.7);
    }
    auto *adv = static_cast<TpdSaleAdvanced *>(s->GetSaleAdvancedList()->AddNew());
    // The same 40 lines go into each sale; run builds them once, before the clock starts, so that
    // making the text is not part of the save time.
    adv->SetFileXML(source);
    adv->SetFileIn(QStringLiteral("AIR%1.AIR").arg(i));
}

// The rows a list window asks for first.
constexpr int PageRows = 200;

// The list of a report of `total` sales read into objects, the sales written by the database
// itself (one statement, no children): the time until the whole list holds its rows, beside
// the time until a paged read shows its first rows.
void listOnly(TSDSession *session, int total)
{
    // Two short recursions are crossed because Firebird limits how deep one may go: a counts 0 to
    // 999 and b the thousands, and i + 1000 * j numbers the sales. For total = 2500, b runs from 0
    // to 2499 / 1000 = 2, which gives 3000 pairs, and the last condition keeps the 2500 below
    // total. Ids start at 1000000, and the literals 506, 510, 501 and 500 repeat the constants
    // above.
    exec(session, QStringLiteral("insert into scs_sale (scs_sale_id, kod_avia, cpn, num, sabre_num, type_operation_id,"
                                 " bso_type_id, cur_fare_id, dat, fio_pass, psum_fare, psum_total, scs_report_to_airline_id)"
                                 " with recursive a (i) as (select 0 from rdb$database union all select i + 1 from a"
                                 " where i < 999), b (j) as (select 0 from rdb$database union all select j + 1 from b"
                                 " where j < %1) select 1000000 + i + 1000 * j, '628', 1, 4412300000 + i + 1000 * j,"
                                 " 2105500000 + i + 1000 * j, 506, 510, 501, '2026-03-01', 'PASSENGER/NUMBER MR', 245,"
                                 " 301.4, 500 from a cross join b where i + 1000 * j < %2")
                              .arg((total - 1) / 1000)
                              .arg(total));
    session->Commit();
    // Twice each, in turn: the whole read, and the paged read's first rows shown in a dataset,
    // then the rest read on; both give the same sales in the same order.
    for (int round = 1; round <= 2; ++round) {
        // Cleared before the clock starts, so that a read does not find sales cached by the round
        // before; the paged read below gets the same treatment.
        session->ClearCaches();
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<TpdSaleList> sales(TpdSaleList::CreateByReportID(session, id(Report)));
        const qint64 listMs = clock.elapsed();
        if (sales->Count() != total)
            throw EFWError(QStringLiteral("listed %1 sales of %2").arg(sales->Count()).arg(total));
        std::printf("the list of a report of %d sales read whole (no child lists): %lld ms\n", total,
                    static_cast<long long>(listMs));
        // The ids are kept in list order, after the time is taken, to be compared with the paged
        // read once this list is gone.
        QList<qint64> whole;
        for (int i = 0; i < sales->Count(); ++i)
            whole << sales->Item(i)->GetID().raw;
        // The whole list is freed and its transaction ended before the caches are cleared, so the
        // paged read starts without the objects of the first one.
        sales.reset();
        session->Commit();

        session->ClearCaches();
        // From here to firstMs the clock covers making the paged list, building and opening the
        // dataset and reading cells as a grid would, not the database read alone.
        clock.restart();
        std::unique_ptr<TpdSaleList> paged(TpdSaleList::CreatePagedByReportID(session, id(Report), PageRows));
        // the columns a sale list shows
        TPDListDataset dataset;
        // The names are property paths of TpdSale, found through its meta-object; a property
        // renamed there has to be renamed here as well.
        dataset.AddPathFields(&TpdSale::staticMetaObject,
                              {QStringLiteral("KodAvia"), QStringLiteral("Num"), QStringLiteral("SabreNum"),
                               QStringLiteral("Dat"), QStringLiteral("FioPass"), QStringLiteral("PsumFare"),
                               QStringLiteral("PsumTotal")});
        dataset.SetPDList(paged.get());
        dataset.Open();
        // Adding up the text lengths makes the loop fetch and format each cell, and the printed
        // sum shows that the cells held text. At most 40 rows are read, about a screenful, and
        // fewer when the list is shorter.
        qsizetype cells = 0;
        for (int r = 0; r < std::min(dataset.rowCount(), 40); ++r) {
            for (int c = 0; c < dataset.columnCount(); ++c)
                cells += dataset.data(dataset.index(r, c)).toString().size();
        }
        const qint64 firstMs = clock.elapsed();
        // Closed before FetchAll, so that restMs measures reading the remaining rows without a
        // dataset open on the growing list.
        dataset.Close();
        clock.restart();
        paged->FetchAll();
        const qint64 restMs = clock.elapsed();
        QList<qint64> read;
        for (int i = 0; i < paged->Count(); ++i)
            read << paged->Item(i)->GetID().raw;
        // The id lists are compared element by element, so a different order fails as well as a
        // missing or repeated sale. IsComplete must also confirm that nothing is left to fetch.
        if (read != whole || !paged->IsComplete())
            throw EFWError(QStringLiteral("the paged read gave %1 sales, not those of the whole read").arg(read.size()));
        clock.restart();
        const TpdSaleList::TReportTotals totals = TpdSaleList::TotalsOfReport(session, id(Report));
        const qint64 totalsMs = clock.elapsed();
        std::printf("  paged: first %d rows read and shown in a dataset (%lld characters of 40 rows): %lld ms "
                    "(target 1000); the rest read on: %lld ms; the report's count and sums by the database "
                    "(%lld sales): %lld ms\n",
                    PageRows, static_cast<long long>(cells), static_cast<long long>(firstMs),
                    static_cast<long long>(restMs), static_cast<long long>(totals.Count),
                    static_cast<long long>(totalsMs));
        // The dataset object lives on to the end of the round while its list goes here; it was
        // closed above and must not be read after this point.
        paged.reset();
        session->Commit();
    }
}

// Builds a fresh database, seeds it and runs one of the two modes. Returns 0, or 1 when rows are
// left after the delete; a wrong number of sales raises EFWError, which main turns into 2.
int run(int total, bool listMode)
{
    // Removes the folder and the database in it when run ends, so it is declared before everything
    // that uses the file. The session is disconnected before that on both return paths.
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("sale_bench.fdb"));
    CreateDatabaseFromSchema(database, SchemaScripts(QStringLiteral(ZELMAR_SCHEMA_LIST)));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterSalesModelClasses();
    auto *session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    session->ConnectParams
        = QStringList {QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("REMOTE DATABASE=") + database};
    session->UserName = QStringLiteral("BENCH");
    session->Connect();
    // The order matters where one row names another: bso_form 1 comes before the bso_type that
    // refers to it. The Cyrillic names are UTF-8 bytes in the source, hence fromUtf8 below.
    for (const char *sql : {
             "insert into scs_report_to_airline (scs_report_to_airline_id, in_report) values (500, 0)",
             "insert into currency (currency_id, kod, name, round_to) values (501, 'USD', 'Доллар США', 2)",
             "insert into scs_type_pay (scs_type_pay_id, kod, short_name, code, name) values (502, 'CA', 'CA', 1, 'Наличные')",
             "insert into scs_type_pay (scs_type_pay_id, kod, short_name, code, name) values (503, 'CC', 'CC', 2, 'Карта')",
             "insert into airport (airport_id, code_sim, name) values (504, 'MSQ', 'Минск')",
             "insert into airport (airport_id, code_sim, name) values (505, 'FRA', 'Франкфурт')",
             "insert into scs_type_operation (id, code, code_sim, name) values (506, 1, 'S', 'Продажа')",
             "insert into scs_type_tax (id, kod, short_name, code, name) values (507, 'YQ', 'YQ', 1, 'Топливный сбор')",
             "insert into scs_type_tax (id, kod, short_name, code, name) values (508, 'YR', 'YR', 2, 'Сбор перевозчика')",
             "insert into scs_type_tax (id, kod, short_name, code, name) values (509, 'XT', 'XT', 6, 'Сумма сборов')",
             "insert into bso_form (id, name) values (1, 'Пассажирский билет')",
             "insert into bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) values (510, 'TKT/628', 1, 'TKT', 'Белавиа', 1, '628')",
         })
        exec(session, QString::fromUtf8(sql));
    // The sales are in the national currency: their payments need no rate.
    SetNdeCurrencyID(session, id(Usd));
    session->Commit();
    // The seed rows are committed by now, so both modes start from the same database. List mode
    // ends here and leaves the save, load and delete figures out.
    if (listMode) {
        listOnly(session, total);
        session->Disconnect();
        return 0;
    }

    QStringList source;
    for (int line = 1; line <= 40; ++line)
        source << QStringLiteral("AIR-BLK207;7A;;228;0900;0000A1;LINE %1 OF THE RESERVATION-SYSTEM FILE").arg(line);

    QElapsedTimer clock;
    clock.start();
    // Each sale object lives for one pass only, so memory does not grow with total. Nothing is
    // committed until the loop is done, and that commit belongs to the measured time.
    for (int i = 0; i < total; ++i) {
        TpdSale sale(session);
        fill(&sale, i, source);
        sale.Save();
    }
    session->Commit();
    const qint64 saveMs = clock.elapsed();

    // Without this the load could be answered from objects cached during the save.
    session->ClearCaches();
    clock.restart();
    int coupons = 0, lines = 0;
    {
        // The inner block frees the list before loadMs is taken, so the time includes destroying
        // the objects.
        std::unique_ptr<TpdSaleList> sales(TpdSaleList::CreateByReportID(session, id(Report)));
        for (int i = 0; i < sales->Count(); ++i) {
            TpdSale *s = sales->GetItem(i);
            // Asking for the counts is what makes each child list load. A sale gives 4 coupons and
            // 3 + 2 + 2 + 40 = 47 other lines, so 1,000 sales should print 4000 and 47000; only
            // the number of sales is checked by the code.
            coupons += s->GetDetailList()->Count();
            lines += s->GetTaxList()->Count() + s->GetTaxDetailList()->Count() + s->GetPayList()->Count();
            for (int k = 0; k < s->GetSaleAdvancedList()->Count(); ++k)
                lines += s->GetSaleAdvancedList()->GetItem(k)->FileXML().size();
        }
        if (sales->Count() != total)
            throw EFWError(QStringLiteral("loaded %1 sales of %2").arg(sales->Count()).arg(total));
    }
    const qint64 loadMs = clock.elapsed();
    // The load changed nothing, so its transaction is simply dropped, and the delete starts in a
    // new one.
    session->Rollback();

    clock.restart();
    ScsMapperOf<TSQLpdSale>(session, &TpdSale::staticMetaObject)->DeleteAirlineReport(id(Report));
    session->Commit();
    const qint64 deleteMs = clock.elapsed();
    // Whole tables are counted, without a condition: the database holds no sales but those of this
    // report, so one remaining row means that the delete missed something.
    qint64 left = 0;
    for (const char *table : {"scs_sale", "scs_sale_detail", "scs_tax", "scs_tax_detail", "scs_pay", "scs_sale_advanced"})
        left += count(session, QString::fromLatin1(table));

    std::printf("sales: %d (coupons %d, other child rows and source lines %d)\n", total, coupons, lines);
    std::printf("save in one transaction: %lld ms (target 4000)\n", static_cast<long long>(saveMs));
    std::printf("load by report with every child list: %lld ms (target 2000)\n", static_cast<long long>(loadMs));
    std::printf("DeleteAirlineReport: %lld ms (target 1000); rows left %lld\n", static_cast<long long>(deleteMs),
                static_cast<long long>(left));
    session->Disconnect();
    return left == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool listMode = args.contains(QLatin1String("--list"));
    int total = listMode ? 100000 : 1000;
    // Anything but --list is taken as the count, and the last one wins. Text that is no number
    // reads as 0 and becomes 1, as does a negative number.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] != QLatin1String("--list"))
            total = std::max(1, args[i].toInt());
    }
    try {
        return run(total, listMode);
    } catch (const EFWError &e) {
        std::fprintf(stderr, "sale_bench: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
