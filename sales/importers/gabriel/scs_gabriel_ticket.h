// Gabriel itinerary receipts: the fixed-column print read by its captions into a receipt XML
// document, which is saved beside the feed and read into sales.
#pragma once

#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/ticket_blank.h>

#include <core/base/fw_xml.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TDMSession;
class TpdSale;

// The equivalent of a fare in the payment currency and the rate it was taken at.
struct TGabrielEquiv
{
    double Fare = 0;
    double Rate = 1;
};

class TGabrielBlank : public TTicketBlank
{
public:
    using TTicketBlank::TTicketBlank;

    // The receipt file the lines came from; named when its coupon lines break off.
    QString FileName;
    // The base's read of the lines, remembering the file's name.
    void LoadTicketFile(const QString &fileName, qint64 maxBytes = DefaultMaxFileBytes);

    // The trimmed text of the line (0-based) from the column (1-based) on, at most width
    // characters; empty when the line or that part of it does not exist.
    QString GetField(int line, int column, int width) const;
    // The letters A-Z of the trimmed text up to its first blank.
    static QString CurrencyOf(const QString &text);
    // The number that all digits and points of the trimmed text form; 0 when they form none.
    static double AmountOf(const QString &text);
    // The number that the digits and points at the start of the trimmed text form; 0 for none.
    static double LeadingNumber(const QString &text);
    // The tax items of a printed tax text: parts split at "/" and at runs of blanks, a part in
    // double quotes kept whole.
    static QStringList TaxItems(const QString &text);
    // A "coupone" element numbered number under parent, its attributes from the columns of the
    // line.
    void AddCouponElement(int line, int number, xmlNodePtr parent) const;
    // The rate that "1" + the fare currency code names in the restrictions ("1USD=0.9EUR":
    // 0.9; 0 counts as 1) and the fare times it rounded to whole units; without such a text
    // rate 1 and the fare as it is.
    static TGabrielEquiv EquivFromRestrictions(const QString &fareCurrency, const QString &restrictions, double fare);

    // The receipt XML document of the lines; fails with a text naming the file when the coupon
    // lines run past the end of the file.
    XmlDocumentPtr ReceiptDocument() const;
    // Writes the receipt XML document into the folder of PATH_FILE_GABRIEL (user setting, else
    // global) under the time stamp and reads it into sales on the session; nothing is
    // committed. The result is LoadReceiptXml's.
    bool LoadReceipt(TDMSession *session, TObjectID &lastSaleId);
};

// The receipt XML's name in the folder: the time as "yyMMddhhmmss" + ".xml", "1" appended to
// the stamp while the name is taken.
QString ReceiptXmlName(const QString &folder, const QDateTime &at);

// Reads the receipt XML documents of the text (when not empty) or of the file into stored sales
// on the session; nothing is committed. False when a ticket's process was not found or the
// ticket was loaded before (load messages say so): the caller rolls the file back. lastSaleId
// gets the last stored sale.
bool LoadReceiptXml(TDMSession *session, const QString &fileName, const QByteArray &xmlText, TObjectID &lastSaleId);
// The coupons of a sale from the "coupone" nodes: flights, a void coupon put in at each break
// of the route, void coupons up to the fourth.
void ReadGabrielCoupons(TDMSession *session, TpdSale *sale, const QList<xmlNodePtr> &nodes);

// The Gabriel feed's reader for LoadFeedFile: the receipt's lines, then LoadReceipt; a false
// result refuses the file with "Ошибка загрузки". The last stored sale goes to lastSaleId when
// given.
TFeedReader GabrielFeedReader(TDMSession *session, const TTicketNotFoundFunc &onNotFound,
                              TObjectID *lastSaleId = nullptr);
