// Ticket rows of a spreadsheet and rows of internet sales.
#include "scs_pd_sale_excel.h"

#include "scs_pd_sale_lines.h"
#include "scs_pd_service.h"
#include "scs_pd_type_operation.h"
#include "scs_pd_typebso_num.h"
#include "scs_sale.h"

#include <blanks/bso_type.h>
#include <flow/flow_doc_log.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_import_reader.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_list.h>

#include <QDate>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Everything up to U+0020 counts, so tabs, line breaks and control characters separate items too.
// A no-break space (U+00A0) does not count and stays inside its item.
bool isBlank(QChar c)
{
    return c.unicode() <= ' ';
}

// A date of a cell: day first as the sheets write it, or ISO; a null date when it is neither.
TDateTime cellDate(const QString &text)
{
    const TDateTime date = ConstTextToDate(text, TDateTime());
    if (!date.isNull())
        return date;
    // Cutting to ten characters drops a time after the date: "2024-03-05T10:00" reads as
    // 2024-03-05.
    const QDate iso = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
    return iso.isValid() ? TDateTime::fromDate(iso) : TDateTime();
}

// What a row may hold: the sale's numeric columns (NUMERIC(18,6)) keep less than this, and a
// sale keeps this many taxes and payments at most.
constexpr double kNumberBound = 1e12;
constexpr int kMaxTaxes = 30;
constexpr int kMaxPayments = 10;
// The coupons of a route when the blank type gives no count.
constexpr int kDefaultCoupons = 16;
// The columns the cells go to.
constexpr int kKodAviaSize = 10, kSabreNumSize = 30, kFioPassSize = 100, kTypeOplTxtSize = 100;
constexpr int kCurrencyCodeSize = 3, kAirportCodeSize = 250, kTypeTaxCodeSize = 10, kTypePayCodeSize = 10;
constexpr int kFareBasisSize = 250, kClassSize = 1, kCarrierSize = 3;

// A cell's value refused, with the column it came from and at most the start of the value.
[[noreturn]] void refuseCell(const char *field, const QString &value, const QString &reason)
{
    throw EFWError(QStringLiteral("Поле ") + QLatin1String(field) + QStringLiteral(": значение \"") + QuotedValue(value)
                   + QStringLiteral("\" ") + reason);
}

void checkLength(const char *field, const QString &value, int size)
{
    // A text of exactly the column's size passes; only a longer one is refused.
    if (value.size() > size)
        refuseCell(field, value, QStringLiteral("длиннее %1 символов").arg(size));
}

void checkNumber(const char *field, const QString &text, double value)
{
    // This test has to come first: a NaN compares false with everything and would slip through the
    // range test below.
    if (!std::isfinite(value))
        refuseCell(field, text, QStringLiteral("не является конечным числом"));
    // The bound itself is refused: twelve digits before the point fit the column, so 999999999999
    // passes and 1000000000000 does not.
    if (std::abs(value) >= kNumberBound)
        refuseCell(field, text, QStringLiteral("вне допустимого диапазона"));
}

// A number of a cell (see ScsCellNumber), refused when it is no finite number or one its
// column cannot hold.
double cellNumber(const char *field, const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // An overflowing text such as "1e999" gives infinity with ok false. Testing ok first would
    // turn it into a silent 0 instead of a refusal.
    if (!std::isfinite(value))
        refuseCell(field, text, QStringLiteral("не является конечным числом"));
    // An empty cell and a word both end here as 0 without an error, so callers cannot tell them
    // from a written zero.
    if (!ok)
        return 0;
    checkNumber(field, text, value);
    return value;
}

} // namespace

