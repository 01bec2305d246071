// Types of calculation with their balance settings, the finance process's text lines and the
// finance settings on Firebird.
#include "finance_fixture.h"

#include <finance/model/fin_pd_article.h>
#include <finance/model/fin_pd_balance_article.h>
#include <finance/model/fin_pd_balance_settings.h>
#include <finance/model/fin_settings.h>

#include <refbooks/sprstd_constants.h>

#include <core/base/tests/core_test_util.h>

#include <memory>

using zelmar::testing::FinanceTest;
using zelmar::testing::failureText;

namespace {

// Ids and codes differ on purpose in their use here: type 41 has code 3, article 1002 has code
// 01.1 and account 501 has code 50. A lookup that mixed up id and code would fail.
const char *const SettingRows = R"(
insert into fin_type_calc (type_calc_id, kod, name, short_name) values (41, 3, 'Оплата', 'ОПЛ');
insert into fin_article (fin_article_id, znak, type_zap, kod, name, short_name) values (1002, 1, 0, '01.1', 'Продажи', 'Прод');
insert into fin_balance_article (balance_article_id, type_zap, kod, short_name, type_bal) values (501, 0, '50', 'Касса', 1);
)";

// Adds one type of calculation, one article and one balance account to the common fixture, so that
// each test starts with the same rows.
class BalanceSettingTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        // Must come first, as the rows go into the database that the base fixture prepares.
        FinanceTest::SetUp();
        exec(QString::fromUtf8(SettingRows));
    }
};

} // namespace

TEST_F(BalanceSettingTest, FormulasAreStoredWithColumnNamesAndReadBackUnchanged)
{
    TpdBalanceSetting setting(session);
    // The short name is the beginning of the two longer ones, as psum is of psumuch and psumnds. A
    // translation that replaced the short name first would spoil the longer ones, in either
    // direction.
    setting.SetFormulaSr(QStringLiteral("СумУч-СумНДС+Сум"));
    setting.SetSign(QStringLiteral("+"));
    setting.SetKod(2);
    setting.Save();
    // Reads the column directly, because the object's own getter gives the formula back in its
    // displayed names.
    EXPECT_EQ(value(QStringLiteral("select formula_sr from fin_balance_setting")).toString(),
              QStringLiteral("psumuch-psumnds+psum"));
    TpdBalanceSetting back(session);
    back.Load(setting.GetID());
    EXPECT_EQ(back.FormulaSr(), QStringLiteral("СумУч-СумНДС+Сум"));
    // Only the debit formula was filled, and the side follows from that.
    EXPECT_EQ(back.TypeDK(), TTypeDK::tdkDebet);
    EXPECT_EQ(back.Sign(), QStringLiteral("+"));
    EXPECT_EQ(back.Kod(), 2);
}

// One filled formula decides the side; with both filled or both empty there is none.
TEST_F(BalanceSettingTest, TheSideFollowsTheFilledFormulas)
{
    const struct
    {
        const char *sr, *ob;
        TTypeDK expected;
    } cases[] = {{"", "Сум", TTypeDK::tdkCredit},
                 {"Сум", "", TTypeDK::tdkDebet},
                 {"Сум", "СумНДС", TTypeDK::tdkNone},
                 {"", "", TTypeDK::tdkNone}};
    for (const auto &c : cases) {
        TpdBalanceSetting s(session);
        // A value that no case expects, so a side that was not worked out again would be noticed.
        s.SetTypeDKValue(7);
        // Fills the formula first, so that the empty text in some cases really clears something.
        s.SetFormulaSr(QStringLiteral("x"));
        s.SetFormulaSr(QString::fromUtf8(c.sr));
        s.SetFormulaOb(QString::fromUtf8(c.ob));
        EXPECT_EQ(s.TypeDK(), c.expected) << c.sr << " / " << c.ob;
    }
    TpdBalanceSetting s(session);
    s.SetBalanceArticleSrID(id(501));
    // A short name other than the account's own does not detach the account: id and code stay.
    // Only an empty name, set further down, clears the id.
    s.SetBalanceArticleSrShortName(QStringLiteral("другое"));
    EXPECT_EQ(s.BalanceArticleSrID(), id(501));
    EXPECT_EQ(s.BalanceArticleSrKod(), QStringLiteral("50"));
    s.SetBalanceArticleSrShortName(QString());
    EXPECT_EQ(s.BalanceArticleSrID(), TObjectID());
}

