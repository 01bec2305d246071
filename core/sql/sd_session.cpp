// The session over Qt SQL.
#include "sd_session.h"

#include <core/model/fw.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include "sd_query.h"
#include <core/fbsql/fbdriver.h>
#include "sql_object.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QUuid>
#include <cmath>

namespace {
// A failed transaction or connection call as the error of the statement layer.
[[noreturn]] void throwDbError(const QSqlError &e)
{
    // A native code that is not a number becomes 0 in the exception.
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    // The server's own text is preferred, with Qt's text as the fallback. The gds code and the
    // lost-connection mark travel along because isLockConflict and ExecSQL decide by them.
    throw EDatabaseError(e.databaseText().isEmpty() ? e.text() : e.databaseText(), ok ? code : 0,
                         FbDriver::gdsCode(e), FbDriver::isConnectionLost(e));
}
// A row held by another transaction: Firebird's deadlock or update conflict (SQLCODE -913),
// or its lock conflict of a transaction that does not wait.
bool isLockConflict(const EDatabaseError &e)
{
    constexpr qint64 GdsDeadlock = 335544336;
    constexpr qint64 GdsLockConflict = 335544345;
    return e.nativeCode() == -913 || e.gdsCode() == GdsDeadlock || e.gdsCode() == GdsLockConflict;
}
} // namespace

// The prepared statements of the sequences and the ranges of the id sequences this session
// took for itself.
struct TSDSession::SequenceState
{
    explicit SequenceState(const QString &connection)
        : lock(connection)
        , update(connection)
        , insert(connection)
    {
    }
    TSDQuery lock;
    TSDQuery update;
    TSDQuery insert;

    // Values after `last` up to `end` (both as the sequence counts) are this session's.
    struct Range
    {
        // The last value handed out; the next draw gives last plus its step if that does not pass
        // end.
        TObjectID last;
        TObjectID end;
        // How much the last trip to the database added to the sequence; a quick following draw
        // doubles it.
        qint64 amount = 0;
        // Started when the range was taken, to tell whether the next trip comes within
        // kQuickDrawMs.
        QElapsedTimer taken;
        // False in a fresh hash entry, which sends the first draw of a sequence to the database.
        bool valid = false;
    };
    // Keyed by the upper-cased sequence name, the same form the statements bind.
    QHash<QString, Range> ranges;

    // Called before a rollback on the second connection, so that no result of these statements is
    // still open when their transaction ends.
    void closeAll()
    {
        lock.Close();
        update.Close();
        insert.Close();
    }
};

namespace {
// Sets a query's text only when it differs, so that its prepared form is kept.
void useSQL(TSDQuery &query, const QString &sql)
{
    if (query.SQL() != sql)
        query.SetSQL(sql);
}

// A range is at most this many steps: 128 blocks of ten ids and their block step.
constexpr qint64 kMaxRangeSteps = 128 * (fwids::IdBlockFactor + 1);
// Draws that come within this time of the last range double the next one.
constexpr qint64 kQuickDrawMs = 1000;
} // namespace

