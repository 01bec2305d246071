// bso_new_bench: the new blank model on an embedded Firebird database with 100,000 free packs of
// one series: finding the free packs of a sold number (CreateFreeByNumber), and the outgoing
// fitting of that one number (the pack taken by a line, the line narrowed to the number, fitted
// and committed). Then the same search as the rounded-column form over expression indexes, for
// the choice between the two.
#include <testing/bench_database.h>

#include <blanks/blanks.h>
#include <blanks/bso_doc_new.h>
#include <blanks/bso_obj_new.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/sql/db_schema.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_params.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

// Lines times PacksPerLine gives the 100,000 packs. Both feed recursive queries below, and
// Firebird stops recursion at 1024 levels, so neither can grow much past 1000.
constexpr int Lines = 1000;
constexpr int PacksPerLine = 100;
// The distance between the starts of two packs, not their content: a pack holds PackSize - 1 = 99
// numbers and the hundredth is the gap.
constexpr int PackSize = 100;
constexpr double FirstNumber = 4210000000;


// The module's named texts into the bundle, as the login unpacks them.
TDateTime day(int d) { return TDateTime::fromDate(QDate(2024, 3, d)); }

// All three values are in milliseconds.
struct Figures
{
    double median = 0, worst = 0, mean = 0;
};

// Takes the list by value because it sorts it, leaving the caller's order alone. The list must not
// be empty. For an even size the median is the upper of the two middle values: with 300 readings
// it is the one at index 150.
Figures figures(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    Figures f;
    f.median = ms.at(ms.size() / 2);
    f.worst = ms.last();
    for (double v : ms)
        f.mean += v;
    f.mean /= ms.size();
    return f;
}

void print(const char *what, const Figures &f)
{
    std::printf("%-58s median %6.2f ms, mean %6.2f ms, worst %6.2f ms\n", what, f.median, f.mean, f.worst);
}

