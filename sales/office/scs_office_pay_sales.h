// The group payment of tickets: the payment command of the ticket windows. The tickets are
// checked to be payable together, stored into the report the payment belongs to and their
// fiscal checks printed; with SCS_USE_KASSA printed tickets go to the cashier as one payment
// check instead.
#pragma once

#include <QString>
#include <QStringList>

class QMetaObject;
class QObject;
class TDMSession;
class TpdFinCheck;
class TpdSale;

// Pays the tickets of the ids. The payer dialog class (TFormScsSpSaleSabreAddOrg or a window's
// choice) is opened when a ticket needs its payer confirmed; done becomes true when the group was
// stored into the report and false when only the checks were printed (SINGLE_FR). Commits
// nothing itself: a fiscal check printed commits what was stored together with it.
void PaySales(TDMSession *session, const QStringList &ids, const QMetaObject *orgDialogClass, bool useTicketDate,
              QObject *owner, bool &done);

// Adds the ticket as a line of the payment check with the sum; the ticket goes to status 5.
void AddSaleToFinCheck(TpdFinCheck *check, TpdSale *sale, double sum);

// The cash sum rounded half away from zero to the RoundTo digits of the currency's divergence
// row (which may be negative); unchanged when the currency has none.
double ScsRoundCashSum(TDMSession *session, TObjectID currencyId, double sum);
