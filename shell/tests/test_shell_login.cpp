// The login proper, the second, local and MS SQL sessions, the connect action with its error
// texts, and the backup and restore of a local database, on real Firebird databases.
#include <shell/db_backup.h>
#include <shell/form_sql_err.h>
#include <shell/login_frames.h>
#include <shell/shell_texts.h>
#include <shell/zelmar_init.h>
#include <shell/zelmar_startup.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/fbsql/fbdriver.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/db_schema.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <finance/model/fin_check_fiscal.h>

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>

#include <testing/zelmar_test.h>

#include <gtest/gtest.h>

using zelmar::testing::DbTest;
using zelmar::testing::FbTestDb;
using zelmar::testing::FbTestServer;

using zelmar::testing::writeFile;

namespace {

const QString WrongLogin
    = QStringLiteral("Имя пользователя или пароль введены неправильно. Повторите еще раз");

// Returns the message of the EFWError the step throws, or a null string when it throws nothing, so
// comparing with QString() means "this succeeded". An exception of an unrelated type is not caught
// and fails the test.
template <typename F> QString failure(F &&step)
{
    try {
        step();
    } catch (const EFWError &e) {
        return e.message();
    }
    return QString();
}

// A file that cannot be opened reads as empty; the callers compare with content or a size above
// zero, so a missing file does not pass for the expected one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Packs the entries under exactly the names given, so a test can write "sub/base.fdb" or
// "../base.fdb". An older archive is removed first, and an entry is closed before the next is
// opened, because a zip file takes one open entry at a time.
void writeArchive(const QString &archive, const QList<QPair<QString, QByteArray>> &items)
{
    QFile::remove(archive);
    QuaZip zip(archive);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto &item : items) {
        QuaZipFile out(&zip);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly, QuaZipNewInfo(item.first)));
        out.write(item.second);
        out.close();
    }
    zip.close();
}

// The program folder of the test, with its bundle file.
class ShellSessions : public DbTest
{
protected:
    // Prepares what a login needs: system data in the database, a program folder with a bundle,
    // and the administrator's password. The iteration count is lowered before that password is
    // set, which keeps the hashing short; it is process-wide, so TearDown puts the default back.
    void SetUp() override
    {
        DbTest::SetUp();
        PasswordHashIterations() = 1000;
        RegisterSysClasses();
        ApplySchemaScripts(database(),
            {TZelmarInit::SchemaFile(QString(), QStringLiteral("sysdata.ib.sql"))},
            QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        folder = programFolder() + u'/';
        // Joined with file names as plain text, hence the slash at the end of the folder.
        TZelmarInit::FilePath() = folder;
        WriteZelmarBinFile(
            folder + QStringLiteral("zelmar.bin"), {{QStringLiteral("A.TXT"), "first"}});
        TZelmarInit::SetAdminPassword(session, QStringLiteral("Secret1"));
    }
    // Process-wide state is cleared before the base class takes down the database that the
    // sessions were opened on.
    void TearDown() override
    {
        FreeSysState();
        ZelmarBin().Clear();
        TZelmarInit::FilePath().clear();
        PasswordHashIterations() = DefaultPasswordHashIterations;
        DbTest::TearDown();
    }
    // Works on a connection of its own and commits, because other connections do not see the row
    // before that.
    void exec(const QString &sql)
    {
        QSqlDatabase db = s_db->connect(database());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        db.commit();
    }
    // The default password is the one SetUp stored, so a test passes another one just to be
    // refused.
    void login(TDMSession *s, const QString &password = QStringLiteral("Secret1"))
    {
        TZelmarInit::Login(
            s, QStringLiteral("administrator"), TSDIBObjectFactory::Instance(), password);
    }
    QString folder;
};

TEST_F(ShellSessions, LoginInstallsTheSessionsAndARefusalKeepsThePreviousLogin)
{
    // The name is given in small letters and comes back as "ADMINISTRATOR"; the bundle entry
    // written as "A.TXT" is likewise found as "a.txt".
    login(session);
    ASSERT_EQ(MainSession(), session);
    ASSERT_TRUE(LoggedUser());
    EXPECT_EQ(LoggedUser()->Name(), QStringLiteral("ADMINISTRATOR"));
    EXPECT_EQ(session->UserName, QStringLiteral("ADMINISTRATOR"));
    EXPECT_EQ(SessionFactory(), TSDIBObjectFactory::Instance());
    EXPECT_EQ(ZelmarBin().GetText(QStringLiteral("a.txt")), QStringLiteral("first"));
    TSDIBSession *second = newSession();
    TZelmarInit::SetSession2(second);
    EXPECT_EQ(SecondSession(), second);
    EXPECT_EQ(second->UserName, QStringLiteral("ADMINISTRATOR"));
    // The address is kept to show that a refused login leaves the very same user object in place,
    // not an equal new one.
    TpdUserGroup *user = LoggedUser();

    // Each refusal frees the given session and leaves the login in force.
    const QString folderText = folder;
    // `arrange` runs just before the login attempt and nothing is put back after it, so the cases
    // build on each other: the one that deletes the bundle has to stand last.
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        QString password;
        QString message;
    };
    const QList<Case> cases {
        {"wrong password", [] {}, QStringLiteral("nope"), WrongLogin},
        {"no bundle", [&] { QFile::remove(folderText + QStringLiteral("zelmar.bin")); },
            QStringLiteral("Secret1"),
            QStringLiteral("Файл ") + folderText + QStringLiteral("zelmar.bin не найден!")},
    };
    for (const Case &c : cases) {
        c.arrange();
        // A QPointer turns null when its object is deleted, which is how the test sees that a
        // refused session was freed.
        QPointer<TDMSession> given = newSession();
        EXPECT_EQ(failure([&] { login(given, c.password); }), c.message) << c.what;
        EXPECT_TRUE(given.isNull()) << c.what;
        EXPECT_EQ(MainSession(), session) << c.what;
        EXPECT_EQ(LoggedUser(), user) << c.what;
        // The loaded entries stay usable in the second case too, although their file is gone by
        // then.
        EXPECT_EQ(ZelmarBin().GetText(QStringLiteral("a.txt")), QStringLiteral("first")) << c.what;
    }

