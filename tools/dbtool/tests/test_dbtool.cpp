// zelmar-dbtool run as a program: a database is made whole from its scripts, or not left at all.
#include <testing/zelmar_test.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>

namespace {

struct DbtoolRun
{
    int exitCode = -1;
    QString err;
};

class Dbtool : public ::testing::Test
{
protected:
    // A list of two scripts: a table, then the given second script.
    QString schemaList(const QByteArray &second)
    {
        const QString first = m_folder.filePath(QStringLiteral("01_tables.sql"));
        const QString next = m_folder.filePath(QStringLiteral("02_more.sql"));
        writeFile(first, "CREATE TABLE t1 (a INTEGER);\n");
        writeFile(next, second);
        const QString list = m_folder.filePath(QStringLiteral("ib.list"));
        writeFile(list, QFile::encodeName(first) + '\n' + QFile::encodeName(next) + '\n');
        return list;
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    DbtoolRun run(const QString &database, const QString &list, const QString &workDir,
                  const QStringList &options = {})
    {
        QProcess p;
        p.setWorkingDirectory(workDir);
        p.start(QStringLiteral(DBTOOL_EXE_PATH), QStringList{QStringLiteral("--schema"), list} + options + QStringList{database});
        DbtoolRun r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitCode();
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    zelmar::testing::TempFolder m_folder;
};

struct NameCase
{
    const char *label;
    bool relative;
};

const NameCase Names[] = {{"relative", true}, {"absolute", false}};

TEST_F(Dbtool, MakesTheDatabaseUnderARelativeOrAbsoluteName)
{
    const QString list = schemaList("CREATE TABLE t2 (b INTEGER);\n");
    for (const NameCase &c : Names) {
        SCOPED_TRACE(c.label);
        const QString file = m_folder.filePath(QString::fromLatin1(c.label) + QStringLiteral(".fdb"));
        const DbtoolRun r = run(c.relative ? QFileInfo(file).fileName() : file, list, m_folder.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(QFile::exists(file));
    }
}

TEST_F(Dbtool, ScriptThatFailsLeavesNoHalfMadeDatabase)
{
    const QString list = schemaList("CREATE TABLE t2 (b INTEGER;\n");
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
    const DbtoolRun without = run(QStringLiteral("plain.fdb"), list, m_folder.path(), script);
    EXPECT_EQ(without.exitCode, 0) << without.err.toStdString();
    const DbtoolRun with = run(QStringLiteral("system.fdb"), list, m_folder.path(),
                               script + QStringList{QStringLiteral("--system-data")});
    EXPECT_EQ(with.exitCode, 1);
    EXPECT_TRUE(with.err.contains(QStringLiteral("sysdata.sql"))) << with.err.toStdString();
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("system.fdb"))));

    writeFile(system, "INSERT INTO t1 VALUES (1);\n");
    const DbtoolRun ok = run(QStringLiteral("ok.fdb"), list, m_folder.path(),
                             script + QStringList{QStringLiteral("--system-data")});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
}

} // namespace
