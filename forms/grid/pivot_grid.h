// The pivot grid: field headers in their areas, the table of sums with expand buttons, the
// filter drop-down, best fit, export to XLSX and printing through the grid printer.
#pragma once

#include <forms/grid/grid_printer.h>
#include <forms/grid/pivot_engine.h>

#include <QWidget>
#include <memory>

class QAbstractItemModel;
class QPagedPaintDevice;
class QTableView;

class PivotGrid : public QWidget
{
    Q_OBJECT

public:
    explicit PivotGrid(QWidget *parent = nullptr);
    ~PivotGrid() override;

    PivotEngine *engine() const;
    void setModel(QAbstractItemModel *model);

    // The table of the shown pivot (headers and sums), one sheet line a row.
    QTableView *view() const;
    // The panel of an area's field headers; fields dropped on it move there.
    QWidget *areaPanel(PivotArea area) const;
    // The text a cell of the table shows as drawn ("###" for a number that does not fit).
    QString shownText(int line, int column) const;
    const PivotSheet &shownSheet() const;

    // Expands or collapses the value shown at a cell of the table (its expand button).
    bool toggleCell(int line, int column);
    // Fits a field's width to the widest text it shows; every visible field.
    void bestFit(int field);
    void bestFitAll();

    // Opens the filter drop-down of a field; answers the popup (closed by its buttons).
    QWidget *openFilter(int field);

    void setTitle(const QString &title);
    QString title() const;
    // Field headers that a print shows (filter fields shown, column and data fields hidden by
    // default); the page is A4.
    PivotSheetOptions printHeaders() const;
    void setPrintHeaders(const PivotSheetOptions &headers);
    GridPrintSettings printSettings() const;
    void setPrintSettings(const GridPrintSettings &settings);

    // Every value expanded, with the field headers the pivot shows / a print shows.
    GridExportTable exportTable() const;
    GridExportTable printTable() const;
    bool exportToXlsx(const QString &fileName, QString *error = nullptr) const;
    int print(QPagedPaintDevice *device) const;
    bool printToPdf(const QString &fileName, int *pages = nullptr, QString *error = nullptr) const;
    void printPreview();

Q_SIGNALS:
    // The current cell moved: the values of its row and of its column (empty for grand totals).
    void currentCellChanged(const QVariantList &rowValues, const QVariantList &columnValues);
    void layoutChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
    void rebuild();
    void rebuildPanels();
};
