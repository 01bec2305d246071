// The real client program, offscreen, in a fresh program folder with the staged files.
#include <core/system/sys_common_zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TRun
{
    // Stays -1 unless the program ends by itself, so a crash or a timeout cannot pass for success.
    int exitCode = -1;
    QString out;
    QString err;
};

// Each test gets a new fixture with a program folder of its own, so nothing carries over between
// tests. Runs within one test share that folder, and several tests rely on this: a later run finds
// the database made by an earlier one.
class Zelmar3x : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so the tests can count on a
        // complete folder.
        ASSERT_TRUE(m_dir.isValid());
        folder = m_dir.path() + u'/';
        const QString build = QStringLiteral(ZELMAR_BUILD_DIR "/");
        // The files are copied and not used in place, because some tests remove or change them.
        ASSERT_TRUE(QFile::copy(
            build + QStringLiteral("zelmar.bin"), folder + QStringLiteral("zelmar.bin")));
        ASSERT_TRUE(QFile::copy(
            build + QStringLiteral("settings.bin"), folder + QStringLiteral("settings.bin")));
        // the schema folder as the build stages it, its list naming the scripts beside it
        copyFolder(build + QStringLiteral("schema"), folder + QStringLiteral("schema"));
        // Only the path is set here; the program makes the file itself at its first start.
        demo = folder + QStringLiteral("DB/demo.fdb");
    }

    // Copies a folder with its subfolders by calling itself for each directory. It returns nothing
    // because the ASSERT macros can only be used in void functions.
    static void copyFolder(const QString &from, const QString &to)
    {
        ASSERT_TRUE(QDir().mkpath(to));
        const QDir source(from);
        for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString target = to + u'/' + entry.fileName();
            if (entry.isDir())
                copyFolder(entry.filePath(), target);
            else
                ASSERT_TRUE(QFile::copy(entry.filePath(), target)) << entry.filePath().toStdString();
        }
    }

    // Starts the program with a prepared environment, waits for its end and gathers the exit code
    // and both outputs. An empty adminPassword means that the variable is not set at all, while
    // password is set even when it is empty.
    TRun run(const QStringList &args, const QString &adminPassword, const QString &password)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing the variables matters when the tests themselves run with a display or with a
        // platform chosen, since the child would inherit them.
        if (noDisplay) {
            for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QLatin1String(name));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        // A value inherited from the surroundings must not compete with the --home argument given
        // below.
        env.remove(QStringLiteral("ZELMAR_HOME"));
        // Settings written to the user's configuration folder land in the test folder instead.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("config"));
        // Removed first, so that a value inherited from outside cannot stand in for one the test
        // left out.
        env.remove(QStringLiteral("ZELMAR_ADMIN_PASSWORD"));
        if (!adminPassword.isEmpty())
            env.insert(QStringLiteral("ZELMAR_ADMIN_PASSWORD"), adminPassword);
        env.insert(QStringLiteral("ZELMAR_PASSWORD"), password);
        p.setProcessEnvironment(env);
        p.start(
            QStringLiteral(ZELMAR3X_PATH), QStringList {QStringLiteral("--home"), folder} + args);
        TRun r;
        // A program that hangs, for instance in a dialog nobody answers, is ended after 60
        // seconds, and the result keeps its exit code of -1.
        if (!p.waitForFinished(60000)) {
            p.kill();
            // Waits for the killed process to end before the QProcess object is destroyed.
            p.waitForFinished();
            r.err = QStringLiteral("timed out");
            return r;
        }
        // exitCode() has a meaning only after a normal exit, so a crash is turned into -1.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The login is fixed to the administrator, and --exit-when-shown lets the run end without
    // anyone closing the window.
    TRun runAdmin(
        const QString &adminPassword, const QString &password, const QStringList &more = {})
    {
        return run(QStringList {QStringLiteral("--user"), QStringLiteral("administrator"),
                       QStringLiteral("--exit-when-shown")}
                + more,
            adminPassword, password);
    }

    // A file that cannot be opened reads as empty, so a comparison with expected bytes fails
    // rather than stops the test.
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Deletes the folder with its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString folder;
    QString demo;
    bool noDisplay = false; // run as on a machine without a display and no platform chosen
};

TEST_F(Zelmar3x, FirstStartMakesTheDemoDatabaseAndTheSecondReusesIt)
{
    const TRun first = runAdmin(QStringLiteral("Adm1n"), QStringLiteral("Adm1n"));
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("Пользователь: ADMINISTRATOR")))
        << first.out.toStdString();
    EXPECT_TRUE(QFileInfo(demo).size() > 0);
    // The administrator's password was given, so none is generated and none is printed.
    EXPECT_FALSE(first.out.contains(QStringLiteral("Пароль администратора")));

    // The second start logs in with the password the first one stored.
    const TRun second = runAdmin(QString(), QStringLiteral("Adm1n"));
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.contains(QStringLiteral("ADMINISTRATOR")));
    EXPECT_FALSE(second.out.contains(QStringLiteral("Пароль администратора")));

    const TRun wrong = runAdmin(QString(), QStringLiteral("adm1n-"));
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_TRUE(
        wrong.err.contains(QStringLiteral("Имя пользователя или пароль введены неправильно")))
        << wrong.err.toStdString();
}

