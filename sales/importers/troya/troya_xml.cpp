// Reading Troya electronic-ticket XML.
#include "troya_xml.h"

#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/ticket_blank.h>
#include <sales/importers/xml/ticket_xml_steps.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_type_tax.h>
#include <sales/model/scs_sale.h>

#include <core/base/fw_xml.h>

#include <QTime>

#include <memory>

namespace {

// Each TICKET element of a Troya file becomes one stored sale with its payment, tax and coupon
// rows. The stylesheet marker is cut from the text before parsing, since plain text ahead of the
// root element is not well-formed XML. The sale is saved right after its header, before the rows
// that carry its id are made. Payments come before the difference tax, which needs the total and
// fare they leave on the sale, and the finishing steps run last in several calls. Nothing is
// committed here, so after an exception the caller has to undo the rows already saved.
const QByteArray StylesheetMarker = QByteArrayLiteral("xmlxslt eticket.xsl");

// The text without the stylesheet reference's marker, letter case ignored.
QByteArray withoutMarker(QByteArray text)
{
    // The position found in the lower-case copy is valid in the original because lowering keeps
    // the length. The search starts afresh after each removal, as the text has shifted, and it
    // ends because every pass shortens the text. The marker itself must stay in lower case to be
    // found.
    for (qsizetype at = text.toLower().indexOf(StylesheetMarker); at >= 0; at = text.toLower().indexOf(StylesheetMarker))
        text.remove(at, StylesheetMarker.size());
    return text;
}

QString troyaText(xmlNodePtr node, const char *path)
{
    return XmlGetChildText(node, QString::fromLatin1(path));
}

// The last node of the relative path, none when there is none.
QList<xmlNodePtr> nodesBelow(xmlNodePtr node, const QString &path)
{
    // The list holds the matches of the level reached so far, starting with the node itself, and
    // each name of the path replaces it with the matching children. All matches are returned in
    // document order, and a name without a match leaves the result empty.
    QList<xmlNodePtr> found {node};
    for (const QString &name : path.split(u'/')) {
        QList<xmlNodePtr> next;
        for (xmlNodePtr n : found)
            for (xmlNodePtr c : XmlChildElements(n))
                if (QString::fromUtf8(reinterpret_cast<const char *>(c->name)) == name)
                    next << c;
        found = next;
    }
    return found;
}

// "MINSK (MSQ)": the code between the brackets and the name before them, as written.
void splitAirport(const QString &text, QString &code, QString &name)
{
    // Without an opening bracket the code is empty and the whole text is the name.
    const int open = text.indexOf(u'(');
    const int close = text.indexOf(u')', open + 1);
    // For "MINSK (MSQ)" the brackets are at 6 and 10, which gives the three characters from 7,
    // "MSQ", and the name "MINSK " with its space. A bracket that is never closed gives an empty
    // code but still ends the name.
    code = open >= 0 && close > open ? text.mid(open + 1, close - open - 1) : QString();
    name = open >= 0 ? text.left(open) : text;
}

void readHeader(TpdSale *sale, xmlNodePtr ticket)
{
    sale->SetNumBrone(troyaText(ticket, "CONFNO"));
    sale->SetISI(troyaText(ticket, "ISIM").trimmed());
    // With several numbers the last one stays on the sale. With none the number is not set, and
    // the duplicate check is later left out.
    for (xmlNodePtr number : nodesBelow(ticket, QStringLiteral("TICKETNUMBERS/TICKETNO"))) {
        const QString text = XmlGetChildText(number, QStringLiteral("."));
        // "5552105551234" gives the carrier code 555 and the number 2105551234, with no separator
        // expected between them.
        sale->SetKodAvia(text.left(3));
        sale->SetSabreNum(text.mid(3));
    }
    for (xmlNodePtr pax : nodesBelow(ticket, QStringLiteral("PAX"))) {
        sale->SetFioPass(troyaText(pax, "LASTNAME").trimmed() + u'/' + troyaText(pax, "FIRSTNAME").trimmed() + u' '
                         + troyaText(pax, "TITLE").trimmed());
        for (xmlNodePtr e : nodesBelow(pax, QStringLiteral("ENDORSMENTS/ENDORSMENT")))
            sale->SetRem(XmlGetChildText(e, QStringLiteral(".")).trimmed());
    }
}

// Fare, total and the forms of payment of every INVOICE; one payment of the total whose code
// the whole text of the forms of payment names.
void readInvoices(TDMSession *session, TpdSale *sale, xmlNodePtr ticket)
{
    for (xmlNodePtr invoice : nodesBelow(ticket, QStringLiteral("INVOICE"))) {
        sale->SetCurFareDeclID(TicketCurrencyId(session, troyaText(invoice, "BASEFARE/CURRENCY")));
        const double fare = TicketNumber(troyaText(invoice, "BASEFARE/AMOUNT"));
        // The file has one fare, so it serves as both the declared fare and the sale's fare.
        sale->SetPsumFareDecl(fare);
        sale->SetPsumFare(fare);
        sale->SetCurFareID(TicketCurrencyId(session, troyaText(invoice, "TOTAL/CURRENCY")));
        const double total = TicketNumber(troyaText(invoice, "TOTAL/AMOUNT"));
        sale->SetPsumTotal(total);
        sale->SetPsumTotalReadOnly(total);
        for (xmlNodePtr payments : nodesBelow(invoice, QStringLiteral("PAYMENTS"))) {
            const QString payment = troyaText(payments, "PAYMENT");
            // The text grows on the sale itself, from "CASH" to "CASH,CC", and goes on growing
            // over further invoices.
            sale->SetTypePay(sale->TypePay().isEmpty() ? payment : sale->TypePay() + u',' + payment);
        }
    }
    // This stands after the loop because the code is derived from the complete text. Inside it,
    // each invoice would add a payment of its own.
    AddTotalPayment(session, sale, TicketPayCode(sale->TypePay()));
}

// The difference of total and fare as one "XT" tax with its breakdown row.
void addDifferenceTax(TDMSession *session, TpdSale *sale)
{
    // A total of 300 and a fare of 250 give a tax of 50. Equal or smaller totals create no rows.
    const double diff = sale->PsumTotal() - sale->PsumFare();
    if (diff <= 0)
        return;
    TpdTypeTax type(session);
    // When the book has no XT type the id stays null, and both rows are still saved without a
    // type.
    const TObjectID typeId = type.LoadByKodValue(QStringLiteral("XT")) ? type.GetID() : TObjectID();
    auto *tax = static_cast<TpdTax *>(sale->GetTaxList()->AddNew());
    tax->SetCurrencyID(sale->CurFareDeclID());
    tax->SetCurFareID(sale->CurFareID());
    tax->SetTypeTaxID(typeId);
    // The sale must already be saved when this runs, as its id ties the row to it.
    tax->SetScsSaleID(sale->GetID());
    tax->SetPSum(diff);
    SaveTicketRow(tax);
    auto *detail = static_cast<TpdTaxDetail *>(sale->GetTaxDetailList()->AddNew());
    detail->SetCurrencyId(sale->CurFareDeclID());
    detail->SetCurFareID(sale->CurFareID());
    detail->SetTypeTaxId(typeId);
    detail->SetScsSaleID(sale->GetID());
    detail->SetPsum(diff);
    SaveTicketRow(detail);
}

} // namespace

