// Routines the list forms, the grid frames and the document dialogs share on their grids: the
// standard option set, the read-only switch of a grid and of one column, and a locked column.
#pragma once

#include <QColor>

class DataGrid;
class QWidget;

// The tooltip yellow (clInfoBk) of a read-only grid and of a locked column.
QColor GridInfoColor();
// The light yellow (10092543 in BGR) of a read-only column.
QColor GridReadOnlyColumnColor();
// The window colour (clWindow) of an editable grid.
QColor GridWindowColor();

// Multi-sort, extended multi-select, incremental search, moving and sizing of columns; cells
// are not editable until the dataset edits, and the editor buttons show only in the edited cell.
void ApplyStandardGridOptions(DataGrid *grid);

// True: the grid turns clInfoBk and every column read-only, except, in an edit dialog in edit
// mode 1, the columns its KeepEditable keeps. False: the grid turns clWindow, and every column
// with a tab stop and the row-number column become editable; the others stay read-only.
void SetGridReadOnly(DataGrid *grid, bool readOnly, QWidget *form = nullptr);

// One column read-only (light yellow) or editable (clWindow); the editor of a button or date
// column does not open while it is read-only.
void SetColumnReadOnly(DataGrid *grid, int column, bool readOnly);

// The column loses its tab stop and turns clInfoBk and read-only.
void LockColumn(DataGrid *grid, int column);
