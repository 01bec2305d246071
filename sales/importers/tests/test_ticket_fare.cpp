// The fare calculation and the tax breakdown of a sale on Firebird: the total and the rate of
// exchange of the fare-calculation line, its itinerary rows in the source XML, the breakdown
// from the boxes and the XT part, boxes from a breakdown, the fare text, and the fares hidden in
// a tour code or spread over the coupons. Numbers are read and written with "." under a Russian
// default locale too.
#include "importers_fixture.h"

#include <sales/importers/scs_ticket_functions.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_xml.h>

#include <QLocale>

#include <functional>

#include <clocale>

using namespace zelmar::testing;

namespace ticket_fare_test {

// Ids of rows in scs_type_tax. TaxUa is inserted by SetUp below, and TaxXt is the collective type
// whose box can stand for several taxes.
constexpr qint64 TaxYq = 9801, TaxYr = 9802, TaxUs = 9803, TaxXf = 9804, TaxAy = 9805, TaxXt = 9806, TaxUa = 9807;
constexpr qint64 Byr = 9887;

class TicketFare : public ImportersTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the inserts below need its database.
        ImportersTest::SetUp();
        exec(QStringLiteral("INSERT INTO scs_type_tax (ID, kod, short_name, code, name) VALUES (9807, 'UA', 'UA', 13, 'Сбор Украины')"));
        // A round_to of -1 means rounding to tens; the fare text case relies on it to get amounts
        // without decimals.
        exec(QStringLiteral("INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9887, 'BYR', 'Белорусский рубль', -1)"));
        // A default-constructed QLocale is a copy of the current default, so it has to be taken
        // before the next line replaces that default.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // setlocale returns null when the system lacks this locale. The C library then keeps its
        // old setting, and the cases run with just Qt's default changed.
        const char *ru = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
        m_cLocale = ru ? QByteArray("C") : QByteArray();
    }
    void TearDown() override
    {
        // Both locales belong to the process, not to the test, so they are restored here;
        // otherwise later tests would read and write numbers with a comma.
        QLocale::setDefault(m_locale);
        if (!m_cLocale.isEmpty())
            std::setlocale(LC_NUMERIC, "C");
        ImportersTest::TearDown();
    }

    // The rows of the stored source XML: "number fromto carrier farecalc" each.
    QStringList storedRows(TpdSale *sale)
    {
        const QString xml = value(QStringLiteral("select file_xml from scs_sale_advanced where scs_sale_id = ") + IDToStr(sale->GetID()))
                                .toString();
        // doc owns the whole tree and the node pointers below point into it, so it must live until
        // the rows are built.
        XmlDocumentPtr doc = XmlLoadFromText(xml.toUtf8());
        QStringList rows;
        xmlNodePtr fcs = XmlFindOrAddChildElement(XmlFindOrAddChildElement(xmlDocGetRootElement(doc.get()), QStringLiteral("document")),
                                                  QStringLiteral("farecalculations"));
        // The children of an XML element may also be text nodes, such as line breaks between
        // elements; these carry no attributes and are skipped.
        for (xmlNodePtr fc = fcs->children; fc; fc = fc->next)
            if (fc->type == XML_ELEMENT_NODE)
                rows << XmlGetChildText(fc, QStringLiteral("text()")) + u' ' + XmlGetAttribute(fc, QStringLiteral("fromto")) + u' '
                            + XmlGetAttribute(fc, QStringLiteral("carrier")) + u' ' + XmlGetAttribute(fc, QStringLiteral("farecalc"));
        return rows;
    }
    // Type, sum and currency of each tax detail in the database, by id.
    QString storedDetails(TpdSale *sale)
    {
        // In SQL, joining text with null gives null, and LIST leaves nulls out, so a detail
        // without a type would vanish from the result. coalesce keeps it visible as
        // "0:12.00:9881". The cast fixes two decimals, and the inner order makes the text
        // repeatable.
        return value(QStringLiteral("select list(t, ' ') from (select coalesce(type_tax_id, 0) || ':' || cast(psum as numeric(18,2)) || ':' || "
                                    "coalesce(currency_id, 0) as t from scs_tax_detail where scs_sale_id = ")
                     + IDToStr(sale->GetID()) + QStringLiteral(" order by scs_tax_detail_id)"))
            .toString();
    }
    QString storedBoxes(TpdSale *sale)
    {
        return value(QStringLiteral("select list(t, ' ') from (select coalesce(type_tax_id, 0) || ':' || cast(psum as numeric(18,2)) as t "
                                    "from scs_tax where scs_sale_id = ")
                     + IDToStr(sale->GetID()) + QStringLiteral(" order by tax_id)"))
            .toString();
    }

