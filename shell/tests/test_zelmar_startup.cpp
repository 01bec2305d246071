// Start-up files and steps of the client: upgrade.ini and the module list with its progress.
#include <shell/zelmar_init.h>
#include <shell/zelmar_startup.h>

#include <core/base/fw_exceptions.h>
#include <forms/base/module_loader.h>

#include <QDateTime>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Rewritten ini files get a modification time of their own, so QSettings never reads a stale copy.
void writeStartupFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT_TRUE needs a void function and leaves only this helper; the calling test goes on,
    // already marked as failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    // The bytes must reach the disk before the time is set: a write left for the close would
    // replace the modification time with the current one.
    f.flush();
    // The stamp is static, so it steps on by one second per call across all tests. Two rewrites
    // within the same clock tick still get different times, and starting two hours back keeps the
    // first 7200 of them in the past.
    static QDateTime stamp = QDateTime::currentDateTimeUtc().addSecs(-7200);
    stamp = stamp.addSecs(1);
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
}

// One row of the table below: the ini text and the settings expected from it. The rows are filled
// by position, so a new field needs a value in each of them at the same place.
struct TUpgradeCase
{
    const char *name;
    const char *ini;
    TProxyAccess access;
    const char *server;
    int port;
    const char *bypass;
    const char *appUrl;
    bool appAuto;
    const char *repUrl;
    bool repAuto;
    const char *dbUrl;
};

} // namespace

TEST(UpgradeIni, MissingFileKeepsTheDesignedValuesAndDisablesEveryUpdate)
{
    QTemporaryDir dir;
    // UpgradeSettings() gives a reference to settings shared by the whole process. The planted
    // address shows that a missing file resets them instead of leaving the values of an earlier
    // read.
    UpgradeSettings().appUrl = QStringLiteral("http://left.over/");
    EXPECT_FALSE(ReadUpgradeIni(dir.filePath(QStringLiteral("upgrade.ini"))));
    const TUpgradeSettings &s = UpgradeSettings();
    EXPECT_EQ(s.appUrl, QStringLiteral("http://"));
    EXPECT_EQ(s.repUrl, QStringLiteral("http://"));
    EXPECT_TRUE(s.dbUrl.isEmpty());
    EXPECT_EQ(s.proxy.access, TProxyAccess::Designed);
    EXPECT_EQ(s.proxy.bypass, QStringLiteral("127.0.0.1;"));
    EXPECT_TRUE(s.proxy.server.isEmpty());
    EXPECT_FALSE(s.ProgramUpdateEnabled());
    EXPECT_FALSE(s.ReportUpdateEnabled());
    EXPECT_FALSE(s.DatabaseUpdateEnabled());
}

