// Short checks on the registrar: a service deposit or withdrawal with its receipt, and an
// operation recorded without a receipt.
#pragma once

#include <QString>

class QObject;
class TDMSession;
class TpdFinCheck;

// In fiscal mode only. The check's currency and sum are checked first ("Не заполнена валюта",
// "Не заполнена сумма"); a check of the outgoing flow type (setting KodOutType) is a withdrawal
// of the negated sum. The registrar's number is asked, the day's check report found or made
// and saved and the check put into it before the registrar prints, so that nothing that can
// fail is left for after the receipt. The receipt's commit keeps them; the check is then closed
// through its process. Failures before the receipt roll back with "Операция печати чека
// прекращена." (or "Ошибка соединения. Перезапустите сервер"); a failing close leaves the printed
// check in work and says so.
void PrintCashInOutCheck(TDMSession *session, QObject *owner, TpdFinCheck *check, const QString &remark);

// The same checks; the day's check report must exist ("Данная операция доступна только в кассовом
// отчете ФР№<number>"); the operation is recorded without a receipt and the check closed.
// Failures roll back with "Операция записи в фискальную таблицу отменена.".
void RecordCheckWithoutReceipt(TDMSession *session, QObject *owner, TpdFinCheck *check);