private:
    QLocale m_locale;
    // Serves as a flag as well: it is empty when the Russian C locale could not be set, and
    // TearDown then leaves the C library alone.
    QByteArray m_cLocale;
};

// Each token reader takes its token and leaves the rest trimmed.
TEST(FareCalcTokens, eachReaderTakesItsTokenAndTrimsTheRest)
{
    // The wrappers give the readers one signature so that they fit in one table; only the carrier
    // reader uses the code. Each changes the text passed to it.
    const auto city = [](QString &t, const QString &) { return FareCalcCityToken(t); };
    const auto carrier = [](QString &t, const QString &code) { return FareCalcCarrierToken(t, code); };
    const auto q = [](QString &t, const QString &) { return FareCalcQToken(t); };
    const auto amount = [](QString &t, const QString &) { return FareCalcAmountToken(t); };
    const struct
    {
        const char *what;
        std::function<QString(QString &, const QString &)> read;
        const char *text, *code, *token, *rest;
    } cases[] = {
        {"city up to a blank", city, "MOW SU LED", "", "MOW", "SU LED"},
        {"city up to a number", city, "LED100.00", "", "LED", "100.00"},
        {"the last character is never a city", city, "X", "", "", "X"},
        {"no city of nothing", city, "  ", "", "", "  "},
        {"carrier", carrier, "SU LED", "SU", "SU", "LED"},
        {"carrier with a digit", carrier, "B2MSQ100.00", "B2", "B2", "MSQ100.00"},
        {"carrier in brackets skipped", carrier, "(LH) LED", "SU", "", "LED"},
        {"Q surcharge", q, "Q10.00 100.00", "", "10.00", "100.00"},
        {"no Q", q, "100.00", "", "", "100.00"},
        {"amount up to a letter", amount, "100.00SU MOW", "", "100.00", "SU MOW"},
        {"mileage amount", amount, "M250.00 LED", "", "M250.00", "LED"},
        {"bulk fare word", amount, "M/IT LED", "", "M/IT", "LED"},
    };
    for (const auto &c : cases) {
        QString text = QString::fromLatin1(c.text);
        // This call shortens text, so the check of the remainder has to follow it. From
        // "B2MSQ100.00" with code "B2" the token is "B2" and text becomes "MSQ100.00".
        EXPECT_EQ(c.read(text, QString::fromLatin1(c.code)), QString::fromLatin1(c.token)) << c.what;
        EXPECT_EQ(text, QString::fromLatin1(c.rest)) << c.what;
    }
    const struct
    {
        const char *text;
        bool found;
        // The first city, the second city, the sum and the remaining text. The cities may be
        // missing, as in "D 25.00", but "DXB" is no such token: all outputs stay empty and the
        // text stays whole.
        QStringList read;
    } dCases[] = {
        {"D MOWLED25.00 XX", true, {"MOW", "LED", "25.00", "XX"}},
        {"D 25.00", true, {"", "", "25.00", ""}},
        {"DXB", false, {"", "", "", "DXB"}},
    };
    for (const auto &c : dCases) {
        QString dText = QString::fromLatin1(c.text);
        QString c1, c2, sum;
        EXPECT_EQ(FareCalcDToken(dText, c1, c2, sum), c.found) << c.text;
        EXPECT_EQ(QStringList({c1, c2, sum, dText}), c.read) << c.text;
    }
    QString text = QStringLiteral("/- SVO SU");
    FareCalcSurfaceMark(text);
    EXPECT_EQ(text, QStringLiteral("SVO SU"));
    // A single slash is not the surface mark, which is "/-", and must be left in place.
    text = QStringLiteral("/");
    FareCalcSurfaceMark(text);
    EXPECT_EQ(text, QStringLiteral("/"));
}

