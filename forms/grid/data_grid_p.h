// The private state of the data grid and the helpers its units share: the view's wiring, the
// selection, the details and the export walk.
#pragma once

#include <forms/grid/data_grid.h>

#include <forms/grid/display_format.h>
#include <forms/grid/grid_delegate.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/grid_footer.h>
#include <forms/grid/grid_header.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/group_panel.h>

#include <core/base/fw_exceptions.h>
#include <core/model/pd_list_dataset.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QStyle>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QHash>
#include <QInputDialog>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPagedPaintDevice>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

namespace data_grid_detail {

// A key value as text, numbers written the same whatever their type.
inline QString keyText(const QVariant &value)
{
    bool ok = false;
    if (value.typeId() != QMetaType::QString) {
        const double v = value.toDouble(&ok);
        if (ok)
            return QString::number(v, 'g', 17);
    }
    return value.toString();
}

struct HeaderState
{
    int visual = 0;
    int width = 0;
};

// The cells of the data grid: a number, date or row number that does not fit its cell shows
// "###" (its text is in the tooltip), never a cut number.
class DataGridDelegate : public GridDelegate
{
public:
    explicit DataGridDelegate(GridView *view)
        : GridDelegate(view)
        , m_view(view)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        GridDelegate::initStyleOption(option, index);
        const GridProxyModel *m = m_view->gridModel();
        if (!m || m->rowKind(index) != GridRowKind::Data || !GridView::isNumberKind(m->column(index.column()).kind()))
            return;
        if (!option->text.isEmpty() && !m_view->cellTextFits(index, option->text, option->font))
            option->text = QStringLiteral("###");
    }

private:
    GridView *m_view;
};

// The grids alive, by the tag their dragged rows carry.
inline QHash<QByteArray, DataGrid *> &liveGrids()
{
    static QHash<QByteArray, DataGrid *> grids;
    return grids;
}

inline QByteArray tagOf(const DataGrid *grid)
{
    return QByteArray::number(quintptr(grid), 16);
}

// The data grid dragged rows come from: named in the mime data, or the widget that started
// the drag.
inline DataGrid *gridOf(const QMimeData *mime, QObject *source)
{
    if (mime && mime->hasFormat(QLatin1String(GridSourceMimeType)))
        if (DataGrid *g = liveGrids().value(mime->data(QLatin1String(GridSourceMimeType))))
            return g;
    for (QObject *o = source; o; o = o->parent())
        if (auto *g = qobject_cast<DataGrid *>(o))
            return g;
    return nullptr;
}

// "." or "," typed where the locale's decimal separator is the other one.
inline bool isForeignDecimalKey(const QKeyEvent *event)
{
    const QString t = event->text();
    return (t == QLatin1String(".") || t == QLatin1String(",")) && t != QLocale().decimalPoint();
}

// Puts the locale's separator in place of "." or "," typed into the cell editor of a
// floating-point column.
class DecimalKeyFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(event);
        if (!isForeignDecimalKey(ke))
            return false;
        QKeyEvent replaced(QEvent::KeyPress, ke->key(), ke->modifiers(), QLocale().decimalPoint());
        QCoreApplication::sendEvent(watched, &replaced);
        return true;
    }
};

} // namespace data_grid_detail
using namespace data_grid_detail;

struct DataGrid::Private
{
    struct Level
    {
        QString name;
        QString caption;
        QPointer<QAbstractItemModel> model;
        QString detailKey;
        QString masterKey;
        DataGrid *grid = nullptr;
    };

    DataGrid *q = nullptr;
    GridProxyModel *proxy = nullptr;
    bool localeDecimalKeys = false;
    DecimalKeyFilter *decimalFilter = nullptr;
    GridView *view = nullptr;
    GridHeader *header = nullptr;
    GridDelegate *delegate = nullptr;
    GridFooter *footer = nullptr;
    GroupPanel *panel = nullptr;
    QScrollBar *hbar = nullptr;
    QPointer<QAbstractItemModel> model;
    QString title;
    QList<GridBand> bands;
    std::vector<char> userVisible;
    std::vector<int> widths;
    bool bandsVisible = false;
    bool groupPanelVisible = false;
    bool footerVisible = false;
    bool hideGrouped = true;
    bool previewVisible = true;
    int previewColumn = -1;
    int previewLines = 1;
    bool editing = false;
    QList<GridStyleRule> rules;
    GridLookupHook lookupHook;
    std::vector<char> selected;
    std::vector<quint64> stamps;
    quint64 stamp = 0;
    int selectedCount = 0;
    int lastEmittedCount = 0;
    int lastCurrent = -1;
    int knownSourceRows = 0;
    QPointer<QDialog> customization;
    QListWidget *customList = nullptr;
    QList<Level> levels;
    QWidget *detailHolder = nullptr;
    QPointer<QTabWidget> detailHost;
    QPersistentModelIndex expandedMaster;
    GridDetailTabs tabs = GridDetailTabs::Top;
    bool tabsForEmpty = true;
    GridPrintSettings printSettings;
    QPointer<TPDListDataset> dataset;
    QList<QMetaObject::Connection> datasetConnections;
    bool syncingCursor = false;
    int lastColumn = -1;
    bool inside = false;
    bool dropsEnabled = false;
    bool moveDropped = false;
    bool multiSort = true;
    bool extendedSelection = true;
    bool columnSizing = true;
    GridDropHook dropHook;

