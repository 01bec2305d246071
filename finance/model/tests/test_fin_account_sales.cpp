// Issued invoices and the finance credit checks on Firebird: the proforma taken over, the lines
// filled from it, and the eight columns of the credit check in the slips' table.
#include "finance_fixture.h"

#include <finance/model/fin_account_sale.h>
#include <finance/model/fin_contract.h>
#include <finance/model/fin_credit_check.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_proforma.h>

#include <core/sql/tests/db_fixture.h>
#include <flow/flow_doc.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sum_object.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// Proforma 9901 carries the amounts used in the tests: 2 x 50 = 100 without VAT, 20 % of it is 20,
// and the total of 120 is also the sum of record 801. Proforma 9902 has neither a contract nor a
// record. Rows that others name come before the rows that name them.
const char *const SaleRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9101, 'USD', 'Доллар США', NULL, 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (101, 1, 1, '2024-01-02', '12', 9302, 9104, 0, 0);
insert into fin_uslugi (fin_uslugi_id, kod, name) values (9601, 'S1', 'Перевозка');
insert into flow_process_in (id, kod, name) values (7011, 'PRF', 'Проформы клиентам');
insert into flow_process_in (id, kod, name) values (7021, 'ACS', 'Счета выставленные');
insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, currency_id, x) values (801, 9302, 1, 120, 120, 9104, 0);
insert into fin_proforma (fin_proforma_id, flow_process_in_id, status, num, dat, currency_id, org_id, contract_id, money_control_id) values (9901, 7011, 2, 5, '2024-03-05', 9104, 9302, 101, 801);
insert into fin_proforma_line (fin_proforma_line_id, fin_proforma_id, kol, cost_curr, percent_nds, usluga_info, fin_uslugi_id) values (9911, 9901, 2, 50, 20, 'Перевозка груза', 9601);
insert into fin_proforma (fin_proforma_id, flow_process_in_id, status, num, dat, currency_id, org_id) values (9902, 7011, 1, 6, '2024-03-05', 9104, 9302)
)";

// These must stay equal to the currency ids in the rows above.
constexpr qint64 SaleUsd = 9101, SaleByn = 9104;

// The invoices here are issued by the own organisation 9301 to the customer 9302. The credit check
// tests use the same rows for their currency and their record 801.
class FinAccountSaleTest : public FinanceTest
{
protected:
    // The base set-up comes first because the rest works on its session, and the rows come before
    // the settings that refer to them.
    void SetUp() override
    {
        FinanceTest::SetUp();
        loadNamedTexts();
        exec(QString::fromUtf8(SaleRows));
        // The national and the base currency are both BYN, which is also the currency of the
        // invoice, the proforma and contract 101. No rate enters the sums of these tests.
        SetNdeCurrencyID(session, id(SaleByn));
        SetBaseCurrencyID(session, id(SaleByn));
        SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
    }

    // The caller owns the returned invoice. It is already stored, so it has an id that lines can
    // refer to, but it has no proforma, contract or lines yet.
    TpdFinAccountSale *makeInvoice()
    {
        auto *doc = new TpdFinAccountSale(session);
        doc->SetFlowProcessInID(id(7021));
        doc->SetStatus(FlowStatus::InWork);
        doc->SetNum(3);
        doc->SetDat(day(6, 3, 2024));
        doc->SetCurrencyId(id(SaleByn));
        // The own organisation is the sender here and the customer the receiver, so the
        // counterparty is on the "to" side.
        doc->SetOrgFromId(id(9301));
        doc->SetOrgToId(id(9302));
        doc->Save();
        return doc;
    }
    // Counts stored rows, not the lines in memory, so that the tests can check the two separately.
    int lineCount(TObjectID accId)
    {
        return value(QStringLiteral("select count(*) from fin_account_line where acc_id = ") + QString::number(accId.toInt()))
            .toInt();
    }
};

} // namespace

// --- issued invoices -----------------------------------------------------------------------------

