// Sales registers, inspector registers and the rules that pick them.
#include "sales_fixture.h"

#include <sales/model/scs_pd_reestr.h>
#include <sales/model/scs_pd_reestr_proverka.h>
#include <sales/model/scs_pd_reestr_proverka_service.h>

#include <refbooks/sprstd_currency.h>

using namespace zelmar::testing;

namespace {

// Uses the registers 12 and 0, the three inspector registers and the three rules of the shared
// rows.
class ScsReestr : public SalesTest
{
};

// Text that is not a number, the empty one included, leads to the register with code 0. "13" is a
// number without a register and gives an object whose id equals id(0).
TEST_F(ScsReestr, RegisterByKod)
{
    const struct
    {
        const char *text;
        qint64 found;
    } cases[] = {{"12", Reestr12}, {"abc", Reestr0}, {"", Reestr0}, {"13", 0}};
    for (const auto &c : cases) {
        std::unique_ptr<TpdScsReestr> r(TpdScsReestr::CreateByKod(session, QString::fromLatin1(c.text)));
        EXPECT_EQ(r->GetID(), id(c.found)) << c.text;
    }
    auto twelve = load<TpdScsReestr>(Reestr12);
    EXPECT_EQ(twelve->Currency()->GetID(), id(Usd));

    // The third argument is the register being saved, which is left out of the search. Code 12 is
    // refused for Reestr0 and accepted for Reestr12 itself. A null id stands for a register not
    // yet stored.
    EXPECT_EQ(failure([&] { TpdScsReestr::CheckKodUnique(session, 12, id(Reestr0)); }),
              QStringLiteral("Код не уникален."));
    EXPECT_EQ(failure([&] { TpdScsReestr::CheckKodUnique(session, 12, id(Reestr12)); }), QString());
    EXPECT_EQ(failure([&] { TpdScsReestr::CheckKodUnique(session, 14, TObjectID()); }), QString());
}

// A rule is refused when operation, blank type, currency, payment type and info all agree with a
// stored one. An empty info equals the missing info of RuleSale, so the first case fails, while
// "Прочие" differs from all stored infos and passes. Currency 0 is a value of its own here and
// does not collide with USD.
TEST_F(ScsReestr, RuleCheckUnique)
{
    const struct
    {
        const char *what;
        qint64 operation, type, currency, pay;
        const char *info;
        bool refused;
    } cases[] = {
        {"same combination, both infos empty", OpSale, Type555, Usd, 0, "", true},
        {"same combination, other info", OpSale, Type555, Usd, 0, "Прочие", false},
        {"same combination and info", OpSale, Type555, Usd, 0, "Агентские", true},
        {"currency 0 against a given currency", OpSale, Type555, 0, 0, "", false},
        {"another currency", OpSale, Type555, Eur, 0, "", false},
        {"a payment type", OpSale, Type555, Usd, PayCash, "", true},
    };
    for (const auto &c : cases) {
        // The rule is not saved, so the cases do not influence each other.
        TpdScsReestrProverkaService rule(session);
        rule.SetScsTypeOperationID(id(c.operation));
        rule.SetTypeId(id(c.type));
        rule.SetCurrencyId(id(c.currency));
        rule.SetScsTypePayId(id(c.pay));
        rule.SetInfo(QString::fromUtf8(c.info));
        EXPECT_EQ(failure([&] { rule.CheckUnique(); }),
                  c.refused ? QStringLiteral("Запись не уникальна.") : QString())
            << c.what;
    }
    // A stored rule does not collide with itself.
    auto stored = load<TpdScsReestrProverkaService>(RuleSale);
    EXPECT_EQ(failure([&] { stored->CheckUnique(); }), QString());
    EXPECT_EQ(stored->ScsReestrProverka()->Name(), QStringLiteral("Проверка 1"));
}

TEST_F(ScsReestr, InspectorRegisterByRules)
{
    // Three rules fit a sale of 555 in USD: the two without a payment type name registers 1 and
    // 2, the one for cash names 3.
    const auto runs = [this](qint64 operation, qint64 currency, qint64 pay, qint64 &found) {
        QStringList texts = statementsDuring([&] {
            std::unique_ptr<TpdScsReestrProverka> r(TpdScsReestrProverka::CreateByOperTypeBsoCur(
                session, id(operation), id(Type555), id(currency), id(pay)));
            found = r->GetID().toInt();
        });
        // The filter looks for the full name with "_service", so a statement that reads just
        // scs_reestr_proverka is not counted.
        return int(texts.filter(QStringLiteral("scs_reestr_proverka_service")).size());
    };
    const struct
    {
        const char *what;
        qint64 operation, currency, pay;
        qint64 found;
        // The number of rule queries expected. A second one is sent when a payment type is given
        // and the first found rules; in EUR the first finds nothing, so the search ends after one.
        int templates;
    } cases[] = {
        {"no payment type: the first of several, one template", OpSale, Usd, 0, Prov1, 1},
        {"a payment type: the exact rule of the second template", OpSale, Usd, PayCash, Prov3, 2},
        {"no rule of the operation", OpRefund, Usd, 0, 0, 1},
        {"no rule of the currency", OpSale, Eur, PayCash, 0, 1},
    };
    for (const auto &c : cases) {
        // -1 cannot be a result, so a lookup that wrote nothing would show up.
        qint64 found = -1;
        EXPECT_EQ(runs(c.operation, c.currency, c.pay, found), c.templates) << c.what;
        EXPECT_EQ(found, c.found) << c.what;
    }
    // A rule left open in every column fits any sale, after the exact ones.
    exec(QStringLiteral("insert into scs_reestr_proverka_service (scs_reestr_proverka_service_id, "
                        "scs_reestr_proverka_id) values (9920, 9912)"));
    qint64 found = 0;
    runs(OpRefund, Eur, 0, found);
    EXPECT_EQ(found, Prov2);
    // The open rule has id 9920, lower than 9921, yet the sale in USD still gets register 1 from
    // the exact rule, so the id alone does not decide the order.
    runs(OpSale, Usd, 0, found);
    EXPECT_EQ(found, Prov1);
}

} // namespace
