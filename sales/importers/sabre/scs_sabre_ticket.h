// The Sabre ticket-image reader: one fixed-layout print of a ticket turned into a saved cashier
// sale with its coupons, taxes and payments. The kind of blank and the positions of its fields
// come from the marker and layout tables; every field is read by its layout number.
#pragma once

#include "scs_sabre_loader.h"

#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/ticket_blank.h>

#include <core/base/fw_types.h>

#include <QHash>
#include <QString>

class TDMSession;
class TpdSale;
class TpdSaleSP;

// A coupon point "NAME TERMINAL": split at the last blank when what follows it is one
// character or holds a digit; otherwise the whole text is the name and the terminal is empty.
void SplitPointName(const QString &text, QString &name, QString &terminal);
// The text with every blank removed.
QString RemoveBlanks(const QString &text);

class TSabreBlank : public TTicketBlank
{
public:
    // The refund layout the loaded-tickets window reads an image with a second time.
    static constexpr const char *RefundLayout = "tickets/SabreRefund2.binarray";
    // The lines of the image that FileSabre keeps.
    static constexpr int FileSabreLines = 18;

    explicit TSabreBlank(bool silent = false) : TTicketBlank(silent) { }

    // The strict-accountability blank the ticket is printed on, its check digit and the
    // number part in front of it; copied into the sale.
    double BlankNumber = 0;
    QString KodAvia;
    int Cpn = 0;
    int Ch() const { return m_ch; }
    void SetCh(int v) { m_ch = v; }
    int TicketStatus() const { return 0; }
    // The image as the sale keeps it: its first 18 lines.
    QString FileSabre() const;
    // The layout the recognition read.
    TSabreLayout Layout;
    // The image's file, named in the change log when its fare calculation does not parse.
    QString FileName;

    // Turns the image into a saved sale on the session (nothing committed): the blank code is
    // passed out, chosen tells that a chooser was left without a choice; with skipLoaded an
    // already loaded ticket gives no sale instead of failing. On any failure the partly built
    // sale is deleted and the failure passes on. The caller owns the sale.
    TpdSaleSP *Parse(const TTicketNotFoundFunc &onNotFound, TDMSession *owner, const QString &layoutFile, int &blankCode,
                     bool &chosen, bool skipLoaded);
    // Field 191 when the layout uses it, else field 185.
    QString GetNumOld() const;

    // The trimmed text of the field; empty when it cannot be read (a line the image lacks).
    QString GetField(int no) const;
    // The same on the line that many rows below; a missing line fails.
    QString GetFieldAt(int no, int row) const;
    int GetFieldInt(int no) const;
    TDateTime GetFieldDate(int no) const;
    TDateTime GetFieldDateAt(int no, int row) const;
    // The number of the field ("." separator), a point followed only by zeros dropped first.
    double GetFieldAmount(int no) const;
    // The same after one trailing "A" is removed.
    double GetFieldTotal(int no) const;
    double GetFieldFloatAt(int no, int row) const;
    // Today at the hours and minutes of the four characters at the field's column.
    TDateTime GetFieldTimeAt(int no, int row) const;
    // The number the two fields' texts make joined.
    double GetFieldConcat(int first, int second) const;

    // The operation type of the code; a missing one is offered to the not-found function
    // (6030), whose answer 3 adds it.
    TObjectID FindOperationTypeId(TDMSession *owner, int code);

private:
    // The image line; a line the image lacks fails.
    const QString &imageLine(int index) const;
    QString fieldText(int no, int row) const;
    QString numberShiftedImage(TDMSession *session) const;
    void addCouponsByName(TDMSession *session, TpdSaleSP *sale, int code, bool &chosen);
    void addCouponsByCode(TDMSession *session, TpdSaleSP *sale);
    void addPayments(TDMSession *session, TpdSaleSP *sale, bool &chosen, bool payToReportInet);
    void addTaxes(TDMSession *session, TpdSaleSP *sale, int code);
    void maskCardNumber(TpdSaleSP *sale, const QString &whole);

    // The airport of a point name: each point of an itinerary stands twice in it.
    TObjectID airportByName(TDMSession *session, const QString &name, bool &chosen);

    int m_ch = 0;
    TTicketLookupCache m_lookups;
    QHash<QString, TObjectID> m_airportsByName;
};

// The reader of the Sabre feed for the file step: the image loaded (its ticket number names the
// archived file) by the marker table, or by the layout given.
TFeedReader SabreFeedReader(TDMSession *session, const TTicketNotFoundFunc &onNotFound, bool silent = false,
                            const QString &layoutFile = QString());