// Cuts the first statement off a script and returns the rest, so callers loop until the rest is
// blank. The cut is purely textual, at the first semicolon or at a line that is just "/". From "a;
// b" the statement is "a" and the rest is " b"; the last statement needs no terminator.
QString SplitSQLScript(const QString &script, QString &statement)
{
    QStringList lines = script.split(QLatin1Char('\n'));
    for (QString &l : lines) {
        // Without this a "/" line of a text with Windows line ends would read "/\r" and not be
        // recognised as a terminator.
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    QStringList parts;
    while (!lines.isEmpty()) {
        const QString line = lines.takeFirst();
        const int semicolon = line.indexOf(QLatin1Char(';'));
        if (semicolon >= 0) {
            const QString before = line.left(semicolon);
            const QString after = line.mid(semicolon + 1);
            if (!before.trimmed().isEmpty())
                parts << before;
            // What follows the semicolon goes back as a line of its own, so the next call starts
            // with it.
            if (!after.isEmpty())
                lines.prepend(after);
            break;
        }
        // The slash line is consumed here and appears neither in the statement nor in the rest.
        if (line == QLatin1String("/"))
            break;
        if (!line.trimmed().isEmpty())
            parts << line;
    }
    statement = parts.join(QLatin1Char('\n'));
    return lines.join(QLatin1Char('\n'));
}

QVariant SQLBindID(TObjectID id)
{
    // A raw value divisible by 10000 goes as an integer, the others as text: raw 50000 is bound as
    // a number, raw 50001 through IDToStr.
    if (id.raw % 10000 == 0)
        return QVariant(qlonglong(id.toInt()));
    return QVariant(IDToStr(id));
}

QVariant SQLBindDateTime(TDateTime value)
{
    // The null carries the QDateTime type, so the driver still learns what kind of parameter it
    // is.
    return value.isNull() ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(value.toDateTime());
}

// Decides in a fixed order: first the framework's own types by the value's metatype, then typed
// NULLs by the declared type, then date and decimal conversions. A value that meets none of these
// is passed on unchanged.
QVariant SQLBindValue(const QVariant &value, TFieldType type, int numericScale)
{
    // These types keep their own null state, which QVariant::isNull does not look into, so they
    // are unpacked before the general null test.
    const QMetaType t = value.metaType();
    if (t == QMetaType::fromType<TObjectID>())
        return SQLBindID(*static_cast<const TObjectID *>(value.constData()));
    if (t == QMetaType::fromType<TDateTime>())
        return SQLBindDateTime(*static_cast<const TDateTime *>(value.constData()));
    if (t == QMetaType::fromType<TDate>()) {
        const TDate d = value.value<TDate>();
        return d.isNull() ? QVariant(QMetaType::fromType<QDate>()) : QVariant(d.toDate());
    }
    if (t == QMetaType::fromType<TTime>()) {
        const TTime d = value.value<TTime>();
        return d.isNull() ? QVariant(QMetaType::fromType<QTime>()) : QVariant(d.toTime());
    }
    // The NULL takes its type from the parameter's declaration, as the empty value itself says
    // nothing about it.
    if (value.isNull() || !value.isValid()) {
        switch (type) {
        case TFieldType::Integer:
            return QVariant(QMetaType::fromType<int>());
        case TFieldType::Float:
            return QVariant(QMetaType::fromType<double>());
        case TFieldType::DateTime:
            return QVariant(QMetaType::fromType<QDateTime>());
        case TFieldType::Date:
            return QVariant(QMetaType::fromType<QDate>());
        case TFieldType::Time:
            return QVariant(QMetaType::fromType<QTime>());
        case TFieldType::Graphic:
        case TFieldType::Blob:
            return QVariant(QMetaType::fromType<QByteArray>());
        default:
            return QVariant(QMetaType::fromType<QString>());
        }
    }
    // A date/time parameter holding 0 is sent as NULL.
    if ((type == TFieldType::DateTime || type == TFieldType::Date || type == TFieldType::Time)) {
        if (t.id() == QMetaType::Double && value.toDouble() == 0)
            return QVariant(QMetaType::fromType<QDateTime>());
        // Just doubles are converted in this branch; a QDateTime or a text given for a date
        // parameter goes on to the end of the method.
        if (t.id() == QMetaType::Double)
            return QVariant(TDateTime(value.toDouble()).toDateTime());
    }
    // Sent as decimal text, so the server gets the rounded digits and not a binary approximation:
    // 2.5 with scale 2 becomes "2.50". Infinite and NaN values skip this and are passed on as
    // doubles.
    if (type == TFieldType::Float && numericScale > 0 && (t.id() == QMetaType::Double || t.id() == QMetaType::Float)) {
        const double v = value.toDouble();
        if (std::isfinite(v))
            return QVariant(QString::number(fwRoundTo(numericScale, v), 'f', numericScale));
    }
    return value;
}

TSDSession::TSDSession(TFWObject *owner)
    : TSQLSession(owner)
{
    // Qt's connection names are shared by the whole process, so the GUID keeps two sessions from
    // using each other's connections.
    const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_mainName = QStringLiteral("main-") + guid;
    m_secondName = QStringLiteral("second-") + guid;
    // The row lock works on the main connection because it must belong to the caller's
    // transaction. The sequence, structure and catalogue queries use the second one, whose short
    // transactions are committed apart from the caller's work.
    m_lockQuery = new TSDQuery(m_mainName);
    m_sequences = std::make_unique<SequenceState>(m_secondName);
    m_ddlQuery = new TSDQuery(m_secondName);
    m_columnsQuery = new TSDQuery(m_secondName);
    m_foreignKeysQuery = new TSDQuery(m_secondName);
}

TSDSession::~TSDSession()
{
    // Named with its class because a virtual call in a destructor would not reach a derived class
    // anyway.
    if (Connected())
        TSDSession::Disconnect();
    // The queries go before removeDatabase: Qt requires that no query is left on a connection when
    // it is removed.
    delete m_lockQuery;
    m_sequences.reset();
    delete m_ddlQuery;
    delete m_columnsQuery;
    delete m_foreignKeysQuery;
    for (const QString &name : {m_mainName, m_secondName}) {
        if (QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
    }
}

QString TSDSession::DriverName() const
{
    return QStringLiteral("ZFIREBIRD");
}

// Looks a value up in the "NAME=value" lines; the first match wins and an absent name gives an
// empty string. The split is at the first equals sign, so "USER NAME=a=b" gives "a=b". The name is
// trimmed, the value is not.
QString TSDSession::ConnectParam(const QString &name) const
{
    for (const QString &line : ConnectParams) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

QString TSDSession::DriverConnectOptions(bool) const
{
    return QString();
}

void TSDSession::openConnection(const QString &name, bool second)
{
    const QString driver = DriverName();
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw EFWError(QStringLiteral("Не найден драйвер базы данных ") + driver + QStringLiteral(" для ")
                       + QString::fromLatin1(metaObject()->className()));
    // A connection registered earlier is used again with new parameters; the false keeps Qt from
    // opening it before they are set.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(driver, name);
    // The connection takes the login frame's parameters before it connects.
    db.setDatabaseName(ConnectParam(QStringLiteral("REMOTE DATABASE")));
    db.setUserName(ConnectParam(QStringLiteral("USER NAME")));
    db.setPassword(ConnectParam(QStringLiteral("PASSWORD")));
    db.setConnectOptions(DriverConnectOptions(second));
    // Statements prepared on the former connection are of no use on the new one, so the queries
    // are told to prepare again.
    TSDQuery::ConnectionReopened(name);
    if (!db.open())
        throwDbError(db.lastError());
}

// Opens just the main connection; the second one waits until ensureSecondTransaction first needs
// it. The connected flag is set last, so a failed login or an exception from AfterConnectMain does
// not mark the session as connected.
void TSDSession::Connect()
{
    if (Connected())
        Disconnect();
    openConnection(m_mainName, false);
    AfterConnectMain();
    setConnectedFlag(true);
}

void TSDSession::Disconnect()
{
    TSQLSession::Disconnect();
    // Results are closed before their connections, which the loop below rolls back and closes.
    for (TSDQuery *q : {m_lockQuery, m_ddlQuery, m_columnsQuery, m_foreignKeysQuery})
        q->Close();
    m_sequences->closeAll();
    // Another database may come with the next connection: its sequences are read anew.
    m_sequences->ranges.clear();
    for (const QString &name : {m_mainName, m_secondName}) {
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen()) {
                // Work not committed by the caller is not kept.
                if ((name == m_mainName && m_mainInTransaction) || (name == m_secondName && m_secondInTransaction))
                    db.rollback();
                db.close();
            }
        }
    }
    // Cleared for both connections, so that the next BeforeExecute and ensureSecondTransaction
    // begin new transactions.
    m_mainInTransaction = false;
    m_secondInTransaction = false;
}

// Begins the main transaction on first need. Further calls inside the same transaction do nothing
// beyond the base class's part, so callers need not ask first.
void TSDSession::BeforeExecute()
{
    TSQLSession::BeforeExecute();
    if (m_mainInTransaction)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_mainName, false);
    if (!db.transaction())
        throwDbError(db.lastError());
    m_mainInTransaction = true;
}

