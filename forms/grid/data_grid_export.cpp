// The data grid: the stored layout, exports and printing.
#include <forms/grid/data_grid.h>
#include "data_grid_p.h"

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

// --- layout ----------------------------------------------------------------------------

void DataGrid::setLocaleDecimalKeys(bool on)
{
    d->localeDecimalKeys = on;
    // The key filter is made on first use and kept as a child of the grid; switching off only
    // clears the flag.
    if (on && !d->decimalFilter)
        d->decimalFilter = new DecimalKeyFilter(this);
}

bool DataGrid::localeDecimalKeys() const
{
    return d->localeDecimalKeys;
}

bool DataGrid::isFloatColumn(int column) const
{
    // Decides in steps: a currency column is floating-point by its kind, then the type of the
    // field's values counts, and the column's own definition is asked only when the model has no
    // answer.
    if (column < 0 || column >= columnCount())
        return false;
    const GridColumn &col = d->proxy->column(column);
    if (col.kind() == GridColumnKind::Currency)
        return true;
    QAbstractItemModel *source = model();
    const int field = source ? gridColumnOfField(source, col.fieldName) : -1;
    // With no field in the model the decimals decide: a number column with 2 decimals counts as
    // floating-point, one with 0 does not.
    if (field < 0)
        return col.kind() == GridColumnKind::Number && col.editor.decimals != 0;
    // the field's type: the current row's value, else the first value that is not null
    auto isFloat = [](const QVariant &v) {
        return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
    };
    // The current row is asked first, which mostly spares the scan below. The scan stops at the
    // first value that is not null, so only a column of nulls is read to its end.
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
    // Gathers what restoreLayout needs from the proxy, the header and the private state. Columns
    // are identified by layoutName, so a stored layout does not depend on their numbers, while
    // bands are stored by index.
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
        // The user's own choice is stored, not what is on screen, since grouping may take a column
        // out of the column area for a time.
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
            // A grouped column already has the direction of its group in sortState, so a sort key
            // on it is passed over. Grouped descending as the first group, it is stored with
            // groupIndex 0 and Down, without a sort index.
            if (sorts.at(s).column == c && lc.groupIndex < 0) {
                lc.sortIndex = s;
                lc.sortState = int(sorts.at(s).order == Qt::AscendingOrder ? GridSortState::Up : GridSortState::Down);
            }
        }
        // Only the kind of the column's first footer summary goes into the layout; restoreLayout
        // likewise looks for the first one.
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
    // Works from the outside in: the visible parts, the bands, the columns' places, then widths,
    // keys, footers and filters, and the refresh at the end. Columns missing from the layout keep
    // their settings, except that every filter is cleared.
    setBandsVisible(layout.bandsShown);
    setGroupPanelVisible(layout.groupPanelShown);
    setFooterVisible(layout.footerShown);
    setFilterRowVisible(layout.filterRowShown);
    for (const GridLayoutBand &b : layout.bands) {
        // Bands are matched by index, so stored bands beyond the grid's own are skipped.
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
    // Stored columns are matched by name without regard to case, and a name the grid does not have
    // is dropped.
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
        // A stored band the grid does not have leaves the column where it is: band 3 in a grid of
        // two bands is ignored. A negative band passes and takes the column out of its band.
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
    // The stable sort keeps columns with equal stored positions in the order of the layout.
    std::stable_sort(byPosition.begin(), byPosition.end(),
                     [](const Match &a, const Match &b) { return a.stored.position < b.stored.position; });
    QList<int> matchedOrder;
    for (const Match &m : std::as_const(byPosition))
        matchedOrder << m.column;
    // matched columns take the stored order among the places they occupy now
    QList<int> slots;
    // Columns the layout does not know stay where they are. With A B C D on screen and a layout of
    // C, A, D, the known columns occupy places 0, 2 and 3, so the wanted order becomes C B A D.
    for (int v = 0; v < columnCount(); ++v)
        if (matchedOrder.contains(d->header->logicalIndex(v)))
            slots << v;
    QList<int> desired;
    for (int v = 0; v < columnCount(); ++v)
        desired << d->header->logicalIndex(v);
    for (int i = 0; i < slots.size(); ++i)
        desired[slots.at(i)] = matchedOrder.at(i);
    // Places are settled from left to right. A column not yet in place can only stand further
    // right, so moving it leaves the settled ones alone.
    for (int target = 0; target < desired.size(); ++target) {
        const int from = d->header->visualIndex(desired.at(target));
        if (from != target)
            d->header->moveSection(from, target);
    }
    // The moves above follow stored positions without looking at bands, so the bands are put
    // together once all columns have moved.
    d->header->keepBandsTogether();

    QList<std::pair<int, GridSortKey>> groups;
    QList<std::pair<int, GridSortKey>> sorts;
    QList<GridSummaryItem> footers = d->proxy->footerSummaries();
    // Filters are cleared for the whole grid first, so none set before the restore survives beside
    // the stored ones.
    d->proxy->clearFilters();
    for (const Match &m : std::as_const(matches)) {
        const int c = m.column;
        d->userVisible[c] = m.stored.visible;
        // A stored width of 0 or less keeps the current width.
        if (m.stored.width > 0)
            d->widths[c] = m.stored.width;
        const Qt::SortOrder order = m.stored.sortState == int(GridSortState::Down) ? Qt::DescendingOrder
                                                                                   : Qt::AscendingOrder;
        // A column becomes either a group key or a sort key, never both; for a group, sortState
        // gives the direction of the group.
        if (m.stored.groupIndex >= 0)
            groups << std::pair{m.stored.groupIndex, GridSortKey{c, order}};
        else if (m.stored.sortState != int(GridSortState::None))
            sorts << std::pair{m.stored.sortIndex >= 0 ? m.stored.sortIndex : 1000 + m.stored.position,
                               GridSortKey{c, order}};
        // Finds the column's first summary, the one saveLayout stored. Further summaries of the
        // column are left as they are.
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
            // Only the kind changes, so the summary keeps the format and field it was set up with.
            footers[at].kind = kind;
        } else {
            GridSummaryItem item;
            item.column = c;
            item.kind = kind;
            // A count is a number of rows, so it does not take the display format meant for the
            // column's values.
            item.format = kind == GridSummaryKind::Count ? QString() : d->proxy->column(c).displayFormat;
            footers << item;
        }
        if (m.stored.hasFilter && !m.stored.filterText.isEmpty())
            d->proxy->setFilterText(c, m.stored.filterText);
    }
    // Keys were collected in layout order; sorting by the stored index brings back their priority,
    // and equal indexes keep the layout order.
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
    // The refresh comes last because it has to see the final keys, filters, widths and visibility;
    // the loop above only wrote widths and visibility into the private lists.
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
    // Runs the stream to its end and keeps every row in memory, with values, texts and styles. The
    // sink answers true because a false would stop the export.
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
    // The writer takes the stream itself, so the rows are not collected into a table first.
    return GridExport::write(d->exportStream(selectedOnly), fileName, format, error);
}

