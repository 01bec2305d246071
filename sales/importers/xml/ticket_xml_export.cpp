// Writing the ticket XML file.
#include "ticket_xml_export.h"

#include "ticket_xml_steps.h"

#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_pd_type_tax.h>
#include <sales/model/scs_pd_validator.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <avia/avia_airport.h>
#include <blanks/bso_type.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_out.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// Key of the setting that makerAddress reads at global scope; an address already stored under it
// is no longer found if this text changes.
const char *const MakerAddressKey = "SCS_TICKET_XML_MAKER_URL";

// Runs while WriteTicketsXml holds the decimal separator at ".", so the amounts in the file do not
// depend on the user's locale.
QString number(double value)
{
    return fwFloatToText(value);
}

QString currencyCode(TpdCurrency *currency)
{
    return currency ? currency->Kod() : QString();
}

// Returns the new node, so that a caller can hang attributes on it in the same expression, as in
// attr(add(...), ...). Without a text the element is still written, only empty.
xmlNodePtr add(xmlNodePtr parent, const char *name, const QString &text = QString())
{
    return XmlAddChildText(parent, QString::fromLatin1(name), text);
}

void attr(xmlNodePtr node, const char *name, const QString &value)
{
    XmlSetAttribute(node, QString::fromLatin1(name), value);
}

// Letters, digits and "-" of a part of a file name; "_" for anything else.
QString safePart(const QString &text)
{
    // Works on a copy, one character for one character. Letters are meant in the Unicode sense, so
    // Cyrillic ones stay, while dots, slashes and colons become "_": "A/1.2" gives "A_1_2". No
    // part can therefore bring a folder separator or ".." into the file name.
    QString out = text;
    for (QChar &c : out)
        if (!c.isLetterOrNumber() && c != u'-')
            c = u'_';
    return out;
}

// Fills "main" in a fixed order. A value the sale lacks mostly gives an empty element, so the set
// of elements stays the same from sale to sale.
void writeHeader(xmlNodePtr document, TpdSale *sale)
{
    xmlNodePtr main = add(document, "main");
    // A sale without a blank type gets a null form here, matches neither case below and is written
    // without the "type" attribute, as is any form other than 1 and 3.
    const TObjectID form = sale->BsoType() ? sale->BsoType()->GetBSOFormID() : TObjectID();
    if (form == TObjectID::fromInt(1))
        attr(main, "type", QStringLiteral("tkt"));
    else if (form == TObjectID::fromInt(3))
        attr(main, "type", QStringLiteral("mco"));
    // The exchange date follows the changeable TicketShortDateFormat, unlike the segment and
    // coupon dates, which FormatTicketDate writes as day and month letters.
    attr(main, "exchangedate", sale->Dat().toDate().toString(TicketShortDateFormat()));
    add(main, "typeoperation", sale->TypeOperation() ? sale->TypeOperation()->CodeSim().toUpper() : QString());
    add(main, "eticket", QString::number(sale->ETicket()));
    add(main, "fm");
    add(main, "recordlocator", sale->NumBrone());
    attr(add(main, "ticketnumber", sale->KodAvia() + u'-' + sale->SabreNum()), "controldigit",
         QString::number(sale->SabreCh()));
    QStringList conj;
    // The list of children may be null. With none the element is written empty; with two, their
    // numbers are joined as "2401234568,2401234569".
    if (TpdSaleList *children = sale->MainChildren())
        for (int i = 0; i < children->Count(); ++i)
            conj << children->GetItem(i)->SabreNum();
    add(main, "conjunctiontickets", conj.join(u','));
    add(main, "orgdest", sale->OrDest());
    add(main, "isicode", sale->ISI());
    TpdSaleDetailList *coupons = sale->GetDetailList();
    // The count is checked first because a sale may have no coupons, and then the date is empty.
    add(main, "firstsegmentdate", coupons->Count() > 0 ? FormatTicketDate(coupons->GetItem(0)->DateOrig()) : QString());
    add(main, "endorsement", sale->Rem());
    add(main, "additionalendorsement", sale->Rem2());
    add(main, "manager", sale->MolName());
    add(main, "passenger", sale->FioPass());
    add(main, "issueinexchange", sale->ExchIssue());
    add(main, "originalissue", sale->OriginalIssue());
    add(main, "tourcode", sale->TourCode());
    // ROE and the fare calculation total are single texts holding currency and amount together, so
    // they are split here; the sums below have a currency object of their own.
    attr(add(main, "roe", TicketXmlAmountPart(sale->ROE())), "currency", TicketXmlCurrencyPart(sale->ROE()));
    attr(add(main, "totalfarecalc", TicketXmlAmountPart(sale->TotalFC())), "currency",
         TicketXmlCurrencyPart(sale->TotalFC()));
    attr(add(main, "fare", number(sale->PsumFareDecl())), "currency", currencyCode(sale->CurFareDecl()));
    attr(add(main, "total", number(sale->PsumTotal())), "currency", currencyCode(sale->CurFare()));
    attr(add(main, "equivfare", number(sale->PsumFare())), "currency", currencyCode(sale->CurFare()));
    TpdTaxList *taxes = sale->GetTaxList();
    // Writes exactly three elements whatever the number of taxes. With two taxes, tax1 and tax2
    // are filled and tax3 is empty without attributes; a fourth tax does not appear in the header.
    // The breakdown in "taxes" comes from another list, the tax details.
    for (int n = 0; n < 3; ++n) {
        const QString name = QStringLiteral("tax") + QString::number(n + 1);
        if (n < taxes->Count()) {
            TpdTax *tax = taxes->GetItem(n);
            xmlNodePtr node = XmlAddChildText(main, name, tax->TypeTax() ? tax->TypeTax()->ShortName() : QString());
            attr(node, "currency", currencyCode(tax->Currency()));
            attr(node, "amount", number(tax->PSum()));
        } else {
            XmlAddChild(main, name);
        }
    }
    add(main, "formofpayment", sale->TypeOplTxt());
    add(main, "farecalculation", sale->ProreitInfo());
}

