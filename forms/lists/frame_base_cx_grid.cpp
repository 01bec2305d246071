// The second-family grid frame.
#include "frame_base_cx_grid.h"

#include "form_base_cx_grid_columns.h"

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>

#include <QAction>
#include <QKeyEvent>

TFrameBasecxGrid::TFrameBasecxGrid(QWidget *owner, const QString &name)
    : TFrameGridCommon(owner, name)
{
    auto *grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("TableView1"));
    // the view as designed: no editing until a row is edited, incremental search, Enter to the
    // next cell, no grouping
    grid->setEditing(false);
    grid->setIncrementalSearch(true);
    grid->setEnterMovesToNextCell(true);
    grid->setGroupPanelVisible(false);
    grid->setMultiSortEnabled(false);
    BuildFrame(grid);
    grid->view()->installEventFilter(this);
    grid->view()->viewport()->installEventFilter(this);
}

TFrameBasecxGrid::~TFrameBasecxGrid()
{
    ReleaseGrid();
}

DataGrid *TFrameBasecxGrid::cxGrid() const
{
    return FrameGrid();
}

void TFrameBasecxGrid::SwitchEditOptions(bool editing)
{
    if (editing == m_editOptions)
        return;
    m_editOptions = editing;
    DataGrid *grid = cxGrid();
    if (editing)
        grid->clearSelection();
    // after post or cancel the view edits only when the data source edits on its own
    grid->setEditing(editing || AutoEdit());
    grid->setEnterMovesToNextCell(editing);
    grid->setIncrementalSearch(!editing);
}

void TFrameBasecxGrid::SetFrameGridReadOnly(bool readOnly)
{
    SetCxGridReadOnly(cxGrid(), readOnly, this);
}

bool TFrameBasecxGrid::eventFilter(QObject *watched, QEvent *event)
{
    DataGrid *grid = cxGrid();
    if (grid && watched == grid->view() && event->type() == QEvent::KeyPress
        && MenuKeyDown(static_cast<QKeyEvent *>(event)))
        return true;
    if (grid && watched == grid->view()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Action(QStringLiteral("aEdit"))->trigger();
        return true;
    }
    return TFrameGridCommon::eventFilter(watched, event);
}
