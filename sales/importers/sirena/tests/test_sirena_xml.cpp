// The Sirena ticket XML reader on Firebird: the filters of the kinds of document, the operation
// by version, the numbers, the coupons and fare sums, refunds, the settings, the commission and
// the refusals (unknown operation, unreadable values, a ticket already loaded, the agent map).
#include <sales/importers/tests/importers_fixture.h>

#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/sirena/sirena_xml.h>
#include <sales/importers/xml/ticket_xml_steps.h>
#include <sales/model/scs_settings.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

using namespace zelmar::testing;

namespace sirena_xml_test {

// The tests build a one-transaction document with file(), pass it to the reader through load(),
// and compare the stored rows, joined into one string by sales() and coupons(), with the expected
// text.
class SirenaXml : public ImportersTest
{
protected:
    void SetUp() override
    {
        // Runs first because the rows below refer to blank type, process and operation IDs that
        // are not inserted here.
        ImportersTest::SetUp();
        // SU e-tickets of the range 2105 on the passenger blank; Sirena sales and refunds
        exec(QStringLiteral("INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, "
                            "num_blank, e_ticket) VALUES (7, 9851, '2105', 10, 0, 1, 0, 1)"));
        // The rule for sales: operation 9861 on form 1 as an e-ticket leads to process 9874, which
        // numbersOfTheBlank expects in the stored sale.
        exec(QStringLiteral("INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, "
                            "is_for_sirena, is_eticket) VALUES (91, 9874, 9861, 1, 1, 1)"));
        // The matching rule for refunds: operation 9862 leads to process 9873. Different processes
        // let the refund test tell which rule was applied.
        exec(QStringLiteral("INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, "
                            "is_for_sirena, is_eticket) VALUES (92, 9873, 9862, 1, 1, 1)"));
    }
    // A file of one transaction: the version, the elements of the operation, the number and
    // whatever else is given.
    static QByteArray file(const QString &version, const QString &operation, const QString &bsonum = QStringLiteral("555 2105551234"),
                           const QString &extra = QString(), const QString &segments = QString())
    {
        // Tests for null, not for empty: leaving the argument out gives the default segment, while
        // an empty but non-null string would give a ticket with no segments.
        const QString seg = !segments.isNull() ? segments : QStringLiteral(
            "<SEGMENT><PORT1CODE>MSQ</PORT1CODE><PORT1NAME>Минск</PORT1NAME><PORT2CODE>SVO</PORT2CODE>"
            "<PORT2NAME>Шереметьево</PORT2NAME><CLASS>Y</CLASS><REIS>101</REIS><FLYDATE>100324</FLYDATE>"
            "<FLYTIME>1430</FLYTIME><BASICFARE>YOW</BASICFARE><NFARE>3.00</NFARE><FARE>100.00</FARE><SEGNO>1</SEGNO></SEGMENT>");
        // The pieces are pasted in as raw XML without escaping, so arguments must be well-formed
        // fragments. The deal date 050324, the rate 0.5 and agent AGENT1 are fixed here, and
        // several tests count on them.
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TICKETS version=\"") + version
                + QStringLiteral("\"><TICKET>") + operation
                + QStringLiteral("<OCURRENCY>EUR</OCURRENCY><CURRENCY>USD</CURRENCY><ORATE>0.5</ORATE><DEALDATE>050324</DEALDATE>"
                                 "<STAMP>BY77777</STAMP><BSONUM>")
                + bsonum + QStringLiteral("</BSONUM><FIO>IVANOV/IVAN</FIO><DISP>AGENT1</DISP><PNR_LAT>ABC123</PNR_LAT><SEGMENTS>")
                + seg + QStringLiteral("</SEGMENTS>") + extra + QStringLiteral("</TICKET></TICKETS>\n"))
            .toUtf8();
    }
    // TYPE is AE because the reader passes over AE_ETICKET and RECEIPT; the operation and the
    // electronic flag both come from ETSALE.
    static QString sale12() { return QStringLiteral("<TYPE>AE</TYPE><OPTYPE>ETSALE</OPTYPE>"); }
    QString load(const QByteArray &text)
    {
        // Turns a refusal into its text, so that an empty result means success. Other kinds of
        // exception are not caught and fail the test. Nothing is rolled back here: rows saved
        // before a refusal stay on the session.
        try {
            LoadSirenaXml(session, QStringLiteral("sirena.xml"), text);
        } catch (const EFWError &e) {
            return e.message();
        }
        return QString();
    }
    QString sales(const QString &columns)
    {
        // The inner query fixes the order by ID and the outer one joins the rows with ";". In
        // Firebird a null in a concatenation makes the whole text null and LIST passes over it, so
        // nullable columns need coalesce in the argument.
        return value(QStringLiteral("select list(t, ';') from (select ") + columns
                     + QStringLiteral(" t from scs_sale order by scs_sale_id)"))
            .toString();
    }
    QString coupons(const QString &columns)
    {
        // Ordered by ID, that is in the order the reader created the coupons, so the position in
        // the text is the position in the ticket.
        return value(QStringLiteral("select list(t, ';') from (select ") + columns
                     + QStringLiteral(" t from scs_sale_detail order by id)"))
            .toString();
    }
};

