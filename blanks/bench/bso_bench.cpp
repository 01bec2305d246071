// bso_bench: issuing single blanks one at a time from one pack of 10,000 blanks (of twice the
// count when more are issued) on an embedded Firebird database, each found by its number, then
// the presence at a date over the resulting tree.
#include <testing/bench_database.h>

#include <blanks/blanks.h>
#include <blanks/bso_doc_out.h>
#include <blanks/bso_obj.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/sql/db_schema.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The value is past the signed 32-bit limit of 2147483647, so numbers travel as doubles; a double
// holds whole numbers exactly up to 2^53, so adding offsets to it never rounds.
constexpr double FirstNumber = 4212300000;
constexpr int PackSize = 10000;


TDateTime day(int d) { return TDateTime::fromDate(QDate(2024, 3, d)); }

int run(int count)
{
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("bso_bench.fdb"));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterBsoClasses();
    TSDSession *session = OpenBenchDatabase(database);
    // Every issued number lies inside the pack: a larger run gets a larger pack.
    const int packSize = std::max(PackSize, 2 * count);
    // The distance between two issued numbers, at least 2 because the pack is at least twice the
    // count. With 2000 numbers the pack is 10000 and the step 5; with 6000 the pack is 12000 and
    // the step 2.
    const int step = packSize / count;
    // Keeps the number inside its own step: step 5 gives offset 3, step 2 gives offset 1. The last
    // of 2000 numbers is then 1999 * 5 + 3 = 9998 past the first, still inside the pack.
    const int offset = std::min(3, step - 1);

    BenchExec(session, QStringLiteral("insert into org (org_id, name) values (1001, 'АГЕНТСТВО')"));
    BenchExec(session, QStringLiteral("insert into bso_type (type_id, kod, code, code_sim, name, kod_avia)"
                                 " values (1002, 'TKT/555', 1, 'TKT', 'Билет', '555')"));
    // The pack below names this document as both its creating and its incoming one, and carries
    // the same date, 1 March.
    BenchExec(session, QStringLiteral("insert into bso_doc (doc_id, status, num_reg, dat_reg, org_id, doc_type_id)"
                                 " values (1003, 2, 1, '2024-03-01', 1001, 4)"));
    auto pack = std::make_unique<TpdBSOObj>(session);
    pack->SetBSOTypeID(TObjectID::fromInt(1002));
    pack->SetStartNum(FirstNumber);
    // Both ends are inclusive, hence the minus one: 10,000 blanks run from 4212300000 to
    // 4212309999.
    pack->SetEndNum(FirstNumber + packSize - 1);
    pack->SetKurs(1);
    pack->SetPSumCur(packSize);
    pack->SetOrgID(TObjectID::fromInt(1001));
    pack->SetDocCreateID(TObjectID::fromInt(1003));
    pack->SetDocInId(TObjectID::fromInt(1003));
    pack->SetDatCreate(day(1));
    pack->SetDatIn(day(1));
    pack->Save();
    // The automatic write-off of sold tickets, closed, dated the day after the arrival.
    auto doc = std::make_unique<TpdBSODocOutWOffOrgAuto>(session);
    doc->SetStatus(2);
    doc->SetNumReg(1);
    doc->SetDatReg(day(2));
    doc->SetOrgID(TObjectID::fromInt(1001));
    doc->Save();
    // Commits the setup here so that its cost does not fall into the first timed commit.
    session->Commit();

    QList<qint64> times;
    QList<qint64> work;
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        const double number = FirstNumber + double(i) * step + offset;
        clock.start();
        std::unique_ptr<TpdBSOObj> holder(
            TpdBSOObj::CreateByNumberAt(session, QStringLiteral("555"), number, day(2)));
        // A failed search shows as an object without an ID, so the ID is tested and not the
        // pointer. Any miss ends the run, since every number tried lies inside the pack.
        if (!holder->HasID())
            throw EFWError(QStringLiteral("Бланк ") + fwFloatToText(number) + QStringLiteral(" не найден"));
        holder->IssueRanges(doc.get(), fwFloatToText(number), TObjectID::fromInt(1001));
        // The clock keeps running after this reading, so the figure taken after the commit
        // includes this one.
        work << clock.nsecsElapsed();
        session->Commit();
        times << clock.nsecsElapsed();
    }
    // Adds up to 100 readings starting at `from` and turns nanoseconds into milliseconds. The
    // upper end is checked against the size, but `from` must not be negative; the count of more
    // than 100 that main passes ensures this for the last window.
    const auto sum = [&](const QList<qint64> &of, int from) {
        qint64 total = 0;
        for (int i = from; i < from + 100 && i < of.size(); ++i)
            total += of[i];
        return total / 1e6;
    };
    const double first = sum(times, 0);
    const double last = sum(times, int(times.size()) - 100);
    const double firstWork = sum(work, 0);
    const double lastWork = sum(work, int(work.size()) - 100);
    clock.start();
    // The date is one day after the write-offs, so the tree they left behind is what gets read.
    std::unique_ptr<TpdBSOObjList> presence(TpdBSOObjList::CreatePresence(session, QString(), day(3)));
    const double presenceMs = clock.nsecsElapsed() / 1e6;
    std::printf("write-offs: %d single numbers from one pack of %d\n", count, packSize);
    std::printf("first 100: %.1f ms, last 100: %.1f ms, ratio %.2f (target at most 1.5)\n", first, last, last / first);
    std::printf("of which finding and issuing, before the commit: first 100: %.1f ms, last 100: %.1f ms, ratio %.2f\n",
                firstWork, lastWork, lastWork / firstWork);
    std::printf("presence at 03.03.2024: %d packs in %.1f ms (target under 1000 ms)\n", presence->Count(), presenceMs);
    // These objects were made on the session, so they are released before it disconnects; left to
    // their scope, they would be destroyed only after the disconnect. The temporary folder,
    // declared first, goes last, when the database is closed.
    presence.reset();
    doc.reset();
    pack.reset();
    session->Disconnect();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    try {
        // Text that is not a number converts to 0, so it falls back to 2000, as does any count up
        // to and including 100.
        return run(count > 100 ? count : 2000);
    } catch (const EFWError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
