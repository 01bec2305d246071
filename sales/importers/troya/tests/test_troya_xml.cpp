// The Troya electronic-ticket reader on Firebird: the stylesheet line, the header, the airports
// of "NAME (CODE)", the difference tax, the one payment of the total, the coupons, and a ticket
// without process, one already loaded and a time that is none.
#include <sales/importers/tests/importers_fixture.h>

#include <sales/importers/troya/troya_xml.h>
#include <sales/importers/xml/ticket_xml_steps.h>

#include <sales/importers/scs_ticket_functions.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_xml.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

using namespace zelmar::testing;

namespace troya_xml_test {

// These tests feed the Troya reader one built ticket with small variations and compare the stored
// rows, read back through SQL, with literal expectations. SetUp adds a number series and a service
// to the common fixture, which lets the plain ticket find its blank and its process. ticket()
// makes the XML text, and its parameters change the total, the first flight's time or its
// departure airport. Most tests pass that text straight to LoadTroyaXml, while the last one writes
// it to files and goes through the feed. Refusals are checked both by the exception's message and
// by the load log.
class TroyaXml : public ImportersTest
{
protected:
    void SetUp() override
    {
        ImportersTest::SetUp();
        // The number left after the carrier code, 2105551234, begins with this row's num 2105 and
        // has the ten digits of its pcount, so a change to the ticket number in ticket() must keep
        // both in step.
        exec(QStringLiteral("INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, "
                            "num_blank, e_ticket) VALUES (7, 9851, '2105', 10, 0, 1, 0, 1)"));
        // The process 9871 expected on a loaded sale comes from this row. A test that deletes row
        // 93 gets a ticket without a process.
        exec(QStringLiteral("INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, "
                            "is_for_gabriel, is_eticket) VALUES (93, 9871, 9861, 1, 1, 1)"));
    }
    // One ticket MSQ-SVO-LED paid CASH then CC; the first line is the stylesheet reference.
    static QByteArray ticket(const QString &total = QStringLiteral("300"), const QString &time = QStringLiteral("14:30"),
                             const QString &from = QStringLiteral("MINSK (MSQ)"))
    {
        // The spaces around SITI, NONREF and after IVANOV are there to show the trimming. The
        // second flight leaves out its number, status, fare basis and baggage, so a flight with
        // few elements is read as well.
        return (QStringLiteral(
                    "xmlxslt eticket.xsl\r\n<TICKET><DATE>05MAR24</DATE><SERINO>BY77777</SERINO><CONFNO>ABC123</CONFNO>"
                    "<ISIM> SITI </ISIM><TICKETNUMBERS><TICKETNO>5552105551234</TICKETNO></TICKETNUMBERS>"
                    "<PAX><LASTNAME>IVANOV </LASTNAME><FIRSTNAME>IVAN</FIRSTNAME><TITLE>MR</TITLE>"
                    "<ENDORSMENTS><ENDORSMENT> NONREF </ENDORSMENT></ENDORSMENTS></PAX>"
                    "<INVOICE><BASEFARE><CURRENCY>USD</CURRENCY><AMOUNT>250</AMOUNT></BASEFARE>"
                    "<TOTAL><CURRENCY>USD</CURRENCY><AMOUNT>")
                + total
                + QStringLiteral("</AMOUNT></TOTAL><PAYMENTS><PAYMENT>CASH</PAYMENT></PAYMENTS>"
                                 "<PAYMENTS><PAYMENT>CC</PAYMENT></PAYMENTS></INVOICE><FLIGHTS>"
                                 "<FLIGHT><FROM>")
                + from
                + QStringLiteral("</FROM><TO>MOSCOW (SVO)</TO><FLIGHTNO>101</FLIGHTNO><CLASS>Y</CLASS>"
                                 "<DATE>10MAR</DATE><TIME>")
                + time
                + QStringLiteral("</TIME><STATUS>OK</STATUS><FAREBASIS>YOW</FAREBASIS><NVA>10MAR</NVA><NVB>05MAR</NVB>"
                                 "<BAGGAGE>20K</BAGGAGE></FLIGHT>"
                                 "<FLIGHT><FROM>MOSCOW (SVO)</FROM><TO>ST PETERSBURG (LED)</TO><CLASS>Y</CLASS>"
                                 "<DATE>12MAR</DATE><TIME>9:05</TIME></FLIGHT></FLIGHTS>"
                                 "<filein>TROYA TICKET 5552105551234</filein></TICKET>\r\n"))
            .toUtf8();
    }
    QString row(const QString &sql) { return value(sql).toString(); }
};

TEST_F(TroyaXml, aTicketIsRead)
{
    // The text is not empty, so troya.xml is not opened and serves only as the name used in
    // messages.
    EXPECT_TRUE(LoadTroyaXml(session, QStringLiteral("troya.xml"), ticket()));
    // The ticket number 5552105551234 is split after three digits into 555 and 2105551234. The two
    // PAYMENTS elements come out joined as CASH,CC, and 05MAR24 becomes 2024-03-05.
    EXPECT_EQ(row(QStringLiteral("select kod_avia || '|' || sabre_num || '|' || fio_pass || '|' || rem || '|' || isi || '|' || "
                                 "type_pay || '|' || type_opl_txt || '|' || cast(psum_total as integer) || '|' || "
                                 "cast(psum_fare as integer) || '|' || e_ticket || '|' || flow_process_in_id || '|' || "
                                 "cast(dat as date) || '|' || num_bron || '|' || ticket_status from scs_sale")),
              QStringLiteral("555|2105551234|IVANOV/IVAN MR|NONREF|SITI|CASH,CC|CA|300|250|1|9871|2024-03-05|ABC123|0"));
    // CASH then CC: one payment of the whole total, its code from the whole text
    EXPECT_EQ(row(QStringLiteral("select list(scs_type_pay_id || ':' || cast(psum as integer)) from scs_pay")),
              QStringLiteral("9883:300"));
    // 300 - 250 as one XT tax with its breakdown row
    EXPECT_EQ(row(QStringLiteral("select list(type_tax_id || ':' || cast(psum as integer)) from scs_tax")), QStringLiteral("9806:50"));
    EXPECT_EQ(row(QStringLiteral("select list(type_tax_id || ':' || cast(psum as integer)) from scs_tax_detail")),
              QStringLiteral("9806:50"));
    // Four coupons are expected for two flights, numbers 3 and 4 being void rows without airports
    // or times. The flight dates have no year in the file and get 2024 from the sale's date, and
    // the one-digit hour of 9:05 is accepted. Coalesce is needed because one null would turn the
    // whole joined text into null.
    EXPECT_EQ(row(QStringLiteral("select list(t, ';') from (select cast(num_coup as integer) || ':' || type_coup || ':' || "
                                 "coalesce(airport_id, 0) || ':' || coalesce(airport_to_id, 0) || ':' || "
                                 "coalesce(cast(ptime as varchar(30)), '') || ':' || coalesce(cast(not_valid_after as date), '') "
                                 "t from scs_sale_detail order by num_coup)")),
              QStringLiteral("1:1:9941:9942:2024-03-10 14:30:00.0000:2025-03-05;2:1:9942:9943:2024-03-12 09:05:00.0000:;"
                             "3:0:0:0::;4:0:0:0::"));
    // The filein element is kept word for word as the sale's source text.
    EXPECT_EQ(row(QStringLiteral("select file_in from scs_sale_advanced")), QStringLiteral("TROYA TICKET 5552105551234"));
}

TEST_F(TroyaXml, airportsAndTheDifferenceTax)
{
    // total equal to the fare: no tax; an unknown airport added with the name as written
    EXPECT_TRUE(LoadTroyaXml(session, QStringLiteral("troya.xml"), ticket(QStringLiteral("250"), QStringLiteral("14:30"),
                                                                         QStringLiteral("NOWHERE (XYZ)"))));
    // With 250 - 250 = 0 the reader leaves before it creates either row, so both tables must stay
    // empty.
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_tax")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_tax_detail")).toInt(), 0);
    // The name is everything before the bracket, including the space in front of it. The square
    // brackets added in the SQL make that trailing space visible in the comparison.
    EXPECT_EQ(row(QStringLiteral("select '[' || name || ']' from airport where code_sim = 'XYZ'")), QStringLiteral("[NOWHERE ]"));
}