void DataGrid::setPrintSettings(const GridPrintSettings &settings)
{
    d->printSettings = settings;
}

GridPrintSettings DataGrid::printSettings() const
{
    // The grid's title is filled into a copy, so the stored settings stay without one and a later
    // setTitle still shows in prints.
    GridPrintSettings s = d->printSettings;
    if (s.title.isEmpty())
        s.title = d->title;
    return s;
}

int DataGrid::print(QPagedPaintDevice *device) const
{
    // Prints, PDF files and the preview take all rows of the grid, whatever is selected.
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

// --- the private steps of these operations ----------------------------------------------------

std::vector<DataGrid::Private::ExportColumn> DataGrid::Private::exportColumns(
    const GridProxyModel *p, const QList<int> &cols)
{
    // Works out once per column what fillDataCell would otherwise have to look up for each cell.
    std::vector<ExportColumn> plan(size_t(cols.size()));
    for (qsizetype i = 0; i < cols.size(); ++i) {
        ExportColumn &ec = plan[size_t(i)];
        const GridColumn &col = p->column(cols.at(i));
        ec.column = cols.at(i);
        // This points at the proxy's own column definition, so a plan serves one run and must not
        // be kept while columns change.
        ec.definition = &col;
        // a column that shows a name for its key exports the name as text
        ec.kind = p->showsEditorText(ec.column) ? GridColumnKind::Text : col.kind();
        ec.alignment = col.effectiveAlignment();
        ec.numberFormat = col.displayFormat;
        // Without a display format the decimals make one: 2 decimals give "0.00". With 0 decimals
        // the format stays empty.
        if (ec.numberFormat.isEmpty() && col.editor.decimals > 0)
            ec.numberFormat = QStringLiteral("0.") + QString(col.editor.decimals, u'0');
        ec.dateFormat = col.displayFormat.isEmpty() ? GridFormat::defaultDateFormat(col.kind()) : col.displayFormat;
        if (ec.kind == GridColumnKind::Number || ec.kind == GridColumnKind::Currency)
            ec.number = GridFormat::NumberFormat(col.displayFormat, col.editor.decimals);
        // A column without a source column gets a null source, and cellValue then answers an empty
        // value.
        ec.sourceColumn = p->sourceColumn(ec.column);
        ec.source = ec.sourceColumn >= 0 ? p->sourceModel() : nullptr;
        // Such a column can take its text straight from the model's DisplayRole instead of going
        // through the proxy's cellText.
        ec.plainText = ec.source && GridFormat::showsSourceText(col.kind(), col.displayFormat)
                       && !p->showsEditorText(ec.column);
    }
    return plan;
}

void DataGrid::Private::fillDataCell(
    GridExportCell &cell, const GridProxyModel *p, int row, const ExportColumn &ec, int needs) const
{
    // The cell may still hold the previous row, since walk fills the same cells again. Value,
    // format, span, style and alignment are reset here; the text is not, because each branch below
    // writes it.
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
    // The planned kind is used, not the column's own, so a numeric key shown as a name goes to the
    // text branch.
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
        // The text is left out only when a value was written and the writer asked for no texts.
        // Something that is not a number, such as "n/a" in a number column, has no value and so
        // always goes out as text.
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
        // As with numbers, a cell without a value gets its text even when no texts were asked for,
        // so an unreadable date still shows what it holds.
        if (wantText || !cell.value.isValid())
            cell.text = dt.isValid() ? GridFormat::formatDateTime(dt, ec.dateFormat)
                                     : GridFormat::displayText(col.kind(), raw, col.displayFormat, col.editor.decimals);
        else
            cell.text = QString();
        break;
    }
    default:
        // Text columns have no typed value, so their text is made whatever `needs` says.
        cell.text = ec.plainText ? ec.source->index(row, ec.sourceColumn).data(Qt::DisplayRole).toString()
                                 : p->cellText(row, ec.column);
        break;
    }
}

