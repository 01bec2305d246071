// One grid column of the reference-book lists, described in a line.
#pragma once

#include <forms/grid/grid_types.h>

#include <QString>

// A column bound to the field (named after it); a button column's text cannot be typed.
GridColumn ListColumn(const QString &field, const QString &caption, GridColumnKind kind, int width,
                      bool readOnly = false, bool visible = true);

class DataGrid;

// Adds that column to the grid; answers its index.
int AddListColumn(DataGrid *grid, const QString &field, const QString &caption, GridColumnKind kind, int width,
                  bool readOnly = false, bool visible = true);
