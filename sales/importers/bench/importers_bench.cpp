// importers_bench: ticket files of each reservation system written into a feed folder and loaded
// through the feed's file step (read, sales saved, commit, archive), one transaction per file, on
// an embedded Firebird database; prints the tickets per second of each reader (goal 100).
#include <sales/importers/amadeus/scs_air_ticket.h>
#include <sales/importers/bench/ticket_bench_samples.h>
#include <sales/importers/gabriel/scs_gabriel_ticket.h>
#include <sales/importers/galileo/scs_mir_ticket.h>
#include <sales/importers/sabre/scs_sabre_ticket.h>
#include <sales/importers/sabre/tests/sabre_table_bytes.h>
#include <sales/importers/sales_importers.h>
#include <sales/importers/scs_ticket_functions.h>
#include <sales/reports/sales_reports.h>

#include <finance/model/finance_model.h>
#include <fiscal/fiscal.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_folders.h>
#include <core/base/fw_tray.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_routines.h>
#include <testing/bench_database.h>

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// The readers' own processes and services beside the shared rows.
const char *const BenchRows[] = {
    "insert into flow_process_in (id, kod, name) values (531, 'GALILEO', 'Продажа Galileo')",
    "insert into scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_galileo, is_eticket) values (533, 531, 511, 1, 1, 1)",
};

// Writes the files (each from the sample with its ticket numbers), then loads them one by one
// through the file step; the tickets per second.
double loadAll(TSDSession *session, const QString &kind, const QString &folder, int files, int ticketsPerFile,
               const std::function<QByteArray(int)> &text, const TFeedReader &reader)
{
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        // The index is padded to five digits, so kind amadeus and i = 7 give amadeus_00007.txt.
        // From 100000 on the name only grows longer and stays unique.
        const QString path = folder + QStringLiteral("/%1_%2.txt").arg(kind).arg(i, 5, 10, QLatin1Char('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw EFWError(QStringLiteral("Файл ") + path + QStringLiteral(" не создан"));
        f.write(text(i));
        // The flush has to come before the time is set: text still in the buffer would be written
        // when f closes at the end of the pass, and that would move the modification time back to
        // now.
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime);
        paths << path;
    }
    // The clock starts once every file is on disk, so the rate covers the LoadFeedFile calls and
    // not the making of the texts.
    QElapsedTimer clock;
    clock.start();
    int loaded = 0;
    for (const QString &path : paths) {
        const TFeedFileOutcome outcome = LoadFeedFile(session, kind, folder, path, reader);
        // One file that does not load ends the whole run: the exception goes up to main, which
        // prints path and error and returns 2. A rate is therefore printed only when all files
        // were loaded.
        if (!outcome.Loaded)
            throw EFWError(path + QStringLiteral(": ") + outcome.Error);
        ++loaded;
    }
    const double seconds = clock.elapsed() / 1000.0;
    // Nothing is counted in the database, so ticketsPerFile must agree with the sample. For
    // example, 1000 files of 2 tickets make 2000, and in 8.0 s that is 250.0 per second.
    const int tickets = loaded * ticketsPerFile;
    std::printf("%s: %d files, %d tickets in %.2f s: %.1f tickets per second (goal 100)\n", qPrintable(kind), loaded,
                tickets, seconds, seconds > 0 ? tickets / seconds : 0.0);
    // A run too short for the millisecond clock gives 0 instead of a division by zero, and run
    // then counts the reader as below the goal.
    return seconds > 0 ? tickets / seconds : 0.0;
}

// Gabriel receipts: the e-tickets of airline 628 with their process, each receipt's XML written
// beside the feed as the feed does.
const char *const GabrielBenchRows[] = {
    "insert into bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia, count_coupon) values (570, 'ETK/628', 2, 'ETK', 'Белавиа', 1, '628', 4)",
    "insert into scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) values (571, 570, '2', 10, 0, 1, 0, 1)",
    "insert into flow_process_in (id, kod, name) values (572, 'GABRIEL', 'Продажа Gabriel')",
    "insert into scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_gabriel, is_eticket) values (573, 572, 511, 1, 1, 1)",
    "insert into flow_condition (flow_condition_id, name, tree_num, type_object, type_condition) values (574, 'Импортирован', 0, 2, 4)",
};

