// The payment lines' list, the bookmark tabs of agent invoices and their registration.
#include "scs_sp_account_agent_lists.h"

#include "scs_agent_account_report.h"
#include "scs_sp_account_agent.h"
#include "scs_sp_account_agent_dlg.h"

#include <sales/model/scs_sp_account_agent.h>
#include <sales/model/scs_sp_account_line_oplata.h>

#include <flow/flow_doc.h>
#include <flow/flow_doc_list_logic.h>
#include <flow/windows/flow_dlg_registry.h>

#include <reports/report_registry.h>

#include <refbooks/windows/sprstd_grid_columns.h>

#include <forms/base/form_base_mdi.h>
#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

#include <QAction>
#include <QToolBar>

// --- "Линии оплаты по инвойсу" ---------------------------------------------------------------------

TFormScsSpAccountLineOplata::TFormScsSpAccountLineOplata(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Линии оплаты по инвойсу"));
    DataGrid *grid = DBGrid();
    // A dotted name is a path through a linked object, and LoadList relies on that dot to find
    // these columns. The last four columns are added hidden.
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
        bool visible;
    } columns[] = {{"IsDocAssigned", "Включен в опись", GridColumnKind::Check, 70, true},
                   {"DatDoc", "Дата док-та", GridColumnKind::Date, 80, true},
                   {"AddDat", "Дата оплаты", GridColumnKind::Date, 80, true},
                   {"ScsTypePay.Kod", "Тип", GridColumnKind::Text, 50, true},
                   {"ScsTypePay.Name", "Название оплаты", GridColumnKind::Text, 140, true},
                   {"Currency.Kod", "Вал. оплаты", GridColumnKind::Text, 60, true},
                   {"Psum", "Сумма", GridColumnKind::Currency, 90, true},
                   {"AddNum", "№ плат. док-та", GridColumnKind::Text, 100, true},
                   {"AddInf", "Плательщик", GridColumnKind::Text, 140, true},
                   {"BankDoc", "Банк эмитент", GridColumnKind::Text, 120, true},
                   {"Org.Name", "Организация", GridColumnKind::Text, 160, true},
                   {"ScsSpAccount.Num", "№ инвойса", GridColumnKind::Number, 70, false},
                   {"ScsSpAccount.Dat", "Дата инвойса", GridColumnKind::Date, 80, false},
                   {"ChangeTime", "Изменено", GridColumnKind::DateTime, 120, false},
                   {"Owner", "Владелец", GridColumnKind::Text, 90, false}};
    for (const auto &c : columns)
        AddListColumn(grid, QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width, true, c.visible);
    // Clearing the handlers takes insert, edit, copy, delete and the form away from this list,
    // which only displays payment lines.
    for (const char *action : {"aInsert", "aEdit", "aCopy", "aDelete", "aForm"})
        SetActionHandler(QLatin1String(action), nullptr);
    SetListReadOnly(true);
    ToolButtonsPanel()->hide();
}

void TFormScsSpAccountLineOplata::CreateListByType()
{
    // For any other list type no list is set here.
    if (ListType != ForListCheck)
        return;
    const QVariantList values = GetListParam().toList();
    // A missing element becomes an invalid QVariant instead of an out-of-range read, so a short
    // parameter list still yields three query values.
    const auto element = [&values](int i) { return i < values.size() ? values[i] : QVariant(); };
    SetList(TPDList::CreateBySQLFile(&TpdScsAgentSpAccountLineOplataList::staticMetaObject, GetSession(),
                                     &TpdScsAgentSpAccountLineOplata::staticMetaObject,
                                     QVariantList {element(0), element(2), element(3)},
                                     QStringList {QStringLiteral("aCurrencyID"), QStringLiteral("aTypePayID"),
                                                  QStringLiteral("aDat")},
                                     QStringLiteral("CreateForListCheck")));
}

