// The reference books of the ticket sale edited in list forms.
#include "scs_book_forms.h"

#include "scs_office_books.h"

#include <sales/model/scs_pd_comission_service.h>
#include <sales/model/scs_pd_farebasis.h>
#include <sales/model/scs_pd_type_tax.h>
#include <sales/model/scs_pd_validator.h>

#include <refbooks/windows/sprstd_dlg_layout.h>
#include <refbooks/windows/sprstd_grid_columns.h>
#include <refbooks/windows/sprstd_list_operations.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/lists/list_row_edit.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>

#include <QGridLayout>
#include <QLabel>

#include <functional>

namespace {

// Tree numbers of the books that the choosers in these forms open. The text of the error thrown in
// ChooseScsClass repeats 6027 literally, so the constant and that message have to change together.
// 6030 is also the TreeNum of TFormScsTypeOperation.
constexpr int FormsScsClassBook = 6027;
constexpr int FormsProcessInBook = 6032;
constexpr int FormsTypeOperationBook = 6030;
constexpr int FormsBsoFormBook = 6047;
constexpr int FormsBsoTypeBook = 6025;

// Adds the two columns on who changed a row and when. The captions are parameters because the
// books word them differently: "Владелец" in some, "Пользователь" in others, over the same two
// fields.
void addOwnerColumns(DataGrid *grid, const QString &owner, const QString &time)
{
    AddListColumn(grid, QStringLiteral("Owner"), owner, GridColumnKind::Text, 80, true);
    AddListColumn(grid, QStringLiteral("ChangeTime"), time, GridColumnKind::DateTime, 120, true);
}

} // namespace

// --- commission settings ---------------------------------------------------------------------------

struct TFormScsComissionService::Private
{
    // Index 0 serves level 1 (constant commissions) and index 1 serves level 2 (bonus commissions)
    // in all three arrays. The public methods count levels from 1, so they subtract one to get
    // here.
    TPDListDataset details[2];
    // Borrowed pointers: the main grid creates these grids in addDetailLevel, and the constructor
    // only remembers them for DetailGrid.
    DataGrid *grids[2] = {nullptr, nullptr};
    // Owns the rows the detail datasets show; the datasets get plain pointers to these lists.
    // Members are destroyed in reverse order, so the lists go before the datasets, and a dataset
    // must be closed before its list is replaced or freed.
    std::unique_ptr<TPDList> lists[2];
};

