// The debt-control table on Firebird: the record's columns, the selections, the paid sums,
// the bound texts and sums, and the named templates of the table.
#include "finance_fixture.h"

#include <finance/model/fin_dm_sql_money_control.h>
#include <finance/model/fin_money_control.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/tests/db_fixture.h>

#include <QRegularExpression>

#include <functional>
#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// Tables of the ticket office and of documents no finance Part keeps, made for these tests
// only where the project's schema has none of its own.
const char *const DocumentTables[][2] = {
    {"accounts_doc", "CREATE TABLE accounts_doc (accounts_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY, "
                     "money_control_id NUMERIC(18,0))"},
    {"jkk_account_rent_doc", "CREATE TABLE jkk_account_rent_doc (jkk_account_rent_doc_id NUMERIC(18,0) NOT NULL "
                             "PRIMARY KEY, money_control_id NUMERIC(18,0))"},
    {"jkk_account_costs_doc", "CREATE TABLE jkk_account_costs_doc (jkk_account_costs_doc_id NUMERIC(18,0) NOT NULL "
                              "PRIMARY KEY, money_control_id NUMERIC(18,0))"},
};

// Records of organisation 10 in currency 1 unless said: 1 debit 100 open (document 77 of
// scs_sp_account, contract 501), 2 debit 50 settled (501), 3 credit -30 open (502, number
// "К-3"), 4 debit without account sum, paid 12.5 and open, 5 of organisation 11 in currency 2,
// 6 debit 40 open with marker 1 and no number (502). Money document 900 pays record 1 and
// has a line without record.
const char *const RecordRows = R"(
insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, contract_id, currency_id, dat_invoice, x, id_account, table_name, num_doc) values (1, 10, 1, 100, 100, 501, 1, '2026-01-10', 0, 77, 'SCS_SP_ACCOUNT', '1');
insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, contract_id, currency_id, dat_invoice, x, num_doc) values (2, 10, 1, 50, 0, 501, 1, '2026-01-05', 0, '2');
insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, contract_id, currency_id, dat_invoice, x, num_doc, parent_id) values (3, 10, 2, -30, -30, 502, 1, '2026-01-20', 0, 'К-3', 1);
insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_opl, psum_ost, currency_id, dat_invoice, x) values (4, 10, 1, 0, 12.5, 12.5, 1, '2026-01-01', 0);
insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, contract_id, currency_id, dat_invoice, x) values (5, 11, 1, 70, 70, 503, 2, '2026-02-01', 0);
insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, contract_id, currency_id, dat_invoice, x, table_name, id_account) values (6, 10, 1, 40, 40, 502, 1, '2026-01-15', 1, 'a''b', 78);
insert into fin_money_doc (money_doc_id) values (900);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id) values (1, 900, 1);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id) values (2, 900, null);
insert into scs_sp_account (scs_sp_account_id, money_control_id) values (801, 1);
insert into scs_sp_proforma (scs_sp_proforma_id, money_control_id) values (802, 6);
insert into scs_sp_credit_check (scs_sp_credit_check_id, money_control_id) values (803, 3);
insert into accounts_doc (accounts_doc_id, money_control_id) values (804, 2);
insert into jkk_account_rent_doc (jkk_account_rent_doc_id, money_control_id) values (805, 4);
insert into jkk_account_costs_doc (jkk_account_costs_doc_id, money_control_id) values (806, 5);
)";

// The suite adds the tables the schema lacks, and each test starts with the rows the records refer
// to. RecordRows is left to the tests, as the first one builds its record through the object and
// needs the table without the others.
class DebtControlTest : public FinanceTest
{
protected:
    static void SetUpTestSuite()
    {
        // The schema comes as a list of pieces; joined into one text it can be searched with a
        // single pattern per table.
        const QString schema = zelmar::testing::projectSchema().join(QLatin1Char('\n'));
        QStringList ddl;
        for (const auto &table : DocumentTables) {
            // The bracket after the name keeps a longer name such as accounts_doc_x from passing
            // for accounts_doc, and the case of the declaration does not matter.
            const QRegularExpression declared(QStringLiteral("CREATE TABLE %1\\s*\\(").arg(QLatin1String(table[0])),
                                              QRegularExpression::CaseInsensitiveOption);
            if (!declared.match(schema).hasMatch())
                ddl << QLatin1String(table[1]) + QLatin1Char(';');
        }
        // The list must be filled before the base set-up runs below, which is where it can take
        // effect. All missing tables go in as one text, each statement ending in a semicolon.
        extraDdl() = QStringList{ddl.join(QLatin1Char('\n'))};
        FinanceTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        FinanceTest::SetUp();
        // The last test opens its templates by name, so the folder holding their texts is loaded
        // beforehand.
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/finance/model/sql/"));
        // What the records refer to: organisations 10, 11 and the own 9001, currencies 1 and 2,
        // process 12, article 1001 and contracts 501 to 503 of the folder 500.
        exec(QStringLiteral("insert into org (org_id, kod) values (10, 'A');\n"
                            "insert into org (org_id, kod) values (11, 'B');\n"
                            "insert into org (org_id, kod) values (9001, 'OWN');\n"
                            "insert into currency (currency_id, kod) values (1, 'USD');\n"
                            "insert into currency (currency_id, kod) values (2, 'EUR');\n"
                            "insert into flow_process_in (id, name) values (12, 'Счета');\n"
                            "insert into fin_article (fin_article_id, kod) values (1001, '1');\n"
                            "insert into fin_contract (contract_id) values (500);\n"
                            "insert into fin_contract (contract_id, parent_id) values (501, 500);\n"
                            "insert into fin_contract (contract_id, parent_id) values (502, 500);\n"
                            "insert into fin_contract (contract_id) values (503)"));
    }

