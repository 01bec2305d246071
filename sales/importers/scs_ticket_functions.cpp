// The fare calculation and tax breakdown of a sale, and the routines the ticket readers and the
// ticket office share.
#include "scs_ticket_functions.h"

#include "ticket_blank.h"

#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_currency_code.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_service.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_pd_type_tax.h>
#include <sales/model/scs_pd_validator.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>
#include <sales/reports/scs_report.h>

#include <avia/avia_airport.h>
#include <blanks/bso_type.h>
#include <finance/model/fin_check.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_doc_log.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

#include <sys/file.h>

// Hands out one process-wide hook by reference, so that assigning through the result installs the
// reason prompt. AnnulSale reads it for tickets whose check is printed; while the hook is empty,
// such an annulment ends with an error.
TScsAnnulReasonHook &ScsAnnulReason()
{
    static TScsAnnulReasonHook hook;
    return hook;
}

namespace {

// The dot counts as part of a number, so the scanners below take "100.00" as one run. They don't
// check the form: "1.2.3" is also one run, and dotNumber turns it into 0.
bool isNumeric(QChar c)
{
    return c.isDigit() || c == QLatin1Char('.');
}

// A number written with "." whatever the locale; 0 when it is none.
double dotNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// The named queries take their values as variants, so each id is wrapped here before it goes into
// a value list.
QVariant idValue(TObjectID id)
{
    return QVariant::fromValue(id);
}

bool settingOn(TDMSession *session, const char *key)
{
    return ScsFlag::Read(ScsReadText(session, {key, ScsScope::Global}));
}

// The sale's first source record, added when it has none.
TpdSaleAdvanced *firstSource(TpdSale *sale)
{
    // Shared by the fare calculation and the source text, so both land in the same record. An
    // added record is only linked to the sale here; the callers fill it and save it.
    TpdSaleAdvancedList *sources = sale->GetSaleAdvancedList();
    if (sources->Count() > 0)
        return sources->GetItem(0);
    auto *record = static_cast<TpdSaleAdvanced *>(sources->AddNew());
    record->SetScsSaleID(sale->GetID());
    return record;
}

// The modified flag goes up before Save, so the record counts as changed even if the setters
// before it left the flag down.
void saveRecord(TPDObject *record)
{
    record->SetModified(true);
    record->Save();
}

// The sale and each of its conjunction sales.
QList<TpdSale *> saleAndChildren(TpdSale *sale)
{
    // The sale itself comes first, and a missing child list simply gives a list of one. The
    // pointers belong to the sale and its lists and must not be deleted.
    QList<TpdSale *> sales {sale};
    if (TpdSaleList *children = sale->MainChildren())
        for (int i = 0; i < children->Count(); ++i)
            sales << children->GetItem(i);
    return sales;
}

bool hasChildren(TpdSale *sale)
{
    TpdSaleList *children = sale->MainChildren();
    return children && children->Count() > 0;
}

QString typeShortName(TpdTypeTax *type)
{
    return type ? type->ShortName() : QString();
}

// The width of 2 pads a short result with a blank: 5 with 0 digits gives " 5", 12.5 with 2 digits
// gives "12.50". A negative digit count is raised to 0, since a negative precision would make
// printf fall back to six decimals.
QString fixedText(double value, int digits)
{
    // a currency rounded to tens or hundreds is written without decimals
    return QString::asprintf("%2.*f", std::max(digits, 0), value);
}

// Fixed English names, so the text doesn't depend on the locale. The list is indexed from 0, hence
// month() - 1 at the call.
const QStringList &monthNames()
{
    static const QStringList names {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    return names;
}

} // namespace

// --- tokens --------------------------------------------------------------------------------------

QString FareCalcCityToken(QString &text)
{
    // Like the other token readers, it cuts its token off the front of text and trims what is
    // left, so the readers must be called in the order the parts stand in the line. "LED100.00 XX"
    // gives "LED" and leaves "100.00 XX". A text that starts with a digit gives an empty token.
    if (text.trimmed().isEmpty())
        return QString();
    int i = 0;
    // The scan stops before the last character, so a non-blank text keeps at least one character
    // for the next reader.
    while (i < text.size() - 1 && text.at(i) != QLatin1Char(' ') && !isNumeric(text.at(i)))
        ++i;
    const QString token = text.left(i);
    text = text.mid(i).trimmed();
    return token;
}

QString FareCalcCarrierToken(QString &text, const QString &carrier)
{
    // A blank text gives an empty token and stays as it is.
    if (text.trimmed().isEmpty())
        return QString();
    const int blank = text.indexOf(QLatin1Char(' '));
    const QString firstWord = blank < 0 ? text : text.left(blank);
    // A carrier code may itself hold a digit. With carrier "Z9" and text "Z9 LED100.00" the 9 must
    // not end the token, so digits stop the scan only when the code is absent from the first word.
    const bool codeInWord = !carrier.isEmpty() && firstWord.contains(carrier);
    const int at = carrier.isEmpty() ? -1 : text.indexOf(carrier);
    // The token may run up to the end of the carrier code, wherever the code first stands in text,
    // though a blank still ends it sooner. For "XX LED100.00" and "XX" the limit is 0 + 2, which
    // gives "XX" and leaves "LED100.00". With no carrier the limit is -1 and nothing is taken.
    const int limit = at >= 0 ? at + carrier.size() : carrier.size() - 1;
    int i = 0;
    bool paren = false;
    while (i < text.size() - 1 && i < limit) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' '))
            break;
        if (c == QLatin1Char('(')) {
            paren = true;
            break;
        }
        if (isNumeric(c) && !codeInWord)
            break;
        ++i;
    }
    const QString token = text.left(i);
    // When a bracket stopped the scan, everything up to the first closing bracket is dropped with
    // it. Without a closing bracket the text is cut where the scan stopped, so the rest of the
    // line isn't lost.
    const int close = text.indexOf(QLatin1Char(')'));
    if (paren && close >= 0)
        text = text.mid(close + 1).trimmed();
    else
        text = text.mid(i).trimmed();
    return token;
}

QString FareCalcQToken(QString &text)
{
    // Reads the surcharge standing right after a city: "Q25.00 100.00" gives "25.00" and leaves
    // "100.00" for FareCalcAmountToken. Without a leading Q the text is untouched. The Q is
    // consumed even when no number follows it, and the result is then empty.
    if (!text.startsWith(QLatin1Char('Q')))
        return QString();
    text = text.mid(1);
    int i = 0;
    while (i < text.size() && text.at(i) != QLatin1Char(' ') && isNumeric(text.at(i)))
        ++i;
    const QString amount = text.left(i);
    text = text.mid(i).trimmed();
    return amount;
}

QString FareCalcAmountToken(QString &text)
{
    // Unlike the city reader, this one may take the text to its very end, because an amount can be
    // the last thing in the line.
    if (text.trimmed().isEmpty())
        return QString();
    const int blank = text.indexOf(QLatin1Char(' '));
    const QString firstWord = blank < 0 ? text : text.left(blank);
    // A word with M/BT or M/IT holds letters and a slash that would end the number scan at once,
    // so such a word is taken whole up to the blank. Otherwise digits, dots and the letter M are
    // taken: "M100.00LED" gives "M100.00".
    const bool whole = firstWord.contains(QLatin1String("M/BT")) || firstWord.contains(QLatin1String("M/IT"));
    int i = 0;
    while (i < text.size() && text.at(i) != QLatin1Char(' ')) {
        const QChar c = text.at(i);
        if (!whole && !isNumeric(c) && c != QLatin1Char('M'))
            break;
        ++i;
    }
    const QString token = text.left(i);
    text = text.mid(i).trimmed();
    return token;
}

bool FareCalcDToken(QString &text, QString &city1, QString &city2, QString &amount)
{
    // The outputs are emptied before the test, so after a false result the caller can still test
    // amount without meeting an old value.
    city1.clear();
    city2.clear();
    amount.clear();
    if (!text.startsWith(QLatin1String("D ")))
        return false;
    // "D MOWLED25.00 XX" gives the cities "MOW" and "LED", the amount "25.00" and leaves "XX". The
    // cities are cut by position, three characters each. When a number follows the D directly,
    // both cities stay empty.
    text = text.mid(1).trimmed();
    if (!text.isEmpty() && !isNumeric(text.at(0))) {
        city1 = text.mid(0, 3);
        city2 = text.mid(3, 3);
    }
    int i = 0;
    // Everything before the first digit is skipped, including letters beyond the two cities. If no
    // digit follows at all, the whole text is consumed and amount stays empty.
    while (i < text.size() && !isNumeric(text.at(i)))
        ++i;
    int j = i;
    while (j < text.size() && text.at(j) != QLatin1Char(' ') && isNumeric(text.at(j)))
        ++j;
    amount = text.mid(i, j - i);
    text = text.mid(j).trimmed();
    return true;
}