void writeCoupons(xmlNodePtr document, TpdSale *sale)
{
    xmlNodePtr list = add(document, "coupones");
    // Done before the coupons are read, because the loop below takes the airport names and codes
    // from them. A sale of another class skips it.
    if (auto *sp = qobject_cast<TpdSaleSP *>(sale))
        sp->UpdateAirport();
    TpdSaleDetailList *coupons = sale->GetDetailList();
    for (int j = 0; j < coupons->Count(); ++j) {
        TpdSaleDetail *c = coupons->GetItem(j);
        TpdAirport *port = c->Airport();
        const bool hasPort = port && port->HasID();
        // The number is the place in the whole list, counting coupons that are not written. If the
        // third of four is void and has no airport, the file holds 1, 2 and 4.
        const QString pos = QString::number(j + 1);
        // A coupon that is not void is written in full, with empty port attributes when its
        // airport is unknown. A void one keeps only its airport, and without an airport it is left
        // out.
        if (c->TypeCoup() != CouponVoid) {
            xmlNodePtr node = add(list, "coupone", pos);
            if (!c->StopoverCode().isEmpty())
                attr(node, "x_o", c->StopoverCode());
            attr(node, "portname", hasPort ? port->Name() : QString());
            attr(node, "portcode", hasPort ? port->CodeSim() : QString());
            attr(node, "carrier", c->Carrier());
            attr(node, "flight", number(c->NumFlight()));
            attr(node, "class", c->Class1());
            attr(node, "date", FormatTicketDate(c->DateOrig()));
            attr(node, "time", FormatTicketTime(c->PTime()));
            attr(node, "status", c->Status());
            attr(node, "farebasis", c->FareBasisCode());
            attr(node, "nvb", FormatTicketDate(c->NotValidBefore()));
            attr(node, "nva", FormatTicketDate(c->NotValidAfter()));
            attr(node, "allow", c->Allow());
        } else if (hasPort) {
            xmlNodePtr node = add(list, "coupone", pos);
            attr(node, "portname", port->Name());
            attr(node, "portcode", port->CodeSim());
        }
    }
}

