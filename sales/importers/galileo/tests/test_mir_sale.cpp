// The sales of MIR files on Firebird: fare, taxes and breakdown, payment, coupons with a surface
// break, booking references, passengers whose number comes in a remark, conjunction sales,
// exchanges, and the file step's refusals and repeated files.
#include <sales/importers/tests/importers_fixture.h>

#include <sales/importers/galileo/scs_mir_ticket.h>
#include <sales/importers/scs_ticket_functions.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>

#include <testing/zelmar_test.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

using namespace zelmar::testing;

namespace mir_sale_test {

// Loads sample MIR files into a test database and checks the sales they leave there. The fixture
// adds the reference rows these files need on top of the common importer set, then each test loads
// a file and reads sales, coupons, taxes and payments back with SQL. The query helpers fold rows
// into one short text, so a whole list is compared in a single line. Most tests call LoadMirFile
// directly; the last goes through LoadFeedFile to see what a refusal does to the file and to the
// tables.
const char *const MirRows[] = {
    "INSERT INTO flow_process_in (id, kod, name, is_loged) VALUES (9876, 'GALILEO', 'Продажа Galileo', 1)",
    "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) VALUES (10, 9851, '2105', 10, 0, 1, 0, 1)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_galileo, is_eticket) VALUES (30, 9876, 9861, 1, 1, 1)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_galileo, is_eticket) VALUES (31, 9876, 9864, 1, 1, 1)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9887, 'EX', 'EX', 4, 'Обмен')",
    "INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9976, 'S', 9883)",
};

class MirSale : public ImportersTest
{
protected:
    // The base SetUp runs first because exec needs its database, and because the rows name ids,
    // such as 9851 and 9861, that this list does not insert.
    void SetUp() override
    {
        ImportersTest::SetUp();
        for (const char *sql : MirRows)
            exec(QString::fromUtf8(sql));
    }
    static QString file(const char *name)
    {
        return sourceDir() + QStringLiteral("/sales/importers/galileo/tests/files/") + QLatin1String(name);
    }
    // Gives the id that LoadMirFile reports. A failed load is recorded by EXPECT_TRUE but does not
    // stop the test, so callers check that the sale exists before they build queries from its id.
    TObjectID load(const char *name)
    {
        TMirBlank blank;
        TObjectID last;
        EXPECT_TRUE(blank.LoadMirFile(session, last, file(name)));
        return last;
    }
    // Finds a sale by number and operation together, since a conjunction sale is stored under 9864
    // and not 9861. Columns joined with || give null as a whole when one of them is null, so
    // nullable columns need coalesce.
    QString saleOf(const QString &sabreNum, const QString &columns, int operation = 9861)
    {
        return value(QStringLiteral("select ") + columns + QStringLiteral(" from scs_sale where sabre_num = '") + sabreNum
                     + QStringLiteral("' and type_operation_id = ") + QString::number(operation))
            .toString();
    }
    QString idOf(const QString &sabreNum, int operation = 9861) { return saleOf(sabreNum, QStringLiteral("scs_sale_id"), operation); }
    // Folds the rows of the select into one text with blanks between them. The select must name
    // its column c and carry its own order by.
    QString listOf(const QString &select)
    {
        return value(QStringLiteral("select list(c, ' ') from (") + select + QStringLiteral(")")).toString();
    }
    // By default each coupon reads as number:type, so 1:1 2:0 is a flight coupon followed by a
    // void one.
    QString coupons(const QString &saleId, const QString &columns = QStringLiteral("cast(num_coup as integer) || ':' || type_coup"))
    {
        return listOf(QStringLiteral("select ") + columns + QStringLiteral(" as c from scs_sale_detail where scs_sale_id = ") + saleId
                      + QStringLiteral(" order by num_coup, id"));
    }
    // Serves both scs_tax and scs_tax_detail, which share the columns used here. A tax with pd = 1
    // gets PD after its sum, as in YQ=15.00PD; the list is sorted by that text.
    QString taxes(const char *table, const QString &saleId)
    {
        return listOf(QStringLiteral("select trim(trim(t.short_name) || '=' || cast(x.psum as numeric(12,2)) || case when x.pd = 1 then "
                                     "'PD' else '' end) as c from ")
                      + QLatin1String(table) + QStringLiteral(" x join scs_type_tax t on t.id = x.type_tax_id where x.scs_sale_id = ")
                      + saleId + QStringLiteral(" order by 1"));
    }
    // Payments come in the order of their ids. The inner join drops a payment without a known
    // type, so such a payment would show as missing from the list.
    QString pays(const QString &saleId)
    {
        return listOf(QStringLiteral("select trim(p.short_name) || '=' || cast(x.psum as numeric(12,2)) as c from scs_pay x join "
                                     "scs_type_pay p on p.scs_type_pay_id = x.scs_type_pay_id where x.scs_sale_id = ")
                      + saleId + QStringLiteral(" order by x.scs_pay_id"));
    }
};

TEST_F(MirSale, oneTicketTakesItsFareTaxesPaymentCouponsAndBookingReference)
{
    const TObjectID last = load("one.mir");
    const QString sale = idOf(QStringLiteral("2105551250"));
    ASSERT_FALSE(sale.isEmpty());
    EXPECT_EQ(IDToStr(last), sale);
    // fare EUR 100.00, equivalent USD 110.00, total USD 140.00; the A11 amount with one passenger; the
    // check digit 2105551250 mod 7 = 5; "1A" wins over the carrier's locator
    EXPECT_EQ(saleOf(QStringLiteral("2105551250"),
                     QStringLiteral("fio_pass || '|' || cast(dat as date) || '|' || cur_fare_decl_id || '|' || cast(psum_fare_decl as "
                                    "numeric(12,2)) || '|' || cur_fare_id || '|' || cast(psum_fare as numeric(12,2)) || '|' || "
                                    "cast(psum_total as numeric(12,2)) || '|' || e_ticket || '|' || sabre_ch || '|' || num_bron || '|' || "
                                    "rem || '|' || bso_type_id || '|' || flow_process_in_id || '|' || validator_id")),
              QStringLiteral("IVANOV/IVAN MR|2026-03-10|9882|100.00|9881|110.00|140.00|1|5|1AXYZW|NONREF|9851|9876|9892"));
    EXPECT_EQ(taxes("scs_tax", sale), QStringLiteral("XT=10.00 YQ=20.00 YR=10.00"));
    // The detail table splits the combined XT of 10.00 into AY 2.00, US 5.00 and XF 3.00, while YQ
    // and YR pass through unchanged.
    EXPECT_EQ(taxes("scs_tax_detail", sale), QStringLiteral("AY=2.00 US=5.00 XF=3.00 YQ=20.00 YR=10.00"));
    EXPECT_EQ(pays(sale), QStringLiteral("CA=150.00"));
    // a surface break between SVO and LED: flight, void, flight and a void fourth coupon; HK reads OK
    EXPECT_EQ(coupons(sale, QStringLiteral("cast(num_coup as integer) || ':' || type_coup || ':' || coalesce(farebasis_code, '') || ':' || "
                                           "coalesce(status, '') || ':' || coalesce(cast(time_orig as timestamp), '')")),
              QStringLiteral("1:1:YRT:OK:2026-03-15 10:40:00.0000 2:0::: 3:1:BOW:KK:2026-03-20 17:35:00.0000 4:0:::"));
    EXPECT_TRUE(balloons.contains(QStringLiteral("Зелмар|Билет № 555 2105551250 успешно загружен")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from flow_doc_log where change_type = 8 and info = 'Galileo(MIR). Исходный файл ")
                    + file("one.mir") + QStringLiteral("' and doc_id = ") + sale)
                  .toInt(),
              1);
    EXPECT_EQ(value(QStringLiteral("select gds_type from scs_sale_advanced where scs_sale_id = ") + sale).toInt(), 2);
}

TEST_F(MirSale, theSecondPassengerTakesHisNumberFromHisRemarkAndThePaymentItsTotal)
{
    load("two.mir");
    const QString first = idOf(QStringLiteral("2105551270")), second = idOf(QStringLiteral("2105551271"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // Counts the whole table, so an extra sale under some other number would also fail the test.
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 2);
    EXPECT_EQ(saleOf(QStringLiteral("2105551271"), QStringLiteral("fio_pass")), QStringLiteral("IVANOVA/MARIA MRS"));
    // with two passengers each pays its total, not the A11 amount
    EXPECT_EQ(pays(first), QStringLiteral("CA=140.00"));
    EXPECT_EQ(pays(second), QStringLiteral("CA=140.00"));
    EXPECT_EQ(taxes("scs_tax", second), QStringLiteral("XT=10.00 YQ=20.00 YR=10.00"));
    // One flight coupon is filled up with void ones to four, as in a sale with more segments.
    EXPECT_EQ(coupons(second), QStringLiteral("1:1 2:0 3:0 4:0"));
    EXPECT_TRUE(balloons.contains(QStringLiteral("Зелмар|Билет № 555 2105551270, 555 2105551271 успешно загружен")));
}

// A sale holds four coupons, so segments five and six go to the next number, where coupons count
// from 1 again and two void ones fill the rest. The fare bases Y5 and Y6 show that the right
// segments moved.
TEST_F(MirSale, aConjunctionMarkWithSixSegmentsMakesTheNextNumbersSale)
{
    load("conj.mir");
    const QString main = idOf(QStringLiteral("2105551260"));
    const QString conj = idOf(QStringLiteral("2105551261"), 9864);
    ASSERT_FALSE(conj.isEmpty());
    EXPECT_EQ(coupons(main), QStringLiteral("1:1 2:1 3:1 4:1"));
    EXPECT_EQ(coupons(conj, QStringLiteral("cast(num_coup as integer) || ':' || type_coup || ':' || coalesce(farebasis_code, '')")),
              QStringLiteral("1:1:Y5 2:1:Y6 3:0: 4:0:"));
    EXPECT_EQ(saleOf(QStringLiteral("2105551260"), QStringLiteral("conj_ticket || '|' || is_conj")), QStringLiteral("2105551260/61|1"));
    // The conjunction sale repeats the number range of the main sale and points to it through
    // main_id.
    EXPECT_EQ(saleOf(QStringLiteral("2105551261"), QStringLiteral("conj_ticket || '|' || main_id"), 9864),
              QStringLiteral("2105551260/61|") + main);
}

TEST_F(MirSale, anExchangeAddsPaidTaxesAnExchangePaymentAndLeavesTheFareTheTotalLessTaxes)
{
    // the tax paid on the exchanged ticket is not collected again: taxes 30.00 + 20.00, fare 250.00 - 50.00
    load("exchange.mir");
    const QString sale = idOf(QStringLiteral("2105551280"));
    EXPECT_EQ(saleOf(QStringLiteral("2105551280"), QStringLiteral("original_issue || '|' || cast(psum_total as numeric(12,2)) || '|' || "
                                                                  "cast(psum_tax as numeric(12,2)) || '|' || cast(psum_fare as numeric(12,2))")),
              QStringLiteral("2105551234    555-MSQ05MA12345678|250.00|50.00|200.00"));
    // The YQ of 15.00 is stored with its PD mark but stays out of the 50.00; counted in, it would
    // leave a fare of 185.00.
    EXPECT_EQ(taxes("scs_tax", sale), QStringLiteral("US=30.00 XF=20.00 YQ=15.00PD"));
    EXPECT_EQ(taxes("scs_tax_detail", sale), QStringLiteral("US=30.00 XF=20.00 YQ=15.00PD"));
    EXPECT_EQ(pays(sale), QStringLiteral("CA=250.00 EX=0.00"));
}

TEST_F(MirSale, refusedAndRepeatedFilesLeaveTheDatabaseAsItWas)
{
    QTemporaryDir feed;
    // Each load gets a fresh copy in the feed folder, because the feed step moves the file it has
    // handled.
    auto put = [&](const char *name) { return copyToFeed(file(name), feed.path()); };
    const TFeedReader reader = MirFeedReader(session, nullptr);
    const TFeedFileOutcome once = LoadFeedFile(session, QStringLiteral("galileo"), feed.path(), put("one.mir"), reader);
    ASSERT_TRUE(once.Loaded) << once.Error.toUtf8().constData();
    // Taken after the first load, so the comparisons below show that a repeated or refused file
    // adds no partial sale.
    const QString before = saleTablesSnapshot();
    const TFeedFileOutcome twice = LoadFeedFile(session, QStringLiteral("galileo"), feed.path(), put("one.mir"), reader);
    EXPECT_FALSE(twice.Loaded);
    EXPECT_EQ(twice.Error, QStringLiteral("Билет 555 2105551250 Продажа уже загружен!"));
    EXPECT_EQ(saleTablesSnapshot(), before);

    const TFeedFileOutcome shortFile = LoadFeedFile(session, QStringLiteral("galileo"), feed.path(), put("short.mir"), reader);
    EXPECT_FALSE(shortFile.Loaded);
    EXPECT_EQ(shortFile.Error, QStringLiteral("Файл не явлется MIR-файлом!"));
    // A refused file is moved under a name ending in .bad, and the refusal is also written to the
    // error log of the feed.
    EXPECT_TRUE(shortFile.MovedTo.endsWith(QStringLiteral(".bad"))) << shortFile.MovedTo.toUtf8().constData();
    EXPECT_EQ(saleTablesSnapshot(), before);
    EXPECT_TRUE(errorLogHas(QStringLiteral("galileo")));
}

} // namespace mir_sale_test
