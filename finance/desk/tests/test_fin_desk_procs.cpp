// The finance desk's open and close procedures run by name through the flow factories on
// Firebird: turnover rows of the statements, penalties, extra lines of allocation documents,
// the checks and the cashier report line.
#include "fin_desk_fixture.h"

#include <finance/model/fin_bank.h>
#include <finance/model/fin_money_doc.h>
#include <finance/model/fin_money_doc2_kinds.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_article.h>
#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_settings.h>

#include <flow/flow_doc.h>
#include <flow/flow_factory.h>

#include <core/model/fw.h>
#include <core/model/fw_list.h>

#include <memory>

using zelmar::testing::FinDeskTest;

namespace {

// Base of the other test classes below. A test inserts documents with plain SQL, loads them as
// model objects, runs a procedure on them by name and then checks the tables with queries. The
// procedures work on the object passed in, while the checks read the database, so a test that
// changes rows by SQL afterwards usually loads a new object before the next procedure.
class FinDeskProcsTest : public FinDeskTest
{
protected:
    // The derived test classes inherit this, so it can run more than once in one program. It
    // therefore assigns the list instead of appending to it, which keeps a single CREATE TABLE for
    // test_mc_ref however many suites run.
    static void SetUpTestSuite()
    {
        // Rows that refer to a debt-control record, so that deleting it fails.
        extraDdl() = QStringList{QStringLiteral("CREATE TABLE test_mc_ref (id NUMERIC(18,0) NOT NULL PRIMARY KEY, "
                                                "money_control_id NUMERIC(18,0) REFERENCES money_control "
                                                "(money_control_id));")};
        // Must come after the assignment above, so that the list is already filled when the base
        // set-up runs.
        FinDeskTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        // The base set-up goes first, because the process added next belongs to the session.
        FinDeskTest::SetUp();
        // The statements inserted below carry this process's id in flow_process_in_id, so it has
        // to exist before a test inserts its first document.
        process = addProcess(QStringLiteral("KASSA"), QStringLiteral("TpdFinMoneyDoc"));
    }

    // A statement in work of 05.03.2024 with the second date 06.03.2024 in BYN, from person 3
    // (status 1, sub-division 7) to person 4 (sub-division 8, the status given), with the sum
    // and one line per out sum; the lines are numbered from the document's id + 1.
    template<class Doc = TpdFinMoneyDoc>
    std::unique_ptr<Doc> statement(qint64 docId, double psum, const QList<double> &outs, int targetStatus = 0,
                                   const QList<double> &ins = {})
    {
        // The source and target persons differ in every column (3, 1, 7 against 4, the given
        // status, 8), and so do the two dates. A procedure that took a value from the wrong side
        // or the wrong date would be caught by the queries. The owner CASHIER is likewise unlike
        // the TESTER expected in the turnover rows.
        exec(QStringLiteral("insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, dat_wire, num, "
                            "currency_id, psum, mol_src_id, mol_src_status, pdr_src_id, mol_tgt_id, mol_tgt_status, "
                            "pdr_tgt_id, owner, changetime) values (%1, 1, %2, '2024-03-05', '2024-03-06', 11, %3, %4, "
                            "3, 1, 7, 4, %5, 8, 'CASHIER', '2024-03-05 10:30:00')")
                 .arg(docId)
                 .arg(process->GetID().toInt())
                 .arg(Byn)
                 .arg(psum)
                 .arg(targetStatus));
        qint64 lineId = docId;
        for (double out : outs)
            addLine(docId, ++lineId, 0, out);
        for (double in : ins)
            addLine(docId, ++lineId, in, 0);
        // The object is created last, from rows that already include the lines.
        return load<Doc>(docId);
    }
    void addLine(qint64 docId, qint64 lineId, double in, double out)
    {
        // Callers give one of the two sums and 0 for the other, so in + out is simply the line's
        // sum whatever its direction.
        exec(QStringLiteral("insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, "
                            "currency_id, psum_in, psum_out, psum_cur) values (%1, %2, 9302, %3, %4, %5, %6)")
                 .arg(lineId)
                 .arg(docId)
                 .arg(Byn)
                 .arg(in)
                 .arg(out)
                 .arg(in + out));
    }
    template<class T>
    std::unique_ptr<T> load(qint64 docId)
    {
        // CreateById builds the object from T's own meta-object, which is what makes the downcast
        // valid. The caller owns the result. The same row may be loaded as different document
        // classes, which some tests use to close and reopen one document through procedures
        // registered for different classes.
        return std::unique_ptr<T>(static_cast<T *>(TPDObject::CreateById(&T::staticMetaObject, session, id(docId))));
    }
    qint64 rows(qint64 docId)
    {
        // Counts all turnover rows of the document, whatever their person or pr_oborot, so
        // leftovers of an earlier close show up as well.
        return count(QStringLiteral("select count(*) from fin_money_oborot where doc_id = %1").arg(docId));
    }
    qint64 linkedLines(qint64 docId)
    {
        // A null link and a link of 0 both count as not linked, so the test does not depend on
        // which of the two a reopen leaves behind.
        return count(QStringLiteral("select count(*) from fin_money_doc_contract where money_doc_id = %1 and "
                                    "coalesce(money_oborot_id, 0) <> 0")
                         .arg(docId));
    }