// Builds the airline grid and hangs two detail grids under it, then wires their buttons and
// new-row events. No rows are read here; both the airlines and the details arrive through
// LoadList.
TFormScsComissionService::TFormScsComissionService(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Настройка комиссии"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("AviaOrg.Name"), QStringLiteral("Авиакомпания"), GridColumnKind::Button, 220);
    AddListColumn(grid, QStringLiteral("KodAvia"), QStringLiteral("Код АК"), GridColumnKind::Text, 70);
    AddListColumn(grid, QStringLiteral("ID"), QStringLiteral("ID"), GridColumnKind::Number, 60, true, false);
    ListOnButtons(this, {{QStringLiteral("AviaOrg.Name"), [this] { ChooseAviaOrg(); }}});

    const QStringList conditions = TpdScsComissionService::ConditionNames();
    // Adds a condition column whose cell offers the names supplied by the model and puts it into
    // the given band. It captures the names by reference, which holds because the lambda is used
    // only while the constructor runs.
    auto condition = [&conditions](DataGrid *g, const QString &field, int band) {
        GridColumn c = ListColumn(field, QStringLiteral("Условие"), GridColumnKind::PickList, 60);
        c.editor.items = conditions;
        g->setColumnBand(g->addColumn(c), band);
    };
    // AddListColumn's result identifies the new column to setColumnBand, so a column is created
    // and placed under its band in one step.
    auto inBand = [](DataGrid *g, const QString &field, const QString &caption, GridColumnKind kind, int width, int band) {
        g->setColumnBand(AddListColumn(g, field, caption, kind, width), band);
    };
    const char *names[2] = {"Постоянные комиссионнные", "Бонусные комиссионнные"};
    // Here the level counts from 0, while ChooseCurrency, InitDetailRow and the stored ComType
    // count from 1, hence the "level + 1" below. For example, the pass with level 1 builds
    // "Level2" and its new rows get ComType 2.
    for (int level = 0; level < 2; ++level) {
        // The address stays valid for the life of the form, because the dataset sits inside the
        // heap-allocated Private; the event handlers below rely on that when they keep the
        // pointer.
        TPDListDataset *ds = &d->details[level];
        // A detail row appears under the airline whose ID equals the row's ParentId. That is why
        // loadDetails can fetch the rows of a level in one query, and why a new row needs its
        // ParentId filled in.
        DataGrid *g = grid->addDetailLevel(QStringLiteral("Level%1").arg(level + 1), ds, QStringLiteral("ParentId"),
                                           QStringLiteral("ID"));
        g->setDataset(ds);
        g->setReadOnly(false);
        grid->setDetailLevelCaption(level, QString::fromUtf8(names[level]));
        AddListColumn(g, QStringLiteral("ParentId"), QStringLiteral("ParentId"), GridColumnKind::Number, 60, true, false);
        // Constant commissions depend on carrier, route and country, so they get a band for each
        // condition. Bonus commissions depend only on a planned amount and have a single band
        // instead. Both share the validity period added after the branch.
        if (level == 0) {
            int band = g->addBand(QStringLiteral("Комиссионные"));
            inBand(g, QStringLiteral("Currency.Kod"), QStringLiteral("Валюта"), GridColumnKind::Button, 60, band);
            inBand(g, QStringLiteral("Psum"), QStringLiteral("Сумма"), GridColumnKind::Number, 80, band);
            inBand(g, QStringLiteral("Com"), QStringLiteral("%"), GridColumnKind::Number, 60, band);
            band = g->addBand(QStringLiteral("Условия по перевозчику"));
            condition(g, QStringLiteral("ComCondition.Name"), band);
            inBand(g, QStringLiteral("Carrier"), QStringLiteral("Перевозчик"), GridColumnKind::Text, 70, band);
            band = g->addBand(QStringLiteral("Условия по маршруту"));
            condition(g, QStringLiteral("OrigCondition.Name"), band);
            inBand(g, QStringLiteral("OrigDist"), QStringLiteral("Маршрут"), GridColumnKind::Text, 100, band);
            band = g->addBand(QStringLiteral("Условия по стране"));
            condition(g, QStringLiteral("CountryCondition.Name"), band);
            inBand(g, QStringLiteral("CountryName"), QStringLiteral("Страна"), GridColumnKind::Text, 100, band);
        } else {
            const int band = g->addBand(QStringLiteral("% от продажи при выполнении плана"));
            inBand(g, QStringLiteral("Currency.Kod"), QStringLiteral("Валюта"), GridColumnKind::Button, 60, band);
            inBand(g, QStringLiteral("Psum"), QStringLiteral("Сумма плана"), GridColumnKind::Number, 90, band);
            inBand(g, QStringLiteral("Com"), QStringLiteral("%"), GridColumnKind::Number, 60, band);
        }
        const int period = g->addBand(QStringLiteral("Период действия"));
        inBand(g, QStringLiteral("DatBeg"), QStringLiteral("С"), GridColumnKind::Date, 90, period);
        inBand(g, QStringLiteral("DatEnd"), QStringLiteral("По"), GridColumnKind::Date, 90, period);
        d->grids[level] = g;
        // The level and the grid are captured by value, since the loop variable is gone when a
        // button is clicked. Comparing the field name instead of a column index keeps the handler
        // right if columns are added or reordered.
        connect(g, &DataGrid::buttonClicked, this, [this, level, g](int column, int, int) {
            if (g->column(column).fieldName == QLatin1String("Currency.Kod"))
                RunGuarded([this, level] { ChooseCurrency(level + 1); });
        });
        // Runs when a row is added to this level, so the parent link and the type are set by code
        // and don't have to be typed in.
        connect(ds, &TPDListDataset::newRecord, this, [this, level, ds] {
            RunGuarded([this, level, ds] { InitDetailRow(level + 1, ds->GetCurrentObject()); });
        });
    }
    resize(900, 520);
}

// The datasets are closed by hand because the lists they point to are destroyed before them; left
// open, they would hold pointers to freed lists while being destroyed.
TFormScsComissionService::~TFormScsComissionService()
{
    for (TPDListDataset &ds : d->details)
        ds.Close();
}

void TFormScsComissionService::CreateListByFilter()
{
    const QString filter = FilterStr();
    // The parentheses keep an "or" in the filter from escaping the parent condition. The filter "a
    // = 1 or b = 2" becomes "(a = 1 or b = 2) and parent_id is null"; without them a detail row
    // with a = 1 would be listed as an airline. A blank filter gets no parentheses, as "()" is not
    // valid SQL.
    const QString where = filter.trimmed().isEmpty() ? QStringLiteral("parent_id is null")
                                                     : QStringLiteral("(") + filter + QStringLiteral(") and parent_id is null");
    SetList(TPDList::CreateWhere(GetSession(), where, GetPDClass(), GetPDListClass()));
}

