// The Amadeus XML ticket file (the ticket XML format read back) turned into sales.
#pragma once

#include <QList>
#include <QString>

#include <libxml/tree.h>

class TDMSession;
class TpdSale;

// Reads every ticket of the file into stored sales on the session; the caller commits or, on
// the first ticket that fails (a file that does not parse, a missing process, a ticket already
// loaded), rolls the whole file back.
void LoadAmadeusXml(TDMSession *session, const QString &fileName);
// The four coupons of a sale from the "coupone" nodes: flights, then the destination entry
// as a void coupon with its airport, then void coupons.
void ReadExportCoupons(TDMSession *session, TpdSale *sale, const QList<xmlNodePtr> &nodes);
