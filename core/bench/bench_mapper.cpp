// Benchmark of the object layer against the driver alone, on embedded Firebird databases:
// inserting objects through a mapper in one transaction at 10,000, 40,000 and 100,000 objects
// (the id source's cost must not grow with the transaction), inserting objects whose ids are
// known, and reading 100,000 objects back (speed, and peak memory per object over the
// driver's own). Prints each figure and its ratio; not run as a test.
//
//   bench_mapper [objects for the read, default 100000] [reads]
#include <core/base/fw_ids.h>
#include <core/fbsql/fbdriver.h>
#include <core/model/dmobject.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/db_schema.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Compares the object layer with the bare Firebird driver, both writing and reading the same
// bench_rows table. TdmBenchRow maps the properties of this class to the columns, Bench creates a
// new database for a run, and the insert and read functions return rates that main prints with
// their targets. Peak memory belongs to a whole process, so main starts itself again with --peak
// for each reading run and takes the figure from the child's output. The inserts through either
// path must store the same values, or the ratios mean nothing.
class TpdBenchRow : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Cnt READ Cnt WRITE SetCnt)
    Q_PROPERTY(double Amount READ Amount WRITE SetAmount)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
public:
    Q_INVOKABLE explicit TpdBenchRow(TFWObject *owner = nullptr) : TPDObject(owner) {}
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

// Ties each property to its column. Owner and ChangeTime are not declared in TpdBenchRow and come
// from its base class. The column names must stay in step with the CREATE TABLE text in Bench and
// with the driver's INSERT.
class TdmBenchRow : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmBenchRow(TDMSession *s) : TSQLObject3(s)
    {
        const QMetaObject *c = &TpdBenchRow::staticMetaObject;
        // The 50 here and the 15 and 2 for Amount match VARCHAR(50) and NUMERIC(15,2) in the
        // table.
        AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 50);
        AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
        AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
        AddField(c, QStringLiteral("Cnt"), QStringLiteral("cnt"));
        AddField(c, QStringLiteral("Amount"), QStringLiteral("amount"), QString(), 15, 2);
        AddField(c, QStringLiteral("Dat"), QStringLiteral("dat"));
    }
    QString TableName() const override { return QStringLiteral("bench_rows"); }
};

// One fixed moment for all rows, used by the mapper runs and the driver runs alike.
const TDateTime Day(45000.5);

struct Bench
{
    // Holds the schema script and all the databases, and deletes them when the object goes, unless
    // automatic removal is switched off.
    QTemporaryDir dir;
    int made = 0;

    // Every call makes the next file, bench1.fdb, bench2.fdb and so on, so each run starts with an
    // empty table and can number its ids from 1.
    QString newDatabase()
    {
        const QString schema = dir.filePath(QStringLiteral("bench.sql"));
        if (!QFile::exists(schema)) {
            // The file is local to this block, so it is flushed and closed before the script is
            // used to create the database.
            QFile f(schema);
            f.open(QIODevice::WriteOnly);
            f.write("CREATE TABLE bench_rows (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(250) CHARACTER SET "
                    "WIN1251, cnt INTEGER, amount NUMERIC(15,2), dat TIMESTAMP, owner VARCHAR(50), changetime TIMESTAMP);\n");
        }
        const QString db = dir.filePath(QStringLiteral("bench%1.fdb").arg(++made));
        // The bench table's script goes last, after the program's own schema scripts.
        CreateDatabaseFromSchema(db, SchemaScripts(QStringLiteral(ZELMAR_SCHEMA_LIST)) << schema);
        return db;
    }
};

// The caller gets a connected session and has to release it; the inserting functions delete theirs
// after stopping the clock.
TSDSession *openSession(const QString &db)
{
    auto *session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    session->ConnectParams = QStringList{QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("REMOTE DATABASE=") + db};
    session->UserName = QStringLiteral("BENCH");
    session->Connect();
    return session;
}

