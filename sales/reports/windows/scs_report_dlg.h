// "Отчёты по продаже для авиакомпаний": the dialog of one report to an airline, its head above
// the ticket sales it holds, with the bulk commands (all sales of the period, the sales of
// cashier reports) and the line commands (a blank through the blank-number dialog, a copy, edit,
// view, delete, register, business process, log).
#pragma once

#include "scs_fill_num.h"

#include <flow/flow_operations.h>
#include <forms/lists/form_base_cx_grid_dlg.h>

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabBar;
class QToolBox;
class QToolButton;
class TbrxDBButtonEdit;
class TbrxDBButtonEditLabeled;
class TbrxDBDateEditLabeled;
class TbrxDBEditLabeled;
class TbrxDBMemo;
class TpdSale;
class TpdScsReport;
class TSDQuery;
class TSDQueryModel;

// The operations object run for one line of the report.
class TProcOperationsScsReport : public TProcOperationsDoc
{
public:
    bool Execute() override;
};

// The blank-number dialog a line is entered through: 1 on OK, the sale of the parameters then
// holding the entered values.
using TFillNumDialogClass = std::function<int(const TFillNumParams &params, QWidget *owner)>;

// The list template of the dialog's lines (a script whose Result is the SQL): under the report
// templates folder when the named texts are files, by the name alone in the bundle.
QString ScsReportDlgListTemplate(bool interBase);

class TFormScsReportDlg : public TFormBaseCxGridDlg
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdScsReport")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    // The line commands of AddReportLine.
    enum TLineMode { lmInsert = 0, lmCopy = 3 };

    Q_INVOKABLE explicit TFormScsReportDlg(
        QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsReportDlg() override;

    // --- virtual operations, in slot order ---------------------------------------------------
    // Reloads the line list from the list template; the head locks while it has rows.
    virtual void RefreshExecute();
    // The number of blanks of the report, counted in the database.
    virtual int CountReportBlanks();
    // Deletes the sale of one line; a line of a cashier report takes out that cashier report.
    virtual void DeleteReportLine(TpdSale *sale);
    // Whether the report is a cashier report (its lines then come by the cashier report link).
    virtual bool IsKassirReport();
    // The operations object an edit or view of a line runs.
    virtual std::unique_ptr<TProcOperationsDoc> GetOperationsClass();
    // The blank-number dialog of a new line.
    virtual TFillNumDialogClass GetFillNumDialogClass();

    // --- framework operations ----------------------------------------------------------------
    bool Validate() override;
    bool ApplyChanges() override;
    void LoadDetails() override;
    void LoadList() override;
    void Localize() override;
    void DBGridDblClick() override;
    void UpdateActions(TPDListDataset *dataset = nullptr) override;

    TpdScsReport *Report() const;

    // --- the line list -----------------------------------------------------------------------
    TSDQueryModel *Lines() const;
    int LineCount() const;
    // The current line's sale id (none without a row).
    TObjectID CurrentLineID() const;
    // Puts the grid on the line of the sale; the first row when it is not listed.
    void LocateLine(TObjectID saleId);
    QTabBar *ListSetLines() const { return m_listSet; }

    // --- commands ----------------------------------------------------------------------------
    void pmInsertKassirClick();
    void N1Click();
    void pmLoadAllClick();
    void pmUnloadAllClick();
    void btChangeReestrClick();
    void btChangeProcessClick();
    void btLogClick();
    void btBspClick();
    void btReportsClick();
    void DeleteLineExecute();
    // A new line (insert, copy, the side bar's sale and refund); typeOperationCode 0 keeps the
    // source's operation type.
    void AddReportLine(int mode, int typeOperationCode = 0);
    // The head validated and, when it changed, applied and committed before a line is added;
    // false stops the line.
    bool SaveHeadBeforeLine();
    // KolBso counted again and the head locked while there are lines.
    void RecountAndLockHead();
    // Edit (1) or view (2) of the current line through the operations object.
    void RunLineOperation(int mode);
    // The print of the side bar: the print checks, then the report by that print form.
    void PrintByForm(TObjectID procOutId);

    // --- head editing ------------------------------------------------------------------------
    void edKodAviaButtonClick();
    void edKodAviaExit();
    void edOrgButtonClick();
    void edOrgExit();
    void edpPdrNameButtonClick();
    void edFlowProcessInButtonClick();
    void edContractButtonClick();
    void OrgIDChanged();

    // --- components --------------------------------------------------------------------------
    QGroupBox *gbKodAvia = nullptr;
    QGroupBox *gbAgent = nullptr;
    QGroupBox *gbParams = nullptr;
    QGroupBox *gbContract = nullptr;
    TbrxDBButtonEdit *edKodAvia = nullptr;
    TbrxDBButtonEdit *edOrg = nullptr;
    TbrxDBButtonEdit *edpPdrName = nullptr;
    TbrxDBEditLabeled *edNum = nullptr;
    TbrxDBButtonEditLabeled *edFlowProcessIn = nullptr;
    TbrxDBDateEditLabeled *edDaBeg = nullptr;
    TbrxDBDateEditLabeled *edDatEnd = nullptr;
    TbrxDBButtonEdit *edContract = nullptr;
    TbrxDBMemo *edInfo = nullptr;
    QAction *pmInsertKassir = nullptr;
    QAction *N1 = nullptr;
    QAction *pmLoadAll = nullptr;
    QAction *pmUnloadAll = nullptr;
    QAction *btChangeReestr = nullptr;
    QAction *btChangeProcess = nullptr;
    QAction *btLog = nullptr;
    QPushButton *btBsp = nullptr;
    QPushButton *btReports = nullptr;
    // Side bar: group 0 the blanks (sale, refund), group 1 the print forms of the process.
    QToolBox *SideBar = nullptr;
    QList<QToolButton *> SideItems(int group) const;
    // The contract chooser's condition as the organisation sets it.
    QString ContractCondition() const { return m_contractCondition; }

protected:
    void FormShow() override;
    bool FormCloseQuery(int &result) override;
    // The current OrgID is the own organisation's.
    bool IsOwnOrg() const;

private:
    void applyOrgToContract();
    void fillPrintItems();
    // The commit of a bulk or line command, after the cached sales were dropped and the list read.
    void afterBulkChange(bool markChanged);
    void reopenHead();
    void setHeadField(const QString &field, const QVariant &value);
    void hideCancelWithLines();
    void updateLineActions();

    QTabBar *m_listSet = nullptr;
    std::unique_ptr<TSDQuery> m_query;
    std::unique_ptr<TSDQueryModel> m_lines;
    QList<QWidget *> m_sideGroups;
    QString m_contractCondition;
    bool m_loaded = false;
};

void RegisterScsReportDlgForms();
void UnregisterScsReportDlgForms();
