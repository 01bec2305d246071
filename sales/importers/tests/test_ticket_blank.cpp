// The reference lookups of loaded tickets on Firebird: found, missing and added on the user's
// choice, pay types by their codes and the user's pick, and the registration that hands them to
// the ticket sale model.
#include <sales/importers/sales_importers.h>
#include <sales/importers/ticket_blank.h>

#include <flow/tests/flow_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_routines.h>

#include <functional>

using namespace zelmar::testing;

namespace {

// A currency, a tax type, an airport, three pay types and the reservation systems' codes bound
// to them: "CA" exactly, "CCVI" the one code that holds "VI", "INV_A" and "INVXA" both holding
// "NV" (only the first holds "V_A"), and "MC5", which holds "5" but not "5%".
const char *const LookupRows = R"(
INSERT INTO currency (currency_id, kod, name) VALUES (9881, 'USD', 'Доллар США');
INSERT INTO scs_type_tax (ID, kod, short_name, code, name) VALUES (9801, 'YQ', 'YQ', 1, 'Топливный сбор перевозчика');
INSERT INTO airport (airport_id, code_sim, code_rus, name) VALUES (9941, 'MSQ', 'МНК', 'Минск');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9883, 'CA', 'CA', 1, 'Наличные');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9884, 'CC', 'CC', 2, 'Кредитная карта');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9885, 'IN', 'IN', 3, 'Инвойс');
INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9971, 'CA', 9883);
INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9972, 'CCVI', 9884);
INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9973, 'INV_A', 9885);
INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9974, 'INVXA', 9883);
INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9975, 'MC5', 9884);
)";

// The id a case answers: none, a stored row's, or the row the case's query finds.
constexpr qint64 Added = -1;

struct LookupCase
{
    const char *name;
    std::function<TObjectID(TDMSession *, const TScsChooseFunction &)> find;
    qint64 expected = 0;
    // The answer of the choice function (none: no function) and of the pay-type pick.
    int answer = 0;
    qint64 picked = 0;
    // What the choice function and the pick were asked ("text/book", "text|candidates"), the
    // notices shown and the failure raised.
    QStringList asked {};
    QString shown {};
    QString failure {};
    // The id of the row an added case stores.
    const char *stored = nullptr;
};

TScsChooseFunction noChooser()
{
    return {};
}

class TicketBlank : public FlowTest
{
protected:
    static void SetUpTestSuite()
    {
        moreDdl() = QStringList {QString::fromUtf8(LookupRows)};
        FlowTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        FlowTest::SetUp();
        m_lookups = ScsTicketLookups();
        m_pick = ScsPickTypePay();
        RegisterSalesImportersClasses();
        m_info = SetShowInfoHandler([this](const QString &text) { shown << text; });
        ScsPickTypePay() = [this](TDMSession *, const QString &text, const QList<TObjectID> &candidates) {
            QStringList ids;
            for (TObjectID id : candidates)
                ids << QString::number(id.toInt());
            asked << text + u'|' + ids.join(u',');
            return TObjectID::fromInt(picked);
        };
    }
    void TearDown() override
    {
        SetShowInfoHandler(m_info);
        ScsPickTypePay() = m_pick;
        ScsTicketLookups() = m_lookups;
        FlowTest::TearDown();
    }

    QStringList asked {};
    QStringList shown;
    qint64 picked = 0;

private:
    TScsTicketLookups m_lookups;
    TScsPickTypePay m_pick;
    TShowInfoHandler m_info;
};