QVariant DataGrid::Private::cellValue(int row, const ExportColumn &ec)
{
    return ec.source && row >= 0 ? ec.source->index(row, ec.sourceColumn).data(Qt::EditRole) : QVariant();
}

GridExportCell DataGrid::Private::footerCell(int column, const std::vector<int> *rows) const
{
    GridExportCell cell;
    // A null `rows` means the footer as the grid shows it; otherwise the summaries are worked out
    // over the given source rows alone. Several summaries of one column share the cell, one to a
    // line.
    const QStringList texts = proxy->footerTexts(column, rows);
    cell.text = texts.join(u'\n');
    cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
    QList<int> items;
    const QList<GridSummaryItem> all = proxy->footerSummaries();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).column == column && all.at(i).kind != GridSummaryKind::None)
            items << i;
    // A cell can carry one value, so the number is added only when the column has a single
    // summary; with more the cell stays text.
    if (items.size() == 1) {
        const GridSummaryItem &item = all.at(items.first());
        const QVariant v = rows ? proxy->aggregate(item, *rows) : proxy->footerValue(items.first());
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (ok && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)) {
            cell.value = x;
            // The summary's own format comes first, then "0" for a count, then the column's
            // format.
            cell.format = !item.format.isEmpty() ? item.format
                          : item.kind == GridSummaryKind::Count ? QStringLiteral("0")
                                                                : proxy->column(column).displayFormat;
        }
    }
    return cell;
}

