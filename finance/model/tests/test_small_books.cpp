// The small finance books on Firebird: own organisations, budget lines, goods, bank services and
// the books of the enterprise module.
#include "finance_fixture.h"

#include <finance/model/fin_pd_small_books.h>

#include <core/base/tests/core_test_util.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_currency.h>

#include <memory>

using zelmar::testing::FinanceTest;
using zelmar::testing::failureText;

// The cases separate a row that clashes with another from a row that meets itself. Organisation
// 9301 already belongs to own organisation 61, so a new row with it is refused, while row 61
// loaded and given the same organisation passes. 9302 is used by no row and passes too.
TEST_F(FinanceTest, AnOwnOrganisationIsFilledAndUnique)
{
    exec(QStringLiteral("insert into org (org_id, kod) values (9301, 'ALFA');\n"
                        "insert into org (org_id, kod) values (9302, 'BETA');\n"
                        "insert into main_org (main_org_id, org_id) values (61, 9301)"));
    const struct
    {
        qint64 own;
        qint64 org;
        const char *failure;
    } cases[] = {
        {0, 0, "Организация не заполнена"}, {0, 9301, "Запись не уникальна."}, {61, 9301, ""}, {0, 9302, ""}};
    for (const auto &c : cases) {
        TpdMainOrg row(session);
        // A zero stands for a new row, which is left unloaded.
        if (c.own)
            row.Load(id(c.own));
        row.SetOrgId(id(c.org));
        EXPECT_EQ(failureText([&] { row.CheckBeforePost(); }), QString::fromUtf8(c.failure)) << c.own << " " << c.org;
    }
}

TEST_F(FinanceTest, BudgetLinesKeepValidYearsAndCopyToTheNextYear)
{
    QStringList shown;
    // The handler writes into the local list, so the old handler has to be put back before the
    // test ends; a later message would otherwise reach a destroyed list.
    const TShowInfoHandler old = SetShowInfoHandler([&](const QString &text) { shown << text; });
    TpdFinSmeta line(session);
    line.SetYear(2025);
    // A year out of range raises nothing: the setter shows one message and keeps the 2025 set
    // before.
    line.SetYear(10000);
    EXPECT_EQ(line.Year(), 2025);
    EXPECT_EQ(shown, QStringList {QStringLiteral("Некорректный год!")});
    SetShowInfoHandler(old);

    line.SetPSum1(1);
    line.SetPSum2(2);
    line.SetPSum3(3);
    line.SetPSum4(4);
    const double sums[] = {1, 2, 3, 4, 10, 0, 0};
    // Kinds 0 to 3 pick one sum each and kind 4 is their total, 1 + 2 + 3 + 4 = 10. Kind 5 and the
    // -1 tried in the last pass lie outside the range and give 0.
    for (int kind = 0; kind < 7; ++kind)
        EXPECT_EQ(line.Sum(kind == 6 ? -1 : kind), sums[kind]) << kind;

    // An empty table has no last year and nothing to copy.
    EXPECT_EQ(line.LastYear(), 0);
    line.CopyFromLastYear();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_smeta")).toInt(), 0);

    // Two lines belong to 2024 and one to 2023, so a copy that took more than the latest year
    // would show in the count.
    exec(QStringLiteral(
        "insert into currency (currency_id, kod, name, round_to) values (9101, 'USD', 'Доллар США', 2);\n"
        "insert into fin_smeta (smetal_id, years, fin_article_id, currency_id, p_sum1) values (1, 2024, 7, 9101, 0.1);\n"
        "insert into fin_smeta (smetal_id, years, fin_article_id, currency_id, p_sum2) values (2, 2024, 8, 9101, 2.5);\n"
        "insert into fin_smeta (smetal_id, years, fin_article_id, currency_id) values (3, 2023, 8, 9101);\n"));
    // The answer comes from the table and not from the object, whose own year is 2025.
    EXPECT_EQ(line.LastYear(), 2024);
    line.CopyFromLastYear();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_smeta where years = 2025")).toInt(), 2);
    // The article, the sum and the currency travel together into the copied line.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_smeta where years = 2025 and fin_article_id = 7 and "
                                   "p_sum1 = 0.1 and currency_id = 9101"))
                  .toInt(),
              1);
    // The copy adds rows and leaves the source year as it was.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_smeta where years = 2024")).toInt(), 2);
    std::unique_ptr<TpdFinSmetaList> year(TpdFinSmetaList::CreateByYear(session, 2025));
    EXPECT_EQ(year->Count(), 2);

    // The duplicate test, and the currency typed by its code.
    TpdFinSmeta twin(session);
    twin.SetYear(2024);
    twin.SetFinArticleId(id(7));
    // The code is found regardless of case, and setting it fills the currency id, which the
    // duplicate test then works with.
    twin.SetCurrencyKod(QStringLiteral("usd"));
    EXPECT_EQ(twin.CurrencyId().toInt(), 9101);
    EXPECT_TRUE(twin.Check());
    twin.SetFinArticleId(id(9));
    EXPECT_FALSE(twin.Check());
    // An unknown code aborts the setter before it changes anything, so the line still has USD
    // afterwards.
    EXPECT_TRUE(failureText([&] { twin.SetCurrencyKod(QStringLiteral("XXX")); }).startsWith(QLatin1String("<abort>")));
    EXPECT_EQ(twin.CurrencyKod(), QStringLiteral("USD"));
}