// The base class loads the airlines first, because the name field can be added only to an open
// dataset. The details are reloaded with every load of the airlines, even when the airline dataset
// did not open.
void TFormScsComissionService::LoadList()
{
    TFormBaseDBGrid::LoadList();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("AviaOrg.Name")});
    loadDetails();
}

// Replaces the rows of both levels. The queries take no parameters, so the form's filter does not
// narrow them; the grid picks out the rows of each airline by the ParentId link.
void TFormScsComissionService::loadDetails()
{
    const char *names[2] = {"CreateByType1", "CreateByType2"};
    for (int level = 0; level < 2; ++level) {
        TPDListDataset &ds = d->details[level];
        // Must come before the reset below, which destroys the list that the dataset is still
        // reading.
        ds.Close();
        // The two named queries match the levels by position: index 0 runs CreateByType1 and index
        // 1 runs CreateByType2.
        d->lists[level].reset(TPDList::CreateBySQLFile(&TpdScsComissionServiceList::staticMetaObject, GetSession(),
                                                       &TpdScsComissionService::staticMetaObject, QVariantList(),
                                                       QStringList(), QString::fromLatin1(names[level])));
        ds.SetPDList(d->lists[level].get());
        ds.Open();
        // Adds the fields reached through references, which the grid columns name with a dot. The
        // second list repeats just the three condition names, the ones edited through pick lists;
        // Currency.Kod is absent from it and is filled by ChooseCurrency.
        ds.ExtendDefaultFields(&TpdScsComissionService::staticMetaObject,
                               {QStringLiteral("Currency.Kod"), QStringLiteral("ComCondition.Name"),
                                QStringLiteral("OrigCondition.Name"), QStringLiteral("CountryCondition.Name")},
                               {QStringLiteral("ComCondition.Name"), QStringLiteral("OrigCondition.Name"),
                                QStringLiteral("CountryCondition.Name")});
    }
}

// Levels are 1 and 2. Another number, such as 0 or 3, gives null instead of reading outside the
// array, so callers have to test the result.
TPDListDataset *TFormScsComissionService::DetailDataset(int level) const
{
    return level == 1 || level == 2 ? &d->details[level - 1] : nullptr;
}

DataGrid *TFormScsComissionService::DetailGrid(int level) const
{
    return level == 1 || level == 2 ? d->grids[level - 1] : nullptr;
}

// The choice goes into AviaOrgId; AviaOrg.Name is passed along as the field of the column that
// shows it.
void TFormScsComissionService::ChooseAviaOrg()
{
    ListChooseInto(this, ScsOfficeBooks::Org, QStringLiteral("AviaOrgId"), QStringLiteral("AviaOrg.Name"));
}

void TFormScsComissionService::ChooseCurrency(int level)
{
    TPDListDataset *ds = DetailDataset(level);
    // Leaves quietly when there is nothing to write into: a read-only form, a wrong level, a
    // closed dataset or no current row. The form's own read-only state thus covers the details as
    // well.
    if (ListReadOnly() || !ds || !ds->Active() || !ds->GetCurrentObject())
        return;
    // The id goes into CurrencyId, while Currency.Kod names the field the user sees in the cell.
    SelectNsiIntoField(ds, ScsOfficeBooks::Currency, QStringLiteral("CurrencyId"), false, QString(), QString(), -100,
                       QStringLiteral("Currency.Kod"));
}

// Copies the link and the airline's data from the airline row into the new detail row. The object
// only serves to show that a row exists; the values are written through the dataset.
void TFormScsComissionService::InitDetailRow(int level, TPDObject *object)
{
    TPDListDataset *ds = DetailDataset(level);
    TPDListDataset *airlines = Dataset();
    // Without an airline row there is no ID to use as the parent, so the new row is left as it is.
    if (!object || !ds || !airlines->Active() || airlines->RecordCount() == 0)
        return;
    // the airline whose details are open
    const int master = DBGrid()->expandedMasterRow();
    // The user may add a row under an expanded airline while another one is current. If row 4 is
    // expanded and row 2 is current, the airline dataset moves to row 4, otherwise the detail
    // would be attached to the airline of row 2. A negative number keeps the current row.
    if (master >= 0 && master != airlines->CurrentRow())
        airlines->SetCurrentRow(master);
    // through the dataset, whose record the post writes back into the row
    ds->SetFieldValue(QStringLiteral("ParentId"), airlines->FieldValue(QStringLiteral("ID")));
    // The airline and its code are stored in the detail row too, so it carries them without a look
    // at its parent.
    ds->SetFieldValue(QStringLiteral("AviaOrgId"), airlines->FieldValue(QStringLiteral("AviaOrgId")));
    ds->SetFieldValue(QStringLiteral("KodAvia"), airlines->FieldValue(QStringLiteral("KodAvia")));
    // The level number is the commission type itself: 1 for a constant commission and 2 for a
    // bonus.
    ds->SetFieldValue(QStringLiteral("ComType"), level);
}

