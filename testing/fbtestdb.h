// Firebird databases for test suites: embedded or on a private test server.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

namespace zelmar::testing {

class FbTestServer;

// A Firebird 3 database for one test suite. It is created empty in a temporary folder (in the
// embedded engine, or on an FbTestServer) with forced writes off, the DDL scripts run on it in
// order (in the form of FbScript: ";" ends a statement, "SET TERM" changes the terminator), and
// the file is kept as the pristine copy. An embedded pristine database is built once per build
// for each set of scripts and kept in the cache folder (ZELMAR_TEST_DB_CACHE, else
// testdb-cache/ in the build folder; "off" turns the cache off). Every test takes a fresh copy of it with freshCopy(), which is a file copy
// and takes milliseconds. The folder and every connection opened through connect() go when the
// object goes.
class FbTestDb
{
public:
    struct Options
    {
        QStringList scripts; // DDL script texts
        QString charset = QStringLiteral("WIN1251"); // default character set of the database
        int pageSize = 4096;
        const FbTestServer *server = nullptr; // on this server instead of embedded
    };

    explicit FbTestDb(const QStringList &scripts = {});
    explicit FbTestDb(const Options &options);
    ~FbTestDb();
    FbTestDb(const FbTestDb &) = delete;
    FbTestDb &operator=(const FbTestDb &) = delete;

    bool isValid() const;
    QString errorString() const;
    QString folder() const;

    // The database name of the pristine database (a path, or "127.0.0.1/port:path").
    QString pristine() const;
    // A new copy of the pristine database, named in the same way.
    QString freshCopy();

    // A new connection (driver ZFIREBIRD, a name of its own) to a database, opened as SYSDBA
    // with the given connect options; check isOpen() and lastError().
    QSqlDatabase connect(const QString &database, const QString &options = {});
    // Closes and removes every connection made by connect(). Call it when the QSqlDatabase and
    // QSqlQuery objects of the test are gone (the destructor does it too).
    void closeConnections();

    // Reads a script file (UTF-8); an empty text when it cannot be read.
    static QString readScript(const QString &path);

    // The folder of the shared pristine databases; empty when there is none.
    static QString cacheFolder();

private:
    void build();
    void takeFromCache(const QString &cache);

    struct Private;
    std::unique_ptr<Private> d;
};

// A private Firebird server on 127.0.0.1, on a free port, with its own configuration, lock
// files and security database in a temporary folder (scripts/fbserver). It is stopped when the
// object goes, and also when the test program ends without stopping it.
class FbTestServer
{
public:
    enum class Status { Running, NotInstalled, Failed };

    FbTestServer();
    ~FbTestServer();
    FbTestServer(const FbTestServer &) = delete;
    FbTestServer &operator=(const FbTestServer &) = delete;

    // Starts the server and waits until it accepts connections.
    Status start();
    // Shuts the server down in order, or kills it at once (a lost server).
    void stop();
    void kill();

    bool isRunning() const;
    QString errorString() const;
    QString host() const;
    int port() const;
    QString user() const;
    QString password() const;
    // The folder of the server's files; databases may be placed in it.
    QString folder() const;
    // The name that opens the database file at path through this server.
    QString databaseName(const QString &path) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zelmar::testing
