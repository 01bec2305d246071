// The list windows of the small reference books.
#include "sprstd_small_list_forms.h"
#include "sprstd_book_numbers.h"

#include "sprstd_grid_columns.h"
#include "sprstd_list_params.h"

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_small_lists.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

#include <QEvent>
#include <QKeyEvent>

namespace {

constexpr int CityBook = 6028;
// the generic small lists, chosen by filter name
constexpr int SmallListsBook = 1000;

// Chooses a reference of the current row from the book (with the filter name) and writes it
// into the row, which enters editing.
template <typename Row>
void chooseIntoRow(TFormBaseDBGrid *form, int book, const QString &filterName, TObjectID (Row::*get)(),
                   void (Row::*set)(TObjectID))
{
    TPDListDataset *ds = form->Dataset();
    // The cast gives null when there is no current object or it is of another class. Then, as with
    // a read-only list, the click ends without a message and the book is not opened.
    auto *row = qobject_cast<Row *>(ds->GetCurrentObject());
    if (!row || form->ListReadOnly())
        return;
    // The variant carries the row's present reference into the book and the chosen one back out.
    // Getter and setter are member pointers, so the same steps serve CityID with SetCityID and
    // OrgId with SetOrgId; the two passed must belong to the same reference.
    QVariant value = QVariant::fromValue((row->*get)());
    // Leaving here keeps the row as it was: editing has not started yet, so a selection that
    // returns false does not turn a browsed row into an edited one.
    if (!SelectFromNsi(QStringLiteral("ID"), value, book, filterName))
        return;
    // Only a browsed row is switched to editing. A row already being edited or inserted keeps its
    // state, and so the other values entered in it. The switch comes before the setter, so that
    // the new reference is written to a row in editing.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    (row->*set)(ChosenId(value));
    // The setter changed the object directly and not through the dataset, so the dataset has to be
    // told which row is different.
    ds->RowChanged(ds->CurrentRow());
}

// The grid's button clicks of the named columns run their choosers.
void onButtons(TFormBaseDBGrid *form, const QList<std::pair<QString, std::function<void()>>> &choosers)
{
    DataGrid *grid = form->DBGrid();
    // The choosers are captured by value because callers pass a temporary list that is gone once
    // the constructor's statement ends. With the form as the context object, the connection ends
    // when the form is destroyed, so a chooser is not run on a dead form.
    QObject::connect(grid, &DataGrid::buttonClicked, form, [grid, choosers](int column, int, int) {
        // The clicked column is matched by name and not by index, so the choosers do not depend on
        // the order in which the columns were added. A click in a column without a chooser does
        // nothing.
        const QString name = grid->column(column).name;
        for (const auto &[field, choose] : choosers)
            if (name == field)
                RunGuarded(choose);
    });
}

} // namespace

// --- buildings -------------------------------------------------------------------------------------

TFormBaseBuilding::TFormBaseBuilding(QWidget *owner, const QString &keySuffix)
    : TFormBaseNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Здания/Отели"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 180);
    AddListColumn(grid, QStringLiteral("Kod"), QStringLiteral("Kod"), GridColumnKind::Text, 60);
    AddListColumn(grid, QStringLiteral("Adress"), QStringLiteral("Адрес"), GridColumnKind::Text, 160);
    AddListColumn(grid, QStringLiteral("Floor"), QStringLiteral("Этажей"), GridColumnKind::Text, 60);
    AddListColumn(grid, QStringLiteral("Info"), QStringLiteral("Описание"), GridColumnKind::Text, 160);
    AddListColumn(grid, QStringLiteral("City.Name"), QStringLiteral("City.Name"), GridColumnKind::Button, 110);
    {
        // AddListColumn returns the new column's index, which is used to fetch a copy of the
        // column, change its editor and write it back. Without the write back the grid would keep
        // the plain text editor.
        const int link = AddListColumn(grid, QStringLiteral("InfoUrl"), QStringLiteral("Ссылка"), GridColumnKind::Text, 140);
        GridColumn column = grid->column(link);
        column.editor.editorKind = QStringLiteral("Hyperlink");
        grid->setColumn(link, column);
    }
    AddListColumn(grid, QStringLiteral("BaseNsiHotelType.Name"), QStringLiteral("Категория"), GridColumnKind::Button, 100);
    const char *infos[] = {"INF", "CHD", "CHD2", "CHD3", "CHD4"};
    // The field number is one above the index: i = 0 gives "Info1" with the caption "INF", i = 4
    // gives "Info5" with "CHD4". The bound must stay equal to the number of captions.
    for (int i = 0; i < 5; ++i)
        AddListColumn(grid, QStringLiteral("Info%1").arg(i + 1), QLatin1String(infos[i]), GridColumnKind::Text, 60);
    onButtons(this, {{QStringLiteral("City.Name"), [this] { ChooseCity(); }},
                     {QStringLiteral("BaseNsiHotelType.Name"), [this] { ChooseCategory(); }}});
    // a building added to the list of a city is in that city
    connect(Dataset(), &TPDListDataset::newRecord, this, [this] {
        // List type and parameter are read when a row is added and not when the form is built, so
        // values set after the constructor count. In the other list types a new building gets no
        // city here.
        if (ListType != 4)
            return;
        if (auto *building = qobject_cast<TpdBuilding *>(Dataset()->GetCurrentObject()))
            building->SetCityID(ListParamId(GetListParam()));
    });
    connect(Dataset(), &TPDListDataset::afterScroll, this, [this] {
        auto *building = qobject_cast<TpdBuilding *>(Dataset()->GetCurrentObject());
        if (building && !Dataset()->IsEmpty())
            DBGrid()->setToolTip(building->Info());
    });
}