// --- small books -----------------------------------------------------------------------------------

TFormDiscount::TFormDiscount(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    // The columns are all plain fields of the discount row, with no field reached through a
    // reference, so this form needs no LoadList of its own.
    setWindowTitle(QStringLiteral("Скидки"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("CodeSim"), QStringLiteral("Символьный код"), GridColumnKind::Text, 110);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 240);
    AddListColumn(grid, QStringLiteral("Rate"), QStringLiteral("Процент скидки"), GridColumnKind::Number, 100);
}

TFormScsDivergence::TFormScsDivergence(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Отклонение"));
    DataGrid *grid = DBGrid();
    // The row stores CurrencyId; this column shows the code of the currency it refers to. The
    // button handler below sets the id, and LoadList makes the code available to the grid.
    AddListColumn(grid, QStringLiteral("Currency.Kod"), QStringLiteral("Валюта"), GridColumnKind::Button, 80);
    AddListColumn(grid, QStringLiteral("Divergence"), QStringLiteral("Отклонение"), GridColumnKind::Number, 100);
    AddListColumn(grid, QStringLiteral("RoundTo"), QStringLiteral("Округление"), GridColumnKind::Number, 90);
    addOwnerColumns(grid, QStringLiteral("Владелец"), QStringLiteral("Время изменения"));
    ListOnButtons(this, {{QStringLiteral("Currency.Kod"), [this] {
                                ListChooseInto(this, ScsOfficeBooks::Currency, QStringLiteral("CurrencyId"),
                                           QStringLiteral("Currency.Kod"));
                            }}});
}

// Currency.Kod belongs to the referenced currency, so it is added once the base class has opened
// the dataset. If the load leaves the dataset closed, there is nothing to extend.
void TFormScsDivergence::LoadList()
{
    TFormBaseDBGrid::LoadList();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Currency.Kod")});
}

TFormScsExpDbf::TFormScsExpDbf(QWidget *owner, const QString &keySuffix)
    : TFormBaseExpDbf(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Выгрузка в DBF"));
}

QString TFormScsExpDbf::GetFileSuffix() const
{
    return QString();
}

TFormFareBasis::TFormFareBasis(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Базовый тариф"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("CodeSim"), QStringLiteral("Код тарифа"), GridColumnKind::Text, 110);
    // Unlike the currency columns elsewhere, this field holds the letter of the class and not an
    // id, so no referenced field has to be added after loading.
    AddListColumn(grid, QStringLiteral("ScsClass"), QStringLiteral("Класс обслуживания"), GridColumnKind::Button, 120);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 220);
    addOwnerColumns(grid, QStringLiteral("Пользователь"), QStringLiteral("Время изменения"));
    ListOnButtons(this, {{QStringLiteral("ScsClass"), [this] { ChooseScsClass(); }}});
    // CheckCode runs before a row is posted, and its exception keeps a refused code from being
    // posted.
    ListCheckBeforePost<TpdFareBasis>(this, [](TpdFareBasis *row) { CheckCode(row->CodeSim()); });
}

// Guards against letters that look Latin but are not: Cyrillic В is 0x0412 and falls into the
// range, while Latin B is 0x0042 and passes. The first such letter throws; an empty code and
// digits go through.
void TFormFareBasis::CheckCode(const QString &code)
{
    // the capital letters А to Я (Windows-1251 codes 192 to 223); small letters pass
    for (const QChar c : code)
        if (c.unicode() >= 0x0410 && c.unicode() <= 0x042F)
            throw EFWError(QStringLiteral("Код должен содержать только латинские буквы!"));
}

void TFormFareBasis::ChooseScsClass()
{
    TPDListDataset *ds = Dataset();
    if (ListReadOnly() || !ds->Active() || !ds->GetCurrentObject())
        return;
    // The book is looked up before the chooser is opened, so a user for whom it can't be found
    // gets a message naming it.
    if (!FindTreeNodeByNum(FormsScsClassBook, QString()))
        throw EFWError(QStringLiteral("Не могу найти справочник классов обслуживания - 6027"));
    // The variable works both ways: it enters the chooser with the row's present letter and comes
    // back with the CodeSim of the chosen class. When the chooser returns false the row has not
    // been touched, not even put into edit state.
    QVariant value = ds->FieldValue(QStringLiteral("ScsClass"));
    if (!SelectFromNsi(QStringLiteral("CodeSim"), value, FormsScsClassBook))
        return;
    // Only a browsing dataset needs to be switched to editing; a row already being edited or
    // inserted keeps its pending changes.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->SetFieldValue(QStringLiteral("ScsClass"), value.toString());
}

