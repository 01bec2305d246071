// The data grid widget: ties the proxy model, header, view, footer and group panel together
// and offers columns, bands, grouping, summaries, layout, exports, printing and details.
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

namespace {

// A key value as text, numbers written the same whatever their type.
QString keyText(const QVariant &value)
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
QHash<QByteArray, DataGrid *> &liveGrids()
{
    static QHash<QByteArray, DataGrid *> grids;
    return grids;
}

QByteArray tagOf(const DataGrid *grid)
{
    return QByteArray::number(quintptr(grid), 16);
}

// The data grid dragged rows come from: named in the mime data, or the widget that started
// the drag.
DataGrid *gridOf(const QMimeData *mime, QObject *source)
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
bool isForeignDecimalKey(const QKeyEvent *event)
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

} // namespace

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
    void fitRowNumberColumns()
    {
        const int rows = proxy->positionCount();
        const int need = view->fontMetrics().horizontalAdvance(QString::number(std::max(rows, 1))) + 12;
        for (int c = 0; c < proxy->columnCount(); ++c)
            if (proxy->column(c).kind() == GridColumnKind::RowNumber && widths[c] < need)
                q->setColumnWidth(c, need);
    }

    // --- the dataset link ----------------------------------------------------------------

    void onGridCurrentRow(int row)
    {
        if (!dataset || syncingCursor || row < 0)
            return;
        // leaving the edited row posts it; when that fails the cursor goes back to it
        if (!RunGuarded([&]() { dataset->SetCurrentRow(row); })) {
            QPointer<TPDListDataset> ds = dataset;
            QMetaObject::invokeMethod(
                q, [this, ds]() {
                    if (ds)
                        followDataset(ds->CurrentRow());
                },
                Qt::QueuedConnection);
        }
    }

    void followDataset(int row)
    {
        if (row < 0 || row == q->currentSourceRow())
            return;
        syncingCursor = true;
        q->setCurrentSourceRow(row);
        syncingCursor = false;
    }

    bool datasetKey(QKeyEvent *event)
    {
        if (!dataset || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
            return false;
        switch (event->key()) {
        case Qt::Key_Escape:
            if (dataset->State() != TPDListDataset::dsEdit && dataset->State() != TPDListDataset::dsInsert)
                return false;
            RunGuarded([&]() { dataset->Cancel(); });
            followDataset(dataset->CurrentRow());
            return true;
        case Qt::Key_Insert:
            if (proxy->isReadOnly())
                return false;
            if (RunGuarded([&]() { dataset->Insert(); })) {
                followDataset(dataset->CurrentRow());
                q->focusFirstEditableColumn();
            }
            return true;
        case Qt::Key_Delete:
            if (proxy->isReadOnly() || dataset->RecordCount() == 0)
                return false;
            RunGuarded([&]() {
                if (q->currentSourceRow() >= 0)
                    dataset->SetCurrentRow(q->currentSourceRow());
                dataset->Delete();
            });
            followDataset(dataset->CurrentRow());
            return true;
        default:
            return false;
        }
    }

    // --- drops ---------------------------------------------------------------------------

    bool onDrop(QDropEvent *event, const QModelIndex &target, bool dropping)
    {
        if (!dropsEnabled)
            return false;
        GridDrop drop;
        drop.mime = event->mimeData();
        DataGrid *from = gridOf(drop.mime, event->source());
        drop.sourceGrid = from;
        if (from && drop.mime && drop.mime->hasFormat(QLatin1String(GridRowsMimeType)))
            drop.sourceRows = DataGrid::rowsFromMimeData(drop.mime);
        drop.targetRow = proxy->sourceRow(target);
        drop.action = event->dropAction();
        drop.dropping = dropping;
        if (from == q && drop.targetRow < 0)
            return false; // rows of this grid dropped beside themselves move nowhere
        bool allowed = true;
        if (dropHook && !RunGuarded([&]() { allowed = dropHook(drop); }))
            allowed = false;
        if (!allowed || !dropping)
            return allowed;
        RunGuarded([&]() {
            if (moveDropped && from && from != q && drop.targetRow < 0 && !drop.sourceRows.isEmpty())
                moveRowsFrom(from, drop.sourceRows);
            Q_EMIT q->rowsDropped(drop);
        });
        return true;
    }

    // Appends the rows of another grid's model here (values by field name) and removes them
    // there, last row first so that the row numbers stay right.
    void moveRowsFrom(DataGrid *from, QList<int> rows)
    {
        QAbstractItemModel *src = from->model();
        if (!src || !model)
            return;
        std::sort(rows.begin(), rows.end());
        for (int r : std::as_const(rows)) {
            const int at = model->rowCount();
            if (!model->insertRows(at, 1))
                return;
            for (int sc = 0; sc < src->columnCount(); ++sc) {
                QVariant name = src->headerData(sc, Qt::Horizontal, GridRole::FieldName);
                if (!name.isValid())
                    name = src->headerData(sc, Qt::Horizontal, Qt::DisplayRole);
                const int tc = gridColumnOfField(model, name.toString());
                if (tc >= 0)
                    model->setData(model->index(at, tc), src->index(r, sc).data(Qt::EditRole), Qt::EditRole);
            }
        }
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            src->removeRows(*it, 1);
    }

    // --- columns -------------------------------------------------------------------------

    bool isGrouped(int column) const
    {
        for (const GridSortKey &k : proxy->groupKeys())
            if (k.column == column)
                return true;
        return false;
    }

    void applyVisibility()
    {
        const int rowsBefore = header->subRows();
        const int n = proxy->columnCount();
        for (int c = 0; c < n; ++c) {
            const int band = proxy->column(c).band;
            const bool bandHidden = band >= 0 && band < bands.size() && !bands.at(band).visible;
            const bool hidden = !userVisible[c] || (hideGrouped && isGrouped(c)) || bandHidden;
            if (header->isSectionHidden(c) != hidden)
                header->setSectionHidden(c, hidden);
            if (!hidden && header->sectionSize(c) != widths[c] && widths[c] > 0)
                header->resizeSection(c, widths[c]);
        }
        updateFixedColumns();
        view->updateTreeColumn();
        footer->update();
        if (header->subRows() != rowsBefore)
            updateStacking();
    }

    // The columns of a band stack by their row: caption rows, row heights and cell places follow.
    void updateStacking()
    {
        header->updateStacking();
        view->updateStacking();
        footer->refresh();
    }

    // The columns of fixed bands, which the header keeps first, stay at the left edge.
    void updateFixedColumns()
    {
        QList<int> fixed;
        for (int c = 0; c < proxy->columnCount(); ++c) {
            const int band = proxy->column(c).band;
            if (band >= 0 && band < bands.size() && bands.at(band).fixedLeft)
                fixed << c;
        }
        header->setFixedColumns(fixed);
        view->setFixedColumns(fixed);
    }

    std::vector<HeaderState> captureHeader() const
    {
        std::vector<HeaderState> state(proxy->columnCount());
        for (int c = 0; c < int(state.size()); ++c)
            state[c] = {header->visualIndex(c), widths[c]};
        return state;
    }

    // Puts the columns back where they stood after the column list was replaced; `map` gives
    // the new index of each old column (-1 gone).
    void restoreHeader(const std::vector<HeaderState> &state, const std::vector<int> &map)
    {
        std::vector<std::pair<int, int>> order; // old visual, new logical
        for (int old = 0; old < int(state.size()); ++old)
            if (map[old] >= 0)
                order.push_back({state[old].visual, map[old]});
        std::sort(order.begin(), order.end());
        int target = 0;
        for (const auto &entry : order) {
            const int from = header->visualIndex(entry.second);
            if (from != target)
                header->moveSection(from, target);
            ++target;
        }
        for (int c = 0; c < proxy->columnCount(); ++c)
            if (widths[c] > 0)
                header->resizeSection(c, widths[c]);
        applyVisibility();
        header->syncFilterEditors();
        header->keepBandsTogether();
    }

    void replaceColumns(const QList<GridColumn> &columns, const std::vector<int> &map,
                        std::vector<char> visible, std::vector<int> w)
    {
        const std::vector<HeaderState> state = captureHeader();
        userVisible = std::move(visible);
        widths = std::move(w);
        proxy->setColumns(columns);
        restoreHeader(state, map);
    }

    // --- selection -----------------------------------------------------------------------

    void ensureSelectionSize()
    {
        const int n = model ? model->rowCount() : 0;
        if (int(selected.size()) != n) {
            selected.assign(n, 0);
            stamps.assign(n, 0);
            selectedCount = 0;
        }
    }

    void markRange(const QItemSelectionRange &range, bool on)
    {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QModelIndex index = proxy->index(row, 0, range.parent());
            const int sr = proxy->sourceRow(index);
            if (sr < 0 || sr >= int(selected.size()))
                continue;
            if (on && !(proxy->flags(index) & Qt::ItemIsSelectable))
                continue; // a row the can-select hook refuses

            if (on && !selected[sr]) {
                selected[sr] = 1;
                stamps[sr] = ++stamp;
                ++selectedCount;
            } else if (!on && selected[sr]) {
                selected[sr] = 0;
                --selectedCount;
            }
        }
    }

    void onSelectionChanged(const QItemSelection &on, const QItemSelection &off)
    {
        ensureSelectionSize();
        for (const QItemSelectionRange &r : off)
            markRange(r, false);
        for (const QItemSelectionRange &r : on)
            markRange(r, true);
        emitCount();
    }

    // After rows came or went the stored flags no longer match: read them back from the view.
    void resyncSelection()
    {
        const int n = model ? model->rowCount() : 0;
        if (n == knownSourceRows && int(selected.size()) == n)
            return;
        knownSourceRows = n;
        selected.assign(n, 0);
        stamps.assign(n, 0);
        selectedCount = 0;
        if (view->selectionModel())
            for (const QItemSelectionRange &r : view->selectionModel()->selection())
                markRange(r, true);
        emitCount();
    }

    void emitCount()
    {
        if (selectedCount != lastEmittedCount) {
            lastEmittedCount = selectedCount;
            Q_EMIT q->selectionCountChanged(selectedCount);
        }
    }

    // --- groups and details --------------------------------------------------------------

    void afterGroupingChanged()
    {
        applyVisibility();
        view->setRootIsDecorated(!proxy->groupKeys().isEmpty() || !levels.isEmpty());
        view->updateRowHeightMode();
        panel->refresh();
        Q_EMIT q->layoutChanged();
    }

    void detachDetail()
    {
        if (!detailHost)
            return;
        for (const Level &l : std::as_const(levels)) {
            l.grid->hide();
            l.grid->setParent(detailHolder);
        }
        QTabWidget *host = detailHost;
        detailHost = nullptr;
        const QModelIndex master = expandedMaster;
        expandedMaster = QPersistentModelIndex();
        if (master.isValid()) {
            const QModelIndex detail = proxy->index(0, 0, master);
            if (detail.isValid() && view->indexWidget(detail) == host) {
                view->setIndexWidget(detail, nullptr);
                return;
            }
        }
        host->deleteLater();
    }

    void showDetail(const QModelIndex &master)
    {
        if (expandedMaster.isValid() && expandedMaster != master) {
            const QModelIndex old = expandedMaster;
            detachDetail();
            view->collapse(old);
        }
        detachDetail();
        const int row = proxy->sourceRow(master);
        if (row < 0 || levels.isEmpty())
            return;
        auto *host = new QTabWidget;
        host->setDocumentMode(true);
        host->setTabPosition(tabs == GridDetailTabs::Left ? QTabWidget::West : QTabWidget::North);
        for (const Level &l : std::as_const(levels)) {
            const int mc = proxy->sourceColumnOfField(l.masterKey);
            const QVariant key = mc >= 0 ? model->index(row, mc).data(Qt::EditRole) : QVariant();
            l.grid->proxy()->setMasterFilter(l.detailKey, key);
            if (!tabsForEmpty && l.grid->proxy()->positionCount() == 0)
                continue;
            host->addTab(l.grid, l.caption.isEmpty() ? l.name : l.caption);
            l.grid->show();
            if (tabs == GridDetailTabs::None)
                break;
        }
        if (host->count() == 0) {
            host->addTab(levels.first().grid, levels.first().caption.isEmpty() ? levels.first().name : levels.first().caption);
            levels.first().grid->show();
        }
        host->tabBar()->setVisible(tabs != GridDetailTabs::None);
        const QModelIndex detail = proxy->index(0, 0, master);
        view->setFirstColumnSpanned(0, master, true);
        view->setIndexWidget(detail, host);
        detailHost = host;
        expandedMaster = QPersistentModelIndex(master);
        Q_EMIT q->masterRowExpanded(row);
    }

    // --- lookups and buttons -------------------------------------------------------------

    void onCellButton(const QModelIndex &index, int button, QWidget *editor)
    {
        // the lookup hook and the slots of buttonClicked are the caller's code
        RunGuarded([&]() { cellButton(index, button, editor); });
    }

    void cellButton(const QModelIndex &index, int button, QWidget *editor)
    {
        const int row = proxy->sourceRow(index);
        if (row < 0)
            return;
        const GridColumn &col = proxy->column(index.column());
        if (col.kind() != GridColumnKind::Lookup) {
            Q_EMIT q->buttonClicked(index.column(), row, button);
            return;
        }
        if (!proxy->isCellEditable(row, index.column()) || !view->editTriggers())
            return;
        GridLookupRequest request;
        request.parent = q;
        request.editor = col.editor;
        request.currentValue = proxy->cellValue(row, index.column());
        request.currentText = proxy->cellText(row, index.column());
        request.sourceRow = row;
        request.column = index.column();
        QVariantList result;
        if (!GridEditors::runLookup(lookupHook, request, &result))
            return;
        const QStringList fields = col.editor.lookupResultFields;
        if (fields.isEmpty()) {
            model->setData(model->index(row, proxy->sourceColumn(index.column())), result.value(0), Qt::EditRole);
        } else {
            for (int i = 0; i < fields.size(); ++i) {
                const int sc = proxy->sourceColumnOfField(fields.at(i));
                if (sc >= 0)
                    model->setData(model->index(row, sc), result.value(i), Qt::EditRole);
            }
        }
        if (auto *be = qobject_cast<GridButtonEdit *>(editor)) {
            be->setValue(proxy->cellValue(row, index.column()));
            be->setText(proxy->cellText(row, index.column()));
        }
    }

    // --- header actions ------------------------------------------------------------------

    void onHeaderClicked(int column)
    {
        const GridColumn &col = proxy->column(column);
        if (!col.sortable || col.kind() == GridColumnKind::RowNumber || proxy->sourceColumn(column) < 0)
            return;
        const Qt::KeyboardModifiers mods = header->clickModifiers();
        QList<GridSortKey> keys = proxy->sortKeys();
        int at = -1;
        for (int i = 0; i < keys.size(); ++i)
            if (keys.at(i).column == column)
                at = i;
        if (mods & Qt::ControlModifier) {
            if (at >= 0)
                keys.removeAt(at);
        } else if ((mods & Qt::ShiftModifier) && multiSort) {
            if (at >= 0)
                keys[at].order = keys.at(at).order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
            else
                keys << GridSortKey{column, Qt::AscendingOrder};
        } else {
            const Qt::SortOrder order = at >= 0 && keys.at(at).order == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                          : Qt::AscendingOrder;
            keys = {GridSortKey{column, order}};
        }
        q->setSortKeys(keys);
    }

    void showFilterMenu(int column, const QPoint &global)
    {
        QMenu menu(q);
        connect(menu.addAction(QStringLiteral("(Все)")), &QAction::triggered, q,
                [this, column]() { q->setColumnFilter(column, QString()); });
        connect(menu.addAction(QStringLiteral("(Условие...)")), &QAction::triggered, q, [this, column]() {
            bool ok = false;
            const QString text = QInputDialog::getText(q, QStringLiteral("Фильтр"), proxy->column(column).caption,
                                                       QLineEdit::Normal, proxy->filterText(column), &ok);
            if (ok)
                q->setColumnFilter(column, text);
        });
        menu.addSeparator();
        const QStringList values = proxy->distinctTexts(column, 300);
        for (const QString &v : values)
            connect(menu.addAction(v.isEmpty() ? QStringLiteral("(Пустые)") : v), &QAction::triggered, q,
                    [this, column, v]() { q->setColumnFilter(column, u'=' + v); });
        menu.exec(global);
    }

    void showHeaderMenu(const QPoint &pos)
    {
        const int column = header->logicalIndexAt(pos);
        QMenu menu(q);
        if (column >= 0) {
            const GridColumn &col = proxy->column(column);
            const bool bound = proxy->sourceColumn(column) >= 0;
            if (col.sortable && bound) {
                connect(menu.addAction(QStringLiteral("Сортировать по возрастанию")), &QAction::triggered, q,
                        [this, column]() { q->sortBy(column, Qt::AscendingOrder); });
                connect(menu.addAction(QStringLiteral("Сортировать по убыванию")), &QAction::triggered, q,
                        [this, column]() { q->sortBy(column, Qt::DescendingOrder); });
                connect(menu.addAction(QStringLiteral("Отменить сортировку")), &QAction::triggered, q,
                        [this]() { q->clearSorting(); });
                menu.addSeparator();
            }
            if (col.groupable && bound)
                connect(menu.addAction(QStringLiteral("Группировать по этой колонке")), &QAction::triggered, q,
                        [this, column]() { q->groupBy(column); });
            connect(menu.addAction(QStringLiteral("Подобрать ширину")), &QAction::triggered, q,
                    [this, column]() { q->bestFit(column); });
            QMenu *align = menu.addMenu(QStringLiteral("Выравнивание"));
            const struct { const char *text; Qt::Alignment alignment; } alignments[] = {
                {"По левому краю", Qt::AlignLeft | Qt::AlignVCenter},
                {"По центру", Qt::AlignHCenter | Qt::AlignVCenter},
                {"По правому краю", Qt::AlignRight | Qt::AlignVCenter}};
            for (const auto &a : alignments) {
                QAction *action = align->addAction(QString::fromUtf8(a.text));
                action->setCheckable(true);
                action->setChecked((col.effectiveAlignment() & Qt::AlignHorizontal_Mask) == (a.alignment & Qt::AlignHorizontal_Mask));
                const Qt::Alignment chosen = a.alignment;
                connect(action, &QAction::triggered, q, [this, column, chosen]() { q->setColumnAlignment(column, chosen); });
            }
            if (col.customizable)
                connect(menu.addAction(QStringLiteral("Скрыть колонку")), &QAction::triggered, q,
                        [this, column]() { q->setColumnVisible(column, false); });
        }
        connect(menu.addAction(QStringLiteral("Подобрать ширину всех колонок")), &QAction::triggered, q,
                [this]() { q->bestFitAll(); });
        menu.addSeparator();
        QAction *panelAction = menu.addAction(QStringLiteral("Панель группировки"));
        panelAction->setCheckable(true);
        panelAction->setChecked(groupPanelVisible);
        connect(panelAction, &QAction::toggled, q, [this](bool on) { q->setGroupPanelVisible(on); });
        QAction *footerAction = menu.addAction(QStringLiteral("Итоги"));
        footerAction->setCheckable(true);
        footerAction->setChecked(footerVisible);
        connect(footerAction, &QAction::toggled, q, [this](bool on) { q->setFooterVisible(on); });
        QAction *filterAction = menu.addAction(QStringLiteral("Строка фильтра"));
        filterAction->setCheckable(true);
        filterAction->setChecked(header->filterRowVisible());
        connect(filterAction, &QAction::toggled, q, [this](bool on) { q->setFilterRowVisible(on); });
        connect(menu.addAction(QStringLiteral("Выбор колонок...")), &QAction::triggered, q,
                [this]() { q->setColumnCustomizationVisible(true); });
        menu.exec(header->mapToGlobal(pos));
    }

    void fillCustomization()
    {
        if (!customList)
            return;
        QSignalBlocker block(customList);
        QList<int> offered;
        for (int c = 0; c < proxy->columnCount(); ++c)
            if (proxy->column(c).customizable && proxy->column(c).kind() != GridColumnKind::RowNumber)
                offered << c;
        bool same = customList->count() == offered.size();
        for (int i = 0; same && i < offered.size(); ++i)
            same = customList->item(i)->data(Qt::UserRole).toInt() == offered.at(i);
        if (same) {
            // the items stay; only their ticks and captions follow the columns
            for (int i = 0; i < offered.size(); ++i) {
                const GridColumn &col = proxy->column(offered.at(i));
                customList->item(i)->setText(col.caption.isEmpty() ? col.layoutName() : col.caption);
                customList->item(i)->setCheckState(userVisible[offered.at(i)] ? Qt::Checked : Qt::Unchecked);
            }
            return;
        }
        customList->clear();
        for (int c = 0; c < proxy->columnCount(); ++c) {
            const GridColumn &col = proxy->column(c);
            if (!col.customizable || col.kind() == GridColumnKind::RowNumber)
                continue;
            auto *item = new QListWidgetItem(col.caption.isEmpty() ? col.layoutName() : col.caption, customList);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(userVisible[c] ? Qt::Checked : Qt::Unchecked);
            item->setData(Qt::UserRole, c);
        }
    }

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

    static std::vector<ExportColumn> exportColumns(const GridProxyModel *p, const QList<int> &cols)
    {
        std::vector<ExportColumn> plan(size_t(cols.size()));
        for (qsizetype i = 0; i < cols.size(); ++i) {
            ExportColumn &ec = plan[size_t(i)];
            const GridColumn &col = p->column(cols.at(i));
            ec.column = cols.at(i);
            ec.definition = &col;
            // a column that shows a name for its key exports the name as text
            ec.kind = p->showsEditorText(ec.column) ? GridColumnKind::Text : col.kind();
            ec.alignment = col.effectiveAlignment();
            ec.numberFormat = col.displayFormat;
            if (ec.numberFormat.isEmpty() && col.editor.decimals > 0)
                ec.numberFormat = QStringLiteral("0.") + QString(col.editor.decimals, u'0');
            ec.dateFormat = col.displayFormat.isEmpty() ? GridFormat::defaultDateFormat(col.kind()) : col.displayFormat;
            if (ec.kind == GridColumnKind::Number || ec.kind == GridColumnKind::Currency)
                ec.number = GridFormat::NumberFormat(col.displayFormat, col.editor.decimals);
            ec.sourceColumn = p->sourceColumn(ec.column);
            ec.source = ec.sourceColumn >= 0 ? p->sourceModel() : nullptr;
            ec.plainText = ec.source && GridFormat::showsSourceText(col.kind(), col.displayFormat)
                           && !p->showsEditorText(ec.column);
        }
        return plan;
    }

    // One cell of an export with what the writer `needs` (GridExportStream::Need), into a cell
    // of a row that is filled again and again (its texts' room is reused): a number or date is
    // read once, and a writer that takes the value leaves its text unmade.
    void fillDataCell(GridExportCell &cell, const GridProxyModel *p, int row, const ExportColumn &ec, int needs) const
    {
        if (cell.value.isValid())
            cell.value = QVariant();
        if (!cell.format.isEmpty())
            cell.format = QString();
        cell.span = 1;
        cell.style = GridCellStyle();
        const GridColumn &col = *ec.definition;
        cell.alignment = ec.alignment;
        if (needs & GridExportStream::Styles)
            cell.style = p->cellStyle(row, ec.column);
        const bool wantText = needs & GridExportStream::Texts;
        switch (ec.kind) {
        case GridColumnKind::Number:
        case GridColumnKind::Currency: {
            const QVariant raw = cellValue(row, ec);
            bool ok = false;
            const double v = GridFormat::toNumber(raw, &ok);
            if (ok && (needs & GridExportStream::Values)) {
                cell.value = v;
                cell.format = ec.numberFormat;
            }
            if (!wantText && cell.value.isValid())
                cell.text = QString();
            else if (ok)
                ec.number.text(v, &cell.text);
            else
                cell.text = GridFormat::displayText(col.kind(), raw, col.displayFormat, col.editor.decimals);
            break;
        }
        case GridColumnKind::Date:
        case GridColumnKind::DateTime: {
            const QVariant raw = cellValue(row, ec);
            // a writer of texts alone gets a plain date's text without the date-time
            if (!(needs & GridExportStream::Values) && GridFormat::quickDateText(raw, ec.dateFormat, &cell.text))
                break;
            const QDateTime dt = GridFormat::toPlainDateTime(raw);
            if (dt.isValid() && (needs & GridExportStream::Values)) {
                cell.value = dt;
                cell.format = ec.dateFormat;
            }
            if (wantText || !cell.value.isValid())
                cell.text = dt.isValid() ? GridFormat::formatDateTime(dt, ec.dateFormat)
                                         : GridFormat::displayText(col.kind(), raw, col.displayFormat, col.editor.decimals);
            else
                cell.text = QString();
            break;
        }
        default:
            cell.text = ec.plainText ? ec.source->index(row, ec.sourceColumn).data(Qt::DisplayRole).toString()
                                     : p->cellText(row, ec.column);
            break;
        }
    }

    // What GridProxyModel::cellValue answers, read straight from the source.
    static QVariant cellValue(int row, const ExportColumn &ec)
    {
        return ec.source && row >= 0 ? ec.source->index(row, ec.sourceColumn).data(Qt::EditRole) : QVariant();
    }

    GridExportCell footerCell(int column, const std::vector<int> *rows) const
    {
        GridExportCell cell;
        const QStringList texts = proxy->footerTexts(column, rows);
        cell.text = texts.join(u'\n');
        cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
        QList<int> items;
        const QList<GridSummaryItem> all = proxy->footerSummaries();
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).column == column && all.at(i).kind != GridSummaryKind::None)
                items << i;
        if (items.size() == 1) {
            const GridSummaryItem &item = all.at(items.first());
            const QVariant v = rows ? proxy->aggregate(item, *rows) : proxy->footerValue(items.first());
            bool ok = false;
            const double x = v.toDouble(&ok);
            if (ok && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)) {
                cell.value = x;
                cell.format = !item.format.isEmpty() ? item.format
                              : item.kind == GridSummaryKind::Count ? QStringLiteral("0")
                                                                    : proxy->column(column).displayFormat;
            }
        }
        return cell;
    }

    bool addHeaderRows(const GridExportSink &out, const GridProxyModel *p, const QList<int> &cols, int section,
                       bool withBands) const
    {
        if (withBands) {
            GridExportRow band;
            band.kind = GridExportRow::Band;
            band.section = section;
            int i = 0;
            while (i < cols.size()) {
                const int b = p->column(cols.at(i)).band;
                int j = i + 1;
                while (b >= 0 && j < cols.size() && p->column(cols.at(j)).band == b)
                    ++j;
                GridExportCell cell;
                cell.text = b >= 0 && b < bands.size() ? bands.at(b).caption : QString();
                cell.span = j - i;
                cell.alignment = Qt::AlignCenter;
                band.cells << cell;
                i = j;
            }
            if (!out(band))
                return false;
        }
        GridExportRow head;
        head.kind = section == 0 ? GridExportRow::Header : GridExportRow::DetailHeader;
        head.section = section;
        for (int c : cols) {
            GridExportCell cell;
            cell.text = p->column(c).caption;
            cell.alignment = Qt::AlignCenter;
            head.cells << cell;
        }
        return out(head);
    }

    struct DetailIndex
    {
        const Level *level;
        QList<int> cols;
        std::vector<ExportColumn> plan; // made for each walk
        QHash<QString, std::vector<int>> rows;
        int masterColumn = -1;
    };

    bool addDetails(const GridExportSink &out, const std::vector<DetailIndex> &details, int masterRow, int needs) const
    {
        for (int i = 0; i < int(details.size()); ++i) {
            const DetailIndex &di = details[i];
            if (di.masterColumn < 0)
                continue;
            const auto it = di.rows.constFind(keyText(model->index(masterRow, di.masterColumn).data(Qt::EditRole)));
            if (it == di.rows.cend() || it->empty())
                continue;
            const GridProxyModel *dp = di.level->grid->proxy();
            GridExportRow caption;
            caption.kind = GridExportRow::DetailCaption;
            caption.section = i + 1;
            caption.level = i + 1;
            GridExportCell cc;
            cc.text = di.level->caption.isEmpty() ? di.level->name : di.level->caption;
            cc.span = std::max(1, int(di.cols.size()));
            caption.cells << cc;
            if (!out(caption) || !addHeaderRows(out, dp, di.cols, i + 1, false))
                return false;
            int number = 0;
            for (int row : *it) {
                ++number;
                GridExportRow r;
                r.kind = GridExportRow::DetailData;
                r.section = i + 1;
                r.level = i + 1;
                for (const ExportColumn &ec : di.plan) {
                    GridExportCell cell;
                    fillDataCell(cell, dp, row, ec, needs);
                    if (ec.definition->kind() == GridColumnKind::RowNumber)
                        cell.text = QString::number(number);
                    r.cells << cell;
                }
                if (!out(r))
                    return false;
            }
        }
        return true;
    }

    // Hands the rows under `parent` to the sink one by one, as shown (groups expanded).
    bool walk(const GridExportSink &out, const QModelIndex &parent, const QList<int> &cols,
              const std::vector<ExportColumn> &plan, const std::vector<char> *sel,
              const std::vector<DetailIndex> &details, int depth, int needs) const
    {
        const int n = proxy->rowCount(parent);
        GridExportRow row;
        for (int r = 0; r < n; ++r) {
            const QModelIndex index = proxy->index(r, 0, parent);
            switch (proxy->rowKind(index)) {
            case GridRowKind::Group: {
                int first = 0;
                int last = 0;
                proxy->groupRange(index, &first, &last);
                std::vector<int> rows;
                if (sel) {
                    for (int pos = first; pos < last; ++pos) {
                        const int sr = proxy->sourceRowAt(pos);
                        if ((*sel)[sr])
                            rows.push_back(sr);
                    }
                    if (rows.empty())
                        continue;
                }
                GridExportRow g;
                g.kind = GridExportRow::Group;
                g.level = depth;
                GridExportCell cell;
                cell.text = proxy->groupText(index, sel ? &rows : nullptr);
                cell.span = int(cols.size());
                g.cells << cell;
                if (!out(g) || !walk(out, index, cols, plan, sel, details, depth + 1, needs))
                    return false;
                if (proxy->groupFooters()) {
                    GridExportRow f;
                    f.kind = GridExportRow::GroupFooter;
                    f.level = depth + 1;
                    for (int c : cols) {
                        GridExportCell fc;
                        fc.text = proxy->groupFooterTexts(index, c, sel ? &rows : nullptr).join(u'\n');
                        fc.alignment = Qt::AlignRight | Qt::AlignVCenter;
                        f.cells << fc;
                    }
                    if (!out(f))
                        return false;
                }
                break;
            }
            case GridRowKind::Data: {
                const int sr = proxy->sourceRow(index);
                if (sel && !(*sel)[sr])
                    break;
                row.kind = GridExportRow::Data;
                row.level = depth;
                row.cells.resize(cols.size()); // the cells of the last row are filled again
                for (qsizetype i = 0; i < cols.size(); ++i)
                    fillDataCell(row.cells[i], proxy, sr, plan[size_t(i)], needs);
                if (previewVisible && previewColumn >= 0)
                    row.preview = proxy->cellText(sr, previewColumn);
                if (!out(row) || !addDetails(out, details, sr, needs))
                    return false;
                break;
            }
            default:
                break;
            }
        }
        return true;
    }

    // The export of the shown rows as a stream: what the rows need besides the models (the
    // columns, the detail rows by master key, the selected rows) is gathered once here.
    GridExportStream exportStream(bool selectedOnly) const
    {
        struct State
        {
            QList<int> cols;
            std::vector<DetailIndex> details;
            bool withBands = false;
            bool selected = false;
            std::vector<int> selectedRows;
        };
        auto state = std::make_shared<State>();
        GridExportStream stream;
        stream.title = title;
        // stacked columns go out band by band and row by row, so none is lost or out of place
        state->cols = header->shownOrder();
        QList<int> w;
        for (int c : std::as_const(state->cols))
            w << header->sectionSize(c);
        stream.widths << w;
        for (const Level &l : std::as_const(levels)) {
            DetailIndex di;
            di.level = &l;
            di.cols = l.grid->visibleColumns();
            QList<int> lw;
            for (int c : di.cols)
                lw << l.grid->columnWidth(c);
            stream.widths << lw;
            di.masterColumn = proxy->sourceColumnOfField(l.masterKey);
            const int keyColumn = l.grid->proxy()->sourceColumnOfField(l.detailKey);
            if (l.model && keyColumn >= 0) {
                const int n = l.model->rowCount();
                for (int r = 0; r < n; ++r)
                    di.rows[keyText(l.model->index(r, keyColumn).data(Qt::EditRole))].push_back(r);
            }
            state->details.push_back(std::move(di));
        }
        bool anyBand = false;
        for (int c : std::as_const(state->cols))
            anyBand = anyBand || proxy->column(c).band >= 0;
        state->withBands = bandsVisible && anyBand;
        if (selectedOnly && selectedCount > 0) {
            state->selected = true;
            for (int r = 0; r < int(selected.size()); ++r)
                if (selected[r])
                    state->selectedRows.push_back(r);
        }
        stream.rowCount = (state->selected ? selectedCount : proxy->positionCount()) + 2;
        stream.rowsFor = [this, state](const GridExportSink &out, int needs) {
            const std::vector<char> *sel = state->selected ? &selected : nullptr;
            const std::vector<ExportColumn> plan = exportColumns(proxy, state->cols);
            for (DetailIndex &di : state->details)
                di.plan = exportColumns(di.level->grid->proxy(), di.cols);
            if (!addHeaderRows(out, proxy, state->cols, 0, state->withBands)
                || !walk(out, QModelIndex(), state->cols, plan, sel, state->details, 0, needs))
                return false;
            if (!footerVisible)
                return true;
            GridExportRow footerRow;
            footerRow.kind = GridExportRow::Footer;
            for (int c : std::as_const(state->cols))
                footerRow.cells << footerCell(c, sel ? &state->selectedRows : nullptr);
            return out(footerRow);
        };
        const auto rowsFor = stream.rowsFor;
        stream.rows = [rowsFor](const GridExportSink &out) { return rowsFor(out, GridExportStream::All); };
        return stream;
    }
};

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(frame);
    auto *box = new QVBoxLayout(frame);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(0);

    d->proxy = new GridProxyModel(this);
    d->proxy->setDragSourceTag(tagOf(this));
    liveGrids().insert(tagOf(this), this);
    d->panel = new GroupPanel(frame);
    d->panel->setGridModel(d->proxy);
    d->panel->hide();
    d->view = new GridView(frame);
    d->header = new GridHeader(d->view);
    d->view->setHeader(d->header);
    d->header->setFirstSectionMovable(true);
    d->header->setSectionsMovable(true);
    d->header->setSectionsClickable(true); // the view's own sorting is off; the grid sorts on clicks
    d->header->setSortIndicatorShown(false);
    d->header->setGridModel(d->proxy);
    d->header->setContextMenuPolicy(Qt::CustomContextMenu);
    d->view->setGridModel(d->proxy);
    d->delegate = new DataGridDelegate(d->view);
    d->view->setItemDelegate(d->delegate);
    d->proxy->setEditorRegistry(&GridEditorRegistry::of(d->view));
    d->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->footer = new GridFooter(d->view, frame);
    d->footer->setGridModel(d->proxy);
    d->footer->hide();
    d->hbar = new QScrollBar(Qt::Horizontal, frame);
    d->hbar->hide();
    d->detailHolder = new QWidget(this);
    d->detailHolder->hide();

    box->addWidget(d->panel);
    box->addWidget(d->view, 1);
    box->addWidget(d->footer);
    box->addWidget(d->hbar);

    QScrollBar *inner = d->view->horizontalScrollBar();
    // queued: the range changes while the layout places the view, and showing the bar then
    // would leave the widgets below it unplaced
    connect(
        inner, &QScrollBar::rangeChanged, this,
        [this, inner]() {
            d->hbar->setRange(inner->minimum(), inner->maximum());
            d->hbar->setPageStep(inner->pageStep());
            d->hbar->setSingleStep(inner->singleStep());
            d->hbar->setValue(inner->value());
            d->hbar->setVisible(inner->maximum() > inner->minimum());
        },
        Qt::QueuedConnection);
    connect(inner, &QScrollBar::valueChanged, d->hbar, &QScrollBar::setValue);
    connect(d->hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(inner, &QScrollBar::valueChanged, d->footer, [this]() {
        // the header's viewport scroll moves its filter editors too; fixed ones go back in place
        d->header->layoutFilterEditors();
        d->footer->update();
    });

    connect(d->header, &QHeaderView::sectionClicked, this, [this](int c) { d->onHeaderClicked(c); });
    connect(d->header, &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        if (size > 0 && c < int(d->widths.size()))
            d->widths[c] = size;
        d->footer->update();
    });
    connect(d->header, &QHeaderView::sectionMoved, this, [this]() {
        d->view->updateTreeColumn();
        d->footer->update();
    });
    connect(d->header, &GridHeader::filterTextEdited, this,
            [this](int c, const QString &text) { setColumnFilter(c, text); });
    connect(d->header, &GridHeader::filterButtonClicked, this,
            [this](int c, const QPoint &pos) { d->showFilterMenu(c, pos); });
    connect(d->header, &GridHeader::groupDroppedOnHeader, this, [this](int c) { ungroup(c); });
    connect(d->header, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { d->showHeaderMenu(p); });
    connect(d->panel, &GroupPanel::columnDropped, this, [this](int c, int index) { groupBy(c, index); });
    connect(d->panel, &GroupPanel::orderToggled, this, [this](int c) {
        QList<GridSortKey> keys = d->proxy->groupKeys();
        for (GridSortKey &k : keys)
            if (k.column == c)
                k.order = k.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        d->proxy->setGroupKeys(keys);
        d->afterGroupingChanged();
    });
    connect(d->panel, &GroupPanel::ungroupRequested, this, [this](int c) { ungroup(c); });
    connect(d->panel, &GroupPanel::ungroupAllRequested, this, [this]() { clearGrouping(); });
    connect(d->footer, &GridFooter::summaryKindChosen, this, [this](int c, GridSummaryKind kind) {
        QString format;
        for (const GridSummaryItem &i : d->proxy->footerSummaries())
            if (i.column == c && format.isEmpty())
                format = i.format;
        if (kind == GridSummaryKind::Count)
            format.clear();
        else if (format.isEmpty())
            format = d->proxy->column(c).displayFormat;
        setFooterSummary(c, kind, format);
    });
    connect(d->proxy, &GridProxyModel::summariesChanged, this, [this]() {
        if (d->footer->isVisible())
            d->footer->refresh();
        d->view->viewport()->update();
        d->header->viewport()->update();
    });
    connect(d->proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this]() { d->detachDetail(); });
    connect(d->proxy, &QAbstractItemModel::layoutAboutToBeChanged, this, [this]() {
        if (d->expandedMaster.isValid()) {
            const QModelIndex master = d->expandedMaster;
            d->detachDetail();
            d->view->collapse(master);
        }
    });
    connect(d->proxy, &QAbstractItemModel::modelReset, this, [this]() {
        d->resyncSelection();
        d->header->syncFilterEditors();
        d->panel->refresh();
        d->footer->refresh();
    });
    connect(d->proxy, &QAbstractItemModel::layoutChanged, this, [this]() {
        d->resyncSelection();
        d->panel->refresh();
    });
    connect(d->proxy, &QAbstractItemModel::rowsInserted, this, [this]() { d->resyncSelection(); });
    connect(d->view, &GridView::rowActivated, this, [this](const QModelIndex &index) {
        Q_EMIT rowActivated(d->proxy->sourceRow(index), index.column());
    });
    connect(d->view, &GridView::cellButtonClicked, this,
            [this](const QModelIndex &index, int button) { d->onCellButton(index, button, nullptr); });
    connect(d->delegate, &GridEditorDelegate::editorButtonClicked, this,
            [this](const QModelIndex &index, int button, QWidget *editor) { d->onCellButton(index, button, editor); });
    connect(d->view, &GridView::editorOpened, this, [this](const QModelIndex &index) {
        if (d->localeDecimalKeys && isFloatColumn(index.column())) {
            if (QWidget *editor = d->view->indexWidget(index)) {
                editor->installEventFilter(d->decimalFilter);
                for (QWidget *child : editor->findChildren<QWidget *>())
                    child->installEventFilter(d->decimalFilter);
            }
        }
        Q_EMIT editingStarted(d->proxy->sourceRow(index), index.column());
    });
    connect(d->view, &GridView::editorClosed, this, [this](const QModelIndex &index, bool accepted) {
        Q_EMIT editingFinished(d->proxy->sourceRow(index), index.column(), accepted);
    });
    connect(d->view, &GridView::focusLost, this, &DataGrid::focusLost);
    connect(d->view, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (d->proxy->rowKind(index) == GridRowKind::Data)
            d->showDetail(index);
    });
    connect(d->view, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (d->proxy->rowKind(index) == GridRowKind::Data && d->expandedMaster == index)
            d->detachDetail();
    });
    connect(d->view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &on, const QItemSelection &off) { d->onSelectionChanged(on, off); });
    connect(d->view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        const int row = d->proxy->sourceRow(current);
        if (row != d->lastCurrent) {
            const int previous = d->lastCurrent;
            d->lastCurrent = row;
            d->onGridCurrentRow(row);
            Q_EMIT currentRowChanged(row, previous);
        }
        const int column = current.isValid() ? current.column() : -1;
        if (column != d->lastColumn) {
            const int previous = d->lastColumn;
            d->lastColumn = column;
            Q_EMIT currentColumnChanged(column, previous);
        }
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        const bool in = now && (now == this || isAncestorOf(now));
        if (in == d->inside)
            return;
        d->inside = in;
        if (in)
            Q_EMIT gridEntered();
        else
            Q_EMIT gridLeft();
    });
    d->view->keyHook = [this](QKeyEvent *event) {
        if (d->localeDecimalKeys && isForeignDecimalKey(event) && isFloatColumn(currentColumn())) {
            // the cell editor opens with the locale's separator
            QKeyEvent replaced(QEvent::KeyPress, event->key(), event->modifiers(), QLocale().decimalPoint());
            QCoreApplication::sendEvent(d->view, &replaced);
            return true;
        }
        return d->datasetKey(event);
    };
    d->view->dropHandler = [this](QDropEvent *event, const QModelIndex &target, bool drop) {
        return d->onDrop(event, target, drop);
    };
    auto rowNumbers = [this]() { d->fitRowNumberColumns(); };
    connect(d->proxy, &QAbstractItemModel::modelReset, this, rowNumbers);
    connect(d->proxy, &QAbstractItemModel::layoutChanged, this, rowNumbers);
    connect(d->proxy, &QAbstractItemModel::rowsInserted, this, rowNumbers);
}