// The program folder moves whole: the lists it reads name their files relative to themselves.
TEST_F(Zelmar3x, TheProgramFolderIsRelocatable)
{
    for (const char *list : {"schema/ib.list", "schema/ora.list"}) {
        const QList<QByteArray> lines = contents(folder + QLatin1String(list)).split('\n');
        // Guards the loop below: a missing list reads as empty and splits into a single piece,
        // which would pass without checking anything.
        EXPECT_GT(lines.size(), 5) << list;
        for (const QByteArray &line : lines)
            EXPECT_FALSE(line.startsWith('/') || line.contains('\\') || line.contains(':')) << line.constData();
    }
    // The first start in the copy makes its database from the copy's own scripts: one of them
    // changed here shows in the new database's error.
    QFile script(folder + QStringLiteral("schema/core/core.ib.sql"));
    // The added statement cannot be parsed, so an error that names core.ib.sql shows that the
    // script in this folder was the one used.
    ASSERT_TRUE(script.open(QIODevice::Append));
    script.write("\nCREATE TABLE relocated_copy (;\n");
    script.close();
    const TRun r = runAdmin(QStringLiteral("Adm1n"), QStringLiteral("Adm1n"));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("core.ib.sql"))) << r.err.toStdString();
    // nothing of the failed database stays, under its name or another
    EXPECT_EQ(QDir(folder + QStringLiteral("DB")).entryList(QDir::Files), QStringList());
}

