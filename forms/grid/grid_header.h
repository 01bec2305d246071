// The column header of the data grid: a band row above the column captions, sort marks of
// several columns, filter buttons and the filter row.
#pragma once

#include <forms/grid/grid_types.h>

#include <QHeaderView>
#include <QPointer>

class GridProxyModel;
class QMouseEvent;
class QLineEdit;
class QTimer;

// Where a column stands when the columns of a band stack in several rows: x and width in
// unscrolled header coordinates, the first row and the number of rows it spans.
struct GridCellPlace
{
    int x = 0;
    int width = 0;
    int row = 0;
    int rows = 1;
};

class GridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridHeader(QWidget *parent = nullptr);

    void setGridModel(GridProxyModel *model);

    void setBands(const QList<GridBand> &bands);
    QList<GridBand> bands() const;
    void setBandsVisible(bool on);
    bool bandsVisible() const;
    // The band caption area over the visible columns of `band`, in header viewport coordinates;
    // empty when the band has no visible column or bands are hidden.
    QRect bandRect(int band) const;
    int bandAt(const QPoint &pos) const;

    void setFilterRowVisible(bool on);
    bool filterRowVisible() const;
    // The text editor of a column's filter (none for date and check columns, see filterWidget).
    QLineEdit *filterEditor(int column) const;
    // The filter editor of any column: a line edit, a date edit for dates, a check box with a
    // third "any" state for check columns.
    QWidget *filterWidget(int column) const;
    // Shown across the filter row while no filter is set and no filter editor has the focus.
    void setFilterPrompt(const QString &prompt);
    QString filterPrompt() const;
    bool filterPromptShown() const;
    void syncFilterEditors();

    void setFilterButtons(bool on);
    bool filterButtons() const;
    QRect filterButtonRect(int column) const;

    // Columns cannot leave their band and bands stay in one block each; call after a column or
    // band was assigned.
    void keepBandsTogether(int movedColumn = -1);
    // Moves all columns of a band so that the band stands before `beforeBand` (-1: at the end).
    void moveBand(int band, int beforeBand);

    // The columns of fixed bands: first in the visual order, painted and clicked at their
    // unscrolled place while the other columns scroll under them.
    void setFixedColumns(const QList<int> &columns);
    int fixedWidth() const;

    // The rows of captions and of cells in a data row: the largest row index among the visible
    // columns of bands, plus one. Columns without a band span all rows.
    int subRows() const;
    bool isStacked() const { return subRows() > 1; }
    // The visible columns in the order they are read: band by band, and inside a band of
    // several rows row by row, each row from the left (the visual order when nothing stacks).
    // Exports and prints write their columns in this order.
    QList<int> shownOrder() const;
    // The places of all columns (hidden ones get width 0), by logical index.
    QList<GridCellPlace> cellPlaces() const;
    // The viewport x of a place: fixed columns keep their unscrolled place.
    int placeViewportX(int column, const GridCellPlace &place) const;
    // Where a column is shown, in viewport x, in the flat and the stacked layout alike: fixed
    // columns at their unscrolled place; row and rows are the sub-rows the column covers.
    GridCellPlace shownPlace(int column) const;
    // Whether a column lies over the scrolled ones at the moment (a fixed column while scrolled).
    bool isShownFixed(int column) const;
    // The caption of a column in header viewport coordinates.
    QRect captionRect(int column) const;
    // The column whose caption is at `pos` (-1: none).
    int captionAt(const QPoint &pos) const;
    // Call after a column's row inside its band changed.
    void updateStacking();

    int bandHeight() const;
    // The height of one caption row; captionsHeight() covers all of them.
    int captionHeight() const;
    int captionsHeight() const { return captionHeight() * subRows(); }
    int filterRowHeight() const;
    // The filter row has one line of editors per sub-row.
    int filterRowsHeight() const { return filterRowHeight() * subRows(); }
    // The column whose filter editor is at `pos` in the filter row (-1: none).
    int filterColumnAt(const QPoint &pos) const;
    // Puts the filter editors at their columns' places; the grid calls it after a scroll, which
    // would otherwise move the editors of fixed columns along with the rest.
    void layoutFilterEditors();
    QSize sizeHint() const override;
    // The keyboard modifiers of the last click on a column caption (sorting by several columns).
    Qt::KeyboardModifiers clickModifiers() const;

Q_SIGNALS:
    void filterTextEdited(int column, const QString &text);
    void filterButtonClicked(int column, const QPoint &globalPos);
    void groupDroppedOnHeader(int column);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWidget *makeFilterEditor(int column, GridColumnKind kind);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    int columnBand(int logical) const;
    // The column whose stacked caption has its right edge at `pos` (-1: none).
    int stackedEdgeAt(const QPoint &pos) const;
    // Drags a stacked caption's right edge; answers whether the event was taken.
    bool stackedResize(QMouseEvent *event);

    QPointer<GridProxyModel> m_model;
    QList<GridBand> m_bands;
    bool m_bandsVisible = false;
    bool m_filterRow = false;
    bool m_filterButtons = true;
    bool m_fixing = false;
    QList<QWidget *> m_editors;
    QList<int> m_fixedColumns;
    QString m_filterPrompt = QStringLiteral("Нажмите для ввода фильтра");
    QTimer *m_filterTimer = nullptr;
    int m_pendingFilterColumn = -1;
    int m_pressBand = -1;
    int m_pressSection = -1;
    QPoint m_pressPos;
    bool m_dragStarted = false;
    // the column whose stacked edge is being dragged, where the drag began and its width then
    int m_resizeColumn = -1;
    int m_resizeFrom = 0;
    int m_resizeWidth = 0;
    Qt::KeyboardModifiers m_clickModifiers;
};