void FareCalcSurfaceMark(QString &text)
{
    if (text.size() <= 1)
        return;
    // Only the first mark goes, wherever it stands, so each surface gap uses up one mark.
    // ParseFareCalc looks for a further mark in the same text when it meets the next gap.
    const int at = text.indexOf(QLatin1String("/-"));
    if (at >= 0)
        text = text.remove(at, 2).trimmed();
}

// --- fare calculation ----------------------------------------------------------------------------

namespace {

// One printed line of the fare calculation, kept in memory until all lines are known. The number
// becomes the text of the fc element and the three strings its attributes, so separator and
// surcharge lines fit the same shape as flights.
struct FcRow
{
    int number;
    QString fromto, carrier, farecalc;
};

// With NUC present the total runs from NUC to END, or to ROE when END is absent: "NUC200.00END"
// gives "NUC200.00". Without NUC, an IT or BT standing before END becomes the total, and BT wins
// when both do. The result is cut to 20 characters.
QString totalOf(const QString &t, const QString &before)
{
    QString total = before;
    const int end = t.indexOf(QLatin1String("END"));
    const int nuc = t.indexOf(QLatin1String("NUC"));
    if (nuc >= 0) {
        int stop = end;
        if (stop < 0)
            stop = t.indexOf(QLatin1String("ROE"));
        // END standing before NUC would give a negative length, which mid reads as "to the end of
        // the text". Raising it to 0 gives an empty total instead.
        total = stop < 0 ? t.mid(nuc) : t.mid(nuc, std::max(stop - nuc, 0));
    } else {
        const int it = t.indexOf(QLatin1String("IT"));
        const int bt = t.indexOf(QLatin1String("BT"));
        if (end >= 0 && it >= 0 && it < end)
            total = QStringLiteral("IT");
        if (end >= 0 && bt >= 0 && bt < end)
            total = QStringLiteral("BT");
        // A total already stored as IT or BT is kept. Otherwise the ten characters before END are
        // taken and their leading digits dropped, as these are the tail of the last fare. For "MOW
        // XX LED5000RUB5000END" the piece is "000RUB5000" and the total "RUB5000".
        if (total != QLatin1String("IT") && total != QLatin1String("BT"))
            total = end < 0 ? QString() : t.mid(std::max(end - 10, 0), end + 1);
        const int cut = total.indexOf(QLatin1String("END"));
        if (cut >= 0) {
            total = total.left(cut);
            int lead = 0;
            while (lead < total.size() && isNumeric(total.at(lead)))
                ++lead;
            total = total.mid(lead);
        }
    }
    return total.left(20);
}

QString roeOf(const QString &t)
{
    const int end = t.indexOf(QLatin1String("END"));
    // Only the part after END is searched, so the letters ROE in the route before it aren't
    // mistaken for the rate. With no END the search starts at the third character.
    const QString a = end >= 0 ? t.mid(end + 3) : t.mid(2);
    const int roe = a.indexOf(QLatin1String("ROE"));
    if (roe < 0)
        return QString();
    const int xt = a.indexOf(QLatin1String("XT"));
    // the count is the 1-based position of XT, less two
    return xt < 0 ? a.mid(roe) : a.mid(roe, std::max(xt + 1 - 2, 0));
}

// The record keeps its XML as a list of lines; they are joined here with the same line feed
// storeSourceXml splits on, so the text survives the round trip. A sale without a source record
// gives an empty array, and none is added for the sake of reading.
QByteArray sourceXmlOf(TpdSale *sale)
{
    TpdSaleAdvancedList *sources = sale->GetSaleAdvancedList();
    if (sources->Count() == 0)
        return QByteArray();
    return sources->GetItem(0)->FileXML().join(QLatin1Char('\n')).toUtf8();
}

void storeSourceXml(TpdSale *sale, const QByteArray &xml)
{
    TpdSaleAdvanced *record = firstSource(sale);
    record->SetFileXML(QString::fromUtf8(xml).split(QLatin1Char('\n')));
    saveRecord(record);
    sale->SaveKeepModified();
}

} // namespace

// Reads the fare calculation line of a sale into its total, its rate of exchange and one XML row
// per city. The line is consumed from the left while the coupons are walked in order, so each
// coupon's flight type and carrier decide which token reader comes next. The sale and its
// conjunction sales all end up with the same document.
void ParseFareCalc(TpdSale *sale)
{
    // Without a fare calculation line nothing is changed, so rows of an earlier parse stay too.
    if (sale->ProreitInfo().isEmpty())
        return;
    QString t = sale->ProreitInfo();
    // The breaks are removed, not replaced with blanks, because a line may be broken inside a
    // word: "LE", a break and "D100.00" must read as "LED100.00".
    t.remove(QStringLiteral("\r\n"));
    sale->SetTotalFC(totalOf(t, sale->TotalFC()));
    const QString roe = roeOf(t);
    // A line without ROE leaves the rate the sale already has.
    if (!roe.isEmpty())
        sale->SetROE(roe);

    // The stored document may hold more than the fare rows, so it is loaded and extended. A new
    // one is started only when nothing is stored.
    const QByteArray source = sourceXmlOf(sale);
    XmlDocumentPtr doc = source.trimmed().isEmpty() ? XmlNewDocument(QStringLiteral("root")) : XmlLoadFromText(source);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    xmlNodePtr document = XmlFindOrAddChildElement(root, QStringLiteral("document"));
    xmlNodePtr rows = XmlFindOrAddChildElement(document, QStringLiteral("farecalculations"));
    // Clearing the old rows makes a second parse replace them instead of adding to them.
    XmlClearNode(rows);

    const bool conj = hasChildren(sale);
    QList<TpdSaleDetail *> coupons;
    TpdSaleDetailList *list = sale->GetDetailList();
    for (int i = 0; i < list->Count(); ++i)
        coupons << list->GetItem(i);
    // The loop below looks at the coupon before and after the current one and carries the
    // destination over, so the order must be that of travel: by sale id first, then by coupon
    // number. The ids are compared as numbers, so 9 comes before 10.
    std::stable_sort(coupons.begin(), coupons.end(), [](TpdSaleDetail *a, TpdSaleDetail *b) {
        if (a->GetScsSaleID() != b->GetScsSaleID())
            return a->GetScsSaleID().toInt() < b->GetScsSaleID().toInt();
        return a->NumCoup() < b->NumCoup();
    });
    const int blankCoupons = sale->BsoType() ? sale->BsoType()->CountCoupon() : 0;
    // A blank of 4 with 2 coupons gives 2, while a conjunction ticket of 8 coupons on the same
    // blank gives 8. When no blank form is known the minimum is 0 and n becomes 4. It also fixes
    // where the surcharge rows begin, while visited keeps the loops inside the coupon list.
    int n = conj ? std::max(blankCoupons, int(coupons.size())) : std::min(blankCoupons, int(coupons.size()));
    if (n == 0)
        n = 4;
    const int visited = std::min(n, int(coupons.size()));

    const int nuc = t.indexOf(QLatin1String("NUC"));
    QString body;
    // Only the route part is left for the token readers. With NUC it ends before it; without NUC
    // it runs up to and including the E of END. With neither mark the body is empty, and the rows
    // come out with empty texts.
    if (nuc >= 0)
        body = t.left(nuc);
    else {
        const int end = t.indexOf(QLatin1String("END"));
        body = end >= 0 ? t.left(end + 1) : QString();
    }
    for (int j = 0; j < visited; ++j) {
        TpdSaleDetail *c = coupons.at(j);
        // A fare basis code mixes letters and digits and would be read as a city or an amount, so
        // the first occurrence of each is cut out before the tokens are read. In a conjunction
        // ticket this is done only for the sale's own coupons.
        if ((!conj || c->GetScsSaleID() == sale->GetID()) && !c->FareBasisCode().isEmpty()) {
            const int at = body.indexOf(c->FareBasisCode());
            if (at >= 0)
                body.remove(at, c->FareBasisCode().size());
        }
    }
    body = body.trimmed();

    QList<FcRow> out;
    QList<QStringList> extra;
    bool surface = false;
    QString origin, destination;
    for (int j = 0; j < visited; ++j) {
        TpdSaleDetail *c = coupons.at(j);
        const int type = c->TypeCoup();
        if (type == 1 && !conj && c->GetScsSaleID() != sale->GetID())
            continue;
        // A coupon of type 0 interrupts the route. If a surface mark was found there, the next
        // flight starts from a city of its own.
        const bool afterVoid = j > 0 && coupons.at(j - 1)->TypeCoup() == 0;
        if (type == 1) {
            // The origin is read from the text only at the start of the route or after a surface
            // gap. Otherwise it is the last destination, which has already been consumed, and
            // reading again would take the carrier for a city.
            const bool first = j == 0 || (afterVoid && surface);
            if (first)
                origin = FareCalcCityToken(body);
            else
                origin = destination;
            // The calls follow the order of the line. "MOW XX LED100.00XX MOW100.00" gives coupon
            // 1 origin MOW, carrier XX, destination LED and 100.00; coupon 2 starts from LED,
            // reads XX, MOW and 100.00, and the text is used up.
            const QString carrier = FareCalcCarrierToken(body, c->Carrier());
            destination = FareCalcCityToken(body);
            const QString q = FareCalcQToken(body);
            const QString amount = FareCalcAmountToken(body);
            QString d1, d2, dAmount;
            FareCalcDToken(body, d1, d2, dAmount);
            // The row of a destination is numbered one above its coupon's place, since row 1 is
            // the starting city. In the example above MOW is row 1, LED row 2 and the second MOW
            // row 3.
            if (first)
                out << FcRow {j + 1, origin, QString(), QString()};
            out << FcRow {j + 2, destination, carrier, amount};
            if (first)
                surface = false;
            // A surcharge takes two rows, the city it starts from and the city it ends at with the
            // amount. They are collected apart, as they are written below the route. The X/ mark
            // of a transfer city is dropped there.
            if (!q.isEmpty()) {
                extra << QStringList {QString(origin).remove(QLatin1String("X/")), QStringLiteral("><"), QString()};
                extra << QStringList {QString(destination).remove(QLatin1String("X/")), QStringLiteral("Q"), q};
            }
            if (!dAmount.isEmpty()) {
                extra << QStringList {d1, QStringLiteral("><"), QString()};
                extra << QStringList {d2, QStringLiteral("D"), dAmount};
            }
        } else if (type == 0 && j + 1 < visited && coupons.at(j + 1)->TypeCoup() == 1
                   && body.contains(QLatin1String("/-")) && j < n - 1) {
            // The mark is removed before the next flight reads its origin; left in place it would
            // become part of the city token.
            FareCalcSurfaceMark(body);
            out << FcRow {j + 2, QStringLiteral("/-"), QString(), QString()};
            surface = true;
        }
    }
    // The surcharges follow a separator row. With n = 4 the route uses numbers up to 5, the
    // separator is 6 and the surcharge rows start at 7, so they don't collide with the route.
    if (!extra.isEmpty()) {
        out << FcRow {n + 2, QStringLiteral("---"), QStringLiteral("--"), QStringLiteral("------")};
        for (int i = 0; i < extra.size(); ++i)
            out << FcRow {n + 3 + i, extra.at(i).at(0), extra.at(i).at(1), extra.at(i).at(2)};
    }
    for (const FcRow &row : out) {
        xmlNodePtr fc = XmlAddChildText(rows, QStringLiteral("fc"), QString::number(row.number));
        XmlSetAttribute(fc, QStringLiteral("fromto"), row.fromto);
        XmlSetAttribute(fc, QStringLiteral("carrier"), row.carrier);
        XmlSetAttribute(fc, QStringLiteral("farecalc"), row.farecalc);
    }
    const QByteArray xml = XmlSaveToText(doc.get());
    // The same document goes to the main sale and to each conjunction sale, replacing whatever XML
    // those had.
    for (TpdSale *each : saleAndChildren(sale))
        storeSourceXml(each, xml);
}