// A first start that was cut short left its half-made database under the temporary name and its
// lock: the next start makes the database anew, and no file of the cut one stays.
TEST_F(Zelmar3x, AFirstStartCutShortIsMadeAnew)
{
    // No start has happened yet in this folder, so the test makes the DB folder itself.
    QDir().mkpath(folder + QStringLiteral("DB"));
    const QList<QPair<QString, QByteArray>> left {{QStringLiteral("demo.fdb.tmp"), QByteArray(40000, 'x')},
        {QStringLiteral("demo.fdb.lock"), QByteArray("999999999\nzelmar3x\n") + QSysInfo::machineHostName().toUtf8() + '\n'}};
    for (const auto &[name, bytes] : left) {
        QFile f(folder + QStringLiteral("DB/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const TRun r = runAdmin(QStringLiteral("Adm1n"), QStringLiteral("Adm1n"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The left-over file had exactly 40000 bytes, so a larger one cannot be that file merely
    // renamed.
    EXPECT_GT(QFileInfo(demo).size(), 40000);
    EXPECT_EQ(QDir(folder + QStringLiteral("DB")).entryList(QDir::Files), QStringList {QStringLiteral("demo.fdb")});
}

TEST_F(Zelmar3x, AConsoleRunNeedsNoDisplay)
{
    noDisplay = true;
    const TRun r = runAdmin(QStringLiteral("Adm1n"), QStringLiteral("Adm1n"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("ADMINISTRATOR"))) << r.out.toStdString();
}

TEST_F(Zelmar3x, GeneratedPasswordIsPrintedOnceAndLogsIn)
{
    // With both passwords empty the database is still made and a password generated for it, but
    // the login of this same run fails.
    const TRun first = runAdmin(QString(), QString());
    EXPECT_NE(first.exitCode, 0); // no password given for the login itself
    // Captures exactly twelve characters without spaces, up to the end of the line; they are used
    // for the next login as they are.
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Пароль администратора: (\\S{12})\n")).match(first.out);
    ASSERT_TRUE(m.hasMatch()) << first.out.toStdString();
    const TRun second = runAdmin(QString(), m.captured(1));
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_FALSE(second.out.contains(QStringLiteral("Пароль администратора")));
}

TEST_F(Zelmar3x, BrokenOrMissingDatabaseIsReportedAndLeftAlone)
{
    QDir().mkpath(folder + QStringLiteral("DB"));
    // The bytes follow a fixed formula, starting with 13 and 151, so the file is the same on each
    // run and can be compared with what is left afterwards.
    QByteArray noise(64 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    {
        QFile f(demo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(noise);
    }
    const TRun broken = runAdmin(QStringLiteral("pw"), QStringLiteral("pw"));
    EXPECT_NE(broken.exitCode, 0);
    EXPECT_TRUE(broken.err.contains(QStringLiteral("Нет доступа к базе данных")))
        << broken.err.toStdString();
    // A file that cannot be opened as a database is neither repaired nor replaced by a new one.
    EXPECT_EQ(contents(demo), noise);

    const QString missing = folder + QStringLiteral("other.fdb");
    const TRun absent = runAdmin(
        QStringLiteral("pw"), QStringLiteral("pw"), {QStringLiteral("--database"), missing});
    EXPECT_NE(absent.exitCode, 0);
    EXPECT_TRUE(absent.err.contains(QStringLiteral("не найдена"))) << absent.err.toStdString();
    // A database named on the command line is not created when it is missing, unlike the demo
    // database of a first start.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(Zelmar3x, LoginIniLinesAreLoadedAndAFailingOneEndsTheProgram)
{
    QFile ini(folder + QStringLiteral("login.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // A comment, a blank line and a module name behind a semicolon: none of them may lead to a
    // load, or the run would fail on nosuch.so.
    ini.write("; comments only\n\n;nosuch.so\n");
    ini.close();
    const TRun quiet = runAdmin(QStringLiteral("pw"), QStringLiteral("pw"));
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();

    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("; a module that is not there\nnosuch.so\n");
    ini.close();
    // The database was made by the run above, so no administrator password is needed for a new
    // one.
    const TRun failing = runAdmin(QString(), QStringLiteral("pw"));
    EXPECT_NE(failing.exitCode, 0);
    EXPECT_TRUE(failing.err.contains(QStringLiteral("Не могу загрузить nosuch.so")))
        << failing.err.toStdString();
}

TEST_F(Zelmar3x, ModulesLoadWithTheirInitializeAndOneWithoutEndsTheProgram)
{
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(MODULE_OK_PATH), folder + QStringLiteral("good_module.so")));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(MODULE_BAD_PATH), folder + QStringLiteral("bad_module.so")));
    QFile ini(folder + QStringLiteral("login.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("good_module.so\n");
    ini.close();
    const TRun good = runAdmin(QStringLiteral("pw"), QStringLiteral("pw"));
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();

    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The module that loads comes first, so the error about the second shows that reading goes on
    // after a success.
    ini.write("good_module.so\nbad_module.so\n");
    ini.close();
    const TRun bad = runAdmin(QString(), QStringLiteral("pw"));
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("Не могу загрузить bad_module.so\r\n")))
        << bad.err.toStdString();
}

TEST_F(Zelmar3x, StartsWithEveryStartUpFileAndTheDefaultLayoutSwitch)
{
    // Kept in a variable because the same bytes are compared with the file after the run.
    const QByteArray settings = "[Main]\nLocale=1033\n";
    const QList<QPair<const char *, QByteArray>> files = {
        {"upgrade.ini", "[proxy]\ntype=proxy\nport=3128\n[app]\nurl=http://127.0.0.1:9/app.inf\n"},
        {"LangResource.ini", "[1033]\nsMs_Question=\"Question\"\n"},
        {"Settings.ini", settings},
        {"login.ini", "; no modules\n"},
    };
    for (const auto &file : files) {
        QFile f(folder + QLatin1String(file.first));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file.second);
    }
    // The files are all in place before this start, so one run goes through them together with the
    // switch.
    const TRun r = runAdmin(
        QStringLiteral("pw"), QStringLiteral("pw"), {QStringLiteral("--default-settings")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("ADMINISTRATOR"))) << r.out.toStdString();
    // The start-up language step keeps the locale as it was.
    EXPECT_EQ(contents(folder + QStringLiteral("Settings.ini")), settings);
}

TEST_F(Zelmar3x, MissingSettingsFileEndsTheProgram)
{
    QFile::remove(folder + QStringLiteral("settings.bin"));
    const TRun r = runAdmin(QStringLiteral("pw"), QStringLiteral("pw"));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral(
        "Файл настройки settings.bin не найден!\r\nТребуется повторная переустановка приложения!")))
        << r.err.toStdString();
    // The program stops before it makes the database, so a failed start leaves no demo file
    // behind.
    EXPECT_FALSE(QFileInfo::exists(demo));
}

// A plain TEST without the fixture, since it looks only at the build's archive and starts no
// program.
TEST(Zelmar3xBuild, StagesTheEmptyExchangeDatabase)
{
    QTemporaryDir dir;
    // The result lists what was unpacked, so equality means that expimp.gdb is the one file in the
    // archive.
    EXPECT_EQ(UnzipFiles(QStringLiteral(ZELMAR_BUILD_DIR "/empty_db.zip"), dir.path(),
                  QStringLiteral("*"), QString()),
        QStringLiteral("expimp.gdb"));
    // The size must exceed 51200 bytes, so an empty or cut-off file does not pass.
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("expimp.gdb"))).size(), 50 * 1024);
}

TEST_F(Zelmar3x, MissingBundleEndsTheProgram)
{
    QFile::remove(folder + QStringLiteral("zelmar.bin"));
    const TRun r = runAdmin(QStringLiteral("pw"), QStringLiteral("pw"));
    EXPECT_NE(r.exitCode, 0);
    // The message names the file with its full path, which shows that it was looked for in the
    // folder given by --home.
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("Файл ") + folder + QStringLiteral("zelmar.bin не найден!")))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(demo));
}

} // namespace
