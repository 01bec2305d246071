// The list of the reports to airlines with the commands on one report as a whole: the BSP file
// of a report and a new report from one, the airline report XML file, the check window, the
// route texts and XT taxes of its sales, and the posting of reports into accounting entries.
#pragma once

#include <flow/windows/flow_doc_lists.h>

#include <memory>

class QAction;
class QMenu;
class TpdScsReport;

// The texts of the list's questions and refusals.
inline const char *const ScsReportDeleteQuestion =
    "Удаляемый отчёт содержит бланки. \r\nБланки будут удалены. \r\nПродолжить удаление?";
inline const char *const ScsReportPostInWork = "Работа с документом не завершена. Формировать проводки нельзя.";
// The procedures the posting runs by name: the open one removes the report's entries, the close
// one makes them again.
inline const char *const ScsReportPostOpenProc = "OpenForWire";
inline const char *const ScsReportPostCloseProc = "CreateWireFromReportKassir";

// The XML file proposed for a report: the airline code and the period
// ("628_2024_01_01-2024_01_31.xml").
QString ScsReportXmlFileName(TpdScsReport *report);

// "Отчёты по продаже для А/К": the reports of the node's processes in the work period (mode 1)
// or the reports of the organisation whose id is the list parameter (mode 2).
class TFormScsReport : public TFormFlowcxDoc2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10102")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsReport")
    Q_CLASSINFO("PDListClass", "TpdScsReportList")
public:
    Q_INVOKABLE explicit TFormScsReport(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsReport() override;

    // The list loading mode: 1 by the filter and the node, 2 by the list parameter; another one
    // is refused when the list loads.
    int LoadMode = 1;

    QAction *pmSaveBSP;
    QAction *pmLoadBSP;
    QAction *pmSaveXML;
    QMenu *btTreeAdmin;
    QAction *pmCheckReport;
    QAction *pmCalcFareBasis;
    QAction *pmXT;

    void CreateListByFilter() override;
    // List kind 2 loads in mode 2; other kinds load by the form's mode.
    void CreateListByType() override;
    // The number of the list's navigation-tree node: the report dialog takes its node from it.
    QVariant GetDialogValue() override;
    // The two extra values of the BSP import dialog.
    virtual QVariant BspImportExtra1() { return 0; }
    virtual QVariant BspImportExtra2() { return 0; }

    // --- commands ----------------------------------------------------------------------------
    // Delete: the blank warning first, then the document operations.
    void DeleteReport();
    void pmSaveBSPClick();
    void pmLoadBSPClick();
    void pmSaveXMLClick();
    void pmCheckReportClick();
    void pmCalcFareBasisClick();
    void pmXTClick();
    // "Сформировать проводки": each selected report (the current one without a selection) in
    // a transaction of its own; a failure rolls that report back and stops, the reports before
    // it stay posted.
    void PostReports();

    // The report of the current row, loaded afresh as the list's class; none on an empty list.
    std::unique_ptr<TpdScsReport> LoadCurrentReport();

protected:
    // The BSP export form with the report, modally (the inspector's list sets its flags).
    virtual void showBspExport(TpdScsReport *report);

private:
    void loadByMode();
};

void RegisterScsReportForms();
void UnregisterScsReportForms();
