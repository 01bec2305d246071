// The shared ticket routines on Firebird: the MCO fold, ticket owners from the agent map, card
// payments (no whole card number stored anywhere), source texts, validators, the two cashier
// report checks and the loader error log.
#include "importers_fixture.h"

#include <sales/importers/scs_ticket_functions.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_xml.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zelmar::testing;

namespace ticket_routines_test {

// Runs the shared ticket routines against a real database and compares what they leave behind. A
// test usually builds sales, coupons and payments with the fixture's helpers, calls a routine,
// then reads the result from the objects or straight from the tables by SQL. Reading the tables
// matters where a routine stores its own changes, as the object alone would not show that. The two
// file helpers serve the tests whose routines work on XML files: the agent map and the error log.
class TicketRoutines : public ImportersTest
{
protected:
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // A fatal assertion inside a helper leaves only the helper, so the calling test goes on
        // after a failed open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty bytes, so its absence shows up as a failed
        // comparison in the caller.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The sale starts with coupons 1, 2 and 3, and the fold is expected to leave four coupons, all of
// type 3, with the itinerary on the first and the fare text on the sale.
TEST_F(TicketRoutines, anMcoHoldsTheItineraryAndTheFareText)
{
    auto sale = newSale();
    TpdSaleDetail *c = coupon(sale.get(), 1, 1, QStringLiteral("SU"), QStringLiteral("YOW"));
    c->SetLoading(true);
    c->SetNumFlight(12);
    c->SetClass1(QStringLiteral("Y"));
    c->SetDateOrig(day(5, 3, 2026));
    c->SetAirportID(id(Svo));
    c->SetAirportToID(id(Led));
    c->SetStatus(QStringLiteral("OK"));
    c->SetLoading(false);
    // Coupon 2 gets no flight data. The expected itinerary goes straight from SU12 to SU13, so
    // such a coupon must add neither text nor an extra slash.
    coupon(sale.get(), 2, 0);
    TpdSaleDetail *back = coupon(sale.get(), 3, 1, QStringLiteral("SU"), QStringLiteral("YOW"));
    back->SetLoading(true);
    back->SetNumFlight(13);
    back->SetClass1(QStringLiteral("Y"));
    back->SetDateOrig(day(12, 3, 2026));
    back->SetAirportID(id(Led));
    back->SetAirportToID(id(Svo));
    back->SetStatus(QStringLiteral("OK"));
    back->SetLoading(false);
    sale->SetLoading(true);
    sale->SetPsumFareDecl(100);
    sale->SetLoading(false);
    sale->Save();
    // Nothing saves the sale after this call, so the queries below see only what the fold itself
    // wrote to the database.
    FoldIntoMco(session, sale.get());
    const QString of = IDToStr(sale->GetID());
    // LIST has no ordering of its own; the ordered inner select feeds it the coupons by number,
    // which keeps the compared string stable.
    EXPECT_EQ(value(QStringLiteral("select list(cast(num_coup as integer) || ':' || type_coup, ' ') from (select num_coup, type_coup from "
                                   "scs_sale_detail where scs_sale_id = ")
                    + of + QStringLiteral(" order by num_coup)"))
                  .toString(),
              QStringLiteral("1:3 2:3 3:3 4:3"));
    // Each leg is carrier, flight, class and date, then the two airports with the status, then the
    // fare basis: SU, 12, Y and 5 March give SU12Y05MAR, followed by SVOLEDOK and YOW. A slash
    // parts the legs.
    EXPECT_EQ(value(QStringLiteral("select coupon_info from scs_sale_detail where num_coup = 1 and scs_sale_id = ") + of).toString(),
              QStringLiteral("SU12Y05MAR SVOLEDOK YOW/SU13Y12MAR LEDSVOOK YOW"));
    EXPECT_EQ(value(QStringLiteral("select rem2 from scs_sale where scs_sale_id = ") + of).toString(),
              QStringLiteral("FARE:USD100.00"));
}

TEST_F(TicketRoutines, theAgentMapGivesTheTicketsOwnerOrRefusesIt)
{
    // The routine is given no path: it finds the map in the program folder by itself, so the test
    // has to write the file exactly there.
    const QString map = ProgramFolder() + QStringLiteral("/tickets.xml");
    const struct
    {
        const char *what;
        const char *agent;
        // The kind selects which entries of the map are consulted: 5 reads the sabre ones, 4 the
        // sirena ones, and 3 matches nothing even for an agent code that kind 5 accepts.
        int kind;
        const char *owner;
        // The expected refusal text; empty means the call must go through without an exception.
        QString failure;
    } cases[] = {
        {"a Sabre code inside the agent code", "1234AB", 5, "IVANOV", {}},
        {"a Sabre entry without owner: the power owner as written", "77CD", 5, "Petrov", {}},
        {"a Sabre entry with neither: unchanged", "EF", 5, "KEEP", {}},
        {"a Sirena code matches exactly", "ABC", 4, "SIDOROV", {}},
        {"a Sirena code inside another does not", "XABC", 4, "KEEP", {}},
        {"a refusing Sirena entry", "REF", 4, "KEEP", QStringLiteral("Билет 2105551234 пропущен")},
        {"the refusal is the Sirena entry's only", "REF1", 4, "KEEP", {}},
        {"no entry", "ZZZ", 5, "KEEP", {}},
        {"another kind", "1234AB", 3, "KEEP", {}},
    };
    // The first entry is in lower case on purpose: "ab" must still match 1234AB, and its owner
    // "ivanov" must arrive as IVANOV. A power owner keeps its spelling, so Petrov stays Petrov.
    // REF1 has no Load attribute, which must not count as a refusal.
    writeFile(map, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><gds>"
                              "<sabre><kod>ab</kod><owner>ivanov</owner></sabre>"
                              "<sabre><kod>CD</kod><owner></owner><power_owner>Petrov</power_owner></sabre>"
                              "<sabre><kod>EF</kod></sabre>"
                              "<sirena Load=\"True\"><kod>ABC</kod><owner>sidorov</owner></sirena>"
                              "<sirena Load=\"False\"><kod>REF</kod><owner>x</owner></sirena>"
                              "<sirena><kod>REF1</kod></sirena>"
                              "</gds></root>"));
    for (const auto &c : cases) {
        auto sale = newSale();
        // The ticket number is set because the refusal message quotes it.
        sale->SetSabreNum(QStringLiteral("2105551234"));
        sale->SetOwnerRaw(QStringLiteral("KEEP"));
        EXPECT_EQ(failure([&] { ApplyTicketsOwner(sale.get(), QString::fromLatin1(c.agent), c.kind); }), c.failure) << c.what;
        // The owner is checked after a refusal as well: the refused sale must still have KEEP.
        EXPECT_EQ(sale->Owner(), QString::fromLatin1(c.owner)) << c.what;
    }
    // without a map nothing happens
    QFile::remove(map);
    auto sale = newSale();
    sale->SetOwnerRaw(QStringLiteral("KEEP"));
    // The same agent code and kind gave IVANOV above, so KEEP here also shows that the map is
    // looked up at each call and not remembered from an earlier one.
    ApplyTicketsOwner(sale.get(), QStringLiteral("1234AB"), 5);
    EXPECT_EQ(sale->Owner(), QStringLiteral("KEEP"));
}

// The whole card number of a form of payment is stored nowhere: the payment keeps it masked,
// its text and the sale's texts repeat only the masked form; expiry and approval code stay.
TEST_F(TicketRoutines, cardPaymentsKeepOnlyTheMaskedNumber)
{
    const QString whole = QStringLiteral("4111111111111111");
    auto sale = newSale();
    // The number is planted in the sale's own fields as well as in the payment's reason, since
    // masking the payment alone would leave it readable there.
    sale->SetTypePay(QStringLiteral("CCVI") + whole);
    sale->SetFileSabre(QStringLiteral("FOP CCVI") + whole + QStringLiteral("/1225/N123456"));
    TpdPay *card = pay(sale.get(), PayCard, 100);
    card->SetReason(QStringLiteral("CCVI") + whole + QStringLiteral("/1225/N123456"));
    TpdPay *noApproval = pay(sale.get(), PayCard, 50);
    noApproval->SetReason(QStringLiteral("CCCA5500000000000004/0726"));
    TpdPay *cash = pay(sale.get(), PayCash, 10);
    cash->SetReason(QStringLiteral("CASH"));
    // The SQL run inside is recorded, so parsing, storing the source text and saving all have to
    // happen within this function to be covered by the check at the end.
    const QStringList statements = statementsDuring([&] {
        ParseCardPayments(session, sale.get());
        StoreSourceFile(session, sale.get(), QStringLiteral("T-K555-2105551234\r\nFOP CCVI") + whole + QStringLiteral("/1225/N123456\r\n"), 1);
        sale->Save();
    });
    // The mask keeps the two-letter card code, the first six digits and the last four:
    // 4111111111111111 becomes 411111, six X and 1111.
    EXPECT_EQ(card->AddNum(), QStringLiteral("VI411111XXXXXX1111"));
    // The expiry is month then year, stored as the first day of that month: 1225 gives 1 December
    // 2025.
    EXPECT_EQ(card->AddDat().toDate(), QDate(2025, 12, 1));
    // The approval code loses its leading N; a reason that ends after the expiry, like the second
    // card's, leaves the document number empty.
    EXPECT_EQ(card->DocNum(), QStringLiteral("123456"));
    EXPECT_EQ(card->AddInf(), QStringLiteral(" № VI411111XXXXXX1111"));
    EXPECT_EQ(card->Reason(), QStringLiteral("CCVI411111XXXXXX1111/1225/N123456"));
    EXPECT_EQ(noApproval->AddNum(), QStringLiteral("CA550000XXXXXX0004"));
    EXPECT_EQ(noApproval->AddDat().toDate(), QDate(2026, 7, 1));
    EXPECT_TRUE(noApproval->DocNum().isEmpty());
    EXPECT_TRUE(cash->AddNum().isEmpty());
    EXPECT_EQ(value(QStringLiteral("select file_in from scs_sale_advanced where scs_sale_id = ") + IDToStr(sale->GetID())).toString(),
              QStringLiteral("T-K555-2105551234\r\nFOP CCVI411111XXXXXX1111/1225/N123456\r\n"));
    EXPECT_EQ(value(QStringLiteral("select gds_type from scs_sale_advanced where scs_sale_id = ") + IDToStr(sale->GetID())).toInt(), 1);
    const QString tables = saleTablesSnapshot();
    EXPECT_FALSE(tables.contains(whole));
    EXPECT_FALSE(tables.contains(QStringLiteral("5500000000000004")));
    // Keeps the two checks above honest: a snapshot that missed the payments would pass them, but
    // it could not contain the masked number.
    EXPECT_TRUE(tables.contains(QStringLiteral("VI411111XXXXXX1111")));
    // A number written first and masked later would be gone from the tables yet still stand in a
    // statement, so the statements are searched too.
    for (const QString &sql : statements)
        EXPECT_FALSE(sql.contains(whole)) << sql.toStdString();
}

// The source text and the fare-calculation rows go to the conjunction sales too.
TEST_F(TicketRoutines, aConjunctionSaleGetsTheSourceTextAndRowsOfItsMainSale)
{
    auto main = newSale();
    coupon(main.get(), 1, 1, QStringLiteral("SU"));
    main->SetProreitInfo(QStringLiteral("MOW SU LED100.00NUC100.00END ROE1.0"));
    main->Save();
    auto child = newSale();
    child->SetTypeOperationID(id(OpSubSale));
    child->SetMainParentID(main->GetID());
    // The child is linked to its main sale and saved before the routines run, because they are
    // handed only the main sale and have to find the child themselves.
    child->Save();
    StoreSourceFile(session, main.get(), QStringLiteral("RAW"), 2);
    ParseFareCalc(main.get());
    for (TpdSale *s : {main.get(), child.get()}) {
        const QString of = IDToStr(s->GetID());
        // One row for each sale: the fare rows must join the record that already holds the source
        // text instead of starting a second one.
        EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_advanced where scs_sale_id = ") + of).toInt(), 1);
        EXPECT_EQ(value(QStringLiteral("select file_in || '/' || gds_type from scs_sale_advanced where scs_sale_id = ") + of).toString(),
                  QStringLiteral("RAW/2"));
        // The calculation MOW SU LED100.00 yields a row that ends in LED, flown by SU, with a fare
        // of 100.00.
        EXPECT_TRUE(value(QStringLiteral("select file_xml from scs_sale_advanced where scs_sale_id = ") + of)
                        .toString()
                        .contains(QStringLiteral("fromto=\"LED\" carrier=\"SU\" farecalc=\"100.00\"")));
    }
}

// In these cases the loading mark wins without a matching agency code, the code is tried when the
// mark is off, and with neither the routine answers false and leaves validator, name and
// organisation empty.
TEST_F(TicketRoutines, theValidatorOfALoadedSale)
{
    const struct
    {
        const char *what;
        bool autoLoad;
        const char *numIata;
        qint64 validator;
        const char *name;
    } cases[] = {
        {"marked for loading", true, "XX", ValAuto, "BY77777"},
        {"by the agency code on the sale's date", false, "BY12345", Val2025, "BY12345"},
        {"none", false, "XX", 0, ""},
    };
    for (const auto &c : cases) {
        // The setting is global and outlives a single case, so it is written anew on each pass.
        ScsWriteText(session, {"IS_FILL_VALIDATOR", ScsScope::Global}, ScsFlag::Write(c.autoLoad));
        auto sale = newSale();
        sale->SetNumIATA(QString::fromLatin1(c.numIata));
        EXPECT_EQ(FillSaleValidator(session, sale.get()), c.validator != 0) << c.what;
        EXPECT_EQ(sale->ValidatorID().toInt(), c.validator) << c.what;
        EXPECT_EQ(sale->ValidatorName(), QString::fromLatin1(c.name)) << c.what;
        EXPECT_EQ(sale->OrgID().toInt(), c.validator ? Agency : 0) << c.what;
    }
}

TEST_F(TicketRoutines, theCashierReportChecks)
{
    exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, in_report, kol_bso, dat_begin, "
                        "status) VALUES (9771, 9884, 0, 0, '2026-03-10', 1)"));
    auto sale = newSale();
    sale->Save();
    // The sale is tied to the report by direct SQL, which sets the report, the owner and the
    // status together without going through the model.
    exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = 9771, owner = 'KASSIR', ticket_status = 1 where scs_sale_id = ")
         + IDToStr(sale->GetID()));
    // A sale with status 1 blocks the report of its own cashier only: OTHER has no such sale and
    // passes. Once the status is 5, KASSIR passes too.
    EXPECT_FALSE(CheckStatusForReportKassir(session, QStringLiteral("KASSIR"), id(9771)));
    EXPECT_TRUE(CheckStatusForReportKassir(session, QStringLiteral("OTHER"), id(9771)));
    exec(QStringLiteral("update scs_sale set ticket_status = 5 where scs_sale_id = ") + IDToStr(sale->GetID()));
    EXPECT_TRUE(CheckStatusForReportKassir(session, QStringLiteral("KASSIR"), id(9771)));
    // The cash rests come from the cashier report's own text: a cash row closing at 0.00 leaves no
    // rest, one closing at 70 does.
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/sales/reports/sql/"));
    exec(QStringLiteral("INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, psum_curr_in, "
                        "psum_curr_oborot_out, psum_curr_out) VALUES (9773, 9771, 100, 100, 0.00)"));
    EXPECT_TRUE(CheckMoneyRest(session, id(9771)));
    exec(QStringLiteral("UPDATE scs_money_kassir SET psum_curr_out = 70 WHERE scs_money_kassir_id = 9773"));
    EXPECT_FALSE(CheckMoneyRest(session, id(9771)));
    // This report was given no cash row, and having no rows counts as having no rest.
    EXPECT_TRUE(CheckMoneyRest(session, id(9772)));
}