TEST_F(TroyaXml, aTicketWithoutProcessIsStoredWithItsMessage)
{
    exec(QStringLiteral("DELETE FROM scs_service WHERE scs_service_id = 93"));
    // A missing process is reported by the result and the log, not by an exception, and the sale
    // is still stored.
    EXPECT_FALSE(LoadTroyaXml(session, QStringLiteral("troya.xml"), ticket()));
    // The second line of the message is the ProcessDetail text that the reader sets.
    EXPECT_EQ(TicketLoadLog(), QStringLiteral("Бизнес процесс не найден АК 555\r\nТип: пассажирский."));
    // The status is 1 here and 0 for the ticket that found its process.
    EXPECT_EQ(row(QStringLiteral("select coalesce(flow_process_in_id, 0) || '|' || ticket_status from scs_sale")),
              QStringLiteral("0|1"));
}

TEST_F(TroyaXml, refusals)
{
    // This first load stays in the open transaction, and the first case below needs it there to be
    // a duplicate.
    EXPECT_TRUE(LoadTroyaXml(session, QStringLiteral("troya.xml"), ticket()));
    // The last two cases carry the same ticket number but fail earlier, one while the coupons are
    // read and one while the XML is parsed. Neither reaches the duplicate check, so their expected
    // log is empty.
    const struct
    {
        const char *what;
        QByteArray text;
        QString error;
        QString log;
    } cases[] = {
        {"the same ticket again", ticket(), QStringLiteral("Билет 555 2105551234 Продажа уже загружен!"),
         QStringLiteral("Билет 555 2105551234 Продажа уже загружен!")},
        {"a time that is none", ticket(QStringLiteral("300"), QStringLiteral("14h30")),
         QStringLiteral("Неверное значение элемента TIME: \"14h30\""), QString()},
        {"a text that does not parse", ticket().left(200), QStringLiteral("Файл troya.xml не является XML-файлом: "), QString()},
    };
    for (const auto &c : cases) {
        // The text stays empty when nothing is thrown, so a load that wrongly succeeds fails the
        // comparison below.
        QString error;
        try {
            LoadTroyaXml(session, QStringLiteral("troya.xml"), c.text);
        } catch (const EFWError &e) {
            error = e.message();
        }
        // Only the beginning is compared, because the parse error goes on with the parser's own
        // details.
        EXPECT_TRUE(error.startsWith(c.error)) << c.what << ": " << error.toStdString();
        // Each load clears the log at its start, so a message of the previous case cannot appear
        // here.
        EXPECT_EQ(TicketLoadLog(), c.log) << c.what;
    }
}