int run(int count, const QString &sqlFolder)
{
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("bso_new_bench.fdb"));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterBsoNewClasses();
    SetupNamedSQL();
    LoadBenchNamedTexts(sqlFolder);
    TSDSession *session = OpenBenchDatabase(database);

    BenchExec(session, QStringLiteral("insert into org (org_id, name) values (1001, 'АГЕНТСТВО')"));
    BenchExec(session, QStringLiteral("insert into bso_type (type_id, kod, code, code_sim, name, kod_avia)"
                                 " values (1002, 'TKT/555', 1, 'TKT', 'Билет', '555')"));
    BenchExec(session, QStringLiteral("insert into bso_doc_new (bso_doc_id, status, num_reg, dat_reg, org_tgt_id)"
                                 " values (1003, 2, 1, '2024-03-01', 1001)"));
    // 1,000 incoming lines of 10,000 numbers, each cut into 100 free packs of 99: the number
    // between two packs was sold earlier, so no two free packs of a line are neighbours. Written
    // by two statements, with ids far from those the session allocates.
    const QString first = QString::number(FirstNumber, 'f', 0);
    // Yields i from 0 to 999, one row per line. It is left open at the end so that each insert can
    // add its own select, or a further table expression, after it.
    const QString lineNumbers = QStringLiteral(
        "with recursive n (i) as (select 0 from rdb$database union all select i + 1 from n where i < %1)")
                                    .arg(Lines - 1);
    BenchExec(session, QStringLiteral(
        "insert into bso_doc_line (bso_line_id, doc_id, type_id, series, start_num, end_num, start_num_str,"
        " end_num_str, length_num, pcount, cost, org_id) %1"
        " select 700000000 + i, 1003, 1002, '555', %2 + i * %3, %2 + i * %3 + %3 - 1,"
        " cast(cast(%2 + i * %3 as bigint) as varchar(20)), cast(cast(%2 + i * %3 + %3 - 1 as bigint) as varchar(20)),"
        " 10, %3, 1, 1001 from n")
                      .arg(lineNumbers, first, QString::number(PacksPerLine * PackSize)));
    // Pairs each line i with each p from 0 to 99. For i = 2 and p = 3 the pack is 800000203, from
    // 4210020300 to 4210020398, 99 numbers, and 4210020399 stays out. The column doc_out_id is not
    // filled, which the raw searches below read as free through coalesce.
    BenchExec(session, QStringLiteral(
        "insert into bso_obj_new (obj_id, bso_line_id, start_num, end_num, pcount, start_num_str, end_num_str)"
        " %1, m (p) as (select 0 from rdb$database union all select p + 1 from m where p < %2)"
        " select 800000000 + i * %3 + p, 700000000 + i, %4 + (i * %3 + p) * %5, %4 + (i * %3 + p) * %5 + %5 - 2, %5 - 1,"
        " cast(cast(%4 + (i * %3 + p) * %5 as bigint) as varchar(20)),"
        " cast(cast(%4 + (i * %3 + p) * %5 + %5 - 2 as bigint) as varchar(20)) from n cross join m")
                      .arg(lineNumbers, QString::number(PacksPerLine - 1), QString::number(PacksPerLine), first,
                           QString::number(PackSize)));
        session->Commit();
    // The indexes were made on empty tables: their statistics are taken again, and a new
    // attachment plans with them.
    QStringList indexes;
    {
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        // Firebird keeps unquoted names in upper case, so the tables are spelled that way here;
        // index names come from a padded character column, hence the trim.
        q->SetSQL(QStringLiteral("select trim(rdb$index_name) from rdb$indices where rdb$relation_name in"
                                 " ('BSO_OBJ_NEW', 'BSO_DOC_LINE', 'BSO_DOC_NEW')"));
        q->Open();
        for (; !q->Eof(); q->Next())
            indexes << q->FieldValue(0).toString();
        q->Close();
    }
    for (const QString &index : indexes)
        BenchExec(session, QStringLiteral("set statistics index ") + index);
    session->Commit();
    session->Disconnect();
    session->Connect();

    // The fixed seed makes the draws repeatable, and the raw searches below start again from the
    // same seed to meet the same numbers.
    std::mt19937 random(86);
    // Both bounds are inclusive, so the offsets run from 0 to 9,999,999 and cover every line, gaps
    // included.
    std::uniform_int_distribution<qint64> pick(0, qint64(Lines) * PacksPerLine * PackSize - 1);
    QList<double> finds, fits, commits;
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        const double number = FirstNumber + double(pick(random));
        clock.start();
        std::unique_ptr<TpdBSOObjNewList> free(
            TpdBSOObjNewList::CreateFreeByNumber(session, QStringLiteral("555"), number, TObjectID::fromInt(1002)));
        // Recorded before the gap test, so searches that land in a gap count too and this list can
        // be longer than the other two.
        finds << clock.nsecsElapsed() / 1e6;
        // An offset such as 20399 leaves 99 when divided by 100, which is the gap after a pack, so
        // finding nothing is right there. Stepping i back makes the loop draw again, and the count
        // remains the number of write-offs.
        if (free->Count() == 0 && std::fmod(number - FirstNumber, PackSize) == PackSize - 1) {
            --i;
            continue;
        }
        // Outside the gaps exactly one free pack must hold the number; none or several would make
        // the timings meaningless, so the run stops.
        if (free->Count() != 1)
            throw EFWError(QStringLiteral("Пачка номера ") + QString::number(qint64(number)) + QStringLiteral(" не найдена"));

        // The ticket office's write-off of the sold number: a document of the holder, a line
        // taking the pack, narrowed to the number and fitted, committed.
        // With BSO_BENCH_TRACE set, the last write-off's statements with the time to the next one.
        std::unique_ptr<TSQLMonitorListener> trace;
        QElapsedTimer since;
        QString previous;
        // Only the last pass is traced, so the printing disturbs one reading at most.
        if (i == count - 1 && qEnvironmentVariableIsSet("BSO_BENCH_TRACE")) {
            since.start();
            trace = std::make_unique<TSQLMonitorListener>(
                [&](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
                    // A statement is printed when the next one arrives, because only then is its
                    // time known. The first call therefore prints nothing, and the last statement
                    // is never shown.
                    if (!previous.isEmpty())
                        std::printf("%8.2f ms  %s\n", since.nsecsElapsed() / 1e6, previous.left(160).toUtf8().constData());
                    previous = text;
                    since.restart();
                });
        }
        // Restarted so that the search above stays out of the fitting time, which runs from making
        // the document to the end of FitPacks.
        clock.start();
        auto doc = std::make_unique<TpdBSODocOutNew>(session);
        doc->SetStatus(1);
        doc->SetNumReg(i + 1);
        doc->SetDatReg(day(2));
        doc->SetOrgSrcID(TObjectID::fromInt(1001));
        doc->Save();
        auto *line = static_cast<TpdBSODocLine *>(doc->GetLines()->AddNew());
        line->SetBSOObjID(free->Items(0)->GetID());
        // Equal start and end narrow the line to a single blank.
        line->SetStartNum(number);
        line->SetEndNum(number);
        line->Save();
        doc->FitPacks(line);
        fits << clock.nsecsElapsed() / 1e6;
        session->Commit();
        // The clock was not restarted after the fitting, so this reading is fitting and commit
        // together.
        commits << clock.nsecsElapsed() / 1e6;
    }
    std::printf("%d free packs of %d numbers in %d lines of one series; %d sold numbers\n", Lines * PacksPerLine,
                PackSize - 1, Lines, count);
    std::printf("index choice: plain start_num and end_num, compared with bound whole numbers\n");
    print("CreateFreeByNumber (target under 20 ms):", figures(finds));
    print("outgoing fitting of one number (under 20 ms):", figures(fits));
    print("the same with its commit (forced writes):", figures(commits));

    // The rounded form over expression indexes, the same numbers.
    const auto rawSearch = [&](const QString &sql) {
        QList<double> ms;
        std::mt19937 again(86);
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        // The text is set once and only the parameter changes between passes. Each reading covers
        // binding, opening, fetching and closing.
        q->SetSQL(sql);
        for (int i = 0; i < count; ++i) {
            const double number = FirstNumber + double(pick(again));
            clock.start();
            q->SetParamValue(QStringLiteral("NUM"), number);
            q->Open();
            int rows = 0;
            // Reads to the end so that the time includes fetching every row, not just opening the
            // query.
            while (!q->Eof()) {
                ++rows;
                q->Next();
            }
            q->Close();
            ms << clock.nsecsElapsed() / 1e6;
        }
        return figures(ms);
    };
    // Ends in an open "and" to which each caller adds its own range condition. Both null and 0 in
    // doc_out_id count as free.
    const QString join = QStringLiteral("select a.* from bso_obj_new a join bso_doc_line b on b.bso_line_id = a.bso_line_id"
                                        " where b.series = '555' and b.type_id = 1002 and coalesce(a.doc_out_id, 0) = 0 and ");
    // The parts of the fitting that search by range.
    {
        // Runs a call for 30 numbers and prints its figures. Its seed differs from the main one,
        // so it does not replay the sequence just written off.
        const auto timeIt = [&](const char *what, const std::function<void(double)> &call) {
            QList<double> ms;
            std::mt19937 again(7);
            for (int i = 0; i < 30; ++i) {
                const double number = FirstNumber + double(pick(again));
                clock.start();
                call(number);
                ms << clock.nsecsElapsed() / 1e6;
            }
            print(what, figures(ms));
        };
        const TObjectID org = TObjectID::fromInt(1001), type = TObjectID::fromInt(1002);
        // The result belongs to the caller, so it is deleted inside the call, and the time
        // includes that release.
        timeIt("named text CreateByStartEndNum, first row:", [&](double n) {
            delete TpdBSOObjNewList::FirstByStartEndNum(session, n, n, org, TObjectID(), TObjectID(), type,
                                                        QStringLiteral("555"), day(2), false, TObjectID());
        });
        timeIt("the same rows by the mapper (CreateFreeByRange):", [&](double n) {
            delete TpdBSOObjNew::CreateFreeByRange(session, QStringLiteral("555"), n, n, org, TObjectID(), TObjectID(),
                                                   type, day(2), false, TObjectID());
        });
        // Fetched once outside the timed call, so the lookup of the mapper is not measured.
        auto *mapper = static_cast<TdmBSODocLine *>(GetDMObject(session, &TpdBSODocLine::staticMetaObject, false));
        timeIt("the line mapper's IsRangeUnavailable:", [&](double n) {
            mapper->IsRangeUnavailable(QStringLiteral("555"), n, n, day(2), TObjectID(), TObjectID(), org,
                                       TObjectID::fromInt(5), type);
        });
    }
    // The parameter appears twice in the condition but is set once by name, so both comparisons
    // get the same number.
    print("plain columns, plain indexes:", rawSearch(join + QStringLiteral("a.start_num <= :NUM and a.end_num >= :NUM")));
    // An index on the bare column cannot serve a condition on round() of it. This run must come
    // before the expression indexes are made, or it would no longer show the case without them.
    print("rounded columns, no expression index:",
          rawSearch(join + QStringLiteral("round(a.start_num) <= :NUM and round(a.end_num) >= :NUM")));
    // The indexed expression has to match the one in the condition, round of the same column, for
    // Firebird to use the index.
    BenchExec(session, QStringLiteral("create index bso_obj_new_rstart on bso_obj_new computed by (round(start_num))"));
    BenchExec(session, QStringLiteral("create index bso_obj_new_rend on bso_obj_new computed by (round(end_num))"));
    // Firebird builds the indexes at the commit, so it must come before the next search prepares
    // its query.
    session->Commit();
    print("rounded columns, expression indexes:",
          rawSearch(join + QStringLiteral("round(a.start_num) <= :NUM and round(a.end_num) >= :NUM")));
    // Disconnects before the temporary folder goes out of scope and removes the database file.
    session->Disconnect();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 300;
    // The second argument replaces the folder of SQL texts that was fixed at build time.
    const QString sqlFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ZELMAR_BLANKS_SQL);
    try {
        return run(count, sqlFolder);
    } catch (const EFWError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
