// Paints the cells of the data grid (check boxes, images, pictures, buttons, the focused cell
// and the incremental-search match) and toggles check boxes in place.
#pragma once

#include <forms/grid/grid_editors.h>

class GridView;

class GridDelegate : public GridEditorDelegate
{
    Q_OBJECT

public:
    explicit GridDelegate(GridView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    GridView *m_view;
};
