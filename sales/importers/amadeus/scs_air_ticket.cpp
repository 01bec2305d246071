// The Amadeus AIR reader: the walk of the file's records and the sales built from them.
#include "scs_air_ticket.h"

#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_service.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_pd_type_tax.h>
#include <sales/model/scs_pd_typebso_num.h>
#include <sales/model/scs_sale.h>

#include <blanks/bso_type.h>
#include <finance/model/fin_check.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_doc_log.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_routines.h>

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <memory>

namespace {

const QString TrayTitle = QStringLiteral("Зелмар");
const QString LogSource = QStringLiteral("Amadeus(AIR)");
// The document types of miscellaneous documents.
const QStringList McoTypes {"1M", "5M", "5N", "6M", "7M", "8M"};
// The change-log kind of the loaders' entries.
constexpr int LoadLogKind = 8;

// Throws EFWError, so a caller's code after it is not reached. The reading steps rely on that:
// they go straight on to use the record whose absence would have ended the load.
void fail(const QString &text)
{
    throw EFWError(text);
}

void missing(const char *record)
{
    fail(QStringLiteral("Отсутствует сегмент ") + QLatin1String(record));
}

// The passenger index runs from zero in the lists, while the message counts from one: index 0 is
// shown as passenger 1.
void missingFor(const char *record, int passenger)
{
    fail(QStringLiteral("Отсутствует сегмент ") + QLatin1String(record) + QStringLiteral(" для пассажира № ")
         + QString::number(passenger + 1));
}

// Reads the items of a line from the position: a ";" after the position moves it by one, else
// read takes the item there and answers the next position. The items end before the line's last
// character (strict) or at it.
template<typename F>
void eachItem(const QString &l, int start, bool strict, F read)
{
    // The position p is an index from zero, so the character looked at is the one AirField would
    // call p + 1. That is why the readers below take their first field at p + 1.
    int p = start;
    // With a line of ten characters the strict form stops at index 9 and leaves the last character
    // unread, while the other form still looks at it.
    while (strict ? p < l.size() - 1 : p <= l.size() - 1) {
        if (l.at(p) == QLatin1Char(';')) // the character after the position
            ++p;
        else
            p = read(p);
    }
}

void logOnSale(TpdSale *sale, const QString &text)
{
    TpdFlowDocLog::AddDocLog(sale, LoadLogKind, text);
}

} // namespace

// --- field reading -------------------------------------------------------------------------------

QString AirField(const QString &line, int pos, int width)
{
    // Positions count from one. A position past the end or a width of zero gives an empty text, so
    // the readers can compute positions on a short line without checking its length first.
    if (pos < 1 || pos > line.size() || width <= 0)
        return QString();
    // The width is an upper bound: the text is cut at the first separator inside it. Position 1
    // with width 5 on "AB;CD" gives "AB", and readers that add the size of a field to a position
    // depend on this cut length.
    QString text = line.mid(pos - 1, width);
    const qsizetype stop = text.indexOf(QLatin1Char(';'));
    return stop < 0 ? text : text.left(stop);
}

// Tells whether a field is filled by looking for a separator at its first position: in "A;;B"
// position 3 holds the second ";" and answers false. An empty field takes one character, a filled
// one its text and a separator, and the readers choose their next step by this answer.
bool HasField(const QString &line, int pos)
{
    // The last character and positions beyond the line count as filled. The caller then takes the
    // branch for a present field, and AirField returns what is left, which may be nothing.
    if (pos < 1 || pos >= line.size())
        return true;
    return line.at(pos - 1) != QLatin1Char(';');
}

// Answers the position just after the next separator at or after pos. In "A;B" position 1 leads to
// 3, where "B" starts.
int SkipField(const QString &line, int pos)
{
    const qsizetype at = line.indexOf(QLatin1Char(';'), std::max(pos, 1) - 1);
    // The index found is from zero, so 1 gives the separator's own position and 2 the one after
    // it. Without a separator the answer is one past the line; AirField reads nothing there and
    // further skips stay there, so a counted loop of skips is harmless on a short line.
    return at < 0 ? int(line.size()) + 1 : int(at) + 2;
}



// Letters, spaces and signs are dropped before the conversion, so a minus in the text is lost.
// Where the sign matters it has to be read on its own, as readTFD does.
double AirDigitsNumber(const QString &text)
{
    QString kept;
    for (QChar c : text)
        if (c.isDigit() || c == QLatin1Char('.'))
            kept += c;
    return TicketFieldNumber(kept);
}

// Reads year, month and day as two digits each, with the year counted from 2000: "240315" is 15
// March 2024. A text under six characters or an impossible date gives a null date rather than an
// error.
TDateTime AirDateYmd(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() < 6)
        return TDateTime();
    const QDate date(2000 + TicketFieldInteger(t.mid(0, 2)), TicketFieldInteger(t.mid(2, 2)), TicketFieldInteger(t.mid(4, 2)));
    return date.isValid() ? TDateTime::fromDate(date) : TDateTime();
}

// Joins hours and minutes to a date: "1435" gives 14:35 of that day, and characters after the
// fourth are ignored. When the time can't be read, the date comes back unchanged, so the caller
// loses the time but keeps the day. A null date stays null.
TDateTime AirTime(const QString &text, TDateTime date)
{
    const QString t = text.trimmed();
    bool okH = false, okM = false;
    const int h = t.mid(0, 2).toInt(&okH);
    const int m = t.mid(2, 2).toInt(&okM);
    if (date.isNull() || t.size() < 4 || !okH || !okM || !QTime::isValid(h, m, 0))
        return date;
    return TDateTime::fromDateTime(QDateTime(date.toDate(), QTime(h, m)));
}

// Takes the start of the text up to the first digit or dot, so "CASH" is kept whole and "CC12"
// gives "CC". Spaces and other signs before that point stay in the result.
QString AirLetters(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && !text.at(i).isDigit() && text.at(i) != QLatin1Char('.'))
        ++i;
    return text.left(i);
}

// --- the walk ------------------------------------------------------------------------------------

bool TAirBlank::find(const QString &prefix, int pos)
{
    // The search begins at the cursor and runs forward, so records must be asked for in the order
    // in which the file holds them. A hit leaves the cursor on the record, and the reader that
    // follows has to move it on, or the next search with a matching prefix would find the same
    // line again.
    for (int i = m_cursor; i < Lines.size(); ++i) {
        // The prefix is compared at a position counted from one, and the line's part is put in
        // upper case first. A short prefix matches longer record names that begin with it too, so
        // what "K" or "T" finds depends on where the cursor stands.
        if (Lines.at(i).mid(pos - 1, prefix.size()).toUpper() == prefix) {
            m_cursor = i;
            return true;
        }
    }
    // A failed search leaves the cursor where it was, so an absent optional record does not affect
    // the search for the next one.
    return false;
}

// Expects the cursor on a found record. It copies the text first and then steps past the line, so
// the next search starts behind it.
TTEXT_SEG TAirBlank::readText(int pos, int width)
{
    TTEXT_SEG r {AirField(line(), pos, width)};
    ++m_cursor;
    return r;
}

void TAirBlank::readBLK()
{
    const QString &l = line();
    BLK.Version = AirField(l, 8, 3);
    // The version starts at position 8 and its length may vary, so the next field lies at 8 plus
    // that length plus one separator. A version of three characters puts the document type at 12.
    const int at = 9 + int(BLK.Version.size());
    BLK.DocType = HasField(l, at) ? AirField(l, at, 2) : QString();
    // Kind was set to 1 before this call, and this document type is what turns the walk and the
    // sale into a refund. It has to be known before the later records, since Kind decides which of
    // them are required.
    if (BLK.DocType == QLatin1String("RF"))
        Kind = 2;
    ++m_cursor;
}

void TAirBlank::readAMD()
{
    // The locator is taken from the second line after the AMD record, not from the record itself.
    const int at = m_cursor + 2;
    AMD.RecordLocator = at < Lines.size() ? AirField(Lines.at(at), 7, 6) : QString();
    // The cursor moves past the locator's line. Were it left on AMD, the following search for "A"
    // would stop at that same line. The bound keeps the cursor within the list when the file ends
    // early.
    m_cursor = std::min(at + 1, int(Lines.size()));
}

