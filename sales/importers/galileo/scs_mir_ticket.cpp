// The Galileo MIR reader: the cut of the header lines and sections, and the sales built from them.
#include "scs_mir_ticket.h"

#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_service.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_pd_type_tax.h>
#include <sales/model/scs_pd_typebso_num.h>
#include <sales/model/scs_sale.h>

#include <blanks/bso_type.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_doc_log.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>

#include <QDate>
#include <QTime>

#include <algorithm>

namespace {

const QString MirLogSource = QStringLiteral("Galileo(MIR)");
constexpr int MirLogKind = 8;
// MirField drops everything past this width before it cuts, so a field that starts beyond column
// 255 reads as empty and one that straddles it comes back shortened.
constexpr int MaxLineLength = 255;
// The blank's coupons when its type names none.
constexpr int DefaultCoupons = 4;

// Leaves by exception and never returns, so callers need no return after it. A caller that has
// already saved a sale must delete that record before calling.
void mirFail(const QString &text)
{
    throw EFWError(text);
}

// The position in the list gives the month number: MirDate adds one to the index, so "MAR" at
// index 2 becomes 3. The names must stay in calendar order and in upper case.
const QStringList &months()
{
    static const QStringList names {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    return names;
}

// Goes through the calendar date, so a time of day is lost. 29 February moves to 28 February, as
// the next year has no such day.
TDateTime plusYear(TDateTime date)
{
    return TDateTime::fromDate(date.toDate().addYears(1));
}

} // namespace

// --- the cut -------------------------------------------------------------------------------------

QString MirField(const QString &line, int column, int width)
{
    // Columns count from 1, as in a record layout, so column 4 with width 33 takes string
    // positions 3 to 35. A column past the end gives an empty string and a field cut short by the
    // line end gives what there is, so callers need no length checks.
    const QString l = line.left(MaxLineLength);
    if (column < 1 || column > l.size())
        return QString();
    return l.mid(column - 1, width);
}



double MirImpliedAmount(const QString &text, int decimals)
{
    // The text holds a whole number whose decimal places are given apart: a value of 12345 with 2
    // decimals becomes 123.45. Zero or negative decimals leave the value as read.
    double v = TicketFieldNumber(text);
    for (int i = 0; i < decimals; ++i)
        v /= 10;
    return v;
}

TDateTime MirDate(const QString &text)
{
    // Reads the DDMMMYY form, with each year placed in the 2000s: "05MAR24" is 5 March 2024. Wrong
    // length, an unknown month or an impossible day all give a null date rather than an error.
    const QString t = text.trimmed().toUpper();
    if (t.size() != 7)
        return TDateTime();
    bool okD = false, okY = false;
    const int d = t.left(2).toInt(&okD);
    // indexOf returns -1 for an unknown name, so m becomes 0 and the check in the return statement
    // rejects the date.
    const int m = int(months().indexOf(t.mid(2, 3))) + 1;
    const int y = t.mid(5, 2).toInt(&okY);
    const QDate date(2000 + y, m, d);
    return okD && okY && m > 0 && date.isValid() ? TDateTime::fromDate(date) : TDateTime();
}

TDateTime MirTime(const QString &text, TDateTime date)
{
    // Takes three or four digits with an optional A or P and puts the time on the given date. Text
    // that can't be read gives the date back unchanged, so a bad time never costs the caller its
    // date; a null date stays null.
    QString t = text.trimmed().toUpper();
    int shift = -1; // -1: a 24-hour time; 0 before noon, 12 after
    if (t.endsWith(QLatin1Char('A')) || t.endsWith(QLatin1Char('P'))) {
        shift = t.endsWith(QLatin1Char('P')) ? 12 : 0;
        t.chop(1);
    }
    if (date.isNull() || t.size() < 3 || t.size() > 4)
        return date;
    // A three-digit time lacks its leading zero: "915" becomes "0915", so the first two characters
    // are the hour in both forms.
    t = t.rightJustified(4, QLatin1Char('0'));
    bool okH = false, okM = false;
    int h = t.left(2).toInt(&okH);
    const int m = t.mid(2, 2).toInt(&okM);
    if (!okH || !okM)
        return date;
    if (shift >= 0) {
        if (h < 1 || h > 12)
            return date;
        // Twelve wraps to zero before the shift: 1230A becomes 0:30, 1230P becomes 12:30 and 0315P
        // becomes 15:15.
        h = h % 12 + shift;
    }
    if (!QTime::isValid(h, m, 0))
        return date;
    return TDateTime::fromDateTime(QDateTime(date.toDate(), QTime(h, m)));
}

// --- the sections --------------------------------------------------------------------------------

QString TMirBlank::line(int index) const
{
    // An index out of range gives an empty string, which lets the parser look at the line after
    // the last one without a bounds check.
    return index >= 0 && index < Lines.size() ? Lines.at(index) : QString();
}

bool TMirBlank::FindSection(const QString &code)
{
    // Searches only forward from Current and skips lines that don't match. On success Current
    // stands on the match, and the caller must step past it or the next search finds the same
    // line. On failure Current stays put, so an absent section costs nothing. The code must be
    // passed in upper case, since only the line is converted.
    for (int i = Current; i < Lines.size(); ++i) {
        if (Lines.at(i).left(code.size()).toUpper() == code) {
            Current = i;
            return true;
        }
    }
    return false;
}

// Walks the file once with Current moving forward, so the order of the loops below is the order in
// which sections are expected. A section that lies before the point already reached is not found.
// Values are kept as raw text, mostly untrimmed; conversion to numbers and dates waits until the
// sale is built.
void TMirBlank::ParseSections()
{
    // a file too short for its header is no MIR file either
    if (Lines.size() < 5 || MirField(Lines.at(0), 1, 2) != QLatin1String("T5"))
        mirFail(QStringLiteral("Файл не явлется MIR-файлом!"));
    // These are references into Lines, valid because nothing in this method changes the list.
    const QString &h1 = Lines.at(0), &h2 = Lines.at(1), &h3 = Lines.at(2), &h4 = Lines.at(3), &h5 = Lines.at(4);
    Header1.Identifier = MirField(h1, 1, 2);
    Header1.AirlineCode = MirField(h1, 35, 3);
    Header2.RecordLocator = MirField(h2, 18, 6);
    Header2.IssueDate = MirField(h2, 54, 7);
    Header3.FareCurrency = MirField(h3, 1, 3);
    Header3.FareAmount = MirField(h3, 4, 12);
    Header3.FareDecimals = MirField(h3, 16, 1);
    Header3.TourCode = MirField(h3, 82, 15);
    Header4.ETicketMark = MirField(h4, 6, 1);
    Header4.ConjunctionMark = MirField(h4, 8, 1);
    for (int i = 0; i < 16; ++i)
        Header5.Fields[i] = MirField(h5, 1 + 3 * i, 3);
    // The five header lines are used up, so the search for sections starts at the sixth.
    Current = 5;

    while (FindSection(QStringLiteral("A02"))) {
        const QString l = line(Current);
        TA02 *r = A02.Add();
        r->PassengerName = MirField(l, 4, 33);
        r->TicketNumber = MirField(l, 49, 10);
        r->FareKey = MirField(l, 76, 2);
        r->ExchangeKey = MirField(l, 78, 2);
        ++Current;
        // The line after an A02 is taken as its second line unless it opens another A02. Without
        // that test, two passengers on adjacent lines would merge into one.
        if (Current < Lines.size() && !line(Current).startsWith(QLatin1String("A02"))) {
            r->SecondLine = line(Current);
            ++Current;
        }
    }
    // Shared by A04 and A05, which have the same columns up to the destination. The caller has
    // placed Current on the line, and the step past it is done here. An ARNK line fills only the
    // segment number and carrier, leaving the flight fields empty.
    auto segment = [this](TA04 *r, bool surface) {
        const QString l = line(Current);
        r->SegmentNo = MirField(l, 4, 2);
        if (MirField(l, 6, 20).trimmed() == QLatin1String("ARNK")) {
            r->Carrier = QStringLiteral("ARNK");
        } else {
            r->Carrier = MirField(l, 6, 2);
            r->FlightNo = MirField(l, 23, 4);
            r->ServiceClass = MirField(l, 27, 2);
            r->SegmentStatus = MirField(l, 29, 2);
            r->DepartureDate = MirField(l, 31, 5);
            r->DepartureTime = MirField(l, 36, 5);
            r->OriginCode = MirField(l, 47, 3);
            r->DestinationCode = MirField(l, 63, 3);
            // Stopover, baggage and terminal are read for A04 only; an A05 record keeps them
            // empty.
            if (!surface) {
                r->StopoverMark = MirField(l, 85, 1);
                r->BaggageAllowance = MirField(l, 87, 3);
                r->DepartureTerminal = MirField(l, 94, 3);
            }
        }
        ++Current;
    };
    while (FindSection(QStringLiteral("A04")))
        segment(A04.Add(), false);
    while (FindSection(QStringLiteral("A05")))
        segment(A05.Add(), true);
    while (FindSection(QStringLiteral("A07"))) {
        const QString l = line(Current);
        TA07 *r = A07.Add();
        r->FareKey = MirField(l, 4, 2);
        r->BaseCurrency = MirField(l, 6, 3);
        r->BaseAmount = MirField(l, 9, 12);
        r->TotalCurrency = MirField(l, 21, 3);
        r->TotalAmount = MirField(l, 24, 12);
        r->EquivAmount = MirField(l, 39, 12);
        r->TaxCurrency = MirField(l, 51, 3);
        // Three groups of 13 columns each: mark 3, amount 8, code 2. The first starts at column
        // 54, the second at 67, the third at 80.
        for (int t = 0; t < 3; ++t) {
            r->TaxMark[t] = MirField(l, 54 + 13 * t, 3);
            r->TaxAmount[t] = MirField(l, 57 + 13 * t, 8);
            r->TaxCode[t] = MirField(l, 65 + 13 * t, 2);
        }
        ++Current;
        const QString it = line(Current);
        // The IT: line is optional and counts only directly after its A07. Any other line is left
        // in place for the next search.
        if (it.startsWith(QLatin1String("IT:"))) {
            r->HasIt = true;
            // Twenty groups of ten columns, amount 8 and code 2: the first amount is at column 4,
            // the second at 14. Groups past the end of the line read as empty, and the sale
            // builder stops at the first empty code.
            for (int k = 0; k < 20; ++k) {
                r->ItAmount[k] = MirField(it, 4 + 10 * k, 8);
                r->ItCode[k] = MirField(it, 12 + 10 * k, 2);
            }
            ++Current;
        }
    }
    while (FindSection(QStringLiteral("A08"))) {
        const QString l = line(Current);
        TA08 *r = A08.Add();
        r->FareKey = MirField(l, 4, 2);
        r->SegmentNo = MirField(l, 6, 2);
        r->FareBasis = MirField(l, 8, 8);
        r->NotValidBefore = MirField(l, 24, 7);
        r->NotValidAfter = MirField(l, 31, 7);
        const QString limited = l.left(MaxLineLength);
        const qsizetype e = limited.indexOf(QLatin1String("E:"));
        // The endorsement follows an "E:" marker wherever that stands in the line; only without a
        // marker is the fixed column 46 used.
        QString endorsement = e >= 0 ? limited.mid(e + 2, 60) : MirField(l, 46, 60);
        const qsizetype e2 = endorsement.indexOf(QLatin1String("E:"));
        // A second "E:" inside the cut text splits it: what follows becomes Endorsement2, what
        // precedes stays in Endorsement1.
        if (e2 >= 0) {
            r->Endorsement2 = endorsement.mid(e2 + 2, std::max<qsizetype>(0, 58 - (e2 + 1))).trimmed();
            endorsement = endorsement.left(e2).trimmed();
        }
        r->Endorsement1 = endorsement;
        ++Current;
    }
    while (FindSection(QStringLiteral("A09"))) {
        const QString l = line(Current);
        TA09 *r = A09.Add();
        r->FareKey = MirField(l, 4, 2);
        r->FareCalc[0] = MirField(l, 7, 61);
        ++Current;
        // The line after A09 is taken whatever it holds. The later ones are taken only while the
        // line before them has text.
        if (Current < Lines.size()) {
            r->FareCalc[1] = MirField(line(Current), 1, 61);
            ++Current;
        }
        // Up to three more lines follow. A blank line is stored and then ends the run on the next
        // pass, and a new A09 ends it at once, so one calculation can't swallow the next.
        for (int i = 2; i < 5; ++i) {
            if (r->FareCalc[i - 1].trimmed().isEmpty() || Current >= Lines.size()
                || line(Current).startsWith(QLatin1String("A09")))
                break;
            r->FareCalc[i] = MirField(line(Current), 1, 61);
            ++Current;
        }
    }
    while (FindSection(QStringLiteral("A10"))) {
        TA10 *r = A10.Add();
        r->Line = line(Current).left(MaxLineLength);
        r->ExchangeKey = MirField(r->Line, 4, 2);
        ++Current;
        // TI: is optional. The line after it, or after A10 itself when TI: is absent, is read as
        // the line of taxes already paid, without a check of its prefix.
        if (line(Current).startsWith(QLatin1String("TI:"))) {
            r->TiText = MirField(line(Current), 4, 14);
            ++Current;
        }
        if (Current < Lines.size()) {
            const QString paid = line(Current);
            for (int t = 0; t < 5; ++t) {
                r->PaidAmount[t] = MirField(paid, 22 + 13 * t, 8);
                r->PaidCode[t] = MirField(paid, 30 + 13 * t, 2);
            }
            ++Current;
        }
    }
    // Only the first A11 is read. Found records that the section was there, so later code can tell
    // a missing payment from an empty one.
    if (FindSection(QStringLiteral("A11"))) {
        const QString l = line(Current);
        A11.Found = true;
        A11.PaymentCode = MirField(l, 4, 2);
        A11.PaymentAmount = MirField(l, 6, 12);
        ++Current;
    }
    // The text is cut from column 4, so it still begins with "FT-". The A14VL- search below starts
    // after the last of these remarks.
    while (FindSection(QStringLiteral("A14FT-"))) {
        A14.Add()->RemarkText = MirField(line(Current), 4, 64);
        ++Current;
    }
    while (FindSection(QStringLiteral("A14VL-"))) {
        TA14VL *r = A14VL.Add();
        r->VendorCode = MirField(line(Current), 21, 2);
        r->VendorLocator = MirField(line(Current), 23, 35);
        ++Current;
    }
}

template<typename T>
T *TMirBlank::findByKey(TMirSegList<T> &list, const QString &key, QString T::*field, std::unique_ptr<T> &empty)
{
    // The result is never null: an empty list yields a blank record owned by the member passed in
    // as empty. Each such call replaces that record, so a pointer to it lasts only until the next
    // lookup of the same kind.
    if (list.Count() == 0) {
        empty = std::make_unique<T>();
        return empty.get();
    }
    T *found = nullptr;
    // There is no break, so with duplicate keys the last match wins. A key that matches nothing
    // falls back to the first record, so a fare is still found when the file's keys don't agree.
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i)->*field == key)
            found = list.Items(i);
    return found ? found : list.Items(0);
}

