// The payment lines of agent invoices and proformas as the windows confirm and delete them: the
// proposed values of a new line, the payment-date rule, and the confirmation and deletion that
// keep the line and its cashier sale together.
#pragma once

#include <core/base/fw_types.h>

#include <QString>
#include <QStringList>

class TDMSession;
class TpdScsAgentSpAccountLineOplata;
class TpdScsSpAccountAgent;
class TpdScsSpProforma;

// "Дата оплаты должна быть больше даты инвойса и \r\nменьше рабочей даты."
QString ScsAgentPayDateText();
// The payment date is set, not before the billed document's day and not after the work date.
bool ScsAgentPayDateValid(TDMSession *session, TDateTime addDat, TDateTime docDat);
// Raises the payment-date text unless the line's date is valid.
void ScsCheckAgentPayDate(TpdScsAgentSpAccountLineOplata *line);

// A new payment line of the invoice: invoice, currencies, organisation, what is still due, the
// work date and the invoice's number and date; the payment sum at the line's cross rate.
void ScsProposeInvoicePayment(TpdScsAgentSpAccountLineOplata *line, TpdScsSpAccountAgent *invoice);
// A new payment line of the proforma: its payment currency, organisation, number and date, and
// its total less what its stored payment lines hold.
void ScsProposeProformaPayment(TpdScsAgentSpAccountLineOplata *line, TpdScsSpProforma *proforma);
// "Сумма оплаты" = "Сумма счета" at the line's cross rate (nothing while the rate is 0); the
// invoice amount stays as it is.
void ScsPaymentSumAtRate(TpdScsAgentSpAccountLineOplata *line);

// Whether the line has a cashier sale (its id as the sale's second remark).
bool ScsAgentPaymentPosted(TpdScsAgentSpAccountLineOplata *line);

// OK of the payment dialog, in one savepoint: the old cashier sale of an invoice's line leaves,
// the line is posted again, takes the payer text, the paid sums are recounted and the line is
// saved. A failure (a closed report: "Daily report is closed.") undoes every step.
void ScsConfirmAgentPayment(TpdScsAgentSpAccountLineOplata *line, const QString &payerText);
// Deleting a payment line, in one savepoint: its cashier sale leaves, the line is deleted and the
// paid sums of its invoice and proforma are recounted (0 when no line remains). A failure (the
// sale's report closed) undoes every step.
void ScsDeleteAgentPayment(TpdScsAgentSpAccountLineOplata *line);

// The passengers of the invoice's tickets, in line order, without repeats.
QStringList ScsInvoicePassengers(TpdScsSpAccountAgent *invoice);
// The passengers of the tickets named by the extra value: an array whose elements are arrays
// with the ticket id first.
QStringList ScsPassengersOfTickets(TDMSession *session, const QVariant &tickets);
