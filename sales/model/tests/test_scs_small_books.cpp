// The small books of the sale on Firebird: discounts, fare bases, payment codes, commission
// rules, the charter airlines and the named queries of the books.
#include "sales_fixture.h"

#include <sales/model/scs_pd_ak_tolvane.h>
#include <sales/model/scs_pd_comission_service.h>
#include <sales/model/scs_pd_currency_code.h>
#include <sales/model/scs_pd_discount.h>
#include <sales/model/scs_pd_divergence.h>
#include <sales/model/scs_pd_farebasis.h>
#include <sales/model/scs_pd_flights_timetable.h>
#include <sales/model/scs_pd_type_pay_code.h>
#include <sales/model/scs_pd_type_pay_for_bsp.h>

#include <core/model/fw_registry.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_pd_routines.h>
#include <finance/model/fin_pd_services.h>
#include <sales/model/scs_mapper.h>

using namespace zelmar::testing;

namespace {

// The ids repeat those in the SQL rows of SetUp and must be changed together with them.
constexpr qint64 Belavia = 9951, Lufthansa = 9952;

// Adds two service classes, a payment code and two airlines with their digital codes to the base
// data, and collects the notices that would otherwise be shown to the user.
class ScsSmallBooks : public SalesTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first: payment code 9971 refers to pay type 9883, which is not
        // among the rows below.
        SalesTest::SetUp();
        // An airline's digital code is not a column of org but a parameter value: parameter 9955,
        // KODDIGITAL, holds "628" for organisation 9951 and "220" for 9952.
        for (const char *sql : {
                 "INSERT INTO scs_class (id, code_sim, name) VALUES (9961, 'Y', 'Эконом')",
                 "INSERT INTO scs_class (id, code_sim, name) VALUES (9962, 'C', 'Бизнес')",
                 "INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9971, 'CA', 9883)",
                 "INSERT INTO org (org_id, name) VALUES (9951, 'БЕЛАВИА')",
                 "INSERT INTO org (org_id, name) VALUES (9952, 'LUFTHANSA')",
                 "INSERT INTO org_params (org_params_id, kod, name_rus) VALUES (9955, 'KODDIGITAL', 'Цифровой код')",
                 "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9956, 9955, 9951, '628')",
                 "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9957, 9955, 9952, '220')",
             })
            exec(QString::fromUtf8(sql));
        // The handler captures this fixture, so the former one is kept and must be put back before
        // the fixture is destroyed.
        m_oldInfo = SetShowInfoHandler([this](const QString &text) { notices << text; });
    }
    void TearDown() override
    {
        // Put back before the base tear-down, so that no later notice reaches a list that is gone.
        SetShowInfoHandler(m_oldInfo);
        SalesTest::TearDown();
    }

    QStringList notices;

private:
    TShowInfoHandler m_oldInfo;
};

// The limit sits in the setter, and loading passes through it as well. A rate above 100 is neither
// cut to 100 nor left as it was: it turns into zero.
TEST_F(ScsSmallBooks, ADiscountRateAbove100BecomesZeroWithTheNoticeWhileLoadingToo)
{
    TpdDiscount discount(session);
    discount.SetRate(100);
    EXPECT_EQ(discount.Rate(), 100);
    EXPECT_TRUE(notices.isEmpty());
    // The flag is lowered first, so that the one checked below can only come from the refused
    // rate.
    discount.SetModified(false);
    discount.SetRate(100.01);
    EXPECT_EQ(discount.Rate(), 0);
    EXPECT_TRUE(discount.Modified());
    EXPECT_EQ(notices, QStringList {QStringLiteral("Проценты от сделки не должны превышать 100%!")});

    // 150 can get into the table only past the setter. Reading it gives zero and one notice, the
    // same as setting it by hand.
    exec(QStringLiteral("INSERT INTO scs_discount (ID, code_sim, name, rate) VALUES (9981, 'CH', 'Детская', 150)"));
    notices.clear();
    auto stored = load<TpdDiscount>(9981);
    EXPECT_EQ(stored->Rate(), 0);
    EXPECT_EQ(notices.size(), 1);
}