TA07 *TMirBlank::FindFare(const QString &key)
{
    return findByKey(A07, key, &TA07::FareKey, m_emptyFare);
}

TA08 *TMirBlank::FindFareBasis(const QString &key)
{
    return findByKey(A08, key, &TA08::FareKey, m_emptyBasis);
}

TA09 *TMirBlank::FindFareCalc(const QString &key)
{
    return findByKey(A09, key, &TA09::FareKey, m_emptyCalc);
}

TA10 *TMirBlank::FindExchange(const QString &key)
{
    // With no A10 at all this still returns a blank record, so a caller that treats a pointer as
    // proof of an exchange must check A10.Count() first, as LoadMirFile does.
    return findByKey(A10, key, &TA10::ExchangeKey, m_emptyExchange);
}

// --- the sale ------------------------------------------------------------------------------------

namespace {

// Writes a tax as a summary row, a detail row or both, as the two flags say. The sale must already
// be saved, since both rows carry its ID. The rate is fixed at 1, so the sum and the fare sum are
// equal. pd is 0 for taxes of this ticket and 1 for those taken from the exchange record.
void addTax(TDMSession *session, TTicketLookupCache &lookups, TpdSale *sale, const TTicketNotFoundFunc &onNotFound, const QString &code,
            TObjectID currency, double sum, int pd, bool withBox, bool withDetail)
{
    const TObjectID type = lookups.TaxType(session, code.trimmed(), onNotFound);
    if (withBox) {
        auto *box = static_cast<TpdTax *>(sale->GetTaxList()->AddNew());
        box->SetLoading(true);
        box->SetScsSaleID(sale->GetID());
        box->SetTypeTaxID(type);
        box->SetCurrencyID(currency);
        box->SetCurFareID(currency);
        box->SetKurs(1);
        box->SetPSum(sum);
        box->SetPSumFare(sum);
        box->SetPD(pd);
        box->SetLoading(false);
        SaveLoadedRecord(box);
    }
    if (withDetail) {
        auto *d = static_cast<TpdTaxDetail *>(sale->GetTaxDetailList()->AddNew());
        d->SetLoading(true);
        d->SetScsSaleID(sale->GetID());
        d->SetTypeTaxId(type);
        d->SetCurrencyId(currency);
        d->SetCurFareID(currency);
        d->SetKurs(1);
        d->SetPsum(sum);
        d->SetPSumFare(sum);
        d->SetPD(pd);
        d->SetLoading(false);
        SaveLoadedRecord(d);
    }
}

TpdPay *addPay(TDMSession *session, TpdSale *sale, TObjectID type, double sum)
{
    Q_UNUSED(session);
    auto *pay = static_cast<TpdPay *>(sale->GetPayList()->AddNew());
    pay->SetLoading(true);
    pay->SetScsSaleID(sale->GetID());
    pay->SetScsTypePayID(type);
    // The currency comes from the sale, so its total currency must be set before a payment is
    // added.
    pay->SetCurrencyID(sale->CurFareID());
    pay->SetKurs(1);
    pay->SetPsum(sum);
    pay->SetPSumFare(sum);
    pay->SetLoading(false);
    SaveLoadedRecord(pay);
    return pay;
}

QString shortNameOf(TpdPay *pay)
{
    // A null payment or one without a type gives an empty name, so callers can pass on the result
    // of a lookup that found nothing.
    TpdTypePay *type = pay ? pay->ScsTypePay() : nullptr;
    return type ? type->ShortName() : QString();
}

} // namespace