// --- tax breakdown -------------------------------------------------------------------------------

namespace {

// Carries the values of one tax detail, whether copied from a tax box or read from the XT text, so
// that saveDetail serves both. The rate defaults to 1 for taxes that have no box to take it from.
struct TaxSource
{
    TObjectID typeTax;
    int pd = 0;
    TObjectID currency, curFare;
    double kurs = 1, psum = 0, psumFare = 0;
};

// Writes one detail row at once. With keepSums the two sums are set under the loading flag, as
// when a record is being loaded, and the flag is lowered again before saving; without it they go
// through the setters as an ordinary edit.
void saveDetail(TpdSale *sale, const TaxSource &s, bool keepSums)
{
    auto *detail = static_cast<TpdTaxDetail *>(sale->GetTaxDetailList()->AddNew());
    detail->SetScsSaleID(sale->GetID());
    detail->SetTypeTaxId(s.typeTax);
    detail->SetPD(s.pd);
    detail->SetCurrencyId(s.currency);
    detail->SetCurFareID(s.curFare);
    detail->SetKurs(s.kurs);
    if (keepSums)
        detail->SetLoading(true);
    detail->SetPsum(s.psum);
    detail->SetPSumFare(s.psumFare);
    if (keepSums)
        detail->SetLoading(false);
    saveRecord(detail);
}

TaxSource sourceOfBox(TpdTax *box)
{
    return {box->TypeTaxID(), box->PD(), box->CurrencyID(), box->CurFareID(), box->Kurs(), box->PSum(), box->PSumFare()};
}

// Works in turn with codeUpToNumber on the XT text: "25.00YQ10.00RU" gives "25.00", "YQ", "10.00"
// and "RU". Both cut what they read off the front of t.
QString leadingNumber(QString &t)
{
    int i = 0;
    while (i < t.size() && isNumeric(t.at(i)))
        ++i;
    const QString v = t.left(i);
    t = t.mid(i).trimmed();
    return v;
}

// Takes everything up to the next digit, blanks included, and trims the result, so "YQ 10.00"
// gives "YQ". A code containing a digit would be cut at that digit.
QString codeUpToNumber(QString &t)
{
    int i = 0;
    while (i < t.size() && !isNumeric(t.at(i)))
        ++i;
    const QString v = t.left(i);
    t = t.mid(i).trimmed();
    return v.trimmed();
}

} // namespace

// Rebuilds the detailed taxes from the sale's tax boxes. Boxes with an ordinary tax come first, in
// the order of their ids; the combined XT box is then split into the taxes listed after XT in the
// fare calculation line, or copied as one row when the line has no such list.
void BuildTaxDetails(TDMSession *session, TpdSale *sale, bool keepSums)
{
    // The old details are deleted in the database first, so a repeated call doesn't double them.
    sale->GetTaxDetailList()->DeleteAllAndSave();
    QList<TpdTax *> boxes;
    TpdTaxList *taxes = sale->GetTaxList();
    for (int i = 0; i < taxes->Count(); ++i)
        boxes << taxes->GetItem(i);
    // The order matters later: BuildTaxBoxes gives the first two details boxes of their own and
    // FormatFareText prints them as they stand.
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](TpdTax *a, TpdTax *b) { return a->GetID().toInt() < b->GetID().toInt(); });
    const auto isXt = [](TpdTax *box) { return typeShortName(box->TypeTax()).trimmed().toUpper() == QLatin1String("XT"); };
    for (TpdTax *box : boxes)
        if (!isXt(box))
            saveDetail(sale, sourceOfBox(box), keepSums);

    QString t = sale->ProreitInfo();
    t.remove(QStringLiteral("\r\n"));
    // The tax list stands after END. Cutting the route off first keeps an XT inside it from being
    // taken for the list.
    const int end = t.indexOf(QLatin1String("END"));
    if (end >= 0)
        t = t.mid(end + 3);
    const int xt = t.indexOf(QLatin1String("XT"));
    if (!sale->ProreitInfo().isEmpty() && xt >= 0) {
        t = t.mid(xt + 2).trimmed();
        TaxSource common;
        // The text gives only amounts and codes, so the flag, currencies and rate of the XT box
        // are used for all its parts. The box's own tax type is cleared because each part gets one
        // from its code.
        for (TpdTax *box : boxes)
            if (isXt(box)) {
                common = sourceOfBox(box);
                common.typeTax = TObjectID();
            }
        // With no XT box, or one without a fare currency, the sale's fare currency stands for
        // both.
        if (common.curFare.isNull())
            common.currency = common.curFare = sale->CurFareID();
        // Each pass consumes an amount and a code, so the loop ends with the text. A part lacking
        // either stops it, and the details saved before that stay.
        while (!t.isEmpty()) {
            const QString amount = leadingNumber(t);
            const QString code = codeUpToNumber(t);
            if (amount.isEmpty() || code.isEmpty())
                break;
            TaxSource s = common;
            std::unique_ptr<TPDObject> type(TPDObject::CreateByKodValue(&TpdTypeTax::staticMetaObject, session, code));
            // An unknown code still gives a detail row, with an empty tax type, so its amount
            // isn't lost from the sum.
            s.typeTax = type && type->HasID() ? type->GetID() : TObjectID();
            s.psum = s.psumFare = dotNumber(amount);
            saveDetail(sale, s, keepSums);
        }
        // The XT box itself isn't copied here, because its amount is already present in the parts.
        return;
    }
    for (TpdTax *box : boxes)
        if (isXt(box))
            saveDetail(sale, sourceOfBox(box), keepSums);
}

