// The pivot engine: fields over the columns of an item model in row, column, filter and data
// areas, decimal-exact sums per cell, expand and collapse, the shown table and its stored layout.
#pragma once

#include <forms/grid/grid_export.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QAbstractItemModel;

enum class PivotArea { Row = 0, Column = 1, Filter = 2, Data = 3 };

// The area of a report column's pivot type: 1 column, 2 row, 3 filter, 4 data; any other keeps
// `fallback`.
PivotArea pivotAreaOfColumnType(int pivotColumnType, PivotArea fallback = PivotArea::Filter);

// How the values of an axis field follow each other: by value (texts in the grid's Russian
// collation) or in the order the source rows bring them.
enum class PivotSortMode { Value, None };

struct PivotField
{
    QString fieldName;
    QString caption;
    bool visible = true;
    PivotArea area = PivotArea::Filter;
    QString format; // numbers: ",0.######"; empty: the shortest form
    PivotSortMode sortMode = PivotSortMode::Value;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    int width = 100;
    bool expanded = true; // every value of the field; single values may differ
    int group = -1;       // the caption group the field belongs to
};

// The pivot field of a report column: bound by its field name, captioned, shown when
// `showInPivot`, placed by its pivot type, and given ",0.######" when the column is a number.
PivotField pivotFieldOfReportColumn(const QString &fieldName, const QString &caption, bool showInPivot,
                                    int pivotColumnType, bool number);

// Adjacent fields of one area shown under one caption; they move together.
struct PivotGroup
{
    QString caption;
    QList<int> fields;
};

struct PivotOptions
{
    bool showRowTotals = true;         // a total line after the values of an expanded row value
    bool showColumnTotals = true;      // a total column after those of an expanded column value
    bool showRowGrandTotals = true;    // the grand-total line at the bottom
    bool showColumnGrandTotals = true; // the grand-total column at the right
    bool showRowHeaders = true;        // field headers of the areas
    bool showColumnHeaders = true;
    bool showFilterHeaders = true;
    bool showDataHeaders = true;
    int grandTotalWidth = 0; // width of the grand-total columns; 0: as the data fields
};

// One line (row axis) or column (column axis) of the shown table.
struct PivotAxisItem
{
    enum Kind { Value, Total, GrandTotal };
    Kind kind = Value;
    int node = 0;         // the engine's node of the value (0 the grand total)
    int level = -1;       // the axis field of the value, -1 the grand total
    bool expandable = false;
    bool expanded = false;
    QVariantList path;    // the values from the axis' first field down to `level`
};

// A cell of the shown table: texts of the headers and the formatted sums.
struct PivotCell
{
    enum Kind { Empty, Caption, RowValue, ColumnValue, Data };
    Kind kind = Empty;
    QString text;
    QVariant value; // a sum (double) of a data cell
    QString format;
    int span = 1;
    int field = -1;    // the field of a caption or a value, the data field of a data cell
    int item = -1;     // the axis item of a value or of a data cell's column
    int rowItem = -1;  // the row axis item of a data cell
    bool total = false;
    bool expandable = false;
    bool expanded = false;
};

struct PivotSheetLine
{
    enum Kind { Filters, FieldHeaders, ColumnHeader, Body, Total, GrandTotal };
    Kind kind = Body;
    int rowItem = -1;
    int level = 0;
    QList<PivotCell> cells;
};

// What a table of the pivot shows beside its values.
struct PivotSheetOptions
{
    bool allExpanded = false;  // every value expanded, whatever its state (exports)
    bool filterHeaders = false; // a line naming the filter fields and their chosen values
    bool columnHeaders = false; // a line with the captions of the column fields
    bool dataHeaders = false;   // the data fields' captions in that line
    bool rowHeaders = true;     // the row fields' captions in the corner
};

struct PivotSheet
{
    int rowHeaderColumns = 1; // columns of row values at the left
    int headerLines = 0;      // lines above the first body line
    int columnCount = 0;
    QList<int> widths;        // per column
    QList<PivotSheetLine> lines;
};