// Walks the text once, taking one item per turn and then at most one delimiter. With a comma as
// delimiter, the text a "b ""c""" , d gives three items: a, then b "c", then d.
QStringList ScsSplitItems(const QString &text, QChar delimiter)
{
    QStringList items;
    const int n = int(text.size());
    int i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            // A quote that is never closed takes the rest of the text as its item. Blanks and
            // delimiters inside the quotes are ordinary characters.
            for (++i; i < n; ++i) {
                if (text[i] != QLatin1Char('"')) {
                    item += text[i];
                    continue;
                }
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    item += text[++i];
                    continue;
                }
                ++i;
                break;
            }
        } else {
            // Standing on a delimiter here yields an empty item, so "a--b" split at "-" gives a,
            // an empty item and b. A quote in the middle of an unquoted item has no special
            // meaning.
            const int start = i;
            while (i < n && !isBlank(text[i]) && text[i] != delimiter)
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        while (i < n && isBlank(text[i]))
            ++i;
        // Consuming the delimiter here is what moves the loop on after an empty item. When the
        // delimiter is itself a space, the loop above has already skipped it and this branch is
        // not entered.
        if (i < n && text[i] == delimiter) {
            // The main loop ends at the end of the text, so the empty item after a final delimiter
            // must be added here: "a-" gives a and an empty item.
            if (i + 1 == n)
                items << QString();
            for (++i; i < n && isBlank(text[i]);)
                ++i;
        }
    }
    return items;
}