// Goes the opposite way to BuildTaxDetails, packing the details into tax boxes. Boxes already in
// the list are not removed here, so a caller wanting a fresh set must empty it first.
void BuildTaxBoxes(TDMSession *session, TpdSale *sale, bool allDetails)
{
    TpdTaxDetailList *details = sale->GetTaxDetailList();
    TpdTaxList *boxes = sale->GetTaxList();
    const auto addBox = [&](TObjectID type, int pd, TObjectID currency, TObjectID curFare, double kurs, double psum,
                            double psumFare) {
        auto *box = static_cast<TpdTax *>(boxes->AddNew());
        box->SetScsSaleID(sale->GetID());
        box->SetTypeTaxID(type);
        box->SetPD(pd);
        box->SetCurrencyID(currency);
        box->SetCurFareID(curFare);
        box->SetKurs(kurs);
        box->SetPSum(psum);
        // The fare currency sum is set last and under the loading flag, separate from the plain
        // setting of PSum above it.
        box->SetLoading(true);
        box->SetPSumFare(psumFare);
        box->SetLoading(false);
        saveRecord(box);
    };
    double sum = 0, sumFare = 0;
    TObjectID restCurrency, restCurFare;
    const int count = details->Count();
    for (int i = 0; i < count; ++i) {
        TpdTaxDetail *d = details->GetItem(i);
        // Details 10, 20, 5 and 7 give the boxes 10 and 20 and an XT box of 12. With allDetails
        // each one gets its own box and nothing is added up.
        if (allDetails || i < 2) {
            addBox(d->TypeTaxId(), d->PD(), d->CurrencyId(), d->CurFareID(), d->Kurs(), d->Psum(), d->PSumFare());
            continue;
        }
        sum += d->Psum();
        sumFare += d->PSumFare();
        // The combined box has room for one pair of currencies, and the last detail folded into it
        // decides them.
        restCurrency = d->CurrencyId();
        restCurFare = d->CurFareID();
    }
    // With two details or fewer, each already has its box, and an empty XT box must not be added.
    if (allDetails || count <= 2)
        return;
    TObjectID type;
    // Exactly one detail beyond the first two isn't a mixture, so its box keeps that tax's own
    // type instead of XT.
    if (count == 3)
        type = details->GetItem(2)->TypeTaxId();
    else {
        std::unique_ptr<TPDObject> xt(TPDObject::CreateByKodValue(&TpdTypeTax::staticMetaObject, session, QStringLiteral("XT")));
        type = xt && xt->HasID() ? xt->GetID() : TObjectID();
    }
    // The combined box has no PD mark and a rate of 1, whatever its parts had.
    addBox(type, 0, restCurrency, restCurFare, 1, sum, sumFare);
}

QString FormatFareText(TDMSession *, TpdSale *sale)
{
    // A fare of USD 100 paid as RUB 9000, with taxes of 500 YQ and 20 RU marked PD, reads
    // "FARE:USD100.00 EQUIV:RUB9000.00 TAXES: RUB500.00 YQ RUB20.00 RU PD " when both currencies
    // have two decimals. The trailing blank belongs to the result. A missing currency gives an
    // empty code and no decimals.
    TpdCurrency *fareCurrency = sale->CurFareDecl();
    TpdCurrency *payCurrency = sale->CurFare();
    const int fareDigits = fareCurrency ? fareCurrency->RoundTo() : 0;
    const int payDigits = payCurrency ? payCurrency->RoundTo() : 0;
    const QString fareKod = fareCurrency ? fareCurrency->Kod() : QString();
    const QString payKod = payCurrency ? payCurrency->Kod() : QString();
    QString text = QStringLiteral("FARE:") + fareKod + fixedText(sale->PsumFareDecl(), fareDigits);
    // The equivalent is printed only when the fare was declared in another currency; otherwise it
    // would repeat the fare.
    if (sale->CurFareID() != sale->CurFareDeclID())
        text += QStringLiteral(" EQUIV:") + payKod + fixedText(sale->PsumFare(), payDigits);
    TpdTaxDetailList *details = sale->GetTaxDetailList();
    for (int i = 0; i < details->Count(); ++i) {
        TpdTaxDetail *d = details->GetItem(i);
        if (i == 0)
            text += QStringLiteral(" TAXES: ");
        // Each tax is written with the payment currency's code and decimals, not with a currency
        // of its own.
        text += payKod + fixedText(d->Psum(), payDigits) + u' ' + typeShortName(d->TypeTax()) + u' ';
        if (d->PD() == 1)
            text += QStringLiteral("PD ");
    }
    return text;
}

void FareFromTourCode(TDMSession *session, TpdSale *sale)
{
    // Takes the fare from the tail of the tour code, a currency letter followed by the amount:
    // "ABCU5000" gives the letter U and 5000. A sale that already has a fare, or a tour code under
    // four characters, is left alone.
    const QString tour = sale->TourCode();
    if (tour.size() < 4 || sale->PsumFare() != 0)
        return;
    // IT followed by a dot, a slash or a digit, anywhere in the code, marks a tour code whose
    // digits are no fare.
    static const QRegularExpression itFare(QStringLiteral("IT[./0-9]"));
    if (itFare.match(tour).hasMatch())
        return;
    int start = tour.size();
    while (start > 0 && isNumeric(tour.at(start - 1)))
        --start;
    // With no digits at the end there is no amount, and with nothing but digits there is no letter
    // to name the currency.
    if (start == tour.size() || start == 0)
        return;
    const double amount = dotNumber(tour.mid(start));
    const QString letter = tour.mid(start - 1, 1);

    // The lookup object lives only inside the lambda, so the currency id is returned by value; an
    // unknown code gives an empty id.
    const auto currencyOfCode = [&](const QString &code) {
        std::unique_ptr<TPDObject> row(TPDObject::CreateByFilter(&TpdScsCurrencyCode::staticMetaObject, session,
                                                                 {QStringLiteral("Cod")}, {code}));
        return row && row->HasID() ? static_cast<TpdScsCurrencyCode *>(row.get())->CurrencyId() : TObjectID();
    };
    TObjectID currency = currencyOfCode(letter);
    if (currency.isNull()) {
        QString chosenCode = letter;
        // The user is asked until the chosen code equals the letter or the choice is declined.
        // Another code is reported and asked for again, so it can't stand in for the one in the
        // ticket.
        for (;;) {
            QVariant value;
            const TScsNsiChoice choice {11012, QStringLiteral("Cod"),
                                        QStringLiteral("Код валюты ") + letter + QStringLiteral(" не найден выберите в справочнике"),
                                        letter, QString()};
            if (!TTicketBlank::ChooseFromNsi(false, choice, value))
                break;
            chosenCode = value.toString().trimmed();
            if (chosenCode == letter)
                break;
            ShowInfo(QStringLiteral("\r\nКод валюты ") + letter + QStringLiteral(" несовпадает с выбранным из справочника ")
                     + chosenCode);
        }
        // Looked up again by the letter, since the row may have appeared while the directory was
        // open. After a declined choice it may still be missing, and the sale then gets an empty
        // currency.
        currency = currencyOfCode(letter);
    }
    sale->SetCurFareID(currency);
    sale->SetCurFareDeclID(currency);

    TpdPayList *pays = sale->GetPayList();
    // Only a main sale gets the amount. A conjunction sale gets the currency, but its sums stay,
    // or the fare would be counted once per blank.
    if (sale->MainParentID().isNull()) {
        sale->SetPsumFare(amount);
        sale->SetPsumFareDecl(sale->PsumFare());
        double total = sale->PsumFare();
        TpdTaxList *boxes = sale->GetTaxList();
        for (int i = 0; i < boxes->Count(); ++i) {
            TpdTax *box = boxes->GetItem(i);
            // Taxes loaded before the currency was known get it now, those with one keep it. A
            // fare of 5000 with boxes of 300 and 200 gives a total of 5500.
            if (box->CurrencyID().isNull()) {
                box->SetCurrencyID(sale->CurFareID());
                saveRecord(box);
            }
            total += box->PSum();
        }
        sale->SetPsumTotal(total);
        sale->SetPsumTotalReadOnly(sale->PsumTotal());
        TpdTaxDetailList *details = sale->GetTaxDetailList();
        for (int i = 0; i < details->Count(); ++i) {
            TpdTaxDetail *d = details->GetItem(i);
            if (d->CurrencyId().isNull()) {
                d->SetCurrencyId(sale->CurFareID());
                saveRecord(d);
            }
        }
        // A single payment must cover the whole ticket, so it simply takes the total.
        if (pays->Count() == 1) {
            pays->GetItem(0)->SetCurrencyID(sale->CurFareID());
            pays->GetItem(0)->SetPsum(sale->PsumTotal());
        }
    }
    sale->SetTax4(0);
    if (pays->Count() == 2) {
        for (int i = 0; i < 2; ++i) {
            TpdPay *pay = pays->GetItem(i);
            // With two payments the empty one gets the remainder: total 5500 and the other 2000
            // give 3500. If both are empty, the first takes 5500 and the second, computed after
            // it, stays at 0.
            if (pay->Psum() == 0) {
                pay->SetCurrencyID(sale->CurFareID());
                pay->SetPsum(sale->PsumTotal() - pays->GetItem(1 - i)->Psum());
            }
        }
    }
    for (int i = 0; i < pays->Count(); ++i)
        saveRecord(pays->GetItem(i));
    sale->SaveKeepModified();
}

