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
#include <core/model/fw_list.h>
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
                   {"CheckXmlName", "Файл", GridColumnKind::Text, 200},
                   {"Accepted", "Принято", GridColumnKind::Currency, 100}};
    for (const auto &c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
}

TFormScsCheckReportDlg::~TFormScsCheckReportDlg()
{
    Dataset()->SetPDList(nullptr);
}

void TFormScsCheckReportDlg::LoadDetails()
{
    TFormFlowDocNumDatDlg::LoadDetails();
    LoadList();
}

void TFormScsCheckReportDlg::LoadList()
{
    TpdFinCheckReport *doc = report();
    TPDListDataset *lines = Dataset();
    lines->Close();
    lines->SetPDList(nullptr);
    m_checks.reset();
    if (!doc)
        return;
    m_checks.reset(TPDList::CreateByFilter(doc->GetSession(), QVariantList {QVariant::fromValue(doc->GetID())},
                                           QStringList {QStringLiteral("FinCheckReportId")},
                                           &TpdFinCheck::staticMetaObject, &TpdFinCheckList::staticMetaObject));
    DeclareGridPathFields(lines, &TpdFinCheck::staticMetaObject, DBGrid());
    lines->SetPDList(m_checks.get());
    if (DBGrid()->dataset() != lines)
        DBGrid()->setDataset(lines);
    lines->Open();
}

TpdFinCheckReport *TFormScsCheckReportDlg::report() const
{
    // The report's working copy drops its id and shift fields (the report's copy rule): the
    // checks and the shift are those of the report edited.
    TParamsEdit *edit = EditParams();
    if (auto *edited = qobject_cast<TpdFinCheckReport *>(edit ? edit->PDObject : nullptr))
        return edited;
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
    LoadList();
    Dataset()->SetCurrentRow(row);
}

void TFormScsCheckReportDlg::DBGridDblClick()
{
    RunGuarded([this] { OpenCheck(); });
}
