// The list windows of the aviation reference books.
#include "avia_reference_forms.h"

#include "avia_airport_dlg.h"
#include "avia_list_support.h"

#include <avia/avia_aircraft.h>
#include <avia/avia_airport.h>
#include <avia/avia_flight.h>
#include <avia/avia_sql.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_org.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QDate>
#include <QLineEdit>
#include <QMetaProperty>

#include <memory>

using namespace zelmar::operations;

namespace {

// The organisation book's list of carriers.
constexpr int CarrierListType = 7;

// Shared by the airport and board lists, which ask it before posting; Yes lets the duplicate
// through and No aborts the post.
const QString DuplicateQuestion = QStringLiteral("Данная запись уже сожержится в справочнике. Сохранить её?");

// A column of one of the field's kinds, answers its index.
int addColumn(DataGrid *grid, const char *field, const char *caption, GridColumnKind kind = GridColumnKind::Text,
              int width = 100)
{
    // Field names are plain Latin, while captions are Cyrillic literals and must be read as UTF-8.
    return grid->addColumn(QLatin1String(field), QString::fromUtf8(caption), kind, width);
}

// Makes the column's editor an upper-case one. A maxLength of 0 leaves the column's length limit
// untouched.
void upperCaseColumn(DataGrid *grid, int column, int maxLength = 0)
{
    // The column is changed as a copy and handed back with setColumn; without that last call the
    // grid would keep the old editor.
    GridColumn c = grid->column(column);
    c.editor.editorKind = QStringLiteral("UpperCase");
    if (maxLength > 0)
        c.editor.maxLength = maxLength;
    grid->setColumn(column, c);
}

// Chooses from a book on several keys and writes the answer's elements into the fields.
bool chooseInto(TFormBaseDBGrid *form, int book, const QString &keys, const QStringList &fields,
                const QString &condition = QString(), const QString &caption = QString(),
                const QVariant &listParam = QVariant(), int listType = TFormBaseDBGrid::KeepListType)
{
    TPDListDataset *ds = form->Dataset();
    // Checked before the chooser opens, so the user is not asked for a value that could not be
    // written.
    if (!ds->Active() || form->ListReadOnly())
        return false;
    QVariant value;
    if (!SelectFromNsi(keys, value, book, QString(), condition, nullptr, false, caption, false, false, listParam,
                       listType))
        return false;
    // Several keys give a list in the order of the keys, so element i belongs to field i. A single
    // plain value leaves this list empty and is handled in the loop.
    const QVariantList chosen = value.toList();
    // Editing starts after the choice is confirmed, so a cancelled chooser leaves the row as it
    // was.
    EditRow(ds);
    // Without a current object there is no class to ask, and then just the first field is written.
    const QMetaObject *cls = ds->GetCurrentObject() ? ds->GetCurrentObject()->metaObject() : nullptr;
    for (int i = 0; i < fields.size(); ++i) {
        // names shown beside an id follow the id by themselves
        const int property = cls ? cls->indexOfProperty(fields.at(i).toLatin1().constData()) : -1;
        // The id at index 0 skips this test. Later fields need a writable property of the same
        // name in the row's class: with CityID and CityName, a read-only CityName is passed over
        // and setting CityID is enough.
        if (i > 0 && (property < 0 || !cls->property(property).isWritable()))
            continue;
        // For fields CityID and CityName the answer [17, "Омск"] gives 17 to the first and the
        // name to the second. A plain answer 17 goes to the first field, and the others get an
        // empty value, as do fields beyond the end of a shorter list.
        const QVariant v = chosen.isEmpty() ? (i == 0 ? value : QVariant()) : chosen.value(i);
        // the first field is the id of the chosen row
        ds->SetFieldValue(fields.at(i), i == 0 ? QVariant::fromValue(StrToID(v.toString())) : v);
    }
    return true;
}

// The book must be in the tree before its chooser opens.
void requireBook(int book, const QString &message)
{
    // The exception stops the caller before its chooser is opened; the button handlers run these
    // callers under RunGuarded, which takes it.
    if (!FindTreeNodeByNum(book, QString()))
        throw EFWError(message);
}

// A list form's where text as its own list ("program code of the opener").
TPDList *whereList(TFormBaseDBGrid *form, const QString &where)
{
    // The row class comes from the form and the list class from its meta-object, so the same
    // helper serves the different list windows.
    return TPDList::CreateWhere(form->GetSession(), where, form->PDClass(), TFormBase::GetPDListClass(form->metaObject()));
}

} // namespace

// --- linked entries ------------------------------------------------------------------------------

void AppendLinkedFilter(QString &text)
{
    // a linked entry stands for its main one: only administrators see both
    if (!IsAdministrator())
        text += QStringLiteral(" and link_id is null");
}

void ShowLinkColumns(TFormBaseDBGrid *form)
{
    // The right is asked once, and both columns are set to match it.
    const bool admin = IsAdministrator();
    DataGrid *grid = form->DBGrid();
    for (const char *field : {"ID", "LinkID"}) {
        const int column = grid->columnByField(QLatin1String(field));
        // A list need not have both columns; a missing one is skipped.
        if (column < 0)
            continue;
        GridColumn c = grid->column(column);
        c.visible = admin;
        // Taken together with visibility, so Tab does not stop in a column that is not shown.
        c.tabStop = admin;
        grid->setColumn(column, c);
    }
}