// Reads one flight segment. The first field may be empty and then takes a single character; the
// blocks after it up to the status are stepped over by fixed widths whether filled or not. After
// the status, fields are counted by separators, as their lengths vary.
void TAirBlank::readH()
{
    const QString &l = line();
    TH_SEG s;
    int p = 7;
    if (HasField(l, 7)) {
        s.Stopover = AirField(l, 10, 1);
        s.FromCode = AirField(l, 11, 3).trimmed();
        p = 15;
    } else {
        p = 8;
    }
    if (HasField(l, p))
        s.FromName = AirField(l, p, 17).trimmed();
    // The step is the seventeen characters of the name plus a separator. With a filled first
    // field, the names and codes fall at 15, 33 and 37, the flight block at 55 and the status at
    // 91; with an empty one, all of them lie seven positions lower.
    p += 18;
    if (HasField(l, p))
        s.ToCode = AirField(l, p, 3).trimmed();
    p += 4;
    if (HasField(l, p))
        s.ToName = AirField(l, p, 17);
    p += 18;
    if (HasField(l, p)) {
        s.Carrier = AirField(l, p, 6);
        s.FlightNo = AirField(l, p + 6, 5);
        s.Class1 = AirField(l, p + 11, 2);
        s.Class2 = AirField(l, p + 13, 2);
        s.DepDate = AirField(l, p + 15, 5);
        s.DepTime = AirField(l, p + 20, 5);
        s.ArrTime = AirField(l, p + 25, 5);
        s.ArrDate = AirField(l, p + 30, 5);
    }
    // The flight block holds 35 characters, from the carrier to the arrival date, and one
    // separator follows it.
    p += 36;
    if (HasField(l, p))
        s.Status = AirField(l, p, 4);
    p += 4;
    // The 205 layout has one field fewer between the status and the baggage, so a wrong count here
    // would shift the baggage, the terminal and the last field together.
    for (int i = 0; i < (is205() ? 6 : 7); ++i)
        p = SkipField(l, p);
    if (HasField(l, p))
        s.Baggage = AirField(l, p, 3);
    p += 4;
    if (HasField(l, p))
        s.Terminal = AirField(l, p, 2);
    p = SkipField(l, SkipField(l, p));
    s.Last = AirField(l, p, 2);
    H << s;
    ++m_cursor;
}

// Serves both K and the KN and KS records. The latter have a name one letter longer, which moves
// each position by one, and the 205 layout narrows the amounts of K from eleven characters to
// nine.
void TAirBlank::readFare(TK_SEG &fare, bool second)
{
    const QString &l = line();
    const bool narrow = is205() && !second;
    const int amount = narrow ? 9 : 11;
    const int curAt = second ? 5 : 4;
    fare.FareCur = AirField(l, curAt, 3);
    fare.FareAmount = AirField(l, curAt + 3, amount);
    // The position follows from the widths. For a wide K the currency is at 4 to 6, the amount at
    // 7 to 17 and the separator at 18, so the next pair starts at 19; the narrow amount brings it
    // to 17, and the longer record name to 20.
    const int equivAt = second ? 20 : (narrow ? 17 : 19);
    int p;
    if (HasField(l, equivAt)) {
        fare.EquivCur = AirField(l, equivAt, 3);
        fare.EquivAmount = AirField(l, equivAt + 3, amount);
        // A filled pair ends three characters of currency, one amount and one separator later: 19
        // + 3 + 11 + 1 = 34. An empty pair takes just its separator.
        p = second ? 35 : (narrow ? 30 : 34);
    } else {
        p = equivAt + 1;
    }
    // Ten fields between the equivalent and the total are passed over by their separators, since
    // their lengths are not fixed.
    for (int i = 0; i < 10; ++i)
        p = SkipField(l, p);
    if (HasField(l, p)) {
        fare.TotalCur = AirField(l, p, 3);
        fare.TotalAmount = AirField(l, p + 3, amount);
        // Currency, amount and separator take 3 + 11 + 1 = 15 characters, or 13 with the narrow
        // amount; the rate stands behind them.
        p += narrow ? 13 : 15;
    }
    if (HasField(l, p))
        fare.Rate = AirField(l, p, amount);
    ++m_cursor;
}

void TAirBlank::readRFD()
{
    const QString &l = line();
    TRFD_SEG &r = RFD;
    r.F1 = AirField(l, 4, 1);
    r.F2 = AirField(l, 6, 7);
    r.F3 = AirField(l, 14, 1);
    int p = 17;
    if (HasField(l, 16)) {
        r.Currency = AirField(l, 16, 3);
        r.F5 = AirField(l, 19, 11);
        // The amount starts at 19 and may be shorter than eleven characters, so the next field is
        // at 19 plus its length plus one separator. If the currency is absent, reading goes on at
        // 17, one character after the empty field.
        p = 20 + int(r.F5.size());
    }
    // each field read where present moves past its text and one separator, else by one
    auto next = [&](QString &field, int width, int presentStep) {
        if (HasField(l, p)) {
            field = AirField(l, p, width);
            p += presentStep > 0 ? presentStep : int(field.size()) + 1;
        } else {
            ++p;
        }
    };
    next(r.F6, 11, 0);
    next(r.FareUsed, 11, 0);
    // This field moves the position by a fixed three, two characters and a separator, even when
    // its text is cut shorter. The others move by the length that was read.
    next(r.F8, 2, 3);
    next(r.F9, 11, 0);
    next(r.Penalty, 11, 0);
    next(r.F11, 11, 0);
    next(r.F12, 11, 0);
    if (HasField(l, p)) {
        r.F13 = AirField(l, p, 2);
        r.F14 = AirField(l, p + 2, 11);
        // The two fields share one slot with no separator between them: two characters, then the
        // amount, then a single separator.
        p += 2 + int(r.F14.size()) + 1;
    } else {
        ++p;
    }
    if (HasField(l, p))
        r.TotalRefund = AirField(l, p, 11);
    ++m_cursor;
}

// Reads the tax items of the cursor's line and leaves the cursor alone, so each caller has to move
// it on after the call.
QList<TTAXFLD> TAirBlank::readTaxItems(int start, bool krf)
{
    const QString &l = line();
    QList<TTAXFLD> items;
    eachItem(l, start, true, [&](int p) {
        TTAXFLD item;
        item.Status = AirField(l, p + 1, 1);
        item.Currency = AirField(l, p + 2, 3);
        item.Amount = AirField(l, p + 5, 9);
        // The code stands right behind the amount as it was read. From start 5 with a full amount,
        // the status is at 6, the currency at 7, the amount at 10, the code at 19 and the nature
        // at 22.
        const int codeAt = p + 5 + int(item.Amount.size());
        item.Code = AirField(l, codeAt, 3);
        item.Nature = AirField(l, codeAt + 3, krf ? 2 : 3);
        items << item;
        // The answer is five past the code's start, 24 in that example, so the walk looks at
        // character 25 next. If a separator stands there, eachItem steps over it.
        return codeAt + 5;
    });
    return items;
}

void TAirBlank::readTAX()
{
    const QString &l = line();
    // These items have fixed widths: three for the currency, nine for the amount and three for the
    // code. Starting at 4 they fill 5 to 19, and the step of 16 also passes the separator at 20.
    eachItem(l, 4, false, [&](int p) {
        TAX.Items << TTAXBOX {AirField(l, p + 1, 3), AirField(l, p + 4, 9), AirField(l, p + 13, 3)};
        return p + 16;
    });
    ++m_cursor;
}

void TAirBlank::readM()
{
    const QString &l = line();
    // An item fills fifteen characters in three parts, from 3 to 17 for the first one. The step
    // stops right behind it, and eachItem passes the separator. Empty items would matter here, as
    // AddCoupons matches these entries to segments by their order.
    eachItem(l, 2, false, [&](int p) {
        M.Items << TFAREBASIS {AirField(l, p + 1, 3), AirField(l, p + 4, 6), AirField(l, p + 10, 6)};
        return p + 15;
    });
    ++m_cursor;
}

void TAirBlank::readO()
{
    const QString &l = line();
    // Two dates stand side by side with no separator between them, and "XX" marks an open one. In
    // "O-15MAR20MAR" the first date is at indexes 2 to 6 and the second at 7 to 11.
    eachItem(l, 2, false, [&](int p) {
        TVALIDITY v;
        // the dates are taken as the characters stand
        if (l.mid(p, 2) == QLatin1String("XX")) {
            p += 3;
        } else {
            v.NotBefore = l.mid(p, 5);
            p += 6;
        }
        // The position already runs one ahead of the second date, hence the minus one. That extra
        // step carries the walk past the separator after the item: in the example above it ends at
        // 13, with the separator at 12.
        if (l.mid(p - 1, 2) == QLatin1String("XX")) {
            p += 2;
        } else {
            v.NotAfter = l.mid(p - 1, 5);
            p += 5;
        }
        O.Items << v;
        return p;
    });
    ++m_cursor;
}

