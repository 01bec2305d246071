// The benchmark's work on table bench through a Qt SQL driver.
#include "fbbench_sql.h"

#include "fbbench_c.h"

#include <core/fbsql/fbdecimal.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

// Firebird's day 0 (17 November 1858) as a Julian day.
constexpr qint64 DateBase = 2400001;

// The two parts convert apart: timestamp_date counts days from Firebird's day 0, and
// timestamp_time counts ten-thousandths of a second, so dividing by 10 gives milliseconds;
// 36,000,000 becomes 3,600,000 ms, which is 01:00. UTC has no daylight-saving gaps, so no time of
// day is shifted.
QDateTime calendarValue(const ISC_TIMESTAMP &ts)
{
    return QDateTime(QDate::fromJulianDay(qint64(ts.timestamp_date) + DateBase),
        QTime::fromMSecsSinceStartOfDay(int(ts.timestamp_time / 10)), Qt::UTC);
}

// The order of the values in each row must match the column list of the insert in qtInsertRows(),
// which binds them by position.
QList<QVariantList> boundRows(int count)
{
    QList<QVariantList> rows;
    rows.reserve(count);
    FbbRow r;
    for (int i = 0; i < count; ++i) {
        fbb_make_row(i, &r);
        // Numerics go as exact decimal text, the form the project's code binds them in.
        rows.append(QVariantList {r.id, r.cnt, qlonglong(r.big), FbDecimal::toText(r.amount, 2),
            FbDecimal::toText(r.rate, 4), QString::fromUtf8(r.code), QString::fromUtf8(r.name),
            QString::fromUtf8(r.note), calendarValue(r.created), calendarValue(r.changed)});
    }
    return rows;
}

// A connection of its own for one piece of work, removed when the work is done.
class Connection
{
public:
    // An open that fails is not reported here: the callers look at isOpen() and take the text from
    // lastError(). The random name keeps addDatabase() from replacing another connection of the
    // same name.
    Connection(const QString &driver, const QString &database)
        : m_name(QStringLiteral("fbbench-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("SYSDBA"));
        if (driver == QLatin1String("QIBASE"))
            db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        db.open();
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed, so the users
    // of this class keep theirs in an inner block that ends first.
    ~Connection() { QSqlDatabase::removeDatabase(m_name); }
    // With false a closed connection is handed back as it is, rather than being opened again by
    // the lookup.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

QString errorText(const QSqlError &e)
{
    return e.text().isEmpty() ? QStringLiteral("failed") : e.text();
}

} // namespace

BenchRun qtInsertRows(const QString &driver, const QString &database, int rows)
{
    BenchRun run;
    const QList<QVariantList> values = boundRows(rows);
    Connection c(driver, database);
    {
        QSqlDatabase db = c.db();
        if (!db.isOpen()) {
            run.error = errorText(db.lastError());
            return run;
        }
        // The clock starts once the connection is open, so connecting is not in the figure;
        // preparing and the commit are.
        QElapsedTimer timer;
        timer.start();
        if (!db.transaction()) {
            run.error = errorText(db.lastError());
            return run;
        }
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("insert into bench (id, cnt, big, amount, rate, code, name, "
                                      "note, created, changed) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
            run.error = errorText(q.lastError());
            return run;
        }
        for (const QVariantList &row : values) {
            for (int k = 0; k < row.size(); ++k)
                q.bindValue(k, row[k]);
            if (!q.exec()) {
                run.error = errorText(q.lastError());
                db.rollback();
                return run;
            }
        }
        if (!db.commit()) {
            run.error = errorText(db.lastError());
            return run;
        }
        run.seconds = double(timer.nsecsElapsed()) / 1e9;
        run.rows = rows;
        run.ok = true;
    }
    return run;
}

BenchRun qtSelectRows(const QString &driver, const QString &database)
{
    BenchRun run;
    Connection c(driver, database);
    {
        QSqlDatabase db = c.db();
        if (!db.isOpen()) {
            run.error = errorText(db.lastError());
            return run;
        }
        QElapsedTimer timer;
        timer.start();
        QSqlQuery q(db);
        // Set before exec(), this lets the driver drop the rows already passed instead of keeping
        // them.
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select id, cnt, big, amount, rate, code, name, note, created, "
                                   "changed from bench"))) {
            run.error = errorText(q.lastError());
            return run;
        }
        // Adding up the type ids gives the reads a result that the check on sum below depends on;
        // a table without rows leaves it 0 and still counts as read.
        qint64 sum = 0;
        int n = 0;
        while (q.next()) {
            // Every value is taken once, as a program that uses them would.
            for (int k = 0; k < 10; ++k) {
                const QVariant v = q.value(k);
                sum += v.typeId();
            }
            ++n;
        }
        // next() returns false at the end of the rows and on an error alike, so the error has to
        // be asked for.
        if (q.lastError().isValid()) {
            run.error = errorText(q.lastError());
            return run;
        }
        q.finish();
        run.seconds = double(timer.nsecsElapsed()) / 1e9;
        run.rows = n;
        run.ok = sum != 0 || n == 0;
    }
    return run;
}
