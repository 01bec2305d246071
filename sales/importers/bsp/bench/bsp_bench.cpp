// bsp_bench: (1) a generated settlement file of about 100 MB (office blocks of 1,000 transactions
// of 11 records) parsed into the record tree, no database: MB/s (goal 50 and more); (2) the tree
// and lines of a report of 10,000 sales (two coupons, two taxes, a payment each) built on an
// embedded Firebird database: lines per second; (3) that file imported into an empty report on
// the same database: transactions per second (goal 100 and more).
#include <sales/importers/bsp/bsp.h>
#include <sales/importers/bsp/bsp_import.h>
#include <sales/importers/bsp/bsp_log.h>
#include <sales/importers/bsp/bsp_parser.h>
#include <sales/importers/sales_importers.h>

#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>
#include <sales/reports/scs_report.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/db_schema.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

TObjectID id(qint64 v)
{
    return TObjectID::fromInt(v);
}

// Builds one fixed-width record. The first three letters of recordId go to positions 1 to 3 and
// its two digits to positions 12 and 13, so BKS24 becomes BKS, eight blanks, 24; the texts are
// then laid over the blanks at their positions.
QString record(const char *recordId, std::initializer_list<std::pair<int, const char *>> texts)
{
    QString line(BspLineWidth, u' ');
    const QString rid = QString::fromLatin1(recordId);
    line.replace(0, 3, rid.left(3));
    line.replace(11, 2, rid.mid(3, 2));
    // Positions count from 1 and the string from 0, hence the minus one: {20, "000001"} fills
    // indexes 19 to 24. As many characters are removed as are put in, so the width holds as long
    // as a text ends inside the line.
    for (const auto &t : texts)
        line.replace(t.first - 1, int(qstrlen(t.second)), QString::fromLatin1(t.second));
    return line;
}

// Writes the generated file, parses it with the clock running and compares the number of
// transactions found with the number written. Only that comparison decides the result, 0 or 1; the
// speed is just printed.
int parseBench(const QString &folder)
{
    const QString path = folder + QStringLiteral("/bs_bench.555");
    // Built once and repeated unchanged, so every transaction carries the same ticket and sequence
    // number. The amounts agree with each other: 0000001000{ and the tax 0000000050{ make the
    // 0000001050{ that stands both as the total in BKS30 and as the payment in BKP84.
    const QStringList transaction {
        record("BKT06", {{20, "000001"}}),
        record("BKS24", {{14, "240330"}, {20, "000001"}, {26, "5554212345678"}, {58, "FF  "}, {93, "TKTA"}}),
        record("BKS30", {{42, "0000001000{"}, {65, "YQ"}, {73, "0000000050{"}, {103, "0000001050{"}, {130, "EUR2"}}),
        record("BKS39", {{51, "00500"}, {56, "0000000050}"}}),
        record("BKI63", {{26, "5554212345678"}, {42, "1"}, {61, "MSQ"}, {66, "FRA"}}),
        record("BKI63", {{26, "5554212345678"}, {42, "2"}, {61, "FRA"}, {66, "MSQ"}}),
        record("BAR65", {{42, "IVANOV/IVAN MR"}}),
        record("BAR66", {{42, "1"}}),
        record("BKF81", {{44, "1"}, {45, "MSQ SU FRA100.00NUC100.00END"}}),
        record("BKP84", {{26, "CA"}, {36, "0000001050{"}, {130, "EUR2"}}),
        record("BOT93", {{110, "TKTA"}}),
    };
    QByteArray bytes;
    // Reserved up front so that the buffer is not copied again and again as it grows. The 5 MB
    // above the limit are room for the last block, which may run past 100 MB.
    bytes.reserve(105 * 1024 * 1024);
    const auto add = [&](const QString &line) { bytes += line.toLatin1() + "\r\n"; };
    add(record("BFH01", {{14, "MSQ"}, {17, "555"}}));
    add(record("BCH02", {{17, "1"}, {18, "240331"}}));
    qint64 transactions = 0;
    // The size is looked at only between blocks, so the last one is also complete: a BOH03 record,
    // 1,000 transactions of 11 records, and BOT94, which makes 11,002 lines.
    while (bytes.size() < 100 * 1024 * 1024) {
        add(record("BOH03", {{14, " 1234567"}, {51, "EUR2"}}));
        for (int i = 0; i < 1000; ++i, ++transactions)
            for (const QString &line : transaction)
                add(line);
        add(record("BOT94", {}));
    }
    {
        // The inner scope closes the file, and so writes out what is still buffered, before the
        // parser opens the same path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw EFWError(QStringLiteral("cannot write ") + path);
    }
    const double megabytes = bytes.size() / (1024.0 * 1024.0);
    // The size is already taken, so the text can go; otherwise its 100 MB would stay in memory
    // beside the record tree during the measurement.
    bytes.clear();
    QStringList log;
    TLogStream stream(QString(), true, &log);
    QElapsedTimer clock;
    // Building the parser is timed along with Parse, while the count of transactions below comes
    // after the clock is read.
    clock.start();
    TBspParser parser(path, &stream, nullptr, true);
    TBSP tree;
    parser.Parse(&tree);
    const double seconds = clock.nsecsElapsed() / 1e9;
    // Counts what is really in the tree, through blocks and their runs, and not a figure the
    // parser reports about itself.
    qint64 parsed = 0;
    for (const auto &block : tree.cycles.blocks)
        for (const auto &run : block->runs)
            parsed += qint64(run->transactions.size());
    std::printf("parse: %.1f MB, %lld transactions in %.2f s: %.1f MB/s (goal 50)\n", megabytes,
                static_cast<long long>(parsed), seconds, megabytes / seconds);
    return parsed == transactions ? 0 : 1;
}

