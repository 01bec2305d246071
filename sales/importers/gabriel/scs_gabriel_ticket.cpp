// Reading Gabriel itinerary receipts.
#include "scs_gabriel_ticket.h"

#include <sales/importers/xml/ticket_xml_steps.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/fw.h>

#include <QFile>
#include <QRegularExpression>

#include <memory>

namespace {

// The receipt's captions; each names the first line that holds it.
const QString CaptionReceipt = QStringLiteral("ITINERARY RECEIPT");
const QString CaptionName = QStringLiteral("NAME:");
const QString CaptionCoupons = QStringLiteral("DATE  FLIGHT");
const QString CaptionFare = QStringLiteral("FARE: BASE");
const QString CaptionTax = QStringLiteral("TAX/FEE/CHARGE");
const QString CaptionTotal = QStringLiteral("TOTAL");
const QString CaptionPayment = QStringLiteral("FORM OF PAYMENT");
const QString CaptionRestrictions = QStringLiteral("RESTRICTIONS");

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

double numberOf(const QString &digits)
{
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0;
}

// A number as the receipt XML holds it: "." as separator, no trailing zeros.
QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

// The text without the characters XML cannot hold (control characters of a print image such as
// form feeds), each written as a blank, so that the document reads back.
QString xmlSafe(QString text)
{
    for (QChar &c : text)
        if ((c < u' ' && c != u'\t' && c != u'\n' && c != u'\r') || c == QChar(0xFFFE) || c == QChar(0xFFFF))
            c = u' ';
    return text;
}

xmlNodePtr addText(xmlNodePtr parent, const char *name, const QString &text)
{
    return XmlAddChildText(parent, QString::fromLatin1(name), xmlSafe(text));
}

void setAttribute(xmlNodePtr node, const char *name, const QString &value)
{
    XmlSetAttribute(node, QString::fromLatin1(name), xmlSafe(value));
}

void addCData(xmlNodePtr parent, const char *name, const QString &text)
{
    xmlNodePtr element = XmlAddChild(parent, QString::fromLatin1(name));
    const QByteArray utf8 = xmlSafe(text).toUtf8();
    xmlAddChild(element, xmlNewCDataBlock(element->doc, reinterpret_cast<const xmlChar *>(utf8.constData()), int(utf8.size())));
}

bool isBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

} // namespace

// --- the receipt's lines -------------------------------------------------------------------------

void TGabrielBlank::LoadTicketFile(const QString &fileName, qint64 maxBytes)
{
    FileName = fileName;
    TTicketBlank::LoadTicketFile(fileName, maxBytes);
}

QString TGabrielBlank::GetField(int line, int column, int width) const
{
    if (line < 0 || line >= Lines.size() || column < 1 || width < 1)
        return QString();
    return Lines.at(line).mid(column - 1, width).trimmed();
}

QString TGabrielBlank::CurrencyOf(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(u' ');
    QString letters;
    for (QChar c : blank >= 0 ? t.left(blank) : t)
        if (c >= u'A' && c <= u'Z')
            letters += c;
    return letters;
}

double TGabrielBlank::AmountOf(const QString &text)
{
    QString digits;
    for (QChar c : text.trimmed())
        if (isAsciiDigit(c) || c == u'.')
            digits += c;
    return numberOf(digits);
}

double TGabrielBlank::LeadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && (isAsciiDigit(t.at(n)) || t.at(n) == u'.'))
        ++n;
    return numberOf(t.left(n));
}

