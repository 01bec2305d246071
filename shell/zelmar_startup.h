// The files beside the client read at start-up: settings.bin (news pages, fiscal-registrar
// server), mssql.bin (the optional MS SQL connection) and upgrade.ini (the update addresses and
// their proxy), and the program-wide values they fill.
#pragma once

#include <QList>
#include <QString>

#include <functional>

// One news page of settings.bin.
struct TNewsUrl
{
    QString url;
    QString caption;
    bool autoLogin = false;
};

// The fiscal-registrar server of settings.bin.
struct TFiscalServerAddress
{
    QString host;
    int port = 0;
    QString server;
};

// The optional MS SQL connection of mssql.bin.
struct TMsSqlLinkSettings
{
    QString caption;
    QString user;
    QString password;
    QString database;
};

QList<TNewsUrl> &NewsUrlList();
TFiscalServerAddress &FiscalServerAddress();
TMsSqlLinkSettings &MsSqlLinkSettings();

// Whether a news address answers (5 seconds); replaceable for tests and for a later checker.
std::function<bool(const QString &url)> &NewsUrlCheck();

// Reads "settings.xml" of settings.bin: the fiscal-registrar server always, the news pages
// with withNews (reading stops when the first one does not answer). A missing file fails
// with "Файл настройки settings.bin не найден!\r\nТребуется повторная переустановка приложения!";
// answers whether the text parsed.
bool ReadSettingsBin(const QString &path, bool withNews);
// The built-in news page, shown when settings.bin names no news page or its text does not
// parse: written to zelmar_main.html in the folder, given to show (the news browser opens the
// file) and deleted again.
QString BuiltInNewsPage();
void ShowBuiltInNewsPage(const QString &folder, const std::function<void(const QString &file)> &show);
// Reads "mssql.xml" of mssql.bin into MsSqlLinkSettings; false when the file is missing or the
// text does not parse.
bool ReadMsSqlBin(const QString &path);

// How the program and report updaters and the database-update HTTP client reach the net.
enum class TProxyAccess {
    Designed, // proxy access with the designed bypass and no server (no or unknown [proxy] type)
    Direct,
    Proxy, // through server:port, except the bypass list
    Preconfig, // the system's configuration
};

struct TProxySettings
{
    TProxyAccess access = TProxyAccess::Designed;
    QString server;
    int port = 0;
    QString bypass = QStringLiteral("127.0.0.1;");
};

// The update addresses of upgrade.ini and the versions the updaters compare with.
struct TUpgradeSettings
{
    // Both updaters use it; the HTTP client of the database-update check copies it.
    TProxySettings proxy;
    QString appUrl = QStringLiteral("http://");
    bool appAutoCheck = false;
    QString appVersion;
    QString repUrl = QStringLiteral("http://");
    bool repAutoCheck = false;
    QString repVersion;
    // Base address of the database-update descriptors; empty: the check has no address.
    QString dbUrl;

    // Whether the update commands "Программы", "Отчетов" and "Базы" are enabled.
    bool ProgramUpdateEnabled() const { return appUrl != QLatin1String("http://"); }
    bool ReportUpdateEnabled() const { return repUrl != QLatin1String("http://"); }
    bool DatabaseUpdateEnabled() const { return !dbUrl.isEmpty(); }
};

TUpgradeSettings &UpgradeSettings();
// Reads upgrade.ini into UpgradeSettings(): [proxy] type ("direct", "proxy", "preconfig", in any
// letter case), server (127.0.0.1), port (8080), bypass (127.0.0.1); [app] and [rep] url and
// autocheck, [db] url. The program updater's version becomes the version followed by the build,
// the report updater's "0". A missing file puts the designed values back; answers whether it
// was there.
bool ReadUpgradeIni(const QString &path);