// Each sale gets its own "root" and "document" below the common export node, so several sales in
// one file do not mix. The parts are appended in the order of the calls, which is their order in
// the file.
void writeSale(xmlNodePtr exportNode, TpdSale *sale)
{
    xmlNodePtr document = add(add(exportNode, "root"), "document");
    writeHeader(document, sale);
    TpdScsValidator *validator = sale->Validator();
    const bool hasValidator = validator && validator->HasID();
    xmlNodePtr val = add(document, "validator", hasValidator ? validator->Validator() : QString());
    // The date goes out as the raw number inside TDateTime, not as a formatted date.
    attr(val, "validationdate", number(sale->Dat().value));
    add(val, "validatorheader", hasValidator ? validator->ValPart1() : QString());
    add(val, "validatorfooter", hasValidator ? validator->ValPart2() : QString());
    writeCoupons(document, sale);
    add(document, "farecalculations");
    const QString fc = sale->ProreitInfo();
    const int xt = fc.indexOf(QLatin1String("XT"));
    xmlNodePtr taxes = add(document, "taxes");
    // Takes the fare calculation from the first "XT" up to, but not including, its last character:
    // "END XT5.00YQ)" gives "XT5.00YQ". Without "XT" the attribute is empty.
    attr(taxes, "xtpdxttaxstring", xt >= 0 ? fc.mid(xt, fc.size() - 1 - xt) : QString());
    TpdTaxDetailList *details = sale->GetTaxDetailList();
    for (int i = 0; i < details->Count(); ++i) {
        TpdTaxDetail *d = details->GetItem(i);
        const QString name = d->TypeTax() ? d->TypeTax()->ShortName() : QString();
        // The XT line is left out of the breakdown, yet the numbering goes by list position: with
        // XT second of three, the tags are numbered 1 and 3. A detail without a tax type is kept
        // with an empty name.
        if (name == QLatin1String("XT"))
            continue;
        xmlNodePtr node = add(taxes, "tax", QString::number(i + 1));
        attr(node, "type", QStringLiteral("X"));
        attr(node, "currency", currencyCode(d->Currency()));
        attr(node, "amount", number(d->Psum()));
        attr(node, "name", name);
    }
    xmlNodePtr pays = add(document, "pays");
    TpdPayList *list = sale->GetPayList();
    for (int i = 0; i < list->Count(); ++i) {
        TpdPay *p = list->GetItem(i);
        TpdTypePay *type = p->ScsTypePay();
        xmlNodePtr node = add(pays, "pay", QString::number(i + 1));
        attr(node, "type", type ? type->ShortName() : QString());
        attr(node, "currency", currencyCode(p->Currency()));
        attr(node, "amount", number(p->Psum()));
        attr(node, "name", type ? type->Name() : QString());
    }
}

QString makerAddress(const QList<TpdSale *> &sales)
{
    // The session comes from the first sale, so an empty list has none and gets no address.
    TDMSession *session = sales.isEmpty() ? nullptr : sales.first()->GetSession();
    // no address unless the installation names one: the comment then ends after the program name
    return session ? ScsReadText(session, {MakerAddressKey, ScsScope::Global}).trimmed() : QString();
}

} // namespace

QString TicketXmlCurrencyPart(const QString &text)
{
    // Stops at the first digit or dot and takes what stands before it. A text that starts with a
    // digit gives an empty currency; a text without digits or dots is returned whole.
    int i = 0;
    while (i < text.size() && !text.at(i).isDigit() && text.at(i) != u'.')
        ++i;
    return text.left(i).trimmed();
}