DataGrid::~DataGrid()
{
    liveGrids().remove(tagOf(this));
    // a grid that goes says nothing more: its "left" signal on the focus moving away would reach
    // an owner that is itself half torn down (a frame that is a window of its own)
    blockSignals(true);
    // the parts go while the private state still exists: their last signals may reach it
    delete d->view->parentWidget();
    qDeleteAll(findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly));
}

void DataGrid::setModel(QAbstractItemModel *model)
{
    d->model = model;
    d->proxy->setSourceModel(model);
    d->knownSourceRows = -1;
    d->resyncSelection();
    d->lastCurrent = -1;
    d->applyVisibility();
    d->view->setRootIsDecorated(!d->proxy->groupKeys().isEmpty() || !d->levels.isEmpty());
    d->panel->refresh();
    d->fitRowNumberColumns();
}

void DataGrid::setDataset(TPDListDataset *dataset)
{
    for (const auto &c : std::as_const(d->datasetConnections))
        disconnect(c);
    d->datasetConnections.clear();
    d->dataset = dataset;
    setModel(dataset);
    if (!dataset)
        return;
    d->datasetConnections << connect(dataset, &TPDListDataset::currentRowChanged, this,
                                     [this](int row) { d->followDataset(row); });
    d->followDataset(dataset->CurrentRow());
}