// Reads one charge line and keeps the zero-based passenger with it, because a passenger may have
// several such lines or none and the list can't be indexed by passenger. The cursor is moved by
// the caller's loop.
void TAirBlank::readTFD(int passenger)
{
    const QString &l = line();
    TTFD_SEG r;
    r.Passenger = passenger;
    r.T1 = AirField(l, 4, 10);
    // The leading fields vary in length, so each position is built from the sizes already read
    // plus the separators passed. The fields must therefore be read in this order.
    r.T2 = AirField(l, int(r.T1.size()) + 5, 10);
    r.T3 = AirField(l, int(r.T1.size() + r.T2.size()) + 6, 7);
    const int q = int(r.T1.size() + r.T2.size()) + 14;
    r.T4 = AirField(l, q, 9);
    r.T5 = AirField(l, q + int(r.T4.size()) + 1, 3);
    r.Sign = AirField(l, q + int(r.T4.size()) + 4, 1);
    // The sign's position is also the amount's first one. A "-" there is stepped over; any other
    // character belongs to the amount.
    const int amountAt = int(r.T1.size() + r.T2.size() + r.T4.size()) + 18 + (r.Sign.trimmed() == QLatin1String("-") ? 1 : 0);
    r.Amount = AirField(l, amountAt, 11);
    TFD << r;
}

// The texts of this record are cut at their separators, so each later position is computed from
// the lengths before it. The points p1 to p12 form a chain: a change to one width or read moves
// everything that follows.
void TAirBlank::readMCO()
{
    const QString &l = line();
    TMCO_SEG &m = MCO;
    auto len = [](const QString &s) { return int(s.size()); };
    m.M1 = AirField(l, 4, 3);
    m.M2 = AirField(l, 8, 3);
    m.Carrier = AirField(l, 11, 3);
    m.M4 = AirField(l, 14, 4);
    m.M5 = AirField(l, 19, 24);
    // With an empty M5 this field starts at 20, with ten characters in it at 30. The number added
    // stands for the fixed part before the text and the separator after it.
    m.M6 = AirField(l, len(m.M5) + 20, 5);
    const int p1 = len(m.M5) + len(m.M6) + 21;
    m.M7 = AirField(l, p1, 3);
    m.M8 = AirField(l, p1 + 3, 74);
    const int p2 = p1 + len(m.M8) + 4;
    m.M9 = AirField(l, p2, 3);
    m.Recipient = AirField(l, p2 + 3, 74);
    const int p3 = p2 + len(m.Recipient) + 4;
    m.IssueDate = AirField(l, p3, 5);
    m.M12 = AirField(l, p3 + 6, 1);
    const int p4 = p3 + 8;
    m.Endorsement = AirField(l, p4, 1);
    m.Remarks = AirField(l, p4 + 2, 70);
    m.M15 = AirField(l, p4 + len(m.Remarks) + 3, 3);
    const int p5 = p4 + len(m.Remarks) + 6;
    m.M16 = AirField(l, p5, 25);
    m.Itinerary = AirField(l, p5 + len(m.M16) + 1, 260);
    const int p6 = p5 + len(m.M16) + len(m.Itinerary) + 2;
    m.M18 = AirField(l, p6, 1);
    const int p7 = p6 + 2;
    m.FareCur = AirField(l, p7, 3);
    m.FareAmount = AirField(l, p7 + 3, 11);
    m.M21 = AirField(l, p7 + 15, 1);
    m.EquivCur = AirField(l, p7 + 17, 3);
    const int p8 = p7 + 17 + len(m.EquivCur);
    m.EquivAmount = AirField(l, p8, 11);
    int p9 = p8 + len(m.EquivAmount);
    // Thirty separators are passed at once instead of measuring the fields between them; on a line
    // that ends earlier the position stays just past its end.
    for (int i = 0; i < 30; ++i)
        p9 = SkipField(l, p9);
    m.M29 = AirField(l, p9, 3);
    m.M30 = AirField(l, p9 + len(m.M29) + 1, 11);
    const int p10 = p9 + len(m.M29) + len(m.M30) + 2;
    m.TotalCur = AirField(l, p10, 3);
    m.TotalAmount = AirField(l, p10 + 3, 11);
    const int p11 = p10 + 15;
    m.Rate = AirField(l, p11, 11);
    m.M34 = AirField(l, p11, 11);
    m.M35 = AirField(l, p11, 40);
    m.M36 = AirField(l, p11 + len(m.M35) + 1, 26);
    const int p12 = p11 + len(m.M35) + len(m.M36) + 2;
    m.M37 = AirField(l, p12, 23);
    m.M38 = AirField(l, p12 + len(m.M37) + 1, 3);
    ++m_cursor;
}