void TFormBaseBuilding::FormShow()
{
    TFormBaseNSI::FormShow();
    DataGrid *grid = DBGrid();
    // The column stays in the grid and is only made invisible, so the code field remains among the
    // form's columns.
    grid->setColumnVisible(grid->columnByField(QStringLiteral("Kod")), false);
}

void TFormBaseBuilding::CreateListByType()
{
    const QVariant param = GetListParam();
    // Type 2 has its own factory. Types 3 and 4 go through NewList, which tests ListType again to
    // pick the query; a further type needing a query of its own has to be added in both methods.
    // The remaining types are left to the base.
    switch (ListType) {
    case 2:
        SetList(TpdBuildingList::CreateByContract(GetSession(), ListParamId(ListParamElement(param, 0)),
                                                  ListParamId(ListParamElement(param, 1))));
        break;
    case 3:
    case 4:
        SetList(NewList());
        break;
    default:
        TFormBaseNSI::CreateListByType();
        break;
    }
}

TPDList *TFormBaseBuilding::NewList()
{
    const QVariant param = GetListParam();
    // Values and parameter names are paired by position, so both lists must keep the same order.
    // Element 0 goes to aName in upper case and element 1 to aCityID: the elements "park" and 15
    // give aName = "PARK" and aCityID = 15.
    if (ListType == 3)
        return TPDList::CreateBySQLFile(&TpdBuildingList::staticMetaObject, GetSession(), &TpdBuilding::staticMetaObject,
                                        QVariantList{ListParamElement(param, 0).toString().toUpper(),
                                                     QVariant::fromValue(ListParamId(ListParamElement(param, 1)))},
                                        QStringList{QStringLiteral("aName"), QStringLiteral("aCityID")},
                                        QStringLiteral("CreateLikeName"));
    // Here the whole list parameter is the city's id, while type 3 takes the city from element 1.
    // The newRecord handler in the constructor reads it the same way, so a new row gets the city
    // the list was selected by.
    if (ListType == 4)
        return TPDList::CreateBySQLFile(&TpdBuildingList::staticMetaObject, GetSession(), &TpdBuilding::staticMetaObject,
                                        QVariantList{QVariant::fromValue(ListParamId(param))},
                                        QStringList{QStringLiteral("aCityID")}, QStringLiteral("CreateByCityId"));
    return TFormBaseNSI::NewList();
}

void TFormBaseBuilding::LoadList()
{
    TFormBaseNSI::LoadList();
    // The two dotted names are the fields behind the button columns; they belong to the referenced
    // city and category and not to the building itself. The names must match those given to
    // AddListColumn.
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("City.Name"), QStringLiteral("BaseNsiHotelType.Name")});
}

void TFormBaseBuilding::ChooseCity()
{
    chooseIntoRow(this, CityBook, QString(), &TpdBuilding::CityID, &TpdBuilding::SetCityID);
}

