// The shared grid routines of the list and dialog forms.
#include "grid_routines.h"

#include <forms/base/form_base_db.h>

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>

#include <QApplication>
#include <QPalette>

// Gives grids their common options and switches a whole grid or a single column between editable
// and read-only, with a background colour showing the state. The colour functions supply the
// shades for the routines below them. LockColumn and SetGridReadOnly work together through the
// column's tab stop: a locked column has none, so making the grid editable later leaves it
// read-only, unless it is the row-number column.
QColor GridInfoColor()
{
    return QColor(255, 255, 225);
}

QColor GridReadOnlyColumnColor()
{
    // 10092543 = 0x99FFFF, stored blue-green-red
    return QColor(0xFF, 0xFF, 0x99);
}

QColor GridWindowColor()
{
    return QColor(Qt::white);
}

void ApplyStandardGridOptions(DataGrid *grid)
{
    grid->setMultiSortEnabled(true);
    grid->setExtendedMultiSelect(true);
    grid->setIncrementalSearch(true);
    grid->setColumnMovingEnabled(true);
    grid->setColumnSizingEnabled(true);
    grid->setEditing(false);
    grid->setButtonsAlwaysShown(false);
}

namespace {

void paintGrid(DataGrid *grid, const QColor &color)
{
    // Changes a copy of the view's own palette, so its other colour roles stay as they are.
    QPalette pal = grid->view()->palette();
    pal.setColor(QPalette::Base, color);
    grid->view()->setPalette(pal);
}

} // namespace

void SetGridReadOnly(DataGrid *grid, bool readOnly, QWidget *form)
{
    auto *dialog = qobject_cast<TFormBaseDB *>(form);
    // Without a form, or with one of another class, the cast gives null and no column is kept
    // editable.
    const bool keepSome = readOnly && dialog && dialog->EditParams() && dialog->GetEditMode() == 1;
    paintGrid(grid, readOnly ? GridInfoColor() : GridWindowColor());
    for (int c = 0; c < grid->columnCount(); ++c) {
        const GridColumn col = grid->column(c);
        bool columnReadOnly = true;
        if (readOnly)
            columnReadOnly = !(keepSome && dialog->KeepEditable(col.name.isEmpty() ? col.fieldName : col.name));
        else
            columnReadOnly = !(col.tabStop || col.kind() == GridColumnKind::RowNumber);
        // Set for every column, so this replaces a state given earlier by SetColumnReadOnly.
        grid->setColumnReadOnly(c, columnReadOnly);
    }
}

void SetColumnReadOnly(DataGrid *grid, int column, bool readOnly)
{
    if (column < 0 || column >= grid->columnCount())
        return;
    grid->setColumnReadOnly(column, readOnly);
    grid->setColumnColor(column, readOnly ? GridReadOnlyColumnColor() : GridWindowColor());
}

void LockColumn(DataGrid *grid, int column)
{
    if (column < 0 || column >= grid->columnCount())
        return;
    // This is a copy; the changes reach the grid only through setColumn.
    GridColumn col = grid->column(column);
    col.tabStop = false;
    col.readOnly = true;
    col.color = GridInfoColor();
    grid->setColumn(column, col);
}
