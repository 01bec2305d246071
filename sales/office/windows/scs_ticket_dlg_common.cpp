// What the ticket dialogs share.
#include "scs_ticket_dlg_common.h"

#include "scs_sp_sale_sabre_add_org.h"

#include <sales/model/scs_sale.h>
#include <sales/office/scs_office_pay_sales.h>
#include <sales/office/scs_office_payment.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/fw_pick_object.h>

#include <forms/base/localization_res.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace ScsTicketDlg {

namespace {

// Runs the handler when the focus leaves the widget for a control outside it.
class TLeaveFilter : public QObject
{
public:
    // The filter takes the box as its QObject parent, so it lives as long as the box and is
    // deleted with it. The connection below uses the filter as its context and ends at the same
    // moment, so the handler cannot run for a destroyed box.
    TLeaveFilter(QWidget *box, std::function<void()> handler) : QObject(box), m_box(box), m_handler(std::move(handler))
    {
        // The signal is application-wide, so each filter sees every focus move and has to pick its
        // own: the old widget is the box or lies inside it, and the new one does not. Moving
        // between two edits of the group runs nothing. A null new widget, as when the application
        // loses the focus, counts as leaving.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            if (old && (old == m_box || m_box->isAncestorOf(old)) && (!now || (now != m_box && !m_box->isAncestorOf(now))))
                RunGuarded(m_handler);
        });
    }

private:
    QWidget *m_box;
    std::function<void()> m_handler;
};

} // namespace

QGroupBox *Group(QWidget *parent, const char *name, const QString &title)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    new QHBoxLayout(box);
    return box;
}

void OnExit(QWidget *edit, std::function<void()> handler)
{
    // The assignment replaces the handler set before, so one edit holds one exit handler. ExitStep
    // is therefore called by hand, and first: the handler then reads the value already written,
    // and does not run at all if that step throws.
    TbrxDBSupport *support = TbrxDBSupport::Of(edit);
    support->OnExit = [support, handler](QWidget *) {
        support->ExitStep();
        RunGuarded(handler);
    };
}

void OnEnter(QWidget *edit, std::function<void()> handler)
{
    TbrxDBSupport *support = TbrxDBSupport::Of(edit);
    support->OnEnter = [support, handler](QWidget *) {
        support->EnterStep();
        RunGuarded(handler);
    };
}

void OnGroupExit(QWidget *box, std::function<void()> handler)
{
    // Unlike OnExit, a second call for the same box adds another filter, and both handlers run.
    // The box owns the filter, so the pointer is not kept.
    new TLeaveFilter(box, std::move(handler));
}

void KeepLoadedReports(TpdSale *to, TpdSale *from)
{
    if (to && from)
        to->SetLoadedReports(from->ReportKassirID(), from->ReportBuchID());
}

void SendTicketForPayment(TDMSession *session, TpdSale *sale, QObject *owner, const std::function<void()> &onFailure)
{
    try {
        sale->TicketStatus()->SetValueIndex(3);
        // Saved before the payment because PaySales receives only the ticket's ID, not this object
        // with its new status.
        sale->Save();
        bool done = false;
        PaySales(session, {IDToStr(sale->GetID())}, &TFormScsSpSaleSabreAddOrg::staticMetaObject, false, owner, done);
        sale->SetModified(true);
    } catch (const EAbort &) {
        // Must stay ahead of the general clause: an abort passes through unchanged, without
        // onFailure and without the error message.
        throw;
    } catch (const std::exception &) {
        // Runs before the throw, as nothing here runs after it. The status set above is not put
        // back by this function.
        if (onFailure)
            onFailure();
        throw EFWError(QStringLiteral("Операция создания квитанции прекращена"));
    }
}

namespace {

void refuseWrongDigit(int typed, int expected, QWidget *numberEdit)
{
    if (typed == expected)
        return;
    // The focus moves first because the throw ends the function. Without an edit the error is
    // still raised.
    if (numberEdit)
        numberEdit->setFocus();
    throw EFWError(QStringLiteral("Ошибка в контрольном разряде\r\nОжидается: ") + QString::number(expected));
}

} // namespace

void RefuseNumberWithBlanks(QLineEdit *edit)
{
    // Only the space character inside the number is refused: " 123 " passes after trimming, "12 3"
    // does not.
    TbrxDBSupport::Of(edit)->validate = [edit] {
        if (edit->text().trimmed().contains(QLatin1Char(' ')))
            throw EFWError(QStringLiteral("Неверно заполнен номер!"));
        return true;
    };
}

void CheckBlankCheckDigit(TpdSale *sale, QWidget *numberEdit)
{
    if (sale && sale->Num() != 0)
        refuseWrongDigit(sale->Ch(), sale->CalcCheckDigit(), numberEdit);
}

void CheckTicketCheckDigit(TpdSale *sale, QWidget *numberEdit)
{
    // A ticket number of nothing but spaces counts as absent, and its check digit is not compared.
    if (sale && !sale->SabreNum().trimmed().isEmpty())
        refuseWrongDigit(sale->SabreCh(), sale->CalcSabreCheckDigit(), numberEdit);
}

bool IsEnglish()
{
    return CurrentLocale() == 1033;
}

QString ResourceText(const char *name, const char *builtIn)
{
    if (Localizer().Active) {
        const QString text = Localizer().Translation(QLatin1String(name));
        // Only a null text falls back to the built-in caption; a translation that is present but
        // empty is returned as it is.
        if (!text.isNull())
            return text;
    }
    return QString::fromUtf8(builtIn);
}

void PrintCheckCopy(TDMSession *session, QWidget *owner, TpdSale *sale, QWidget *checkButton)
{
    if (!sale)
        return;
    checkButton->setEnabled(false);
    PrintSaleCheckCopy(session, owner, sale);
    // Asked after the printing, so the button follows the state the copy has left behind.
    checkButton->setEnabled(!sale->IsCheckPrinted(true));
}

QString DuplicateOperationText()
{
    return QStringLiteral("Над бланком уже проведена данная операция");
}

TOkCancelButtons AddOkCancelButtons(QDialog *dialog, QBoxLayout *row, std::function<void()> onOk,
                                    std::function<void()> moveOn)
{
    TOkCancelButtons buttons;
    row->addStretch(1);
    buttons.Ok = new QPushButton(QStringLiteral("OK"), dialog);
    buttons.Ok->setObjectName(QStringLiteral("btnOk"));
    buttons.Ok->setDefault(true);
    buttons.Cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    buttons.Cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(buttons.Ok);
    row->addWidget(buttons.Cancel);
    if (moveOn) {
        // A push button in a dialog is auto-default unless told otherwise, so with the focus on it
        // Enter would press "Отмена". With this off, Enter there goes to the default OK button,
        // which has no focus, and runs moveOn.
        buttons.Cancel->setAutoDefault(false);
        QObject::connect(buttons.Ok, &QPushButton::clicked, dialog,
                         [ok = buttons.Ok, onOk = std::move(onOk), moveOn = std::move(moveOn)] {
                             // Enter in a field reaches the default button: it only moves the focus on.
                             if (!ok->hasFocus())
                                 moveOn();
                             else
                                 onOk();
                         });
    } else {
        QObject::connect(buttons.Ok, &QPushButton::clicked, dialog, std::move(onOk));
    }
    QObject::connect(buttons.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

} // namespace ScsTicketDlg