void TFormBaseBuilding::ChooseCategory()
{
    // The small lists share one book number, and the filter name tells which of them opens.
    // ChooseRoute uses the same book with "TRANSFER_EXT", so a wrong name here would offer
    // references of another kind.
    chooseIntoRow(this, SmallListsBook, QStringLiteral("HOTEL_TYPE"), &TpdBuilding::BaseNsiHotelTypeId,
                  &TpdBuilding::SetBaseNsiHotelTypeId);
}

// --- vehicles ---------------------------------------------------------------------------------------

TFormCurrier::TFormCurrier(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Транспортные средства"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Org.Name"), QStringLiteral("Org.Name"), GridColumnKind::Button, 160);
    AddListColumn(grid, QStringLiteral("OwnerAuto"), QStringLiteral("Владелец"), GridColumnKind::Text, 140);
    AddListColumn(grid, QStringLiteral("Auto"), QStringLiteral("Марка "), GridColumnKind::Text, 100);
    AddListColumn(grid, QStringLiteral("Num"), QStringLiteral("Num"), GridColumnKind::Text, 80);
    AddListColumn(grid, QStringLiteral("Info"), QStringLiteral("Info"), GridColumnKind::Text, 140);
    AddListColumn(grid, QStringLiteral("BaseNsiCurrierType.Name"), QStringLiteral("Маршрут"), GridColumnKind::Button, 110);
    AddListColumn(grid, QStringLiteral("ID"), QStringLiteral("ID"), GridColumnKind::Number, 60, true, false);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Owner"), GridColumnKind::Text, 80, true, false);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"), GridColumnKind::DateTime, 110, true,
                  false);
    onButtons(this, {{QStringLiteral("Org.Name"), [this] { ChooseOrg(); }},
                     {QStringLiteral("BaseNsiCurrierType.Name"), [this] { ChooseRoute(); }}});
    // The filter sits on the grid's view and not on the grid, so eventFilter below sees the key
    // presses sent to the view.
    grid->view()->installEventFilter(this);
}

void TFormCurrier::CreateListByType()
{
    if (ListType != 1) {
        TFormBaseDBGrid::CreateListByType();
        return;
    }
    // The value and the field name are paired by position: a parameter with the id 7 selects the
    // vehicles whose BaseNsiCurrierTypeId is 7.
    SetList(TPDList::CreateByFilter(GetSession(), {QVariant::fromValue(ListParamId(GetListParam()))},
                                    {QStringLiteral("BaseNsiCurrierTypeId")}, &TpdCurrier::staticMetaObject,
                                    &TpdCurrierList::staticMetaObject));
}

void TFormCurrier::LoadList()
{
    TFormBaseDBGrid::LoadList();
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Org.Name"), QStringLiteral("BaseNsiCurrierType.Name")});
}

void TFormCurrier::ChooseOrg()
{
    // The setting is asked for on each click, and its value is passed on as the name of the book's
    // filter.
    chooseIntoRow(this, book_numbers::Org, GetUserOrGlobalConstValue(GetSession(), QStringLiteral("TFormTourOrderDlg_CurrierID")),
                  &TpdCurrier::OrgId, &TpdCurrier::SetOrgId);
}

void TFormCurrier::ChooseRoute()
{
    chooseIntoRow(this, SmallListsBook, QStringLiteral("TRANSFER_EXT"), &TpdCurrier::BaseNsiCurrierTypeId,
                  &TpdCurrier::SetBaseNsiCurrierTypeId);
}

bool TFormCurrier::eventFilter(QObject *watched, QEvent *event)
{
    // This test must come first: the cast to QKeyEvent below is valid only for a key event.
    if (event->type() != QEvent::KeyPress)
        return TFormBaseDBGrid::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    TPDListDataset *ds = Dataset();
    // A row being inserted counts as edited too. While the list is only browsed, the keys go on to
    // the base; unlike chooseIntoRow, this method does not start editing by itself.
    const bool editing = ds->State() == TPDListDataset::dsEdit || ds->State() == TPDListDataset::dsInsert;
    auto *row = qobject_cast<TpdCurrier *>(ds->GetCurrentObject());
    if ((key != Qt::Key_Backspace && key != Qt::Key_Delete) || !editing || !row)
        return TFormBaseDBGrid::eventFilter(watched, event);
    const QString column = DBGrid()->column(DBGrid()->currentColumn()).name;
    // A default TObjectID stands for no reference. Only the two reference columns are handled; in
    // a text column such as "Auto" the key goes on to the base, so that it can still delete
    // characters there.
    if (column == QLatin1String("BaseNsiCurrierType.Name"))
        row->SetBaseNsiCurrierTypeId(TObjectID());
    else if (column == QLatin1String("Org.Name"))
        row->SetOrgId(TObjectID());
    else
        return TFormBaseDBGrid::eventFilter(watched, event);
    ds->RowChanged(ds->CurrentRow());
    // True stops the event here, so the view does not handle the same key press a second time.
    return true;
}

