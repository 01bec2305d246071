// The currency settings of cashier reports.
#include "scs_report_kassir_currency_form.h"

#include <sales/reports/scs_pd_report_kassir_currency.h>

#include <refbooks/windows/sprstd_grid_columns.h>
#include <refbooks/windows/sprstd_list_params.h>

#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <QAbstractItemView>
#include <QKeyEvent>

namespace {

// Book numbers handed to SelectFromNsi. BalanceBook serves both account columns and PdrBook both
// department columns.
constexpr int CurrencyBook = 6009;
constexpr int BalanceBook = 12002;
constexpr int PdrBook = 6002;
constexpr int ProcessBook = 6032;

} // namespace

// The column names given here are also keys: LoadList, the chooser table and eventFilter compare
// or request the same strings, so a renamed column has to be changed in all of them.
TFormReportKassirCurrency::TFormReportKassirCurrency(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Валюты для отчёта кассира"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Currency.Kod"), QStringLiteral("Валюта"), GridColumnKind::Button, 70);
    AddListColumn(grid, QStringLiteral("Balance.Kod"), QStringLiteral("Счёт Дт"), GridColumnKind::Button, 80);
    AddListColumn(grid, QStringLiteral("BalanceOb.Kod"), QStringLiteral("Счёт Кт"), GridColumnKind::Button, 80);
    AddListColumn(grid, QStringLiteral("TypeReport"), QStringLiteral("Для багажного"), GridColumnKind::Number, 80, false, false);
    AddListColumn(grid, QStringLiteral("PdrSr.Name"), QStringLiteral("Подразделение"), GridColumnKind::Button, 160);
    AddListColumn(grid, QStringLiteral("PdrOb.Name"), QStringLiteral("Подразделение (об.)"), GridColumnKind::Button, 160);
    AddListColumn(grid, QStringLiteral("FlowProcessName"), QStringLiteral("Бизнес-процесс"), GridColumnKind::Button, 180);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80, true, false);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Изменен"), GridColumnKind::DateTime, 110, true, false);
    // Pairs each button column with the method that fills it. A button column missing from this
    // table would show its button, but a click would do nothing.
    const QList<std::pair<QString, void (TFormReportKassirCurrency::*)()>> choosers {
        {QStringLiteral("Currency.Kod"), &TFormReportKassirCurrency::ChooseCurrency},
        {QStringLiteral("Balance.Kod"), &TFormReportKassirCurrency::ChooseBalance},
        {QStringLiteral("BalanceOb.Kod"), &TFormReportKassirCurrency::ChooseBalanceOb},
        {QStringLiteral("PdrSr.Name"), &TFormReportKassirCurrency::ChoosePdrSr},
        {QStringLiteral("PdrOb.Name"), &TFormReportKassirCurrency::ChoosePdrOb},
        {QStringLiteral("FlowProcessName"), &TFormReportKassirCurrency::ChooseProcess}};
    // The signal carries a column index, which is turned into a name first, so the order of the
    // columns can change without touching the table. The list is captured by value because the
    // lambda outlives the constructor's locals.
    connect(grid, &DataGrid::buttonClicked, this, [this, grid, choosers](int column, int, int) {
        const QString name = grid->column(column).name;
        for (const auto &[field, choose] : choosers)
            if (name == field)
                RunGuarded([this, choose] { (this->*choose)(); });
    });
    // Key presses are delivered to the inner view and not to the form, so eventFilter sees
    // Backspace only through this filter.
    grid->view()->installEventFilter(this);
}

void TFormReportKassirCurrency::LoadList()
{
    TFormBaseEQGrid::LoadList();
    // Requests the fields behind the six button columns in addition to the defaults, after the
    // base class has done its own loading.
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Currency.Kod"), QStringLiteral("Balance.Kod"),
                                                  QStringLiteral("BalanceOb.Kod"), QStringLiteral("PdrSr.Name"),
                                                  QStringLiteral("PdrOb.Name"), QStringLiteral("FlowProcessName")});
}