// The code serves as the lookup key as it is written: "CH" finds the row and "ch" does not, unlike
// the currency codes further down, which are found in another letter case.
TEST_F(ScsSmallBooks, TheCodeOfADiscountIsItsKeyAndItsKod)
{
    TpdDiscount discount(session);
    discount.SetCodeSim(QStringLiteral("CH"));
    discount.SetName(QStringLiteral("Детская"));
    discount.SetRate(50);
    discount.Save();
    EXPECT_EQ(discount.Kod(), QStringLiteral("CH"));
    EXPECT_EQ(discount.GetKodValue().toString(), QStringLiteral("CH"));
    TpdDiscount found(session);
    EXPECT_TRUE(found.LoadByKodValue(QStringLiteral("CH")));
    EXPECT_EQ(found.GetID(), discount.GetID());
    TpdDiscount lower(session);
    EXPECT_FALSE(lower.LoadByKodValue(QStringLiteral("ch")));
    EXPECT_EQ(TPDObject::GetClassCaption(&TpdDiscount::staticMetaObject), QStringLiteral("Скидка"));
}

// The setter looks the letter up among the classes, here Y and C. An unknown letter is dropped
// without an error and the old one stays; an empty text is a real change and clears the field.
TEST_F(ScsSmallBooks, AFareBasisTakesOnlyAKnownClassLetterAndEmptyClearsIt)
{
    TpdFareBasis basis(session);
    basis.SetCodeSim(QStringLiteral("YRT"));
    basis.SetScsClass(QStringLiteral("Y"));
    EXPECT_EQ(basis.ScsClass(), QStringLiteral("Y"));
    EXPECT_EQ(basis.Kod(), QStringLiteral("YRT"));
    basis.SetScsClass(QStringLiteral("Z"));
    EXPECT_EQ(basis.ScsClass(), QStringLiteral("Y"));
    basis.SetScsClass(QString());
    EXPECT_TRUE(basis.ScsClass().isEmpty());
    // Saved with C to leave exactly one row for the list by class at the end of the test.
    basis.SetScsClass(QStringLiteral("C"));
    basis.Save();

    // A stored letter is read as it stands, even when its class has left the book.
    exec(QStringLiteral("INSERT INTO scs_farebasis (ID, code_sim, scs_class) VALUES (9982, 'QOW', 'Q')"));
    EXPECT_EQ(load<TpdFareBasis>(9982)->ScsClass(), QStringLiteral("Q"));
    // The other stored row has class Q, so the list must hold only the saved basis.
    std::unique_ptr<TpdFareBasisList> ofC(TpdFareBasisList::CreateByScsClass(session, QStringLiteral("C")));
    EXPECT_EQ(idsOf(ofC.get()), QList<qint64> {basis.GetID().toInt()});
}

// A code that is not found, the empty one included, gives an object with a zero id and not a null
// pointer, so the id can be asked for without a check.
TEST_F(ScsSmallBooks, APaymentCodeIsFoundInAnyLetterCase)
{
    const struct
    {
        const char *code;
        qint64 row;
    } cases[] = {{"ca", 9971}, {"CA", 9971}, {"Ca", 9971}, {"CC", 0}, {"", 0}};
    for (const auto &c : cases) {
        std::unique_ptr<TpdScsTypePayCode> found(TpdScsTypePayCode::CreateByCod(session, QString::fromLatin1(c.code)));
        EXPECT_EQ(found->GetID().toInt(), c.row) << c.code;
        // The pay type is followed only for a found code: row 9971 leads to pay type 9883, whose
        // short name is CA.
        if (c.row)
            EXPECT_EQ(found->ScsTypePay()->ShortName(), QStringLiteral("CA")) << c.code;
    }
}