TPDListDataset *DataGrid::dataset() const
{
    return d->dataset;
}

void DataGrid::setEmptyText(const QString &text)
{
    d->view->setEmptyText(text);
}

QString DataGrid::emptyText() const
{
    return d->view->emptyText();
}

void DataGrid::setFilterRowPrompt(const QString &prompt)
{
    d->header->setFilterPrompt(prompt);
}

QAbstractItemModel *DataGrid::model() const
{
    return d->model;
}

GridProxyModel *DataGrid::proxy() const
{
    return d->proxy;
}

GridView *DataGrid::view() const
{
    return d->view;
}

GridHeader *DataGrid::header() const
{
    return d->header;
}

GridFooter *DataGrid::footer() const
{
    return d->footer;
}

GroupPanel *DataGrid::groupPanel() const
{
    return d->panel;
}

void DataGrid::setTitle(const QString &title)
{
    d->title = title;
}

QString DataGrid::title() const
{
    return d->title;
}

// --- columns ---------------------------------------------------------------------------

int DataGrid::addColumn(const GridColumn &column)
{
    QList<GridColumn> columns = d->proxy->columns();
    const int index = int(columns.size());
    columns << column;
    std::vector<int> map(index);
    for (int i = 0; i < index; ++i)
        map[i] = i;
    std::vector<char> visible = d->userVisible;
    visible.push_back(column.visible ? 1 : 0);
    std::vector<int> widths = d->widths;
    widths.push_back(std::max(column.width, column.minWidth));
    d->replaceColumns(columns, map, visible, widths);
    d->header->resizeSection(index, d->widths[index]);
    d->applyVisibility();
    return index;
}