void ReadTroyaFlights(TDMSession *session, TpdSale *sale, const QList<xmlNodePtr> &nodes)
{
    // A sale gets four coupon rows whatever the file holds: missing flights become void coupons,
    // and nodes after the fourth are not read.
    for (int i = 1; i <= 4; ++i) {
        auto *c = static_cast<TpdSaleDetail *>(sale->GetDetailList()->AddNew());
        if (i <= nodes.size()) {
            xmlNodePtr n = nodes.at(i - 1);
            c->SetLoading(true);
            c->SetTypeCoup(CouponFlight);
            QString code, name;
            splitAirport(troyaText(n, "FROM"), code, name);
            c->SetAirportID(FindOrAddAirport(session, code, name));
            splitAirport(troyaText(n, "TO"), code, name);
            c->SetAirportToID(FindOrAddAirport(session, code, name));
            c->SetCarrier(FindOrAddCarrier(session, troyaText(n, "CARRIER"), c));
            c->SetNumFlight(TicketNumber(troyaText(n, "FLIGHTNO")));
            c->SetClass1(FindOrAddClass(session, troyaText(n, "CLASS"), c));
            c->SetDateOrig(ParseDayMonth(troyaText(n, "DATE"), sale->Dat()));
            const QString timeText = troyaText(n, "TIME").trimmed();
            // An empty time means midnight. "H:mm" accepts both 9:05 and 14:30, while "14h30" is
            // refused with an exception that ends the whole load.
            QTime time = QTime::fromString(timeText.isEmpty() ? QStringLiteral("00:00") : timeText, QStringLiteral("H:mm"));
            if (!time.isValid())
                RefuseTicketValue(QStringLiteral("TIME"), timeText);
            // A date is a count of days, so the time is added as a part of one: 14:30 is 52200000
            // ms, or about 0.604. The flight date must be set before this line, which reads it
            // back.
            c->SetPTime(TDateTime(c->DateOrig().value + time.msecsSinceStartOfDay() / 86400000.0));
            c->SetStatus(troyaText(n, "STATUS"));
            c->SetFareBasisCode(troyaText(n, "FAREBASIS"));
            c->SetAllow(troyaText(n, "BAGGAGE"));
            c->SetNotValidBefore(ParseDayMonth(troyaText(n, "NVA"), sale->Dat()));
            c->SetNotValidAfter(ParseDayMonth(troyaText(n, "NVB"), sale->Dat()));
            FixValidityYear(c);
            c->SetLoading(false);
        } else {
            c->SetTypeCoup(CouponVoid);
        }
        c->SetNumCoup(i);
        c->SetScsSaleID(sale->GetID());
        SaveTicketRow(c);
    }
}

