// The receipt window of one ticket payment.
#include "scs_sales_register.h"

#include <fiscal/form_base_sales_register.h>

#include <finance/model/fin_check_fiscal.h>
#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <exception>

TFormScsSalesRegister::TFormScsSalesRegister(TDMSession *session, QWidget *owner)
    : TFormFinCheckRegister(session, owner)
    , m_session(session)
{
    setObjectName(QStringLiteral("FormScsSalesRegister"));
    setWindowTitle(QStringLiteral("Чек"));
    // OK pays on the registrar here; the window is OK only when the payment went through.
    disconnect(OkButton(), &QPushButton::clicked, nullptr, nullptr);
    connect(OkButton(), &QPushButton::clicked, this, &TFormScsSalesRegister::pay);
}

// Expects an opened receipt and CurrencyCode already set, as PrintPayment arranges. The sale, the
// report, the title and the remark are kept for every payment, since showEvent and pay use them
// even when nothing is sent.
void TFormScsSalesRegister::LoadPayment(TObjectID reportId, TObjectID payId)
{
    TpdPay payment(m_session);
    payment.Load(payId);
    m_saleId = payment.ScsSaleID();
    m_reportId = reportId;
    TpdSale *sale = payment.GetScsSale();
    TpdTypePay *type = payment.ScsTypePay();
    // A sale with a ticket number is titled by it, any other by its remark.
    const bool ticket = sale && sale->Num() != 0 && !sale->SabreNum().isEmpty();
    // For example, carrier code "262" and number "6123456789" give "262 6123456789".
    if (ticket)
        m_ticketTitle = sale->KodAvia() + QLatin1Char(' ') + sale->SabreNum();
    if (sale)
        m_remark = sale->Rem();
    // A payment without a pay type is treated like a type that prints no check: no tags and no
    // item are sent.
    if (!type || type->TypeKassaCheck() <= 0)
        return;
    TFormBaseSalesRegister *client = Client();
    PayKindLabel()->setText(type->ShortName() + QStringLiteral(" (") + type->Name() + QLatin1Char(')'));
    client->PayKind = type->TypeKassaCheck();
    // Kind 2 is handled as a card: the amount cannot be edited and no change is shown.
    const bool card = client->PayKind == 2;
    CashEdit()->setReadOnly(card);
    ChangeLabel()->setVisible(!card);
    // The caption is a separate widget of the form layout; hiding just the value would leave its
    // caption standing alone.
    if (auto *fields = findChild<QFormLayout *>())
        if (QWidget *caption = fields->labelForField(ChangeLabel()))
            caption->setVisible(!card);
    client->CurrencyCode = CurrencyCode;
    client->SendTag(QStringLiteral("SALE"), QStringLiteral("Валюта ") + CurrencyCode);
    // A blank passenger or route sends no tag, so the receipt gets no line with a bare caption.
    const QString passenger = sale ? sale->FioPass() : QString();
    if (!passenger.trimmed().isEmpty())
        client->SendTag(QStringLiteral("PASS"), QStringLiteral("Пассажир ") + passenger);
    const QString route = sale ? sale->GetRouteText() : QString();
    if (!route.trimmed().isEmpty())
        client->SendTag(QStringLiteral("ORIGDIST"), QStringLiteral("Маршрут ") + route);
    // A ticket is printed as "Билет 262 6123456789"; any other sale is printed under its remark.
    const QString name = ticket ? QStringLiteral("Билет ") + m_ticketTitle : m_remark;
    client->AddItem(client->GetSection(), payment.Psum(), name, payment.Course());
}

void TFormScsSalesRegister::showEvent(QShowEvent *event)
{
    setWindowTitle(m_ticketTitle.trimmed().isEmpty() ? QStringLiteral("Чек - ") + m_remark
                                                     : QStringLiteral("Чек - Билет №") + m_ticketTitle);
    // The amount is shown without its sign and with two decimals: a total of -150.5 becomes
    // "150.50". It is taken when the window is shown, so the items must have been added by then.
    const QString due = QString::number(std::fabs(Client()->ReceiptTotal), 'f', 2);
    CashEdit()->setText(due);
    DueLabel()->setText(due);
    CurrencyLabel()->setText(CurrencyCode);
    Cash = due;
    // QLineEdit does not emit editingFinished on setText, so it is emitted by hand to let its
    // listeners work with the prefilled amount.
    Q_EMIT CashEdit()->editingFinished();
    TFormFinCheckRegister::showEvent(event);
}

void TFormScsSalesRegister::pay()
{
    // Starts from Rejected, so that only a completed payment can leave the window accepted.
    setResult(QDialog::Rejected);
    Cash = CashEdit()->text().trimmed();
    double cash = 0;
    // Text that is not a number counts as zero cash; it does not stop the payment here.
    if (!fwTextToFloat(Cash, &cash))
        cash = 0;
    try {
        // Uses the sale and report ids stored by LoadPayment, which therefore has to run before OK
        // can be pressed.
        Client()->PayAndCloseReceipt(QStringLiteral("SCS_SALE"), false, m_saleId, TObjectID(), m_reportId, cash);
    } catch (const std::exception &e) {
        // After a failure the window closes as rejected instead of offering another try;
        // PrintPayment turns that into "Отмена" and rolls back.
        ShowMessage(ExceptionMessage(e));
        done(QDialog::Rejected);
        return;
    }
    done(QDialog::Accepted);
}

// The order matters: the server is set before the registrar is asked for its number, and the
// receipt is opened before LoadPayment adds to it.
void TFormScsSalesRegister::PrintPayment(TDMSession *session, QWidget *owner, TObjectID reportId, TObjectID payId)
{
    try {
        TFormScsSalesRegister window(session, owner);
        window.SetServer(FinFiscalServer().host, FinFiscalServer().port);
        {
            TpdPay payment(session);
            payment.Load(payId);
            // Set before LoadPayment, which passes the code to the client and puts it in the SALE
            // tag. A payment without a currency gives an empty code.
            window.CurrencyCode = payment.Currency() ? payment.Currency()->Kod() : QString();
        }
        window.GetRegisterNum();
        QString operatorName;
        // Without a current accountable person the receipt is opened with an empty operator name.
        if (TpdMol *mol = GetCurrentMol(session))
            operatorName = mol->GetName();
        window.OpenReceipt(operatorName, QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt"));
        window.LoadPayment(reportId, payId);
        if (window.exec() != QDialog::Accepted)
            throw EFWError(QStringLiteral("Отмена"));
    } catch (const std::exception &e) {
        // The window is already destroyed here, as it lives inside the try block. The rollback
        // covers everything uncommitted in the caller's session, not just this payment. A
        // cancelled window reaches the caller as "Операция печати чека прекращена.\r\nОтмена".
        session->Rollback();
        throw EFWError(QStringLiteral("Операция печати чека прекращена.\r\n") + ExceptionMessage(e));
    }
}