// The base class loads first, and the dataset is then extended with the linked fields. The paths
// are taken from the grid itself, so a new dotted column needs no change here, and hidden columns
// are covered too.
void TFormScsSpAccountLineOplata::LoadList()
{
    TFormBaseDBGrid::LoadList();
    QStringList paths;
    const DataGrid *grid = DBGrid();
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).fieldName.contains(QLatin1Char('.')))
            paths << grid->column(i).fieldName;
    if (Dataset())
        Dataset()->ExtendDefaultFields(GetPDClass(), paths);
}

// --- bookmark tabs -------------------------------------------------------------------------------

int TSabreSpAccountBookmark::TabOf(int status, double psumRent)
{
    // The comparison with zero is exact: a psumRent of 0.01 or -0.01 keeps the invoice in the
    // InWork tab whatever its status.
    return psumRent == 0 && status != FlowStatus::InWork && status != FlowStatus::Exported
        ? FlowBookmarkTab::Processed
        : FlowBookmarkTab::InWork;
}

// Each text starts with " and " because it is meant to follow conditions already in a query, and
// the outer brackets keep its "or" parts from mixing with them. For non-null values the second
// condition is the negation of the first, so a change to one needs the matching change to the
// other. For example, sums of 100 and 40 select the InWork tab under any status, while 100 and 100
// leave the decision to the status.
QString TSabreSpAccountBookmark::TabCondition(int tab)
{
    const QString inWork = IDToStr(TObjectID::fromInt(FlowStatus::InWork));
    const QString exported = IDToStr(TObjectID::fromInt(FlowStatus::Exported));
    const QString imported = IDToStr(TObjectID::fromInt(FlowStatus::Imported));
    switch (tab) {
    case FlowBookmarkTab::InWork:
        return QStringLiteral(" and ((status = ") + inWork + QStringLiteral(" or status = ") + exported
            + QStringLiteral(" or status = ") + imported + QStringLiteral(") or (psum_s_nds_curr <> opl_psum_curr))");
    case FlowBookmarkTab::Processed:
        return QStringLiteral(" and ((status <> ") + inWork + QStringLiteral(" and status <> ") + exported
            + QStringLiteral(" and status <> ") + imported + QStringLiteral(") and (psum_s_nds_curr = opl_psum_curr))");
    // Other tabs get no extra condition, so they are not narrowed here.
    default:
        return QString();
    }
}

int TSabreSpAccountBookmark::GetObjectTab(TPDObject *object)
{
    // An object of another class, or a null one, goes to the base class's rule, since only an
    // agent invoice has the status and psumRent read below.
    auto *invoice = qobject_cast<TpdScsSpAccountAgent *>(object);
    if (!invoice)
        return TFlowDocBookmark::GetObjectTab(object);
    return TabOf(invoice->Status(), invoice->PSumRent());
}

void TSabreSpAccountBookmark::GetTabCondition(QString &text)
{
    // The incoming text is replaced, not extended, and the result depends on CurrentTab at the
    // moment of the call.
    text = TabCondition(CurrentTab);
}

// --- registration --------------------------------------------------------------------------------

void RegisterScsSpAccountAgentForms()
{
    // The class name is looked up first, so a repeated call does not register this form again; the
    // dialog below is guarded in the same way. The last two calls run every time and have no such
    // check here.
    if (!LookupFormClass(QLatin1String(TFormScsSpAccountLineOplata::staticMetaObject.className())))
        RegisterFormClass(&TFormScsSpAccountLineOplata::staticMetaObject, QStringLiteral("Линии оплаты по инвойсу"));
    if (!FindFlowDlgForm(QLatin1String(TFormScsSpAccountDlgAgentDlg::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsSpAccountDlgAgentDlg::staticMetaObject, QStringLiteral("Линии оплаты"));
    RegisterScsAgentAccountReport();
    RegisterScsSpAccountAgentWindows();
}

// This undoes the four registrations in the same order. The forms are named by their meta-objects,
// so a form added to the function above must be added here as well.
void UnregisterScsSpAccountAgentForms()
{
    UnregisterFormClass(&TFormScsSpAccountLineOplata::staticMetaObject);
    UnregisterFlowDlgForm(&TFormScsSpAccountDlgAgentDlg::staticMetaObject);
    UnregisterScsAgentAccountReport();
    UnregisterScsSpAccountAgentWindows();
}
