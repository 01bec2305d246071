// zelmar-dbtool run as a program: a database is made whole from its scripts, or not left at all.
#include <testing/zelmar_test.h>

#include <core/fbsql/fbdriver.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUuid>

namespace {

// Runs the built program as a child process and judges it from outside, by its exit code, its
// error text and what it leaves on disk. A test writes its scripts and their list with schemaList,
// hands the list to run, and reads the outcome from the returned DbtoolRun; tables and
// forcedWrites then look into the database through the Firebird driver. The state the helpers
// share is the temporary folder. Googletest builds a new fixture for each test, so script names
// may repeat between tests.
struct DbtoolRun
{
    // Stays -1 when the program did not start or did not finish in time, which no test can mistake
    // for the 0 or 1 it expects.
    int exitCode = -1;
    QString err;
};

class Dbtool : public ::testing::Test
{
protected:
    // A list of two scripts: a table, then the given second script.
    QString schemaList(const QByteArray &second)
    {
        // The script names are fixed, so a second call within one test would replace the first
        // pair. Because 01_tables.sql comes first in the list, t1 is already created when the
        // second script runs or fails.
        const QString first = m_folder.filePath(QStringLiteral("01_tables.sql"));
        const QString next = m_folder.filePath(QStringLiteral("02_more.sql"));
        writeFile(first, "CREATE TABLE t1 (a INTEGER);\n");
        writeFile(next, second);
        const QString list = m_folder.filePath(QStringLiteral("ib.list"));
        writeFile(list, QFile::encodeName(first) + '\n' + QFile::encodeName(next) + '\n');
        return list;
    }