    // --- row numbers ---------------------------------------------------------------------

    // The "№ пп" column grows with the number of rows, so that no number is ever cut.
    void fitRowNumberColumns();

    // --- the dataset link ----------------------------------------------------------------

    void onGridCurrentRow(int row);

    void followDataset(int row);

    bool datasetKey(QKeyEvent *event);

    // --- drops ---------------------------------------------------------------------------

    bool onDrop(QDropEvent *event, const QModelIndex &target, bool dropping);

    // Appends the rows of another grid's model here (values by field name) and removes them
    // there, last row first so that the row numbers stay right.
    void moveRowsFrom(DataGrid *from, QList<int> rows);

    // --- columns -------------------------------------------------------------------------

    bool isGrouped(int column) const;

    void applyVisibility();

    // The columns of a band stack by their row: caption rows, row heights and cell places follow.
    void updateStacking();

    // The columns of fixed bands, which the header keeps first, stay at the left edge.
    void updateFixedColumns();

    std::vector<HeaderState> captureHeader() const;

    // Puts the columns back where they stood after the column list was replaced; `map` gives
    // the new index of each old column (-1 gone).
    void restoreHeader(const std::vector<HeaderState> &state, const std::vector<int> &map);

    void replaceColumns(const QList<GridColumn> &columns, const std::vector<int> &map,
                        std::vector<char> visible, std::vector<int> w);

    // --- selection -----------------------------------------------------------------------

    void ensureSelectionSize();

    void markRange(const QItemSelectionRange &range, bool on);

    void onSelectionChanged(const QItemSelection &on, const QItemSelection &off);

    // After rows came or went the stored flags no longer match: read them back from the view.
    void resyncSelection();

    void emitCount();

    // --- groups and details --------------------------------------------------------------

    void afterGroupingChanged();

    void detachDetail();

    void showDetail(const QModelIndex &master);

    // --- lookups and buttons -------------------------------------------------------------

    void onCellButton(const QModelIndex &index, int button, QWidget *editor);

    void cellButton(const QModelIndex &index, int button, QWidget *editor);

    // --- header actions ------------------------------------------------------------------

    void onHeaderClicked(int column);

    void showFilterMenu(int column, const QPoint &global);

    void showHeaderMenu(const QPoint &pos);

    void fillCustomization();

    // --- export --------------------------------------------------------------------------

    // What the cells of one column of an export need, resolved once for all its rows: the
    // kind the cells go out as, the alignment, the formats and the number pattern read once.
    struct ExportColumn
    {
        int column = -1;
        const GridColumn *definition = nullptr;
        GridColumnKind kind = GridColumnKind::Text; // a column that shows a name for its key: Text
        Qt::Alignment alignment;
        QString numberFormat; // of a number value
        QString dateFormat;
        GridFormat::NumberFormat number;
        // the source model and column the values are read from (null and -1: unbound)
        const QAbstractItemModel *source = nullptr;
        int sourceColumn = -1;
        bool plainText = false; // a text the source shows as it is (cellText reads it so too)
    };

    static std::vector<ExportColumn> exportColumns(const GridProxyModel *p, const QList<int> &cols);

    // One cell of an export with what the writer `needs` (GridExportStream::Need), into a cell
    // of a row that is filled again and again (its texts' room is reused): a number or date is
    // read once, and a writer that takes the value leaves its text unmade.
    void fillDataCell(GridExportCell &cell, const GridProxyModel *p, int row, const ExportColumn &ec, int needs) const;

    // What GridProxyModel::cellValue answers, read straight from the source.
    static QVariant cellValue(int row, const ExportColumn &ec);

    GridExportCell footerCell(int column, const std::vector<int> *rows) const;

    bool addHeaderRows(const GridExportSink &out, const GridProxyModel *p, const QList<int> &cols, int section,
                       bool withBands) const;

    struct DetailIndex
    {
        const Level *level;
        QList<int> cols;
        std::vector<ExportColumn> plan; // made for each walk
        QHash<QString, std::vector<int>> rows;
        int masterColumn = -1;
    };

    bool addDetails(const GridExportSink &out, const std::vector<DetailIndex> &details, int masterRow, int needs) const;

    // Hands the rows under `parent` to the sink one by one, as shown (groups expanded).
    bool walk(const GridExportSink &out, const QModelIndex &parent, const QList<int> &cols,
              const std::vector<ExportColumn> &plan, const std::vector<char> *sel,
              const std::vector<DetailIndex> &details, int depth, int needs) const;

    // The export of the shown rows as a stream: what the rows need besides the models (the
    // columns, the detail rows by master key, the selected rows) is gathered once here.
    GridExportStream exportStream(bool selectedOnly) const;
};
