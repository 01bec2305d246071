// Firebird databases for test suites: embedded or on a private test server.
#include "fbtestdb.h"

#include "zelmar_test.h"

#include <core/fbsql/fbdriver.h>
#include <core/fbsql/fbscript.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSqlError>

namespace zelmar::testing {

namespace {

// Part of the cache key: raised when the way a pristine database is made changes.
constexpr char CacheFormat[] = "fbtestdb-1";
// Long enough for another process to run all the scripts while this one waits for its lock.
constexpr int CacheLockTimeoutMs = 15 * 60 * 1000;
// Counted from the last use, since each hit renews the file's time.
constexpr int CacheKeepDays = 3;

// Connection names are shared by the whole process, and QSqlDatabase replaces a connection when
// its name is added again; the counter therefore serves all FbTestDb objects.
int nextConnectionNumber()
{
    static int number = 0;
    return ++number;
}

} // namespace

struct FbTestDb::Private
{
    Options options;
    TempFolder folder;
    QString pristinePath;
    // Empty means valid; the methods report failures here and throw nothing.
    QString error;
    // Names, not QSqlDatabase objects: a copy held here would keep the connection in use when it
    // is removed.
    QStringList connections;
    int copies = 0;

    QString databaseName(const QString &path) const
    {
        return options.server ? options.server->databaseName(path) : path;
    }
};

FbTestDb::FbTestDb(const QStringList &scripts)
    : FbTestDb(Options {scripts})
{ }

// Leaves either a finished pristine database or a text in errorString(), so callers check
// isValid() before anything else.
FbTestDb::FbTestDb(const Options &options)
    : d(std::make_unique<Private>())
{
    FbDriver::registerDriver();
    d->options = options;
    if (options.server && !options.server->isRunning()) {
        d->error = QStringLiteral("the Firebird test server does not run");
        return;
    }
    d->pristinePath = QDir(d->folder.path()).filePath(QStringLiteral("pristine.fdb"));
    // Databases made through a server bypass the cache, whose key covers only the format,
    // character set, page size and scripts.
    const QString cache = options.server ? QString() : cacheFolder();
    if (cache.isEmpty())
        build();
    else
        takeFromCache(cache);
}

// Creates the pristine database and runs the scripts on it.
void FbTestDb::build()
{
    FbDriver::NewDatabase nd;
    nd.database = d->databaseName(d->pristinePath);
    nd.user = QStringLiteral("SYSDBA");
    nd.password = d->options.server ? d->options.server->password() : QString();
    nd.pageSize = d->options.pageSize;
    nd.defaultCharset = d->options.charset;
    // Trades safety after a crash for speed, which suits a database that can be built again.
    nd.forcedWrites = false;
    const QSqlError created = FbDriver::createDatabase(nd);
    if (created.isValid()) {
        d->error = created.text();
        return;
    }
    if (d->options.scripts.isEmpty())
        return;
    {
        // The inner block ends the life of db before closeConnections(), because removeDatabase()
        // expects no object to use the connection any more.
        QSqlDatabase db = connect(pristine());
        if (!db.isOpen()) {
            d->error = db.lastError().text();
        } else {
            for (const QString &script : std::as_const(d->options.scripts)) {
                QString statement;
                const QSqlError e = FbScript::run(db, script, &statement);
                if (e.isValid()) {
                    d->error = e.text() % QStringLiteral("\nin the statement:\n") % statement;
                    // The first failing statement ends the build; later scripts may depend on it.
                    break;
                }
            }
        }
    }
    // The file is copied next, so no connection may keep it open.
    closeConnections();
}

// The pristine database of the same scripts, character set and page size is built once and
// shared by every test program and case of the build (each takes a file copy); the lock makes
// parallel tests wait for the one that builds it.
void FbTestDb::takeFromCache(const QString &cache)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(CacheFormat));
    hash.addData(d->options.charset.toUtf8());
    hash.addData(QByteArray::number(d->options.pageSize));
    for (const QString &script : std::as_const(d->options.scripts)) {
        // The length keeps the borders between scripts in the key: "ab", "c" hashes as 2ab1c and
        // "a", "bc" as 1a2bc, where both would otherwise be abc.
        hash.addData(QByteArray::number(script.size()));
        hash.addData(script.toUtf8());
    }
    const QDir dir(cache);
    const QString key = QString::fromLatin1(hash.result().toHex());
    const QString cached = dir.filePath(key + QStringLiteral(".fdb"));
    // One lock for each key, so suites with different scripts do not wait for each other. It is
    // released on every return from here.
    QLockFile lock(dir.filePath(key + QStringLiteral(".lock")));
    lock.setStaleLockTime(0); // a lock is stale only when its process is gone
    if (!lock.tryLock(CacheLockTimeoutMs)) {
        d->error = QStringLiteral("the test database cache stays locked: ") + lock.fileName();
        return;
    }
    // Existence is enough proof of a complete file, since entries get this name only by the rename
    // below.
    if (QFile::exists(cached)) {
        if (!QFile::copy(cached, d->pristinePath)) {
            d->error = QStringLiteral("cannot copy the cached database ") + cached;
            return;
        }
        // QFile::copy() carries over the permissions of the cached file, which might be read-only.
        QFile::setPermissions(d->pristinePath, QFile::ReadOwner | QFile::WriteOwner);
        // A used entry stays; entries of scripts no longer built fall out after some days.
        QFile(cached).setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
        return;
    }
    build();
    // A failed build is not cached, so the next program tries again and sees the error itself.
    if (!d->error.isEmpty())
        return;
    // Written under a temporary name, so that a crash never leaves half a database in the cache.
    const QString temporary
        = cached + QStringLiteral(".tmp-") + QString::number(QCoreApplication::applicationPid());
    // QFile::copy() does not overwrite, so a leftover of an earlier process with the same number
    // has to go first.
    QFile::remove(temporary);
    if (!QFile::copy(d->pristinePath, temporary) || !QFile::rename(temporary, cached)) {
        QFile::remove(temporary);
        return; // the cache is only a speed-up: this suite has its database all the same
    }
    // Old entries are cleared only after a new one was added. Abandoned temporary files match the
    // second pattern and go as well; lock files stay.
    const QDateTime old = QDateTime::currentDateTime().addDays(-CacheKeepDays);
    const QFileInfoList entries
        = dir.entryInfoList({QStringLiteral("*.fdb"), QStringLiteral("*.fdb.tmp-*")}, QDir::Files);
    for (const QFileInfo &entry : entries) {
        if (entry.lastModified() < old)
            QFile::remove(entry.filePath());
    }
}