    TpdFinProcessIn *process = nullptr; // owned by the session
};

// Procedures are looked up by name, so a changed name, caption, class or revision is a change of
// the interface and has to be made in this table too. Some captions end in a space, and the
// comparison is exact.
TEST_F(FinDeskProcsTest, EveryProcedureIsRegisteredOnceWithItsCaptionClassAndRevision)
{
    const struct
    {
        // Chooses the factory that must hold the name: true for the close factory, false for the
        // open factory.
        bool close;
        const char *name, *cls, *caption, *revision;
    } procs[] = {
        {true, "CloseSalaryOut", "TpdFinMoneyDoc", "Закрытие работы с зарплатой", "$Revision:1.1$"},
        {true, "CloseAvansReport", "TpdFinMoneyDoc", "Закрытие работы с авансовым отчетом", "$Revision:1.1$"},
        {true, "CloseKassaOutOrg", "TpdFinMoneyDoc", "Закрытие работы с касса (выб) орг.", "$Revision:1.1$"},
        {true, "CloseKassaInOrg", "TpdFinMoneyDoc", "Закрытие работы с касса (пост) орг.", "$Revision:1.1$"},
        {true, "CloseKassaOutMol", "TpdFinMoneyDoc", "Закрытие работы с касса (выб) МОЛ", "$Revision:1.1$"},
        {true, "CloseKassaInMol", "TpdFinMoneyDoc", "Закрытие работы с касса (пост) МОЛ", "$Revision:1.1$"},
        {true, "CloseFinMoneyDoc2Org4FineLine", "TpdFinMoneyDoc2", "Закрытие работы с разноской", "$Revision:1.1$"},
        {true, "CloseCreditCheckNds", "TpdFinMoneyDoc2CrCheck", "Добавить линии комиссия банка и НДС",
         "$Revision:1.1$"},
        {true, "CreatePrepayment", "TpdFinMoneyDoc2", "Создавать линии предоплаты", "$Revision:1.1$"},
        {true, "CheckSumInLines", "TpdFinMoneyDoc2", "Проверять суммы в линиях", "$Revision:1.1$"},
        {true, "CheckContract", "TpdFinMoneyDoc2", "Проверять договор в линиях", "$Revision:1.1$"},
        {true, "CloseWebPay", "TpdFinMoneyDoc2", "Закрытие работы с выпиской WebPay", "$Revision:1.1$"},
        {true, "CloseFinMoneyDoc4FineLine", "TpdBankDK", "Закрытие работы с банковской выпиской", "$Revision:1.0$"},
        {true, "CloseFinKassirOrd", "TpdFinMoneyDoc2", "Проверка остатка в кассе ", "$Revision:1.0$"},
        {false, "OpenKassaDocMol", "TpdFinMoneyDoc", "Возобновление работы с отчетом кассира", "$Revision:1.1$"},
        {false, "OpenFinDoc", "TpdFinMoneyDoc", "Возобновление работы с банковской выпиской", "$Revision:1.1$"},
        {false, "OpenFinMoneyDoc2Org4FineLine", "TpdFinMoneyDoc2", "Возобновление работы с пеней для орг.",
         "$Revision:1.1$"},
        {false, "OpenFinMoneyDoc2ToKassirDoc", "TpdFinMoneyDoc2", "Удалить из отчета кассира ", "$Revision:1.1$"},
        {false, "OpenCreditCheckNds", "TpdFinMoneyDoc2CrCheck", "Удалить доп линии ", "$Revision:1.1$"},
        {false, "OpenWebPay", "TpdFinMoneyDoc2CrCheck", "Возобновление работы с выпиской WebPay", "$Revision:1.1$"},
        {false, "OpenFinMoneyDoc4FineLine", "TpdBankDK", "Возобновление работы с пеней", "$Revision:1.0$"},
    };
    // A second registration adds no entry.
    const int closeCount = TFlowCloseFactory::Instance()->Count();
    // Both counts are taken before the repeated registration, so the comparison shows what that
    // second call adds and does not depend on how many other procedures are registered.
    const int openCount = TFlowOpenFactory::Instance()->Count();
    RegisterFinanceDeskClasses();
    EXPECT_EQ(TFlowCloseFactory::Instance()->Count(), closeCount);
    EXPECT_EQ(TFlowOpenFactory::Instance()->Count(), openCount);
    for (const auto &p : procs) {
        SCOPED_TRACE(p.name);
        // Both branches are cast to the common base class because the conditional operator needs
        // one type; the two factory pointers have no implicit conversion to each other.
        TFlowProcFactory *factory = p.close ? static_cast<TFlowProcFactory *>(TFlowCloseFactory::Instance())
                                            : static_cast<TFlowProcFactory *>(TFlowOpenFactory::Instance());
        int found = 0;
        // Counts the name over the whole list, since FindItem returns a single item and could not
        // reveal a duplicate entry.
        for (int i = 0; i < factory->Count(); ++i)
            found += factory->Name(i) == QLatin1String(p.name);
        EXPECT_EQ(found, 1);
        const TFlowItem *item = factory->FindItem(QLatin1String(p.name));
        // Fatal, because the lines below dereference the item. It ends the whole test, so the
        // procedures after a missing one in the table are not examined in that run.
        ASSERT_TRUE(item);
        // The captions are Cyrillic and must be decoded as UTF-8, whereas names and revisions are
        // plain ASCII, for which Latin-1 is enough.
        EXPECT_EQ(item->Caption, QString::fromUtf8(p.caption));
        EXPECT_EQ(item->Revision, QLatin1String(p.revision));
        ASSERT_TRUE(item->PDClass);
        // Compares the characters of the class name, not the pointers. The class is the one the
        // procedure is registered for, for example TpdBankDK for the bank statement procedures.
        EXPECT_STREQ(item->PDClass->className(), p.cls);
    }
}

// ---- turnover rows --------------------------------------------------------------------------------

TEST_F(FinDeskProcsTest, TheLineSchemeWritesARowPerLineOfTheSourcePerson)
{
    std::unique_ptr<TpdFinMoneyDoc> doc(statement(5000, 150, {100, 50}));
    close("CloseSalaryOut", doc.get());
    EXPECT_EQ(rows(5000), 2);
    // In the caller's transaction: another connection sees none of it.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from fin_money_oborot")).toLongLong(), 0);
    // The date is the document's dat_wire (6 March), not its dat (5 March). Person 3 with status 1
    // and sub-division 7 is the source side. The owner is TESTER although the document's owner is
    // CASHIER, so it is not copied from the document.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_oborot where doc_id = 5000 and pr_oborot = 1 and "
                                   "dat = '2024-03-06' and mol_id = 3 and status_mol = 1 and pdr_id = 7 and "
                                   "currency_id = 9104 and coalesce(psum_in, 0) = 0 and owner = 'TESTER'")),
              2);
    EXPECT_EQ(number(QStringLiteral("select sum(psum_out) from fin_money_oborot where doc_id = 5000")), 150);
    // Each line points to its own row: the line of 100 to the row of 100.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract l join fin_money_oborot o on "
                                   "o.money_oborot_id = l.money_oborot_id where l.money_doc_id = 5000 and "
                                   "o.psum_out = l.psum_out")),
              2);
    // The incoming procedure carries PsumIn.
    std::unique_ptr<TpdFinMoneyDoc> in(statement(5100, 30, {}, 0, {30}));
    // The document has a single line, 5101, with 30 in psum_in and nothing in psum_out, so the
    // row's psum_in can only come from the incoming side.
    close("CloseKassaInOrg", in.get());
    EXPECT_EQ(number(QStringLiteral("select psum_in from fin_money_oborot where doc_id = 5100")), 30);
}

// The line scheme clears before it writes. The test goes through close, reopen and close on one
// object, then a further close without a reopen in between.
TEST_F(FinDeskProcsTest, ACloseAfterAReopenWritesTheRowsAfreshNeverTwice)
{
    std::unique_ptr<TpdFinMoneyDoc> doc(statement(5000, 150, {100, 50}));
    close("CloseKassaOutOrg", doc.get());
    EXPECT_EQ(rows(5000), 2);
    open("OpenFinDoc", doc.get());
    EXPECT_EQ(rows(5000), 0);
    // The reopen has to clear the lines' links together with the rows, otherwise the lines would
    // point at turnover rows that no longer exist.
    EXPECT_EQ(linkedLines(5000), 0);
    close("CloseKassaOutOrg", doc.get());
    EXPECT_EQ(rows(5000), 2);
    // After the second close both lines are linked again, so the clearing by the reopen does not
    // keep the same object from being closed once more.
    EXPECT_EQ(linkedLines(5000), 2);
    // A close straight after a close, on a fresh copy of the document, clears first as well.
    std::unique_ptr<TpdFinMoneyDoc> again(load<TpdFinMoneyDoc>(5000));
    // A different procedure from the one that wrote the rows. The result is 2 and not 4, so the
    // clearing goes by document and not by the procedure that closed it before.
    close("CloseAvansReport", again.get());
    EXPECT_EQ(rows(5000), 2);
}