// Adds the rows this reader needs, points the feed constant at a temporary folder and hands
// loadAll one receipt per file. The rows are inserted without a check for existing ones, so it can
// run once per database.
double benchGabriel(TSDSession *session, int files, const TTicketNotFoundFunc &onNotFound)
{
    for (const char *sql : GabrielBenchRows)
        BenchExec(session, QString::fromUtf8(sql));
    // Commits the reference rows by themselves, so that they do not become part of the first
    // file's transaction.
    session->Commit();
    const QByteArray receipt = ReadBenchSample(QStringLiteral(ZELMAR_SOURCE_DIR "/sales/importers/gabriel/tests/files/return.txt"));
    // Must outlive loadAll, since the folder and its contents are deleted when this object goes.
    // The same path goes into the constant and to loadAll, so both name one place.
    QTemporaryDir feed;
    SetConstValue(session, QStringLiteral("PATH_FILE_GABRIEL"), feed.path());
    session->Commit();
    return loadAll(session, QStringLiteral("gabriel"), feed.path(), files, 1, [&](int i) {
        QByteArray t = receipt;
        // Gives each file its own ticket: i = 7 turns 2105551234 into 2105800007. The sample must
        // contain exactly that number, because replace changes nothing when it finds no match and
        // all files would then carry the same ticket.
        t.replace("2105551234", QByteArray::number(2105800000LL + i));
        return t;
    }, GabrielFeedReader(session, onNotFound));
}

// --- Sabre ticket images ---------------------------------------------------------------------------

const char *const SabreBenchRows[] = {
    // the other readers' runs may have added these points already: a second row would make the look-up ask
    "insert into airport (airport_id, code_sim, name, name_lat) select 580, 'MHQ', 'Минск-2', 'MINSK NATIONAL' from rdb$database where not exists (select 1 from airport where code_sim = 'MHQ')",
    "insert into airport (airport_id, code_sim, name, name_lat) select 581, 'FRA', 'Франкфурт', 'FRANKFURT' from rdb$database where not exists (select 1 from airport where code_sim = 'FRA')",
    "insert into bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia, count_coupon) values (582, 'ETK/628', 2, 'ETK', 'Белавиа', 1, '628', 4)",
    "insert into scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) values (583, 582, '2105', 10, 0, 1, 0, 1)",
    "insert into flow_process_in (id, kod, name) values (584, 'SABRE', 'Продажа Sabre')",
    "insert into scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_sabre, is_eticket) values (585, 584, 511, 1, 1, 1)",
    "insert into scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) values (586, 'CA', 540)",
};

// The test images of the Sabre reader's tests (kind 0, one ticket each) through the marker table and
// the test layout of a program folder of their own; the tickets per second.
double benchSabre(TSDSession *session, int files, const QString &feed, const TTicketNotFoundFunc &onNotFound)
{
    for (const char *sql : SabreBenchRows)
        BenchExec(session, QString::fromUtf8(sql));
    // The same carrier code as kod_avia of blank type 582 above; the two have to be changed
    // together.
    SetConstValue(session, QStringLiteral("SCS_SABRE_KOD_AVIA"), QStringLiteral("628"));
    session->Commit();
    QTemporaryDir program;
    // The program folder is a setting outside this function, so the old value is kept here and put
    // back after the load. Otherwise it would go on naming a temporary folder that is deleted on
    // return.
    const QString before = ProgramFolder();
    SetProgramFolder(program.path());
    // The tickets folder has to exist before the tables are written into it, and both before the
    // reader is built in the loadAll call below.
    QDir().mkpath(program.filePath(QStringLiteral("tickets")));
    zelmar::testing::WriteSabreTables(program.filePath(QStringLiteral("tickets")));
    const QByteArray image = zelmar::testing::SabreImage(0).bytes();
    const double rate = loadAll(session, QStringLiteral("sabre"), feed, files, 1, [&](int i) {
        QByteArray t = image;
        // Ten digits replace ten digits, so the image keeps its length and whatever follows the
        // number stays at its offset. With i = 7 the ticket is 2105900007.
        t.replace("2105551234", QByteArray::number(2105900000LL + i));
        return t;
    }, SabreFeedReader(session, onNotFound, true));
    SetProgramFolder(before);
    return rate;
}