void TSDSession::Commit()
{
    // Makes sure there is a transaction to end: without it, a Commit after no work would call the
    // driver's commit with none begun, and a refusal would be raised as an error.
    BeforeExecute();
    TSQLSession::Commit();
    QSqlDatabase db = QSqlDatabase::database(m_mainName, false);
    m_lockQuery->Close();
    // A commit the server refuses leaves the transaction open: it stays marked until the
    // caller's Rollback ends it.
    if (!db.commit())
        throwDbError(db.lastError());
    m_mainInTransaction = false;
}

void TSDSession::Rollback()
{
    TSQLSession::Rollback();
    // Without a transaction just the base class's part runs, so Rollback may be called after a
    // Commit or twice in a row.
    if (!m_mainInTransaction)
        return;
    m_lockQuery->Close();
    QSqlDatabase::database(m_mainName, false).rollback();
    m_mainInTransaction = false;
}

bool TSDSession::SecondConnectionOpen() const
{
    // The name is tested first because the connection is not registered until its first opening.
    return QSqlDatabase::contains(m_secondName) && QSqlDatabase::database(m_secondName, false).isOpen();
}

void TSDSession::OpenSecondConnection()
{
    if (SecondConnectionOpen())
        return;
    try {
        openConnection(m_secondName, true);
    } catch (const EDatabaseError &e) {
        // Shown at the first id draw or structure change rather than at login: the text says
        // which connection failed, so that it is not taken for an error of the statement.
        throw EDatabaseError(QStringLiteral("Не удалось открыть второе соединение с базой данных: ") + e.message(),
                             e.nativeCode(), e.gdsCode(), e.connectionLost());
    }
}

// Every use of the second connection for sequences or structure starts here and ends in
// commitSecond or rollbackSecond. Because this transaction is separate, a drawn number stays drawn
// when the caller's work is rolled back, and the sequence row is not held until the caller
// commits.
void TSDSession::ensureSecondTransaction()
{
    OpenSecondConnection();
    if (m_secondInTransaction)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_secondName, false);
    if (!db.transaction())
        throwDbError(db.lastError());
    m_secondInTransaction = true;
}

void TSDSession::commitSecond()
{
    QSqlDatabase db = QSqlDatabase::database(m_secondName, false);
    // Refused: still open, for rollbackSecond to end (and so to release a locked row).
    if (!db.commit())
        throwDbError(db.lastError());
    m_secondInTransaction = false;
}

void TSDSession::rollbackSecond()
{
    // Does nothing when no transaction was begun, so a catch block can call it even if opening the
    // connection was what failed.
    if (!m_secondInTransaction)
        return;
    QSqlDatabase::database(m_secondName, false).rollback();
    m_secondInTransaction = false;
}

QString TSDSession::SequenceLockSQL() const
{
    // lockSequence binds NAME in upper case and reads the value from the first column, so a
    // replacement text must keep both.
    return QStringLiteral("select fvalue from sequences where Upper(name)=:NAME for update");
}

QString TSDSession::SequenceUpdateSQL() const
{
    // updateSequence binds both NAME and FVALUE by name; a replacement text has to use the same
    // two.
    return QStringLiteral("update sequences set fvalue=:FVALUE where Upper(name)=:NAME");
}

namespace {
// Sequence names are matched upper-cased on both sides and always bound, so any name a
// numerator can have (blanks, Cyrillic letters) counts in its one row.
QString checkedSequenceName(const QString &name)
{
    return name.toUpper();
}

// The stored value of a sequence as an id; a value that is not a number, or one that an id
// cannot hold, is refused rather than read as 0 (which would start the sequence again).
TObjectID storedSequenceValue(const QString &name, const QVariant &value)
{
    if (value.isNull())
        throw EFWError(QStringLiteral("Последовательность ") + name + QStringLiteral(" не имеет значения"));
    // Text is tested before the conversion: "12" passes and "12abc" is refused. Numeric types go
    // straight on.
    const int type = value.metaType().id();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        bool ok = false;
        value.toString().toDouble(&ok);
        if (!ok)
            throw EFWError(QStringLiteral("Последовательность ") + name + QStringLiteral(" хранит недопустимое значение ")
                           + value.toString());
    }
    return VariantToObjectID(value);
}
} // namespace

// Reads the row through the lock statement and tells whether it exists; it needs the transaction
// of ensureSecondTransaction. With a null pointer the value is neither read nor checked. The query
// is closed before the return, while a lock taken lasts until that transaction ends.
bool TSDSession::lockSequence(const QString &upperName, TObjectID *stored)
{
    TSDQuery &q = m_sequences->lock;
    useSQL(q, SequenceLockSQL());
    q.SetParamValue(QStringLiteral("NAME"), upperName);
    try {
        q.Open();
    } catch (const EDatabaseError &e) {
        // Another user's transaction holds the row past the wait: the system's lock text,
        // not the server's report of the conflict.
        if (isLockConflict(e))
            throw EFWError(LockTexts().Locked);
        throw;
    }
    const bool found = !q.Eof();
    if (found && stored)
        *stored = storedSequenceValue(upperName, q.FieldValue(0));
    q.Close();
    return found;
}

