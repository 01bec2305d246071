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
class QMenu;
class QPushButton;
class QTabBar;
class TpdSale;
class TpdScsReport;

// The operations object run for one line of the report.
class TProcOperationsScsReport : public TProcOperationsDoc
{
public:
    bool Execute() override;
};

// The blank-number dialog a line is entered through: 1 on OK, the sale of the parameters then
// holding the entered values.
using TFillNumDialogClass = std::function<int(const TFillNumParams &params, QWidget *owner)>;

class TFormScsReportDlg : public TFormBaseCxGridDlg
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdScsReport")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsReportDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsReportDlg() override;

    // --- virtual operations, in slot order ---------------------------------------------------
    // Reloads the line list from the list template.
    virtual void RefreshExecute();
    // The number of blanks of the report, counted in the database.
    virtual int CountReportBlanks();
    // Deletes the sale of one line (a line of a cashier report takes out that cashier report).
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
    void Localize() override;
    void DBGridDblClick() override;

    TpdScsReport *Report() const;
};

void RegisterScsReportDlgForms();
void UnregisterScsReportDlgForms();
