// Tests of the converter program from start to exit, and of the download, against a local
// HTTP server on 127.0.0.1.
#include "fake_http_server.h"

#include <rateconv/code_pages.h>
#include <rateconv/html/rateconv_error.h>
#include <rateconv/html/regional_settings.h>
#include <rateconv/htmlget.h>

#include <testing/zelmar_test.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>

namespace {

// Request target without its date. kTarget below is built from it at start-up, so it must stay
// defined first: objects of one source file are initialised from top to bottom.
const QByteArray kPagePath = "/statistics/rates/RatesDaily.asp?fromDate=";
const QByteArray kTarget = kPagePath + "2004-11-18";

// The page is asked for with the year first, while the command line and the rates file name use
// day.month.year.
QByteArray isoDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

// A rates page for the date as the National Bank writes it, in windows-1251.
QByteArray ratesPage(const QString &pageDate)
{
    // The markup is untidy on purpose: a script with a bare "<", a row whose cells are not closed
    // and a no-break space inside "2 798,00". ratesText shows what must become of it: neither
    // heading row appears among the rates, and the number is written as 2798,00.
    const QString html = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
        "<html><head><title>Курсы</title>\r\n"
        "<script>var a = 1 < 2;</script></head>\r\n"
        "<body><p class=title>Официальные курсы иностранных валют на ")
        + pageDate
        + QStringLiteral("</p>\r\n"
                         "<table class=\"stexttbl\" width=100%>\r\n"
                         "<tr><th>Код</th><th>Валюта</th><th>Курс</th></tr>\r\n"
                         "<tr><td>Код<td>Шкала<td>Курс\r\n"
                         "<tr><td>840</td><td>1 Доллар США</td><td>2160,00</td></tr>\r\n"
                         "<tr><td>978</td><td>1 Евро</td><td>2\u00A0798,00</td></tr>\r\n"
                         "<tr><td>643</td><td>1000 Российский рубль</td><td>75,60</td></tr>\r\n"
                         "</table></body></html>\r\n");
    return TCodePages::WideToAnsi(html);
}

// The rates file expected for ratesPage, for a date in the long form. The scale is right-aligned
// in six columns and the name follows without a gap, so "1" has five blanks before it and "1000"
// two.
QString ratesText(const QString &longDate)
{
    return QStringLiteral("\r\nКурсы валют, установленные Нацбанком РБ.\r\n") + QStringLiteral("c ")
        + longDate
        + QStringLiteral(" года\r\n"
                         "  Шкала       Название валюты         Код   Официальн\r\n"
                         "     1Доллар США                    840    2160,00\r\n"
                         "     1Евро                          978    2798,00\r\n"
                         "  1000Российский рубль              643      75,60\r\n");
}

