// The sales of AIR files on Firebird: two passengers from one template, fares, taxes, payments and
// coupons, the conjunction sale, refunds, miscellaneous documents, exchanges, and the file step's
// refusals and repeated files.
#include <sales/importers/tests/importers_fixture.h>

#include <sales/importers/amadeus/scs_air_ticket.h>
#include <sales/importers/scs_ticket_functions.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>

#include <testing/zelmar_test.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zelmar::testing;

namespace air_sale_test {

// Loads AIR fixture files into the test database and checks the stored sales by query. These rows
// complete the base fixture with the blank types, number ranges, services and payment and tax
// types that the files refer to. Most tests call load, find a sale through idOf and compare its
// coupons, taxes or payments as one joined text; others write an altered copy of a file first, or
// go through LoadFeedFile to see what a refusal leaves behind. LoadToSale commits nothing, so the
// checks depend on the session that did the load.
const char *const AirRows[] = {
    "UPDATE flow_process_in SET is_loged = 1",
    "UPDATE bso_type SET count_coupon = 4",
    "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia, count_coupon) VALUES (9855, 'MCO/555', 5, 'MCO', 'Аэрофлот MCO', 3, '555', 4)",
    "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) VALUES (10, 9851, '2105', 10, 0, 1, 0, 1)",
    "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) VALUES (11, 9855, '810', 10, 0, 1, 0, 0)",
    "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) VALUES (12, 9855, '811', 10, 0, 1, 0, 1)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_amadeus, is_eticket) VALUES (20, 9872, 9861, 1, 1, 1)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_amadeus, is_eticket) VALUES (21, 9872, 9862, 1, 1, 1)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_amadeus, is_eticket) VALUES (22, 9872, 9864, 1, 1, 1)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_amadeus, is_eticket) VALUES (23, 9872, 9861, 3, 1, 0)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_amadeus, is_eticket) VALUES (24, 9872, 9861, 3, 1, 1)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9887, 'EX', 'EX', 4, 'Обмен')",
    "INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9976, 'CASH', 9883)",
    "INSERT INTO scs_type_tax (ID, kod, short_name, code, name) VALUES (9807, 'DU', 'DU', 13, 'Штраф')",
};

// Adds the AIR reference rows to the shared importer fixture and offers the queries the tests
// compare with. The query helpers fold several rows or columns into one string, so one comparison
// covers values, count and order.
class AirSale : public ImportersTest
{
protected:
    void SetUp() override
    {
        // The base rows have to exist first: the rows below refer to ids such as 9851, 9861 and
        // 9872 that are not inserted here.
        ImportersTest::SetUp();
        // The order of the array matters, as blank type 9855 is inserted before the number ranges
        // 810 and 811 that point to it.
        for (const char *sql : AirRows)
            exec(QString::fromUtf8(sql));
    }
    static QString file(const char *name)
    {
        return sourceDir() + QStringLiteral("/sales/importers/amadeus/tests/files/") + QLatin1String(name);
    }
    // Loads the file on the session (nothing committed); the last sale's id.
    TObjectID load(const char *name)
    {
        // With an empty text the file is read from its path. The null report id and check line id
        // leave the sale outside a report and a fiscal check. Exceptions pass through to the test.
        TAirBlank blank;
        TObjectID last;
        EXPECT_TRUE(blank.LoadToSale(nullptr, session, TObjectID(), QString(), false, last, TObjectID(), file(name)));
        return last;
    }
    QString loadError(const char *name)
    {
        try {
            load(name);
        } catch (const EFWError &e) {
            return e.message();
        }
        return QString();
    }
    // Looks a sale up by ticket number and operation, since an issue and its refund share the
    // number: 9861 is the issue, 9862 the refund and 9864 the conjunction sale. A null in one of
    // the columns joined with || makes the whole text null, so nullable columns need coalesce.
    QString saleOf(const QString &sabreNum, const QString &columns, int operation = 9861)
    {
        return value(QStringLiteral("select ") + columns + QStringLiteral(" from scs_sale where sabre_num = '") + sabreNum
                     + QStringLiteral("' and type_operation_id = ") + QString::number(operation))
            .toString();
    }
    // The id comes back as text to be put straight into the next query. It is empty when no such
    // sale exists, so a test should assert on it before building SQL from it.
    QString idOf(const QString &sabreNum, int operation = 9861) { return saleOf(sabreNum, QStringLiteral("scs_sale_id"), operation); }
    QString coupons(const QString &saleId, const QString &columns = QStringLiteral("cast(num_coup as integer) || ':' || type_coup"))
    {
        // The inner select puts the coupons in number order, then by id, before list joins them
        // with blanks. With the default columns a flight coupon and a void one read "1:1 2:0".
        return value(QStringLiteral("select list(c, ' ') from (select ") + columns
                     + QStringLiteral(" as c from scs_sale_detail where scs_sale_id = ") + saleId + QStringLiteral(" order by num_coup, id)"))
            .toString();
    }
    // Serves both scs_tax and scs_tax_detail, which share the columns used here.
    QString taxes(const char *table, const QString &saleId)
    {
        // A tax reads as its short name, sum and a PD mark, for example "YR=10.00PD". Sorting by
        // name makes the text independent of the order of saving. The join leaves out a tax whose
        // type is not in scs_type_tax.
        return value(QStringLiteral("select list(c, ' ') from (select trim(trim(t.short_name) || '=' || cast(x.psum as numeric(12,2)) || "
                                    "case when x.pd = 1 then 'PD' else '' end) as c from ")
                     + QLatin1String(table) + QStringLiteral(" x join scs_type_tax t on t.id = x.type_tax_id where x.scs_sale_id = ")
                     + saleId + QStringLiteral(" order by t.short_name)"))
            .toString();
    }
    QString pays(const QString &saleId)
    {
        // Ordered by row id and not by name, so the expected text also shows which payment was
        // saved first.
        return value(QStringLiteral("select list(c, ' ') from (select trim(p.short_name) || '=' || cast(x.psum as numeric(12,2)) as c "
                                    "from scs_pay x join scs_type_pay p on p.scs_type_pay_id = x.scs_type_pay_id where "
                                    "x.scs_sale_id = ")
                     + saleId + QStringLiteral(" order by x.scs_pay_id)"))
            .toString();
    }
    // A copy of the fixture with one text replaced, in the folder.
    static QString modified(const QTemporaryDir &dir, const char *name, const QByteArray &from, const QByteArray &to)
    {
        QFile in(file(name));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray text = in.readAll();
        // Without this check a changed fixture would leave the copy unaltered and the test would
        // examine the wrong case.
        EXPECT_TRUE(text.contains(from));
        // Replaces each occurrence, so the searched text must be long enough to hit only the
        // intended place.
        text.replace(from, to);
        const QString path = dir.path() + QStringLiteral("/") + QLatin1String(name);
        // The file object closes on return, which writes its buffer out before the caller loads
        // the path.
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return path;
    }
    QString logOf(const QString &saleId)
    {
        // Joins the change log rows of a sale as type and text with "|" between them. No order is
        // asked for, so the tests look for parts of the result with contains.
        return value(QStringLiteral("select list(change_type || ':' || info, '|') from flow_doc_log where doc_id = ") + saleId).toString();
    }
};

TEST_F(AirSale, twoPassengersAreTheTemplateRowAndItsCopyEachWithTheFilesTaxesAndOnePayment)
{
    const TObjectID last = load("issue_two.air");
    const QString first = idOf(QStringLiteral("2105551234")), second = idOf(QStringLiteral("2105551235"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // The id handed back belongs to the sale saved last, here the second passenger's.
    EXPECT_EQ(IDToStr(last), second);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 2);
    // fare EUR 100.00, equivalent USD 110.00 at 1.1, total USD 140.00; no suffix: (0 * 10^10 + 2105551234) mod 7 = 3
    const QString common = QStringLiteral("num_bron || '|' || kod_oper || '|' || cast(dat as date) || '|' || cur_fare_decl_id || '|' || "
                                          "cast(psum_fare_decl as numeric(12,2)) || '|' || cur_fare_id || '|' || "
                                          "cast(psum_fare as numeric(12,2)) || '|' || cast(psum_total as numeric(12,2)) || '|' || "
                                          "cast(kurs_fare as numeric(12,4)) || '|' || e_ticket || '|' || or_dest || '|' || isi || '|' || "
                                          "bso_type_id || '|' || flow_process_in_id || '|' || validator_id || '|' || rem");
    EXPECT_EQ(saleOf(QStringLiteral("2105551234"), common),
              QStringLiteral("ABC123|0001AASU|2026-03-10|9882|100.00|9881|110.00|140.00|1.1000|1|MSQLED|SITI|9851|9872|9892|NONREF"));
    // The second sale is compared with the first, not with a literal: the fields taken from the
    // template must be the same for both passengers.
    EXPECT_EQ(saleOf(QStringLiteral("2105551235"), common), saleOf(QStringLiteral("2105551234"), common));
    // 2105551235 mod 7 = 4; "FM*M*1" a percentage (1% of 110.00 = 1.10), "FM*A*150" an amount; other charges 15.00 and -25.00
    const QString own = QStringLiteral("fio_pass || '|' || sabre_ch || '|' || cast(num as bigint) || '|' || cast(com as numeric(6,2)) || '|' || "
                                       "cast(psum_com as numeric(12,2)) || '|' || cast(psum_other_charges as numeric(12,2)) || '|' || "
                                       "type_opl_txt || '|' || ticket_status");
    // A percentage fills both columns, 1.00 and the 1.10 worked out from the fare; an amount
    // leaves the percentage at 0.00 and is stored as it stands, as the second sale shows.
    EXPECT_EQ(saleOf(QStringLiteral("2105551234"), own), QStringLiteral("IVANOV/IVAN MR|3|2105551234|1.00|1.10|15.00|CA|0"));
    EXPECT_EQ(saleOf(QStringLiteral("2105551235"), own), QStringLiteral("IVANOVA/MARIA MRS|4|2105551235|0.00|150.00|-25.00|CA|0"));
    // The taxes stand once in the file but belong to each ticket, so both sales must carry the
    // full set in both tables.
    for (const QString &s : {first, second}) {
        EXPECT_EQ(taxes("scs_tax", s), QStringLiteral("YQ=20.00 YR=10.00"));
        EXPECT_EQ(taxes("scs_tax_detail", s), QStringLiteral("YQ=20.00 YR=10.00"));
    }
    // the payment is the total and the other charges: 140 + 15 and 140 - 25
    EXPECT_EQ(pays(first), QStringLiteral("CA=155.00"));
    EXPECT_EQ(pays(second), QStringLiteral("CA=115.00"));
    EXPECT_TRUE(logOf(first).contains(QStringLiteral("8:Amadeus(AIR). Исходный файл ") + file("issue_two.air"))) << logOf(first).toStdString();
    EXPECT_TRUE(balloons.contains(QStringLiteral("Зелмар|Билет №555 2105551235 успешно загружен")));
    // One such row is expected for each of the two sales.
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_advanced where gds_type = 1")).toInt(), 2);
}

TEST_F(AirSale, segmentsBecomeCouponsAndAVoidSegmentUsesNoFareBasisOrValidity)
{
    load("issue_two.air");
    const QString first = idOf(QStringLiteral("2105551234"));
    // Three segments with a void one in the middle give types 1, 0, 1, and the fourth coupon of
    // the blank is filled up as void.
    EXPECT_EQ(coupons(first), QStringLiteral("1:1 2:0 3:1 4:0"));
    // The coupon reads as carrier, flight and fare basis, then validity, departure, status and
    // allowance. Coupon 3 takes the second fare basis, BOW, and the second, empty validity,
    // because the void coupon 2 uses up neither. "0164" is stored as 164 and "HK01" as HK. The
    // coalesce calls keep the void coupons from turning null.
    EXPECT_EQ(coupons(first, QStringLiteral("cast(num_coup as integer) || ':' || coalesce(carrier, '') || coalesce(cast(num_flight as integer), '') || "
                                            "coalesce(farebasis_code, '') || ':' || coalesce(cast(not_valid_before as date), '') || ':' || "
                                            "coalesce(cast(time_orig as timestamp), '') || ':' || coalesce(status, '') || ':' || coalesce(allow, '')")),
              QStringLiteral("1:SU164YRT:2026-03-15:2026-03-15 10:40:00.0000:HK:1PC 2:0:::: 3:SU12BOW::2026-03-20 09:05:00.0000:HK:1PC 4:0::::"));
    EXPECT_EQ(value(QStringLiteral("select coupon_info from scs_sale_detail where num_coup = 1 and scs_sale_id = ") + first).toString(),
              QStringLiteral("1A/ABC123"));
}

TEST_F(AirSale, theAgentsFareKindTakesTheSecondFare)
{
    load("agent_fare.air");
    // The three sums are read together because they must come from the same fare line; a total
    // left over from the first fare would show here.
    EXPECT_EQ(saleOf(QStringLiteral("2105551240"), QStringLiteral("cast(psum_fare_decl as numeric(12,2)) || '|' || cast(psum_fare as numeric(12,2)) "
                                                                  "|| '|' || cast(psum_total as numeric(12,2))")),
              QStringLiteral("90.00|99.00|129.00"));
}

TEST_F(AirSale, sixSegmentsOnFourCouponBlanksMakeAConjunctionSale)
{
    load("six_segments.air");
    const QString main = idOf(QStringLiteral("2105551234"));
    // The conjunction sale has the next ticket number, 2105551234 + 1, and its own operation, so
    // the default operation would not find it.
    const QString conj = idOf(QStringLiteral("2105551235"), 9864);
    ASSERT_FALSE(conj.isEmpty());
    EXPECT_EQ(coupons(main), QStringLiteral("1:1 2:1 3:1 4:1"));
    // Numbering starts again at 1 on the second blank: segments 5 and 6 become coupons 1 and 2 and
    // keep their own fare bases Y5 and Y6. The two places left are void.
    EXPECT_EQ(coupons(conj, QStringLiteral("cast(num_coup as integer) || ':' || type_coup || ':' || coalesce(farebasis_code, '')")),
              QStringLiteral("1:1:Y5 2:1:Y6 3:0: 4:0:"));
    // the suffix 35 is no check digit: the computed one is kept
    EXPECT_EQ(saleOf(QStringLiteral("2105551234"), QStringLiteral("conj_ticket || '|' || is_conj || '|' || sabre_ch")),
              QStringLiteral("2105551234/35|1|3"));
    // Both sales carry the same conjunction text, but only the main one has the is_conj mark; the
    // other points back to it through main_id.
    EXPECT_EQ(saleOf(QStringLiteral("2105551235"), QStringLiteral("conj_ticket || '|' || is_conj || '|' || main_id"), 9864),
              QStringLiteral("2105551234/35|0|") + main);
    EXPECT_TRUE(balloons.contains(QStringLiteral("Зелмар|Билет №555 2105551234/35 успешно загружен")));
}

TEST_F(AirSale, aRefundTakesTheUsedFareThePenaltyAndTheIssuingSalesCoupons)
{
    // without the issuing sale: the warning, no coupons
    load("refund.air");
    const QString alone = idOf(QStringLiteral("2105551234"), 9862);
    ASSERT_FALSE(alone.isEmpty());
    // A missing issue is a warning and not a refusal: the refund is still saved, only without
    // coupons.
    EXPECT_TRUE(shown.contains(QStringLiteral("Продажа билета не найдена в базе. Оформите возврат вручную")));
    EXPECT_EQ(coupons(alone), QString());
    // The used fare 4000.00 fills both fare columns, and the total is the refund after the
    // penalty, 3950.00.
    EXPECT_EQ(saleOf(QStringLiteral("2105551234"), QStringLiteral("cast(psum_fare_decl as numeric(12,2)) || '|' || cast(psum_fare as numeric(12,2)) "
                                                                  "|| '|' || cast(psum_total as numeric(12,2)) || '|' || cur_fare_id"),
                     9862),
              QStringLiteral("4000.00|4000.00|3950.00|9881"));
    // The penalty is kept as a tax of type DU with a minus sign, next to the taxes of the file.
    // That type comes from the last of the added rows.
    EXPECT_EQ(taxes("scs_tax", alone), QStringLiteral("DU=-50.00 YQ=20.00 YR=10.00PD"));
    EXPECT_TRUE(taxes("scs_tax_detail", alone).contains(QStringLiteral("DU=-50.00"))) << taxes("scs_tax_detail", alone).toStdString();
    EXPECT_EQ(pays(alone), QStringLiteral("CA=3950.00"));

    // with the issuing sale stored: its flight coupons refunded, its void ones none
    exec(QStringLiteral("delete from scs_tax_detail"));
    exec(QStringLiteral("delete from scs_tax"));
    exec(QStringLiteral("delete from scs_pay"));
    exec(QStringLiteral("delete from scs_sale_advanced"));
    exec(QStringLiteral("delete from scs_sale"));
    // The issue must be stored before the refund is read, since the refund's coupons are copied
    // from it.
    load("issue_two.air");
    // Emptied so that the check below speaks of the second refund alone.
    shown.clear();
    load("refund.air");
    EXPECT_TRUE(shown.isEmpty());
    // The issue's coupon types 1 0 1 0 turn into 4 5 4 5: a flight coupon becomes 4 and a void one
    // 5. The fare bases come over with them.
    EXPECT_EQ(coupons(idOf(QStringLiteral("2105551234"), 9862),
                      QStringLiteral("cast(num_coup as integer) || ':' || type_coup || ':' || coalesce(farebasis_code, '')")),
              QStringLiteral("1:4:YRT 2:5: 3:4:BOW 4:5:"));
}

TEST_F(AirSale, aMiscellaneousDocumentHasOnePaymentCouponAndAnMcoBlankIsFolded)
{
    load("mco.air");
    const QString doc = idOf(QStringLiteral("8105551234"));
    ASSERT_FALSE(doc.isEmpty());
    // Coupon 1 has type 3 and takes the recipient, the remarks and the issue date from the MCO
    // line; the other places of the four-coupon blank are void.
    EXPECT_EQ(coupons(doc, QStringLiteral("cast(num_coup as integer) || ':' || type_coup || ':' || coalesce(recipient, '') || ':' || "
                                          "coalesce(coupon_info, '') || ':' || coalesce(cast(date_orig as date), '')")),
              QStringLiteral("1:3:AEROFLOT MOSCOW:CHANGE FEE:2026-03-10 2:0::: 3:0::: 4:0:::"));
    // The number starts with 810, whose range is marked as not electronic, hence e_ticket 0.
    EXPECT_EQ(saleOf(QStringLiteral("8105551234"), QStringLiteral("cast(psum_fare as numeric(12,2)) || '|' || cast(psum_total as numeric(12,2)) "
                                                                  "|| '|' || e_ticket || '|' || bso_type_id")),
              QStringLiteral("50.00|55.00|0|9855"));

    load("mco_form.air");
    const QString folded = idOf(QStringLiteral("8115551234"));
    // This number falls in the 811 range of the same blank type. Here all four coupons are of type
    // 3, unlike the single payment coupon of the document above.
    EXPECT_EQ(coupons(folded), QStringLiteral("1:3 2:3 3:3 4:3"));
    EXPECT_EQ(saleOf(QStringLiteral("8115551234"), QStringLiteral("rem2")), QStringLiteral("FARE:USD100.00"));
}

TEST_F(AirSale, anExchangeSplitsItsTextAddsAnExchangePaymentAndLeavesTheFareTheTotalLessTaxes)
{
    load("exchange.air");
    // The fare follows from the total less the taxes: 250.00 - 50.00 = 200.00. The exchange text
    // is split into the original ticket with its place and date, and a separate number.
    EXPECT_EQ(saleOf(QStringLiteral("2105551242"), QStringLiteral("original_issue || '|' || ex_issue || '|' || cast(psum_fare as numeric(12,2)) "
                                                                  "|| '|' || cast(psum_tax as numeric(12,2)) || '|' || type_opl_txt")),
              QStringLiteral("555-2105551234/MSQ05MAR24|12345678|200.00|50.00|CA,EX"));
    // The cash payment carries the whole total and the exchange payment is added after it with
    // 0.00, so the payments still sum to 250.00.
    EXPECT_EQ(pays(idOf(QStringLiteral("2105551242"))), QStringLiteral("CA=250.00 EX=0.00"));
}

TEST_F(AirSale, anUnreadableFareCalculationDoesNotStopTheLoad)
{
    QTemporaryDir dir;
    // The letter inside the amounts makes them unreadable as numbers, while the rest of the file
    // stays loadable.
    const QString path = modified(dir, "version205.air", "Q-MSQ SU MOW100.00NUC100.00END", "Q-MSQ SU MOW1X0.00NUC1X0.00END ROEX");
    TAirBlank blank;
    TObjectID last;
    ASSERT_TRUE(blank.LoadToSale(nullptr, session, TObjectID(), QString(), false, last, TObjectID(), path));
    const QString log = logOf(IDToStr(last));
    EXPECT_EQ(saleOf(QStringLiteral("2105551241"), QStringLiteral("kod_oper")), QStringLiteral("AASU"));
    // The text is stored as it came, without its "Q-" prefix, even though its amounts cannot be
    // read.
    EXPECT_EQ(saleOf(QStringLiteral("2105551241"), QStringLiteral("proreyt_info")), QStringLiteral("MSQ SU MOW1X0.00NUC1X0.00END ROEX"));
    EXPECT_TRUE(log.contains(QStringLiteral("8:Amadeus(AIR). Исходный файл ") + path));
}

TEST_F(AirSale, aFailedFareCalculationOnlyWritesItsChangeLogRow)
{
    // the database refuses the fare-calculation rows of this agent's sales
    auto ddl = [this](const QString &sql) {
        std::unique_ptr<TSDQuery> q(second->NewQuery());
        second->ExecSQL(q.get(), sql, nullptr, nullptr);
        second->Commit();
    };
    // The constraint refuses only rows that hold fare calculations and belong to a sale of agent
    // FCFAIL00, so the other rows of the same load are still accepted.
    ddl(QStringLiteral("ALTER TABLE scs_sale_advanced ADD CONSTRAINT air_test_refused CHECK (NOT (file_xml CONTAINING "
                       "'farecalculations' AND EXISTS (SELECT 1 FROM scs_sale s WHERE s.scs_sale_id = "
                       "scs_sale_advanced.scs_sale_id AND s.kod_oper = 'FCFAIL00')))"));
    QTemporaryDir dir;
    QString log;
    // Everything is caught here so that the rollback and the removal of the constraint below are
    // reached even when the load fails.
    try {
        TAirBlank blank;
        TObjectID last;
        // The new text repeats the old one and adds eight characters, so the agent sign is put in
        // after the dash and what followed moves to the right.
        EXPECT_TRUE(blank.LoadToSale(nullptr, session, TObjectID(), QString(), false, last, TObjectID(),
                                     modified(dir, "exchange.air", "C-7906/ 0001AASU-", "C-7906/ 0001AASU-FCFAIL00")));
        // Read before the rollback, which takes the uncommitted log rows away.
        log = logOf(IDToStr(last));
    } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
    }
    // Ends the session's transaction first, because its uncommitted work on the table could hold
    // up the change that follows.
    session->Rollback();
    ddl(QStringLiteral("ALTER TABLE scs_sale_advanced DROP CONSTRAINT air_test_refused"));
    const QString path = dir.path() + QStringLiteral("/exchange.air");
    // Both rows are expected: the one for the failed calculation and, below, the usual one for the
    // source file. The sale itself is kept.
    EXPECT_TRUE(log.contains(QStringLiteral("8:Amadeus(AIR) - Ошибка разбора farecalculation. Исходный файл ") + path))
        << log.toUtf8().constData();
    EXPECT_TRUE(log.contains(QStringLiteral("8:Amadeus(AIR). Исходный файл ") + path));
}

TEST_F(AirSale, refusedAndRepeatedFilesLeaveTheDatabaseAsItWas)
{
    QTemporaryDir feed;
    // A fresh copy is put in for each load, because the file step moves a file away once it has
    // dealt with it.
    auto put = [&](const char *name) { return copyToFeed(file(name), feed.path()); };
    const TFeedReader reader = AirFeedReader(session, nullptr);
    const TFeedFileOutcome once = LoadFeedFile(session, QStringLiteral("amadeus"), feed.path(), put("issue_two.air"), reader);
    ASSERT_TRUE(once.Loaded) << once.Error.toUtf8().constData();
    // The state after the good load; both refused loads below must leave exactly this.
    const QString before = saleTablesSnapshot();
    const TFeedFileOutcome twice = LoadFeedFile(session, QStringLiteral("amadeus"), feed.path(), put("issue_two.air"), reader);
    EXPECT_FALSE(twice.Loaded);
    // The repeat stops at the first passenger, whose ticket number is already stored, and the file
    // ends up renamed to ".bad".
    EXPECT_EQ(twice.Error, QStringLiteral("Билет 555 2105551234 Продажа уже загружен!"));
    EXPECT_TRUE(twice.MovedTo.endsWith(QStringLiteral(".bad"))) << twice.MovedTo.toStdString();
    EXPECT_EQ(saleTablesSnapshot(), before);

    // the second passenger's refusal takes the first passenger's sale with it
    const TFeedFileOutcome refused = LoadFeedFile(session, QStringLiteral("amadeus"), feed.path(), put("second_refused.air"), reader);
    EXPECT_FALSE(refused.Loaded);
    // The number has no matching blank type, so the second passenger is refused after the first
    // was dealt with. The equal snapshot then shows that the file is undone as a whole.
    EXPECT_EQ(refused.Error, QStringLiteral("Не найден тип БСО для АК 220 № 9999999999"));
    EXPECT_EQ(saleTablesSnapshot(), before);
    EXPECT_TRUE(errorLogHas(QStringLiteral("amadeus")));
}

TEST_F(AirSale, theWebExchangeSkipsAnAlreadyLoadedPassengerSilently)
{
    load("issue_two.air");
    QFile f(file("issue_two.air"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TAirBlank blank;
    TObjectID last;
    // The content is given as text, so "web" is a label and not a path to open. The load reports
    // success although both passengers are already stored, where the file step refuses the same
    // content.
    EXPECT_TRUE(blank.LoadToSale(nullptr, session, TObjectID(), QString::fromLatin1(f.readAll()), false, last, TObjectID(),
                                 QStringLiteral("web")));
    // Still the two sales of the first load: neither passenger was doubled.
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 2);
}

TEST_F(AirSale, noWholeCardNumberIsStored)
{
    QTemporaryDir dir;
    TAirBlank blank;
    TObjectID last;
    // The cash record is replaced by a card record with number, expiry and approval code; the rest
    // of the exchange is unchanged.
    ASSERT_TRUE(blank.LoadToSale(nullptr, session, TObjectID(), QString(), false, last, TObjectID(),
                                 modified(dir, "exchange.air", "FPCASH", "FPCCVI4111111111111111/0628/A123456")));
    // The card payment takes the place of the cash one with the same total, so the record was read
    // and not skipped.
    EXPECT_EQ(pays(IDToStr(last)), QStringLiteral("CC=250.00 EX=0.00"));
    EXPECT_FALSE(saleTablesSnapshot().contains(QStringLiteral("4111111111111111")));
}

TEST_F(AirSale, aPassengerWithoutHisPaymentRecordIsRefused)
{
    QTemporaryDir dir;
    // The second passenger gets a number from a known range and loses the FP line, so the missing
    // payment is the only reason left to refuse. The line ends belong to the searched text.
    const QString path = modified(dir, "second_refused.air", "T-K220-9999999999\r\nFM*M*0\r\nFPCASH\r\n", "T-K555-2105551244\r\nFM*M*0\r\n");
    TAirBlank blank;
    TObjectID last;
    try {
        blank.LoadToSale(nullptr, session, TObjectID(), QString(), false, last, TObjectID(), path);
        ADD_FAILURE() << "loaded";
    } catch (const EFWError &e) {
        // The message counts passengers from 1, unlike the passenger index kept in the records.
        EXPECT_EQ(e.message(), QStringLiteral("Отсутствует сегмент FP для пассажира № 2"));
    }
}

} // namespace air_sale_test
