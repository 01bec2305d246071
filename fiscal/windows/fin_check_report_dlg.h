// "Фискальный отчет": the dialog of a finance check report (the cashier's shift on one
// registrar) with its checks as lines: the rests, the X and Z reports, the emergency close, the
// side bar that adds money operations and operations without a receipt and prints the report,
// and opening and deleting its checks.
//
// Other windows open it as any document dialog: TFormBaseDB::ExecuteParams (or CreateWithParams,
// LoadDetails, exec) with a TParamsEdit over a TpdFinCheckReport, mode 0 insert, 1 edit, 2 view.
// A new report in fiscal mode asks the registrar its number and refuses to open (EFWError) while
// another report of the registrar and process has its shift open.
#pragma once

#include <flow/windows/flow_doc_dialogs.h>

#include <core/base/fw_ids.h>

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolBox;
class QToolButton;
class TPDList;
class TpdFinCheck;
class TpdFinCheckReport;

class TFormFinCheckReportDlg : public TFormFlowDocNumDatDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinCheckReport")
public:
    Q_INVOKABLE explicit TFormFinCheckReportDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormFinCheckReportDlg() override;

    void LoadDetails() override;
    // The checks from the form's list file ("0.sql" of its settings, parameter DocID = the
    // report's id), or the report's own lines without that file; the current check stays current.
    void LoadList() override;
    void DBGridDblClick() override;

    // "Остатки": the rests text in a message window.
    void FiscalRest();
    // "X - отчет" and "Z- отчет".
    void CheckPrintX();
    void CheckPrint();
    // The right click on "Аварийное закрытие", and its click once activated.
    void ActivateCloseFr();
    void CloseFr();
    // "Экспорт в 1С": the answer file of the current check.
    void Export1S();
    // A side-bar item: a new check of the process in this report.
    void AddCheck(TObjectID processId, bool withoutReceipt);
    // A print form of the side bar.
    void PrintByForm(TObjectID printFormId);
    // The current check in its dialog: for viewing once printed or after the shift, else edited.
    void OpenCheck();
    // The dialog's form name of a check of a process with that form name.
    virtual QString CheckDialogForm(const QString &processForm) const;
    void DeleteCheck();

    QGroupBox *FiscalBox() const { return m_fiscalBox; }
    QPushButton *RestButton() const { return btFiscalRest; }
    QPushButton *XButton() const { return btCheckPrintX; }
    QPushButton *ZButton() const { return btCheckPrint; }
    QPushButton *CloseFrButton() const { return btCloseFr; }
    QAction *ExportItem() const { return btExport1S; }
    QToolBox *SideBar() const { return m_side; }
    // The items of the side bar's groups: 0 "Денежные операции", 1 "Операции без чека",
    // 2 "Печатные формы".
    QList<QToolButton *> SideItems(int group) const;
    QLineEdit *FrNumEdit() const { return edFrNum; }
    QLineEdit *FrDatEdit() const { return edFrDat; }

private:
    TpdFinCheckReport *report() const;
    TpdFinCheck *currentCheck() const;
    // The report's fields into the head's edits.
    void showFields();
    // The commands' state after the mode and the shift.
    void updateCommands();
    void fillSideBar();
    void fillGroup(int group, const QString &key, bool withoutReceipt);
    QToolButton *addSideItem(int group, const QString &caption, const std::function<void()> &run);
    void runShiftReport(bool z);

    QGroupBox *m_fiscalBox;
    QPushButton *btFiscalRest;
    QPushButton *btCheckPrintX;
    QPushButton *btCheckPrint;
    QPushButton *btCloseFr;
    QAction *btExport1S;
    QToolBox *m_side;
    QList<QWidget *> m_groups;
    QLineEdit *edMol;
    QLineEdit *edPdr;
    QLineEdit *edFrNum;
    QLineEdit *edFrOpenDat;
    QLineEdit *edFrDat;
    bool m_closeFrActive = false;
    std::unique_ptr<TPDList> m_lines;
};