// Walks the lines once from the top and fills the record members that LoadToSale then uses. The
// searches only go forward, so their sequence mirrors the file's. A missing required record
// throws, and as nothing has been saved yet, no sale is left behind.
void TAirBlank::ReadRecords()
{
    m_cursor = 0;
    Kind = 1;
    IsMco = false;
    if (!find(QStringLiteral("AIR")))
        fail(QStringLiteral("Файл не является AIR-файлом"));
    if (!find(QStringLiteral("BLK"), 5))
        missing("BLK");
    readBLK();
    if (!find(QStringLiteral("AMD")))
        missing("AMD");
    readAMD();
    if (find(QStringLiteral("A"))) {
        const QString &l = line();
        A.Name = AirField(l, 3, 24);
        const int at = 3 + int(A.Name.size()) + 1;
        if (HasField(l, at)) {
            A.A1 = AirField(l, at, 3);
            A.A2 = AirField(l, at + 3, 3);
        }
        ++m_cursor;
    } else {
        // The document counts as miscellaneous only when no "A" record was found and its type is
        // in the list. A refund may lack "A" as well; any other document without it is refused.
        IsMco = McoTypes.contains(BLK.DocType);
        if (!IsMco && Kind == 1)
            missing("A");
    }
    if (!find(QStringLiteral("B")))
        missing("B");
    if (!find(QStringLiteral("C")))
        missing("C");
    // In the 205 layout the agent's sign is shorter and the fields stand four positions earlier.
    C.AgentSign = AirField(line(), is205() ? 14 : 18, is205() ? 4 : 8);
    C.FareKind = AirField(line(), is205() ? 23 : 27, 1);
    ++m_cursor;
    if (!find(QStringLiteral("D")))
        missing("D");
    {
        const QString &l = line();
        D.Date1 = AirField(l, 3, 6);
        const bool second = HasField(l, 10);
        if (second)
            D.Date2 = AirField(l, 10, 6);
        const int third = second ? 17 : 10;
        if (HasField(l, third))
            D.Date3 = AirField(l, third, 6);
        ++m_cursor;
    }
    // A refund takes its sums from RFD and its coupons from the issued ticket, so the route, the
    // segments and the fare are read for other documents alone.
    if (Kind == 1) {
        if (find(QStringLiteral("G"))) {
            const QString &l = line();
            const bool isi = HasField(l, 7);
            if (isi)
                G.Isi = AirField(l, 7, 4);
            const int at = isi ? 12 : 8;
            if (HasField(l, at))
                G.OrDest = AirField(l, at, 6);
            ++m_cursor;
        } else if (!IsMco) {
            missing("G");
        }
        // Each found segment moves the cursor on, and once none is left the remaining rounds
        // change nothing. The limit bounds the number of segments taken.
        for (int i = 0; i < MaxSegments; ++i)
            if (find(QStringLiteral("H")))
                readH();
        if (find(QStringLiteral("K")))
            readFare(K, false);
        else if (!IsMco)
            missing("K - Fare");
    }
    // For a document that is not a refund the record is stepped over unread, so RFD keeps its
    // initial values.
    if (find(QStringLiteral("RFD"))) {
        if (Kind == 2)
            readRFD();
        else
            ++m_cursor;
    }
    if (find(QStringLiteral("KRF"))) {
        if (Kind == 2) {
            KRF.Mark = AirField(line(), 3, 1);
            KRF.Items = readTaxItems(4, true);
        }
        ++m_cursor;
    }
    // The result of the search is stored as well as tested: LoadToSale later needs to know whether
    // the record was there, not just what it held.
    if ((HasKN = find(QStringLiteral("KN"))))
        readFare(KN, true);
    if ((HasKNT = find(QStringLiteral("KNT")))) {
        KNT.Items = readTaxItems(5, false);
        ++m_cursor;
    }
    if ((HasKS = find(QStringLiteral("KS"))))
        readFare(KS, true);
    if ((HasKST = find(QStringLiteral("KST")))) {
        KST.Items = readTaxItems(5, false);
        ++m_cursor;
    }
    if (find(QStringLiteral("KFT"))) {
        KFT.Items = readTaxItems(5, false);
        ++m_cursor;
    }
    if (find(QStringLiteral("TAX")))
        readTAX();
    // The fare basis, the validity dates and the fare calculation are required for an issued
    // ticket; miscellaneous documents and refunds may come without them.
    const bool needed = !IsMco && Kind == 1;
    if (find(QStringLiteral("M-")))
        readM();
    else if (needed)
        missing("M - Fare Basis Codes");
    if (find(QStringLiteral("O-")))
        readO();
    else if (needed)
        missing("O - Validity Dates");
    if (find(QStringLiteral("Q-")))
        Q = readText(3, 1000);
    else if (needed)
        missing("Q - Fare Calculation");
    if (IsMco) {
        if (!find(QStringLiteral("MCO")))
            missing("MCO");
        readMCO();
    }
    // The passengers are counted ahead of time with a separate index, because the cursor must
    // still stand before the first of them when the loop below begins.
    int passengers = 0;
    for (int i = m_cursor; i < Lines.size(); ++i)
        if (Lines.at(i).startsWith(QLatin1Char('I')))
            ++passengers;
    if (passengers == 0)
        missing("I - Group Name");
    for (int k = 1; k <= passengers; ++k) {
        if (find(QStringLiteral("I"))) {
            const QString &l = line();
            I << TI_SEG {HasField(l, 9) ? AirField(l, 9, 64) : QString()};
            ++m_cursor;
        }
        if (IsMco) {
            if (find(QStringLiteral("TMC"))) {
                const QString &l = line();
                TMC << TTMC_SEG {AirField(l, 4, 1), AirField(l, 5, 3), AirField(l, 9, 10), AirField(l, 20, 13),
                                 AirField(l, 24, 50)};
                ++m_cursor;
            }
        } else if (find(QStringLiteral("T"))) {
            const QString &l = line();
            T << TT_SEG {AirField(l, 3, 1), AirField(l, 4, 3), AirField(l, 8, 10), AirField(l, 19, 3),
                         AirField(l, 23, 50)};
            ++m_cursor;
        }
        // The charge lines are collected up to the next passenger's record, and then the cursor
        // goes back. The endorsement, commission and payment records lie in the same stretch, and
        // the searches below have to start from its beginning.
        const int kept = m_cursor;
        for (; m_cursor < Lines.size() && !line().startsWith(QLatin1Char('I')); ++m_cursor)
            if (line().startsWith(QLatin1String("TFD")))
                readTFD(k - 1);
        m_cursor = kept;
        // From here each search starts behind the record found before it, so the order of these
        // calls follows the order of the records in a passenger's block.
        if (find(QStringLiteral("FE")))
            FE << readText(3, 127);
        if (IsMco) {
            if (find(QStringLiteral("MFM")))
                MFM << readText(4, 127);
            if (find(QStringLiteral("MFP")))
                MFP << readText(4, 500);
        } else {
            if (find(QStringLiteral("FM")))
                FM << readText(3, 127);
            if (find(QStringLiteral("FO")))
                FO << readText(3, 127);
            if (find(QStringLiteral("FP")))
                FP << readText(3, 500);
            if (find(QStringLiteral("FT")))
                FT << readText(3, 127);
        }
    }
}

// --- the sale ------------------------------------------------------------------------------------

void SetCommission(TpdSale *sale, const QString &text)
{
    // An "A" in the text marks a sum instead of a number for Com: "A150" gives PsumCom 150 with
    // Com 0, while "7" gives Com 7.
    if (text.contains(QLatin1Char('A'))) {
        // Both values are set in loading mode, and the mode the caller had is put back afterwards,
        // since this can be called on a sale that is already being loaded.
        const bool was = sale->Loading;
        sale->SetLoading(true);
        sale->SetCom(0);
        sale->SetPsumCom(AirDigitsNumber(text));
        sale->SetLoading(was);
    } else {
        sale->SetCom(AirDigitsNumber(text));
    }
}

void TAirBlank::fillFare(TpdSale *sale, const TK_SEG &fare, bool compareCurrencies)
{
    sale->SetCurFareDeclID(m_lookups.Currency(m_session, fare.FareCur.trimmed(), OnNotFound));
    sale->SetPsumFareDecl(TicketFieldNumber(fare.FareAmount));
    // The currency of payment is that of the equivalent, or that of the total when no equivalent
    // was given.
    const QString payCur = fare.EquivCur.trimmed().isEmpty() ? fare.TotalCur.trimmed() : fare.EquivCur.trimmed();
    sale->SetCurFareID(m_lookups.Currency(m_session, payCur, OnNotFound));
    sale->SetPsumFare(TicketFieldNumber(fare.EquivAmount));
    // Without an equivalent amount the declared fare is used, but with compareCurrencies only if
    // both currencies agree. A fare of 100 EUR with a EUR total gives 100; with a total in another
    // currency it stays 0, since 100 would be a sum in the wrong currency.
    if (sale->PsumFare() == 0 && (!compareCurrencies || sale->CurFareDeclID() == sale->CurFareID()))
        sale->SetPsumFare(sale->PsumFareDecl());
    // The read-only fields keep the sums as the file gave them, next to the working ones that
    // later steps may change.
    sale->SetPsumFareReadonly(sale->PsumFare());
    sale->SetPsumTotal(TicketFieldNumber(fare.TotalAmount));
    sale->SetPsumTotalReadOnly(sale->PsumTotal());
    sale->SetKursFare(TicketFieldNumber(fare.Rate));
}

// Adds and saves one tax row of the sale. The fare currency must be set on the sale before, since
// the row copies it, and the sum is entered in both currencies at rate 1, without conversion.
void TAirBlank::addTaxBox(TpdSale *sale, const QString &code, const QString &currency, double sum, bool &paid)
{
    auto *box = static_cast<TpdTax *>(sale->GetTaxList()->AddNew());
    box->SetLoading(true);
    box->SetScsSaleID(sale->GetID());
    box->SetTypeTaxID(m_lookups.TaxType(m_session, code.trimmed(), OnNotFound));
    // "PD" stands in the currency's place and marks the tax as already paid. It names no currency,
    // so the fare's is used.
    if (currency.trimmed() == QLatin1String("PD")) {
        box->SetPD(1);
        box->SetCurrencyID(sale->CurFareID());
        paid = true;
    } else {
        box->SetCurrencyID(m_lookups.Currency(m_session, currency.trimmed(), OnNotFound));
    }
    box->SetCurFareID(sale->CurFareID());
    box->SetKurs(1);
    box->SetPSum(sum);
    box->SetPSumFare(sum);
    box->SetLoading(false);
    // The flag is cleared after the row's own "PD" was looked at, so an XT row leaves it false in
    // either case and a later "PD" row can set it again.
    if (code.trimmed() == QLatin1String("XT"))
        paid = false;
    SaveLoadedRecord(box);
}

// The counterpart of addTaxBox for the detail rows. With byStatus the status "O" counts as paid
// just like "PD"; the KFT items are read that way, those of KNT and KST by the currency field
// alone.
void TAirBlank::addTaxDetail(TpdSale *sale, const TTAXFLD &item, bool byStatus)
{
    auto *d = static_cast<TpdTaxDetail *>(sale->GetTaxDetailList()->AddNew());
    d->SetLoading(true);
    d->SetScsSaleID(sale->GetID());
    d->SetTypeTaxId(m_lookups.TaxType(m_session, item.Code.trimmed(), OnNotFound));
    if (item.Currency.trimmed() == QLatin1String("PD") || (byStatus && item.Status == QLatin1String("O"))) {
        d->SetPD(1);
        d->SetCurrencyId(sale->CurFareID());
    } else {
        d->SetCurrencyId(m_lookups.Currency(m_session, item.Currency.trimmed(), OnNotFound));
    }
    d->SetCurFareID(sale->CurFareID());
    d->SetKurs(1);
    const double sum = TicketFieldNumber(item.Amount);
    d->SetPsum(sum);
    d->SetPSumFare(sum);
    d->SetLoading(false);
    SaveLoadedRecord(d);
}