// insertDriver binds the same name, count, amount and date for the same number; change both
// together.
void fill(TpdBenchRow &row, int i)
{
    row.SetName(QStringLiteral("Строка %1").arg(i));
    row.SetCnt(i);
    row.SetAmount(i * 1.25);
    row.SetDat(Day);
}

// Objects per second inserted through the mapper in one transaction, ids from the id source.
double insertThroughMapper(const QString &db, int count)
{
    // Each run has a database of its own, so the state of the id allocation is reset before the
    // session opens and does not carry over from the run before.
    fwids::resetAllocation();
    TSDSession *session = openSession(db);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        // The object lives for one turn of the loop, so its creation and release are part of the
        // measured cost and the objects do not pile up.
        TpdBenchRow row(session);
        fill(row, i);
        row.Save();
    }
    // The commit is inside the measured time, as it is in the other inserting runs.
    session->Commit();
    // The clock gives whole milliseconds, so at least 1 is used to avoid dividing by zero. 10000
    // objects in 500 ms make 20000 a second.
    const double rate = count * 1000.0 / qMax<qint64>(timer.elapsed(), 1);
    delete session;
    return rate;
}

// Objects per second inserted with ids the caller gives (no id source).
double insertKnownIds(const QString &db, int count)
{
    TSDSession *session = openSession(db);
    // The mapper is fetched once, before the clock starts, and then called directly.
    TDMObject *dm = GetDMObject(session, &TpdBenchRow::staticMetaObject, false);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        TpdBenchRow row(session);
        fill(row, i);
        // Numbers from 1 up cannot clash, because the database was made for this run and its table
        // is empty.
        row.SetID(TObjectID::fromInt(i + 1));
        dm->Save(&row, true);
    }
    session->Commit();
    const double rate = count * 1000.0 / qMax<qint64>(timer.elapsed(), 1);
    delete session;
    return rate;
}

// The connection name is fixed, so only one such connection may exist at a time. The caller must
// drop every copy of the handle and every query on it, and then remove the name.
QSqlDatabase driverConnection(const QString &db)
{
    FbDriver::registerDriver();
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("ZFIREBIRD"), QStringLiteral("bench-driver"));
    c.setDatabaseName(db);
    c.setUserName(QStringLiteral("SYSDBA"));
    c.setConnectOptions(QStringLiteral("CHARSET=WIN1251;ISOLATION=READ_COMMITTED;REC_VERSION=1;WAIT=0"));
    c.open();
    return c;
}

