// One grid column of the reference-book lists.
#include "sprstd_grid_columns.h"

#include <forms/grid/data_grid.h>

// Fills a column record that AddListColumn passes on to the grid. The field doubles as the column
// name, so a column can be found by either, and a button column gets locked text even when
// readOnly is false.
GridColumn ListColumn(const QString &field, const QString &caption, GridColumnKind kind, int width, bool readOnly,
                      bool visible)
{
    GridColumn column;
    column.name = field;
    column.fieldName = field;
    column.caption = caption;
    column.editor.kind = kind;
    column.width = width;
    column.readOnly = readOnly;
    column.visible = visible;
    if (kind == GridColumnKind::Button)
        column.editor.textReadOnly = true;
    return column;
}

int AddListColumn(DataGrid *grid, const QString &field, const QString &caption, GridColumnKind kind, int width,
                  bool readOnly, bool visible)
{
    return grid->addColumn(ListColumn(field, caption, kind, width, readOnly, visible));
}