    TdmMoneyControl *records() { return mapper<TdmMoneyControl>(&TpdMoneyControl::staticMetaObject); }
    // Reads the selection opened last. The tests open through a pointer kept from records() and
    // read through a new call of it, which works because both reach the same mapper.
    QList<qint64> opened() { return fetchIds(records(), &TpdMoneyControl::staticMetaObject); }
};

} // namespace

// The record goes out through the setters and is checked column by column in SQL, then lines are
// added behind its back and a second object reads them. This separates what Save writes from what
// is worked out on loading.
TEST_F(DebtControlTest, TheRecordStoresEveryColumnAndReadsItsPaymentsFromTheLines)
{
    std::unique_ptr<TpdMoneyControl> r(new TpdMoneyControl(session));
    r->SetFlowProcessInId(id(12));
    r->SetCurrencyId(id(1));
    r->SetPsumAccount(100);
    r->SetPsumOst(90);
    r->SetIdAccount(id(77));
    r->SetContractId(id(501));
    r->SetInfo(QStringLiteral("счёт"));
    r->SetParentId(id(3));
    r->SetDatInvoice(day(10, 1, 2026));
    // The credit kind is stored as type_dk 2, the sixth value of the joined text below.
    r->SetTypeDKFull(TTypeDK::tdkCredit);
    r->SetNumDoc(QStringLiteral("N-1"));
    r->SetOrgID(id(10));
    r->SetFineDatEnd(day(20, 1, 2026));
    r->SetFine(0.5);
    r->SetFineMax(10);
    r->SetX(2);
    r->SetOrgSobstvID(id(9001));
    r->SetArticleID(id(1001));
    r->TypeOpl()->SetValueIndex(2);
    r->SetCourse(3.25);
    r->SetTableName(QStringLiteral("FIN_ACCOUNT"));
    r->Save();
    // A record without lines has paid 0 and no payment date. Its psum_opl column stays NULL after
    // Save, as checked below, so the paid sum is not written with the record.
    EXPECT_EQ(r->PsumOpl(), 0);
    EXPECT_TRUE(r->DatOpl().isNull());

    const QString where = QStringLiteral(" from money_control where money_control_id = %1").arg(r->GetID().toInt());
    // In Firebird a NULL operand makes the whole concatenation NULL, so a single comparison also
    // shows that none of the eleven columns was left empty.
    EXPECT_EQ(value(QStringLiteral("select flow_process_in_id || '/' || currency_id || '/' || id_account || '/' || "
                                   "contract_id || '/' || parent_id || '/' || type_dk || '/' || org_id || '/' || "
                                   "org_sobstv_id || '/' || fin_article_id || '/' || type_opl || '/' || table_name")
                  + where)
                  .toString(),
              QStringLiteral("12/1/77/501/3/2/10/9001/1001/2/FIN_ACCOUNT"));
    EXPECT_EQ(value(QStringLiteral("select course") + where).toDouble(), 3.25);
    EXPECT_EQ(value(QStringLiteral("select fine_max") + where).toDouble(), 10);
    EXPECT_TRUE(value(QStringLiteral("select psum_opl") + where).isNull());

    // The paid sum is incoming less outgoing over the lines: 0.1 + (0.5 - 0.3) = 0.3. Added in
    // that order as doubles it would be 0.30000000000000004, which the exact comparison below
    // would reject.
    exec(QStringLiteral("insert into fin_money_doc_contract (money_doc_contract_id, money_control_id, dat, psum_in, "
                        "psum_out) values (11, %1, '2026-01-12', 0.1, 0);\n"
                        "insert into fin_money_doc_contract (money_doc_contract_id, money_control_id, dat, psum_in, "
                        "psum_out) values (12, %1, '2026-01-14', 0.5, 0.3);\n")
             .arg(r->GetID().toInt()));
    std::unique_ptr<TpdMoneyControl> again(new TpdMoneyControl(session));
    again->Load(r->GetID());
    EXPECT_EQ(again->TypeOpl()->Name(), QStringLiteral("зачет"));
    EXPECT_EQ(again->TypeDKFull(), TTypeDK::tdkCredit);
    EXPECT_EQ(again->OrgSobstvID(), id(9001));
    EXPECT_EQ(again->PsumOpl(), 0.3);
    // The payment date is the latest of the lines, 14 January rather than 12 January.
    EXPECT_EQ(again->DatOpl(), day(14, 1, 2026));
    // No line refers to record 5, so the paid sums are empty and the date is null instead of the
    // call failing.
    EXPECT_TRUE(records()->GetPayments(id(5)).isEmpty());
    EXPECT_TRUE(records()->GetLastPaymentDate(id(5)).isNull());
}

