// What the ticket office's payment routines need of its windows: the "Чек" window of a ticket
// payment, the warning box, the sum dialog and the payer dialog. The windows library of the
// ticket office fills the table when it registers (tests may fill it with their own).
#pragma once

#include <finance/model/fin_check_fiscal.h>

#include <core/base/fw_types.h>

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class QObject;
class TDMSession;
class TpdScsSpAccount;

struct TScsOfficeHooks
{
    // The receipt window of one ticket payment ("Чек"), owned by the owner.
    std::function<std::unique_ptr<TFinCheckRegister>(TDMSession *session, QObject *owner)> CreateSaleRegister;
    // Sends the receipt's rows of the payment to the registrar through that window.
    std::function<void(TFinCheckRegister *window, TObjectID reportId, TObjectID payId)> LoadPay;
    // A warning box with an OK button.
    std::function<void(const QString &text)> Warning;
    // The sum dialog: caption, currency code, the sum to pay (in and out, as text), the cost and
    // a remark; the modal result (1 confirmed).
    std::function<int(const QString &caption, const QString &currency, QString &sum, double cost, const QString &remark)> AskSum;
    // The payer dialog of the class opened as an edit dialog (mode 1) over the sale with the
    // group as its extra value; true for OK.
    std::function<bool(const QMetaObject *dialogClass, TDMSession *session, TObjectID saleId, const QVariantList &group,
                       QObject *owner)>
        EditSaleDialog;
    // The account transfer dialog ("Переброска") opened modally in insert mode over the new account
    // of a transfer, with the tree node of the next process; true for OK.
    std::function<bool(TDMSession *session, TpdScsSpAccount *newAccount, TObjectID nextProcessId)> TransferAccount;
};

TScsOfficeHooks &ScsOfficeHooks();