// --- delivery types ----------------------------------------------------------------------------------

TFormTypeDostavka::TFormTypeDostavka(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы доставки"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 70);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 200);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Пользователь"), GridColumnKind::Text, 80, true, false);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Время изменения"), GridColumnKind::DateTime, 110,
                  true, false);
}

// --- vehicle owners -----------------------------------------------------------------------------------

TFormOwnerAuto::TFormOwnerAuto(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Владелец транспорта"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Automobile"), QStringLiteral("Автомобиль (гос №)"), GridColumnKind::Text, 160);
    AddListColumn(grid, QStringLiteral("OrgOwnerAuto"), QStringLiteral("Владелец транспорта"), GridColumnKind::Text, 160);
    AddListColumn(grid, QStringLiteral("OrgPoluh.Name"), QStringLiteral("Грузополучатель"), GridColumnKind::Button, 160);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Пользователь"), GridColumnKind::Text, 80, true, false);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"), GridColumnKind::DateTime, 110, true,
                  false);
    onButtons(this, {{QStringLiteral("OrgPoluh.Name"), [this] { ChooseConsignee(); }}});
}

void TFormOwnerAuto::CreateListByType()
{
    if (ListType != 1) {
        TFormBaseEQGrid::CreateListByType();
        return;
    }
    // The parameter is passed on even when it holds no id, since that case has a meaning of its
    // own: the owners without a consignee.
    SetList(TpdOwnerAutoList::CreateByConsignee(GetSession(), ListParamId(GetListParam())));
}

void TFormOwnerAuto::LoadList()
{
    TFormBaseEQGrid::LoadList();
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("OrgPoluh.Name")});
}

void TFormOwnerAuto::ChooseConsignee()
{
    // The empty filter name means that no particular filter is asked for, unlike
    // TFormCurrier::ChooseOrg, which takes one from a setting.
    chooseIntoRow(this, book_numbers::Org, QString(), &TpdOwnerAuto::OrgPoluhId, &TpdOwnerAuto::SetOrgPoluhId);
}

// --- purposes of acquisition ----------------------------------------------------------------------------

TFormObjectPriobretenia::TFormObjectPriobretenia(QWidget *owner, const QString &keySuffix)
    : TFormBaseNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Цель приобретения"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Kod"), QStringLiteral("Kod"), GridColumnKind::Text, 70);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 200);
    AddListColumn(grid, QStringLiteral("Info"), QStringLiteral("Примечание"), GridColumnKind::Text, 160);
    AddListColumn(grid, QStringLiteral("Org.Name"), QStringLiteral("Организация"), GridColumnKind::Button, 160);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Owner"), GridColumnKind::Text, 80, true, false);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"), GridColumnKind::DateTime, 110, true,
                  false);
    onButtons(this, {{QStringLiteral("Org.Name"), [this] { ChooseOrg(); }}});
}

void TFormObjectPriobretenia::CreateListByType()
{
    // Only type 1 narrows the list by organisation; every other type is left to the base.
    if (ListType != 1) {
        TFormBaseNSI::CreateListByType();
        return;
    }
    SetList(TpdObjectPriobreteniaList::CreateByOrg(GetSession(), ListParamId(GetListParam())));
}

void TFormObjectPriobretenia::LoadList()
{
    TFormBaseNSI::LoadList();
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Org.Name")});
}

void TFormObjectPriobretenia::ChooseOrg()
{
    // Sets the organisation of the current row only. In list type 1 the list is not selected again
    // here, so a purpose moved to another organisation is not removed by this call.
    chooseIntoRow(this, book_numbers::Org, QString(), &TpdObjectPriobretenia::OrgId, &TpdObjectPriobretenia::SetOrgId);
}