// The quiet counterpart of cellNumber: an infinite or overflowing value also becomes 0 and nothing
// is thrown. A caller that must refuse such a value has to run cellNumber first, as SetNumFlight
// does.
double ScsCellNumber(const QString &text)
{
    // QString reads the C locale's "." and never the program's separator.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// --- the ticket row -------------------------------------------------------------------------------

TpdSale *TpdSaleExcel::Sale()
{
    if (!m_sale) {
        // While the constructor runs, m_sale is still null. A SetModified(true) on the row at that
        // moment would call Sale() again and start a second sale; the flag stops that.
        m_makingSale = true;
        try {
            m_sale = new TpdSale(this);
        } catch (...) {
            // Left set after a failed construction, the flag would keep later changes of the row
            // from reaching its sale.
            m_makingSale = false;
            throw;
        }
        m_makingSale = false;
    }
    return m_sale;
}

TpdScsTypebsoNumList *TpdSaleExcel::prefixes()
{
    // Read on first use and kept for the life of the row, so changes made to the prefixes
    // afterwards are not seen by this row.
    if (!m_prefixes)
        m_prefixes = TpdScsTypebsoNumList::CreateAll(this);
    return m_prefixes;
}

TpdScsServiceList *TpdSaleExcel::services()
{
    if (!m_services)
        m_services = static_cast<TpdScsServiceList *>(
            TPDList::CreateAll(this, &TpdScsService::staticMetaObject, &TpdScsServiceList::staticMetaObject));
    return m_services;
}

// The order of the list decides when several prefixes match. Callers treat a null result
// differently: couponLimit falls back to the default count, while AfterImport fails.
TpdScsTypebsoNum *TpdSaleExcel::prefixOf(const QString &number)
{
    TpdScsTypebsoNumList *numbers = prefixes();
    for (int i = 0; i < numbers->Count(); ++i)
        if (numbers->GetItem(i)->Matches(number))
            return numbers->GetItem(i);
    return nullptr;
}

// The blank type already set on the sale takes precedence over the one found by the ticket number.
// A count of 0 or less, an unknown prefix or a missing number all lead to the default.
int TpdSaleExcel::couponLimit()
{
    TpdSale *sale = Sale();
    int count = 0;
    if (!sale->BsoTypeID().isNull()) {
        count = sale->BsoType()->CountCoupon();
    } else if (!sale->SabreNum().isEmpty()) {
        if (TpdScsTypebsoNum *prefix = prefixOf(sale->SabreNum()))
            count = prefix->BsoType()->CountCoupon();
    }
    return count > 0 ? count : kDefaultCoupons;
}

// SetPSumFare, SetRoute and SetMainNum each call this when their cell asks for it, so the last of
// them decides the operation. AfterImport supplies the ordinary sale only if none did.
void TpdSaleExcel::setOperation(int code)
{
    std::unique_ptr<TpdScsTypeOperation> type(TpdScsTypeOperation::CreateByCode(this, code));
    if (!type->HasID())
        throw EFWError(QStringLiteral("Операция ") + QString::number(code) + QStringLiteral(" не найдена."));
    Sale()->SetTypeOperationID(type->GetID());
}

TpdSaleDetail *TpdSaleExcel::addCoupon()
{
    TpdSaleDetailList *coupons = Sale()->GetDetailList();
    auto *coupon = static_cast<TpdSaleDetail *>(coupons->AddNew());
    coupon->SetScsSaleID(Sale()->GetID());
    // The new coupon is already in the list when it is counted, so numbers start at 1 and follow
    // the order of adding.
    coupon->SetNumCoup(coupons->Count());
    return coupon;
}

void TpdSaleExcel::SetKodAvia(const QString &text)
{
    checkLength("KodAvia", text, kKodAviaSize);
    Sale()->SetKodAvia(text);
}

void TpdSaleExcel::SetNum(double num)
{
    // Seventeen significant digits identify a double exactly, so the message shows the value that
    // was actually received.
    checkNumber("Num", QString::number(num, 'g', 17), num);
    TpdSale *sale = Sale();
    sale->SetNum(num);
    // The check digit is calculated by the sale from its own fields, so the number has to be
    // stored first.
    sale->SetCh(sale->CalcCheckDigit());
}

void TpdSaleExcel::SetSabreNum(const QString &text)
{
    checkLength("SabreNum", text, kSabreNumSize);
    TpdSale *sale = Sale();
    sale->SetSabreNum(text);
    sale->SetSabreCh(sale->CalcSabreCheckDigit());
}

TObjectID TpdSaleExcel::currency(const char *field, const QString &text)
{
    // a currency code is three letters; nothing else is looked up or added to the book
    const QString code = text.trimmed();
    // An empty cell is no error: it gives a null id, which the setters then store as the currency.
    if (code.isEmpty())
        return TObjectID();
    checkLength(field, code, kCurrencyCodeSize);
    // Longer codes were refused above, so this catches the shorter ones and those with digits or
    // signs, such as "US" or "U5D".
    if (code.size() != kCurrencyCodeSize || !std::all_of(code.begin(), code.end(), [](QChar c) { return c.isLetter(); }))
        refuseCell(field, text, QStringLiteral("не является кодом валюты"));
    const TObjectID id = ScsFindCurrencyByCode(GetSession(), code, m_choose);
    if (id.isNull())
        refuseCell(field, text, QStringLiteral("- валюта не найдена"));
    return id;
}

void TpdSaleExcel::SetCurFare(const QString &text)
{
    TpdSale *sale = Sale();
    const TObjectID id = currency("CurFare", text);
    sale->SetCurFareID(id);
    // Only an unset declared currency is filled, so one that was given earlier in the row
    // survives.
    if (sale->CurFareDeclID().isNull())
        sale->SetCurFareDeclID(id);
}

void TpdSaleExcel::SetCurFareDecl(const QString &text)
{
    Sale()->SetCurFareDeclID(currency("CurFareDecl", text));
}

void TpdSaleExcel::SetDat(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    const TDateTime date = cellDate(text);
    if (date.isNull())
        throw EFWError(QStringLiteral("Неверная дата ") + QuotedValue(text));
    Sale()->SetDat(date);
}

void TpdSaleExcel::SetReportID(TObjectID id)
{
    Sale()->SetReportID(id);
}

void TpdSaleExcel::SetRoute(const QString &text)
{
    TpdSale *sale = Sale();
    // The word adds no coupons and leaves the route text of the sale alone; the empty coupons of
    // the blank come later, in AfterImport.
    if (text.trimmed().toUpper() == QLatin1String("VOID")) {
        setOperation(TpdScsTypeOperation::CodeAnnul);
        return;
    }
    // the whole route is measured before the first airport is looked up
    const QStringList words = ScsSplitItems(text, QLatin1Char(' '));
    QList<QStringList> wordCodes;
    qsizetype airports = 0, routeCoupons = 0;
    for (const QString &word : words) {
        wordCodes << ScsSplitItems(word, QLatin1Char('-'));
        const qsizetype n = wordCodes.last().size();
        airports += n;
        // A word of n airports makes n-1 coupons, a lone airport makes one, and each word after
        // the first adds one for the break. "MOW-LED-AER PAR" gives 2 + (1 + 1) = 4 coupons from 4
        // airports. The loop below must add exactly this many, so change both together.
        routeCoupons += (n > 1 ? n - 1 : n) + (wordCodes.size() > 1 ? 1 : 0);
        for (const QString &code : wordCodes.last())
            checkLength("Route", code, kAirportCodeSize);
    }
    const int limit = couponLimit();
    if (routeCoupons > limit || airports > limit + 1)
        refuseCell("Route", text,
                   QStringLiteral("даёт %1 купонов (%2 аэропортов), а бланк вмещает не более %3 купонов")
                       .arg(routeCoupons)
                       .arg(airports)
                       .arg(limit));
    // The sale is first changed here, after the measuring, so a route refused above leaves neither
    // text nor coupons behind.
    sale->SetOrigDist(text.trimmed().toUpper());
    TpdSaleDetailList *coupons = sale->GetDetailList();
    for (int w = 0; w < wordCodes.size(); ++w) {
        // a break in the route: an empty coupon between two words
        if (w > 0)
            addCoupon();
        const QStringList &codes = wordCodes[w];
        for (int j = 0; j < codes.size(); ++j) {
            // The first airport opens a coupon and the second only completes it. From the third
            // on, each airport opens the next leg.
            if (j != 1) {
                TpdSaleDetail *coupon = addCoupon();
                // The operation is read at this moment, so a refund recognised by a later cell
                // does not rename coupons already made.
                coupon->TypeCoupon()->SetName(sale->OperationCode() == TpdScsTypeOperation::CodeRefund
                                                  ? QStringLiteral("R-Refund")
                                                  : QStringLiteral("F-Flight"));
            }
            TpdSaleDetail *last = coupons->GetItem(coupons->Count() - 1);
            const TObjectID airport = ScsFindAirportByCode(GetSession(), codes[j], m_choose);
            if (j == 0) {
                last->SetAirportID(airport);
                continue;
            }
            last->SetAirportToID(airport);
            // A further leg starts where the one before it ended: in "MOW-LED-AER" the second
            // coupon gets LED from the first and goes to AER. From the third airport on there are
            // at least two coupons, so the index is valid.
            if (j >= 2)
                last->SetAirportID(coupons->GetItem(coupons->Count() - 2)->AirportToID());
        }
    }
    coupons->SaveAll();
}

// Splits the text, settles whether one item serves all coupons, checks the items and only then
// applies them. With three coupons "Y-B-M" gives one item to each, "Y" goes to all three, and
// "Y-B" fails with the mismatch message.
bool TpdSaleExcel::forCoupons(const QString &text, const QString &mismatch, bool exact,
                              const std::function<void(TpdSaleDetail *, const QString &, bool)> &apply,
                              const std::function<void(const QString &)> &check)
{
    TpdSaleDetailList *coupons = Sale()->GetDetailList();
    QString values = text.trimmed();
    // Without coupons the cell is ignored without an error, which is why a route set later would
    // not receive these values.
    if (coupons->Count() == 0 || values.isEmpty())
        return false;
    // The splitter would treat a space as a separator. As an underscore it stays in its item, and
    // a lone space between two dashes becomes the skip mark: "Y- -B" leaves the second coupon
    // unchanged.
    values.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QStringList items = ScsSplitItems(values, QLatin1Char('-'));
    // One item for one coupon is not shared, because the counts agree. That also lets a single
    // flight number through for a single coupon when exact is set.
    const bool shared = items.size() != coupons->Count();
    if (shared && (exact || items.size() != 1))
        throw EFWError(mismatch);
    // every item is checked before the first coupon changes
    for (const QString &item : items)
        if (item != QLatin1String("_"))
            check(item);
    for (int i = 0; i < coupons->Count(); ++i) {
        const QString &item = shared ? items.first() : items[i];
        if (item != QLatin1String("_"))
            apply(coupons->GetItem(i), item, shared);
    }
    return shared && items.first() != QLatin1String("_");
}

void TpdSaleExcel::SetFareBasisCode(const QString &text)
{
    forCoupons(text, QStringLiteral("Кол-во тарифов не соответствует кол-ву купонов"), false,
               [](TpdSaleDetail *c, const QString &item, bool) { c->SetFareBasisCode(item.toUpper()); },
               [](const QString &item) { checkLength("FareBasisCode", item, kFareBasisSize); });
}

// The dash is the item delimiter here, so an ISO date must stand in double quotes to remain one
// item; a date written with points needs none.
void TpdSaleExcel::SetDetailDat(const QString &text)
{
    forCoupons(text, QStringLiteral("Кол-во тарифов не соответствует кол-ву купонов"), false,
               [](TpdSaleDetail *c, const QString &item, bool) { c->SetDateOrig(cellDate(item)); },
               [](const QString &) {});
}

void TpdSaleExcel::SetClass1(const QString &text)
{
    forCoupons(text, QStringLiteral("Кол-во классов не соответствует кол-ву купонов"), false,
               [](TpdSaleDetail *c, const QString &item, bool) { c->SetClass1(item.toUpper()); },
               [](const QString &item) { checkLength("Class1", item, kClassSize); });
}

void TpdSaleExcel::SetCarrier(const QString &text)
{
    const bool shared = forCoupons(text, QStringLiteral("Кол-во перевозчиков не соответствует кол-ву купонов"), false,
                                   [](TpdSaleDetail *c, const QString &item, bool oneForAll) {
                                       // Separate items keep their case and only a shared one is
                                       // raised. With three coupons, "su" ends as su, SU, SU once
                                       // the first coupon is rewritten below.
                                       c->SetCarrier(oneForAll ? item.toUpper() : item);
                                   },
                                   [](const QString &item) { checkLength("Carrier", item, kCarrierSize); });
    // one carrier for every coupon: the first coupon keeps it as written
    if (shared)
        Sale()->GetDetailList()->GetItem(0)->SetCarrier(text.trimmed());
}

void TpdSaleExcel::SetNumFlight(const QString &text)
{
    forCoupons(text, QStringLiteral("Кол-во номеров рейсов не соответствует кол-ву купонов"), true,
               [](TpdSaleDetail *c, const QString &item, bool) {
                   // stored as loading, so that the coupon does not take the flight's airports
                   c->SetLoading(true);
                   // The quiet conversion is enough, since the check has already refused an
                   // infinite or oversized number for every item.
                   c->SetNumFlight(ScsCellNumber(item));
                   c->SetLoading(false);
                   // Marked explicitly, so the change counts whatever the setter did while loading
                   // was on.
                   c->SetModified(true);
               },
               [](const QString &item) { cellNumber("NumFlight", item); });
}

// The sign decides only the operation: "-150.50" sets a refund and stores 150.50. The same amount
// becomes the declared fare if that is still 0.
void TpdSaleExcel::SetPSumFare(const QString &text)
{
    TpdSale *sale = Sale();
    const double fare = cellNumber("PSumFare", text);
    if (fare < 0)
        setOperation(TpdScsTypeOperation::CodeRefund);
    sale->SetPsumFare(std::abs(fare));
    if (sale->PsumFareDecl() == 0)
        sale->SetPsumFareDecl(sale->PsumFare());
}

void TpdSaleExcel::SetPSumFareDecl(const QString &text)
{
    TpdSale *sale = Sale();
    sale->SetPsumFareDecl(cellNumber("PSumFareDecl", text));
    // A zero or unreadable declared fare takes the fare instead. Together with the same step in
    // SetPSumFare this works in either order of the two columns.
    if (sale->PsumFareDecl() == 0)
        sale->SetPsumFareDecl(std::abs(sale->PsumFare()));
}

void TpdSaleExcel::SetPSumTax(const QString &text)
{
    // The sign is dropped, as for the other sums of a refund row; a negative tax does not itself
    // make a refund.
    Sale()->SetPsumTax(std::abs(cellNumber("PSumTax", text)));
}

void TpdSaleExcel::SetPSumTotal(const QString &text)
{
    Sale()->SetPsumTotal(std::abs(cellNumber("PSumTotal", text)));
}

void TpdSaleExcel::SetExcessPiece(const QString &text)
{
    Sale()->SetExcessPiece(std::abs(cellNumber("ExcessPiece", text)));
}

void TpdSaleExcel::SetExcessWeight(const QString &text)
{
    Sale()->SetExcessWeight(std::abs(cellNumber("ExcessWeight", text)));
}

void TpdSaleExcel::SetTax4(const QString &text)
{
    Sale()->SetTax4(cellNumber("Tax4", text));
}

void TpdSaleExcel::SetPSumCom(const QString &text)
{
    TpdSale *sale = Sale();
    const double sum = std::abs(cellNumber("PSumCom", text));
    // A tiny fare can push the percent past its column: 1000000000 on a fare of 0.01 would be 1e13
    // percent. The test comes before the sum is stored, and its negated form also refuses a NaN.
    if (sale->PsumFare() != 0 && !(sum / sale->PsumFare() * 100 < kNumberBound))
        refuseCell("PSumCom", text, QStringLiteral("даёт процент комиссии вне допустимого диапазона"));
    sale->SetPsumCom(sum);
    // Without a fare there is nothing to divide by, so only the sum is kept. The fare cell
    // therefore has to be set before this one for the percent to be calculated.
    if (sale->PsumFare() == 0)
        return;
    // For a sum of 10 on a fare of 300 the percent is 3.33, which would give back only 9.99.
    sale->SetCom(fwRoundTo(2, sum / sale->PsumFare() * 100));
    // the percent's setter derives the sum from the rounded percent: the written sum stays
    sale->SetPsumCom(sum);
}

void TpdSaleExcel::SetCom(const QString &text)
{
    TpdSale *sale = Sale();
    const double percent = std::abs(cellNumber("Com", text));
    // The sign is already gone, so -5 is taken as 5, and exactly 100 is still accepted.
    if (percent > 100)
        throw EFWError(QStringLiteral("Проценты не могут быть больше суммы от сделки"));
    sale->SetCom(percent);
    // Uses the fare and currency present now: set before the fare, the sum would come out as 0 and
    // is not recalculated by SetPSumFare.
    sale->SetPsumCom(sale->CurFare()->RoundSum(percent * sale->PsumFare() / 100));
}

// Splits at commas, then each item at "(", leaving the closing bracket on the second part:
// "12.50(YQ)" gives "12.50" and "YQ)". Callers cut that last character. Blanks separate items as
// well, so "12.50 (YQ)" fails on its first half.
QList<QStringList> TpdSaleExcel::pairs(const char *field, const QString &text, const QString &failure, int most)
{
    const QStringList items = ScsSplitItems(text, QLatin1Char(','));
    if (items.size() > most)
        refuseCell(field, text, QStringLiteral("содержит %1 позиций, а билет вмещает не более %2").arg(items.size()).arg(most));
    QList<QStringList> result;
    for (const QString &item : items) {
        const QStringList parts = ScsSplitItems(item, QLatin1Char('('));
        // Refuses an item without a bracket, with a second "(", or with nothing after it, as in
        // "12(".
        if (parts.size() != 2 || parts[1].isEmpty())
            throw EFWError(failure + QuotedValue(text));
        result << parts;
    }
    return result;
}

void TpdSaleExcel::SetTax(const QString &text)
{
    // every item is checked before the first tax is added or its type looked up
    const QList<QStringList> items = pairs("Tax", text, QStringLiteral("Невозможно загрузить таксы "), kMaxTaxes);
    QList<double> sums;
    for (const QStringList &parts : items) {
        sums << std::abs(cellNumber("Tax", parts[0]));
        // A bare ")" is what remains of "sum()": there is no code to measure here or to look up
        // below.
        if (parts[1].trimmed() != QLatin1String(")"))
            checkLength("Tax", parts[1].chopped(1), kTypeTaxCodeSize);
    }
    TpdSale *sale = Sale();
    for (int i = 0; i < items.size(); ++i) {
        const QStringList &parts = items[i];
        auto *tax = static_cast<TpdTax *>(sale->GetTaxList()->AddNew());
        tax->SetScsSaleID(sale->GetID());
        tax->SetPSum(sums[i]);
        if (parts[1].trimmed() != QLatin1String(")"))
            tax->SetTypeTaxID(ScsFindTypeTaxByCode(GetSession(), parts[1].chopped(1), false, m_choose));
    }
}

void TpdSaleExcel::SetPay(const QString &text)
{
    // every item is checked before the first payment is added or its type looked up
    const QList<QStringList> items = pairs("Pay", text, QStringLiteral("Невозможно загрузить оплаты "), kMaxPayments);
    // The whole cell is stored as the payment text too, so it must fit that column in addition to
    // each code fitting its own.
    checkLength("Pay", text, kTypeOplTxtSize);
    QList<double> sums;
    for (const QStringList &parts : items) {
        // The parts stand the other way round than in a tax: "CA(100)" has the code first, and the
        // sum is what is left after cutting the bracket from "100)".
        sums << std::abs(cellNumber("Pay", parts[1].chopped(1)));
        checkLength("Pay", parts[0], kTypePayCodeSize);
    }
    TpdSale *sale = Sale();
    sale->SetTypeOplTxt(text);
    for (int i = 0; i < items.size(); ++i) {
        auto *pay = static_cast<TpdPay *>(sale->GetPayList()->AddNew());
        pay->SetScsSaleID(sale->GetID());
        // The currency is copied as it stands now, so the currency cell has to be set before the
        // payments.
        pay->SetCurrencyID(sale->CurFareID());
        pay->SetPsum(sums[i]);
        pay->SetScsTypePayID(ScsFindTypePayByCode(GetSession(), items[i][0]));
    }
}

void TpdSaleExcel::SetMainNum(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    TpdSale *sale = Sale();
    const double num = cellNumber("MainNum", text);
    // a text that is no number names no main sale (the sales without a blank number have 0)
    std::unique_ptr<TpdSale> main(
        num == 0 ? nullptr : TpdSale::CreateByNumKodAvia(this, num, QString(), sale->GetID(), TObjectID()));
    if (!main || !main->HasID())
        throw EFWError(QStringLiteral("Главный билет № ") + QuotedValue(text) + QStringLiteral(" не найден по № ")
                       + QuotedValue(text));
    // The main sale is another stored record, changed and saved right here and not together with
    // the row's own sale.
    main->SetIsConj(1);
    main->Save();
    sale->SetMainParentID(main->GetID());
    setOperation(TpdScsTypeOperation::CodeSubSale);
}

void TpdSaleExcel::SetFioPass(const QString &text)
{
    checkLength("FioPass", text, kFioPassSize);
    Sale()->SetFioPass(text.toUpper());
}

void TpdSaleExcel::AssignChooser(QObject *chooser)
{
    // An object of another kind, or null, leaves the present function in place.
    if (auto *choose = qobject_cast<TChooseObject *>(chooser))
        m_choose = choose->Choose;
    // The qualified call is needed: the class's own BeforeImport leads back to this method and
    // would recurse without end.
    TPDObject::BeforeImport(chooser);
}

// The steps depend on each other: the operation and the blank type select the business process,
// and the blank type also gives the coupon count. A failure on the way throws and leaves the
// earlier fields already set.
void TpdSaleExcel::AfterImport(int)
{
    TpdSale *sale = Sale();
    if (sale->TypeOperationID().isNull())
        setOperation(TpdScsTypeOperation::CodeSale);

    // The blank type always comes from the ticket number here, so a row without a matching number
    // cannot be completed.
    TpdScsTypebsoNum *prefix = prefixOf(sale->SabreNum());
    if (!prefix)
        throw EFWError(QStringLiteral("Тип БСО не найден."));
    sale->SetBsoTypeID(prefix->BsoTypeId());
    // a route set before the ticket number was measured against the default count
    if (const int count = sale->BsoType()->CountCoupon(); count > 0 && sale->GetDetailList()->Count() > count)
        throw EFWError(QStringLiteral("Маршрут даёт %1 купонов, а бланк вмещает не более %2 купонов")
                           .arg(sale->GetDetailList()->Count())
                           .arg(count));

    sale->SetStatus(1);

    const TObjectID formId = sale->BsoType()->GetBSOFormID();
    TpdScsServiceList *rules = services();
    TpdScsService *rule = nullptr;
    for (int i = 0; i < rules->Count() && !rule; ++i) {
        auto *r = static_cast<TpdScsService *>(rules->Item(i));
        // Both the blank's form and the operation must agree; among several such rules the first
        // in the list is taken.
        if (r->BsoFormId() == formId && r->ScsTypeOperationId() == sale->TypeOperationID())
            rule = r;
    }
    if (!rule)
        throw EFWError(QStringLiteral("Бизнес операция не найдена."));
    sale->SetFlowProcessInID(rule->FlowProcessInId());

    // Calculated from the fare and the tax list, so it must run after their cells have been set.
    sale->SetPsumTotalReadOnly(sale->PsumFare() + sale->GetTaxList()->GetSumPSumFareUnpaid());

    // A two-coupon route on a four-coupon blank gets empty coupons 3 and 4. A blank type without a
    // count adds none.
    while (sale->GetDetailList()->Count() < sale->BsoType()->CountCoupon())
        addCoupon();

    TpdFlowDocLog::AddDocLog(sale, 8, QStringLiteral("EXCEL"));
    sale->SetTarifLevelGr(sale->GetFareBasisSummary());
}

void TpdSaleExcel::Save()
{
    Sale()->Save();
    // The base method is called directly, so only the row's own flag is cleared and nothing is
    // passed on to the sale.
    TPDObject::SetModified(false);
}

void TpdSaleExcel::Delete()
{
    // Tests the member and not Sale(), which would create a sale merely to delete it. A sale
    // without an id was never stored.
    if (m_sale && m_sale->HasID())
        m_sale->Delete();
}

void TpdSaleExcel::SetModified(bool value)
{
    TPDObject::SetModified(value);
    if (m_makingSale)
        return;
    // Setting the flag creates the sale if necessary, whereas clearing it never does.
    TpdSale *sale = value ? Sale() : m_sale;
    // Passing the flag on only when it differs ends the exchange if the sale reports its change
    // back to the row.
    if (sale && sale->Modified() != value)
        sale->SetModified(value);
}

// --- internet sales -----------------------------------------------------------------------------

QString ScsApplyWebReferrers(TDMSession *session, TObjectID pdrId, TPDList *rows, int *changed)
{
    QStringList lines;
    // Cleared before the loop, so the caller gets 0 for an empty list and not a leftover value.
    if (changed)
        *changed = 0;
    for (int i = 0; i < rows->Count(); ++i) {
        // A row of another type is skipped and leaves no line in the result.
        auto *row = qobject_cast<TpdScsSaleExcelWeb *>(rows->Item(i));
        if (!row)
            continue;
        // Values and parameter names are matched by position, so both lists must keep the same
        // order. The list of sales is released at the end of each row.
        std::unique_ptr<TPDList> sales(TPDList::CreateBySQLFile(
            &TpdSaleList::staticMetaObject, session, &TpdSale::staticMetaObject,
            QVariantList {QVariant::fromValue(pdrId), row->PNR()}, QStringList {QStringLiteral("PdrID"), QStringLiteral("PNR")},
            QStringLiteral("GetWebSalesByPnr")));
        // Written even when the query finds nothing, so a reference without sales shows as a line
        // with no ticket numbers after it.
        lines << QStringLiteral("PNR ") + row->PNR() + QStringLiteral(" ReferrerID ") + row->ReferrerID();
        for (int j = 0; j < sales->Count(); ++j) {
            auto *sale = static_cast<TpdSale *>(sales->Item(j));
            // Replaces whatever Info1 held. If two rows carry the same PNR, the later referrer
            // stays and the sales are counted twice.
            sale->SetInfo1(row->ReferrerID());
            sale->Save();
            lines << sale->SabreNum();
            if (changed)
                ++*changed;
        }
    }
    return lines.join(QStringLiteral("\r\n"));
}