// Clearing must happen even if there is nothing to write afterwards. The header's sum of 150 must
// not produce a row either, since this scheme takes its sums from the lines.
TEST_F(FinDeskProcsTest, AStatementWithoutLinesKeepsNoRows)
{
    std::unique_ptr<TpdFinMoneyDoc> doc(statement(5000, 150, {}));
    // Two leftover rows put in by hand. One equals the header's sum and the other does not, and
    // both have to go.
    exec(QStringLiteral("insert into fin_money_oborot (money_oborot_id, pr_oborot, doc_id, psum_out) values (61, 1, "
                        "5000, 150);\n"
                        "insert into fin_money_oborot (money_oborot_id, pr_oborot, doc_id, psum_out) values (62, 1, "
                        "5000, 20)"));
    close("CloseSalaryOut", doc.get());
    EXPECT_EQ(rows(5000), 0);
}

// The header scheme writes one row for the source person, and a second, mirrored row for the
// target person when the target status is 1. With CloseKassaOutMol and status 1, person 3 gets 500
// out and person 4 gets 500 in; CloseKassaInMol swaps the two directions.
TEST_F(FinDeskProcsTest, TheHeaderSchemeMovesTheSumBetweenThePersons)
{
    const struct
    {
        const char *name;
        int targetStatus;
        // Expected number of turnover rows: 1 for the source person alone, 2 if the target person
        // gets one too.
        qint64 rows;
        double sourceIn, sourceOut, targetIn, targetOut;
    } cases[] = {
        {"CloseKassaOutMol", 0, 1, 0, 500, 0, 0},
        {"CloseKassaOutMol", 1, 2, 0, 500, 500, 0},
        {"CloseKassaInMol", 0, 1, 500, 0, 0, 0},
        {"CloseKassaInMol", 1, 2, 500, 0, 0, 500},
    };
    // Raised by 10 before each use, giving 5010 to 5040. The cases share one database, so each
    // needs its own document, and the gap leaves room for the line ids.
    qint64 docId = 5000;
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, target status %2").arg(QLatin1String(c.name)).arg(c.targetStatus).toStdString());
        docId += 10;
        // The document also has a line of 500, equal to the header's sum. It is there so that the
        // check on linked lines further down has a line that could have been linked by mistake.
        std::unique_ptr<TpdFinMoneyDoc> doc(statement(docId, 500, {500}, c.targetStatus));
        // A row of an earlier close goes.
        exec(QStringLiteral("insert into fin_money_oborot (money_oborot_id, pr_oborot, doc_id, psum_out) values (%1, 1, "
                            "%2, 999)")
                 .arg(docId)
                 .arg(docId));
        close(c.name, doc.get());
        // This count is what catches a surviving old row: the planted row of 999 has no person, so
        // the sums per person below would not include it.
        EXPECT_EQ(rows(docId), c.rows);
        // A person without a row yields 0 through coalesce, so the cases with target status 0 can
        // be checked with the same four comparisons.
        const auto sum = [&](const char *column, int mol) {
            return number(QStringLiteral("select coalesce(sum(%1), 0) from fin_money_oborot where doc_id = %2 and "
                                         "mol_id = %3")
                              .arg(QLatin1String(column))
                              .arg(docId)
                              .arg(mol));
        };
        EXPECT_EQ(sum("psum_in", 3), c.sourceIn);
        EXPECT_EQ(sum("psum_out", 3), c.sourceOut);
        EXPECT_EQ(sum("psum_in", 4), c.targetIn);
        EXPECT_EQ(sum("psum_out", 4), c.targetOut);
        // The target person's row is the second one, so rows - 1 is 0 or 1. It must carry the
        // target's own sub-division 8 and, as in the line scheme, the date dat_wire.
        EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_oborot where doc_id = %1 and mol_id = 4 and "
                                       "status_mol = 1 and pdr_id = 8 and dat = '2024-03-06'")
                            .arg(docId)),
                  c.rows - 1);
        // The header scheme leaves the lines alone; the reopen deletes the rows.
        EXPECT_EQ(linkedLines(docId), 0);
        open("OpenKassaDocMol", doc.get());
        EXPECT_EQ(rows(docId), 0);
    }
}

// ---- penalties -------------------------------------------------------------------------------------

class FinDeskPenaltyTest : public FinDeskProcsTest
{
protected:
    // A debt-control record of the invoice with its penalty terms, and the invoice's penalty
    // document in the status, dated 01.03.2024: on the records' penalty date, the latest
    // penalty document of its debt, whose lines may go.
    void record(qint64 recordId, qint64 invoiceId, const char *fineDatEnd, double fine, double fineMax)
    {
        // The quotes are added only around a real date, so a null pointer becomes SQL null and not
        // the text 'null'. The invoice goes into id_account, and penaltyDoc puts the same id into
        // doc_id; that shared id is what ties a record to its penalty document.
        exec(QStringLiteral("insert into money_control (money_control_id, org_id, currency_id, type_dk, id_account, "
                            "fine_dat_end, fine, fine_max, psum_account, psum_ost) values (%1, 9302, %2, 1, %3, %4, "
                            "%5, %6, 1000, 1000)")
                 .arg(recordId)
                 .arg(Byn)
                 .arg(invoiceId)
                 .arg(fineDatEnd ? QStringLiteral("'%1'").arg(QLatin1String(fineDatEnd)) : QStringLiteral("null"))
                 .arg(fine)
                 .arg(fineMax));
    }
    void penaltyDoc(qint64 docId, qint64 invoiceId, int status)
    {
        // Both totals start at 0, so whatever a test later finds in them was put there by the
        // procedures.
        exec(QStringLiteral("insert into fin_money_fine_doc (fin_money_fine_doc_id, status, dat, num, currency_id, "
                            "org_id, doc_id, psum_fine, psum_opl) values (%1, %2, '2024-03-01', 1, %3, 9302, %4, 0, 0)")
                 .arg(docId)
                 .arg(status)
                 .arg(Byn)
                 .arg(invoiceId));
    }
    // An allocation document paid on the date with one line of the paid sum on the record.
    std::unique_ptr<TpdFinMoneyDoc2> allocation(qint64 docId, const char *dat, qint64 recordId, double paid)
    {
        // The two statements share their placeholders, since one arg call replaces all occurrences
        // of its number. The header's psum, the line's psum_in and its psum_cur are therefore the
        // same paid sum, and the line's id is docId + 1.
        exec(QStringLiteral("insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, num, currency_id, "
                            "psum, org_id, distrib) values (%1, 1, %2, '%3', 3, %4, %5, 9302, 'T');\n"
                            "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, "
                            "currency_id, money_control_id, psum_in, psum_cur) values (%6, %1, 9302, %4, %7, %5, %5)")
                 .arg(docId)
                 .arg(process->GetID().toInt())
                 .arg(QLatin1String(dat))
                 .arg(Byn)
                 .arg(paid)
                 .arg(docId + 1)
                 .arg(recordId));
        return load<TpdFinMoneyDoc2>(docId);
    }
    QVariant fineLine(qint64 paymentLineId, const char *column)
    {
        // The column name is pasted into the SQL text, so pass literals only. The query expects
        // one penalty line for the payment line; tests check fineLines first where a missing row
        // could be mistaken for a null or zero column.
        return value(QStringLiteral("select %1 from fin_money_fine_line where money_doc_contract_id = %2")
                         .arg(QLatin1String(column))
                         .arg(paymentLineId));
    }
    qint64 fineLines(qint64 paymentLineId)
    {
        return count(QStringLiteral("select count(*) from fin_money_fine_line where money_doc_contract_id = %1")
                         .arg(paymentLineId));
    }
};

