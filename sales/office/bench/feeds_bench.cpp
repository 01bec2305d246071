// feeds_bench: Amadeus AIR and Sirena files, each written from one sample with its own ticket
// numbers, driven through the loaded-tickets window's feed procedures (file step, reader, commit,
// archive) into an embedded Firebird database; prints the tickets per second of each feed
// (goal 100). The argument is the number of files of each feed (default 1,000).
#include <sales/office/windows/scs_sp_sale_feeds.h>

#include <sales/importers/amadeus/scs_air_ticket.h>
#include <sales/importers/bench/ticket_bench_samples.h>
#include <sales/importers/sales_importers.h>
#include <sales/importers/ticket_blank.h>
#include <sales/office/sales_office.h>
#include <sales/reports/sales_reports.h>

#include <finance/model/finance_model.h>
#include <fiscal/fiscal.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_folders.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <testing/bench_database.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// The Sirena feed's blank numbers, process and service and the carrier SU beside the shared rows.
const char *const BenchRows[] = {
    "insert into scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) values (522, 520, '22', 10, 0, 1, 0, 1)",
    "insert into flow_process_in (id, kod, name) values (531, 'SIRENA', 'Продажа Sirena')",
    "insert into scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_sirena, is_eticket) values (533, 531, 511, 1, 1, 1)",
    "insert into org (org_id, name) values (563, 'Аэрофлот')",
    "insert into org_params_values (org_params_values_id, org_params_id, org_id, fvalue) values (564, 561, 563, 'SU')",
};

void writeFiles(const QString &folder, const QString &ext, int files, const std::function<QByteArray(int)> &text)
{
    for (int i = 0; i < files; ++i) {
        QFile f(folder + QStringLiteral("/%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(ext));
        if (!f.open(QIODevice::WriteOnly))
            throw EFWError(QStringLiteral("Файл ") + f.fileName() + QStringLiteral(" не создан"));
        f.write(text(i));
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime);
    }
}

// Runs the feed until its folder is empty; the tickets per second, or 0 when a file was not
// archived as loaded.
double drive(const char *name, const QString &folder, int files, int ticketsPerFile, const std::function<void()> &tick)
{
    QElapsedTimer clock;
    clock.start();
    for (int guard = 0; guard <= files && !QDir(folder).entryList(QDir::Files).isEmpty(); ++guard)
        tick();
    const double seconds = std::max<qint64>(clock.elapsed(), 1) / 1000.0;
    const int archived = QDir(folder + QStringLiteral("/Archive")).entryList({QStringLiteral("*.loaded")}, QDir::Files).size();
    const int tickets = archived * ticketsPerFile;
    std::printf("%s: %d of %d files archived as loaded, %d tickets in %.2f s: %.1f tickets per second (goal 100)\n", name,
                archived, files, tickets, seconds, tickets / seconds);
    return archived == files ? tickets / seconds : 0;
}

int run(int files)
{
    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    RegisterTicketBenchClasses();
    RegisterFiscalClasses();
    RegisterSalesOfficeClasses();
    TSDSession *session = OpenBenchDatabase(folder.filePath(QStringLiteral("feeds_bench.fdb")));
    SetMainSession(session);
    SetBundleMode(true);
    SetupNamedSQL();
    for (const char *module : {"/core/system/texts/", "/refbooks/sql/", "/flow/sql/", "/avia/sql/", "/finance/model/sql/",
                               "/fiscal/sql/", "/sales/model/sql/", "/sales/office/sql/"})
        LoadBenchNamedTexts(QStringLiteral(ZELMAR_SOURCE_DIR) + QLatin1String(module));
    for (const char *sql : TicketBenchRows)
        BenchExec(session, QString::fromUtf8(sql));
    for (const char *sql : BenchRows)
        BenchExec(session, QString::fromUtf8(sql));
    SetNdeCurrencyID(session, TObjectID::fromInt(501));
    const QString air = folder.filePath(QStringLiteral("air")), sir = folder.filePath(QStringLiteral("sirena"));
    QDir().mkpath(air);
    QDir().mkpath(sir);
    // folders as the settings hold them, with the closing backslash
    SetConstValue(session, QStringLiteral("PATH_AIR_AMADEUS"), air + u'\\');
    SetConstValue(session, QStringLiteral("PATH_XML_SIRENA"), sir + u'\\');
    session->Commit();
    SetDateWork(session, TDateTime::fromDate(QDate(2026, 3, 10)));
    SetTrayHintNotifier([](const QString &, const QString &, TBalloonIcon, int) { });
    SetShowInfoHandler([](const QString &text) { std::fprintf(stderr, "feeds_bench: %s\n", qPrintable(text)); });

    TScsSpSaleFeeds feeds(session, nullptr);
    feeds.Show();
    // the sample may name records the bench has not got: added, as a user answering "add" would
    const TTicketNotFoundFunc addMissing = [](const QString &, int, TObjectID &) { return TTicketBlank::AnswerAdd; };
    feeds.SetReader(TScsSpSaleFeeds::Air, AirFeedReader(session, addMissing));

    const QByteArray sample = ReadBenchSample(QStringLiteral(ZELMAR_SOURCE_DIR "/sales/importers/amadeus/tests/files/issue_two.air"));
    writeFiles(air, QStringLiteral("air"), files, [&](int i) {
        QByteArray t = sample;
        t.replace("2105551234", QByteArray::number(2105600000LL + 2 * i));
        t.replace("2105551235", QByteArray::number(2105600001LL + 2 * i));
        return t;
    });
    writeFiles(sir, QStringLiteral("xml"), files, SirenaBenchTicket);
    const double airRate = drive("Amadeus AIR", air, files, 2, [&] { feeds.LoadAirFiles(); });
    const double sirenaRate = drive("Sirena", sir, files, 1, [&] { feeds.LoadSirenaFiles(); });
    session->Disconnect();
    return airRate >= 100 && sirenaRate >= 100 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    try {
        return run(files);
    } catch (const EFWError &e) {
        std::fprintf(stderr, "feeds_bench: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