void TMirBlank::applyRemarks(TDMSession *session, TpdSale *sale, int p)
{
    for (int i = 0; i < A14.Count(); ++i) {
        const QString r = A14.Items(i)->RemarkText;
        QString w = r;
        if (r.contains(QLatin1String("/F"))) {
            w = r.mid(r.indexOf(QLatin1String("/F")) + 2);
            const qsizetype slash = w.indexOf(QLatin1Char('/'));
            const qsizetype dash = w.indexOf(QLatin1Char('-'));
            QString n = slash < 0 ? QString() : w.mid(slash + 1, std::max<qsizetype>(0, dash));
            if (w.contains(QLatin1String("-P"))) {
                const QString passenger = w.mid(w.indexOf(QLatin1String("-P")) + 2);
                // Passengers are numbered from 1 in the remark and from 0 in p, so "-P2" matches p
                // = 1. A mismatch in number or airline prefix skips the whole remark, its
                // commission and payment included.
                if (n.left(3) != sale->KodAvia() || TicketFieldInteger(passenger) != p + 1)
                    continue;
            } else {
                n = slash < 0 ? QString() : w.mid(slash + 1, slash + 1 + 14);
                if (n.left(3) != sale->KodAvia())
                    continue;
            }
            // The number from the passenger record takes precedence; a remark only fills a gap.
            // The check digit is worked out anew because it depends on the number.
            if (sale->SabreNum().isEmpty()) {
                sale->SetSabreNum(n.mid(3, 10).remove(QLatin1Char('-')));
                sale->SetSabreCh(sale->CalcSabreCheckDigit());
            }
        }
        if (r.contains(QLatin1String("COM"))) {
            w = r.mid(r.indexOf(QLatin1String("COM")) + 3);
            const qsizetype slash = w.indexOf(QLatin1Char('/'));
            // The commission runs from "COM" to the next slash, or to the end of the text when
            // there is none.
            sale->SetCom(TicketFieldNumber(slash < 0 ? w : w.left(slash)));
        }
        // With an A11 section the payment is added later from there, so taking one from the remark
        // too would pay the sale twice.
        if (w.contains(QLatin1String("/F")) && !A11.Found) {
            w = w.mid(w.indexOf(QLatin1String("/F")) + 2);
            const qsizetype slash = w.indexOf(QLatin1Char('/'));
            const QString code = slash < 0 ? w : w.left(slash);
            bool chosen = false;
            TpdPay *pay = addPay(session, sale, FindScsTypePayId(session, code.trimmed(), chosen, Silent), sale->PsumTotal());
            sale->SetTypeOplTxt(shortNameOf(pay));
        }
    }
}