    // A new login replaces and frees the previous sessions; a new second session the old one.
    WriteZelmarBinFile(
        folder + QStringLiteral("zelmar.bin"), {{QStringLiteral("B.TXT"), "second"}});
    QPointer<TDMSession> oldMain = session;
    TSDIBSession *next = newSession();
    login(next);
    EXPECT_TRUE(oldMain.isNull());
    EXPECT_EQ(MainSession(), next);
    // The new bundle takes the place of the old one instead of being added to it.
    EXPECT_FALSE(ZelmarBin().Exists(QStringLiteral("a.txt")));
    EXPECT_EQ(ZelmarBin().GetText(QStringLiteral("b.txt")), QStringLiteral("second"));
    QPointer<TDMSession> oldSecond = second;
    TZelmarInit::SetSession2(newSession());
    EXPECT_TRUE(oldSecond.isNull());
    // The first session was freed by the second login, as oldMain shows, so the fixture must not
    // keep a pointer to it.
    session = nullptr;
}

TEST_F(ShellSessions, BundleArchivesAreUnpackedAtLoginAndTicketsJoinTheBundle)
{
    // The containers are made in a folder of their own, so zelmar.bin beside the program still
    // says "first" and a result of "from zip" can only come from the archive.
    const QString staging = folder + QStringLiteral("staging/");
    QDir().mkpath(staging);
    WriteZelmarBinFile(
        staging + QStringLiteral("zelmar.bin"), {{QStringLiteral("A.TXT"), "from zip"}});
    ZipFileList(
        folder + QStringLiteral("zelmar.zip"), {staging + QStringLiteral("zelmar.bin")}, QString());
    WriteZelmarBinFile(
        staging + QStringLiteral("tickets.bin"), {{QStringLiteral("T.TXT"), "ticket"}});
    ZipFileList(folder + QStringLiteral("tickets.zip"), {staging + QStringLiteral("tickets.bin")},
        QString());
    // One login takes in both archives: the packed bundle replaces the one from SetUp, and the
    // tickets' entry is added beside it, so a.txt and t.txt are both found.
    login(session);
    EXPECT_EQ(ZelmarBin().GetText(QStringLiteral("a.txt")), QStringLiteral("from zip"));
    EXPECT_EQ(ZelmarBin().GetText(QStringLiteral("t.txt")), QStringLiteral("ticket"));
    // The archives are used up by the login, so a later one does not unpack them again.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("zelmar.zip")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("tickets.zip")));
    // The login made this session the main one, so the fixture lets go of its pointer.
    session = nullptr;
}