// This is book 6030 itself, the one TFormScsService opens to choose an operation type, so rows
// added here become choices there.
TFormScsTypeOperation::TFormScsTypeOperation(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы операций продажи билетов"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Code"), QStringLiteral("Код"), GridColumnKind::Number, 60);
    AddListColumn(grid, QStringLiteral("CodeSim"), QStringLiteral("Символьный код"), GridColumnKind::Text, 110);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 240);
}

TFormScsService::TFormScsService(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Настройка бизнес-процессов продажи"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("FlowProcessIn.Name"), QStringLiteral("Бизнес-процесс"), GridColumnKind::Button, 200);
    AddListColumn(grid, QStringLiteral("ScsTypeOperation.Name"), QStringLiteral("Тип операции"), GridColumnKind::Button, 120);
    AddListColumn(grid, QStringLiteral("BsoForm.Name"), QStringLiteral("Тип БСО"), GridColumnKind::Button, 120);
    // Each pair is a logical field and its caption. The field names are plain Latin text, while
    // the captions are Cyrillic and must be read as UTF-8, hence the two different conversions in
    // the loop. A further flag needs only another pair.
    const std::pair<const char *, const char *> flags[] = {
        {"IsNotFound", "Для ненайденного бланка"}, {"IsForSabre", "Для SABRE"}, {"IsForAmadeus", "Для Amadeus"},
        {"IsForSirena", "Для Sirena"}, {"IsForGalileo", "Для Galileo"}, {"IsForGabriel", "Для Gabriel"},
        {"IsETicket", "Эл. билет"}};
    for (const auto &[field, caption] : flags)
        AddListColumn(grid, QLatin1String(field), QString::fromUtf8(caption), GridColumnKind::Check, 80);
    addOwnerColumns(grid, QStringLiteral("Пользователь"), QStringLiteral("Время изменения"));
    // Each button names two fields: the id that the choice fills and the name shown in the cell.
    // The first field of each entry must equal the column's field name, or the click finds no
    // handler.
    ListOnButtons(this, {{QStringLiteral("FlowProcessIn.Name"),
                [this] { ListChooseInto(this, FormsProcessInBook, QStringLiteral("FlowProcessInId"), QStringLiteral("FlowProcessIn.Name"), true); }},
               {QStringLiteral("ScsTypeOperation.Name"),
                [this] { ListChooseInto(this, FormsTypeOperationBook, QStringLiteral("ScsTypeOperationId"), QStringLiteral("ScsTypeOperation.Name")); }},
               {QStringLiteral("BsoForm.Name"),
                [this] { ListChooseInto(this, FormsBsoFormBook, QStringLiteral("BsoFormId"), QStringLiteral("BsoForm.Name")); }}});
}

// The three names come from referenced objects, and this list has to match the dotted columns made
// in the constructor; a column added there needs its field here.
void TFormScsService::LoadList()
{
    TFormBaseDBGrid::LoadList();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("FlowProcessIn.Name"),
                                                      QStringLiteral("ScsTypeOperation.Name"), QStringLiteral("BsoForm.Name")});
}

TFormScsCurrencyCode::TFormScsCurrencyCode(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Коды валют"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Cod"), QStringLiteral("Код"), GridColumnKind::Text, 100);
    AddListColumn(grid, QStringLiteral("Currency.Kod"), QStringLiteral("Валюта"), GridColumnKind::Button, 100);
    ListOnButtons(this, {{QStringLiteral("Currency.Kod"), [this] {
                                ListChooseInto(this, ScsOfficeBooks::Currency, QStringLiteral("CurrencyId"),
                                           QStringLiteral("Currency.Kod"));
                            }}});
    // a code asked for by a chooser is the code of the row added there
    connect(Dataset(), &TPDListDataset::newRecord, this, [this] {
        // The list type is read when a row is added, not when the form is built, so it may be set
        // after construction. With another type, or without a parameter, the code stays for the
        // user to enter.
        if (ListType == 2 && GetListParam().isValid())
            Dataset()->SetFieldValue(QStringLiteral("Cod"), GetListParam().toString());
    });
}

// Only type 2 is handled here. Its parameter does not enter the query: FilterStr alone selects the
// rows, and the parameter is used later as the code of a new row.
void TFormScsCurrencyCode::CreateListByType()
{
    if (ListType != 2) {
        TFormBaseDBGrid::CreateListByType();
        return;
    }
    SetList(TPDList::CreateWhere(GetSession(), FilterStr(), GetPDClass(), GetPDListClass()));
}