// Rows per second inserted by a prepared statement of the driver, in one transaction.
double insertDriver(const QString &db, int count)
{
    double rate = 0;
    {
        // The inner block makes the query and the handle go before removeDatabase is called below;
        // Qt warns about a connection that is still in use, and its queries stop working.
        QSqlDatabase c = driverConnection(db);
        c.transaction();
        QSqlQuery q(c);
        // The values are bound by position, 0 to 6, in the order of this VALUES list. That order
        // differs from the table's, where name comes right after id, so a change here must be made
        // in the bindings too.
        q.prepare(QStringLiteral("INSERT INTO bench_rows (id, owner, changetime, name, cnt, amount, dat) VALUES "
                                 "(:id, :owner, :changetime, :name, :cnt, :amount, :dat)"));
        // Converted once outside the loop, so the conversion is not charged to every row.
        const QDateTime when = Day.toDateTime();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            q.bindValue(0, qlonglong(i + 1));
            q.bindValue(1, QStringLiteral("BENCH"));
            q.bindValue(2, when);
            q.bindValue(3, QStringLiteral("Строка %1").arg(i));
            q.bindValue(4, i);
            q.bindValue(5, i * 1.25);
            q.bindValue(6, when);
            q.exec();
        }
        c.commit();
        rate = count * 1000.0 / qMax<qint64>(timer.elapsed(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-driver"));
    return rate;
}

void fillForRead(const QString &db, int count)
{
    insertDriver(db, count);
}

// Rows per second read by the driver alone (every value of every row, nothing kept).
double readDriver(const QString &db, int *rows)
{
    double rate = 0;
    {
        QSqlDatabase c = driverConnection(db);
        c.transaction();
        QSqlQuery q(c);
        // Tells Qt that rows are read once from front to back, so they need not be cached. This
        // run is the baseline for memory, and a cache would raise it.
        q.setForwardOnly(true);
        QElapsedTimer timer;
        timer.start();
        q.exec(QStringLiteral("SELECT * FROM bench_rows"));
        int n = 0;
        const int columns = q.record().count();
        qint64 valid = 0;
        while (q.next()) {
            // Every value is asked for, so fetching and converting it counts in the time; a loop
            // over the rows alone would make the driver look too fast.
            for (int i = 0; i < columns; ++i)
                valid += q.value(i).isValid() ? 1 : 0;
            ++n;
        }
        rate = n * 1000.0 / qMax<qint64>(timer.elapsed(), 1);
        *rows = n;
        c.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-driver"));
    return rate;
}

// Objects per second read through the mapper into one list (kept until the end).
double readObjects(const QString &db, int *rows, TPDList **kept)
{
    TSDSession *session = openSession(db);
    auto *list = new TPDList(session);
    TDMObject *dm = GetDMObject(session, &TpdBenchRow::staticMetaObject, false);
    QElapsedTimer timer;
    timer.start();
    dm->OpenAll();
    for (;;) {
        // The list owns each object from its creation. One more is made than there are rows, since
        // only FetchNext can tell that the rows have ended; that spare one is deleted before the
        // list is counted.
        auto *row = new TpdBenchRow(list);
        if (!dm->FetchNext(row)) {
            delete row;
            break;
        }
    }
    *rows = list->Count();
    *kept = list;
    // The time covers opening the query, creating the objects and filling them. The list is handed
    // to the caller still full, so the objects count in the peak memory.
    return *rows * 1000.0 / qMax<qint64>(timer.elapsed(), 1);
}

// The cause of the old id source's growth: short committed updates of one sequences row on
// one connection, timed per thousand, while another connection keeps a work transaction open
// (as the session's main connection does) and while it does not.
void sequenceVersions(const QString &db)
{
    FbDriver::registerDriver();
    for (bool longTransaction : {false, true}) {
        {
            QSqlDatabase work = QSqlDatabase::addDatabase(QStringLiteral("ZFIREBIRD"), QStringLiteral("bench-work"));
            // A second connection is needed because the updates commit one by one while the other
            // transaction stays open.
            QSqlDatabase seq = QSqlDatabase::addDatabase(QStringLiteral("ZFIREBIRD"), QStringLiteral("bench-seq"));
            for (QSqlDatabase *c : {&work, &seq}) {
                c->setDatabaseName(db);
                c->setUserName(QStringLiteral("SYSDBA"));
                c->setConnectOptions(QStringLiteral("CHARSET=WIN1251;ISOLATION=READ_COMMITTED;REC_VERSION=1;WAIT=1"));
                c->open();
            }
            // Stays open through all the rounds of this pass. Firebird keeps old versions of a
            // record while an active transaction may need them, so repeated updates of one row can
            // leave a growing chain.
            if (longTransaction) {
                work.transaction();
                QSqlQuery(work).exec(QStringLiteral("select count(*) from sequences"));
            }
            // Creates the row in the first pass and sets it back to 0 in the second, so both
            // passes start from the same value.
            QSqlQuery(seq).exec(QStringLiteral("update or insert into sequences (name, fvalue) values ('VERSIONS', 0) matching (name)"));
            QSqlQuery u(seq);
            u.prepare(QStringLiteral("update sequences set fvalue = fvalue + 1000 where name = 'VERSIONS'"));
            std::printf("  %s:", longTransaction ? "with a work transaction open" : "without a work transaction");
            // Four figures on one line: if the cost grows with the number of updates, they rise
            // from left to right.
            for (int round = 0; round < 4; ++round) {
                QElapsedTimer t;
                t.start();
                for (int i = 0; i < 1000; ++i) {
                    seq.transaction();
                    u.exec();
                    seq.commit();
                }
                // Nanoseconds to milliseconds, then divided by the 1000 updates of the round: 500
                // ms in all prints as 0.500.
                std::printf(" %.3f", double(t.nsecsElapsed()) / 1e6 / 1000);
            }
            std::printf(" ms a committed update, by thousands\n");
            if (longTransaction)
                work.commit();
        }
        // The connections are removed only after the block above has released the handles and
        // queries, so the next pass can use the same names.
        QSqlDatabase::removeDatabase(QStringLiteral("bench-work"));
        QSqlDatabase::removeDatabase(QStringLiteral("bench-seq"));
    }
}

// Reads the highest resident memory the process has had so far, as Linux reports it. From "VmHWM:
// 12345 kB" the label of 6 characters is cut off and the first word, 12345, is returned; without
// such a line the result is 0. The figure never falls, so two runs in one process could not be
// told apart.
qint64 peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The peak memory of a reading run in a process of its own.
qint64 childPeakKb(const QString &what, const QString &db)
{
    QProcess p;
    // The child is this same program, and its arguments must match what main expects after --peak.
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), what, db});
    // Waits up to 600000 ms, which is ten minutes.
    p.waitForFinished(600000);
    const QByteArray error = p.readAllStandardError();
    // Trouble in the child is reported but does not stop the benchmark. Output that is not a
    // number becomes 0 in the conversion below.
    if (p.exitCode() != 0 || !error.isEmpty())
        std::fprintf(stderr, "%s run: exit %d %s\n", qPrintable(what), p.exitCode(), error.constData());
    return p.readAllStandardOutput().trimmed().toLongLong();
}