TEST_F(FinAccountSaleTest, PickingAProformaTakesItsRecordAndContractAndClearingDropsBoth)
{
    std::unique_ptr<TpdFinAccountSale> doc(makeInvoice());
    doc->SetProformaId(id(9901));
    // The record and the contract come from the proforma's row, and the name shown for it is that
    // of its process, 7011.
    EXPECT_EQ(doc->MoneyControlID(), id(801));
    EXPECT_EQ(doc->ContractId(), id(101));
    EXPECT_EQ(doc->ProformaName(), QStringLiteral("Проформы клиентам"));
    // Until here the pick is checked in memory; the save shows that it also reaches the column.
    doc->Save();
    EXPECT_EQ(value(QStringLiteral("select fin_proforma_id from fin_account where acc_id = ")
                    + QString::number(doc->GetID().toInt()))
                  .toInt(),
              9901);

    // A proforma never closed has no record: the invoice takes none.
    doc->SetProformaId(id(9902));
    // The invoice still held 801 and 101 from the first pick. Unless empty values are taken over
    // as well, it would keep the record and contract of a proforma it no longer names.
    EXPECT_TRUE(doc->MoneyControlID().isNull());
    EXPECT_TRUE(doc->ContractId().isNull());

    // The full proforma is picked again so that the clearing has something to drop.
    doc->SetProformaId(id(9901));
    // An empty name stands for clearing the field: it removes the proforma together with the two
    // values that came with it.
    doc->SetProformaName(QString());
    EXPECT_TRUE(doc->ProformaId().isNull());
    EXPECT_TRUE(doc->MoneyControlID().isNull());
    EXPECT_TRUE(doc->ContractId().isNull());
}

// Filling is meant to be repeatable: a second call must not double the lines, and a call without a
// proforma must do nothing.
TEST_F(FinAccountSaleTest, LinesComeFromTheProformaOnlyIntoAnInvoiceWithoutLines)
{
    std::unique_ptr<TpdFinAccountSale> doc(makeInvoice());
    doc->SetProformaId(id(9901));
    doc->FillFromProforma(doc->GetID());
    // The count is asserted first because GetItem(0) needs a line to return.
    ASSERT_EQ(doc->AccountLineList()->Count(), 1);
    TpdFinAccountLine *line = doc->AccountLineList()->GetItem(0);
    // From the proforma's line: 2 x 50 = 100, VAT at 20 % is 20, total 120.
    EXPECT_DOUBLE_EQ(line->Psum(), 100);
    EXPECT_DOUBLE_EQ(line->PsumNds(), 20);
    EXPECT_DOUBLE_EQ(line->SumWithNDSInCur(), 120);
    EXPECT_EQ(line->JobName(), QStringLiteral("Перевозка груза"));
    EXPECT_EQ(line->FinUslugiId(), id(9601));
    // The line is already in the table although the invoice has not been saved since, so the
    // filling stores its lines itself.
    EXPECT_EQ(lineCount(doc->GetID()), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select psum_nds from fin_account_line where acc_id = ")
                           + QString::number(doc->GetID().toInt()))
                         .toDouble(),
                     20);

    // An invoice with a line gets nothing more.
    doc->FillFromProforma(doc->GetID());
    // Both the list and the table are checked, since an extra line could appear in just one of
    // them.
    EXPECT_EQ(doc->AccountLineList()->Count(), 1);
    EXPECT_EQ(lineCount(doc->GetID()), 1);

    // Nor does one without a proforma.
    std::unique_ptr<TpdFinAccountSale> bare(makeInvoice());
    bare->FillFromProforma(bare->GetID());
    EXPECT_EQ(lineCount(bare->GetID()), 0);
}