// Five entries are written one at a time, with the log damaged after the third, to show both that
// entries accumulate and that a broken log costs neither its old bytes nor the new entry.
TEST_F(TicketRoutines, theLoaderErrorLogGrowsAndAnUnreadableOneIsSetAside)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("errors_log.xml"));
    WriteLoaderError(session, QStringLiteral("sabre"), QStringLiteral("/feeds/sabre/oadp.001"), log, QStringLiteral("Ошибка 1"));
    WriteLoaderError(session, QStringLiteral("sabre"), QStringLiteral("/feeds/sabre/oadp.002"), log, QStringLiteral("Ошибка 2"));
    WriteLoaderError(session, QStringLiteral("amadeus"), QStringLiteral("/feeds/air/a.air"), log, QStringLiteral("Ошибка 3"));
    XmlDocumentPtr doc = XmlLoadFromText(readFile(log));
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    // There must be a single exceptions element with one child for each loader: both sabre errors
    // share a parent, and the amadeus one gets its own.
    EXPECT_TRUE(XmlGetChildText(root, QStringLiteral("exceptions[2]/sabre/error/file")).isEmpty());
    EXPECT_TRUE(XmlGetChildText(root, QStringLiteral("exceptions/sabre/error[3]/file")).isEmpty());
    EXPECT_EQ(XmlGetChildText(root, QStringLiteral("exceptions/sabre/error[1]/description")), QStringLiteral("Ошибка 1"));
    EXPECT_EQ(XmlGetChildText(root, QStringLiteral("exceptions/sabre/error[2]/file")), QStringLiteral("/feeds/sabre/oadp.002"));
    EXPECT_EQ(XmlGetChildText(root, QStringLiteral("exceptions/amadeus/error/description")), QStringLiteral("Ошибка 3"));
    EXPECT_FALSE(XmlGetChildText(root, QStringLiteral("exceptions/amadeus/error/date")).isEmpty());
    // date, user, file, description in that order
    EXPECT_EQ(XmlGetChildText(root, QStringLiteral("exceptions/amadeus/error/*[3]")), QStringLiteral("/feeds/air/a.air"));

    // a log cut off in the middle: set aside, and a new one begun
    writeFile(log, QByteArray("<?xml version=\"1.0\"?><root><exceptions><sabre><error><date>"));
    WriteLoaderError(session, QStringLiteral("sabre"), QStringLiteral("/feeds/sabre/oadp.003"), log, QStringLiteral("Ошибка 4"));
    // Replacing the document frees the old tree, so the earlier root pointer is no longer valid
    // and the root is fetched again from here on.
    doc = XmlLoadFromText(readFile(log));
    EXPECT_EQ(XmlGetChildText(xmlDocGetRootElement(doc.get()), QStringLiteral("exceptions/sabre/error[1]/description")),
              QStringLiteral("Ошибка 4"));
    EXPECT_TRUE(XmlGetChildText(xmlDocGetRootElement(doc.get()), QStringLiteral("exceptions/sabre/error[2]/file")).isEmpty());
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("errors_log.xml.corrupt*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The damaged log must survive byte for byte under its new name.
    EXPECT_EQ(readFile(dir.filePath(aside.first())), QByteArray("<?xml version=\"1.0\"?><root><exceptions><sabre><error><date>"));
    // the next entry goes into the new log
    WriteLoaderError(session, QStringLiteral("sabre"), QStringLiteral("/feeds/sabre/oadp.004"), log, QStringLiteral("Ошибка 5"));
    doc = XmlLoadFromText(readFile(log));
    EXPECT_EQ(XmlGetChildText(xmlDocGetRootElement(doc.get()), QStringLiteral("exceptions/sabre/error[2]/description")),
              QStringLiteral("Ошибка 5"));
    // Two files in all, the new log and the one set aside: the last entry must neither set another
    // log aside nor leave a temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

} // namespace ticket_routines_test