QString TicketXmlAmountPart(const QString &text)
{
    // Skips the same prefix as TicketXmlCurrencyPart, then takes the unbroken run of digits and
    // dots. Anything after the run is dropped: "NUC250.50END" gives "250.50".
    int i = 0;
    while (i < text.size() && !text.at(i).isDigit() && text.at(i) != u'.')
        ++i;
    int j = i;
    while (j < text.size() && (text.at(j).isDigit() || text.at(j) == u'.'))
        ++j;
    return text.mid(i, j - i).trimmed();
}

void WriteTicketsXml(TpdSaleList *sales, const QString &fileName)
{
    if (!sales)
        return;
    // Only the pointers are copied; the sales still belong to the list. An empty list, unlike a
    // null one, still produces a file.
    QList<TpdSale *> items;
    for (int i = 0; i < sales->Count(); ++i)
        items << sales->GetItem(i);
    WriteTicketsXml(items, fileName);
}

void WriteTicketsXml(const QList<TpdSale *> &sales, const QString &fileName)
{
    TDotSeparatorScope dot;
    // The whole tree is built in memory and saved in the last step, so an exception in one of the
    // sales leaves an existing file untouched.
    XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("export"));
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    // libxml2 takes UTF-8 text, and the byte array must stay alive until the comment node has made
    // its own copy.
    const QByteArray comment = (QStringLiteral(" Подготовлено с помощью программы Зелмар ") + makerAddress(sales)).toUtf8();
    // Added as a sibling before the root, so the comment stands ahead of the export element and
    // not inside it.
    xmlAddPrevSibling(root, xmlNewDocComment(doc.get(), reinterpret_cast<const xmlChar *>(comment.constData())));
    for (TpdSale *sale : sales)
        writeSale(root, sale);
    XmlSaveToFile(doc.get(), fileName);
}

QString TicketXmlFileName(const QString &folder, TpdSale *sale)
{
    QString dir = folder;
    // Both kinds of slash count as an ending. An empty folder gets none, as "/" alone would mean
    // the root directory; the name is then relative to the current directory.
    if (!dir.isEmpty() && !dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += u'/';
    const QString code = sale->TypeOperation() ? sale->TypeOperation()->CodeSim() : QString();
    const QString name = dir + safePart(sale->KodAvia()) + u'_' + safePart(sale->SabreNum()) + u'_' + safePart(code)
                         + QStringLiteral(".xml");
    // Both paths are made absolute and cleaned before they are compared, so that a relative folder
    // or one with ".." in it does not look like a different place.
    const QString base = QDir::cleanPath(QFileInfo(dir.isEmpty() ? QStringLiteral(".") : dir).absoluteFilePath());
    const QString resolved = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    if (QFileInfo(resolved).absolutePath() != base)
        throw EFWError(QStringLiteral("Имя файла выгрузки билета ") + name + QStringLiteral(" выходит за папку ") + folder);
    return name;
}

TObjectID ExportTicketXmlProc(TDMSession *, TpdSale *sale, TpdProcessOut *out)
{
    // A null sale also stands for a document of another class, because the registered procedure
    // casts with qobject_cast.
    if (!sale)
        throw EFWError(QStringLiteral("Выгрузка билета в XML: документ не является билетом"));
    // Without an out-procedure the folder is empty and the file goes to the current directory.
    WriteTicketsXml(QList<TpdSale *> {sale}, TicketXmlFileName(out ? out->Address() : QString(), sale));
    return TObjectID();
}

void RegisterTicketXmlExport()
{
    TFlowExportFactory *exports = TFlowExportFactory::Instance();
    // Makes a repeated call harmless: the name is registered only if the factory does not know it
    // yet.
    if (exports->FindItem(QStringLiteral("ExportTicketXML")))
        return;
    exports->RegisterProc(
        QStringLiteral("ExportTicketXML"),
        [](TDMSession *session, const QString &, TPDObject *document, TObjectID, TObjectID, TpdProcessOut *out) {
            return ExportTicketXmlProc(session, qobject_cast<TpdSale *>(document), out);
        },
        QStringLiteral("Выгрузка билета в XML"), &TpdSale::staticMetaObject, QStringLiteral("$Revision:1.0$"));
}
