// The Amadeus XML reader on Firebird: a sale written as ticket XML read back, the inclusive-tour
// fare, and the feed's file step with a file that does not parse and a file read twice.
#include <sales/importers/tests/importers_fixture.h>

#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/xml/amadeus_xml.h>
#include <sales/importers/xml/ticket_xml_export.h>
#include <sales/importers/xml/ticket_xml_steps.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zelmar::testing;

namespace amadeus_xml_test {

class AmadeusXml : public ImportersTest
{
protected:
    void SetUp() override
    {
        ImportersTest::SetUp();
        // SU tickets of the number range 2105 on paper blanks
        exec(QStringLiteral("INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, "
                            "num_blank, e_ticket) VALUES (6, 9851, '2105', 10, 0, 1, 0, 0)"));
    }
    QString put(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime);
        return f.fileName();
    }
    QString sales(const QString &columns)
    {
        return value(QStringLiteral("select list(t, ';') from (select ") + columns
                     + QStringLiteral(" t from scs_sale order by scs_sale_id)"))
            .toString();
    }
    QTemporaryDir dir;
};

// One SU ticket as the export writes it: a flight MSQ-SVO and the destination entry.
const char *const OneTicket = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- Подготовлено с помощью программы Зелмар -->
<export><root><document>
<main type="tkt" exchangedate="05.03.2024">
<typeoperation>S</typeoperation><eticket>0</eticket><fm/><recordlocator>ABC123</recordlocator>
<ticketnumber controldigit="4">555-2105551234</ticketnumber><conjunctiontickets/><orgdest>MSQSVO</orgdest>
<isicode>SITI</isicode><firstsegmentdate>10MAR</firstsegmentdate><endorsement>NONREF</endorsement>
<additionalendorsement/><manager/><passenger>IVANOV/IVAN MR</passenger><issueinexchange/><originalissue/>
<tourcode>%TOUR%</tourcode><roe currency="">1.000000</roe><totalfarecalc currency="NUC">100.00</totalfarecalc>
<fare currency="USD">100</fare><total currency="USD">%TOTAL%</total><equivfare currency="USD">%EQUIV%</equivfare>
<tax1 currency="USD" amount="7">YQ</tax1><tax2 amount="3">YR</tax2><tax3 currency="USD" amount="1 5.5">ZZ</tax3>
<formofpayment>%FOP%</formofpayment><farecalculation>MSQ SU MOW100.00NUC100.00END</farecalculation>
</main>
<validator validationdate="45356">BY77777</validator>
<coupones>
<coupone portname="Минск" portcode="MSQ" carrier="SU" flight="101" class="Y" date="10MAR" time="1430" status="OK" farebasis="YOW" nvb="10MAR" nva="05MAR" allow="20K">1</coupone>
<coupone portname="Шереметьево" portcode="SVO">2</coupone>
</coupones>
<farecalculations/><taxes xtpdxttaxstring=""/><pays/>
</document></root></export>
)";

QByteArray ticket(const QString &fop, const QString &tour = QString(), const QString &total = QStringLiteral("122.5"),
                  const QString &equiv = QStringLiteral("100"))
{
    QString t = QString::fromUtf8(OneTicket);
    t.replace(QStringLiteral("%FOP%"), fop);
    t.replace(QStringLiteral("%TOUR%"), tour);
    t.replace(QStringLiteral("%TOTAL%"), total);
    t.replace(QStringLiteral("%EQUIV%"), equiv);
    return t.toUtf8();
}

TEST_F(AmadeusXml, aTicketIsRead)
{
    LoadAmadeusXml(session, put(QStringLiteral("one.xml"), ticket(QStringLiteral("CASH/CC"))));
    EXPECT_EQ(sales(QStringLiteral("kod_avia || '|' || sabre_num || '|' || sabre_ch || '|' || num_bron || '|' || fio_pass "
                                   "|| '|' || cast(dat as date) || '|' || bso_type_id || '|' || flow_process_in_id || '|' "
                                   "|| type_opl_txt || '|' || ticket_status || '|' || e_ticket")),
              QStringLiteral("555|2105551234|4|ABC123|IVANOV/IVAN MR|2024-03-05|9851|9872|CA|3|0"));
    // CASH wins over CC; the payment carries the whole total
    EXPECT_EQ(value(QStringLiteral("select scs_type_pay_id || '|' || cast(psum as numeric(18,2)) from scs_pay")).toString(),
              QStringLiteral("9883|122.50"));
    // tax2 has no currency: tax1 and tax3 only, the blank inside "1 5.5" removed
    EXPECT_EQ(value(QStringLiteral("select list(t, ';') from (select tt.short_name || ':' || cast(x.psum as numeric(18,2)) t "
                                   "from scs_tax x join scs_type_tax tt on tt.id = x.type_tax_id order by x.tax_id)"))
                  .toString(),
              QStringLiteral("YQ:7.00;ZZ:15.50"));
    // one flight, the destination as a void coupon, two more void ones; nva before nvb moves a year on
    EXPECT_EQ(value(QStringLiteral("select list(t, ';') from (select cast(num_coup as integer) || ':' || type_coup || ':' || "
                                   "coalesce(airport_id, 0) || ':' || coalesce(carrier, '') || ':' || "
                                   "coalesce(cast(ptime as varchar(30)), '') || ':' || coalesce(cast(not_valid_after as date), '') t "
                                   "from scs_sale_detail order by num_coup)"))
                  .toString(),
              QStringLiteral("1:1:9941:SU:2024-03-10 14:30:00.0000:2025-03-05;2:0:9942:::;3:0:0:::;4:0:0:::"));
}

