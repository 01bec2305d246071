// allocation_bench: a payment allocated over 10,000 open debts of one counterparty on an embedded
// Firebird database: one line a debt, each bound to its debt-control record as the allocation
// binds it, then the document saved and committed; the first and the last thousand bindings are
// timed apart, so that a cost growing with the lines already bound shows.
#include <finance/model/fin_money_doc2_kinds.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/finance_model.h>

#include <core/model/fw_pick_object.h>
#include <core/system/sys_common.h>
#include <flow/flow.h>
#include <flow/flow_doc.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <testing/bench_database.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Gives the first column of the first row as a number, or 0 when the query returns no row.
double stored(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    q->SetSQL(sql);
    q->Open();
    const double v = q->Eof() ? 0 : q->FieldValue(0).toDouble();
    q->Close();
    return v;
}

// Seeds the currency, the organisations, the contract and the debts, saves a payment without
// lines, then times the bindings and the closing save apart. The result becomes the exit code: 0
// when the remainders sum to exactly 0, otherwise 1; main returns 2 for an EFWError.
int run(int debts)
{
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("allocation_bench.fdb"));
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFinanceModelClasses();
    TSDSession *session = OpenBenchDatabase(database);
    for (const char *module : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/"})
        LoadBenchNamedTexts(QStringLiteral(ZELMAR_SOURCE_DIR) + QLatin1String(module));

    BenchExec(session, QStringLiteral("insert into currency (currency_id, kod, name, nde, round_to, koef)"
                                 " values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1)"));
    BenchExec(session, QStringLiteral("insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef)"
                                 " values (9203, '2026-01-01', 9104, 2, 1.0, 1)"));
    BenchExec(session, QStringLiteral("insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя')"));
    BenchExec(session, QStringLiteral("insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа')"));
    BenchExec(session, QStringLiteral("insert into fin_contract (contract_id, type_zap, parent_id, num, dat, num_contract,"
                                 " org_kontr_id, currency_id, psum_doc, psum_opl)"
                                 " values (101, 0, null, 1, '2026-01-02', '12', 9302, 9104, 0, 0)"));
    SetNdeCurrencyID(session, TObjectID::fromInt(9104));
    SetBaseCurrencyID(session, TObjectID::fromInt(9104));
    SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
    // Debts of 10.00 to 19.99 BYN, a different one each.
    QElapsedTimer clock;
    clock.start();
    double owed = 0;
    for (int i = 0; i < debts; ++i) {
        // The sums repeat after 1000 debts: i = 0 gives 10.00, 999 gives 19.99 and 1000 gives
        // 10.00 again. The default 10,000 debts come to 149950.00.
        const double sum = 10 + (i % 1000) / 100.0;
        owed += sum;
        // The same negative sum goes into psum_account and psum_ost, so a record starts wholly
        // unpaid. Ids run on from 100000, which is how the binding loop finds the record of debt
        // i.
        BenchExec(session, QStringLiteral("insert into money_control (money_control_id, currency_id, psum_account, psum_ost,"
                                     " type_dk, org_id, contract_id, dat_invoice, num_doc, info) values"
                                     " (%1, 9104, %2, %2, 1, 9302, 101, '2026-01-10', 'С-%3', 'Счёт %3')")
                          .arg(100000 + i)
                          .arg(-sum, 0, 'f', 2)
                          .arg(i + 1));
    }
    session->Commit();
    const double storeMs = clock.nsecsElapsed() / 1e6;

    auto doc = std::make_unique<TpdFinMoneyDoc2>(session);
    doc->TypeOpl()->SetValueIndex(1);
    doc->SetStatus(FlowStatus::InWork);
    doc->SetNum(1);
    doc->SetDat(TDateTime::fromDate(QDate(2026, 1, 15)));
    doc->SetCurrencyId(TObjectID::fromInt(9104));
    doc->SetOrgId(TObjectID::fromInt(9302));
    doc->SetDistrib(QStringLiteral("T"));
    // The payment equals the whole debt, so binding every record is expected to leave nothing
    // over.
    doc->SetPsum(owed);
    doc->SetModified(true);
    doc->Save();

    // A tenth of the debts, but at least 1 and at most 1000: 10,000 debts give 1000, 50 give 5 and
    // 7 give 1. The two slices overlap only when there is a single debt.
    const int slice = std::max(1, std::min(1000, debts / 10));
    double firstMs = 0;
    double lastMs = 0;
    clock.start();
    QElapsedTimer part;
    for (int i = 0; i < debts; ++i) {
        // One timer serves both slices: it is started again at the first debt of the last slice.
        if (i == 0 || i == debts - slice)
            part.start();
        // The cast is unchecked, so the document's list has to create lines of this class.
        auto *line = static_cast<TpdFinMoneyLine2Org *>(doc->GetLines()->AddNew());
        line->SetCurrencyId(doc->CurrencyId());
        line->SetCourse(doc->Course());
        line->SetDat(doc->Dat());
        line->SetMoneyControlId(TObjectID::fromInt(100000 + i));
        line->Save();
        if (i == slice - 1)
            firstMs = part.nsecsElapsed() / 1e6;
        if (i == debts - 1)
            lastMs = part.nsecsElapsed() / 1e6;
    }
    const double bindMs = clock.nsecsElapsed() / 1e6;
    clock.start();
    doc->Save();
    session->Commit();
    const double saveMs = clock.nsecsElapsed() / 1e6;
    const double left = stored(session, QStringLiteral("select sum(psum_ost) from money_control"));

    std::printf("allocation: %d debts of %.2f BYN in all, stored in %.0f ms\n", debts, owed, storeMs);
    // A ratio near 1 means that binding does not slow down as lines pile up. The floor of 1e-3
    // keeps the division away from zero.
    std::printf("binding every debt: %.0f ms; first %d: %.1f ms, last %d: %.1f ms, ratio %.2f\n", bindMs, slice,
                firstMs, slice, lastMs, lastMs / std::max(firstMs, 1e-3));
    std::printf("document saved and committed: %.0f ms; debt left on the records: %.2f (expected 0.00)\n", saveMs,
                left);
    // The document is destroyed before its session is disconnected; the temporary folder with the
    // database file goes last, when folder leaves its scope.
    doc.reset();
    session->Disconnect();
    return left == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0, and 0 or less falls back to 10000 below.
    const int debts = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    try {
        return run(debts > 0 ? debts : 10000);
    } catch (const EFWError &e) {
        std::fprintf(stderr, "allocation_bench: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