TEST_F(BalanceSettingTest, ASettingOfTheListCarriesTheTypesIdAndDeletingTheTypeDeletesItsSettingsFirst)
{
    TpdFinTypeCalc type(session);
    type.SetKod(9);
    type.SetName(QStringLiteral("Расчёт"));
    type.Save();
    // The type is already saved, so the new setting gets its id and its name at once.
    auto *added = static_cast<TpdBalanceSetting *>(type.BalanceSettingList()->AddNew());
    EXPECT_EQ(added->TypeCalcID(), type.GetID());
    EXPECT_EQ(added->DocName(), QStringLiteral("Расчёт"));
    added->SetName(QStringLiteral("первая"));
    type.SetShortName(QStringLiteral("РСЧ"));
    // Saving the type also saves the settings in its list; the setting itself is never saved here.
    type.Save();
    EXPECT_EQ(value(QStringLiteral("select type_calc_id from fin_balance_setting")).toLongLong(),
              type.GetID().toInt());

    TpdFinTypeCalc fresh(session);
    // Here the setting is added before the type has an id. Saving must store the type first and
    // then pass the new id on to the setting, or the row would belong to no type.
    auto *early = static_cast<TpdBalanceSetting *>(fresh.BalanceSettingList()->AddNew());
    early->SetName(QStringLiteral("ранняя"));
    fresh.SetKod(10);
    fresh.Save();
    EXPECT_EQ(early->TypeCalcID(), fresh.GetID()) << "the setting follows its type once saved";
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_balance_setting where type_calc_id = ")
                    + QString::number(fresh.GetID().toInt()))
                  .toInt(),
              1);

    // A separate object that has not touched its setting list, so the delete has to deal with the
    // stored settings by itself.
    TpdFinTypeCalc stored(session);
    stored.Load(type.GetID());
    QStringList order;
    for (const auto &s : statementsDuring([&] { stored.Delete(); })) {
        // In "DELETE FROM table ..." the third word, at index 2, is the table name. Other
        // statements that run during the delete are ignored.
        if (s.text.startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive))
            order << s.text.section(u' ', 2, 2).toLower();
    }
    // The settings point to the type, so they go before it.
    EXPECT_EQ(order, (QStringList {"fin_balance_setting", "fin_type_calc"}));
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_balance_setting where type_calc_id = ")
                    + QString::number(type.GetID().toInt()))
                  .toInt(),
              0);
}

TEST_F(BalanceSettingTest, TheProcessTextLinesOfTheTypeAndTheArticle)
{
    // The lines carry codes, not ids: code 3 leads to type 41. A zero or an empty value clears the
    // field. The type is read first, so an unknown type leaves both fields as they were, while an
    // unknown article leaves the type already changed.
    const struct
    {
        QStringList lines;
        const char *error;
        // The ids expected after the call, also when it fails.
        qint64 typeCalc, article;
    } cases[] = {
        {{"TypeCalc=0", "Article="}, "", 0, 0},
        {{"TypeCalc=3", "Article=01.1"}, "", 41, 1002},
        {{"TypeCalc=77", "Article=01.1"}, "Тип расчета 77 не найден", 5, 6},
        {{"TypeCalc=3", "Article=99:99"}, "Статья 99:99 не найден", 41, 6},
    };
    for (const auto &c : cases) {
        TpdFinProcessIn process(session);
        // The starting ids 5 and 6 tell a field that was left alone from one that was cleared to
        // 0.
        process.SetTypeCalcId(id(5));
        process.SetArticleID(id(6));
        int index = 0;
        EXPECT_EQ(failureText([&] { process.LoadExtraText(c.lines, index); }), QString::fromUtf8(c.error))
            << c.lines.join(u'|').toStdString();
        EXPECT_EQ(process.TypeCalcId(), id(c.typeCalc)) << c.lines.join(u'|').toStdString();
        EXPECT_EQ(process.ArticleID(), id(c.article)) << c.lines.join(u'|').toStdString();
        if (!*c.error) {
            // The index is passed by reference and moves past the two lines that were read.
            EXPECT_EQ(index, 2);
            TpdFinProcessIn again(session);
            int at = 0;
            // The saved text separates its lines with a carriage return and a line feed, and
            // reading it into a second object must give the same ids.
            again.LoadExtraText(process.SaveExtraText().split(QStringLiteral("\r\n")), at);
            EXPECT_EQ(again.TypeCalcId(), process.TypeCalcId());
            EXPECT_EQ(again.ArticleID(), process.ArticleID());
        }
    }
}

TEST_F(BalanceSettingTest, TheFinanceProcessStoresItsTypeAndArticleAndTakesATypedCode)
{
    TpdFinProcessIn process(session);
    process.SetKod(QStringLiteral("FIN"));
    // The short name setter also accepts a code: "3" finds type 41, and the getter then shows that
    // type's real short name.
    process.SetTypeCalcShortName(QStringLiteral("3"));
    EXPECT_EQ(process.TypeCalcId(), id(41));
    EXPECT_EQ(process.TypeCalcShortName(), QStringLiteral("ОПЛ"));
    process.SetArticleID(id(1002));
    process.Save();
    TpdFinProcessIn back(session);
    back.Load(process.GetID());
    EXPECT_EQ(back.TypeCalcId(), id(41));
    EXPECT_EQ(back.ArticleID(), id(1002));
    // An empty name detaches the type.
    back.SetTypeCalcShortName(QString());
    EXPECT_EQ(back.TypeCalcId(), TObjectID());
}

