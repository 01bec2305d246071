// The Sabre ticket-image reader (unit scs_sabre_ticket).
#include "scs_sabre_ticket.h"

#include <sales/importers/xml/ticket_xml_steps.h>

#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_service.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_pd_typebso_num.h>
#include <sales/model/scs_sale.h>

#include <blanks/bso_type.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_doc.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <memory>

namespace {

// Turns a Sabre ticket image, a text of fixed lines and columns, into a stored sale with its
// coupons, taxes and payments. Parse first has the layout recognized, since every field getter
// depends on it, and refuses a ticket that is already stored. It then saves the sale early, hangs
// coupons, taxes and payments on its id, settles the sums, and finds the blank type and business
// process. The blank code steers which rows and sums are read along the way. A failure deletes the
// half-built sale and passes the error on. The feed reader at the end runs this for one file.
constexpr int OperationTypeBook = 6030;

// Fields of the layout by number.
enum : int {
    // These numbers are positions in TSabreLayout and therefore in the binary layout files, so
    // they cannot be renumbered here alone. The array has 201 entries, which makes 200 the highest
    // usable number.
    FRem = 9, FDat = 10, FIsi = 11, FNumIata = 12, FOrDest = 13, FYear = 14, FRem1 = 20, FNumBrone = 21, FRem2nd = 22,
    FExchIssue = 30, FExchNumber = 31, FCityName = 32, FTourCode = 40, FFioPass = 50, FConjTicket = 51, FKodOper = 52,
    FRem2 = 60, FStopover = 100, FPoint = 101, FCarrier = 102, FFlight = 103, FClass = 104, FDate = 105,
    FFareBasis = 106, FTime = 107, FStatus = 108, FAllow = 109, FNotValidBefore = 111, FNotValidAfter = 112,
    FCodeFrom = 113, FCodeTo = 114, FIt = 120, FCurFareDecl = 121, FFareDecl = 122, FEit = 130, FFare = 132,
    FFare2nd = 133, FCurFare = 134, FTaxMark = 140, FTaxCode = 141, FTaxAmount = 142, FTypePay = 143, FExtraTax = 144,
    FExtraTaxAmount = 145, FAirlPassTicket = 146, FNumPassTicket = 147, FExcessWeight = 148, FProreit = 160,
    FPit = 180, FTotal = 182, FSabreNum = 185, FSabreCh = 186, FPrPrint = 190, FNumOld = 191
};

// Either mark can stand where a currency or a sum would. Parse then leaves that currency and sum
// unset instead of reading the mark as a number.
bool isMark(const QString &text)
{
    return text == QLatin1String("BT") || text == QLatin1String("IT");
}

// The check digit of an exchanged document: its number mod 7.
QString checkDigitOf(const QString &number)
{
    // The number passes through a floating value, which holds ten digits exactly. For 2105551250
    // the remainder is 5.
    return QString::number(qint64(TicketFieldNumber(number)) % 7);
}

// Adds a tax to the sale's list and saves it. The currency is copied from the sale's fare currency
// at this moment, so that must be set first. With a rate of 1 both sums are the same.
TpdTax *addTax(TpdSale *sale, TObjectID type, double sum, int pd)
{
    auto *tax = static_cast<TpdTax *>(sale->GetTaxList()->AddNew());
    tax->SetLoading(true);
    tax->SetScsSaleID(sale->GetID());
    tax->SetTypeTaxID(type);
    tax->SetPD(pd);
    tax->SetCurrencyID(sale->CurFareID());
    tax->SetCurFareID(sale->CurFareID());
    tax->SetKurs(1);
    tax->SetPSum(sum);
    tax->SetPSumFare(sum);
    tax->SetLoading(false);
    SaveLoadedRecord(tax);
    return tax;
}

// Gives back a payment that is still in loading state, without an amount and unsaved. The caller
// fills it, calls SetLoading(false) and saves it.
TpdPay *newPay(TpdSale *sale, TObjectID type)
{
    auto *pay = static_cast<TpdPay *>(sale->GetPayList()->AddNew());
    pay->SetLoading(true);
    pay->SetScsSaleID(sale->GetID());
    pay->SetScsTypePayID(type);
    pay->SetCurrencyID(sale->CurFareID());
    pay->SetCurFareID(sale->CurFareID());
    pay->SetKurs(1);
    return pay;
}

// Puts back the loading state it found, so it works on a payment still being built as well as on a
// finished one. It does not save.
void setPayAmount(TpdPay *pay, double sum)
{
    const bool loading = pay->Loading;
    pay->SetLoading(true);
    pay->SetPsum(sum);
    pay->SetPSumFare(sum);
    pay->SetLoading(loading);
}

// A payment without a type gives an empty name, which equals none of the short names it is
// compared with.
QString shortNameOf(TpdPay *pay)
{
    TpdTypePay *type = pay->ScsTypePay();
    return type ? type->ShortName().trimmed() : QString();
}

// The digits and points of the text, read as a number.
double digitsAndPoints(const QString &text)
{
    QString kept;
    for (const QChar c : text)
        if (c.isDigit() || c == u'.')
            kept += c;
    return TicketFieldNumber(kept);
}

// Trimmed, so a setting made of blanks counts as empty where a default depends on it.
QString settingText(TDMSession *session, const char *key, ScsScope scope)
{
    return ScsReadText(session, {key, scope}).trimmed();
}

} // namespace