// Each case pays one record on one date. The days run from fine_dat_end to the payment date, the
// daily rate and the cap rate are percentages of the paid sum, and the smaller of penalty and cap
// is charged.
TEST_F(FinDeskPenaltyTest, ThePenaltyLineCountsTheDaysAndCapsThePenalty)
{
    // 1000 paid: 0.1 % a day for 10 days is 10; the cap is FineMax % a day of the sum.
    const struct
    {
        const char *name;
        const char *paid;
        const char *fineDatEnd;
        // 0 means that there is no cap, not a cap of 0: in the first case the penalty stays 10
        // while psum_fine_max is stored as 0.
        double fineMax;
        double fineDay, psumFineMax, psumFine;
    } cases[] = {
        {"no cap", "2024-03-11", "2024-03-01", 0, 10, 0, 10},
        {"cap 50 above the penalty", "2024-03-11", "2024-03-01", 0.5, 10, 50, 10},
        {"cap 5 below the penalty", "2024-03-11", "2024-03-01", 0.05, 10, 5, 5},
        {"paid before the penalty runs", "2024-02-25", "2024-03-01", 0, 0, 0, 0},
        {"no penalty date", "2024-03-11", nullptr, 0, 0, 0, 0},
    };
    qint64 n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        record(8000 + n, 5000 + n, c.fineDatEnd, 0.1, c.fineMax);
        penaltyDoc(7000 + n, 5000 + n, 1);
        std::unique_ptr<TpdFinMoneyDoc2> doc(allocation(6000 + 10 * n, c.paid, 8000 + n, 1000));
        close("CloseFinMoneyDoc2Org4FineLine", doc.get());
        const qint64 line = 6000 + 10 * n + 1;
        // A penalty line is written even if no day counts, as in the last two cases. It then
        // records the payment with a penalty of 0. The check is fatal because the values below are
        // read from this line.
        ASSERT_EQ(fineLines(line), 1);
        // A payment before the penalty date gives 0 days and not a negative number: 25 February
        // against 1 March. A record without a penalty date gives 0 as well.
        EXPECT_EQ(fineLine(line, "fine_day").toDouble(), c.fineDay);
        EXPECT_EQ(fineLine(line, "psum_fine_max").toDouble(), c.psumFineMax);
        EXPECT_EQ(fineLine(line, "psum_fine").toDouble(), c.psumFine);
        // The paid sum is kept in full, whatever the penalty or the cap.
        EXPECT_EQ(fineLine(line, "psum_opl").toDouble(), 1000);
        EXPECT_EQ(fineLine(line, "dat_opl").toDate(), QDate::fromString(QLatin1String(c.paid), Qt::ISODate));
        EXPECT_EQ(fineLine(line, "fin_money_fine_doc_id").toLongLong(), 7000 + n);
        EXPECT_EQ(fineLine(line, "money_control_id").toLongLong(), 8000 + n);
        // The penalty document carries the totals of its lines.
        EXPECT_EQ(number(QStringLiteral("select psum_fine from fin_money_fine_doc where fin_money_fine_doc_id = %1")
                             .arg(7000 + n)),
                  c.psumFine);
        EXPECT_EQ(number(QStringLiteral("select psum_opl from fin_money_fine_doc where fin_money_fine_doc_id = %1")
                             .arg(7000 + n)),
                  1000);
    }
}

// The penalty and its cap are both rounded to two digits for BYN. The sum is chosen so that
// neither comes out even, and the cap is the lower one, so it decides the result.
TEST_F(FinDeskPenaltyTest, APenaltyIsRoundedToTheDigitsOfTheCurrency)
{
    // 333.33 paid 3 days late at 0.1 % a day: 0.99999 → 1.00; the cap at 0.07 %: 0.699993 → 0.70.
    record(8001, 5001, "2024-03-08", 0.1, 0.07);
    penaltyDoc(7001, 5001, 1);
    std::unique_ptr<TpdFinMoneyDoc2> doc(allocation(6000, "2024-03-11", 8001, 333.33));
    close("CloseFinMoneyDoc2Org4FineLine", doc.get());
    // From 8 March to 11 March is 3 days; the day of the penalty date itself is not counted.
    EXPECT_EQ(fineLine(6001, "fine_day").toDouble(), 3);
    EXPECT_EQ(fineLine(6001, "psum_fine_max").toDouble(), 0.7);
    EXPECT_EQ(fineLine(6001, "psum_fine").toDouble(), 0.7);
}

// The record has a penalty date and a rate, and the payment is ten days late, so a penalty could
// be worked out. Without a penalty document for invoice 5001, the close of an allocation document
// still writes no line and does not refuse.
TEST_F(FinDeskPenaltyTest, AnAllocationLineWithoutPenaltyDocumentGetsNoPenaltyLine)
{
    record(8001, 5001, "2024-03-01", 0.1, 0);
    std::unique_ptr<TpdFinMoneyDoc2> doc(allocation(6000, "2024-03-11", 8001, 1000));
    close("CloseFinMoneyDoc2Org4FineLine", doc.get());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_fine_line")), 0);
}

TEST_F(FinDeskPenaltyTest, EveryStatementLineOfAnInvoiceWithAPenaltyDocumentGetsItsPenalty)
{
    // Lines 1, 2 and 3 of a bank statement pay three invoices; the second invoice has no
    // penalty document. Each pays 1000 ten days late at 0.1 %: a penalty of 10.
    for (qint64 n : {1, 2, 3})
        record(8000 + n, 5000 + n, "2024-03-01", 0.1, 0);
    // Invoices 5001 and 5003 get penalty documents and 5002 is left out on purpose. The gap is in
    // the middle so that the test shows the loop going on past a line it skips.
    penaltyDoc(7001, 5001, 1);
    penaltyDoc(7003, 5003, 1);
    exec(QStringLiteral("insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, num, currency_id, "
                        "psum, org_id) values (6000, 1, %1, '2024-03-11', 4, %2, 3000, 9302)")
             .arg(process->GetID().toInt())
             .arg(Byn));
    for (qint64 n : {1, 2, 3}) {
        exec(QStringLiteral("insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, "
                            "currency_id, money_control_id, psum_in, psum_cur) values (%1, 6000, 9302, %2, %3, 1000, "
                            "1000)")
                 .arg(6000 + n)
                 .arg(Byn)
                 .arg(8000 + n));
    }
    std::unique_ptr<TpdBankDK> doc(load<TpdBankDK>(6000));
    close("CloseFinMoneyDoc4FineLine", doc.get());
    EXPECT_EQ(fineLines(6001), 1);
    EXPECT_EQ(fineLines(6002), 0);
    EXPECT_EQ(fineLines(6003), 1);
    // The third line must find its own document 7003 and not keep the one found for the first
    // line.
    EXPECT_EQ(fineLine(6003, "fin_money_fine_doc_id").toLongLong(), 7003);
    EXPECT_EQ(fineLine(6003, "psum_fine").toDouble(), 10);
    EXPECT_EQ(fineLine(6003, "fine_day").toDouble(), 10);
    EXPECT_EQ(number(QStringLiteral("select psum_fine from fin_money_fine_doc where fin_money_fine_doc_id = 7003")), 10);
}

