// The project's Qt SQL driver for Firebird over the Firebird client library.
#pragma once

#include <QList>
#include <QSqlDriver>
#include <QSqlError>

#include <memory>

class FbConnection;
class QSqlQuery;

// Qt SQL driver for Firebird 3, registered as "ZFIREBIRD" by FbDriver::registerDriver().
//
// Database name: a file path opens it in the embedded engine; "host:path" and
// "host/port:path" open it on a Firebird server (QSqlDatabase::setHostName and setPort give
// the same). User and password are the QSqlDatabase ones.
//
// Connect options (QSqlDatabase::setConnectOptions, "KEY=VALUE;KEY=VALUE", keys in any case,
// a blank in a key counts as "_"):
//   ISOLATION=READ_COMMITTED (default) | SNAPSHOT | SNAPSHOT_TABLE_STABILITY
//   REC_VERSION=1 (default) | 0          read committed with or without record versions
//   WAIT=0 (default, no wait) | 1        whether a lock conflict waits for the other transaction
//   LOCK_TIMEOUT=seconds                 with WAIT=1: how long to wait (0 = as long as it takes)
//   READ_ONLY=0 (default) | 1
//   CHARSET=UTF8 (default) | WIN1251 | … the connection character set ("LOCAL CHARSET" too)
//   ROLE=name, SQL_DIALECT=3 (default) | 1, CONNECT_TIMEOUT=seconds
// An unknown option or a bad value fails open() with a clear error.
//
// Transactions: beginTransaction/commitTransaction/rollbackTransaction run one explicit
// transaction with those parameters; after a failed commit it stays active to be rolled back.
// Without it every statement runs in a transaction of its own, committed after the statement (a
// SELECT: when its last row has been fetched or the query is finished). A COMMIT or ROLLBACK
// statement ends the explicit transaction; SET TRANSACTION is refused.
//
// Values read: SMALLINT/INTEGER as int, BIGINT as qlonglong; NUMERIC/DECIMAL with a scale as a
// QString with exactly that many decimals ("12.3400"), so a NUMERIC(18,4) comes exactly (see
// FbDecimal::toScaled for the raw value times 10000): the driver's precision policy is
// QSql::HighPrecision; with QSql::LowPrecisionDouble/Int64/Int32 set on the database or query
// they come as double/qlonglong/int instead. FLOAT and DOUBLE PRECISION as double, CHAR/VARCHAR
// as QString (CHAR keeps its padding to the declared length), OCTETS text and binary BLOBs as
// QByteArray, text BLOBs as QString, DATE/TIME as QDate/QTime, TIMESTAMP as QDateTime holding the
// stored date and time as a plain calendar value in UTC (no time-zone rule is applied, so a
// local time that the clock skipped in a daylight-saving gap keeps its value), BOOLEAN as bool, NULL as a null QVariant of the column's type. ARRAY columns read as
// an empty QVariant.
//
// Values bound (":NAME" and "?" placeholders): a null QVariant, null string or invalid date
// is NULL; integers go as 64-bit integers, doubles as doubles, dates and times as such; a
// QString goes as text and the server converts it to the parameter's type, exactly for
// NUMERIC ("12.3456", or FbDecimal::toText of a raw value; such a text goes as its scaled
// integer when it has no more decimals than the column); a QDateTime goes as its date() and
// time(), whatever its time spec; QByteArray goes as bytes; both fill
// BLOB parameters. A text that the connection character set cannot hold is refused, never
// written with substitutes. Statements with ":" of their own (procedure blocks) are run with
// QSqlQuery::exec(text), which leaves them to the server.
//
// Errors: QSqlError::nativeErrorCode() is Firebird's SQLCODE ("-913"); databaseText() is the
// server's message, one line per part; driverText() says what failed and ends with the codes,
// "Unable to fetch row (SQLCODE -913, GDS 335544336 335545096 335544878)"; gdsCodes() reads
// them back. A row that another transaction holds gives SQLCODE -913 with GDS 335544336
// (deadlock) followed by the kind of conflict. An error while fetching is never dropped: the
// first row is fetched by exec(), so a lock conflict of "SELECT … WITH LOCK" fails exec(); a
// later one fails next() with lastError() set. A lost server connection gives SQLCODE -902
// with "Error reading data from the connection." or "Error writing data to the connection."
// on an open connection and "Unable to complete network request to host" on connecting;
// isConnectionLost() tells all of them.
class FbDriver : public QSqlDriver
{
    Q_OBJECT
public:
    explicit FbDriver(QObject *parent = nullptr);
    ~FbDriver() override;

    // The name under which the driver is registered.
    static QString driverName();
    // Registers the driver with QSqlDatabase; calling it again does nothing.
    static void registerDriver();

    // A new, empty database.
    struct NewDatabase
    {
        QString database; // a file path, or "host:path" / "host/port:path" on a server
        QString user = QStringLiteral("SYSDBA");
        QString password;
        int pageSize = 8192;
        QString defaultCharset = QStringLiteral("WIN1251");
        // Off for throw-away databases (tests), and while a new database is filled before it is
        // put in use (setForcedWrites): every page write then skips the disk flush.
        bool forcedWrites = true;
    };
    // Creates the database; an invalid QSqlError on success.
    static QSqlError createDatabase(const NewDatabase &database);
    // Switches forced writes of an existing database (the owner or SYSDBA), or reads them; an
    // invalid QSqlError on success. A database made without them for speed gets them before use.
    static QSqlError setForcedWrites(
        const QString &database, const QString &user, const QString &password, bool on);
    static QSqlError forcedWrites(
        const QString &database, const QString &user, const QString &password, bool *on);

    // The GDS codes of an error of this driver, main code first; empty for other errors.
    static QList<qint64> gdsCodes(const QSqlError &error);
    // The main GDS code of an error, 0 when it has none.
    static qint64 gdsCode(const QSqlError &error);
    // Whether the error says the connection to the server is lost or was shut down.
    static bool isConnectionLost(const QSqlError &error);

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString &database, const QString &user, const QString &password,
        const QString &host, int port, const QString &options) override;
    void close() override;
    QSqlResult *createResult() const override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    // Whether the explicit transaction is active.
    bool inTransaction() const;

    QStringList tables(QSql::TableType type) const override;
    QSqlIndex primaryIndex(const QString &table) const override;
    QSqlRecord record(const QString &table) const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;
    QString formatValue(const QSqlField &field, bool trimStrings = false) const override;
    QVariant handle() const override;

private:
    QString catalogueName(const QString &identifier) const;
    // A forward-only query of the catalogue run with the name bound (inactive on failure).
    QSqlQuery catalogueQuery(const QString &sql, const QString &name) const;
    // Sets the error as the driver's last one when the step failed; returns ok.
    bool reported(bool ok, const QSqlError &error);

    std::shared_ptr<FbConnection> m_conn;
};