void UseLinkChooser(TFormBaseDBGrid *form)
{
    // The form is the context of the connection, so the handler goes away with it and the captured
    // pointer is not used afterwards. The signal also comes from other button columns, hence the
    // test of the field name.
    QObject::connect(form->DBGrid(), &DataGrid::buttonClicked, form, [form](int column, int, int) {
        if (form->DBGrid()->column(column).fieldName != QLatin1String("LinkID"))
            return;
        RunGuarded([form] {
            TPDListDataset *ds = form->Dataset();
            QVariant value;
            // The form's own meta-object is passed, so the chooser is a second window of the same
            // class. A cancelled choice leaves before the row is put into editing.
            if (!ds->Active() || !SelectFromListForm(form->metaObject(), QStringLiteral("id"), value))
                return;
            EditRow(ds);
            // The answer may be a list or a single value; its first element goes through text into
            // an id, whatever type the variant holds.
            ds->SetFieldValue(QStringLiteral("LinkID"), QVariant::fromValue(StrToID(FirstChosen(value).toString())));
        });
    });
}

// --- airports -----------------------------------------------------------------------------------

TFormAirport::TFormAirport(QWidget *owner, const QString &keySuffix)
    : TFormBaseNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Аэропорта"));
    DataGrid *grid = DBGrid();
    addColumn(grid, "CodeSim", "Код ИАТА", GridColumnKind::Text, 60);
    addColumn(grid, "CodeRus", "Код рус.", GridColumnKind::Text, 60);
    addColumn(grid, "Name", "Название", GridColumnKind::Text, 180);
    addColumn(grid, "NameLat", "Международное название", GridColumnKind::Text, 180);
    addColumn(grid, "CityName", "Город", GridColumnKind::Button, 140);
    addColumn(grid, "CountryName", "Страна", GridColumnKind::Text, 120);
    addColumn(grid, "OpzRegions.Kod", "Регион", GridColumnKind::Button, 70);
    addColumn(grid, "Rem", "Примечание", GridColumnKind::Text, 140);
    // Rows are not edited in the grid, so the insert, edit and view actions are led to the airport
    // dialog.
    SetActionHandler(QStringLiteral("aInsert"), [this] { InsertAirport(); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { EditAirport(); });
    SetActionHandler(QStringLiteral("aForm"), [this] { ViewAirport(); });
    // One signal serves the two button columns, told apart by field name; clicks elsewhere do
    // nothing here.
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        const QString field = DBGrid()->column(column).fieldName;
        if (field == QLatin1String("CityName"))
            RunGuarded([this] { ChooseCity(); });
        else if (field == QLatin1String("OpzRegions.Kod"))
            RunGuarded([this] { ChooseRegion(); });
    });
    connect(Dataset(), &TPDListDataset::beforePost, this, [this] {
        // The airport's own id is passed along so that a stored row is not taken for its own
        // duplicate. The question is asked when the search finds something, and an answer of No
        // aborts the post.
        auto *airport = qobject_cast<TpdAirport *>(Dataset()->GetCurrentObject());
        if (airport
            && TpdAirport::ExistsDuplicate(GetSession(), airport->CodeSim(), airport->CodeRus(), airport->Name(),
                                           airport->GetID())
            && !AskYesNo(DuplicateQuestion, TQuestionKind::Confirmation))
            Dataset()->AbortOperation();
    });
}

bool TFormAirport::IsInplaceEdit()
{
    return false;
}

void TFormAirport::GetFilterStr(QString &text)
{
    // The added condition begins with " and", so it has to come after the base class's text.
    TFormBaseNSI::GetFilterStr(text);
    AppendLinkedFilter(text);
}

void TFormAirport::CreateListByType()
{
    TDMSession *session = GetSession();
    const QVariant param = GetListParam();
    // The opener sets ListType and the list parameter, and the meaning of the parameter changes
    // with the type: a single value, an id, a where text, a list of ids or a piece of a name.
    // Unlisted types fall back to the ordinary filter.
    switch (ListType) {
    case 1:
        SetList(TpdAirportList::CreateByIdValue(session, param));
        break;
    case 2:
        SetList(whereList(this, FilterStr()));
        break;
    case 10:
    case 11: {
        // Types 10 and 11 differ when the organisation has no airports: 10 replaces the empty list
        // with the complete book, 11 shows it empty.
        std::unique_ptr<TpdAirportList> list(TpdAirportList::CreateByOrg(session, StrToID(param.toString())));
        if (ListType == 10 && list->Count() == 0)
            list.reset(static_cast<TpdAirportList *>(
                TPDList::CreateAll(session, &TpdAirport::staticMetaObject, &TpdAirportList::staticMetaObject)));
        // release hands the list to the form; until then the local pointer frees it, also when it
        // is replaced by the complete book.
        SetList(list.release());
        break;
    }
    case 12:
        // the opener's where text is program code; without one the list stays empty
        SetList(whereList(this, param.toString().trimmed().isEmpty() ? QStringLiteral("0=1") : param.toString()));
        break;
    case 13:
        SetList(TpdAirportList::CreateByCityList(session, param.toString()));
        break;
    case 14:
        SetList(TpdAirportList::CreateByIdList(session, param.toString()));
        break;
    case 15:
        // The parameter is put into upper case before it becomes aKod, so "mos" and "MOS" ask the
        // same query.
        SetList(TPDList::CreateBySQLFile(&TpdAirportList::staticMetaObject, session, &TpdAirport::staticMetaObject,
                                         param.toString().toUpper(), QStringLiteral("aKod"),
                                         QStringLiteral("CreateLikeName")));
        break;
    default:
        CreateListByFilter();
        break;
    }
}

