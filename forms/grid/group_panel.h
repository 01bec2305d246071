// The group panel above the data grid: the columns the rows are grouped by, in order.
#pragma once

#include <forms/grid/grid_types.h>

#include <QWidget>
#include <QPointer>

class GridProxyModel;

class GroupPanel : public QWidget
{
    Q_OBJECT

public:
    explicit GroupPanel(QWidget *parent = nullptr);
    void setGridModel(GridProxyModel *model);
    void setPrompt(const QString &prompt);
    QString prompt() const;
    // The chip of the n-th group column.
    QRect chipRect(int n) const;
    QSize sizeHint() const override;
    void refresh();

Q_SIGNALS:
    void columnDropped(int column, int groupIndex);
    void orderToggled(int column);
    void ungroupRequested(int column);
    void ungroupAllRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int chipAt(const QPoint &pos) const;

    QPointer<GridProxyModel> m_model;
    QString m_prompt;
    int m_pressed = -1;
    QPoint m_pressPos;
};
