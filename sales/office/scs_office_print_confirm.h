// Recording that a loaded ticket was printed (its status, blank number, tour-code fare, change
// log, owner), and pushing freshly loaded electronic tickets straight into the cashier's report.
// GUI-free: what needs a window (the payer dialog) comes in as a class and an owner.
#pragma once

#include <QString>

class QMetaObject;
class QObject;
class TDMSession;
class TpdSale;

// How a print is recorded.
struct TScsPrintRecord
{
    // The status moves two entries on to at most "Распечатан" (2); otherwise two entries on
    // without bound (the preview's print).
    bool BoundStatus = true;
    // A paper ticket without blank number draws one from the SABRE_SEQUENCE numerator.
    bool DrawBlankNumber = true;
    // 0 leaves the owner alone; another kind sets it from tickets.xml with the agent code.
    int OwnerKind = 0;
    // Roll the session back on a failure.
    bool RollbackOnFailure = true;
};

// Records the ticket as printed and commits: the status, the blank number of a paper ticket
// without one (the number is the numerator's value before it advances; it is tested against
// SABRE_NUM_END before the numerator moves, and a number drawn is given back when the record
// fails), Num = SabreNum of an electronic ticket, the hidden fare of the tour code, a change-log
// row of kind 9, the owner, the save. Nothing happens for a sale without id. A failure rolls
// back as asked and is raised again with its message.
void ScsRecordTicketPrinted(TDMSession *session, TpdSale *sale, const TScsPrintRecord &how);

// The confirmation without printing (no blank number drawn); the session rolls back on a failure
// when the window works in explicit transactions.
void PrintConfirm(TDMSession *session, TpdSale *sale, int ownerKind, bool explicitTransactions);

// Pays a loaded electronic ticket of the web shop: the sale loaded again (its main sale for a
// conjunction); when a payment has the pay type of SCS_PAY_TO_REPORT_TYPE_INET, _INET2 or _INET3,
// the ticket is confirmed as printed and paid with its own date. Failures of either step give a
// tray notice and roll back; done is the done flag of the payment (false when nothing was paid).
// True when the ticket was paid.
bool PayLoadedToReport(TDMSession *session, TpdSale *sale, const QMetaObject *orgDialogClass, QObject *owner,
                       bool &done);

// After a ticket is loaded: PayLoadedToReport when SCS_PAY_TO_REPORT_INET asks for it, and the
// charter path of SCS_PAY_TO_REPORT (the tolvane check in the database, or the flight list of
// SCS_PAY_TO_REPORT_URL or SCS_PAY_TO_REPORT_PATH). Raises nothing: failures are tray notices.
// True when a ticket was paid (the window refreshes its list); done as above.
bool PushLoadedToReport(TDMSession *session, TpdSale *sale, const QMetaObject *orgDialogClass, QObject *owner,
                        bool &done);

// The largest flight list read from a file or an address, and the seconds a fetch may take.
qint64 &ScsFlightListMaxBytes();
int &ScsFlightListTimeoutSeconds();
