// The model between a source model and the data grid: filters the rows, sorts them by
// several columns, groups them into group rows with summaries and keeps the footer summaries.
#pragma once

#include <forms/grid/grid_types.h>

#include <QAbstractItemModel>
#include <memory>
#include <vector>

// Proxy column i is grid column i, bound to a source column by its field name. Values of the
// columns that sorting, grouping, filtering and summaries need are read from the source once
// into typed arrays and kept up to date from the source's change signals, so that sorting and
// summing 100,000 rows does not go back to the source model for every comparison.
class GridEditorRegistry;

class GridProxyModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit GridProxyModel(QObject *parent = nullptr);
    ~GridProxyModel() override;

    void setSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const;
    // The source column whose field name (GridRole::FieldName header, else the display
    // header) equals `field`, ignoring case; -1 when none.
    int sourceColumnOfField(const QString &field) const;

    void setColumns(const QList<GridColumn> &columns);
    void setColumn(int column, const GridColumn &definition);
    QList<GridColumn> columns() const;
    const GridColumn &column(int column) const;
    int sourceColumn(int column) const;

    void setSortKeys(const QList<GridSortKey> &keys);
    QList<GridSortKey> sortKeys() const;
    void setGroupKeys(const QList<GridSortKey> &keys);
    QList<GridSortKey> groupKeys() const;

    // Filter texts per column: "abc" starts with, "=abc" equals, "<>abc" differs, "%b%" a
    // pattern with % and _; numbers and dates take =, <>, <, >, <=, >= before the value.
    void setFilterText(int column, const QString &text);
    QString filterText(int column) const;
    void clearFilters();
    void setFilterActive(bool active);
    bool isFilterActive() const;
    // Rows of a detail level: only rows whose `field` equals `value` (always applied).
    void setMasterFilter(const QString &field, const QVariant &value);
    void clearMasterFilter();

    void setFooterSummaries(const QList<GridSummaryItem> &items);
    QList<GridSummaryItem> footerSummaries() const;
    void setGroupSummaries(const QList<GridSummaryItem> &items);
    QList<GridSummaryItem> groupSummaries() const;
    void setSummarySeparator(const QString &separator);
    QString summarySeparator() const;
    QVariant footerValue(int item) const;
    // The footer texts shown under a column, one per footer item placed there; over the
    // given source rows instead of all rows when they are given (exports of selected rows).
    QStringList footerTexts(int column, const std::vector<int> *sourceRows = nullptr) const;
    QVariant groupSummaryValue(const QModelIndex &groupRow, int item) const;
    // The group summary texts under a column in a group footer row.
    QStringList groupFooterTexts(const QModelIndex &groupRow, int column,
                                 const std::vector<int> *sourceRows = nullptr) const;
    QString summaryText(const GridSummaryItem &item, const QVariant &value) const;
    // A summary over any set of source rows (exports of selected rows).
    QVariant aggregate(const GridSummaryItem &item, const std::vector<int> &sourceRows) const;

    void setGroupFooters(bool on);
    bool groupFooters() const;
    void setDetailRows(bool on);
    bool detailRows() const;
    void setStyleRules(const QList<GridStyleRule> &rules);
    // Rows the hook refuses are not selectable.
    void setCanSelectHook(const GridCanSelectHook &hook);
    // Put into the mime data of dragged rows (GridSourceMimeType), so that a drop can tell
    // which grid the rows come from.
    void setDragSourceTag(const QByteArray &tag);
    // The editors whose shown text (a lookup name for a key) the grid sorts, filters,
    // searches, sums and exports; the global registry when none is set.
    void setEditorRegistry(const GridEditorRegistry *registry);
    // True when the column shows its editor's text instead of the stored value.
    bool showsEditorText(int column) const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setImages(const QList<QIcon> &images);
    QList<QIcon> images() const;

    GridRowKind rowKind(const QModelIndex &index) const;
    int sourceRow(const QModelIndex &index) const;
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    // Data rows in display order ("positions"), after filtering.
    int positionCount() const;
    int sourceRowAt(int position) const;
    int positionOfSourceRow(int sourceRow) const;
    QModelIndex indexAtPosition(int position, int column = 0) const;
    // Data rows under a group row, as a range of positions [first, last).
    void groupRange(const QModelIndex &groupRow, int *first, int *last) const;
    int groupLevel(const QModelIndex &groupRow) const;
    int groupColumn(const QModelIndex &groupRow) const;
    // "Caption : value (summaries)"; the summaries over the given rows when they are given.
    QString groupText(const QModelIndex &groupRow, const std::vector<int> *sourceRows = nullptr) const;

    QVariant cellValue(int sourceRow, int column) const;
    QString cellText(int sourceRow, int column) const;
    GridCellStyle cellStyle(int sourceRow, int column) const;
    bool isCellEditable(int sourceRow, int column) const;
    QIcon cellImage(int sourceRow, int column) const;
    // Distinct display texts of a column over all rows, sorted, at most `limit`.
    QStringList distinctTexts(int column, int limit = 1000) const;
    // The first position from `from` on (wrapping when asked) whose text in `column` starts
    // with `text` (or equals it), ignoring case; -1 when none.
    int findPosition(int column, const QString &text, int from, bool prefix, bool wrap = true) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

Q_SIGNALS:
    // Footer or group summaries have new values.
    void summariesChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
