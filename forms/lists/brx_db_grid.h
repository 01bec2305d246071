// The grid of the first-family list forms and grid frames: a data grid that can keep its
// multi-row selection while the user moves, and takes either decimal character in number columns.
#pragma once

#include <forms/grid/data_grid.h>

class TbrxDBGrid : public DataGrid
{
    Q_OBJECT
    Q_PROPERTY(bool NotDeleteSelection READ NotDeleteSelection WRITE SetNotDeleteSelection)

public:
    explicit TbrxDBGrid(QWidget *parent = nullptr);

    // While true, the selection stays as the cursor moves; Ctrl and Shift clicks and Ctrl+Enter
    // change it, Escape clears it.
    bool NotDeleteSelection() const;
    void SetNotDeleteSelection(bool on);
    // Empties the selection, except while NotDeleteSelection holds.
    void ClearSelection();

Q_SIGNALS:
    // The user changed the number of selected rows (Ctrl+Enter, Escape, a click).
    void OnSelectedCountChange(int count);
};
