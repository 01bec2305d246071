// The cash-order and account-transfer export procedures of the ticket office: incoming orders for
// the cash of a cashier report, money-movement documents for the cash payments of a sale, cash
// orders per fare currency or per sale, the close of a report's own sales, and the transfer of an
// executive account's debt to a new account. None of them commits: the engine's close and its
// caller own the transaction. GUI-free (the transfer dialog is reached through the office hooks).
#pragma once

#include <core/base/fw_types.h>

class TDMSession;
class TpdFinMoneyDoc2;
class TpdPay;
class TpdSale;
class TpdScsReportKassir;

// Adds one saved allocation line to the document: its date, article and currency, and its Psum as
// PsumOut (outgoing) or PsumIn.
void AddMoneyDocLine(TpdFinMoneyDoc2 *doc, bool outgoing);

// One incoming cash order of the report for the currency and sum, with its one line; its id.
TObjectID CreateReportCashOrder(TDMSession *session, TpdScsReportKassir *report, TObjectID nextProcessId,
                                TObjectID currencyId, double sum);

// "ExportSpReportKassirPKO": one incoming order per currency of the report's cash sales; the last
// order's id, or the report id when none was made.
TObjectID ExportReportCashOrders(TDMSession *session, TObjectID reportId, TObjectID nextProcessId);

// One money-movement document for one cash payment of the sale: outgoing for a process of the
// outgoing flow type or a refund; kind 2 names the paying cashier as the giver. Its id.
TObjectID CreatePayCashOrder(TDMSession *session, TpdSale *sale, TpdPay *pay, bool withLine, int kind,
                             TObjectID nextProcessId);

// The four One/TwoKassir procedures: a document per cash payment of the sale; the last one's id,
// or the sale id when the sale has no cash payment.
TObjectID ExportSaleCashOrders(TDMSession *session, int kind, bool withLine, TObjectID nextProcessId,
                               TObjectID saleId);

// "ExportSpReportKassirRunExpOnOperation": each sale of the report without money documents is
// closed through its own process and put back in work; the report id.
TObjectID RunSaleExportsOfReport(TDMSession *session, TObjectID reportId);

// The cash orders of the report's refunds ("CreateRKO", "CreateRKOOneSaleToMoneyDoc") or sales
// ("CreatePKO", "CreatePKOOneSaleToMoneyDoc") that have no allocation line yet.
enum class TScsFareCashOrders { Rko, Pko, RkoPerSale, PkoPerSale };
TObjectID CreateFareCashOrders(TDMSession *session, TObjectID reportId, TObjectID nextProcessId,
                               TScsFareCashOrders kind);

// "TransferMoneyControl": the account's unpaid debt moves to a new account made through the
// transfer dialog; the new account's id. A cancelled dialog raises TIgnorExportException and
// leaves the rollback to the caller of the close.
TObjectID TransferMoneyControl(TDMSession *session, TObjectID accountId, TObjectID nextProcessId);