QStringList TGabrielBlank::TaxItems(const QString &text)
{
    // parts end at "/" or a blank; blanks around a "/" belong to neither part, while "//" holds
    // an empty part and a "/" at the end one more
    QStringList items;
    const qsizetype size = text.size();
    const auto blankAt = [&](qsizetype i) { return i < size && text.at(i) <= u' '; };
    qsizetype i = 0;
    while (blankAt(i))
        ++i;
    while (i < size) {
        QString part;
        if (text.at(i) == u'"') {
            // a quoted part: "" inside stands for one quote
            ++i;
            while (i < size) {
                if (text.at(i) == u'"') {
                    if (i + 1 < size && text.at(i + 1) == u'"') {
                        part += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += text.at(i++);
            }
        } else {
            const qsizetype from = i;
            while (i < size && text.at(i) > u' ' && text.at(i) != u'/')
                ++i;
            part = text.mid(from, i - from);
        }
        items << part;
        while (blankAt(i))
            ++i;
        if (i < size && text.at(i) == u'/') {
            if (i + 1 == size)
                items << QString();
            ++i;
            while (blankAt(i))
                ++i;
        }
    }
    return items;
}

void TGabrielBlank::AddCouponElement(int line, int number, xmlNodePtr parent) const
{
    xmlNodePtr coupon = addText(parent, "coupone", QString::number(number));
    const struct
    {
        const char *name;
        int column, width;
    } fields[] = {{"date", 1, 5},           {"carrier", 7, 2},      {"flight", 10, 5},     {"portcode_from", 16, 3},
                  {"portname_from", 20, 20}, {"time", 40, 4},        {"portcode_to", 46, 3}, {"portname_to", 50, 20},
                  {"class", 70, 1},          {"status", 73, 2},      {"allow", 77, 3}};
    for (const auto &f : fields)
        setAttribute(coupon, f.name, GetField(line, f.column, f.width));
}

TGabrielEquiv TGabrielBlank::EquivFromRestrictions(const QString &fareCurrency, const QString &restrictions, double fare)
{
    TGabrielEquiv equiv;
    const QString mark = u'1' + fareCurrency;
    const qsizetype at = restrictions.indexOf(mark);
    if (at < 0) {
        equiv.Fare = fare;
        return equiv;
    }
    // the character after the mark ("=") is skipped
    equiv.Rate = LeadingNumber(restrictions.mid(at + mark.size() + 1));
    if (equiv.Rate == 0)
        equiv.Rate = 1;
    equiv.Fare = fwRoundTo(0, fare * equiv.Rate);
    return equiv;
}

XmlDocumentPtr TGabrielBlank::ReceiptDocument() const
{
    XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("root"));
    xmlNodePtr document = XmlAddChild(xmlDocGetRootElement(doc.get()), QStringLiteral("document"));
    xmlNodePtr main = XmlAddChild(document, QStringLiteral("main"));

    const int receipt = IndexOfText(CaptionReceipt);
    const int name = IndexOfText(CaptionName);
    const int restrictionsLine = IndexOfText(CaptionRestrictions);
    addText(main, "date", GetField(receipt + 2, 72, 7));
    addText(main, "passenger", GetField(name, 7, 50));
    addText(main, "kod_avia", GetField(name + 1, 18, 3));
    const QString ticket = GetField(name + 1, 21, 10);
    xmlNodePtr number = addText(main, "ticketnumber", ticket);
    const QString conj = GetField(name + 1, 32, 3);
    addText(main, "conjunctiontickets", conj.isEmpty() ? QString() : GetField(name + 1, 21, 7) + conj);
    if (GetField(name + 1, 1, 8) == QLatin1String("E-TICKET"))
        setAttribute(number, "e-ticket", QStringLiteral("1"));
    const QString restrictions = GetField(restrictionsLine, 15, 50);
    addText(main, "endorsement", restrictions);
    addText(main, "airlinedata", GetField(receipt + 3, 68, 6));
    // the number of a card payment is written only masked, in the receipt's text too
    QString payment = GetField(IndexOfText(CaptionPayment), 18, 20);
    QString receiptText = Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (TicketPayCode(payment) == QLatin1String("CC")) {
        static const QRegularExpression cardNumber(QStringLiteral("\\d{12,19}"));
        for (const QRegularExpressionMatch &m : cardNumber.globalMatch(QString(payment))) {
            const QString masked = TpdPay::CardNumberForStorage(m.captured(), false);
            payment.replace(m.captured(), masked);
            receiptText.replace(m.captured(), masked);
        }
    }
    addText(main, "formofpayment", payment);

    const QString fareText = GetField(IndexOfText(CaptionFare), 11, 50);
    const QString fareCurrency = CurrencyOf(fareText);
    const double fare = AmountOf(fareText);
    setAttribute(addText(main, "fare", numberText(fare)), "currency", fareCurrency);
    const QString totalText = GetField(IndexOfText(CaptionTotal), 12, 50);
    const QString totalCurrency = CurrencyOf(totalText);
    xmlNodePtr equivNode;
    if (fareCurrency == totalCurrency) {
        equivNode = addText(main, "equivfare", numberText(fare));
    } else {
        const TGabrielEquiv equiv = EquivFromRestrictions(fareCurrency, restrictions, fare);
        equivNode = addText(main, "equivfare", numberText(equiv.Fare));
        setAttribute(equivNode, "kursfare", numberText(equiv.Rate));
    }
    setAttribute(equivNode, "currency", totalCurrency);
    setAttribute(addText(main, "total", numberText(AmountOf(totalText))), "currency", totalCurrency);

    const QString taxText = GetField(IndexOfText(CaptionTax), 22, 50);
    xmlNodePtr taxes = XmlAddChild(document, QStringLiteral("taxes"));
    setAttribute(taxes, "taxstring", taxText);
    const QStringList items = TaxItems(taxText);
    for (int k = 1; k <= items.size(); ++k) {
        const QString &item = items.at(k - 1);
        const auto fill = [&](xmlNodePtr tax) {
            setAttribute(tax, "name", CurrencyOf(item));
            setAttribute(tax, "currency", totalCurrency);
            setAttribute(tax, "amount", numberText(AmountOf(item)));
        };
        fill(addText(taxes, "tax", QString::number(k)));
        if (k <= 3)
            fill(XmlAddChildText(main, QStringLiteral("tax") + QString::number(k), QString::number(k)));
    }

    // Coupon lines, each maybe followed by an "OPERATED" line, an "ARRIVAL" line and one more
    // line, then a blank line; two blank lines end them. Looking past the last line means the
    // receipt broke off.
    xmlNodePtr coupones = XmlAddChild(document, QStringLiteral("coupones"));
    const auto line = [this](int index) -> const QString & {
        if (index >= Lines.size())
            throw EFWError(QStringLiteral("Квитанция ") + FileName + QStringLiteral(" обрывается в строках купонов: нет строки ")
                           + QString::number(index + 1));
        return Lines.at(index);
    };
    int c = IndexOfText(CaptionCoupons) + 1;
    for (int j = 1; j <= 4; ++j) {
        AddCouponElement(c, j, coupones);
        // after the fourth coupon nothing more is read
        if (j == 4)
            break;
        if (line(c + 1).contains(QLatin1String("OPERATED")))
            ++c;
        if (line(c + 1).contains(QLatin1String("ARRIVAL")))
            ++c;
        if (!isBlank(line(c + 1)))
            ++c;
        const bool blankAfter = isBlank(line(c + 1));
        c += 2;
        if (blankAfter && isBlank(line(c)))
            break;
    }

    addCData(document, "filein", receiptText);
    return doc;
}

QString ReceiptXmlName(const QString &folder, const QDateTime &at)
{
    QString dir = QString(folder).replace(u'\\', u'/');
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    QString stem = at.toString(QStringLiteral("yyMMddhhmmss"));
    while (QFile::exists(dir + u'/' + stem + QStringLiteral(".xml")))
        stem += u'1';
    return dir + u'/' + stem + QStringLiteral(".xml");
}

bool TGabrielBlank::LoadReceipt(TDMSession *session, TObjectID &lastSaleId)
{
    TDotSeparatorScope dot;
    const QString folder = GetUserOrGlobalConstValue(session, QStringLiteral("PATH_FILE_GABRIEL")).trimmed();
    if (folder.isEmpty())
        throw EFWError(QStringLiteral("Не указан каталог загрузки M из Gabriel"));
    const XmlDocumentPtr doc = ReceiptDocument();
    const QByteArray text = XmlSaveToText(doc.get());
    const QString name = ReceiptXmlName(folder, QDateTime::currentDateTime());
    WriteFileWhole(name, text);
    return LoadReceiptXml(session, name, text, lastSaleId);
}

// --- the receipt XML into sales ------------------------------------------------------------------

namespace {

// The currency of the code; a code no currency has writes its notice.
TObjectID receiptCurrency(TDMSession *session, TpdSale *sale, const QString &code)
{
    const TObjectID id = TicketCurrencyId(session, code);
    if (id.isNull())
        AddLoadMessage(session,
                       QStringLiteral("Валюта ") + code + QStringLiteral(" не найдена") + QStringLiteral("\r\n")
                           + QStringLiteral("Билет ") + sale->KodAvia() + u' ' + sale->SabreNum(),
                       0);
    return id;
}

void readHeader(TDMSession *session, TpdSale *sale, xmlNodePtr main)
{
    const auto text = [main](const char *name) { return XmlGetChildText(main, QString::fromLatin1(name)); };
    sale->SetDat(StrToTicketDate(text("date"), TDateTime()));
    sale->SetNumBrone(text("airlinedata"));
    sale->SetKodAvia(text("kod_avia"));
    sale->SetSabreNum(text("ticketnumber"));
    sale->SetConjTicket(text("conjunctiontickets"));
    if (!sale->ConjTicket().isEmpty())
        sale->SetIsConj(1);
    if (XmlGetAttribute(XmlChildNamed(main, QStringLiteral("ticketnumber")), QStringLiteral("e-ticket")) == QLatin1String("1"))
        sale->SetETicket(1);
    sale->SetOrDest(text("orgdest"));
    sale->SetISI(text("isicode"));
    sale->SetRem(text("endorsement"));
    sale->SetRem2(text("additionalendorsement"));
    sale->SetFioPass(text("passenger"));
    sale->SetExchIssue(text("issueinexchange"));
    sale->SetOriginalIssue(text("originalissue"));
    sale->SetTourCode(text("tourcode"));

    // the currencies first: their rates recount the fare, which the receipt gives as it is
    const auto currencyOf = [main](const char *name) {
        return XmlGetAttribute(XmlChildNamed(main, QString::fromLatin1(name)), QStringLiteral("currency"));
    };
    sale->SetCurFareDeclID(receiptCurrency(session, sale, currencyOf("fare")));
    sale->SetCurFareID(receiptCurrency(session, sale, currencyOf("total")));
    const double equiv = XmlGetChildFloat(main, QStringLiteral("equivfare"));
    sale->SetPsumFareDecl(XmlGetChildFloat(main, QStringLiteral("fare")));
    sale->SetPsumFare(equiv);
    const double total = XmlGetChildFloat(main, QStringLiteral("total"));
    sale->SetPsumTotalReadOnly(total);
    sale->SetPsumTotal(total);
    sale->SetPsumFare(equiv);
    bool ok = false;
    const QString rateText = XmlGetAttribute(XmlChildNamed(main, QStringLiteral("equivfare")), QStringLiteral("kursfare"));
    const double rate = rateText.trimmed().toDouble(&ok);
    sale->SetLoading(true);
    sale->SetKursFare(ok ? rate : sale->KursFare());
    sale->SetLoading(false);
}

void readTaxes(TDMSession *session, TpdSale *sale, xmlNodePtr document, xmlNodePtr main)
{
    struct Tax
    {
        QString name, currency;
        double amount;
    };
    const auto taxOf = [](xmlNodePtr node) {
        return Tax {XmlGetAttribute(node, QStringLiteral("name")), XmlGetAttribute(node, QStringLiteral("currency")),
                    TicketNumber(XmlGetAttribute(node, QStringLiteral("amount")))};
    };
    for (int n = 1; n <= 3; ++n) {
        const Tax tax = taxOf(XmlChildNamed(main, QStringLiteral("tax") + QString::number(n)));
        if (!tax.name.isEmpty() && !tax.currency.isEmpty())
            AddImportedTax(session, sale, tax.name, tax.amount, tax.amount, tax.currency);
    }
    for (xmlNodePtr node : XmlChildElements(XmlChildNamed(document, QStringLiteral("taxes")))) {
        const Tax tax = taxOf(node);
        if (!tax.name.isEmpty() && !tax.currency.isEmpty())
            AddImportedTaxDetail(session, sale, tax.name, 0, 1, tax.amount, tax.amount, tax.currency, tax.currency);
    }
}

// One payment of the total of the code the form of payment names; a card payment keeps its
// number only masked, in the form of payment too.
void readPayment(TDMSession *session, TpdSale *sale, const QString &formOfPayment)
{
    sale->SetTypePay(formOfPayment);
    const QString code = TicketPayCode(formOfPayment);
    AddTotalPayment(session, sale, code);
    if (code != QLatin1String("CC"))
        return;
    TpdPayList *pays = sale->GetPayList();
    TpdPay *pay = pays->GetItem(pays->Count() - 1);
    pay->SetReason(formOfPayment);
    ParseCardPayments(session, sale);
}

bool finish(TDMSession *session, TpdSale *sale, TTicketFinish &steps, const QList<TFinishStep> &which)
{
    steps.Steps = which;
    return FinishImportedSale(session, sale, steps);
}

} // namespace

void ReadGabrielCoupons(TDMSession *session, TpdSale *sale, const QList<xmlNodePtr> &nodes)
{
    TpdSaleDetailList *coupons = sale->GetDetailList();
    int inserted = 0;
    for (int i = 1; i <= 4; ++i) {
        auto *c = static_cast<TpdSaleDetail *>(coupons->AddNew());
        if (i <= nodes.size()) {
            xmlNodePtr n = nodes.at(i - 1);
            const auto a = [n](const char *name) { return XmlGetAttribute(n, QString::fromLatin1(name)); };
            c->SetLoading(true);
            c->SetTypeCoup(CouponFlight);
            c->SetStopoverCode(a("x_o"));
            c->SetAirportID(FindOrAddAirport(session, a("portcode_from"), a("portname_from")));
            c->SetAirportToID(FindOrAddAirport(session, a("portcode_to"), a("portname_to")));
            c->SetCarrier(FindOrAddCarrier(session, a("carrier"), c));
            c->SetNumFlight(TicketNumber(a("flight")));
            c->SetClass1(FindOrAddClass(session, a("class"), c));
            c->SetDateOrig(ParseDayMonth(a("date"), sale->Dat()));
            c->SetPTime(TDateTime(c->DateOrig().value + TicketTimeFraction(a("time"))));
            c->SetStatus(a("status"));
            c->SetFareBasisCode(a("farebasis"));
            c->SetAllow(a("allow"));
            c->SetNotValidBefore(ParseDayMonth(a("nvb"), sale->Dat()));
            c->SetNotValidAfter(ParseDayMonth(a("nva"), sale->Dat()));
            FixValidityYear(c);
            c->SetLoading(false);
        } else {
            c->SetTypeCoup(CouponVoid);
        }
        c->SetNumCoup(i + inserted);
        c->SetScsSaleID(sale->GetID());
        SaveTicketRow(c);
        if (sale->IsConj() == 0 && c->NumCoup() == 4)
            break;
        // a break of the route between the last two coupons added gets a void coupon between them
        if (i > 1 && (sale->IsConj() == 1 || i < 4)) {
            TpdSaleDetail *before = coupons->GetItem(i - 2);
            TpdSaleDetail *current = coupons->GetItem(i - 1);
            if (before->AirportToID() != current->AirportID() && before->TypeCoup() != CouponVoid
                && current->TypeCoup() != CouponVoid) {
                ++inserted;
                c->SetNumCoup(i + inserted);
                SaveTicketRow(c);
                auto *v = static_cast<TpdSaleDetail *>(coupons->AddNew());
                v->SetTypeCoup(CouponVoid);
                v->SetNumCoup(i + inserted - 1);
                v->SetScsSaleID(sale->GetID());
                SaveTicketRow(v);
            }
        }
    }
}

bool LoadReceiptXml(TDMSession *session, const QString &fileName, const QByteArray &xmlText, TObjectID &lastSaleId)
{
    TDotSeparatorScope dot;
    TicketLoadLog().clear();
    const XmlDocumentPtr doc = ParseTicketXml(xmlText.isEmpty() ? ReadTicketXmlFile(session, fileName) : xmlText, fileName);
    bool clean = true;
    for (xmlNodePtr document : XmlSelectNodes(doc.get(), QStringLiteral("/root/document"))) {
        std::unique_ptr<TpdSaleSP> sale(new TpdSaleSP(session));
        sale->SetETicket(0);
        sale->SetStatus(1);
        xmlNodePtr main = XmlChildNamed(document, QStringLiteral("main"));
        readHeader(session, sale.get(), main);
        SaveTicketRow(sale.get());
        readTaxes(session, sale.get(), document, main);
        readPayment(session, sale.get(), XmlGetChildText(main, QStringLiteral("formofpayment")));
        if (!sale->TourCode().isEmpty() && XmlGetChildText(main, QStringLiteral("total")) == QLatin1String("IT"))
            FareFromTourCode(session, sale.get());
        sale->SetProreitInfo(XmlGetChildText(main, QStringLiteral("farecalculation")));
        FillSaleValidatorAutoLoad(session, sale.get());
        ReadGabrielCoupons(session, sale.get(), XmlChildElements(XmlChildNamed(document, QStringLiteral("coupones"))));

        TTicketFinish steps;
        steps.Gds = TTicketGds::Gabriel;
        // a blank type not found is only a notice; a process not found or a ticket loaded before
        // makes the result false
        steps.BlankReport = TFinishReport::LoadMessage;
        finish(session, sale.get(), steps, {TFinishStep::TaxSums, TFinishStep::BlankType, TFinishStep::Operation});
        steps.ProcessReport = TFinishReport::LoadMessage;
        steps.ProcessDetail = QStringLiteral("Тип: пассажирский.");
        clean = finish(session, sale.get(), steps, {TFinishStep::Process}) && clean;
        if (!sale->SabreNum().isEmpty() && IsTicketLoaded(session, sale.get())) {
            AddLoadMessage(session, TicketLoadedText(sale.get()), 1);
            clean = false;
        }
        finish(session, sale.get(), steps, {TFinishStep::Responsible, TFinishStep::TaxSums});
        SaveTicketRow(sale.get());
        if (sale->IsConj() == 1)
            SplitConjunctionTicket(session, sale.get());
        finish(session, sale.get(), steps, {TFinishStep::ChangeLog});
        SaveTicketRow(sale.get());
        steps.SourceText = XmlGetChildText(document, QStringLiteral("filein"));
        finish(session, sale.get(), steps, {TFinishStep::Source, TFinishStep::Balloon});
        lastSaleId = sale->GetID();
    }
    return clean;
}

TFeedReader GabrielFeedReader(TDMSession *session, const TTicketNotFoundFunc &onNotFound, TObjectID *lastSaleId)
{
    return [session, onNotFound, lastSaleId](const QString &path, TFeedReadResult &) {
        TGabrielBlank blank;
        blank.OnNotFound = onNotFound;
        blank.LoadTicketFile(path, TTicketBlank::MaxFileBytes(session));
        TObjectID last;
        if (!blank.LoadReceipt(session, last))
            throw EFWError(QStringLiteral("Ошибка загрузки"));
        if (lastSaleId)
            *lastSaleId = last;
        return true;
    };
}
