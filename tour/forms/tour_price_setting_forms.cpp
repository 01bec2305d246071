// "Настройка расчета".
#include "tour_price_setting_forms.h"

#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <refbooks/windows/sprstd_grid_columns.h>

#include <core/base/fw_exceptions.h>
#include <core/model/pd_list_dataset.h>

namespace {

// the generic small lists, told apart by their filter name
constexpr int SmallListsBook = 1000;

// Lets three reference columns of the price settings grid be filled from small lists. Each entry
// ties a column to the filter name of its list and to the field that takes the chosen id. The
// constructor connects the grid's buttons to this table, LoadList() uses it to ask for the names
// to show, and ChooseSmallListValue() runs the chooser on the current row.
struct Chooser
{
    const char *shown;
    const char *smallList;
    const char *idField;
};
const Chooser Choosers[] = {
    {"BaseNsiPlaceType.Name", "PLACE_TYPE", "BaseNsiPlaceTypeId"},
    {"BaseNsiPlaceAccommodation.Name", "PLACE_ACCOMMODATION", "BaseNsiPlaceAccommodationId"},
    {"ExcelTemplate.Name", "SPO_EXCEL_TEMPLATE", "ExcelTemplateId"},
};

} // namespace

TFormTourPriceSetting::TFormTourPriceSetting(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Настройка расчета"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("BaseNsiPlaceType.Name"), QStringLiteral("Тип номера"), GridColumnKind::Button, 120);
    AddListColumn(grid, QStringLiteral("BaseNsiPlaceAccommodation.Name"), QStringLiteral("Тип размещения"),
                  GridColumnKind::Button, 120);
    AddListColumn(grid, QStringLiteral("ExcelTemplate.Name"), QStringLiteral("Шаблон"), GridColumnKind::Button, 140);
    AddListColumn(grid, QStringLiteral("Formula"), QStringLiteral("Формула"), GridColumnKind::Text, 260);
    AddListColumn(grid, QStringLiteral("Info"), QStringLiteral("Описание"), GridColumnKind::Text, 180);
    connect(grid, &DataGrid::buttonClicked, this, [this, grid](int column, int, int) {
        const QString field = grid->column(column).fieldName;
        // A button in "ExcelTemplate.Name", for example, opens SPO_EXCEL_TEMPLATE and fills
        // ExcelTemplateId. The table is static, so the reference captured below stays valid.
        for (const Chooser &c : Choosers) {
            if (field == QLatin1String(c.shown))
                RunGuarded([this, &c] {
                    ChooseSmallListValue(QString::fromLatin1(c.smallList), QString::fromLatin1(c.idField),
                                         QString::fromLatin1(c.shown));
                });
        }
    });
}

void TFormTourPriceSetting::LoadList()
{
    TFormBaseEQGrid::LoadList();
    // A load that left the dataset closed has no fields to extend.
    if (!Dataset()->Active())
        return;
    QStringList shown;
    for (const Chooser &c : Choosers)
        shown << QString::fromLatin1(c.shown);
    // The dotted names reach into referenced objects, so they are added to the default fields for
    // the button columns to have values.
    Dataset()->ExtendDefaultFields(GetPDClass(), shown);
}

void TFormTourPriceSetting::ChooseSmallListValue(const QString &smallList, const QString &idField,
                                                 const QString &shownField)
{
    TPDListDataset *ds = Dataset();
    // Does nothing in a read-only list, on a closed dataset or without a current row.
    if (ListReadOnly() || !ds->Active() || !ds->GetCurrentObject())
        return;
    // A row already being edited or inserted keeps its state; just a browsed one is put into
    // editing before the field is written.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    SelectBaseNsiIntoField(ds, SmallListsBook, idField, false, QString(), smallList, -100, shownField);
    // Announces the change of the row, since the choice was made outside the grid's own editor.
    ds->RowChanged(ds->CurrentRow());
}