void TSDSession::updateSequence(const QString &upperName, TObjectID value)
{
    TSDQuery &q = m_sequences->update;
    useSQL(q, SequenceUpdateSQL());
    q.SetParamValue(QStringLiteral("NAME"), upperName);
    // The value is a TObjectID, so SQLBindValue sends it through SQLBindID and the Float type
    // given here has no effect.
    q.SetParamValue(QStringLiteral("FVALUE"), SQLBindValue(QVariant::fromValue(value), TFieldType::Float));
    q.ExecSQL();
}

// Adds the amount to the stored value in a transaction of its own and returns the new value:
// stored 40 with amount 10 writes and returns 50. For a missing row it makes one and sets found to
// false, which DrawObjectID needs to know.
TObjectID TSDSession::advanceSequence(const QString &upperName, qint64 amount, bool *found)
{
    const TObjectID step = TObjectID::fromInt(amount);
    // Two clients may both find the row missing; the second one's insert fails on the unique
    // name, and its second attempt finds the row the first one made.
    for (int attempt = 0;; ++attempt) {
        // Tells the handler below whether the failure came from making the row, the one case worth
        // a second attempt.
        bool inserting = false;
        try {
            ensureSecondTransaction();
            TObjectID stored;
            *found = lockSequence(upperName, &stored);
            TObjectID next = step;
            if (*found) {
                next = stored + step;
                updateSequence(upperName, next);
            } else {
                // A new sequence stores 1 and gives the step.
                inserting = true;
                // For a step of 1 this gives 1 and leaves 1 stored, so the next draw gives 2.
                TSDQuery &q = m_sequences->insert;
                useSQL(q, fwids::UseSeparateId() != 0
                              ? QStringLiteral("insert into sequences (name, fvalue) values(:NAME, 1)")
                              : QStringLiteral("insert into sequences (id, name, fvalue) values(-1, :NAME, 1)"));
                q.SetParamValue(QStringLiteral("NAME"), upperName);
                q.ExecSQL();
            }
            // The commit comes before the value is handed out, so a number the server refused to
            // store is not used.
            commitSecond();
            return next;
        } catch (const EDatabaseError &) {
            m_sequences->closeAll();
            rollbackSecond();
            // A failed lock or update, or a second failed insert, goes to the caller; one failed
            // insert goes round again in a new transaction.
            if (!inserting || attempt > 0)
                throw;
        } catch (...) {
            // Reached by the lock text and by a damaged stored value, which are not database
            // errors. They are not retried, but the transaction must end all the same.
            m_sequences->closeAll();
            rollbackSecond();
            throw;
        }
    }
}

// Draws straight from the database each time and leaves the ranges of DrawObjectID alone. An empty
// name gives 1 without touching the database.
TObjectID TSDSession::GetGeneratorValue(const QString &name, int step)
{
    if (name.isEmpty())
        return TObjectID::fromInt(1);
    bool found = false;
    return advanceSequence(checkedSequenceName(name), step, &found);
}

// Hands out ids from a range held in memory and goes to the database when the range is used up.
// With 100 stored and step 10, the first draw stores 110 and returns 110. A second one within a
// second asks for 20, stores 130 and returns 120; the third returns 130 without a database call.
TObjectID TSDSession::DrawObjectID(const QString &name, int step)
{
    if (name.isEmpty())
        return GetGeneratorValue(name, step);
    const QString upper = checkedSequenceName(name);
    // A reference into the hash, which stays good because advanceSequence does not touch the
    // ranges. An unknown name gets a new entry that is not valid yet.
    SequenceState::Range &r = m_sequences->ranges[upper];
    const TObjectID delta = TObjectID::fromInt(step);
    // The whole step must fit; a remainder smaller than the step is not handed out here.
    if (r.valid && r.last + delta <= r.end) {
        r.last = r.last + delta;
        return r.last;
    }
    const bool quick = r.valid && r.taken.isValid() && r.taken.elapsed() < kQuickDrawMs;
    qint64 amount = step;
    // Doubled but held between one step and the cap. The inner qMax keeps the upper bound from
    // falling below the lower one when a single step is larger than the cap.
    if (quick)
        amount = qBound<qint64>(step, r.amount * 2, qMax<qint64>(step, kMaxRangeSteps * qMax(fwids::IdStep(), 1)));
    bool found = false;
    const TObjectID after = advanceSequence(upper, amount, &found);
    if (!found) {
        // The row was made just now with the value 1: this draw has the step, and the next
        // one reads the row again.
        r = SequenceState::Range();
        return delta;
    }
    // The stored value before this draw, which shows whether another client drew in between. With
    // last 108, end 110 and step 5, an unbroken new range continues at 113; after a foreign draw
    // the remainder of the old range is dropped.
    const TObjectID before = after - TObjectID::fromInt(amount);
    // Nobody drew since the last range: the new one continues it.
    if (!(r.valid && before == r.end))
        r.last = before;
    r.end = after;
    r.amount = amount;
    r.valid = true;
    r.taken.start();
    r.last = r.last + delta;
    return r.last;
}

// Takes a drawn number back if nobody has drawn since: with 57 drawn at step 1, a stored 57 is set
// to 56, while a stored 58 is left alone and the number stays a gap.
void TSDSession::ReturnGeneratorValue(const QString &name, int step, TObjectID drawn)
{
    if (name.isEmpty())
        return;
    const QString upper = checkedSequenceName(name);
    // The held range must go, since it could lie above the lowered value and hand out numbers that
    // the database will give again.
    m_sequences->ranges.remove(upper);
    try {
        ensureSecondTransaction();
        TObjectID stored;
        // The row is locked before the comparison, so that no other draw comes between the test
        // and the update.
        if (lockSequence(upper, &stored) && stored == drawn)
            updateSequence(upper, drawn - TObjectID::fromInt(step));
        commitSecond();
    } catch (...) {
        m_sequences->closeAll();
        rollbackSecond();
        throw;
    }
}

