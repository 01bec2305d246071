// Sabre ticket images parsed into sales on Firebird, as a table over the test layouts: header
// fields, totals, payments, numbers and blank types, the number shift, the kinds of blank and
// their taxes, the MCO tax copy and exchanges; then coupons, repeated images, the decimal
// separator, the file step and the split of coupon points.
#include "sabre_tables.h"

#include <sales/importers/sabre/scs_sabre_ticket.h>
#include <sales/model/scs_sale.h>

#include <refbooks/sprstd_constants.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>

#include <testing/zelmar_test.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QTime>
#include <QFile>
#include <QTemporaryDir>

#include <tuple>

using namespace zelmar::testing;

namespace sabre_ticket_test {

// Parses Sabre ticket images into sales in a test database and compares the stored rows as text. A
// table of cases drives one parameterised test: settings and numerator are stored first, then the
// standard image is edited and parsed, and either the error or the chosen columns are checked. The
// tests after it cover what takes several images, a TSabreBlank set up by hand, or the file step
// with its moves. The last two tests use no database: they read fields from lines and layouts
// given in place, and split point names.
struct ParseCase
{
    const char *name;
    // Printed as KIND and this number on the first line, and expected back as the code of the
    // parse. The marker table has no 8; the refund case gets that code because its layout is
    // given.
    int kind = 0;
    // Field, row and text, laid over the standard sale: {182, 0, "12X5"} replaces the total 313.30
    // and leaves the rest as it was.
    QList<std::tuple<int, int, QString>> edits;
    // Names and values of constants, stored before the parse.
    QList<QPair<QString, QString>> settings;
    // the paper tickets' numerator and its current value; -1: none
    int numerator = -1;
    // Empty means that the marker table chooses the layout.
    QString layout;
    // A text here makes the case a refusal: the message must match exactly and no rows may be
    // left, and the fields below are not looked at.
    QString error;
    // An SQL expression over the sale's row and the text it must give; with columns empty,
    // expected is not compared.
    QString columns, expected;
    // Empty means not checked, not that there are no rows. To show that a tax is left out, a case
    // lists those that remain: code 6 given YQ, DE and YR expects "DE=13.30 YQ=30.00".
    QString coupons, taxes, pays;
    // SQL added behind the amount of each payment. With AddNum, CA=313.30 becomes "CA=313.30:"
    // when the payment has no number.
    QString payColumns;
};

// Joined into one text, so the order here must follow the expected string of the first case. One
// null column would turn the whole text into null, and the comparison would then show an empty
// string instead of the column at fault.
const QString HeaderColumns = QStringLiteral(
    "sabre_num || '|' || cast(dat as date) || '|' || isi || '|' || num_iata || '|' || or_dest || '|' || rem || '|' || "
    "num_bron || '|' || fio_pass || '|' || kod_oper || '|' || city_name || '|' || sabre_ch || '|' || pr_print || '|' || "
    "e_ticket || '|' || cast(num as bigint) || '|' || type_operation_id || '|' || bso_type_id || '|' || kod_avia || '|' || "
    "flow_process_in_id || '|' || cur_fare_decl_id || '|' || cast(psum_fare_decl as numeric(12,2)) || '|' || cur_fare_id || "
    "'|' || cast(psum_fare as numeric(12,2)) || '|' || cast(psum_total as numeric(12,2)) || '|' || ticket_status || '|' || sabre_rem || '|' || num_old || '|' || rem2");
// 46 characters reach exactly to the end of ELECTRONIC TICKET, which has 17 and starts at column
// 30, so a shift of the number that moved the rest of the line would show.
const QString FirstLine = QStringLiteral("substring(file_sabre from 1 for 46)");
const QString Money = QStringLiteral(
    "cast(psum_fare_decl as numeric(12,2)) || '|' || cast(psum_fare as numeric(12,2)) || '|' || cast(psum_total as "
    "numeric(12,2))");
// Starts with the concatenation sign because pays() pastes it after the amount; coalesce keeps a
// payment without a number in the list.
const QString AddNum = QStringLiteral(" || ':' || coalesce(x.add_num, '')");

// The totals are worked out by hand: fare USD 270.00, taxes YQ 30.00 and DE 13.30, total 313.30.
const ParseCase ParseCases[] = {
    {"headerFieldsGoToTheSale", 0, {}, {}, -1, QString(), QString(), HeaderColumns,
     QStringLiteral("2105551234|2024-03-05|SITI|12345678|MSQMSQ|NONREF/NOEND|ABCDEF|IVANOV/IVAN MR|AG1|MINSK|3|PRN|1|"
                    "2105551234|9861|9852|628|9871|9882|250.00|9881|270.00|313.30|0|ELECTRONIC TICKET|2105551234|"
                    "ENDORSEMENTS"),
     QStringLiteral("1:1 2:1 3:0 4:0"), QStringLiteral("DE=13.30 YQ=30.00"), QStringLiteral("CA=313.30")},
    {"aTotalThatIsNoNumberIsRefused", 0, {{182, 0, QStringLiteral("12X5")}}, {}, -1, QString(),
     QStringLiteral("Итоговая сумма 12X5 не может быть загружена. Повторите загрузку.")},
    {"aFreeTotalLoadsWithZero", 0, {{182, 0, QStringLiteral("FREE")}}, {}, -1, QString(), QString(),
     QStringLiteral("cast(psum_total as numeric(12,2))"), QStringLiteral("0.00"), QString(), QString(), QStringLiteral("CA=0.00")},
    {"aZeroTotalLoadsWithZero", 0, {{182, 0, QStringLiteral("0.00")}}, {}, -1, QString(), QString(),
     QStringLiteral("cast(psum_total as numeric(12,2))"), QStringLiteral("0.00"), QString(), QString(), QStringLiteral("CA=0.00")},
    {"aTotalWithTrailingAIsRead", 0, {{182, 0, QStringLiteral("313.30A")}}, {}, -1, QString(), QString(),
     QStringLiteral("cast(psum_total as numeric(12,2))"), QStringLiteral("313.30")},
    // 313.30 - 100.00 in cash
    {"cashAndCardSplitTheTotal", 0, {{143, 0, QStringLiteral("CA*CC/100.00")}}, {}, -1, QString(), QString(),
     QStringLiteral("type_pay"), QStringLiteral("CA*CC/100.00"), QString(), QString(), QStringLiteral("CA=213.30 CC=100.00")},
    {"aCardNumberIsStoredMasked", 0, {{143, 0, QStringLiteral("CA*CCVI4111111111111111/100.00")}}, {}, -1, QString(), QString(),
     QStringLiteral("type_pay || '|' || position('4111111111111111' in file_sabre) || '|' || sign(position('411111XXXXXX1111' "
                    "in file_sabre))"),
     QStringLiteral("CA*CCVI411111XXXXXX1111/100.00|0|1"), QString(), QString(),
     QStringLiteral("CA=213.30: CC=100.00:411111XXXXXX1111"), AddNum},
    {"aNumberWithoutPrefixRowIsRefused", 0, {{185, 0, QStringLiteral("9105551234")}}, {}, -1, QString(),
     QStringLiteral("Неправильный номер билета")},
    {"aPaperTicketWantsTheNumerator", 0, {{9, 0, QString()}}, {}, 0, QString(), QStringLiteral("Номер из нумератора не присвоился")},
    {"aPaperTicketLoadsWithTheNumerator", 0, {{9, 0, QString()}}, {}, 41, QString(), QString(),
     QStringLiteral("e_ticket || '|' || cast(num as bigint) || '|' || bso_type_id || '|' || flow_process_in_id"),
     QStringLiteral("0|0|9853|9871")},
    {"couponsOtherThanElectronicMakeAPaperTicket", 0, {{108, 2, QStringLiteral("OK")}}, {}, 41, QString(), QString(),
     QStringLiteral("e_ticket || '|' || bso_type_id"), QStringLiteral("0|9853")},
    // the number two characters to the left, the line as long as before
    {"theNumberShiftsOnCodeZero", 0, {}, {{QStringLiteral("SABRE_NUM_SHIFT"), QStringLiteral("2")}}, -1, QString(), QString(),
     FirstLine, QStringLiteral("KIND0  2105551234      3     ELECTRONIC TICKET")},
    {"theNumberShiftsOnCodeOne", 1, {}, {{QStringLiteral("SABRE_NUM_SHIFT"), QStringLiteral("2")}}, -1, QString(), QString(),
     FirstLine, QStringLiteral("KIND1  2105551234      3     ELECTRONIC TICKET"), QStringLiteral("1:1 2:1 3:0 4:0")},
    {"theNumberStaysOnCodeTwo", 2, {}, {{QStringLiteral("SABRE_NUM_SHIFT"), QStringLiteral("2")}}, -1, QString(), QString(),
     FirstLine, QStringLiteral("KIND2    2105551234    3     ELECTRONIC TICKET")},
    {"codeTwoAddsXpAndVoidsTheCoupons", 2, {{144, 0, QStringLiteral("XP")}, {145, 0, QStringLiteral("5.00")}}, {}, -1, QString(),
     QString(), QString(), QString(), QStringLiteral("1:0 2:0 3:0 4:0"), QStringLiteral("DE=13.30 XP=5.00 YQ=30.00")},
    {"codeThreeAddsXp", 3, {{144, 0, QStringLiteral("XP")}, {145, 0, QStringLiteral("5.00")}}, {}, -1, QString(), QString(),
     QString(), QString(), QStringLiteral("1:0 2:0 3:0 4:0"), QStringLiteral("DE=13.30 XP=5.00 YQ=30.00")},
    {"codeZeroAddsSh", 0, {{144, 0, QStringLiteral("SH")}, {145, 0, QStringLiteral("5.00")}}, {}, -1, QString(), QString(),
     QString(), QString(), QString(), QStringLiteral("DE=13.30 SH=5.00 YQ=30.00")},
    // the refund: one tax row and SH negated
    {"theRefundLayoutMakesARefundWithShNegated", 8, {{144, 0, QStringLiteral("SH")}, {145, 0, QStringLiteral("5.00")}}, {}, -1,
     QString::fromLatin1(TSabreBlank::RefundLayout), QString(),
     QStringLiteral("type_operation_id || '|' || flow_process_in_id || '|' || ") + FirstLine,
     QStringLiteral("9862|9873|KIND8    2105551234    3     ELECTRONIC TICKET"), QStringLiteral("1:1 2:1 3:0 4:0"),
     QStringLiteral("SH=-5.00 YQ=30.00")},
    {"codeSixTakesTwoTaxes", 6, {{141, 2, QStringLiteral("YR")}, {142, 2, QStringLiteral("7.00")}}, {}, -1, QString(), QString(),
     QString(), QString(), QString(), QStringLiteral("DE=13.30 YQ=30.00")},
    {"codeFiveTakesThreeTaxesAndTheCommission", 5, {{141, 2, QStringLiteral("YR")}, {142, 2, QStringLiteral("7.00")}},
     {{QStringLiteral("SABRE_SUM_SP_COM"), QStringLiteral("15")}}, -1, QString(), QString(),
     QStringLiteral("cast(psum_spkomis as numeric(12,2))"), QStringLiteral("15.00"), QString(),
     QStringLiteral("DE=13.30 YQ=30.00 YR=7.00")},
    {"codeZeroTakesNoCommission", 0, {}, {{QStringLiteral("SABRE_SUM_SP_COM"), QStringLiteral("15")}}, -1, QString(), QString(),
     QStringLiteral("cast(coalesce(psum_spkomis, 0) as numeric(12,2))"), QStringLiteral("0.00")},
    // the fare USD 270.00 becomes a YR tax
    {"theMcoCopyTurnsTheFareIntoATax", 0, {},
     {{QStringLiteral("MsoCopyTax"), QStringLiteral("True")}, {QStringLiteral("MsoNum"), QStringLiteral("210")},
      {QStringLiteral("MsoTaxCode"), QStringLiteral("YR")}},
     -1, QString(), QString(), Money, QStringLiteral("0.00|0.00|313.30"), QString(),
     QStringLiteral("DE=13.30 YQ=30.00 YR=270.00")},
    {"theMcoCopyWantsItsNumber", 0, {},
     {{QStringLiteral("MsoCopyTax"), QStringLiteral("True")}, {QStringLiteral("MsoNum"), QStringLiteral("628")},
      {QStringLiteral("MsoTaxCode"), QStringLiteral("YR")}},
     -1, QString(), QString(), Money, QStringLiteral("250.00|270.00|313.30"), QString(), QStringLiteral("DE=13.30 YQ=30.00")},
    // 2105550000 mod 7 = 1; the fare is the total less the taxes: 313.30 - 43.30
    {"anExchangeAddsAnExPayment", 5, {{30, 0, QStringLiteral("6282105550000")}, {31, 0, QStringLiteral("2105550000")}}, {}, -1,
     QString(), QString(), Money, QStringLiteral("250.00|270.00|313.30"), QString(), QString(),
     QStringLiteral("CA=313.30: EX=0.00:62821055500001"), AddNum},
    {"anExchangeOfALetterAddsACtPayment", 5, {{30, 0, QStringLiteral("ABC123")}, {31, 0, QStringLiteral("5")}}, {}, -1, QString(),
     QString(), QString(), QString(), QString(), QString(), QStringLiteral("CA=313.30: CT=0.00:C123"), AddNum},
};

// Joins the database fixture to the table, so each case runs in a fixture of its own, with SetUp
// done anew.
class SabreParse : public SabreTest, public ::testing::WithParamInterface<ParseCase>
{
};

TEST_P(SabreParse, loadsTheImageAsTheCaseSays)
{
    const ParseCase &c = GetParam();
    // Stored before the image is parsed, because the settings change how it is read:
    // SABRE_NUM_SHIFT, for one, moves the ticket number.
    for (const auto &s : c.settings)
        SetConstValue(session, s.first, s.second);
    // Zero is a numerator standing at 0 and not a missing one, hence >= 0. The refused paper
    // ticket has 0 and gets no number from it, while the cases with 41 load.
    if (c.numerator >= 0)
        setNumerator(c.numerator);
    SabreImage image(c.kind);
    // Applied after the constructor has filled the image, so an edit wins over the standard value
    // of the same field and row.
    for (const auto &[field, row, text] : c.edits)
        image.set(field, text, row);
    if (!c.error.isEmpty()) {
        EXPECT_EQ(parseError(image, c.layout), c.error);
        // Counts cannot be negative, so a sum of 0 means that each of the four tables is empty.
        // rdb$database has one row and serves to select the sum once.
        EXPECT_EQ(value(QStringLiteral("select (select count(*) from scs_sale) + (select count(*) from scs_sale_detail) + "
                                       "(select count(*) from scs_tax) + (select count(*) from scs_pay) from rdb$database"))
                      .toInt(),
                  0);
        // A refused image has no sale to compare, so the case ends here.
        return;
    }
    std::unique_ptr<TpdSaleSP> sale;
    // Caught here so that a refusal nobody expected fails the case with the loader's own message.
    try {
        sale = parse(image, c.layout);
    } catch (const EFWError &e) {
        FAIL() << e.message().toStdString();
    }
    // ASSERT and not EXPECT, because the sale is dereferenced just below.
    ASSERT_TRUE(sale);
    EXPECT_EQ(code, c.kind);
    const QString saleId = IDToStr(sale->GetID());
    // One image gives one sale, whatever its kind.
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 1);
    if (!c.columns.isEmpty())
        EXPECT_EQ(saleOf(saleId, c.columns), c.expected);
    if (!c.coupons.isEmpty())
        EXPECT_EQ(coupons(saleId), c.coupons);
    if (!c.taxes.isEmpty())
        EXPECT_EQ(taxes(saleId), c.taxes);
    if (!c.pays.isEmpty())
        EXPECT_EQ(pays(saleId, c.payColumns), c.pays);
}