void FareFromCoupons(TDMSession *, TpdSale *sale, double rate)
{
    // Adds up the coupons in both currencies: s1 becomes the fare, and s2 times rate, rounded, the
    // declared fare.
    double s1 = 0, s2 = 0;
    TpdSaleDetailList *coupons = sale->GetDetailList();
    for (int i = 0; i < coupons->Count(); ++i) {
        s1 += coupons->GetItem(i)->PSum();
        s2 += coupons->GetItem(i)->PSumFare();
    }
    sale->SetPsumFareDecl(fwRoundTo(0, s2 * rate));
    sale->SetPsumFare(s1);
    sale->SetLoading(true);
    // The rate is derived from the sums just stored: 9000 against a declared 100 gives 90. A zero
    // on the declared side gives 1 instead of a division by zero. The loading flag is up only
    // while the rate is set.
    sale->SetKursFare(s2 != 0 && sale->PsumFareDecl() != 0 ? sale->PsumFare() / sale->PsumFareDecl() : 1);
    sale->SetLoading(false);
    saveRecord(sale);
}

// --- annulment -----------------------------------------------------------------------------------

bool AnnulSale(TDMSession *session, TpdSale *sale, TObjectID reportId)
{
    // Replaces a sale with an annulment record under the same ticket number. The checks come
    // first, then the fiscal cancellation of a paid ticket, then the new record, and the old sale
    // is deleted last. Refusals are thrown, except that a paid ticket outside fiscal mode gives
    // false. The function itself neither commits nor rolls back, so that is left to its caller.
    std::unique_ptr<TPDObject> reportObject(TPDObject::CreateById(&TpdScsReport::staticMetaObject, session, reportId));
    auto *report = static_cast<TpdScsReport *>(reportObject.get());
    auto annul = std::make_unique<TpdSale>(session);
    std::unique_ptr<TpdScsTypeOperation> annulType(TpdScsTypeOperation::CreateByCode(session, 3));
    annul->SetTypeOperationID(annulType->GetID());

    // A ticket can be annulled only on its own date, compared with the working date of the session
    // and not with the computer's clock.
    if (GetDateWork(session).toDate() != sale->Dat().toDate())
        throw EFWError(QStringLiteral("Дата билета ") + sale->SabreNum() + QStringLiteral(" не совпадает с рабочей датой."));
    const QString already = QStringLiteral("Билет с %1 %2 уже содержится в отчете кассира");
    // Two checks follow, one by ticket number and one by blank number, because either may already
    // be in the report without the other.
    if (ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, QStringLiteral("CheckSabreNumKodAviaReport"),
                 {sale->SabreNum(), idValue(sale->TypeOperationID()), sale->KodAvia(), idValue(reportId), idValue(sale->GetID())},
                 {QStringLiteral("SabreNum"), QStringLiteral("TypeOperationID"), QStringLiteral("KodAvia"),
                  QStringLiteral("ReportID"), QStringLiteral("SaleID")}))
        throw EFWError(already.arg(sale->SabreNum(), QStringLiteral("номером билета")));
    if (ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, QStringLiteral("CheckNumKodAviaReport"),
                 {sale->Num(), idValue(sale->TypeOperationID()), sale->KodAvia(), idValue(reportId), idValue(sale->GetID())},
                 {QStringLiteral("Num"), QStringLiteral("TypeOperationID"), QStringLiteral("KodAvia"),
                  QStringLiteral("ReportID"), QStringLiteral("SaleID")}))
        throw EFWError(already.arg(QString::number(qint64(sale->Num())), QStringLiteral("номером бланка")));
    // Operation 4 is an addition to another ticket and can't be annulled alone; the message sends
    // the user to the main ticket.
    if (sale->OperationCode() == 4)
        throw EFWError(QStringLiteral("Аннулирование дополнения невозможно.\r\nАннулируйте главный билет."));

    if (sale->IsCheckPrinted(false)) {
        if (!FiscalMode()) {
            ShowInfo(QStringLiteral("Аннулирование оплаченных билетов невозможно"));
            return false;
        }
        if (!IsFRPowerUser())
            throw EFWError(QStringLiteral("Аннулирование оплаченных билетов доступно только старшему смены!"));
        QString reason;
        const TScsAnnulReasonHook &ask = ScsAnnulReason();
        // A missing hook and a declined prompt are treated alike: without a reason nothing has
        // been cancelled yet, and the exception stops here.
        if (!ask || !ask(QStringLiteral("Укажите причину неиспользования"), reason))
            throw EFWError(QStringLiteral("Отмена"));
        const QVariantList fiscalValues {idValue(sale->GetID()), reason};
        const QStringList fiscalNames {QStringLiteral("SaleID"), QStringLiteral("Info")};
        // The setting decides where the shift is checked and which query cancels the operation:
        // CheckZReport with the cash desk in use, otherwise the report's own closing date. In both
        // cases a closed shift stops the annulment before anything fiscal is changed.
        if (settingOn(session, "SCS_USE_KASSA")) {
            if (ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, QStringLiteral("CheckZReport"), {idValue(sale->GetID())},
                         {QStringLiteral("SaleID")}))
                throw EFWError(QStringLiteral("Аннулирование невозможно. Смена закрыта"));
            // The query is run for its effect, so the answer about rows is ignored. The same goes
            // for the other calls here whose result isn't tested.
            ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, QStringLiteral("CancelFiscalOper"), fiscalValues, fiscalNames);
        } else {
            if (!report->FrDat().isNull())
                throw EFWError(QStringLiteral("Аннулирование невозможно. Смена закрыта"));
            ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, QStringLiteral("CancelFiscalOperScs"), fiscalValues, fiscalNames);
        }
        ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, QStringLiteral("ClearCheck"), {idValue(sale->GetID())},
                 {QStringLiteral("SaleID")});
        // the sale's payments as the database now has them, without their check numbers
        TpdPayList *pays = sale->GetPayList();
        // Payments without an id have no row in the database to be read again.
        for (int i = 0; i < pays->Count(); ++i)
            if (pays->GetItem(i)->HasID())
                pays->GetItem(i)->Load(pays->GetItem(i)->GetID());
    }

    // The new record takes over the ticket's identity: date, numbers, passenger, organisation and
    // blank. Sums, coupons and payments are not copied here.
    annul->SetDat(sale->Dat());
    annul->SetKodAvia(sale->KodAvia());
    annul->SetSabreNum(sale->SabreNum());
    annul->SetSabreCh(sale->SabreCh());
    annul->SetNum(sale->Num());
    annul->SetCpn(sale->Cpn());
    annul->SetCh(annul->CalcCheckDigit());
    annul->SetFioPass(sale->FioPass());
    annul->SetNumBrone(sale->NumBrone());
    annul->SetFileSabre(sale->FileSabre());
    annul->SetOrgID(sale->OrgID());
    annul->SetPdrID(sale->PdrID());
    annul->SetMolID(sale->MolID());
    annul->SetBsoTypeID(sale->BsoTypeID());
    annul->SetReestrEID(StrToID(ScsReadText(session, {"SCS_REESTR_ANN", ScsScope::Global}).trimmed()));
    if (TpdProcessIn *process = GetScsFlowAn(session))
        annul->SetFlowProcessInID(process->GetID());
    TObjectID currency = StrToID(ScsReadText(session, {"SCS_CURRENCY_ANN", ScsScope::Global}).trimmed());
    // The configured currency comes first. If the setting is empty, the currency from CreateNde is
    // used, and if there is none either, the id stays empty.
    if (currency.isNull()) {
        std::unique_ptr<TpdCurrency> base(TpdCurrency::CreateNde(session));
        currency = base ? base->GetID() : TObjectID();
    }
    annul->SetCurFareID(currency);
    annul->SetProcessStatusID(TObjectID::fromInt(1));
    annul->SetValidatorID(sale->ValidatorID());
    annul->SetValidatorName(sale->ValidatorName());
    annul->SetETicket(sale->ETicket());
    // Saved here because the steps below need its id: the check lines, the source copies and the
    // report link all refer to it.
    saveRecord(annul.get());

    annul->SaveToReport(report, QStringLiteral("TpdSaleSP"), false);
    annul->SetOrigDist(sale->OrigDist());
    annul->CloseDoc();
    // Set again after the report and CloseDoc, so that the saved record ends with this status
    // whatever they did to it.
    annul->SetProcessStatusID(TObjectID::fromInt(1));
    saveRecord(annul.get());

    // The check lines are moved to the new sale while the old one still exists, since both ids go
    // into the query.
    if (settingOn(session, "SCS_USE_KASSA"))
        ScsNamedQueryHasRows(session, &TpdFinCheckLine::staticMetaObject, QStringLiteral("UpdateScsSaleIDAfterCancel"),
                 {idValue(annul->GetID()), idValue(sale->GetID())}, {QStringLiteral("NewSaleID"), QStringLiteral("OldSaleID")});
    TpdSaleAdvancedList *sources = sale->GetSaleAdvancedList();
    for (int i = 0; i < sources->Count(); ++i) {
        auto *copy = static_cast<TpdSaleAdvanced *>(annul->GetSaleAdvancedList()->AddNew());
        // Assign comes before SetScsSaleID; the other way round the copied values could bring back
        // the old sale's id.
        copy->Assign(sources->GetItem(i));
        copy->SetScsSaleID(annul->GetID());
        saveRecord(copy);
    }
    if (settingOn(session, ScsKeyTypePayInReport))
        ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, QStringLiteral("InsertIntoScsReport"),
                 {idValue(reportId), idValue(annul->GetID())}, {QStringLiteral("ReportID"), QStringLiteral("SaleID")});
    // Deleted last, because its id and its source records are read up to this point.
    sale->Delete();
    return true;
}