// Setting the airline also fills its digital code, but not while the object is loading, when the
// stored code must not be replaced by a looked-up one.
TEST_F(ScsSmallBooks, ARuleTakesTheAirlinesDigitalCodeWhenIdleOnly)
{
    TpdScsComissionService rule(session);
    rule.SetAviaOrgId(id(Belavia));
    EXPECT_EQ(rule.KodAvia(), QStringLiteral("628"));
    rule.SetComType(1);
    // The condition is set by its text and read back below by its place in the list of names: "",
    // "=", "<>" give 0, 1, 2, so "<>" comes back as 2.
    rule.ComCondition()->SetName(QStringLiteral("<>"));
    rule.SetCarrier(QStringLiteral("SU"));
    rule.Save();

    TpdScsComissionService loading(session);
    // The loading state is raised by hand to imitate a read from the database; the airline id is
    // set then, but no code is looked up.
    loading.SetLoading(true);
    loading.SetAviaOrgId(id(Lufthansa));
    loading.SetLoading(false);
    EXPECT_TRUE(loading.KodAvia().isEmpty());

    auto back = load<TpdScsComissionService>(rule.GetID().toInt());
    EXPECT_EQ(back->KodAvia(), QStringLiteral("628"));
    EXPECT_EQ(back->ComCondition()->ValueIndex(), 2);
    EXPECT_EQ(back->OrigCondition()->Name(), QString());
    EXPECT_EQ(TpdScsComissionService::ConditionNames(), (QStringList {QString(), QStringLiteral("="), QStringLiteral("<>")}));
    // Once loaded the object is idle again, so a new airline replaces the stored "628" with "220".
    back->SetAviaOrgId(id(Lufthansa));
    EXPECT_EQ(back->KodAvia(), QStringLiteral("220"));
}

TEST_F(ScsSmallBooks, TheCommissionWindowsQueriesGiveTheRulesOfTheirKind)
{
    exec(QStringLiteral("INSERT INTO scs_comission_service (scs_comission_service_id, com_type) VALUES (9991, 1)"));
    // This row hangs under 9991 but is of the other type: the first query must leave it out and
    // the second must give it alone.
    exec(QStringLiteral("INSERT INTO scs_comission_service (scs_comission_service_id, com_type, parent_id) VALUES (9992, 2, 9991)"));
    exec(QStringLiteral("INSERT INTO scs_comission_service (scs_comission_service_id, com_type) VALUES (9993, 1)"));
    for (const auto &[name, rows] : {std::pair {"CreateByType1", QList<qint64> {9991, 9993}},
                                     std::pair {"CreateByType2", QList<qint64> {9992}}}) {
        // The queries are picked by name and take no parameters, hence the two empty lists.
        std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(&TpdScsComissionServiceList::staticMetaObject, session,
                                                               &TpdScsComissionService::staticMetaObject, QVariantList(),
                                                               QStringList(), QString::fromLatin1(name)));
        EXPECT_EQ(idsOf(list.get()), rows) << name;
    }
}

