// The ticket office's proformas on Firebird: the line figures, the rates of the document and
// payment currencies, the cascades of the setters, reopening and the queries.
#include "sales_fixture.h"

#include <sales/model/scs_sp_proforma.h>

#include <finance/model/fin_money_control.h>
#include <finance/model/fin_pd_services.h>
#include <core/base/fw_exceptions.h>
#include <refbooks/sprstd_constants.h>

using namespace zelmar::testing;

namespace {

// BYN is the national currency; USD 2.9345 and EUR 3.2011 on 05.03.2024. The client has a
// BYN and a USD account and none in EUR; the agency a BYN and a USD one.
constexpr qint64 Byn = 9731, Client = 9732, ClientByn = 9733, ClientUsd = 9734, OwnByn = 9735, OwnUsd = 9736;
// PrfRecord is the money_control row that proforma Closed (status 2) points to; InWork has status
// 1 and no such row. The SQL in SetUp repeats these keys as plain numbers, so a change here must
// be made there too.
constexpr qint64 Ticket = 9737, Serv = 9738, Process = 9739, PrfRecord = 9740, Closed = 9741, InWork = 9742;

// Sets up one client with four proformas: 9741 on 05.03 at 14:30 with a money-control record, 9742
// on the same day but still in work, 9743 in USD from January, and 9744 on 06.03. Each query test
// expects some of them and relies on the status, currency or day to rule out the others.
class ScsSpProformaTest : public SalesTest
{
protected:
    // Rows go in before the rows that refer to them: currencies before rates and accounts, the
    // client before its accounts, the money_control record before proforma 9741.
    void SetUp() override
    {
        // Must run first, since the second statement below updates currencies 9881 and 9882
        // instead of inserting them.
        SalesTest::SetUp();
        for (const char *sql : {
                 "INSERT INTO currency (currency_id, kod, name, nde, round_to) VALUES (9731, 'BYN', 'Белорусский рубль', 'Н', 2)",
                 "UPDATE currency SET round_to = 2 WHERE currency_id IN (9881, 9882)",
                 "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9751, '2024-03-05', 9881, 2, 2.9345, 1)",
                 "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9752, '2024-03-05', 9882, 2, 3.2011, 1)",
                 "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9753, '2024-03-05', 9731, 2, 1, 1)",
                 "INSERT INTO org (org_id, name) VALUES (9732, 'КЛИЕНТ')",
                 "INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) VALUES (9733, 'BY11', 'Клиент BYN', 9732, 9731)",
                 "INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) VALUES (9734, 'BY22', 'Клиент USD', 9732, 9881)",
                 "INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) VALUES (9735, 'BY33', 'Агентство BYN', 9884, 9731)",
                 "INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) VALUES (9736, 'BY44', 'Агентство USD', 9884, 9881)",
                 "INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id) VALUES (9737, 'TICKET', 'Билет', 0, 0, 0, 9731)",
                 "INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id) VALUES (9738, 'SERV', 'Сервисный сбор', 20, 0, 120, 9731)",
                 "INSERT INTO flow_process_in (id, kod, name) VALUES (9739, 'SCS_PRF', 'Проформы кассы')",
                 "INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, currency_id, x) VALUES (9740, 9732, 1, 240, 240, 9731, 0)",
                 "INSERT INTO scs_sp_proforma (scs_sp_proforma_id, flow_process_in_id, status, num, dat, currency_id, course, org_id, currency_prod_id, money_control_id) "
                 "VALUES (9741, 9739, 2, 15, '2024-03-05 14:30:00', 9731, 1, 9732, 9731, 9740)",
                 "INSERT INTO scs_sp_proforma (scs_sp_proforma_id, flow_process_in_id, status, num, dat, currency_id, course, org_id, currency_prod_id) "
                 "VALUES (9742, 9739, 1, 16, '2024-03-05', 9731, 1, 9732, 9731)",
                 "INSERT INTO scs_sp_proforma (scs_sp_proforma_id, flow_process_in_id, status, num, dat, currency_id, course, org_id, currency_prod_id) "
                 "VALUES (9743, 9739, 2, 17, '2024-01-10', 9881, 2.9, 9732, 9881)",
                 "INSERT INTO scs_sp_proforma (scs_sp_proforma_id, flow_process_in_id, status, num, dat, currency_id, course, org_id, currency_prod_id) "
                 "VALUES (9744, 9739, 2, 18, '2024-03-06', 9731, 1, 9732, 9731)",
             })
            exec(QString::fromUtf8(sql));
        // The settings come after the inserts because the national currency named here is the BYN
        // row created above.
        SetNdeCurrencyID(session, id(Byn));
        // The constant is kept as text, so the key is turned into a string. It tells the model
        // which organisation's accounts are its own.
        SetConstValue(session, QStringLiteral("ORG"), QString::number(Agency));
        // Rates are read as BYN per unit unless a test switches this itself; the expected cross
        // rates depend on it.
        SetUseReverseCourse(session, false);
    }