// ZELMAR_TEST_DB_CACHE comes first, then a folder in the build directory. An empty result, also
// for "off" or a folder that cannot be made, tells the constructor to build without a cache.
QString FbTestDb::cacheFolder()
{
    QString folder = qEnvironmentVariable("ZELMAR_TEST_DB_CACHE");
    if (folder.isEmpty()) {
        const QString build = qEnvironmentVariable("ZELMAR_BINARY_DIR");
        if (build.isEmpty())
            return QString();
        folder = QDir(build).filePath(QStringLiteral("testdb-cache"));
    }
    if (folder == u"off" || !QDir().mkpath(folder))
        return QString();
    return folder;
}

FbTestDb::~FbTestDb()
{
    // Done while d still exists, so the connections are closed before its folder object is
    // destroyed.
    closeConnections();
}

bool FbTestDb::isValid() const
{
    // Can turn false later too, as a failed freshCopy() also sets the error.
    return d->error.isEmpty();
}

QString FbTestDb::errorString() const
{
    return d->error;
}

QString FbTestDb::folder() const
{
    return d->folder.path();
}

// The name to connect with, not always a file path. Changes made through it show up in every later
// freshCopy().
QString FbTestDb::pristine() const
{
    return d->databaseName(d->pristinePath);
}

// Gives each test its own database, test-1.fdb, test-2.fdb and so on, as a name for connect();
// empty on failure. Nothing should be connected to the pristine database during the copy.
QString FbTestDb::freshCopy()
{
    const QString path
        = QDir(d->folder.path()).filePath(QStringLiteral("test-%1.fdb").arg(++d->copies));
    QFile::remove(path);
    if (!QFile::copy(d->pristinePath, path)) {
        d->error = QStringLiteral("cannot copy the pristine database to ") + path;
        return QString();
    }
    // The copy must be writable even when the engine left the pristine file read-only.
    QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return d->databaseName(path);
}