bool CheckStatusForReportKassir(TDMSession *session, const QString &userName, TObjectID reportId)
{
    // The query looks for what stands in the way, so the answer is turned round: true means that
    // no row was found. CheckMoneyRest below works the same way.
    return !ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, QStringLiteral("CheckStatusForReportKassir"),
                     {idValue(reportId), userName}, {QStringLiteral("ReportID"), QStringLiteral("Owner")});
}

bool CheckMoneyRest(TDMSession *session, TObjectID reportId)
{
    return !ScsNamedQueryHasRows(session, &TpdScsReportKassir::staticMetaObject, QStringLiteral("CheckMoneyRest"), {idValue(reportId)},
                     {QStringLiteral("ReportID")});
}

// --- the loader error log ------------------------------------------------------------------------

void WriteLoaderError(TDMSession *, const QString &kind, const QString &fileName, const QString &logFile,
                      const QString &errorText)
{
    // Appends one error by reading the whole log, adding to it and writing it back. A log that is
    // missing, unparsable or without a root element gives a new document, so a damaged log doesn't
    // hide the error being reported.
    XmlDocumentPtr doc;
    QFile existing(logFile);
    if (existing.exists()) {
        QByteArray bytes;
        if (existing.open(QIODevice::ReadOnly))
            bytes = existing.readAll();
        existing.close();
        try {
            doc = XmlLoadFromText(bytes);
            if (!xmlDocGetRootElement(doc.get()))
                doc.reset();
        } catch (const EFWError &) {
            // The parse error is swallowed on purpose: this runs while a load failure is being
            // reported, and an empty doc leads into the step that puts the damaged log aside.
            doc.reset();
        }
        if (!doc) {
            // a log that cannot be read is kept aside, and the entries go on in a new one
            const QString aside = logFile + QStringLiteral(".corrupt")
                                  + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz"));
            QFile::rename(logFile, aside);
        }
    }
    if (!doc)
        doc = XmlNewDocument(QStringLiteral("root"));
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    xmlNodePtr exceptions = XmlFindOrAddChildElement(root, QStringLiteral("exceptions"));
    // The entries are grouped under an element named after the feed, so kind must be a valid XML
    // element name.
    xmlNodePtr kindNode = XmlFindOrAddChildElement(exceptions, kind);
    xmlNodePtr error = XmlAddChild(kindNode, QStringLiteral("error"));
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    XmlAddChildText(error, QStringLiteral("date"),
                    locale.toString(now.date(), QLocale::ShortFormat) + u' ' + locale.toString(now.time(), QLocale::LongFormat));
    // No active user gives an empty name and description, and the entry is written all the same.
    TpdUserGroup *user = ActiveUser();
    xmlNodePtr userNode = XmlAddChildText(error, QStringLiteral("user"), user ? user->Name() : QString());
    XmlSetAttribute(userNode, QStringLiteral("description"), user ? user->Description() : QString());
    XmlAddChildText(error, QStringLiteral("file"), fileName);
    XmlAddChildText(error, QStringLiteral("description"), errorText);
    WriteFileWhole(logFile, XmlSaveToText(doc.get()));
}

// --- owners, sources, validators -----------------------------------------------------------------

void ApplyTicketsOwner(TpdSale *sale, const QString &agentCode, int kind)
{
    // Looks the agent up in an optional settings file and puts the owner named there on the sale.
    // Only kinds 4 and 5 have entries; for other kinds, or without the file, the sale is
    // unchanged.
    const QString path = ProgramFolder() + QStringLiteral("/tickets.xml");
    if ((kind != 4 && kind != 5) || !QFile::exists(path))
        return;
    XmlDocumentPtr doc = XmlLoadFromFile(path);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (!root)
        return;
    const QString entryName = kind == 4 ? QStringLiteral("sirena") : QStringLiteral("sabre");
    for (xmlNodePtr g = root->children; g; g = g->next) {
        if (g->type != XML_ELEMENT_NODE || xmlStrcmp(g->name, BAD_CAST "gds") != 0)
            continue;
        for (xmlNodePtr entry = g->children; entry; entry = entry->next) {
            if (entry->type != XML_ELEMENT_NODE || QString::fromUtf8(reinterpret_cast<const char *>(entry->name)) != entryName)
                continue;
            const QString kod = XmlGetChildText(entry, QStringLiteral("kod")).toUpper();
            // Kind 4 needs an exact match, while for kind 5 the code may stand inside the agent's:
            // "AB12" matches "XAB12Y". There an empty code is excluded, since every text contains
            // the empty string. The code is put in upper case but agentCode is not, so it must
            // arrive in upper case.
            const bool matches = kind == 4 ? kod == agentCode : (!kod.isEmpty() && agentCode.contains(kod));
            if (!matches)
                continue;
            // An entry can bar an agent's tickets altogether. The exception ends the loading of
            // this ticket, and the value must be spelled exactly "False".
            if (XmlGetAttribute(entry, QStringLiteral("Load")) == QLatin1String("False"))
                throw EFWError(QStringLiteral("Билет ") + sale->SabreNum() + QStringLiteral(" пропущен"));
            // The owner element goes first and is put in upper case. The power_owner element
            // counts only when that is empty and is taken as written; with neither, the sale keeps
            // its owner.
            QString owner = XmlGetChildText(entry, QStringLiteral("owner")).toUpper();
            if (owner.isEmpty())
                owner = XmlGetChildText(entry, QStringLiteral("power_owner"));
            if (!owner.isEmpty())
                sale->SetOwnerRaw(owner);
            // The first matching entry decides, so the order of entries in the file matters when
            // several would match.
            return;
        }
    }
}

namespace {

// The card numbers of the sale's card payments as the database may hold them: a whole number
// still in Reason, or the masked number of AddNum to be found whole in a text.
QString maskCards(TpdSale *sale, QString text)
{
    // Both forms are needed because this runs before and after ParseCardPayments. Before it the
    // whole number is still in Reason; after it only the masked number in AddNum is left to
    // recognise the whole one by.
    static const QRegularExpression longNumber(QStringLiteral("\\d{12,19}"));
    TpdPayList *pays = sale->GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        TpdPay *pay = pays->GetItem(i);
        if (pay->KreditType() != QLatin1String("CC"))
            continue;
        // a number still whole in the form of payment
        auto it = longNumber.globalMatch(pay->Reason());
        while (it.hasNext()) {
            const QString whole = it.next().captured();
            text.replace(whole, TpdPay::CardNumberForStorage(whole, false));
        }
        // a stored masked number: its kept digits around the hidden ones
        static const QRegularExpression masked(QStringLiteral("(\\d{1,6})(X+)(\\d{1,4})"));
        const QRegularExpressionMatch m = masked.match(pay->AddNum());
        if (m.hasMatch()) {
            // The hidden digits become a count: "123456XXXXXX7890" gives the pattern 123456, any
            // six digits, 7890. A whole number that fits is replaced with the masked form.
            const QRegularExpression whole(m.captured(1) + QStringLiteral("\\d{") + QString::number(m.captured(2).size())
                                           + QStringLiteral("}") + m.captured(3));
            text.replace(whole, m.captured(0));
        }
    }
    return text;
}

} // namespace