// The named SQL texts of the books the import asks, from the source tree.
void loadNamedTexts(const QString &root)
{
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw EFWError(QStringLiteral("cannot read ") + path);
        // The key is the path below root with backslashes: root /src/flow/sql/ and file
        // /src/flow/sql/a/b.sql give a\b.sql. The root must end in a slash, or each key would
        // begin with a backslash.
        QString name = path.mid(root.size());
        name.replace(u'/', u'\\');
        ZelmarBin().Put(name, QString::fromUtf8(f.readAll()));
    }
}

// Runs one statement without parameters. The query made by the session belongs to this function
// and is freed on return, also when the statement throws.
void exec(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), sql, nullptr, nullptr);
}

// Builds total sales in memory, turns them into settlement lines and file bytes, then imports
// those bytes into a second report on the same database. The import therefore reads what the first
// half wrote, and a change to the sales changes both measurements.
int writeBench(const QString &folder, int total)
{
    const QString database = folder + QStringLiteral("/bsp_bench.fdb");
    CreateDatabaseFromSchema(database, SchemaScripts(QStringLiteral(ZELMAR_SCHEMA_LIST)));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterSalesImportersClasses();
    RegisterSalesReportsClasses();
    auto *session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    // The connection settings have to be in place before Connect is called.
    session->ConnectParams
        = QStringList {QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("REMOTE DATABASE=") + database};
    session->UserName = QStringLiteral("BENCH");
    session->Connect();
    SetMainSession(session);
    // Inside this loop folder is a source subfolder and hides the parameter of the same name;
    // further down it is the temporary folder again.
    for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/sales/model/sql/", "/avia/sql/", "/finance/model/sql/"})
        loadNamedTexts(QStringLiteral(ZELMAR_SOURCE_DIR) + QLatin1String(folder));
    // The identifiers are fixed because the code below uses them directly: 701 currency, 702
    // operation, 703 blank type, 704 agency, 711 cash, 716 and 717 taxes, 718 and 719 airports.
    // The two coupons set on the blank type match the two given to each sale.
    for (const char *sql : {
             "insert into currency (currency_id, kod, name, round_to) values (701, 'EUR', 'Евро', 2)",
             "insert into scs_type_operation (id, code, code_sim, name) values (702, 1, 'S', 'Продажа')",
             "insert into bso_form (id, name) values (1, 'Пассажирский билет')",
             "insert into bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) values (703, 'TKT/555', 1, 'TKT', 'Аэрофлот', 1, '555')",
             "update bso_type set count_coupon = 2",
             "insert into scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) values (725, 703, '4212', 10, 0, 1, 0, 0)",
             "insert into org (org_id, name) values (704, 'АГЕНТСТВО')",
             "insert into scs_type_pay (scs_type_pay_id, kod, short_name, code, name) values (711, 'CA', 'CA', 1, 'Наличные')",
             "insert into scs_type_pay (scs_type_pay_id, kod, short_name, code, name) values (712, 'RO', 'RO', 2, 'Округление')",
             "insert into scs_type_pay (scs_type_pay_id, kod, short_name, code, name) values (713, 'EX', 'EX', 3, 'Обмен')",
             "insert into scs_type_pay (scs_type_pay_id, kod, short_name, code, name) values (714, 'VD', 'VD', 4, 'Аннулирование')",
             "insert into scs_validator_org (scs_validator_org_id, org_id, validator, kod, is_auto_load) values (715, 704, 'BY77777', 1, 1)",
             "insert into scs_type_tax (id, kod, short_name, code, name) values (716, 'YQ', 'YQ', 1, 'Топливный сбор')",
             "insert into scs_type_tax (id, kod, short_name, code, name) values (717, 'YR', 'YR', 2, 'Сбор перевозчика')",
             "insert into airport (airport_id, code_sim, code_rus, name) values (718, 'MSQ', 'МНК', 'Минск')",
             "insert into airport (airport_id, code_sim, code_rus, name) values (719, 'FRA', 'ФРФ', 'Франкфурт')",
             "insert into org_tree (id, name, code) values (720, 'Авиакомпании', 79)",
             "insert into org_params (org_params_id, name_rus, kod, fl_close) values (721, 'Код перевозчика', 'KOD', 0)",
             "insert into org (org_id, name, kod) values (722, 'АЭРОФЛОТ', '555')",
             "insert into org_tree_ref (id, org_id, tree_id) values (723, 722, 720)",
             "insert into org_params_values (org_params_values_id, org_params_id, org_id, fvalue) values (724, 721, 722, 'SU')",
         })
        exec(session, QString::fromUtf8(sql));
    SetNdeCurrencyID(session, id(701));
    TpdScsReport report(session);
    report.SetKodAvia(QStringLiteral("555"));
    // The period ends on 31 March 2024, after the latest date given to a sale below.
    report.SetDatEnd(TDateTime::fromDate(QDate(2024, 3, 31)));
    report.SetOrgID(id(704));
    auto sales = std::make_unique<TpdSaleList>(session);
    for (int i = 0; i < total; ++i) {
        auto *sale = static_cast<TpdSale *>(sales->AddNew());
        sale->SetLoading(true);
        sale->SetKodAvia(QStringLiteral("555"));
        // The LL is needed: 4212000000 is above the largest 32-bit int, 2147483647. The first four
        // digits are the 4212 of number row 725, and i = 9999 gives 4212009999.
        sale->SetSabreNum(QString::number(4212000000LL + i));
        sale->SetNum(44000000 + i);
        sale->SetBsoTypeID(id(703));
        sale->SetTypeOperationID(id(702));
        sale->SetCurFareID(id(701));
        // Runs through 1 to 30 March and begins again: i = 29 is the 30th, i = 30 the 1st. The
        // remainder keeps the day valid for any total.
        sale->SetDat(TDateTime::fromDate(QDate(2024, 3, 1 + i % 30)));
        sale->SetPsumFare(100);
        // The fare of 100 and two taxes of 15 each, which the single payment of 130 below covers
        // exactly. Change one of these amounts and the others must follow.
        sale->SetPsumTotal(130);
        sale->SetValidatorName(QStringLiteral("12345678"));
        sale->SetFioPass(QStringLiteral("IVANOV/IVAN MR"));
        sale->SetLoading(false);
        for (int c = 0; c < 2; ++c) {
            auto *coupon = static_cast<TpdSaleDetail *>(sale->GetDetailList()->AddNew());
            coupon->SetLoading(true);
            coupon->SetNumCoup(c + 1);
            coupon->SetTypeCoup(1);
            // A return trip: the first coupon goes from 718 to 719 (MSQ to FRA), the second back.
            coupon->SetAirportID(id(c ? 719 : 718));
            coupon->SetAirportToID(id(c ? 718 : 719));
            coupon->SetCarrier(QStringLiteral("SU"));
            coupon->SetNumFlight(100);
            coupon->SetDateOrig(TDateTime::fromDate(QDate(2024, 4, 5)));
            coupon->SetLoading(false);
        }
        for (qint64 type : {716, 717}) {
            auto *tax = static_cast<TpdTax *>(sale->GetTaxList()->AddNew());
            tax->SetLoading(true);
            tax->SetTypeTaxID(id(type));
            tax->SetPSumFare(15);
            tax->SetLoading(false);
        }
        auto *pay = static_cast<TpdPay *>(sale->GetPayList()->AddNew());
        pay->SetLoading(true);
        pay->SetScsTypePayID(id(711));
        pay->SetPSumFare(130);
        pay->SetLoading(false);
    }
    QStringList logLines;
    TLogStream log(QString(), false, &logLines);
    QElapsedTimer clock;
    // The sales are ready by now, so this time covers the building of the tree, its lines and the
    // file bytes.
    clock.start();
    std::unique_ptr<TBSP> bsp = TBSP::CreateForReport(&report, &log, false, false, sales.get());
    const qint64 lines = bsp->GetLines().size();
    const QByteArray bytes = bsp->FileBytes();
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf("write: %d sales, %lld lines (%lld bytes) in %.2f s: %.0f lines/s; log lines %lld\n", total,
                static_cast<long long>(lines), static_cast<long long>(bytes.size()), seconds, lines / seconds,
                static_cast<long long>(logLines.size()));
    // The tree was built from the sales list, so it is released first and the list after it. Both
    // are gone before the import is timed; only the bytes are still needed.
    bsp.reset();
    sales.reset();

    const QString hot = folder + QStringLiteral("/bs_import.555");
    {
        QFile file(hot);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw EFWError(QStringLiteral("cannot write ") + hot);
    }
    // A separate report with nothing but the carrier code, saved so that the import has an
    // existing and still empty report to fill.
    TpdScsReport target(session);
    target.SetKodAvia(QStringLiteral("555"));
    target.Save();
    QStringList importLog;
    // The commit belongs to the measured time, so the rate includes making the imported sales
    // permanent.
    clock.restart();
    ImportReportFromBsp(session, hot, true, true, &target, &importLog, QString());
    session->Commit();
    const double importSeconds = clock.nsecsElapsed() / 1e9;
    // The rate divides the number of sales generated, not a count of those imported. The last log
    // line is printed after it; its converted bytes live only until this printf ends, so the
    // pointer must not be kept.
    std::printf("import: %d transactions in %.2f s: %.0f transactions/s (goal 100); %s\n", total, importSeconds,
                total / importSeconds, importLog.isEmpty() ? "" : importLog.last().toLocal8Bit().constData());
    int logged = 0;
    // Prints at most the first three log lines that do not start with "Всего". Those that do are
    // not counted, since the test before && fails and logged is not raised.
    for (const QString &line : importLog)
        if (!line.startsWith(QStringLiteral("Всего")) && logged++ < 3)
            std::printf("  %s\n", line.toLocal8Bit().constData());
    // The session stops being the main one before it is disconnected, so no closed session is left
    // in that place.
    SetMainSession(nullptr);
    session->Disconnect();
    // Asks only that there are more lines than sales, for example over 10,000 for 10,000 sales;
    // neither speed has a say in it.
    return lines > total ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Sales for the database part, 10,000 by default and at least 10; text that is not a number
    // reads as 0 and becomes 10. The size of the parse file does not depend on it.
    const int total = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    // Holds both settlement files and the database, and stands outside the try so that it is
    // deleted only when main returns.
    QTemporaryDir folder;
    try {
        const int parsed = parseBench(folder.path());
        const int written = writeBench(folder.path(), total);
        // Both parts have run by now, even if the first reported 1, and the result is 1 when
        // either did. An EFWError from either part gives 2 instead.
        return parsed | written;
    } catch (const EFWError &e) {
        std::fprintf(stderr, "bsp_bench: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
