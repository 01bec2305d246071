// statement_import_bench: a card statement of 10,000 payments over 20 terminals loaded by the
// scheduled import on an embedded Firebird database, then the same file loaded again, when every
// payment matches a stored line. Reading the file's XML alone is timed as the baseline.
#include <finance/desk/fin_desk_import.h>
#include <finance/desk/finance_desk.h>
#include <finance/model/finance_model.h>

#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/flow.h>
#include <flow/flow_factory.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <testing/bench_database.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Returns the first column of the first row as a number. No row gives 0, and so does a null, such
// as the sum over an empty table.
double stored(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    q->SetSQL(sql);
    q->Open();
    const double v = q->Eof() ? 0 : q->FieldValue(0).toDouble();
    q->Close();
    return v;
}

// Payment i of terminal i % 20: 1.00 to 100.99 BYN, a card number and code of its own.
QByteArray statement(int payments, int terminals, double &total)
{
    // The file's own totals, SUMM_VAL and SUMM_TERM, are written as 0. The sum to check against is
    // gathered in total instead.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FILE><DATE>2026-03-05</DATE><OPER><VAL>BYN</VAL>"
                     "<SUMM_VAL>0</SUMM_VAL>";
    total = 0;
    for (int t = 0; t < terminals; ++t) {
        xml += "<TERM_ID TERM_ID=\"B" + QByteArray::number(t) + "\"><SUMM_TERM>0</SUMM_TERM><PROC_DOM>2,5</PROC_DOM>";
        // Stepping by the number of terminals writes each payment exactly once: with 20 terminals,
        // terminal 3 gets payments 3, 23, 43 and so on.
        for (int i = t; i < payments; i += terminals) {
            // Payment 0 is 100 cents, payment 1 is 137, and payment 271 wraps round to 127. As 37
            // shares no factor with 10000, any 10,000 payments in a row have different sums.
            const int cents = 100 + (i * 37) % 10000;
            total += cents / 100.0;
            // The sum has a decimal comma and two digits of cents: 105 becomes 1,05, where without
            // the padding it would read 1,5. The large base added to i keeps the card number at 16
            // digits.
            xml += "<RN><TRAN_DT>2026-03-04</TRAN_DT><CRD>4111" + QByteArray::number(100000000000LL + i)
                + "</CRD><SUMM>" + QByteArray::number(cents / 100) + "," + QByteArray::number(cents % 100).rightJustified(2, '0')
                + "</SUMM><AUT_COD>" + QByteArray::number(100000 + i) + "</AUT_COD></RN>";
        }
        xml += "</TERM_ID>";
    }
    return xml + "</OPER></FILE>\n";
}