// The header values are saved as one sale, which then becomes the first passenger's; the others
// start as copies. Each passenger then goes through number, checks, taxes, payment, coupons,
// conjunctions and totals, in that order, because later steps read what earlier ones set. Failures
// leave by exception.
bool TMirBlank::LoadMirFile(TDMSession *session, TObjectID &lastSaleId, const QString &fileName)
{
    LoadTicketFile(fileName, MaxFileBytes(session));
    Current = 0;
    ParseSections();
    const QString wholeText = Lines.join(QStringLiteral("\r\n"));

    std::unique_ptr<TpdSaleSP> header(CreateLoadedObject<TpdSaleSP>(session));
    header->SetLoading(true);
    FillSaleValidatorAutoLoad(session, header.get());
    header->SetKodAvia(Header1.AirlineCode.trimmed());
    header->SetNumBrone(Header2.RecordLocator.trimmed());
    header->SetDat(MirDate(Header2.IssueDate));
    header->SetCurFareDeclID(m_lookups.Currency(session, Header3.FareCurrency.trimmed(), OnNotFound));
    // The header amount has no decimal point and takes its scale from FareDecimals, unlike the A07
    // amounts below, which are read as they stand.
    header->SetPsumFareDecl(MirImpliedAmount(Header3.FareAmount, TicketFieldInteger(Header3.FareDecimals)));
    header->TicketStatus()->SetValueIndex(0);
    header->SetStatus(FlowStatus::InWork);
    header->SetTourCode(Header3.TourCode.trimmed());
    QString operationName;
    header->SetTypeOperationID(m_lookups.OperationType(session, TpdScsTypeOperation::CodeSale, &operationName));
    header->SetLoading(false);
    SaveLoadedRecord(header.get());
    // This is the ID of the first passenger's sale, and it does not change for the others.
    lastSaleId = header->GetID();

    const bool eTicket = Header4.ETicketMark == QLatin1String("5");
    QStringList loaded;
    for (int p = 0; p < A02.Count(); ++p) {
        const TA02 *passenger = A02.Items(p);
        const TA07 *fare = FindFare(passenger->FareKey);
        const TA08 *basis = FindFareBasis(passenger->FareKey);
        const TA09 *calc = FindFareCalc(passenger->FareKey);
        // Null means the ticket is no exchange, and the later exchange steps test this pointer.
        const TA10 *exchange = A10.Count() > 0 ? FindExchange(passenger->ExchangeKey) : nullptr;

        std::unique_ptr<TpdSaleSP> sale;
        if (p == 0) {
            // The first passenger reopens the saved header record as a separate object. The header
            // object itself stays as it was filled, so it can serve as a clean template for the
            // next passengers.
            sale.reset(static_cast<TpdSaleSP *>(TPDObject::CreateById(&TpdSaleSP::staticMetaObject, session, header->GetID())));
        } else {
            sale.reset(CreateLoadedObject<TpdSaleSP>(session));
            sale->Assign(header.get());
            SaveLoadedRecord(sale.get());
        }
        sale->SetLoading(true);
        sale->SetFioPass(passenger->PassengerName.trimmed());
        sale->SetSabreNum(passenger->TicketNumber.trimmed());
        sale->SetSabreCh(sale->CalcSabreCheckDigit());
        sale->SetRem(header->Rem());
        if (eTicket)
            sale->SetETicket(1);
        const TObjectID taxCurrency = m_lookups.Currency(session, fare->TaxCurrency.trimmed(), OnNotFound);
        sale->SetCurFareDeclID(m_lookups.Currency(session, fare->BaseCurrency.trimmed(), OnNotFound));
        sale->SetPsumFareDecl(TicketFieldNumber(fare->BaseAmount));
        sale->SetCurFareID(m_lookups.Currency(session, fare->TotalCurrency.trimmed(), OnNotFound));
        const double equiv = TicketFieldNumber(fare->EquivAmount);
        // A non-zero equivalent amount replaces the base fare: base 100 with equivalent 9000 gives
        // a fare of 9000. Without an equivalent the fare stays 100.
        sale->SetPsumFare(equiv != 0 ? equiv : sale->PsumFareDecl());
        sale->SetPsumFareReadonly(sale->PsumFare());
        sale->SetPsumTotal(TicketFieldNumber(fare->TotalAmount));
        sale->SetPsumTotalReadOnly(sale->PsumTotal());
        sale->SetLoading(false);
        // Runs after the totals are set, because a payment taken from a remark uses PsumTotal, and
        // before the checks below, because a remark may supply the ticket number.
        if (A14.Count() > p)
            applyRemarks(session, sale.get(), p);

        if (!sale->SabreNum().isEmpty() && IsTicketLoaded(session, sale.get())) {
            // The record was saved before the number could be checked, so it has to be deleted
            // before the exception, or a rejected ticket would leave a sale behind. The two checks
            // below do the same.
            sale->Delete();
            mirFail(QStringLiteral("Билет ") + sale->KodAvia() + u' ' + sale->SabreNum() + u' ' + operationName
                 + QStringLiteral(" уже загружен!"));
        }
        {
            bool alien = false;
            const TObjectID type = m_lookups.Prefixes(session)->FindBsoTypeId(sale->SabreNum(), TpdScsTypebsoNumList::ModeTicket,
                                                           sale->ETicket() == 1, sale->KodAvia(), alien);
            sale->SetBsoTypeID(type);
            if (alien)
                sale->SetAlien(1);
            // A missing blank type is an error only when there is a number. A sale without one
            // goes on with a null type and gets the process for an unknown blank below.
            if (type.isNull() && !sale->SabreNum().isEmpty()) {
                sale->Delete();
                mirFail(QStringLiteral("Не найден тип БСО для АК ") + sale->KodAvia() + QStringLiteral(" № ") + sale->SabreNum());
            }
        }
        TObjectID process;
        if (!sale->SabreNum().isEmpty()) {
            process = LoadedServiceProcess(session, SaleBlankFormId(sale.get()), sale->TypeOperationID(), sale->ETicket() == 1, false, true, false);
            if (process.isNull()) {
                sale->Delete();
                mirFail(QStringLiteral("Бизнес процесс не найден. АК ") + sale->KodAvia() + QStringLiteral("\r\n")
                     + QStringLiteral("Тип: пассажирский. GDS Galileo"));
            }
        } else {
            // Without a number there is no blank to take the form from, so form 1 is used and the
            // last argument asks for the variant for a blank not found.
            process = LoadedServiceProcess(session, TObjectID::fromInt(1), sale->TypeOperationID(), sale->ETicket() == 1, false, true, true);
            if (process.isNull()) {
                sale->Delete();
                mirFail(QStringLiteral("Бизнес процесс не найден АК ") + sale->KodAvia() + QStringLiteral("\r\n")
                     + QStringLiteral("Тип: пассажирский для ненайденного бланка. GDS Galileo"));
            }
        }
        sale->SetFlowProcessInID(process);
        // Saved before the taxes, payments and coupons, which are attached to this record by its
        // ID.
        SaveLoadedRecord(sale.get());

        for (int t = 0; t < 3; ++t) {
            if (fare->TaxMark[t].trimmed().isEmpty())
                continue;
            // XT in the third group is a combined tax, so it gets a summary row only; its parts
            // come from the IT: line as detail rows. An XT of 30 split into 20 and 10 gives one
            // summary row of 30 and two details, and the details still add up to 30.
            const bool detail = !(t == 2 && fare->TaxCode[t].trimmed() == QLatin1String("XT"));
            addTax(session, m_lookups, sale.get(), OnNotFound, fare->TaxCode[t], taxCurrency, TicketFieldNumber(fare->TaxAmount[t]), 0,
                   true, detail);
        }
        if (fare->HasIt)
            for (int k = 0; k < 20 && !fare->ItCode[k].trimmed().isEmpty(); ++k)
                addTax(session, m_lookups, sale.get(), OnNotFound, fare->ItCode[k], taxCurrency, TicketFieldNumber(fare->ItAmount[k]), 0,
                       false, true);
        sale->SetLoading(true);
        // Without an A08 record the basis is a blank one, and using it would wipe the remark
        // copied from the header.
        if (A08.Count() > 0)
            sale->SetRem(QString(basis->Endorsement1 + u' ' + basis->Endorsement2).trimmed());
        QStringList calcLines;
        for (const QString &c : calc->FareCalc)
            calcLines << c.trimmed();
        sale->SetProreitInfo(calcLines.join(QStringLiteral("\r\n")));
        if (exchange)
            sale->SetOriginalIssue(exchange->TiText + MirField(exchange->Line, 21, 4) + MirField(exchange->Line, 6, 7)
                                   + MirField(exchange->Line, 13, 8));
        sale->SetLoading(false);
        if (exchange)
            for (int t = 0; t < 5; ++t)
                if (!exchange->PaidCode[t].trimmed().isEmpty())
                    addTax(session, m_lookups, sale.get(), OnNotFound, exchange->PaidCode[t], taxCurrency,
                           TicketFieldNumber(exchange->PaidAmount[t]), 1, true, true);
        if (A11.Found) {
            bool chosen = false;
            const TObjectID type = FindScsTypePayId(session, A11.PaymentCode.trimmed(), chosen, Silent);
            // With one passenger the A11 amount is the payment. With more, each sale pays its own
            // total: for two tickets of 100 and an A11 amount of 200, each gets 100 instead of
            // 200.
            TpdPay *pay = addPay(session, sale.get(), type, A02.Count() < 2 ? TicketFieldNumber(A11.PaymentAmount) : sale->PsumTotal());
            sale->SetTypeOplTxt(shortNameOf(pay));
        }
        // AddMirCoupons starts from the number of coupons in the list, so the list must match the
        // database first.
        sale->ReloadDetailList();
        AddMirCoupons(session, sale.get(), passenger->FareKey, 1);

        TpdSaleDetailList *coupons = sale->GetDetailList();
        if (coupons->Count() > 0) {
            const QString carrier = coupons->GetItem(0)->Carrier();
            for (int i = 0; i < A14VL.Count(); ++i)
                if (A14VL.Items(i)->VendorCode == carrier) {
                    sale->SetNumBrone(A14VL.Items(i)->VendorLocator.trimmed());
                    break;
                }
            // This runs after the search by carrier and overwrites its result, so a 1A locator
            // wins over the one of the first coupon's carrier. If neither is found, the header's
            // locator stays.
            for (int i = 0; i < A14VL.Count(); ++i)
                if (A14VL.Items(i)->VendorCode == QLatin1String("1A")) {
                    sale->SetNumBrone(A14VL.Items(i)->VendorLocator.trimmed());
                    break;
                }
        }
        // The conjunction copies the locator, payer data and fare calculation from this sale, so
        // it can be made only once those are set. Coupons 5 to 8 go to the first extra ticket; a
        // last segment number above 8, such as 10, calls for a second.
        if (Header4.ConjunctionMark == QLatin1String("Y")) {
            AddMirConjunction(session, sale.get(), passenger->FareKey, 5);
            if (A04.Count() > 0 && TicketFieldInteger(A04.Items(A04.Count() - 1)->SegmentNo) > 8)
                AddMirConjunction(session, sale.get(), passenger->FareKey, 9);
            sale->SetIsConj(1);
            SaveLoadedRecord(sale.get());
        }
        // Coupons may have moved to a conjunction sale, so the list is read again before the fare
        // calculation is applied to it.
        sale->ReloadDetailList();
        ParseFareCalcLogged(sale.get(), MirLogSource, fileName);
        sale->RecalcTaxSums();
        if (exchange) {
            TpdPayList *pays = sale->GetPayList();
            // An exchange must carry an EX payment. Unless the first payment is already one, a
            // zero-sum EX row is added, which marks the exchange without changing the money.
            if (pays->Count() == 0 || shortNameOf(pays->GetItem(0)) != QLatin1String("EX")) {
                std::unique_ptr<TpdTypePay> ex(TpdTypePay::CreateByShortName(session, QStringLiteral("EX")));
                addPay(session, sale.get(), ex->GetID(), 0);
                sale->RefreshTypeOplTxt();
            }
            sale->SetLoading(true);
            if (A11.Found)
                sale->SetPsumTotal(TicketFieldNumber(A11.PaymentAmount));
            // The fare of an exchange is what remains of the total after tax: total 150 with tax
            // 30 gives 120. PsumTax must be current, which is why RecalcTaxSums runs before this
            // block.
            sale->SetPsumFare(sale->PsumTotal() - sale->PsumTax());
            sale->SetLoading(false);
        }
        SaveLoadedRecord(sale.get());
        StoreSourceFileLogged(session, sale.get(), wholeText, 2, MirLogSource, fileName);
        TpdFlowDocLog::AddDocLog(sale.get(), MirLogKind, MirLogSource + QStringLiteral(". Исходный файл ") + fileName);
        loaded << sale->KodAvia() + u' ' + sale->SabreNum();
        sale->RecalcTaxSums();
        SaveLoadedRecord(sale.get());
    }
    ShowTrayHint(QStringLiteral("Зелмар"), QStringLiteral("Билет № ") + loaded.join(QStringLiteral(", ")) + QStringLiteral(" успешно загружен"),
                 TBalloonIcon::Info);
    return true;
}

