// The ticket office's payment checks: a payment check (TpdFinCheck) whose lines pay tickets
// ("SCS_SALE") is printed on the registrar or settled without it, and the tickets a check file
// names are loaded and attached to the check's lines.
#pragma once

#include <core/base/fw_ids.h>

#include <QString>

#include <functional>

class QObject;
class TDMSession;

// In fiscal mode only: prints the payment check through the finance check printing (the receipt
// window unless silent, the day's check report of the registrar). Before the receipt the tickets
// of its "SCS_SALE" lines get the receipt's number on their fiscal payments, a change-log row
// "Печать чека" and the status "Оплаченный", and their cashier report takes the registrar number
// when it has none; all of it is committed with the receipt or rolled back with its failure
// ("Операция печати чека прекращена.\r\n" and the text). The printed check is then closed
// through its business process.
void PrintFinCheck(TDMSession *session, QObject *owner, bool silent, TObjectID checkId);

// Outside fiscal mode only: the tickets of the check's "SCS_SALE" lines take the check's number
// as their payments' check number, a change-log row and the status "Оплаченный"; the check goes
// into the day's check report without registrar (made when missing); commits. A failure rolls
// back with "Операция оплаты прекращена.\r\n" and its text.
void PayFinCheckWithoutRegistrar(TDMSession *session, TObjectID checkId);

// The reader of one ticket file kind: parses the text into a saved sale and answers its id.
// The ticket importers install theirs at start-up ("1" Sabre ticket images, "2" Amadeus AIR).
using TWebTicketReader = std::function<TObjectID(TDMSession *session, const QString &text)>;
TWebTicketReader &WebTicketReader(const QString &kind);

// The largest ticket text taken from a check file.
constexpr int MaxWebTicketChars = 256 * 1024;

// Loads one ticket text (a check file's, or one received from the web service) and, with a
// check-line id, attaches it to that line (SaleID, SaleTable "SCS_SALE", the sale's date);
// kinds other than "1" and "2" do nothing. Refused: an empty or too long text, a kind without
// its reader, a line id that names no line of a payment check, a reader that answers no stored
// sale for a line. Nothing is committed.
void LoadWebTicket(TDMSession *session, const QString &kind, const QString &text, const QString &checkLineId);