// Unlike the allocation documents, a bank statement also gets a penalty line for a payment that
// belongs to no invoice. Its link to a penalty document is then null.
TEST_F(FinDeskPenaltyTest, AStatementLineOfNoInvoiceGetsAPenaltyLineOfNoDocument)
{
    // Line 1 pays no record; line 2 a record of no invoice: each gets a free penalty line of 0,
    // which the reopen removes again.
    exec(QStringLiteral("insert into money_control (money_control_id, org_id, currency_id, type_dk, fine_dat_end, fine, "
                        "psum_account, psum_ost) values (8002, 9302, %2, 1, '2024-03-01', 0.1, 0, 0);\n"
                        "insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, num, currency_id, "
                        "psum, org_id) values (6000, 1, %1, '2024-03-11', 4, %2, 300, 9302);\n"
                        "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, currency_id, "
                        "psum_in, psum_cur) values (6001, 6000, 9302, %2, 100, 100);\n"
                        "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, currency_id, "
                        "money_control_id, psum_in, psum_cur) values (6002, 6000, 9302, %2, 8002, 200, 200)")
             .arg(process->GetID().toInt())
             .arg(Byn));
    std::unique_ptr<TpdBankDK> doc(load<TpdBankDK>(6000));
    close("CloseFinMoneyDoc4FineLine", doc.get());
    // The row must exist before its columns are read, so that the null checked next comes from the
    // column and not from an empty result.
    ASSERT_EQ(fineLines(6001), 1);
    EXPECT_TRUE(fineLine(6001, "fin_money_fine_doc_id").isNull());
    EXPECT_EQ(fineLine(6001, "fine_day").toDouble(), 0);
    EXPECT_EQ(fineLine(6001, "psum_fine").toDouble(), 0);
    // Without a record there is no penalty date and no rate, hence 0 days and 0 penalty, but the
    // paid 100 is still recorded.
    EXPECT_EQ(fineLine(6001, "psum_opl").toDouble(), 100);
    ASSERT_EQ(fineLines(6002), 1);
    EXPECT_TRUE(fineLine(6002, "fin_money_fine_doc_id").isNull());
    // Ten days at 0.1 % of 200, though it belongs to no penalty document.
    EXPECT_EQ(fineLine(6002, "psum_fine").toDouble(), 2);
    // The foreign key of this row makes the database refuse to delete record 8002, which the
    // reopen will try to do.
    exec(QStringLiteral("insert into test_mc_ref (id, money_control_id) values (1, 8002)"));
    std::unique_ptr<TpdBankDK> reopened(load<TpdBankDK>(6000));
    // The record opened by the statement is kept by the database here: the refusal comes after
    // the penalty lines are gone.
    const QString refusal = openRefusal("OpenFinMoneyDoc4FineLine", reopened.get());
    EXPECT_TRUE(refusal.endsWith(QStringLiteral("\r\nВозобновление работы невозможно."))) << refusal.toStdString();
    // The refusal does not bring the penalty lines back: the count already sees them deleted.
    // Putting the data back after a refused reopen is up to whoever controls the transaction.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_fine_line")), 0);
}

// With the penalty document in status 1 the reopen deletes the penalty line and lowers the
// document's total; with status 2 or 4 it refuses and leaves both as they were.
TEST_F(FinDeskPenaltyTest, AReopenRemovesThePenaltyLineUnlessItsDocumentIsClosed)
{
    const struct
    {
        int status;
        bool refused;
    } cases[] = {{1, false}, {2, true}, {4, true}};
    qint64 n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        ++n;
        record(8000 + n, 5000 + n, "2024-03-01", 0.1, 0);
        // Created in status 1 in all cases, so that the close can write its line. The status under
        // test is set only after the close.
        penaltyDoc(7000 + n, 5000 + n, 1);
        std::unique_ptr<TpdFinMoneyDoc2> doc(allocation(6000 + 10 * n, "2024-03-11", 8000 + n, 1000));
        close("CloseFinMoneyDoc2Org4FineLine", doc.get());
        exec(QStringLiteral("update fin_money_fine_doc set status = %1 where fin_money_fine_doc_id = %2")
                 .arg(c.status)
                 .arg(7000 + n));
        const qint64 line = 6000 + 10 * n + 1;
        // Returns the text of the refusal, or an empty string if the reopen went through. The
        // object is the one that was closed, loaded before the status changed, so the procedure
        // has to look at the penalty document's status at the time of the reopen.
        const QString refusal = openRefusal("OpenFinMoneyDoc2Org4FineLine", doc.get());
        if (c.refused) {
            EXPECT_EQ(refusal, QStringLiteral("Документ по пени закрыт. Возобновление невозможно."));
            EXPECT_EQ(fineLines(line), 1);
            // The total of 10 from the close must still be there, which shows that the refusal
            // comes before the penalty document is touched.
            EXPECT_EQ(number(QStringLiteral("select psum_fine from fin_money_fine_doc where fin_money_fine_doc_id = %1")
                                 .arg(7000 + n)),
                      10);
        } else {
            EXPECT_EQ(refusal, QString());
            EXPECT_EQ(fineLines(line), 0);
            // Back from 10 to 0: the total is brought up to date when the line goes.
            EXPECT_EQ(number(QStringLiteral("select psum_fine from fin_money_fine_doc where fin_money_fine_doc_id = %1")
                                 .arg(7000 + n)),
                      0);
        }
    }
}