void TSDSession::SetGeneratorValue(const QString &name, TObjectID value)
{
    const QString upper = checkedSequenceName(name);
    // A sequence set anew: a range taken before is not this session's any more.
    m_sequences->ranges.remove(upper);
    try {
        // The lock statement still runs first, so a row held by another transaction ends in the
        // system's lock text and not in the server's report.
        ensureSecondTransaction();
        // The value stored before is not read: setting it is how a damaged one is mended.
        lockSequence(upper, nullptr);
        updateSequence(upper, value);
        commitSecond();
    } catch (...) {
        m_sequences->closeAll();
        rollbackSecond();
        throw;
    }
}

// The caller owns the query and has to delete it before the session, whose destructor removes the
// connection it works on.
TSDQuery *TSDSession::NewQuery()
{
    return new TSDQuery(m_mainName);
}

// Locks the object's row and reports how it stands: 0 locked and not newer than the object, 1 the
// attempt failed, 2 there is no such row, 3 the row was changed after the object's change time.
// Errors become a result here and do not reach the caller.
int TSDSession::LockRow(const QString &table, const QString &idColumn, TPDObject *object)
{
    int result = 0;
    try {
        // The lock lives in the main transaction, so it is held until the caller's Commit or
        // Rollback.
        BeforeExecute();
        m_lockQuery->SetSQL(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + idColumn
                            + QLatin1Char('=') + IDToStr(object->GetID()) + LockClause());
        m_lockQuery->Open();
        if (m_lockQuery->Eof()) {
            result = 2;
        } else {
            // A table without this column gives -1; the change check is then skipped and the
            // result stays 0.
            const int index = m_lockQuery->FieldIndex(QStringLiteral("changetime"));
            if (index >= 0) {
                const QVariant v = m_lockQuery->FieldValue(index);
                const TDateTime stored = v.isNull() ? TDateTime() : TDateTime::fromDateTime(v.toDateTime());
                // Compared to the millisecond: the stored stamp and the object's come from
                // one clock but travel as different types.
                if (std::llround(stored.value * 86400000.0) > std::llround(object->ChangeTime().value * 86400000.0))
                    result = 3;
            }
        }
    } catch (const EFWError &) {
        // Stands for every EFWError raised above, a transaction that could not begin as well as a
        // row held by someone else.
        result = 1;
    }
    // Closes just the result; the row stays locked, as the lock belongs to the transaction.
    m_lockQuery->Close();
    return result;
}

// Fills the placeholders of the dataset's current text, so SetSQL must come first. It works in two
// steps: a plan says where each placeholder takes its value from, then the values are fetched anew
// on every run.
void TSDSession::bindParams(TSDQuery *dataset, const TSQLParams *params, TPDObject *object) const
{
    // ID, OWNER and CHANGETIME come from the object when there is one; every other name from
    // the parameter of that name (letters compared without regard to case), NULL text when
    // none. The names are matched once per text and parameter collection.
    TSDQuery::BindPlan &plan = dataset->Plan();
    const quint64 stamp = params ? params->Stamp() : 0;
    // The plan holds pointers into the parameter collection, so it is good just for the stamp it
    // was made with. The presence of an object counts too: ID comes from the object when there is
    // one and from a parameter when there is none.
    if (!plan.made || plan.paramsStamp != stamp || plan.withObject != (object != nullptr)) {
        const auto is = [](const QString &name, QLatin1String what) {
            return name.compare(what, Qt::CaseInsensitive) == 0;
        };
        plan.sources.clear();
        for (const QString &name : dataset->ParamNames()) {
            TSDQuery::ParamSource source;
            if (object && is(name, QLatin1String("ID"))) {
                source.kind = TSDQuery::ParamSource::ObjectId;
            } else if (object && is(name, QLatin1String("OWNER"))) {
                source.kind = TSDQuery::ParamSource::ObjectOwner;
            } else if (object && is(name, QLatin1String("CHANGETIME"))) {
                source.kind = TSDQuery::ParamSource::ObjectChangeTime;
            } else if (object && is(name, QLatin1String("CHANGETIME_READ"))) {
                source.kind = TSDQuery::ParamSource::ObjectStoredChangeTime;
            } else if (object && is(name, QLatin1String("CHANGETIME_READ_END"))) {
                source.kind = TSDQuery::ParamSource::ObjectStoredChangeTimeEnd;
            } else if (const TSQLParam *p = params ? params->FindParam(name) : nullptr) {
                source.kind = TSDQuery::ParamSource::Param;
                source.param = p;
            }
            // One source is added per name, a missing one included, so that positions here match
            // those of ParamNames.
            plan.sources.append(source);
        }
        plan.paramsStamp = stamp;
        plan.withObject = object != nullptr;
        plan.made = true;
    }
    for (qsizetype i = 0; i < plan.sources.size(); ++i) {
        const TSDQuery::ParamSource &source = plan.sources.at(i);
        switch (source.kind) {
        case TSDQuery::ParamSource::ObjectId:
            dataset->SetParamValueAt(int(i), SQLBindID(object->GetID()));
            break;
        case TSDQuery::ParamSource::ObjectOwner:
            dataset->SetParamValueAt(int(i), QVariant(object->Owner()));
            break;
        case TSDQuery::ParamSource::ObjectChangeTime:
            dataset->SetParamValueAt(int(i), SQLBindDateTime(object->ChangeTime()));
            break;
        // The millisecond the stored change time lies in.
        case TSDQuery::ParamSource::ObjectStoredChangeTime:
            dataset->SetParamValueAt(int(i), SQLBindDateTime(object->StoredChangeTime()));
            break;
        case TSDQuery::ParamSource::ObjectStoredChangeTimeEnd:
            // TDateTime counts in days, so 1/86400000 adds one millisecond: the two bounds enclose
            // the stored change time even if the column keeps finer fractions.
            dataset->SetParamValueAt(int(i),
                                     SQLBindDateTime(TDateTime(object->StoredChangeTime().value + 1.0 / 86400000.0)));
            break;
        case TSDQuery::ParamSource::Param:
            // The value is read through the pointer at each run, so a parameter changed between
            // two rows is picked up without a new plan.
            dataset->SetParamValueAt(int(i), SQLBindValue(source.param->Value, source.param->DataType,
                                                          source.param->NumericScale));
            break;
        case TSDQuery::ParamSource::Missing:
            // Set explicitly, so that a placeholder without a source is sent as NULL.
            dataset->SetParamValueAt(int(i), QVariant(QMetaType::fromType<QString>()));
            break;
        }
    }
}