void TFormScsCurrencyCode::LoadList()
{
    TFormBaseDBGrid::LoadList();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Currency.Kod")});
}

TFormScsTypePayForBsp::TFormScsTypePayForBsp(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Справочник соответствия типов оплаты программ \"Зелмар3\" и \"ASIA\" "));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("ScsTypePay.ShortName"), QStringLiteral("Тип оплаты"), GridColumnKind::Button, 110);
    AddListColumn(grid, QStringLiteral("TypePayBsp"), QStringLiteral("Тип оплаты BSP"), GridColumnKind::Text, 110);
    addOwnerColumns(grid, QStringLiteral("Владелец"), QStringLiteral("Время изменения"));
    ListOnButtons(this, {{QStringLiteral("ScsTypePay.ShortName"), [this] {
                                ListChooseInto(this, ScsOfficeBooks::TypePay, QStringLiteral("ScsTypePayId"),
                                           QStringLiteral("ScsTypePay.ShortName"));
                            }}});
}

// The short name lives in the payment type the row refers to, so it joins the fields after the
// base load has opened the dataset.
void TFormScsTypePayForBsp::LoadList()
{
    TFormBaseDBGrid::LoadList();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("ScsTypePay.ShortName")});
}

TFormTypeTax::TFormTypeTax(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы такс"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("ShortName"), QStringLiteral("Краткое название"), GridColumnKind::Text, 110);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Полное название"), GridColumnKind::Text, 220);
    // The column is built apart from the grid so that its pick list can be filled before it is
    // added. The items come from the model class, which keeps the wording in one place.
    GridColumn kind = ListColumn(QStringLiteral("AnaliticValue"), QStringLiteral("Аналитика"), GridColumnKind::PickList, 150);
    kind.editor.items = TpdTypeTax::AnaliticKinds();
    grid->addColumn(kind);
    AddListColumn(grid, QStringLiteral("Code"), QStringLiteral("Код"), GridColumnKind::Number, 60, false, false);
    ListCheckBeforePost<TpdTypeTax>(this, [](TpdTypeTax *row) {
        // Trimming makes a name of spaces count as empty, so "  " is refused. It is done for the
        // test only; the stored name keeps its spaces.
        if (row->ShortName().trimmed().isEmpty())
            throw EFWError(QStringLiteral("Краткое название не заполнено !"));
    });
}

TFormScsTypeBsoNum::TFormScsTypeBsoNum(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Справочник соответствия типа и номера БСО "));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("BsoType.Name"), QStringLiteral("Тип БСО"), GridColumnKind::Button, 200);
    // The code and the airline code are read from the chosen blank type, not stored in this row.
    // Only the name column has a button, and its choice of BsoTypeId determines all three.
    AddListColumn(grid, QStringLiteral("BsoType.CodeSim"), QStringLiteral("Тип"), GridColumnKind::Text, 60, true);
    AddListColumn(grid, QStringLiteral("BsoType.KodAvia"), QStringLiteral("Код АК"), GridColumnKind::Text, 60, true);
    AddListColumn(grid, QStringLiteral("Num"), QStringLiteral("Номер"), GridColumnKind::Text, 90);
    AddListColumn(grid, QStringLiteral("Pcount"), QStringLiteral("Длина"), GridColumnKind::Number, 60);
    AddListColumn(grid, QStringLiteral("Alien"), QStringLiteral("Чужой"), GridColumnKind::Check, 60);
    AddListColumn(grid, QStringLiteral("NumTicket"), QStringLiteral("Номер билета"), GridColumnKind::Check, 90);
    AddListColumn(grid, QStringLiteral("NumBlank"), QStringLiteral("Номер бланка"), GridColumnKind::Check, 90);
    AddListColumn(grid, QStringLiteral("ETicket"), QStringLiteral("Эл. билет"), GridColumnKind::Check, 70);
    ListOnButtons(this, {{QStringLiteral("BsoType.Name"), [this] {
                                ListChooseInto(this, FormsBsoTypeBook, QStringLiteral("BsoTypeId"), QStringLiteral("BsoType.Name"));
                            }}});
}

// All three fields follow the one reference BsoTypeId, and the grid can show them only after they
// are added to the open dataset.
void TFormScsTypeBsoNum::LoadList()
{
    TFormBaseDBGrid::LoadList();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("BsoType.Name"), QStringLiteral("BsoType.CodeSim"),
                                                      QStringLiteral("BsoType.KodAvia")});
}

// --- validators --------------------------------------------------------------------------------------

