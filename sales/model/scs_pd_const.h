// Constant texts that the sale model shares.
#pragma once

#include <QStringList>

// The coupon types, index 0 to 5: the value list of a coupon's type.
const QStringList &ScsCouponTypes();
// The suffixes of the ticket window's caption by ticket status 0 to 6; the caption
// localisation overwrites them when English captions are on.
QStringList &ScsTicketStateSuffixes();