TEST_F(DebtControlTest, TheSelectionsOpenTheirRecords)
{
    exec(QString::fromUtf8(RecordRows));
    IdmMoneyControl *m = records();
    // A default id stands for a filter that is not set: without a contract, OpenUnsettled returns
    // records of contracts 501 and 502 and also record 4, which has none.
    const TObjectID none;
    // Document 900 has a line for record 1 and one whose record is NULL. In SQL a NOT IN over a
    // list with a NULL matches no row, so the results {3, 4} and {4, 6} also show that this empty
    // line does not swallow the remaining records.
    const struct
    {
        // Record 1 has a payment line and a linked account, yet appears once in the period
        // selection, so joined tables must not multiply it. "Open" means a remainder other than 0,
        // which drops record 2 and keeps the negative remainder of record 3.
        const char *what;
        // For payments, record 6 with marker 1 is missing while the first two arguments are 0 and
        // comes when both are 1. Sign 1 selects remainders below 0 and sign -1 those above, the
        // reverse of what the number suggests.
        std::function<void()> open;
        // Period limits include both ends: from 10 to 20 January come record 1 of the 10th and
        // record 3 of the 20th. With a start of 12 January, OpenForContracts still brings records
        // 4 and 1 from before it because they are open, but not the settled record 2.
        QList<qint64> ids;
        // When set, the ids must come in exactly the listed order. Unsettled records run from the
        // newest invoice, 15, 10 and 1 January for 6, 1 and 4; the contract list runs from the
        // oldest, 5, 10, 15 and 20 January for 2, 1, 6 and 3.
        bool ordered;
    } cases[] = {
        {"period without dates: every record once", [&] { m->OpenForPeriod(false, {}, {}, none); }, {1, 2, 3, 4, 5, 6}, false},
        {"period, open only", [&] { m->OpenForPeriod(true, {}, {}, none); }, {1, 3, 4, 5, 6}, false},
        {"unsettled without contract, newest first", [&] { m->OpenUnsettled(1, none, id(10)); }, {6, 1, 4}, true},
        {"unsettled of a contract", [&] { m->OpenUnsettled(1, id(501), id(10)); }, {1}, true},
        {"payment, sign 0", [&] { m->OpenForPayment(0, 0, 0, none, none, none, id(10)); }, {1, 3, 4}, false},
        {"payment, sign 1: remainders below 0", [&] { m->OpenForPayment(0, 0, 1, none, none, none, id(10)); }, {3}, false},
        {"payment, sign -1: remainders above 0", [&] { m->OpenForPayment(0, 0, -1, none, none, none, id(10)); }, {1, 4}, false},
        {"payment without what the document allocated", [&] { m->OpenForPayment(0, 0, 0, id(900), none, none, id(10)); },
         {3, 4}, false},
        {"payment of a kind, contract and currency", [&] { m->OpenForPayment(1, 1, 0, none, id(1), id(502), id(10)); },
         {6}, false},
        {"allocation without settled and allocated records", [&] { m->OpenForAllocation(1, false, id(10), id(900)); },
         {4, 6}, false},
        {"allocation without account sum", [&] { m->OpenForAllocation(1, true, id(10), id(901)); }, {4}, false},
        {"by contract, newest id first", [&] { m->OpenByContract(id(502)); }, {6, 3}, true},
        {"by parent", [&] { m->OpenByParent(id(1)); }, {3}, false},
        {"without number", [&] { m->OpenWithoutNumber(id(502), id(10)); }, {6}, false},
        {"by organisation and contract", [&] { m->OpenByOrgContract(id(501), id(10)); }, {1, 2}, false},
        {"unbilled", [&] { m->OpenUnbilled(1, id(1), none, id(10)); }, {4}, false},
        {"contracts of a list, by invoice date", [&] { m->OpenForContracts(QStringLiteral("(501, 502)"), false, id(10), {}, {}); },
         {2, 1, 6, 3}, true},
        {"settled of any contract", [&] { m->OpenForContracts(QString(), true, none, {}, {}); }, {2}, true},
        {"contracts of a period, open ones from before it",
         [&] { m->OpenForContracts(QString(), false, id(10), day(12, 1, 2026), {}); }, {4, 1, 6, 3}, true},
        {"currency, invoiced in the period", [&] { m->OpenByCurrency(QStringLiteral("(10)"), 1, id(1), day(10, 1, 2026), day(20, 1, 2026)); },
         {1, 3, 6}, false},
        {"currency, invoiced before the period", [&] { m->OpenByCurrency(QString(), 0, id(2), day(10, 2, 2026), {}); }, {5}, false},
        {"invoice dates", [&] { m->OpenByInvoiceDates(day(10, 1, 2026), day(20, 1, 2026)); }, {1, 3, 6}, false},
        {"invoice dates from", [&] { m->OpenByInvoiceDates(day(20, 1, 2026), {}); }, {3, 5}, false},
        {"scs_sp_account", [&] { m->OpenByAccount(id(801)); }, {1}, false},
        {"scs_sp_proforma", [&] { m->OpenByProforma(id(802)); }, {6}, false},
        {"scs_sp_credit_check", [&] { m->OpenByCreditCheck(id(803)); }, {3}, false},
        {"accounts_doc", [&] { m->OpenByAccountsDoc(id(804)); }, {2}, false},
        {"jkk_account_rent_doc", [&] { m->OpenByRentDoc(id(805)); }, {4}, false},
        {"jkk_account_costs_doc", [&] { m->OpenByCostsDoc(id(806)); }, {5}, false},
        {"document row", [&] { m->OpenByAccountRow(QStringLiteral("SCS_SP_ACCOUNT"), id(77)); }, {1}, false},
    };
    for (const auto &c : cases) {
        c.open();
        QList<qint64> ids = opened();
        // Selections without a promised order are sorted, so that a different plan of the database
        // does not fail the test.
        if (!c.ordered)
            std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids) << c.what;
    }
    // One item that is no number refuses the whole list, although 501 before it is valid.
    EXPECT_THROW(m->OpenForContracts(QStringLiteral("(501, 1 or 1=1)"), false, none, {}, {}), EFWError);
}