    // Returns an unsaved proforma of the client for 05.03.2024. The currency is set last because
    // its setter looks up the rate and the accounts, which depend on the day and the client.
    std::unique_ptr<TpdScsSpProforma> newProforma(qint64 currency)
    {
        std::unique_ptr<TpdScsSpProforma> p(new TpdScsSpProforma(session));
        p->SetDat(day(5, 3, 2024));
        p->SetOrgId(id(Client));
        p->SetCurrencyId(id(currency));
        return p;
    }
    // The line is created by the proforma's own list, so the tests do not delete it and use it
    // only while the proforma is alive. The static_cast is unchecked and relies on the list
    // creating lines of this type.
    static TpdScsSpProformaLine *addLine(TpdScsSpProforma *p)
    {
        return static_cast<TpdScsSpProformaLine *>(p->Lines()->AddNew());
    }
};

TEST_F(ScsSpProformaTest, AServiceWithVatPricesTheLineAndAZeroQuantityIsOne)
{
    auto p = newProforma(Byn);
    TpdScsSpProformaLine *line = addLine(p.get());
    // A quantity of zero is replaced by one as soon as it is set.
    line->SetKol(0);
    EXPECT_EQ(line->Kol(), 1);
    // Service 9738 costs 120 BYN with 20 percent VAT. The line takes over both, and the price
    // counts as already including the VAT.
    line->SetScsSpUslugiId(id(Serv));
    EXPECT_EQ(line->PercentNds(), 20);
    EXPECT_EQ(line->TarifSNdsNde(), 120);
    // Two pieces at 120 make 240 with VAT. The VAT inside that is 240 * 20 / 120 = 40, which
    // leaves 200 without it.
    line->SetKol(2);
    EXPECT_DOUBLE_EQ(line->PSumSNdsNde(), 240);
    EXPECT_DOUBLE_EQ(line->PSumNdsNde(), 40);
    EXPECT_DOUBLE_EQ(line->PSumNde(), 200);
    // The document totals follow the line without any explicit recalculation call here.
    EXPECT_DOUBLE_EQ(p->Summa(), 240);
    EXPECT_DOUBLE_EQ(p->SummaNds(), 40);
    EXPECT_DOUBLE_EQ(p->Psum(), 200);
    // The amount still due is the total with VAT less what was paid: 240 - 100 = 140.
    p->SetPSumOpl(100);
    EXPECT_DOUBLE_EQ(p->PSumRent(), 140);
    EXPECT_FALSE(p->PsumWithNdsPropis().isEmpty());
}

TEST_F(ScsSpProformaTest, TheRatesOfTheDocumentAndThePaymentCurrency)
{
    // When document and payment are both in the national currency, both rates are exactly 1.
    auto national = newProforma(Byn);
    EXPECT_EQ(national->CoursePay(), 1);
    EXPECT_EQ(national->CrossCourse(), 1);

    auto p = newProforma(Usd);
    EXPECT_DOUBLE_EQ(p->Course(), 2.9345);
    // Changes only the payment currency. Its own rate is looked up for the proforma's day, and the
    // cross rate follows from the two.
    p->SetCurrencyOplID(id(Eur));
    EXPECT_DOUBLE_EQ(p->CoursePay(), 3.2011);
    // One USD is 2.9345 BYN, that is 2.9345 / 3.2011 = 0.916716… EUR.
    EXPECT_DOUBLE_EQ(p->CrossCourse(), 0.91672);
    // With the reverse setting the same numbers are units per BYN: one USD is 1 / 2.9345 BYN,
    // that is 3.2011 / 2.9345 = 1.090850… EUR.
    SetUseReverseCourse(session, true);
    // Asks for the rate to be worked out now: the setting was switched after the setters had run,
    // and no setter has been called since. 1.090850… rounds to 1.09085.
    EXPECT_DOUBLE_EQ(p->CrossCourseOnDate(), 1.09085);
}

TEST_F(ScsSpProformaTest, TheCurrencyBringsThePaymentCurrencyAccountsAndCrossRate)
{
    // Only day, client and currency are given; the payment currency, both accounts and the payer
    // checked below are filled in by the setters.
    auto p = newProforma(Byn);
    EXPECT_EQ(p->CurrencyOplID(), id(Byn));
    EXPECT_EQ(p->BankAccInId(), id(OwnByn));
    EXPECT_EQ(p->BankAccOutId(), id(ClientByn));
    EXPECT_EQ(p->OrgPlatId(), id(Client));
    // Document and payment currency move to USD together, so the cross rate stays 1, and both
    // accounts are replaced by the USD ones.
    p->SetCurrencyId(id(Usd));
    EXPECT_EQ(p->CurrencyOplID(), id(Usd));
    EXPECT_EQ(p->BankAccInId(), id(OwnUsd));
    EXPECT_EQ(p->BankAccOutId(), id(ClientUsd));
    EXPECT_EQ(p->CrossCourse(), 1);
    // Neither side has a EUR account. The USD accounts must then be cleared, as keeping them would
    // leave accounts in the wrong currency on the document.
    p->SetCurrencyId(id(Eur));
    EXPECT_EQ(p->CurrencyOplID(), id(Eur));
    EXPECT_TRUE(p->BankAccInId().isNull());
    EXPECT_TRUE(p->BankAccOutId().isNull());
}

TEST_F(ScsSpProformaTest, AnAccountNumberTakesThatAccountAndAnUnknownOneChangesNothing)
{
    auto p = newProforma(Byn);
    // BY22 is the client's USD account while the proforma is in BYN: an account chosen by number
    // does not have to match the document's currency.
    p->SetBankAccOutBankAcc(QStringLiteral("BY22"));
    EXPECT_EQ(p->BankAccOutId(), id(ClientUsd));
    // EAbort is thrown before the account is touched, so the earlier choice is still there
    // afterwards.
    EXPECT_THROW(p->SetBankAccOutBankAcc(QStringLiteral("NO-SUCH")), EAbort);
    EXPECT_EQ(p->BankAccOutId(), id(ClientUsd));
    // Passing no number is not a failed search; it removes the account that the currency had
    // brought in.
    p->SetBankAccInBankAcc(QString());
    EXPECT_TRUE(p->BankAccInId().isNull());
}

TEST_F(ScsSpProformaTest, AProformaOnTheBalanceIsReopenedOnlyByTakingItOffFirst)
{
    auto p = load<TpdScsSpProforma>(Closed);
    // CanOpen refuses while the proforma still has its money-control record. The helper returns
    // the text of the exception, which is compared with the user's message.
    EXPECT_EQ(failure([&] { p->CanOpen(); }), QStringLiteral("Возобновление работы невозможно."));
    // Takes the proforma off the balance and puts it back to work in one call: the record goes,
    // the status drops from 2 to 1, and the result is saved.
    p->OpenDoc();
    EXPECT_TRUE(p->MoneyControlID().isNull());
    EXPECT_EQ(p->Status(), 1);
    // The database is asked directly, since the object alone would not show that the row is
    // deleted and the reference to it emptied.
    EXPECT_EQ(value(QStringLiteral("select count(*) from money_control where money_control_id = 9740")).toInt(), 0);
    EXPECT_TRUE(value(QStringLiteral("select money_control_id from scs_sp_proforma where scs_sp_proforma_id = 9741")).isNull());
}

TEST_F(ScsSpProformaTest, AFailingSaveWhileReopeningKeepsTheRecord)
{
    auto p = load<TpdScsSpProforma>(Closed);
    // A sub-division no row has makes the save fail.
    p->SetPdrId(id(123456));
    // The caller gets the general message about reopening instead of the database's own error.
    EXPECT_EQ(failure([&] { p->OpenDoc(); }), QStringLiteral("Ошибка при возобнавлении работы с документом"));
    // Both sides must be as before: the object has its record key back, and the row is still in
    // the table. Otherwise the proforma would point to a record that no longer exists, or the
    // balance would lose it.
    EXPECT_EQ(p->MoneyControlID(), id(PrfRecord));
    EXPECT_EQ(value(QStringLiteral("select count(*) from money_control where money_control_id = 9740")).toInt(), 1);
}

TEST_F(ScsSpProformaTest, TheQueriesByOrganisationCurrencyAndDays)
{
    // No currency is given, so USD and BYN both count. The day is the latest one allowed and
    // includes all of 05.03, so 9741 at 14:30 is in and 9744 is out. 9742 is in work and left out
    // too. The January proforma comes first.
    std::unique_ptr<TpdScsSpProformaList> all(
        TpdScsSpProformaList::CreateByOrgCurrencyPeriod(session, id(Client), TObjectID(), day(5, 3, 2024), {}, {}));
    EXPECT_EQ(idsOf(all.get()), (QList<qint64> {9743, 9741}));
    // With BYN given, 9743 drops out as a USD proforma, and moving the day to 06.03 lets 9744 in.
    std::unique_ptr<TpdScsSpProformaList> byn(TpdScsSpProformaList::CreateByOrgCurrencyPeriod(
        session, id(Client), id(Byn), day(6, 3, 2024), day(1, 3, 2024), {}));
    EXPECT_EQ(idsOf(byn.get()), (QList<qint64> {9741, 9744}));

    // The number and the whole day of a proforma stored with a time.
    std::unique_ptr<TpdScsSpProforma> found(TpdScsSpProforma::CreateByNumOrgCurrency(
        nullptr, session, QStringLiteral("15"), id(Client), id(Byn), day(5, 3, 2024), day(5, 3, 2024)));
    EXPECT_EQ(found->GetID(), id(Closed));
    // The whole text is compared as a number, so nothing is found, and the result is an object
    // without a key rather than null.
    std::unique_ptr<TpdScsSpProforma> none(TpdScsSpProforma::CreateByNumOrgCurrency(
        nullptr, session, QStringLiteral("15' or 1=1"), id(Client), id(Byn), {}, {}));
    EXPECT_FALSE(none->HasID());
    // Without a number the search goes by the other conditions alone. 9741 and 9744 both fit from
    // 05.03 on, and the earlier one is returned.
    std::unique_ptr<TpdScsSpProforma> first(TpdScsSpProforma::CreateByNumOrgCurrency(
        nullptr, session, QString(), id(Client), id(Byn), day(5, 3, 2024), {}));
    EXPECT_EQ(first->GetID(), id(Closed));
}

TEST_F(ScsSpProformaTest, LinesAreStoredAndReadWithoutRecalculation)
{
    auto p = newProforma(Byn);
    p->SetNum(30);
    TpdScsSpProformaLine *line = addLine(p.get());
    line->SetScsSpUslugiId(id(Serv));
    line->SetKol(2);
    line->SetFioPass(QStringLiteral("IVANOV/IVAN"));
    // Saves the lines along with the document and gives it the key that the update below needs.
    p->Save();
    // Changes one stored sum behind the model's back to a value no calculation would give. If
    // loading recalculated the line, the 1 would turn back into 200.
    exec(QStringLiteral("update scs_sp_proforma_line set psum_nde = 1 where scs_sp_proforma_id = ")
         + QString::number(p->GetID().toInt()));
    auto loaded = load<TpdScsSpProforma>(p->GetID().toInt());
    ASSERT_EQ(loaded->Lines()->Count(), 1);
    EXPECT_EQ(loaded->Line(0)->PSumNde(), 1);
    // 240 with VAT beside 1 without it do not belong together, which shows that each sum comes
    // from its own column.
    EXPECT_EQ(loaded->Line(0)->PSumSNdsNde(), 240);
    EXPECT_EQ(loaded->Line(0)->FioPass(), QStringLiteral("IVANOV/IVAN"));
    EXPECT_EQ(loaded->CurrencyOplID(), id(Byn));
}

TEST_F(ScsSpProformaTest, TheTemplatesForAnInvoiceAndByTheOrganisationsName)
{
    // A second client whose name begins like the first one's and contains an underscore, which is
    // a wildcard in SQL LIKE.
    exec(QStringLiteral("INSERT INTO org (org_id, name) VALUES (9745, 'КЛИЕНТ_2 ООО')"));
    exec(QStringLiteral("INSERT INTO scs_sp_proforma (scs_sp_proforma_id, flow_process_in_id, status, num, dat, currency_id, "
                        "course, org_id, currency_prod_id) VALUES (9746, 9739, 2, 19, '2024-03-05', 9731, 1, 9745, 9731)"));
    // Runs a named SQL template and returns the keys found. Values and parameter names are matched
    // by position, so both lists must have the same order and length.
    const auto run = [&](const QString &name, const QVariantList &values, const QStringList &names) {
        std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(&TpdScsSpProformaList::staticMetaObject, session,
                                                               &TpdScsSpProforma::staticMetaObject, values, names, name));
        return idsOf(list.get());
    };
    // The order here must match the value lists of the two calls below: client, currency, invoice
    // day, then first and last day.
    const QStringList forAccount {QStringLiteral("aOrgID"), QStringLiteral("aCurID"), QStringLiteral("DatInv"),
                                  QStringLiteral("DatBeg"), QStringLiteral("DatEnd")};
    const auto dayValue = [](int d, int m, int y) { return QVariant::fromValue(day(d, m, y)); };
    // Empty first and last days set no limit, so only the invoice day counts. That leaves out 9744
    // from the next day; 9743 fails on the currency and 9742 on the status.
    EXPECT_EQ(run(QStringLiteral("CreateForAccountOrg"),
                  {QVariant::fromValue(id(Client)), QVariant::fromValue(id(Byn)), dayValue(5, 3, 2024),
                   QVariant::fromValue(TDateTime()), QVariant::fromValue(TDateTime())},
                  forAccount),
              (QList<qint64> {9741}));
    // Here the invoice day would admit 9741 as well, but the period starts on 06.03, so only 9744
    // remains.
    EXPECT_EQ(run(QStringLiteral("CreateForAccountOrg"),
                  {QVariant::fromValue(id(Client)), QVariant::fromValue(id(Byn)), dayValue(31, 3, 2024),
                   dayValue(6, 3, 2024), dayValue(31, 3, 2024)},
                  forAccount),
              (QList<qint64> {9744}));
    // КЛИЕНТ is one character shorter than the text sought, so only the proforma of the second
    // client is found.
    EXPECT_EQ(run(QStringLiteral("CreateLikeOrgName"), {QStringLiteral("КЛИЕНТ_")}, {QStringLiteral("aName")}),
              (QList<qint64> {9746}));
    // This text occurs inside both names but begins neither, so the search is by the start of the
    // name.
    EXPECT_EQ(run(QStringLiteral("CreateLikeOrgName"), {QStringLiteral("ЛИЕНТ")}, {QStringLiteral("aName")}),
              (QList<qint64> {}));
    // All four proformas of the first client and the one of the second. 9742 is among them, so
    // this template does not look at the status.
    EXPECT_EQ(run(QStringLiteral("CreateLikeOrgName"), {QStringLiteral("КЛИ")}, {QStringLiteral("aName")}).size(), 5);
}

