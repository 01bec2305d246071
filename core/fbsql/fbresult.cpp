// One statement of the Firebird driver: prepare, bind, execute and fetch.
#include "fbresult.h"

#include "fbconnection.h"
#include "fbdecimal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>
#include <QStringDecoder>
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QTimeZone>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using FbText::tr;

// Day 0 of Firebird dates, 17 November 1858, as a Julian day.
constexpr qint64 DateBase = 2400001;
// Firebird times count 1/10000 seconds.
constexpr int TimeUnitsPerMs = 10;

QDate toQDate(ISC_DATE d)
{
    return QDate::fromJulianDay(qint64(d) + DateBase);
}

ISC_DATE fromQDate(const QDate &d)
{
    return ISC_DATE(d.toJulianDay() - DateBase);
}

QTime toQTime(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(int(t / TimeUnitsPerMs));
}

// A timestamp as the plain calendar value it is stored as: in UTC, so that no time-zone rule
// is looked up for it and a local time that the clock skipped keeps its value.
QDateTime toQDateTime(const ISC_TIMESTAMP &ts)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime(toQDate(ts.timestamp_date), toQTime(ts.timestamp_time), QTimeZone::UTC);
#else
    return QDateTime(toQDate(ts.timestamp_date), toQTime(ts.timestamp_time), Qt::UTC);
#endif
}

ISC_TIME fromQTime(const QTime &t)
{
    return ISC_TIME(t.msecsSinceStartOfDay()) * TimeUnitsPerMs;
}

struct XsqldaDeleter
{
    void operator()(XSQLDA *p) const { ::free(p); }
};
using XsqldaPtr = std::unique_ptr<XSQLDA, XsqldaDeleter>;

XsqldaPtr newXsqlda(int count)
{
    const int n = qMax(count, 1);
    auto *p = static_cast<XSQLDA *>(::calloc(1, XSQLDA_LENGTH(n)));
    p->version = SQLDA_VERSION1;
    p->sqln = short(n);
    return XsqldaPtr(p);
}