TEST_F(FinDeskPenaltyTest, TheStatementsReopenDeletesTheRecordsItOpenedAndRefusesAnInvoicesRecord)
{
    // Two statements, each paying one record without an invoice (no id_account, psum_account 0).
    // Record 8101 can be deleted, while 8102 is held by a row of test_mc_ref.
    exec(QStringLiteral("insert into money_control (money_control_id, org_id, currency_id, type_dk, psum_account, "
                        "psum_ost) values (8101, 9302, %1, 1, 0, 500);\n"
                        "insert into money_control (money_control_id, org_id, currency_id, type_dk, psum_account, "
                        "psum_ost) values (8102, 9302, %1, 1, 0, 300);\n"
                        "insert into test_mc_ref (id, money_control_id) values (1, 8102);\n"
                        "insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, num, currency_id, "
                        "psum, org_id) values (6100, 2, %2, '2024-03-11', 4, %1, 500, 9302);\n"
                        "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, currency_id, "
                        "money_control_id, psum_in, psum_cur) values (6101, 6100, 9302, %1, 8101, 500, 500);\n"
                        "insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, num, currency_id, "
                        "psum, org_id) values (6200, 2, %2, '2024-03-11', 5, %1, 300, 9302);\n"
                        "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, currency_id, "
                        "money_control_id, psum_in, psum_cur) values (6201, 6200, 9302, %1, 8102, 300, 300)")
             .arg(Byn)
             .arg(process->GetID().toInt()));
    std::unique_ptr<TpdBankDK> own(load<TpdBankDK>(6100));
    open("OpenFinMoneyDoc4FineLine", own.get());
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id = 8101")), 0);
    // The query reads one value, not a number of rows. An unlinked line gives 0, so the payment
    // line itself survives while its reference to the deleted record is cleared.
    EXPECT_EQ(count(QStringLiteral("select coalesce(money_control_id, 0) from fin_money_doc_contract where "
                                   "money_doc_contract_id = 6101")),
              0);
    // A record the database keeps: its own text, a line break and the refusal.
    std::unique_ptr<TpdBankDK> kept(load<TpdBankDK>(6200));
    const QString refusal = openRefusal("OpenFinMoneyDoc4FineLine", kept.get());
    EXPECT_TRUE(refusal.endsWith(QStringLiteral("\r\nВозобновление работы невозможно."))) << refusal.toStdString();
    // Something has to stand before the fixed ending. The database's own wording is not compared,
    // since it depends on the server.
    EXPECT_GT(refusal.length(), QStringLiteral("\r\nВозобновление работы невозможно.").length());
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id = 8102")), 1);
    // A line paying an invoice's record refuses.
    record(8001, 5001, "2024-03-01", 0.1, 0);
    // Points the line at a record made by record(), which sets id_account and a psum_account of
    // 1000. The statement did not open that record, so its reopen may not delete it.
    exec(QStringLiteral("update fin_money_doc_contract set money_control_id = 8001 where money_doc_contract_id = 6201"));
    std::unique_ptr<TpdBankDK> invoice(load<TpdBankDK>(6200));
    // Compared in full, unlike the refusal above: there is no database text in front, so this one
    // is the procedure's own decision and not a failed delete.
    EXPECT_EQ(openRefusal("OpenFinMoneyDoc4FineLine", invoice.get()), QStringLiteral("Возобновление работы невозможно."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id = 8001")), 1);
}

// ---- checks -----------------------------------------------------------------------------------------

class FinDeskAllocationTest : public FinDeskProcsTest
{
protected:
    // An allocation document of the class (incoming TpdFinMoneyDoc2 unless given), dated
    // 05.03.2024 in BYN for organisation 9302, with one line per sum (PsumIn for incoming
    // documents, PsumOut for outgoing ones) and the contracts given (0: none).
    template<class Doc = TpdFinMoneyDoc2>
    std::unique_ptr<Doc> allocationDoc(qint64 docId, double psum, const QList<double> &sums,
                                       const QList<qint64> &contracts = {}, const QString &extra = QString())
    {
        // Starts as not distributed (distrib F) with type_opl and x at 0. Tests that need other
        // header values change them through the extra SQL.
        exec(QStringLiteral("insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, dat_wire, num, "
                            "currency_id, psum, org_id, distrib, mol_tgt_id, type_opl, x) values (%1, 1, %2, "
                            "'2024-03-05', '2024-03-05', 3, %3, %4, 9302, 'F', 4, 0, 0)")
                 .arg(docId)
                 .arg(process->GetID().toInt())
                 .arg(Byn)
                 .arg(psum));
        // A temporary document is built just to ask its class for the direction; 2 means outgoing.
        // The direction decides whether the sums go into psum_out or psum_in, with 0 in the other
        // column.
        const bool out = Doc(session).GetDirection() == 2;
        for (int i = 0; i < sums.size(); ++i) {
            // The list of contracts may be shorter than the list of sums. A missing entry and a 0
            // both become null, so the column never holds an id of 0.
            exec(QStringLiteral("insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, "
                                "currency_id, contract_id, psum_in, psum_out, psum_cur) values (%1, %2, 9302, %3, %4, "
                                "%5, %6, %7)")
                     .arg(docId + 1 + i)
                     .arg(docId)
                     .arg(Byn)
                     .arg(i < contracts.size() && contracts[i] ? QString::number(contracts[i]) : QStringLiteral("null"))
                     .arg(out ? 0 : sums[i])
                     .arg(out ? sums[i] : 0)
                     .arg(sums[i]));
        }
        // Runs after the header and lines are inserted and before the load. Updates in it
        // therefore find their rows, and the returned object already has the changed values.
        if (!extra.isEmpty())
            exec(extra);
        return load<Doc>(docId);
    }
};

TEST_F(FinDeskAllocationTest, TheLinesMustCarryTheDocumentsSum)
{
    const struct
    {
        QList<double> sums;
        double psum;
        const char *refusal;
    } cases[] = {
        {{100, 49.99}, 150, "Сумма по линиям не совпадает с суммой документа!"},
        {{100.004, 49.996}, 150, ""},
        {{100, 50}, 150, ""},
        {{}, 150, "Сумма по линиям не совпадает с суммой документа!"},
    };
    qint64 docId = 6000;
    for (const auto &c : cases) {
        SCOPED_TRACE(docId);
        docId += 10;
        std::unique_ptr<TpdFinMoneyDoc2> doc(allocationDoc(docId, c.psum, c.sums));
        // An empty text in the table means that the close must succeed; Qt treats a null string
        // and an empty one as equal in this comparison.
        EXPECT_EQ(closeRefusal("CheckSumInLines", doc.get()), QString::fromUtf8(c.refusal));
    }
    // An outgoing document has its sums in psum_out and 0 in psum_in, so this passes only if the
    // check follows the direction: 30 + 50 = 80.
    std::unique_ptr<TpdFinMoneyDoc2Out> out(allocationDoc<TpdFinMoneyDoc2Out>(6100, 80, {30, 50}));
    EXPECT_EQ(closeRefusal("CheckSumInLines", out.get()), QString());
}

// A single line without a contract is enough to refuse. A document without lines passes here, in
// contrast to the check of the sums, because there is no line to object to.
TEST_F(FinDeskAllocationTest, EveryLineMustNameAContract)
{
    // The contract belongs to organisation 9302 and is in BYN, matching the documents and lines
    // that refer to it.
    exec(QStringLiteral("insert into fin_contract (contract_id, org_kontr_id, currency_id) values (101, 9302, %1)")
             .arg(Byn));
    const struct
    {
        QList<double> sums;
        QList<qint64> contracts;
        const char *refusal;
    } cases[] = {
        {{60, 40}, {101, 0}, "Не заполнен договор в линии"},
        {{60, 40}, {101, 101}, ""},
        {{}, {}, ""},
    };
    qint64 docId = 6000;
    for (const auto &c : cases) {
        SCOPED_TRACE(docId);
        docId += 10;
        std::unique_ptr<TpdFinMoneyDoc2> doc(allocationDoc(docId, 100, c.sums, c.contracts));
        EXPECT_EQ(closeRefusal("CheckContract", doc.get()), QString::fromUtf8(c.refusal));
    }
}

TEST_F(FinDeskAllocationTest, ACashOrderNeedsAGroundAndMayNotLeaveTheCashDeskNegative)
{
    std::unique_ptr<TpdFinMoneyDoc2Out> shortGround(allocationDoc<TpdFinMoneyDoc2Out>(6000, 10, {10}));
    // Three characters are still too short and four, below, are enough. The text is set on the
    // object and not saved, so the procedure reads it from the object. This order would also
    // overdraw the cash desk, yet the refusal names the ground, so that check comes first.
    shortGround->SetFoundation(QStringLiteral("abc"));
    EXPECT_EQ(closeRefusal("CloseFinKassirOrd", shortGround.get()), QStringLiteral("Не заполнено основание!"));
    // Paying 10 out of an empty cash desk leaves -10.
    std::unique_ptr<TpdFinMoneyDoc2Out> negative(allocationDoc<TpdFinMoneyDoc2Out>(6100, 10, {10}));
    negative->SetFoundation(QStringLiteral("abcd"));
    EXPECT_EQ(closeRefusal("CloseFinKassirOrd", negative.get()), QStringLiteral("Остаток в кассе отрицательный!"));
    // The balance is stored on the object even when the close is refused, so a caller can show it
    // next to the message.
    EXPECT_EQ(negative->SumInKassa, -10);
    // Taking 10 in leaves 10.
    std::unique_ptr<TpdFinMoneyDoc2> positive(allocationDoc(6200, 10, {10}));
    positive->SetFoundation(QStringLiteral("abcd"));
    EXPECT_EQ(closeRefusal("CloseFinKassirOrd", positive.get()), QString());
    // The two orders refused above are still in the table, but they do not enter the balance: the
    // result is 10 and not 0 or less.
    EXPECT_EQ(positive->SumInKassa, 10);
}

TEST_F(FinDeskAllocationTest, AWebPayLineNeedsTheRecordOfItsTransaction)
{
    // The line's info holds the transaction number. It is set through the extra SQL so that the
    // loaded object already carries it.
    std::unique_ptr<TpdFinMoneyDoc2> doc(allocationDoc(
        6000, 100, {100}, {},
        QStringLiteral("update fin_money_doc_contract set info = '12345' where money_doc_contract_id = 6001")));
    EXPECT_EQ(closeRefusal("CloseWebPay", doc.get()), QStringLiteral("Не найдены данные в таблице баланса транз №12345"));
    // The refused close leaves the line without a record.
    EXPECT_EQ(count(QStringLiteral("select coalesce(money_control_id, 0) from fin_money_doc_contract where "
                                   "money_doc_contract_id = 6001")),
              0);
    // The transaction's record of the organisation and currency binds the line; its remainder
    // is shown on the line; the reopen gives the line's sum back to the record.
    exec(QStringLiteral("insert into money_control (money_control_id, org_id, currency_id, type_dk, x, num_doc, "
                        "psum_account, psum_ost, dat_invoice) values (8001, 9302, %1, 1, 0, '12345', 100, 100, "
                        "'2024-03-04')")
             .arg(Byn));
    // Loaded again for the second attempt, so that no state of the refused close is carried over.
    std::unique_ptr<TpdFinMoneyDoc2> again(load<TpdFinMoneyDoc2>(6000));
    EXPECT_EQ(closeRefusal("CloseWebPay", again.get()), QString());
    EXPECT_EQ(count(QStringLiteral("select money_control_id from fin_money_doc_contract where money_doc_contract_id = "
                                   "6001")),
              8001);
    // The whole debt of 100 is taken by the line of 100.
    EXPECT_EQ(number(QStringLiteral("select psum_in from fin_money_doc_contract where money_doc_contract_id = 6001")),
              100);
    const double shown = number(QStringLiteral("select psum_money_control_in from fin_money_doc_contract where "
                                               "money_doc_contract_id = 6001"));
    const double rest = number(QStringLiteral("select psum_ost from money_control where money_control_id = 8001"));
    // The two values are compared with each other, so the test fixes that the line shows the
    // record's own remainder. The checks after the reopen are stated relative to the same
    // variable.
    EXPECT_EQ(shown, rest);
    // The same document is now loaded as another class, because OpenWebPay is registered for
    // TpdFinMoneyDoc2CrCheck while CloseWebPay is registered for TpdFinMoneyDoc2.
    std::unique_ptr<TpdFinMoneyDoc2CrCheck> reopened(load<TpdFinMoneyDoc2CrCheck>(6000));
    open("OpenWebPay", reopened.get());
    EXPECT_EQ(number(QStringLiteral("select psum_ost from money_control where money_control_id = 8001")), rest - 100);
    // The remainder shown on the line has to move together with the record's, or the two would
    // disagree after a reopen.
    EXPECT_EQ(number(QStringLiteral("select psum_money_control_in from fin_money_doc_contract where "
                                    "money_doc_contract_id = 6001")),
              rest - 100);
}

// CreatePrepayment works from the header's psum_ost, the part not yet allocated, and not from
// psum. Both documents have a sum of 40 and no lines; they differ only in that remainder.
TEST_F(FinDeskAllocationTest, TheRemainderBecomesAPrepaymentLine)
{
    // Fully allocated: nothing.
    std::unique_ptr<TpdFinMoneyDoc2> full(
        allocationDoc(6000, 40, {}, {},
                      QStringLiteral("update fin_money_doc set psum_ost = 0 where money_doc_id = 6000")));
    close("CreatePrepayment", full.get(), process->GetID());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract where money_doc_id = 6000")), 0);
    // With nothing left to allocate, the document is not marked as distributed either.
    EXPECT_EQ(value(QStringLiteral("select distrib from fin_money_doc where money_doc_id = 6000")).toString(),
              QStringLiteral("F"));
    // 40 not allocated: a line of 40 in, the document marked and fully allocated.
    std::unique_ptr<TpdFinMoneyDoc2> open(
        allocationDoc(6100, 40, {}, {},
                      QStringLiteral("update fin_money_doc set psum_ost = 40 where money_doc_id = 6100")));
    // In this test the name open stands for the document and hides the inherited method that runs
    // open procedures, so that method cannot be called by its short name here.
    close("CreatePrepayment", open.get(), process->GetID());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract where money_doc_id = 6100")), 1);
    EXPECT_EQ(number(QStringLiteral("select psum_in from fin_money_doc_contract where money_doc_id = 6100")), 40);
    EXPECT_EQ(number(QStringLiteral("select coalesce(psum_out, 0) from fin_money_doc_contract where money_doc_id = "
                                    "6100")),
              0);
    EXPECT_EQ(value(QStringLiteral("select distrib from fin_money_doc where money_doc_id = 6100")).toString(),
              QStringLiteral("T"));
    // The new line takes up the whole remainder, so a further run would find nothing to allocate,
    // as in the first half of the test.
    EXPECT_EQ(number(QStringLiteral("select psum_ost from fin_money_doc where money_doc_id = 6100")), 0);
}

// The sign of psum_doc decides which turnover is reduced. With 120, in goes from 300 to 180 and
// closing from 350 to 230. With -30, out goes from 50 to 20 and closing rises to 380. In all cases
// closing stays opening + in - out.
TEST_F(FinDeskAllocationTest, TheReopenTakesTheDocumentOutOfItsCashierReportLine)
{
    // The line: opening 100, in 300, out 50 (closing 350).
    const struct
    {
        double psumDoc;
        // With 1 the reopen also clears the document's link to the report line; with 0 the link
        // stays. The sums change in the same way in both cases.
        double x;
        double in, out, closing;
        bool unlinked;
    } cases[] = {
        {120, 0, 180, 50, 230, false},
        {-30, 0, 300, 20, 380, false},
        {120, 1, 180, 50, 230, true},
    };
    qint64 docId = 6000;
    for (const auto &c : cases) {
        SCOPED_TRACE(docId);
        docId += 10;
        // Each case gets its own report line with the same id as its document, so the cases do not
        // change each other's sums and one number serves for both tables.
        exec(QStringLiteral("insert into fin_kassir_line (fin_kassir_line_id, psum_curr_in, psum_curr_oborot_in, "
                            "psum_curr_oborot_out, psum_curr_out, currency_id) values (%1, 100, 300, 50, 350, %2)")
                 .arg(docId)
                 .arg(Byn));
        // The header's psum is always positive, while psum_doc carries the sign. The link to the
        // report line is set in the same update, before the document is loaded.
        std::unique_ptr<TpdFinMoneyDoc2> doc(allocationDoc(
            docId, std::abs(c.psumDoc), {}, {},
            QStringLiteral("update fin_money_doc set psum_doc = %1, fin_kassir_line_id = %2, x = %3 where "
                           "money_doc_id = %2")
                .arg(c.psumDoc)
                .arg(docId)
                .arg(c.x)));
        open("OpenFinMoneyDoc2ToKassirDoc", doc.get());
        const auto column = [&](const char *name) {
            return number(QStringLiteral("select %1 from fin_kassir_line where fin_kassir_line_id = %2")
                              .arg(QLatin1String(name))
                              .arg(docId));
        };
        // The opening balance is not affected by taking a document out of the line.
        EXPECT_EQ(column("psum_curr_in"), 100);
        EXPECT_EQ(column("psum_curr_oborot_in"), c.in);
        EXPECT_EQ(column("psum_curr_oborot_out"), c.out);
        EXPECT_EQ(column("psum_curr_out"), c.closing);
        EXPECT_EQ(count(QStringLiteral("select coalesce(fin_kassir_line_id, 0) from fin_money_doc where money_doc_id = "
                                       "%1")
                            .arg(docId)),
                  c.unlinked ? 0 : docId);
    }
    // A document of no cashier report line changes nothing.
    std::unique_ptr<TpdFinMoneyDoc2> loose(allocationDoc(6900, 70, {}));
    open("OpenFinMoneyDoc2ToKassirDoc", loose.get());
    // The sum over all report lines must still be the 660 left by the three cases, so the document
    // of 70 without a link reached none of them.
    EXPECT_EQ(number(QStringLiteral("select sum(psum_curr_oborot_in) from fin_kassir_line")), 180 + 300 + 180);
}

// The close adds lines with negative sums for VAT and bank commission, using the two articles from
// the settings; the reopen finds the added lines by those same articles. The receipt's own lines
// therefore need a different article, here 703.
TEST_F(FinDeskAllocationTest, TheVatAndCommissionLinesOfACardReceipt)
{
    exec(QStringLiteral("insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (701, 0, '1', "
                        "'НДС входящий', 'НДСВ');\n"
                        "insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (702, 0, '2', "
                        "'Комиссия банка', 'КОМ');\n"
                        "insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (703, 0, '3', "
                        "'Выручка', 'ВЫР')"));
    // With no article set, the reopen removes no line, whatever article the lines carry.
    std::unique_ptr<TpdFinMoneyDoc2CrCheck> plain(allocationDoc<TpdFinMoneyDoc2CrCheck>(
        6000, 100, {100, -20}, {},
        QStringLiteral("update fin_money_doc_contract set fin_article_id = 701 where money_doc_id = 6000")));
    // Has to run before the articles are set further down. Both lines carry article 701, which
    // later becomes the VAT article, and one of them is negative like an added line, yet they
    // stay.
    open("OpenCreditCheckNds", plain.get());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract where money_doc_id = 6000")), 2);

    std::unique_ptr<TpdArticle> ndsIn(new TpdArticle(session));
    ndsIn->Load(id(701));
    std::unique_ptr<TpdArticle> commission(new TpdArticle(session));
    commission->Load(id(702));
    // From here on the settings name article 701 for incoming VAT and, with the next call, 702 for
    // the bank commission. Both are needed before the close.
    SetFinArticleNdsIn(session, ndsIn.get());
    SetArticleBankKom(session, commission.get());
    // Two lines with VAT 20 and 10 and commissions 3 and 0: three lines are added.
    std::unique_ptr<TpdFinMoneyDoc2CrCheck> doc(allocationDoc<TpdFinMoneyDoc2CrCheck>(
        6100, 150, {100, 50}, {},
        QStringLiteral("update fin_money_doc_contract set fin_article_id = 703, psum_nds = 20, summa_bank_percent = 3 "
                       "where money_doc_contract_id = 6101;\n"
                       "update fin_money_doc_contract set fin_article_id = 703, psum_nds = 10, summa_bank_percent = 0 "
                       "where money_doc_contract_id = 6102")));
    close("CloseCreditCheckNds", doc.get());
    // Two VAT lines, of -20 and -10, and one commission line of -3 join the two original lines. A
    // commission of 0 adds no line, otherwise there would be six.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract where money_doc_id = 6100")), 5);
    EXPECT_EQ(number(QStringLiteral("select sum(psum_in) from fin_money_doc_contract where money_doc_id = 6100 and "
                                    "fin_article_id = 701")),
              -30);
    EXPECT_EQ(number(QStringLiteral("select sum(psum_in) from fin_money_doc_contract where money_doc_id = 6100 and "
                                    "fin_article_id = 702")),
              -3);
    EXPECT_EQ(doc->AllocMode, 0);
    // The reopen removes the three added lines and keeps the two of the receipt.
    std::unique_ptr<TpdFinMoneyDoc2CrCheck> reopened(load<TpdFinMoneyDoc2CrCheck>(6100));
    // Run on a newly loaded object, so the added lines are recognised from what is stored and not
    // from anything the close left in memory.
    open("OpenCreditCheckNds", reopened.get());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract where money_doc_id = 6100")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract where money_doc_id = 6100 and "
                                   "fin_article_id = 703")),
              2);
}

} // namespace