bool TAirBlank::LoadToSale(const TTicketNotFoundFunc &onNotFound, TDMSession *session, TObjectID reportId,
                           const QString &text, bool chooser, TObjectID &lastSaleId, TObjectID finCheckLineId,
                           const QString &fileName)
{
    // The function and the session are kept in members because the helpers called from here use
    // them for their lookups.
    OnNotFound = onNotFound;
    m_session = session;
    if (text.isEmpty())
        LoadTicketFile(fileName, MaxFileBytes(session));
    else
        Lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    const QString wholeText = text.isEmpty() ? Lines.join(QStringLiteral("\r\n")) : text;
    ReadRecords();
    Q_UNUSED(chooser);

    // A text handed in directly marks the web exchange; an empty one means that the file was read
    // from disk. The two differ in the report, the status and the treatment of tickets that are
    // already loaded.
    const bool web = !text.isEmpty();
    // What the passengers share is first put on one template sale. Once saved, it becomes the
    // first passenger's sale, and the others are copied from it.
    std::unique_ptr<TpdSaleSP> templ(CreateLoadedObject<TpdSaleSP>(session));
    templ->SetLoading(true);
    FillSaleValidatorAutoLoad(session, templ.get());
    templ->SetNumBrone(AMD.RecordLocator.trimmed());
    templ->SetKodOper(C.AgentSign.trimmed());
    templ->SetDat(AirDateYmd(D.Date3));
    templ->SetOrDest(G.OrDest.trimmed());
    templ->SetISI(G.Isi.trimmed());
    templ->TicketStatus()->SetValueIndex(0);
    if (web) {
        templ->SetReportID(reportId);
        templ->TicketStatus()->SetValueIndex(5);
    }
    templ->SetStatus(FlowStatus::InWork);

    // The fare of K is entered first and then replaced by that of KN, or of KS if there is no KN,
    // when the fare kind is "F" or "B". The order matters, as the last call wins.
    fillFare(templ.get(), K, true);
    const bool byAgentFare = C.FareKind == QLatin1String("F") || C.FareKind == QLatin1String("B");
    if (byAgentFare && HasKN)
        fillFare(templ.get(), KN, false);
    else if (byAgentFare && HasKS)
        fillFare(templ.get(), KS, false);
    QString operationName;
    templ->SetTypeOperationID(m_lookups.OperationType(session, Kind, &operationName));
    // The fare fields are passed in the order of TK_SEG's members, which lets fillFare serve this
    // record too. It has to come after the K fare, which it replaces.
    if (IsMco) {
        TK_SEG fare {MCO.FareCur, MCO.FareAmount, MCO.EquivCur, MCO.EquivAmount, MCO.TotalCur, MCO.TotalAmount, MCO.Rate};
        fillFare(templ.get(), fare, false);
    }
    if (Kind == 2) {
        const TObjectID cur = m_lookups.Currency(session, RFD.Currency.trimmed(), OnNotFound);
        templ->SetCurFareDeclID(cur);
        templ->SetCurFareID(cur);
        templ->SetPsumFareDecl(TicketFieldNumber(RFD.FareUsed));
        templ->SetPsumFare(TicketFieldNumber(RFD.FareUsed));
        templ->SetPsumFareReadonly(templ->PsumFare());
        templ->SetPsumTotal(TicketFieldNumber(RFD.TotalRefund));
        templ->SetPsumTotalReadOnly(templ->PsumTotal());
        templ->SetLoading(false);
        // The template is saved before its tax rows are added, because these carry its id and are
        // saved one by one.
        SaveLoadedRecord(templ.get());
        bool paid = false;
        for (const TTAXFLD &item : KRF.Items)
            if (!item.Currency.trimmed().isEmpty())
                addTaxBox(templ.get(), item.Code, item.Currency, TicketFieldNumber(item.Amount), paid);
        const double penalty = TicketFieldNumber(RFD.Penalty);
        // The penalty becomes a tax row of its own with the opposite sign: a penalty of 25 is
        // entered as -25 and so lowers the tax sum.
        if (penalty != 0)
            addTaxBox(templ.get(), QStringLiteral("DU"), QString(), -penalty, paid);
        BuildTaxDetails(session, templ.get(), false);
    }
    templ->SetLoading(false);
    SaveLoadedRecord(templ.get());
    lastSaleId = templ->GetID();
    // the copies take the template as saved, before the first passenger's rows join its id
    templ->GetTaxList();
    templ->GetTaxDetailList();
    templ->GetPayList();
    templ->GetDetailList();

    bool mcoForm = false;
    QStringList loaded;
    for (int k = 0; k < I.size(); ++k) {
        std::unique_ptr<TpdSaleSP> sale;
        if (k == 0) {
            // The first passenger's sale is the template's record opened as a second object. The
            // template object itself stays unchanged in memory, so the copies for later passengers
            // do not pick up the first one's ticket, coupons or payments.
            sale.reset(static_cast<TpdSaleSP *>(TPDObject::CreateById(&TpdSaleSP::staticMetaObject, session, templ->GetID())));
        } else {
            sale.reset(CreateLoadedObject<TpdSaleSP>(session));
            SaveLoadedRecord(sale.get());
            sale->CopyDocument(templ.get());
            // the currencies and sums as the template holds them, without the setters' recalculation
            sale->SetLoading(true);
            sale->SetCurFareDeclID(templ->CurFareDeclID());
            sale->SetCurFareID(templ->CurFareID());
            sale->SetPsumFareDecl(templ->PsumFareDecl());
            sale->SetPsumFare(templ->PsumFare());
            sale->SetPsumFareReadonly(templ->PsumFareReadonly());
            sale->SetPsumTotal(templ->PsumTotal());
            sale->SetPsumTotalReadOnly(templ->PsumTotalReadOnly());
            sale->SetKursFare(templ->KursFare());
            sale->SetLoading(false);
            // The copied tax rows are pointed at the new sale's id before the lists are saved, so
            // that they belong to this sale and not to the template's.
            for (TPDList *list : std::initializer_list<TPDList *> {sale->GetTaxList(), sale->GetTaxDetailList()})
                for (int i = 0; i < list->Count(); ++i)
                    list->Item(i)->setProperty("ScsSaleID", QVariant::fromValue(sale->GetID()));
            SaveLoadedRecord(sale.get());
            sale->GetTaxList()->SaveAll();
            sale->GetTaxDetailList()->SaveAll();
        }
        bool skipped = false;
        QString key;
        loadPassenger(sale.get(), templ.get(), k, text, reportId, mcoForm, finCheckLineId, fileName, skipped, key);
        // A skipped ticket was already deleted in loadPassenger, so nothing may be stored or
        // logged for it.
        if (skipped)
            continue;
        StoreSourceFileLogged(session, sale.get(), wholeText, 1, LogSource, fileName);
        // The same line is opened for each passenger and given that passenger's sale, so after
        // several passengers it refers to the last one loaded.
        if (!finCheckLineId.isNull()) {
            std::unique_ptr<TPDObject> line(TPDObject::CreateById(&TpdFinCheckLine::staticMetaObject, session, finCheckLineId));
            static_cast<TpdFinCheckLine *>(line.get())->SetSaleID(sale->GetID());
            SaveLoadedRecord(line.get());
        }
        logOnSale(sale.get(), LogSource + QStringLiteral(". Исходный файл ") + fileName);
        ShowTrayHint(TrayTitle, QStringLiteral("Билет №") + sale->KodAvia() + u' ' + key + QStringLiteral(" успешно загружен"),
                     TBalloonIcon::Info);
        lastSaleId = sale->GetID();
    }
    return true;
}