// What one run left behind. The exit code stays -1 when the program did not finish in time, which
// no test here expects, so a hang shows as a wrong exit code.
struct TRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the real executable as a child process. GoogleTest builds a new fixture for each test, so
// each has its own folders, its own copy of the program and its own server, and neither files nor
// recorded requests carry over. A test sets the server's page, calls run and then looks at the
// output, the files and the requests.
class RateconvProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program and the working folder are kept apart, so that pages left in either one can
        // be found and the rates file is seen to go to the working folder.
        ASSERT_TRUE(QDir().mkpath(binDir()));
        ASSERT_TRUE(QDir().mkpath(workDir()));
        // A copy of the program of its own, so that its temporary file beside the executable
        // belongs to this test alone.
        ASSERT_TRUE(QFile::copy(QStringLiteral(RATECONV_EXE_PATH), exePath()));
        // Sets the owner's rights outright, so the copy can be started whatever rights the built
        // file had.
        QFile::setPermissions(exePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString binDir() const { return m_folder.filePath(QStringLiteral("bin")); }
    QString workDir() const { return m_folder.filePath(QStringLiteral("work")); }
    QString exePath() const { return binDir() + QStringLiteral("/rateconv"); }
    // Downloaded pages left behind in the program's folder or the working folder.
    QStringList leftPages() const
    {
        // The program's folder is listed before the working folder.
        // FilesUnderTheOldFixedPageNameAreLeftAlone compares the list with its links in that
        // order.
        QStringList pages;
        for (const QString &folder : {binDir(), workDir()}) {
            // AllEntries with System also lists folders, special files and broken links, so
            // nothing with such a name is missed because of its kind.
            for (const QString &name : QDir(folder).entryList({QStringLiteral("nbrb_rates*")}, QDir::AllEntries | QDir::System))
                pages.append(folder + u'/' + name);
        }
        return pages;
    }
    QString ratesFile(const QString &name) const { return workDir() + u'/' + name; }

    // fileSizeLimit > 0: no file of the run may grow past that many bytes (a full disk).
    TRun run(const QStringList &arguments, const QString &host = QString(), rlim_t fileSizeLimit = 0)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only 127.0.0.1 is ever asked, and never through a proxy of the machine.
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                 "all_proxy", "ALL_PROXY"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1"));
        // An empty host means the fixture's own server. FailedDownloadNamesTheAddress passes
        // another one to reach a port where nobody listens.
        env.insert(QStringLiteral("RATECONV_HOST"), host.isEmpty() ? m_server.hostAndPort() : host);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir());
        // The modifier runs in the child before the program is started, so the limit does not
        // touch the test process. By default the system kills a process that writes past this
        // limit. An ignored signal stays ignored in the started program, whose write then fails
        // with an error it can report.
        if (fileSizeLimit > 0) {
            process.setChildProcessModifier([fileSizeLimit] {
                ::signal(SIGXFSZ, SIG_IGN);
                // The soft and the hard limit are equal, so an ordinary process cannot raise it
                // again.
                const rlimit limit {fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        }
        process.start(exePath(), arguments);
        TRun result;
        // This wait blocks the thread without running its event loop, so the server has to answer
        // from elsewhere. After 20 seconds the child is killed, and the second wait lets it end
        // before the process object goes.
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // Lists files but not folders, by name without a path. The folder that takes the name of the
    // rates file in FileErrorsEndTheRunWithTheirMessage would not show here.
    QStringList workFiles() const { return QDir(workDir()).entryList(QDir::Files); }

    // A file that cannot be opened gives no bytes, so a missing rates file appears as a difference
    // in content.
    static QByteArray readFile(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    zelmar::testing::TempFolder m_folder;
    TFakeHttpServer m_server;
};

TEST_F(RateconvProgram, WritesTheRatesFileAndTheSameBytesToStandardOutput)
{
    m_server.setPage(kTarget, ratesPage(QStringLiteral("18.11.2004")));
    const TRun result = run({QStringLiteral("-date=18.11.2004")});
    EXPECT_EQ(result.exitCode, 0);
    // The file is named after the date in its short form, while its heading has the long form.
    const QByteArray file = readFile(ratesFile(QStringLiteral("18.11.2004.txt")));
    EXPECT_EQ(QString::fromUtf8(file), ratesText(QStringLiteral("18 Ноября 2004")));
    // Standard output has one line end more than the file, and otherwise the same bytes.
    EXPECT_EQ(result.out, file + "\r\n");
    EXPECT_TRUE(result.err.isEmpty());
    EXPECT_EQ(leftPages(), QStringList());
    // The whole list is compared, so a second request for the same page would fail the test as
    // well.
    EXPECT_EQ(m_server.requests(), QList<QByteArray>{kTarget});
}

// The year 04 is completed to 2004 before it is used, so both the address and the file name have
// four digits.
TEST_F(RateconvProgram, TwoDigitYearAsksTheSamePage)
{
    m_server.setPage(kTarget, ratesPage(QStringLiteral("18.11.2004")));
    const TRun result = run({QStringLiteral("-date=18.11.04")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(m_server.requests(), QList<QByteArray>{kTarget});
    EXPECT_EQ(workFiles(), QStringList{QStringLiteral("18.11.2004.txt")});
}

TEST_F(RateconvProgram, OptionsThatAreNotDateOptionsLeaveTodaysDate)
{
    // Today's date is taken once, and the page, the file name and the requests are all checked
    // against it.
    const QDate today = QDate::currentDate();
    const QString todayText = TRegionalSettings::ShortDate(today);
    m_server.setPage(kPagePath + isoDate(today), ratesPage(todayText));
    // No option at all, the option without its "=", the option without its dash, and one with a
    // blank before the dash. The last is a single argument, since no shell splits it here.
    const QList<QStringList> argumentLists = {
        {},
        {QStringLiteral("-date")},
        {QStringLiteral("date=18.11.2004")},
        {QStringLiteral(" -date=18.11.2004")},
    };
    for (const QStringList &arguments : argumentLists) {
        const TRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 0) << qPrintable(arguments.join(u' '));
        // The runs share one working folder, and each writes the same file again, so one name is
        // expected after every run.
        EXPECT_EQ(workFiles(), QStringList{todayText + QStringLiteral(".txt")}) << qPrintable(arguments.join(u' '));
        EXPECT_EQ(result.out, readFile(ratesFile(todayText + QStringLiteral(".txt"))) + "\r\n");
    }
    // One request for each of the four argument lists: a rates file from an earlier run does not
    // save the next one its download.
    EXPECT_EQ(m_server.requests().size(), 4);
    EXPECT_EQ(m_server.requests().value(0), kPagePath + isoDate(today));
}

TEST_F(RateconvProgram, TheLastDateOptionCounts)
{
    m_server.setPage(kTarget, ratesPage(QStringLiteral("18.11.2004")));
    // The later option wins although it has a backslash and capitals. The earlier date is not
    // asked for at all.
    const TRun result =
        run({QStringLiteral("-date=01.01.2004"), QStringLiteral("\\DATE=18.11.2004")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(m_server.requests(), QList<QByteArray>{kTarget});
}

// The server answers the request for the 18th with a page that names the 17th. The program goes by
// the date in the page, reports that there are no rates and still exits with 0.
TEST_F(RateconvProgram, PageForAnotherDateLeavesNoFiles)
{
    m_server.setPage(kTarget, ratesPage(QStringLiteral("17.11.2004")));
    const TRun result = run({QStringLiteral("-date=18.11.2004")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(result.out), QStringLiteral("Курсы валют на 18 Ноября 2004 отсутствуют \r\n"));
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_EQ(leftPages(), QStringList());
}

TEST_F(RateconvProgram, PageWithoutPhraseAndTableIsBadFormat)
{
    // The second body is empty: a download of no bytes succeeds as a download and is refused
    // later, when the page is read.
    for (const QByteArray &body : {QByteArray("<html><body><p>Сервис недоступен</p></body></html>"),
             QByteArray()}) {
        // Sets the page for the same target again, so the second run gets the new body.
        m_server.setPage(kTarget, body);
        const TRun result = run({QStringLiteral("-date=18.11.2004")});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(QString::fromUtf8(result.out), QStringLiteral("Плохой формат файла.\r\n"));
        EXPECT_TRUE(workFiles().isEmpty());
        EXPECT_EQ(leftPages(), QStringList());
    }
}

TEST_F(RateconvProgram, FailedDownloadNamesTheAddress)
{
    // A port with no server behind it, then error statuses of a live one.
    quint16 closedPort = 0;
    {
        // The server lives long enough to be given a port, and the end of the block closes it. The
        // number is then one where a connection should be refused.
        TFakeHttpServer gone;
        closedPort = gone.port();
    }
    const QString closedHost = QStringLiteral("127.0.0.1:%1").arg(closedPort);
    TRun result = run({QStringLiteral("-date=18.11.2004")}, closedHost);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(result.out),
        QStringLiteral("Не могу получить файл http://") + closedHost
            + QStringLiteral("/statistics/rates/RatesDaily.asp?fromDate=2004-11-18\r\n"));

    for (int status : {404, 500}) {
        // The body is a good rates page, so the failure can come from the status alone.
        m_server.setPage(kTarget, ratesPage(QStringLiteral("18.11.2004")), status);
        result = run({QStringLiteral("-date=18.11.2004")});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(QString::fromUtf8(result.out),
            QStringLiteral("Не могу получить файл http://") + m_server.hostAndPort()
                + QStringLiteral("/statistics/rates/RatesDaily.asp?fromDate=2004-11-18\r\n"))
            << status;
        EXPECT_TRUE(workFiles().isEmpty());
    }
}

TEST_F(RateconvProgram, HelpAndBadDate)
{
    // The second line of the usage text depends on the build. VERSION stands in its place here,
    // and withoutVersion puts the same word into the real output.
    const QString usage = QStringLiteral(
        "Конвертор курсов валют НБРБ в стандартную форму Зелмар\r\n"
        "VERSION\r\n"
        "Использование:\r\n"
        "   rateconv [options]\r\n"
        "Options: \r\n"
        "  -h, -H, -?, -help                Помощь\r\n"
        "  -date                            Дата курса в формате DD.MM.YYYY\r\n"
        "                                   по умолчанию текущая дата\r\n"
        "\r\n");
    const QString examples = QStringLiteral(
        "Пример 1: rateconv \r\nПример 2: rateconv -date=18.11.2004\r\n");
    const QString badDate = QStringLiteral("Плохой формат даты в командной строке\r\n");
    // Checks how the version line begins before hiding it, so the fixed part is still tested.
    // Output of a single line has no version line and passes through unchanged.
    auto withoutVersion = [](const QByteArray &out) {
        QStringList lines = QString::fromUtf8(out).split(QStringLiteral("\r\n"));
        if (lines.size() > 1) {
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Вер 1.0. "))) << lines[1].toStdString();
            lines[1] = QStringLiteral("VERSION");
        }
        return lines.join(QStringLiteral("\r\n"));
    };

    struct Case
    {
        QStringList arguments;
        int exitCode;
        bool help;
    };
    // Help is answered with 1 and a bad date with 2. Help wins when both are given:
    // "-date=31.02.2004 -HELP" ends with 1 and no complaint about the date.
    const Case cases[] = {
        {{QStringLiteral("-h")}, 1, true},
        {{QStringLiteral("-H")}, 1, true},
        {{QStringLiteral("\\?")}, 1, true},
        {{QStringLiteral("-date=31.02.2004"), QStringLiteral("-HELP")}, 1, true},
        {{QStringLiteral("-date=31.02.2004")}, 2, false},
        {{QStringLiteral("-date=")}, 2, false},
        {{QStringLiteral("-date=18.11.2004г")}, 2, false},
    };
    for (const Case &c : cases) {
        const TRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << qPrintable(c.arguments.join(u' '));
        // Both ends print the usage text first, and what follows it tells them apart: the examples
        // for help, the complaint for a bad date.
        EXPECT_EQ(withoutVersion(result.out), usage + (c.help ? examples : badDate))
            << qPrintable(c.arguments.join(u' '));
    }
    // The options are settled before any download, so neither way out reaches the server or leaves
    // a file.
    EXPECT_TRUE(m_server.requests().isEmpty());
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_EQ(leftPages(), QStringList());
}

TEST_F(RateconvProgram, UndefinedDateIsAnError)
{
    // The value "0" counts as no date, so the run ends with the parameter's own error and code 0,
    // not with the usage text and code 2 of an unreadable date.
    const TRun result = run({QStringLiteral("-date=0")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, QByteArray("Parameter date= is not defined.\r\n"));
}

TEST_F(RateconvProgram, FileErrorsEndTheRunWithTheirMessage)
{
    m_server.setPage(kTarget, ratesPage(QStringLiteral("18.11.2004")));
    // The rates file cannot be created: a folder has its name.
    ASSERT_TRUE(QDir().mkpath(ratesFile(QStringLiteral("18.11.2004.txt"))));
    TRun result = run({QStringLiteral("-date=18.11.2004")});
    EXPECT_EQ(result.exitCode, 0);
    // The start of the message is compared, as what follows depends on the folder and the system.
    EXPECT_TRUE(QString::fromUtf8(result.out).startsWith(QStringLiteral("Не могу создать файл ")))
        << result.out.constData();
    EXPECT_EQ(leftPages(), QStringList());

    // The downloaded page cannot be written (the disk is full): its error, and no page is left.
    ASSERT_TRUE(QDir(ratesFile(QStringLiteral("18.11.2004.txt"))).removeRecursively());
    // The folder had to go first, so that nothing but the limit is in the way. At 100 bytes the
    // page itself does not fit, and the run fails before there are any rates to write.
    result = run({QStringLiteral("-date=18.11.2004")}, QString(), 100);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(result.out).startsWith(QStringLiteral("Ошибка записи в файл ") + workDir()
        + QStringLiteral("/nbrb_rates_")))
        << result.out.constData();
    EXPECT_EQ(leftPages(), QStringList());
    EXPECT_TRUE(workFiles().isEmpty());
}

TEST_F(RateconvProgram, RatesFileThatCannotBeWrittenWhollyKeepsTheOldOne)
{
    // A page of many short rows: it fits under the limit, the rates text it makes does not.
    QString rows;
    // Codes 100 to 299 all have three digits, so every row is 25 bytes and the 200 rows come to
    // 5000, under the limit of 8192. The rates text pads each row to fixed columns and grows past
    // it.
    for (int i = 0; i < 200; ++i)
        rows += QStringLiteral("<tr><td>%1<td>1 A<td>1\r\n").arg(100 + i);
    const QByteArray page = TCodePages::WideToAnsi(
        QStringLiteral("<p>Официальные курсы иностранных валют на 18.11.2004<table class=stexttbl>") + rows
        + QStringLiteral("</table>"));
    constexpr rlim_t limit = 8192;
    // Without this the download would fail first, and the test would no longer reach the writing
    // of the rates file.
    ASSERT_LT(page.size(), qsizetype(limit));
    m_server.setPage(kTarget, page);
    const QString rates = ratesFile(QStringLiteral("18.11.2004.txt"));
    {
        // The inner block closes the file, so its content is on disk before the program starts.
        QFile old(rates);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old rates\r\n");
    }
    const TRun result = run({QStringLiteral("-date=18.11.2004")}, QString(), limit);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(result.out).startsWith(QStringLiteral("Ошибка записи в файл ") + rates))
        << result.out.constData();
    // the reason is the write's own, not the text of a later step
    EXPECT_FALSE(result.out.contains("Unknown error")) << result.out.constData();
    // The old content is whole, not cut short or mixed with new rows, and the next check shows
    // that no half-written file lies beside it.
    EXPECT_EQ(readFile(rates), QByteArray("old rates\r\n"));
    EXPECT_EQ(workFiles(), QStringList{QStringLiteral("18.11.2004.txt")});
    EXPECT_EQ(leftPages(), QStringList());

    // Without the limit the same page replaces the old file.
    const TRun whole = run({QStringLiteral("-date=18.11.2004")});
    EXPECT_EQ(whole.out, readFile(rates) + "\r\n");
    // Proves that the text really exceeds the limit, so the failure above was caused by its size.
    EXPECT_GT(readFile(rates).size(), qsizetype(limit));
}

TEST_F(RateconvProgram, PageLargerThanTheCapIsRefused)
{
    // One byte more than the cap, the smallest page that must be refused. The target is answered
    // normally, so size is the one reason to fail.
    m_server.setPage(kTarget, QByteArray(kMaxPageBytes + 1, 'a'));
    const TRun result = run({QStringLiteral("-date=18.11.2004")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(result.out).startsWith(QStringLiteral("Страница http://")))
        << result.out.constData();
    EXPECT_TRUE(QString::fromUtf8(result.out).contains(QStringLiteral(" больше 10 МБ")));
    EXPECT_EQ(leftPages(), QStringList());
    EXPECT_TRUE(workFiles().isEmpty());
}

TEST_F(RateconvProgram, BrokenDownloadLeavesNoPage)
{
    // A broken transfer ends like a failed one, with the same message and code 0. The page that
    // was to be stored is a good one, so rates in the output would mean the break went unnoticed.
    m_server.setBrokenPage(kTarget, ratesPage(QStringLiteral("18.11.2004")));
    const TRun result = run({QStringLiteral("-date=18.11.2004")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(result.out).startsWith(QStringLiteral("Не могу получить файл ")))
        << result.out.constData();
    EXPECT_EQ(leftPages(), QStringList());
    EXPECT_TRUE(workFiles().isEmpty());
}

TEST_F(RateconvProgram, FilesUnderTheOldFixedPageNameAreLeftAlone)
{
    // Links planted in the shared folders under a predictable name must not lead the download
    // into another file.
    const QString victim = m_folder.filePath(QStringLiteral("victim.txt"));
    {
        // The content is short and known, so any write through one of the links would show.
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    // One link in each folder where the program might put its page, in the order in which
    // leftPages lists them.
    const QStringList links = {binDir() + QStringLiteral("/nbrb_rates.htm"), workDir() + QStringLiteral("/nbrb_rates.htm")};
    for (const QString &link : links)
        ASSERT_TRUE(QFile::link(victim, link));
    m_server.setPage(kTarget, ratesPage(QStringLiteral("18.11.2004")));
    const TRun result = run({QStringLiteral("-date=18.11.2004")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(readFile(ratesFile(QStringLiteral("18.11.2004.txt")))),
        ratesText(QStringLiteral("18 Ноября 2004")));
    EXPECT_EQ(readFile(victim), QByteArray("keep"));
    // Exactly the two links remain: the program's own page is gone, and clearing up did not remove
    // files it had not made.
    EXPECT_EQ(leftPages(), links);
}

// --- the download alone ---

TEST(RateconvDownloadToFile, StoresTheBodyByteForByte)
{
    TFakeHttpServer server;
    QByteArray body;
    // Since 7 and 256 have no common factor, every 256 bytes in a row hold each value once, among
    // them zeros and line ends that a text-mode write could change. For example, byte 37 is 259 %
    // 256 = 3.
    for (int i = 0; i < 300000; ++i)
        body.append(char(i * 7 % 256));
    server.setPage("/page?x=1", body);
    server.setRedirect("/moved", "/page?x=1");
    zelmar::testing::TempFolder folder;
    const QString fileName = folder.filePath(QStringLiteral("page.htm"));
    const QString base = QStringLiteral("http://") + server.hostAndPort();
    // The second download goes to a file that already exists and must replace it, not add to it.
    for (const char *path : {"/page?x=1", "/moved"}) {
        ASSERT_TRUE(DownloadToFile(base + QString::fromLatin1(path), fileName)) << path;
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), body) << path;
    }
    // The redirect costs a request of its own, so two downloads make three requests, the last one
    // for the page that "/moved" leads to.
    EXPECT_EQ(server.requests(), (QList<QByteArray>{"/page?x=1", "/moved", "/page?x=1"}));
}

// A page the server does not have and an address that is not HTTP are both answered with false,
// without an exception, and no empty file stays behind.
TEST(RateconvDownloadToFile, FailureLeavesNoNewFile)
{
    TFakeHttpServer server;
    zelmar::testing::TempFolder folder;
    const QString fileName = folder.filePath(QStringLiteral("page.htm"));
    EXPECT_FALSE(DownloadToFile(QStringLiteral("http://") + server.hostAndPort()
            + QStringLiteral("/none"), fileName));
    EXPECT_FALSE(QFile::exists(fileName));
    EXPECT_FALSE(DownloadToFile(QStringLiteral("ftp://127.0.0.1/x"), fileName));
    EXPECT_FALSE(QFile::exists(fileName));
}

// A local file error is thrown, unlike a failed download, which returns false. The page exists on
// the server and the folder "missing" was never made, so creating the file is what fails.
TEST(RateconvDownloadToFile, FileThatCannotBeCreatedIsAnError)
{
    TFakeHttpServer server;
    server.setPage("/page", "<html></html>");
    zelmar::testing::TempFolder folder;
    const QString fileName = folder.filePath(QStringLiteral("missing/page.htm"));
    try {
        DownloadToFile(QStringLiteral("http://") + server.hostAndPort() + QStringLiteral("/page"),
            fileName);
        FAIL() << "no error";
    } catch (const ERateconvError &e) {
        // The message starts with the full file name. The reason after it comes from the system
        // and is not compared.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не могу создать файл ") + fileName))
            << e.what();
    }
}

} // namespace