// Takes the last word as the terminal when it is a single character or contains a digit. LONDON T5
// gives LONDON and T5, while NEW YORK stays whole because YORK is neither.
void SplitPointName(const QString &text, QString &name, QString &terminal)
{
    const qsizetype blank = text.lastIndexOf(u' ');
    const QString after = blank < 0 ? QString() : text.mid(blank + 1);
    const bool hasDigit = std::any_of(after.begin(), after.end(), [](QChar c) { return c.isDigit(); });
    if (blank >= 0 && !after.isEmpty() && (after.size() == 1 || hasDigit)) {
        name = text.left(blank).trimmed();
        terminal = after.trimmed();
        return;
    }
    name = text;
    terminal.clear();
}

QString RemoveBlanks(const QString &text)
{
    return QString(text).remove(u' ');
}

// --- the fields ----------------------------------------------------------------------------------

QString TSabreBlank::FileSabre() const
{
    // Gives the first FileSabreLines lines alone; anything further down in the file is not stored
    // with the sale.
    return Lines.mid(0, FileSabreLines).join(QStringLiteral("\r\n"));
}

// Throws on a missing line instead of giving an empty text. GetField turns that into an empty
// field, while the readers that take a row let it through.
const QString &TSabreBlank::imageLine(int index) const
{
    if (index < 0 || index >= Lines.size())
        throw EFWError(QStringLiteral("Строка ") + QString::number(index + 1) + QStringLiteral(" отсутствует в образе билета"));
    return Lines.at(index);
}

// Columns count from 1, so Col 5 with Len 3 takes the characters at 4 to 6. A column of 0 is read
// as 1. An unused field has length 0 and gives an empty text, provided the line exists.
QString TSabreBlank::fieldText(int no, int row) const
{
    const TSabreLayoutEntry &entry = Layout.at(no);
    const QString &line = imageLine(entry.Line + row);
    return line.mid(std::max(entry.Col, 1) - 1, entry.Len).trimmed();
}

QString TSabreBlank::GetField(int no) const
{
    try {
        return fieldText(no, 0);
    } catch (const EFWError &) {
        return QString();
    }
}

// Unlike GetField, a row beyond the image is an error here, so an image cut short in its coupon
// table stops the parse unless the caller catches it.
QString TSabreBlank::GetFieldAt(int no, int row) const
{
    return fieldText(no, row);
}

int TSabreBlank::GetFieldInt(int no) const
{
    return TicketFieldInteger(GetField(no));
}

TDateTime TSabreBlank::GetFieldDate(int no) const
{
    return StrToTicketDate(GetField(no), TDateTime());
}

TDateTime TSabreBlank::GetFieldDateAt(int no, int row) const
{
    return StrToTicketDate(GetFieldAt(no, row), TDateTime());
}

namespace {

// Drops a fraction made of zeros before the number is read: 120.00 and 120. both become 120, while
// 120.50 stays as it is.
double amountOf(QString text)
{
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0) {
        const QString after = text.mid(point + 1);
        if (std::all_of(after.begin(), after.end(), [](QChar c) { return c == u'0'; }))
            text.truncate(point);
    }
    return TicketFieldNumber(text);
}

} // namespace

double TSabreBlank::GetFieldAmount(int no) const
{
    return amountOf(GetField(no));
}

// The trailing A has to go first, because 00A is not a fraction of zeros. 250.00A is read as 250.
double TSabreBlank::GetFieldTotal(int no) const
{
    QString text = GetField(no);
    if (text.endsWith(u'A'))
        text.chop(1);
    return amountOf(text);
}

double TSabreBlank::GetFieldFloatAt(int no, int row) const
{
    return TicketFieldNumber(GetFieldAt(no, row));
}

// Takes four characters from the column, whatever length the layout gives, and does not trim them,
// so that hours and minutes keep their places. Only the time matters; the date is today's. A text
// such as 2560 gives midnight.
TDateTime TSabreBlank::GetFieldTimeAt(int no, int row) const
{
    const TSabreLayoutEntry &entry = Layout.at(no);
    const QString text = imageLine(entry.Line + row).mid(std::max(entry.Col, 1) - 1, 4);
    bool okHours = false, okMinutes = false;
    const int hours = text.left(2).toInt(&okHours);
    const int minutes = text.mid(2, 2).toInt(&okMinutes);
    const QDate today = QDate::currentDate();
    if (!okHours || !okMinutes || !QTime::isValid(hours, minutes, 0))
        return TDateTime::fromDate(today);
    return TDateTime::fromDateTime(QDateTime(today, QTime(hours, minutes)));
}

// Joins two fields before reading them, for a sum printed in two places: 12 and 50.00 make 1250.
double TSabreBlank::GetFieldConcat(int first, int second) const
{
    return TicketFieldNumber(GetField(first) + GetField(second));
}

QString TSabreBlank::GetNumOld() const
{
    return Layout.at(FNumOld).Line != 0 ? GetField(FNumOld) : GetField(FSabreNum);
}

// Looks the type up by code. When there is none, the callback decides: AnswerAdd creates a type
// with this code, and any other answer returns the id the callback filled in, which may be null.
// Without a callback the result is null.
TObjectID TSabreBlank::FindOperationTypeId(TDMSession *owner, int code)
{
    std::unique_ptr<TpdScsTypeOperation> type(TpdScsTypeOperation::CreateByCode(owner, code));
    if (type->HasID())
        return type->GetID();
    TObjectID id;
    const int answer = OnNotFound ? OnNotFound(QStringLiteral("Тип операции ") + QString::number(code) + QStringLiteral(" не найден"),
                                               OperationTypeBook, id)
                                  : 0;
    if (answer == AnswerAdd) {
        type->SetCode(code);
        SaveLoadedRecord(type.get());
        return type->GetID();
    }
    return id;
}

// --- the parse -----------------------------------------------------------------------------------

