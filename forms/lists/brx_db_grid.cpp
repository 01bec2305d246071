// The list grid with kept selection.
#include "brx_db_grid.h"

// Keeps no selection flag of its own: NotDeleteSelection reads and writes the base grid's
// keepSelection, which ClearSelection asks first. The base grid's count signal is passed on as
// OnSelectedCountChange.
TbrxDBGrid::TbrxDBGrid(QWidget *parent)
    : DataGrid(parent)
{
    setObjectName(QStringLiteral("DBGrid"));
    setLocaleDecimalKeys(true);
    connect(this, &DataGrid::selectionCountChanged, this, &TbrxDBGrid::OnSelectedCountChange);
}

bool TbrxDBGrid::NotDeleteSelection() const
{
    return keepSelection();
}

void TbrxDBGrid::SetNotDeleteSelection(bool on)
{
    setKeepSelection(on);
}

void TbrxDBGrid::ClearSelection()
{
    if (!NotDeleteSelection())
        clearSelection();
}
