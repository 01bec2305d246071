// Troya electronic-ticket XML turned into sales.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <libxml/tree.h>

class TDMSession;
class TpdSale;

// Reads the ticket of the text (when not empty) or of the file into stored sales on the session;
// nothing is committed. False when a ticket was stored without its process (a load message
// says so); a ticket already loaded fails the call.
bool LoadTroyaXml(TDMSession *session, const QString &fileName, const QByteArray &xmlText = QByteArray());
// The four coupons of a sale from the FLIGHT nodes, the rest void.
void ReadTroyaFlights(TDMSession *session, TpdSale *sale, const QList<xmlNodePtr> &nodes);