void StoreSourceFile(TDMSession *, TpdSale *sale, const QString &text, int gdsType)
{
    // The text is masked once, by the payments of the sale passed in, and that result is stored
    // for the conjunction sales too. Nothing unmasked is written from here.
    const QString safe = maskCards(sale, text);
    for (TpdSale *each : saleAndChildren(sale)) {
        TpdSaleAdvanced *record = firstSource(each);
        record->SetFileIn(safe);
        record->SetGDSType(gdsType);
        saveRecord(record);
        each->SaveKeepModified();
    }
}

namespace {

bool takeFirstValidator(TpdScsValidatorList *candidates, TpdSale *sale)
{
    // The first candidate wins, so the list's order decides. It brings its organisation along,
    // which replaces the one on the sale; with no candidates the sale isn't touched.
    if (candidates->Count() == 0)
        return false;
    TpdScsValidator *first = candidates->GetItem(0);
    sale->SetValidatorID(first->GetID());
    sale->SetOrgID(first->OrgId());
    sale->SetValidatorName(first->Validator());
    return true;
}

} // namespace

bool FillSaleValidator(TDMSession *session, TpdSale *sale)
{
    std::unique_ptr<TpdScsValidatorList> candidates;
    // The setting chooses between the validators marked for automatic loading and a search by the
    // sale's IATA number, own organisation and date. Without a current organisation the search
    // gets an empty id.
    if (GetScsIsFillValidator(session))
        candidates.reset(TpdScsValidatorList::CreateAutoLoad(session));
    else {
        TpdOrg *ownOrg = GetCurrentOrg(session);
        const TObjectID own = ownOrg ? ownOrg->GetID() : TObjectID();
        candidates.reset(TpdScsValidatorList::CreateByFilter(session, sale->NumIATA(), QString(), own, sale->Dat(), 0));
    }
    return takeFirstValidator(candidates.get(), sale);
}

void SaveLoadedRecord(TPDObject *record)
{
    saveRecord(record);
}

TObjectID LoadedOperationTypeId(TDMSession *session, int code, QString *name)
{
    std::unique_ptr<TpdScsTypeOperation> type(TpdScsTypeOperation::CreateByCode(session, code));
    // A missing operation type stops the load here, since a sale without one couldn't be told
    // apart by operation later, as IsTicketLoaded does. The name is returned only to callers that
    // pass a pointer.
    if (!type->HasID())
        throw EFWError(QStringLiteral("Операция ") + QString::number(code) + QStringLiteral(" не найдена."));
    if (name)
        *name = type->Name();
    return type->GetID();
}

TObjectID SaleBlankFormId(TpdSale *sale)
{
    TpdBSOType *type = sale->BsoType();
    return type ? type->GetBSOFormID() : TObjectID();
}

int SaleBlankCoupons(TpdSale *sale, int whenNone)
{
    TpdBSOType *type = sale->BsoType();
    const int count = type ? type->CountCoupon() : 0;
    // A blank form with a count of zero is treated like no form at all, so the caller's default
    // applies to both.
    return count > 0 ? count : whenNone;
}

TObjectID LoadedServiceProcess(TDMSession *session, TObjectID formId, TObjectID operationId, bool eTicket, bool amadeus,
                               bool galileo, bool notFound)
{
    std::unique_ptr<TpdScsService> rule(TpdScsService::CreateByFormOperation(session, false, formId, operationId, eTicket,
                                                                            amadeus, false, galileo, false, notFound));
    // An empty id means that no rule fits the form, operation and flags; the caller has to expect
    // it.
    return rule->HasID() ? rule->FlowProcessInId() : TObjectID();
}

bool FillSaleValidatorAutoLoad(TDMSession *session, TpdSale *sale)
{
    std::unique_ptr<TpdScsValidatorList> candidates(TpdScsValidatorList::CreateAutoLoad(session));
    return takeFirstValidator(candidates.get(), sale);
}

bool IsTicketLoaded(TDMSession *session, TpdSale *sale)
{
    // The number alone isn't enough: the operation type and the airline code go in too, so a sale
    // and another operation on the same ticket are asked for separately.
    return ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, QStringLiteral("CheckSabreNumKodAvia"),
                    {sale->SabreNum(), idValue(sale->TypeOperationID()), sale->KodAvia()},
                    {QStringLiteral("SabreNum"), QStringLiteral("TypeOperationID"), QStringLiteral("KodAvia")});
}

void ParseFareCalcLogged(TpdSale *sale, const QString &source, const QString &fileName)
{
    // A fare line that can't be parsed must not stop the ticket, so the error goes to the sale's
    // log and the load goes on.
    try {
        ParseFareCalc(sale);
    } catch (const std::exception &) {
        TpdSaleAdvancedList *sources = sale->GetSaleAdvancedList();
        // Source records the failed parse added but didn't save are taken out, so a later save of
        // the sale doesn't write them half filled. The loop runs backwards because removing an
        // item shifts those after it.
        for (int i = sources->Count() - 1; i >= 0; --i)
            if (!sources->Item(i)->HasID())
                sources->Remove(sources->Item(i));
        TpdFlowDocLog::AddDocLog(sale, 8, source + QStringLiteral(" - Ошибка разбора farecalculation. Исходный файл ") + fileName);
    }
}

void StoreSourceFileLogged(TDMSession *session, TpdSale *sale, const QString &text, int gdsType, const QString &source,
                           const QString &fileName)
{
    // Failing to keep the source text is logged with the sale and doesn't undo the load.
    try {
        StoreSourceFile(session, sale, text, gdsType);
    } catch (const std::exception &) {
        TpdFlowDocLog::AddDocLog(sale, 8, source + QStringLiteral(" - Ошибка сохранения файла в базу. Исходный файл ") + fileName);
    }
}

void ParseCardPayments(TDMSession *, TpdSale *sale)
{
    TpdPayList *pays = sale->GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        TpdPay *pay = pays->GetItem(i);
        if (pay->KreditType() != QLatin1String("CC") || pay->Reason().isEmpty())
            continue;
        // Takes a card payment apart. A reason made of CC, the number, "/1225 " and "/N0055" gives
        // the number, the expiry 1 December 2025 and the document number "0055".
        QString r = pay->Reason();
        const int cc = r.indexOf(QLatin1String("CC"));
        if (cc >= 0)
            r.remove(cc, 2);
        const int slash = r.indexOf(QLatin1Char('/'));
        const QString number = slash >= 0 ? r.left(slash) : r;
        r = slash >= 0 ? r.mid(slash + 1) : QString();
        int lead = 0;
        while (lead < r.size() && isNumeric(r.at(lead)))
            ++lead;
        const QString expiry = r.left(lead);
        r = r.mid(lead).trimmed();
        bool okMonth = false, okYear = false;
        const int month = expiry.mid(0, 2).toInt(&okMonth);
        const int year = 2000 + expiry.mid(2, 2).toInt(&okYear);
        // The expiry is month then year in two digits each, stored as the first of the month. An
        // unreadable month becomes 0, which makes the date invalid and leaves the field empty; an
        // unreadable year becomes 2000.
        const QDate date(okYear ? year : 2000, okMonth ? month : 0, 1);
        const QString docNum = r.contains(QLatin1String("/N")) ? QString(r).replace(r.indexOf(QLatin1String("/N")), 2, QString())
                                                                : QString();
        pay->SetAddNum(number);
        pay->SetAddDat(date.isValid() ? TDateTime::fromDate(date) : TDateTime());
        pay->SetDocNum(docNum);
        // AddNum is read back instead of using the local number, so this text and the reason below
        // take the form SetAddNum stored.
        pay->SetAddInf(QStringLiteral(" № ") + pay->AddNum());
        // the whole number stays nowhere: the form of payment keeps it as stored
        if (!number.isEmpty())
            pay->SetReason(QString(pay->Reason()).replace(number, pay->AddNum()));
        saveRecord(pay);
    }
    // These texts are masked only after the loop, because maskCards now relies on the AddNum
    // values set there. Source records are saved only when masking changed them.
    sale->SetTypePay(maskCards(sale, sale->TypePay()));
    sale->SetFileSabre(maskCards(sale, sale->FileSabre()));
    TpdSaleAdvancedList *sources = sale->GetSaleAdvancedList();
    for (int i = 0; i < sources->Count(); ++i) {
        TpdSaleAdvanced *record = sources->GetItem(i);
        const QString safe = maskCards(sale, record->FileIn());
        if (safe != record->FileIn()) {
            record->SetFileIn(safe);
            saveRecord(record);
        }
    }
}