// Shared path of the choosers that store one id. The setter is a property name looked up at run
// time: a misspelt or wrongly cased one still compiles, and Qt would then create a dynamic
// property and leave the real field unchanged.
void TFormReportKassirCurrency::chooseInto(int book, const char *setter)
{
    TPDListDataset *ds = Dataset();
    auto *row = qobject_cast<TpdScsReportKassirCurrency *>(ds->GetCurrentObject());
    if (!row || ListReadOnly())
        return;
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("ID"), value, book))
        return;
    // Edit mode starts only after a choice was made, so a cancelled chooser leaves a browsed row
    // in browse state. A row already in edit or insert keeps its state.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    row->setProperty(setter, QVariant::fromValue(ChosenId(value)));
    // The value was written to the object directly, so the dataset is told that the row changed.
    ds->RowChanged(ds->CurrentRow());
}

void TFormReportKassirCurrency::ChooseCurrency()
{
    chooseInto(CurrencyBook, "CurrencyId");
}

void TFormReportKassirCurrency::ChooseBalance()
{
    chooseInto(BalanceBook, "BalanceID");
}

void TFormReportKassirCurrency::ChooseBalanceOb()
{
    chooseInto(BalanceBook, "BalanceObID");
}

void TFormReportKassirCurrency::ChooseProcess()
{
    // the process name is read again from the chosen id
    chooseInto(ProcessBook, "FlowProcessInID");
}

// Serves both department columns: true reads and writes PdrSrId, false PdrObId. Unlike chooseInto,
// it passes the present id to the chooser.
void TFormReportKassirCurrency::choosePdr(bool sr)
{
    TPDListDataset *ds = Dataset();
    auto *row = qobject_cast<TpdScsReportKassirCurrency *>(ds->GetCurrentObject());
    if (!row || ListReadOnly())
        return;
    if (!FindTreeNodeByNum(PdrBook, QString())) {
        ShowInfo(QString::fromUtf8(ScsNoPdrBookText));
        return;
    }
    QVariant value = QVariant::fromValue(sr ? row->PdrSrId() : row->PdrObId());
    if (!SelectFromNsi(QStringLiteral("ID;Name"), value, PdrBook))
        return;
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    // The chooser was asked for "ID;Name", so element 0 is the id; the name is not stored here.
    const TObjectID id = ListParamId(ListParamElement(value, 0));
    if (sr)
        row->SetPdrSrId(id);
    else
        row->SetPdrObId(id);
    ds->RowChanged(ds->CurrentRow());
}

void TFormReportKassirCurrency::ChoosePdrSr()
{
    choosePdr(true);
}

void TFormReportKassirCurrency::ChoosePdrOb()
{
    choosePdr(false);
}

// Backspace clears the department of the current column while the row is in edit or insert. Every
// other case goes to the base filter.
bool TFormReportKassirCurrency::eventFilter(QObject *watched, QEvent *event)
{
    // The type test must stay first: the cast to QKeyEvent is valid only for a key event.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Backspace)
        return TFormBaseEQGrid::eventFilter(watched, event);
    TPDListDataset *ds = Dataset();
    const bool editing = ds->State() == TPDListDataset::dsEdit || ds->State() == TPDListDataset::dsInsert;
    auto *row = qobject_cast<TpdScsReportKassirCurrency *>(ds->GetCurrentObject());
    if (!editing || !row)
        return TFormBaseEQGrid::eventFilter(watched, event);
    const QString column = DBGrid()->column(DBGrid()->currentColumn()).name;
    // A default-constructed id takes the place of the department.
    if (column == QLatin1String("PdrSr.Name"))
        row->SetPdrSrId(TObjectID());
    else if (column == QLatin1String("PdrOb.Name"))
        row->SetPdrObId(TObjectID());
    else
        return TFormBaseEQGrid::eventFilter(watched, event);
    ds->RowChanged(ds->CurrentRow());
    // Returning true consumes the key, so the view does not also act on it.
    return true;
}

void RegisterScsReportKassirCurrencyForms()
{
    // The lookup by class name makes a repeated call harmless: an already registered form is not
    // registered twice.
    if (!LookupFormClass(QLatin1String(TFormReportKassirCurrency::staticMetaObject.className())))
        RegisterFormClass(&TFormReportKassirCurrency::staticMetaObject, QStringLiteral("Валюты для отчёта кассира"));
}

void UnregisterScsReportKassirCurrencyForms()
{
    UnregisterFormClass(&TFormReportKassirCurrency::staticMetaObject);
}
