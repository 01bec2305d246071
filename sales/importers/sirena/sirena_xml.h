// Sirena ticket XML (versions 1.1, 1.2, 1.3 and later) turned into sales.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <libxml/tree.h>

class TDMSession;
class TpdSale;

// Reads every transaction of the text (when not empty) or of the file into stored sales on the
// session; nothing is committed, and the first transaction that fails ends the call.
void LoadSirenaXml(TDMSession *session, const QString &fileName, const QByteArray &xmlText = QByteArray());
// The four coupons of a sale from the children of SEGMENTS, the rest void.
void ReadSirenaSegments(TDMSession *session, TpdSale *sale, const QList<xmlNodePtr> &nodes);