TEST_F(TicketBlank, findsAddsOrRefusesEachCode)
{
    using S = TDMSession *;
    using C = const TScsChooseFunction &;
    const auto currency = [](const char *code) {
        return [code](S s, C c) { return TTicketBlank::FindCurrencyByCode(s, QString::fromUtf8(code), c); };
    };
    const auto tax = [](const char *code, bool add) {
        return [code, add](S s, C c) { return TTicketBlank::FindTypeTaxByCode(s, QString::fromUtf8(code), add, c); };
    };
    const auto airport = [](const char *code) {
        return [code](S s, C c) { return TTicketBlank::FindAirportByCode(s, QString::fromUtf8(code), c); };
    };
    const auto payType = [](const char *code) {
        return [code](S s, C) { return TTicketBlank::FindTypePayByCode(s, QString::fromUtf8(code)); };
    };
    const QList<LookupCase> cases {
        {"currency found, case ignored", currency("usd"), 9881},
        {"currency of an empty code", currency(""), 0, 3},
        {"currency added on answer 3", currency("GBP"), Added, 3, 0, {"Валюта GBP не найдена/6009"}, {}, {},
         "select currency_id from currency where kod = 'GBP' and name = 'GBP'"},
        {"currency refused", currency("GBP"), 0, 1, 0, {"Валюта GBP не найдена/6009"}},
        {"currency with no one to ask", currency("GBP"), 0, -1},
        {"tax type found", tax("YQ", false), 9801, 3},
        {"tax type found by its number", tax("1", true), 9801},
        {"tax type added by the flag, unasked", tax("ZZ", true), Added, 0, 0, {}, "Добавлен тип таксы ZZ", {},
         "select id from scs_type_tax where short_name = 'ZZ' and kod = 'ZZ' and name = 'ZZ'"},
        {"tax type added on answer 3", tax("ZZ", false), Added, 3, 0, {"Тип такс ZZ не найден/6036"}, {}, {},
         "select id from scs_type_tax where short_name = 'ZZ'"},
        {"tax type refused", tax("ZZ", false), 0, 2, 0, {"Тип такс ZZ не найден/6036"}},
        {"tax type of an empty code", tax("", true), 0, 3},
        {"airport found by its IATA code", airport("MSQ"), 9941},
        {"airport found by its Russian code", airport("МНК"), 9941},
        {"airport added on answer 3", airport("KRK"), Added, 3, 0, {"Аэропорт KRK не найден/6029"}, {}, {},
         "select airport_id from airport where code_sim = 'KRK' and name_lat = 'KRK'"},
        {"airport refused", airport("KRK"), 0, 0, 0, {"Аэропорт KRK не найден/6029"}},
        {"airport with no one to ask", airport("KRK"), 0, -1},
        {"pay type of the exact code", payType("ca"), 9883},
        {"pay type of the one code like it", payType("VI"), 9884},
        {"an underscore stands for itself", payType("V_A"), 9885},
        {"none like it: picked from the book", payType("5%"), 9885, 0, 9885,
         {"Тип платежа 5% не найден. Выберите в справочнике|"}},
        {"none like it, none picked", payType("QQ"), 0, 0, 0, {"Тип платежа QQ не найден. Выберите в справочнике|"}, {},
         "\r\nНеобходимо выбрать из справочника тип платежа"},
        {"an empty code: picked from the book", payType(""), 9884, 0, 9884,
         {"Тип платежа  не найден. Выберите в справочнике|"}},
        {"several like it: picked among them", payType("NV"), 9883, 0, 9883, {"Найдено 2 типов платежей с кодом NV|9885,9883"}},
        {"several like it, none picked", payType("nv"), 0, 0, 0, {"Найдено 2 типов платежей с кодом nv|9885,9883"}, {},
         "\r\nНеобходимо выбрать из справочника типов платежа"},
    };
    for (const LookupCase &c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        shown.clear();
        picked = c.picked;
        const TScsChooseFunction choose = c.answer < 0 ? noChooser() : TScsChooseFunction([&](const QString &text, int book) {
            asked << text + u'/' + QString::number(book);
            return c.answer;
        });
        TObjectID found;
        EXPECT_EQ(failure([&] { found = c.find(session, choose); }), c.failure);
        const qint64 expected = c.stored ? value(QString::fromUtf8(c.stored)).toLongLong() : c.expected;
        if (c.stored) {
            EXPECT_GT(expected, 0);
        }
        EXPECT_EQ(found.toInt(), expected);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(shown, c.shown.isEmpty() ? QStringList() : QStringList {c.shown});
        session->Rollback();
    }
    // nothing refused or unasked was stored
    EXPECT_EQ(value(QStringLiteral("select count(*) from currency")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_type_tax")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from airport")).toInt(), 1);
}

TEST_F(TicketBlank, registrationFillsTheSaleModelsLookupTable)
{
    ScsTicketLookups() = TScsTicketLookups();
    RegisterSalesImportersClasses();
    RegisterSalesImportersClasses();
    const TScsTicketLookups &lookups = ScsTicketLookups();
    EXPECT_TRUE(lookups.FindCurrencyByCode);
    EXPECT_TRUE(lookups.FindTypeTaxByCode);
    EXPECT_TRUE(lookups.FindAirportByCode);
    EXPECT_TRUE(lookups.FindTypePayByCode);
    // the sale model's calls reach the importers' lookups
    EXPECT_EQ(ScsFindCurrencyByCode(session, QStringLiteral("USD"), {}).toInt(), 9881);
    EXPECT_EQ(ScsFindTypeTaxByCode(session, QStringLiteral("YQ"), false, {}).toInt(), 9801);
    EXPECT_EQ(ScsFindAirportByCode(session, QStringLiteral("MSQ"), {}).toInt(), 9941);
    EXPECT_EQ(ScsFindTypePayByCode(session, QStringLiteral("CA")).toInt(), 9883);
}

} // namespace