QString TSabreBlank::numberShiftedImage(TDMSession *session) const
{
    // Works on a copy of the text, so Lines and the fields read after this keep their columns.
    QStringList lines = FileSabre().split(QStringLiteral("\r\n"));
    const TSabreLayoutEntry &entry = Layout.at(FSabreNum);
    if (entry.Line >= lines.size())
        throw EFWError(QStringLiteral("Неверно определен номер SABRE"));
    QString &line = lines[entry.Line];
    const int at = std::max(entry.Col, 1) - 1;
    // Moves the ticket number left by the configured shift, at most to the start of the line. With
    // the number at index 20 and a shift of 3, the three characters before it are removed and it
    // starts at 17.
    const int shift = std::min<qsizetype>(std::max(GetScsSabreNumShift(session), 0), std::min<qsizetype>(at, line.size()));
    if (shift > 0) {
        QString number = line.mid(at, entry.Len);
        while (number.endsWith(u' '))
            number.chop(1);
        line.remove(at - shift, shift);
        // As many blanks go in behind the number as were cut before it, so the text to its right
        // stays in place. A ten-digit number moved to 17 gets its three blanks at 27.
        line.insert(std::min<qsizetype>(at - shift + number.size(), line.size()), QString(shift, u' '));
    }
    return lines.join(QStringLiteral("\r\n"));
}

// Keeps found airports for the life of this blank, because neighbouring coupons name the same
// point twice. A name that was not found is not kept and is looked up again next time.
TObjectID TSabreBlank::airportByName(TDMSession *session, const QString &name, bool &chosen)
{
    const auto known = m_airportsByName.constFind(name);
    if (known != m_airportsByName.constEnd())
        return *known;
    const TObjectID id = FindAirportIdByName(session, name, chosen, Silent);
    if (!id.isNull())
        m_airportsByName.insert(name, id);
    return id;
}

// Builds four coupons from a table of points. Row n holds where coupon n departs and row n + 1
// where it arrives, so four coupons need rows 1 to 5 in the image.
void TSabreBlank::addCouponsByName(TDMSession *session, TpdSaleSP *sale, int code, bool &chosen)
{
    const TSabreLayoutEntry &validity = Layout.at(FNotValidBefore);
    const bool noValidity = validity.Line == 0 && validity.Col == 0 && validity.Len == 0;
    TpdSaleDetailList *coupons = sale->GetDetailList();
    for (int n = 1; n <= 4; ++n) {
        auto *c = static_cast<TpdSaleDetail *>(coupons->AddNew());
        c->SetLoading(true);
        c->SetScsSaleID(sale->GetID());
        c->SetNumCoup(n);
        // Void when the next point or the validity line says VOID, when the code is 2, 3 or 4, or
        // when the layout has no validity field. The next point is read before the other tests, so
        // that row must exist even for a coupon that is void by its code.
        const bool isVoid = GetFieldAt(FPoint, n + 1).contains(QLatin1String("VOID"))
            || imageLine(validity.Line + n).contains(QLatin1String("VOID")) || code == 2 || code == 3 || code == 4
            || noValidity;
        if (isVoid) {
            c->SetTypeCoup(0);
        } else {
            c->SetTypeCoup(1);
            c->SetStopoverCode(GetFieldAt(FStopover, n));
            QString name, terminal;
            SplitPointName(GetFieldAt(FPoint, n), name, terminal);
            c->SetAirportID(airportByName(session, name, chosen));
            c->SetNumPlatfFrom(terminal);
            SplitPointName(GetFieldAt(FPoint, n + 1), name, terminal);
            c->SetAirportToID(airportByName(session, name, chosen));
            c->SetNumPlatfTo(terminal);
            // A carrier that cannot be resolved leaves the coupon without one and does not refuse
            // the ticket. The flight number below is treated the same way.
            try {
                QString carrier;
                FindCarrierCode(session, GetFieldAt(FCarrier, n), c, carrier);
                c->SetCarrier(carrier);
            } catch (const std::exception &) {
            }
            try {
                c->SetNumFlight2(GetFieldFloatAt(FFlight, n));
            } catch (const std::exception &) {
            }
            QString cls;
            FindClassCode(session, GetFieldAt(FClass, n), OnNotFound, cls);
            c->SetClass1(cls);
            // The coupon prints day and month, and the year comes from a field of its own: 15MAR
            // and 26 make 15MAR26. The sale date is passed as the fallback, so it must be set
            // before the coupons are built.
            c->SetDateOrig(StrToTicketDate(GetFieldAt(FDate, n) + GetField(FYear), sale->Dat()));
            const QString basis = GetFieldAt(FFareBasis, n);
            c->SetFareBasisCode(basis == QLatin1String("VOID") ? QString() : basis);
            c->SetPTime(GetFieldTimeAt(FTime, n));
            c->SetStatus(GetFieldAt(FStatus, n));
            c->SetAllow(GetFieldAt(FAllow, n));
            c->SetNotValidBefore(GetFieldDateAt(FNotValidBefore, n));
            c->SetNotValidAfter(GetFieldDateAt(FNotValidAfter, n));
            const TDateTime after = c->NotValidAfter();
            // An end of validity that falls before its start, or not after the flight, is taken to
            // lie in the next year. For a flight on 28 December 2026, an end read as 5 January
            // 2026 becomes 5 January 2027.
            if (!after.isNull() && (after < c->NotValidBefore() || after <= c->DateOrig()))
                c->SetNotValidAfter(TDateTime::fromDate(after.toDate().addYears(1)));
        }
        c->SetLoading(false);
        SaveLoadedRecord(c);
    }
    sale->UpdateAirport();
}