bool DataGrid::Private::addHeaderRows(const GridExportSink &out, const GridProxyModel *p,
    const QList<int> &cols, int section, bool withBands) const
{
    if (withBands) {
        GridExportRow band;
        band.kind = GridExportRow::Band;
        band.section = section;
        int i = 0;
        // Neighbouring columns of the same band share one cell, while columns without a band each
        // get their own: bands 0, 0, -1, -1, 1 give spans 2, 1, 1, 1.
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
    // Section 0 is the grid itself and section i + 1 its detail level i, in the same order as the
    // lists in stream.widths.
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

bool DataGrid::Private::addDetails(const GridExportSink &out,
    const std::vector<DetailIndex> &details, int masterRow, int needs) const
{
    for (int i = 0; i < int(details.size()); ++i) {
        const DetailIndex &di = details[i];
        if (di.masterColumn < 0)
            continue;
        // Both sides of the match go through keyText, here and where exportStream builds the
        // index, so a change of the key's form has to reach both.
        const auto it = di.rows.constFind(keyText(model->index(masterRow, di.masterColumn).data(Qt::EditRole)));
        // A level without rows for this master row writes nothing, not even its caption.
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
        // Rows come from the index of the detail model, in model order; the sorting and filters of
        // the level's grid play no part.
        for (int row : *it) {
            ++number;
            GridExportRow r;
            r.kind = GridExportRow::DetailData;
            r.section = i + 1;
            r.level = i + 1;
            for (const ExportColumn &ec : di.plan) {
                GridExportCell cell;
                fillDataCell(cell, dp, row, ec, needs);
                // The running number starts again at 1 under each master row, so it replaces the
                // text fillDataCell made.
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

bool DataGrid::Private::walk(const GridExportSink &out, const QModelIndex &parent,
    const QList<int> &cols, const std::vector<ExportColumn> &plan, const std::vector<char> *sel,
    const std::vector<DetailIndex> &details, int depth, int needs) const
{
    // Walks the proxy's tree rather than the view, so collapsed groups are exported too. A false
    // from the sink travels up through the recursion and ends the whole export.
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
            // When only selected rows go out, the group's rows are narrowed to those; its text and
            // footers are worked out from them, and a group left with none is skipped. The range
            // is half open: first 4 and last 7 cover positions 4, 5 and 6.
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
                // The footer stands one level below the group's caption, level with the rows
                // directly inside the group.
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
            // This break leaves only the switch; the loop goes on with the next row.
            if (sel && !(*sel)[sr])
                break;
            row.kind = GridExportRow::Data;
            row.level = depth;
            row.cells.resize(cols.size()); // the cells of the last row are filled again
            for (qsizetype i = 0; i < cols.size(); ++i)
                fillDataCell(row.cells[i], proxy, sr, plan[size_t(i)], needs);
            if (previewVisible && previewColumn >= 0)
                row.preview = proxy->cellText(sr, previewColumn);
            // Detail rows follow their master row directly and come from the index, so it makes no
            // difference whether the row is expanded on screen.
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

GridExportStream DataGrid::Private::exportStream(bool selectedOnly) const
{
    struct State
    {
        QList<int> cols;
        std::vector<DetailIndex> details;
        bool withBands = false;
        bool selected = false;
        std::vector<int> selectedRows;
    };
    // The state is shared because the stream's functions are copied about and run after this
    // method has returned.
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
        // The detail rows are sorted by key once, which spares a scan of the whole detail model
        // for each master row. The index is made with the stream, so later changes of the detail
        // model do not reach it.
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
    // The band row is written only when bands are shown and at least one exported column belongs
    // to one.
    state->withBands = bandsVisible && anyBand;
    // Asking for the selection when nothing is selected exports all rows.
    if (selectedOnly && selectedCount > 0) {
        state->selected = true;
        for (int r = 0; r < int(selected.size()); ++r)
            if (selected[r])
                state->selectedRows.push_back(r);
    }
    // Counts the data rows plus two. Group, band and detail rows are not in it, so a writer must
    // not take it as the exact number of rows to come.
    stream.rowCount = (state->selected ? selectedCount : proxy->positionCount()) + 2;
    // The function uses the grid itself, so the grid must outlive the stream. The column plans are
    // made here, afresh for each run, because they point at the current column definitions.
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
    // `rows` holds its own copy of the function instead of referring to the stream, so it still
    // works after the stream is copied or returned.
    const auto rowsFor = stream.rowsFor;
    stream.rows = [rowsFor](const GridExportSink &out) { return rowsFor(out, GridExportStream::All); };
    return stream;
}