TEST_F(ScsSpProformaTest, TheQueriesByBankAccountsAndPayment)
{
    // 9741 paid by a closed money document; 9744 on the balance unpaid; 9743 settled.
    for (const char *sql : {
             "UPDATE scs_sp_proforma SET bank_acc_in_id = 9735, bank_acc_out_id = 9733 WHERE scs_sp_proforma_id IN (9741, 9742, 9743, 9744)",
             "INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_opl, psum_ost, currency_id, x) VALUES (9761, 9732, 1, 50, 0, 50, 9731, 0)",
             "INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_opl, psum_ost, currency_id, x) VALUES (9762, 9732, 1, 70, 70, 0, 9731, 0)",
             "UPDATE scs_sp_proforma SET money_control_id = 9761 WHERE scs_sp_proforma_id = 9744",
             "UPDATE scs_sp_proforma SET money_control_id = 9762 WHERE scs_sp_proforma_id = 9743",
             "INSERT INTO fin_money_doc (money_doc_id, status) VALUES (9763, 2)",
             "INSERT INTO fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id) VALUES (9764, 9763, 9740)",
         })
        exec(QString::fromUtf8(sql));
    // With true, unpaid proformas count as well. 9743 has the same accounts but nothing left on
    // its record, and 9742 has no record, so neither is listed.
    std::unique_ptr<TpdScsSpProformaList> any(
        TpdScsSpProformaList::CreateByBankAccounts(session, true, id(OwnByn), id(ClientByn)));
    EXPECT_EQ(idsOf(any.get()), (QList<qint64> {9741, 9744}));
    // With false, a money document must be linked to the record: 9740 has one with status 2, while
    // record 9761 of proforma 9744 has none.
    std::unique_ptr<TpdScsSpProformaList> paid(
        TpdScsSpProformaList::CreateByBankAccounts(session, false, id(OwnByn), id(ClientByn)));
    EXPECT_EQ(idsOf(paid.get()), (QList<qint64> {9741}));
    std::unique_ptr<TpdScsSpProformaList> notInvoiced(TpdScsSpProformaList::CreatePaidWithoutInvoice(session));
    EXPECT_EQ(idsOf(notInvoiced.get()), (QList<qint64> {9741}));
    // An invoice counts as issued once it points to the same money-control record, even with
    // status 1. This single row is enough to take 9741 off the list.
    exec(QStringLiteral("INSERT INTO scs_sp_account (scs_sp_account_id, status, MONEY_CONTROL_ID) VALUES (9765, 1, 9740)"));
    std::unique_ptr<TpdScsSpProformaList> invoiced(TpdScsSpProformaList::CreatePaidWithoutInvoice(session));
    EXPECT_TRUE(idsOf(invoiced.get()).isEmpty());
}

TEST_F(ScsSpProformaTest, ACopyIsInWorkWithTheSourcesContract)
{
    exec(QStringLiteral("INSERT INTO fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) "
                        "VALUES (9747, 1, 1, '2024-01-02', '12', 9732, 9731, 0, 0)"));
    // Done before the load, so that the source object already carries the contract.
    exec(QStringLiteral("UPDATE scs_sp_proforma SET contract_id = 9747 WHERE scs_sp_proforma_id = 9743"));
    auto source = load<TpdScsSpProforma>(9743);
    std::unique_ptr<TpdScsSpProforma> copy(new TpdScsSpProforma(session));
    // The source has status 2. The contract is carried over, but the status is not: the copy
    // starts in work with status 1.
    copy->CopyFrom(source.get());
    EXPECT_EQ(copy->ContractId(), id(9747));
    EXPECT_EQ(copy->Status(), 1);
    QString text;
    // Writes into the string passed in: number, day and the client's name, which comes from the
    // organisation row.
    source->GetDisplayText(text);
    EXPECT_EQ(text, QStringLiteral("№17 от 10.01.2024 КЛИЕНТ"));
}

} // namespace