void TFormAirport::InsertAirport()
{
    // The right is settled before the dialog opens, so nobody fills in an airport that may not be
    // inserted.
    if (!CheckInsertRight())
        return;
    openDialog(TParamsEdit::mdInsert);
}

void TFormAirport::EditAirport()
{
    // An empty list has no row to edit, so the action ends quietly. A missing right on an existing
    // row is reported by exception instead.
    if (RowCount() == 0)
        return;
    if (!CanChangeRecord())
        throw EFWError(QStringLiteral("Нет прав на редактирование данной записи"));
    openDialog(TParamsEdit::mdEdit);
}

void TFormAirport::ViewAirport()
{
    if (RowCount() > 0)
        openDialog(TParamsEdit::mdView);
}

void TFormAirport::openDialog(int mode)
{
    TDMSession *session = GetSession();
    // Filled for an insert alone, where the new airport is nobody else's. In the other modes the
    // object belongs to the dataset and must not be freed here.
    std::unique_ptr<TPDObject> owned;
    TPDObject *airport = nullptr;
    if (mode == TParamsEdit::mdInsert) {
        owned.reset(new TpdAirport(session));
        airport = owned.get();
    } else {
        airport = Dataset()->GetCurrentObject();
    }
    if (!airport)
        return;
    const int result = TFormBaseDB::Execute(&TFormAviaAirportDlg::staticMetaObject, airport, mode, session,
                                            GetListParam(), 0, TreeNode());
    // Anything but a result of 1 leaves the list as it stands, and viewing has nothing to reload.
    if (result != 1 || mode == TParamsEdit::mdView)
        return;
    // The id is taken before the reload, because LoadList rebuilds the list and the row object
    // behind the pointer may go with it.
    const TObjectID id = airport->GetID();
    // The caches are cleared before loading, so the rebuilt list does not show values from before
    // the dialog.
    session->ClearCaches();
    LoadList();
    // Puts the user back on the edited or new airport. An empty list or an airport without an id
    // leaves the position alone.
    if (!id.isNull() && RowCount() > 0)
        LocateValue(QStringLiteral("ID"), IdValue(id));
}

void TFormAirport::ChooseCity()
{
    requireBook(avia_books::City, QStringLiteral("Не могу найти справочник городов - 6028"));
    // The keys and fields run in parallel: id goes to CityID and name to CityName. chooseInto
    // skips the name if the airport class does not let it be written.
    chooseInto(this, avia_books::City, QStringLiteral("id;name"), {QStringLiteral("CityID"), QStringLiteral("CityName")});
}

void TFormAirport::ChooseRegion()
{
    // The id goes into OpzRegionsId; the last argument names the column that shows the region.
    if (Dataset()->Active())
        SelectNsiIntoField(Dataset(), avia_books::Region, QStringLiteral("OpzRegionsId"), false, QString(), QString(),
                           KeepListType, QStringLiteral("OpzRegions.Kod"));
}

// --- service classes ----------------------------------------------------------------------------

TFormScsClass::TFormScsClass(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Класс обслуживания"));
    DataGrid *grid = DBGrid();
    // addColumn answers the index that upperCaseColumn needs. The code is held to one character.
    upperCaseColumn(grid, addColumn(grid, "CodeSim", "Код", GridColumnKind::Text, 50), 1);
    addColumn(grid, "Name", "Название", GridColumnKind::Text, 200);
    connect(Dataset(), &TPDListDataset::beforePost, this, [this] {
        auto *cls = qobject_cast<TpdScsClass *>(Dataset()->GetCurrentObject());
        // RunGuarded answers false when one of the two checks threw, and the post is then aborted.
        // The second check looks at capitals, which fits the upper-casing editor of the code
        // column.
        if (cls && !RunGuarded([cls] {
                cls->CheckUniqueCode();
                if (ContainsCyrillicCapital(cls->CodeSim()))
                    throw EFWError(QStringLiteral("Код должен содержать только латинские буквы!"));
            }))
            Dataset()->AbortOperation();
    });
}

// --- regions ------------------------------------------------------------------------------------

TFormRegions::TFormRegions(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Регионы"));
    DataGrid *grid = DBGrid();
    upperCaseColumn(grid, addColumn(grid, "Kod", "Код", GridColumnKind::Text, 60));
    addColumn(grid, "Name", "Название", GridColumnKind::Text, 200);
    addColumn(grid, "Info", "Описание", GridColumnKind::Text, 200);
    connect(Dataset(), &TPDListDataset::beforePost, this, [this] {
        auto *region = qobject_cast<TpdRegions *>(Dataset()->GetCurrentObject());
        // Check reports a bad region by exception; RunGuarded turns that into false, and the row
        // is not posted.
        if (region && !RunGuarded([region] { region->Check(); }))
            Dataset()->AbortOperation();
    });
}