bool LoadTroyaXml(TDMSession *session, const QString &fileName, const QByteArray &xmlText)
{
    // The scope lasts until the function returns, so every number in the ticket is read with "."
    // as its decimal separator.
    TDotSeparatorScope dot;
    // Cleared before parsing, so that a file that fails to parse does not leave the messages of an
    // earlier load.
    TicketLoadLog().clear();
    const XmlDocumentPtr doc =
        ParseTicketXml(withoutMarker(xmlText.isEmpty() ? ReadTicketXmlFile(session, fileName) : xmlText), fileName);
    bool clean = true;
    for (xmlNodePtr ticket : XmlSelectNodes(doc.get(), QStringLiteral("/TICKET"))) {
        std::unique_ptr<TpdSaleSP> sale(new TpdSaleSP(session));
        sale->SetETicket(1);
        sale->SetStatus(1);
        // The null second date means there is no lower limit, so the ticket's own date is never
        // moved to the following year.
        sale->SetDat(StrToTicketDate(troyaText(ticket, "DATE").trimmed(), TDateTime()));
        sale->SetNumIATA(troyaText(ticket, "SERINO"));
        FillSaleValidator(session, sale.get());
        readHeader(sale.get(), ticket);
        SaveTicketRow(sale.get());
        readInvoices(session, sale.get(), ticket);
        addDifferenceTax(session, sale.get());
        sale->RecalcTaxSums();
        const QList<xmlNodePtr> invoices = nodesBelow(ticket, QStringLiteral("INVOICE"));
        if (!invoices.isEmpty()) {
            sale->SetLoading(true);
            // The total is taken from the last invoice again after the tax sums were recounted, so
            // the file's figure is the one that stands.
            sale->SetPsumTotal(TicketNumber(troyaText(invoices.last(), "TOTAL/AMOUNT")));
            sale->SetPsumTotalReadOnly(sale->PsumTotal());
            sale->SetLoading(false);
        }
        SaveTicketRow(sale.get());
        ReadTroyaFlights(session, sale.get(), nodesBelow(ticket, QStringLiteral("FLIGHTS/FLIGHT")));

        // One object serves all the calls below. Steps is replaced each time, while the other
        // fields keep what was set earlier.
        TTicketFinish finish;
        finish.Gds = TTicketGds::Gabriel;
        finish.BlankReport = TFinishReport::LoadMessage;
        finish.Steps = {TFinishStep::BlankType, TFinishStep::Operation};
        FinishImportedSale(session, sale.get(), finish);
        finish.ProcessReport = TFinishReport::LoadMessage;
        finish.ProcessDetail = QStringLiteral("Тип: пассажирский.");
        finish.Steps = {TFinishStep::Process};
        // The call stands left of && so that it runs for every ticket, even after an earlier one
        // has made the result false.
        clean = FinishImportedSale(session, sale.get(), finish) && clean;
        finish.LogDuplicate = true;
        finish.Steps = {TFinishStep::Responsible};
        // A sale without a number has nothing to compare, so its duplicate check is left out. A
        // duplicate fails the call at this point, when the sale, its payment and its coupons are
        // already saved.
        if (!sale->SabreNum().isEmpty())
            finish.Steps.prepend(TFinishStep::Duplicate);
        FinishImportedSale(session, sale.get(), finish);
        SaveTicketRow(sale.get());
        finish.Steps = {TFinishStep::ChangeLog};
        FinishImportedSale(session, sale.get(), finish);
        // Saved once more, so that anything the step before sets on the sale is stored too.
        SaveTicketRow(sale.get());
        finish.SourceText = troyaText(ticket, "filein");
        finish.Steps = {TFinishStep::Source, TFinishStep::Balloon};
        FinishImportedSale(session, sale.get(), finish);
    }
    return clean;
}
