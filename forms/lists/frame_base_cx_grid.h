// The grid frame of the second grid family: the shared frame on a banded view, without stored
// settings; a double click in the view runs aEdit, Insert and Delete go through the menu items.
#pragma once

#include "frame_base_grid.h"

class TFrameBasecxGrid : public TFrameGridCommon
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameBasecxGrid(QWidget *owner = nullptr, const QString &name = QString());
    ~TFrameBasecxGrid() override;

    // The grid and its banded view ("TableView1").
    DataGrid *cxGrid() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void SwitchEditOptions(bool editing) override;
    void SetFrameGridReadOnly(bool readOnly) override;

private:
    bool m_editOptions = false;
};
