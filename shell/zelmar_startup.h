// The files beside the client read at start-up: settings.bin (news pages, fiscal-registrar
// server) and mssql.bin (the optional MS SQL connection), and the program-wide values they fill.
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
// Reads "mssql.xml" of mssql.bin into MsSqlLinkSettings; false when the file is missing or the
// text does not parse.
bool ReadMsSqlBin(const QString &path);
