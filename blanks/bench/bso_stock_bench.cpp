// bso_stock_bench: the stock at a date ("Ведомость наличия БСО") over 100,000 blanks in 1,000
// packs of 100 on an embedded Firebird database, half of the packs split by single write-offs,
// as the presence of every holder and of the organisations.
#include <testing/bench_database.h>

#include <blanks/blanks.h>
#include <blanks/bso_doc_out.h>
#include <blanks/bso_obj.h>

#include <core/base/fw_decimal.h>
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

// Blank numbers are doubles here. Whole numbers of this size are held exactly, while a 32-bit
// integer would overflow.
constexpr double FirstNumber = 5300000000;
constexpr int PackSize = 100;

TDateTime day(int d) { return TDateTime::fromDate(QDate(2024, 4, d)); }

// Stores the packs, splits every second one, then times two stock lists over the result. The three
// phases are clocked separately with one timer.
int run(int packs)
{
    QTemporaryDir folder;
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterBsoClasses();
    TSDSession *session = OpenBenchDatabase(folder.filePath(QStringLiteral("bso_stock_bench.fdb")));

    // The packs below refer to these rows by their ids 1001, 1002 and 1003.
    BenchExec(session, QStringLiteral("insert into org (org_id, name) values (1001, 'АГЕНТСТВО')"));
    BenchExec(session, QStringLiteral("insert into bso_type (type_id, kod, code, code_sim, name, kod_avia)"
                                      " values (1002, 'TKT/555', 1, 'TKT', 'Билет', '555')"));
    BenchExec(session, QStringLiteral("insert into bso_doc (doc_id, status, num_reg, dat_reg, org_id, doc_type_id)"
                                      " values (1003, 2, 1, '2024-04-01', 1001, 4)"));
    QElapsedTimer clock;
    clock.start();
    for (int p = 0; p < packs; ++p) {
        // Packs go through the model and its mapper, not raw SQL, so storeMs includes that cost.
        // Pack 1 covers 5300000100 to 5300000199.
        TpdBSOObj pack(session);
        pack.SetBSOTypeID(TObjectID::fromInt(1002));
        pack.SetStartNum(FirstNumber + double(p) * PackSize);
        pack.SetEndNum(FirstNumber + double(p) * PackSize + PackSize - 1);
        pack.SetKurs(1);
        pack.SetPSumCur(PackSize);
        pack.SetOrgID(TObjectID::fromInt(1001));
        pack.SetDocCreateID(TObjectID::fromInt(1003));
        pack.SetDocInId(TObjectID::fromInt(1003));
        pack.SetDatCreate(day(1));
        pack.SetDatIn(day(1));
        pack.Save();
    }
    // The commit is counted in the storing time, as it is in the splitting time below.
    session->Commit();
    const double storeMs = clock.nsecsElapsed() / 1e6;

    // Every second pack loses one blank in its middle to a closed write-off: three packs each.
    auto doc = std::make_unique<TpdBSODocOutWOffOrgAuto>(session);
    // Dated 2 April, one day after the packs came in and one day before the stock date, so the
    // stock asked for already reflects the splits.
    doc->SetStatus(2);
    doc->SetNumReg(1);
    doc->SetDatReg(day(2));
    doc->SetOrgID(TObjectID::fromInt(1001));
    doc->Save();
    // Restarted after the document is saved, so only the search and the splitting are measured.
    clock.start();
    for (int p = 0; p < packs; p += 2) {
        // For pack 0 this is 5300000050: 50 blanks lie below it and 49 above, which gives the
        // three parts 50 + 1 + 49.
        const double number = FirstNumber + double(p) * PackSize + PackSize / 2;
        std::unique_ptr<TpdBSOObj> holder(TpdBSOObj::CreateByNumberAt(session, QStringLiteral("555"), number, day(2)));
        // A number that nobody holds is recognised by an object without an id. The run stops
        // there, since a skipped split would make the timings describe other data.
        if (!holder->HasID())
            throw EFWError(QStringLiteral("Бланк ") + fwFloatToText(number) + QStringLiteral(" не найден"));
        holder->IssueRanges(doc.get(), fwFloatToText(number), TObjectID::fromInt(1001));
    }
    session->Commit();
    const double splitMs = clock.nsecsElapsed() / 1e6;

    // Both list factories have the same signature, so one lambda serves them. Only the creation is
    // clocked; the blanks are summed afterwards.
    const auto timed = [&](const char *what, TpdBSOObjList *(*make)(TFWObject *, const QString &, TDateTime)) {
        clock.start();
        std::unique_ptr<TpdBSOObjList> list(make(session, QString(), day(3)));
        const double ms = clock.nsecsElapsed() / 1e6;
        double blanks = 0;
        for (int i = 0; i < list->Count(); ++i)
            blanks += list->Items(i)->PCount();
        std::printf("%-34s %6d rows, %8.0f blanks, %8.1f ms (target under 1000 ms)\n", what, list->Count(), blanks, ms);
    };
    // (packs + 1) / 2 rounds up as the splitting loop does: 5 packs are split at p = 0, 2 and 4,
    // which is 3.
    std::printf("stock: %d packs of %d blanks stored in %.0f ms; %d packs split in %.0f ms\n", packs, PackSize,
                storeMs, (packs + 1) / 2, splitMs);
    timed("presence at 03.04.2024", &TpdBSOObjList::CreatePresence);
    timed("presence of organisations", &TpdBSOObjList::CreatePresenceOrg);
    // The document was made on the session, so it is released before the disconnect.
    doc.reset();
    session->Disconnect();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0, and any value below 2 falls back to 1000 in the call of
    // run.
    const int packs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    try {
        return run(packs > 1 ? packs : 1000);
    } catch (const EFWError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
