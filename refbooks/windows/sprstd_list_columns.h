// A grid column of a reference-book list, declared in one call.
#pragma once

#include <forms/grid/grid_types.h>

class DataGrid;

// Adds the column of the field (named after it); answers its index. Button columns take no
// typed text: their value comes from their chooser.
int AddListColumn(DataGrid *grid, const QString &field, const QString &caption, GridColumnKind kind, int width,
                  bool readOnly = false, bool visible = true);