// Turns the prepared sale into one passenger's ticket: number, blank, process, taxes, coupons,
// payment, fare calculation and commission, in that order. Later steps read what earlier ones set,
// so they can't be moved freely. A ticket that is already loaded sets skipped in the web mode;
// other failures are thrown.
void TAirBlank::loadPassenger(TpdSale *sale, TpdSale *templ, int k, const QString &text, TObjectID reportId,
                              bool &mcoForm, TObjectID, const QString &fileName, bool &skipped, QString &ticketKey)
{
    TDMSession *session = m_session;
    const bool web = !text.isEmpty();
    sale->SetLoading(true);
    // These fields differ by passenger, so whatever came over from the template is emptied before
    // the passenger's own values are read.
    sale->SetFioPass(QString());
    sale->SetKodAvia(QString());
    sale->SetSabreNum(QString());
    sale->SetRem(QString());
    // b. the ticket
    if (IsMco) {
        if (k >= TMC.size())
            missingFor("TMC", k);
        const TTMC_SEG &doc = TMC.at(k);
        sale->SetETicket(doc.Kind == QLatin1String("D") || doc.Kind == QLatin1String("X") ? 1 : 0);
        sale->SetKodAvia(doc.Airline.trimmed());
        sale->SetSabreNum(doc.Number.trimmed());
        sale->SetExchIssue(doc.Exchange.trimmed());
    } else {
        if (k >= T.size())
            missingFor("T", k);
        const TT_SEG &t = T.at(k);
        sale->SetETicket(QStringList {"E", "K", "U", "P"}.contains(t.Kind) ? 1 : 0);
        sale->SetKodAvia(t.Airline.trimmed());
        sale->SetSabreNum(t.Number.trimmed());
        if (sale->ETicket() == 1)
            sale->SetNum(TicketFieldNumber(sale->SabreNum()));
        // The suffix serves as the check digit when present; otherwise the digit is calculated,
        // which needs the ticket number to be set already.
        sale->SetSabreCh(t.Suffix.trimmed().isEmpty() ? sale->CalcSabreCheckDigit() : TicketFieldInteger(t.Suffix));
    }
    // A check digit has one figure. A suffix such as "12" is not one, here it is the ending of a
    // second ticket's number, so the digit is calculated instead.
    if (sale->SabreCh() > 9)
        sale->SetSabreCh(sale->CalcSabreCheckDigit());
    // c. texts and validator
    if (!FE.isEmpty()) {
        if (k >= FE.size())
            missingFor("FE", k);
        sale->SetRem(FE.at(k).Text.trimmed());
    }
    if (k >= I.size())
        missingFor("I", k);
    sale->SetFioPass(I.at(k).Name.trimmed());
    sale->SetValidatorID(templ->ValidatorID());
    sale->SetOrgID(templ->OrgID());
    sale->SetValidatorName(templ->ValidatorName());
    sale->SetLoading(false);

    // d. an already loaded ticket
    QString operationName;
    m_lookups.OperationType(session, Kind, &operationName);
    // The sale was saved before this point, so a duplicate has to be deleted again. The web mode
    // goes on with the next passenger; loading from a file stops with a message. Without a number
    // there is nothing to compare.
    if (!sale->SabreNum().isEmpty() && IsTicketLoaded(session, sale)) {
        sale->Delete();
        if (web) {
            skipped = true;
            return;
        }
        fail(QStringLiteral("Билет ") + sale->KodAvia() + u' ' + sale->SabreNum() + u' ' + operationName
             + QStringLiteral(" уже загружен!"));
    }
    // e. the blank type
    {
        // The blank type is found by the number, the airline and whether the ticket is electronic.
        // It decides the form and the number of coupons, so the steps below can't run before it.
        TpdScsTypebsoNum *row = m_lookups.Prefixes(session)->FindRow(sale->SabreNum(), TpdScsTypebsoNumList::ModeTicket,
                                                  sale->ETicket() == 1, sale->KodAvia());
        if (row) {
            sale->SetBsoTypeID(row->BsoTypeId());
            if (row->Alien())
                sale->SetAlien(1);
        } else if (!sale->SabreNum().isEmpty()) {
            sale->Delete();
            fail(QStringLiteral("Не найден тип БСО для АК ") + sale->KodAvia() + QStringLiteral(" № ") + sale->SabreNum());
        }
        if (SaleBlankFormId(sale) == TObjectID::fromInt(3))
            mcoForm = true;
    }
    // f. the business process
    {
        TObjectID process;
        if (!sale->SabreNum().isEmpty()) {
            process = LoadedServiceProcess(session, SaleBlankFormId(sale), sale->TypeOperationID(), sale->ETicket() == 1, true, false, false);
            if (process.isNull()) {
                sale->Delete();
                fail(QStringLiteral("Бизнес процесс не найден АК ") + sale->KodAvia() + QStringLiteral("\r\n")
                     + QStringLiteral("Тип: пассажирский. GDS Amadeus"));
            }
        } else {
            // Without a number no blank was chosen, so the process is looked up for form 1, with
            // the last argument telling this case apart.
            process = LoadedServiceProcess(session, TObjectID::fromInt(1), sale->TypeOperationID(), sale->ETicket() == 1, true, false, true);
            if (process.isNull()) {
                sale->Delete();
                fail(QStringLiteral("Бизнес процесс не найден АК ") + sale->KodAvia() + QStringLiteral("\r\n")
                     + QStringLiteral("Тип: пассажирский для ненайденного бланка") + QStringLiteral(" GDS Amadeus"));
            }
        }
        sale->SetFlowProcessInID(process);
    }
    // The sale is saved with its process before the tax rows are added to it.
    SaveLoadedRecord(sale);
    // g.-k. taxes
    bool paid = false;
    for (const TTAXBOX &item : TAX.Items)
        if (!item.Currency.trimmed().isEmpty())
            addTaxBox(sale, item.Code, item.Currency, TicketFieldNumber(item.Amount), paid);
    for (const TTAXFLD &item : KFT.Items)
        if (!item.Currency.trimmed().isEmpty())
            addTaxDetail(sale, item, true);
    if (C.FareKind == QLatin1String("F") || C.FareKind == QLatin1String("B"))
        for (const TTAXFLD &item : (HasKNT ? KNT.Items : KST.Items))
            if (!item.Currency.trimmed().isEmpty())
                addTaxDetail(sale, item, false);
    // With detail rows but no tax boxes in the file, the boxes are built from the details, after
    // the sale was saved.
    if (TAX.Items.isEmpty() && !KFT.Items.isEmpty()) {
        SaveLoadedRecord(sale);
        BuildTaxBoxes(session, sale, false);
    }
    if (paid) {
        TpdTaxList *boxes = sale->GetTaxList();
        TpdTaxDetailList *details = sale->GetTaxDetailList();
        TpdTax *xt = nullptr;
        for (int i = 0; i < boxes->Count(); ++i) {
            TpdTax *box = boxes->GetItem(i);
            TpdTypeTax *type = box->TypeTax();
            if (!type || type->ShortName() != QLatin1String("XT"))
                continue;
            xt = box;
            if (box->PSum() == 0) {
                double rest = 0;
                // The first two details are taken to have boxes of their own, and the rest to be
                // gathered under XT. With details of 10, 5, 3 and 4, an XT box without a sum gets
                // 7.
                for (int j = 2; j < details->Count(); ++j)
                    rest += details->GetItem(j)->Psum();
                box->SetPSum(rest);
                SaveLoadedRecord(box);
            }
        }
        for (int j = 0; j < details->Count(); ++j) {
            TpdTaxDetail *d = details->GetItem(j);
            const int before = d->PD();
            TpdTypeTax *dType = d->TypeTax();
            for (int i = 0; i < boxes->Count(); ++i) {
                TpdTax *box = boxes->GetItem(i);
                TpdTypeTax *type = box->TypeTax();
                if (type && dType && type->ShortName() != QLatin1String("XT") && type->ShortName() == dType->ShortName())
                    d->SetPD(box->PD());
            }
            // From the third detail on, the mark of the XT box overrides one taken from a box of
            // the same name, as those details are counted in XT.
            if (j >= 2 && xt)
                d->SetPD(xt->PD());
            // The row is saved only when its mark has changed, which spares a write for the
            // others.
            if (d->PD() != before)
                SaveLoadedRecord(d);
        }
    }
    // l. the exchange
    const bool exchange = !IsMco && k < FO.size();
    if (exchange) {
        const QString fo = FO.at(k).Text.trimmed();
        const qsizetype first = fo.indexOf(QLatin1Char('/'));
        if (first < 0) {
            sale->SetOriginalIssue(QString());
            sale->SetExchIssue(fo);
        } else {
            const qsizetype second = fo.indexOf(QLatin1Char('/'), first + 1);
            // With two slashes the text is split at the second: "X/Y/Z" gives the original issue
            // "X/Y" and the exchanged ticket "Z". A text without a slash goes whole into the
            // latter.
            sale->SetOriginalIssue(fo.left(first + 1) + (second < 0 ? QString() : fo.mid(first + 1, second - first - 1)));
            sale->SetExchIssue(second < 0 ? QString() : fo.mid(second + 1));
        }
    }
    // m. the web exchange's report
    if (web) {
        sale->SetReportID(reportId);
        sale->TicketStatus()->SetValueIndex(5);
    }
    // n.-o. coupons
    if (Kind == 2)
        copyRefundCoupons(sale);
    else if (IsMco)
        AddMcoCoupons(sale);
    else
        AddCoupons(sale, mcoForm, false);
    sale->SetOrDest(G.OrDest.trimmed());
    bool conjunction = false;
    // A route with more segments than the blank has coupons continues on a second ticket. With
    // four coupons and six segments, the added sale takes segments five and six. The MCO form is
    // left out, since AddCoupons puts all its segments on one sale.
    if (Kind != 2 && !IsMco && SaleBlankCoupons(sale) < H.size() && !mcoForm) {
        AddConjunctionSale(sale, k);
        sale->SetIsConj(1);
        conjunction = true;
    }
    // The tax sums are brought up to date before the payment part, where the fare of an exchange
    // is calculated from them.
    sale->RecalcTaxSums();
    // q. other charges
    for (const TTFD_SEG &charge : TFD)
        if (charge.Passenger == k) {
            const double sum = AirDigitsNumber(charge.Amount);
            // The sum was read without its sign, which is applied here: 12.50 with "-" becomes
            // -12.5. If a passenger has several charge lines, the last one stays.
            sale->SetPSumOtherCharges(charge.Sign.trimmed() == QLatin1String("-") ? -sum : sum);
        }
    // r. the payment
    const QList<TTEXT_SEG> &payments = IsMco ? MFP : FP;
    if (k >= payments.size())
        missingFor(IsMco ? "MFP" : "FP", k);
    const QString fpText = payments.at(k).Text.trimmed();
    {
        bool chosen = false;
        auto *pay = static_cast<TpdPay *>(sale->GetPayList()->AddNew());
        pay->SetLoading(true);
        pay->SetScsSaleID(sale->GetID());
        pay->SetScsTypePayID(FindScsTypePayId(session, AirLetters(fpText), chosen, Silent));
        pay->SetReason(fpText);
        pay->SetCurrencyID(sale->CurFareID());
        pay->SetKurs(1);
        // The payment covers the total and the other charges together, so a total of 500 with
        // charges of -20 gives 480. The charges must be set before this row.
        pay->SetPsum(sale->PsumTotal() + sale->PSumOtherCharges());
        pay->SetPSumFare(pay->Psum());
        pay->SetLoading(false);
        TpdTypePay *type = pay->ScsTypePay();
        sale->SetTypeOplTxt(type ? type->ShortName() : QString());
        SaveLoadedRecord(pay);
    }
    // s. the exchange's payment
    if (exchange) {
        TpdPayList *pays = sale->GetPayList();
        TpdTypePay *firstType = pays->Count() > 0 ? pays->GetItem(0)->ScsTypePay() : nullptr;
        // An exchange needs a payment row of the type "EX". It is added without a sum, unless the
        // first payment already has that type.
        if (!firstType || firstType->ShortName() != QLatin1String("EX")) {
            std::unique_ptr<TpdTypePay> ex(TpdTypePay::CreateByShortName(session, QStringLiteral("EX")));
            auto *pay = static_cast<TpdPay *>(pays->AddNew());
            pay->SetLoading(true);
            pay->SetScsSaleID(sale->GetID());
            pay->SetScsTypePayID(ex->GetID());
            pay->SetCurrencyID(sale->CurFareID());
            pay->SetLoading(false);
            SaveLoadedRecord(pay);
            sale->RefreshTypeOplTxt();
        }
        sale->SetLoading(true);
        // The fare of an exchange is what the total leaves after tax: a total of 120 with 30 of
        // tax gives 90.
        sale->SetPsumFare(sale->PsumTotal() - sale->PsumTax());
        sale->SetLoading(false);
    }
    // t. tour code
    if (!FT.isEmpty()) {
        if (k >= FT.size())
            missingFor("FT", k);
        sale->SetTourCode(FT.at(k).Text.trimmed());
    }
    // The sale is saved before the card data is parsed. An error there is just logged, so an
    // unreadable card text does not stop the ticket from loading.
    SaveLoadedRecord(sale);
    // u. cards
    try {
        ParseCardPayments(session, sale);
    } catch (const std::exception &) {
        logOnSale(sale, LogSource + QStringLiteral(" - Ошибка разбора Credit Card. Исходный файл ") + fileName);
    }
    // v. fare calculation
    sale->ReloadDetailList();
    sale->SetLoading(true);
    // The calculation text must be on the sale before the parser is called, as the parser receives
    // nothing but the sale, the log source and the file name.
    sale->SetProreitInfo(Q.Text.trimmed());
    sale->SetLoading(false);
    ParseFareCalcLogged(sale, LogSource, fileName);
    // w. commission
    sale->SetOrDest(G.OrDest.trimmed());
    const QList<TTEXT_SEG> &commissions = IsMco ? MFM : FM;
    if (k >= commissions.size())
        missingFor(IsMco ? "MFM" : "FM", k);
    SetCommission(sale, commissions.at(k).Text.trimmed());
    SaveLoadedRecord(sale);
    // x. the MCO fold
    if (mcoForm && !IsMco)
        FoldIntoMco(session, sale);
    // The caller shows this text in the tray hint; for a ticket with a continuation it names both
    // numbers.
    ticketKey = conjunction ? sale->ConjTicket() : sale->SabreNum();
}

