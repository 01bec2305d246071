// The ticket office's credit checks on Firebird: the remainder follows a new amount, the
// description, and the four constructors with the number bound.
#include "sales_fixture.h"

#include <sales/model/scs_dm_sql_sp_credit_check.h>
#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_sp_credit_check.h>

#include <finance/model/fin_credit_check.h>

using namespace zelmar::testing;

namespace {

// Key of the money_control row that SetUp inserts and check 9711 points to. The SQL there spells
// the number out, so the two must change together.
constexpr qint64 Record = 9701;

// Gives each test the same four checks. 9711 is alone in having a time of day, a money-control
// record and a card type. 9712, 9713 and 9714 share the number 12'34 and differ in day, currency
// or remainder, so a query that drops one of its conditions returns the wrong row.
class ScsSpCreditCheckTest : public SalesTest
{
protected:
    // The money_control row goes in before the check that refers to it. The doubled quote in
    // '12''34' is SQL escaping, so the stored number is 12'34. The remainders 200, 0, -5 and 300
    // are chosen for the remainder list: partly used, used up, negative and untouched.
    void SetUp() override
    {
        // Has to come first: the inserts below use currencies 9881 and 9882 and organisation 9884,
        // which are not created here.
        SalesTest::SetUp();
        for (const char *sql : {
                 "INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, currency_id, x) "
                 "VALUES (9701, 9884, 2, 300, 300, 9881, 0)",
                 "INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, "
                 "psum_ost_curr, currency_id, money_control_id, card_type) "
                 "VALUES (9711, '000123', '2024-03-05 14:30:00', 500, 200, 9881, 9701, 'VISA')",
                 "INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, "
                 "psum_ost_curr, currency_id) VALUES (9712, '12''34', '2024-03-05', 300, 0, 9881)",
                 "INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, "
                 "psum_ost_curr, currency_id) VALUES (9713, '12''34', '2024-03-06', 300, -5, 9881)",
                 "INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, "
                 "psum_ost_curr, currency_id) VALUES (9714, '12''34', '2024-03-05', 300, 300, 9882)",
             })
            exec(QString::fromUtf8(sql));
    }
    // Fetches the session's mapper for the check class. The tests use it to empty the cache and to
    // run queries directly, and they never delete it.
    TdmScsSpCreditCheck *checks()
    {
        return ScsMapperOf<TdmScsSpCreditCheck>(session, &TpdScsSpCreditCheck::staticMetaObject);
    }
};

TEST_F(ScsSpCreditCheckTest, ANewAmountIsAllUnusedAgainButLoadingKeepsTheRemainder)
{
    // The row holds amount 500 and remainder 200. If loading filled the amount the way SetPsumCurr
    // does, the remainder would come out as 500.
    auto check = load<TpdScsSpCreditCheck>(9711);
    EXPECT_DOUBLE_EQ(check->PsumCurr(), 500);
    EXPECT_DOUBLE_EQ(check->PsumOstCurr(), 200);
    EXPECT_EQ(check->CardType(), QStringLiteral("VISA"));
    EXPECT_EQ(check->MoneyControlId(), id(Record));
    // The remainder becomes the whole new amount, 450. The 300 already used is not subtracted,
    // which would have given 150.
    check->SetPsumCurr(450);
    EXPECT_DOUBLE_EQ(check->PsumOstCurr(), 450);
    // The same amount again changes nothing; setting it back does.
    check->SetPsumOstCurr(100);
    // The remainder was just set to 100 so that a reset would show: had the setter acted on an
    // equal amount, it would be 450 again.
    check->SetPsumCurr(450);
    EXPECT_DOUBLE_EQ(check->PsumOstCurr(), 100);
    // 500 is what the database holds, but the object now has 450. The setter compares with the
    // current amount, so this counts as a change and refills the remainder.
    check->SetPsumCurr(500);
    EXPECT_DOUBLE_EQ(check->PsumOstCurr(), 500);
}

TEST_F(ScsSpCreditCheckTest, InfoNamesAStoredCheckOnly)
{
    // Number, day and currency are all filled in, so the empty Info below can only come from the
    // check not having been saved.
    std::unique_ptr<TpdScsSpCreditCheck> fresh(new TpdScsSpCreditCheck(session));
    fresh->SetNumCreditCheck(QStringLiteral("000555"));
    fresh->SetDatOper(day(5, 3, 2024));
    fresh->SetCurrencyId(id(Usd));
    EXPECT_EQ(fresh->Info(), QString());
    // The stored time 14:30 does not appear in the text, and the currency is shown by its code.
    EXPECT_EQ(load<TpdScsSpCreditCheck>(9711)->Info(), QStringLiteral("№ 000123 на 05.03.2024 USD"));
}

TEST_F(ScsSpCreditCheckTest, EveryColumnIsStoredAndReadBack)
{
    // The remainder is deliberately not set here; SetPsumCurr(120.5) fills it, and the last
    // expectation relies on that.
    std::unique_ptr<TpdScsSpCreditCheck> check(new TpdScsSpCreditCheck(session));
    check->SetKod(QStringLiteral("K-1"));
    check->SetNumCreditCheck(QStringLiteral("777"));
    check->SetBillNumber(QStringLiteral("B-7"));
    check->SetDatOper(day(5, 3, 2024));
    check->SetPsumCurr(120.5);
    check->SetCurrencyId(id(Eur));
    check->SetMoneyControlId(id(Record));
    check->SetTransactionType(12);
    check->SetOrderNumber(QStringLiteral("ORD-1"));
    check->SetConfirmationDate(day(6, 3, 2024));
    check->SetProtocolType(QStringLiteral("TWO"));
    check->SetCardType(QStringLiteral("MASTERCARD"));
    check->SetCardSubtype(QStringLiteral("GOLD"));
    check->SetCVC2Exist(QStringLiteral("Y"));
    check->SetLastName(QStringLiteral("Иванов"));
    check->SetFirstName(QStringLiteral("Иван"));
    check->SetMiddleName(QStringLiteral("Иванович"));
    check->SetAddress(QStringLiteral("Минск, ул. Ленина, 1"));
    check->SetEmail(QStringLiteral("ivanov@example.org"));
    check->SetApprovalCode(QStringLiteral("A123"));
    check->SetResponseCode(QStringLiteral("00"));
    check->SetRecommendation(QStringLiteral("принять"));
    check->SetErrorMessage(QStringLiteral("нет"));
    check->SetComment(QStringLiteral("слип"));
    check->SetCurrencyRate(3.2011);
    check->SetCountryCode(QStringLiteral("BY"));
    check->SetIPaddress(QStringLiteral("127.0.0.1"));
    check->SetBankissuer(QStringLiteral("Банк"));
    check->SetProcessingSystemCode(QStringLiteral("PS"));
    check->SetProcessingSystemCodeDescription(QStringLiteral("описание"));
    check->SetProcessingSystemName(QStringLiteral("Процессинг"));
    check->Save();
    // Without this the load below could be answered from the mapper's cache, and the columns would
    // not be read from the database at all.
    checks()->ClearCache();

    auto loaded = load<TpdScsSpCreditCheck>(check->GetID().toInt());
    // Compares through Qt properties, so one loop covers text, numbers, days and keys. A name
    // added here must be spelled exactly as the property: QObject::property returns an invalid
    // QVariant for an unknown name, on both objects alike.
    for (const char *name : {"Kod", "NumCreditCheck", "BillNumber", "DatOper", "PsumCurr", "PsumOstCurr", "CurrencyId",
                             "MoneyControlId", "TransactionType", "OrderNumber", "ConfirmationDate", "ProtocolType",
                             "CardType", "CardSubtype", "CVC2Exist", "LastName", "FirstName", "MiddleName", "Address",
                             "Email", "ApprovalCode", "ResponseCode", "Recommendation", "ErrorMessage", "Comment",
                             "CurrencyRate", "CountryCode", "IPaddress", "Bankissuer", "ProcessingSystemCode",
                             "ProcessingSystemCodeDescription", "ProcessingSystemName"})
        EXPECT_EQ(loaded->property(name), check->property(name)) << name;
    // The loop only shows that both objects agree; this pins the value itself to the amount 120.5.
    EXPECT_DOUBLE_EQ(loaded->PsumOstCurr(), 120.5);
}

TEST_F(ScsSpCreditCheckTest, TheConstructorsFindTheNumberAsWritten)
{
    // One lookup and the key it should find. The lookup is kept as a function so that it runs
    // inside the loop, next to its own check.
    struct Case
    {
        const char *what;
        // Returns a new object that the caller owns; the loop puts it straight into a unique_ptr.
        std::function<TpdScsSpCreditCheck *()> create;
        // Zero stands for "no row found".
        qint64 expected;
    };
    const QList<Case> cases {
        {"number, day (stored with a time) and currency",
         [&] {
             // The row is stored at 14:30 and the day is passed without a time, so a plain
             // equality on the timestamp would miss it.
             return TpdScsSpCreditCheck::CreateByNumDatCurrency(nullptr, session, QStringLiteral("000123"),
                                                                day(5, 3, 2024), id(Usd));
         },
         9711},
        {"a quote in the number",
         [&] {
             // Three checks have this number; the 6th of March leaves only 9713.
             return TpdScsSpCreditCheck::CreateByNumDatCurrency(nullptr, session, QStringLiteral("12'34"),
                                                                day(6, 3, 2024), id(Usd));
         },
         9713},
        {"another currency",
         [&] {
             // 9712 has the same number and day in USD, so only the currency leads to 9714.
             return TpdScsSpCreditCheck::CreateByNumDatCurrency(nullptr, session, QStringLiteral("12'34"),
                                                                day(5, 3, 2024), id(Eur));
         },
         9714},
        {"no check that day",
         [&] {
             // The number exists, but on the 5th; the day before must not match.
             return TpdScsSpCreditCheck::CreateByNumDatCurrency(nullptr, session, QStringLiteral("000123"),
                                                                day(4, 3, 2024), id(Usd));
         },
         0},
        {"an injection is only a number",
         [&] {
             // Pasted into the SQL text, this value would make the condition true for any row.
             // Bound as a parameter it is compared as a whole, and no check has such a number.
             return TpdScsSpCreditCheck::CreateByNum(nullptr, session, QStringLiteral("12' or '1'='1"));
         },
         0},
        {"the number, first row",
         [&] { return TpdScsSpCreditCheck::CreateByNum(nullptr, session, QStringLiteral("12'34")); }, 9712},
        {"the debt-control record",
         [&] { return TpdScsSpCreditCheck::CreateByMoneyControlID(nullptr, session, id(Record)); }, 9711},
        {"no such record",
         [&] { return TpdScsSpCreditCheck::CreateByMoneyControlID(nullptr, session, id(1)); }, 0},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TpdScsSpCreditCheck> check(c.create());
        // A lookup that finds nothing still returns an object, only without a key, so HasID is
        // asked before GetID.
        EXPECT_EQ(check->HasID() ? check->GetID().toInt() : 0, c.expected) << c.what;
    }
    // Collects the SQL run during the call. A bound number leaves only a placeholder in the text,
    // so the number itself must not turn up there.
    const QStringList statements = statementsDuring([&] {
        std::unique_ptr<TpdScsSpCreditCheck> check(
            TpdScsSpCreditCheck::CreateByNum(nullptr, session, QStringLiteral("12'34")));
    });
    for (const QString &s : statements)
        EXPECT_FALSE(s.contains(QLatin1String("12'34"))) << s.toStdString();
}

TEST_F(ScsSpCreditCheckTest, TheRemainderListLeavesOutUsedChecksAndKeepsNegativeOnes)
{
    // In USD the remainders are 200 for 9711, 0 for 9712 and -5 for 9713. The filter is therefore
    // "not zero" rather than "greater than zero"; 9714 is left out as a EUR check.
    std::unique_ptr<TpdScsSpCreditCheckList> list(TpdScsSpCreditCheckList::CreateWithRemainderByCurrency(session, id(Usd)));
    EXPECT_EQ(idsOf(list.get()), (QList<qint64> {9711, 9713}));
}

TEST_F(ScsSpCreditCheckTest, TheMapperAnswersTheFinanceQueriesToo)
{
    // The cast gives null if the mapper does not declare this interface to Qt, hence the ASSERT
    // before the pointer is used.
    auto *queries = qobject_cast<IdmFinCreditCheck *>(checks());
    ASSERT_TRUE(queries);
    // Opens the query on the mapper itself; FetchNext on the same mapper then copies the next row
    // into an object the caller supplies. The open must come before the fetch. The expected 9712
    // has remainder 0, so this query does not filter on the remainder.
    queries->OpenByNumDatCurrency(QStringLiteral("12'34"), day(5, 3, 2024), id(Usd));
    std::unique_ptr<TpdScsSpCreditCheck> check(new TpdScsSpCreditCheck(session));
    ASSERT_TRUE(checks()->FetchNext(check.get()));
    EXPECT_EQ(check->GetID(), id(9712));
    // Starts a second query on the same mapper, and the fetch after it must read from this one.
    // 9714 is the one EUR check, with its remainder of 300 untouched.
    queries->OpenOpenByCurrency(id(Eur));
    std::unique_ptr<TpdScsSpCreditCheck> open(new TpdScsSpCreditCheck(session));
    ASSERT_TRUE(checks()->FetchNext(open.get()));
    EXPECT_EQ(open->GetID(), id(9714));
}

} // namespace