// The form for code 1: each row carries both airport codes, so coupon i + 1 needs row i alone,
// counted from 0. No class, date or status is filled in.
void TSabreBlank::addCouponsByCode(TDMSession *session, TpdSaleSP *sale)
{
    TpdSaleDetailList *coupons = sale->GetDetailList();
    for (int i = 0; i < 4; ++i) {
        auto *c = static_cast<TpdSaleDetail *>(coupons->AddNew());
        c->SetLoading(true);
        c->SetScsSaleID(sale->GetID());
        c->SetNumCoup(i + 1);
        // Looks for VOID in the whole line and not just in the field, so it may stand in any
        // column.
        if (imageLine(Layout.at(FCodeFrom).Line + i).contains(QLatin1String("VOID"))) {
            c->SetTypeCoup(0);
        } else {
            c->SetTypeCoup(1);
            c->SetAirportID(m_lookups.Airport(session, GetFieldAt(FCodeFrom, i), OnNotFound));
            c->SetAirportToID(m_lookups.Airport(session, GetFieldAt(FCodeTo, i), OnNotFound));
            c->SetCarrier(GetFieldAt(FCarrier, i));
        }
        c->SetLoading(false);
        SaveLoadedRecord(c);
    }
    sale->UpdateAirport();
}

// Reads up to three printed tax rows, one for code 8 and two for code 6, then the extra tax. Types
// come from the short code, and the callback is passed on for codes that are not known.
void TSabreBlank::addTaxes(TDMSession *session, TpdSaleSP *sale, int code)
{
    for (int row = 0; row < 3; ++row) {
        if ((code == 8 && row >= 1) || (code == 6 && row >= 2))
            break;
        const QString taxCode = GetFieldAt(FTaxCode, row);
        const double amount = GetFieldFloatAt(FTaxAmount, row);
        // A blank row is skipped and does not end the loop, so a tax below a gap is still read.
        if (taxCode.isEmpty() || amount == 0)
            continue;
        const TObjectID type = FindTypeTaxId(session, taxCode, true, OnNotFound);
        addTax(sale, type, amount, GetFieldAt(FTaxMark, row) == QLatin1String("PD") ? 1 : 0);
    }
    const bool extra = !GetField(FExtraTax).isEmpty();
    // The extra tax has no code of its own in the image; the blank code decides between XP for 2
    // and 3 and SH for 8 and 0.
    if (extra && (code == 2 || code == 3 || code == 8 || code == 0)) {
        const QString type = code == 2 || code == 3 ? QStringLiteral("XP") : QStringLiteral("SH");
        const double amount = GetFieldAmount(FExtraTaxAmount);
        TpdTax *tax = addTax(sale, FindTypeTaxId(session, type, true, OnNotFound), amount, 0);
        // On a refund layout the sum is turned negative after addTax has stored it, so the record
        // is saved a second time.
        if (code == 8) {
            tax->SetLoading(true);
            tax->SetPSum(-amount);
            tax->SetLoading(false);
            SaveLoadedRecord(tax);
        }
    }
}

void TSabreBlank::maskCardNumber(TpdSaleSP *sale, const QString &whole)
{
    const QString masked = TpdPay::CardNumberForStorage(whole, false);
    // The test for an empty number matters: replacing an empty text would insert the mask between
    // all characters. When the masked form equals the number there is nothing to replace.
    if (whole.isEmpty() || masked == whole)
        return;
    sale->SetLoading(true);
    // Changes the sale in memory; Parse saves it later.
    sale->SetFileSabre(QString(sale->FileSabre()).replace(whole, masked));
    sale->SetTypePay(QString(sale->TypePay()).replace(whole, masked));
    sale->SetLoading(false);
}

