// The field classes and the records of the settlement file.
#include "bsp_format.h"

#include "bsp_log.h"

#include <core/model/fw.h>

#include <QDate>

#include <cmath>

namespace {

// Longer input comes back whole, never cut: "42" at width 5 gives "00042", but "123456" stays six
// characters. Callers therefore test the fit before writing.
QString zeroPadded(const QString &digits, int width)
{
    return digits.size() >= width ? digits : QString(width - digits.size(), u'0') + digits;
}

// The sign is dropped and halves round away from zero, so both 2.5 and -2.5 give "3". A caller
// that cares about the sign must test it separately.
QString wholeDigits(double v)
{
    return QString::number(qint64(std::llround(std::fabs(v))));
}

const char *const BspMonthTexts[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

} // namespace

// A month outside 1 to 12 gives an empty string instead of reading past the table.
QString BspMonthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromLatin1(BspMonthTexts[month - 1]) : QString();
}

// ---- field classes

QString TStringBsp::Render() const
{
    if (m_width == 0)
        return m_value;
    return m_value.left(m_width).leftJustified(m_width, u' ');
}

// Negative values are refused here because the digits no longer show the sign. The width is tested
// after rounding: at width 3, 999.4 fits and 999.5 becomes "1000" and does not.
bool TFloatBsp::Fits() const
{
    return m_value >= 0 && wholeDigits(m_value).size() <= m_width;
}

QString TFloatBsp::Render() const
{
    return zeroPadded(wholeDigits(m_value), m_width);
}

