// The decimal separator of the user's regional settings, numbers read and written with it,
// and rounding to the nearest whole number.
#pragma once

#include <QChar>
#include <QString>

// The decimal separator that formulas and XML readers use: the one set with
// fwSetDecimalSeparator, or else the decimal point of the default QLocale.
QChar fwDecimalSeparator();
// Sets the program-wide decimal separator; QChar() returns to the default QLocale's.
void fwSetDecimalSeparator(QChar separator);

// Reads a number written with fwDecimalSeparator(): optional sign, digits with at most one
// separator, optional exponent; blanks around it are allowed, group separators are not.
// Returns false (and leaves value alone) when the text is no finite number.
bool fwTextToFloat(const QString &text, double *value);
// Writes a number with up to 15 significant digits and fwDecimalSeparator().
QString fwFloatToText(double value);
// The nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
double fwRoundHalfEven(double value);
