// The blank-number dialog of an executive account.
#include "scs_sp_account_num_bso.h"

#include "scs_ticket_dlg_common.h"

#include <sales/model/scs_sp_account.h>

#include <forms/base/params_edit.h>
#include <forms/controls/labeled_edits.h>

#include <core/base/fw_exceptions.h>

// The field is bound to NumBso of the head dataset, so typed text travels through the dataset into
// the working copy that Validate reads.
TFormSpAccountNumBSO::TFormSpAccountNumBSO(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Введите номер БСО"));
    edNumBso = ScsTicketDlg::BoundEdit<TbrxDBEditLabeled>(DatasetHead(), ClientArea(), "edNumBso", "NumBso",
                                                          QStringLiteral("№ БСО"));
    edNumBso->setGeometry(12, 28, 260, 22);
    ClientArea()->setMinimumSize(290, 64);
}

bool TFormSpAccountNumBSO::Validate()
{
    // Text still being typed must reach the working copy first, otherwise the checks below would
    // judge the previous number.
    commitPendingEdits();
    auto *account = qobject_cast<TpdScsSpAccount *>(WorkingCopy());
    const QString number = account ? account->NumBso().trimmed() : QString();
    if (number.isEmpty())
        throw EFWError(QStringLiteral("Номер БСО должен быть непустой."));
    // the caller's account keeps the number it had until OK copies the dialog's into it
    const TParamsEdit *edit = EditParams();
    // Without edit parameters or an account in them there is nothing to compare with, and only the
    // empty check applies.
    auto *original = edit ? qobject_cast<TpdScsSpAccount *>(edit->PDObject) : nullptr;
    // Both sides are trimmed, so turning "123" into "123 " still counts as unchanged.
    if (original && number == original->NumBso().trimmed())
        throw EFWError(QStringLiteral("Необходимо изменить номер БСО"));
    return TFormBaseDB::Validate();
}
