// The data grid of the list forms, frames and document dialogs: columns with bands, sorting by
// several columns, grouping with summaries, a footer, a filter row, in-place editors, kept
// selection, master-detail levels, a stored layout, exports and printing, on any item model.
#pragma once

#include <forms/grid/grid_export.h>
#include <forms/grid/grid_layout.h>
#include <forms/grid/grid_printer.h>
#include <forms/grid/grid_types.h>

#include <QWidget>
#include <memory>

class GridHeader;
class GridProxyModel;
class GridView;
class GroupPanel;
class GridFooter;
class QMimeData;
class QPagedPaintDevice;
class TPDListDataset;

class DataGrid : public QWidget
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // --- data and parts ------------------------------------------------------------------
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;
    GridProxyModel *proxy() const;
    GridView *view() const;
    GridHeader *header() const;
    GridFooter *footer() const;
    GroupPanel *groupPanel() const;
    void setTitle(const QString &title); // heads exports and prints
    QString title() const;
    // Binds the grid to a dataset model: the grid's cursor is the dataset's cursor, leaving an
    // edited row posts it, Esc cancels the row's edits (an inserted row goes), Ins inserts a
    // record and Del deletes the current one, each through the dataset.
    void setDataset(TPDListDataset *dataset);
    TPDListDataset *dataset() const;
    // The text over an empty list and the prompt of an empty filter row.
    void setEmptyText(const QString &text);
    QString emptyText() const;
    void setFilterRowPrompt(const QString &prompt);

    // --- columns -------------------------------------------------------------------------
    int addColumn(const GridColumn &column);
    int addColumn(const QString &fieldName, const QString &caption, GridColumnKind kind = GridColumnKind::Text,
                  int width = 80);
    // The "№ пп" column: the running number of the row, first and fixed in place.
    int addRowNumberColumn(const QString &caption = QStringLiteral("№ пп"), int width = 36);
    void removeColumn(int column);
    void clearColumns();
    int columnCount() const;
    // The definition with the current width, visibility and band.
    GridColumn column(int column) const;
    void setColumn(int column, const GridColumn &definition);
    int columnByField(const QString &fieldName) const;
    int columnByName(const QString &name) const;
    void setColumnCaption(int column, const QString &caption);
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void setColumnReadOnly(int column, bool readOnly);
    void setColumnWidth(int column, int width);
    void setColumnAlignment(int column, Qt::Alignment alignment);
    // A static background of the column's cells, and of its caption.
    void setColumnColor(int column, const QColor &color);
    void setColumnHeaderColor(int column, const QColor &color);
    int columnWidth(int column) const;
    void moveColumn(int column, int visualPosition);
    int visualPosition(int column) const;
    QList<int> visibleColumns() const;
    void bestFit(int column);
    void bestFitAll();

    // --- bands ---------------------------------------------------------------------------
    int addBand(const QString &caption);
    int bandCount() const;
    GridBand band(int band) const;
    void setBandCaption(int band, const QString &caption);
    void setBandVisible(int band, bool visible);
    void setColumnBand(int column, int band);
    // A fixed band stands first and stays at the left edge while the other columns scroll.
    void setBandFixedLeft(int band, bool fixed);
    // The row of a column inside its band (kept in the stored layout).
    void setColumnRowIndex(int column, int row);
    void moveBand(int band, int beforeBand);
    void setBandsVisible(bool visible);
    bool bandsVisible() const;

    // --- sorting and grouping ------------------------------------------------------------
    void sortBy(int column, Qt::SortOrder order = Qt::AscendingOrder, bool addToSort = false);
    void setSortKeys(const QList<GridSortKey> &keys);
    QList<GridSortKey> sortKeys() const;
    void clearSorting();
    void groupBy(int column, int groupIndex = -1, Qt::SortOrder order = Qt::AscendingOrder);
    void ungroup(int column);
    void clearGrouping();
    QList<int> groupColumns() const;
    void setGroupPanelVisible(bool visible);
    bool isGroupPanelVisible() const;
    void setGroupPanelPrompt(const QString &prompt);
    // Grouped columns leave the column area while grouped (on by default).
    void setHideGroupedColumns(bool hide);
    void setGroupFootersVisible(bool visible);
    void expandAll();
    void collapseAll();

    // --- summaries -----------------------------------------------------------------------
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    // The first footer summary of a column; kind None removes it.
    void setFooterSummary(int column, GridSummaryKind kind, const QString &format = QString(),
                          const QString &fieldName = QString());
    void addFooterSummary(const GridSummaryItem &item);
    void setFooterSummaries(const QList<GridSummaryItem> &items);
    QList<GridSummaryItem> footerSummaries() const;
    QVariant footerValue(int column) const;
    QString footerText(int column) const;
    void addGroupSummary(const GridSummaryItem &item);
    void setGroupSummaries(const QList<GridSummaryItem> &items);
    QList<GridSummaryItem> groupSummaries() const;
    void setSummarySeparator(const QString &separator);

    // --- rows: preview, style, read-only -------------------------------------------------
    void setPreview(int column, int lines);
    void setPreviewVisible(bool visible);
    bool isPreviewVisible() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void addStyleRule(const GridStyleRule &rule);
    void clearStyleRules();
    void setImages(const QList<QIcon> &images);

    // --- editing -------------------------------------------------------------------------
    void setEditing(bool on);
    bool isEditing() const;
    void setEnterMovesToNextCell(bool on);
    void setButtonsAlwaysShown(bool on);
    // Puts the cursor on the first visible column with a tab stop (any visible column when
    // asked) that can be edited, in visual order; answers false when there is none.
    bool focusFirstEditableColumn(bool anyColumn = false);
    // Moves on to the next editable column of the row, the current one included when asked;
    // past the last one to the first editable column of the next row.
    bool moveToNextEditableColumn(bool includeCurrent = false);
    // The next column of the current row that may take the cursor while editing: visible, in a
    // visible band, with a tab stop (any visible column when asked) and editable, walked in
    // visual order from `column` (itself included when asked); -1 past the last one.
    int nextEditableColumn(int column, bool includeColumn = false, bool anyColumn = false) const;
    bool isColumnInVisibleBand(int column) const;
    // The cell editor open on the current cell (none while browsing).
    QWidget *currentEditor() const;
    // Opens the editor of the current cell; false when the cell cannot be edited.
    bool editCurrentCell();
    // Closes the open cell editor, writing its text into the row first when asked.
    void closeCurrentEditor(bool commit);
    void setLookupHook(const GridLookupHook &hook);
    // The hook every grid without its own uses (the reference-book chooser of the forms).
    static void setDefaultLookupHook(const GridLookupHook &hook);

    // --- selection and cursor ------------------------------------------------------------
    void setMultiSelect(bool on);
    bool isMultiSelect() const;
    void setKeepSelection(bool on);
    bool keepSelection() const;
    // Selected data rows as source rows, first selected first.
    QList<int> selectedSourceRows() const;
    int selectedCount() const;
    void selectSourceRows(const QList<int> &sourceRows);
    void selectAll();
    void clearSelection();
    int currentSourceRow() const;
    int currentColumn() const;
    void setCurrentSourceRow(int sourceRow, int column = -1);
    // Moves to the first row whose text in `column` equals `text` (or starts with it).
    bool locate(int column, const QString &text, bool partial = true);

    // --- search and filter ---------------------------------------------------------------
    void setIncrementalSearch(bool on);
    QString incrementalSearchText() const;
    // "." or "," typed into a floating-point column (a currency column, or a column whose
    // field holds floating-point values) becomes the locale's decimal separator; other
    // columns keep what was typed. Off by default.
    void setLocaleDecimalKeys(bool on);
    bool localeDecimalKeys() const;
    bool isFloatColumn(int column) const;
    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const;
    void setColumnFilter(int column, const QString &text);
    QString columnFilter(int column) const;
    void setFilterActive(bool active);
    bool isFilterActive() const;
    void clearFilter();
    void setColumnFilterButtons(bool on);

    // --- behaviour options (all on by default) --------------------------------------------
    // Shift+click on a caption adds the column to the sort.
    void setMultiSortEnabled(bool on);
    bool isMultiSortEnabled() const;
    // Multi-select picks rows with Shift and Ctrl as file lists do (extended), or toggles the
    // clicked row (plain).
    void setExtendedMultiSelect(bool on);
    bool isExtendedMultiSelect() const;
    void setColumnMovingEnabled(bool on);
    bool isColumnMovingEnabled() const;
    void setColumnSizingEnabled(bool on);
    bool isColumnSizingEnabled() const;
    bool isIncrementalSearch() const;
    bool buttonsAlwaysShown() const;

    // --- customisation and drag ----------------------------------------------------------
    void setColumnCustomizationVisible(bool visible);
    bool isColumnCustomizationVisible() const;
    QWidget *columnCustomizationWindow() const;
    void setDragRowsEnabled(bool on);
    // Rows may be dropped onto the grid and onto its rows; the hook may refuse each drop.
    // A drop from another grid onto the empty area moves the rows here when moving is on
    // (values copied by field name, the rows removed there); every accepted drop is signalled.
    void setDropsEnabled(bool on);
    void setDropHook(const GridDropHook &hook);
    void setMoveDroppedRows(bool on);
    // Rows the hook refuses cannot be selected (the cursor may still stand on them).
    void setCanSelectHook(const GridCanSelectHook &hook);
    QMimeData *dragData(const QList<int> &sourceRows) const;
    static QList<int> rowsFromMimeData(const QMimeData *mime);

    // --- master-detail -------------------------------------------------------------------
    // A detail level: rows of `model` whose `detailKeyField` equals the master row's
    // `masterKeyField`, shown in a tab under the expanded master row. The caller sets up the
    // returned grid's columns, bands and summaries.
    DataGrid *addDetailLevel(const QString &name, QAbstractItemModel *model,
                             const QString &detailKeyField = QStringLiteral("PARENT_ID"),
                             const QString &masterKeyField = QStringLiteral("ID"));
    int detailLevelCount() const;
    DataGrid *detailGrid(int level) const;
    QString detailLevelName(int level) const;
    void setDetailLevelCaption(int level, const QString &caption);
    QString detailLevelCaption(int level) const;
    void setDetailTabsPosition(GridDetailTabs position);
    GridDetailTabs detailTabsPosition() const;
    void setTabsForEmptyDetails(bool on);
    bool tabsForEmptyDetails() const;
    void setDetailHeight(int height);
    void expandMasterRow(int sourceRow);
    void collapseMasterRow();
    int expandedMasterRow() const;
    QWidget *detailHost() const;

    // --- layout --------------------------------------------------------------------------
    GridLayout saveLayout() const;
    void restoreLayout(const GridLayout &layout);

    // --- export and print ----------------------------------------------------------------
    GridExportTable exportTable(bool selectedOnly = false) const;
    // The same rows made one at a time as a writer asks for them (exports of any size).
    GridExportStream exportStream(bool selectedOnly = false) const;
    bool exportToFile(const QString &fileName, GridExportFormat format, bool selectedOnly = false,
                      QString *error = nullptr) const;
    void setPrintSettings(const GridPrintSettings &settings);
    GridPrintSettings printSettings() const;
    int print(QPagedPaintDevice *device) const;
    bool printToPdf(const QString &fileName, int *pages = nullptr, QString *error = nullptr) const;
    void printPreview();

Q_SIGNALS:
    void currentRowChanged(int sourceRow, int previousSourceRow);
    void currentColumnChanged(int column, int previousColumn);
    // The focus came into the grid (any of its parts) or left it.
    void gridEntered();
    void gridLeft();
    // Rows were dropped and the drop hook let them in.
    void rowsDropped(const GridDrop &drop);
    void selectionCountChanged(int count);
    // Enter or a double click on a data row.
    void rowActivated(int sourceRow, int column);
    void buttonClicked(int column, int sourceRow, int button);
    void editingStarted(int sourceRow, int column);
    void editingFinished(int sourceRow, int column, bool accepted);
    void focusLost();
    void masterRowExpanded(int sourceRow);
    void layoutChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
