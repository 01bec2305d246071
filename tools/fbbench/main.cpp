// zelmar-fbbench: the persistence benchmark on an embedded Firebird database, with its
// baselines measured in the same run (a plain client-library routine, Qt's QIBASE driver where
// installed, the project's driver alone), printing medians and ratios. Run by hand.
#include "fbbench_c.h"
#include "fbbench_objects.h"
#include "fbbench_sql.h"

#include <core/sql/db_schema.h>
#include <core/fbsql/fbdriver.h>
#include <core/base/fw_exceptions.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

// The defaults repeat those of the command-line options, which main() writes over them; a change
// belongs in both places. limitSeconds holds for one child process, not for the whole object part.
struct Settings
{
    int rows = 100000;
    int runs = 5;
    int objectRuns = 5;
    int limitSeconds = 120;
    bool objects = true;
};

// Flushing after each line keeps the progress visible during long runs and in order with what
// child processes write to the error channel.
void say(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Adding 0.5 before the cut to an integer rounds to the nearest. The commas go in from the right,
// so the positions still to come do not move: 1234567.6 becomes 1234568, then 1234,568, then
// 1,234,568.
QString thousands(double value)
{
    QString digits = QString::number(qint64(value + 0.5));
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return digits;
}

// The median rate (count per second) of the runs that finished; empty when none did.
class Figure
{
public:
    // The floor on seconds avoids a division by zero. With seconds given as 1.0 the count is
    // stored unchanged, which is how child() keeps peak memory in kB in a Figure.
    void add(int count, double seconds) { m_rates.push_back(count / qMax(seconds, 1e-9)); }
    void note(const QString &text) { m_note = text; }
    bool has() const { return !m_rates.empty(); }
    // Needs at least one rate, so callers ask has() first: with none, the indexes would lie
    // outside the list. It sorts a copy and leaves the order of the runs alone. Rates of 10, 20,
    // 30 and 40 give (20 + 30) / 2 = 25; of three rates the middle one is taken.
    double median() const
    {
        std::vector<double> r = m_rates;
        std::sort(r.begin(), r.end());
        const size_t n = r.size();
        return n % 2 ? r[n / 2] : (r[n / 2 - 1] + r[n / 2]) / 2;
    }
    // The note appears only while there is no rate at all; once one run has finished, the median
    // hides it.
    QString text(const QString &unit) const
    {
        if (!has())
            return m_note.isEmpty() ? QStringLiteral("n/a") : m_note;
        return thousands(median()) + u' ' + unit;
    }

private:
    std::vector<double> m_rates;
    QString m_note;
};

// Above 1 means that a is the faster of the two. A missing side gives "n/a", which also keeps
// median() from being called on an empty figure.
QString ratio(const Figure &a, const Figure &b)
{
    if (!a.has() || !b.has())
        return QStringLiteral("n/a");
    return QString::number(a.median() / b.median(), 'f', 2);
}

// The calls go in order: prepare(), then driverPart() and, if wanted, objectPart(), then print().
// The databases that prepare() makes serve as masters: each measured piece works on a copy from
// freshCopy(), so no run sees the rows of an earlier one. The parts only collect into the Figure
// members, and print() reads them.
class Bench
{
public:
    explicit Bench(const Settings &s)
        : m_settings(s)
    {
    }

    // Makes the pristine databases: empty.fdb (the schema and the bench tables), filled.fdb
    // (bench_rows holding the rows) and fifth.fdb (a fifth of them, for the growth of memory
    // with the count), in the temporary folder or in a given one.
    bool prepare(const QString &folder = QString())
    {
        // The temporary folder matters only when no folder is given; files made in a given folder
        // stay there after the program ends.
        if (folder.isEmpty() && !m_dir.isValid())
            return failed(QStringLiteral("no temporary folder"));
        const QDir dir(folder.isEmpty() ? m_dir.path() : folder);
        m_empty = dir.filePath(QStringLiteral("empty.fdb"));
        m_filled = dir.filePath(QStringLiteral("filled.fdb"));
        m_fifth = dir.filePath(QStringLiteral("fifth.fdb"));
        const QString script = dir.filePath(QStringLiteral("bench.sql"));
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            return failed(f.errorString());
        f.write(QByteArray(fbb_bench_table) + ";\n" + benchObjectTable().toUtf8() + ";\n");
        f.close();
        // The environment variable goes before the list compiled in, so another schema can be
        // measured without a new build.
        QString list = qEnvironmentVariable("ZELMAR_SCHEMA_LIST");
        if (list.isEmpty())
            list = QStringLiteral(ZELMAR_SCHEMA_LIST);
        try {
            CreateDatabaseFromSchema(m_empty, SchemaScripts(list) << script);
        } catch (const EFWError &e) {
            return failed(e.message());
        }
        // QFile::copy() carries the permissions over, so they are set before the two copies below
        // are made and filled.
        QFile::setPermissions(m_empty, QFile::ReadOwner | QFile::WriteOwner);
        QString error;
        // The chain stops at the first step that fails, and both copies are taken from empty.fdb,
        // which must therefore stay without rows. QFile::copy() does not overwrite, so files left
        // in a given folder from before make this step fail.
        if (!QFile::copy(m_empty, m_filled) || !fillObjectTable(m_filled, m_settings.rows, &error)
            || !QFile::copy(m_empty, m_fifth) || !fillObjectTable(m_fifth, fifthRows(), &error))
            return failed(QStringLiteral("filling bench_rows: ") + error);
        return true;
    }

    void driverPart()
    {
        const bool qibase = QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE"));
        if (!qibase)
            say(QStringLiteral("Qt's QIBASE driver is not installed (Debian: libqt6sql6-ibase): its figures are skipped."));
        // The contenders take turns within each run instead of finishing one after the other, so a
        // drift in the machine's speed touches them all.
        for (int run = 0; run < m_settings.runs; ++run) {
            say(QStringLiteral("driver run %1 of %2 …").arg(run + 1).arg(m_settings.runs));
            {
                // The insert and the select share one copy, because the select reads the rows that
                // the insert has just written.
                const QString db = freshCopy(m_empty);
                FbbResult r;
                const QByteArray path = QFile::encodeName(db);
                if (fbb_c_insert(path.constData(), m_settings.rows, &r))
                    m_cInsert.add(m_settings.rows, r.seconds);
                else
                    say(QStringLiteral("C insert: ") + QString::fromUtf8(r.error));
                // The rate is reckoned from the rows the routine reports as read, not from the
                // number asked for.
                int rows = 0;
                if (fbb_c_select(path.constData(), &r, &rows))
                    m_cSelect.add(rows, r.seconds);
                else
                    say(QStringLiteral("C select: ") + QString::fromUtf8(r.error));
                QFile::remove(db);
            }
            if (qibase)
                qtRun(QStringLiteral("QIBASE"), &m_ibInsert, &m_ibSelect);
            qtRun(FbDriver::driverName(), &m_zfInsert, &m_zfSelect);
        }
    }

    // Each piece has its own Figure, and objects-insert runs at three sizes to show whether the
    // rate holds as the count grows. The read modes take the whole table, so their count is passed
    // as 0; filled.fdb and fifth.fdb decide how much they read.
    void objectPart()
    {
        const int n = m_settings.objectRuns;
        for (int run = 0; run < n; ++run) {
            say(QStringLiteral("object run %1 of %2 …").arg(run + 1).arg(n));
            child(QStringLiteral("driver-insert"), m_empty, 10000, &m_drvInsert10k);
            child(QStringLiteral("objects-insert"), m_empty, 10000, &m_objInsert10k);
            child(QStringLiteral("objects-insert"), m_empty, 40000, &m_objInsert40k);
            child(QStringLiteral("objects-insert"), m_empty, 100000, &m_objInsert100k);
            child(QStringLiteral("objects-known"), m_empty, 10000, &m_objKnown10k);
            child(QStringLiteral("driver-read"), m_filled, 0, &m_drvRead, &m_drvReadKb);
            child(QStringLiteral("objects-read"), m_filled, 0, &m_objRead, &m_objReadKb);
            child(QStringLiteral("driver-read"), m_fifth, 0, &m_drvReadFifth, &m_drvReadFifthKb);
            child(QStringLiteral("objects-read"), m_fifth, 0, &m_objReadFifth, &m_objReadFifthKb);
        }
    }

    void print() const
    {
        say(QString());
        say(QStringLiteral("Medians of %1 runs (object layer: %2), %3 rows x 10 columns, TZ=%4")
                .arg(m_settings.runs)
                .arg(m_settings.objectRuns)
                .arg(thousands(m_settings.rows))
                .arg(qEnvironmentVariableIsSet("TZ") ? qEnvironmentVariable("TZ") : QStringLiteral("(unset)")));
        row(QStringLiteral("work"), QStringLiteral("figure"), QStringLiteral("baseline"), QStringLiteral("ratio"),
            QStringLiteral("target"));
        row(QStringLiteral("insert rows, one transaction, prepared"), u"ZFIREBIRD " + m_zfInsert.text(QStringLiteral("rows/s")),
            u"C " + m_cInsert.text(QStringLiteral("rows/s")) + u"; QIBASE " + m_ibInsert.text(QStringLiteral("rows/s")),
            ratio(m_zfInsert, m_cInsert), QStringLiteral("0.82 of C"));
        row(QStringLiteral("select every column"), u"ZFIREBIRD " + m_zfSelect.text(QStringLiteral("rows/s")),
            u"C " + m_cSelect.text(QStringLiteral("rows/s")) + u"; QIBASE " + m_ibSelect.text(QStringLiteral("rows/s")),
            ratio(m_zfSelect, m_cSelect), QStringLiteral("0.8 of C"));
        row(QStringLiteral("  QIBASE against C (insert; select)"), QString(), QString(),
            ratio(m_ibInsert, m_cInsert) + u"; " + ratio(m_ibSelect, m_cSelect), QString());
        if (!m_settings.objects)
            return;
        row(QStringLiteral("insert 10,000 objects through a mapper"), m_objInsert10k.text(QStringLiteral("/s")),
            u"driver alone " + m_drvInsert10k.text(QStringLiteral("/s")), ratio(m_objInsert10k, m_drvInsert10k),
            QStringLiteral("15,000/s"));
        row(QStringLiteral("insert 40,000 objects through a mapper"), m_objInsert40k.text(QStringLiteral("/s")),
            u"10,000 objects " + m_objInsert10k.text(QStringLiteral("/s")), ratio(m_objInsert40k, m_objInsert10k),
            QStringLiteral("0.9 of 10,000"));
        row(QStringLiteral("insert 100,000 objects through a mapper"), m_objInsert100k.text(QStringLiteral("/s")),
            u"10,000 objects " + m_objInsert10k.text(QStringLiteral("/s")), ratio(m_objInsert100k, m_objInsert10k),
            QStringLiteral("0.9 of 10,000"));
        row(QStringLiteral("insert 10,000 objects whose ids are known"), m_objKnown10k.text(QStringLiteral("/s")),
            u"driver alone " + m_drvInsert10k.text(QStringLiteral("/s")), ratio(m_objKnown10k, m_drvInsert10k),
            QStringLiteral("30,000/s"));
        row(QStringLiteral("read back 100,000 objects"), m_objRead.text(QStringLiteral("/s")),
            u"driver alone " + m_drvRead.text(QStringLiteral("/s")), ratio(m_objRead, m_drvRead), QStringLiteral("0.8"));
        QString bytes = QStringLiteral("n/a");
        // Peaks are in kB, hence the factor 1024. With 100,000 rows, an object peak of 80,000 kB
        // and a driver peak of 45,000 kB, the difference of 35,000 kB gives 358 bytes an object.
        if (m_objReadKb.has() && m_drvReadKb.has() && m_objRead.has()) {
            const double perObject = (m_objReadKb.median() - m_drvReadKb.median()) * 1024.0 / m_settings.rows;
            bytes = thousands(perObject) + QStringLiteral(" bytes");
        }
        row(QStringLiteral("  memory per object read (peak RSS over driver's)"), bytes,
            u"driver's peak " + thousands(m_drvReadKb.has() ? m_drvReadKb.median() : 0) + u" kB", QString(),
            QStringLiteral("350 bytes"));
        // What each further object adds: the growth of the object run's peak over the growth of
        // the driver's between a fifth of the rows and all of them, so that what the session
        // holds whatever the count (its connection, the mapper) is left out.
        QString growth = QStringLiteral("n/a");
        // With 100,000 rows the fifth is 20,000 and more is 80,000. With a single row both
        // databases hold one row and more is 0, which the test below keeps out of the division.
        const int more = m_settings.rows - fifthRows();
        if (more > 0 && m_objReadKb.has() && m_drvReadKb.has() && m_objReadFifthKb.has() && m_drvReadFifthKb.has()) {
            // If the object peak grows by 30,000 kB and the driver's by 2,000 kB over those 80,000
            // rows, 28,000 kB remain, or 358 bytes for each further object.
            const double kb = (m_objReadKb.median() - m_objReadFifthKb.median())
                - (m_drvReadKb.median() - m_drvReadFifthKb.median());
            growth = thousands(kb * 1024.0 / more) + QStringLiteral(" bytes");
        }
        row(QStringLiteral("  memory each further object adds (fifth to all)"), growth, QString(), QString(), QString());
    }

private:
    // leftJustified() pads but does not cut, so a text longer than its column pushes the rest of
    // the line to the right.
    static void row(const QString &work, const QString &figure, const QString &baseline, const QString &r,
        const QString &target)
    {
        say(work.leftJustified(50) + u' ' + figure.leftJustified(26) + u' ' + baseline.leftJustified(50) + u' '
            + r.leftJustified(11) + u' ' + target);
    }

    // prepare() and print() must agree on this number, so both take it from here. The floor of 1
    // covers row counts below 5, where the division gives 0.
    int fifthRows() const { return qMax(1, m_settings.rows / 5); }

    // Returns false so that prepare() can report and leave in one statement.
    bool failed(const QString &error)
    {
        say(QStringLiteral("zelmar-fbbench: ") + error);
        return false;
    }

    // The counter gives each copy a new name, since QFile::copy() refuses a target that exists.
    // The caller removes the file when its piece is done.
    QString freshCopy(const QString &pristine)
    {
        const QString path = m_dir.filePath(QStringLiteral("run-%1.fdb").arg(++m_copies));
        QFile::copy(pristine, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // The select follows on the same copy and reads what the insert left. A piece that fails
    // prints its error and adds no rate, so the median rests on the runs that succeeded.
    void qtRun(const QString &driver, Figure *insert, Figure *select)
    {
        const QString db = freshCopy(m_empty);
        const BenchRun in = qtInsertRows(driver, db, m_settings.rows);
        if (in.ok)
            insert->add(in.rows, in.seconds);
        else
            say(driver + QStringLiteral(" insert: ") + in.error);
        const BenchRun out = qtSelectRows(driver, db);
        if (out.ok)
            select->add(out.rows, out.seconds);
        else
            say(driver + QStringLiteral(" select: ") + out.error);
        QFile::remove(db);
    }

    // One piece of object work in a child process, so that its peak memory is its own. A run
    // past the time limit is stopped and the figure is not tried again.
    void child(const QString &mode, const QString &pristine, int count, Figure *rate, Figure *peakKb = nullptr)
    {
        // A Figure is known by its address, so giving up on one size of a mode does not stop the
        // other sizes.
        if (m_gaveUp.contains(rate))
            return;
        const QString db = freshCopy(pristine);
        QProcess p;
        // Errors of the child pass straight through to the user, while its standard output is kept
        // for the RESULT line.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The program's own name and these four make the five arguments that main() looks for
        // before it runs a piece of work.
        p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--work"), mode, db, QString::number(count)});
        const bool finished = p.waitForFinished(m_settings.limitSeconds * 1000);
        if (!finished) {
            // Waiting after the kill lets the process end before its database is removed and
            // before the QProcess goes out of scope.
            p.kill();
            p.waitForFinished();
            rate->note(QStringLiteral("not done in %1 s").arg(m_settings.limitSeconds));
            m_gaveUp.append(rate);
        } else {
            // A line "RESULT 0.8 10000 51200" splits into four parts and gives a rate of 10000 /
            // 0.8 = 12,500 a second and a peak of 51,200 kB. A different number of parts counts as
            // a failed run.
            const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
            if (p.exitCode() == 0 && out.size() == 4 && out[0] == "RESULT") {
                rate->add(out[2].toInt(), out[1].toDouble());
                if (peakKb)
                    peakKb->add(int(out[3].toLong()), 1.0);
            } else {
                say(mode + QStringLiteral(": failed"));
            }
        }
        QFile::remove(db);
    }

    Settings m_settings;
    // Removes the folder, with the databases in it, when the Bench is destroyed.
    QTemporaryDir m_dir;
    QString m_empty;
    QString m_filled;
    QString m_fifth;
    int m_copies = 0;
    Figure m_cInsert, m_cSelect, m_ibInsert, m_ibSelect, m_zfInsert, m_zfSelect;
    Figure m_drvInsert10k, m_objInsert10k, m_objInsert40k, m_objInsert100k, m_objKnown10k;
    // The figures whose names end in Kb hold peak memory in kB, not rates.
    Figure m_drvRead, m_objRead, m_drvReadKb, m_objReadKb;
    Figure m_drvReadFifth, m_objReadFifth, m_drvReadFifthKb, m_objReadFifthKb;
    // Points at the Figure members of this same object and owns nothing.
    QList<const Figure *> m_gaveUp;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // This must come before the parser, which does not know --work and would end the program with
    // an error.
    if (args.size() == 5 && args[1] == QLatin1String("--work"))
        return runObjectWork(args[2], args[3], args[4].toInt());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Measures the Firebird driver and the object layer on an embedded database in a temporary folder, "
        "with a plain client-library routine and Qt's QIBASE driver as baselines."));
    parser.addHelpOption();
    const QCommandLineOption rows(QStringLiteral("rows"), QStringLiteral("Rows of the driver part."),
        QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs of the driver part."),
        QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption objectRuns(QStringLiteral("object-runs"), QStringLiteral("Runs of the object part."),
        QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption limit(QStringLiteral("limit"),
        QStringLiteral("Seconds one piece of object work may take."), QStringLiteral("s"), QStringLiteral("120"));
    const QCommandLineOption noObjects(QStringLiteral("no-objects"), QStringLiteral("Skip the object layer."));
    const QCommandLineOption makeOnly(QStringLiteral("make-databases"),
        QStringLiteral("Only make empty.fdb, filled.fdb and fifth.fdb in a folder (for profiling one piece with "
                       "--work MODE DB N), then stop."),
        QStringLiteral("folder"));
    parser.addOptions({rows, runs, objectRuns, limit, noObjects, makeOnly});
    parser.process(app);

    Settings s;
    // toInt() gives 0 for text that is no number, so the floor turns both "abc" and "-3" into 1
    // and no later loop or division meets a zero.
    s.rows = qMax(1, parser.value(rows).toInt());
    s.runs = qMax(1, parser.value(runs).toInt());
    s.objectRuns = qMax(1, parser.value(objectRuns).toInt());
    s.limitSeconds = qMax(1, parser.value(limit).toInt());
    s.objects = !parser.isSet(noObjects);
    // Comes before prepare(), which already fills bench_rows through the project's driver.
    FbDriver::registerDriver();
    Bench bench(s);
    if (parser.isSet(makeOnly))
        return bench.prepare(parser.value(makeOnly)) ? 0 : 1;
    if (!bench.prepare())
        return 1;
    bench.driverPart();
    if (s.objects)
        bench.objectPart();
    bench.print();
    return 0;
}