TFormScsValidatorOrg::TFormScsValidatorOrg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Валидаторы агента"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Number, 60);
    AddListColumn(grid, QStringLiteral("Validator"), QStringLiteral("Валидатор"), GridColumnKind::Text, 140);
    AddListColumn(grid, QStringLiteral("Org.Name"), QStringLiteral("Агент"), GridColumnKind::Button, 200);
    AddListColumn(grid, QStringLiteral("DatBeg"), QStringLiteral("Дата начала действия"), GridColumnKind::Date, 110);
    AddListColumn(grid, QStringLiteral("DatEnd"), QStringLiteral("Дата окончания действия"), GridColumnKind::Date, 110);
    AddListColumn(grid, QStringLiteral("IsAutoLoad"), QStringLiteral("Автоматическая загрузка"), GridColumnKind::Check, 90);
    addOwnerColumns(grid, QStringLiteral("Владелец"), QStringLiteral("Время изменения"));
    ListOnButtons(this, {{QStringLiteral("Org.Name"), [this] {
                                ListChooseInto(this, ScsOfficeBooks::Org, QStringLiteral("OrgId"), QStringLiteral("Org.Name"));
                            }}});
    // Rows are not edited in the grid here, so the usual list actions are redirected to the
    // dialog, each with its own mode.
    SetActionHandler(QStringLiteral("aInsert"), [this] { RunDialog(TParamsEdit::mdInsert); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { RunDialog(TParamsEdit::mdEdit); });
    SetActionHandler(QStringLiteral("aCopy"), [this] { RunDialog(TParamsEdit::mdCopy); });
    SetActionHandler(QStringLiteral("aForm"), [this] { RunDialog(TParamsEdit::mdView); });
}

void TFormScsValidatorOrg::LoadList()
{
    TFormBaseDBGrid::LoadList();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Org.Name")});
}

void TFormScsValidatorOrg::RunDialog(int mode)
{
    // Editing, copying and viewing need a row to start from; inserting is the one mode that works
    // on an empty list.
    if (mode != TParamsEdit::mdInsert && RowCount() == 0)
        return;
    TOperationsDlg ops;
    // The operation works on the list's own dataset and takes the transaction setting and tree
    // node from this form, so the dialog acts under the same conditions as the list.
    ops.Dataset = Dataset();
    ops.DialogClass = &TFormScsValidatorOrgDlg::staticMetaObject;
    ops.SetGrid(this);
    ops.UseTransactions = UseTransactions();
    ops.TreeNode = TreeNode();
    switch (mode) {
    case TParamsEdit::mdInsert:
        ops.Insert();
        break;
    case TParamsEdit::mdEdit:
        ops.Edit();
        break;
    case TParamsEdit::mdCopy:
        ops.Copy();
        break;
    // Catches mdView and also an unknown mode, which therefore opens the row for viewing rather
    // than for change.
    default:
        ops.View();
        break;
    }
}

