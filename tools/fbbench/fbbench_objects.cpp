// The benchmark's object layer: a mapped domain class, and the work a child process measures.
#include "fbbench_objects.h"

#include <core/model/dmobject.h>
#include <core/model/fw.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>
#include <core/fbsql/fbdriver.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>

namespace {

// Inserts or reads the rows of bench_rows, either with plain Qt SQL on the Firebird driver or as
// mapped objects, and prints what it measured. runObjectWork picks the path by mode: openDriver
// and insertThroughDriver for the driver, openSession for the objects. openSession ties
// TpdBenchRow to its mapper TdmBenchRow, so it has to run before a mapper or list is asked for.
// rowName and rowDate give both paths the same values, and inserts prepare them before the timer
// starts. The table of benchObjectTable must already exist.
class TpdBenchRow : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Cnt READ Cnt WRITE SetCnt)
    Q_PROPERTY(double Amount READ Amount WRITE SetAmount)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
public:
    Q_INVOKABLE explicit TpdBenchRow(TFWObject *owner = nullptr)
        : TPDObject(owner)
    {
    }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    int Cnt() const { return m_cnt; }
    void SetCnt(int v) { SetIntegerField(m_cnt, v); }
    double Amount() const { return m_amount; }
    void SetAmount(double v) { SetFloatField(m_amount, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }

private:
    QString m_name;
    int m_cnt = 0;
    double m_amount = 0;
    TDateTime m_dat;
};

// Maps property names of TpdBenchRow to columns of bench_rows. Names and sizes have to agree with
// benchObjectTable: 50 is the VARCHAR(50) of owner, 15 and 2 the NUMERIC(15,2) of amount. Owner
// and ChangeTime are not declared in TpdBenchRow itself.
class TdmBenchRow : public TSQLObject3
{
    Q_OBJECT
public:
    // Registration passes nothing but meta-objects, and Q_INVOKABLE is what makes a constructor
    // callable through one.
    Q_INVOKABLE explicit TdmBenchRow(TDMSession *s)
        : TSQLObject3(s)
    {
        const QMetaObject *c = &TpdBenchRow::staticMetaObject;
        AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 50);
        AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
        AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
        AddField(c, QStringLiteral("Cnt"), QStringLiteral("cnt"));
        AddField(c, QStringLiteral("Amount"), QStringLiteral("amount"), QString(), 15, 2);
        AddField(c, QStringLiteral("Dat"), QStringLiteral("dat"));
    }
    QString TableName() const override { return QStringLiteral("bench_rows"); }
};

QString rowName(int i)
{
    return QStringLiteral("Строка номер %1").arg(i);
}

// One minute per row from 09:00 on 1 March 2010, so row 90 is at 10:30 that day.
TDateTime rowDate(int i)
{
    return TDateTime::fromDateTime(QDateTime(QDate(2010, 3, 1), QTime(9, 0)).addSecs(qint64(i) * 60));
}

