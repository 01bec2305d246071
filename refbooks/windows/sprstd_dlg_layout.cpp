// Small helpers the reference-book dialogs lay their edits out with.
#include "sprstd_dlg_layout.h"

#include <forms/base/form_base_db.h>

#include <core/system/sys_pd_common.h>

#include <QGridLayout>
#include <QLabel>

// Places captions in dialog grids and tells whether the user administers a dialog's book.
QLabel *AddCaption(QGridLayout *grid, const QString &text, int row, int column, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    grid->addWidget(label, row, column);
    return label;
}

bool AdministersBook(TFormBaseDB *form)
{
    // A general administrator passes without the form's tree node being looked at.
    if (IsAdministrator())
        return true;
    return IsTreeAdmin(form->TreeNode());
}