TEST_F(FinanceTest, AFolderPassesItsAverageCostingMarkToItsChildrenOnlyForAnAdministrator)
{
    // Folder 11 holds folder 12 and element 13, and element 14 lies one level deeper, under 12.
    // Folder 15 is empty and stands apart.
    exec(QStringLiteral("insert into tmc (tmc_id, num, type_zap, parent_id) values (11, 'G', 1, null);\n"
                        "insert into tmc (tmc_id, num, type_zap, parent_id) values (12, 'G1', 1, 11);\n"
                        "insert into tmc (tmc_id, num, type_zap, parent_id) values (13, 'N-2', 0, 11);\n"
                        "insert into tmc (tmc_id, num, type_zap, parent_id) values (14, 'N-3', 0, 12);\n"
                        "insert into tmc (tmc_id, num, type_zap, parent_id) values (15, 'E', 1, null);\n"));
    // Row 11 is left out because its own mark is stored by Save, while this count is about the
    // rows below it.
    const auto marked = [&] {
        return value(QStringLiteral("select count(*) from tmc where average_cost = 'T' and tmc_id <> 11")).toInt();
    };
    // The active user is shared state outside the test. The destructor clears it even when the
    // ASSERT below leaves the test early, so no later test runs under this user.
    struct ResetUser
    {
        ~ResetUser() { ActiveUser() = nullptr; }
    } resetUser;
    TpdUserGroup *user = addUser(QStringLiteral("KASSIR"));
    TpdUserGroup *admin = addUser(QStringLiteral("ADMIN"));
    addMembership(addGroup(QStringLiteral("ADMINISTRATORS")), admin);
    ActiveUser() = user;
    TpdTmc folder(session);
    folder.Load(id(11));
    EXPECT_FALSE(folder.CanPropagateAverageCost());
    // For an ordinary user the setter leaves the stored rows below the folder alone.
    folder.SetAverageCost(QStringLiteral("T"));
    EXPECT_EQ(marked(), 0);

    ActiveUser() = admin;
    TpdTmc byAdmin(session);
    byAdmin.Load(id(11));
    // The rest depends on this right, so the test stops here when it is missing.
    ASSERT_TRUE(IsAdministrator());
    EXPECT_TRUE(byAdmin.CanPropagateAverageCost());
    // The setter writes to the rows below at once: the count is 3 before Save is called.
    byAdmin.SetAverageCost(QStringLiteral("T"));
    // Both children and the grandchild.
    EXPECT_EQ(marked(), 3);
    // This stores the mark of folder 11 itself, which the new child at the end of the test takes
    // over from its parent.
    byAdmin.Save();
    ActiveUser() = nullptr;

    // An element never passes it on; a folder without children may; a new parent hands its
    // mark down.
    TpdTmc element(session);
    element.Load(id(13));
    EXPECT_FALSE(element.CanPropagateAverageCost());
    TpdTmc empty(session);
    empty.Load(id(15));
    EXPECT_TRUE(empty.CanPropagateAverageCost());
    TpdTmc moved(session);
    moved.SetParentId(id(11));
    EXPECT_EQ(moved.AverageCost(), QStringLiteral("T"));
}