int run(int payments, int terminals)
{
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("statement_bench.fdb"));
    RegisterCommonClasses();
    RegisterSysClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFinanceModelClasses();
    RegisterFlowStdProcs();
    RegisterFinanceDeskClasses();
    TSDSession *session = OpenBenchDatabase(database);
    // The named queries are read from the source tree, so the program needs that tree when it
    // runs.
    for (const char *module : {"/core/system/texts/", "/refbooks/sql/", "/flow/sql/", "/finance/model/sql/"})
        LoadBenchNamedTexts(QStringLiteral(ZELMAR_SOURCE_DIR) + QLatin1String(module));
    SetSecondSession(session);

    BenchExec(session, QStringLiteral("insert into currency (currency_id, kod, name, nde, round_to, koef)"
                                      " values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1)"));
    // The rate starts on 1 January 2026, before the March dates in the statement, so it is in
    // force for them.
    BenchExec(session, QStringLiteral("insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef)"
                                      " values (9203, '2026-01-01', 9104, 2, 1.0, 1)"));
    BenchExec(session, QStringLiteral("insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя')"));
    BenchExec(session, QStringLiteral("insert into org (org_id, kod, name) values (9303, 'BANK', 'Эквайер')"));
    BenchExec(session, QStringLiteral("insert into flow_process_in (id, kod, name, pd_class) values (9401, 'BPS', "
                                      "'БПС', 'TpdFinMoneyDoc2CrCheck')"));
    BenchExec(session, QStringLiteral("insert into flow_process_in (id, kod, name, pd_class) values (9402, 'BPSCC', "
                                      "'БПС СС', 'TpdFinMoneyDoc2CrCheck')"));
    // The codes B0, B1 and so on must equal the TERM_ID values that statement() writes.
    for (int t = 0; t < terminals; ++t)
        BenchExec(session, QStringLiteral("insert into base_nsi (base_nsi_id, table_name, kod, nsi_filter_1) values "
                                          "(%1, 'FIN_MONEY_DOC_CONTRACT_INFO', 'B%2', 'CK')")
                               .arg(9500 + t)
                               .arg(t));
    // These settings repeat the ids inserted above, so the two have to be changed together.
    SetNdeCurrencyID(session, TObjectID::fromInt(9104));
    SetBaseCurrencyID(session, TObjectID::fromInt(9104));
    SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
    SetConstValue(session, QStringLiteral("ORG_ACCOUNT_INET"), QStringLiteral("9303"));
    SetConstValue(session, QStringLiteral("FIN_MONEY_DOC_FLOW_PROC_BPS_ID"), QStringLiteral("9401"));
    SetConstValue(session, QStringLiteral("FIN_MONEY_DOC_FLOW_PROC_BPS_CC_ID"), QStringLiteral("9402"));
    session->Commit();

    double total = 0;
    const QByteArray xml = statement(payments, terminals, total);
    const QString inbox = folder.filePath(QStringLiteral("bps"));
    QDir().mkpath(inbox);
    // Puts the file in place anew for each load, replacing one left there. It is closed when the
    // lambda returns, so its content is complete before the import starts.
    const auto drop = [&] {
        QFile f(inbox + QStringLiteral("/statement.xml"));
        f.open(QIODevice::WriteOnly);
        f.write(xml);
    };
    QElapsedTimer clock;
    clock.start();
    XmlDocumentPtr parsed = XmlLoadFromText(xml);
    const double parseMs = clock.nsecsElapsed() / 1e6;
    // The parsed tree is freed so that it does not take up memory during the timed loads.
    parsed.reset();

    double ms[2] = {0, 0};
    int results[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        drop();
        // Started after the file is written, so the time covers the import alone.
        clock.start();
        results[pass] = TFlowUpdateFactory::Instance()->Execute(QStringLiteral("ImportMoneyDocFromBPS"), QString(),
            inbox, QString(), TObjectID(), TObjectID(), 1);
        ms[pass] = clock.nsecsElapsed() / 1e6;
    }
    // Only reported: a file left behind does not change the exit code.
    for (const QString &left : QDir(inbox).entryList(QDir::Files))
        std::printf("left in the folder: %s\n", left.toLocal8Bit().constData());
    // Counted after both loads, so a second load that stored its payments again would show here as
    // 20,000 lines instead of 10,000.
    const double lines = stored(session, QStringLiteral("select count(*) from fin_money_doc_contract"));
    const double psum = stored(session, QStringLiteral("select sum(psum) from fin_money_doc"));
    std::printf("statement of %d payments over %d terminals, %lld bytes; reading its XML alone: %.0f ms\n", payments,
        terminals, static_cast<long long>(xml.size()), parseMs);
    std::printf("first load: %.0f ms (result %d); second load, every payment matched: %.0f ms (result %d)\n", ms[0],
        results[0], ms[1], results[1]);
    std::printf("lines stored: %.0f (expected %d); documents' sum %.2f (expected %.2f)\n", lines, payments, psum, total);
    // The shared session is withdrawn before it is disconnected, and the database is closed before
    // the temporary folder is removed on return.
    SetSecondSession(nullptr);
    session->Disconnect();
    // Gives 0 only if the line count, the sum and both results are right, otherwise 1. The sums
    // are added up as floating-point numbers, so they may differ by less than half a cent.
    return lines == payments && qAbs(psum - total) < 0.005 && results[0] == 1 && results[1] == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing, zero, negative or non-numeric argument falls back to 10,000 payments.
    const int payments = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    try {
        return run(payments > 0 ? payments : 10000, 20);
    } catch (const EFWError &e) {
        std::fprintf(stderr, "statement_import_bench: %s\n", e.message().toLocal8Bit().constData());
        // Code 2 marks a run stopped by an error, as distinct from 1 for a finished run with wrong
        // figures.
        return 2;
    }
}