// --- the finance settings ------------------------------------------------------------------------

TEST_F(BalanceSettingTest, MissingSettingsReadAsTheirKindsEmptyValue)
{
    // Getters with the same signature are run through one loop as function pointers. Missing flags
    // read as false, numbers as 0 and ids as the empty id.
    for (bool (*flag)(TDMSession *) : {GetAddParamDog, GetAddParamPril, GetAutoDistrib, GetBankByOrg, GetKassirUseAcc,
                                       GetKassirUseMol, GetOstByStatus, GetUseDifNum})
        EXPECT_FALSE(flag(session));
    for (int (*number)(TDMSession *) : {GetFinEntRoundOrder, GetKassirPeriod, GetPatternNum})
        EXPECT_EQ(number(session), 0);
    for (TObjectID (*ident)(TDMSession *) : {GetFinMoneyDocIn, GetFinMoneyDocOut, GetFinMoneyDocSalary,
                                             GetNdsTypeLinePd})
        EXPECT_EQ(ident(session), TObjectID());
    EXPECT_EQ(GetTaxCirculating(session), 0);
    EXPECT_TRUE(GetKassirData(session).isNull());
    for (TpdArticle *(*article)(TDMSession *) : {GetArticleBankKom, GetFinArticleNds, GetFinArticleNdsIn}) {
        // A missing reference gives an object with an empty id rather than null, so callers have
        // to test the id to see whether the setting is filled.
        ASSERT_NE(article(session), nullptr);
        EXPECT_EQ(article(session)->GetID(), TObjectID());
    }
    for (TpdBalanceArticle *(*account)(TDMSession *) : {GetBankBuchAccount, GetFinBalanceNds, GetFinBalanceNdsIn}) {
        ASSERT_NE(account(session), nullptr);
        EXPECT_EQ(account(session)->GetID(), TObjectID());
    }
}

TEST_F(BalanceSettingTest, SettingsRoundTripInTheirStoredForms)
{
    SetAutoDistrib(session, true);
    // True is written as -1 and false as 0.
    EXPECT_EQ(GetConstValue(session, QStringLiteral("AUTO_DISTRIB")), QStringLiteral("-1"));
    EXPECT_TRUE(GetAutoDistrib(session));
    SetAutoDistrib(session, false);
    EXPECT_EQ(GetConstValue(session, QStringLiteral("AUTO_DISTRIB")), QStringLiteral("0"));
    EXPECT_FALSE(GetAutoDistrib(session));
    // Reading is wider than writing: 1 and true, in small or capital letters, count as set too.
    // Other words, such as yes below, read as false.
    for (const char *text : {"1", "true", "TRUE", "-1"}) {
        SetConstValue(session, QStringLiteral("OST_BY_STATUS"), QString::fromLatin1(text));
        EXPECT_TRUE(GetOstByStatus(session)) << text;
    }
    SetConstValue(session, QStringLiteral("OST_BY_STATUS"), QStringLiteral("yes"));
    EXPECT_FALSE(GetOstByStatus(session));

    SetKassirData(session, day(1, 2, 2025));
    // The date is kept as text, with two-digit day and month and dots between the parts.
    EXPECT_EQ(GetConstValue(session, QStringLiteral("KASSIR_DATA")), QStringLiteral("01.02.2025"));
    EXPECT_EQ(GetKassirData(session), day(1, 2, 2025));
    SetTaxCirculating(session, 12.5);
    EXPECT_EQ(GetTaxCirculating(session), 12.5);
    SetKassirPeriod(session, 3);
    EXPECT_EQ(GetKassirPeriod(session), 3);
    SetFinMoneyDocIn(session, id(77));
    EXPECT_EQ(GetFinMoneyDocIn(session), id(77));

    TpdArticle article(session);
    article.Load(id(1002));
    // The setter takes the article object, and the getter returns a loaded one, as its short name
    // shows.
    SetFinArticleNds(session, &article);
    TpdArticle *read = GetFinArticleNds(session);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetID(), id(1002));
    EXPECT_EQ(read->ShortName(), QStringLiteral("Прод"));
    // Repeated calls return the same pointer, which belongs to the session, so a caller must not
    // delete it.
    EXPECT_EQ(GetFinArticleNds(session), read) << "the session's cached object";

    // FinEntRoundRest takes its number of decimal places from this setting. With 2, halves go away
    // from zero for both signs, and 1.004 drops to 1.
    SetFinEntRoundOrder(session, 2);
    EXPECT_EQ(FinEntRoundRest(session, 2.675), 2.68);
    EXPECT_EQ(FinEntRoundRest(session, -2.675), -2.68);
    EXPECT_EQ(FinEntRoundRest(session, 1.004), 1.0);
}
