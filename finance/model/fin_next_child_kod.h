// The code of a new child in the coded trees of the finance books (services, articles).
#pragma once

#include <QString>

class TpdObjectParented;

// The parent's code joined to one more than the largest number that ends its children's
// codes (the text after the last ':' or '.', a text that is no integer counting 0), with ":"
// for 10 and above and ":0" below; the counter starts at 1 for a parent without children, so
// its first child gets 02. An empty parent code gives the number alone, "0" before one digit.
QString FinNextChildKod(TpdObjectParented *parent);
// The number that ends one code, 0 when it is no integer.
int FinKodSuffix(const QString &kod);