TEST(ShellLocalDatabase, ServerAliasGivesTheEmptyAliasAndAPathTheFileBesideTheProgram)
{
    // What follows the server name decides. "zelmar" has no path separator and gives the empty
    // alias, while "/data/zelmar.fdb" and "C:\data\zelmar.gdb" are paths. In "srv/3051:zelmar" the
    // slash belongs to the server part and does not make a path.
    const QString folder = QStringLiteral("/opt/zelmar/");
    const QString beside = QStringLiteral("/opt/zelmar/DB/expimp.gdb");
    const QList<QPair<QString, QString>> cases {
        {QStringLiteral("srv:zelmar"), QStringLiteral("localhost:empty")},
        {QStringLiteral("srv/3051:zelmar"), QStringLiteral("localhost:empty")},
        {QStringLiteral("srv:/data/zelmar.fdb"), beside},
        {QStringLiteral("srv:C:\\data\\zelmar.gdb"), beside},
        {QStringLiteral("/data/zelmar.fdb"), beside},
        {QString(), beside},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TZelmarInit::LocalDatabaseFor(c.first, folder), c.second)
            << c.first.toStdString();
}

TEST_F(ShellSessions, LocalSessionIsPreparedFromTheKeyFileAndMsSqlFailureIsANotice)
{
    // The password under [Local] has to turn up as the session's PASSWORD parameter, next to a
    // fixed user name.
    writeFile(folder + QStringLiteral("zelmar3x.key"), "[Local]\nPassword=local-secret\n");
    SetMainSession(session);
    // Prepares the session and creates the DB folder but does not connect; connecting is left to
    // whoever needs the session.
    TDMSession *local = TZelmarInit::InitLocalDB();
    auto *sd = qobject_cast<TSDSession *>(local);
    ASSERT_TRUE(sd);
    EXPECT_FALSE(local->Connected());
    EXPECT_EQ(ExchangeSession(), local);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("DB")).isDir());
    EXPECT_EQ(sd->ConnectParam(QStringLiteral("USER NAME")), QStringLiteral("SYSDBA"));
    EXPECT_EQ(sd->ConnectParam(QStringLiteral("PASSWORD")), QStringLiteral("local-secret"));
    EXPECT_EQ(sd->ConnectParam(QStringLiteral("REMOTE DATABASE")),
        folder + QStringLiteral("DB/expimp.gdb"));

    QString title, text;
    TBalloonIcon icon = TBalloonIcon::None;
    // The notifier writes to local variables of this test, so it has to be replaced by the
    // previous one before the test can return, and thus before the ASSERT below.
    const TTrayHintNotifier previous
        = SetTrayHintNotifier([&](const QString &t, const QString &m, TBalloonIcon i, int) {
              title = t;
              text = m;
              icon = i;
          });
    TDMSession *ms = nullptr;
    // The connection fails, yet nothing is thrown: the error goes to the balloon, and the caller
    // gets a session that is registered but not connected.
    EXPECT_EQ(failure([&] {
        ms = TZelmarInit::ConnectMS(QStringLiteral("sa"), QStringLiteral("pw"),
            QStringLiteral("Бухгалтерия"), QStringLiteral("acc"));
    }),
        QString());
    SetTrayHintNotifier(previous);
    ASSERT_TRUE(ms);
    EXPECT_EQ(MsSqlSession(), ms);
    EXPECT_FALSE(ms->Connected());
    EXPECT_EQ(title, QStringLiteral("Подключение к серверу"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ошибка подключения к Бухгалтерия : ")))
        << text.toStdString();
    EXPECT_EQ(icon, TBalloonIcon::Error);
    TZelmarInit::ReleaseSession(ms);
    TZelmarInit::ReleaseSession(local);
}

TEST(ShellConnect, ParameterLinesOfEachKind)
{
    // Lists are compared in order, so the sequence of the lines is checked along with their text.
    EXPECT_EQ(TLoginSqlSdIBConnect::Params(
                  QStringLiteral("U"), QStringLiteral("srv:db"), QStringLiteral("P")),
        (QStringList {QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
            QStringLiteral("USER NAME=U"), QStringLiteral("PASSWORD=P"),
            QStringLiteral("REMOTE DATABASE=srv:db")}));
    // An empty database name leaves the REMOTE DATABASE line out instead of writing it without a
    // value.
    EXPECT_EQ(TLoginSqlSdOraConnect::Params(QStringLiteral("U"), QString(), QStringLiteral("P")),
        (QStringList {QStringLiteral("USER NAME=U"), QStringLiteral("PASSWORD=P")}));
    // A session of the wrong class is refused with a message that names the expected class.
    TSDIBSession ib;
    EXPECT_EQ(
        failure([&] { TLoginSqlSdOraConnect::Connect(&ib, QString(), QString(), QString()); }),
        QStringLiteral("TLoginSqlSdOraConnect.Connect. Session id not TSDOraSession"));
}

TEST(ShellConnect, ListKeepsOneEntryPerClassInOrder)
{
    // The list is process-wide and may hold entries from elsewhere, so it is emptied before it is
    // filled.
    UnregisterShellLoginFrames();
    RegisterShellLoginFrames();
    // Registering a class again neither adds an entry nor moves it: INTERBASE still comes first,
    // and after TFrameLogin is taken out two entries remain.
    RegisterLoginFrame(&TFrameSDIBLogin::staticMetaObject);
    UnregisterLoginFrame(&TFrameLogin::staticMetaObject);
    ASSERT_EQ(LoginFrames().size(), 2);
    EXPECT_EQ(TFrameLogin::GetDatabaseKind(LoginFrames().at(0)), QStringLiteral("INTERBASE"));
    EXPECT_EQ(TFrameLogin::GetDatabaseKind(LoginFrames().at(1)), QStringLiteral("ORACLE"));
    UnregisterShellLoginFrames();
    EXPECT_TRUE(LoginFrames().isEmpty());
}

// What the InterBase hook makes of a real failure: the label of the window, or the console text.
struct THookSeen
{
    QString label;
    QString console;
};

// Runs a failing database step with a hook that notes both texts. For the console text
// ConsoleRun() is on just around ShowIBEngineError, which then throws its message for failure() to
// pick up. Both fields stay empty when the hook is not reached.
THookSeen seenByHook(const std::function<void()> &failing)
{
    THookSeen seen;
    TSDIBSession::Hook() = [&](const EFWError &e, TSDSession *) {
        seen.label = IBErrorLabel(e);
        ConsoleRun() = true;
        seen.console = failure([&] { ShowIBEngineError(e); });
        ConsoleRun() = false;
        // Ends the failed operation with EAbort, which is caught below, so the database error does
        // not travel on to the test.
        Abort();
    };
    try {
        failing();
    } catch (const EAbort &) { }
    // The hook refers to the local result and is process-wide, so it is taken out before the
    // function returns.
    TSDIBSession::Hook() = nullptr;
    return seen;
}

TEST_F(ShellSessions, DatabaseErrorsGetTheirExplainingTexts)
{
    // A referenced row: the foreign-key text, in the console above the server's message.
    const THookSeen fk = seenByHook([&] {
        // A group that other rows refer to, so the server itself refuses the delete and the error
        // is a real one.
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        session->BeforeExecute();
        session->ExecSQL(q.get(), QStringLiteral("delete from user_groups where group_id = -1"),
            nullptr, nullptr);
    });
    EXPECT_EQ(
        fk.label, QStringLiteral("Удаление невозможно! На запись имеются ссылки из других таблиц"));
    EXPECT_TRUE(fk.console.startsWith(
        QStringLiteral("Удаление невозможно! На запись имеются ссылки из других таблиц\n\r")))
        << fk.console.toStdString();
    // The explaining text has 62 characters and the break two, 64 together; more than 70 means
    // that a message of the server follows.
    EXPECT_GT(fk.console.size(), 70);
    // Ends the transaction of the refused delete.
    session->Rollback();

    // A missing file is -902 as well, but no wrong password.
    TSDIBSession missing;
    const THookSeen absent = seenByHook([&] {
        TLoginSqlSdIBConnect::Connect(&missing, QStringLiteral("SYSDBA"),
            folder + QStringLiteral("none.fdb"), QStringLiteral("masterkey"));
    });
    EXPECT_EQ(absent.label, QStringLiteral("Неизвестная ошибка"));
    EXPECT_FALSE(absent.console.isEmpty());

    // English texts with Locale 1033; 0 and 1049 stay Russian.
    for (const auto &[locale, expected] :
        QList<QPair<QByteArray, QString>> {
            {"0", QStringLiteral("Удаление невозможно! На запись имеются ссылки из других таблиц")},
            {"1049",
                QStringLiteral("Удаление невозможно! На запись имеются ссылки из других таблиц")},
            {"1033", QStringLiteral("Cannot delete! The record has links from another tables")}}) {
        // The label is asked for right after the file is written, so the language has to come from
        // Settings.ini at the time of the call and not from a value kept since the start.
        writeFile(folder + QStringLiteral("Settings.ini"), "[Main]\nLocale=" + locale + "\n");
        EXPECT_EQ(IBErrorLabel(EDatabaseError(QStringLiteral("x"), -530)), expected)
            << locale.constData();
    }
    // Settings.ini still says 1033 from the last round, hence the English texts. With -902 alone
    // the label stays unknown: the number is shared by several causes, and the wrong-password text
    // needs more than that.
    EXPECT_EQ(
        IBErrorLabel(EDatabaseError(QStringLiteral("x"), -902)), QStringLiteral("Unknown error"));
    EXPECT_EQ(OraErrorLabel(EDatabaseError(QStringLiteral("x"), 1017)),
        QStringLiteral("The password or(and) name for ORACLE has entered incorrectly"));
}

TEST(ShellServer, HostPathConnectsAndAWrongServerPasswordSaysSo)
{
    // Declared before the database, so it is destroyed after it; the database runs on this server.
    // A machine without Firebird skips the test, while an installed server that does not start
    // fails it.
    FbTestServer server;
    const FbTestServer::Status status = server.start();
    if (status == FbTestServer::Status::NotInstalled)
        GTEST_SKIP() << "no Firebird server installed";
    ASSERT_EQ(status, FbTestServer::Status::Running) << server.errorString().toStdString();
    FbTestDb::Options o;
    o.scripts = zelmar::testing::projectSchema({});
    o.server = &server;
    FbTestDb db(o);
    ASSERT_TRUE(db.isValid()) << db.errorString().toStdString();
    const QString hostPath = db.pristine();
    // The colon separates host and path, so the connection goes through the server, which checks
    // the password.
    ASSERT_TRUE(hostPath.contains(u':'));

    TSDIBSession good;
    // Proves that host, path and user are right; the attempt below differs from this one by a
    // single added character in the password, so that alone explains its failure.
    TLoginSqlSdIBConnect::Connect(&good, QStringLiteral("SYSDBA"), hostPath, server.password());
    EXPECT_TRUE(good.Connected());
    good.Disconnect();

    TSDIBSession bad;
    const THookSeen wrong = seenByHook([&] {
        TLoginSqlSdIBConnect::Connect(
            &bad, QStringLiteral("SYSDBA"), hostPath, server.password() + u'x');
    });
    EXPECT_EQ(wrong.label, QStringLiteral("Неправильно введены имя и(или) пароль INTERBASE"));
    // a console run says it above the server's message
    EXPECT_TRUE(wrong.console.startsWith(QStringLiteral("Неправильно введены имя и(или) пароль INTERBASE\n\r")))
        << wrong.console.toStdString();
    EXPECT_FALSE(bad.Connected());
    // The test's connections are closed before the SQL factories are freed.
    db.closeConnections();
    FreeSQLFactories();
}

// ---- backup and restore -------------------------------------------------------------------

class ShellRestore : public ::testing::Test
{
protected:
    // Sets up a "current" file whose content is plain text, so that any change to it shows in a
    // byte comparison, and the bytes of a newly created database to pack into archives.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u'/';
        keys = TZelmarInit::ReadKeys(folder);
        current = folder + QStringLiteral("base.fdb");
        writeFile(current, "the old database");
        FbDriver::registerDriver();
        FbDriver::NewDatabase n;
        n.database = folder + QStringLiteral("made/new.fdb");
        n.user = keys.IBUserName;
        n.password = keys.IBPassword;
        QDir().mkpath(folder + QStringLiteral("made"));
        // createDatabase returns an error object, and a valid one means failure.
        ASSERT_FALSE(FbDriver::createDatabase(n).isValid());
        real = contents(n.database);
        // Restoring refuses files under 50 KB; a smaller sample would be turned away for its size
        // and spoil the cases meant to fail for another reason.
        ASSERT_GT(real.size(), 50 * 1024);
    }
    // Writes the archive anew and returns the message of the refusal, or a null string if the
    // restore went through.
    QString restoreError(const QList<QPair<QString, QByteArray>> &items)
    {
        writeArchive(archive(), items);
        return failure([&] { RestoreDatabase(current, archive(), folder, keys); });
    }
    QString archive() const { return folder + QStringLiteral("backup.zip"); }

    // Removes the folder with everything in it when the test object goes away.
    QTemporaryDir dir;
    QString folder;
    QString current;
    TZelmarKeys keys;
    QByteArray real;
};

