// "Типы оплат".
#include "fin_type_pay_forms.h"

#include <finance/model/fin_pd_services.h>

#include <forms/lists/brx_db_grid.h>
#include <refbooks/windows/sprstd_grid_columns.h>

#include <core/system/sys_pd_common.h>

#include <QToolBar>

namespace {

// The columns of the administrators: shown and edited by them only.
const char *const AdminColumns[] = {"TypeAddInfName", "IsCreateInvoice", "IsConfirmPay", "TypeKassaCheck"};

} // namespace

// Lays out the columns with fixed captions and widths. What depends on the user or on the model,
// that is, visibility, editing rights and pick list items, is left to FormShow, which finds the
// columns again by these field names.
TFormTypePay::TFormTypePay(QWidget *owner, const QString &keySuffix)
    : TFormBaseNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы оплат"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("ShortName"), QStringLiteral("Кр. назв."), GridColumnKind::Text, 70);
    AddListColumn(grid, QStringLiteral("Code"), QStringLiteral("Код"), GridColumnKind::Number, 60);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 200);
    AddListColumn(grid, QStringLiteral("TypeAddInfName"), QStringLiteral("Дополнительная информация"),
                  GridColumnKind::PickList, 170);
    AddListColumn(grid, QStringLiteral("IsCreateInvoice"), QStringLiteral("Созд. инвойс"), GridColumnKind::Check, 80);
    AddListColumn(grid, QStringLiteral("IsConfirmPay"), QStringLiteral("Не подтв. оплату по типам"), GridColumnKind::Check,
                  150);
    AddListColumn(grid, QStringLiteral("TypeKassaCheck"), QStringLiteral("Тип чека"), GridColumnKind::Number, 70);
}

void TFormTypePay::FormShow()
{
    TFormBaseNSI::FormShow();
    DataGrid *grid = DBGrid();
    const int kinds = grid->columnByField(QStringLiteral("TypeAddInfName"));
    if (kinds >= 0) {
        // This is a copy of the column's description, so the new items reach the grid only through
        // setColumn below.
        GridColumn column = grid->column(kinds);
        column.editor.items = TpdTypePay().TypeAddInfList();
        grid->setColumn(kinds, column);
    }
    // One flag drives both settings, and both are written at each show: an administrator gets the
    // four columns visible and editable, another user gets them hidden and read-only. A field
    // without a column is passed over.
    const bool admin = IsAdministrator();
    for (const char *field : AdminColumns) {
        const int c = grid->columnByField(QLatin1String(field));
        if (c < 0)
            continue;
        grid->setColumnVisible(c, admin);
        grid->setColumnReadOnly(c, !admin);
    }
    ToolButtonsPanel()->hide();
}