TEST_F(SirenaXml, theKindsOfDocumentAndTheOperationByVersion)
{
    // The version decides which element is read. The 1.3 case carries OPTYPE VOID, which 1.1
    // refuses, and still loads as sale 9861 because TRANS_TYPE says EXCHANGE. The 1.x case fails
    // on the version itself, before its valid TRANS_TYPE is looked at.
    const struct
    {
        const char *what;
        QString version;
        QString operation;
        // The text of the MCO setting: "-1" turns loading on and "0" off. The two MCO cases differ
        // in nothing else.
        const char *mco;
        int sales;
        QString error;
        QString sale; // operation type | e-ticket
    } cases[] = {
        {"a receipt only", QStringLiteral("1.2"), QStringLiteral("<TYPE>RECEIPT</TYPE><OPTYPE>SALE</OPTYPE>"), "0", 0, {}, {}},
        {"an AE e-ticket record", QStringLiteral("1.2"), QStringLiteral("<TYPE>AE_ETICKET</TYPE><OPTYPE>ETSALE</OPTYPE>"), "0", 0, {}, {}},
        {"an MCO without the setting", QStringLiteral("1.2"), QStringLiteral("<TYPE>MCO</TYPE><OPTYPE>ETSALE</OPTYPE>"), "0", 0, {}, {}},
        {"an MCO with the setting", QStringLiteral("1.2"), QStringLiteral("<TYPE>MCO</TYPE><OPTYPE>ETSALE</OPTYPE>"), "-1", 1, {},
         QStringLiteral("9861|1")},
        {"1.2 e-ticket sale", QStringLiteral("1.2"), sale12(), "0", 1, {}, QStringLiteral("9861|1")},
        {"1.1 VOID", QStringLiteral("1.1"), QStringLiteral("<TYPE>AE</TYPE><OPTYPE>VOID</OPTYPE>"), "0", 0,
         QStringLiteral("Неизвестный тип транзакции VOID"), {}},
        {"1.3 by TRANS_TYPE", QStringLiteral("1.3"), QStringLiteral("<TYPE>ETICKET</TYPE><TRANS_TYPE>EXCHANGE</TRANS_TYPE><OPTYPE>VOID</OPTYPE>"),
         "0", 1, {}, QStringLiteral("9861|1")},
        {"1.4 read like 1.3", QStringLiteral("1.4"), QStringLiteral("<TYPE>ETICKET</TYPE><TRANS_TYPE>SALE</TRANS_TYPE>"), "0", 1, {},
         QStringLiteral("9861|1")},
        {"1.4 unknown TRANS_TYPE", QStringLiteral("1.4"), QStringLiteral("<TYPE>ETICKET</TYPE><TRANS_TYPE>SWAP</TRANS_TYPE>"), "0", 0,
         QStringLiteral("Неизвестный тип транзакции SWAP"), {}},
        {"a version that is no number", QStringLiteral("1.x"), QStringLiteral("<TYPE>ETICKET</TYPE><TRANS_TYPE>SALE</TRANS_TYPE>"), "0", 0,
         QStringLiteral("Неверное значение элемента version: \"1.x\""), {}},
    };
    for (const auto &c : cases) {
        // All cases use the same ticket number, so a sale left from the round before would be
        // refused as already loaded. The coupons go before the sales they belong to.
        exec(QStringLiteral("DELETE FROM scs_sale_detail"));
        exec(QStringLiteral("DELETE FROM scs_sale"));
        // Written on every round, so that the value "-1" of one case does not carry over to the
        // next.
        ScsWriteText(session, {"SCS_SIRENA_LOAD_MCO", ScsScope::Global}, QString::fromLatin1(c.mco));
        EXPECT_EQ(load(file(c.version, c.operation)), c.error) << c.what;
        // Counted for the refusals too: an unknown operation or version is thrown before the
        // sale's first save, so 0 rows are expected even without a rollback.
        EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), c.sales) << c.what;
        if (!c.sale.isEmpty())
            EXPECT_EQ(sales(QStringLiteral("type_operation_id || '|' || e_ticket")), c.sale) << c.what;
    }
}

