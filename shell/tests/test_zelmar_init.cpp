// The start-up steps and the login on a real database with the system data.
#include <shell/zelmar_init.h>

#include <core/base/fw_exceptions.h>
#include <core/sql/db_schema.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zelmar::testing::DbTest;

namespace {

// Fixture for the login tests: adds the system data to the test database and lowers the hashing
// cost. exec() changes rows behind the session, and loginError() turns a login attempt into a text
// that can be compared.
class ShellLogin : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Shared by the whole process, so TearDown must put the default back or later tests would
        // hash with 1000 rounds. Set before any password is encoded, which keeps the many logins
        // here quick.
        PasswordHashIterations() = 1000;
        RegisterSysClasses();
        ApplySchemaScripts(database(),
            {TZelmarInit::SchemaFile(QString(), QStringLiteral("sysdata.ib.sql"))},
            QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    }
    void TearDown() override
    {
        PasswordHashIterations() = DefaultPasswordHashIterations;
        DbTest::TearDown();
    }
    // Works on a connection taken from s_db, not through session, so the commit is needed before
    // the session's queries can see the rows. A failing statement ends only this helper,
    // uncommitted; the calling test runs on with the failure recorded.
    void exec(const QString &sql)
    {
        QSqlDatabase db = s_db->connect(database());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        db.commit();
    }
    // Gives the message of the refusal, or an empty string when the login succeeds. The user found
    // belongs to the caller and is deleted at once; exceptions other than EFWError pass through to
    // the test.
    QString loginError(const QString &name, const QString &password)
    {
        try {
            delete TZelmarInit::FindLoginUser(session, name, password);
        } catch (const EFWError &e) {
            return e.message();
        }
        return QString();
    }
};

// One text for an unknown name, a wrong password and an account without a password, so the answer
// does not tell which of them it was.
const QString WrongLoginText
    = QStringLiteral("Имя пользователя или пароль введены неправильно. Повторите еще раз");

TEST_F(ShellLogin, AdministratorLogsInOnlyOnceAPasswordIsStored)
{
    EXPECT_FALSE(TZelmarInit::AdminHasPassword(session));
    // Without a stored password neither an empty nor any typed password logs in.
    EXPECT_EQ(loginError(QStringLiteral("administrator"), QString()), WrongLoginText);
    EXPECT_EQ(loginError(QStringLiteral("administrator"), QStringLiteral("x")), WrongLoginText);

    TZelmarInit::SetAdminPassword(session, QStringLiteral("Secret1"));
    EXPECT_TRUE(TZelmarInit::AdminHasPassword(session));
    // Reads the column itself: the value must carry the hash scheme's prefix and must not contain
    // the typed text.
    const QString stored
        = scalar(QStringLiteral("select fpassword from user_groups where group_id = -3"))
              .toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("PBKDF2-SHA256$")));
    EXPECT_FALSE(stored.contains(QStringLiteral("Secret1")));

    // The name is typed in lower case and still finds the upper-case row.
    TpdUserGroup *user = TZelmarInit::FindLoginUser(
        session, QStringLiteral("administrator"), QStringLiteral("Secret1"));
    EXPECT_EQ(user->Name(), QStringLiteral("ADMINISTRATOR"));
    EXPECT_TRUE(user->IsAdmin());
    delete user;
    EXPECT_EQ(loginError(QStringLiteral("administrator"), QStringLiteral("secret2")), WrongLoginText);
}