// --- direction and flight types -------------------------------------------------------------------

TFormDirectionType::TFormDirectionType(QWidget *owner, const QString &keySuffix)
    : TFormBaseNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Тип направления"));
    addColumn(DBGrid(), "ShortName", "Сокр.", GridColumnKind::Text, 60);
    addColumn(DBGrid(), "Name", "Название", GridColumnKind::Text, 200);
}

void TFormDirectionType::CreateListByType()
{
    // Type 1 takes the opener's parameter as the where text; other types use the window's own
    // filter.
    if (ListType == 1)
        SetList(whereList(this, GetListParam().toString()));
    else
        CreateListByFilter();
}

TFormFlightType::TFormFlightType(QWidget *owner, const QString &keySuffix)
    : TFormBaseNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы рейсов"));
    addColumn(DBGrid(), "ShortName", "Сокр.", GridColumnKind::Text, 60);
    addColumn(DBGrid(), "Name", "Название", GridColumnKind::Text, 200);
}

void TFormFlightType::CreateListByType()
{
    switch (ListType) {
    case 1:
        SetList(whereList(this, GetListParam().toString()));
        break;
    case 2:
    case 3:
        // Types 2 and 3 share the id list and differ in the last argument, which is true for type
        // 3.
        SetList(TpdFlightTypeList::CreateByIdList(GetSession(), GetListParam().toString(), ListType == 3));
        break;
    default:
        CreateListByFilter();
        break;
    }
}

// --- flights ------------------------------------------------------------------------------------

TFormFlight::TFormFlight(QWidget *owner, const QString &keySuffix)
    : TFormBaseNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Рейсы"));
    DataGrid *grid = DBGrid();
    addColumn(grid, "Num", "Номер", GridColumnKind::Number, 60);
    addColumn(grid, "Carrier", "Перевозчик", GridColumnKind::Button, 70);
    addColumn(grid, "CodeShare", "Код-шеринг", GridColumnKind::Button, 70);
    addColumn(grid, "CityOrigName", "Город вылета", GridColumnKind::Button, 120);
    addColumn(grid, "AirportOrigName", "А/п вылета", GridColumnKind::Button, 120);
    addColumn(grid, "CityDestName", "Город прилета", GridColumnKind::Button, 120);
    addColumn(grid, "AirportDestName", "А/п прилета", GridColumnKind::Button, 120);
    addColumn(grid, "FlightTypeName", "Тип рейса", GridColumnKind::Button, 100);
    addColumn(grid, "DirectionTypeName", "Тип направления", GridColumnKind::Button, 100);
    // Built by hand because the addColumn helper cannot give a column two buttons. Their order
    // matters: ColumnButton receives the index, 0 for choosing and 1 for opening the organisation.
    GridColumn org;
    org.fieldName = QStringLiteral("Org.Name");
    org.caption = QStringLiteral("Консолидатор");
    org.editor.kind = GridColumnKind::Button;
    org.editor.buttons = {QStringLiteral("…"), QStringLiteral("Изменить")};
    org.width = 160;
    grid->addColumn(org);
    addColumn(grid, "KolStop", "Посадок", GridColumnKind::Number, 50);
    addColumn(grid, "DateClose", "Закрыт", GridColumnKind::Date, 80);
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int button) {
        // Field and button number are copied into the guarded call, so ColumnButton works by name
        // and does not depend on the column order.
        const QString field = DBGrid()->column(column).fieldName;
        RunGuarded([this, field, button] { ColumnButton(field, button); });
    });
}

void TFormFlight::CreateListByType()
{
    TDMSession *session = GetSession();
    const QVariant param = GetListParam();
    switch (ListType) {
    case 1:
        SetList(TpdFlightList::CreateByCityOrig(session, param));
        break;
    case 2:
        SetList(TpdFlightList::CreateByNum(session, param));
        break;
    case 3: {
        // The parameter is a pair, cities first and carriers second. value() gives an empty text
        // for a missing element, so a short list does not fail.
        const QVariantList pair = param.toList();
        SetList(TpdFlightList::CreateByCitiesAndCarriers(session, pair.value(0).toString(), pair.value(1).toString()));
        break;
    }
    case 4:
        SetList(TpdFlightList::CreateByAirportOrig(session, param));
        break;
    default:
        CreateListByFilter();
        break;
    }
}