TEST_F(SirenaXml, numbersOfTheBlank)
{
    EXPECT_EQ(load(file(QStringLiteral("1.2"), sale12())), QString());
    // The number splits at the space into 555 and 2105551234. Its beginning fits the range 2105
    // added in SetUp, which gives blank type 9851; the rule for sales then gives 9874, and 050324
    // becomes 2024-03-05.
    EXPECT_EQ(sales(QStringLiteral("kod_avia || '|' || sabre_num || '|' || cast(num as bigint) || '|' || bso_type_id || '|' "
                                   "|| flow_process_in_id || '|' || num_iata || '|' || num_bron || '|' || cast(dat as date)")),
              QStringLiteral("555|2105551234|2105551234|9851|9874|BY77777|ABC123|2024-03-05"));
    // a letter and seven digits: the Russian blank prefix, no process for it here
    EXPECT_EQ(load(file(QStringLiteral("1.2"), QStringLiteral("<TYPE>AE</TYPE><OPTYPE>SALE</OPTYPE>"), QStringLiteral("Б1234567"))),
              QStringLiteral("Бизнес процесс не найден АК ТКП\r\nТип: . GDS Sirena Тип транзакции SALE"));
    // The missing blank type is only shown as a message; what refuses the ticket is the process
    // not found afterwards. The number appears without its first letter and under the carrier ТКП
    // that the reader puts in.
    EXPECT_EQ(shown, QStringList {QStringLiteral("Не найден тип БСО для билета №ТКП-1234567")});
    // an e-ticket number that is no number
    EXPECT_EQ(load(file(QStringLiteral("1.2"), sale12(), QStringLiteral("555 21055X1234"))),
              QStringLiteral("Неверное значение элемента BSONUM: \"555 21055X1234\""));
}

TEST_F(SirenaXml, couponsAndFareSums)
{
    // The first segment names its departure by city alone. The second has an unreadable date, time
    // and SEGNO, and a space inside its fare, "2 00.00", which has to be read as 200 for the total
    // of 300.
    const QString segments = QStringLiteral(
        "<SEGMENT><CITY1CODE>MSQ</CITY1CODE><CITY1NAME>MINSK</CITY1NAME><PORT2CODE>SVO</PORT2CODE><CLASS>Y</CLASS>"
        "<FLYDATE>100324</FLYDATE><FLYTIME>1430</FLYTIME><NFARE>3.00</NFARE><FARE>100.00</FARE><SEGNO>1</SEGNO></SEGMENT>"
        "<SEGMENT><PORT1CODE>SVO</PORT1CODE><PORT2CODE>LED</PORT2CODE><CLASS>Y</CLASS><FLYDATE>xx</FLYDATE>"
        "<FLYTIME>99</FLYTIME><NFARE>6.00</NFARE><FARE>2 00.00</FARE><SEGNO>x</SEGNO></SEGMENT>");
    // The commission amount and rate are given separately, and both are expected back as they
    // stand. The payment of 310 differs from the fare of 300, so the row shows that AMOUNT is what
    // gets stored.
    const QString extra = QStringLiteral("<FOPS><FOP><TYPE>CA</TYPE><AMOUNT>310</AMOUNT></FOP></FOPS>"
                                         "<COMISSION type=\"percent\" amount=\"30\" rate=\"10\"/>");
    EXPECT_EQ(load(file(QStringLiteral("1.2"), sale12(), QStringLiteral("555 2105551234"), extra, segments)), QString());
    // 0.5 × (3 + 6) = 4.5 rounded half away from zero; 300 / 5
    EXPECT_EQ(sales(QStringLiteral("cast(psum_fare_decl as integer) || '|' || cast(psum_fare as integer) || '|' || "
                                   "cast(kurs_fare as integer) || '|' || cast(com as integer) || '|' || cast(psum_com as integer) "
                                   "|| '|' || type_opl_txt || '|' || ticket_status")),
              QStringLiteral("5|300|60|10|30|CA|0"));
    // ports empty: the city codes; a date that is none: the sale's; an unreadable time: 00:00
    EXPECT_EQ(coupons(QStringLiteral("cast(num_coup as integer) || ':' || type_coup || ':' || coalesce(airport_id, 0) || ':' || "
                                     "coalesce(airport_to_id, 0) || ':' || coalesce(cast(ptime as varchar(30)), '') || ':' || "
                                     "coalesce(status, '')")),
              QStringLiteral("1:1:9941:9942:2024-03-10 14:30:00.0000:ET;1:1:9942:9943:2024-03-05 00:00:00.0000:ET;"
                             "3:0:0:0::;4:0:0:0::"));
    // The short name CA is resolved to payment type 9883, while the sale itself keeps the text
    // "CA".
    EXPECT_EQ(value(QStringLiteral("select scs_type_pay_id || '|' || cast(psum as integer) from scs_pay")).toString(),
              QStringLiteral("9883|310"));
}

