// The demo's finance processes: every procedure they list is registered in its factory, every
// procedure of the desk is listed, and the engine's close and reopen run them in order.
#include "fin_desk_fixture.h"

#include <finance/model/fin_money_doc.h>
#include <finance/model/fin_pd_money_doc.h>

#include <flow/flow_doc.h>
#include <flow/flow_factory.h>

#include <core/model/fw.h>

#include <QFile>
#include <QSet>

#include <memory>

using zelmar::testing::FinDeskTest;
using zelmar::testing::failureText;
using zelmar::testing::sourceDir;

namespace {

// Runs the finance procedures the way the engine does, with the processes of the demo script
// loaded on top of the base fixture's rows. One test walks the process rows and looks each
// procedure name up in the close or open factory. The others insert a document by SQL, load it as
// an object, call CloseDoc or OpenDoc, and then read the tables back, so they judge what was
// stored and not what the object holds in memory. Refusals are compared by their exact text.
class FinDeskDemoTest : public FinDeskTest
{
protected:
    // The base set-up goes first because it registers the procedures and inserts the currency and
    // organisations that the tests' documents refer to. If the script can't be opened, the fatal
    // assertion ends the set-up and the test body isn't run.
    void SetUp() override
    {
        FinDeskTest::SetUp();
        QFile script(sourceDir() + QStringLiteral("/finance/desk/schema/demo.ib.sql"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        exec(QString::fromUtf8(script.readAll()));
    }
    // The cast is unchecked: T's own meta object is what CreateById receives, so T has to be the
    // class meant for that document. The caller owns the result.
    template<class T>
    std::unique_ptr<T> load(qint64 docId)
    {
        return std::unique_ptr<T>(static_cast<T *>(TPDObject::CreateById(&T::staticMetaObject, session, id(docId))));
    }
};

TEST_F(FinDeskDemoTest, TheProcessesListEveryProcedureOfTheDeskByItsRegisteredName)
{
    // A set, so a procedure listed by several processes counts once in the final total.
    QSet<QString> listed;
    // The ids are negative, so the lower bound of the range is -931999; written the other way
    // round, between would match nothing.
    const qint64 rows = count(QStringLiteral("select count(*) from flow_process_out where id between -931999 and "
                                             "-931000"));
    ASSERT_GT(rows, 0);
    for (qint64 i = 1; i <= rows; ++i) {
        // Picks a single row by its position, counted from 1: for i = 3 it ends in "rows 3 to 3".
        // The order by id keeps the position stable, so the separate selects of name, type and
        // caption all read the same row.
        const QString row = QStringLiteral(" from flow_process_out where id between -931999 and -931000 order by id "
                                           "rows %1 to %1")
                                .arg(i);
        const QString name = value(QStringLiteral("select proc_export") + row).toString();
        const int type = value(QStringLiteral("select type_object") + row).toInt();
        SCOPED_TRACE(name.toStdString());
        // Must come before the factory is chosen, because the choice below takes anything that
        // isn't a close procedure for an open one.
        ASSERT_TRUE(type == TFlowCloseFactory::TypeObject || type == TFlowOpenFactory::TypeObject);
        const TFlowProcFactory *factory = type == TFlowCloseFactory::TypeObject
            ? static_cast<TFlowProcFactory *>(TFlowCloseFactory::Instance())
            : static_cast<TFlowProcFactory *>(TFlowOpenFactory::Instance());
        const TFlowItem *item = factory->FindItem(name);
        // Fatal, since the caption is read through this pointer next.
        ASSERT_TRUE(item);
        // The row is named by the procedure's caption.
        EXPECT_EQ(value(QStringLiteral("select name") + row).toString(), item->Caption);
        listed << name;
    }
    // Counts distinct names, not rows; listing a further procedure in the demo changes this
    // number.
    EXPECT_EQ(listed.size(), 21);
}

TEST_F(FinDeskDemoTest, TheEngineRunsTheChecksFirstAndLeavesARefusedDocumentInWork)
{
    // Both lines lack a contract and their sums also miss the total, 100 + 49.99 against 150. Two
    // checks could therefore refuse, and the message received shows which one ran first.
    exec(QStringLiteral("insert into fin_contract (contract_id, org_kontr_id, currency_id) values (101, 9302, %1);\n"
                        "insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, dat_wire, num, "
                        "currency_id, psum, org_id, distrib) values (6000, 1, -931008, '2024-03-05', '2024-03-05', 3, "
                        "%1, 150, 9302, 'F');\n"
                        "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, currency_id, "
                        "psum_in, psum_cur) values (6001, 6000, 9302, %1, 100, 100);\n"
                        "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, currency_id, "
                        "psum_in, psum_cur) values (6002, 6000, 9302, %1, 49.99, 49.99)")
             .arg(Byn));
    const QString status = QStringLiteral("select status from fin_money_doc where money_doc_id = 6000");
    std::unique_ptr<TpdFinMoneyDoc2> doc(load<TpdFinMoneyDoc2>(6000));
    // The sums are checked before the contracts: 149.99 for 150.
    EXPECT_EQ(failureText([&] { doc->CloseDoc(); }), QStringLiteral("Сумма по линиям не совпадает с суммой документа!"));
    EXPECT_EQ(value(status).toInt(), 1);
    // Now 100 + 50 = 150, so the sum check passes and the missing contract is what refuses the
    // close. The update bypasses the loaded object, hence the new load after it.
    exec(QStringLiteral("update fin_money_doc_contract set psum_in = 50, psum_cur = 50 where money_doc_contract_id = "
                        "6002"));
    doc = load<TpdFinMoneyDoc2>(6000);
    EXPECT_EQ(failureText([&] { doc->CloseDoc(); }), QStringLiteral("Не заполнен договор в линии"));
    EXPECT_EQ(value(status).toInt(), 1);
    exec(QStringLiteral("update fin_money_doc_contract set contract_id = 101 where money_doc_id = 6000"));
    doc = load<TpdFinMoneyDoc2>(6000);
    // An empty text means nothing was thrown; the inner expectation separately requires CloseDoc
    // to report success.
    EXPECT_EQ(failureText([&] { EXPECT_TRUE(doc->CloseDoc()); }), QString());
    EXPECT_EQ(value(status).toInt(), 2);
    doc = load<TpdFinMoneyDoc2>(6000);
    EXPECT_EQ(failureText([&] { doc->OpenDoc(); }), QString());
    EXPECT_EQ(value(status).toInt(), 1);
}

TEST_F(FinDeskDemoTest, ThePrepaymentWrittenDuringTheCloseStaysWhenTheEngineSavesTheDocument)
{
    // 150 allocated to two lines without debt records, 40 of it stored as not allocated: in
    // allocation mode only bound lines count, so the whole 150 becomes the prepayment line.
    exec(QStringLiteral("insert into fin_contract (contract_id, org_kontr_id, currency_id) values (101, 9302, %1);\n"
                        "insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, dat_wire, num, "
                        "currency_id, psum, psum_ost, org_id, distrib) values (6000, 1, -931008, '2024-03-05', "
                        "'2024-03-05', 3, %1, 150, 40, 9302, 'F');\n"
                        "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, currency_id, "
                        "contract_id, psum_in, psum_cur) values (6001, 6000, 9302, %1, 101, 100, 100);\n"
                        "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, currency_id, "
                        "contract_id, psum_in, psum_cur) values (6002, 6000, 9302, %1, 101, 50, 50)")
             .arg(Byn));
    std::unique_ptr<TpdFinMoneyDoc2> doc(load<TpdFinMoneyDoc2>(6000));
    EXPECT_EQ(failureText([&] { EXPECT_TRUE(doc->CloseDoc()); }), QString());
    EXPECT_EQ(value(QStringLiteral("select status from fin_money_doc where money_doc_id = 6000")).toInt(), 2);
    // Read after CloseDoc has returned: had the engine's save put back the values loaded at the
    // start, 'F' and 40 would show here.
    EXPECT_EQ(value(QStringLiteral("select distrib from fin_money_doc where money_doc_id = 6000")).toString(),
              QStringLiteral("T"));
    EXPECT_EQ(number(QStringLiteral("select psum_ost from fin_money_doc where money_doc_id = 6000")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract where money_doc_id = 6000")), 3);
    // The new line's id isn't known beforehand, so it is found by leaving out the two inserted
    // ones; the count of 3 above ensures that just one remains.
    EXPECT_EQ(number(QStringLiteral("select psum_in from fin_money_doc_contract where money_doc_id = 6000 and "
                                    "money_doc_contract_id not in (6001, 6002)")),
              150);
}

TEST_F(FinDeskDemoTest, TheEngineWritesAndRemovesASalaryPaymentsTurnover)
{
    exec(QStringLiteral("insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, dat_wire, num, "
                        "currency_id, psum, mol_src_id, mol_src_status) values (5000, 1, -931005, '2024-03-05', "
                        "'2024-03-06', 11, %1, 150, 3, 0);\n"
                        "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, currency_id, "
                        "psum_out, psum_cur) values (5001, 5000, 9302, %1, 100, 100);\n"
                        "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, currency_id, "
                        "psum_out, psum_cur) values (5002, 5000, 9302, %1, 50, 50)")
             .arg(Byn));
    const QString rows = QStringLiteral("select count(*) from fin_money_oborot where doc_id = 5000");
    std::unique_ptr<TpdFinMoneyDoc> doc(load<TpdFinMoneyDoc>(5000));
    EXPECT_EQ(failureText([&] { EXPECT_TRUE(doc->CloseDoc()); }), QString());
    // One turnover row for each document line, 100 and 50, and the sum below shows that both carry
    // person 3 from the document's header.
    EXPECT_EQ(count(rows), 2);
    EXPECT_EQ(number(QStringLiteral("select sum(psum_out) from fin_money_oborot where doc_id = 5000 and mol_id = 3")),
              150);
    doc = load<TpdFinMoneyDoc>(5000);
    EXPECT_EQ(failureText([&] { doc->OpenDoc(); }), QString());
    EXPECT_EQ(count(rows), 0);
    // Reopening must also clear the lines' links to the deleted turnover rows; null and 0 both
    // count as no link.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract where money_doc_id = 5000 and "
                                   "coalesce(money_oborot_id, 0) <> 0")),
              0);
}

} // namespace