qint64 powerOfTen(int n)
{
    qint64 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Well-formed UTF-8 of ASCII, two-byte and three-byte characters of the basic plane other than
// surrogates and noncharacters, decoded a unit per character into out (room for length units);
// -1 for anything else (four-byte and malformed sequences), which Qt's decoder reads instead,
// so that every text decodes as it does there.
qsizetype decodePlainUtf8(const char *p, int length, char16_t *out)
{
    const auto *s = reinterpret_cast<const uchar *>(p);
    const uchar *const end = s + length;
    char16_t *o = out;
    while (s < end) {
        const uchar b = *s;
        if (b < 0x80) {
            *o++ = b;
            ++s;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (end - s < 2 || (s[1] & 0xC0) != 0x80)
                return -1;
            *o++ = char16_t(((b & 0x1F) << 6) | (s[1] & 0x3F));
            s += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (end - s < 3 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80)
                return -1;
            const char16_t u = char16_t(((b & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
            if (u < 0x0800 || (u >= 0xD800 && u <= 0xDFFF) || (u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFFFE)
                return -1;
            *o++ = u;
            s += 3;
        } else {
            return -1;
        }
    }
    return o - out;
}

// True when no byte has its high bit set: UTF-8 text that reads as Latin-1, a unit per byte.
bool isAscii(const char *p, int length)
{
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < length; ++i) {
        if (uchar(p[i]) & 0x80)
            return false;
    }
    return true;
}

int codePoints(const QString &s)
{
    int n = 0;
    for (QChar c : s) {
        if (!c.isLowSurrogate())
            ++n;
    }
    return n;
}

// Qt's notion of a NULL parameter: an empty variant, or a null string, array, date or time.
// The value is looked at where it is held, without a copy.
bool isNullValue(const QVariant &v)
{
    if (v.isNull())
        return true;
    const void *d = v.constData();
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return static_cast<const QString *>(d)->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(d)->isNull();
    case QMetaType::QDate:
        return !static_cast<const QDate *>(d)->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(d)->isValid();
    case QMetaType::QDateTime:
        // A local time in a daylight-saving gap is an invalid QDateTime that still has its
        // date and time; only a missing date is NULL.
        return !static_cast<const QDateTime *>(d)->date().isValid();
    default:
        return false;
    }
}

// The value of a variant of an integer type; the common types are read where they are held.
qint64 integerValue(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
        return *static_cast<const int *>(v.constData());
    case QMetaType::UInt:
        return *static_cast<const uint *>(v.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(v.constData());
    default:
        return v.toLongLong();
    }
}

// Buffer bytes a value of the column type needs.
int bufferSize(int type, int length)
{
    switch (type) {
    case SQL_VARYING:
        return length + 2;
    case SQL_TEXT:
        return qMax(length, 1);
    case SQL_SHORT:
        return 2;
    case SQL_LONG:
    case SQL_FLOAT:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return 4;
    case SQL_BOOLEAN:
        return 1;
    default:
        return qMax(length, 8);
    }
}

int align8(int n)
{
    return (n + 7) & ~7;
}

} // namespace

struct FbResult::Private
{
    struct Column
    {
        int type = 0;
        int scale = 0;
        int subType = 0;
        int length = 0;
        bool nullable = true;
        QString name;
        QString table;
        // How its texts are read, looked up once per statement.
        int charset = 0;
        int bytesPerChar = 1;
        QStringDecoder *decoder = nullptr; // null: UTF-8
        const char16_t *byteTable = nullptr; // a single-byte set's units of its bytes, or null
    };
    struct Param
    {
        int type = 0;
        int scale = 0;
        int subType = 0;
        int length = 0;
    };

    FbResult *q = nullptr;
    std::shared_ptr<FbConnection> conn;
    isc_stmt_handle stmt = 0;
    isc_tr_handle ownTrans = 0; // transaction of an execution outside an explicit one
    isc_tr_handle activeTrans = 0; // transaction the open cursor runs in
    int statementType = 0;

    XsqldaPtr out;
    XsqldaPtr in;
    std::vector<Column> columns;
    std::vector<Param> params;
    std::vector<char> outBuffer;
    std::vector<short> outNull;
    // The buffers of the parameters, kept from one execution to the next so that binding the
    // same kinds of values again allocates nothing.
    std::vector<std::vector<char>> paramData;
    std::vector<short> paramNull;
    QByteArray textBytes; // a bound text in the connection character set

    bool cursorOpen = false;
    bool closedByTransaction = false;
    // The rows read, one column after another; a forward-only result keeps only the current
    // row, so that a fetch allocates nothing beyond the values themselves.
    std::vector<QVariant> cells;
    // Texts are decoded here first (see readRow).
    std::vector<QChar> textBuffer;
    QStringDecoder utf8 {QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    int rowCount = 0;
    int firstRow = 0; // index of the first row in cells
    int affected = -1;
    // The count of rows a statement in the explicit transaction changed is asked of the server
    // only when wanted (numRowsAffected) or before that transaction ends.
    bool affectedPending = false;
    isc_tr_handle affectedTrans = 0;

    bool failed(const QString &context, const FbStatus &st, QSqlError::ErrorType type)
    {
        if (!st.failed())
            return false;
        q->setLastError(conn->error(context, st, type));
        return true;
    }
    void fail(const QString &context, const QString &text, QSqlError::ErrorType type)
    {
        q->setLastError(QSqlError(context, text, type));
    }

    bool checkOpen(const QString &context)
    {
        if (conn && conn->isOpen())
            return true;
        fail(context, tr("The database is not open"), QSqlError::ConnectionError);
        return false;
    }

    void closeCursor()
    {
        if (cursorOpen) {
            FbStatus ignore;
            isc_dsql_free_statement(&ignore, &stmt, DSQL_close);
            cursorOpen = false;
        }
        activeTrans = 0;
    }

    // Ends the transaction of the last execution when it was the result's own.
    bool endOwnTransaction(bool commit)
    {
        if (!ownTrans)
            return true;
        QSqlError e;
        const bool ok = conn->endTransaction(&ownTrans, commit, &e);
        if (!ok && commit)
            q->setLastError(e);
        return ok;
    }

    // The cursor is done: at its end (ok) or after an error.
    void finishCursor(bool ok)
    {
        const bool own = activeTrans != 0 && activeTrans == ownTrans;
        closeCursor();
        if (own)
            endOwnTransaction(ok);
    }

    // Forgets the last execution; its cursor, when still open, is done with (and its own
    // transaction committed), so that the next execution runs in a transaction of its own.
    void clearStatementState()
    {
        finishCursor(true);
        cells.clear();
        rowCount = 0;
        firstRow = 0;
        affected = -1;
        affectedPending = false;
        closedByTransaction = false;
    }

    bool prepare(const QString &query, bool keepTransaction);
    bool describe(const QString &context);
    void setupOutput();
    int statementInfo(char item);
    int recordsAffected();
    bool startExecution(isc_tr_handle **trans);
    bool bind(isc_tr_handle *trans);
    bool fetchRow();
    bool readRow(QVariant *row);
    // The slot of the next row in cells.
    QVariant *newRow();
    int width() const { return int(columns.size()); }
    QVariant nullValue(const Column &c) const;
    QMetaType columnType(const Column &c, bool forRecord) const;
    QVariant number(qint64 value, const Column &c) const;
    bool readBlob(ISC_QUAD id, const Column &c, QVariant *value);
    bool writeBlob(const QByteArray &bytes, isc_tr_handle *trans, ISC_QUAD *id);
};

// ---------------------------------------------------------------------------------------------

FbResult::FbResult(const QSqlDriver *driver, std::shared_ptr<FbConnection> connection)
    : QSqlResult(driver)
    , m(std::make_unique<Private>())
{
    m->q = this;
    m->conn = std::move(connection);
    m->conn->addResult(this);
}

FbResult::~FbResult()
{
    releaseHandles();
    m->conn->removeResult(this);
}

QVariant FbResult::handle() const
{
    return QVariant::fromValue(quint64(m->stmt));
}

void FbResult::transactionEnding(isc_tr_handle transaction)
{
    if (m->affectedPending && m->affectedTrans == transaction) {
        m->affected = m->recordsAffected();
        m->affectedPending = false;
    }
    if (m->cursorOpen && m->activeTrans == transaction) {
        m->closeCursor();
        m->closedByTransaction = true;
    }
}

void FbResult::releaseHandles()
{
    if (m->conn->isOpen()) {
        m->finishCursor(true);
        m->endOwnTransaction(true);
        if (m->stmt) {
            FbStatus ignore;
            isc_dsql_free_statement(&ignore, &m->stmt, DSQL_drop);
        }
    }
    m->cursorOpen = false;
    m->activeTrans = 0;
    m->affectedPending = false;
    m->ownTrans = 0;
    m->stmt = 0;
    m->statementType = 0;
    setActive(false);
}

// ---------------------------------------------------------------------------------------------

bool FbResult::reset(const QString &query)
{
    // The transaction started for the prepare serves the execution right after it.
    if (!m->prepare(query, true))
        return false;
    return exec();
}

bool FbResult::prepare(const QString &query)
{
    // A prepared statement may wait long for its execution: no transaction stays open for it.
    return m->prepare(query, false);
}

bool FbResult::Private::prepare(const QString &query, bool keepTransaction)
{
    const QString context = tr("Unable to prepare statement");
    clearStatementState();
    endOwnTransaction(true);
    q->setActive(false);
    q->setAt(QSql::BeforeFirstRow);
    columns.clear();
    params.clear();
    statementType = 0;
    if (!checkOpen(context))
        return false;

    QByteArray sql;
    if (!conn->encode(query, &sql)) {
        fail(context,
            tr("The statement has characters that the connection character set "
               "%1 cannot hold")
                .arg(conn->options().charset),
            QSqlError::StatementError);
        return false;
    }
    FbStatus st;
    if (!stmt) {
        isc_dsql_allocate_statement(&st, conn->db(), &stmt);
        if (failed(context, st, QSqlError::StatementError)) {
            stmt = 0;
            return false;
        }
    }
    // A statement is prepared in a transaction; outside an explicit one the result's own
    // transaction is started here (kept for the execution that follows in reset()).
    isc_tr_handle *trans = conn->transaction();
    if (!conn->inTransaction()) {
        QSqlError e;
        if (!conn->startTransaction(&ownTrans, &e)) {
            q->setLastError(e);
            return false;
        }
        trans = &ownTrans;
    }
    out = newXsqlda(16);
    isc_dsql_prepare(
        &st, trans, &stmt, 0, sql.constData(), ushort(conn->options().dialect), out.get());
    if (failed(context, st, QSqlError::StatementError)) {
        endOwnTransaction(false);
        return false;
    }
    if (!describe(context)) {
        endOwnTransaction(false);
        return false;
    }
    statementType = statementInfo(isc_info_sql_stmt_type);
    if (!keepTransaction)
        return endOwnTransaction(true);
    return true;
}

bool FbResult::Private::describe(const QString &context)
{
    FbStatus st;
    if (out->sqld > out->sqln) {
        out = newXsqlda(out->sqld);
        isc_dsql_describe(&st, &stmt, 1, out.get());
        if (failed(context, st, QSqlError::StatementError))
            return false;
    }
    in = newXsqlda(16);
    isc_dsql_describe_bind(&st, &stmt, 1, in.get());
    if (failed(context, st, QSqlError::StatementError))
        return false;
    if (in->sqld > in->sqln) {
        in = newXsqlda(in->sqld);
        isc_dsql_describe_bind(&st, &stmt, 1, in.get());
        if (failed(context, st, QSqlError::StatementError))
            return false;
    }
    params.resize(size_t(in->sqld));
    for (int i = 0; i < in->sqld; ++i) {
        const XSQLVAR &v = in->sqlvar[i];
        params[size_t(i)] = Param {v.sqltype & ~1, v.sqlscale, v.sqlsubtype, v.sqllen};
    }
    setupOutput();
    return true;
}

void FbResult::Private::setupOutput()
{
    const int n = out->sqld;
    columns.resize(size_t(n));
    int total = 0;
    std::vector<int> offsets(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        XSQLVAR &v = out->sqlvar[i];
        Column &c = columns[size_t(i)];
        c.type = v.sqltype & ~1;
        c.nullable = (v.sqltype & 1) != 0;
        c.scale = v.sqlscale;
        c.subType = v.sqlsubtype;
        c.length = v.sqllen;
        c.name = QString::fromUtf8(v.aliasname, v.aliasname_length);
        c.table = QString::fromUtf8(v.relname, v.relname_length);
        if (c.type == SQL_TEXT || c.type == SQL_VARYING) {
            c.charset = c.subType & 0xff;
            c.bytesPerChar = conn->bytesPerCharacter(c.charset);
            c.decoder = conn->textDecoder(c.charset);
            c.byteTable = conn->byteTable(c.charset);
        }
        offsets[size_t(i)] = total;
        total += align8(bufferSize(c.type, v.sqllen));
    }
    outBuffer.assign(size_t(qMax(total, 8)), 0);
    outNull.assign(size_t(qMax(n, 1)), 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR &v = out->sqlvar[i];
        v.sqltype = short(columns[size_t(i)].type | 1);
        v.sqldata = outBuffer.data() + offsets[size_t(i)];
        v.sqlind = &outNull[size_t(i)];
    }
}

int FbResult::Private::statementInfo(char item)
{
    char buffer[32] = {};
    FbStatus st;
    isc_dsql_sql_info(&st, &stmt, 1, &item, short(sizeof buffer), buffer);
    if (st.failed() || buffer[0] != item)
        return 0;
    const short length = short(isc_vax_integer(buffer + 1, 2));
    return int(isc_vax_integer(buffer + 3, length));
}

int FbResult::Private::recordsAffected()
{
    char item = isc_info_sql_records;
    char buffer[64] = {};
    FbStatus st;
    isc_dsql_sql_info(&st, &stmt, 1, &item, short(sizeof buffer), buffer);
    if (st.failed() || buffer[0] != isc_info_sql_records)
        return -1;
    int count = 0;
    const char *p = buffer + 3;
    const char *end = buffer + sizeof buffer;
    while (p + 3 <= end && *p != isc_info_end) {
        const char kind = *p;
        const short length = short(isc_vax_integer(p + 1, 2));
        if (p + 3 + length > end)
            break;
        const int value = int(isc_vax_integer(p + 3, length));
        if (kind == isc_info_req_insert_count || kind == isc_info_req_update_count
            || kind == isc_info_req_delete_count)
            count += value;
        p += 3 + length;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------

bool FbResult::Private::startExecution(isc_tr_handle **trans)
{
    if (conn->inTransaction()) {
        // A transaction started for the prepare is not needed any more.
        if (!endOwnTransaction(true))
            return false;
        *trans = conn->transaction();
        return true;
    }
    if (!ownTrans) {
        QSqlError e;
        if (!conn->startTransaction(&ownTrans, &e)) {
            q->setLastError(e);
            return false;
        }
    }
    *trans = &ownTrans;
    return true;
}

bool FbResult::exec()
{
    // Translated only for an error.
    const auto context = [] { return tr("Unable to execute statement"); };
    m->clearStatementState();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    if (!m->conn || !m->conn->isOpen())
        return m->checkOpen(context());
    if (!m->stmt || !m->out) {
        m->fail(context(), tr("The statement is not prepared"), QSqlError::StatementError);
        return false;
    }

    // Transaction statements act on the driver's transaction so that it stays in step.
    if (m->statementType == isc_info_sql_stmt_commit
        || m->statementType == isc_info_sql_stmt_rollback) {
        m->endOwnTransaction(true);
        QSqlError e;
        bool ok = true;
        if (m->conn->inTransaction())
            ok = m->conn->endExplicit(m->statementType == isc_info_sql_stmt_commit, &e);
        if (!ok) {
            setLastError(e);
            return false;
        }
        setSelect(false);
        setActive(true);
        return true;
    }
    if (m->statementType == isc_info_sql_stmt_start_trans) {
        m->endOwnTransaction(false);
        m->fail(context(),
            tr("SET TRANSACTION is not supported: the transaction parameters are "
               "set by the connect options"),
            QSqlError::StatementError);
        return false;
    }

    isc_tr_handle *trans = nullptr;
    if (!m->startExecution(&trans))
        return false;
    const bool own = trans == &m->ownTrans;
    if (!m->bind(trans)) {
        if (own)
            m->endOwnTransaction(false);
        return false;
    }

    FbStatus st;
    const bool cursor = m->statementType == isc_info_sql_stmt_select
        || m->statementType == isc_info_sql_stmt_select_for_upd;
    const bool singleton = !cursor && m->out->sqld > 0;
    XSQLDA *input = m->in->sqld > 0 ? m->in.get() : nullptr;
    if (singleton)
        isc_dsql_execute2(&st, trans, &m->stmt, 1, input, m->out.get());
    else
        isc_dsql_execute(&st, trans, &m->stmt, 1, input);
    if (st.failed()) {
        m->failed(context(), st, QSqlError::StatementError);
        if (own)
            m->endOwnTransaction(false);
        return false;
    }

    if (cursor) {
        m->cursorOpen = true;
        m->activeTrans = *trans;
        // The first row is fetched at once, so that an error of the first fetch (a lock
        // conflict of "with lock", for one) fails the execution itself.
        if (!m->fetchRow() && lastError().isValid())
            return false;
    } else {
        if (singleton) {
            if (!m->readRow(m->newRow())) {
                if (own)
                    m->endOwnTransaction(false);
                return false;
            }
            ++m->rowCount;
        }
        if (own) {
            m->affected = m->recordsAffected();
        } else {
            m->affectedPending = true;
            m->affectedTrans = *trans;
        }
        if (own && !m->endOwnTransaction(true))
            return false;
    }
    setSelect(cursor || singleton);
    setActive(true);
    return true;
}

// ---------------------------------------------------------------------------------------------

bool FbResult::Private::bind(isc_tr_handle *trans)
{
    // Translated only for an error.
    const auto context = [] { return tr("Unable to bind value"); };
    const QVariantList values = q->boundValues();
    const int n = in->sqld;
    if (values.size() < n) {
        fail(context(),
            tr("The statement has %1 parameters, %2 values are bound").arg(n).arg(values.size()),
            QSqlError::StatementError);
        return false;
    }
    // Each buffer is refilled below to its new size; it keeps its memory for the next execution.
    if (paramData.size() < size_t(n))
        paramData.resize(size_t(n));
    paramNull.assign(size_t(qMax(n, 1)), 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR &v = in->sqlvar[i];
        const Param &p = params[size_t(i)];
        const QVariant &value = values[i];
        std::vector<char> &data = paramData[size_t(i)];
        v.sqlind = &paramNull[size_t(i)];
        v.sqlscale = 0;
        v.sqlsubtype = 0;

        auto put = [&](int type, const void *bytes, int size) {
            v.sqltype = short(type | 1);
            v.sqllen = short(size);
            // At least one byte, so that the buffer has an address.
            data.resize(size_t(qMax(size, 1)));
            if (size > 0)
                std::memcpy(data.data(), bytes, size_t(size));
            else
                data[0] = 0;
            v.sqldata = data.data();
        };
        auto putInt64 = [&](qint64 x) {
            // An integer that fits the parameter's own type goes as that type, so that the
            // server converts nothing.
            if (p.scale == 0 && p.type == SQL_LONG && x >= std::numeric_limits<ISC_LONG>::min()
                && x <= std::numeric_limits<ISC_LONG>::max()) {
                const ISC_LONG value32 = ISC_LONG(x);
                put(SQL_LONG, &value32, 4);
                return;
            }
            const ISC_INT64 value64 = x;
            put(SQL_INT64, &value64, 8);
        };
        auto putText = [&](QByteArrayView bytes, int charset) {
            if (bytes.size() > std::numeric_limits<short>::max()) {
                fail(context(), tr("Parameter %1 is longer than 32767 bytes").arg(i + 1),
                    QSqlError::StatementError);
                return false;
            }
            if ((p.type == SQL_VARYING || p.type == SQL_TEXT) && bytes.size() <= p.length) {
                // Text that fits goes in the parameter's own VARCHAR form: every execution
                // then sends the same message layout, which the server does not read anew.
                // The bytes past the text are zero, as in a new buffer.
                const short n = short(bytes.size());
                data.resize(size_t(p.length) + 2);
                std::memcpy(data.data(), &n, 2);
                std::memcpy(data.data() + 2, bytes.data(), size_t(n));
                std::memset(data.data() + 2 + n, 0, size_t(p.length - n));
                v.sqltype = short(SQL_VARYING | 1);
                v.sqllen = short(p.length);
                v.sqldata = data.data();
            } else {
                put(SQL_TEXT, bytes.data(), int(bytes.size()));
            }
            v.sqlsubtype = short(charset);
            return true;
        };
        auto encodeText = [&](const QString &text, QByteArray *bytes) {
            if (conn->encode(text, bytes))
                return true;
            fail(context(),
                tr("Parameter %1 has characters that the connection character set %2 "
                   "cannot hold")
                    .arg(i + 1)
                    .arg(conn->options().charset),
                QSqlError::StatementError);
            return false;
        };

        if (isNullValue(value)) {
            const int type = p.type == SQL_NULL ? SQL_TEXT : p.type;
            data.assign(size_t(align8(bufferSize(type, p.length))), 0);
            v.sqltype = short(type | 1);
            v.sqllen = short(p.length);
            v.sqlscale = short(p.scale);
            v.sqlsubtype = short(p.subType);
            v.sqldata = data.data();
            paramNull[size_t(i)] = -1;
            continue;
        }

        const int textCharset = (p.type == SQL_TEXT || p.type == SQL_VARYING)
            ? p.subType
            : conn->connectionCharsetId();
        if (p.type == SQL_BLOB) {
            QByteArray bytes;
            if (value.metaType().id() == QMetaType::QByteArray)
                bytes = value.toByteArray();
            else if (!encodeText(value.toString(), &bytes))
                return false;
            ISC_QUAD id = {};
            if (!writeBlob(bytes, trans, &id))
                return false;
            put(SQL_BLOB, &id, int(sizeof id));
            v.sqlsubtype = short(p.subType);
            continue;
        }

        const bool toBoolean = p.type == SQL_BOOLEAN;
        switch (value.metaType().id()) {
        case QMetaType::Bool:
            if (toBoolean || p.type == SQL_NULL) {
                const FB_BOOLEAN b = value.toBool() ? FB_TRUE : FB_FALSE;
                put(SQL_BOOLEAN, &b, 1);
            } else if (p.type == SQL_TEXT || p.type == SQL_VARYING) {
                if (!putText(value.toBool() ? "1" : "0", textCharset))
                    return false;
            } else {
                putInt64(value.toBool() ? 1 : 0);
            }
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULong:
            if (toBoolean) {
                const FB_BOOLEAN b = integerValue(value) != 0 ? FB_TRUE : FB_FALSE;
                put(SQL_BOOLEAN, &b, 1);
            } else {
                putInt64(integerValue(value));
            }
            break;
        case QMetaType::ULongLong:
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
                if (!putText(value.toString().toLatin1(), textCharset))
                    return false;
            } else {
                putInt64(value.toLongLong());
            }
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = value.toDouble();
            if (!std::isfinite(d)) {
                fail(context(), tr("Parameter %1 is not a finite number").arg(i + 1),
                    QSqlError::StatementError);
                return false;
            }
            qint64 scaled = 0;
            if (toBoolean) {
                const FB_BOOLEAN b = d != 0 ? FB_TRUE : FB_FALSE;
                put(SQL_BOOLEAN, &b, 1);
            } else if ((p.type == SQL_SHORT || p.type == SQL_LONG || p.type == SQL_INT64) && p.scale < 0
                       && FbDecimal::fromDouble(d, -p.scale, &scaled)) {
                // An exact numeric gets the scaled integer of the number's decimal form: the
                // server's conversion of a double is a unit of the last decimal off for large
                // values, and duplicate checks by value then miss the stored number.
                const ISC_INT64 value64 = scaled;
                put(SQL_INT64, &value64, 8);
                v.sqlscale = short(p.scale);
            } else {
                put(SQL_DOUBLE, &d, 8);
            }
            break;
        }
        case QMetaType::QDate: {
            const ISC_DATE d = fromQDate(value.toDate());
            put(SQL_TYPE_DATE, &d, 4);
            break;
        }
        case QMetaType::QTime: {
            const ISC_TIME t = fromQTime(value.toTime());
            put(SQL_TYPE_TIME, &t, 4);
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = fromQDate(dt.date());
            ts.timestamp_time = fromQTime(dt.time());
            put(SQL_TIMESTAMP, &ts, int(sizeof ts));
            break;
        }
        case QMetaType::QByteArray:
            if (!putText(value.toByteArray(), textCharset))
                return false;
            break;
        default: {
            // Text goes as it is; the server converts it to the parameter's type, exactly for
            // numbers ("12.3456" into NUMERIC(18,4)).
            if (value.metaType().id() != QMetaType::QString && !value.canConvert<QString>()) {
                fail(context(),
                    tr("Parameter %1 has a type that cannot be bound: %2")
                        .arg(i + 1)
                        .arg(QString::fromLatin1(value.typeName())),
                    QSqlError::StatementError);
                return false;
            }
            // A decimal text for a NUMERIC/DECIMAL goes as its scaled integer when it is one
            // exactly; anything else is left to the server's conversion, as text.
            const QString text = value.toString();
            qint64 scaled = 0;
            if (p.scale < 0 && (p.type == SQL_SHORT || p.type == SQL_LONG || p.type == SQL_INT64)
                && FbDecimal::toScaled(text, -p.scale, &scaled)) {
                put(SQL_INT64, &scaled, 8);
                v.sqlscale = short(p.scale);
                break;
            }
            // A text that cannot go (too long, or not in the set) leaves no memory behind.
            if (!encodeText(text, &textBytes) || !putText(textBytes, conn->connectionCharsetId())) {
                textBytes.clear();
                return false;
            }
            break;
        }
        }
    }
    return true;
}

bool FbResult::Private::writeBlob(const QByteArray &bytes, isc_tr_handle *trans, ISC_QUAD *id)
{
    const QString context = tr("Unable to write BLOB");
    FbStatus st;
    isc_blob_handle blob = 0;
    isc_create_blob2(&st, conn->db(), trans, &blob, id, 0, nullptr);
    if (failed(context, st, QSqlError::StatementError))
        return false;
    constexpr qsizetype Chunk = 32768;
    for (qsizetype pos = 0; pos < bytes.size(); pos += Chunk) {
        const qsizetype n = qMin(Chunk, bytes.size() - pos);
        isc_put_segment(&st, &blob, ushort(n), bytes.constData() + pos);
        if (failed(context, st, QSqlError::StatementError)) {
            FbStatus ignore;
            isc_cancel_blob(&ignore, &blob);
            return false;
        }
    }
    isc_close_blob(&st, &blob);
    return !failed(context, st, QSqlError::StatementError);
}

// ---------------------------------------------------------------------------------------------

bool FbResult::Private::fetchRow()
{
    if (!cursorOpen) {
        if (closedByTransaction && !q->lastError().isValid())
            fail(tr("Unable to fetch row"), tr("The cursor was closed when its transaction ended"),
                QSqlError::StatementError);
        return false;
    }
    FbStatus st;
    const ISC_STATUS r = isc_dsql_fetch(&st, &stmt, 1, out.get());
    if (r == 100) {
        finishCursor(true);
        return false;
    }
    if (st.failed()) {
        const QSqlError e = conn->error(tr("Unable to fetch row"), st, QSqlError::StatementError);
        finishCursor(false);
        q->setLastError(e);
        return false;
    }
    // The row behind is let go only now, so that after the last row it is still current.
    if (q->isForwardOnly() && rowCount > 0) {
        firstRow += rowCount;
        rowCount = 0;
    }
    if (!readRow(newRow())) {
        const QSqlError e = q->lastError();
        finishCursor(false);
        q->setLastError(e);
        return false;
    }
    ++rowCount;
    return true;
}

QVariant *FbResult::Private::newRow()
{
    const size_t at = size_t(rowCount) * size_t(width());
    if (cells.size() < at + size_t(width()))
        cells.resize(at + size_t(width()));
    return cells.data() + at;
}

bool FbResult::Private::readRow(QVariant *row)
{
    const int n = out->sqld;
    for (int i = 0; i < n; ++i) {
        const XSQLVAR &v = out->sqlvar[i];
        const Column &c = columns[size_t(i)];
        if (*v.sqlind == -1) {
            row[i] = nullValue(c);
            continue;
        }
        const char *p = v.sqldata;
        switch (c.type) {
        case SQL_TEXT:
        case SQL_VARYING: {
            int length = v.sqllen;
            if (c.type == SQL_VARYING) {
                length = *reinterpret_cast<const short *>(p);
                p += 2;
            }
            if (c.charset == FbConnection::CharsetOctets) {
                row[i] = QByteArray(p, length);
                break;
            }
            // Every string gets its own length: a value that stays in memory, as in a domain
            // object, keeps no reserve.
            QString s;
            if (length == 0) {
                s = QString::fromUtf8(p, 0);
            } else if (c.byteTable) {
                // A single-byte set: one unit per byte, from the set's table.
                s = QString(length, Qt::Uninitialized);
                char16_t *out = reinterpret_cast<char16_t *>(s.data());
                for (int k = 0; k < length; ++k)
                    out[k] = c.byteTable[uchar(p[k])];
            } else if (!c.decoder && isAscii(p, length)) {
                // UTF-8 of ASCII characters only: the same units as its bytes.
                s = QString::fromLatin1(p, length);
            } else {
                // Decoded into a buffer of the longest possible result (twice the bytes for a
                // Cyrillic text), then copied into a string of its own length. Plain UTF-8
                // (two- and three-byte characters of the basic plane) is decoded here, anything
                // else by Qt's decoder.
                QStringDecoder &decoder = c.decoder ? *c.decoder : utf8;
                const size_t room = size_t(decoder.requiredSpace(length));
                if (textBuffer.size() < room)
                    textBuffer.resize(room);
                const qsizetype plain = c.decoder
                    ? -1
                    : decodePlainUtf8(p, length, reinterpret_cast<char16_t *>(textBuffer.data()));
                if (plain >= 0) {
                    s = QString(textBuffer.data(), plain);
                } else {
                    QChar *end = decoder.appendToBuffer(textBuffer.data(), QByteArrayView(p, length));
                    s = QString(textBuffer.data(), end - textBuffer.data());
                }
            }
            if (c.type == SQL_TEXT) {
                // CHAR comes padded to its length in bytes; the declared length in characters
                // is kept, the surplus padding cut.
                int extra = codePoints(s) - v.sqllen / c.bytesPerChar;
                while (extra > 0 && s.endsWith(u' ')) {
                    s.chop(1);
                    --extra;
                }
            }
            row[i] = std::move(s);
            break;
        }
        case SQL_SHORT:
            row[i] = number(*reinterpret_cast<const ISC_SHORT *>(p), c);
            break;
        case SQL_LONG:
            row[i] = number(*reinterpret_cast<const ISC_LONG *>(p), c);
            break;
        case SQL_INT64:
            row[i] = number(*reinterpret_cast<const ISC_INT64 *>(p), c);
            break;
        case SQL_FLOAT:
            row[i] = double(*reinterpret_cast<const float *>(p));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            row[i] = *reinterpret_cast<const double *>(p);
            break;
        case SQL_TIMESTAMP:
            row[i] = toQDateTime(*reinterpret_cast<const ISC_TIMESTAMP *>(p));
            break;
        case SQL_TYPE_DATE:
            row[i] = toQDate(*reinterpret_cast<const ISC_DATE *>(p));
            break;
        case SQL_TYPE_TIME:
            row[i] = toQTime(*reinterpret_cast<const ISC_TIME *>(p));
            break;
        case SQL_BOOLEAN:
            row[i] = *reinterpret_cast<const FB_BOOLEAN *>(p) != FB_FALSE;
            break;
        case SQL_BLOB: {
            if (!readBlob(*reinterpret_cast<const ISC_QUAD *>(p), c, &row[i]))
                return false;
            break;
        }
        default:
            // ARRAY columns (and types newer than this client) are not read.
            row[i] = QVariant();
            break;
        }
    }
    return true;
}

QMetaType FbResult::Private::columnType(const Column &c, bool forRecord) const
{
    switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return (c.subType & 0xff) == FbConnection::CharsetOctets ? QMetaType::fromType<QByteArray>()
                                                                 : QMetaType::fromType<QString>();
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (c.scale == 0)
            return c.type == SQL_INT64 ? QMetaType::fromType<qlonglong>()
                                       : QMetaType::fromType<int>();
        if (forRecord)
            return QMetaType::fromType<double>();
        switch (q->numericalPrecisionPolicy()) {
        case QSql::LowPrecisionInt32:
            return QMetaType::fromType<int>();
        case QSql::LowPrecisionInt64:
            return QMetaType::fromType<qlonglong>();
        case QSql::LowPrecisionDouble:
            return QMetaType::fromType<double>();
        case QSql::HighPrecision:
            return QMetaType::fromType<QString>();
        }
        return QMetaType::fromType<QString>();
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType::fromType<double>();
    case SQL_TIMESTAMP:
        return QMetaType::fromType<QDateTime>();
    case SQL_TYPE_DATE:
        return QMetaType::fromType<QDate>();
    case SQL_TYPE_TIME:
        return QMetaType::fromType<QTime>();
    case SQL_BOOLEAN:
        return QMetaType::fromType<bool>();
    case SQL_BLOB:
        return c.subType == 1 ? QMetaType::fromType<QString>() : QMetaType::fromType<QByteArray>();
    default:
        return QMetaType();
    }
}

QVariant FbResult::Private::nullValue(const Column &c) const
{
    const QMetaType type = columnType(c, false);
    return type.isValid() ? QVariant(type) : QVariant();
}

QVariant FbResult::Private::number(qint64 value, const Column &c) const
{
    if (c.scale == 0) {
        if (c.type == SQL_INT64)
            return qlonglong(value);
        return int(value);
    }
    const int places = -c.scale;
    switch (q->numericalPrecisionPolicy()) {
    case QSql::LowPrecisionInt32:
        return int(value / powerOfTen(places));
    case QSql::LowPrecisionInt64:
        return qlonglong(value / powerOfTen(places));
    case QSql::LowPrecisionDouble:
        return double(value) / double(powerOfTen(places));
    case QSql::HighPrecision:
        break;
    }
    return FbDecimal::toText(value, places);
}

bool FbResult::Private::readBlob(ISC_QUAD id, const Column &c, QVariant *value)
{
    const QString context = tr("Unable to read BLOB");
    FbStatus st;
    isc_blob_handle blob = 0;
    isc_tr_handle trans = activeTrans ? activeTrans : (ownTrans ? ownTrans : *conn->transaction());
    isc_open_blob2(&st, conn->db(), &trans, &blob, &id, 0, nullptr);
    if (failed(context, st, QSqlError::StatementError))
        return false;
    QByteArray bytes;
    char buffer[32768];
    for (;;) {
        ushort got = 0;
        const ISC_STATUS r = isc_get_segment(&st, &blob, &got, ushort(sizeof buffer), buffer);
        if (r == 0 || r == isc_segment) {
            bytes.append(buffer, got);
            continue;
        }
        if (r == isc_segstr_eof)
            break;
        failed(context, st, QSqlError::StatementError);
        FbStatus ignore;
        isc_close_blob(&ignore, &blob);
        return false;
    }
    isc_close_blob(&st, &blob);
    if (c.subType == 1) {
        // A text BLOB's character set is in the scale of its descriptor.
        *value = conn->decode(bytes.constData(), int(bytes.size()), c.scale & 0xff);
    } else {
        *value = bytes;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

bool FbResult::fetch(int index)
{
    if (!isActive() || !isSelect() || index < 0 || index < m->firstRow)
        return false;
    if (isForwardOnly() && index < at())
        return false;
    while (index >= m->firstRow + m->rowCount) {
        if (!m->fetchRow())
            return false;
    }
    setAt(index);
    return true;
}

bool FbResult::fetchFirst()
{
    return fetch(0);
}

bool FbResult::fetchLast()
{
    if (!isActive() || !isSelect())
        return false;
    while (m->fetchRow()) {
    }
    if (lastError().isValid() || m->rowCount == 0)
        return false;
    const int last = m->firstRow + m->rowCount - 1;
    if (isForwardOnly() && last < at())
        return false;
    setAt(last);
    return true;
}

QVariant FbResult::data(int field)
{
    const int row = at() - m->firstRow;
    if (row < 0 || row >= m->rowCount || field < 0 || field >= m->width())
        return QVariant();
    return m->cells[size_t(row) * size_t(m->width()) + size_t(field)];
}

bool FbResult::isNull(int field)
{
    const int row = at() - m->firstRow;
    if (row < 0 || row >= m->rowCount || field < 0 || field >= m->width())
        return true;
    return m->cells[size_t(row) * size_t(m->width()) + size_t(field)].isNull();
}

int FbResult::size()
{
    return -1;
}

int FbResult::numRowsAffected()
{
    if (m->affectedPending) {
        m->affected = m->stmt && m->conn->isOpen() ? m->recordsAffected() : -1;
        m->affectedPending = false;
    }
    return m->affected;
}

QSqlRecord FbResult::record() const
{
    QSqlRecord rec;
    for (const Private::Column &c : m->columns) {
        QSqlField f(c.name, m->columnType(c, true), c.table);
        int length = c.length;
        if (c.type == SQL_TEXT || c.type == SQL_VARYING)
            length = c.length / m->conn->bytesPerCharacter(c.subType & 0xff);
        f.setLength(length);
        f.setPrecision(c.scale < 0 ? -c.scale : 0);
        f.setRequired(!c.nullable);
        rec.append(f);
    }
    return rec;
}

void FbResult::detachFromResultSet()
{
    m->finishCursor(true);
}