TEST(UpgradeIni, SectionsGiveTheProxyTheAddressesAndTheVersions)
{
    const TUpgradeCase cases[] = {
        {"empty file: direct, empty addresses", "", TProxyAccess::Direct, "", 0, "127.0.0.1;", "",
            false, "", false, ""},
        {"type in any case with a server", "[proxy]\ntype=PrOxY\nserver=10.0.0.5\nport=3128\n"
                                          "bypass=\"localhost,127.0.0.1\"\n",
            TProxyAccess::Proxy, "10.0.0.5", 3128, "localhost,127.0.0.1", "", false, "", false, ""},
        {"proxy without its keys", "[proxy]\ntype=proxy\n", TProxyAccess::Proxy, "127.0.0.1",
            8080, "127.0.0.1", "", false, "", false, ""},
        {"proxy with a port that is no number", "[proxy]\ntype=proxy\nport=abc\n",
            TProxyAccess::Proxy, "127.0.0.1", 8080, "127.0.0.1", "", false, "", false, ""},
        {"system configuration", "[proxy]\ntype=Preconfig\nserver=ignored\n",
            TProxyAccess::Preconfig, "", 0, "127.0.0.1;", "", false, "", false, ""},
        {"unknown type keeps the design", "[proxy]\ntype=socks\nserver=ignored\n",
            TProxyAccess::Designed, "", 0, "127.0.0.1;", "", false, "", false, ""},
        {"every address and check", "[app]\nurl=http://upd.local/app.inf\nautocheck=1\n"
                                    "[rep]\nurl=http://upd.local/rep.inf\nautocheck=true\n"
                                    "[db]\nurl=http://upd.local/db/\n",
            TProxyAccess::Direct, "", 0, "127.0.0.1;", "http://upd.local/app.inf", true,
            "http://upd.local/rep.inf", true, "http://upd.local/db/"},
        {"checks off", "[app]\nurl=http://\nautocheck=0\n[rep]\nautocheck=no\n",
            TProxyAccess::Direct, "", 0, "127.0.0.1;", "http://", false, "", false, ""},
    };
    QTemporaryDir dir;
    // The cases rewrite one and the same path, which is why the helper has to give each version
    // its own time.
    const QString path = dir.filePath(QStringLiteral("upgrade.ini"));
    for (const TUpgradeCase &c : cases) {
        SCOPED_TRACE(c.name);
        writeStartupFile(path, c.ini);
        // The result tells that the file was there, not that it held anything: the first case is
        // an empty file and still gives true.
        ASSERT_TRUE(ReadUpgradeIni(path));
        const TUpgradeSettings &s = UpgradeSettings();
        EXPECT_EQ(s.proxy.access, c.access);
        EXPECT_EQ(s.proxy.server, QString::fromUtf8(c.server));
        EXPECT_EQ(s.proxy.port, c.port);
        EXPECT_EQ(s.proxy.bypass, QString::fromUtf8(c.bypass));
        EXPECT_EQ(s.appUrl, QString::fromUtf8(c.appUrl));
        EXPECT_EQ(s.appAutoCheck, c.appAuto);
        EXPECT_EQ(s.repUrl, QString::fromUtf8(c.repUrl));
        EXPECT_EQ(s.repAutoCheck, c.repAuto);
        EXPECT_EQ(s.dbUrl, QString::fromUtf8(c.dbUrl));
        // A missing address is empty, not "http://": the command is enabled.
        EXPECT_EQ(s.ProgramUpdateEnabled(), QByteArray(c.appUrl) != "http://");
        EXPECT_EQ(s.DatabaseUpdateEnabled(), QByteArray(c.dbUrl) != "");
        // No case names a report version, so the default stays.
        EXPECT_EQ(s.repVersion, QStringLiteral("0"));
        EXPECT_EQ(s.appVersion, TZelmarInit::GetVersion() + TZelmarInit::GetBuild());
    }
}

TEST(LoginModules, ProgressReportsEachModuleLineAndALoadedModuleIsSkipped)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("login.ini"));
    QList<QPair<QString, int>> seen;
    int total = 0;
    // Count is the same total on each call, so keeping the last one is enough; it stays 0 when the
    // callback is never called.
    const auto progress = [&](const QString &line, int position, int count) {
        seen << qMakePair(line, position);
        total = count;
    };
    writeStartupFile(list, "; comments only\n;other.so\n");
    LoadModuleListFile(list, progress);
    EXPECT_TRUE(seen.isEmpty());

    const QString module = QStringLiteral(MODULE_OK_PATH);
    writeStartupFile(list, ("; the test module\n" + module + "\n\n" + module + "\n").toUtf8());
    LoadModuleListFile(list, progress);
    const QList<QPair<QString, int>> expected = {qMakePair(module, 2), qMakePair(module, 4)};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(total, 4);
    // The upper-case path must find the module too: the lookup ignores case.
    ASSERT_TRUE(FindLoadedModule(module.toUpper()));
    // The same list again: every module is there already, nothing fails.
    EXPECT_NO_THROW(LoadModuleListFile(list, progress));

    // The library stays loaded, so this is the same module and its counter.
    QLibrary lib(module);
    auto count = reinterpret_cast<int (*)()>(lib.resolve("InitializeCount"));
    ASSERT_TRUE(count);
    // Four lines have named the module by now, two in each pass, yet it was initialized once.
    // InitializeLoadedModules() then runs the initialization of a module already loaded, which
    // brings the counter to 2.
    EXPECT_EQ(count(), 1);
    InitializeLoadedModules();
    EXPECT_EQ(count(), 2);
}

TEST(LoginModules, ALineThatFailsStopsTheListWithItsText)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("login.ini"));
    const QString bad = QStringLiteral(MODULE_BAD_PATH);
    // The second path does not exist either. Were the loader to go on after the first failure,
    // that path would turn up in the list of seen lines.
    writeStartupFile(list, (bad + "\n" + dir.filePath(QStringLiteral("after.so")) + "\n").toUtf8());
    QStringList seen;
    try {
        LoadModuleListFile(list, [&](const QString &line, int, int) { seen << line; });
        FAIL() << "no error";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("Не могу загрузить ") + bad + QStringLiteral("\r\nInvalid package file '")
                + bad + QStringLiteral("'"));
    }
    // The failing line is reported before its load is tried, so it is in the list although the
    // load raised.
    EXPECT_EQ(seen, QStringList {bad});
}