TEST_F(DebtControlTest, TheTableNameAndThePaidSumAreBound)
{
    exec(QString::fromUtf8(RecordRows));
    IdmMoneyControl *m = records();
    // The name contains a quote, so pasting it into the statement would end the literal early. It
    // must appear among the bound values and not in the text, and still find record 6, which
    // stores it with document 78.
    const auto statements = statementsDuring([&] { m->OpenByAccountRow(QStringLiteral("a'b"), id(78)); });
    // The count is asserted before first() is used, which needs a list that is not empty.
    ASSERT_EQ(statements.size(), 1);
    EXPECT_FALSE(statements.first().text.contains(QStringLiteral("a'b")));
    EXPECT_TRUE(statements.first().values.contains(QStringLiteral("TABLE_NAME=a'b")));
    EXPECT_EQ(opened(), QList<qint64>{6});

    // With a comma as the separator a sum written into the statement would become 12,5, which SQL
    // reads as two values. Bound as a number, 12.5 finds record 4 whatever the separator is.
    fwSetDecimalSeparator(QLatin1Char(','));
    const auto paid = statementsDuring([&] { m->OpenByPaidSum(1, 12.5, id(1), id(10)); });
    EXPECT_EQ(opened(), QList<qint64>{4});
    // The separator is global, so the call must leave it as it was and not switch it for its own
    // use.
    EXPECT_EQ(fwDecimalSeparator(), QLatin1Char(','));
    // The reset stands before the assertion, because a failing ASSERT leaves the function and
    // would pass the comma on to later tests.
    fwSetDecimalSeparator(QChar());
    ASSERT_EQ(paid.size(), 1);
    EXPECT_FALSE(paid.first().text.contains(QStringLiteral("12")));
}

