// The ticket office's finance check report dialog.
#include "scs_check_report_dlg.h"

#include "fin_check_dlg.h"
#include "fin_check_dlg_short.h"
#include "scs_check_dlg.h"

TFormScsCheckReportDlg::TFormScsCheckReportDlg(QWidget *owner, const QString &keySuffix)
    : TFormFinCheckReportDlg(owner, keySuffix)
{
}

const QMetaObject *TFormScsCheckReportDlg::CheckDialogClass(const QString &processForm)
{
    // The short names hold the full one: they are tested first.
    if (processForm.contains(QLatin1String("TFormFinCheckShortNotCheckDlg")))
        return &TFormFinCheckShortNotCheckDlg::staticMetaObject;
    if (processForm.contains(QLatin1String("TFormFinCheckShortDlg")))
        return &TFormFinCheckShortDlg::staticMetaObject;
    if (processForm.contains(QLatin1String("TFormFinCheckDlg")))
        return &TFormFinCheckDlg::staticMetaObject;
    return &TFormScsCheckDlg::staticMetaObject;
}

QString TFormScsCheckReportDlg::CheckDialogForm(const QString &processForm) const
{
    return QLatin1String(CheckDialogClass(processForm)->className());
}
