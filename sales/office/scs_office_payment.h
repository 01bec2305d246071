// The ticket office's payment routines below the payment command: the report a payment goes
// into, the fiscal check of a ticket, its copies, the check of a cash operation and the payment
// type of a ticket. Every registrar operation runs only in the fiscal mode of the session.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

#include <memory>

class QObject;
class TDMSession;
class TpdSale;
class TpdScsReport;
class TpdScsReportKassir;
class TpdFlowDoc;

// The change-log kind of a printed check, and the ticket statuses "Отправленный на оплату" and
// "Оплаченный".
inline constexpr int ScsPrintCheckLogKind = 12;
inline constexpr int ScsSentTicketStatus = 5;
inline constexpr int ScsPaidTicketStatus = 6;

// The two receipt templates passed on every receipt opening.
inline constexpr char ScsFirstTemplate[] = "Shablon.txt";
inline constexpr char ScsSecondTemplate[] = "Shablon1.txt";

// The current user's cashier report of the date (0 or less: the work date), made from
// FLOW_KASSIR and KASSIR_NUM when missing and saved. A report no longer in work is reported in
// the warning box and ends the operation silently (Abort).
std::unique_ptr<TpdScsReportKassir> GetKassirReportOfDay(TDMSession *session, TDateTime date);
// The sales report whose period covers the ticket's date; the same warning and silent end for
// a report no longer in work.
std::unique_ptr<TpdScsReport> GetSaleReportOfDate(TDMSession *session, TpdSale *sale);
// With SCS_TYPE_PAY_IN_REPORT the sales report of the ticket's date, else the cashier report of
// the ticket's date (useTicketDate) or of the work date.
std::unique_ptr<TpdScsReport> GetPayReport(TDMSession *session, TpdSale *sale, bool useTicketDate);

// The receipt kind of a document: 3 when its business process has the type code KodOutType,
// else 1.
int ScsReceiptKind(TDMSession *session, TpdFlowDoc *doc);

// Prints the fiscal check of each unprinted fiscal payment line of the ticket into the cashier
// report; commits after each printed check. Failures roll back and read "Ошибка соединения.
// Перезапустите сервер" or "Операция печати чека прекращена.\r\n" and their text.
void PrintSaleCheck(TDMSession *session, QObject *owner, TpdSale *sale, TObjectID reportId);
// A copy of each fiscal payment line's check (fiscal mode only); nothing is saved or committed.
void PrintSaleCheckCopy(TDMSession *session, QObject *owner, TpdSale *sale);
// The check of a cash deposit or withdrawal (a withdrawal for a process of type KodOutType);
// the caller saves and commits.
void PrintCashOperationCheck(TDMSession *session, QObject *owner, TpdSale *document, const QString &remark);

// The pay type of the ticket's first payment line of type "CA" or "CC"; 0 when there is none.
TObjectID GetSalePayTypeID(TpdSale *sale);

// A sum text read with "." or "," as decimal separator whatever the locale; false when it is
// no number.
bool ScsReadSum(const QString &text, double *value);