TEST_F(DebtControlTest, TheNamedTemplatesReturnRecords)
{
    // Records 1 and 6 get a penalty rate and process 12, and 6 an end date of 25 January.
    // Organisation 10 is entered in tree 40, which CreateToAct needs to find its records.
    exec(QString::fromUtf8(RecordRows)
         + QStringLiteral("update money_control set fine = 0.1, flow_process_in_id = 12 where money_control_id in (1, 6);\n"
                          "update money_control set fine_dat_end = '2026-01-25' where money_control_id = 6;\n"
                          "insert into org_tree_ref (id, org_id, tree_id) values (1, 10, 40);\n"));
    // Runs a named template and returns the ids in the order of the list. Values and names are
    // paired by position, so both lists must have the same length and sequence.
    const auto ids = [&](const QString &name, const QVariantList &values, const QStringList &names) {
        std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(nullptr, session, &TpdMoneyControl::staticMetaObject,
                                                               values, names, name));
        QList<qint64> result;
        for (int i = 0; i < list->Count(); ++i)
            result << list->GetItem(i)->GetID().toInt();
        return result;
    };
    const QVariant jan20 = QVariant::fromValue(day(20, 1, 2026));
    EXPECT_EQ(ids(QStringLiteral("CreateByID"), {QVariant::fromValue(id(3))}, {QStringLiteral("ID")}), QList<qint64>{3});
    // Record 1 meets all eight conditions at once. The invoice date is passed as text in the
    // day.month.year form, which Firebird reads as 10 January.
    EXPECT_EQ(ids(QStringLiteral("CreateByFlowProcIn"),
                  {QVariant::fromValue(id(10)), QVariant::fromValue(id(501)), QVariant::fromValue(id(1)),
                   QVariant::fromValue(id(12)), 1, QStringLiteral("10.01.2026"), QStringLiteral("1"), 0},
                  {QStringLiteral("aOrgID"), QStringLiteral("aContractID"), QStringLiteral("aCurrencyID"),
                   QStringLiteral("aFlowProcInID"), QStringLiteral("TypeDK"), QStringLiteral("DatInvoice"),
                   QStringLiteral("NumDoc"), QStringLiteral("aX")}),
              QList<qint64>{1});
    // Record 6 bears its penalty from 25 January only; the row of a group carries its first id.
    EXPECT_EQ(ids(QStringLiteral("PenaltyFeeDocs"), {jan20}, {QStringLiteral("Dat")}), QList<qint64>{1});
    // Of contract 502, record 3 has no penalty rate and record 6 is not yet due on 20 January, so
    // no group remains.
    EXPECT_EQ(ids(QStringLiteral("PenaltyFee"),
                  {jan20, QVariant::fromValue(id(502)), QVariant::fromValue(id(1)), QVariant::fromValue(id(10))},
                  {QStringLiteral("Dat"), QStringLiteral("ContractID"), QStringLiteral("CurrencyID"), QStringLiteral("OrgID")}),
              QList<qint64>{});
    // Leaving out Dat drops the date condition along with the parameter, and record 6 appears.
    EXPECT_EQ(ids(QStringLiteral("PenaltyFee"), {QVariant::fromValue(id(502)), QVariant::fromValue(id(1)), QVariant::fromValue(id(10))},
                  {QStringLiteral("ContractID"), QStringLiteral("CurrencyID"), QStringLiteral("OrgID")}),
              QList<qint64>{6});
    // Both calls below list their values in this order.
    const QStringList actNames{QStringLiteral("ContractId"), QStringLiteral("DatBeg"), QStringLiteral("DatEnd"),
                               QStringLiteral("TaskID"), QStringLiteral("OrgTreeId")};
    // Folder 500 stands for its contracts 501 and 502. Record 1 of 10 January comes although the
    // period starts on the 12th, as it is still open; the settled record 2 does not. The expected
    // list is in brackets because the macro would otherwise split it at its commas.
    EXPECT_EQ(ids(QStringLiteral("CreateToAct"),
                  {QVariant::fromValue(id(500)), QVariant::fromValue(day(12, 1, 2026)), jan20, QVariant::fromValue(id(0)),
                   QVariant::fromValue(id(40))},
                  actNames),
              (QList<qint64>{1, 6, 3}));
    // No organisation is in tree 41, so nothing comes, although records 1 and 2 of contract 501
    // are dated within the period.
    EXPECT_EQ(ids(QStringLiteral("CreateToAct"),
                  {QVariant::fromValue(id(501)), QVariant::fromValue(day(1, 1, 2026)), jan20, QVariant::fromValue(id(0)),
                   QVariant::fromValue(id(41))},
                  actNames),
              QList<qint64>{});
}
