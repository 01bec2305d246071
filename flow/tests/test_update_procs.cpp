// The standard scheduled routines and the helpers they share: Base64, the reachability test,
// starting a program, database update scripts and the export-queue run.
#include "exchange_fixture.h"
#include "user_messages.h"

#include <flow/exchange/flow_service_xml.h>
#include <flow/flow_factory.h>
#include <flow/scheduled/flow_update_procs.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_pd_user_group.h>
#include <testing/fake_http.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>

using namespace zelmar::testing;

namespace {

// The vectors grow by one byte each, so they cover a full group and both padded ones: "foo" needs
// no padding, "fo" ends in one "=" and "f" in two. Each pair is checked in both directions, and
// the empty pair shows that empty input gives empty output rather than a failure.
TEST(ServiceHelpers, Base64BothWays)
{
    const struct
    {
        const char *bytes;
        const char *text;
    } vectors[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto &v : vectors) {
        EXPECT_EQ(Base64EncodeStr(QByteArray(v.bytes)), QString::fromLatin1(v.text)) << v.bytes;
        EXPECT_EQ(Base64DecodeStr(QString::fromLatin1(v.text)), QByteArray(v.bytes)) << v.text;
    }
    // The explicit length is needed because the data starts with a zero byte: built from the
    // pointer alone, the array would be empty and the round trip would prove nothing.
    const QByteArray binary("\x00\xff\x10\r\n\x80", 6);
    EXPECT_EQ(Base64DecodeStr(Base64EncodeStr(binary)), binary);
    // Foreign characters are skipped, "=" ends the data, an unpadded incomplete group is dropped.
    const struct
    {
        const char *text;
        const char *bytes;
    } decoding[] = {{"Zm9v\r\nYmFy", "foobar"}, {"Zm 9-v*", "foo"}, {"Zm9v=YmFy", "foo"}, {"Zm9vYg", "foo"},
        {"Zm9vY", "foo"}, {"Zm9vYg==garbage", "foob"}};
    // The last case and the fourth differ only in the padding and what follows it: "Zm9vYg" loses
    // its open group and gives "foo", while "Zm9vYg==garbage" completes the group, gives "foob"
    // and ignores the rest. The "-" in the second case is skipped like a space, so it does not
    // count as a letter of the alphabet.
    for (const auto &d : decoding)
        EXPECT_EQ(Base64DecodeStr(QString::fromLatin1(d.text)), QByteArray(d.bytes)) << d.text;
}

// Text and code fall back independently of each other. A reply without a text attribute is
// returned whole as its own text but still yields its code 5, and a code that is not a number
// becomes 0 while the text "x" is kept. Under a root other than "error" neither attribute is used,
// and input that is not XML is treated the same way: whole text, code 0.
TEST(ServiceHelpers, ErrorRepliesGiveTextAndCode)
{
    const struct
    {
        const char *reply;
        const char *text;
        int code;
    } cases[] = {
        {"<error><message text=\"Нет доступа\" code=\"17\"/></error>", "Нет доступа", 17},
        {"<?xml version=\"1.0\"?><error><message text=\"x\" code=\"abc\"/></error>", "x", 0},
        {"<error><message code=\"5\"/></error>", "<error><message code=\"5\"/></error>", 5},
        {"<reply><message text=\"no\" code=\"3\"/></reply>", "<reply><message text=\"no\" code=\"3\"/></reply>", 0},
        {"plain error text", "plain error text", 0},
    };
    for (const auto &c : cases) {
        const QString reply = QString::fromUtf8(c.reply);
        EXPECT_EQ(GetXmlErrorText(reply), QString::fromUtf8(c.text)) << c.reply;
        EXPECT_EQ(GetXmlErrorCode(reply), c.code) << c.reply;
    }
}

TEST(ServiceHelpers, UrlAvailability)
{
    EXPECT_EQ(UrlWithScheme(QStringLiteral("127.0.0.1/x")), QStringLiteral("http://127.0.0.1/x"));
    EXPECT_EQ(UrlWithScheme(QStringLiteral("HTTP://h/")), QStringLiteral("HTTP://h/"));
    EXPECT_EQ(UrlWithScheme(QStringLiteral("https://h/x")), QStringLiteral("https://h/x"));

    // Targets not named here, such as "/ok", get the default reply. "/moved" points to "/missing",
    // which answers 404: if the redirect were followed, the address would count as unavailable, so
    // the expected true proves that the 302 itself is taken as the answer.
    FakeHttpServer server([](const FakeHttpRequest &r) {
        FakeHttpReply reply;
        if (r.target == "/moved") {
            reply.status = 302;
            reply.reason = "Found";
            reply.headers << qMakePair(QByteArray("Location"), QByteArray("/missing"));
        } else if (r.target == "/missing") {
            reply.status = 404;
            reply.reason = "Not Found";
        } else if (r.target == "/stall") {
            reply.stall = true;
        }
        return reply;
    });
    const QString host = QStringLiteral("127.0.0.1:") + QString::number(server.port());
    const struct
    {
        QString address;
        bool available;
    } cases[] = {{server.url(QStringLiteral("/ok")), true}, {server.url(QStringLiteral("/moved")), true},
        {server.url(QStringLiteral("/missing")), false}, {host + QStringLiteral("/ok"), true},
        {QStringLiteral("HTTP://") + host + QStringLiteral("/ok"), true}};
    for (const auto &c : cases) {
        // Cleared for each address, so that the single request counted below belongs to this
        // address and not to an earlier one.
        server.requests.clear();
        EXPECT_EQ(IsUrlAvailable(c.address, 2), c.available) << c.address.toStdString();
        ASSERT_EQ(server.requests.size(), 1) << c.address.toStdString(); // a redirect is not followed
        EXPECT_EQ(server.requests.first().method, QByteArray("GET"));
    }
    // A stalled server: the time-out of 1 s answers (the test would hang without it).
    EXPECT_FALSE(IsUrlAvailable(server.url(QStringLiteral("/stall")), 1));
    // The https address stays https: the server never sees a plain HTTP request.
    server.requests.clear();
    // The raw bytes are cleared as well, since a GET left from the plain requests above would make
    // the startsWith check below fail.
    server.received.clear();
    EXPECT_FALSE(IsUrlAvailable(QStringLiteral("https://") + host + QStringLiteral("/ok"), 1));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_FALSE(server.received.startsWith("GET"));
    // Relies on nothing listening on local port 1, so the connection itself fails and no reply is
    // involved.
    EXPECT_FALSE(IsUrlAvailable(QStringLiteral("http://127.0.0.1:1/"), 1));
}

// Replaces the tray notifier so that hints land in a list instead of on the screen. Each entry is
// title, text and icon number; in the tests below a success carries "1" and a failure "3". The
// routines report this way when they are called with an empty recipient, while a given recipient
// gets a stored user message instead.
class UpdateProcsTest : public ExchangeTest
{
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        // The call hands back the previous notifier, which has to be kept for TearDown. The lambda
        // holds a pointer to this fixture, so it must not stay installed after the test object is
        // gone.
        oldNotifier = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon icon, int) {
            balloons << QStringList {title, text, QString::number(int(icon))};
        });
    }
    void TearDown() override
    {
        SetTrayHintNotifier(oldNotifier);
        TFlowUpdateFactory::AccessInstance(2);
        ExchangeTest::TearDown();
    }
    // The messages posted to the user, as "info|content|type", committed.
    QStringList messagesOf(TObjectID userId) { return CommittedUserMessages(s_db, database(), userId); }
    // Writes a shell script that lists its arguments, one per line, in args.txt beside itself. The
    // quoted "$@" keeps an argument with spaces on one line, which lets a test see exactly how the
    // parameter string was split.
    QString scriptProgram()
    {
        const QString path = files.filePath(QStringLiteral("prog.sh"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
        f.close();
        // Without the execute permission the script could not be started as a program; the
        // permissions already set are kept.
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }
    void writeBundle(const QString &path, const QList<TZelmarBinEntry> &entries) { WriteZelmarBinFile(path, entries); }

    TTrayHintNotifier oldNotifier;
    QList<QStringList> balloons;
};

// Registering twice must leave the same list as registering once, so the exact comparison would
// show duplicates as well as a changed order.
TEST_F(UpdateProcsTest, RegistrationsInOrder)
{
    RegisterFlowUpdateProcs();
    RegisterFlowUpdateProcs();
    TFlowUpdateFactory *f = TFlowUpdateFactory::Instance();
    QStringList names;
    for (int i = 0; i < f->Count(); ++i)
        names << f->Name(i);
    EXPECT_EQ(names, (QStringList {"LoadObjectFromXml", "GetCountObjectFromXml", "SendXml", "RunDocExport",
                         "RunCurrencyRatesImportDailyWorkDat", "RunCurrencyRatesImportDailySystemDat",
                         "RunCurrencyRatesImportMonthly", "RunBatchFile", "RunScriptUpdate", "RunCurrencyImport",
                         "CreateXMLFileFromWeb", "SendHtml", "GetWebMessages", "GetSprStdNsi"}));
    EXPECT_EQ(f->FindItem(QStringLiteral("SendHtml"))->Caption, QStringLiteral("Отправка по протоколу HTML(метод POST)"));
    EXPECT_EQ(f->FindItem(QStringLiteral("RunCurrencyRatesImportDailyWorkDat"))->Caption,
        QStringLiteral("Импорт курсов валют устан. ежедневно (на рабочую дату)"));
    EXPECT_EQ(f->FindItem(QStringLiteral("RunScriptUpdate"))->Caption, QStringLiteral("Обновление БД"));
    EXPECT_EQ(f->FindItem(QStringLiteral("SendXml"))->Revision, QStringLiteral("$Revision:1.0$"));
}

TEST_F(UpdateProcsTest, RunBatchFileStartsWithoutShellAndReports)
{
    const QString program = scriptProgram();
    // The parameter string must arrive as four arguments: the quotes join "two words" and are
    // themselves removed, while ";" and "$HOME" stay literal.
    EXPECT_TRUE(RunBatchFile(QString(), program, QStringLiteral("one \"two words\" a;b $HOME"), TObjectID(),
        TObjectID(), 0));
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons.first(),
        (QStringList {"Запуск приложений", QStringLiteral("Файл ") + program + QStringLiteral(" успешно запущен"), "1"}));
    // The program runs on its own: its file is read once its last line is there, however long
    // a loaded machine takes (a minute at most).
    const QString args = files.filePath(QStringLiteral("args.txt"));
    QByteArray written;
    QElapsedTimer waited;
    waited.start();
    // Until the script has finished, the file may be missing or only partly written. A failed open
    // simply leads to another try, and the last argument with its line end marks the complete
    // output. When the minute runs out, the comparison below reports whatever was read.
    while (!written.endsWith("$HOME\n") && waited.elapsed() < 60000) {
        QThread::msleep(20);
        QFile f(args);
        if (f.open(QIODevice::ReadOnly))
            written = f.readAll();
    }
    // Split like a command line and never expanded by a shell.
    EXPECT_EQ(QString::fromUtf8(written), QStringLiteral("one\ntwo words\na;b\n$HOME\n"));

    // The two failures differ in what is missing: for "none.exe" the folder exists and only the
    // file is absent, for "nodir/x.exe" the folder is absent too, and each has its own text.
    const struct
    {
        QString path;
        const char *text;
    } failures[] = {{files.filePath(QStringLiteral("none.exe")), "The specified file was not found."},
        {files.filePath(QStringLiteral("nodir/x.exe")), "The specified path was not found."}};
    for (const auto &c : failures) {
        balloons.clear();
        EXPECT_FALSE(RunBatchFile(QString(), c.path, QString(), TObjectID(), TObjectID(), 0));
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons.first(), (QStringList {"Запуск приложений",
                                        QStringLiteral("Ошибка запуска ") + c.path + QStringLiteral("\r\n")
                                            + QString::fromUtf8(c.text),
                                        "3"}));
    }
    EXPECT_EQ(BatchStartErrorText(31), QStringLiteral("There is no application associated with the given filename extension."));
    // A code without a text of its own falls back to the general one.
    EXPECT_EQ(BatchStartErrorText(99), QStringLiteral("Unknown error."));
}