// Closing adds the total with VAT to the contract, 100 + 20 = 120, and reopening takes the same
// amount off. Both are in BYN, so nothing is converted.
TEST_F(FinAccountSaleTest, TheCustomerIsTheCounterpartyAndTheCloseCountsOnTheContract)
{
    std::unique_ptr<TpdFinAccountSale> doc(makeInvoice());
    doc->SetProformaId(id(9901));
    doc->FillFromProforma(doc->GetID());
    // The recalculation follows the filling so that it sees the new line, and comes before the
    // close, which counts the invoice's total.
    doc->Recalc();
    // The name in the text is that of the customer in capitals, not that of the own organisation.
    EXPECT_EQ(doc->GetDisplayText(), QStringLiteral("_АЛЬФА_06.03.2024_№3"));
    EXPECT_EQ(doc->OrgFilter(), id(9302));
    std::unique_ptr<TPutDoc> put(doc->CreatePutDoc());
    EXPECT_EQ(put->OrgId, id(9302));
    EXPECT_EQ(put->MoneyControlId(), id(801));
    // The put document has been checked and is dropped unsaved before the invoice is closed.
    put.reset();
    EXPECT_TRUE(doc->CloseDoc());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select psum_doc from fin_contract where contract_id = 101")).toDouble(), 120);
    EXPECT_TRUE(doc->CanOpen());
    doc->OpenDoc();
    // Back to 0, the sum the contract started with.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select psum_doc from fin_contract where contract_id = 101")).toDouble(), 0);
}

// --- credit checks -------------------------------------------------------------------------------

TEST_F(FinAccountSaleTest, ANewCheckStartsWithItsWholeAmountAndALoadedOneKeepsItsRemainder)
{
    std::unique_ptr<TpdFinCreditCheck> check(new TpdFinCreditCheck(session));
    check->SetNumCreditCheck(QStringLiteral("12'34"));
    check->SetDatOper(day(5, 3, 2024));
    check->SetCurrencyId(id(SaleUsd));
    // The number, date and currency alone do not give a text yet; it is expected after the save.
    EXPECT_TRUE(check->Info().isEmpty());
    check->SetPsumCurr(500);
    // Setting the amount also sets the remainder, so an unused check starts with all of its 500
    // left.
    EXPECT_DOUBLE_EQ(check->PsumOstCurr(), 500);
    check->Save();
    EXPECT_EQ(check->Info(), QStringLiteral("№ 12'34 на 05.03.2024 USD"));
    // The remainder is lowered by SQL, past the object, as if 300 of the 500 had been used.
    exec(QStringLiteral("update scs_sp_credit_check set psum_ost_curr = 200 where scs_sp_credit_check_id = ")
         + QString::number(check->GetID().toInt()));

    std::unique_ptr<TpdFinCreditCheck> loaded(new TpdFinCreditCheck(session));
    // The row was changed behind the mapper's back, so a cached copy could still say 500.
    mapperOf(&TpdFinCreditCheck::staticMetaObject)->ClearCache();
    loaded->Load(check->GetID());
    EXPECT_DOUBLE_EQ(loaded->PsumCurr(), 500);
    // Loading must not go through the rule that sets the remainder to the amount, or the 300
    // already used would come back.
    EXPECT_DOUBLE_EQ(loaded->PsumOstCurr(), 200);
    // A new amount starts the remainder again.
    loaded->SetPsumCurr(450);
    // The remainder becomes the whole new amount, 450, and not 450 less the 300 used before.
    EXPECT_DOUBLE_EQ(loaded->PsumOstCurr(), 450);
}

