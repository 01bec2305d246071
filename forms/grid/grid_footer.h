// The footer row of the data grid: the footer summaries under their columns.
#pragma once

#include <forms/grid/grid_types.h>

#include <QWidget>
#include <QPointer>

class GridHeader;
class GridProxyModel;
class GridView;

class GridFooter : public QWidget
{
    Q_OBJECT

public:
    GridFooter(GridView *view, QWidget *parent = nullptr);
    void setGridModel(GridProxyModel *model);
    // The text area under a column, in footer coordinates.
    QRect columnRect(int column) const;
    QSize sizeHint() const override;
    void refresh();
    // The text shown for a summary in a line of `width` pixels: the whole text or "###".
    QString shownText(const QString &text, int width) const;

Q_SIGNALS:
    // The user chose a summary kind for a column from the footer's menu.
    void summaryKindChosen(int column, GridSummaryKind kind);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int lines() const;
    int blockHeight() const;
    int columnAt(const QPoint &pos) const;
    GridHeader *gridHeader() const;

    GridView *m_view;
    QPointer<GridProxyModel> m_model;
};
