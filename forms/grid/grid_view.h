// The row area of the data grid: group rows, group footers, preview lines, the selection that
// can be kept while the cursor moves, incremental search and cell-by-cell navigation.
#pragma once

#include <QTreeView>
#include <QPointer>
#include <functional>

#include <forms/grid/grid_types.h>

class GridProxyModel;

class GridView : public QTreeView
{
    Q_OBJECT

public:
    explicit GridView(QWidget *parent = nullptr);
    using QTreeView::edit;
    // A cell editor is open.
    bool isEditingCell() const { return state() == EditingState; }

    void setGridModel(GridProxyModel *model);
    GridProxyModel *gridModel() const;

    // Several rows may be selected (Ctrl and Shift clicks, Ctrl+Enter).
    void setMultiSelect(bool on);
    bool isMultiSelect() const;
    // The selection stays while the cursor moves with the keys or plain clicks; Ctrl+Enter and
    // Ctrl clicks toggle a row, Escape clears the selection.
    void setKeepSelection(bool on);
    bool keepSelection() const;

    void setIncrementalSearch(bool on);
    bool incrementalSearch() const;
    QString searchText() const;
    void clearSearch();

    // A text line of `lines` lines under each row showing `column` (-1: none).
    void setPreview(int column, int lines);
    int previewColumn() const;
    int previewLines() const;
    // Height of the cell part of a data row (without the preview).
    int cellHeight() const;
    // The rows a data row is drawn in: more than one when the columns of a band stack.
    int subRows() const;
    // Call after a column's row inside its band changed: row heights and cell places follow.
    void updateStacking();
    // Rows of one height unless previews, detail rows or grouped stacked records need more;
    // call after the grouping changed.
    void updateRowHeightMode();
    int detailHeight() const;
    void setDetailHeight(int height);

    void setButtonsAlwaysShown(bool on);
    bool buttonsAlwaysShown() const;
    // The rectangle of the button of a button or lookup cell.
    QRect cellButtonRect(const QRect &cellRect) const;

    // Visible columns in their visual order.
    QList<int> visibleColumns() const;
    // Moves the tree decoration to the first visible column.
    void updateTreeColumn();
    // Expands every group row (not the master rows of detail levels).
    void expandGroups();
    // Numbers, dates and row numbers are never shown cut: a cell whose text does not fit shows
    // "###" and the text in its tooltip.
    static bool isNumberKind(GridColumnKind kind);
    bool cellTextFits(const QModelIndex &index, const QString &text, const QFont &font) const;
    // Columns that stay at the left edge while the others scroll (the columns of fixed bands,
    // kept first in the visual order): they are drawn, hit and edited at their unscrolled place.
    void setFixedColumns(const QList<int> &columns);
    QList<int> fixedColumns() const;
    // The width of the shown fixed columns.
    int fixedWidth() const;
    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    // The text shown over an empty list ("<Нет данных для отображения>"; empty: none).
    void setEmptyText(const QString &text);
    QString emptyText() const;
    // Keys the grid's owner handles first while no cell is edited (the dataset's Ins, Del and
    // Esc); answers true when the key was taken.
    std::function<bool(QKeyEvent *event)> keyHook;
    // Decides on rows dragged over or dropped onto the view: `target` is the row under the
    // mouse (invalid: the empty area), `drop` false while only moving over. Answers whether
    // the drop is taken.
    std::function<bool(QDropEvent *event, const QModelIndex &target, bool drop)> dropHandler;
    // The next editable cell with a tab stop after `from`, on to the next data rows.
    QModelIndex nextEditableCell(const QModelIndex &from) const { return nextCell(from, true, true); }

Q_SIGNALS:
    void rowActivated(const QModelIndex &index);
    void cellButtonClicked(const QModelIndex &index, int button);
    void focusLost();
    void searchTextChanged(const QString &text);
    void editorOpened(const QModelIndex &index);
    void editorClosed(const QModelIndex &index, bool accepted);

protected:
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    void searchFor(const QString &text);
    void drawStackedCells(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The visible columns in reading order (band by band, row by row in a stacked band).
    QList<int> readingOrder() const;
    // The neighbour of a stacked cell on its sub-row (itself when there is none).
    QModelIndex sideCell(const QModelIndex &from, bool right) const;
    // Where the tree column (the group indent and the group captions) is shown, in viewport x.
    int treeColumnX() const;
    // The group indent of a row's tree column, as QTreeView gives it in a flat row.
    int groupIndent(const QModelIndex &index) const;
    QModelIndex nextCell(const QModelIndex &from, bool forward, bool editableOnly) const;

    QPointer<GridProxyModel> m_model;
    bool m_multiSelect = false;
    bool m_keepSelection = false;
    bool m_incrementalSearch = true;
    bool m_buttonsAlwaysShown = false;
    QString m_search;
    int m_previewColumn = -1;
    int m_previewLines = 1;
    int m_detailHeight = 200;
    QList<int> m_fixedColumns;
    QString m_emptyText = QStringLiteral("<Нет данных для отображения>");
};
