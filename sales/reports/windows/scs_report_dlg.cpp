// The dialog of a report to an airline.
#include "scs_report_dlg.h"

#include <flow/windows/flow_dlg_registry.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_to_airline.h>

bool TProcOperationsScsReport::Execute()
{
    return TProcOperationsDoc::Execute();
}

TFormScsReportDlg::TFormScsReportDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridDlg(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormScsReportDlg"));
    setWindowTitle(QStringLiteral("Отчёты по продаже для авиакомпаний"));
}

TFormScsReportDlg::~TFormScsReportDlg() = default;

TpdScsReport *TFormScsReportDlg::Report() const
{
    return qobject_cast<TpdScsReport *>(WorkingCopy());
}

void TFormScsReportDlg::RefreshExecute() { }

int TFormScsReportDlg::CountReportBlanks()
{
    TpdScsReport *report = Report();
    return report ? TpdScsReport::CountBlanks(GetSession(), report->GetID()) : 0;
}

void TFormScsReportDlg::DeleteReportLine(TpdSale *sale)
{
    sale->Delete();
}

bool TFormScsReportDlg::IsKassirReport()
{
    return false;
}

std::unique_ptr<TProcOperationsDoc> TFormScsReportDlg::GetOperationsClass()
{
    return std::make_unique<TProcOperationsScsReport>();
}

TFillNumDialogClass TFormScsReportDlg::GetFillNumDialogClass()
{
    return [](const TFillNumParams &params, QWidget *owner) { return TFormFillNum::Execute(params, owner); };
}

bool TFormScsReportDlg::Validate()
{
    return TFormBaseCxGridDlg::Validate();
}

bool TFormScsReportDlg::ApplyChanges()
{
    return TFormBaseCxGridDlg::ApplyChanges();
}

void TFormScsReportDlg::LoadDetails()
{
    TFormBaseCxGridDlg::LoadDetails();
}

void TFormScsReportDlg::Localize()
{
    TFormBaseCxGridDlg::Localize();
}

void TFormScsReportDlg::DBGridDblClick()
{
    TFormBaseCxGridDlg::DBGridDblClick();
}

void RegisterScsReportDlgForms()
{
    if (!FindFlowDlgForm(QLatin1String(TFormScsReportDlg::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsReportDlg::staticMetaObject, QStringLiteral("Отчет по продаже для авиакомпаний"));
}

void UnregisterScsReportDlgForms()
{
    UnregisterFlowDlgForm(&TFormScsReportDlg::staticMetaObject);
}
