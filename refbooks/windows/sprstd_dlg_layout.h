// Small helpers the reference-book dialogs lay their edits out with.
#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QWidget;
class TFormBaseDB;
class TPDListDataset;

// Binds a data-aware edit to a field of the dialog's head dataset.
template <typename Edit>
Edit *BindHeadEdit(TPDListDataset *head, Edit *edit, const char *name, const QString &field)
{
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(head);
    edit->SetDataField(field);
    return edit;
}

// A caption in the grid's row and column; answers it.
QLabel *AddCaption(QGridLayout *grid, const QString &text, int row, int column, QWidget *buddy = nullptr);

// Whether the user administers the dialog's book: an administrator, or a tree administrator of
// the dialog's navigation-tree node.
bool AdministersBook(TFormBaseDB *form);
