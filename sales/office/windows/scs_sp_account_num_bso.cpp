// The blank-number dialog of an executive account.
#include "scs_sp_account_num_bso.h"

#include "scs_ticket_dlg_common.h"

#include <sales/model/scs_sp_account.h>

#include <forms/controls/labeled_edits.h>

#include <core/base/fw_exceptions.h>

TFormSpAccountNumBSO::TFormSpAccountNumBSO(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Введите номер БСО"));
    edNumBso = ScsTicketDlg::BoundEdit<TbrxDBEditLabeled>(DatasetHead(), ClientArea(), "edNumBso", "NumBso",
                                                          QStringLiteral("№ БСО"));
    edNumBso->setGeometry(12, 28, 260, 22);
    ClientArea()->setMinimumSize(290, 64);
}

void TFormSpAccountNumBSO::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    auto *account = qobject_cast<TpdScsSpAccount *>(WorkingCopy());
    m_oldNumber = account ? account->NumBso() : QString();
}

bool TFormSpAccountNumBSO::Validate()
{
    commitPendingEdits();
    auto *account = qobject_cast<TpdScsSpAccount *>(WorkingCopy());
    const QString number = account ? account->NumBso().trimmed() : QString();
    if (number.isEmpty())
        throw EFWError(QStringLiteral("Номер БСО должен быть непустой."));
    if (number == m_oldNumber.trimmed())
        throw EFWError(QStringLiteral("Необходимо изменить номер БСО"));
    return TFormBaseDB::Validate();
}