void TSDSession::writeErrorLog(const TSDQuery *dataset, const QString &message) const
{
    QStringList lines;
    lines << QString();
    lines << QStringLiteral("Ошибка произошла: ") + DateTimeToSQL(QDateTime::currentDateTime());
    lines << QStringLiteral("Пользователь: ") + UserName;
    lines << QStringLiteral("Параметры сессии:");
    bool hadPassword = false;
    for (const QString &line : ConnectParams) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0) {
            // The value is replaced by an asterisk before the line reaches the log file; the other
            // connection parameters are written as they are.
            lines << line.left(eq + 1) + QLatin1Char('*');
            hadPassword = true;
        } else {
            lines << line;
        }
    }
    // The log has this line even when no password was given.
    if (!hadPassword)
        lines << QStringLiteral("PASSWORD=*");
    lines << QStringLiteral("SQL строка:");
    // In a script this is the single statement that failed, because runStatement sets the text
    // statement by statement.
    lines << dataset->SQL().split(QLatin1Char('\n'));
    lines << QStringLiteral("Сообщение : ");
    lines << message;
    lines << QString();
    AppendProgramLog(QStringLiteral("errors.log"), lines);
}

namespace {
// How a text runs: a select opened, a block run whole, or a script run statement by
// statement. Worked out once per text (a mapper runs the same insert for every row).
struct StatementPlan
{
    enum Kind { Select, Block, Script } kind = Script;
    QStringList statements;
};

// The first word decides the kind, so a text that opens with something else, even a comment, is
// treated as a script. The reference points into a cache of this thread and holds just until the
// next call, which may clear or rearrange it.
const StatementPlan &statementPlan(const QString &sql)
{
    thread_local QHash<QString, StatementPlan> plans;
    auto it = plans.constFind(sql);
    if (it != plans.cend())
        return *it;
    // The cache is emptied whole at 256 texts, which bounds its memory when texts carry changing
    // literals.
    if (plans.size() >= 256)
        plans.clear();
    StatementPlan plan;
    const QString head = sql.trimmed().toUpper();
    if (head.startsWith(QLatin1String("SELECT"))) {
        plan.kind = StatementPlan::Select;
    } else if (head.startsWith(QLatin1String("BEGIN")) || head.startsWith(QLatin1String("DECLARE"))) {
        // A block contains semicolons of its own, at which SplitSQLScript would cut it apart.
        plan.kind = StatementPlan::Block;
    } else {
        QString rest = sql;
        while (!rest.trimmed().isEmpty()) {
            QString statement;
            rest = SplitSQLScript(rest, statement);
            if (!statement.trimmed().isEmpty())
                plan.statements << statement;
        }
    }
    return *plans.insert(sql, plan);
}
} // namespace

// Sets the text, binds the values and runs it, in that order, since the placeholders are known
// only from the text. After a script the dataset holds the last statement run; a failure skips the
// statements after it, while the earlier ones stay in the open transaction.
void TSDSession::runStatement(TSDQuery *dataset, const QString &sql, const TSQLParams *params, TPDObject *object)
{
    dataset->Close();
    const StatementPlan &plan = statementPlan(sql);
    if (plan.kind != StatementPlan::Script) {
        dataset->SetSQL(sql);
        bindParams(dataset, params, object);
        if (plan.kind == StatementPlan::Select)
            dataset->Open();
        else
            dataset->ExecSQL();
        return;
    }
    // Copied: a statement's run may work out plans of other texts.
    const QStringList statements = plan.statements;
    // A script without statements runs nothing, but the dataset still takes the new text.
    if (statements.isEmpty())
        dataset->SetSQL(sql);
    for (const QString &statement : statements) {
        dataset->SetSQL(statement);
        bindParams(dataset, params, object);
        dataset->ExecSQL();
    }
}

// Runs a statement with two layers of error handling. The inner one logs the failure and replaces
// the various forms of a lost connection with one plain message; the outer one gives the result to
// the error hook or ends in Abort.
void TSDSession::ExecSQL(TSDQuery *dataset, const QString &sql, const TSQLParams *params, TPDObject *object)
{
    try {
        try {
            runStatement(dataset, sql, params, object);
        } catch (const EFWError &e) {
            // Logged before the message is replaced, so that the log keeps the server's own words.
            writeErrorLog(dataset, e.message());
            const QString m = e.message();
            const auto *db = dynamic_cast<const EDatabaseError *>(&e);
            // Recognised by text as well as by the mark, because an error that is not an
            // EDatabaseError carries no mark.
            if (m.contains(QLatin1String("Unable to complete network request to host")) || (db && db->connectionLost()))
                throw EFWError(QStringLiteral("Нет доступа к базе!"));
            if (m.contains(QLatin1String("ORA-12571")))
                throw EFWError(QStringLiteral("Нет доступа к базе! ORA-12571: TNS:packet write failure"));
            if (m.contains(QLatin1String("ORA-03114")))
                throw EFWError(QStringLiteral("Нет доступа к базе! ORA-03114: not connected to ORACLE"));
            throw;
        }
    } catch (const EAbort &) {
        // An abort passes on unchanged, without reaching the hook; its handler has to stand before
        // the general one.
        throw;
    } catch (const EFWError &e) {
        // The kind's error path: its hook shows the error, or the statement ends silently.
        const TSDErrorHook hook = ErrorHook();
        // If the hook is called and returns, ExecSQL returns normally too, so its callers see no
        // exception for a failure already shown.
        if (!hook || QuietErrors)
            Abort(e.message());
        hook(e, this);
    }
}