// The case's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(TestLayouts, SabreParse, ::testing::ValuesIn(ParseCases),
                         [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

// --- coupons, repeated images, the separator, the file step --------------------------------------

using SabreSale = SabreTest;

TEST_F(SabreSale, couponsTakeTheirPointsTerminalsFlightsAndDates)
{
    std::unique_ptr<TpdSaleSP> sale = parse(SabreImage(0));
    ASSERT_TRUE(sale);
    const QString saleId = IDToStr(sale->GetID());
    // Coupon 1 runs from point row 1 to row 2 and coupon 2 from row 2 to row 3, so T1 of FRANKFURT
    // T1 is the arrival terminal of the first and the departure terminal of the second. Airport
    // 9946 is the FRA row added by the fixture. Time 1200 reads as 12.0, since extract gives the
    // minute as a number. Each column that may be null has a coalesce; without it LIST would drop
    // the void coupons 3 and 4.
    EXPECT_EQ(coupons(saleId, QStringLiteral(
                                  "cast(num_coup as integer) || ':' || type_coup || ':' || coalesce(airport_id, 0) || ':' || "
                                  "coalesce(num_platf_from, '') || '>' || coalesce(airport_to_id, 0) || ':' || coalesce(num_platf_to, "
                                  "'') || ':' || coalesce(cast(num_flight as integer), 0) || ':' || coalesce(class, '') || ':' || "
                                  "coalesce(cast(date_orig as date), '') || ':' || coalesce(farebasis_code, '') || ':' || "
                                  "coalesce(status, '') || ':' || coalesce(allow, '') || ':' || coalesce(stopover_code, '') || ':' || "
                                  "coalesce(cast(not_valid_before as date), '') || ':' || coalesce(cast(not_valid_after as date), '') "
                                  "|| ':' || coalesce(extract(hour from ptime) || '.' || extract(minute from ptime), '')")),
              QStringLiteral("1:1:9941:>9946:T1:891:Y:2024-03-15:YOW:ET:20K:O:2024-03-15:2025-03-15:10.40 "
                             "2:1:9946:T1>9941::892:Y:2024-03-20:YOW:ET:20K:X:2024-03-20:2025-03-15:12.0 "
                             "3:0:0:>0::0::::::::: 4:0:0:>0::0:::::::::"));
}

TEST_F(SabreSale, aNotValidAfterBeforeTheTravelMovesToTheNextYear)
{
    SabreImage image(0);
    // The flight leaves on 15 December 2024 and the printed limit, 10 January 2024, lies before
    // it, so a year is added and 2025-01-10 is stored.
    image.set(105, QStringLiteral("15DEC"), 1).set(111, QStringLiteral("15DEC24"), 1).set(112, QStringLiteral("10JAN24"), 1);
    // The limit falls on the day of the flight itself, and that moves too: 20DEC24 becomes
    // 2025-12-20. Coupons 3 and 4 are void and have no limit.
    image.set(105, QStringLiteral("20DEC"), 2).set(111, QStringLiteral("20DEC24"), 2).set(112, QStringLiteral("20DEC24"), 2);
    std::unique_ptr<TpdSaleSP> sale = parse(image);
    ASSERT_TRUE(sale);
    EXPECT_EQ(coupons(IDToStr(sale->GetID()),
                      QStringLiteral("cast(num_coup as integer) || ':' || coalesce(cast(not_valid_after as date), '')")),
              QStringLiteral("1:2025-01-10 2:2025-12-20 3: 4:"));
}

TEST_F(SabreSale, aSaleImageAndItsRefundLoadOnceEach)
{
    // the same image as a sale (code 0) and with the refund layout (code 8)
    std::unique_ptr<TpdSaleSP> sale = parse(SabreImage(0));
    ASSERT_TRUE(sale);
    // The number is the one just loaded, yet the image is taken, because a refund is another
    // operation than the sale. Whether a ticket is loaded already depends on both.
    std::unique_ptr<TpdSaleSP> refund = parse(SabreImage(0), QString::fromLatin1(TSabreBlank::RefundLayout));
    ASSERT_TRUE(refund);
    // The first line still says KIND0: the given layout decides the code, not the marker.
    EXPECT_EQ(code, SabreCodeGivenLayout);
    EXPECT_EQ(saleOf(IDToStr(sale->GetID()), QStringLiteral("type_operation_id")), QStringLiteral("9861"));
    EXPECT_EQ(saleOf(IDToStr(refund->GetID()), QStringLiteral("type_operation_id")), QStringLiteral("9862"));
    // the second time neither loads
    EXPECT_EQ(parseError(SabreImage(0)), QStringLiteral("Билет 2105551234 уже загружен!"));
    EXPECT_EQ(parseError(SabreImage(0), QString::fromLatin1(TSabreBlank::RefundLayout)),
              QStringLiteral("Билет 2105551234 уже загружен!"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 2);
    // with the skip-loaded flag: no sale and no failure
    EXPECT_EQ(parse(SabreImage(0), QString(), true), nullptr);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 2);
}

TEST_F(SabreSale, aJoinedBlankFindsItsMainTicketByNumber)
{
    // The main ticket goes in first, since the joined one looks for it among the stored sales.
    std::unique_ptr<TpdSaleSP> main = parse(SabreImage(0));
    ASSERT_TRUE(main);
    SabreImage joined(0);
    // Field 51 names the main ticket by 13 digits, the airline's 628 and the ten digits of
    // 2105551234. The joined blank has the next number, so it is not refused as loaded already.
    joined.set(185, QStringLiteral("2105551235")).set(51, QStringLiteral("6282105551234"));
    std::unique_ptr<TpdSaleSP> sale = parse(joined);
    ASSERT_TRUE(sale);
    const QString mainId = IDToStr(main->GetID()), saleId = IDToStr(sale->GetID());
    // main_id points at the first sale, the operation is 9864, and the total is 0.00 although the
    // image prints 313.30.
    EXPECT_EQ(saleOf(saleId, QStringLiteral("main_id || '|' || type_operation_id || '|' || flow_process_in_id || '|' || "
                                            "coalesce(cast(psum_total as numeric(12,2)), 0)")),
              mainId + QStringLiteral("|9864|9871|0.00"));
    // Loading the joined blank also changes the row of the main ticket, which is marked here.
    EXPECT_EQ(saleOf(mainId, QStringLiteral("is_conj")), QStringLiteral("1"));
    // the joined blank carries no money of its own
    EXPECT_EQ(taxes(saleId), QString());
    EXPECT_EQ(pays(saleId), QString());

    SabreImage orphan(0);
    // No sale has the number 2105559999, so the parse is refused and the count below stays at the
    // two sales from before.
    orphan.set(185, QStringLiteral("2105551236")).set(51, QStringLiteral("6282105559999"));
    EXPECT_EQ(parseError(orphan), QStringLiteral("Не найден главный билет для присоединённого"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 2);
}

TEST_F(SabreSale, anOldBlankIsFoundByItsBlankNumberAndTakesTheSabreProcess)
{
    SetConstValue(session, QStringLiteral("IS_OLD_BLANK"), QStringLiteral("-1"));
    SetConstValue(session, QStringLiteral("FLOW_SABRE"), QStringLiteral("9874"));
    // SetUp writes the current marker table but not the old one, which IS_OLD_BLANK makes the
    // parse read; a copy gives it the same kinds.
    QFile::copy(tablesFolder() + QStringLiteral("/SabreMarker.binarray"), tablesFolder() + QStringLiteral("/SabreMarkerOld.binarray"));
    // Clearing field 9 further down makes this a paper ticket, and those need a numerator.
    setNumerator(41);
    SabreImage image(0);
    // a paper ticket; its equivalent fare printed in two fields
    image.set(9, QString()).set(132, QStringLiteral("270")).set(133, QStringLiteral(".50"));
    // Built by hand because parse() has no way to pass the blank number and the other values set
    // below.
    TSabreBlank blank;
    blank.Lines = image.lines();
    // The sale takes this number instead of the printed 2105551234. It is above 4294967295, the
    // largest unsigned 32-bit value, so a narrower step on the way to the database would change
    // it.
    blank.BlankNumber = 4401234567;
    blank.Cpn = 555;
    blank.SetCh(2);
    std::unique_ptr<TpdSaleSP> sale(blank.Parse(TTicketNotFoundFunc(), session, QString(), code, chosen, false));
    ASSERT_TRUE(sale);
    // The fare is 270 from field 132 and .50 from field 133, read as one number, 270.50. Process
    // 9874 comes from FLOW_SABRE, where the paper ticket of the table above gets 9871.
    EXPECT_EQ(saleOf(IDToStr(sale->GetID()),
                     QStringLiteral("cast(num as bigint) || '|' || cast(cpn as integer) || '|' || ch || '|' || bso_type_id || '|' || "
                                    "flow_process_in_id || '|' || cast(psum_fare as numeric(12,2)) || '|' || e_ticket")),
              QStringLiteral("4401234567|555|2|9853|9874|270.50|0"));
}

TEST_F(SabreSale, aNumberBelowTheKeptLinesOrAMissingProcessRefusesTheImageAndLeavesNoSale)
{
    // the ticket number on line 20, beyond the 18 lines the sale keeps
    QMap<int, TSabreLayoutEntry> far = SabreTestLayout();
    far[185] = {20, 62, 10};
    WriteBytes(tablesFolder() + QStringLiteral("/sabre.binarray"), LayoutBytes(far));
    TSabreBlank blank;
    // SabreImage places values by the test layout and not by the changed one, so the number is put
    // on its line by hand: 61 blanks, then the digits from column 62.
    blank.Lines = SabreImage(0).lines();
    blank.Lines[20] = QString(61, u' ') + QStringLiteral("2105551234");
    try {
        blank.Parse(TTicketNotFoundFunc(), session, QString(), code, chosen, false);
        // Reached when nothing was thrown; without it an image that loads would pass this step
        // unnoticed.
        ADD_FAILURE() << "the image loaded";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Неверно определен номер SABRE"));
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);

    // The good layout goes back first, so the next refusal comes from the missing process and not
    // from the number.
    WriteBytes(tablesFolder() + QStringLiteral("/sabre.binarray"), LayoutBytes(SabreTestLayout()));
    // This removes the service row that leads an ordinary sale to its process; the refund and the
    // joined blank keep theirs.
    exec(QStringLiteral("delete from scs_service where is_for_sabre = 1 and scs_type_operation_id = 9861"));
    EXPECT_EQ(parseError(SabreImage(0)), QStringLiteral("Бизнес процесс не найден"));
    EXPECT_EQ(value(QStringLiteral("select (select count(*) from scs_sale) + (select count(*) from scs_sale_detail) + "
                                   "(select count(*) from scs_tax) + (select count(*) from scs_pay) from rdb$database"))
                  .toInt(),
              0);
}

TEST_F(SabreSale, aFailedParseLeavesTheDecimalSeparatorAsItWas)
{
    // A comma differs from the point printed in the image, so a parse that switched separators and
    // did not switch back would be seen.
    fwSetDecimalSeparator(u',');
    SabreImage image(0);
    // The bad total makes the parse throw, so the separator has to survive the exception path and
    // not just a normal return.
    image.set(182, QStringLiteral("12X5"));
    EXPECT_FALSE(parseError(image).isEmpty());
    EXPECT_EQ(fwDecimalSeparator(), QChar(u','));
    // The separator is not part of the fixture and would carry over to later tests. The checks
    // above are EXPECTs, so this line runs even when one of them fails.
    fwSetDecimalSeparator(QChar());
}

TEST_F(SabreSale, aMissingOperationTypeIsOfferedAndAddedWithItsCode)
{
    // The services that name the operation type go first, then the type itself.
    exec(QStringLiteral("delete from scs_service where scs_type_operation_id = 9864"));
    exec(QStringLiteral("delete from scs_type_operation where id = 9864"));
    TSabreBlank blank;
    QStringList asked;
    // Stands in for the user: it notes the question with the number of the reference book, 6030,
    // and answers that the entry is to be added.
    blank.OnNotFound = [&asked](const QString &text, int book, TObjectID &) {
        asked << text + u'|' + QString::number(book);
        return TTicketBlank::AnswerAdd;
    };
    const TObjectID added = blank.FindOperationTypeId(session, 4);
    EXPECT_EQ(asked, QStringList {QStringLiteral("Тип операции 4 не найден|6030")});
    EXPECT_FALSE(added.isNull());
    // The new row has the code that was searched for, so a later search by code 4 can find it.
    EXPECT_EQ(value(QStringLiteral("select code from scs_type_operation where id = ") + IDToStr(added)).toInt(), 4);
    // Code 1 is in the database already and gives the id of the sale operation.
    EXPECT_EQ(blank.FindOperationTypeId(session, 1), id(OpSale));
}

TEST_F(SabreSale, theFileStepArchivesByNumberOrRenamesABadImageAndLeavesTheDatabaseAsItWas)
{
    QTemporaryDir feed;
    const QString good = feed.filePath(QStringLiteral("oadp.001"));
    WriteFeedFile(good, SabreImage(0).bytes());
    const TFeedFileOutcome loaded = LoadFeedFile(session, QStringLiteral("sabre"), feed.path(), good, SabreFeedReader(session, {}));
    EXPECT_TRUE(loaded.Loaded) << loaded.Error.toStdString();
    // The archived file is named by the ticket number and keeps its extension: oadp.001 becomes
    // 2105551234.001.
    EXPECT_EQ(loaded.MovedTo, feed.path() + QStringLiteral("/Archive/2105551234.001"));
    // Taken after the good image has loaded; both refused files below must leave the tables equal
    // to it.
    const QString before = saleTablesSnapshot();

    const QString bad = feed.filePath(QStringLiteral("oadp.002"));
    SabreImage refused(0);
    // Another ticket number, so the refusal comes from the total and not from a repeated ticket.
    refused.set(185, QStringLiteral("2105551235")).set(182, QStringLiteral("12X5"));
    WriteFeedFile(bad, refused.bytes());
    const TFeedFileOutcome failed = LoadFeedFile(session, QStringLiteral("sabre"), feed.path(), bad, SabreFeedReader(session, {}));
    EXPECT_FALSE(failed.Loaded);
    EXPECT_EQ(failed.Error, QStringLiteral("Итоговая сумма 12X5 не может быть загружена. Повторите загрузку."));
    // A refused file stays in the feed folder under the name bad, again with its own extension,
    // and the failure is found in the error log under the feed's name.
    EXPECT_EQ(failed.MovedTo, feed.path() + QStringLiteral("/bad.002"));
    EXPECT_EQ(saleTablesSnapshot(), before);
    EXPECT_TRUE(errorLogHas(QStringLiteral("sabre")));

    // the same image again: refused, nothing added
    const QString again = feed.filePath(QStringLiteral("oadp.003"));
    // Same contents under a new file name: the repeat is recognised by the ticket, not by the
    // file.
    WriteFeedFile(again, SabreImage(0).bytes());
    const TFeedFileOutcome repeated = LoadFeedFile(session, QStringLiteral("sabre"), feed.path(), again, SabreFeedReader(session, {}));
    EXPECT_FALSE(repeated.Loaded);
    EXPECT_EQ(repeated.Error, QStringLiteral("Билет 2105551234 уже загружен!"));
    EXPECT_EQ(saleTablesSnapshot(), before);
}

TEST(SabreFields, fieldsReadTheirTextsNumbersDatesAndTimesByTheLayout)
{
    // The layout is filled in directly, so neither tables nor a session are needed. Counting from
    // column 1, the first line has 250.00 at 1, 100A at 9, 05MAR24 at 14, 1040 at 22 and 12X5 at
    // 27.
    TSabreBlank blank;
    blank.Lines = QStringList {QStringLiteral("250.00  100A 05MAR24 1040 12X5"), QStringLiteral("12.50   2ab  15DEC   PM"),
                               QStringLiteral("0.00")};
    blank.Layout[1] = {0, 1, 6};
    blank.Layout[2] = {0, 9, 4};
    blank.Layout[3] = {0, 14, 7};
    blank.Layout[4] = {0, 22, 4};
    blank.Layout[5] = {0, 27, 4};
    blank.Layout[6] = {5, 1, 4};
    blank.Layout[7] = {0, 40, 10};
    EXPECT_EQ(blank.GetFieldAmount(1), 250.0);
    // 12X5 is not a number and gives 0 here without an error; it is the parse of a whole ticket
    // that refuses such a total.
    EXPECT_EQ(blank.GetFieldAmount(5), 0.0);
    // Row 1 moves one line down at the same columns and finds 12.50.
    EXPECT_EQ(blank.GetFieldFloatAt(1, 1), 12.5);
    EXPECT_EQ(blank.GetFieldFloatAt(1, 2), 0.0);
    // The total accepts a trailing A, so 100A gives 100, while the plain amount of the same field
    // on the next line gives 0.
    EXPECT_EQ(blank.GetFieldTotal(2), 100.0);
    EXPECT_EQ(blank.GetFieldAmount(2), 0.0);
    EXPECT_EQ(blank.GetFieldInt(4), 1040);
    // The two texts are joined before they are read as a number: 1040 and 1040 make 10401040, not
    // 2080.
    EXPECT_EQ(blank.GetFieldConcat(4, 4), 10401040.0);
    EXPECT_EQ(blank.GetFieldDate(3).toDate(), QDate(2024, 3, 5));
    // today (read on both sides of the call, for a run over midnight) at the time
    const auto today = [](const TDateTime &read, const QDate &before) {
        const QDate date = read.toDateTime().date();
        return date == before || date == QDate::currentDate();
    };
    const QDate before = QDate::currentDate();
    // Row 1 of the same columns holds PM, which is no time.
    const TDateTime time = blank.GetFieldTimeAt(4, 0), none = blank.GetFieldTimeAt(4, 1);
    EXPECT_TRUE(today(time, before));
    EXPECT_EQ(time.toDateTime().time(), QTime(10, 40));
    // an unreadable time is today without one
    EXPECT_TRUE(today(none, before));
    EXPECT_EQ(none.toDateTime().time(), QTime(0, 0));
    // a field past the end of its line gives what stands there; a line the image lacks gives empty
    EXPECT_EQ(blank.GetField(7), QString());
    EXPECT_EQ(blank.GetField(6), QString());
    EXPECT_EQ(blank.GetFieldInt(6), 0);
    // Row 3 asks for a fourth line where the image has three, and this call throws, while GetField
    // above gives an empty text for field 6, whose line is missing too.
    EXPECT_THROW(blank.GetFieldAt(1, 3), EFWError);
    // the ticket number names the image unless the layout has a field of its own for it
    blank.Layout[185] = {0, 14, 7};
    EXPECT_EQ(blank.GetNumOld(), QStringLiteral("05MAR24"));
    // Once field 191 has a place it wins over field 185, which still reads 05MAR24.
    blank.Layout[191] = {1, 1, 5};
    EXPECT_EQ(blank.GetNumOld(), QStringLiteral("12.50"));
    // Lines are joined by CR LF with none after the last, unlike the bytes of SabreImage, which
    // end with one.
    EXPECT_EQ(blank.FileSabre(), QStringLiteral("250.00  100A 05MAR24 1040 12X5\r\n12.50   2ab  15DEC   PM\r\n0.00"));
}

TEST(SabrePoints, aPointSplitsAtItsLastBlankBeforeATerminal)
{
    const struct
    {
        // A terminal is split off when what follows the last blank looks like one: D and T5 do,
        // YORK does not, so NEW YORK stays whole. ROME with a blank at its end has nothing after
        // it and keeps that blank. MOSCOW SVO D shows that the last blank counts, not the first.
        const char *text, *name, *terminal;
    } cases[] = {
        {"MOSCOW SVO D", "MOSCOW SVO", "D"},
        {"LONDON T5", "LONDON", "T5"},
        {"NEW YORK", "NEW YORK", ""},
        {"ROME ", "ROME ", ""},
        {"MINSK", "MINSK", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Both start with a text no case expects, so a result that is left unset, above all an
        // empty terminal, does not pass by chance.
        QString name = QStringLiteral("x"), terminal = QStringLiteral("y");
        SplitPointName(QString::fromLatin1(c.text), name, terminal);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        EXPECT_EQ(terminal, QString::fromLatin1(c.terminal));
    }
    // Blanks go from the inside of the text as well as from its ends.
    EXPECT_EQ(RemoveBlanks(QStringLiteral(" 21 055 51234 ")), QStringLiteral("2105551234"));
}

} // namespace sabre_ticket_test