// Returns the connection even when opening failed, so callers check isOpen() and lastError(). The
// name is noted beforehand, so closeConnections() removes failed ones as well.
QSqlDatabase FbTestDb::connect(const QString &database, const QString &options)
{
    const QString name = QStringLiteral("fbtest-%1").arg(nextConnectionNumber());
    d->connections.append(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(FbDriver::driverName(), name);
    db.setDatabaseName(database);
    db.setUserName(QStringLiteral("SYSDBA"));
    if (d->options.server)
        db.setPassword(d->options.server->password());
    db.setConnectOptions(options);
    db.open();
    return db;
}

// Ends every connection handed out by connect(); callers must have let go of their QSqlDatabase
// objects and queries. Calling it again does nothing.
void FbTestDb::closeConnections()
{
    for (const QString &name : std::as_const(d->connections)) {
        {
            // false keeps database() from reopening a connection that is already closed.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    d->connections.clear();
}

// An unreadable file gives a null string and sets no error.
QString FbTestDb::readScript(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// ---------------------------------------------------------------------------------------------

struct FbTestServer::Private
{
    // Every script command gets this path; it tells the script which server is meant, and the
    // password file is read from it.
    TempFolder folder;
    bool running = false;
    int port = 0;
    QString password;
    QString error;

    QString script() const
    {
        return QDir(sourceDir()).filePath(QStringLiteral("scripts/fbserver"));
    }

    // Runs the script with the arguments; its exit code, -1 when it could not run.
    int run(const QStringList &arguments, QString *output)
    {
        QProcess p;
        p.setProgram(QStringLiteral("bash"));
        p.setArguments(QStringList {script()} + arguments);
        p.start();
        // Also false when bash could not be started, so that case ends with the same message.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            error = QStringLiteral("scripts/fbserver did not finish");
            return -1;
        }
        if (output)
            *output = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (p.exitStatus() != QProcess::NormalExit) {
            error = QStringLiteral("scripts/fbserver crashed: ") + err;
            return -1;
        }
        if (p.exitCode() != 0)
            error = err;
        return p.exitCode();
    }
};

FbTestServer::FbTestServer()
    : d(std::make_unique<Private>())
{ }

FbTestServer::~FbTestServer()
{
    // Does nothing after stop() or without a successful start().
    kill();
}

FbTestServer::Status FbTestServer::start()
{
    if (d->running)
        return Status::Running;
    QString output;
    const int code = d->run({QStringLiteral("start"), d->folder.path(),
                                QString::number(QCoreApplication::applicationPid())},
        &output);
    // Exit code 3 is kept apart from other failures, so a caller can tell a missing server from a
    // broken one.
    if (code == 3)
        return Status::NotInstalled;
    if (code != 0)
        return Status::Failed;
    const qsizetype colon = output.lastIndexOf(u':');
    bool ok = false;
    // An output ending in ":40123" gives port 40123. Without a colon or a number ok stays false
    // and the start counts as failed.
    d->port = colon > 0 ? output.mid(colon + 1).toInt(&ok) : 0;
    QFile pw(QDir(d->folder.path()).filePath(QStringLiteral("sysdba.password")));
    if (!ok || !pw.open(QIODevice::ReadOnly)) {
        d->error = QStringLiteral("unexpected output of scripts/fbserver: ") + output;
        // Called directly, because kill() returns at once while running is still false.
        d->run({QStringLiteral("kill"), d->folder.path()}, nullptr);
        return Status::Failed;
    }
    d->password = QString::fromUtf8(pw.readAll()).trimmed();
    d->running = true;
    return Status::Running;
}

void FbTestServer::stop()
{
    if (!d->running)
        return;
    d->run({QStringLiteral("stop"), d->folder.path()}, nullptr);
    // Cleared whatever the script answered, so neither kill() nor the destructor tries again.
    d->running = false;
}

void FbTestServer::kill()
{
    if (!d->running)
        return;
    d->run({QStringLiteral("kill"), d->folder.path()}, nullptr);
    d->running = false;
}

bool FbTestServer::isRunning() const
{
    return d->running;
}

QString FbTestServer::errorString() const
{
    return d->error;
}

QString FbTestServer::host() const
{
    return QStringLiteral("127.0.0.1");
}

int FbTestServer::port() const
{
    return d->port;
}

QString FbTestServer::user() const
{
    return QStringLiteral("SYSDBA");
}

QString FbTestServer::password() const
{
    return d->password;
}

QString FbTestServer::folder() const
{
    return d->folder.path();
}

QString FbTestServer::databaseName(const QString &path) const
{
    return host() % u'/' % QString::number(d->port) % u':' % path;
}

} // namespace zelmar::testing