// Collects the segments meant for this ticket, puts them in order, numbers and saves them, then
// fills the blank with empty coupons. first is 1, 5 or 9 and selects the share of the segments;
// fareKey picks the fare basis.
void TMirBlank::AddMirCoupons(TDMSession *session, TpdSale *sale, const QString &fareKey, int first)
{
    const bool conj = Header4.ConjunctionMark == QLatin1String("Y");
    // Segments are shared out by number: 1 to 4 for the main ticket, 5 to 8 and from 9 up for the
    // conjunctions. Without the conjunction mark the main ticket takes all of them.
    auto taken = [&](int no) {
        if (first == 1)
            return !conj || (no >= 1 && no <= 4);
        if (first == 5)
            return no >= 5 && no <= 8;
        return no >= 9;
    };
    TpdSaleDetailList *coupons = sale->GetDetailList();
    struct Placed
    {
        int Num;
        int Order;
        TpdSaleDetail *Coupon;
    };
    QList<Placed> placed;
    int order = 0;
    // Leaves the coupon in loading state and unsaved, as its number is provisional. The loop after
    // the sort gives the final number, ends loading and saves.
    auto add = [&](int num, int type) {
        auto *c = static_cast<TpdSaleDetail *>(coupons->AddNew());
        c->SetLoading(true);
        c->SetScsSaleID(sale->GetID());
        c->SetTypeCoup(type);
        c->SetNumCoup(num);
        placed << Placed {num, order++, c};
        return c;
    };
    for (int i = coupons->Count(); i < A04.Count(); ++i) {
        const TA04 *s = A04.Items(i);
        const int no = TicketFieldInteger(s->SegmentNo);
        if (!taken(no))
            continue;
        // Numbers restart on each ticket: segment 6 with first = 5 is coupon 2.
        const int num = no - first + 1;
        if (s->Carrier == QLatin1String("ARNK")) {
            add(num, 0);
            continue;
        }
        const TA04 *prev = i > 0 ? A04.Items(i - 1) : nullptr;
        // Consecutive segments whose airports don't join hide a surface leg, so an empty coupon
        // goes in between: A to B as 1, then C to D as 2, gives coupons 1, 2 (empty) and 3. If the
        // numbers skip, no coupon is added here, as the gap may have an A05 line of its own.
        if (prev && s->OriginCode != prev->DestinationCode && no == TicketFieldInteger(prev->SegmentNo) + 1)
            add(num, 0);
        TpdSaleDetail *c = add(num, 1);
        // The stopover mark is taken from the preceding segment, so the first segment has none.
        if (prev)
            c->SetStopoverCode(prev->StopoverMark);
        c->SetAirportID(m_lookups.Airport(session, s->OriginCode.trimmed(), OnNotFound));
        c->SetAirportToID(m_lookups.Airport(session, s->DestinationCode.trimmed(), OnNotFound));
        c->SetNumPlatfFrom(s->DepartureTerminal.trimmed());
        QString carrier;
        try {
            FindCarrierCode(session, s->Carrier.trimmed(), c, carrier);
        } catch (const std::exception &) {
            // An unknown carrier leaves the code blank and does not stop the load.
            carrier.clear();
        }
        c->SetCarrier(carrier);
        c->SetNumFlight2(TicketFieldInteger(s->FlightNo));
        if (!s->ServiceClass.trimmed().isEmpty()) {
            QString cls;
            FindClassCode(session, s->ServiceClass.trimmed(), OnNotFound, cls);
            c->SetClass1(cls);
        }
        // The departure field has only five characters, with no room for a year, so the sale date
        // is passed along as the reference.
        c->SetDateOrig(StrToTicketDate(s->DepartureDate.trimmed(), sale->Dat()));
        for (int b = 0; b < A08.Count(); ++b) {
            const TA08 *fb = A08.Items(b);
            // A fare basis must match both the segment and the passenger's fare key. There is no
            // break after a match, so with duplicates the last one stays.
            if (TicketFieldInteger(fb->SegmentNo) != no || fb->FareKey != fareKey)
                continue;
            c->SetFareBasisCode(fb->FareBasis.trimmed());
            c->SetNotValidBefore(MirDate(fb->NotValidBefore));
            c->SetNotValidAfter(MirDate(fb->NotValidAfter));
            // An end before the start is read as crossing the new year: not before 20DEC24 with
            // not after 15JAN24 becomes 15JAN25.
            if (!c->NotValidAfter().isNull() && c->NotValidBefore() > c->NotValidAfter())
                c->SetNotValidAfter(plusYear(c->NotValidAfter()));
        }
        // Needs DateOrig set above, since the time is placed on that date; an unreadable time
        // leaves the date alone.
        c->SetTimeOrig(MirTime(s->DepartureTime, c->DateOrig()));
        c->SetPTime(c->TimeOrig());
        const QString status = s->SegmentStatus.left(2);
        c->SetStatus(status == QLatin1String("HK") ? QStringLiteral("OK") : status);
        c->SetAllow(s->BaggageAllowance);
    }
    for (int i = 0; i < A05.Count(); ++i) {
        const TA05 *s = A05.Items(i);
        const int no = TicketFieldInteger(s->SegmentNo);
        // Only ARNK surface segments take a coupon. They are added after the flights, and the sort
        // then moves them into place by number.
        if (taken(no) && s->Carrier == QLatin1String("ARNK"))
            add(no - first + 1, 0);
    }
    // a surface-break coupon was added before the flight coupon that shares its number
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        return a.Num != b.Num ? a.Num < b.Num : a.Order < b.Order;
    });
    // The new coupons are already in the list, so taking them off leaves the count of those that
    // were there before. Numbering goes on from that count, and inserted surface coupons push the
    // later ones up.
    int already = coupons->Count() - int(placed.size());
    for (const Placed &each : placed) {
        each.Coupon->SetNumCoup(++already);
        each.Coupon->SetLoading(false);
        SaveLoadedRecord(each.Coupon);
    }
    const int count = SaleBlankCoupons(sale, DefaultCoupons);
    QList<int> carried;
    // Only coupons that fit on the blank are counted. Any beyond it stay in the list, where
    // AddMirConjunction picks them up.
    for (int i = 0; i < coupons->Count() && i < count; ++i)
        carried << int(coupons->GetItem(i)->NumCoup());
    // Fills the unused numbers with empty coupons: a blank of four with coupons 1 to 3 gets an
    // empty fourth.
    for (int n = 1; n <= count; ++n) {
        if (carried.contains(n))
            continue;
        auto *c = static_cast<TpdSaleDetail *>(coupons->AddNew());
        c->SetLoading(true);
        c->SetScsSaleID(sale->GetID());
        c->SetTypeCoup(0);
        c->SetNumCoup(n);
        c->SetLoading(false);
        SaveLoadedRecord(c);
    }
    // Runs last, once the full set of coupons is saved.
    if (auto *sp = qobject_cast<TpdSaleSP *>(sale))
        sp->UpdateAirport();
}