// Peak resident memory of this process in kB.
long peakRssKb()
{
    // The kernel keeps the highest value since the process started, so lists prepared before the
    // timer count as well. A line such as "VmHWM:  12345 kB" gives 12345; -1 means that the figure
    // could not be read.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The rows as the mapper would bind them, made before any clock starts.
struct DriverRows
{
    explicit DriverRows(int count)
    {
        const QDateTime now = QDateTime::currentDateTime();
        values.reserve(count);
        for (int i = 0; i < count; ++i) {
            // The order is that of the placeholders in insertThroughDriver: id, name, cnt, amount,
            // dat, owner, changetime. Row 2 starts with id 3 and has amount 2.5. The change time
            // is the same in all rows.
            values.append(QVariantList {qlonglong(i + 1), rowName(i), i, i * 1.25,
                rowDate(i).toDateTime(), QStringLiteral("BENCH"), now});
        }
    }
    QList<QVariantList> values;
};

// Puts all rows into one transaction with one prepared statement. Copies of a QSqlDatabase share
// the connection, so passing it by value opens nothing new.
bool insertThroughDriver(QSqlDatabase db, const DriverRows &rows, QString *error)
{
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("insert into bench_rows (id, name, cnt, amount, dat, owner, changetime)"
                                  " values (?, ?, ?, ?, ?, ?, ?)"))) {
        *error = q.lastError().text();
        return false;
    }
    for (const QVariantList &row : rows.values) {
        // Binds by position, so a row must have exactly as many values as the statement has
        // placeholders.
        for (int k = 0; k < row.size(); ++k)
            q.bindValue(k, row[k]);
        if (!q.exec()) {
            *error = q.lastError().text();
            // One failed row undoes the whole insert, so no part of the rows stays in the table.
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

QSqlDatabase openDriver(const QString &database)
{
    FbDriver::registerDriver();
    // The fixed connection name allows one such connection at a time; fillObjectTable removes it
    // under the same name. The result of open is not returned, so callers have to test isOpen.
    QSqlDatabase db = QSqlDatabase::addDatabase(FbDriver::driverName(), QStringLiteral("fbbench-objects"));
    db.setDatabaseName(database);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.open();
    return db;
}

TSDSession *openSession(const QString &database)
{
    // Must come before the first use of the mapper; it links the domain class to the class that
    // knows its table.
    TSQLObjectFactory::Instance()->RegisterClasses(&TpdBenchRow::staticMetaObject, &TdmBenchRow::staticMetaObject);
    auto *session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    session->ConnectParams
        = QStringList {QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("REMOTE DATABASE=") + database};
    session->UserName = QStringLiteral("BENCH");
    session->Connect();
    return session;
}

int report(double seconds, int count)
{
    // One line of seconds, rows and peak kB, such as "RESULT 1.250000 1000 84000". It is flushed
    // at once, and the 0 returned is passed on by runObjectWork.
    std::printf("RESULT %.6f %d %ld\n", seconds, count, peakRssKb());
    std::fflush(stdout);
    return 0;
}

int fail(const QString &error)
{
    // Errors go to stderr so that stdout carries RESULT lines alone; the 1 returned marks the
    // failure.
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return 1;
}

} // namespace

QString benchObjectTable()
{
    return QStringLiteral(
        "CREATE TABLE bench_rows (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(250) CHARACTER SET WIN1251,"
        " cnt INTEGER, amount NUMERIC(15,2), dat TIMESTAMP, owner VARCHAR(50), changetime TIMESTAMP)");
}

bool fillObjectTable(const QString &database, int count, QString *error)
{
    const DriverRows rows(count);
    bool ok = false;
    {
        QSqlDatabase db = openDriver(database);
        // When the connection did not open, the comma expression stores the error and yields
        // false.
        ok = db.isOpen() ? insertThroughDriver(db, rows, error) : (*error = db.lastError().text(), false);
        db.close();
    }
    // Comes after the block, when the last handle to the connection is gone.
    QSqlDatabase::removeDatabase(QStringLiteral("fbbench-objects"));
    return ok;
}

int runObjectWork(const QString &mode, const QString &database, int count)
{
    try {
        // The driver modes return within this branch and never create a session.
        if (mode == QLatin1String("driver-insert") || mode == QLatin1String("driver-read")) {
            QSqlDatabase db = openDriver(database);
            if (!db.isOpen())
                return fail(db.lastError().text());
            QElapsedTimer timer;
            if (mode == QLatin1String("driver-insert")) {
                const DriverRows rows(count);
                QString error;
                timer.start();
                if (!insertThroughDriver(db, rows, &error))
                    return fail(error);
                return report(double(timer.nsecsElapsed()) / 1e9, count);
            }
            timer.start();
            QSqlQuery q(db);
            // Lets the driver pass over the rows once without having to keep them for going back.
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("select id, owner, changetime, name, cnt, amount, dat from bench_rows")))
                return fail(q.lastError().text());
            int n = 0;
            qint64 sum = 0;
            while (q.next()) {
                for (int k = 0; k < 7; ++k)
                    sum += q.value(k).typeId();
                ++n;
            }
            // next() returns false both at the end and on an error; without this test a broken
            // read would be reported as a short but successful one.
            if (q.lastError().isValid())
                return fail(q.lastError().text());
            return report(double(timer.nsecsElapsed()) / 1e9, sum > 0 ? n : 0);
        }

        TSDSession *session = openSession(database);
        QElapsedTimer timer;
        if (mode == QLatin1String("objects-insert") || mode == QLatin1String("objects-known")) {
            const bool known = mode == QLatin1String("objects-known");
            // Fetched before the timer starts, so looking up the mapper does not count; just the
            // objects-known mode uses it.
            TDMObject *mapper = GetDMObject(session, &TpdBenchRow::staticMetaObject, false);
            // The values are made before the clock starts, as for the driver alone.
            QStringList names;
            QList<TDateTime> dates;
            for (int i = 0; i < count; ++i) {
                names << rowName(i);
                dates << rowDate(i);
            }
            timer.start();
            for (int i = 0; i < count; ++i) {
                TpdBenchRow row(session);
                row.SetName(names.at(i));
                row.SetCnt(i);
                row.SetAmount(i * 1.25);
                row.SetDat(dates.at(i));
                if (known) {
                    // Gives the same ids as DriverRows, 1 for the first row. In the other mode no
                    // id is set here before Save.
                    row.SetID(TObjectID::fromInt(i + 1));
                    mapper->Save(&row, true);
                } else {
                    row.Save();
                }
            }
            // One commit for all rows, within the measured time, as in insertThroughDriver.
            session->Commit();
            return report(double(timer.nsecsElapsed()) / 1e9, count);
        }
        if (mode == QLatin1String("objects-read")) {
            timer.start();
            // The time covers building the whole list, and the count reported is the number of
            // objects in it.
            TPDList *list = TPDList::CreateAll(session, &TpdBenchRow::staticMetaObject);
            return report(double(timer.nsecsElapsed()) / 1e9, list->Count());
        }
        return fail(QStringLiteral("unknown work ") + mode);
    } catch (const EFWError &e) {
        return fail(e.message());
    }
}

#include "fbbench_objects.moc"
