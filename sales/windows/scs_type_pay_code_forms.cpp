// "Коды типов оплат".
#include "scs_type_pay_code_forms.h"

#include <sales/model/scs_pd_type_pay_code.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <refbooks/windows/sprstd_grid_columns.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

namespace {

// Sets up a two-column grid of codes and payment types, where the type is picked in a chooser
// rather than typed. CreateListByType decides which rows are listed, LoadList adds the type's
// short name to the fields, and ChooseTypePay fills the current row's type id together with that
// name.
constexpr int TypePayBook = 6037;

} // namespace

TFormScsTypePayCode::TFormScsTypePayCode(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Коды типов оплат"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Cod"), QStringLiteral("Код"), GridColumnKind::Text, 100);
    AddListColumn(grid, QStringLiteral("ScsTypePay.ShortName"), QStringLiteral("Тип оплаты"), GridColumnKind::Button, 110);
    connect(grid, &DataGrid::buttonClicked, this, [this, grid](int column, int, int) {
        if (grid->column(column).fieldName == QLatin1String("ScsTypePay.ShortName"))
            RunGuarded([this] { ChooseTypePay(); });
    });
    // a code asked for by a chooser is the code of the row added there
    connect(Dataset(), &TPDListDataset::newRecord, this, [this] {
        // ListType is read when a row is added, not in the constructor, so it may be set after the
        // form is built.
        if (ListType == 2 && GetListParam().isValid())
            Dataset()->SetFieldValue(QStringLiteral("Cod"), GetListParam().toString());
    });
}

void TFormScsTypePayCode::CreateListByType()
{
    if (ListType != 2) {
        TFormBaseDBGrid::CreateListByType();
        return;
    }
    SetList(TPDList::CreateWhere(GetSession(), FilterStr(), GetPDClass(), GetPDListClass()));
}

void TFormScsTypePayCode::LoadList()
{
    TFormBaseDBGrid::LoadList();
    // The short name belongs to the linked payment type, so it is added to the default fields once
    // the dataset is open.
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("ScsTypePay.ShortName")});
}

void TFormScsTypePayCode::ChooseTypePay()
{
    // Without an editable current row there is nothing to write the choice into.
    if (ListReadOnly() || !Dataset()->Active() || !Dataset()->GetCurrentObject())
        return;
    SelectNsiIntoField(Dataset(), TypePayBook, QStringLiteral("ScsTypePayId"), false, QString(), QString(), -100,
                       QStringLiteral("ScsTypePay.ShortName"));
}
