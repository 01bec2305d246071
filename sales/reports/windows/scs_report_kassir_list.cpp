// The list of cashier reports.
#include "scs_report_kassir_list.h"

#include <sales/reports/scs_pd_report_to_airline.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <fiscal/form_base_sales_register.h>
#include <finance/model/fin_pd_fiscal_rest.h>
#include <refbooks/sprstd_constants.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/param_dialogs.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QTabBar>

#include <memory>

namespace {

// The columns the fiscal mode of the agency hides.
const char *const FiscalColumns[] = {"FrNum", "FrOpenDat", "FrDat"};

// An opener's date: a TDateTime or anything QVariant reads as a date and time.
TDateTime dateOf(const QVariant &v)
{
    // A missing opener value gives a default TDateTime, while another type, such as a QDateTime or
    // a text, is converted through QDateTime.
    if (v.metaType() == QMetaType::fromType<TDateTime>())
        return v.value<TDateTime>();
    return v.isValid() ? TDateTime::fromDateTime(v.toDateTime()) : TDateTime();
}

} // namespace

TFormScsReportKassir::TFormScsReportKassir(QWidget *owner, const QString &keySuffix)
    : TFormScsReport(owner, keySuffix)
{
    // The base constructor has already built the airline list's grid and menus, so the columns
    // here come after its own, and btTreeAdmin and the BSP and XML actions used below already
    // exist.
    setWindowTitle(QStringLiteral("Отчёт кассира"));
    DataGrid *grid = cxGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {{"Mol.Name", "Кассир", GridColumnKind::Text, 160},
                   {"FrNum", "Номер ФР", GridColumnKind::Text, 100},
                   {"FrOpenDat", "Смена открыта", GridColumnKind::DateTime, 130},
                   {"FrDat", "Смена закрыта", GridColumnKind::DateTime, 130}};
    for (const auto &c : columns) {
        const int column = grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
        grid->setColumnReadOnly(column, true);
    }

    // Handlers run inside RunGuarded and not straight from the signal, because Qt does not support
    // exceptions leaving a slot.
    const auto item = [this](QMenu *into, const char *name, const QString &caption, void (TFormScsReportKassir::*handler)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        into->addAction(a);
        connect(a, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    QMenu *menu = pmMainMenu();
    pmRecalcMoneyRest = item(menu, "pmRecalcMoneyRest", QStringLiteral("Пересчитать остатки"),
                             &TFormScsReportKassir::RecalcMoneyRest);
    // A shortcut with this context works only through a widget that holds the action, hence the
    // addAction on the form itself below; being in the menu alone would not make the keys work
    // across the form.
    pmRecalcMoneyRest->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    pmRecalcMoneyRest->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(pmRecalcMoneyRest);
    pmFrNum = item(btTreeAdmin, "pmFrNum", QStringLiteral("Номер ФР"), &TFormScsReportKassir::SetFrNumExecute);

    pmRefreshOnActivate = new QAction(QStringLiteral("Обновлять по активизации"), this);
    pmRefreshOnActivate->setObjectName(QStringLiteral("pmRefreshOnActivate"));
    pmRefreshOnActivate->setCheckable(true);
    pmRefreshOnActivate->setVisible(false);
    menu->addAction(pmRefreshOnActivate);
    // by the actions' own property names: the checks come back on the next run
    StoredProperties() << QStringLiteral("pmRefreshOnActivate.checked") << QStringLiteral("pmMultiSelect.checked");

    // the files of reports to airlines are not written from cashier reports
    for (QAction *a : {pmSaveBSP, pmLoadBSP, pmSaveXML})
        a->setVisible(false);

    // Changing the sheet reloads the list, but only once the form is visible and loading is
    // allowed, so sheet changes while the form is being set up start no query.
    if (QTabBar *sheets = ListSet())
        connect(sheets, &QTabBar::currentChanged, this, [this](int) {
            if (isVisible() && LoadAllowed())
                RunGuarded([this] { RefreshExecute(true); });
        });
}

TFormScsReportKassir::~TFormScsReportKassir() = default;

QVariant TFormScsReportKassir::openerValue(int index) const
{
    // A bare parameter counts as a list of one, so mode 4 may get just the node id instead of a
    // list. An index past the end gives an invalid QVariant and no failure: with two values
    // passed, openerValue(2) is invalid, and dateOf turns such a value into a default date.
    const QVariant param = GetListParam();
    const QVariantList values = param.typeId() == QMetaType::QVariantList ? param.toList() : QVariantList {param};
    return values.value(index);
}

bool TFormScsReportKassir::filterApplied() const
{
    return FilterFrame() && !FilterFrame()->GetWhereStr().trimmed().isEmpty();
}

void TFormScsReportKassir::CreateListByFilter()
{
    // Remembered for event(), which reads the list again on the next activation when a condition
    // was in force. CreateListByType loads the same way but leaves this flag alone.
    m_filterApplied = filterApplied();
    loadKassirList();
}

void TFormScsReportKassir::CreateListByType()
{
    loadKassirList();
}

bool TFormScsReportKassir::HasBookmarks()
{
    // Asks ListType and not m_mode, because m_mode is brought up to date only by loadKassirList
    // and could still hold the mode of an earlier load.
    return ListType != 5 && TFormScsReport::HasBookmarks();
}

void TFormScsReportKassir::loadKassirList()
{
    TDMSession *session = GetSession();
    // Types outside 2 to 5 fall back to mode 1: ListType 0 or 7 loads like the airline report
    // list, ListType 4 stays 4.
    m_mode = ListType >= 2 && ListType <= 5 ? ListType : 1;
    TpdTree *node = TreeNode();
    // Without a tree node the number declared for the form itself is used, so modes 2, 3 and 5
    // still have a number to select by.
    const int treeNum = node ? node->Num() : GetTreeNum();
    switch (m_mode) {
    case 2:
        // The opener's values go in here in reverse order: index 2 as the sub-division id, then
        // the dates at index 1 and index 0. Mode 5 below takes the same dates as index 0, then 1.
        SetList(TpdScsReportList::CreateKassirForPeriod(session, GetPDClass(), treeNum, FilterStr(),
                                                        VariantToObjectID(openerValue(2)), dateOf(openerValue(1)),
                                                        dateOf(openerValue(0))));
        break;
    case 3:
        SetList(TpdScsReportList::CreateByTreeNum(session, GetPDClass(), treeNum));
        break;
    case 4:
        SetList(TpdScsReportList::CreateByTree(session, QStringLiteral(" 0=0 "), GetPDClass(),
                                               VariantToObjectID(openerValue(0))));
        break;
    case 5:
        // Values and names are matched by position, so a new parameter has to go into both lists
        // at the same place. Tree is the only one that comes from this form and not from the
        // opener. The cast relies on the list being created from the metaobject passed in.
        SetList(static_cast<TpdScsReportList *>(TPDList::CreateBySQLFile(
            &TpdScsReportList::staticMetaObject, session, GetPDClass(),
            QVariantList {QVariant::fromValue(dateOf(openerValue(0))), QVariant::fromValue(dateOf(openerValue(1))),
                          QVariant::fromValue(VariantToObjectID(openerValue(2))),
                          openerValue(3).toString(), treeNum},
            QStringList {QStringLiteral("DatBeg"), QStringLiteral("DatEnd"), QStringLiteral("Pdr"),
                         QStringLiteral("KodAvia"), QStringLiteral("Tree")},
            QStringLiteral("CreateForScsReport"))));
        break;
    default:
        // The base loader throws for a LoadMode other than 1 or 2; 1 selects by the filter text
        // and the tree node.
        LoadMode = 1;
        TFormScsReport::CreateListByFilter();
        break;
    }
}

void TFormScsReportKassir::hideColumns()
{
    DataGrid *grid = DBGrid();
    // A field without a column in the grid gives a negative index and is skipped, so the names may
    // be listed whether or not the columns exist.
    const auto hide = [grid](const char *field) {
        const int column = grid->columnByField(QLatin1String(field));
        if (column >= 0)
            grid->setColumnVisible(column, false);
    };
    // The registrar columns go only when this constant is on; KodAvia, which the base constructor
    // adds, is hidden in either case.
    if (GetConstBool(QStringLiteral("SCS_USE_KASSA")))
        for (const char *field : FiscalColumns)
            hide(field);
    hide("KodAvia");
}

void TFormScsReportKassir::FormShow()
{
    // The base goes first, so the hiding is the last word on which columns are visible after its
    // own work on the form.
    TFormScsReport::FormShow();
    hideColumns();
}

bool TFormScsReportKassir::event(QEvent *event)
{
    // The filter is looked at when the window is left, so a condition typed but not yet applied
    // also causes a reload on return.
    if (event->type() == QEvent::WindowDeactivate)
        m_leftFiltered = filterApplied();
    if (event->type() == QEvent::WindowActivate && (m_filterApplied || m_leftFiltered) && isVisible() && LoadAllowed()) {
        // Both flags are cleared before the reload. If loading sets m_filterApplied again, that
        // value stays for the next activation; clearing them afterwards would lose it.
        m_filterApplied = false;
        m_leftFiltered = false;
        pmRefreshOnActivate->setChecked(true);
        // read from the database again: what was done elsewhere meanwhile shows
        RunGuarded([this] { RefreshExecute(true); });
    }
    return TFormScsReport::event(event);
}

void TFormScsReportKassir::RecalcMoneyRest()
{
    // The loaded object owns the report for the whole recount and the cast pointer only borrows
    // it. An empty list, or a report not derived from the cashier base class, ends the command
    // here without a commit.
    std::unique_ptr<TpdScsReport> loaded = LoadCurrentReport();
    auto *report = qobject_cast<TpdScsReportKassirBase *>(loaded.get());
    if (!report)
        return;
    TDMSession *session = GetSession();
    // what the session held before is no part of the recount
    session->Commit();
    const QString text = QStringLiteral("Пересчет остатков");
    ShowWaitForm();
    // Shared by the normal and the failing way out. An empty text with zero percent and position
    // closes the progress; its own exceptions are swallowed so that they cannot replace the one
    // being rethrown below.
    const auto hide = [session] {
        if (session->OnProgress) {
            bool cancel = false;
            try {
                session->OnProgress(nullptr, QString(), cancel, 0, 0);
            } catch (...) {
                // closing the progress must not end the way out
            }
        }
        HideWaitForm();
    };
    try {
        // The callback returns false to stop the recount. Its percentage is a whole number:
        // position 3 of 8 shows 37. A count of zero shows 0 and avoids the division.
        report->RecountRests([session, &text](int position, int count) {
            bool cancel = false;
            if (session->OnProgress)
                session->OnProgress(nullptr, text + QStringLiteral(". Всего ") + QString::number(count), cancel,
                                    count > 0 ? position * 100 / count : 0, position);
            return !cancel;
        });
    } catch (const TIgnorExportException &) {
        // the progress window's cancel: the reports done stay recounted
    } catch (...) {
        // The wait window goes first, then the list is read again so that it shows the reports
        // already recounted, and only then does the failure travel on to RunGuarded.
        hide();
        RefreshExecute(false);
        throw;
    }
    hide();
    RefreshExecute(false);
}

void TFormScsReportKassir::SetFrNumExecute()
{
    if (RowCount() == 0)
        return;
    // Checked before the numbers are queried, so on an external list the user gets the message and
    // no choice dialog.
    if (UsesColumnFile()) {
        ShowInfo(QString::fromUtf8(ScsKassirExternalListText));
        return;
    }
    QStringList numbers;
    for (const QVariantList &row : FiscalQueryRows(GetSession(), &TpdFiscalRest::staticMetaObject, {}, {},
                                                   QStringLiteral("CreateFRNumList")))
        numbers << row.value(0).toString();
    QString chosen;
    // the choice dialog ("Выберите значение") with the prompt as its title
    if (SelectParameterFromList(QStringLiteral("Номер ФР "), numbers, chosen) != TFormBase::mrOk || chosen.isEmpty())
        return;
    // Objects that are not reports are passed over. Each report is saved inside the loop, while
    // this method commits once after it.
    ForEachSelected(QVariant(chosen), false, false, [](TPDObject *object, const QVariant &value) {
        if (auto *report = qobject_cast<TpdScsReport *>(object)) {
            report->SetFrNum(value.toString());
            report->Save();
        }
    });
    if (UseTransactions())
        GetSession()->Commit();
    RefreshExecute(false);
}

void RegisterScsReportKassirListForms()
{
    // The lookup by class name makes a repeated call harmless: the class is registered only if it
    // is not known yet.
    if (!LookupFormClass(QLatin1String(TFormScsReportKassir::staticMetaObject.className())))
        RegisterFormClass(&TFormScsReportKassir::staticMetaObject, QStringLiteral("Отчёт кассира"));
}

void UnregisterScsReportKassirListForms()
{
    UnregisterFormClass(&TFormScsReportKassir::staticMetaObject);
}