TEST_F(UpdateProcsTest, OutcomesGoToTheRecipientAsUserMessages)
{
    TpdUserGroup *user = addUser(QStringLiteral("NOTIFIED"));
    // Other connections to the database see the new user only after this commit.
    session->Commit();
    const QString program = scriptProgram();
    const QString missing = files.filePath(QStringLiteral("none.exe"));
    EXPECT_TRUE(RunBatchFile(QString(), program, QString(), user->GetID(), TObjectID(), 0));
    EXPECT_FALSE(RunBatchFile(QString(), missing, QString(), user->GetID(), TObjectID(), 0));
    // A recipient replaces the tray hint, it does not add to it.
    EXPECT_TRUE(balloons.isEmpty());
    // The last field is numbered differently from the balloon icons: success is 0 and failure 1
    // here, against 1 and 3 in a balloon.
    EXPECT_EQ(messagesOf(user->GetID()),
        (QStringList {QStringLiteral("Запуск приложений|Файл ") + program + QStringLiteral(" успешно запущен|0"),
            QStringLiteral("Запуск приложений|Ошибка запуска ") + missing
                + QStringLiteral("\r\nThe specified file was not found.|1")}));
}

TEST_F(UpdateProcsTest, RunScriptUpdateRunsTheSqlEntriesOnTheSecondSession)
{
    const QString path = files.filePath(QStringLiteral("upd.bin"));
    // Each SQL entry is a script that assigns its statement to Result. The extension counts in
    // either letter case, and "readme.txt" must be passed over, since its text is no script. The
    // rows are read back ordered by id, so the order in which the entries ran is not checked here.
    writeBundle(path, {{QStringLiteral("b.SQL"), "Result = 'insert into ex_org (id, kod) values (700002, 2)';"},
                          {QStringLiteral("a.sql"), "Result = 'insert into ex_org (id, kod) values (700001, 1)';"},
                          {QStringLiteral("readme.txt"), "not sql"}});
    // The SQL monitor hears of the file before its statements.
    QStringList heard;
    TSQLMonitorListener monitor([&](QObject *, const QString &text, const QString &fileName, const TSQLParams *,
                                    TPDObject *) { heard << fileName + QLatin1Char('|') + text.left(20); });
    EXPECT_TRUE(RunScriptUpdate(QString(), path, QString(), TObjectID(), TObjectID(), 0));
    ASSERT_FALSE(heard.isEmpty());
    // The notice about the file itself has an empty text, so nothing follows the separator.
    EXPECT_EQ(heard.first(), path + QLatin1Char('|'));
    monitor.Stop();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(balloons, (QList<QStringList> {{"Обновления БД", "Скрипты обновлений успешно запущены", "1"}}));
    // Committed: another connection sees both rows.
    EXPECT_EQ(scalar(QStringLiteral("select list(kod, ',') from (select kod from ex_org "
                                                              "where id >= 700001 order by id)"))
                  .toString(),
        QStringLiteral("1,2"));

    // A bundle without SQL entries still reports success and goes.
    balloons.clear();
    writeBundle(path, {{QStringLiteral("notes.txt"), "x"}});
    EXPECT_TRUE(RunScriptUpdate(QString(), path, QString(), TObjectID(), TObjectID(), 0));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(balloons.size(), 1);
    // The previous run removed the file, so this call finds none. That gives false, not an
    // exception as with a failing script.
    EXPECT_FALSE(RunScriptUpdate(QString(), path, QString(), TObjectID(), TObjectID(), 0));
}