TEST_F(TroyaXml, theFeedRefusesATicketReadTwice)
{
    // The fixture's rows are committed first, so they do not depend on how the feed ends its
    // transactions.
    session->Commit();
    QTemporaryDir dir;
    for (const char *name : {"a.xml", "b.xml"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ticket());
        // Bytes still in the buffer would be written when the file closes and would renew the
        // modification time set on the next line.
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime);
    }
    const auto reader = [this](const QString &path, TFeedReadResult &) {
        // The result is ignored, so a refused ticket reaches the feed as an exception.
        LoadTroyaXml(session, path);
        return true;
    };
    // One call handles one file. Both files hold the same ticket, so it does not matter which is
    // taken first.
    const auto step = [&] { return LoadFeedFile(session, QStringLiteral("troya"), dir.path(), QStringLiteral("*.xml"), reader); };
    EXPECT_TRUE(step().Loaded);
    const TFeedFileOutcome twice = step();
    EXPECT_EQ(twice.Error, QStringLiteral("Билет 555 2105551234 Продажа уже загружен!"));
    EXPECT_TRUE(twice.MovedTo.endsWith(QStringLiteral(".bad")));
    // The second read saves its sale before the duplicate check, so a count of one shows that this
    // row was undone while the first file's sale stayed.
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 1);
    QFile log(ProgramFolder() + QStringLiteral("/errors_log.xml"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const XmlDocumentPtr doc = XmlLoadFromText(log.readAll());
    // The feed's name, troya, is also the name of the element under which the error is logged.
    EXPECT_EQ(XmlGetChildText(xmlDocGetRootElement(doc.get()), QStringLiteral("exceptions/troya/error/description")),
              twice.Error);
}

} // namespace troya_xml_test