// The named query only tells whether the book has a row at all, so a single row for one currency
// turns the checking on for everything.
TEST_F(ScsSmallBooks, DivergenceCheckingIsInUseOnceAnyCurrencyHasARow)
{
    // A lambda, because the same question is put before and after the row is saved.
    const auto inUse = [this] {
        return ScsNamedQueryHasRows(session, &TpdScsDivergence::staticMetaObject, QStringLiteral("CheckIsDivergenceUsed"),
                                    {}, {});
    };
    EXPECT_FALSE(inUse());
    TpdScsDivergence row(session);
    row.SetCurrencyId(id(Usd));
    row.SetDivergence(0.05);
    row.SetRoundTo(2);
    row.Save();
    EXPECT_TRUE(inUse());
    auto back = load<TpdScsDivergence>(row.GetID().toInt());
    EXPECT_EQ(back->Currency()->Kod(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(back->Divergence(), 0.05);
}

TEST_F(ScsSmallBooks, TheOtherBooksKeepTheirRows)
{
    TpdScsCurrencyCode code(session);
    code.SetCod(QStringLiteral("EUR"));
    code.SetCurrencyId(id(Eur));
    code.Save();
    EXPECT_EQ(code.Kod(), QStringLiteral("EUR"));
    TpdScsCurrencyCode byKey(session);
    // Saved as "EUR" and looked up as "eur": the key of this book ignores the letter case.
    EXPECT_TRUE(byKey.LoadByKodValue(QStringLiteral("eur")));
    EXPECT_EQ(byKey.CurrencyId(), id(Eur));

    TpdScsTypePayForBsp bsp(session);
    bsp.SetTypePayBsp(QStringLiteral("CA"));
    bsp.SetScsTypePayId(id(PayCash));
    bsp.Save();
    EXPECT_EQ(load<TpdScsTypePayForBsp>(bsp.GetID().toInt())->ScsTypePay()->ShortName(), QStringLiteral("CA"));

    TpdFlightsTimeTable flight(session);
    flight.SetFlightNumber(QStringLiteral("891"));
    flight.SetOrigFrom(QStringLiteral("MSQ"));
    flight.SetDestTo(QStringLiteral("FRA"));
    flight.SetFlightDate(day(15, 3, 2026));
    flight.Save();
    auto timetable = load<TpdFlightsTimeTable>(flight.GetID().toInt());
    EXPECT_EQ(timetable->DestTo(), QStringLiteral("FRA"));
    EXPECT_EQ(timetable->FlightDate(), day(15, 3, 2026));

    // The captions are looked up by class name in text form, so this also checks that each class
    // can be found by its name.
    for (const auto &[cls, caption] :
         {std::pair {&TpdScsDivergence::staticMetaObject, "Отклонение"},
          std::pair {&TpdScsCurrencyCode::staticMetaObject, "Код валюты"},
          std::pair {&TpdScsTypePayCode::staticMetaObject, "Код типа платежа"},
          std::pair {&TpdScsTypePayForBsp::staticMetaObject, "Тип платежа для BSP"},
          std::pair {&TpdScsComissionService::staticMetaObject, "Настройка комиссии"},
          std::pair {&TpdFareBasis::staticMetaObject, "Базовая стоимость для билета"},
          std::pair {&TpdFlightsTimeTable::staticMetaObject, "Расписание рейсов"},
          std::pair {&TpdScsAkTolvane::staticMetaObject, "Чартерные перевозки"}})
        EXPECT_EQ(PDClassCaption(QString::fromLatin1(cls->className())), QString::fromUtf8(caption)) << cls->className();
    // A revision is the parent's text with the class's own part added. The parent's part is asked
    // for and not written out, so a change in it does not break this check.
    EXPECT_EQ(TPDObject::GetRevision(&TpdDiscount::staticMetaObject),
              TPDObject::GetRevision(&TpdBaseNsi::staticMetaObject) + QStringLiteral(".$Revision:1.0$"));
}

TEST_F(ScsSmallBooks, TheCharterAirlinesAreReadByTheWhereTextOfTheOrganisation)
{
    exec(QStringLiteral("INSERT INTO scs_ak_tolvane (scs_ak_tolvane_id, org_id) VALUES (9995, 9951)"));
    std::unique_ptr<TpdScsAkTolvaneList> belavia(TpdScsAkTolvaneList::CreateByOrg(session, id(Belavia)));
    EXPECT_EQ(idsOf(belavia.get()), QList<qint64> {9995});
    // The list gives its items by the base type, so the organisation is read through the property
    // name and not through a getter of the class.
    EXPECT_EQ(belavia->GetItem(0)->property("OrgId").value<TObjectID>(), id(Belavia));
    std::unique_ptr<TpdScsAkTolvaneList> lufthansa(TpdScsAkTolvaneList::CreateByOrg(session, id(Lufthansa)));
    // An airline without a charter row gives an empty list, not a null one.
    EXPECT_EQ(lufthansa->Count(), 0);
}

} // namespace