void TFormFlight::ColumnButton(const QString &field, int button)
{
    TPDListDataset *ds = Dataset();
    // Without a current flight, or in a read-only list, the buttons do nothing, including the one
    // that opens the organisation.
    auto *flight = qobject_cast<TpdFlight *>(ds->GetCurrentObject());
    if (!flight || ListReadOnly())
        return;
    const int column = DBGrid()->columnByField(field);
    // The caption of the clicked column becomes the title of the chooser, so the user sees which
    // end of the flight is being filled.
    const QString caption = column >= 0 ? DBGrid()->column(column).caption : QString();
    // Offers the airports of the city already chosen for that end: city 25 gives the condition "
    // city_id=25". Without a city the condition is empty and the book is not narrowed. The lambda
    // runs inside this call, so capturing by reference is enough.
    auto airportChoice = [&](bool orig) {
        requireBook(avia_books::Airport, QStringLiteral("Не могу найти справочник аэропортов (6029)"));
        const TObjectID city = orig ? flight->CityOrigID() : flight->CityDestID();
        const QString condition = city.isNull() ? QString() : QStringLiteral(" city_id=") + IDToStr(city);
        const QString prefix = orig ? QStringLiteral("AirportOrig") : QStringLiteral("AirportDest");
        chooseInto(this, avia_books::Airport, QStringLiteral("ID;Name"), {prefix + QStringLiteral("Id"), prefix + QStringLiteral("Name")},
                   condition, caption);
    };
    // The prefix picks the end of the flight, and the Id and Name fields are put together from it,
    // as for the airports: CityOrig gives CityOrigId and CityOrigName.
    auto cityChoice = [&](bool orig) {
        requireBook(avia_books::City, QStringLiteral("Не могу найти справочник городов (6028)"));
        const QString prefix = orig ? QStringLiteral("CityOrig") : QStringLiteral("CityDest");
        chooseInto(this, avia_books::City, QStringLiteral("ID;Name"), {prefix + QStringLiteral("Id"), prefix + QStringLiteral("Name")},
                   QString(), caption);
    };
    // The flight keeps the carrier's code and not its id, so chooseInto does not fit: the chosen
    // id leads to the organisation, whose Kod is then written.
    auto carrierCode = [&](bool codeShare) {
        QVariant value;
        if (!SelectFromNsi(QStringLiteral("id"), value, avia_books::Org, QString(), QString(), nullptr, false,
                           QStringLiteral("Перевозчики"), false, false, QVariant(), CarrierListType))
            return;
        // The organisation is loaded just to read its code and is freed when the lambda returns.
        std::unique_ptr<TPDObject> org(
            TPDObject::CreateById(&TpdOrg::staticMetaObject, GetSession(), StrToID(FirstChosen(value).toString())));
        auto *o = qobject_cast<TpdOrg *>(org.get());
        // If the organisation cannot be loaded, the field keeps its former code.
        if (!o)
            return;
        EditRow(ds);
        ds->SetFieldValue(codeShare ? QStringLiteral("CodeShare") : QStringLiteral("Carrier"),
                          o->GetParamValue(QStringLiteral("Kod")));
    };
    // The field name decides the choice. The two type columns fill an id, a short name and a name
    // from three keys. For the organisation, button 0 chooses a carrier, while the other button
    // opens the record and needs one already set.
    if (field == QLatin1String("CityOrigName"))
        cityChoice(true);
    else if (field == QLatin1String("CityDestName"))
        cityChoice(false);
    else if (field == QLatin1String("AirportOrigName"))
        airportChoice(true);
    else if (field == QLatin1String("AirportDestName"))
        airportChoice(false);
    else if (field == QLatin1String("FlightTypeName"))
        chooseInto(this, avia_books::FlightType, QStringLiteral("ID;ShortName;Name"),
                   {QStringLiteral("FlightTypeId"), QStringLiteral("FlightTypeShortName"), QStringLiteral("FlightTypeName")});
    else if (field == QLatin1String("DirectionTypeName"))
        chooseInto(this, avia_books::DirectionType, QStringLiteral("ID;ShortName;Name"),
                   {QStringLiteral("DirectionTypeId"), QStringLiteral("DirectionTypeShortName"),
                    QStringLiteral("DirectionTypeName")});
    else if (field == QLatin1String("Carrier"))
        carrierCode(false);
    else if (field == QLatin1String("CodeShare"))
        carrierCode(true);
    else if (field == QLatin1String("Org.Name") && button == 0)
        SelectNsiIntoField(ds, avia_books::Org, QStringLiteral("OrgID"), false, QStringLiteral("Перевозчики"), QString(),
                           CarrierListType, QStringLiteral("Org.Name"));
    else if (field == QLatin1String("Org.Name") && !flight->OrgID().isNull())
        EditNsiRecordDlg(GetSession(), avia_books::Org, QStringLiteral("TFormOrgDlg"), flight->OrgID());
}

// --- lists with linked entries ------------------------------------------------------------------

TFormAviaLinkedList::TFormAviaLinkedList(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
}

// To be called from the constructor of a descendant after its own columns, so that the two link
// columns stand last. They are made for everyone; FormShow hides them from users who are not
// administrators.
void TFormAviaLinkedList::AddLinkColumns()
{
    addColumn(DBGrid(), "ID", "ID", GridColumnKind::Text, 90);
    addColumn(DBGrid(), "LinkID", "Link ID", GridColumnKind::Button, 90);
    UseLinkChooser(this);
}

void TFormAviaLinkedList::GetFilterStr(QString &text)
{
    // The base text has to come first, because the added condition continues it with " and".
    TFormBaseEQGrid::GetFilterStr(text);
    AppendLinkedFilter(text);
}