TEST_F(UpdateProcsTest, RunScriptUpdateFailureKeepsTheFileAndCommitsNothing)
{
    const QString path = files.filePath(QStringLiteral("upd.bin"));
    // The first statement is valid and the second fails. That makes the count of 0 for id 700011
    // below meaningful: the insert that had already succeeded must be undone with the rest.
    writeBundle(path, {{QStringLiteral("1.SQL"), "Result = 'insert into ex_org (id, kod) values (700011, 11)';"},
                          {QStringLiteral("2.SQL"), "Result = 'insert into no_such_table (id) values (1)';"}});
    // The monitor hears of the file, then of its error, both under the file's name.
    QStringList heard;
    TSQLMonitorListener monitor([&](QObject *, const QString &text, const QString &fileName, const TSQLParams *,
                                    TPDObject *) {
        // Notices that carry another file name are left out, so the list holds just those about
        // the bundle itself.
        if (fileName == path)
            heard << text;
    });
    // A failing script reports its error in a balloon and then throws EAbort, so a caller has to
    // expect both.
    EXPECT_THROW(RunScriptUpdate(QString(), path, QString(), TObjectID(), TObjectID(), 0), EAbort);
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard.at(0), QString());
    EXPECT_TRUE(heard.at(1).contains(QLatin1String("NO_SUCH_TABLE"), Qt::CaseInsensitive)) << heard.at(1).toStdString();
    monitor.Stop();
    EXPECT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons.first().at(0), QStringLiteral("Обновления БД"));
    EXPECT_TRUE(balloons.first().at(1).startsWith(QStringLiteral("Ошибка запуска скриптов обновлений. \r\n")));
    EXPECT_TRUE(balloons.first().at(1).contains(QLatin1String("NO_SUCH_TABLE"), Qt::CaseInsensitive));
    EXPECT_EQ(balloons.first().at(2), QStringLiteral("3"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ex_org where id = 700011")).toInt(), 0);

    // A truncated bundle is refused the same way.
    QFile f(path);
    // This part reuses the bundle that the failed run left in place. It is opened for reading and
    // writing so that the same handle can measure the file and then cut it to half its size.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray bytes = f.readAll();
    f.resize(bytes.size() / 2);
    f.close();
    balloons.clear();
    EXPECT_THROW(RunScriptUpdate(QString(), path, QString(), TObjectID(), TObjectID(), 0), EAbort);
    EXPECT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_TRUE(balloons.first().at(1).startsWith(QStringLiteral("Ошибка запуска скриптов обновлений. \r\n")));
}

// Nothing to export gives false but no notice, so false from this routine does not by itself mean
// that an error was reported.
TEST_F(UpdateProcsTest, RunDocExportOnAnEmptyQueue)
{
    EXPECT_FALSE(RunDocExport(QString(), QString(), QString(), TObjectID(), TObjectID(), 0));
    EXPECT_TRUE(balloons.isEmpty());
}

} // namespace
