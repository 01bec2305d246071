// The ticket office's finance check report dialog.
#include "scs_check_report_dlg.h"

#include "fin_check_dlg.h"
#include "fin_check_dlg_short.h"
#include "scs_check_dlg.h"

#include <fiscal/form_base_sales_register.h>

#include <finance/model/fin_check.h>
#include <finance/model/fin_pd_fiscal_operations.h>
#include <flow/flow_pd_process_in.h>

#include <forms/base/params_edit.h>
#include <forms/base/slot_edge.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>

#include <memory>

TFormScsCheckReportDlg::TFormScsCheckReportDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDatDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Фискальный отчет"));
    DataGrid *grid = DBGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {{"Num", "Номер", GridColumnKind::Number, 80}, {"Dat", "Дата", GridColumnKind::Date, 90},
                   {"InfoLine", "Содержание", GridColumnKind::Text, 240},
                   {"PSumLine", "Сумма", GridColumnKind::Currency, 100}};
    for (const auto &c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
}

TpdFinCheckReport *TFormScsCheckReportDlg::report() const
{
    return qobject_cast<TpdFinCheckReport *>(WorkingCopy());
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

void TFormScsCheckReportDlg::OpenCheck()
{
    auto *line = qobject_cast<TpdFinCheck *>(Dataset()->GetCurrentObject());
    TpdFinCheckReport *doc = report();
    if (!line || !doc)
        return;
    TDMSession *session = line->GetSession();
    const bool printed = !FiscalQueryRows(session, &TpdFiscalOperations::staticMetaObject, {IDToStr(line->GetID())},
                                          {QStringLiteral("CheckID")}, QStringLiteral("FinCheckIsPrinted"))
                              .isEmpty();
    const int mode = printed || !doc->FrDat().isNull() ? TParamsEdit::mdView : TParamsEdit::mdEdit;
    TpdProcessIn *process = line->FlowProcessIn();
    const QMetaObject *cls = CheckDialogClass(process ? process->Form() : QString());
    const int row = Dataset()->CurrentRow();
    TFormBaseDBGridDlg::Execute(cls, line, mode, doc, session);
    RefreshLines();
    Dataset()->SetCurrentRow(row);
}

void TFormScsCheckReportDlg::DBGridDblClick()
{
    RunGuarded([this] { OpenCheck(); });
}