void TSDSession::ExecDDL(const QString &sql)
{
    ensureSecondTransaction();
    // The text is run whole, not split at semicolons as runStructureChange does it.
    m_ddlQuery->SetSQL(sql);
    if (sql.isEmpty())
        return;
    try {
        m_ddlQuery->ExecSQL();
        commitSecond();
    } catch (const EFWError &e) {
        rollbackSecond();
        // Raised again as a plain EFWError: the message reaches the caller, the native code does
        // not.
        throw EFWError(e.message());
    }
}

QString TSDSession::ColumnTypeSQL(TSQLParam *, bool) const
{
    // An empty type means there is no column for the parameter; AlterColumnSQL and
    // CreateTableStatements then leave it out.
    return QString();
}

bool TSDSession::ColumnTypeMatches(const TSQLParam *, const TColumnInfo &) const
{
    // Here an existing column counts as different. With the empty type above this is not asked, so
    // a kind that gives types has to answer for itself.
    return false;
}

// Makes the statement that brings one column in line, or an empty string when there is nothing to
// do. Without a column the parameter is added: table T, parameter PRICE and type NUMERIC(15,2)
// give "ALTER TABLE T ADD PRICE NUMERIC(15,2)". An existing column takes its clause from
// AlterColumnTemplate.
QString TSDSession::AlterColumnSQL(const QString &table, TSQLParam *param, const TColumnInfo *column) const
{
    const QString type = ColumnTypeSQL(param, column == nullptr);
    if (type.isEmpty())
        return QString();
    QString clause;
    if (!column) {
        clause = QStringLiteral("ADD ") + param->Name;
    } else {
        if (ColumnTypeMatches(param, *column))
            return QString();
        clause = AlterColumnTemplate().arg(param->Name);
    }
    return QStringLiteral("ALTER TABLE ") + table + QLatin1Char(' ') + clause + QLatin1Char(' ') + type;
}