TEST_F(AmadeusXml, anExportedSaleReadsBack)
{
    auto sale = newSale(Type555, &TpdSaleSP::staticMetaObject);
    sale->SetSabreNum(QStringLiteral("2105551234"));
    sale->SetTypeOplTxt(QStringLiteral("CASH,CC"));
    sale->SetPsumTotal(120);
    sale->SetModified(true);
    sale->Save();
    TpdSaleDetail *flight = coupon(sale.get(), 1, CouponFlight, QStringLiteral("SU"));
    flight->SetAirportID(id(Msq));
    TpdSaleDetail *dest = coupon(sale.get(), 2, CouponVoid);
    dest->SetAirportID(id(Svo));
    const QString path = dir.filePath(QStringLiteral("export.xml"));
    WriteTicketsXml(QList<TpdSale *> {sale.get()}, path);
    exec(QStringLiteral("DELETE FROM scs_sale"));

    LoadAmadeusXml(session, path);
    EXPECT_EQ(sales(QStringLiteral("kod_avia || '|' || sabre_num || '|' || type_opl_txt || '|' || cast(psum_total as integer)")),
              QStringLiteral("555|2105551234|CA|120"));
    EXPECT_EQ(value(QStringLiteral("select list(t, ';') from (select cast(num_coup as integer) || ':' || type_coup || ':' || "
                                   "coalesce(airport_id, 0) t from scs_sale_detail order by num_coup)"))
                  .toString(),
              QStringLiteral("1:1:9941;2:0:9942;3:0:0;4:0:0"));
}

TEST_F(AmadeusXml, anInclusiveTourTakesItsFareFromTheTourCode)
{
    // "D" is the currency code of USD; 250 + the taxes 7 and 15.5
    LoadAmadeusXml(session, put(QStringLiteral("it.xml"), ticket(QStringLiteral("CASH"), QStringLiteral("BTAGENTD250"),
                                                                 QStringLiteral("IT"), QStringLiteral("IT"))));
    EXPECT_EQ(sales(QStringLiteral("cast(psum_fare as integer) || '|' || cast(psum_total as numeric(18,2)) || '|' || cur_fare_id")),
              QStringLiteral("250|272.50|9881"));
}

TEST_F(AmadeusXml, anInclusiveTourWithoutTourCodeKeepsItsFare)
{
    LoadAmadeusXml(session, put(QStringLiteral("it2.xml"), ticket(QStringLiteral("CASH"), QString(), QStringLiteral("IT"),
                                                                  QStringLiteral("IT"))));
    EXPECT_EQ(sales(QStringLiteral("cast(psum_fare as integer) || '|' || cast(psum_total as integer)")), QStringLiteral("0|0"));
}

TEST_F(AmadeusXml, aBrokenOrRepeatedFileLeavesNothing)
{
    const auto reader = [this](const QString &path, TFeedReadResult &) {
        LoadAmadeusXml(session, path);
        return true;
    };
    // the books of the test stay when the file step rolls a file back
    session->Commit();
    const QByteArray whole = ticket(QStringLiteral("CASH"));
    put(QStringLiteral("a.xml"), whole.left(whole.size() / 2));
    const TFeedFileOutcome broken = LoadFeedFile(session, QStringLiteral("amadeus_xml"), dir.path(), QStringLiteral("*.xml"), reader);
    EXPECT_FALSE(broken.Loaded);
    EXPECT_TRUE(broken.Error.startsWith(QStringLiteral("Файл ") + dir.filePath(QStringLiteral("a.xml"))
                                        + QStringLiteral(" не является XML-файлом: ")))
        << broken.Error.toStdString();
    EXPECT_TRUE(broken.MovedTo.endsWith(QStringLiteral(".bad")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);

    // the same ticket twice in one file: the first is not kept either
    QByteArray doubled = whole;
    const int from = doubled.indexOf("<root>"), to = doubled.indexOf("</root>") + 7;
    doubled.insert(to, doubled.mid(from, to - from));
    put(QStringLiteral("a2.xml"), doubled);
    const TFeedFileOutcome inner = LoadFeedFile(session, QStringLiteral("amadeus_xml"), dir.path(), QStringLiteral("*.xml"), reader);
    EXPECT_EQ(inner.Error, QStringLiteral("Билет 555 2105551234 Продажа уже загружен!"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);

    put(QStringLiteral("b.xml"), whole);
    EXPECT_TRUE(LoadFeedFile(session, QStringLiteral("amadeus_xml"), dir.path(), QStringLiteral("*.xml"), reader).Loaded);
    put(QStringLiteral("c.xml"), whole);
    const TFeedFileOutcome again = LoadFeedFile(session, QStringLiteral("amadeus_xml"), dir.path(), QStringLiteral("*.xml"), reader);
    EXPECT_FALSE(again.Loaded);
    EXPECT_EQ(again.Error, QStringLiteral("Билет 555 2105551234 Продажа уже загружен!"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_detail")).toInt(), 4);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_pay")).toInt(), 1);
}

TEST_F(AmadeusXml, aTicketWithoutProcessIsRefused)
{
    exec(QStringLiteral("DELETE FROM scs_service WHERE scs_service_id = 2"));
    try {
        LoadAmadeusXml(session, put(QStringLiteral("np.xml"), ticket(QStringLiteral("CASH"))));
        ADD_FAILURE() << "no process raises";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Бизнес процесс не найден АК 555\r\nТип: пассажирский. GDS Amadeus"));
    }
}

} // namespace amadeus_xml_test