int DataGrid::addColumn(const QString &fieldName, const QString &caption, GridColumnKind kind, int width)
{
    GridColumn c;
    c.fieldName = fieldName;
    c.name = fieldName;
    c.caption = caption;
    c.editor.kind = kind;
    c.width = width;
    return addColumn(c);
}

int DataGrid::addRowNumberColumn(const QString &caption, int width)
{
    GridColumn c;
    c.name = QStringLiteral("ColumnPP");
    c.caption = caption;
    c.editor.kind = GridColumnKind::RowNumber;
    c.width = width;
    c.readOnly = true;
    c.sortable = false;
    c.filterable = false;
    c.movable = false;
    c.groupable = false;
    c.customizable = false;
    c.tabStop = false;
    const int index = addColumn(c);
    d->header->moveSection(d->header->visualIndex(index), 0);
    d->fitRowNumberColumns();
    return index;
}

void DataGrid::removeColumn(int column)
{
    const int n = columnCount();
    if (column < 0 || column >= n)
        return;
    QList<GridColumn> columns = d->proxy->columns();
    columns.removeAt(column);
    std::vector<int> map(n);
    for (int i = 0; i < n; ++i)
        map[i] = i < column ? i : (i == column ? -1 : i - 1);
    auto shiftKeys = [&](QList<GridSortKey> keys) {
        QList<GridSortKey> out;
        for (GridSortKey k : keys) {
            if (k.column == column)
                continue;
            if (k.column > column)
                --k.column;
            out << k;
        }
        return out;
    };
    auto shiftItems = [&](QList<GridSummaryItem> items) {
        QList<GridSummaryItem> out;
        for (GridSummaryItem i : items) {
            if (i.column == column)
                continue;
            if (i.column > column)
                --i.column;
            if (i.linkedColumn == column)
                i.linkedColumn = -1;
            else if (i.linkedColumn > column)
                --i.linkedColumn;
            out << i;
        }
        return out;
    };
    const QList<GridSortKey> sorts = shiftKeys(d->proxy->sortKeys());
    const QList<GridSortKey> groups = shiftKeys(d->proxy->groupKeys());
    const QList<GridSummaryItem> footers = shiftItems(d->proxy->footerSummaries());
    const QList<GridSummaryItem> groupItems = shiftItems(d->proxy->groupSummaries());
    QHash<int, QString> filters;
    for (int c = 0; c < n; ++c)
        if (c != column && !d->proxy->filterText(c).isEmpty())
            filters.insert(c < column ? c : c - 1, d->proxy->filterText(c));
    std::vector<char> visible = d->userVisible;
    visible.erase(visible.begin() + column);
    std::vector<int> widths = d->widths;
    widths.erase(widths.begin() + column);
    d->proxy->clearFilters();
    d->proxy->setSortKeys({});
    d->proxy->setGroupKeys({});
    d->replaceColumns(columns, map, visible, widths);
    d->proxy->setFooterSummaries(footers);
    d->proxy->setGroupSummaries(groupItems);
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        d->proxy->setFilterText(it.key(), it.value());
    d->proxy->setSortKeys(sorts);
    d->proxy->setGroupKeys(groups);
    d->afterGroupingChanged();
}