void TFormAviaLinkedList::FormShow()
{
    // Hiding waits until the window is shown: descendants add the link columns in their own
    // constructors, which run after this class's constructor.
    TFormBaseEQGrid::FormShow();
    ShowLinkColumns(this);
}

// --- flight numbers -----------------------------------------------------------------------------

TFormRoute::TFormRoute(QWidget *owner, const QString &keySuffix)
    : TFormAviaLinkedList(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("№ рейсов"));
    DataGrid *grid = DBGrid();
    addColumn(grid, "NumRoute", "№ рейса", GridColumnKind::Text, 80);
    addColumn(grid, "Info", "Описание", GridColumnKind::Text, 200);
    addColumn(grid, "DatClose", "Дата закрытия", GridColumnKind::Date, 90);
    // Comes after the window's own columns, which keeps ID and LinkID at the right.
    AddLinkColumns();
    connect(Dataset(), &TPDListDataset::beforePost, this, [this] {
        auto *route = qobject_cast<TpdRoute *>(Dataset()->GetCurrentObject());
        // CheckUnique reports a repeated number by exception. RunGuarded answers false for it, and
        // the post is aborted.
        if (route && !RunGuarded([route] { route->CheckUnique(); }))
            Dataset()->AbortOperation();
    });
}

void TFormRoute::CreateListByType()
{
    switch (ListType) {
    case 1:
        // CreateWithText takes a clause with its own "where", so the ids are wrapped into one
        // here, while type 2 has to bring such a text itself. The ids go through checkedIdList
        // before they join the SQL.
        SetList(TpdRouteList::CreateWithText(
            GetSession(), QStringLiteral(" where route_id in ") + avia::checkedIdList(GetListParam().toString(), QStringLiteral("(0)"))));
        break;
    case 2:
        // the opener's text is program code
        SetList(TpdRouteList::CreateWithText(GetSession(), GetListParam().toString()));
        break;
    default:
        CreateListByFilter();
        break;
    }
}


// --- aircraft types -----------------------------------------------------------------------------

TFormTypeVS::TFormTypeVS(QWidget *owner, const QString &keySuffix)
    : TFormAviaLinkedList(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы ВС"));
    DataGrid *grid = DBGrid();
    addColumn(grid, "CodeSim", "Код", GridColumnKind::Text, 60);
    addColumn(grid, "Name", "Название", GridColumnKind::Text, 200);
    addColumn(grid, "Speed", "Скорость", GridColumnKind::Number, 70);
    // The link columns follow the window's own; their chooser opens this same window class.
    AddLinkColumns();
}

void TFormTypeVS::CreateListByType()
{
    // The parameter is used as a where text for type 1 and is not read for the others.
    if (ListType == 1)
        SetList(whereList(this, GetListParam().toString()));
    else
        CreateListByFilter();
}


// --- boards -------------------------------------------------------------------------------------

TFormNumBort::TFormNumBort(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("№ бортов"));
    DataGrid *grid = DBGrid();
    addColumn(grid, "NumBort", "№ борта", GridColumnKind::Text, 90);
    addColumn(grid, "TypeVSName", "Тип ВС", GridColumnKind::Button, 140);
    addColumn(grid, "DatBeg", "Дата ввода", GridColumnKind::Date, 90);
    addColumn(grid, "DatEnd", "Дата вывода", GridColumnKind::Date, 90);
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        if (DBGrid()->column(column).fieldName == QLatin1String("TypeVSName"))
            RunGuarded([this] { ChooseType(); });
    });
    // after the framework's own new-row handling (connected first)
    connect(Dataset(), &TPDListDataset::newRecord, this, [this] {
        // A new board gets 1 January 3000 as its end date until the user enters another. The guard
        // keeps an exception from the dataset out of the signal.
        RunGuarded([this] {
            Dataset()->SetFieldValue(QStringLiteral("DatEnd"), QVariant::fromValue(TDate::fromDate(QDate(3000, 1, 1))));
        });
    });
    // a number another board has is asked about; No keeps the row in editing
    connect(Dataset(), &TPDListDataset::beforePost, this, [this] {
        // The board's own id is passed to the search, so posting a stored board again does not
        // find itself.
        auto *board = qobject_cast<TpdNumBort *>(Dataset()->GetCurrentObject());
        if (board && TpdNumBort::ExistsDuplicate(GetSession(), board->NumBort(), board->GetID())
            && !AskYesNo(DuplicateQuestion, TQuestionKind::Confirmation))
            Dataset()->AbortOperation();
    });
}

void TFormNumBort::CreateListByType()
{
    switch (ListType) {
    case 1:
        SetList(TpdNumBortList::CreateByType(GetSession(), StrToID(GetListParam().toString())));
        break;
    case 2: {
        // Starts from the window's usual filter and leaves out one board: parameter 40 adds " and
        // num_bort_id <> 40". A parameter without an id adds nothing, and the filter stands alone.
        QString where = FilterStr();
        const TObjectID left = StrToID(GetListParam().toString());
        if (!left.isNull())
            where += QStringLiteral(" and num_bort_id <> ") + IDToStr(left);
        SetList(whereList(this, where));
        break;
    }
    default:
        CreateListByFilter();
        break;
    }
}