// A refund file gives no segments here, so the coupons are copied from the sale of the issued
// ticket, found by number and airline.
void TAirBlank::copyRefundCoupons(TpdSale *sale)
{
    std::unique_ptr<TpdSale> issued(TpdSale::CreateSpBySabreNum(m_session, sale->SabreNum(), sale->KodAvia(), sale->GetID()));
    // If that sale is not found, the user is told and the refund goes on without coupons; the load
    // itself does not fail.
    if (!issued->HasID()) {
        ShowInfo(QStringLiteral("Продажа билета не найдена в базе. Оформите возврат вручную"));
        return;
    }
    TpdSaleDetailList *from = issued->GetDetailList();
    TpdSaleDetailList *to = sale->GetDetailList();
    for (int i = 0; i < from->Count(); ++i) {
        TpdSaleDetail *src = from->GetItem(i);
        const int type = TpdSaleDetail::RefundTypeOf(src->TypeCoup());
        // A coupon whose type has no refund counterpart ends the load with an error instead of
        // being left out.
        if (type < 0)
            fail(QStringLiteral("Нет соответствующего типа купонов в возвратных билетах."));
        auto *c = static_cast<TpdSaleDetail *>(to->AddNew());
        c->SetLoading(true);
        c->SetScsSaleID(sale->GetID());
        c->SetTypeCoup(type);
        c->SetNumFlight2(src->NumFlight());
        c->SetAirportID(src->AirportID());
        c->SetAirportToID(src->AirportToID());
        c->SetNumCoup(src->NumCoup());
        c->SetFareBasisAll(src->FareBasisCode(), src->DiscountID(), src->FareBasistID());
        c->SetStopoverCode(src->StopoverCode());
        c->SetClass1(src->Class1());
        c->SetDateOrig(src->DateOrig());
        c->SetCarrier(src->Carrier());
        c->SetPTime(src->PTime());
        c->SetStatus(src->Status());
        c->SetNotValidBefore(src->NotValidBefore());
        c->SetNotValidAfter(src->NotValidAfter());
        c->SetAllow(src->Allow());
        c->SetLoading(false);
        SaveLoadedRecord(c);
    }
}