// Divides the value by the baseline and compares the result with the target, from above or from
// below as the last argument says. 9000 against a baseline of 10000 is 0.900 and meets a target of
// at least 0.80. A baseline of 0 gives the ratio 0 instead of a division by zero.
void ratio(const char *what, double value, const char *unit, double baseline, double target, bool higherIsBetter = true)
{
    const double r = baseline > 0 ? value / baseline : 0;
    const bool met = higherIsBetter ? r >= target : r <= target;
    std::printf("  %-52s %10.0f %-10s ratio %.3f (target %s %.2f) %s\n", what, value, unit, r,
                higherIsBetter ? ">=" : "<=", target, met ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Done before any mode is chosen, because a child started with --peak also runs through here
    // and needs the mapper for its objects.
    TSQLObjectFactory::Instance()->RegisterClasses(&TpdBenchRow::staticMetaObject, &TdmBenchRow::staticMetaObject);
    const QStringList args = app.arguments();
    // The special modes are handled first; otherwise their names would be taken for the number of
    // objects to read.
    if (args.size() == 4 && args.at(1) == QLatin1String("--peak")) {
        int rows = 0;
        TPDList *kept = nullptr;
        if (args.at(2) == QLatin1String("driver"))
            readDriver(args.at(3), &rows);
        else
            readObjects(args.at(3), &rows, &kept);
        // The only thing this mode prints on standard output, since the parent turns that whole
        // output into a number.
        std::printf("%lld\n", peakRssKb());
        return 0;
    }
    // A database of a given number of rows for profiling the reads: --make <folder> <rows>.
    if (args.size() == 4 && args.at(1) == QLatin1String("--make")) {
        Bench made;
        // The folder has to outlive the process, as the database whose path is printed here is
        // meant to be read later.
        made.dir.setAutoRemove(false);
        const QString db = made.newDatabase();
        fillForRead(db, args.at(3).toInt());
        std::printf("%s\n", qPrintable(db));
        return 0;
    }
    if (args.size() == 2 && args.at(1) == QLatin1String("--versions")) {
        Bench made;
        sequenceVersions(made.newDatabase());
        return 0;
    }
    const int readCount = args.size() > 1 ? args.at(1).toInt() : 100000;
    Bench bench;

    // "reads" as the second argument skips the inserting runs.
    if (args.size() < 3 || args.at(2) != QLatin1String("reads")) {
        std::printf("inserting (one transaction per run, ids from the id source in mode 0):\n");
        // This rate is the baseline for the mapper at 10000 objects and for the run with known
        // ids.
        const double driver = insertDriver(bench.newDatabase(), 10000);
        std::printf("  %-52s %10.0f rows/s\n", "driver alone, prepared insert, 10000 rows", driver);
        const double at10 = insertThroughMapper(bench.newDatabase(), 10000);
        // The target is 15000 objects a second written as a share of the driver's rate, so its
        // verdict agrees with the absolute one below. With a driver at 50000 rows a second the
        // target ratio is 0.30.
        ratio("through the mapper, 10000 objects (vs driver)", at10, "objects/s", driver, 15000.0 / driver);
        std::printf("  %-52s %10.0f objects/s (target >= 15000) %s\n", "through the mapper, 10000 objects", at10,
                    at10 >= 15000 ? "met" : "NOT MET");
        for (int n : {40000, 100000}) {
            const double rate = insertThroughMapper(bench.newDatabase(), n);
            const QByteArray what = QByteArray("per-object cost at ") + QByteArray::number(n) + " vs 10000";
            // Cost is the inverse of the rate, so the ratio is the rate at 10000 over the rate
            // here. 20000 against 18000 gives 1.111, above the 1.10 allowed.
            std::printf("  %-52s %10.0f objects/s, cost ratio %.3f (target <= 1.10) %s\n", what.constData(), rate,
                        at10 / rate, at10 / rate <= 1.10 ? "met" : "NOT MET");
        }
        const double known = insertKnownIds(bench.newDatabase(), 10000);
        std::printf("  %-52s %10.0f objects/s (target >= 30000) %s, ratio to driver %.3f\n",
                    "known ids, 10000 objects", known, known >= 30000 ? "met" : "NOT MET", known / driver);
    }

    std::printf("reading %d rows back:\n", readCount);
    const QString readDb = bench.newDatabase();
    // insertDriver has removed its connection by the time it returns, so the child processes below
    // can open the file.
    fillForRead(readDb, readCount);
    // Each peak in a process of its own, while this one holds no attachment (the embedded
    // engine of another process cannot open the file then).
    const qint64 driverPeak = childPeakKb(QStringLiteral("driver"), readDb);
    const qint64 objectPeak = childPeakKb(QStringLiteral("objects"), readDb);
    int rows = 0;
    // Comes after both memory runs, because from here on this process attaches to the database
    // itself.
    const double driverRead = readDriver(readDb, &rows);
    std::printf("  %-52s %10.0f rows/s\n", "driver alone, every value", driverRead);
    TPDList *kept = nullptr;
    const double objectRead = readObjects(readDb, &rows, &kept);
    ratio("objects through the mapper into a list", objectRead, "objects/s", driverRead, 0.8);
    // The difference of the peaks in bytes, shared among the objects: 34000 KB more for 100000
    // objects is about 348 bytes each. At least 1 is used as the divisor in case nothing was read.
    const double perObject = double(objectPeak - driverPeak) * 1024.0 / qMax(rows, 1);
    std::printf("  %-52s %10.0f bytes (peak %lld KB over the driver's %lld KB; target <= 350) %s\n",
                "memory per object", perObject, objectPeak, driverPeak, perObject <= 350 ? "met" : "NOT MET");
    FreeSQLFactories();
    return 0;
}

#include "bench_mapper.moc"