TEST_F(SirenaXml, aRefundGivesRefundedCoupons)
{
    // Differs from the sale cases just in OPTYPE: ETREFUND gives operation code 2 and keeps the
    // e-ticket flag, which the refund rule of SetUp requires.
    EXPECT_EQ(load(file(QStringLiteral("1.2"), QStringLiteral("<TYPE>AE</TYPE><OPTYPE>ETREFUND</OPTYPE>"))), QString());
    EXPECT_EQ(sales(QStringLiteral("type_operation_id || '|' || flow_process_in_id")), QStringLiteral("9862|9873"));
    // The default document has one segment, so one coupon is marked refunded (4) and the three
    // that fill up the ticket stay void (0).
    EXPECT_EQ(coupons(QStringLiteral("type_coup")), QStringLiteral("4;0;0;0"));
}

TEST_F(SirenaXml, theTicketStatusByMessagesAndTheSetting)
{
    const struct
    {
        const char *printed;
        // An empty carrier causes no message, an unknown one is added and logged. Added carriers
        // are not deleted between rounds, so the last case needs a code of its own: a second 7R
        // would be found, not added, and the status would lack the logged part.
        const char *carrier;
        // The two conditions combine: a message adds 1 and the printed setting adds 2, so a
        // message together with the setting gives 3.
        int status;
    } cases[] = {
        {"0", "", 0},
        {"-1", "", 2},
        {"0", "7R", 1},
        {"-1", "6R", 3},
    };
    // the state an added carrier gets
    exec(QStringLiteral("INSERT INTO flow_condition (flow_condition_id, name, tree_num, type_object, type_condition) "
                        "VALUES (96, 'Импортирован', 0, 2, 4)"));
    for (const auto &c : cases) {
        // Clears what the previous round stored under the same ticket number, rows that hang on
        // the sale first and the sale itself last.
        exec(QStringLiteral("DELETE FROM scs_sale_detail"));
        exec(QStringLiteral("DELETE FROM scs_pay"));
        exec(QStringLiteral("DELETE FROM flow_doc_log"));
        exec(QStringLiteral("DELETE FROM scs_sale"));
        ScsWriteText(session, {"SCS_SIRENA_LOAD_PRINTED", ScsScope::Global}, QString::fromLatin1(c.printed));
        // Leaves out the flight date, time and number on purpose-free ground: the coupon then
        // takes the sale's date, and the only input that changes between rounds is the carrier.
        const QString segment = QStringLiteral("<SEGMENT><PORT1CODE>MSQ</PORT1CODE><CARRIER>") + QString::fromLatin1(c.carrier)
                                + QStringLiteral("</CARRIER><FARE>1</FARE></SEGMENT>");
        EXPECT_EQ(load(file(QStringLiteral("1.2"), sale12(), QStringLiteral("555 2105551234"), QString(), segment)), QString())
            << c.carrier;
        EXPECT_EQ(sales(QStringLiteral("ticket_status")).toInt(), c.status) << c.printed << c.carrier;
    }
}