void TFormNumBort::ChooseType()
{
    requireBook(avia_books::TypeVS, QStringLiteral("Не могу найти справочник типов ВС - 7001"));
    // The id is written in any case, the type's name just where the board class has a writable
    // property for it.
    chooseInto(this, avia_books::TypeVS, QStringLiteral("id;name"), {QStringLiteral("TypeVSId"), QStringLiteral("TypeVSName")});
}

// --- board parameters ---------------------------------------------------------------------------

TFormOpzParamsVS::TFormOpzParamsVS(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы ВС"));
    DataGrid *grid = DBGrid();
    addColumn(grid, "NumBortName", "№ борта", GridColumnKind::Button, 90);
    addColumn(grid, "TypeVsName", "Тип ВС", GridColumnKind::Text, 120);
    // The number columns share kind and width, so they are listed as pairs of field and caption;
    // the order here is their order in the grid.
    const struct
    {
        const char *field, *caption;
    } numbers[] = {{"Massa", "Масса"},
                   {"Ekonom", "Эконом."},
                   {"Centr", "Центровка"},
                   {"VzletMassaNorm", "Взлетная масса норм."},
                   {"VzletMassaMax", "Взлетная масса макс."},
                   {"MassaPosadMax", "Посадочная масса макс."},
                   {"Ru", "Ру"},
                   {"KolichestvoKresel", "Кресел"},
                   {"NarabotkaNach", "Наработка нач."}};
    for (const auto &n : numbers)
        addColumn(grid, n.field, n.caption, GridColumnKind::Number, 80);
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        // The dataset is tested before the chooser, because a click can come while no list is
        // open.
        if (DBGrid()->column(column).fieldName == QLatin1String("NumBortName") && Dataset()->Active())
            RunGuarded([this] {
                SelectNsiIntoField(Dataset(), avia_books::Board, QStringLiteral("NumBortId"), false, QString(), QString(),
                                   KeepListType, QStringLiteral("1"));
            });
    });
}

// --- performed flights --------------------------------------------------------------------------

TFormAviaMadedRoutePDO::TFormAviaMadedRoutePDO(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Совершенные рейсы ПДО"));
    ListType = 1;
    DataGrid *grid = DBGrid();
    addColumn(grid, "RouteNum", "№ рейса", GridColumnKind::Button, 80);
    addColumn(grid, "AirportOutName", "А/п вылета", GridColumnKind::Button, 120);
    addColumn(grid, "DatOut", "Вылет", GridColumnKind::DateTime, 120);
    addColumn(grid, "AirportInName", "А/п прилета", GridColumnKind::Button, 120);
    addColumn(grid, "DatIn", "Прилет", GridColumnKind::DateTime, 120);
    addColumn(grid, "TypeVsName", "Тип ВС", GridColumnKind::Button, 100);
    addColumn(grid, "BortNum", "№ борта", GridColumnKind::Button, 80);
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        const QString field = DBGrid()->column(column).fieldName;
        // Ties a button column to the window that offers the choice and to the id field that takes
        // the answer. Both airport columns open the same window but write different ids, so the
        // field cannot be derived from the window.
        const struct
        {
            const char *column;
            const QMetaObject *form;
            const char *idField;
        } buttons[] = {{"RouteNum", &TFormRoute::staticMetaObject, "RouteId"},
                       {"AirportOutName", &TFormAirport::staticMetaObject, "AirportOutId"},
                       {"AirportInName", &TFormAirport::staticMetaObject, "AirportInId"},
                       {"TypeVsName", &TFormTypeVS::staticMetaObject, "TypeVsId"},
                       {"BortNum", &TFormNumBort::staticMetaObject, "NumBortId"}};
        for (const auto &b : buttons)
            if (field == QLatin1String(b.column))
                RunGuarded([this, b] {
                    TPDListDataset *ds = Dataset();
                    QVariant value;
                    // The conditions are tested from left to right, so the chooser opens only for
                    // an open list that may be changed.
                    if (!ds->Active() || ListReadOnly() || !SelectFromListForm(b.form, QStringLiteral("id"), value))
                        return;
                    EditRow(ds);
                    // Just the id is written; the column shows a name field that is not touched
                    // here.
                    ds->SetFieldValue(QLatin1String(b.idField), QVariant::fromValue(StrToID(FirstChosen(value).toString())));
                });
    });
}

void TFormAviaMadedRoutePDO::CreateListByType()
{
    // ListType is not consulted: the list covers the session's working period, from its beginning
    // to its end.
    TDMSession *session = GetSession();
    SetList(TpdRoutePDOList::CreateByPeriod(session, GetDateWPeriodBegin(session), GetDateWPeriodEnd(session)));
}

// --- correspondence of flight numbers -------------------------------------------------------------