// Prepares one database for all readers, runs the chosen ones in turn and returns 0 when each rate
// is at least 100, otherwise 1. An empty name in only chooses all four.
int run(int files, const QString &only)
{
    QTemporaryDir folder;
    RegisterTicketBenchClasses();
    RegisterFiscalClasses();
    TSDSession *session = OpenBenchDatabase(folder.filePath(QStringLiteral("importers_bench.fdb")));
    SetMainSession(session);
    SetBundleMode(true);
    SetupNamedSQL();
    for (const char *module : {"/core/system/texts/", "/refbooks/sql/", "/flow/sql/", "/avia/sql/", "/finance/model/sql/", "/fiscal/sql/", "/sales/model/sql/"})
        LoadBenchNamedTexts(QStringLiteral(ZELMAR_SOURCE_DIR) + QLatin1String(module));
    // The shared rows go first because those of BenchRows refer to them: service 533 names
    // operation 511 and form 1, both added here.
    for (const char *sql : TicketBenchRows)
        BenchExec(session, QString::fromUtf8(sql));
    for (const char *sql : BenchRows)
        BenchExec(session, QString::fromUtf8(sql));
    session->Commit();
    // A fixed work date keeps the runs alike, whatever day the bench is started.
    SetDateWork(session, TDateTime::fromDate(QDate(2026, 3, 10)));
    // Hints and messages are dropped, as nobody sits at a bench to read or close them.
    SetTrayHintNotifier([](const QString &, const QString &, TBalloonIcon, int) { });
    SetShowInfoHandler([](const QString &) { });
    // Stands in for the user's answer when a ticket is not found: it says to add it and leaves the
    // identifier argument untouched. All four readers share it.
    const TTicketNotFoundFunc addMissing = [](const QString &, int, TObjectID &) { return TTicketBlank::AnswerAdd; };

    // Both samples are read whichever reader is chosen, so a run for sabre alone needs these files
    // too.
    const QByteArray air = ReadBenchSample(QStringLiteral(ZELMAR_SOURCE_DIR "/sales/importers/amadeus/tests/files/issue_two.air"));
    const QByteArray mir = ReadBenchSample(QStringLiteral(ZELMAR_SOURCE_DIR "/sales/importers/galileo/tests/files/one.mir"));
    QTemporaryDir airFeed, mirFeed;
    const bool withAir = only.isEmpty() || only == QLatin1String("amadeus");
    const bool withMir = only.isEmpty() || only == QLatin1String("galileo");
    // A reader that is left out counts as 100, exactly the goal, and so cannot change the result.
    const double airRate = !withAir ? 100 : loadAll(session, QStringLiteral("amadeus"), airFeed.path(), files, 2, [&](int i) {
        QByteArray t = air;
        // Two tickets per file take an even and an odd number: i = 3 gives 2105600006 and
        // 2105600007. The series meets Galileo's, which starts at 2105700000, from 50,000 files
        // on.
        t.replace("2105551234", QByteArray::number(2105600000LL + 2 * i));
        t.replace("2105551235", QByteArray::number(2105600001LL + 2 * i));
        return t;
    }, AirFeedReader(session, addMissing));
    const double mirRate = !withMir ? 100 : loadAll(session, QStringLiteral("galileo"), mirFeed.path(), files, 1, [&](int i) {
        QByteArray t = mir;
        t.replace("2105551250", QByteArray::number(2105700000LL + i));
        return t;
    }, MirFeedReader(session, addMissing));
    const bool withGabriel = only.isEmpty() || only == QLatin1String("gabriel");
    const double gabrielRate = !withGabriel ? 100 : benchGabriel(session, files, addMissing);
    QTemporaryDir sabreFeed;
    const double sabreRate = only.isEmpty() || only == QLatin1String("sabre")
        ? benchSabre(session, files, sabreFeed.path(), addMissing) : 100;
    // Closes the database before folder, declared at the top, deletes the file on return.
    session->Disconnect();
    return airRate >= 100 && mirRate >= 100 && gabrielRate >= 100 && sabreRate >= 100 ? 0 : 1;
}

} // namespace

// Returns what run gives, or 2 after an EFWError. A first argument that is not a number reads as 0
// and is raised to 1 file; "200 sabre" loads 200 files through the Sabre reader alone.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // the files per reader, and optionally one reader's kind ("amadeus", "galileo", "gabriel" or "sabre")
    const int files = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    try {
        return run(files, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    } catch (const EFWError &e) {
        std::fprintf(stderr, "importers_bench: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
