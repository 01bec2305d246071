// The list windows of the country and city books.
#include "sprstd_geo_forms.h"

#include "sprstd_city_dlg.h"
#include "sprstd_list_operations.h"

#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_country.h>

#include <forms/grid/data_grid.h>
#include <forms/base/nsi_lists.h>

#include <core/base/fw_ids.h>
#include <core/system/sys_pd_common.h>

#include <QStandardItemModel>

namespace {

// The list of the names like the list parameter (named text "CreateLikeName", "aName" bound).
TPDList *geoLikeNameList(TDMSession *session, const QVariant &param, TPDClass itemClass, TPDClass listClass)
{
    // The text is upper-cased before it is bound, so "par" reaches the query as "PAR". No wildcard
    // is added here; the pattern is the matter of the named query.
    return TPDList::CreateBySQLFile(listClass, session, itemClass, param.toString().toUpper(),
                                    QStringLiteral("aName"), QStringLiteral("CreateLikeName"));
}

// Goes through the text of the parameter, so the number 15 and the text "15" give the same id. A
// missing parameter reaches StrToID as an empty string.
TObjectID geoParamId(const QVariant &param)
{
    return StrToID(param.toString());
}

} // namespace

struct TFormCountry::Private
{
    // the small lists of the two lookup columns, filled once
    QStandardItemModel partOfWorld;
    QStandardItemModel location;
    // Guards the loading in FormShow, which can run again for the same window.
    bool lookupsLoaded = false;
};

