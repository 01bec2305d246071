// What the ticket dialogs share: building bound head edits and their group boxes, the enter and
// exit handlers of an edit and of a group, a typed number without blanks inside, the check digits
// of the blank and ticket numbers, the text of a blank that already carries the operation, the
// loaded reports of a copied sale and the hand-over of one ticket for payment at the cash desk.
#pragma once

#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>

#include <QGroupBox>
#include <QString>

#include <functional>

class QLineEdit;
class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;
class TDMSession;
class TPDListDataset;
class TpdSale;

namespace ScsTicketDlg {

// An edit of the class bound to the field of the head dataset, named, with its caption above
// (for the labeled edits).
template <typename Edit>
Edit *BoundEdit(TPDListDataset *head, QWidget *parent, const char *name, const char *field, const QString &caption)
{
    auto *edit = new Edit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(head);
    edit->SetDataField(QLatin1String(field));
    if constexpr (requires { edit->EditLabel(); }) {
        edit->EditLabel()->setText(caption);
        edit->SetLabelPosition(TEditLabelLink::lpAbove);
    }
    return edit;
}

// A named group box with a horizontal layout.
QGroupBox *Group(QWidget *parent, const char *name, const QString &title);

// A focus-out handler of a data-aware edit, run after the edit's own exit step (which writes
// the value); a failure is shown.
void OnExit(QWidget *edit, std::function<void()> handler);
// A focus-in handler of a data-aware edit, run after the edit's own enter step.
void OnEnter(QWidget *edit, std::function<void()> handler);
// Runs the handler when the focus leaves the widget (or one of its children) for a control
// outside it.
void OnGroupExit(QWidget *box, std::function<void()> handler);

// The edit refuses a trimmed text with a blank inside: "Неверно заполнен номер!".
void RefuseNumberWithBlanks(QLineEdit *edit);

// With a blank number other than 0 the check digit must be the sale's; otherwise the focus goes
// to the number edit and "Ошибка в контрольном разряде\r\nОжидается: " + the digit is raised.
void CheckBlankCheckDigit(TpdSale *sale, QWidget *numberEdit);
// The same for the reservation-system ticket number, when there is one.
void CheckTicketCheckDigit(TpdSale *sale, QWidget *numberEdit);

// Whether the interface speaks English (locale 1033), and a caption by its resource name from the
// language file, else the built-in text.
bool IsEnglish();
QString ResourceText(const char *name, const char *builtIn);

// "Копия" of a ticket dialog: the copy of the sale's check is printed with "Чек" off, which comes
// back only while the check is not printed (payments needing no check count as printed).
void PrintCheckCopy(TDMSession *session, QWidget *owner, TpdSale *sale, QWidget *checkButton);

// "Над бланком уже проведена данная операция".
QString DuplicateOperationText();

// The reports a sale was read with are no properties: a copy of the sale takes them along.
void KeepLoadedReports(TpdSale *to, TpdSale *from);

// Sends the ticket alone for payment at the cash desk: status 3, saved, then the group payment
// of this one ticket with the payer dialog; the ticket is marked modified. Any failure other
// than an abort runs onFailure and is raised as "Операция создания квитанции прекращена".
void SendTicketForPayment(TDMSession *session, TpdSale *sale, QObject *owner, const std::function<void()> &onFailure);

// The "OK" and "Отмена" buttons of a small dialog.
struct TOkCancelButtons
{
    QPushButton *Ok = nullptr;
    QPushButton *Cancel = nullptr;
};
// Adds a stretch, then "OK" ("btnOk", the default button, running onOk) and "Отмена" ("btnCancel",
// rejecting the dialog) to the button row. With moveOn, OK answers only from the OK button
// itself: Enter in a field reaches the default button and only runs moveOn (the focus moves on),
// and "Отмена" takes no Enter of its own.
TOkCancelButtons AddOkCancelButtons(QDialog *dialog, QBoxLayout *row, std::function<void()> onOk,
                                    std::function<void()> moveOn = {});

} // namespace ScsTicketDlg