void FoldIntoMco(TDMSession *session, TpdSale *sale)
{
    // Turns the flight coupons into one text line and replaces them with the coupons of the blank.
    // Everything needed from the old coupons must be collected before they are deleted.
    QString itinerary;
    TpdSaleDetailList *coupons = sale->GetDetailList();
    for (int i = 0; i < coupons->Count(); ++i) {
        TpdSaleDetail *c = coupons->GetItem(i);
        // Coupons of types 0 and 5 add nothing to the itinerary.
        if (c->TypeCoup() == 0 || c->TypeCoup() == 5)
            continue;
        if (i > 0)
            itinerary += u'/';
        const QDate date = c->DateOrig().toDate();
        const QString day = date.isValid() ? QString::asprintf("%02d", date.day()) + monthNames().at(date.month() - 1)
                                           : QString();
        // Flight 100 of carrier XX in class Y on 5 March from MOW to LED, status OK and fare basis
        // YRT, reads "XX100Y05MAR MOWLEDOK YRT". A missing date or airport leaves its place empty.
        itinerary += c->Carrier() + QString::number(qint64(c->NumFlight())) + c->Class1() + day + u' '
                     + (c->Airport() ? c->Airport()->CodeSim() : QString())
                     + (c->AirportTo() ? c->AirportTo()->CodeSim() : QString()) + c->Status() + u' ' + c->FareBasisCode();
    }
    const QString fare = FormatFareText(session, sale);
    coupons->DeleteAllAndSave();
    // The number of new coupons comes from the blank form, not from the flights. The itinerary is
    // put on the first one only, so with no form or a count of zero it has no coupon to go to.
    const int count = sale->BsoType() ? sale->BsoType()->CountCoupon() : 0;
    for (int i = 0; i < count; ++i) {
        auto *c = static_cast<TpdSaleDetail *>(coupons->AddNew());
        c->SetScsSaleID(sale->GetID());
        c->SetTypeCoup(3);
        c->SetNumCoup(i + 1);
        if (i == 0)
            c->SetCouponInfo(itinerary);
        saveRecord(c);
    }
    sale->SetRem2(fare);
    saveRecord(sale);
}

// --- the file step of the feeds ------------------------------------------------------------------

namespace {

} // namespace

// In use: another process holds it locked, or it changed within the last second.
bool FeedFileInUse(const QString &path)
{
    const QFileInfo info(path);
    // A file written a moment ago may still be growing. A time in the future gives a negative
    // difference and counts as in use; so does a missing file, whose invalid time gives 0.
    if (info.lastModified().msecsTo(QDateTime::currentDateTime()) < 1000)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // LOCK_NB makes the call answer at once instead of waiting. The lock is advisory, so it shows
    // only programs that use flock themselves, and it is given back straight away: the file isn't
    // held for the reading that follows.
    const bool locked = ::flock(file.handle(), LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        ::flock(file.handle(), LOCK_UN);
    const qint64 size = file.size();
    file.close();
    // The size is read again by path after closing, to catch a writer that takes no lock but added
    // data in between.
    return locked || QFileInfo(path).size() != size;
}

namespace {

// The feed's files fitting the mask, smallest name (byte-wise) first.
QStringList feedFiles(const QString &folder, const QString &mask)
{
    QDir dir(folder);
    QStringList names = dir.entryList({mask}, QDir::Files);
    // Comparing the UTF-8 bytes keeps the order independent of the locale. It is no numeric order:
    // "10.txt" comes before "2.txt".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    return names;
}

QString nextFeedFile(const QString &folder, const QString &mask)
{
    const QDir dir(folder);
    // A busy file is passed over for the next one, so one slow writer doesn't hold up the feed. An
    // empty result means that no file is ready.
    for (const QString &name : feedFiles(folder, mask)) {
        const QString path = dir.filePath(name);
        if (!FeedFileInUse(path))
            return path;
    }
    return QString();
}

// The time stamp of this second + ext; a name of the same second that is taken gets "1"
// appended to the stamp (again while taken), so that two files finished within one second never meet.
QString stampName(const QString &folder, const QString &ext)
{
    return FeedFreeName(folder, QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")), ext);
}

// The archive name a reader asks for: letters, digits and "-" only, so that the target stays in
// the archive folder.
bool safeArchiveName(const QString &name)
{
    // isDigit also accepts digits of other scripts, hence the limit of 128. Dots and slashes are
    // refused, so a name like "../x" can't lead out of the folder, and neither can an empty name
    // pass.
    for (const QChar c : name)
        if (!(c.isDigit() && c.unicode() < 128) && !(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z') && c != u'-')
            return false;
    return !name.isEmpty();
}

} // namespace

QString FirstFeedFile(const QString &folder, const QString &mask)
{
    // Unlike nextFeedFile, this doesn't ask whether the file is in use; it only tells which one
    // stands first.
    const QStringList names = feedFiles(folder, mask);
    return names.isEmpty() ? QString() : QDir(folder).filePath(names.first());
}

QString FeedFreeName(const QString &folder, QString stem, const QString &ext)
{
    // The stem grows by one character per taken name: "bad", "bad1", "bad11". The name is only
    // found free, not reserved.
    while (QFile::exists(folder + u'/' + stem + ext))
        stem += u'1';
    return folder + u'/' + stem + ext;
}

TFeedFileOutcome LoadFeedFile(TDMSession *session, const QString &kind, const QString &folder,
                              const QString &maskOrFile, const TFeedReader &reader)
{
    // Takes one file through reading, commit and archiving. A failed read is rolled back, the file
    // renamed as bad and the error logged; the caller learns this from the outcome, not from an
    // exception.
    TFeedFileOutcome outcome;
    const bool mask = maskOrFile.contains(u'*') || maskOrFile.contains(u'?');
    if (mask)
        outcome.File = nextFeedFile(folder, maskOrFile);
    else {
        // A plain name is looked for in the feed folder, an absolute path is used as given. A
        // missing or busy file leaves File empty, which the caller sees as nothing to load.
        const QString path = QFileInfo(maskOrFile).isAbsolute() ? maskOrFile : folder + u'/' + maskOrFile;
        if (QFile::exists(path) && !FeedFileInUse(path))
            outcome.File = path;
    }
    if (outcome.File.isEmpty())
        return outcome;
    const bool sabre = kind == QLatin1String("sabre");
    const QFileInfo info(outcome.File);
    const QString ext = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    TFeedReadResult result;
    try {
        // A reader that returns false is turned into an exception, so that refusal and failure
        // share one way back through the rollback.
        if (!reader(outcome.File, result))
            throw EFWError(QStringLiteral("Файл ") + outcome.File + QStringLiteral(" не загружен"));
        // The name is checked before the commit, so a ticket with an unusable archive name is
        // rolled back with its file and not left in the database.
        if (sabre && !result.ArchiveName.isEmpty() && !safeArchiveName(result.ArchiveName))
            throw EFWError(QStringLiteral("Недопустимый номер билета \"") + result.ArchiveName + QStringLiteral("\" в файле ")
                           + outcome.File);
        session->Commit();
    } catch (const std::exception &e) {
        // EFWError keeps its text as a QString in message(); other exceptions give only the bytes
        // of what(), read in the local encoding.
        const auto *own = dynamic_cast<const EFWError *>(&e);
        const QString text = own ? own->message() : QString::fromLocal8Bit(e.what());
        session->Rollback();
        // Cached objects may reflect the rolled back work, so they are dropped before the next
        // file is read.
        session->ClearCaches();
        outcome.Error = text;
        // When the user made no choice the file isn't at fault: it keeps its name and place and
        // gets no log entry, so it can be loaded again.
        if (result.NotChosen)
            return outcome;
        // The "sabre" feed names its failures bad, bad1 and so on with the file's own extension,
        // while the others get a time stamp with ".bad". The new name stays in the same folder, so
        // the feed's mask must not match it.
        const QString target = sabre ? FeedFreeName(info.absolutePath(), QStringLiteral("bad"), ext)
                                     : stampName(info.absolutePath(), QStringLiteral(".bad"));
        // MovedTo is filled only when the rename worked, so an empty one with an error means that
        // the file still has its old name.
        if (QFile::rename(outcome.File, target))
            outcome.MovedTo = target;
        WriteLoaderError(session, kind, outcome.File, ProgramFolder() + QStringLiteral("/errors_log.xml"), text);
        return outcome;
    }
    outcome.Loaded = true;
    const QString archive = EnsureSubFolder(info.absolutePath(), QStringLiteral("Archive")).replace(u'\\', u'/');
    const QString target = sabre && !result.ArchiveName.isEmpty() ? FeedFreeName(archive, result.ArchiveName, ext)
                                                                   : stampName(archive, QStringLiteral(".loaded"));
    // The data is committed by now and can't be rolled back, so a failed move is thrown to the
    // caller instead of being returned as a load error.
    if (!QFile::rename(outcome.File, target))
        throw EFWError(QStringLiteral("Не удалось переместить файл ") + outcome.File + QStringLiteral(" в ") + target);
    outcome.MovedTo = target;
    return outcome;
}
