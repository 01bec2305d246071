// "Отчёты по продаже": the airline report dialog for reports whose sales arrive as rows of a
// spreadsheet, with the report's date and "Загрузить из Excel".
#pragma once

#include "scs_report_dlg.h"

class QGroupBox;
class TbrxDBDateEdit;
class TpdExcelImport;

class TFormScsReportDlgCvr : public TFormScsReportDlg
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdScsReport")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsReportDlgCvr(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsReportDlgCvr() override;

    // "Загрузить из Excel": the head validated, the import settings of ticket rows chosen, the
    // workbook read into sales of the report with a validator each, the log offered for saving,
    // then the list refreshed and the session committed. A cancel of the progress window or any
    // failure after the file was chosen rolls the session back: the import leaves no row.
    void btLoadFromExcelClick();

    QGroupBox *gbDateReport = nullptr;
    TbrxDBDateEdit *edDateReport = nullptr;
    QAction *btLoadFromExcel = nullptr;

private:
    // The settings the import runs with: the only one, or the one chosen in book 6061; none
    // when the chooser was left without a choice. Fails when there is none at all.
    TpdExcelImport *chooseSettings(TPDList *settings);
    // The head validated, saved when it changed and committed; false stops the import.
    bool storeHead();
    // "Сохранить лог загрузки?" and, once written, "Просмотреть файл?".
    void offerLog(const QStringList &log);
};

void RegisterScsReportDlgCvrForms();
void UnregisterScsReportDlgCvrForms();