TEST_F(ShellLogin, GroupsUsersWithoutPasswordAndBlockedUsersAreRefused)
{
    // The encoded text is the upper-case name, a space and the password, so typing "ivan" and "pw"
    // corresponds to "IVAN pw".
    const QString pw = EncodePassword(QStringLiteral("IVAN pw"));
    // No fpassword is given, so PETR must be refused with an empty password as well as with a
    // typed one.
    exec(
        QStringLiteral("insert into user_groups (group_id, name, ftype) values (10, 'PETR', '0')"));
    exec(QStringLiteral(
        "insert into user_groups (group_id, name, ftype, fpassword) values (11, 'IVAN', '8', '%1')")
             .arg(pw));
    // With a matching password stored, the refusal of EVERYONE cannot come from a missing one.
    exec(QStringLiteral("update user_groups set fpassword = '%1' where group_id = -1")
             .arg(EncodePassword(QStringLiteral("EVERYONE pw"))));
    struct Case
    {
        const char *name;
        const char *password;
        QString error;
    };
    // Only IVAN, whose ftype is '8', gets the blocked text; the other four rows expect the common
    // one.
    const Case cases[] = {
        {"EVERYONE", "pw", WrongLoginText},
        {"PETR", "", WrongLoginText},
        {"PETR", "anything", WrongLoginText},
        {"NOBODY", "pw", WrongLoginText},
        {"ivan", "pw", QStringLiteral("Пользователь заблокирован. Вход невозможен!")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(loginError(QString::fromUtf8(c.name), QString::fromUtf8(c.password)), c.error)
            << c.name;
}

TEST(ShellInit, BuildNumberIsTheDigitsOfTheVersion)
{
    EXPECT_EQ(TZelmarInit::GetBuild(QStringLiteral("3.2.5.700")), QStringLiteral("325700"));
    EXPECT_FALSE(TZelmarInit::GetVersion().isEmpty());
}

// Reads the same folder twice, first without a key file, then with one that has only the [IB]
// section: its two values change and LocalPassword keeps its default.
TEST(ShellInit, KeyFileValuesReplaceTheShippedDefaults)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    TZelmarKeys keys = TZelmarInit::ReadKeys(folder);
    EXPECT_EQ(keys.LocalPassword, QStringLiteral("peltarine"));
    EXPECT_EQ(keys.IBUserName, QStringLiteral("B41A09C2F7D0"));
    EXPECT_EQ(keys.IBPassword, QStringLiteral("9A0E5B71"));
    QFile f(folder + QStringLiteral("zelmar3x.key"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[IB]\nUserName=ZUSER\nPassword=zpass\n");
    // Closing flushes the text to disk before the second read.
    f.close();
    keys = TZelmarInit::ReadKeys(folder);
    EXPECT_EQ(keys.LocalPassword, QStringLiteral("peltarine"));
    EXPECT_EQ(keys.IBUserName, QStringLiteral("ZUSER"));
    EXPECT_EQ(keys.IBPassword, QStringLiteral("zpass"));
}

TEST(ShellInit, MissingBundleIsReported)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    try {
        TZelmarInit::LoadZelmarBin(folder);
        // Reached only if nothing was thrown; FAIL returns from the test and is not caught below.
        FAIL() << "no error";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("Файл ") + folder + QStringLiteral("zelmar.bin не найден!"));
    }
}

TEST(ShellInit, ProgramFolderComesFromTheOptionThenTheEnvironment)
{
    // Set before both calls, so the first shows that the option wins over the variable. Both
    // results gain a closing slash.
    qputenv("ZELMAR_HOME", "/tmp/zhome");
    EXPECT_EQ(TZelmarInit::ResolveFilePath(QStringLiteral("/opt/z")), QStringLiteral("/opt/z/"));
    EXPECT_EQ(TZelmarInit::ResolveFilePath(QString()), QStringLiteral("/tmp/zhome/"));
    qunsetenv("ZELMAR_HOME");
}

} // namespace

// Files written by earlier versions under names holding "\" go to the folders the names mean,
// once; a name that would leave the folder, and a place already taken, stay as they are.
TEST(ShellInit, FilesUnderBackslashNamesMoveToTheirFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A leading backslash is dropped, as in the first name. "a\\\\b.txt" is a, two backslashes,
    // b.txt on disk; the empty part between them keeps it in place.
    const struct
    {
        const char *name;
        const char *place; // empty: stays
    } cases[] = {
        {"\\Form\\ADMINISTRATOR\\DemoCountries\\Все.grid", "Form/ADMINISTRATOR/DemoCountries/Все.grid"},
        {"Reports\\Sales.list", "Reports/Sales.list"},
        {"..\\outside.txt", ""},
        {"a\\\\b.txt", ""},
        {"taken\\here.txt", ""},
    };
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken")));
    QFile kept(dir.filePath(QStringLiteral("taken/here.txt")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("newer");
    kept.close();
    // Each file holds its own old name, so the content read later proves which file arrived.
    for (const auto &c : cases) {
        QFile f(dir.filePath(QString::fromUtf8(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name;
        f.write(c.name);
    }
    // Two of the five names can move; the second call finds the other three again and must still
    // move none.
    EXPECT_EQ(MoveBackslashNamedFiles(dir.path()), 2);
    EXPECT_EQ(MoveBackslashNamedFiles(dir.path()), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool stays = !*c.place;
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QString::fromUtf8(c.name))), stays);
        if (!stays) {
            QFile moved(dir.filePath(QString::fromUtf8(c.place)));
            ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
            EXPECT_EQ(moved.readAll(), QByteArray(c.name));
        }
    }
    // The file already at the target keeps its content and is not overwritten.
    QFile taken(dir.filePath(QStringLiteral("taken/here.txt")));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("newer"));
}
