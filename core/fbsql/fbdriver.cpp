// The project's Qt SQL driver for Firebird over the Firebird client library.
#include "fbdriver.h"

#include "fbconnection.h"
#include "fbresult.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Codes of a lost or shut-down connection.
constexpr qint64 LostConnectionCodes[] = {
    335544721, // isc_network_error: Unable to complete network request to host
    335544726, // isc_net_read_err
    335544727, // isc_net_write_err
    335544741, // isc_lost_db_connection
    335544856, // isc_att_shutdown
    335544528, // isc_shutdown
    335545106, // isc_att_shut_killed
    335545107, // isc_att_shut_idle
    335545108, // isc_att_shut_db_down
    335545109, // isc_att_shut_engine
};

// The catalogue stores the scale as a negative number of decimals, so code 8 means int for an
// INTEGER (scale 0) but double for a NUMERIC(9,2) (scale -2). A code not listed gives an invalid
// QMetaType, which record() passes on into the field unchanged.
QMetaType catalogueType(int fieldType, int subType, int scale)
{
    switch (fieldType) {
    case 7: // SMALLINT
    case 8: // INTEGER
        return scale < 0 ? QMetaType::fromType<double>() : QMetaType::fromType<int>();
    case 16: // BIGINT, NUMERIC/DECIMAL of 64 bits
        return scale < 0 ? QMetaType::fromType<double>() : QMetaType::fromType<qlonglong>();
    case 10: // FLOAT
    case 27: // DOUBLE PRECISION
        return QMetaType::fromType<double>();
    case 12:
        return QMetaType::fromType<QDate>();
    case 13:
        return QMetaType::fromType<QTime>();
    case 35:
        return QMetaType::fromType<QDateTime>();
    case 14: // CHAR
    case 37: // VARCHAR
    case 40: // CSTRING
        return QMetaType::fromType<QString>();
    case 23:
        return QMetaType::fromType<bool>();
    case 261: // BLOB
        // Sub-type 1 is text. Every other sub-type is given as raw bytes, including a null one,
        // which the caller's toInt() turns into 0.
        return subType == 1 ? QMetaType::fromType<QString>() : QMetaType::fromType<QByteArray>();
    default:
        return QMetaType();
    }
}

} // namespace

// The connection object exists from here on but is unattached until open(). Closing and reopening
// reuse the same object, so results created earlier keep pointing at it.
FbDriver::FbDriver(QObject *parent)
    : QSqlDriver(parent)
    , m_conn(std::make_shared<FbConnection>())
{
    // Exact NUMERIC values unless the caller asks for a lower precision.
    setNumericalPrecisionPolicy(QSql::HighPrecision);
}

FbDriver::~FbDriver()
{
    // Results hold m_conn too, so dropping the driver's pointer need not destroy the connection.
    // Without this call the attachment could stay open until the last result is gone.
    m_conn->detach();
}

QString FbDriver::driverName()
{
    return QStringLiteral("ZFIREBIRD");
}

void FbDriver::registerDriver()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Qt takes ownership of the creator object, so it is not deleted here.
    QSqlDatabase::registerSqlDriver(driverName(), new QSqlDriverCreator<FbDriver>);
}

QSqlError FbDriver::createDatabase(const NewDatabase &database)
{
    // Leaves m_conn untouched: a database created here still has to be opened with open().
    return FbConnection::create(database.database, database.user, database.password,
        database.pageSize, database.defaultCharset, database.forcedWrites);
}

QSqlError FbDriver::setForcedWrites(
    const QString &database, const QString &user, const QString &password, bool on)
{
    return FbConnection::setForcedWrites(database, user, password, on);
}

QSqlError FbDriver::forcedWrites(
    const QString &database, const QString &user, const QString &password, bool *on)
{
    return FbConnection::forcedWrites(database, user, password, on);
}

// Reads the codes back out of the message text, so that text must end with them in exactly this
// form. A text ending in "(SQLCODE -902, GDS 335544721 335544726)" gives both codes in that order;
// a text without the suffix, or with no codes after GDS, gives an empty list.
QList<qint64> FbDriver::gdsCodes(const QSqlError &error)
{
    static const QRegularExpression codes(QStringLiteral("\\(SQLCODE -?\\d+, GDS ([\\d ]*)\\)$"));
    QList<qint64> result;
    const QRegularExpressionMatch m = codes.match(error.driverText());
    if (!m.hasMatch())
        return result;
    const QStringList items = m.captured(1).split(u' ', Qt::SkipEmptyParts);
    for (const QString &item : items)
        result.append(item.toLongLong());
    return result;
}

