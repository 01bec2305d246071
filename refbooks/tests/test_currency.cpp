// Currencies: rounding, amounts in words, lookups, lists and the script functions.
#include <core/base/tests/core_test_util.h>
#include "currency_fixture.h"

#include <refbooks/sprstd_currency.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/script/fw_script.h>

#include <memory>

using zelmar::testing::CurrencyTest;
using zelmar::testing::failureText;
using namespace zelmar::testing;

namespace {

// The session that owns the currencies kept in memory (no database behind it).
TDMSession *memorySession()
{
    // Built on the first call and kept until the process ends, so the currencies, which are given
    // its address, can't outlive it. The tests that take it need no database fixture.
    static TDMSession session;
    return &session;
}

// A stored-looking currency in memory with the rounding rules given.
std::unique_ptr<TpdCurrency> rules(int roundTo, double d1 = 0, double d2 = 0, int bound = 0, bool saved = true)
{
    auto c = std::make_unique<TpdCurrency>(memorySession());
    c->SetRoundTo(roundTo);
    c->SetRoundD1(d1);
    c->SetRoundD2(d2);
    c->SetRoundBound(bound);
    // An ID is what makes a currency count as saved. Left out, the rounding cases expect the sum
    // back untouched: 2.675 stays 2.675 even with RoundTo 2.
    if (saved)
        c->SetID(TObjectID::fromInt(1));
    return c;
}

// Russian picks one of three noun forms by the number: 1 рубль, 2 рубля, 5 рублей, and likewise
// for the hundredths. RoundTo and the ID are not set here, so a test that depends on them sets
// them itself.
std::unique_ptr<TpdCurrency> roubles()
{
    auto c = std::make_unique<TpdCurrency>(memorySession());
    c->SetInword1(QStringLiteral("рубль"));
    c->SetInword3(QStringLiteral("рубля"));
    c->SetInword5(QStringLiteral("рублей"));
    c->SetInword1_100(QStringLiteral("копейка"));
    c->SetInword3_100(QStringLiteral("копейки"));
    c->SetInword5_100(QStringLiteral("копеек"));
    return c;
}

// Sorting drops the list's own order, so a comparison with ids() tests which rows came back and
// whether one came twice. Where order matters a test has to look at an item by its index.
QList<TObjectID> idsOf(TPDList *list)
{
    QList<TObjectID> ids;
    for (int i = 0; i < list->Count(); ++i)
        ids << list->Item(i)->GetID();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The expected side of idsOf(): sorted the same way, so the constants can be written in whatever
// order reads best.
QList<TObjectID> ids(std::initializer_list<qint64> whole)
{
    QList<TObjectID> result;
    for (qint64 w : whole)
        result << TObjectID::fromInt(w);
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

// One table drives both RoundSum and RoundSumByStep, since the step variant falls back to plain
// rounding when the bound is 0 or the plain flag is set. The last two rounding columns in such
// rows must then have no effect: 1249.255 gives 1249.26, not 1250.
TEST(CurrencyRounding, RoundsToDigitsAndSteps)
{
    // d1 is the step for sums up to bound and d2 the step above it. plain is handed to
    // RoundSumByStep and means nothing in rows where byStep is false.
    struct Case
    {
        const char *what;
        int roundTo;
        double d1, d2;
        int bound;
        bool saved;
        bool plain;
        bool byStep;
        double sum;
        double expected;
    };
    // Traced: 1249 is above 1000, so 1249 / 50 = 24.98 goes to 25 and gives 1250, while 1224.99 /
    // 50 = 24.4998 goes to 24 and gives 1200. 999 takes step 10: 99.9 becomes 100, giving 1000.
    // With step 0.05, 12.34 is 246.8 steps, hence 247 and 12.35. A negative sum lies below the
    // bound, so -1249 uses step 10 as well, and -124.9 ends at -124.
    const Case cases[] = {
        {"2.675 to 2 places", 2, 0, 0, 0, true, false, false, 2.675, 2.68},
        {"-2.675 to 2 places", 2, 0, 0, 0, true, false, false, -2.675, -2.68},
        {"JPY 2.5", 0, 0, 0, 0, true, false, false, 2.5, 3},
        {"KWD 1.2345", 3, 0, 0, 0, true, false, false, 1.2345, 1.235},
        {"unsaved currency", 2, 0, 0, 0, false, false, false, 2.675, 2.675},
        {"step 50 above the bound, up", 2, 10, 50, 1000, true, false, true, 1249, 1250},
        {"step 50 above the bound, down", 2, 10, 50, 1000, true, false, true, 1224.99, 1200},
        {"step 10 up to the bound", 2, 10, 50, 1000, true, false, true, 999, 1000},
        {"step 0.05", 2, 0.05, 0.05, 1000, true, false, true, 12.34, 12.35},
        {"step 0.05, below half a step", 2, 0.05, 0.05, 1000, true, false, true, 12.32, 12.3},
        {"step 0 rounds to a whole number", 2, 0, 0, 1000, true, false, true, 12.5, 13},
        {"negative sum: the multiple toward zero", 2, 10, 50, 1000, true, false, true, -1249, -1240},
        {"bound 0 is RoundSum", 2, 10, 50, 0, true, false, true, 1249.255, 1249.26},
        {"plain flag is RoundSum", 2, 10, 50, 1000, true, true, true, 1249.255, 1249.26},
        {"unsaved currency by step", 2, 10, 50, 1000, false, false, true, 1249, 1249},
    };
    for (const Case &c : cases) {
        // A fresh currency for each row, so no rounding rule leaks from one case into the next.
        auto cur = rules(c.roundTo, c.d1, c.d2, c.bound, c.saved);
        const double got = c.byStep ? cur->RoundSumByStep(c.plain, c.sum) : cur->RoundSum(c.sum);
        // Compared within a few units of the last binary digit, because a product such as 247 *
        // 0.05 need not equal the literal 12.35 bit for bit.
        EXPECT_DOUBLE_EQ(got, c.expected) << c.what;
    }
    // The free function needs neither a currency nor a session. The double nearest to 2.675 lies
    // slightly below it, so rounding the exact binary value would give 2.67; the expected 2.68
    // requires the half to be taken as it is written.
    EXPECT_DOUBLE_EQ(CurrencyRoundTo(2, 2.675), 2.68);
}

// The first argument decides how the hundredths are shown: false spells them out, true prints two
// digits, so 1000.05 ends in "05 копеек" and 5 in "00 копеек".
TEST(CurrencyWords, SumToPropis)
{
    auto rub = roubles();
    struct Case
    {
        bool digits;
        double sum;
        const char *expected;
    };
    // The rows cover the grammar: 11 and 12 take the third form although they end in 1 and 2, 21
    // takes the first again, and тысяча and копейка are feminine, hence "одна" and "две". Spaces
    // at the edges and the case of the first letter are part of the expected text, because the
    // strings are compared exactly.
    const Case cases[] = {
        {false, 1234.56, "Одна тысяча двести тридцать четыре рубля пятьдесят шесть копеек"},
        {true, 1234.56, "Одна тысяча двести тридцать четыре рубля 56 копеек"},
        {false, 21000000, "Двадцать один миллион рублей "},
        {false, 0.5, " ноль рублей пятьдесят копеек"},
        {true, 1000.05, "Одна тысяча рублей 05 копеек"},
        {false, 2.21, "Два рубля двадцать одна копейка"},
        {false, 11.02, "Одиннадцать рублей две копейки"},
        {true, 5, "Пять рублей 00 копеек"},
        {false, 312.12, "Триста двенадцать рублей двенадцать копеек"},
        // Negative sums: the absolute value after "минус".
        {false, -21.5, "Минус двадцать один рубль пятьдесят копеек"},
        {false, -0.5, "Минус ноль рублей пятьдесят копеек"},
    };
    // The sum is printed on failure; 1234.56 appears twice, so there the expected text tells which
    // row failed.
    for (const Case &c : cases)
        EXPECT_EQ(rub->SumToPropis(c.digits, c.sum), QString::fromUtf8(c.expected)) << c.sum;
}

TEST(CurrencyWords, NumberWithUnitAndSumToText)
{
    // Made-up unit words show directly which of the three forms was chosen, with no grammar to
    // read.
    auto cur = std::make_unique<TpdCurrency>(memorySession());
    cur->SetInword1(QStringLiteral("W1"));
    cur->SetInword3(QStringLiteral("W3"));
    cur->SetInword5(QStringLiteral("W5"));
    // The last digit picks the form, 21 giving W1 and 23 giving W3, except that 11 and 112 end in
    // a teen and give W5. A fraction such as 2.5 gives W5 too. Number and unit are joined without
    // a space.
    EXPECT_EQ(cur->NumberWithUnit(11), QStringLiteral("11W5"));
    EXPECT_EQ(cur->NumberWithUnit(21), QStringLiteral("21W1"));
    EXPECT_EQ(cur->NumberWithUnit(23), QStringLiteral("23W3"));
    EXPECT_EQ(cur->NumberWithUnit(2.5), QStringLiteral("2.5W5"));
    EXPECT_EQ(cur->NumberWithUnit(112), QStringLiteral("112W5"));

    auto rub = roubles();
    // roubles() leaves the number of places unset, so it is fixed here before the sum is turned
    // into text.
    rub->SetRoundTo(2);
    // With these arguments the hundredths come out as a bare number: 21.05 ends in "5 копеек",
    // where SumToPropis with digits pads to two places.
    EXPECT_EQ(rub->SumToText(false, false, 21.05, QStringLiteral(" "), false),
              QStringLiteral(" Двадцать один рубль 5 копеек"));
}

TEST(CurrencyWords, CurrencyTypeAndFullName)
{
    struct Case
    {
        const char *nde;
        const char *base;
        int toBase;
        const char *expected;
    };
    // Both marks are upper-cased and joined by a comma when both are present. The recalculation
    // text appears only when both are empty and ToBase is 1; with "Н" set, ToBase 1 changes
    // nothing.
    const Case cases[] = {
        {"н", "б", 0, "Н,Б"}, {"Н", "", 1, "Н"}, {"", "Б", 0, "Б"}, {"", "", 1, "Пересчёт к базовой"}, {"", "", 0, ""},
    };
    for (const Case &c : cases) {
        TpdCurrency cur(memorySession());
        cur.SetNde(QString::fromUtf8(c.nde));
        cur.SetBase(QString::fromUtf8(c.base));
        cur.SetToBase(c.toBase);
        EXPECT_EQ(cur.CurrencyType(), QString::fromUtf8(c.expected)) << c.nde << c.base;
    }
    TpdCurrency cur(memorySession());
    cur.SetKod(QStringLiteral("USD"));
    cur.SetName(QStringLiteral("Доллар США"));
    // Code and name are already set, yet the full name stays empty until the currency has an ID.
    // The same object then gives "USD - Доллар США".
    EXPECT_EQ(cur.FullName(), QString());
    cur.SetID(TObjectID::fromInt(5));
    EXPECT_EQ(cur.FullName(), QStringLiteral("USD - Доллар США"));
}

TEST_F(CurrencyTest, LooksUpByCodeAndByName)
{
    // The Create functions return a raw pointer that the caller owns, so the result goes straight
    // into a unique_ptr. The lower-case key finds the upper-case code.
    std::unique_ptr<TpdCurrency> usd(TpdCurrency::CreateByKod(session, QStringLiteral("usd")));
    EXPECT_EQ(usd->GetID(), TObjectID::fromInt(UsdId));
    EXPECT_EQ(usd->Kod(), QStringLiteral("USD"));
    EXPECT_EQ(usd->KodDigital(), 840);

    struct Case
    {
        const char *text;
        qint64 id;
    };
    // A currency is found by its name and also by a declined form of its unit or of its hundredth,
    // in either case: "ЦЕНТОВ" leads to the dollar and "филс" to KWD.
    const Case cases[] = {
        {"доллара", UsdId}, {"Доллар США", UsdId}, {"ЦЕНТОВ", UsdId}, {"иен", JpyId}, {"филс", KwdId}, {"фунт", 0},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TpdCurrency> found(TpdCurrency::CreateByName(session, QString::fromUtf8(c.text)));
        // The object is used without a null check: a text that matches nothing, such as "фунт",
        // still yields an object, whose ID equals fromInt(0).
        EXPECT_EQ(found->GetID(), TObjectID::fromInt(c.id)) << c.text;
    }

    std::unique_ptr<TpdCurrency> nde(TpdCurrency::CreateNde(session));
    EXPECT_EQ(nde->Kod(), QStringLiteral("BYN"));

    TpdCurrency byKey(session);
    // Unlike CreateByKod, this fills an object that already exists and reports success by its
    // result, again without regard to case.
    EXPECT_TRUE(byKey.LoadByKodValue(QStringLiteral("jpy")));
    EXPECT_EQ(byKey.RoundTo(), 0);
    QString display;
    byKey.GetDisplayText(display);
    EXPECT_EQ(display, QStringLiteral("JPY"));
    EXPECT_EQ(byKey.GetBookNumber(), 6009);
}

TEST_F(CurrencyTest, ACodeWithAQuoteIsBoundAsWritten)
{
    TpdCurrency odd(session);
    // An apostrophe would end a string literal if the code were pasted into the SQL text, so this
    // row can be found again only if the value travels as written.
    odd.SetKod(QStringLiteral("A'B"));
    odd.SetName(QStringLiteral("Проба"));
    odd.Save();
    QStringList statements;
    std::unique_ptr<TpdCurrency> found;
    // The result is stored outside the lambda, so it can be inspected after statementsDuring() has
    // collected the SQL texts run inside.
    statements = statementsDuring([&] { found.reset(TpdCurrency::CreateByKod(session, QStringLiteral("a'b"))); });
    EXPECT_EQ(found->GetID(), odd.GetID());
    EXPECT_EQ(found->Kod(), QStringLiteral("A'B"));
    // No apostrophe may occur in the lookup's SQL, which shows that the code was passed as a
    // parameter and not quoted into the text.
    for (const QString &s : statements)
        EXPECT_FALSE(s.contains(QLatin1Char('\''))) << s.toStdString();
    // Pasted into a condition this text would hold for each row and some currency would come back;
    // bound, it is merely a name that nobody has.
    statements = statementsDuring([&] { found.reset(TpdCurrency::CreateByName(session, QStringLiteral("x' or '1'='1"))); });
    EXPECT_FALSE(found->HasID());
    // Looks for a fragment of the input, not for a bare apostrophe as above, so literals belonging
    // to the statement itself would not matter.
    for (const QString &s : statements)
        EXPECT_FALSE(s.contains(QStringLiteral("'1'"))) << s.toStdString();
}

TEST_F(CurrencyTest, ADuplicateCodeIsRefusedBeforeSaving)
{
    // The last argument is the currency to leave out of the search. A null ID leaves out none, so
    // "usd" counts as used; with the dollar's own ID it doesn't. An empty code is reported as
    // unused.
    EXPECT_FALSE(TpdCurrency::KodUsedByOther(session, QString(), TObjectID()));
    EXPECT_TRUE(TpdCurrency::KodUsedByOther(session, QStringLiteral("usd"), TObjectID()));
    EXPECT_FALSE(TpdCurrency::KodUsedByOther(session, QStringLiteral("usd"), TObjectID::fromInt(UsdId)));
    EXPECT_FALSE(TpdCurrency::KodUsedByOther(session, QStringLiteral("GBP"), TObjectID()));

    const QVariant before = scalar(QStringLiteral("select count(*) from currency"));
    TpdCurrency dup(session);
    dup.SetKod(QStringLiteral("USD"));
    dup.SetName(QStringLiteral("Второй доллар"));
    // The order matters: the check throws first, so Save and Commit are skipped. The missing ID
    // and the unchanged row count below prove that nothing was written.
    const QString failure = failureText([&] {
        TpdCurrency::CheckKodNotUsed(session, dup.Kod(), dup.GetID());
        dup.Save();
        session->Commit();
    });
    EXPECT_EQ(failure, QStringLiteral("Валюта USD уже содержится в справочнике"));
    EXPECT_FALSE(dup.HasID());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from currency")), before);
    // Editing a currency under its own code passes.
    EXPECT_EQ(failureText([&] { TpdCurrency::CheckKodNotUsed(session, QStringLiteral("USD"), TObjectID::fromInt(UsdId)); }),
              QString());
}

TEST_F(CurrencyTest, ListsExceptModelAndKassirReport)
{
    // The set is passed as text in the form "(id,id)", and the rows it names are the ones left
    // out.
    std::unique_ptr<TpdCurrencyList> except(TpdCurrencyList::CreateExcept(
        session, QStringLiteral("(%1,%2)").arg(UsdId).arg(EurId)));
    EXPECT_EQ(idsOf(except.get()), ids({RubId, BynId, JpyId, KwdId}));
    // A set of blanks excludes nothing, so the six seeded currencies come back. The check of the
    // first item covers order, which idsOf() would hide.
    std::unique_ptr<TpdCurrencyList> all(TpdCurrencyList::CreateExcept(session, QStringLiteral("  ")));
    EXPECT_EQ(all->Count(), 6);
    EXPECT_EQ(all->GetItem(0)->Kod(), QStringLiteral("BYN"));

    std::unique_ptr<TpdCurrencyList> model(TpdCurrencyList::CreateModel(session));
    EXPECT_EQ(idsOf(model.get()), ids({UsdId, EurId}));

    // The two report types select disjoint sets: type 1 the dollar, type 0 the Russian and
    // Belarusian roubles. EUR, JPY and KWD are in neither.
    std::unique_ptr<TpdCurrencyList> type1(TpdCurrencyList::CreateForKassirReport(session, 1));
    EXPECT_EQ(idsOf(type1.get()), ids({UsdId}));
    std::unique_ptr<TpdCurrencyList> type0(TpdCurrencyList::CreateForKassirReport(session, 0));
    EXPECT_EQ(idsOf(type0.get()), ids({RubId, BynId}));
}

TEST_F(CurrencyTest, AnIdSetThatIsNotNumbersRunsNoStatement)
{
    // Each text breaks the form "numbers separated by commas" differently: a letter, a semicolon,
    // trailing words, an empty element, a second query.
    const char *bad[] = {"(1,x)", "(1;2)", "(1) or 1=1", "(1,,2)", "(0) union select * from user_groups"};
    for (const char *text : bad) {
        QString failure;
        // failureText() sits inside statementsDuring(), so the exception is turned into a message
        // before it reaches the recorder, and both results are available afterwards.
        const QStringList statements = statementsDuring([&] {
            // If the call should return a list after all, delete frees it; the test then fails on
            // the empty message without leaking.
            failure = failureText([&] { delete TpdCurrencyList::CreateExcept(session, QString::fromUtf8(text)); });
        });
        EXPECT_TRUE(failure.startsWith(QStringLiteral("Неверный список валют"))) << text << failure.toStdString();
        // Refusing the text is not enough: the check has to come before the database is asked
        // anything.
        EXPECT_TRUE(statements.isEmpty()) << text;
    }
}

TEST_F(CurrencyTest, ScriptFunctionsRoundByTheCurrency)
{
    // The script gets nothing but an ID, so the step rules must be stored before it runs.
    // release() gives up ownership, which is why the object is deleted by hand below.
    auto *usd = currency(UsdId).release();
    usd->SetRoundD1(10);
    usd->SetRoundD2(50);
    usd->SetRoundBound(1000);
    usd->Save();
    delete usd;
    struct Case
    {
        const char *script;
        const char *expected;
    };
    const QString id = QString::number(UsdId);
    // RoundCur rounds to the currency's places, RoundCurDigit by its steps unless the third
    // argument is 1: 1249 becomes 1250, but 1249.255 with the flag becomes 1249.26. The ID '0'
    // stands for no currency and leaves the sum as it is.
    const Case cases[] = {
        {"Result = RoundCur(2.675, CurId);", "2.68"},
        {"Result = RoundCur(2.5, '9005');", "3"},
        {"Result = RoundCurDigit(1249, CurId);", "1250"},
        {"Result = RoundCurDigit(1249.255, CurId, 1);", "1249.26"},
        {"Result = RoundCur(2.675, '0');", "2.675"},
    };
    for (const Case &c : cases) {
        TFWScript script;
        script.SetText(QString::fromUtf8(c.script));
        // The ID is handed over as a string variable and must be added before Execute, because the
        // script text refers to CurId.
        script.AddVariable(QStringLiteral("CurId"), QStringLiteral("string"), id);
        script.Execute();
        EXPECT_EQ(script.ResultText(), QString::fromUtf8(c.expected)) << c.script;
    }
    const auto functions = ScriptFunctions();
    // The opening bracket is part of the prefix, so RoundCurDigit can't be taken for RoundCur.
    const auto roundCur = std::find_if(functions.begin(), functions.end(), [](const TScriptFunctionInfo &f) {
        return f.declaration.startsWith(QStringLiteral("function RoundCur("));
    });
    // Has to be an ASSERT: the next lines dereference the iterator, which is not allowed for
    // end().
    ASSERT_NE(roundCur, functions.end());
    EXPECT_EQ(roundCur->category, QStringLiteral("Zelmar"));
    EXPECT_EQ(roundCur->description, QStringLiteral("Округление по валюте"));
}
