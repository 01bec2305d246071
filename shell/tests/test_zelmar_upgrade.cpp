// The update checks against a fake update server on 127.0.0.1 and a real demo database:
// database scripts, program and report descriptors, the proxy, and the main window's commands.
#include "admin_test_db.h"

#include <shell/connect_sequence.h>
#include <shell/main_form.h>
#include <shell/zelmar_upgrade.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_constants.h>
#include <testing/fake_http.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using zelmar::testing::FakeHttpReply;
using zelmar::testing::FakeHttpRequest;
using zelmar::testing::FakeHttpServer;
using zelmar::testing::saveScreenshot;

namespace {

// Kept as UTF-8 bytes and turned into a QString where it is compared.
const char *const FailedText = "Внимание! Произошла ошибка при обновлении структуры базы данных.";

// Gives the lower-case hex digest in the form the #sha keys of the descriptors carry.
QByteArray sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A file that cannot be opened gives an empty array and no error here; a certificate or key made
// from it is then null, and the TLS test fails at its first comparison.
QByteArray readTestData(const QString &name)
{
    QFile file(QStringLiteral(ZELMAR_UPGRADE_TEST_DATA "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An HTTPS update server on 127.0.0.1 with a self-signed certificate, answering every request
// with one descriptor.
class TFakeTlsServer
{
public:
    // Port 0 lets the system pick a free port, so Url() is right only once the constructor has
    // started listening.
    explicit TFakeTlsServer(const QByteArray &body)
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(Certificate());
        config.setPrivateKey(QSslKey(readTestData(QStringLiteral("upgrade_tls.key")), QSsl::Rsa));
        // This concerns the server's side only: it asks the client for no certificate. Whether the
        // client accepts the server's certificate is decided by the client's own configuration.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(config);
        m_server.listen(QHostAddress::LocalHost, 0);
        // The server lives in the test's thread, so these handlers run while the check under test
        // waits in an event loop. The body is captured by value because the lambda outlives the
        // constructor's argument.
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this, body] {
            while (auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection())) {
                // A request may arrive in several pieces. Each connection collects its own in a
                // buffer that lives as long as the handler holding it.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QSslSocket::readyRead, socket, [socket, buffer, body] {
                    *buffer += socket->readAll();
                    // The empty line ends the headers, and as these requests are plain downloads
                    // there is no body to wait for. Answering earlier would cut the request short.
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                        + "\r\nConnection: close\r\n\r\n" + body);
                    // The socket closes after the pending bytes are written, so the reply is not
                    // lost.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // The certificate is self-signed, so the same one serves as the server's own and as the
    // authority a test adds to make the server trusted.
    static QSslCertificate Certificate() { return QSslCertificate(readTestData(QStringLiteral("upgrade_tls.crt"))); }
    QString Url(const QString &path) const
    {
        return QStringLiteral("https://127.0.0.1:") + QString::number(m_server.serverPort()) + path;
    }

private:
    QSslServer m_server;
};

} // namespace

// The tests share one database, one fake server and the recorders that replace the dialogs, the
// tray and the SQL monitor. A test fills m_files with what the server offers, runs a check and
// compares the requests, questions, messages and statements recorded. init() resets this before
// each test function and each data row. Checks that read the process-wide UpgradeSettings() need
// the test to put the old values back itself.
class ZelmarUpgradeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        m_db.Exec(QStringLiteral("create table upg_log (n integer)"));
        // The new table has to be committed before rows can be put into it, as Firebird does not
        // let a transaction use a table it has just created.
        m_db.session->Commit();
        // User 930 exists for the "no administrator" row of noQuestion(); the other tests work as
        // user -3.
        m_db.Exec(QStringLiteral("insert into user_groups (group_id, name, ftype, description, can_change_pass) "
                                 "values (930, 'UPG_USER', '0', 'Пользователь', 1)"));
        m_db.Exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (930, -1, 930)"));
        m_db.session->Commit();
        // The server offers just what m_files holds when the request arrives. A path that was not
        // added answers 404, which is how the tests make a missing script.
        m_server.setHandler([this](const FakeHttpRequest &request) {
            QByteArray path = request.target;
            // Through a proxy the target is the whole address.
            if (path.startsWith("http://"))
                path = path.mid(path.indexOf('/', 7));
            FakeHttpReply reply;
            if (!m_files.contains(path)) {
                reply.status = 404;
                reply.reason = "Not Found";
                return reply;
            }
            reply.body = m_files.value(path);
            return reply;
        });
        // Real dialogs would wait for a click and stop the run. The former handlers are kept so
        // that cleanupTestCase() can put them back.
        m_oldMessage = SetShowMessageHandler([this](const QString &text) { m_messages << text; });
        // m_answer is read when the question comes, so a test may change it at any time before its
        // check.
        m_oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind kind) {
            m_questions << text;
            m_kinds << kind;
            return m_answer;
        });
        // Title and text are joined with a bar so that one string comparison covers both.
        m_oldTray = SetTrayHintNotifier(
            [this](const QString &title, const QString &text, TBalloonIcon, int) { m_balloons << title + u'|' + text; });
        m_monitor.Listen([this](QObject *, const QString &text, const QString &fileName, const TSQLParams *, TPDObject *) {
            if (!fileName.isEmpty())
                m_statements << fileName + u':' + text.simplified();
        });
    }

    void cleanupTestCase()
    {
        // The recorders capture this object, so they are taken out before it goes away; the
        // database is closed last.
        m_monitor.Stop();
        SetShowMessageHandler(m_oldMessage);
        SetAskYesNoHandler(m_oldAsk);
        SetTrayHintNotifier(m_oldTray);
        m_db.Close();
    }

    // Runs before each data row as well, so a row sees nothing of the one before it.
    void init()
    {
        m_messages.clear();
        m_questions.clear();
        m_kinds.clear();
        m_balloons.clear();
        m_statements.clear();
        m_files.clear();
        m_server.requests.clear();
        m_answer = true;
        // A test may have logged in as another user; both the session's user and the one the
        // constants are read for go back to -3.
        m_db.LoginAs(-3);
        ConstantsCurrentUserID() = TObjectID::fromInt(-3);
        // Scripts that succeed commit their rows, so the log has to be emptied by hand.
        m_db.Exec(QStringLiteral("delete from upg_log"));
        // As a number this is 3211, so the scripts from 3212 on are the pending ones unless a test
        // stores another version.
        SetConstValue(m_db.session, QStringLiteral("OLD_VER_NUM"), QStringLiteral("3.2.1.1"));
        m_db.session->Commit();
    }

    // The scripts after the stored version up to the descriptor's run in increasing order,
    // missing numbers skipped and numbers outside never fetched; the version alone is stored
    // and the next login's version check stays silent.
    void scriptsRunInOrderAndStoreTheVersion_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("program as new as the descriptor") << "3.2.1.5";
        QTest::newRow("program older than the descriptor") << "3.2.1.3";
    }

    void scriptsRunInOrderAndStoreTheVersion()
    {
        QFETCH(QString, program);
        const QByteArray first = "create table upg_new (id integer);\n";
        // The stored 3211 and the descriptor's 3215 bound the run: 3211 is already applied, 3216
        // lies beyond, 3213 has no entry. That leaves 3212, 3214 and 3215, listed here out of
        // order on purpose. Only 3212 carries a checksum, and the others must be accepted without
        // one.
        m_files["/upd/upgrade_ib.inf"] = "#version=3.2.1.5\r\n#url3211=old.sql\r\n#url3215=s3215.sql\r\n"
                                         "#url3212=s3212.sql\r\n#sha3212="
            + sha256Hex(first) + "\r\n#url3214=s3214.sql\r\n#url3216=future.sql\r\n";
        m_files["/upd/s3212.sql"] = first;
        // Two statements in one file, the last without a line break after its semicolon.
        m_files["/upd/s3214.sql"] = "insert into upg_log (n) values (3214);\ninsert into upg_log (n) values (32141);";
        // This script ends its statement with a slash on a line of its own instead of a semicolon.
        m_files["/upd/s3215.sql"] = "insert into upg_log (n)\nvalues (3215)\n/\n";
        // Both scripts outside the range are on offer, so a wrong fetch would succeed and show in
        // the list of requests rather than end in a 404.
        m_files["/upd/old.sql"] = "insert into upg_log (n) values (1);";
        m_files["/upd/future.sql"] = "insert into upg_log (n) values (2);";

        TZelmarUpgrade upgrade(settings());
        upgrade.Version = program;
        // The build is taken from the tested version, not from the compiled-in one, since the
        // final message names it.
        upgrade.Build = TZelmarInit::GetBuild(program);
        QVERIFY(upgrade.CheckDatabase(m_db.session));

        // The descriptor comes first, then the scripts by number and not by their place in the
        // descriptor.
        QCOMPARE(targets(), QStringList({"/upd/upgrade_ib.inf", "/upd/s3212.sql", "/upd/s3214.sql", "/upd/s3215.sql"}));
        // One question covers the whole run, not one per script.
        QCOMPARE(m_questions.size(), 1);
        QVERIFY(m_questions.first().startsWith(
            QStringLiteral("Для версии ") + program + QStringLiteral(" изменилась структура базы данных. Желаете обновить?")));
        // asked with the information icon and Yes, No, Cancel
        QCOMPARE(m_kinds.first(), TQuestionKind::Information);
        // The confirmation lists every script with its first lines.
        QVERIFY(m_questions.first().contains(QStringLiteral("s3212.sql\n    create table upg_new (id integer);")));
        // Each quoted line is indented by four spaces, and the script's own line break is kept.
        QVERIFY(m_questions.first().contains(QStringLiteral("s3215.sql\n    insert into upg_log (n)\n    values (3215)")));
        // The terminators are not part of the statements sent. The two-line insert of s3215.sql
        // appears on one line because the recorder simplifies white space.
        QCOMPARE(m_statements,
            QStringList({"s3212.sql:create table upg_new (id integer)", "s3214.sql:insert into upg_log (n) values (3214)",
                "s3214.sql:insert into upg_log (n) values (32141)", "s3215.sql:insert into upg_log (n) values (3215)"}));
        // Sorted by value, so 32141 comes last although it ran before 3215; the order of the run
        // is what the statement list above proves.
        QCOMPARE(m_db.Rows(QStringLiteral("select n from upg_log order by n")), QStringLiteral("3214 3215 32141"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'UPG_NEW'")),
            QStringLiteral("1"));
        QCOMPARE(storedVersion(), program);
        QCOMPARE(m_messages,
            QStringList{QStringLiteral("База успешно обновлена до версии ") + program + QStringLiteral(" Сборка ")
                + upgrade.Build});
        QCOMPARE(m_balloons, QStringList{QStringLiteral("Внимание!|Идет обновление структуры базы данных. Подождите.")});

        // The balloon of the upgrade is dropped first, so anything found afterwards comes from the
        // version check.
        m_balloons.clear();
        CheckProgramVersion(program, GetConstValue(m_db.session, QStringLiteral("OLD_VER_NUM")));
        QVERIFY(m_balloons.isEmpty());

        // init() does not remove this table, and the second data row creates it again; without the
        // drop and its commit that row's first script would fail.
        m_db.Exec(QStringLiteral("drop table upg_new"));
        m_db.session->Commit();
    }

    // A failing statement ends its script only: the next script still runs, the version is
    // kept, and nothing of the run stays in the transaction.
    void failingScriptKeepsTheVersion_data()
    {
        // An empty checksum means that the descriptor gets no #sha line for the second script.
        QTest::addColumn<QByteArray>("secondSha");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QStringList>("statements");
        // The second statement of s3213.sql fails, so the third, 32131, is not expected in the
        // list, while 3214 from the next script is.
        QTest::newRow("failing statement")
            << QByteArray() << QByteArray("insert into upg_log (n) values (3213);\ninsert into no_such_table values (1);\n"
                                          "insert into upg_log (n) values (32131);")
            << QStringList({"s3212.sql:insert into upg_log (n) values (3212)", "s3213.sql:insert into upg_log (n) values (3213)",
                   "s3213.sql:insert into no_such_table values (1)", "s3214.sql:insert into upg_log (n) values (3214)"});
        // The checksum is tested before the script runs: not one statement of s3213.sql appears,
        // yet its neighbours run.
        QTest::newRow("checksum differs")
            << sha256Hex("something else") << QByteArray("insert into upg_log (n) values (3213);")
            << QStringList({"s3212.sql:insert into upg_log (n) values (3212)", "s3214.sql:insert into upg_log (n) values (3214)"});
    }

    void failingScriptKeepsTheVersion()
    {
        QFETCH(QByteArray, secondSha);
        QFETCH(QByteArray, second);
        QFETCH(QStringList, statements);
        // The #sha line goes after all #url lines, so the two are matched by their number and not
        // by being next to each other.
        m_files["/upd/upgrade_ib.inf"] = "#version=3.2.1.5\n#url3212=s3212.sql\n#url3213=s3213.sql\n#url3214=s3214.sql\n"
            + (secondSha.isEmpty() ? QByteArray() : "#sha3213=" + secondSha + "\n");
        m_files["/upd/s3212.sql"] = "insert into upg_log (n) values (3212);";
        m_files["/upd/s3213.sql"] = second;
        m_files["/upd/s3214.sql"] = "insert into upg_log (n) values (3214);";

        // The question was answered with yes, so false here means that the run failed.
        QVERIFY(!upgrade().CheckDatabase(m_db.session));

        // The statements run, without the monitor's error lines.
        const QStringList seen = m_statements.filter(QRegularExpression(QStringLiteral("^s\\d+\\.sql:insert ")));
        // A failing statement is in this list too, because the monitor reports it when it is run.
        QCOMPARE(seen, statements);
        QCOMPARE(m_messages, QStringList{QString::fromUtf8(FailedText)});
        QCOMPARE(storedVersion(), QStringLiteral("3.2.1.1"));
        // Scripts 3212 and 3214 had no error of their own, but their rows are gone too: the
        // scripts stand or fall together.
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from upg_log")), QStringLiteral("0"));
    }

    // Nothing is asked (and no script fetched) when the database is as new as the descriptor,
    // the reply is empty, the user is no administrator, or the session has no descriptor.
    void noQuestion_data()
    {
        // The columns are the version in the database, the descriptor served and the user logged
        // in; the expected outcome is the same for all rows.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<qint64>("user");
        QTest::newRow("stored equal") << "3.2.1.5" << QByteArray("#version=3.2.1.5\n#url3215=s.sql") << qint64(-3);
        // 3216 is above 3215: a database ahead of the descriptor is left alone, not taken back.
        QTest::newRow("stored above") << "3.2.1.6" << QByteArray("#version=3.2.1.5\n#url3215=s.sql") << qint64(-3);
        // A line break alone holds no version and is treated like no descriptor at all.
        QTest::newRow("empty reply") << "3.2.1.1" << QByteArray("\r\n") << qint64(-3);
        // Stored version and descriptor would call for an upgrade here, so the user alone makes
        // the difference.
        QTest::newRow("no administrator") << "3.2.1.1" << QByteArray("#version=3.2.1.5\n#url3215=s.sql") << qint64(930);
    }

    void noQuestion()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, descriptor);
        QFETCH(qint64, user);
        SetConstValue(m_db.session, QStringLiteral("OLD_VER_NUM"), stored);
        m_db.session->Commit();
        m_db.LoginAs(user);
        m_files["/upd/upgrade_ib.inf"] = descriptor;
        // The script is on offer, so a needless fetch would show up as a second request.
        m_files["/upd/s.sql"] = "insert into upg_log (n) values (1);";

        QVERIFY(!upgrade().CheckDatabase(m_db.session));
        QVERIFY(m_questions.isEmpty());
        // The descriptor is requested even for the user without administrator rights; it is the
        // scripts that are not.
        QCOMPARE(targets(), QStringList{"/upd/upgrade_ib.inf"});
        QVERIFY(m_statements.isEmpty());
        QCOMPARE(storedVersion(), stored);
    }

    // A declined question runs nothing.
    void declinedRunsNothing()
    {
        m_files["/upd/upgrade_ib.inf"] = "#version=3.2.1.5\n#url3215=s.sql";
        m_files["/upd/s.sql"] = "insert into upg_log (n) values (1);";
        m_answer = false;
        QVERIFY(!upgrade().CheckDatabase(m_db.session));
        // The version difference led to the question, and the answer alone stopped the run. The
        // script had been fetched by then, since the question quotes its first lines.
        QCOMPARE(m_questions.size(), 1);
        QVERIFY(m_statements.isEmpty());
        QCOMPARE(storedVersion(), QStringLiteral("3.2.1.1"));
    }

    // A missing script or an unreachable server leaves the check with the error before
    // anything is asked or run.
    void fetchFailuresRaise_data()
    {
        // An empty base stands for the address from settings().
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing script") << "" << "HTTP 404";
        // Nothing is expected to listen on port 1, so the connection is refused at once instead of
        // running into a time-out.
        QTest::newRow("closed port") << "http://127.0.0.1:1/upd/" << "Ошибка загрузки http://127.0.0.1:1/upd/upgrade_ib.inf";
        // a descriptor is small: a larger one is not read whole
        QTest::newRow("descriptor past its cap") << m_server.url(QStringLiteral("/big/")) << "ответ сервера больше 65536 байт";
    }

    void fetchFailuresRaise()
    {
        QFETCH(QString, base);
        QFETCH(QString, error);
        // gone.sql is not in m_files and answers 404. The valid 3215 script after it must not be
        // run on its own.
        m_files["/upd/upgrade_ib.inf"] = "#version=3.2.1.5\n#url3213=gone.sql\n#url3215=s.sql";
        m_files["/upd/s.sql"] = "insert into upg_log (n) values (1);";
        // The version line has 17 bytes, so the body is 70017 bytes long, above the limit of
        // 65536. The version stands at the front, so a reader that merely cut the text off would
        // find it and go on to ask.
        m_files["/big/upgrade_ib.inf"] = "#version=3.2.1.5\n" + QByteArray(70000, '#');
        const QString raised = databaseCheckError(base.isEmpty() ? settings().dbUrl : base);
        // A part of the text is compared because the reason for a failed connection is worded by
        // the network layer.
        QVERIFY2(raised.contains(error), qPrintable(raised));
        QVERIFY(m_questions.isEmpty());
        QVERIFY(m_statements.isEmpty());
    }

    // An https address is checked against the trusted certificates: a self-signed server is
    // refused before anything is asked; once its certificate is trusted the check goes on.
    void httpsChecksTheCertificate()
    {
        // The descriptor names no script. Its 3215 is above the stored 3211, and that alone is
        // enough for the question expected at the end.
        TFakeTlsServer tls("#version=3.2.1.5\n");
        const QString raised = databaseCheckError(tls.Url(QStringLiteral("/upd/")));
        QVERIFY2(raised.startsWith(QStringLiteral("Ошибка загрузки ") + tls.Url(QStringLiteral("/upd/upgrade_ib.inf"))),
            qPrintable(raised));
        QVERIFY(m_questions.isEmpty());

        // The default configuration belongs to the whole process, so a copy is changed and the
        // former one kept.
        const QSslConfiguration kept = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusted = kept;
        trusted.addCaCertificate(TFakeTlsServer::Certificate());
        QSslConfiguration::setDefaultConfiguration(trusted);
        // The test is about reaching the question; with a yes the check would go on and store a
        // version.
        m_answer = false;
        const QString trustedError = databaseCheckError(tls.Url(QStringLiteral("/upd/")));
        // Put back before the comparisons: a failing QCOMPARE leaves the function, and later tests
        // would then trust this certificate.
        QSslConfiguration::setDefaultConfiguration(kept);
        // Empty means that no error was raised.
        QCOMPARE(trustedError, QString());
        QCOMPARE(m_questions.size(), 1);
    }

    // The descriptor goes through the proxy of upgrade.ini unless the host is bypassed.
    void requestsGoThroughTheProxy()
    {
        // An empty descriptor ends the check after its first request, which is the only thing of
        // interest here.
        m_files["/upd/upgrade_ib.inf"] = "";
        TUpgradeSettings s = settings();
        // Names under .example are reserved and belong to no real host, so an answer can only come
        // through the proxy.
        s.dbUrl = QStringLiteral("http://updates.example/upd/");
        s.proxy.access = TProxyAccess::Proxy;
        s.proxy.server = QStringLiteral("127.0.0.1");
        // The fake server plays the proxy. A client sends a proxy the whole address instead of the
        // path, and the comparison below looks for that.
        s.proxy.port = m_server.port();
        s.proxy.bypass = QStringLiteral("127.0.0.1;*.local");
        TZelmarUpgrade check(s);
        QVERIFY(!check.CheckDatabase(m_db.session));
        QCOMPARE(m_server.requests.size(), 1);
        QCOMPARE(m_server.requests.first().target, QByteArray("http://updates.example/upd/upgrade_ib.inf"));

        // A bypassed host is asked directly (here: the fake itself).
        m_server.requests.clear();
        s.dbUrl = settings().dbUrl;
        s.proxy.port = 1;
        TZelmarUpgrade bypassed(s);
        QVERIFY(!bypassed.CheckDatabase(m_db.session));
        // The target is a bare path now, the sign of a direct request.
        QCOMPARE(targets(), QStringList{"/upd/upgrade_ib.inf"});
    }

    void descriptorParsing()
    {
        // The text mixes case, spaces around the equals sign, both line endings, keys without a
        // proper number, a repeated key and a line without any key.
        const TUpgradeDescriptor d = TUpgradeDescriptor::Parse(
            "#Version = 3.2.1.5\r\n#url10=a\n#URL9=b\n#url=c\n#urlx=d\n#url9=again\n#url011=e\n#url+12=f\nnoise\n");
        QCOMPARE(d.Value(QStringLiteral("#version")), QStringLiteral("3.2.1.5"));
        // The result is ordered by value, 9 before 10, though the text has 10 first. Left out are
        // the key without a number, the letter x, the leading zero of 011 and the plus sign of
        // +12.
        QCOMPARE(d.Numbers(QStringLiteral("#url")), QList<qint64>({9, 10}));
        // The key was written #URL9, so case does not matter, and of the two values the first one
        // wins over "again".
        QCOMPARE(d.Value(QStringLiteral("#url9")), QStringLiteral("b"));
        // The dots are dropped and the digits read as one number, the form the script numbers use.
        QCOMPARE(UpgradeVersionNumber(QStringLiteral("3.2.1.5")), qint64(3215));
        // A part that is no number makes the whole version 0, as an empty text does.
        QCOMPARE(UpgradeVersionNumber(QStringLiteral("3.2.x")), qint64(0));
        QCOMPARE(UpgradeVersionNumber(QString()), qint64(0));
        // The descriptor of each database kind; a kind without one has no check.
        TSDIBSession ib;
        TSDOraSession ora;
        TSDMSSession ms;
        // The sessions are never opened: the name follows from the kind of session alone.
        QCOMPARE(TZelmarUpgrade::DescriptorName(&ib), QStringLiteral("upgrade_ib.inf"));
        QCOMPARE(TZelmarUpgrade::DescriptorName(&ora), QStringLiteral("upgrade_ora.inf"));
        QCOMPARE(TZelmarUpgrade::DescriptorName(&ms), QString());
    }

    void programCheck_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("message");
        // The port is chosen at run time, so the expected text has to be put together here.
        const QString base = QStringLiteral("http://127.0.0.1:") + QString::number(m_server.port());
        QTest::newRow("newer build") << QByteArray("#version=3.2.1.53216\n#url1=files/zelmar3x.tar.gz\n") << true
                                     << "Доступна новая версия программы 3.2.1.53216. Исправлены некоторые ошибки.\n"
                                        "Новая версия находится по адресу:\n"
                                            + base + "/app/files/zelmar3x.tar.gz";
        // Equal in version and build is not newer.
        QTest::newRow("same version and build") << QByteArray("#version=3.2.1.53215\n#url1=x\n") << false
                                                << "Новых версий программы не найдено.";
        QTest::newRow("empty descriptor") << QByteArray() << false << "Новых версий программы не найдено.";
        // upgrade.ini without [app] url enables the command on an empty address.
        QTest::newRow("no address") << QByteArray("-") << false << "Не задан адрес обновлений";
    }

    void programCheck()
    {
        QFETCH(QByteArray, descriptor);
        QFETCH(bool, newer);
        QFETCH(QString, message);
        m_files["/app/app.inf"] = descriptor;
        TUpgradeSettings s = settings();
        // The single dash is a mark of the data table for "no address"; in that row the served
        // file is never requested.
        if (descriptor == "-")
            s.appUrl.clear();
        TZelmarUpgrade check(s);
        check.Version = QStringLiteral("3.2.1.5");
        check.Build = QStringLiteral("3215");
        // RunGuarded turns a raised error into a shown message, so the row without an address can
        // be compared like the others. The comparison inside is not reached when the check raises.
        RunGuarded([&] { QCOMPARE(check.CheckProgram(), newer); });
        QCOMPARE(m_messages, QStringList{message});
    }

    // The report files go under the reports folder, each checked by name and checksum before
    // any is written; only then is REPORTS_VERSION recorded.
    void reportFiles_data()
    {
        // The written files are listed in sorted order and relative to the reports folder; an
        // expected error goes with an empty list.
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("written");
        const QByteArray a = "<report/>";
        // The first entry names its target with a backslash, which becomes the subfolder sub. The
        // second has no #file2, so the last part of its address, b.txt, is used. Only the second
        // has a checksum.
        QTest::newRow("files written")
            << "#version=7\n#url1=files/a.xml\n#file1=sub\\a.xml\n#url2=b.txt\n#sha2=" + sha256Hex("b") + "\n" << ""
            << QStringList({"b.txt", "sub/a.xml"});
        // The first file is valid and still must not be written, since the name of the second is
        // refused. The same holds for the checksum row below.
        QTest::newRow("parent folder") << QByteArray("#version=7\n#url1=b.txt\n#url2=files/a.xml\n#file2=../a.xml\n")
                                       << "Недопустимое имя файла отчета: ../a.xml" << QStringList();
        QTest::newRow("absolute name") << QByteArray("#version=7\n#url1=b.txt\n#file1=/tmp/b.txt\n")
                                       << "Недопустимое имя файла отчета: /tmp/b.txt" << QStringList();
        // A drive letter is refused on systems without drives too, so a descriptor is judged alike
        // everywhere.
        QTest::newRow("drive name") << QByteArray("#version=7\n#url1=b.txt\n#file1=C:\\b.txt\n")
                                    << "Недопустимое имя файла отчета: C:\\b.txt" << QStringList();
        QTest::newRow("checksum differs")
            << "#version=7\n#url1=b.txt\n#url2=files/a.xml\n#sha2=" + sha256Hex("x") + "\n"
            << "Контрольная сумма файла a.xml не совпадает" << QStringList();
    }

    void reportFiles()
    {
        QFETCH(QByteArray, descriptor);
        QFETCH(QString, error);
        QFETCH(QStringList, written);
        QTemporaryDir reports;
        // The folder is a fresh temporary one for each row, so the files found later can only come
        // from this check.
        SetReportsFolder(m_db.session, reports.path() + u'/');
        // Version 6 is below the 7 of the descriptors, so each row gets as far as its files.
        SetUserConstValue(m_db.session, QStringLiteral("REPORTS_VERSION"), QStringLiteral("6"), TObjectID::fromInt(-3));
        m_db.session->Commit();
        m_files["/rep/rep.inf"] = descriptor;
        m_files["/rep/files/a.xml"] = "<report/>";
        m_files["/rep/b.txt"] = "b";

        QString raised;
        try {
            // The result is tested only when nothing is raised; otherwise the text caught below is
            // compared with the expected one.
            QVERIFY(upgrade().CheckReports(m_db.session));
        } catch (const EFWError &e) {
            raised = e.message();
        }
        QCOMPARE(raised, error);
        QStringList files;
        QDirIterator it(reports.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(reports.path()).relativeFilePath(it.next());
        // QDirIterator promises no order.
        files.sort();
        QCOMPARE(files, written);
        // The listing covers the reports folder only, so a file that escaped to its parent has to
        // be looked for separately.
        QVERIFY(!QFileInfo::exists(QDir(reports.path()).filePath(QStringLiteral("../a.xml"))));
        const QString version = GetUserConstValue(m_db.session, QStringLiteral("REPORTS_VERSION"), TObjectID::fromInt(-3));
        // A refused set leaves the old 6, so the next check offers the same reports again.
        QCOMPARE(version, error.isEmpty() ? QStringLiteral("7") : QStringLiteral("6"));
        if (error.isEmpty()) {
            QFile a(QDir(reports.path()).filePath(QStringLiteral("sub/a.xml")));
            QVERIFY(a.open(QIODevice::ReadOnly));
            QCOMPARE(a.readAll(), QByteArray("<report/>"));
        }
    }

    void reportsNotNewerAskNothing()
    {
        // Equal to the descriptor's version, which is not enough for an update.
        SetUserConstValue(m_db.session, QStringLiteral("REPORTS_VERSION"), QStringLiteral("7"), TObjectID::fromInt(-3));
        m_db.session->Commit();
        m_files["/rep/rep.inf"] = "#version=7\n#url1=b.txt\n";
        QVERIFY(!upgrade().CheckReports(m_db.session));
        QVERIFY(m_questions.isEmpty());
        QCOMPARE(m_messages, QStringList{QStringLiteral("Новых версий отчетов не найдено.")});
        // b.txt is not requested: the versions are compared before any file is fetched.
        QCOMPARE(targets(), QStringList{"/rep/rep.inf"});
    }

    // The commands under "Помощь" / "Обновления" follow upgrade.ini; "Базы" runs the check, and
    // the check after login shows its failure without raising.
    void mainWindowCommands()
    {
        TMainForm main;
        // The actions are looked up by object name, so the spelling here has to match the form's
        // letter by letter, including "Upate" in the next one.
        QAction *program = main.findChild<QAction *>(QStringLiteral("dxBarCheckUpdatePrg"));
        QAction *reports = main.findChild<QAction *>(QStringLiteral("dxBarCheckUpateRep"));
        QAction *database = main.findChild<QAction *>(QStringLiteral("dxBarCheckUpdateDB"));
        QVERIFY(program && reports && database);
        // A new window starts with all three commands off until EnableUpgradeCommands() has looked
        // at the settings.
        QVERIFY(!program->isEnabled() && !reports->isEnabled() && !database->isEnabled());
        QMenu *updates = main.findChild<QMenu *>(QStringLiteral("UpdatesMenu"));
        QCOMPARE(updates->title(), QStringLiteral("Обновления"));
        QCOMPARE(qobject_cast<QMenu *>(updates->parent())->title(), QStringLiteral("Помощь"));

        // A copy, not a reference: the shared settings are overwritten next and restored from it
        // at the end.
        const TUpgradeSettings kept = UpgradeSettings();
        UpgradeSettings() = settings();
        // The bare prefix switches off the program command alone, which shows that each command
        // follows its own address.
        UpgradeSettings().appUrl = QStringLiteral("http://");
        EnableUpgradeCommands(&main);
        QVERIFY(!program->isEnabled());
        QVERIFY(reports->isEnabled());
        QVERIFY(database->isEnabled());
        main.resize(640, 400);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        saveScreenshot(&main, QStringLiteral("main_form_updates"));
        // popup() returns at once, so the test can take its picture; exec() would wait for a
        // choice.
        updates->popup(main.mapToGlobal(QPoint(40, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(updates));
        saveScreenshot(updates, QStringLiteral("main_form_updates_menu"));
        updates->hide();

        // The compiled-in version is newer than the stored one and as new as the descriptor.
        SetConstValue(m_db.session, QStringLiteral("OLD_VER_NUM"), QStringLiteral("0.0.1"));
        // Committed so that the check started by the command sees the old version.
        m_db.session->Commit();
        // The descriptor takes the compiled-in version, so the test needs no change when the
        // program's version rises.
        m_files["/upd/upgrade_ib.inf"] = "#version=" + TZelmarInit::GetVersion().toLatin1() + "\n#url2=s.sql\n";
        m_files["/upd/s.sql"] = "insert into upg_log (n) values (5);";
        m_answer = false;
        database->trigger();
        // The question is there as soon as trigger() returns, so the command runs the check
        // directly and not later from the event loop.
        QCOMPARE(m_questions.size(), 1);
        QVERIFY(m_statements.isEmpty());

        UpgradeSettings().dbUrl = QStringLiteral("http://127.0.0.1:1/upd/");
        CheckDatabaseUpdateAfterLogin();
        // One message in all: the declined check before showed none, and the failed one is shown
        // once.
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().startsWith(QStringLiteral("Ошибка загрузки http://127.0.0.1:1/upd/upgrade_ib.inf")));
        UpgradeSettings() = kept;
    }

    // The program and report checks marked "autocheck" run at the first login only, silent
    // when there is nothing newer.
    void automaticChecksAtTheFirstLogin()
    {
        const TUpgradeSettings kept = UpgradeSettings();
        UpgradeSettings() = settings();
        // Without an address the database check makes no request, so what the server sees comes
        // from the other two.
        UpgradeSettings().dbUrl.clear();
        UpgradeSettings().appAutoCheck = true;
        UpgradeSettings().repAutoCheck = true;
        SetUserConstValue(m_db.session, QStringLiteral("REPORTS_VERSION"), QStringLiteral("6"), TObjectID::fromInt(-3));
        m_db.session->Commit();
        // Version 1 is below the compiled-in one: nothing new, and an automatic check says nothing
        // about it.
        m_files["/app/app.inf"] = "#version=1\n";
        // Version 9 is above the stored 6, so this check does ask.
        m_files["/rep/rep.inf"] = "#version=9\n#url1=b.txt\n";
        m_answer = false;
        // This flag, shared by the process, stands for the first login; the call below uses it up.
        UpgradeAutoChecksPending() = true;
        CheckDatabaseUpdateAfterLogin();
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(m_questions.size(), 1);
        // b.txt is missing from the requests because the question was declined: report files are
        // fetched after the answer, unlike database scripts, which are fetched before it.
        QCOMPARE(targets(), QStringList({"/app/app.inf", "/rep/rep.inf"}));
        m_server.requests.clear();
        CheckDatabaseUpdateAfterLogin();
        // The flag is spent, so a second login asks the server nothing even though both settings
        // still say autocheck.
        QVERIFY(m_server.requests.isEmpty());
        UpgradeSettings() = kept;
    }

    // The automatic checks of a login end within their short total time against a server that
    // sends a byte every quarter of a second (50 s for the whole descriptor): each fails with
    // the 10 s time-out, is shown, and the login goes on.
    void automaticChecksEndWithinTheirTotalTime()
    {
        FakeHttpServer slow([](const FakeHttpRequest &) {
            FakeHttpReply reply;
            // 200 bytes at one per 250 ms make the 50 s. Data keeps arriving all the time, so a
            // limit on silence alone would never end this request; only one on the total time
            // does.
            reply.body = QByteArray(200, '#');
            reply.trickleMs = 250;
            return reply;
        });
        const TUpgradeSettings kept = UpgradeSettings();
        UpgradeSettings() = settings();
        UpgradeSettings().dbUrl = slow.url(QStringLiteral("/upd/"));
        UpgradeSettings().appUrl = slow.url(QStringLiteral("/app/app.inf"));
        UpgradeSettings().appAutoCheck = true;
        // Leaves two requests in the test, the database descriptor and the program descriptor.
        UpgradeSettings().repAutoCheck = false;
        UpgradeAutoChecksPending() = true;
        QElapsedTimer clock;
        clock.start();
        CheckDatabaseUpdateAfterLogin();
        const qint64 spent = clock.elapsed();
        // Restored before the comparisons, since a failing one leaves the function.
        UpgradeSettings() = kept;
        // Two messages show that the failure of the database check does not keep the program check
        // from running.
        QCOMPARE(m_messages.size(), 2);
        const QStringList addresses {slow.url(QStringLiteral("/upd/upgrade_ib.inf")), slow.url(QStringLiteral("/app/app.inf"))};
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(m_messages.at(i).startsWith(QStringLiteral("Ошибка загрузки ") + addresses.at(i)), qPrintable(m_messages.at(i)));
            QVERIFY2(m_messages.at(i).contains(QStringLiteral("сервер не ответил за 10 с")), qPrintable(m_messages.at(i)));
        }
        // two fetches of at most 10 s each, far from the 100 s the trickle would take
        QVERIFY2(spent < 30000, qPrintable(QString::number(spent)));
    }

    // An update address that redirects to another host is refused for every descriptor: the
    // other host is never asked.
    void redirectToAnotherHostIsRefused()
    {
        // Its version is above any other used here, so a check that followed the redirect would
        // find something newer and not raise.
        FakeHttpServer other([](const FakeHttpRequest &) {
            FakeHttpReply reply;
            reply.body = "#version=9.9.9.9\r\n";
            return reply;
        });
        FakeHttpServer away([&other](const FakeHttpRequest &request) {
            FakeHttpReply reply;
            reply.status = 302;
            reply.reason = "Found";
            reply.headers = {{"Location", "http://localhost:" + QByteArray::number(other.port()) + request.target}};
            return reply;
        });
        TUpgradeSettings s = settings();
        s.dbUrl = away.url(QStringLiteral("/upd/"));
        s.appUrl = away.url(QStringLiteral("/app/app.inf"));
        s.repUrl = away.url(QStringLiteral("/rep/rep.inf"));
        // The address is the one expected in the error. For the database this is the folder plus
        // the descriptor's name, while the other two settings already hold the full address.
        const struct
        {
            const char *name;
            QString address;
            std::function<void(TZelmarUpgrade &)> check;
        } cases[] = {
            {"database", s.dbUrl + QStringLiteral("upgrade_ib.inf"), [this](TZelmarUpgrade &u) { u.CheckDatabase(m_db.session); }},
            {"program", s.appUrl, [](TZelmarUpgrade &u) { u.CheckProgram(); }},
            {"reports", s.repUrl, [this](TZelmarUpgrade &u) { u.CheckReports(m_db.session); }},
        };
        for (const auto &c : cases) {
            // A new object per case, so nothing is carried over from a failed check.
            TZelmarUpgrade upgrade(s);
            QString error;
            try {
                c.check(upgrade);
            } catch (const EFWError &e) {
                error = e.message();
            }
            QVERIFY2(error.startsWith(QStringLiteral("Ошибка загрузки ") + c.address), qPrintable(QString::fromUtf8(c.name) + u' ' + error));
            QVERIFY2(error.contains(QStringLiteral("переадресация на другой сервер")), qPrintable(QString::fromUtf8(c.name) + u' ' + error));
        }
        QVERIFY(other.requests.isEmpty());
        // One request per case: a refused redirect is not tried again.
        QCOMPARE(away.requests.size(), 3);
    }

private:
    // Returned by value, so a test can change its copy without touching UpgradeSettings() or other
    // tests. Access is direct, which keeps the machine's own proxy out of the requests.
    TUpgradeSettings settings() const
    {
        TUpgradeSettings s;
        s.proxy.access = TProxyAccess::Direct;
        // A folder with its final slash, to which the check adds the descriptor's name; the two
        // below are complete file addresses.
        s.dbUrl = m_server.url(QStringLiteral("/upd/"));
        s.appUrl = m_server.url(QStringLiteral("/app/app.inf"));
        s.repUrl = m_server.url(QStringLiteral("/rep/rep.inf"));
        return s;
    }

    // Version and build are fixed so that the expected texts do not depend on the compiled-in
    // version.
    TZelmarUpgrade upgrade() const
    {
        TZelmarUpgrade u(settings());
        u.Version = QStringLiteral("3.2.1.5");
        u.Build = QStringLiteral("3215");
        return u;
    }

    // The message the database check raises against that base address (empty when none).
    QString databaseCheckError(const QString &base)
    {
        // Catches EFWError alone; another kind of exception would reach the test and fail it. A
        // check that merely returns false gives an empty text as well, so this tells errors apart
        // from all other results.
        TUpgradeSettings s = settings();
        s.dbUrl = base;
        TZelmarUpgrade check(s);
        check.Version = QStringLiteral("3.2.1.5");
        try {
            check.CheckDatabase(m_db.session);
        } catch (const EFWError &e) {
            return e.message();
        }
        return QString();
    }

    // The targets in order of arrival and as sent: a path for a direct request, the whole address
    // for one through a proxy.
    QStringList targets() const
    {
        QStringList out;
        for (const FakeHttpRequest &r : m_server.requests)
            out << QString::fromLatin1(r.target);
        return out;
    }

    QString storedVersion()
    {
        // Reads the table itself and not GetConstValue(), so the test sees what the database
        // holds.
        return m_db.Rows(QStringLiteral("select fvalue from constants where kod = 'OLD_VER_NUM'"));
    }

    TAdminTestDb m_db;
    FakeHttpServer m_server;
    // What the fake server offers: the path without host, and the body.
    QMap<QByteArray, QByteArray> m_files;
    QStringList m_messages;
    QStringList m_questions;
    QList<TQuestionKind> m_kinds;
    QStringList m_balloons;
    QStringList m_statements;
    // The answer to all questions of a test; init() sets it back to yes.
    bool m_answer = true;
    TSQLMonitorListener m_monitor;
    TShowMessageHandler m_oldMessage;
    TAskYesNoHandler m_oldAsk;
    TTrayHintNotifier m_oldTray;
};

// The main window needs a full QApplication, which this macro creates when the widgets module is
// in use.
QTEST_MAIN(ZelmarUpgradeTest)
#include "test_zelmar_upgrade.moc"
