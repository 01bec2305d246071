// The Gabriel receipt reader: the field readers, the receipt XML document of hand-written
// receipts (files/), the sales read from it on Firebird (fares in two currencies, taxes, coupons
// with a route break, conjunction tickets, card payments), the names of the receipt XML, and
// the feed's file step with a receipt read twice, one without process and one broken off.
#include <sales/importers/tests/importers_fixture.h>

#include <sales/importers/gabriel/scs_gabriel_ticket.h>
#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/xml/ticket_xml_steps.h>

#include <flow/exchange/flow_web_xml.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_xml.h>

#include <testing/zelmar_test.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using namespace zelmar::testing;

namespace gabriel_receipt_test {

QString receiptFile(const char *name)
{
    return sourceDir() + QStringLiteral("/sales/importers/gabriel/tests/files/") + QLatin1String(name);
}

// The receipt's text with the edit applied (Windows-1251 and ASCII agree on these files).
QString receiptText(const char *name, const std::function<void(QString &)> &edit = {})
{
    QFile f(receiptFile(name));
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no receipt " << name;
    QString text = QString::fromLatin1(f.readAll());
    if (edit)
        edit(text);
    return text;
}

// A line of the text dropped whole.
std::function<void(QString &)> withoutLine(const QString &start)
{
    return [start](QString &text) {
        text.replace(QRegularExpression(QStringLiteral("(^|\\n)") + QRegularExpression::escape(start) + QStringLiteral("[^\\n]*\\n")),
                     QStringLiteral("\\1"));
    };
}

std::function<void(QString &)> replaced(const QString &from, const QString &to)
{
    return [from, to](QString &text) { text.replace(from, to); };
}

TGabrielBlank blankOf(const QString &text)
{
    TGabrielBlank blank;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    blank.Lines = t.split(u'\n');
    if (blank.Lines.last().isEmpty())
        blank.Lines.removeLast();
    blank.FileName = QStringLiteral("receipt.txt");
    return blank;
}

// --- the field readers ---------------------------------------------------------------------------

TEST(GabrielFields, readersOfTheColumnsAndTheirTexts)
{
    const TGabrielBlank blank = blankOf(QStringLiteral("NAME: IVANOV/IVAN MR\nE-TICKET NUMBER: 6282105551234/235\n"));
    EXPECT_EQ(blank.GetField(0, 7, 50), QStringLiteral("IVANOV/IVAN MR"));
    EXPECT_EQ(blank.GetField(1, 18, 3), QStringLiteral("628"));
    EXPECT_EQ(blank.GetField(1, 21, 10), QStringLiteral("2105551234"));
    EXPECT_EQ(blank.GetField(1, 32, 3), QStringLiteral("235"));
    // a part beyond the line, a line beyond the file, the line of a missing caption
    EXPECT_EQ(blank.GetField(1, 40, 5), QString());
    EXPECT_EQ(blank.GetField(2, 1, 5), QString());
    EXPECT_EQ(blank.GetField(-1, 1, 5), QString());

    const struct
    {
        const char *text, *currency;
        double amount, leading;
    } texts[] = {
        {"USD    100.00", "USD", 100, 0},
        {"  EUR 95.50  ", "EUR", 95.5, 0},
        {"10.00YQ", "YQ", 10, 10},
        {"0.9EUR", "EUR", 0.9, 0.9},
        {"usd 5", "", 5, 0},
        {"IT", "IT", 0, 0},
        {"EUR 1.2.3", "EUR", 0, 0},
        {"", "", 0, 0},
    };
    for (const auto &t : texts) {
        const QString text = QString::fromLatin1(t.text);
        EXPECT_EQ(TGabrielBlank::CurrencyOf(text), QString::fromLatin1(t.currency)) << t.text;
        EXPECT_DOUBLE_EQ(TGabrielBlank::AmountOf(text), t.amount) << t.text;
        EXPECT_DOUBLE_EQ(TGabrielBlank::LeadingNumber(text), t.leading) << t.text;
    }

    const struct
    {
        const char *text;
        QStringList items;
    } taxes[] = {
        {"10.00YQ/5.00YR", {QStringLiteral("10.00YQ"), QStringLiteral("5.00YR")}},
        {"  10.00YQ  5.00YR / 1.50XT", {QStringLiteral("10.00YQ"), QStringLiteral("5.00YR"), QStringLiteral("1.50XT")}},
        {"10.00YQ//5.00YR/", {QStringLiteral("10.00YQ"), QString(), QStringLiteral("5.00YR"), QString()}},
        {"\"1.00 A/B\" 2.00YR", {QStringLiteral("1.00 A/B"), QStringLiteral("2.00YR")}},
        {"", {}},
    };
    for (const auto &t : taxes)
        EXPECT_EQ(TGabrielBlank::TaxItems(QString::fromLatin1(t.text)), t.items) << t.text;
}

TEST(GabrielFields, theEquivalentFareFromTheRestrictions)
{
    const struct
    {
        const char *currency, *restrictions;
        double fare, equiv, rate;
    } cases[] = {
        // 100 x 0.9 = 90
        {"USD", "NONREF 1USD=0.9EUR", 100, 90, 0.9},
        // 123.40 x 0.85 = 104.89, rounded to whole units
        {"USD", "1USD=0.85EUR", 123.4, 105, 0.85},
        // 101 x 0.5 = 50.5, half away from zero
        {"USD", "1USD=0.5EUR", 101, 51, 0.5},
        // a rate of 0 counts as 1
        {"USD", "1USD=EUR", 100, 100, 1},
        // no rate of the fare currency: rate 1, the fare unrounded
        {"USD", "NONREF 1EUR=1.10 USD", 100.4, 100.4, 1},
        // "1.1USD" holds "1USD" too, with nothing after it: rate 1, and the fare rounded
        {"USD", "NONREF 1EUR=1.1USD", 100.4, 100, 1},
        {"USD", "", 100.4, 100.4, 1},
    };
    for (const auto &c : cases) {
        const TGabrielEquiv e = TGabrielBlank::EquivFromRestrictions(QString::fromLatin1(c.currency),
                                                                     QString::fromLatin1(c.restrictions), c.fare);
        EXPECT_DOUBLE_EQ(e.Fare, c.equiv) << c.restrictions;
        EXPECT_DOUBLE_EQ(e.Rate, c.rate) << c.restrictions;
    }
}

// --- the receipt XML document --------------------------------------------------------------------

QString at(xmlNodePtr node, const char *path)
{
    return XmlGetChildText(node, QString::fromLatin1(path));
}

TEST(GabrielDocument, theFieldsOfEachReceipt)
{
    const struct
    {
        const char *what;
        QString text;
        // "name=value" of main's elements and attributes
        QStringList main;
    } cases[] = {
        {"an e-ticket there and back in one currency", receiptText("return.txt"),
         {"date=05MAR24", "passenger=IVANOV/IVAN MR", "kod_avia=628", "ticketnumber=2105551234", "ticketnumber/@e-ticket=1",
          "conjunctiontickets=", "endorsement=NONREF/NONEND", "airlinedata=ABC123", "formofpayment=CASH", "fare=80",
          "fare/@currency=EUR", "equivfare=80", "equivfare/@currency=EUR", "equivfare/@kursfare=", "total=95",
          "total/@currency=EUR", "tax1=1", "tax1/@name=YQ", "tax1/@amount=10", "tax1/@currency=EUR", "tax2/@name=YR",
          "tax2/@amount=5", "tax3="}},
        {"a fare in dollars with its rate", receiptText("break.txt"),
         {"fare=100", "fare/@currency=USD", "equivfare=90", "equivfare/@kursfare=0.9", "equivfare/@currency=EUR",
          "total=95", "total/@currency=EUR", "endorsement=NONREF 1USD=0.9EUR", "tax1/@name=YQ", "tax1/@amount=3"}},
        {"a fare in dollars without a rate", receiptText("break.txt", replaced(QStringLiteral("1USD=0.9EUR"), QStringLiteral("NONEND"))),
         {"equivfare=100", "equivfare/@kursfare=1", "equivfare/@currency=EUR"}},
        {"a conjunction ticket", receiptText("conj.txt"), {"ticketnumber=2105551234", "conjunctiontickets=2105551235"}},
        {"a paper ticket paid by card", receiptText("paper.txt"),
         {"ticketnumber=4405551234", "ticketnumber/@e-ticket=", "formofpayment=CCVI411111XXXXXX1111"}},
        {"no restrictions and no form of payment",
         receiptText("return.txt", [](QString &t) {
             withoutLine(QStringLiteral("RESTRICTIONS"))(t);
             withoutLine(QStringLiteral("FORM OF PAYMENT"))(t);
         }),
         {"endorsement=", "formofpayment=", "passenger=IVANOV/IVAN MR", "total=95"}},
    };
    for (const auto &c : cases) {
        const XmlDocumentPtr doc = blankOf(c.text).ReceiptDocument();
        const QList<xmlNodePtr> mains = XmlSelectNodes(doc.get(), QStringLiteral("/root/document/main"));
        ASSERT_EQ(mains.size(), 1) << c.what;
        for (const QString &pair : c.main) {
            const qsizetype eq = pair.indexOf(u'=');
            EXPECT_EQ(XmlGetChildText(mains.first(), pair.left(eq)), pair.mid(eq + 1)) << c.what << ": " << pair.toStdString();
        }
    }
}

TEST(GabrielDocument, taxesCouponsAndTheReceiptText)
{
    const QString text = receiptText("return.txt");
    const XmlDocumentPtr doc = blankOf(text).ReceiptDocument();
    xmlNodePtr document = XmlSelectNodes(doc.get(), QStringLiteral("/root/document")).value(0);
    EXPECT_EQ(at(document, "taxes/@taxstring"), QStringLiteral("10.00YQ/5.00YR"));
    QStringList taxes;
    for (xmlNodePtr t : XmlChildElements(XmlChildNamed(document, QStringLiteral("taxes"))))
        taxes << at(t, ".") + u':' + at(t, "@name") + u':' + at(t, "@currency") + u':' + at(t, "@amount");
    EXPECT_EQ(taxes, QStringList({QStringLiteral("1:YQ:EUR:10"), QStringLiteral("2:YR:EUR:5")}));

    // the lines after a coupon (OPERATED, ARRIVAL) are passed over; two blank lines end them
    QStringList coupons;
    for (xmlNodePtr c : XmlChildElements(XmlChildNamed(document, QStringLiteral("coupones")))) {
        QStringList values {at(c, ".")};
        for (const char *name : {"date", "carrier", "flight", "portcode_from", "portname_from", "time", "portcode_to",
                                 "portname_to", "class", "status", "allow"})
            values << XmlGetAttribute(c, QString::fromLatin1(name));
        coupons << values.join(u'|');
    }
    EXPECT_EQ(coupons, QStringList({QStringLiteral("1|10MAR|B2|891|MSQ|MINSK NATIONAL|0730|FRA|FRANKFURT|Y|OK|20K"),
                                    QStringLiteral("2|15MAR|B2|892|FRA|FRANKFURT|1840|MSQ|MINSK NATIONAL|Y|OK|20K")}));
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // the parser hands CR LF back as LF
    const XmlDocumentPtr back = XmlLoadFromText(XmlSaveToText(doc.get()));
    EXPECT_EQ(XmlGetChildText(XmlSelectNodes(back.get(), QStringLiteral("/root/document")).value(0), QStringLiteral("filein")),
              normalised);
}

TEST(GabrielDocument, aReceiptWithControlCharactersReadsBack)
{
    // a form feed of the print and a "]]>" in the text still give a document that parses
    const QString text = receiptText("return.txt", replaced(QStringLiteral("THANK YOU"), QStringLiteral("\f]]> THANK YOU")));
    const XmlDocumentPtr doc = blankOf(text).ReceiptDocument();
    const XmlDocumentPtr back = XmlLoadFromText(XmlSaveToText(doc.get()));
    EXPECT_TRUE(XmlGetChildText(XmlSelectNodes(back.get(), QStringLiteral("/root/document")).value(0), QStringLiteral("filein"))
                    .contains(QStringLiteral(" ]]> THANK YOU")));
}

TEST(GabrielDocument, couponLinesRunningPastTheEndAreRefusedNamingTheFile)
{
    // the receipt ends with its first coupon line: line 11 would be read next
    QString error;
    try {
        blankOf(receiptText("broken.txt")).ReceiptDocument();
    } catch (const EFWError &e) {
        error = e.message();
    }
    EXPECT_EQ(error, QStringLiteral("Квитанция receipt.txt обрывается в строках купонов: нет строки 11"));
}

TEST(GabrielDocument, aTakenNameOfTheReceiptXmlGetsOneAppended)
{
    QTemporaryDir dir;
    const QDateTime time(QDate(2024, 3, 5), QTime(14, 30, 0));
    EXPECT_EQ(ReceiptXmlName(dir.path(), time), dir.path() + QStringLiteral("/240305143000.xml"));
    QFile(dir.filePath(QStringLiteral("240305143000.xml"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(ReceiptXmlName(dir.path(), time), dir.path() + QStringLiteral("/2403051430001.xml"));
    QFile(dir.filePath(QStringLiteral("2403051430001.xml"))).open(QIODevice::WriteOnly);
    // the folder as a setting may write it, with "\" and a closing separator
    EXPECT_EQ(ReceiptXmlName(QString(dir.path()).replace(u'/', u'\\') + u'\\', time),
              dir.path() + QStringLiteral("/24030514300011.xml"));
}

// --- the sales -----------------------------------------------------------------------------------

const char *const GabrielRows[] = {
    "UPDATE bso_type SET count_coupon = 4 WHERE type_id IN (9852, 9853)",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9877, 'GABRIEL', 'Продажа Gabriel')",
    "INSERT INTO flow_condition (flow_condition_id, name, tree_num, type_object, type_condition) VALUES (9966, 'Импортирован', 0, 2, 4)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_gabriel, is_eticket) VALUES (95, 9877, 9861, 1, 1, 1)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_gabriel, is_eticket) VALUES (96, 9877, 9864, 1, 1, 1)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_gabriel, is_eticket) VALUES (97, 9877, 9861, 1, 1, 0)",
};

class GabrielReceipt : public ImportersTest
{
protected:
    void SetUp() override
    {
        ImportersTest::SetUp();
        for (const char *sql : GabrielRows)
            exec(QString::fromUtf8(sql));
        ASSERT_TRUE(feed.isValid());
        SetConstValue(session, QStringLiteral("PATH_FILE_GABRIEL"), feed.path());
    }
    // The receipt written into the feed folder two minutes ago; its path.
    QString put(const char *name, const std::function<void(QString &)> &edit = {}, const QString &as = QString())
    {
        const QString path = feed.filePath(as.isEmpty() ? QString::fromLatin1(name) : as);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(receiptText(name, edit).toLatin1());
        f.close();
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime);
        return path;
    }
    bool load(const char *name, const std::function<void(QString &)> &edit = {})
    {
        TGabrielBlank blank;
        blank.LoadTicketFile(put(name, edit));
        return blank.LoadReceipt(session, lastSale);
    }
    QString row(const QString &sql) { return value(sql).toString(); }
    QString sale(const QString &columns, const QString &sabreNum = QStringLiteral("2105551234"))
    {
        return row(QStringLiteral("select ") + columns + QStringLiteral(" from scs_sale where sabre_num = '") + sabreNum
                   + QStringLiteral("'"));
    }
    QString coupons(const QString &sabreNum = QStringLiteral("2105551234"))
    {
        return row(QStringLiteral("select list(t, ';') from (select cast(d.num_coup as integer) || ':' || d.type_coup || ':' || "
                                  "coalesce(a.code_sim, '') || '-' || coalesce(b.code_sim, '') || ':' || coalesce(d.carrier, '') || "
                                  "coalesce(cast(cast(d.num_flight as integer) as varchar(10)), '') || ':' || "
                                  "coalesce(cast(d.ptime as varchar(30)), '') t from scs_sale_detail d "
                                  "join scs_sale s on s.scs_sale_id = d.scs_sale_id "
                                  "left join airport a on a.airport_id = d.airport_id "
                                  "left join airport b on b.airport_id = d.airport_to_id where s.sabre_num = '")
                   + sabreNum + QStringLiteral("' order by d.num_coup)"));
    }
    QString taxes(const char *table, const QString &sabreNum = QStringLiteral("2105551234"))
    {
        return row(QStringLiteral("select list(t, ' ') from (select y.short_name || '=' || cast(x.psum as numeric(12,2)) || "
                                  "':' || x.currency_id t from ") + QLatin1String(table)
                   + QStringLiteral(" x join scs_type_tax y on y.id = x.type_tax_id join scs_sale s on s.scs_sale_id = x.scs_sale_id "
                                    "where s.sabre_num = '") + sabreNum + QStringLiteral("' order by y.short_name)"));
    }
    QStringList xmlFiles() const { return QDir(feed.path()).entryList({QStringLiteral("*.xml")}, QDir::Files); }

    QTemporaryDir feed;
    TObjectID lastSale;
};

TEST_F(GabrielReceipt, anETicketThereAndBack)
{
    ASSERT_TRUE(load("return.txt"));
    EXPECT_EQ(sale(QStringLiteral("kod_avia || '|' || fio_pass || '|' || e_ticket || '|' || is_conj || '|' || rem || '|' || "
                                  "num_bron || '|' || cast(dat as date) || '|' || bso_type_id || '|' || flow_process_in_id || '|' || "
                                  "type_operation_id || '|' || type_pay || '|' || type_opl_txt || '|' || validator")),
              QStringLiteral("628|IVANOV/IVAN MR|1|0|NONREF/NONEND|ABC123|2024-03-05|9852|9877|9861|CASH|CA|BY77777"));
    // fare and total in EUR: the equivalent is the fare, 80.00 + 10.00 + 5.00 = 95.00
    EXPECT_EQ(sale(QStringLiteral("cast(psum_fare_decl as numeric(12,2)) || '|' || cur_fare_decl_id || '|' || "
                                  "cast(psum_fare as numeric(12,2)) || '|' || cast(kurs_fare as numeric(12,4)) || '|' || "
                                  "cast(psum_total as numeric(12,2)) || '|' || cur_fare_id")),
              QStringLiteral("80.00|9882|80.00|1.0000|95.00|9882"));
    EXPECT_EQ(taxes("scs_tax"), QStringLiteral("YQ=10.00:9882 YR=5.00:9882"));
    EXPECT_EQ(taxes("scs_tax_detail"), QStringLiteral("YQ=10.00:9882 YR=5.00:9882"));
    EXPECT_EQ(row(QStringLiteral("select list(scs_type_pay_id || ':' || cast(psum as numeric(12,2))) from scs_pay")),
              QStringLiteral("9883:95.00"));
    EXPECT_EQ(coupons(), QStringLiteral("1:1:MSQ-FRA:B2891:2024-03-10 07:30:00.0000;2:1:FRA-MSQ:B2892:2024-03-15 18:40:00.0000;"
                                        "3:0:-:0:;4:0:-:0:"));
    // the carrier B2 was added: the load log goes into the change log
    EXPECT_EQ(TicketLoadLog(), QStringLiteral("Добавлен перевозчик B2"));
    EXPECT_EQ(sale(QStringLiteral("ticket_status")), QStringLiteral("1"));
    EXPECT_EQ(row(QStringLiteral("select gds_type from scs_sale_advanced")), QStringLiteral("3"));
    EXPECT_TRUE(row(QStringLiteral("select file_in from scs_sale_advanced")).contains(QStringLiteral("NAME: IVANOV/IVAN MR")));
    EXPECT_EQ(lastSale.toInt(), value(QStringLiteral("select scs_sale_id from scs_sale")).toLongLong());
    EXPECT_EQ(balloons, QStringList({QStringLiteral("Зелмар|Билет №628 2105551234 успешно загружен")}));

    // the receipt XML beside the feed, written whole under its stamp: no other file is left
    const QStringList written = xmlFiles();
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{12}\\.xml$")).match(written.first()).hasMatch()) << written.first().toStdString();
    EXPECT_EQ(QDir(feed.path()).entryList(QDir::Files).size(), 2);
    QFile xml(feed.filePath(written.first()));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const XmlDocumentPtr doc = XmlLoadFromText(xml.readAll());
    EXPECT_EQ(XmlGetChildText(xmlDocGetRootElement(doc.get()), QStringLiteral("document/main/ticketnumber")),
              QStringLiteral("2105551234"));
}

TEST_F(GabrielReceipt, aFareInAnotherCurrencyAndARouteBreak)
{
    const struct
    {
        const char *what;
        QString number, rate;
        QString fares;
    } cases[] = {
        // USD 100.00 at 0.9 = EUR 90; total 90 + 3 + 2 = 95
        {"with the rate", QStringLiteral("2105551234"), QStringLiteral("1USD=0.9EUR"), QStringLiteral("100.00|9881|90.00|0.9000|95.00|9882")},
        // no rate of USD: the fare itself at rate 1, the total as printed
        {"without a rate", QStringLiteral("2105551240"), QStringLiteral("NONEND"),
         QStringLiteral("100.00|9881|100.00|1.0000|95.00|9882")},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(load("break.txt", [&](QString &t) {
            t.replace(QStringLiteral("1USD=0.9EUR"), c.rate);
            t.replace(QStringLiteral("2105551234"), c.number);
        })) << c.what;
        EXPECT_EQ(sale(QStringLiteral("cast(psum_fare_decl as numeric(12,2)) || '|' || cur_fare_decl_id || '|' || "
                                      "cast(psum_fare as numeric(12,2)) || '|' || cast(kurs_fare as numeric(12,4)) || '|' || "
                                      "cast(psum_total as numeric(12,2)) || '|' || cur_fare_id"),
                       c.number),
                  c.fares)
            << c.what;
        EXPECT_EQ(taxes("scs_tax", c.number), QStringLiteral("YQ=3.00:9882 YR=2.00:9882")) << c.what;
        // FRA and MUC differ: a void coupon between the flights, one more after them
        EXPECT_EQ(coupons(c.number), QStringLiteral("1:1:MSQ-FRA:B2891:2024-03-10 07:30:00.0000;2:0:-:0:;"
                                                    "3:1:MUC-JFK:LH410:2024-03-12 10:15:00.0000;4:0:-:0:"))
            << c.what;
    }
}

TEST_F(GabrielReceipt, aConjunctionTicketIsSplitOff)
{
    ASSERT_TRUE(load("conj.txt"));
    const QString main = sale(QStringLiteral("scs_sale_id"));
    EXPECT_EQ(sale(QStringLiteral("is_conj || '|' || coalesce(conj_ticket, '') || '|' || type_operation_id")), QStringLiteral("1||9861"));
    EXPECT_EQ(sale(QStringLiteral("is_conj || '|' || main_id || '|' || type_operation_id || '|' || flow_process_in_id || '|' || "
                                  "kod_avia || '|' || fio_pass"),
                   QStringLiteral("2105551235")),
              QStringLiteral("0|") + main + QStringLiteral("|9864|9877|628|IVANOV/IVAN MR"));
    EXPECT_EQ(coupons(), QStringLiteral("1:1:MSQ-FRA:B2891:2024-03-10 07:30:00.0000;2:1:FRA-MSQ:B2892:2024-03-15 18:40:00.0000;"
                                        "3:0:-:0:;4:0:-:0:"));
    EXPECT_EQ(coupons(QStringLiteral("2105551235")), QStringLiteral("1:0:-:0:;2:0:-:0:;3:0:-:0:;4:0:-:0:"));
    // the source text goes with both sales
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_advanced where gds_type = 3")).toInt(), 2);
}

TEST_F(GabrielReceipt, aCardNumberIsStoredOnlyMasked)
{
    ASSERT_TRUE(load("paper.txt"));
    EXPECT_EQ(sale(QStringLiteral("e_ticket || '|' || bso_type_id || '|' || type_opl_txt || '|' || type_pay"), QStringLiteral("4405551234")),
              QStringLiteral("0|9853|CC|CCVI411111XXXXXX1111"));
    EXPECT_EQ(row(QStringLiteral("select scs_type_pay_id || '|' || cast(psum as numeric(12,2)) || '|' || add_num || '|' || reason "
                                 "from scs_pay")),
              QStringLiteral("9886|95.00|VI411111XXXXXX1111|CCVI411111XXXXXX1111"));
    const QString source = row(QStringLiteral("select file_in from scs_sale_advanced"));
    EXPECT_TRUE(source.contains(QStringLiteral("CCVI411111XXXXXX1111/1226"))) << source.toStdString();
    // the whole number is in no stored row, nor in the receipt XML beside the feed
    EXPECT_EQ(saleTablesSnapshot().count(QStringLiteral("4111111111111111")), 0);
    const QStringList written = xmlFiles();
    ASSERT_EQ(written.size(), 1);
    QFile xml(feed.filePath(written.first()));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray text = xml.readAll();
    EXPECT_FALSE(text.contains("4111111111111111"));
    EXPECT_TRUE(text.contains("CCVI411111XXXXXX1111/1226"));
}

TEST_F(GabrielReceipt, aReceiptXmlWithAWholeCardNumberIsStoredMasked)
{
    // receipt XML written elsewhere: the reader masks what it stores
    const QByteArray xml = QByteArrayLiteral(
        "<root><document><main><date>05MAR24</date><kod_avia>628</kod_avia>"
        "<ticketnumber e-ticket=\"1\">2105551260</ticketnumber><formofpayment>CCVI4111111111111111</formofpayment>"
        "<fare currency=\"EUR\">80</fare><equivfare currency=\"EUR\">80</equivfare><total currency=\"EUR\">80</total>"
        "</main><coupones/><filein><![CDATA[FORM OF PAYMENT: CCVI4111111111111111/1226]]></filein></document></root>");
    EXPECT_TRUE(LoadReceiptXml(session, QStringLiteral("receipt.xml"), xml, lastSale));
    EXPECT_EQ(sale(QStringLiteral("type_pay"), QStringLiteral("2105551260")), QStringLiteral("CCVI411111XXXXXX1111"));
    EXPECT_EQ(row(QStringLiteral("select add_num from scs_pay")), QStringLiteral("VI411111XXXXXX1111"));
    EXPECT_EQ(row(QStringLiteral("select file_in from scs_sale_advanced")),
              QStringLiteral("FORM OF PAYMENT: CCVI411111XXXXXX1111/1226"));
    EXPECT_EQ(saleTablesSnapshot().count(QStringLiteral("4111111111111111")), 0);
}

TEST_F(GabrielReceipt, missingCaptionsAndUnknownCurrenciesStillLoad)
{
    const struct
    {
        const char *what;
        QString number;
        std::function<void(QString &)> edit;
        QString fields, log;
    } cases[] = {
        {"no restrictions and no form of payment", QStringLiteral("2105551234"),
         [](QString &t) {
             withoutLine(QStringLiteral("RESTRICTIONS"))(t);
             withoutLine(QStringLiteral("FORM OF PAYMENT"))(t);
         },
         QStringLiteral("||0|95.00"), QStringLiteral("Добавлен перевозчик B2")},
        // the carrier is known by then
        {"a currency no book has", QStringLiteral("2105551250"), replaced(QStringLiteral("FARE: BASE EUR"), QStringLiteral("FARE: BASE XYZ")),
         QStringLiteral("NONREF/NONEND|CASH|1|95.00"), QStringLiteral("Валюта XYZ не найдена\r\nБилет 628 2105551250")},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(load("return.txt", [&](QString &t) {
            c.edit(t);
            t.replace(QStringLiteral("2105551234"), c.number);
        })) << c.what;
        EXPECT_EQ(sale(QStringLiteral("coalesce(rem, '') || '|' || coalesce(type_pay, '') || '|' || "
                                      "(select count(*) from scs_pay p where p.scs_sale_id = scs_sale.scs_sale_id) || '|' || "
                                      "cast(psum_total as numeric(12,2))"),
                       c.number),
                  c.fields)
            << c.what;
        EXPECT_EQ(TicketLoadLog(), c.log) << c.what;
    }
}

TEST_F(GabrielReceipt, noProcessOrATicketLoadedBeforeMakeTheResultFalse)
{
    EXPECT_TRUE(load("return.txt"));
    // the same receipt again: stored once more, but false for the caller to roll back
    EXPECT_FALSE(load("return.txt"));
    EXPECT_TRUE(TicketLoadLog().contains(QStringLiteral("Билет 628 2105551234 Продажа уже загружен!")))
        << TicketLoadLog().toStdString();

    exec(QStringLiteral("DELETE FROM scs_service WHERE scs_service_id = 95"));
    EXPECT_FALSE(load("return.txt", replaced(QStringLiteral("2105551234"), QStringLiteral("2105551299"))));
    EXPECT_TRUE(TicketLoadLog().contains(QStringLiteral("Бизнес процесс не найден АК 628\r\nТип: пассажирский.")))
        << TicketLoadLog().toStdString();
}

TEST_F(GabrielReceipt, withoutTheFolderSettingNothingIsWrittenOrStored)
{
    SetConstValue(session, QStringLiteral("PATH_FILE_GABRIEL"), QString());
    TGabrielBlank blank;
    blank.LoadTicketFile(put("return.txt"));
    EXPECT_EQ(failure([&] { blank.LoadReceipt(session, lastSale); }), QStringLiteral("Не указан каталог загрузки M из Gabriel"));
    EXPECT_TRUE(xmlFiles().isEmpty());
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);
}

TEST_F(GabrielReceipt, theFeedLoadsAReceiptOnceAndSetsTheOthersAside)
{
    session->Commit();
    TObjectID last;
    const TFeedReader reader = GabrielFeedReader(session, nullptr, &last);
    const auto step = [&](const QString &path) { return LoadFeedFile(session, QStringLiteral("gabriel"), feed.path(), path, reader); };
    const TFeedFileOutcome once = step(put("return.txt", {}, QStringLiteral("a.txt")));
    ASSERT_TRUE(once.Loaded) << once.Error.toStdString();
    EXPECT_EQ(last.toInt(), value(QStringLiteral("select scs_sale_id from scs_sale")).toLongLong());
    const QString before = saleTablesSnapshot();

    const struct
    {
        const char *what;
        QString path;
        QString error;
    } refused[] = {
        {"the same receipt again", put("return.txt", {}, QStringLiteral("b.txt")), QStringLiteral("Ошибка загрузки")},
        {"a receipt of no blank type, so without process",
         put("return.txt", replaced(QStringLiteral("6282105551234"), QStringLiteral("6289905551234")), QStringLiteral("c.txt")),
         QStringLiteral("Ошибка загрузки")},
        {"a receipt broken off in its coupons", put("broken.txt"),
         QStringLiteral("Квитанция ") + feed.filePath(QStringLiteral("broken.txt"))
             + QStringLiteral(" обрывается в строках купонов: нет строки 11")},
    };
    for (const auto &r : refused) {
        const TFeedFileOutcome outcome = step(r.path);
        EXPECT_FALSE(outcome.Loaded) << r.what;
        EXPECT_EQ(outcome.Error, r.error) << r.what;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("/\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d1*\\.bad$")).match(outcome.MovedTo).hasMatch())
            << r.what << ": " << outcome.MovedTo.toStdString();
        EXPECT_TRUE(QFile::exists(outcome.MovedTo)) << r.what;
        EXPECT_EQ(saleTablesSnapshot(), before) << r.what;
    }
    EXPECT_TRUE(errorLogHas(QStringLiteral("gabriel")));
    QFile log(ProgramFolder() + QStringLiteral("/errors_log.xml"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(QStringLiteral("Ошибка загрузки").toUtf8()));
    // the loaded receipt went to the archive; each receipt read wrote its XML, the broken one none
    EXPECT_TRUE(once.MovedTo.contains(QStringLiteral("/Archive/"))) << once.MovedTo.toStdString();
    EXPECT_EQ(xmlFiles().size(), 3);
}

} // namespace gabriel_receipt_test