qint64 FbDriver::gdsCode(const QSqlError &error)
{
    const QList<qint64> codes = gdsCodes(error);
    // 0 stands for an error that carries no codes.
    return codes.isEmpty() ? 0 : codes.first();
}

bool FbDriver::isConnectionLost(const QSqlError &error)
{
    const QList<qint64> codes = gdsCodes(error);
    // Looks at all codes, not only the main one, because the loss of the connection may be
    // reported further down the vector.
    for (qint64 c : codes) {
        if (std::find(std::begin(LostConnectionCodes), std::end(LostConnectionCodes), c)
            != std::end(LostConnectionCodes))
            return true;
    }
    return false;
}

bool FbDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LowPrecisionNumbers:
    case FinishQuery:
        return true;
    // NamedPlaceholders ends up here, so Qt rewrites ":name" placeholders to "?" before a
    // statement reaches the result's prepare.
    default:
        return false;
    }
}

bool FbDriver::open(const QString &database, const QString &user, const QString &password,
    const QString &host, int port, const QString &options)
{
    // Closed before the options are even parsed, so a failed reopen leaves the driver closed and
    // not on its former attachment.
    if (isOpen())
        close();
    FbOptions parsed;
    QString message;
    if (!FbOptions::parse(options, &parsed, &message)) {
        setLastError(QSqlError(tr("Unable to open database"), message, QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    // Host "db1", port 3051 and database "/data/a.fdb" become "db1/3051:/data/a.fdb". A port of 0
    // or below is left out, and without a host the database name is used as it stands and the port
    // is ignored.
    QString name = database;
    if (!host.isEmpty())
        name = host % (port > 0 ? u'/' % QString::number(port) : QString()) % u':' % database;
    QSqlError error;
    if (!m_conn->attach(name, user, password, parsed, &error)) {
        setLastError(error);
        setOpenError(true);
        return false;
    }
    setLastError(QSqlError());
    setOpen(true);
    setOpenError(false);
    return true;
}

void FbDriver::close()
{
    m_conn->detach();
    setOpen(false);
    setOpenError(false);
}

QSqlResult *FbDriver::createResult() const
{
    // The result gets the shared connection besides the driver, so it can still ask whether the
    // attachment is open after the driver has gone.
    return new FbResult(this, m_conn);
}

bool FbDriver::beginTransaction()
{
    QSqlError error;
    // The error is passed by reference, so reported() sees what beginExplicit wrote whichever
    // argument is evaluated first.
    return reported(m_conn->beginExplicit(&error), error);
}

bool FbDriver::commitTransaction()
{
    QSqlError error;
    // After a failed commit the transaction is still active, and the caller has to commit again or
    // roll back.
    return reported(m_conn->endExplicit(true, &error), error);
}

bool FbDriver::rollbackTransaction()
{
    QSqlError error;
    return reported(m_conn->endExplicit(false, &error), error);
}

// Success leaves the previous last error in place; only a failure replaces it.
bool FbDriver::reported(bool ok, const QSqlError &error)
{
    if (!ok)
        setLastError(error);
    return ok;
}

bool FbDriver::inTransaction() const
{
    return m_conn->inTransaction();
}

// Gives the name as the system tables hold it, for comparing with their columns: customers becomes
// CUSTOMERS, while "My""Tab" in quotes becomes My"Tab.
QString FbDriver::catalogueName(const QString &identifier) const
{
    // A quoted name is stored as written, any other in upper case.
    if (isIdentifierEscaped(identifier, TableName))
        return stripDelimiters(identifier, TableName)
            .replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return identifier.toUpper();
}

QStringList FbDriver::tables(QSql::TableType type) const
{
    QStringList result;
    if (!isOpen())
        return result;
    // Each condition is a fixed text, so nothing from the caller enters the SQL. A null system
    // flag counts as 0, that is, as a user relation.
    QString where;
    switch (type) {
    case QSql::Tables:
        where = QStringLiteral("rdb$view_blr is null and coalesce(rdb$system_flag, 0) = 0");
        break;
    case QSql::Views:
        where = QStringLiteral("rdb$view_blr is not null and coalesce(rdb$system_flag, 0) = 0");
        break;
    case QSql::SystemTables:
        where = QStringLiteral("coalesce(rdb$system_flag, 0) <> 0");
        break;
    case QSql::AllTables:
        where = QStringLiteral("1 = 1");
        break;
    }
    // The query owns the result and deletes it. Forward-only must be set before exec() to have
    // effect.
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select trim(rdb$relation_name) from rdb$relations where ") % where
            % QStringLiteral(" order by rdb$relation_name")))
        return result;
    while (q.next())
        result.append(q.value(0).toString());
    return result;
}

// When prepare or exec fails, the query returned is inactive and its next() answers false, so the
// loops of the callers simply end with no rows.
QSqlQuery FbDriver::catalogueQuery(const QString &sql, const QString &name) const
{
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    if (q.prepare(sql)) {
        q.addBindValue(name);
        q.exec();
    }
    return q;
}

QSqlRecord FbDriver::record(const QString &table) const
{
    QSqlRecord rec;
    if (!isOpen())
        return rec;
    const QString name = catalogueName(table);
    // Type and size come from the column's domain in rdb$fields. A column is required when either
    // it or its domain is NOT NULL, hence the coalesce over both flags.
    QSqlQuery q = catalogueQuery(
        QStringLiteral(
            "select trim(rf.rdb$field_name), f.rdb$field_type, f.rdb$field_sub_type,"
            " f.rdb$field_scale, f.rdb$field_precision, f.rdb$field_length, f.rdb$character_length,"
            " coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0)"
            " from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = "
            "rf.rdb$field_source"
            " where rf.rdb$relation_name = ? order by rf.rdb$field_position"),
        name);
    while (q.next()) {
        const int fieldType = q.value(1).toInt();
        const int subType = q.value(2).toInt();
        const int scale = q.value(3).toInt();
        QSqlField f(q.value(0).toString(), catalogueType(fieldType, subType, scale), name);
        // Texts are measured in characters, not bytes: a VARCHAR(20) in UTF8 takes 80 bytes but
        // gets length 20. Numbers with a precision get their digits, so NUMERIC(18,4) has length
        // 18 and precision 4; the rest get their size in bytes, such as 4 for INTEGER.
        if (fieldType == 14 || fieldType == 37 || fieldType == 40)
            f.setLength(q.value(6).toInt());
        else if (scale < 0 || q.value(4).toInt() > 0)
            f.setLength(q.value(4).toInt());
        else
            f.setLength(q.value(5).toInt());
        f.setPrecision(scale < 0 ? -scale : 0);
        f.setRequired(q.value(7).toInt() != 0);
        rec.append(f);
    }
    return rec;
}

QSqlIndex FbDriver::primaryIndex(const QString &table) const
{
    const QString name = catalogueName(table);
    QSqlIndex index(name);
    if (!isOpen())
        return index;
    QSqlQuery q = catalogueQuery(
        QStringLiteral("select trim(rc.rdb$index_name), trim(s.rdb$field_name)"
                       " from rdb$relation_constraints rc"
                       " join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name"
                       " where rc.rdb$relation_name = ? and rc.rdb$constraint_type = 'PRIMARY KEY'"
                       " order by s.rdb$field_position"),
        name);
    // Takes the caller's spelling, not name, because record() converts it itself. A quoted "Mixed"
    // already reduced to Mixed would be turned into MIXED there and find nothing.
    const QSqlRecord fields = record(table);
    while (q.next()) {
        index.setName(q.value(0).toString());
        const int i = fields.indexOf(q.value(1).toString());
        // A key column missing from the record still enters the index, without a type, so the key
        // keeps all its columns in order.
        index.append(
            i >= 0 ? fields.field(i) : QSqlField(q.value(1).toString(), QMetaType(), name));
    }
    return index;
}

// A name already in quotes is returned unchanged, so escaping twice does no harm. Otherwise my"tab
// becomes "my""tab", which catalogueName() turns back into my"tab. Quoting also makes the name
// case-sensitive to the server.
QString FbDriver::escapeIdentifier(const QString &identifier, IdentifierType type) const
{
    if (identifier.isEmpty() || isIdentifierEscaped(identifier, type))
        return identifier;
    QString escaped = identifier;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' % escaped % u'"';
}

QString FbDriver::formatValue(const QSqlField &field, bool trimStrings) const
{
    if (field.isNull())
        return QStringLiteral("NULL");
    const QVariant v = field.value();
    // The type of the value decides, not the type declared for the field. Bytes 0A FF become
    // X'0aff'; strings and numbers go to the base class, which doubles single quotes inside
    // strings.
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate:
        return u'\'' % v.toDate().toString(QStringLiteral("yyyy-MM-dd")) % u'\'';
    case QMetaType::QTime:
        return u'\'' % v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")) % u'\'';
    case QMetaType::QDateTime:
        return u'\'' % v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) % u'\'';
    case QMetaType::QByteArray:
        return QStringLiteral("X'") % QString::fromLatin1(v.toByteArray().toHex()) % u'\'';
    default:
        return QSqlDriver::formatValue(field, trimStrings);
    }
}

QVariant FbDriver::handle() const
{
    // A copy of the handle's number, 0 while nothing is attached. A value taken earlier does not
    // follow a later close() or open().
    return QVariant::fromValue(quint64(*m_conn->db()));
}