QString TSDSession::AddForeignKeySQL(const QString &table, const TSQLParam *param) const
{
    // No column is named after REFERENCES, so the key points at the primary key of that table,
    // which is why canBeReferenced asks for one.
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD FOREIGN KEY (") + param->Name
        + QStringLiteral(") REFERENCES ") + param->RefTable;
}

QString TSDSession::ForeignKeyIndexSQL(const QString &, const TSQLParam *) const
{
    // Empty means that the key needs no index statement; both callers test for it.
    return QString();
}

// Runs one structure change in a transaction of its own. A failure is logged and rolled back but
// not raised, so that SyncTableStructure goes on with the next change.
void TSDSession::runStructureChange(const QString &sql)
{
    if (sql.isEmpty())
        return;
    // Written before the run, so a failed statement stands in the log ahead of its error message.
    AppendProgramLog(QStringLiteral("alter.log"), {sql});
    try {
        ensureSecondTransaction();
        QString rest = sql;
        // A foreign key with its index arrives as two statements; run them one by one.
        while (!rest.trimmed().isEmpty()) {
            QString statement;
            rest = SplitSQLScript(rest, statement);
            if (statement.trimmed().isEmpty())
                continue;
            m_ddlQuery->SetSQL(statement);
            m_ddlQuery->ExecSQL();
        }
        // One commit for the whole change: a key whose index fails is not committed.
        commitSecond();
    } catch (const EFWError &e) {
        AppendProgramLog(QStringLiteral("alter.log"), {e.message()});
        rollbackSecond();
    }
}

void TSDSession::readTableCatalogue(const QString &table, QList<TColumnInfo> &columns, QStringList &foreignKeys)
{
    try {
        ensureSecondTransaction();
        m_columnsQuery->SetSQL(ColumnsQuerySQL());
        // The names are compared in the catalogue's upper-case form, whatever case the mapper
        // uses.
        m_columnsQuery->SetParamValue(QStringLiteral("table_name"), table.toUpper());
        m_columnsQuery->Open();
        while (!m_columnsQuery->Eof()) {
            TColumnInfo c;
            c.name = m_columnsQuery->FieldByName(QStringLiteral("column_name")).toString().trimmed();
            // Kept as a variant because a catalogue may describe the type by a name or by a
            // number; just a text is trimmed.
            c.dataType = m_columnsQuery->FieldByName(QStringLiteral("data_type"));
            if (c.dataType.metaType().id() == QMetaType::QString)
                c.dataType = c.dataType.toString().trimmed();
            c.dataLength = m_columnsQuery->FieldByName(QStringLiteral("data_length")).toInt();
            c.dataPrecision = m_columnsQuery->FieldByName(QStringLiteral("data_precision")).toInt();
            c.dataScale = m_columnsQuery->FieldByName(QStringLiteral("data_scale")).toInt();
            columns << c;
            m_columnsQuery->Next();
        }
        m_foreignKeysQuery->SetSQL(ForeignKeysQuerySQL());
        m_foreignKeysQuery->SetParamValue(QStringLiteral("table_name"), table.toUpper());
        m_foreignKeysQuery->Open();
        while (!m_foreignKeysQuery->Eof()) {
            // Stored as "COLUMN;TABLE" in upper case, the form in which CompareTableStructure
            // looks a reference up.
            foreignKeys << (m_foreignKeysQuery->FieldValue(0).toString().trimmed() + QLatin1Char(';')
                            + m_foreignKeysQuery->FieldValue(1).toString().trimmed())
                               .toUpper();
            m_foreignKeysQuery->Next();
        }
        // Both results are closed before the commit that ends their transaction.
        m_columnsQuery->Close();
        m_foreignKeysQuery->Close();
        commitSecond();
    } catch (const EFWError &e) {
        m_columnsQuery->Close();
        m_foreignKeysQuery->Close();
        rollbackSecond();
        throw EFWError(e.message());
    }
}

QString TSDSession::ForeignKeyStatements(const QString &table, const TSQLParam *param) const
{
    QString sql = AddForeignKeySQL(table, param);
    const QString index = ForeignKeyIndexSQL(table, param);
    // The key and its index travel as one text, parted by a semicolon that runStructureChange
    // splits at again.
    if (!index.isEmpty())
        sql = sql + QStringLiteral(";\n") + index + QLatin1Char(';');
    return sql;
}

// Lists the statements of a new table in the order they must run: the table, its primary key, then
// the foreign keys with their indexes. A parameter CLIENT with the reference table CLIENTS gives a
// column and, at the end, "ADD FOREIGN KEY (CLIENT) REFERENCES CLIENTS".
QStringList TSDSession::CreateTableStatements(TSQLObjectBase *mapper) const
{
    const QString table = mapper->TableName();
    const QString id = mapper->IdFieldName();
    QStringList columns{id + QLatin1Char(' ') + IdColumnTypeSQL() + QStringLiteral(" NOT NULL")};
    QStringList references;
    for (int i = 0; i < mapper->Params().Count(); ++i) {
        TSQLParam *p = mapper->Params().Item(i);
        // The id column already stands first with its own type and NOT NULL; here it would be
        // declared twice.
        if (p->Name.compare(id, Qt::CaseInsensitive) == 0)
            continue;
        const QString type = ColumnTypeSQL(p, true);
        if (type.isEmpty())
            continue;
        columns << p->Name + QLatin1Char(' ') + type;
        if (!p->RefTable.isEmpty()) {
            references << AddForeignKeySQL(table, p);
            const QString index = ForeignKeyIndexSQL(table, p);
            if (!index.isEmpty())
                references << index;
        }
    }
    QStringList statements{QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (")
                           + columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
        QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD PRIMARY KEY (") + id + QLatin1Char(')')};
    // References come last, because a table that refers to itself needs its primary key in place
    // first.
    return statements + references;
}

namespace {

// A foreign key needs the primary key of the table it refers to: one to an existing table without
// it (the numerators' table keeps -1 as the id of many rows) could never be added, so it is no
// difference. A reference to a table that is missing still is.
bool canBeReferenced(const QString &connection, const QString &table)
{
    const QSqlDatabase db = QSqlDatabase::database(connection, false);
    const QString name = table.toUpper();
    // True in three cases: the connection is closed and nothing can be asked, the table is
    // unknown, or it has a primary key.
    return !db.isOpen() || db.record(name).isEmpty() || !db.primaryIndex(name).isEmpty();
}

} // namespace

// Compares a mapper's parameters with the catalogue and appends the statements needed, each with a
// description at the same position. The first character of a statement is its kind: 0 creates the
// table, 1 alters a column, 2 adds one, 3 adds a foreign key. It changes nothing itself.
void TSDSession::CompareTableStructure(TSQLObjectBase *mapper, QStringList &statements, QStringList &descriptions)
{
    // Without a catalogue query there is nothing to compare with, and both lists stay as they
    // were.
    if (ColumnsQuerySQL().isEmpty())
        return;
    const QString table = mapper->TableName();
    QList<TColumnInfo> columns;
    QStringList foreignKeys;
    readTableCatalogue(table, columns, foreignKeys);
    // No columns at all is read as a missing table. The class name without its first letter counts
    // as no name of its own: a class TClient with the table "Client" gets no statement.
    if (columns.isEmpty()) {
        // A mapper that names no table of its own has no table to create.
        if (table.compare(QString::fromLatin1(mapper->metaObject()->className()).mid(1), Qt::CaseInsensitive) == 0)
            return;
        statements << QStringLiteral("0") + CreateTableStatements(mapper).join(QStringLiteral(";\n"));
        descriptions << table;
        return;
    }
    for (int i = 0; i < mapper->Params().Count(); ++i) {
        TSQLParam *p = mapper->Params().Item(i);
        if (!p->DBCheck)
            continue;
        // Stays null when the catalogue lacks the column, which turns the change into an ADD.
        const TColumnInfo *found = nullptr;
        for (const TColumnInfo &c : std::as_const(columns)) {
            if (c.name.compare(p->Name, Qt::CaseInsensitive) == 0) {
                found = &c;
                break;
            }
        }
        const QString alter = AlterColumnSQL(table, p, found);
        if (!alter.isEmpty()) {
            statements << (found ? QStringLiteral("1") : QStringLiteral("2")) + alter;
            descriptions << p->Name + QLatin1Char(' ') + ColumnTypeSQL(p, found == nullptr);
        }
        // Added after the column's own statement, so a new column exists by the time its reference
        // is made.
        if (!p->RefTable.isEmpty() && !foreignKeys.contains((p->Name + QLatin1Char(';') + p->RefTable).toUpper())
            && canBeReferenced(m_secondName, p->RefTable)) {
            statements << QStringLiteral("3") + ForeignKeyStatements(table, p);
            descriptions << p->Name + QStringLiteral(" REFERENCES ") + p->RefTable;
        }
    }
}

void TSDSession::SyncTableStructure(TSQLObjectBase *mapper)
{
    QStringList statements;
    QStringList descriptions;
    try {
        CompareTableStructure(mapper, statements, descriptions);
    } catch (const EFWError &e) {
        AppendProgramLog(QStringLiteral("alter.log"), {e.message()});
        // Without a readable catalogue no change is attempted; the reason is in the log.
        return;
    }
    // A missing table is left to the structure update; columns and references are added here.
    for (const QString &statement : std::as_const(statements)) {
        // The leading digit is the kind and not SQL, so it is cut off before the run: "2ALTER
        // TABLE T" becomes "ALTER TABLE T".
        if (!statement.startsWith(QLatin1Char('0')))
            runStructureChange(statement.mid(1));
    }
}
