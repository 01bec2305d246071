// The ticket office's finance check report dialog.
#include "scs_check_report_dlg.h"

#include "fin_check_dlg.h"
#include "fin_check_dlg_short.h"
#include "scs_check_dlg.h"

#include <fiscal/proc_oper_check.h>

TFormScsCheckReportDlg::TFormScsCheckReportDlg(QWidget *owner, const QString &keySuffix)
    : TFormFinCheckReportDlg(owner, keySuffix)
{
}

// Static, so the class can be picked without a report window. A resolved name of
// "TFormFinCheckDlg" gives that finance dialog; a name that matches none of the three listed
// classes falls back to the ticket office's dialog.
const QMetaObject *TFormScsCheckReportDlg::CheckDialogClass(const QString &processForm)
{
    const QString form = FinCheckDialogForm(processForm, QStringLiteral("TFormScsCheckDlg"));
    for (const QMetaObject *cls : {&TFormFinCheckShortNotCheckDlg::staticMetaObject, &TFormFinCheckShortDlg::staticMetaObject,
                                   &TFormFinCheckDlg::staticMetaObject})
        if (form == QLatin1String(cls->className()))
            return cls;
    return &TFormScsCheckDlg::staticMetaObject;
}

// Returns the resolved name as it is, without matching it against the classes CheckDialogClass
// knows.
QString TFormScsCheckReportDlg::CheckDialogForm(const QString &processForm) const
{
    return FinCheckDialogForm(processForm, QStringLiteral("TFormScsCheckDlg"));
}