TEST_F(FinanceTest, ABankServiceTakesTheCurrencyOfItsAccount)
{
    // Service 51 is stored in RUB on a USD account, so that loading has a difference to settle.
    // Services 52 and 53 differ only in currency.
    exec(QStringLiteral(
        "insert into currency (currency_id, kod, name, round_to) values (9101, 'USD', 'Доллар США', 2);\n"
        "insert into currency (currency_id, kod, name, round_to) values (9102, 'RUB', 'Рубль', 2);\n"
        "insert into org (org_id, kod, name) values (9001, 'BANK', 'Банк');\n"
        "insert into org_bank_acc (bank_acc_id, bank_acc, org_id, currency_id) values (7, '40702840', 9001, 9101);\n"
        "insert into bank_service (bank_service_id, bank_acc_id, currency_id, type_zap) values (51, 7, 9102, 0);\n"
        "insert into bank_service (bank_service_id, mol_id, currency_id, type_zap) values (52, 55, 9101, 1);\n"
        "insert into bank_service (bank_service_id, mol_id, currency_id, type_zap) values (53, 55, 9102, 1);\n"));
    TpdBankServ service(session);
    service.SetCurrencyID(id(9102));
    // RUB is set first so that the change to the account's USD can be seen.
    service.SetBankAccId(id(7));
    EXPECT_EQ(service.CurrencyID().toInt(), 9101);
    EXPECT_EQ(service.Currency()->Kod(), QStringLiteral("USD"));
    // An id that names no account leaves the currency alone.
    service.SetBankAccId(id(8));
    EXPECT_EQ(service.CurrencyID().toInt(), 9101);
    EXPECT_EQ(service.BankAccId().toInt(), 8);
    // Also while loading: the stored currency gives way to the account's.
    TpdBankServ loaded(session);
    loaded.Load(id(51));
    EXPECT_EQ(loaded.CurrencyID().toInt(), 9101);
    EXPECT_EQ(loaded.TypeZapDataSet()->Name(), QStringLiteral("Банк"));
    // The name list works both ways: reading gives the name of the current type, and setting a
    // name writes the matching value, here 1, back to the service.
    loaded.TypeZapDataSet()->SetName(QStringLiteral("Касса"));
    EXPECT_EQ(loaded.TypeZap(), 1);

    // Only 52 fits: 53 has the other currency, and 51 has neither this mol_id nor type 1.
    std::unique_ptr<TpdBankServList> cash(TpdBankServList::CreateCashServices(session, id(55), id(9101)));
    ASSERT_EQ(cash->Count(), 1);
    EXPECT_EQ(cash->Item(0)->GetID().toInt(), 52);
}

TEST_F(FinanceTest, TheEnterpriseBooksStoreAndReadTheirRows)
{
    TpdFinEntTypeCost cost(session);
    cost.SetKod(QStringLiteral("OPT"));
    cost.SetName(QStringLiteral("Оптовая"));
    // Three decimals must survive the store, although the row's RoundTo is 2.
    cost.SetPercentUp(12.345);
    cost.TypeCost()->SetValueIndex(2);
    cost.SetIsBase(1);
    cost.SetRoundTo(2);
    cost.Save();
    TpdFinDiscountType discount(session);
    discount.SetDescription(QStringLiteral("Скидка"));
    discount.DiscountType()->SetValueIndex(4);
    discount.SetPercent(5.5);
    discount.SetPSum(0.1);
    discount.Save();
    TpdFinFoundation foundation(session);
    foundation.SetKod(QStringLiteral("1"));
    foundation.SetName(QStringLiteral("Оплата по счёту"));
    foundation.Save();
    session->Commit();

    // CreateById builds the object from the class's meta object and returns it as the base type,
    // so the cast has to name the same class as the meta object. The caller owns the result.
    std::unique_ptr<TpdFinEntTypeCost> costBack(static_cast<TpdFinEntTypeCost *>(
        TPDObject::CreateById(&TpdFinEntTypeCost::staticMetaObject, session, cost.GetID())));
    EXPECT_EQ(costBack->Kod(), QStringLiteral("OPT"));
    EXPECT_EQ(costBack->PercentUp(), 12.345);
    EXPECT_EQ(costBack->TypeCost()->Name(), QStringLiteral("Розница"));
    EXPECT_EQ(costBack->RoundTo(), 2);
    std::unique_ptr<TpdFinDiscountType> discountBack(static_cast<TpdFinDiscountType *>(
        TPDObject::CreateById(&TpdFinDiscountType::staticMetaObject, session, discount.GetID())));
    EXPECT_EQ(discountBack->DiscountType()->Name(), QStringLiteral("Наценка"));
    EXPECT_EQ(discountBack->Percent(), 5.5);
    // The sum is compared by the server, so the stored column is checked and not the getter.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_discount_type where psum = 0.1")).toInt(), 1);
    std::unique_ptr<TpdFinFoundation> foundationBack(static_cast<TpdFinFoundation *>(
        TPDObject::CreateById(&TpdFinFoundation::staticMetaObject, session, foundation.GetID())));
    EXPECT_EQ(foundationBack->Name(), QStringLiteral("Оплата по счёту"));
}