// Adds one row for each coupon of the blank and fills it from the segment of the same number. For
// a continuation ticket the walk starts behind the first blank's coupons, so the sale must have
// its blank type by now.
void TAirBlank::AddCoupons(TpdSale *sale, bool mcoForm, bool conjunction)
{
    const int blankCount = SaleBlankCoupons(sale);
    // On the MCO form all segments go onto the one sale, even if the blank has fewer coupons.
    // Otherwise the blank sets the number, and what is left goes to the continuation.
    const int count = mcoForm ? std::max(blankCount, int(H.size())) : blankCount;
    const int first = conjunction ? count + 1 : 1;
    int fareIndex = first, validIndex = first;
    if (conjunction) {
        if (M.Items.size() != H.size())
            fareIndex = count + int(M.Items.size() - H.size()) + 1;
        if (O.Items.size() != H.size())
            validIndex = count + int(O.Items.size() - H.size()) + 1;
    }
    TpdSaleDetailList *coupons = sale->GetDetailList();
    for (int r = first; r < first + count; ++r) {
        auto *c = static_cast<TpdSaleDetail *>(coupons->AddNew());
        c->SetLoading(true);
        bool advance = true;
        // Coupons beyond the last segment are still written, as empty ones of type 0, so the sale
        // has a row for each coupon of its blank.
        if (r > H.size()) {
            c->SetTypeCoup(0);
        } else if (H.at(r - 1).Carrier.trimmed() == QLatin1String("VOID")) {
            c->SetTypeCoup(0);
            // A VOID segment uses up a coupon but no fare basis or validity entry, so the two
            // indexes wait for the next segment.
            advance = false;
        } else {
            const TH_SEG &s = H.at(r - 1);
            c->SetTypeCoup(1);
            c->SetStopoverCode(s.Stopover);
            c->SetAirportID(m_lookups.Airport(m_session, s.FromCode, OnNotFound));
            c->SetAirportToID(m_lookups.Airport(m_session, s.ToCode, OnNotFound));
            c->SetNumPlatfFrom(s.Terminal.trimmed());
            QString carrier;
            try {
                FindCarrierCode(m_session, s.Carrier.trimmed(), c, carrier);
            } catch (const std::exception &) {
                carrier.clear();
            }
            c->SetCarrier(carrier);
            c->SetNumFlight2(TicketFieldInteger(s.FlightNo));
            QString cls;
            FindClassCode(m_session, s.Class2.trimmed(), OnNotFound, cls);
            c->SetClass1(cls);
            c->SetCouponInfo(QStringLiteral("1A/") + sale->NumBrone());
            // The departure date has no year in its five characters, so the sale's date is handed
            // over for reference.
            c->SetDateOrig(StrToTicketDate(s.DepDate.trimmed(), sale->Dat()));
            // The index can fall outside the list after the shift above or on short lists; the
            // coupon then simply stays without a fare basis.
            if (fareIndex >= 1 && fareIndex <= M.Items.size()) {
                const TFAREBASIS &fb = M.Items.at(fareIndex - 1);
                c->SetFareBasisCode(QString(fb.B1.trimmed() + fb.B2 + fb.B3.trimmed()).trimmed());
            }
            c->SetTimeOrig(AirTime(s.DepTime, c->DateOrig()));
            c->SetPTime(c->TimeOrig());
            c->SetStatus(s.Status.left(2));
            c->SetAllow(s.Baggage);
            if (validIndex >= 1 && validIndex <= O.Items.size()) {
                const TVALIDITY &v = O.Items.at(validIndex - 1);
                c->SetNotValidBefore(StrToTicketDate(v.NotBefore, sale->Dat()));
                c->SetNotValidAfter(StrToTicketDate(v.NotAfter, sale->Dat()));
                // Both dates come without a year and can end up in the wrong order across a new
                // year. A validity from 20 December to 10 January of the same year is corrected by
                // moving the end one year on.
                if (!c->NotValidAfter().isNull() && c->NotValidBefore() > c->NotValidAfter())
                    c->SetNotValidAfter(TDateTime::fromDate(c->NotValidAfter().toDate().addYears(1)));
            }
        }
        // Coupon numbers start again at 1 on the continuation: with four coupons on a blank,
        // segment 5 becomes coupon 1.
        c->SetNumCoup(conjunction ? r - count : r);
        c->SetScsSaleID(sale->GetID());
        c->SetLoading(false);
        SaveLoadedRecord(c);
        if (advance) {
            ++fareIndex;
            ++validIndex;
        }
    }
}

void TAirBlank::AddMcoCoupons(TpdSale *sale)
{
    TpdSaleDetailList *coupons = sale->GetDetailList();
    for (int r = 1; r <= SaleBlankCoupons(sale); ++r) {
        auto *c = static_cast<TpdSaleDetail *>(coupons->AddNew());
        c->SetLoading(true);
        c->SetNumCoup(r);
        // The first coupon carries all the document's data, from the carrier to the remarks. The
        // blank's other coupons are written as empty ones of type 0.
        if (r == 1) {
            c->SetTypeCoup(3);
            QString carrier;
            try {
                FindCarrierCode(m_session, MCO.Carrier.trimmed(), c, carrier);
            } catch (const std::exception &) {
                carrier.clear();
            }
            c->SetCarrier(carrier);
            c->SetDateOrig(StrToTicketDate(MCO.IssueDate.trimmed(), sale->Dat()));
            c->SetRecipient(MCO.Recipient.trimmed());
            c->SetEndorsement(MCO.Endorsement.trimmed());
            c->SetCouponInfo(MCO.Remarks.trimmed());
        } else {
            c->SetTypeCoup(0);
        }
        c->SetScsSaleID(sale->GetID());
        c->SetLoading(false);
        SaveLoadedRecord(c);
    }
}

// Creates the second sale for the segments that do not fit on the main one and links the two. The
// passenger must have an entry in T, which loadPassenger has checked before; the main sale's
// blank, currency and validator have to be set as well, because they are copied.
void TAirBlank::AddConjunctionSale(TpdSale *main, int passenger)
{
    std::unique_ptr<TpdSaleSP> conj(CreateLoadedObject<TpdSaleSP>(m_session));
    conj->SetLoading(true);
    conj->SetMainParentID(main->GetID());
    conj->SetIsConj(0);
    conj->SetETicket(main->ETicket());
    conj->TicketStatus()->SetValueIndex(main->TicketStatus()->ValueIndex());
    conj->SetTypeOperationID(m_lookups.OperationType(m_session, TpdScsTypeOperation::CodeSubSale));
    conj->SetDat(main->Dat());
    const TObjectID process = LoadedServiceProcess(m_session, SaleBlankFormId(main), conj->TypeOperationID(), main->ETicket() == 1, true, false, false);
    if (process.isNull())
        fail(QStringLiteral("Бизнес-процесс не найден для дополнения. GDS Amadeus"));
    conj->SetFlowProcessInID(process);
    const TT_SEG &t = T.at(passenger);
    const QString number = t.Number.trimmed(), suffix = t.Suffix.trimmed();
    // The second number is the first with its ending replaced by the suffix: "1234567890" with
    // "91" gives "1234567891". The lower bound of zero covers a suffix longer than the number.
    conj->SetSabreNum(number.left(std::max<qsizetype>(0, number.size() - suffix.size())) + suffix);
    conj->SetKodAvia(main->KodAvia());
    conj->SetFioPass(main->FioPass());
    conj->SetBsoTypeID(main->BsoTypeID());
    conj->SetCurFareID(main->CurFareID());
    conj->SetProreitInfo(main->ProreitInfo());
    conj->SetRem(main->Rem());
    conj->SetNumBrone(main->NumBrone());
    conj->SetKodOper(main->KodOper());
    conj->SetOrDest(main->OrDest());
    conj->SetValidatorID(main->ValidatorID());
    conj->SetOrgID(main->OrgID());
    conj->SetValidatorName(main->ValidatorName());
    conj->SetConjTicket(number + u'/' + suffix);
    conj->SetStatus(FlowStatus::InWork);
    conj->SetLoading(false);
    main->SetConjTicket(conj->ConjTicket());
    // The new sale is saved before its coupons are added, as they carry its id, and the main one
    // is saved with the common number pair.
    SaveLoadedRecord(conj.get());
    SaveLoadedRecord(main);
    // Passing true makes AddCoupons begin behind the first blank's segments.
    AddCoupons(conj.get(), false, true);
}

TFeedReader AirFeedReader(TDMSession *session, const TTicketNotFoundFunc &onNotFound)
{
    // The reader holds a copy of the callback but only the pointer to the session, so the session
    // must live as long as the reader is used.
    return [session, onNotFound](const QString &path, TFeedReadResult &) {
        // Each file gets a new object, because ReadRecords appends to the segment, ticket and
        // payment lists without emptying them.
        TAirBlank blank;
        TObjectID last;
        // The empty text makes LoadToSale read the path from disk, which also means that a ticket
        // already loaded raises an error instead of being skipped.
        return blank.LoadToSale(onNotFound, session, TObjectID(), QString(), false, last, TObjectID(), path);
    };
}
