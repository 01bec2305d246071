// bso_results_bench: the movement summary of a month over 20,000 old-model pack rows whose
// write-offs form chains 2,000 deep (five packs, each written off one blank at a time), on an
// embedded Firebird database.
#include <testing/bench_database.h>

#include <blanks/blanks.h>
#include <blanks/bso_results.h>
#include <blanks/bso_settings.h>

#include <core/base/fw_exceptions.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Each chain is one root row plus two rows per level, so the load is 5 * (1 + 2 * 2000) = 20,005
// rows, the figure counted in rows and printed at the end.
constexpr int Chains = 5;
// Must stay below PackSize: each level takes one blank off the front, and the last remainder has
// to keep at least one. With 2,000 of 10,000 taken, 8,000 are left.
constexpr int Depth = 2000;
constexpr qint64 PackSize = 10000;

// Fills and commits the database first, then clocks nothing but the building of the summary. An
// EFWError from any step goes up to main.
int run()
{
    // The directory and the database in it are removed when run returns, so the session is
    // disconnected before that.
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("bso_results_bench.fdb"));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterBsoClasses();
    TSDSession *session = OpenBenchDatabase(database);

    // The ids are fixed because later statements quote them: the packs name type 1002,
    // organisation 1001 and documents 1003 and 1004. Rows that others refer to come first, flow
    // types before processes and processes before documents.
    for (const char *sql : {
             "insert into org (org_id, name) values (1001, 'АГЕНТСТВО')",
             "insert into flow_type (flow_type_id, name) values (11, 'Поступление')",
             "insert into flow_type (flow_type_id, name) values (12, 'Перемещение')",
             "insert into flow_type (flow_type_id, name) values (13, 'Выбытие')",
             "insert into flow_type (flow_type_id, name) values (14, 'Списание')",
             "insert into flow_type (flow_type_id, name) values (15, 'Прочее')",
             "insert into flow_process_in (id, name, flow_type_id) values (21, 'Поступление', 11)",
             "insert into flow_process_in (id, name, flow_type_id) values (24, 'Списание', 14)",
             "insert into bso_type (type_id, kod, code, code_sim, name, kod_avia) values (1002, 'TKT/555', 1, 'TKT',"
             " 'Билет', '555')",
             "insert into bso_doc (doc_id, status, num_reg, dat_reg, org_id, doc_type_id, flow_process_in_id)"
             " values (1003, 2, 1, '2024-02-01', 1001, 4, 21)",
             "insert into bso_doc (doc_id, status, num_reg, dat_reg, org_id, doc_type_id, flow_process_in_id)"
             " values (1004, 2, 2, '2024-03-05', 1001, -4, 24)",
         })
        BenchExec(session, QString::fromUtf8(sql));
    // The settings tie each role to one of the flow types 11 to 15 inserted above. The write-off
    // role gets 14, the type of process 24, which document 1004 carries; with another value here
    // the March rows would no longer match that role.
    SetBsoExtInFlowTypeID(session, TObjectID::fromInt(11));
    SetBsoMoveInFlowTypeID(session, TObjectID::fromInt(12));
    SetBsoMoveOutFlowTypeID(session, TObjectID::fromInt(13));
    SetBsoWOffFlowTypeID(session, TObjectID::fromInt(14));
    SetBsoOtherOutFlowTypeID(session, TObjectID::fromInt(15));

    // Each chain: the root of February, then per level the written-off first blank (no holder)
    // and the remainder (held, issued onward but the last), each the child of the remainder before.
    const QString insert = QStringLiteral(
        "insert into bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id,"
        " dat_in, doc_in_id, dat_out, doc_out_id, parent_id, org_id) values (%1, '555', %2, %3, %4, 1002, '%5', %6,"
        " '%5', %6, %7, %8, %9, %10)");
    qint64 nextId = 100000;
    int rows = 0;
    for (int c = 0; c < Chains; ++c) {
        // PackSize is 64-bit, so the whole sum is too. Chain 1 runs from 4212310000 to 4212319999,
        // directly after chain 0 and without overlap.
        const qint64 first = 4212300000 + c * PackSize;
        const qint64 last = first + PackSize - 1;
        qint64 parent = nextId++;
        // QString::arg fills the lowest place marker left, so the calls must keep the order %1 to
        // %10. %5 and %6 stand twice in the text and are filled together, which makes the date and
        // document of creation also those of receipt.
        BenchExec(session, insert.arg(parent).arg(first).arg(last).arg(PackSize).arg(QStringLiteral("2024-02-01"))
                               .arg(1003).arg(QStringLiteral("'2024-03-05'")).arg(1004).arg(QStringLiteral("null"))
                               .arg(1001));
        ++rows;
        for (int k = 0; k < Depth; ++k) {
            const qint64 blank = first + k;
            BenchExec(session, insert.arg(nextId++).arg(blank).arg(blank).arg(1).arg(QStringLiteral("2024-03-05"))
                                   .arg(1004).arg(QStringLiteral("null")).arg(QStringLiteral("null")).arg(parent)
                                   .arg(QStringLiteral("null")));
            // The id is kept because the next level names this row as its parent.
            const qint64 rest = nextId++;
            const bool lastLevel = k == Depth - 1;
            // At level 0 of chain 0 blank 4212300000 goes and the remainder is 4212300001 to
            // 4212309999, last - blank = 9,999 blanks.
            BenchExec(session, insert.arg(rest).arg(blank + 1).arg(last).arg(last - blank)
                                   .arg(QStringLiteral("2024-03-05")).arg(1004)
                                   .arg(lastLevel ? QStringLiteral("null") : QStringLiteral("'2024-03-05'"))
                                   .arg(lastLevel ? QStringLiteral("null") : QStringLiteral("1004"))
                                   .arg(parent).arg(1001));
            parent = rest;
            rows += 2;
        }
    }
    // Committed before the clock starts, so the inserts stay out of the measured time.
    session->Commit();

    QElapsedTimer clock;
    clock.start();
    // The roots came in on 1 February, before the period, and every split is dated 5 March, inside
    // it.
    std::unique_ptr<TpdBsoObjMoveResultList> summary(TpdBsoObjMoveResultList::CreateMoveResult(
        session, nullptr, TDateTime::fromDate(QDate(2024, 3, 1)), TDateTime::fromDate(QDate(2024, 3, 31)), nullptr,
        nullptr, nullptr, QString()));
    // Read before the totals are added up, so that loop is not measured.
    const double ms = clock.nsecsElapsed() / 1e6;
    int written = 0;
    for (int i = 0; i < summary->Count(); ++i)
        written += summary->Items(i)->PcountOut();
    std::printf("pack rows: %d in %d chains %d deep\n", rows, Chains, Depth);
    std::printf("movement summary of March 2024: %d rows, %d blanks written off, in %.1f ms (target under 2000 ms)\n",
                summary->Count(), written, ms);
    // The summary was made on the session and is released before it is disconnected.
    summary.reset();
    session->Disconnect();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run();
    } catch (const EFWError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
