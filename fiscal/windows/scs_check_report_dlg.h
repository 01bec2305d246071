// "Фискальный отчет" of the ticket office: a finance check report with its checks, each check
// opened in the dialog its business process names (the ticket office's check dialog unless the
// process names a finance one).
#pragma once

#include <flow/windows/flow_doc_dialogs.h>

#include <memory>

class TPDList;
class TpdFinCheck;
class TpdFinCheckReport;

class TFormScsCheckReportDlg : public TFormFlowDocNumDatDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinCheckReport")
public:
    Q_INVOKABLE explicit TFormScsCheckReportDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsCheckReportDlg() override;

    // The dialog of a check of a process with that form name.
    static const QMetaObject *CheckDialogClass(const QString &processForm);
    // The current check in its dialog: for viewing once a receipt was printed for it or the
    // shift is closed, else for editing; the lines are read again after.
    void OpenCheck();

    void DBGridDblClick() override;
    // The lines are the checks of the report (FinCheckReportId).
    void LoadList() override;
    void LoadDetails() override;

private:
    TpdFinCheckReport *report() const;

    std::unique_ptr<TPDList> m_checks;
};