// The three queries are run over four checks that differ in one respect at a time, so a missing
// condition lets a wrong id into a result.
TEST_F(FinAccountSaleTest, TheQueriesBindTheNumberAndSkipUsedChecks)
{
    // 9951 and 9954 share a number and differ by a day; 9952 has nothing left and 9953 a negative
    // remainder. The doubled apostrophe is SQL's way of writing one, so the stored number is
    // 12'34.
    exec(QStringLiteral(
        "insert into scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, psum_ost_curr, currency_id, money_control_id) values (9951, '12''34', '2024-03-05', 500, 500, 9101, 801);\n"
        "insert into scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, psum_ost_curr, currency_id) values (9952, '77', '2024-03-05', 300, 0, 9101);\n"
        "insert into scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, psum_ost_curr, currency_id) values (9953, '78', '2024-03-05', 300, -5, 9101);\n"
        "insert into scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, psum_ost_curr, currency_id) values (9954, '12''34', '2024-03-06', 500, 500, 9101)"));
    TDMObject *dm = mapperOf(&TpdFinCreditCheck::staticMetaObject);
    // The queries belong to an interface of the mapper, and the cast gives null if the mapper does
    // not implement it. dm and queries are the same object, so the ids are fetched through dm.
    auto *queries = qobject_cast<IdmFinCreditCheck *>(dm);
    ASSERT_TRUE(queries);

    const QList<Statement> statements = statementsDuring(
        [&] { queries->OpenByNumDatCurrency(QStringLiteral("12'34"), day(5, 3, 2024), id(SaleUsd)); });
    // 9954 has the same number and currency but is dated 6 March, so the date keeps it out.
    EXPECT_EQ(fetchIds(dm, &TpdFinCreditCheck::staticMetaObject), (QList<qint64>{9951}));
    for (const Statement &s : statements)
        EXPECT_FALSE(s.text.contains(QLatin1String("12'34"))) << s.text.toStdString();
    // The whole string has to be compared as one number, which no check has. Read as part of the
    // statement, its second half would be true for any row.
    queries->OpenByNumDatCurrency(QStringLiteral("12' or '1'='1"), day(5, 3, 2024), id(SaleUsd));
    EXPECT_TRUE(fetchIds(dm, &TpdFinCreditCheck::staticMetaObject).isEmpty());

    queries->OpenOpenByCurrency(id(SaleUsd));
    QList<qint64> open = fetchIds(dm, &TpdFinCreditCheck::staticMetaObject);
    std::sort(open.begin(), open.end());
    // Open means a remainder other than zero: 9953 with -5 is listed, and 9952 with 0 is the one
    // left out.
    EXPECT_EQ(open, (QList<qint64>{9951, 9953, 9954}));

    queries->OpenByMoneyControl(id(801));
    EXPECT_EQ(fetchIds(dm, &TpdFinCreditCheck::staticMetaObject), (QList<qint64>{9951}));
}

// The table also holds columns that belong to slips. An update through the check must leave them
// as they were, and an insert must leave them null.
TEST_F(FinAccountSaleTest, ASaveWritesOnlyTheChecksOwnColumns)
{
    exec(QStringLiteral(
        "insert into scs_sp_credit_check (scs_sp_credit_check_id, kod, bill_number, card_type, approval_code, FComment, currency_rate, num_credit_check, psum_curr, psum_ost_curr, currency_id) "
        "values (9961, 'K1', 'B-7', 'VISA', 'A123', 'слип', 3.25, '55', 100, 100, 9101)"));
    std::unique_ptr<TpdFinCreditCheck> check(new TpdFinCreditCheck(session));
    check->Load(id(9961));
    // A load that found no row would make the comparisons after the save meaningless.
    ASSERT_TRUE(check->HasID());
    check->SetPsumCurr(80);
    check->SetMoneyControlId(id(801));
    check->Save();
    // Joining with || gives null as soon as one part is null, so this single comparison notices
    // the loss of any of the five columns.
    EXPECT_EQ(value(QStringLiteral("select kod || '|' || bill_number || '|' || card_type || '|' || approval_code || '|' || FComment "
                                   "from scs_sp_credit_check where scs_sp_credit_check_id = 9961"))
                  .toString(),
              QStringLiteral("K1|B-7|VISA|A123|слип"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select currency_rate from scs_sp_credit_check where scs_sp_credit_check_id = 9961"))
                         .toDouble(),
                     3.25);
    // The new amount has reset the remainder, and the save has written both.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select psum_ost_curr from scs_sp_credit_check where scs_sp_credit_check_id = 9961"))
                         .toDouble(),
                     80);

    // The insert is tested apart from the update. "is null" is strict here: an empty string is a
    // different value in Firebird and would not be counted.
    std::unique_ptr<TpdFinCreditCheck> fresh(new TpdFinCreditCheck(session));
    fresh->SetNumCreditCheck(QStringLiteral("56"));
    fresh->SetPsumCurr(10);
    fresh->Save();
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sp_credit_check where scs_sp_credit_check_id = ")
                    + QString::number(fresh->GetID().toInt())
                    + QStringLiteral(" and card_type is null and bill_number is null and kod is null"))
                  .toInt(),
              1);
}