TFormCountry::TFormCountry(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridNSI(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Страны"));
    DataGrid *grid = cxGrid();
    // This column comes from the base window, so it is looked up and only its caption changes. A
    // negative index means the base has no such column, and the step is skipped.
    if (const int kod = grid->columnByField(QStringLiteral("Kod")); kod >= 0)
        grid->setColumnCaption(kod, QStringLiteral("Код Alpha2*"));
    grid->addColumn(QStringLiteral("NameLat"), QStringLiteral("Латинское наименование"), GridColumnKind::Text, 140);
    grid->addColumn(QStringLiteral("KodDigital"), QStringLiteral("Код ISO"), GridColumnKind::Text, 60);
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
    grid->addColumn(QStringLiteral("KodAlpha3"), QStringLiteral("Код Alpha3"), GridColumnKind::Text, 60);
    grid->addColumn(QStringLiteral("NameFull"), QStringLiteral("Полное наименование"), GridColumnKind::Text, 200);
    GridColumn part;
    part.name = QStringLiteral("ColumnPartOfWorld");
    part.fieldName = QStringLiteral("BaseNsiPartOfWorldId");
    part.caption = QStringLiteral("Часть света");
    part.editor.kind = GridColumnKind::Lookup;
    part.width = 120;
    grid->addColumn(part);
    // Starts as a copy to take over the lookup editor and the width. Name, field and caption must
    // all be replaced, or FormShow would find two columns under one name.
    GridColumn location = part;
    location.name = QStringLiteral("ColumnLocation");
    location.fieldName = QStringLiteral("BaseNsiLocationId");
    location.caption = QStringLiteral("Расположение");
    grid->addColumn(location);
}

TFormCountry::~TFormCountry() = default;

// Loads the two lookup lists before the base class shows the window, so the columns have their
// names ready. Later shows go straight to the base class.
void TFormCountry::FormShow()
{
    if (!d->lookupsLoaded) {
        d->lookupsLoaded = true;
        DataGrid *grid = cxGrid();
        // Each entry ties a column to its table, its field and the model that receives the rows.
        // Another lookup column needs an entry here and a model in Private.
        const struct
        {
            const char *column, *table, *field;
            QStandardItemModel *model;
        } lookups[] = {
            {"ColumnPartOfWorld", "SPRSTD_PART_OF_WORLD", "BaseNsiPartOfWorldId", &d->partOfWorld},
            {"ColumnLocation", "SPRSTD_LOCATION", "BaseNsiLocationId", &d->location},
        };
        // The table name goes into the condition text, giving for instance table_name =
        // 'SPRSTD_LOCATION'. It comes from the constants above, as the text is not bound as a
        // parameter.
        for (const auto &l : lookups)
            LoadColumnLookupList(GetSession(), l.model,
                                 QStringLiteral("table_name = '%1'").arg(QLatin1String(l.table)),
                                 QStringLiteral("Код;Наименование"), QStringLiteral("KOD;NAME"),
                                 QStringLiteral("kod;name"), QLatin1String(l.field), QStringLiteral("TpdFormBaseNsi"),
                                 grid, grid->columnByName(QLatin1String(l.column)));
    }
    TFormBaseCxGridNSI::FormShow();
}

void TFormCountry::GetFilterStr(QString &text)
{
    TFormBaseCxGridNSI::GetFilterStr(text);
    // a linked country stands for its main entry: only administrators see both
    if (!IsAdministrator())
        text += QStringLiteral(" and link_id is null");
}

void TFormCountry::CreateListByType()
{
    // The base class builds its list first, and the types handled below replace it. With any other
    // type the base list stays.
    TFormBaseCxGridNSI::CreateListByType();
    TDMSession *session = GetSession();
    switch (ListType) {
    case 1:
        SetList(TpdCountryList::CreateByTaeCalcDoc(session, geoParamId(GetListParam())));
        break;
    case 2:
        SetList(geoLikeNameList(session, GetListParam(), &TpdCountry::staticMetaObject,
                                &TpdCountryList::staticMetaObject));
        break;
    case 10:
        // the opener's own where text (program code, never typed by a user)
        SetList(TPDList::CreateWhere(session, GetListParam().toString(), &TpdCountry::staticMetaObject,
                                     &TpdCountryList::staticMetaObject));
        break;
    default:
        break;
    }
}

// The model remains the property of the window: callers must neither delete it nor keep it past
// the window's life. It is empty until the window is first shown.
QStandardItemModel *TFormCountry::PartOfWorldList() const
{
    return &d->partOfWorld;
}

QStandardItemModel *TFormCountry::LocationList() const
{
    return &d->location;
}

bool TFormCountry::IsInplaceEdit()
{
    return true;
}

TFormCity::TFormCity(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Города"));
    DataGrid *grid = cxGrid();
    grid->addColumn(QStringLiteral("CodeSim"), QStringLiteral("Код симв."), GridColumnKind::Text, 60);
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 160);
    grid->addColumn(QStringLiteral("NameLat"), QStringLiteral("Международное название"), GridColumnKind::Text, 160);
    grid->addColumn(QStringLiteral("CountryName"), QStringLiteral("Страна"), GridColumnKind::Text, 140);
    // Inserting and editing go through the dialog class given here, unlike the countries, whose
    // IsInplaceEdit answers true.
    UseCxDialogOperations(this, &TFormCityDlg::staticMetaObject);
}

void TFormCity::CreateListByType()
{
    TFormBaseCxGridNSI::CreateListByType();
    // the framework's list first, then the list of the type in its place
    CreateListByFilter();
    TDMSession *session = GetSession();
    // Read once for the three types, which take it differently: 1 and 3 turn it into an id, 2 uses
    // it as text.
    const QVariant param = GetListParam();
    switch (ListType) {
    case 1:
        SetList(TpdCityList::CreateByID(session, QVariant::fromValue(geoParamId(param))));
        break;
    case 2:
        SetList(geoLikeNameList(session, param, &TpdCity::staticMetaObject, &TpdCityList::staticMetaObject));
        break;
    case 3:
        // The one value pairs with the one field name: a parameter of 15 lists the cities whose
        // CountryID is 15.
        SetList(TPDList::CreateByFilter(session, {QVariant::fromValue(geoParamId(param))},
                                        {QStringLiteral("CountryID")}, &TpdCity::staticMetaObject,
                                        &TpdCityList::staticMetaObject));
        break;
    // Other types keep the list that CreateListByFilter has just made.
    default:
        break;
    }
}