void DataGrid::clearColumns()
{
    d->proxy->clearFilters();
    d->proxy->setSortKeys({});
    d->proxy->setGroupKeys({});
    d->proxy->setFooterSummaries({});
    d->proxy->setGroupSummaries({});
    d->replaceColumns({}, {}, {}, {});
    d->afterGroupingChanged();
}

int DataGrid::columnCount() const
{
    return d->proxy->columnCount();
}

GridColumn DataGrid::column(int column) const
{
    GridColumn c = d->proxy->column(column);
    if (column >= 0 && column < columnCount()) {
        c.width = d->widths[column];
        c.visible = d->userVisible[column];
    }
    return c;
}

void DataGrid::setColumn(int column, const GridColumn &definition)
{
    if (column < 0 || column >= columnCount())
        return;
    const int oldBand = d->proxy->column(column).band;
    const int oldRow = d->proxy->column(column).rowIndex;
    d->proxy->setColumn(column, definition);
    d->userVisible[column] = definition.visible;
    d->widths[column] = std::max(definition.width, definition.minWidth);
    d->applyVisibility();
    if (oldBand != definition.band)
        d->header->keepBandsTogether(column);
    if (oldBand != definition.band || oldRow != definition.rowIndex)
        d->updateStacking();
    d->header->syncFilterEditors();
}

int DataGrid::columnByField(const QString &fieldName) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (d->proxy->column(c).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int DataGrid::columnByName(const QString &name) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (d->proxy->column(c).name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void DataGrid::setColumnCaption(int column, const QString &caption)
{
    GridColumn c = this->column(column);
    c.caption = caption;
    setColumn(column, c);
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= columnCount() || bool(d->userVisible[column]) == visible)
        return;
    d->userVisible[column] = visible;
    d->applyVisibility();
    d->fillCustomization();
    Q_EMIT layoutChanged();
}

bool DataGrid::isColumnVisible(int column) const
{
    return column >= 0 && column < columnCount() && !d->header->isSectionHidden(column);
}

void DataGrid::setColumnReadOnly(int column, bool readOnly)
{
    GridColumn c = this->column(column);
    c.readOnly = readOnly;
    setColumn(column, c);
}

void DataGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return;
    d->widths[column] = std::max(width, d->proxy->column(column).minWidth);
    if (!d->header->isSectionHidden(column))
        d->header->resizeSection(column, d->widths[column]);
}

void DataGrid::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= columnCount())
        return;
    GridColumn c = this->column(column);
    c.alignment = alignment;
    setColumn(column, c);
    d->view->viewport()->update();
    Q_EMIT layoutChanged();
}

void DataGrid::setColumnColor(int column, const QColor &color)
{
    if (column < 0 || column >= columnCount())
        return;
    GridColumn c = this->column(column);
    c.color = color;
    setColumn(column, c);
    d->view->viewport()->update();
}

void DataGrid::setColumnHeaderColor(int column, const QColor &color)
{
    if (column < 0 || column >= columnCount())
        return;
    GridColumn c = this->column(column);
    c.headerColor = color;
    setColumn(column, c);
    d->header->viewport()->update();
}

int DataGrid::columnWidth(int column) const
{
    return column >= 0 && column < columnCount() ? d->widths[column] : 0;
}

void DataGrid::moveColumn(int column, int visualPosition)
{
    if (column < 0 || column >= columnCount())
        return;
    visualPosition = std::clamp(visualPosition, 0, columnCount() - 1);
    const int from = d->header->visualIndex(column);
    if (from != visualPosition)
        d->header->moveSection(from, visualPosition);
}

int DataGrid::visualPosition(int column) const
{
    return d->header->visualIndex(column);
}

QList<int> DataGrid::visibleColumns() const
{
    return d->view->visibleColumns();
}

void DataGrid::bestFit(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    const GridColumn &col = d->proxy->column(column);
    const QFontMetrics fm = d->view->fontMetrics();
    const QFontMetrics hfm = d->header->fontMetrics();
    int w = hfm.horizontalAdvance(col.caption) + 30;
    switch (col.kind()) {
    case GridColumnKind::Check:
    case GridColumnKind::Picture:
        w = std::max(w, 30);
        break;
    default: {
        // an image pick shows its picture before the description, so the text gets the icon's room too
        const int pad = col.kind() == GridColumnKind::ImagePick ? 12 + d->view->style()->pixelMetric(QStyle::PM_SmallIconSize) + 6 : 12;
        const int n = std::min(d->proxy->positionCount(), 1000);
        for (int pos = 0; pos < n; ++pos)
            w = std::max(w, fm.horizontalAdvance(d->proxy->cellText(d->proxy->sourceRowAt(pos), column)) + pad);
        // a date always takes the room of its widest form, so that no value shows as "###"
        if (col.kind() == GridColumnKind::Date || col.kind() == GridColumnKind::DateTime
            || col.kind() == GridColumnKind::Time) {
            const QDateTime widest(QDate(2000, 12, 28), QTime(23, 59, 59));
            w = std::max(w, fm.horizontalAdvance(GridFormat::displayText(col.kind(), widest, col.displayFormat)) + pad);
        }
        // without rows there is nothing to fit to: the width the column was given stands
        if (n == 0)
            w = std::max(w, columnWidth(column));
        break;
    }
    }
    for (const QString &t : d->proxy->footerTexts(column))
        w = std::max(w, fm.horizontalAdvance(t) + 14);
    if (col.kind() == GridColumnKind::Button || col.kind() == GridColumnKind::Lookup)
        w += 18;
    setColumnWidth(column, std::max(w, col.minWidth));
}

void DataGrid::bestFitAll()
{
    const QList<int> columns = visibleColumns();
    for (int c : columns)
        bestFit(c);
    // a band's caption shows whole: its last visible column takes what the caption lacks
    if (!bandsVisible())
        return;
    const QFontMetrics hfm = d->header->fontMetrics();
    for (int b = 0; b < int(d->bands.size()); ++b) {
        const GridBand &band = d->bands.at(b);
        if (!band.visible || band.caption.isEmpty())
            continue;
        int total = 0;
        int last = -1;
        for (int c : columns) {
            if (d->proxy->column(c).band == b) {
                total += columnWidth(c);
                last = c;
            }
        }
        const int need = hfm.horizontalAdvance(band.caption) + 12;
        if (last >= 0 && total < need)
            setColumnWidth(last, columnWidth(last) + need - total);
    }
}

// --- bands -----------------------------------------------------------------------------