TEST_F(SirenaXml, refusalsLeaveNothingOfTheFile)
{
    QFile map(ProgramFolder() + QStringLiteral("/tickets.xml"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    // The agent map refuses AGENT2 by Load="False". AGENT1, which file() puts into DISP, is not
    // listed and passes.
    map.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><gds><sirena Load=\"False\"><kod>AGENT2</kod></sirena></gds></root>");
    map.close();
    // LoadFeedFile rolls the session back on a refusal, which would also take away the uncommitted
    // rows of SetUp; committing keeps them for the later steps.
    session->Commit();
    QTemporaryDir dir;
    const auto put = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Flushed before the time is set, so that a late write does not make the file look new
        // again.
        f.flush();
        // A file changed within the last second counts as still being written and would be
        // skipped, so its time is put two minutes back.
        f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime);
    };
    // Passes no text, so this test takes the path on which the reader opens the file itself.
    const auto reader = [this](const QString &path, TFeedReadResult &) {
        LoadSirenaXml(session, path);
        return true;
    };
    // Each call takes the smallest fitting name. A loaded file goes to the archive and a refused
    // one ends in ".bad", so neither fits "*.xml" in the folder again and the next call gets the
    // file put last.
    const auto step = [&] { return LoadFeedFile(session, QStringLiteral("sirena"), dir.path(), QStringLiteral("*.xml"), reader); };
    put(QStringLiteral("a.xml"), file(QStringLiteral("1.2"), sale12()));
    EXPECT_TRUE(step().Loaded);
    // Has the same content as a.xml under another name: the refusal rests on the ticket, not on
    // the file name.
    put(QStringLiteral("b.xml"), file(QStringLiteral("1.2"), sale12()));
    TFeedFileOutcome twice = step();
    EXPECT_EQ(twice.Error, QStringLiteral("Билет 555 2105551234 Продажа уже загружен!"));
    EXPECT_TRUE(twice.MovedTo.endsWith(QStringLiteral(".bad")));
    // Has a number of its own, so that the duplicate check lets it through and the agent map is
    // what refuses it.
    QByteArray refused = file(QStringLiteral("1.2"), sale12(), QStringLiteral("555 2105551235"));
    refused.replace("AGENT1", "AGENT2");
    put(QStringLiteral("c.xml"), refused);
    EXPECT_EQ(step().Error, QStringLiteral("Билет 2105551235 пропущен"));
    // The agent is checked after the sale and its coupons are saved, so a count of 1 shows that
    // the rollback removed them. The 4 coupons below are those of a.xml.
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_detail")).toInt(), 4);
}

TEST_F(SirenaXml, anExternalEntityOfTheFileIsNotRead)
{
    // The marker text lies in a real, readable file, so its absence from the result is not due to
    // a missing file.
    QFile secret(ProgramFolder() + QStringLiteral("/secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET");
    secret.close();
    QByteArray text = file(QStringLiteral("1.2"), sale12());
    // Declares the entity x as the content of that file. The text ends with "<TICKETS" because it
    // replaces the root's opening, which puts the declaration between the XML header and the root
    // element.
    const QByteArray doctype = QByteArray("<!DOCTYPE TICKETS [<!ENTITY x SYSTEM \"file://") + secret.fileName().toUtf8()
                               + QByteArray("\">]>\n<TICKETS");
    text.replace("<TICKETS", doctype);
    // The passenger name becomes the entity reference; an expanded entity would thus end up in
    // fio_pass, the column read below.
    text.replace("IVANOV/IVAN", "&x;");
    // Both outcomes are accepted, a refusal or a sale without the text; what counts is that the
    // marker appears neither in the message nor in the stored name.
    const QString error = load(text);
    const QString fio = sales(QStringLiteral("coalesce(fio_pass, '')"));
    EXPECT_FALSE(error.contains(QStringLiteral("SECRET")) || fio.contains(QStringLiteral("SECRET"))) << fio.toStdString();
}

} // namespace sirena_xml_test