// Fields, areas and sums of a pivot over any item model whose columns carry field names
// (GridRole::FieldName, else the header text). Rebuilt when the model resets or changes;
// everything it shows is computed on demand, so it runs without a widget.
class PivotEngine : public QObject
{
    Q_OBJECT

public:
    explicit PivotEngine(QObject *parent = nullptr);
    ~PivotEngine() override;

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;

    // Fields: appended at the end of their area; answers the field's index.
    int addField(const PivotField &field);
    int addField(const QString &fieldName, const QString &caption, PivotArea area, bool visible = true,
                 const QString &format = QString());
    void clearFields();
    int fieldCount() const;
    const PivotField &field(int index) const;
    int fieldOf(const QString &fieldName) const; // ignoring case; -1 when none
    // True when the model has a column of the field.
    bool isBound(int field) const;

    void setCaption(int field, const QString &caption);
    void setVisible(int field, bool visible);
    // Moves the field (with its group) into an area at a place among the area's fields (-1 last).
    void setArea(int field, PivotArea area, int place = -1);
    // The fields of an area in their order; hidden fields only when asked.
    QList<int> areaFields(PivotArea area, bool withHidden = false) const;
    int areaIndex(int field) const;
    void setFormat(int field, const QString &format);
    void setSortMode(int field, PivotSortMode mode);
    void setSortOrder(int field, Qt::SortOrder order);
    void setWidth(int field, int width);
    int addGroup(const QString &caption, const QList<int> &fields);
    QList<PivotGroup> groups() const;

    // Filters: only source rows whose value of the field is one of `values` count; an empty
    // list clears the filter.
    void setFilter(int field, const QVariantList &values);
    void clearFilter(int field);
    bool isFiltered(int field) const;
    QVariantList filterValues(int field) const;
    // The distinct values of a field over all source rows, in the field's order.
    QVariantList fieldValues(int field) const;

    // Expand and collapse: one value (the path of values of its axis down to the field), every
    // value of a field, and every field.
    void setValueExpanded(int field, const QVariantList &path, bool expanded);
    bool isValueExpanded(int field, const QVariantList &path) const;
    void setFieldExpanded(int field, bool expanded);
    void expandAll();
    void collapseAll();

    PivotOptions options() const;
    void setOptions(const PivotOptions &options);

    // The shown table: row items (lines), column items and the data fields beside each other.
    QList<PivotAxisItem> rowItems() const;
    QList<PivotAxisItem> columnItems() const;
    QList<int> dataFields() const;
    // The sum of a data field at a row and a column item; invalid for an empty cell.
    QVariant cellValue(int rowItem, int columnItem, int dataIndex = 0) const;
    QString cellText(int rowItem, int columnItem, int dataIndex = 0) const;
    // Caption of an item ("Общий итог", "<value> Итог", or the value's text).
    QString itemText(const PivotAxisItem &item, PivotArea axis) const;
    // The text a value of a field shows.
    QString valueText(int field, const QVariant &value) const;

    PivotSheet sheet(const PivotSheetOptions &options = PivotSheetOptions()) const;
    // The table with every value expanded, for spreadsheets and printing.
    GridExportTable exportTable(const PivotSheetOptions &options, const QString &title = QString()) const;

    // The stored layout: areas, places, visibility, captions, widths, sorting, filters and
    // expanded values as a text. Loading skips fields this pivot lacks; a damaged text changes
    // nothing and answers false.
    QString saveLayout() const;
    bool loadLayout(const QString &text);

    // Builds now what a change asked for (otherwise done when next asked or from the event loop).
    void refresh();

Q_SIGNALS:
    // The shown table changed (data, fields or expansion): views rebuild.
    void changed();
    // Fields moved, shown, captioned or sized: the forms keep the layout.
    void layoutChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
    void invalidate(bool data, bool layout);
    void ensureBuilt() const;
    void notify();
};
