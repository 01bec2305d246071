// Display formats of the grids: number patterns (",0.######"), date patterns ("dd.mm.yyyy")
// and the text a cell of a given kind shows for a value.
#pragma once

#include <forms/grid/grid_types.h>

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <memory>

namespace GridFormat {

// Formats a number by a pattern of digit placeholders: "0" a digit that is always shown,
// "#" a digit shown when significant, "." the decimal separator, "," anywhere asks for
// thousands separators, "E+00" scientific notation, quoted or other characters literal;
// up to three sections "positive;negative;zero". An empty pattern gives the shortest form.
QString formatFloat(double value, const QString &pattern, const QLocale &locale = QLocale());

// Formats a date and time by a pattern of d, dd, ddd, dddd, m, mm, mmm, mmmm (minutes right
// after an hour), yy, yyyy, h, hh, n, nn, s, ss, z, zzz, am/pm; "/" and ":" separators and
// quoted literals.
QString formatDateTime(const QDateTime &value, const QString &pattern,
                       const QLocale &locale = QLocale());

// The day 0 of the stored date numbers (days since 30.12.1899 with the time as fraction).
QDate zeroDate();

// The text of a date value (a QDate that is not empty) in "dd.mm.yyyy" or "dd.mm.yyyy hh:nn",
// made without a QDateTime; false for any other value or pattern (format it the usual way).
bool quickDateText(const QVariant &value, const QString &pattern, QString *text);

// Reads a date/time from a value: QDate, QDateTime, QTime, a day number or a text
// ("dd.MM.yyyy", "dd.MM.yyyy hh:mm[:ss]" or ISO). Empty dates (null, invalid, a day number
// of 0 or less, the day 0) give an invalid QDateTime.
QDateTime toDateTime(const QVariant &value);
// The same date and time as plain calendar values (UTC, no zone lookup): fast, and no local
// daylight-saving gap can make a stored time invalid. The grid's own stores and exports use it.
QDateTime toPlainDateTime(const QVariant &value);

// True when the value counts as no date at all.
bool isEmptyDate(const QVariant &value);

// Reads a number from a value; texts accept either "." or "," as the decimal separator and
// ignore spaces. Sets *ok.
double toNumber(const QVariant &value, bool *ok = nullptr);

// True when the value is checked: 1, true, "1", "true"; null is unchecked.
bool isChecked(const QVariant &value);

// A number as a cell of a number column shows it: through the column's pattern, else with
// `decimals` fixed decimals, else in its shortest form.
QString numberText(double value, const QString &format, int decimals = -1, const QLocale &locale = QLocale());
// The number format of a column read once, for the many cells of an export: `text` gives
// what numberText gives for the same format, decimals and locale, written into a text whose
// room is reused from cell to cell.
class NumberFormat
{
public:
    explicit NumberFormat(const QString &format = QString(), int decimals = -1, const QLocale &locale = QLocale());
    ~NumberFormat();
    NumberFormat(const NumberFormat &other);
    NumberFormat &operator=(const NumberFormat &other);

    void text(double value, QString *text) const;

private:
    struct Parsed;
    std::unique_ptr<Parsed> d;
};

// True when a cell of `kind` under `format` shows the source's display text as it is (the
// text kinds without a pattern).
bool showsSourceText(GridColumnKind kind, const QString &format);

// The text a cell of `kind` shows for `value` under `format` (empty: the kind's default).
QString displayText(GridColumnKind kind, const QVariant &value, const QString &format,
                    int decimals = -1, const QLocale &locale = QLocale());

// The same number pattern written as a spreadsheet number format ("#,##0.######").
QString spreadsheetNumberFormat(const QString &pattern);
// A date pattern written as a spreadsheet date format.
QString spreadsheetDateFormat(const QString &pattern);

// The default date patterns of the date kinds.
QString defaultDateFormat(GridColumnKind kind);

} // namespace GridFormat