// Binds each control to a field of the head dataset and then lays the controls out. Putting them
// into the layout makes them children of the client area, so Qt deletes them and the member
// pointers own nothing.
TFormScsValidatorOrgDlg::TFormScsValidatorOrgDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Валидатор агента"));
    auto *grid = new QGridLayout(ClientArea());
    TPDListDataset *head = DatasetHead();
    edKod = BindHeadEdit(head, new TbrxDBEdit, "edKod", QStringLiteral("Kod"));
    edName = BindHeadEdit(head, new TbrxDBEdit, "edName", QStringLiteral("Name"));
    edDatBeg = BindHeadEdit(head, new TbrxDBDateEdit, "edDatBeg", QStringLiteral("DatBeg"));
    edDatEnd = BindHeadEdit(head, new TbrxDBDateEdit, "edDatEnd", QStringLiteral("DatEnd"));
    edOrg = BindHeadEdit(head, new TbrxDBButtonEdit, "edOrg", QStringLiteral("Org.Name"));
    // The control shows Org.Name, but a choice made with its button has to fill OrgId, the
    // reference the row stores.
    edOrg->SetSelectFieldID(QStringLiteral("OrgId"));
    edOrg->SelectTreeNum = ScsOfficeBooks::Org;
    edValidator = BindHeadEdit(head, new TbrxDBEdit, "edValidator", QStringLiteral("Validator"));
    edValPart1 = BindHeadEdit(head, new TbrxDBEdit, "edValPart1", QStringLiteral("ValPart1"));
    edValPart2 = BindHeadEdit(head, new TbrxDBEdit, "edValPart2", QStringLiteral("ValPart2"));
    edRem = BindHeadEdit(head, new TbrxDBEdit, "edRem", QStringLiteral("Rem"));
    cbAutoLoad = BindHeadEdit(head, new TbrxDBCheckEdit, "cbAutoLoad", QStringLiteral("IsAutoLoad"));
    cbAutoLoad->setText(QStringLiteral("Автоматическая загрузка"));
    // an agent typed by name is found in the organisations' book (list type 9)
    connect(edOrg->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Qt emits editingFinished on Enter and on loss of focus even if nothing was typed. The
        // modified flag is set by the user's typing and cleared when code sets the text, so only a
        // typed name starts a search.
        if (!edOrg->lineEdit()->isModified())
            return;
        // Cleared before the search, so a further editingFinished for the same text, for instance
        // when the focus moves, doesn't search again.
        edOrg->lineEdit()->setModified(false);
        RunGuarded([this] {
            auto *row = qobject_cast<TpdScsValidator *>(WorkingCopy());
            if (!row)
                return;
            const TObjectID id = FindNsiID(ScsOfficeBooks::Org, 9, edOrg->text(), false, edOrg->text(), QVariant(),
                                           row->OrgId());
            // The dataset is fetched anew when the handler runs; the constructor's variable of the
            // same name is not captured.
            TPDListDataset *head = DatasetHead();
            if (head->State() == TPDListDataset::dsBrowse)
                head->Edit();
            head->SetFieldValue(QStringLiteral("OrgId"), QVariant::fromValue(id));
        });
    });
    // The order of the pairs is the order of the rows on screen, from top to bottom.
    const std::pair<const char *, QWidget *> rows[] = {
        {"Код*", edKod}, {"Название", edName}, {"С", edDatBeg}, {"По", edDatEnd}, {"Агент", edOrg},
        {"Значение", edValidator}, {"Валидатор (часть 1)", edValPart1}, {"Валидатор (часть 2)", edValPart2},
        {"Примечание", edRem}};
    int r = 0;
    for (const auto &[caption, edit] : rows) {
        AddCaption(grid, QString::fromUtf8(caption), r, 0, edit);
        grid->addWidget(edit, r++, 1);
    }
    // The check box carries its own text and so gets no caption. The nine edits take rows 0 to 8,
    // the box takes row 9, and the empty row 10 below gets the stretch, which keeps the fields
    // together at the top when the dialog grows.
    grid->addWidget(cbAutoLoad, r++, 1);
    grid->setRowStretch(r, 1);
    grid->setColumnMinimumWidth(1, 280);
}

// Posting comes first so that a value still pending in the dataset reaches the working copy, which
// CheckUnique then examines. The check's result isn't tested here, so a refusal has to leave as an
// exception, skipping the steps below.
bool TFormScsValidatorOrgDlg::ApplyChanges()
{
    // the checks run on the edited values, before anything is copied back or stored
    DatasetHead()->Post();
    if (auto *row = qobject_cast<TpdScsValidator *>(WorkingCopy()))
        row->CheckUnique();
    // When the base class refuses the changes, the method stops before storing, and the false
    // result is passed on to the caller.
    if (!TFormBaseDB::ApplyChanges())
        return false;
    StoreDialogObject(this);
    return true;
}

void RegisterScsBookForms()
{
    // Captions repeat the window titles set in the constructors, including the trailing spaces in
    // two of them, so a renamed form has to be changed in both places. The validator dialog is
    // listed too, although it has no tree number.
    const std::pair<const QMetaObject *, const char *> forms[] = {
        {&TFormScsComissionService::staticMetaObject, "Настройка комиссии"},
        {&TFormDiscount::staticMetaObject, "Скидки"},
        {&TFormScsDivergence::staticMetaObject, "Отклонение"},
        {&TFormScsExpDbf::staticMetaObject, "Выгрузка в DBF"},
        {&TFormFareBasis::staticMetaObject, "Базовый тариф"},
        {&TFormScsTypeOperation::staticMetaObject, "Типы операций продажи билетов"},
        {&TFormScsService::staticMetaObject, "Настройка бизнес-процессов продажи"},
        {&TFormScsCurrencyCode::staticMetaObject, "Коды валют"},
        {&TFormScsTypePayForBsp::staticMetaObject, "Справочник соответствия типов оплаты программ \"Зелмар3\" и \"ASIA\" "},
        {&TFormTypeTax::staticMetaObject, "Типы такс"},
        {&TFormScsTypeBsoNum::staticMetaObject, "Справочник соответствия типа и номера БСО "},
        {&TFormScsValidatorOrg::staticMetaObject, "Валидаторы агента"},
        {&TFormScsValidatorOrgDlg::staticMetaObject, "Валидатор агента"},
    };
    for (const auto &[cls, caption] : forms)
        if (!LookupFormClass(QLatin1String(cls->className())))
            RegisterFormClass(cls, QString::fromUtf8(caption));
}