    // Returns void because ASSERT_TRUE needs that; a failed open ends this helper, not the calling
    // test. An existing file is truncated, and the bytes are on disk once f is destroyed, before a
    // child process reads them.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A relative database name resolves against workDir, not against the test's own directory.
    // Options go before the name, as in "--schema ib.list --system-script sysdata.sql plain.fdb".
    DbtoolRun run(const QString &database, const QString &list, const QString &workDir,
                  const QStringList &options = {})
    {
        QProcess p;
        p.setWorkingDirectory(workDir);
        p.start(QStringLiteral(DBTOOL_EXE_PATH), QStringList{QStringLiteral("--schema"), list} + options + QStringList{database});
        DbtoolRun r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            // Waits again after the kill so that the process has ended before its QProcess is
            // destroyed.
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitCode();
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    // The tables of a database (upper case, sorted); empty when it does not open.
    static QStringList tables(const QString &database)
    {
        FbDriver::registerDriver();
        // A fresh connection name for each call, so that it cannot replace another open
        // connection.
        const QString name = QUuid::createUuid().toString();
        QStringList found;
        {
            // The inner block destroys the QSqlDatabase handle and its query before
            // removeDatabase, since Qt warns about a connection that is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(FbDriver::driverName(), name);
            db.setDatabaseName(database);
            db.setUserName(QStringLiteral("SYSDBA"));
            if (db.open()) {
                QSqlQuery q(db);
                // Firebird pads the names in this system table with blanks; without trim they
                // would not equal texts such as "T1".
                q.exec(QStringLiteral("select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 "
                                      "order by 1"));
                while (q.next())
                    found << q.value(0).toString();
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return found;
    }

    static bool forcedWrites(const QString &database)
    {
        bool on = false;
        // The call sits left of && so that it has filled "on" before that is read. An error also
        // gives false, so a true result means that the setting was read and is on.
        return !FbDriver::forcedWrites(database, QStringLiteral("SYSDBA"), QString(), &on).isValid() && on;
    }

    zelmar::testing::TempFolder m_folder;
};

struct NameCase
{
    const char *label;
    bool relative;
};

// Both ways to name a database; the label also becomes the file name, so the two runs of a test
// never meet the same file.
const NameCase Names[] = {{"relative", true}, {"absolute", false}};

TEST_F(Dbtool, MakesTheDatabaseUnderARelativeOrAbsoluteName)
{
    const QString list = schemaList("CREATE TABLE t2 (b INTEGER);\n");
    for (const NameCase &c : Names) {
        SCOPED_TRACE(c.label);
        const QString file = m_folder.filePath(QString::fromLatin1(c.label) + QStringLiteral(".fdb"));
        // For "relative" the program gets just "relative.fdb" and the folder as its working
        // directory, so both cases must end up in the same place.
        const DbtoolRun r = run(c.relative ? QFileInfo(file).fileName() : file, list, m_folder.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(QFile::exists(file));
        // filled without forced writes, in use with them
        EXPECT_TRUE(forcedWrites(file));
    }
    // nothing but the databases stays beside them
    EXPECT_EQ(QDir(m_folder.path()).entryList({QStringLiteral("*.fdb*")}, QDir::Files),
        (QStringList {QStringLiteral("absolute.fdb"), QStringLiteral("relative.fdb")}));
}

// A run that was ended while it filled the database left it under the temporary name with its
// lock: the next run makes it anew from the scripts, never from that file.
TEST_F(Dbtool, ADatabaseLeftHalfMadeIsMadeAnew)
{
    const QString list = schemaList("CREATE TABLE t2 (b INTEGER);\n");
    const QString file = m_folder.filePath(QStringLiteral("cut.fdb"));
    FbDriver::NewDatabase stale;
    // The half-made file has to lie at the database name plus ".tmp", here cut.fdb.tmp, to stand
    // in the way of the next run.
    stale.database = file + QStringLiteral(".tmp");
    ASSERT_FALSE(FbDriver::createDatabase(stale).isValid());
    {
        FbDriver::registerDriver();
        QSqlDatabase db = QSqlDatabase::addDatabase(FbDriver::driverName(), QStringLiteral("stale"));
        db.setDatabaseName(stale.database);
        db.setUserName(QStringLiteral("SYSDBA"));
        ASSERT_TRUE(db.open());
        // No script creates t_half, so T_HALF in the finished database would prove that the old
        // file was reused.
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t_half (c INTEGER)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stale"));
    // Checks that the leftover really holds the table; otherwise the comparison after the run
    // would prove nothing.
    ASSERT_EQ(tables(stale.database), QStringList {QStringLiteral("T_HALF")});
    QFile lock(file + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // Three lines: a number, the program's name and this machine's host name. The file is closed
    // before the run so that the child sees all of it.
    lock.write("999999999\nzelmar-dbtool\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();

    const DbtoolRun r = run(QStringLiteral("cut.fdb"), list, m_folder.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(tables(file), (QStringList {QStringLiteral("T1"), QStringLiteral("T2")}));
    EXPECT_FALSE(QFileInfo::exists(stale.database));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".lock")));
}

TEST_F(Dbtool, ScriptThatFailsLeavesNoHalfMadeDatabase)
{
    // The missing closing parenthesis makes the second script fail after the first has already
    // created t1, so there is something to clean up.
    const QString list = schemaList("CREATE TABLE t2 (b INTEGER;\n");
    // The databases get a folder of their own, because the scripts and the list stay in m_folder
    // and would spoil the check for an empty folder.
    const QString sub = m_folder.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(sub));
    for (const NameCase &c : Names) {
        SCOPED_TRACE(c.label);
        const QString file = sub + u'/' + QString::fromLatin1(c.label) + QStringLiteral(".fdb");
        const DbtoolRun r = run(c.relative ? QStringLiteral("work/") + QFileInfo(file).fileName() : file, list,
            m_folder.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("02_more.sql"))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
    EXPECT_EQ(QDir(sub).entryList(QDir::Files), QStringList());
}

TEST_F(Dbtool, ExistingFileIsNeitherOverwrittenNorRemoved)
{
    const QString list = schemaList("CREATE TABLE t2 (b INTEGER);\n");
    const QString file = m_folder.filePath(QStringLiteral("kept.fdb"));
    // Plain text instead of a database: comparing the bytes after the run shows an overwrite as
    // well as a removal.
    writeFile(file, "not a database");
    const DbtoolRun r = run(QStringLiteral("kept.fdb"), list, m_folder.path());
    EXPECT_EQ(r.exitCode, 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a database"));
}

TEST_F(Dbtool, SystemDataRunsAfterTheSchemaOnlyWhenAsked)
{
    const QString list = schemaList("CREATE TABLE t2 (b INTEGER);\n");
    const QString system = m_folder.filePath(QStringLiteral("sysdata.sql"));
    // A statement that fails shows whether the system data ran at all.
    writeFile(system, "INSERT INTO t_missing VALUES (1);\n");
    const QStringList script{QStringLiteral("--system-script"), system};
    // The path alone must not run the script: without --system-data the failing insert is never
    // reached and the exit code is 0.
    const DbtoolRun without = run(QStringLiteral("plain.fdb"), list, m_folder.path(), script);
    EXPECT_EQ(without.exitCode, 0) << without.err.toStdString();
    const DbtoolRun with = run(QStringLiteral("system.fdb"), list, m_folder.path(),
                               script + QStringList{QStringLiteral("--system-data")});
    EXPECT_EQ(with.exitCode, 1);
    EXPECT_TRUE(with.err.contains(QStringLiteral("sysdata.sql"))) << with.err.toStdString();
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("system.fdb"))));

    // Replaces the failing script with one that needs t1, so exit code 0 shows that the schema was
    // there first.
    writeFile(system, "INSERT INTO t1 VALUES (1);\n");
    const DbtoolRun ok = run(QStringLiteral("ok.fdb"), list, m_folder.path(),
                             script + QStringList{QStringLiteral("--system-data")});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
}

} // namespace