TEST_F(ShellRestore, EveryBadArchiveKeepsTheOldDatabase)
{
    // Random bytes hardly compress and 80 KB is above the 50 KB limit, so neither the size nor the
    // packing rule applies and the content itself has to be found wrong.
    QByteArray noise(80 * 1024, '\0');
    for (char &c : noise)
        c = char(QRandomGenerator::global()->bounded(256));
    const QString oneFile
        = QStringLiteral("В архиве должен быть ровно один файл базы данных (.gdb или .fdb)");
    // Each case is meant to break one rule, and the exact message shows which rule refused it. For
    // the last one, 20 MB are 20,971,520 bytes; a ratio of 200 would need at least 104,858 packed
    // bytes, and some 20 KB is about a thousandfold.
    const QList<std::tuple<const char *, QList<QPair<QString, QByteArray>>, QString>> cases {
        {"two entries", {{QStringLiteral("base.fdb"), real}, {QStringLiteral("other.fdb"), real}},
            oneFile},
        {"not a database name", {{QStringLiteral("base.txt"), real}}, oneFile},
        {"in a folder", {{QStringLiteral("sub/base.fdb"), real}}, oneFile},
        {"too small", {{QStringLiteral("base.fdb"), QByteArray(1000, 'x')}},
            QStringLiteral("Размер восстановленного файла меньше 50 kb.")},
        {"no database", {{QStringLiteral("base.fdb"), noise}},
            QStringLiteral("Файл base.fdb не является базой данных")},
        {"climbs out", {{QStringLiteral("../base.fdb"), real}},
            QStringLiteral("Недопустимое имя файла в архиве ") + archive()
                + QStringLiteral(": ../base.fdb")},
        // a bomb: 20 MB of zeros pack into some 20 KB
        {"packed denser than archives are", {{QStringLiteral("base.fdb"), QByteArray(20 * 1024 * 1024, '\0')}},
            QStringLiteral("Архив ") + archive()
                + QStringLiteral(": файл base.fdb распаковывается больше чем в 200 раз против своего сжатого размера")},
    };
    // The same fixture serves all the cases, so a file left over by one attempt would show up in
    // the final count: base.fdb, backup.zip and the folder "made" make three.
    for (const auto &[what, items, message] : cases) {
        EXPECT_EQ(restoreError(items), message) << what;
        EXPECT_EQ(contents(current), QByteArray("the old database")) << what;
        EXPECT_FALSE(QFileInfo::exists(current + QStringLiteral(".bak"))) << what;
    }
    // Nothing of the failed attempts stays beside the database.
    EXPECT_EQ(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

TEST_F(ShellRestore, AGoodArchiveTakesThePlaceOfTheOldFileWhichIsKept)
{
    writeArchive(archive(), {{QStringLiteral("base.fdb"), real}});
    EXPECT_EQ(
        RestoreDatabase(current, archive(), folder, keys), folder + QStringLiteral("base.fdb"));
    // Opening it to check it has touched its header: the size tells.
    EXPECT_EQ(contents(current).size(), real.size());
    // The old content moves to the .bak name, so it can still be brought back by hand after a
    // successful restore.
    EXPECT_EQ(contents(current + QStringLiteral(".bak")), QByteArray("the old database"));

    // Backup of the restored file round-trips; a server text is no local file.
    const QString saved = folder + QStringLiteral("saved.zip");
    // The entry is named after the saved file. Restoring for made/x.fdb therefore gives
    // made/base.fdb: the folder comes from the current path and the name from the archive. There
    // is no x.fdb, so an old file is not required.
    BackupDatabase(current, saved);
    EXPECT_EQ(RestoreDatabase(folder + QStringLiteral("made/x.fdb"), saved, folder, keys),
        folder + QStringLiteral("made/base.fdb"));
    EXPECT_EQ(contents(folder + QStringLiteral("made/base.fdb")).size(), real.size());
    const QString local
        = QStringLiteral("Операция сохранения/восстановления доступна только в локальном режиме.");
    // A path in a folder that does not exist gets the same answer as a server text.
    EXPECT_EQ(failure([&] { BackupDatabase(QStringLiteral("srv:/data/base.fdb"), saved); }), local);
    EXPECT_EQ(failure([&] { BackupDatabase(folder + QStringLiteral("nowhere/base.fdb"), saved); }),
        local);
}

TEST_F(ShellSessions, OnlyAnAdministratorOfTheCurrentDatabaseMayRestoreOverIt)
{
    // Adds a user without administrator rights. The encoded text joins the name in capitals and
    // the password with a blank.
    exec(
        QStringLiteral(
            "insert into user_groups (group_id, name, ftype, fpassword) values (5, 'CLERK', '0', '")
        + EncodePassword(QStringLiteral("CLERK pw")) + QStringLiteral("')"));
    // The keys open the database file itself; the name and password passed beside them are looked
    // up among its users.
    TZelmarKeys sysdba;
    sysdba.IBUserName = QStringLiteral("SYSDBA");
    sysdba.IBPassword = QStringLiteral("masterkey");
    const QString refused = QStringLiteral("Восстановление базы доступно только администратору.");
    EXPECT_EQ(failure([&] {
        CheckRestoreAllowed(database(), QStringLiteral("clerk"), QStringLiteral("pw"), sysdba);
    }),
        refused);
    // A wrong password gets the same text as missing rights, so the message does not tell the two
    // apart.
    EXPECT_EQ(failure([&] {
        CheckRestoreAllowed(
            database(), QStringLiteral("administrator"), QStringLiteral("bad"), sysdba);
    }),
        refused);
    EXPECT_EQ(failure([&] {
        CheckRestoreAllowed(
            database(), QStringLiteral("administrator"), QStringLiteral("Secret1"), sysdba);
    }),
        QString());
    // A file that does not open has nobody to ask.
    writeFile(folder + QStringLiteral("junk.fdb"), "junk");
    // No exception here means that the restore may go ahead, even with an empty name and password.
    EXPECT_EQ(failure([&] {
        CheckRestoreAllowed(folder + QStringLiteral("junk.fdb"), QString(), QString(), sysdba);
    }),
        QString());
}

TEST(ShellStartFiles, SettingsAndMsSqlContainers)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.bin"));
    // Without its container the start cannot go on, so this is an exception and not a false
    // result; the text gives the file name without its folder.
    EXPECT_EQ(failure([&] { ReadSettingsBin(settings, true); }),
        QStringLiteral("Файл настройки settings.bin не найден!\r\nТребуется повторная "
                       "переустановка приложения!"));
    // The second url has no autolog attribute, which has to read as false.
    const QByteArray xml
        = "<root><news><url caption=\"Новости\" autolog=\"true\">http://a/</url><url "
          "caption=\"B\">http://b/</url></news>"
          "<fr><frhost>10.0.0.5</frhost><frport>7001</frport><frserv>FR1</frserv></fr></root>";
    WriteZelmarBinFile(settings, {{QStringLiteral("settings.xml"), xml}});
    // The check is process-wide and the replacement refers to local variables, so the previous one
    // is kept and set again once the news cases are done.
    const auto previous = NewsUrlCheck();
    QStringList asked;
    bool firstAnswers = true;
    NewsUrlCheck() = [&](const QString &url) {
        asked << url;
        return firstAnswers;
    };
    EXPECT_TRUE(ReadSettingsBin(settings, true));
    ASSERT_EQ(NewsUrlList().size(), 2);
    EXPECT_EQ(NewsUrlList().at(0).caption, QStringLiteral("Новости"));
    EXPECT_TRUE(NewsUrlList().at(0).autoLogin);
    EXPECT_FALSE(NewsUrlList().at(1).autoLogin);
    // Two pages are listed but one is asked: the first answers for the whole list.
    EXPECT_EQ(asked, QStringList {QStringLiteral("http://a/")});
    EXPECT_EQ(FiscalServerAddress().host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(FiscalServerAddress().port, 7001);
    EXPECT_EQ(FiscalServerAddress().server, QStringLiteral("FR1"));
    // The finance module keeps an address of its own, which the same read has to fill.
    EXPECT_EQ(FinFiscalServer().host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(FinFiscalServer().port, 7001);
    // The first page does not answer: no news at all; without news nothing is asked.
    firstAnswers = false;
    // An unanswered page is no read error: the result is still true, and the list from the
    // previous read is emptied, not kept.
    EXPECT_TRUE(ReadSettingsBin(settings, true));
    EXPECT_TRUE(NewsUrlList().isEmpty());
    // Emptied so that a question asked by the next call would show; its false argument switches
    // the news off.
    asked.clear();
    EXPECT_TRUE(ReadSettingsBin(settings, false));
    EXPECT_TRUE(asked.isEmpty());
    NewsUrlCheck() = previous;
    // XML that breaks off gives false and no exception, unlike the missing file above.
    WriteZelmarBinFile(settings, {{QStringLiteral("settings.xml"), "<root><fr>"}});
    EXPECT_FALSE(ReadSettingsBin(settings, false));

    const QString mssql = dir.filePath(QStringLiteral("mssql.bin"));
    // A missing container is an ordinary false here, in contrast to settings.bin, since the MS SQL
    // link is optional.
    EXPECT_FALSE(ReadMsSqlBin(mssql));
    // User, password and database are stored encoded as attributes and the caption as plain
    // element text, so the reader has to decode the first three and leave the last as it is.
    const QByteArray link = "<root><main><mssql Fuser=\""
        + EncodeText(QStringLiteral("sa")).toLatin1() + "\" Fpass=\""
        + EncodeText(QStringLiteral("pw")).toLatin1() + "\" FDATABASE=\""
        + EncodeText(QStringLiteral("acc")).toLatin1() + "\">Бухгалтерия</mssql></main></root>";
    WriteZelmarBinFile(mssql, {{QStringLiteral("mssql.xml"), link}});
    ASSERT_TRUE(ReadMsSqlBin(mssql));
    EXPECT_EQ(MsSqlLinkSettings().caption, QStringLiteral("Бухгалтерия"));
    EXPECT_EQ(MsSqlLinkSettings().user, QStringLiteral("sa"));
    EXPECT_EQ(MsSqlLinkSettings().password, QStringLiteral("pw"));
    EXPECT_EQ(MsSqlLinkSettings().database, QStringLiteral("acc"));
    WriteZelmarBinFile(mssql, {{QStringLiteral("mssql.xml"), "not xml <"}});
    EXPECT_FALSE(ReadMsSqlBin(mssql));
}

} // namespace