// Blank text also sets ok to false, so a caller that accepts blanks has to test for them itself.
double TFloatBsp::Read(QStringView text, bool *ok)
{
    bool good = false;
    const double v = text.trimmed().toDouble(&good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

// The value is rounded to the currency's digits first and scaled afterwards; the second rounding
// only absorbs floating-point error. With two digits, 12.5 gives "1250".
QString TCurrencyBsp::digitsText() const
{
    const double rounded = fwRoundTo(m_digits, m_value);
    return QString::number(qint64(std::llround(std::fabs(rounded) * std::pow(10.0, m_digits))));
}

// A negative amount needs no extra column, since its sign is carried by the last digit.
bool TCurrencyBsp::Fits() const
{
    return digitsText().size() <= m_width;
}

QString TCurrencyBsp::Render() const
{
    QString text = zeroPadded(digitsText(), m_width);
    const int last = text.back().digitValue();
    // The sign is taken from the rounded value, so -0.004 at two digits is written as a positive
    // zero. At width 11, 12.5 becomes "0000000125{" and -12.34 becomes "0000000123M".
    const bool negative = fwRoundTo(m_digits, m_value) < 0;
    text.back() = negative ? (last == 0 ? u'}' : QChar(u'J' + last - 1)) : (last == 0 ? u'{' : QChar(u'A' + last - 1));
    return text;
}

qint64 TCurrencyBsp::Read(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // The last character holds both the final digit and the sign: "123M" reads as -1234. "{"
    // matches no branch and keeps the initial digit 0 and plus sign, while a plain digit counts as
    // positive.
    const QChar c = t.back();
    int last = 0;
    int sign = 1;
    if (c >= u'A' && c <= u'I')
        last = c.unicode() - u'A' + 1;
    else if (c >= u'J' && c <= u'R') {
        last = c.unicode() - u'J' + 1;
        sign = -1;
    } else if (c == u'}')
        sign = -1;
    else if (c.isDigit())
        last = c.digitValue();
    qint64 value = 0;
    for (QChar d : t.chopped(1)) {
        // The limit is tested before multiplying, so this step cannot overflow. One character that
        // is not a digit makes the whole amount 0.
        if (!d.isDigit() || value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return 0;
        value = value * 10 + d.digitValue();
    }
    return sign * (value * 10 + last);
}

// The width applies to the scaled value: 9.5 becomes 950 and fits five digits, 1000 becomes 100000
// and is refused.
bool TProcBsp::Fits() const
{
    return m_value >= 0 && wholeDigits(m_value * 100).size() <= m_width;
}

QString TProcBsp::Render() const
{
    return zeroPadded(wholeDigits(m_value * 100), m_width);
}

// The result stays in hundredths of a percent: "00950" reads as 950. It must be divided by 100
// before it can go back through SetPercent.
int TProcBsp::Read(QStringView text)
{
    return int(TFloatBsp::Read(text));
}

QString TCurBsp::Render() const
{
    return TStringBsp(m_code.trimmed() + QString::number(m_digits), 4).Render();
}

// ---- records

TBSPLine::TBSPLine(const char *recordId)
    : m_line(BspLineWidth, u' ')
{
    // "BKS24" is split into "BKS" in columns 1-3 and "24" in columns 12-13. The columns between
    // them stay blank until the sequence number is set.
    const QString id = QString::fromLatin1(recordId);
    m_line.replace(0, 3, id.left(3));
    m_line.replace(11, 2, id.mid(3, 2));
}

// A line of 11 characters or fewer yields just its first three, so it cannot equal a
// five-character identifier.
QString TBSPLine::RecordIdOf(QStringView line)
{
    QString id = line.left(3).toString();
    if (line.size() > 11)
        id += line.mid(11, 2);
    return id;
}

// The result has exactly the field's width, even where the line ends inside or before the field.
QString TBSPLine::Text(TBspField f) const
{
    const int from = f.col - 1;
    if (from >= m_line.size())
        return QString(f.width, u' ');
    const QString part = m_line.mid(from, f.width);
    return part.size() < f.width ? part.leftJustified(f.width, u' ') : part;
}

QString TBSPLine::fieldName(TBspField f) const
{
    return RecordId() + u'.' + QString::fromLatin1(f.name);
}

TDateTime TBSPLine::Date(TBspField f, TLogStream *log) const
{
    const QString t = Trimmed(f);
    bool y = false, m = false, d = false;
    const int year = t.mid(0, 2).toInt(&y), month = t.mid(2, 2).toInt(&m), day = t.mid(4, 2).toInt(&d);
    const QDate date(2000 + year, month, day);
    // The length test is needed because "24031" would otherwise pass as 1 March 2024.
    if (t.size() != 6 || !y || !m || !d || !date.isValid())
        BspLogFatal(log, QStringLiteral("Неверный формат даты в ") + fieldName(f));
    return TDateTime::fromDate(date);
}

TDateTime TBSPLine::DayMonth(TBspField f, TDateTime reference, TLogStream *log) const
{
    const QString t = Trimmed(f);
    if (t.isEmpty())
        return TDateTime();
    bool ok = false;
    const int day = t.left(2).toInt(&ok);
    // Zero stays when no month name matches and makes the date below invalid, so a bad month is
    // reported with the other format errors. "15MAR" with a reference in 2024 gives 15 March 2024.
    int month = 0;
    for (int m = 1; m <= 12; ++m)
        if (t.mid(2, 3).compare(BspMonthName(m), Qt::CaseInsensitive) == 0)
            month = m;
    const QDate date(reference.toDate().year(), month, day);
    if (!ok || t.size() != 5 || !date.isValid())
        BspLogFatal(log, QStringLiteral("Неверный формат для поля дата ddmmm."));
    return TDateTime::fromDate(date);
}

double TBSPLine::CheckedNumber(TBspField f, TLogStream *log) const
{
    bool ok = false;
    const double v = Number(f, &ok);
    if (!ok && !Trimmed(f).isEmpty())
        BspLogFatal(log, QStringLiteral("Неверный формат double в ") + fieldName(f));
    return v;
}

// The number of columns replaced is the length of the text, not the field's width, so text longer
// than the field would overwrite its neighbours.
void TBSPLine::put(TBspField f, const QString &rendered)
{
    m_line.replace(f.col - 1, rendered.size(), rendered);
}

void TBSPLine::refuse(TBspField f)
{
    m_refused << fieldName(f);
}

void TBSPLine::SetText(TBspField f, const QString &v)
{
    put(f, TStringBsp(v, f.width).Render());
}

// A refused value leaves its columns untouched, which in a new record means blank; only the list
// of refusals tells of it.
template<class Field>
void TBSPLine::putFitting(TBspField f, const Field &field)
{
    if (field.Fits())
        put(f, field.Render());
    else
        refuse(f);
}

void TBSPLine::SetNumber(TBspField f, double v)
{
    putFitting(f, TFloatBsp(v, f.width));
}

void TBSPLine::SetAmount(TBspField f, double v, int digits)
{
    putFitting(f, TCurrencyBsp(v, f.width, digits));
}

void TBSPLine::SetPercent(TBspField f, double v)
{
    putFitting(f, TProcBsp(v, f.width));
}

void TBSPLine::SetCurrency(TBspField f, const QString &code, int digits)
{
    put(f, TCurBsp(code, digits).Render());
}

// The format yields six characters, the width of the date fields, so no padding is asked for.
void TBSPLine::SetDate(TBspField f, TDateTime v)
{
    put(f, TStringBsp(v.toDate().toString(QStringLiteral("yyMMdd")), 0).Render());
}

void TBSPLine::SetDayMonth(TBspField f, TDateTime v)
{
    const QDate d = v.toDate();
    if (v.isNull() || !d.isValid())
        put(f, QString(5, u' '));
    else
        put(f, QString::number(d.day()).rightJustified(2, u'0') + BspMonthName(d.month()));
}

void TBSPLine::SetTime(TBspField f, TDateTime v)
{
    put(f, TStringBsp(v.toDateTime().toString(QStringLiteral("HHmm")), 0).Render());
}

void TBSPLine::SetSequence(int number)
{
    if (m_line.size() < 11)
        m_line = m_line.leftJustified(11, u' ');
    // 42 becomes "00000042"; above 99999999 only the last eight digits are kept, so the columns
    // after the number do not shift.
    m_line.replace(3, 8, zeroPadded(QString::number(number), 8).right(8));
}

void TBSPLineTransaction::SetTransaction(TDateTime dateOfIssue, qint64 transaction, const QString &kodAvia,
                                         const QString &ticket, int checkDigit)
{
    SetDate(DAIS, dateOfIssue);
    SetNumber(TRNN, double(transaction));
    // The code takes three of the field's 15 columns, which leaves 12 for the ticket; anything
    // longer is cut without a refusal. The two numbers around it are refused when too wide.
    SetText(TDNR, kodAvia.left(3).leftJustified(3, u' ') + ticket);
    SetNumber(CDGT, checkDigit);
}