int DataGrid::addBand(const QString &caption)
{
    GridBand b;
    b.caption = caption;
    d->bands << b;
    d->header->setBands(d->bands);
    if (!caption.isEmpty())
        setBandsVisible(true);
    return int(d->bands.size()) - 1;
}

int DataGrid::bandCount() const
{
    return int(d->bands.size());
}

GridBand DataGrid::band(int band) const
{
    return d->bands.value(band);
}

void DataGrid::setBandCaption(int band, const QString &caption)
{
    if (band < 0 || band >= d->bands.size())
        return;
    d->bands[band].caption = caption;
    d->header->setBands(d->bands);
}

void DataGrid::setBandVisible(int band, bool visible)
{
    if (band < 0 || band >= d->bands.size())
        return;
    d->bands[band].visible = visible;
    d->header->setBands(d->bands);
    d->applyVisibility();
}

void DataGrid::setColumnBand(int column, int band)
{
    GridColumn c = this->column(column);
    c.band = band;
    setColumn(column, c);
}

void DataGrid::setBandFixedLeft(int band, bool fixed)
{
    if (band < 0 || band >= d->bands.size() || d->bands.at(band).fixedLeft == fixed)
        return;
    d->bands[band].fixedLeft = fixed;
    d->header->setBands(d->bands);
    d->header->keepBandsTogether();
    d->updateFixedColumns();
    Q_EMIT layoutChanged();
}

void DataGrid::setColumnRowIndex(int column, int row)
{
    GridColumn c = this->column(column);
    c.rowIndex = std::max(0, row);
    setColumn(column, c);
}

void DataGrid::moveBand(int band, int beforeBand)
{
    d->header->moveBand(band, beforeBand);
    Q_EMIT layoutChanged();
}

void DataGrid::setBandsVisible(bool visible)
{
    d->bandsVisible = visible;
    d->header->setBandsVisible(visible);
}

bool DataGrid::bandsVisible() const
{
    return d->bandsVisible;
}

// --- sorting and grouping --------------------------------------------------------------

void DataGrid::sortBy(int column, Qt::SortOrder order, bool addToSort)
{
    QList<GridSortKey> keys = addToSort ? d->proxy->sortKeys() : QList<GridSortKey>();
    bool found = false;
    for (GridSortKey &k : keys) {
        if (k.column == column) {
            k.order = order;
            found = true;
        }
    }
    if (!found)
        keys << GridSortKey{column, order};
    setSortKeys(keys);
}

void DataGrid::setSortKeys(const QList<GridSortKey> &keys)
{
    QList<GridSortKey> valid;
    for (const GridSortKey &k : keys) {
        if (k.column < 0 || k.column >= columnCount())
            continue;
        const GridColumn &col = d->proxy->column(k.column);
        if (col.sortable && col.kind() != GridColumnKind::RowNumber)
            valid << k;
    }
    d->proxy->setSortKeys(valid);
    d->header->viewport()->update();
    Q_EMIT layoutChanged();
}

QList<GridSortKey> DataGrid::sortKeys() const
{
    return d->proxy->sortKeys();
}

void DataGrid::clearSorting()
{
    setSortKeys({});
}

void DataGrid::groupBy(int column, int groupIndex, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    const GridColumn &col = d->proxy->column(column);
    // before the model arrives a column cannot be bound yet; the grouping waits for it
    if (!col.groupable || (d->model && d->proxy->sourceColumn(column) < 0))
        return;
    QList<GridSortKey> keys = d->proxy->groupKeys();
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i).column == column) {
            order = keys.at(i).order;
            if (groupIndex > i)
                --groupIndex;
            keys.removeAt(i);
            break;
        }
    }
    if (groupIndex < 0 || groupIndex > keys.size())
        groupIndex = int(keys.size());
    keys.insert(groupIndex, GridSortKey{column, order});
    d->proxy->setGroupKeys(keys);
    d->afterGroupingChanged();
}

void DataGrid::ungroup(int column)
{
    QList<GridSortKey> keys = d->proxy->groupKeys();
    const qsizetype before = keys.size();
    keys.removeIf([column](const GridSortKey &k) { return k.column == column; });
    if (keys.size() == before)
        return;
    d->proxy->setGroupKeys(keys);
    d->afterGroupingChanged();
}

void DataGrid::clearGrouping()
{
    if (d->proxy->groupKeys().isEmpty())
        return;
    d->proxy->setGroupKeys({});
    d->afterGroupingChanged();
}

QList<int> DataGrid::groupColumns() const
{
    QList<int> cols;
    for (const GridSortKey &k : d->proxy->groupKeys())
        cols << k.column;
    return cols;
}

void DataGrid::setGroupPanelVisible(bool visible)
{
    d->groupPanelVisible = visible;
    d->panel->setVisible(visible);
    d->panel->refresh();
}

bool DataGrid::isGroupPanelVisible() const
{
    return d->groupPanelVisible;
}

void DataGrid::setGroupPanelPrompt(const QString &prompt)
{
    d->panel->setPrompt(prompt);
}

void DataGrid::setHideGroupedColumns(bool hide)
{
    d->hideGrouped = hide;
    d->applyVisibility();
}

void DataGrid::setGroupFootersVisible(bool visible)
{
    d->proxy->setGroupFooters(visible);
}

void DataGrid::expandAll()
{
    d->view->expandGroups();
}

void DataGrid::collapseAll()
{
    d->detachDetail();
    d->view->collapseAll();
}

// --- summaries -------------------------------------------------------------------------

void DataGrid::setFooterVisible(bool visible)
{
    d->footerVisible = visible;
    d->footer->setVisible(visible);
    d->footer->refresh();
}

bool DataGrid::isFooterVisible() const
{
    return d->footerVisible;
}

void DataGrid::setFooterSummary(int column, GridSummaryKind kind, const QString &format, const QString &fieldName)
{
    QList<GridSummaryItem> items = d->proxy->footerSummaries();
    int at = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).column == column) {
            at = i;
            break;
        }
    }
    if (kind == GridSummaryKind::None) {
        if (at >= 0)
            items.removeAt(at);
    } else {
        GridSummaryItem item;
        item.column = column;
        item.kind = kind;
        item.format = format;
        item.fieldName = fieldName;
        if (at >= 0)
            items[at] = item;
        else
            items << item;
    }
    d->proxy->setFooterSummaries(items);
    d->footer->refresh();
}

void DataGrid::addFooterSummary(const GridSummaryItem &item)
{
    QList<GridSummaryItem> items = d->proxy->footerSummaries();
    items << item;
    setFooterSummaries(items);
}

void DataGrid::setFooterSummaries(const QList<GridSummaryItem> &items)
{
    d->proxy->setFooterSummaries(items);
    d->footer->refresh();
}

QList<GridSummaryItem> DataGrid::footerSummaries() const
{
    return d->proxy->footerSummaries();
}

QVariant DataGrid::footerValue(int column) const
{
    const QList<GridSummaryItem> items = d->proxy->footerSummaries();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).column == column)
            return d->proxy->footerValue(i);
    return QVariant();
}

QString DataGrid::footerText(int column) const
{
    return d->proxy->footerTexts(column).join(u'\n');
}

void DataGrid::addGroupSummary(const GridSummaryItem &item)
{
    QList<GridSummaryItem> items = d->proxy->groupSummaries();
    items << item;
    d->proxy->setGroupSummaries(items);
}

void DataGrid::setGroupSummaries(const QList<GridSummaryItem> &items)
{
    d->proxy->setGroupSummaries(items);
}

QList<GridSummaryItem> DataGrid::groupSummaries() const
{
    return d->proxy->groupSummaries();
}

void DataGrid::setSummarySeparator(const QString &separator)
{
    d->proxy->setSummarySeparator(separator);
}

// --- rows ------------------------------------------------------------------------------

void DataGrid::setPreview(int column, int lines)
{
    d->previewColumn = column;
    d->previewLines = lines;
    d->view->setPreview(d->previewVisible ? column : -1, lines);
}

void DataGrid::setPreviewVisible(bool visible)
{
    d->previewVisible = visible;
    d->view->setPreview(visible ? d->previewColumn : -1, d->previewLines);
}

bool DataGrid::isPreviewVisible() const
{
    return d->previewVisible && d->previewColumn >= 0;
}

void DataGrid::setReadOnly(bool readOnly)
{
    d->proxy->setReadOnly(readOnly);
}

bool DataGrid::isReadOnly() const
{
    return d->proxy->isReadOnly();
}

void DataGrid::addStyleRule(const GridStyleRule &rule)
{
    d->rules << rule;
    d->proxy->setStyleRules(d->rules);
}

void DataGrid::clearStyleRules()
{
    d->rules.clear();
    d->proxy->setStyleRules(d->rules);
}

void DataGrid::setImages(const QList<QIcon> &images)
{
    d->proxy->setImages(images);
    d->view->viewport()->update();
}

// --- editing ---------------------------------------------------------------------------

void DataGrid::setEditing(bool on)
{
    d->editing = on;
    d->view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                      | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                : QAbstractItemView::NoEditTriggers);
    d->view->setTabKeyNavigation(on);
}

bool DataGrid::isEditing() const
{
    return d->editing;
}

void DataGrid::setEnterMovesToNextCell(bool on)
{
    d->delegate->setEnterMovesNext(on);
}

void DataGrid::setButtonsAlwaysShown(bool on)
{
    d->view->setButtonsAlwaysShown(on);
}

bool DataGrid::focusFirstEditableColumn(bool anyColumn)
{
    const int row = currentSourceRow() >= 0 ? currentSourceRow() : d->proxy->sourceRowAt(0);
    if (row < 0)
        return false;
    for (int c : visibleColumns()) {
        const GridColumn &col = d->proxy->column(c);
        if ((anyColumn || col.tabStop) && d->proxy->isCellEditable(row, c)) {
            setCurrentSourceRow(row, c);
            return true;
        }
    }
    return false;
}