// Makes one payment for each part of the payment text, parts being separated by an asterisk, and
// reads type, details and amount out of the part. Relies on TypePay and the fare currency being
// set on the sale already.
void TSabreBlank::addPayments(TDMSession *session, TpdSaleSP *sale, bool &chosen, bool payToReportInet)
{
    const QString exchIssue = GetField(FExchIssue);
    const bool exchange = !exchIssue.isEmpty() && !GetField(FExchNumber).isEmpty();
    // Split before any masking, so the loop works on the text as printed. An empty payment text
    // still gives one empty part and therefore one payment.
    const QStringList parts = sale->TypePay().split(u'*');
    for (int i = 0; i < parts.size(); ++i) {
        const QString part = parts.at(i);
        QString code = part;
        if (!payToReportInet) {
            // The type code runs up to the first digit, X, slash or blank, but the first two
            // characters belong to it in any case. CCVI1234 gives CCVI. With the setting on, the
            // whole part is the code and nothing is left as rest.
            for (int k = 2; k < part.size(); ++k) {
                const QChar c = part.at(k);
                if (c.isDigit() || c == u'X' || c == u'/' || c == u' ') {
                    code = part.left(k);
                    break;
                }
            }
        }
        TpdPay *pay = newPay(sale, FindScsTypePayId(session, code, chosen, Silent));
        TpdTypePay *type = pay->ScsTypePay();
        if (type && type->HasID() && part.size() > 2) {
            QString rest = part.mid(code.size());
            switch (int(type->TypeAddInf())) {
            case 1:
                pay->SetAddInf(QStringLiteral("БСО №") + rest);
                pay->SetAddNum(rest);
                break;
            case 3: {
                // Takes the first run of digits as the card number and leaves what follows:
                // 1234/50.00 gives 1234.
                qsizetype from = 0;
                while (from < rest.size() && !rest.at(from).isDigit())
                    ++from;
                qsizetype to = from;
                while (to < rest.size() && rest.at(to).isDigit())
                    ++to;
                const QString whole = rest.mid(from, to - from);
                // the number is stored masked, and masked wherever the sale repeats it
                pay->SetAddNum(whole);
                // Reads the number back from the payment instead of using whole, so the
                // description shows the form that was stored.
                pay->SetAddInf(QStringLiteral(" № ") + pay->AddNum());
                maskCardNumber(sale, whole);
                break;
            }
            case 4: {
                // Here the rest counts from the third character, not from the end of the type code
                // found above.
                rest = part.mid(2);
                pay->SetReason(rest);
                const QString shortName = type->ShortName().trimmed();
                if (shortName == QLatin1String("ER")) {
                    if (rest.startsWith(QLatin1String("ER")))
                        rest.remove(0, 2);
                    // The dash separates reason and transaction number: 1234-567 gives reason 1234
                    // and number 567. Without a dash everything is the reason.
                    const qsizetype dash = rest.indexOf(u'-');
                    if (dash < 0) {
                        pay->SetReason(rest);
                    } else {
                        pay->SetReason(rest.left(dash));
                        pay->SetAddNum(rest.mid(dash + 1));
                        pay->SetAddInf(QStringLiteral("Транз.№ ") + pay->AddNum());
                    }
                } else if (shortName == QLatin1String("WP")) {
                    if (rest.startsWith(QLatin1String("WP")))
                        rest.remove(0, 2);
                    // Only the text before the first blank counts. 12A4 X gives the reason WP12A4
                    // and the number 124.
                    const qsizetype blank = rest.indexOf(u' ');
                    const QString head = blank < 0 ? rest : rest.left(blank);
                    QString digits;
                    for (const QChar c : head)
                        if (c.isDigit())
                            digits += c;
                    pay->SetAddNum(digits);
                    pay->SetReason(QStringLiteral("WP") + head);
                    pay->SetAddInf(QStringLiteral("Транз.№ ") + pay->AddNum());
                }
                break;
            }
            default:
                break;
            }
        }
        // The first part gets no amount of its own; Parse works it out from the total. A later
        // part takes what follows its slash, so CC1234/50.00 gives 50, and 0 without a slash.
        if (i > 0) {
            const qsizetype slash = part.indexOf(u'/');
            setPayAmount(pay, slash < 0 ? 0 : digitsAndPoints(part.mid(slash + 1)));
        }
        pay->SetLoading(false);
        SaveLoadedRecord(pay);

        if (exchange) {
            const QChar first = exchIssue.at(0);
            // A first letter, Latin or Cyrillic, selects CT, anything else EX. The two Cyrillic
            // letters tested one by one lie outside the continuous range.
            const bool letter = (first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z')
                || (first >= QChar(0x0410) && first <= QChar(0x044F)) || first == QChar(0x0401) || first == QChar(0x0451);
            std::unique_ptr<TpdTypePay> extraType(
                TpdTypePay::CreateByShortName(session, letter ? QStringLiteral("CT") : QStringLiteral("EX")));
            TpdPay *extra = newPay(sale, extraType->GetID());
            if (letter) {
                // Drops the two leading characters when there are more than two, so CTAB12 leaves
                // AB12.
                extra->SetAddInf(exchIssue.size() < 3 ? exchIssue : exchIssue.mid(2));
                extra->SetAddNum(extra->AddInf());
            } else if (extraType->ShortName().trimmed() != QLatin1String("CA")) {
                QString info;
                extra->SetExchangeDocument(exchIssue + checkDigitOf(GetField(FExchNumber)), info);
            }
            // The extra record carries zero, so it adds nothing to what was paid.
            setPayAmount(extra, 0);
            extra->SetLoading(false);
            SaveLoadedRecord(extra);
        }
    }
}

// Returns a stored sale that the caller must delete, or null when the ticket is already stored and
// skipLoaded is set. Every other refusal is an exception, after which blankCode and chosen may
// already be filled in.
TpdSaleSP *TSabreBlank::Parse(const TTicketNotFoundFunc &onNotFound, TDMSession *owner, const QString &layoutFile,
                              int &blankCode, bool &chosen, bool skipLoaded)
{
    TDotSeparatorScope dot;
    OnNotFound = onNotFound;
    TDMSession *session = owner;
    const bool oldBlank = GetScsIsOldBlank(session);
    // Must come before the first field is read, since the getters go through Layout.
    const int code = TSabreLoader::Recognize(Layout, *this, layoutFile, oldBlank);
    if (code == SabreCodeUnknown)
        throw EFWError(QStringLiteral("Тип загружаемого бланка не опознан."));
    blankCode = code;

    const bool payToReportInet = ScsFlag::Read(ScsReadText(session, {"SCS_PAY_TO_REPORT_INET", ScsScope::User}));
    chosen = false;
    // A refund layout makes a refund; a sale image of code 0 is loaded when neither its sale
    // nor its refund is stored yet, so that the same image loads once.
    const int operationCode = code == SabreCodeGivenLayout ? TpdScsTypeOperation::CodeRefund : TpdScsTypeOperation::CodeSale;
    const QList<int> loadedCodes = code == 0 ? QList<int> {TpdScsTypeOperation::CodeSale, TpdScsTypeOperation::CodeRefund}
                                             : QList<int> {operationCode};
    const QString sabreNum = RemoveBlanks(GetField(FSabreNum));
    QString sabreAirline = settingText(session, "SCS_SABRE_KOD_AVIA", ScsScope::Global);
    // The default stands in for the duplicate check alone; the blank type search further down gets
    // the setting as it was read, even when empty.
    const QString checkedAirline = sabreAirline.isEmpty() ? QStringLiteral("628") : sabreAirline;
    for (int each : loadedCodes) {
        if (!ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, QStringLiteral("CheckSabreNumKodAvia"),
                                  {sabreNum, QVariant::fromValue(FindOperationTypeId(session, each)), checkedAirline},
                                  {QStringLiteral("SabreNum"), QStringLiteral("TypeOperationID"), QStringLiteral("KodAvia")}))
            continue;
        if (skipLoaded)
            return nullptr;
        throw EFWError(QStringLiteral("Билет ") + sabreNum + QStringLiteral(" уже загружен!"));
    }

    // Owned here until the release at the end, so an exception does not leak the object.
    std::unique_ptr<TpdSaleSP> sale(CreateLoadedObject<TpdSaleSP>(session));
    try {
        sale->SetLoading(true);
        sale->SetNumOld(GetNumOld());
        sale->SetTypeOperationID(FindOperationTypeId(session, operationCode));
        if (oldBlank) {
            TpdProcessIn *flow = GetScsFlowSabre(session);
            sale->SetFlowProcessInID(flow ? flow->GetID() : TObjectID());
        }
        sale->SetStatus(FlowStatus::InWork);
        sale->SetCpn(Cpn);
        sale->SetNum(BlankNumber);
        sale->SetCh(m_ch);
        sale->SetSabreNum(sabreNum);
        // Old blanks are recognized by the number of the paper form, the others by the ticket
        // number.
        const QString prefixNumber = oldBlank ? QString::number(qint64(BlankNumber)) : sabreNum;

        sale->SetSabreRem(GetField(FRem));
        sale->SetDat(GetFieldDate(FDat));
        sale->SetISI(GetField(FIsi));
        sale->SetNumIATA(GetField(FNumIata));
        sale->SetOrDest(GetField(FOrDest));
        sale->SetRem(GetField(FRem1) + GetField(FRem2nd));
        sale->SetNumBrone(GetField(FNumBrone));
        sale->SetLoading(false);
        // Saved before coupons, taxes and payments are added, because those records refer to the
        // sale by its id.
        SaveLoadedRecord(sale.get());
        sale->SetLoading(true);
        sale->SetExchIssue(GetField(FExchIssue));
        sale->SetCityName(GetField(FCityName));
        sale->SetTourCode(GetField(FTourCode));
        sale->SetFioPass(GetField(FFioPass));
        sale->SetConjTicket(GetField(FConjTicket));
        sale->SetKodOper(GetField(FKodOper));
        sale->SetRem2(GetField(FRem2));
        QStringList proreit;
        for (int no = FProreit; no < FProreit + 4; ++no)
            proreit << GetField(no);
        sale->SetProreitInfo(proreit.join(QStringLiteral("\r\n")));
        sale->SetSabreCh(GetFieldInt(FSabreCh));
        sale->SetPrPrint(GetField(FPrPrint));

        // The shifted image is made for codes 0 and 1 alone; it changes the stored text, not the
        // fields.
        sale->SetFileSabre(code == 0 || code == 1 ? numberShiftedImage(session) : FileSabre());
        sale->TicketStatus()->SetValueIndex(0);
        const QString it = GetField(FIt), eit = GetField(FEit), pit = GetField(FPit);

        if (!oldBlank) {
            // Skips the three leading characters and takes ten: 5552105551260 gives 2105551260. If
            // that is not this ticket's own number, the ticket continues another one, which must
            // be stored already.
            const QString main = sale->ConjTicket().mid(3, 10);
            if (!main.trimmed().isEmpty() && main.trimmed() != sale->NumOld().trimmed()) {
                std::unique_ptr<TpdSale> parent(
                    TpdSale::CreateByNumOld(session, main.trimmed(), sale->GetID(), &TpdSaleSP::staticMetaObject));
                if (!parent->HasID())
                    throw EFWError(QStringLiteral("Не найден главный билет для присоединённого"));
                sale->SetMainParentID(parent->GetID());
                // The main ticket is marked as having a continuation and saved at once.
                parent->SetIsConj(1);
                ApplyTicketsOwner(parent.get(), parent->KodOper(), 5);
                SaveLoadedRecord(parent.get());
            }
        }
        sale->SetLoading(false);

        if (code == 1)
            addCouponsByCode(session, sale.get());
        else
            addCouponsByName(session, sale.get(), code, chosen);

        sale->SetLoading(true);
        if (!isMark(it))
            sale->SetCurFareDeclID(m_lookups.Currency(session, GetField(FCurFareDecl), OnNotFound));
        if (!isMark(eit))
            sale->SetCurFareID(m_lookups.Currency(session, GetField(FCurFare), OnNotFound));

        // A continuation ticket takes no fare, taxes or payments; its coupons are already in
        // place. All sums below belong to the main ticket.
        if (sale->MainParentID().isNull()) {
            if (!isMark(it))
                sale->SetPsumFareDecl(GetFieldAmount(FFareDecl));
            if (!isMark(eit) && !sale->CurFareID().isNull())
                sale->SetPsumFare(oldBlank ? GetFieldConcat(FFare, FFare2nd) : GetFieldAmount(FFare));
            // With one currency the image may print the fare once, so an empty fare takes the
            // declared one.
            if (sale->CurFareID() == sale->CurFareDeclID() && sale->PsumFare() == 0)
                sale->SetPsumFare(sale->PsumFareDecl());
            sale->SetLoading(false);

            // For code 4 addPayments does not run, so this is the only payment and takes the whole
            // total further down.
            if ((code == 0 || code == 4) && !sale->ExchIssue().isEmpty()) {
                std::unique_ptr<TpdTypePay> ex(TpdTypePay::CreateByShortName(session, QStringLiteral("EX")));
                TpdPay *pay = newPay(sale.get(), ex->GetID());
                QString info;
                pay->SetExchangeDocument(sale->ExchIssue() + checkDigitOf(GetField(FExchNumber)) + QStringLiteral("1234"), info);
                pay->SetAddInf(sale->ExchIssue());
                pay->SetAddNum(sale->ExchIssue());
                pay->SetLoading(false);
                SaveLoadedRecord(pay);
            }
            addTaxes(session, sale.get(), code);

            sale->SetLoading(true);
            sale->SetAirlPassTicket(GetField(FAirlPassTicket));
            sale->SetNumPassTicket(TicketFieldNumber(GetField(FNumPassTicket)));
            sale->SetExcessWeight(TicketFieldNumber(GetField(FExcessWeight)));
            double rate = 0;
            // The rate is the fare per unit of weight, 90.00 for 10 giving 9.00. Without a weight
            // it stays 0, which also avoids a division by zero.
            if (sale->ExcessWeight() != 0) {
                rate = sale->PsumFareDecl() / sale->ExcessWeight();
                if (TpdCurrency *fare = sale->CurFareDecl())
                    rate = fare->RoundSum(rate);
            }
            sale->SetRate(rate);
            sale->SetLoading(false);
            sale->Recalc(false);

            // The printed total is set after Recalc, so that it replaces any sum computed there.
            // With one of these marks the image has no total to read.
            if (pit != QLatin1String("BT") && pit != QLatin1String("IT") && pit != QLatin1String("NO ADC")) {
                const double total = GetFieldTotal(FTotal);
                const QString text = GetField(FTotal);
                const bool onlyZeros = std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'0' || c == u'.'; });
                // A zero is accepted when the field is empty, made of zeros and points, or says
                // that nothing is shown or due. Other text that reads as zero is a misread total
                // and refuses the ticket.
                if (total == 0 && !onlyZeros && !text.contains(QLatin1String("FREE")) && !text.contains(QLatin1String("NO ADC"))
                    && !text.contains(QLatin1String("IT")))
                    throw EFWError(QStringLiteral("Итоговая сумма ") + text
                                   + QStringLiteral(" не может быть загружена. Повторите загрузку."));
                sale->SetLoading(true);
                sale->SetPsumTotal(total);
                sale->SetPsumTotalReadOnly(total);
                sale->SetLoading(false);
            }

            if (code != 4) {
                sale->SetLoading(true);
                // Set before the call, because addPayments takes its parts from the sale and not
                // from the field.
                sale->SetTypePay(GetField(FTypePay));
                sale->SetLoading(false);
                addPayments(session, sale.get(), chosen, payToReportInet);
            }
            TpdPayList *pays = sale->GetPayList();
            const double total = sale->PsumTotal();
            // A single payment takes the whole total. Of two, the one without an amount takes the
            // remainder: a total of 250 with 100 on the second leaves 150 for the first. EX
            // payments are left alone.
            if (pays->Count() == 1) {
                setPayAmount(pays->GetItem(0), total);
            } else if (pays->Count() == 2 && sale->TourCode().isEmpty()) {
                TpdPay *first = pays->GetItem(0), *second = pays->GetItem(1);
                if (first->Psum() == 0 && shortNameOf(first) != QLatin1String("EX"))
                    setPayAmount(first, total - second->Psum());
                // Sees the amount just given to the first. When both were zero, the first now
                // holds the total and the second gets 0.
                if (second->Psum() == 0 && shortNameOf(second) != QLatin1String("EX"))
                    setPayAmount(second, total - first->Psum());
            }
            TpdPay *cash = nullptr;
            for (int i = 0; i < pays->Count() && !cash; ++i)
                if (shortNameOf(pays->GetItem(i)) == QLatin1String("CA") && pays->GetItem(i)->Psum() == 0)
                    cash = pays->GetItem(i);
            // A CA payment still at zero takes over the amount of the first other payment that has
            // one, and that one goes to zero. The sum of all payments stays the same.
            if (cash) {
                for (int i = 0; i < pays->Count(); ++i) {
                    TpdPay *other = pays->GetItem(i);
                    if (shortNameOf(other) == QLatin1String("CA") || other->Psum() == 0)
                        continue;
                    setPayAmount(cash, other->Psum());
                    setPayAmount(other, 0);
                    SaveLoadedRecord(cash);
                    SaveLoadedRecord(other);
                    break;
                }
            }
            // setPayAmount changes records in memory only, so every payment is saved once the
            // amounts are settled.
            for (int i = 0; i < pays->Count(); ++i)
                SaveLoadedRecord(pays->GetItem(i));

            if (GetUserOrGlobalConstValue(session, QStringLiteral("MsoCopyTax")) == QLatin1String("True")
                && sale->SabreNum().left(3) == GetUserOrGlobalConstValue(session, QStringLiteral("MsoNum"))) {
                const TObjectID type = FindTypeTaxId(session, GetUserOrGlobalConstValue(session, QStringLiteral("MsoTaxCode")),
                                                     true, OnNotFound);
                // Moves the fare into a tax when the ticket number begins with the configured
                // prefix. The tax has to be added before the fare is cleared, or it would be
                // stored as zero.
                addTax(sale.get(), type, sale->PsumFare(), 0);
                sale->SetLoading(true);
                sale->SetPsumFare(0);
                sale->SetPsumFareDecl(0);
                sale->SetLoading(false);
            }

            double unpaid = 0;
            TpdTaxList *taxes = sale->GetTaxList();
            for (int i = 0; i < taxes->Count(); ++i) {
                TpdTax *tax = taxes->GetItem(i);
                // Taxes marked PD stay in the list but are not part of the tax sum.
                if (tax->PD() == 0)
                    unpaid += tax->PSum();
                SaveLoadedRecord(tax);
            }
            sale->SetLoading(true);
            sale->SetPsumTax(unpaid);
            sale->SetPsumFareReadonly(sale->PsumFare());
            // On an exchange the fare is what remains of the total after the taxes collected now:
            // 250 less 50 gives 200. SetPsumTax must come first.
            if (!GetField(FExchIssue).isEmpty() && !GetField(FExchNumber).isEmpty())
                sale->SetPsumFare(sale->PsumTotal() - sale->PsumTax());
            sale->SetLoading(false);
        }
        sale->SetLoading(false);

        bool electronic = sale->SabreRem() == QLatin1String("ELECTRONIC TICKET");
        TpdSaleDetailList *coupons = sale->GetDetailList();
        // The remark alone is not enough: one coupon with a status other than ET, or none, makes
        // the ticket a paper one.
        for (int i = 0; i < coupons->Count() && electronic; ++i) {
            const QString status = coupons->GetItem(i)->Status().trimmed();
            electronic = status.isEmpty() || status == QLatin1String("ET");
        }
        sale->SetLoading(true);
        sale->SetETicket(electronic ? 1 : 0);
        if (electronic)
            sale->SetNum(TicketFieldNumber(sale->SabreNum()));

        bool alien = false;
        // Decides the blank type from the number, by form number for old blanks and by ticket
        // number otherwise. A number that fits no type refuses the ticket.
        const TObjectID blankType = m_lookups.Prefixes(session)->FindBsoTypeId(
            prefixNumber, oldBlank ? TpdScsTypebsoNumList::ModeBlank : TpdScsTypebsoNumList::ModeTicket, electronic,
            sabreAirline, alien);
        if (blankType.isNull())
            throw EFWError(QStringLiteral("Неправильный номер билета"));
        sale->SetBsoTypeID(blankType);
        TpdBSOType *type = sale->BsoType();
        sale->SetKodAvia(type ? type->KodAvia() : QString());
        KodAvia = sale->KodAvia();
        sale->SetLoading(false);

        // A paper sale needs a value from the number sequence; refunds and electronic tickets do
        // without.
        if (code != SabreCodeGivenLayout && !electronic && GetScsSabreSequenceValue(session) == 0)
            throw EFWError(QStringLiteral("Номер из нумератора не присвоился"));

        if (!oldBlank) {
            sale->SetLoading(true);
            // The operation changes before the service rule is looked up, because the rule is
            // chosen by operation as well as by form.
            if (!sale->MainParentID().isNull())
                sale->SetTypeOperationID(FindOperationTypeId(session, TpdScsTypeOperation::CodeSubSale));
            std::unique_ptr<TpdScsService> rule(TpdScsService::CreateByFormOperation(
                session, true, SaleBlankFormId(sale.get()), sale->TypeOperationID(), electronic, false, false, false, false, false));
            const TObjectID process = rule->HasID() ? rule->FlowProcessInId() : TObjectID();
            if (process.isNull())
                throw EFWError(QStringLiteral("Бизнес процесс не найден"));
            sale->SetFlowProcessInID(process);
            sale->SetLoading(false);
        }
        if (code == 5) {
            sale->SetLoading(true);
            sale->SetPSumSpKomis(GetScsSabreSumSpCom(session));
            sale->SetLoading(false);
        }

        SaveLoadedRecord(sale.get());
        sale->RecalcTaxSums();
        ParseFareCalcLogged(sale.get(), QStringLiteral("SABRE"), FileName);
        // A failed tax breakdown does not refuse the ticket; the sale stays, with its taxes as
        // read.
        try {
            BuildTaxDetails(session, sale.get(), false);
        } catch (const std::exception &) {
        }
        sale->RefreshTypeOplTxt();
        sale->SaveKeepModified();
    } catch (...) {
        // The error may come while the sale is in loading state, so that is switched off before
        // the delete. A failure of the delete itself is swallowed, so the caller sees the first
        // error.
        if (sale->HasID()) {
            try {
                sale->SetLoading(false);
                sale->Delete();
            } catch (const std::exception &) {
            }
        }
        throw;
    }
    return sale.release();
}

// --- the feed ------------------------------------------------------------------------------------

TFeedReader SabreFeedReader(TDMSession *session, const TTicketNotFoundFunc &onNotFound, bool silent, const QString &layoutFile)
{
    // The session is captured as a pointer and must outlive the reader. The blank is created anew
    // for each file, so no layout or cached airport passes from one to the next.
    return [session, onNotFound, silent, layoutFile](const QString &path, TFeedReadResult &result) {
        TSabreBlank blank(silent);
        blank.LoadTicketFile(path, TTicketBlank::MaxFileBytes(session));
        blank.FileName = path;
        int code = 0;
        bool chosen = false;
        try {
            // With skipLoaded off, a ticket already stored ends in an exception and not in null.
            // The object is freed at the end of the block; the stored sale remains.
            std::unique_ptr<TpdSaleSP> sale(blank.Parse(onNotFound, session, layoutFile, code, chosen, false));
            // Read after Parse, because the number comes through the layout found there.
            result.ArchiveName = blank.GetNumOld();
            return sale != nullptr;
        } catch (...) {
            // Reported on failure only.
            result.NotChosen = chosen;
            throw;
        }
    };
}
