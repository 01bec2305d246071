// Exact decimal texts of scaled integers, the form in which the driver gives NUMERIC/DECIMAL.
#pragma once

#include <QString>
#include <QtGlobal>

// A NUMERIC(p,s)/DECIMAL(p,s) value is stored by Firebird as an integer times 10^-s. The driver
// reads such a column (with s > 0) as a QString holding exactly s decimals ("-12.3400"), so no
// value is ever rounded through a double; these helpers go between that text and the raw
// scaled integer (for NUMERIC(18,4): the value times 10000).
namespace FbDecimal {

// The value scaled/10^scale as text with exactly `scale` decimals and "." as separator.
QString toText(qint64 scaled, int scale);

// The text (optional sign, digits, optional "." and decimals) as an integer times 10^scale.
// False when it is not such a number, has more non-zero decimals than `scale`, or overflows.
bool toScaled(const QString &text, int scale, qint64 *scaled);

// The nearest double of a text in that form, without a locale and without the general
// conversion's cost. Answers only where the result is exact by construction (digits that
// make an integer below 2^53, at most 22 decimals): the digits as an integer divided by a power of
// ten, both exact doubles, is the correctly rounded value that QString::toDouble gives too.
// False otherwise (then the caller converts the general way).
bool toDouble(QStringView text, double *value);

// A double as an integer times 10^scale, from its shortest decimal form (the one that reads back
// as the same double: 2.675 is "2.675", 5550001200 is "5550001200"), rounded half away from zero
// to `scale` decimals. The server's own conversion of a double into a NUMERIC is not exact
// (5550001200 became 5550001200.000001 in NUMERIC(18,6)). False when not finite or the result
// does not fit 18 digits.
bool fromDouble(double value, int scale, qint64 *scaled);

} // namespace FbDecimal