void TMirBlank::AddMirConjunction(TDMSession *session, TpdSale *first, const QString &fareKey, int firstSegment)
{
    std::unique_ptr<TpdSaleSP> conj(CreateLoadedObject<TpdSaleSP>(session));
    conj->SetLoading(true);
    conj->SetMainParentID(first->GetID());
    bool ok = false;
    const qint64 number = first->SabreNum().toLongLong(&ok);
    // Conjunction numbers follow the main one: 1234567890 gives 1234567891 for segments from 5 and
    // 1234567892 for those from 9. If the main number is empty or not numeric, the conjunction
    // stays without one.
    if (ok && number != 0)
        conj->SetSabreNum(QString::number(number + (firstSegment == 5 ? 1 : 2)));
    conj->SetIsConj(0);
    conj->SetETicket(first->ETicket());
    conj->TicketStatus()->SetValueIndex(0);
    conj->SetTypeOperationID(m_lookups.OperationType(session, TpdScsTypeOperation::CodeSubSale));
    TObjectID process = LoadedServiceProcess(session, SaleBlankFormId(first), conj->TypeOperationID(), first->ETicket() == 1, false, true, false);
    if (process.isNull()) {
        // A numbered conjunction must have a process for its blank. Only one without a number may
        // fall back to the process for an unknown blank.
        if (!conj->SabreNum().isEmpty())
            mirFail(QStringLiteral("Бизнес процесс не найден. АК ") + first->KodAvia() + QStringLiteral("\r\n")
                 + QStringLiteral("Тип: пассажирский. GDS Galileo"));
        process = LoadedServiceProcess(session, TObjectID::fromInt(1), conj->TypeOperationID(), first->ETicket() == 1, false, true, true);
        if (process.isNull())
            mirFail(QStringLiteral("Бизнес процесс не найден АК ") + first->KodAvia() + QStringLiteral("\r\n")
                 + QStringLiteral("Тип операции: дополнение") + QStringLiteral("\r\n")
                 + QStringLiteral("Тип: пассажирский для ненайденного бланка. GDS Galileo"));
    }
    conj->SetFlowProcessInID(process);
    conj->SetDat(first->Dat());
    conj->SetKodAvia(first->KodAvia());
    conj->SetFioPass(first->FioPass());
    conj->SetBsoTypeID(first->BsoTypeID());
    conj->SetCurFareID(first->CurFareID());
    conj->SetProreitInfo(first->ProreitInfo());
    conj->SetRem(first->Rem());
    conj->SetNumBrone(first->NumBrone());
    conj->SetKodOper(first->KodOper());
    conj->SetValidatorID(first->ValidatorID());
    conj->SetOrgID(first->OrgID());
    conj->SetValidatorName(first->ValidatorName());
    if (!first->SabreNum().isEmpty()) {
        // Joins the main number to the last two digits of a ten-digit conjunction number, as in
        // 1234567890/91. Both sales carry the same text, and the caller must save the main one.
        conj->SetConjTicket(first->SabreNum() + u'/' + conj->SabreNum().mid(8, 2));
        first->SetConjTicket(conj->ConjTicket());
    }
    conj->SetStatus(FlowStatus::InWork);
    conj->SetLoading(false);
    // Saved before the coupons are moved, because they are tied to this sale by its ID.
    SaveLoadedRecord(conj.get());

    const int count = SaleBlankCoupons(first, DefaultCoupons);
    TpdSaleDetailList *from = first->GetDetailList();
    // Coupons that don't fit on the main blank move here and are numbered from 1: with four per
    // blank, index 5 becomes coupon 2. Going down from the end keeps the remaining indexes valid
    // if the list shrinks.
    for (int i = from->Count() - 1; i >= count; --i) {
        TpdSaleDetail *c = from->GetItem(i);
        c->SetLoading(true);
        c->SetScsSaleID(conj->GetID());
        c->SetNumCoup(i + 1 - count);
        c->SetLoading(false);
        SaveLoadedRecord(c);
    }
    // Picks up the coupons just moved, so AddMirCoupons counts them and numbers the new ones after
    // them.
    conj->ReloadDetailList();
    AddMirCoupons(session, conj.get(), fareKey, firstSegment);
    conj->RecalcTaxSums();
    SaveLoadedRecord(conj.get());
}

TFeedReader MirFeedReader(TDMSession *session, const TTicketNotFoundFunc &onNotFound)
{
    // The reader keeps the session as a bare pointer, so the session must outlive it. Each file
    // gets a new TMirBlank, so no sections or lookup results carry over between files. Errors
    // reach the caller as exceptions, and the ID of the loaded sale is dropped.
    return [session, onNotFound](const QString &path, TFeedReadResult &) {
        TMirBlank blank(onNotFound);
        TObjectID last;
        return blank.LoadMirFile(session, last, path);
    };
}
