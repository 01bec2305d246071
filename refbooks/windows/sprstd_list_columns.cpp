// A grid column of a reference-book list, declared in one call.
#include "sprstd_list_columns.h"

#include <forms/grid/data_grid.h>

int AddListColumn(DataGrid *grid, const QString &field, const QString &caption, GridColumnKind kind, int width,
                  bool readOnly, bool visible)
{
    GridColumn column;
    column.name = field;
    column.fieldName = field;
    column.caption = caption;
    column.editor.kind = kind;
    column.editor.textReadOnly = kind == GridColumnKind::Button;
    column.width = width;
    column.readOnly = readOnly;
    column.visible = visible;
    return grid->addColumn(column);
}