TFormRouteSootv::TFormRouteSootv(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Соответствие рейсов"));
    DataGrid *grid = DBGrid();
    // The outward and return columns have the same captions, so the bands are what tells them
    // apart. The note gets a band without a caption.
    const int to = grid->addBand(QStringLiteral("Рейс туда"));
    const int from = grid->addBand(QStringLiteral("Рейс обратно"));
    const int rem = grid->addBand(QString());
    grid->setColumnBand(addColumn(grid, "RouteToName", "№ рейса", GridColumnKind::Button, 80), to);
    grid->setColumnBand(addColumn(grid, "RouteToInfo", "Описание", GridColumnKind::Text, 160), to);
    grid->setColumnBand(addColumn(grid, "RouteFromName", "№ рейса", GridColumnKind::Button, 80), from);
    grid->setColumnBand(addColumn(grid, "RouteFromInfo", "Описание", GridColumnKind::Text, 160), from);
    grid->setColumnBand(addColumn(grid, "Info", "Примечание", GridColumnKind::Text, 160), rem);
    // The descriptions belong to the chosen flight number and are not typed here.
    for (const char *f : {"RouteToInfo", "RouteFromInfo"})
        grid->setColumnReadOnly(grid->columnByField(QLatin1String(f)), true);
    grid->setBandsVisible(true);
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        const QString field = DBGrid()->column(column).fieldName;
        // Both number columns share one handler; the flag is true for the outward flight and
        // selects the group of fields to fill.
        if (field == QLatin1String("RouteToName") || field == QLatin1String("RouteFromName"))
            RunGuarded([this, field] { ChooseNumber(field == QLatin1String("RouteToName")); });
    });
    // The number cells write nothing themselves (the names follow the ids): the text typed into
    // the cell is looked up once the editor commits, after the grid has finished closing it.
    connect(grid, &DataGrid::editingStarted, this, [this](int, int column) {
        const QString field = DBGrid()->column(column).fieldName;
        // Dropped at the start of each edit, so a text left from another cell cannot be looked up
        // for this one.
        m_numberTyped.reset();
        if (field != QLatin1String("RouteToName") && field != QLatin1String("RouteFromName"))
            return;
        // The cell editor may be a line edit itself or a widget holding one; both are tried, and
        // without a line edit there is nothing to watch.
        QWidget *editor = DBGrid()->currentEditor();
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line && editor)
            line = editor->findChild<QLineEdit *>();
        if (!line)
            return;
        const bool outbound = field == QLatin1String("RouteToName");
        // textEdited comes from the user's typing and not from text set by program, so opening and
        // leaving a cell without typing starts no lookup. The connection ends when the editor is
        // destroyed.
        connect(line, &QLineEdit::textEdited, this, [this, outbound](const QString &text) {
            m_numberTyped = text;
            m_numberOutbound = outbound;
        });
    });
    connect(grid, &DataGrid::editingFinished, this, [this](int, int, bool accepted) {
        // Empty means that nothing was typed or that the cell was not a number column.
        if (!m_numberTyped)
            return;
        // Text and direction are copied out before the reset, because the queued call runs later,
        // when another edit may have changed the members.
        const QString text = *m_numberTyped;
        const bool outbound = m_numberOutbound;
        m_numberTyped.reset();
        // A cancelled edit is forgotten. An accepted one is queued, since ValidateNumber may
        // change the row or open a chooser, which must wait until the grid has closed its editor.
        if (accepted)
            QMetaObject::invokeMethod(
                this, [this, outbound, text] { RunGuarded([&] { ValidateNumber(outbound, text); }); },
                Qt::QueuedConnection);
    });
}

namespace {

// For the outward flight gives RouteToID, RouteToName and RouteToInfo. The order has to match the
// keys "id;numroute;info" in ChooseNumber, and ValidateNumber relies on the id being first.
QStringList bandFields(bool outbound)
{
    const QString p = outbound ? QStringLiteral("RouteTo") : QStringLiteral("RouteFrom");
    return {p + QStringLiteral("ID"), p + QStringLiteral("Name"), p + QStringLiteral("Info")};
}

} // namespace

void TFormRouteSootv::ChooseNumber(bool outbound)
{
    requireBook(avia_books::Route, QStringLiteral("Не могу найти справочник № рейсов - 7010"));
    // The id is written first; the name and description follow it unless the row class has
    // writable properties for them.
    chooseInto(this, avia_books::Route, QStringLiteral("id;numroute;info"), bandFields(outbound));
}

// Has three outcomes: an empty text clears the link, a known number sets its id, and an unknown
// one opens the chooser.
void TFormRouteSootv::ValidateNumber(bool outbound, const QString &text)
{
    TPDListDataset *ds = Dataset();
    // The call arrives through the event queue, so the list may have been closed since the text
    // was typed.
    if (!ds->Active())
        return;
    const QStringList fields = bandFields(outbound);
    if (text.trimmed().isEmpty()) {
        EditRow(ds);
        // A null id takes the flight number off the row; the name and description are not written,
        // as they follow the id.
        ds->SetFieldValue(fields.at(0), QVariant::fromValue(TObjectID()));
        return;
    }
    // The number is searched without surrounding spaces. Either no object or one with a null id
    // counts as not found.
    std::unique_ptr<TpdRoute> route(TpdRoute::CreateByNum(GetSession(), text.trimmed()));
    if (route && !route->GetID().isNull()) {
        EditRow(ds);
        ds->SetFieldValue(fields.at(0), QVariant::fromValue(route->GetID()));
        return;
    }
    // Cancelling this chooser leaves the former number in the row, because nothing has been
    // written up to here.
    ChooseNumber(outbound);
}