TEST_F(TicketFare, theTotalAndTheRateOfExchangeOfTheLine)
{
    // The total is what stands before END; without END there is none. "M/BT" and "M/IT" give just
    // "BT" and "IT", and an IT inside the route does not win over the final BT. Long text is cut:
    // "NUC250.00 PLUS EXTRA" is 20 characters, and "ROE0.850000 " is 12 with its trailing blank,
    // so both expected values must be kept to the character.
    const struct
    {
        const char *line;
        const char *total, *roe;
    } cases[] = {
        {"MOW SU LED250.00NUC250.00END ROE1.000000", "NUC250.00", "ROE1.000000"},
        {"MOW SU LED M/BT END ROE1.0", "BT", "ROE1.0"},
        {"MOW SU X/IT LED M/BT END", "BT", ""},
        {"MOW SU LED M/IT END", "IT", ""},
        {"MOW SU LED EUR500.00END", " EUR500.00", ""},
        {"MOW SU LED 250.00", "", ""},
        {"MOW SU LED 250.00 IT BT", "", ""},
        {"MOW SU LED250.00NUC250.00END ROE0.850000 XT 12.00YQ", "NUC250.00", "ROE0.850000 "},
        {"MOW SU LED250.00NUC250.00 PLUS EXTRA CHARGES END", "NUC250.00 PLUS EXTRA", ""},
        {"MOW SU LED250.00NUC250.00\r\nEND ROE1.5", "NUC250.00", "ROE1.5"},
    };
    for (const auto &c : cases) {
        auto sale = newSale();
        sale->SetProreitInfo(QString::fromLatin1(c.line));
        sale->Save();
        ParseFareCalc(sale.get());
        EXPECT_EQ(sale->TotalFC(), QString::fromLatin1(c.total)) << c.line;
        EXPECT_EQ(sale->ROE(), QString::fromLatin1(c.roe)) << c.line;
        // Nothing is saved after the parse, so this query shows that ParseFareCalc writes the
        // total to the table itself.
        EXPECT_EQ(value(QStringLiteral("select total_fc from scs_sale where scs_sale_id = ") + IDToStr(sale->GetID())).toString(),
                  QString::fromLatin1(c.total))
            << c.line;
    }
    // an empty line changes nothing and stores no source record
    auto sale = newSale();
    // A value set beforehand separates "left alone" from "set to empty", which would look the same
    // on a new sale.
    sale->SetTotalFC(QStringLiteral("KEEP"));
    sale->Save();
    ParseFareCalc(sale.get());
    EXPECT_EQ(sale->TotalFC(), QStringLiteral("KEEP"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_advanced where scs_sale_id = ") + IDToStr(sale->GetID())).toInt(), 0);
}

// MOW-LED-MOW by SU with coupons 3 and 4 void, a Q surcharge on the first leg.
TEST_F(TicketFare, theItineraryRowsOfTheLineGoIntoTheSourceXml)
{
    auto sale = newSale();
    coupon(sale.get(), 1, 1, QStringLiteral("SU"), QStringLiteral("YOW"));
    coupon(sale.get(), 2, 1, QStringLiteral("SU"), QStringLiteral("YOW"));
    coupon(sale.get(), 3, 0);
    coupon(sale.get(), 4, 0);
    // The numbers add up: two legs of 100.00 and the surcharge of 10.00 make NUC210.00.
    sale->SetProreitInfo(QStringLiteral("MOW SU LED Q10.00 100.00SU MOW100.00NUC210.00END ROE1.0"));
    sale->Save();
    ParseFareCalc(sale.get());
    // Row 1 is the origin, and coupon n fills row n + 1: LED is row 2 and MOW row 3. Numbers 4 and
    // 5 are absent for the void coupons, and the dashed separator takes 6. The surcharge follows
    // in its own rows 7 and 8 with its leg, MOW to LED, so row 2 shows 100.00 without it.
    EXPECT_EQ(storedRows(sale.get()), (QStringList {"1 MOW  ", "2 LED SU 100.00", "3 MOW SU 100.00", "6 --- -- ------",
                                                    "7 MOW >< ", "8 LED Q 10.00"}));
    EXPECT_EQ(sale->TotalFC(), QStringLiteral("NUC210.00"));
    EXPECT_EQ(sale->ROE(), QStringLiteral("ROE1.0"));
    // run again: the rows are rebuilt, not added to
    ParseFareCalc(sale.get());
    EXPECT_EQ(storedRows(sale.get()).size(), 6);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_advanced where scs_sale_id = ") + IDToStr(sale->GetID())).toInt(), 1);
}

// A void coupon between two flights with the surface mark: the "/-" row and a new origin row.
TEST_F(TicketFare, aSurfaceGapStartsTheItineraryAgain)
{
    auto sale = newSale();
    coupon(sale.get(), 1, 1, QStringLiteral("SU"));
    coupon(sale.get(), 2, 0);
    coupon(sale.get(), 3, 1, QStringLiteral("SU"));
    sale->SetProreitInfo(QStringLiteral("MOW SU LED /- SVO SU MOW100.00NUC100.00END ROE1.0"));
    sale->Save();
    ParseFareCalc(sale.get());
    // The mark and the new origin SVO share number 3, the row of void coupon 2, so coupon 3 still
    // lands on row 4. LED has no amount because the mark follows it directly in the line.
    EXPECT_EQ(storedRows(sale.get()), (QStringList {"1 MOW  ", "2 LED SU ", "3 /-  ", "3 SVO  ", "4 MOW SU 100.00"}));
}

TEST_F(TicketFare, theBreakdownComesFromTheBoxesAndTheXtPart)
{
    const struct
    {
        const char *what, *line, *expected;
    } cases[] = {
        {"the XT part replaces the XT box", "MOW SU LED100.00NUC100.00END ROE1.0 XT 12.00YR 5.00UA",
         "9801:50.00:9881 9802:12.00:9881 9807:5.00:9881"},
        {"no fare calculation: every box", "", "9801:50.00:9881 9806:17.00:9881"},
        {"no XT part: every box", "MOW SU LED100.00NUC100.00END ROE1.0", "9801:50.00:9881 9806:17.00:9881"},
        {"an unknown code: a detail without a type", "MOW SU LED100.00NUC100.00END XT 12.00QQ", "9801:50.00:9881 0:12.00:9881"},
    };
    for (const auto &c : cases) {
        auto sale = newSale();
        // The XT box of 17 equals the 12.00 and 5.00 of the XT part in the first case, so
        // replacing the box with its parts keeps the total of 67.
        box(sale.get(), TaxYq, 50);
        box(sale.get(), TaxXt, 17);
        // A detail left from before. Its type 9803 is in none of the expected texts, so the old
        // breakdown must be removed before the new one is written.
        detail(sale.get(), TaxUs, 99);
        sale->SetProreitInfo(QString::fromLatin1(c.line));
        sale->Save();
        BuildTaxDetails(session, sale.get(), false);
        EXPECT_EQ(storedDetails(sale.get()), QString::fromLatin1(c.expected)) << c.what;
    }
}

TEST_F(TicketFare, boxesComeFromTheBreakdown)
{
    // Detail number i + 1 has the sum 10 * (i + 1). Up to three details get a box each; with five,
    // the first two keep theirs and the rest are added up under type 9806: 30 + 40 + 50 = 120.
    // With all set there is no such limit.
    const struct
    {
        const char *what;
        QList<qint64> types;
        bool all;
        const char *expected;
    } cases[] = {
        {"two details: two boxes", {TaxYq, TaxYr}, false, "9801:10.00 9802:20.00"},
        {"three details: the third box of the third type", {TaxYq, TaxYr, TaxUs}, false, "9801:10.00 9802:20.00 9803:30.00"},
        {"five details: an XT box of the last three", {TaxYq, TaxYr, TaxUs, TaxXf, TaxAy}, false,
         "9801:10.00 9802:20.00 9806:120.00"},
        {"every detail a box", {TaxYq, TaxYr, TaxUs, TaxXf, TaxAy}, true,
         "9801:10.00 9802:20.00 9803:30.00 9804:40.00 9805:50.00"},
    };
    for (const auto &c : cases) {
        auto sale = newSale();
        for (int i = 0; i < c.types.size(); ++i)
            detail(sale.get(), c.types.at(i), 10.0 * (i + 1));
        sale->Save();
        BuildTaxBoxes(session, sale.get(), c.all);
        EXPECT_EQ(storedBoxes(sale.get()), QString::fromLatin1(c.expected)) << c.what;
    }
}

TEST_F(TicketFare, theFareTextWritesEachCurrencysDigits)
{
    auto sale = newSale();
    sale->SetLoading(true);
    sale->SetCurFareDeclID(id(Eur));
    // The declared fare and the fare paid are set separately: 100 in EUR, then 120.5 in the sale's
    // own fare currency, which is USD on a new sale. As the two currencies differ, the text gains
    // its EQUIV part.
    sale->SetPsumFareDecl(100);
    sale->SetPsumFare(120.5);
    sale->SetLoading(false);
    detail(sale.get(), TaxYq, 10);
    // The last argument marks this tax, and the text shows it as "PD" after the code; the YQ
    // detail without it has no such mark.
    detail(sale.get(), TaxUa, 5, 1);
    EXPECT_EQ(FormatFareText(session, sale.get()), QStringLiteral("FARE:EUR100.00 EQUIV:USD120.50 TAXES: USD10.00 YQ USD5.00 UA PD "));
    // rounded to tens: no decimals
    auto byr = newSale();
    byr->SetLoading(true);
    byr->SetCurFareDeclID(id(Byr));
    // With the same currency on both sides no EQUIV part is written, and without tax details the
    // TAXES part is left out too.
    byr->SetCurFareID(id(Byr));
    byr->SetPsumFareDecl(1250);
    byr->SetLoading(false);
    EXPECT_EQ(FormatFareText(session, byr.get()), QStringLiteral("FARE:BYR1250"));
}

TEST_F(TicketFare, aTourCodeTailIsTheHiddenFare)
{
    auto sale = newSale();
    sale->SetLoading(true);
    sale->SetCurFareDeclID(id(Eur));
    sale->SetCurFareID(id(Eur));
    sale->SetLoading(false);
    // The letters are followed by the amount 12.34. Both currencies start as EUR and must end as
    // USD, so the hidden fare also resets them.
    sale->SetTourCode(QStringLiteral("ABCD12.34"));
    box(sale.get(), TaxYq, 5);
    // The payment starts at 0 and has to follow the new total: fare 12.34 plus the box of 5 gives
    // 17.34, both in the object and in its stored row.
    TpdPay *payment = pay(sale.get(), PayCash, 0);
    sale->Save();
    FareFromTourCode(session, sale.get());
    EXPECT_EQ(sale->CurFareID().toInt(), Usd);
    EXPECT_EQ(sale->CurFareDeclID().toInt(), Usd);
    EXPECT_DOUBLE_EQ(sale->PsumFare(), 12.34);
    EXPECT_DOUBLE_EQ(sale->PsumFareDecl(), 12.34);
    EXPECT_DOUBLE_EQ(sale->PsumTotal(), 17.34);
    EXPECT_DOUBLE_EQ(payment->Psum(), 17.34);
    EXPECT_EQ(value(QStringLiteral("select cast(psum as numeric(18,2)) from scs_pay where scs_sale_id = ") + IDToStr(sale->GetID())).toString(),
              QStringLiteral("17.34"));
    EXPECT_TRUE(asked.isEmpty());
    // nothing to read: left alone
    for (const char *code : {"IT9ABC12", "1234", "ABC", "ABCDEF"}) {
        auto other = newSale();
        other->SetTourCode(QString::fromLatin1(code));
        other->Save();
        FareFromTourCode(session, other.get());
        // A fare of 0 shows that the code was not read. Digits alone, letters alone and a short
        // code have no tail to take, and "IT9ABC12" is refused although it ends in digits.
        EXPECT_DOUBLE_EQ(other->PsumFare(), 0) << code;
        EXPECT_EQ(other->CurFareID().toInt(), Usd) << code;
    }
}

TEST_F(TicketFare, theFareOfTheCouponsValues)
{
    auto sale = newSale();
    TpdSaleDetail *first = coupon(sale.get(), 1, 1);
    first->SetPSum(100);
    first->SetPSumFare(30);
    TpdSaleDetail *second = coupon(sale.get(), 2, 1);
    second->SetPSum(50);
    second->SetPSumFare(20);
    sale->Save();
    // The factor applies to the coupons' PSumFare values: (30 + 20) * 2.5 = 125 is the declared
    // fare. The fare itself is the plain sum of PSum, 100 + 50 = 150, and the rate is their
    // quotient, 150 / 125 = 1.2.
    FareFromCoupons(session, sale.get(), 2.5);
    EXPECT_DOUBLE_EQ(sale->PsumFareDecl(), 125);
    EXPECT_DOUBLE_EQ(sale->PsumFare(), 150);
    EXPECT_DOUBLE_EQ(sale->KursFare(), 1.2);
    auto none = newSale();
    none->Save();
    FareFromCoupons(session, none.get(), 2.5);
    EXPECT_DOUBLE_EQ(none->PsumFareDecl(), 0);
    EXPECT_DOUBLE_EQ(none->PsumFare(), 0);
    // Without coupons both sums are 0 and give no quotient, so the rate is expected to be 1.
    EXPECT_DOUBLE_EQ(none->KursFare(), 1);
}

} // namespace ticket_fare_test
