// The ticket XML file: sales with their header, fares, taxes, coupons, tax breakdown and
// payments, written for the central exchange and for airline reports.
#pragma once

#include <core/base/fw_types.h>

#include <QList>
#include <QString>

class TDMSession;
class TPDObject;
class TpdProcessOut;
class TpdSale;
class TpdSaleList;

// Writes every sale of the list into one file (replaced when it exists; nothing for no list).
void WriteTicketsXml(TpdSaleList *sales, const QString &fileName);
void WriteTicketsXml(const QList<TpdSale *> &sales, const QString &fileName);
// The currency part ("USD") and the amount part ("1.00000") of a text such as "USD1.00000".
QString TicketXmlCurrencyPart(const QString &text);
QString TicketXmlAmountPart(const QString &text);
// The export file of one sale in the folder: "<airline>_<number>_<operation letter>.xml", each
// part kept to letters, digits and "-"; fails when the name would leave the folder.
QString TicketXmlFileName(const QString &folder, TpdSale *sale);
// The export procedure "ExportTicketXML": the sale written into the folder of its out-procedure.
TObjectID ExportTicketXmlProc(TDMSession *session, TpdSale *sale, TpdProcessOut *out);
// Registers "ExportTicketXML" with the export procedures (once).
void RegisterTicketXmlExport();
