// What the ticket dialogs share: their bound edits and groups, a typed number without blanks
// inside, the check digits of the blank and ticket numbers, the steps run when the focus leaves
// an edit or a group, and the text of a blank that already carries the operation.
#pragma once

#include <forms/controls/labeled_edits.h>

#include <QString>

#include <functional>

class QGroupBox;
class QLineEdit;
class QWidget;
class TPDListDataset;
class TpdSale;

// An edit of the kind bound to the field of the head dataset, its caption above it.
template<typename Edit>
Edit *ScsBoundEdit(TPDListDataset *head, QWidget *parent, const char *name, const char *field, const QString &caption)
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

// A group box with a row layout.
QGroupBox *ScsGroup(QWidget *parent, const char *name, const QString &title);

// The edit refuses a trimmed text with a blank inside: "Неверно заполнен номер!".
void RefuseNumberWithBlanks(QLineEdit *edit);
// The handler runs after the edit's own exit step (which writes the value).
void OnEditExit(QWidget *edit, std::function<void()> handler);
// The handler runs when the focus leaves the group for a control outside it.
void OnGroupExit(QGroupBox *box, std::function<void()> handler);

// With a blank number other than 0 the check digit must be the sale's; otherwise the focus goes
// to the number edit and "Ошибка в контрольном разряде\r\nОжидается: " + the digit is raised.
void CheckBlankCheckDigit(TpdSale *sale, QWidget *numberEdit);
// The same for the reservation-system ticket number, when there is one.
void CheckTicketCheckDigit(TpdSale *sale, QWidget *numberEdit);

// "Над бланком уже проведена данная операция".
QString DuplicateOperationText();
