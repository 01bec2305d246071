// "Фискальный отчет" of the ticket office: the finance check report's dialog, each check opened in
// the dialog its business process names (the ticket office's check dialog unless the process names
// a finance one).
#pragma once

#include "fin_check_report_dlg.h"

class TFormScsCheckReportDlg : public TFormFinCheckReportDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinCheckReport")
public:
    Q_INVOKABLE explicit TFormScsCheckReportDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The dialog of a check of a process with that form name.
    static const QMetaObject *CheckDialogClass(const QString &processForm);
    QString CheckDialogForm(const QString &processForm) const override;
};