bool DataGrid::moveToNextEditableColumn(bool includeCurrent)
{
    const QModelIndex current = d->view->currentIndex();
    if (!current.isValid())
        return focusFirstEditableColumn();
    if (includeCurrent && (d->proxy->flags(current) & Qt::ItemIsEditable) && d->proxy->column(current.column()).tabStop)
        return true;
    const QModelIndex next = d->view->nextEditableCell(current);
    if (!next.isValid() || next == current)
        return false;
    d->view->selectionModel()->setCurrentIndex(next, keepSelection() && isMultiSelect()
                                                         ? QItemSelectionModel::NoUpdate
                                                         : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->view->scrollTo(next);
    return true;
}

int DataGrid::nextEditableColumn(int column, bool includeColumn, bool anyColumn) const
{
    const int row = currentSourceRow();
    if (row < 0)
        return -1;
    // band, row and column order: stacked columns are walked as they are read
    const QList<int> cols = d->header->shownOrder();
    qsizetype at = column < 0 ? 0 : cols.indexOf(column);
    if (at < 0)
        at = 0;
    else if (column >= 0 && !includeColumn)
        ++at;
    for (; at < cols.size(); ++at) {
        const int c = cols.at(at);
        if ((anyColumn || d->proxy->column(c).tabStop) && isColumnInVisibleBand(c) && d->proxy->isCellEditable(row, c))
            return c;
    }
    return -1;
}

bool DataGrid::isColumnInVisibleBand(int column) const
{
    const int band = d->proxy->column(column).band;
    return band < 0 || band >= d->bands.size() || d->bands.at(band).visible;
}

QWidget *DataGrid::currentEditor() const
{
    if (!d->view->isEditingCell())
        return nullptr;
    return d->view->indexWidget(d->view->currentIndex());
}

bool DataGrid::editCurrentCell()
{
    const QModelIndex index = d->view->currentIndex();
    if (!index.isValid() || !(d->proxy->flags(index) & Qt::ItemIsEditable))
        return false;
    if (currentEditor())
        return true;
    d->view->edit(index);
    return currentEditor() != nullptr;
}

void DataGrid::closeCurrentEditor(bool commit)
{
    QWidget *editor = currentEditor();
    if (!editor)
        return;
    if (commit)
        Q_EMIT d->delegate->commitData(editor);
    Q_EMIT d->delegate->closeEditor(editor, commit ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
}

void DataGrid::setLookupHook(const GridLookupHook &hook)
{
    d->lookupHook = hook;
}

void DataGrid::setDefaultLookupHook(const GridLookupHook &hook)
{
    GridEditors::defaultLookupHook() = hook;
}

// --- selection and cursor --------------------------------------------------------------

void DataGrid::setMultiSelect(bool on)
{
    if (!on)
        clearSelection();
    d->view->setMultiSelect(on);
    if (on && !d->extendedSelection)
        d->view->setSelectionMode(QAbstractItemView::MultiSelection);
}

void DataGrid::setMultiSortEnabled(bool on)
{
    d->multiSort = on;
}

bool DataGrid::isMultiSortEnabled() const
{
    return d->multiSort;
}

void DataGrid::setExtendedMultiSelect(bool on)
{
    d->extendedSelection = on;
    if (isMultiSelect())
        d->view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::MultiSelection);
}

bool DataGrid::isExtendedMultiSelect() const
{
    return d->extendedSelection;
}

void DataGrid::setColumnMovingEnabled(bool on)
{
    d->header->setSectionsMovable(on);
    d->header->setFirstSectionMovable(on);
}

bool DataGrid::isColumnMovingEnabled() const
{
    return d->header->sectionsMovable();
}

void DataGrid::setColumnSizingEnabled(bool on)
{
    d->columnSizing = on;
    d->header->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

bool DataGrid::isColumnSizingEnabled() const
{
    return d->columnSizing;
}

bool DataGrid::isIncrementalSearch() const
{
    return d->view->incrementalSearch();
}

bool DataGrid::buttonsAlwaysShown() const
{
    return d->view->buttonsAlwaysShown();
}

bool DataGrid::isMultiSelect() const
{
    return d->view->isMultiSelect();
}

void DataGrid::setKeepSelection(bool on)
{
    d->view->setKeepSelection(on);
}

bool DataGrid::keepSelection() const
{
    return d->view->keepSelection();
}

QList<int> DataGrid::selectedSourceRows() const
{
    std::vector<std::pair<quint64, int>> rows;
    rows.reserve(d->selectedCount);
    for (int r = 0; r < int(d->selected.size()); ++r)
        if (d->selected[r])
            rows.push_back({d->stamps[r], r});
    std::sort(rows.begin(), rows.end());
    QList<int> out;
    out.reserve(int(rows.size()));
    for (const auto &p : rows)
        out << p.second;
    return out;
}

int DataGrid::selectedCount() const
{
    return d->selectedCount;
}

void DataGrid::selectSourceRows(const QList<int> &sourceRows)
{
    QItemSelection selection;
    for (int r : sourceRows) {
        const QModelIndex index = d->proxy->indexOfSourceRow(r);
        if (index.isValid())
            selection.select(index, index);
    }
    d->view->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DataGrid::selectAll()
{
    if (!isMultiSelect())
        return;
    QItemSelection selection;
    std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
        const int n = d->proxy->rowCount(parent);
        int first = -1;
        for (int r = 0; r <= n; ++r) {
            const QModelIndex index = r < n ? d->proxy->index(r, 0, parent) : QModelIndex();
            const bool data = index.isValid() && d->proxy->rowKind(index) == GridRowKind::Data;
            if (data && first < 0)
                first = r;
            if (!data && first >= 0) {
                selection.select(d->proxy->index(first, 0, parent), d->proxy->index(r - 1, 0, parent));
                first = -1;
            }
            if (index.isValid() && d->proxy->rowKind(index) == GridRowKind::Group)
                collect(index);
        }
    };
    collect(QModelIndex());
    d->view->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DataGrid::clearSelection()
{
    d->view->selectionModel()->clearSelection();
}

int DataGrid::currentSourceRow() const
{
    return d->proxy->sourceRow(d->view->currentIndex());
}

int DataGrid::currentColumn() const
{
    return d->view->currentIndex().column();
}

void DataGrid::setCurrentSourceRow(int sourceRow, int column)
{
    if (column < 0) {
        column = d->view->currentIndex().column();
        if (column < 0 || d->header->isSectionHidden(column)) {
            const QList<int> cols = visibleColumns();
            column = cols.isEmpty() ? 0 : cols.first();
        }
    }
    const QModelIndex index = d->proxy->indexOfSourceRow(sourceRow, column);
    if (!index.isValid())
        return;
    d->view->scrollTo(index);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::NoUpdate;
    if (!isMultiSelect() || !keepSelection())
        flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    d->view->selectionModel()->setCurrentIndex(index, flags);
}

bool DataGrid::locate(int column, const QString &text, bool partial)
{
    const int pos = d->proxy->findPosition(column, text, 0, partial, false);
    if (pos < 0)
        return false;
    setCurrentSourceRow(d->proxy->sourceRowAt(pos), column);
    return true;
}

// --- search and filter -----------------------------------------------------------------

void DataGrid::setIncrementalSearch(bool on)
{
    d->view->setIncrementalSearch(on);
}

QString DataGrid::incrementalSearchText() const
{
    return d->view->searchText();
}

void DataGrid::setFilterRowVisible(bool visible)
{
    d->header->setFilterRowVisible(visible);
}

bool DataGrid::isFilterRowVisible() const
{
    return d->header->filterRowVisible();
}

void DataGrid::setColumnFilter(int column, const QString &text)
{
    d->proxy->setFilterText(column, text);
    d->header->syncFilterEditors();
    d->header->viewport()->update();
    Q_EMIT layoutChanged();
}

QString DataGrid::columnFilter(int column) const
{
    return d->proxy->filterText(column);
}

void DataGrid::setFilterActive(bool active)
{
    d->proxy->setFilterActive(active);
    d->header->viewport()->update();
}

bool DataGrid::isFilterActive() const
{
    return d->proxy->isFilterActive();
}

void DataGrid::clearFilter()
{
    d->proxy->clearFilters();
    d->header->syncFilterEditors();
}

void DataGrid::setColumnFilterButtons(bool on)
{
    d->header->setFilterButtons(on);
}

// --- customisation and drag ------------------------------------------------------------

void DataGrid::setColumnCustomizationVisible(bool visible)
{
    if (!visible) {
        if (d->customization)
            d->customization->hide();
        return;
    }
    if (!d->customization) {
        auto *dialog = new QDialog(this, Qt::Tool);
        dialog->setWindowTitle(QStringLiteral("Настройка колонок"));
        auto *layout = new QVBoxLayout(dialog);
        d->customList = new QListWidget(dialog);
        layout->addWidget(d->customList);
        connect(d->customList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
            setColumnVisible(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
        });
        d->customization = dialog;
    }
    d->fillCustomization();
    d->customization->show();
    d->customization->raise();
}

bool DataGrid::isColumnCustomizationVisible() const
{
    return d->customization && d->customization->isVisible();
}

QWidget *DataGrid::columnCustomizationWindow() const
{
    return d->customization;
}

void DataGrid::setDragRowsEnabled(bool on)
{
    d->view->setDragEnabled(on);
    if (d->dropsEnabled)
        d->view->setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::DropOnly);
    else
        d->view->setDragDropMode(on ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
}

void DataGrid::setDropsEnabled(bool on)
{
    d->dropsEnabled = on;
    d->view->setAcceptDrops(on);
    d->view->viewport()->setAcceptDrops(on);
    d->view->setDropIndicatorShown(on);
    if (on)
        d->view->setDragDropMode(d->view->dragEnabled() ? QAbstractItemView::DragDrop : QAbstractItemView::DropOnly);
}

void DataGrid::setDropHook(const GridDropHook &hook)
{
    d->dropHook = hook;
}

void DataGrid::setMoveDroppedRows(bool on)
{
    d->moveDropped = on;
}

void DataGrid::setCanSelectHook(const GridCanSelectHook &hook)
{
    d->proxy->setCanSelectHook(hook);
    d->view->viewport()->update();
}

QMimeData *DataGrid::dragData(const QList<int> &sourceRows) const
{
    QModelIndexList indexes;
    for (int r : sourceRows) {
        const QModelIndex index = d->proxy->indexOfSourceRow(r);
        if (index.isValid())
            indexes << index;
    }
    return d->proxy->mimeData(indexes);
}

QList<int> DataGrid::rowsFromMimeData(const QMimeData *mime)
{
    QList<int> rows;
    if (!mime || !mime->hasFormat(QLatin1String(GridRowsMimeType)))
        return rows;
    const QString text = QString::fromUtf8(mime->data(QLatin1String(GridRowsMimeType)));
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int r = part.toInt(&ok);
        if (ok)
            rows << r;
    }
    return rows;
}

// --- master-detail ---------------------------------------------------------------------

DataGrid *DataGrid::addDetailLevel(const QString &name, QAbstractItemModel *model, const QString &detailKeyField,
                                   const QString &masterKeyField)
{
    Private::Level level;
    level.name = name;
    level.model = model;
    level.detailKey = detailKeyField;
    level.masterKey = masterKeyField;
    level.grid = new DataGrid(d->detailHolder);
    level.grid->setObjectName(name);
    level.grid->setModel(model);
    level.grid->proxy()->setMasterFilter(detailKeyField, QVariant());
    d->levels << level;
    d->proxy->setDetailRows(true);
    d->view->setPreview(d->previewVisible ? d->previewColumn : -1, d->previewLines);
    d->view->setRootIsDecorated(true);
    return level.grid;
}

int DataGrid::detailLevelCount() const
{
    return int(d->levels.size());
}

DataGrid *DataGrid::detailGrid(int level) const
{
    return level >= 0 && level < d->levels.size() ? d->levels.at(level).grid : nullptr;
}

QString DataGrid::detailLevelName(int level) const
{
    return level >= 0 && level < d->levels.size() ? d->levels.at(level).name : QString();
}

void DataGrid::setDetailLevelCaption(int level, const QString &caption)
{
    if (level < 0 || level >= d->levels.size())
        return;
    d->levels[level].caption = caption;
    if (d->detailHost) {
        const int at = d->detailHost->indexOf(d->levels.at(level).grid);
        if (at >= 0)
            d->detailHost->setTabText(at, caption);
    }
}

QString DataGrid::detailLevelCaption(int level) const
{
    return level >= 0 && level < d->levels.size() ? d->levels.at(level).caption : QString();
}

void DataGrid::setDetailTabsPosition(GridDetailTabs position)
{
    d->tabs = position;
}

GridDetailTabs DataGrid::detailTabsPosition() const
{
    return d->tabs;
}

void DataGrid::setTabsForEmptyDetails(bool on)
{
    d->tabsForEmpty = on;
}

bool DataGrid::tabsForEmptyDetails() const
{
    return d->tabsForEmpty;
}

void DataGrid::setDetailHeight(int height)
{
    d->view->setDetailHeight(height);
}

void DataGrid::expandMasterRow(int sourceRow)
{
    const QModelIndex index = d->proxy->indexOfSourceRow(sourceRow);
    if (!index.isValid() || d->levels.isEmpty())
        return;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        d->view->expand(p);
    d->view->expand(index);
}

void DataGrid::collapseMasterRow()
{
    if (!d->expandedMaster.isValid())
        return;
    const QModelIndex master = d->expandedMaster;
    d->detachDetail();
    d->view->collapse(master);
}

int DataGrid::expandedMasterRow() const
{
    return d->expandedMaster.isValid() ? d->proxy->sourceRow(d->expandedMaster) : -1;
}

QWidget *DataGrid::detailHost() const
{
    return d->detailHost;
}

// --- layout ----------------------------------------------------------------------------

void DataGrid::setLocaleDecimalKeys(bool on)
{
    d->localeDecimalKeys = on;
    if (on && !d->decimalFilter)
        d->decimalFilter = new DecimalKeyFilter(this);
}

bool DataGrid::localeDecimalKeys() const
{
    return d->localeDecimalKeys;
}

bool DataGrid::isFloatColumn(int column) const
{
    if (column < 0 || column >= columnCount())
        return false;
    const GridColumn &col = d->proxy->column(column);
    if (col.kind() == GridColumnKind::Currency)
        return true;
    QAbstractItemModel *source = model();
    const int field = source ? gridColumnOfField(source, col.fieldName) : -1;
    if (field < 0)
        return col.kind() == GridColumnKind::Number && col.editor.decimals != 0;
    // the field's type: the current row's value, else the first value that is not null
    auto isFloat = [](const QVariant &v) {
        return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
    };
    const int current = currentSourceRow();
    if (current >= 0) {
        const QVariant v = source->index(current, field).data(Qt::EditRole);
        if (!v.isNull())
            return isFloat(v);
    }
    for (int r = 0; r < source->rowCount(); ++r) {
        const QVariant v = source->index(r, field).data(Qt::EditRole);
        if (!v.isNull())
            return isFloat(v);
    }
    return col.kind() == GridColumnKind::Number && col.editor.decimals != 0;
}

GridLayout DataGrid::saveLayout() const
{
    GridLayout layout;
    layout.filterActive = d->proxy->isFilterActive();
    layout.bandsShown = d->bandsVisible;
    layout.groupPanelShown = d->groupPanelVisible;
    layout.footerShown = d->footerVisible;
    layout.filterRowShown = d->header->filterRowVisible();
    for (int b = 0; b < d->bands.size(); ++b)
        layout.bands << GridLayoutBand{b, d->bands.at(b).caption, d->bands.at(b).visible, d->bands.at(b).fixedLeft};
    const QList<GridSortKey> groups = d->proxy->groupKeys();
    const QList<GridSortKey> sorts = d->proxy->sortKeys();
    const QList<GridSummaryItem> footers = d->proxy->footerSummaries();
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumn &col = d->proxy->column(c);
        GridLayoutColumn lc;
        lc.name = col.layoutName();
        lc.visible = d->userVisible[c];
        lc.band = col.band;
        lc.rowIndex = col.rowIndex;
        lc.position = d->header->visualIndex(c);
        lc.width = d->widths[c];
        for (int g = 0; g < groups.size(); ++g) {
            if (groups.at(g).column == c) {
                lc.groupIndex = g;
                lc.sortState = int(groups.at(g).order == Qt::AscendingOrder ? GridSortState::Up : GridSortState::Down);
            }
        }
        for (int s = 0; s < sorts.size(); ++s) {
            if (sorts.at(s).column == c && lc.groupIndex < 0) {
                lc.sortIndex = s;
                lc.sortState = int(sorts.at(s).order == Qt::AscendingOrder ? GridSortState::Up : GridSortState::Down);
            }
        }
        for (const GridSummaryItem &item : footers) {
            if (item.column == c) {
                lc.footerKind = int(item.kind);
                break;
            }
        }
        lc.filterText = d->proxy->filterText(c);
        lc.hasFilter = !lc.filterText.isEmpty();
        layout.columns << lc;
    }
    return layout;
}

void DataGrid::restoreLayout(const GridLayout &layout)
{
    setBandsVisible(layout.bandsShown);
    setGroupPanelVisible(layout.groupPanelShown);
    setFooterVisible(layout.footerShown);
    setFilterRowVisible(layout.filterRowShown);
    for (const GridLayoutBand &b : layout.bands) {
        if (b.index >= 0 && b.index < d->bands.size()) {
            d->bands[b.index].caption = b.caption;
            d->bands[b.index].visible = b.visible;
            d->bands[b.index].fixedLeft = b.fixedLeft;
        }
    }
    d->header->setBands(d->bands);
    d->updateFixedColumns();

    struct Match
    {
        int column;
        GridLayoutColumn stored;
    };
    QList<Match> matches;
    for (const GridLayoutColumn &lc : layout.columns) {
        for (int c = 0; c < columnCount(); ++c) {
            if (d->proxy->column(c).layoutName().compare(lc.name, Qt::CaseInsensitive) == 0) {
                matches << Match{c, lc};
                break;
            }
        }
    }
    // bands first, then the order of the columns
    for (const Match &m : std::as_const(matches)) {
        GridColumn col = d->proxy->column(m.column);
        const bool bandChanges = col.band != m.stored.band && m.stored.band < bandCount();
        if (bandChanges || col.rowIndex != std::max(0, m.stored.rowIndex)) {
            if (bandChanges)
                col.band = m.stored.band;
            col.rowIndex = std::max(0, m.stored.rowIndex);
            d->proxy->setColumn(m.column, col);
            d->updateStacking();
        }
    }
    QList<Match> byPosition = matches;
    std::stable_sort(byPosition.begin(), byPosition.end(),
                     [](const Match &a, const Match &b) { return a.stored.position < b.stored.position; });
    QList<int> matchedOrder;
    for (const Match &m : std::as_const(byPosition))
        matchedOrder << m.column;
    // matched columns take the stored order among the places they occupy now
    QList<int> slots;
    for (int v = 0; v < columnCount(); ++v)
        if (matchedOrder.contains(d->header->logicalIndex(v)))
            slots << v;
    QList<int> desired;
    for (int v = 0; v < columnCount(); ++v)
        desired << d->header->logicalIndex(v);
    for (int i = 0; i < slots.size(); ++i)
        desired[slots.at(i)] = matchedOrder.at(i);
    for (int target = 0; target < desired.size(); ++target) {
        const int from = d->header->visualIndex(desired.at(target));
        if (from != target)
            d->header->moveSection(from, target);
    }
    d->header->keepBandsTogether();

    QList<std::pair<int, GridSortKey>> groups;
    QList<std::pair<int, GridSortKey>> sorts;
    QList<GridSummaryItem> footers = d->proxy->footerSummaries();
    d->proxy->clearFilters();
    for (const Match &m : std::as_const(matches)) {
        const int c = m.column;
        d->userVisible[c] = m.stored.visible;
        if (m.stored.width > 0)
            d->widths[c] = m.stored.width;
        const Qt::SortOrder order = m.stored.sortState == int(GridSortState::Down) ? Qt::DescendingOrder
                                                                                   : Qt::AscendingOrder;
        if (m.stored.groupIndex >= 0)
            groups << std::pair{m.stored.groupIndex, GridSortKey{c, order}};
        else if (m.stored.sortState != int(GridSortState::None))
            sorts << std::pair{m.stored.sortIndex >= 0 ? m.stored.sortIndex : 1000 + m.stored.position,
                               GridSortKey{c, order}};
        int at = -1;
        for (int i = 0; i < footers.size(); ++i) {
            if (footers.at(i).column == c) {
                at = i;
                break;
            }
        }
        const auto kind = GridSummaryKind(m.stored.footerKind);
        if (kind == GridSummaryKind::None) {
            if (at >= 0)
                footers.removeAt(at);
        } else if (at >= 0) {
            footers[at].kind = kind;
        } else {
            GridSummaryItem item;
            item.column = c;
            item.kind = kind;
            item.format = kind == GridSummaryKind::Count ? QString() : d->proxy->column(c).displayFormat;
            footers << item;
        }
        if (m.stored.hasFilter && !m.stored.filterText.isEmpty())
            d->proxy->setFilterText(c, m.stored.filterText);
    }
    auto byFirst = [](const auto &a, const auto &b) { return a.first < b.first; };
    std::stable_sort(groups.begin(), groups.end(), byFirst);
    std::stable_sort(sorts.begin(), sorts.end(), byFirst);
    QList<GridSortKey> groupKeys;
    for (const auto &g : std::as_const(groups))
        groupKeys << g.second;
    QList<GridSortKey> sortKeys;
    for (const auto &s : std::as_const(sorts))
        sortKeys << s.second;
    d->proxy->setFooterSummaries(footers);
    d->proxy->setSortKeys(sortKeys);
    d->proxy->setGroupKeys(groupKeys);
    d->proxy->setFilterActive(layout.filterActive);
    d->header->syncFilterEditors();
    d->afterGroupingChanged();
    d->footer->refresh();
    d->fillCustomization();
}

// --- export and print ------------------------------------------------------------------

GridExportTable DataGrid::exportTable(bool selectedOnly) const
{
    const GridExportStream stream = d->exportStream(selectedOnly);
    GridExportTable table;
    table.title = stream.title;
    table.widths = stream.widths;
    stream.rows([&table](const GridExportRow &row) {
        table.rows << row;
        return true;
    });
    return table;
}

GridExportStream DataGrid::exportStream(bool selectedOnly) const
{
    return d->exportStream(selectedOnly);
}

bool DataGrid::exportToFile(const QString &fileName, GridExportFormat format, bool selectedOnly, QString *error) const
{
    return GridExport::write(d->exportStream(selectedOnly), fileName, format, error);
}

void DataGrid::setPrintSettings(const GridPrintSettings &settings)
{
    d->printSettings = settings;
}

GridPrintSettings DataGrid::printSettings() const
{
    GridPrintSettings s = d->printSettings;
    if (s.title.isEmpty())
        s.title = d->title;
    return s;
}

int DataGrid::print(QPagedPaintDevice *device) const
{
    return GridPrinter::print(exportTable(false), printSettings(), device);
}

bool DataGrid::printToPdf(const QString &fileName, int *pages, QString *error) const
{
    return GridPrinter::printToPdf(exportTable(false), printSettings(), fileName, pages, error);
}

void DataGrid::printPreview()
{
    GridPrinter::preview(exportTable(false), printSettings(), this);
}
