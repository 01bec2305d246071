// The row area of the data grid: row painting, kept selection, search and navigation.
#include <forms/grid/grid_view.h>

#include <forms/grid/grid_header.h>
#include <forms/grid/grid_proxy_model.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace {

// Group rows, detail rows and the indent in front of records all take this colour, so they join
// into one surface. A factor of 104 lowers the brightness by about four percent.
QColor groupBackground(const QPalette &palette)
{
    return palette.color(QPalette::Window).darker(104);
}

QColor gridLineColor(const QPalette &palette)
{
    return palette.color(QPalette::Mid).lighter(130);
}

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

} // namespace

GridView::GridView(QWidget *parent)
    : QTreeView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);
    // With an undecorated root, groupIndent() counts only the groups above a row, at 16 pixels
    // each.
    setRootIsDecorated(false);
    setIndentation(16);
    setExpandsOnDoubleClick(true);
    // The edit triggers do more than start editors here: while they are off, Tab stops at
    // read-only cells too and Return only reports the row.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setFrameShape(QFrame::NoFrame);
    // updateGeometries() sets the scroll range in pixels, which holds only in this mode; scrolling
    // per item would count columns.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// Keeps a typed pointer beside the one in the base class. The model has to be set through here, or
// m_model and model() would differ and the row kinds would be asked of the wrong model.
void GridView::setGridModel(GridProxyModel *model)
{
    m_model = model;
    setModel(model);
}

GridProxyModel *GridView::gridModel() const
{
    return m_model;
}

void GridView::setMultiSelect(bool on)
{
    m_multiSelect = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool GridView::isMultiSelect() const
{
    return m_multiSelect;
}

// Takes effect only together with multiple selection; selectionCommand(), searchFor() and
// Ctrl+Return test both flags.
void GridView::setKeepSelection(bool on)
{
    m_keepSelection = on;
}

bool GridView::keepSelection() const
{
    return m_keepSelection;
}

void GridView::setIncrementalSearch(bool on)
{
    m_incrementalSearch = on;
    if (!on)
        clearSearch();
}

bool GridView::incrementalSearch() const
{
    return m_incrementalSearch;
}

QString GridView::searchText() const
{
    return m_search;
}

// Called on each mouse press, navigation key and Ctrl combination, so the early return keeps those
// from repainting and signalling when no search is running.
void GridView::clearSearch()
{
    if (m_search.isEmpty())
        return;
    m_search.clear();
    viewport()->update();
    Q_EMIT searchTextChanged(m_search);
}

// A negative column turns the preview off. The line count is raised to at least 1, and the height
// mode is settled before the rows are laid out again.
void GridView::setPreview(int column, int lines)
{
    m_previewColumn = column;
    m_previewLines = std::max(1, lines);
    updateRowHeightMode();
    scheduleDelayedItemsLayout();
}

void GridView::updateRowHeightMode()
{
    // Rows of one height are quick on large lists; previews, detail rows and stacked records
    // between group rows (a group row is one line, a record several) need each row's own.
    const bool grouped = m_model && !m_model->groupKeys().isEmpty();
    setUniformRowHeights(m_previewColumn < 0 && !(m_model && m_model->detailRows()) && !(grouped && subRows() > 1));
}

int GridView::previewColumn() const
{
    return m_previewColumn;
}

int GridView::previewLines() const
{
    return m_previewLines;
}

// The height of one line of cells. A record's block is this times subRows(), and painting, cell
// rectangles and the preview's top edge all build on it, so they must keep using the same number.
int GridView::cellHeight() const
{
    return fontMetrics().height() + 6;
}

int GridView::subRows() const
{
    const auto *h = qobject_cast<const GridHeader *>(header());
    return h ? h->subRows() : 1;
}

// The height mode comes first because the layout that follows depends on it; the geometry is then
// renewed so the scroll range fits the new band widths.
void GridView::updateStacking()
{
    updateRowHeightMode();
    scheduleDelayedItemsLayout();
    updateGeometries();
    viewport()->update();
}

void GridView::updateGeometries()
{
    // The base class sets its own horizontal range here, so the stacked range must be written
    // afterwards.
    QTreeView::updateGeometries();
    // stacked columns take only their bands' width: scrolling stops at the last band's edge,
    // not at the sum of every column's width
    const auto *h = qobject_cast<const GridHeader *>(header());
    if (!h || !h->isStacked())
        return;
    int width = 0;
    for (const GridCellPlace &place : h->cellPlaces())
        width = std::max(width, place.x + place.width);
    // With the last cell ending at 500 and a viewport 400 wide the range is 0 to 100; a narrower
    // block gives 0 and does not scroll.
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
}

int GridView::detailHeight() const
{
    return m_detailHeight;
}

void GridView::setDetailHeight(int height)
{
    m_detailHeight = height;
    scheduleDelayedItemsLayout();
}

void GridView::setButtonsAlwaysShown(bool on)
{
    m_buttonsAlwaysShown = on;
    viewport()->update();
}

bool GridView::buttonsAlwaysShown() const
{
    return m_buttonsAlwaysShown;
}

// The button takes 18 pixels or half of a narrow cell, and one line of a taller cell. For a cell
// at x 0 and 100 wide, w is 18 and the button covers 82 to 98, leaving pixel 99 for the grid line.
// mousePressEvent() tests clicks against the same rectangle.
QRect GridView::cellButtonRect(const QRect &cellRect) const
{
    const int w = std::min(18, cellRect.width() / 2);
    return QRect(cellRect.right() - w + 1, cellRect.top() + 1, w - 1, std::min(cellRect.height(), cellHeight()) - 2);
}

// Logical column numbers in the order shown on screen, so a moved column appears at its new place.
QList<int> GridView::visibleColumns() const
{
    QList<int> cols;
    const QHeaderView *h = header();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            cols << logical;
    }
    return cols;
}

void GridView::updateTreeColumn()
{
    // the group indent goes into the first visible column that is not the row number
    const QList<int> cols = visibleColumns();
    // If row numbers are the only visible columns, the first of them keeps the indent; with no
    // visible column it is column 0.
    int tree = cols.isEmpty() ? 0 : cols.first();
    for (int c : cols) {
        if (!m_model || m_model->column(c).kind() != GridColumnKind::RowNumber) {
            tree = c;
            break;
        }
    }
    if (treePosition() != tree)
        setTreePosition(tree);
}

// Depth counts from 0, so two group keys need expandToDepth(1) to open both levels. The data rows
// stay as they are, which leaves detail rows below them closed.
void GridView::expandGroups()
{
    const int levels = m_model ? int(m_model->groupKeys().size()) : 0;
    if (levels > 0)
        expandToDepth(levels - 1);
}

// Group, footer and detail rows are painted whole, across all columns, and return early. A data
// row is painted in layers: its cells first, then the fixed columns over the scrolled ones, then
// the preview text below.
void GridView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_model) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    const GridRowKind kind = m_model->rowKind(index);
    const int y = option.rect.y();
    const int h = option.rect.height();
    // The row reaches to the end of the columns still to the right of the scroll position, or
    // across the viewport if that is wider, so no strip stays unpainted.
    const int width = std::max(viewport()->width(), header()->length() - header()->offset());
    const QRect row(0, y, width, h);
    const QColor lines = gridLineColor(palette());
    if (kind == GridRowKind::Group) {
        painter->save();
        // The current index may stand in any column, so both sides are brought to column 0 before
        // they are compared.
        const bool current = currentIndex().isValid() && currentIndex().siblingAtColumn(0) == index.siblingAtColumn(0);
        painter->fillRect(row, current && hasFocus() ? palette().color(QPalette::Highlight) : groupBackground(palette()));
        const int level = m_model->groupLevel(index);
        // the caption starts where the tree column is shown: a fixed band's captions stay put
        // while the rest scrolls, and stacked columns start at their band's left edge
        const int treeX = treeColumnX();
        const QRect deco(treeX + level * indentation(), y, indentation(), h);
        QStyleOption branch;
        branch.initFrom(this);
        branch.rect = deco;
        branch.state = QStyle::State_Item | QStyle::State_Children | QStyle::State_Enabled;
        if (isExpanded(index))
            branch.state |= QStyle::State_Open;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, this);
        QFont f = font();
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(current && hasFocus() ? palette().color(QPalette::HighlightedText)
                                              : palette().color(QPalette::WindowText));
        // Leaves about four pixels free on either side of the caption; the text is cut to this
        // width with an ellipsis.
        const QRect textRect(deco.right() + 4, y, width - deco.right() - 8, h);
        const QString text = QFontMetrics(f).elidedText(m_model->groupText(index), Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->setPen(lines);
        painter->drawLine(row.bottomLeft(), row.bottomRight());
        painter->restore();
        return;
    }
    if (kind == GridRowKind::GroupFooter) {
        painter->save();
        painter->fillRect(row, palette().color(QPalette::Button).lighter(105));
        // A footer row is a child of the group it sums up, so the texts are asked for its parent.
        const QModelIndex group = index.parent();
        painter->setPen(palette().color(QPalette::ButtonText));
        const auto *gh = qobject_cast<const GridHeader *>(header());
        // each column's sums at its shown place, on the line of its sub-row
        const int line = h / std::max(1, subRows());
        for (int c : visibleColumns()) {
            const QStringList texts = m_model->groupFooterTexts(group, c);
            if (texts.isEmpty())
                continue;
            // Under a plain header each column is one cell on a single line, hence sub-row 0 and a
            // span of 1.
            const GridCellPlace place = gh ? gh->shownPlace(c) : GridCellPlace{columnViewportPosition(c), columnWidth(c), 0, 1};
            const QRect cell(place.x + 2, y + place.row * line, place.width - 4, place.rows * line);
            painter->drawText(cell, Qt::AlignRight | Qt::AlignVCenter, texts.join(u'\n'));
        }
        painter->setPen(lines);
        painter->drawLine(row.bottomLeft(), row.bottomRight());
        painter->restore();
        return;
    }
    // Only the background is painted for a detail row.
    if (kind == GridRowKind::Detail) {
        painter->fillRect(row, groupBackground(palette()));
        return;
    }
    const bool stacked = subRows() > 1;
    if (stacked)
        drawStackedCells(painter, option, index);
    else
        QTreeView::drawRow(painter, option, index);
    const int offset = header()->offset();
    if (!stacked && offset > 0 && !m_fixedColumns.isEmpty()) {
        // the fixed columns again at their unscrolled place, over the columns scrolled under them
        painter->save();
        for (int c : m_fixedColumns) {
            if (c < 0 || c >= header()->count() || header()->isSectionHidden(c))
                continue;
            const QModelIndex cell = index.siblingAtColumn(c);
            QStyleOptionViewItem opt = option;
            // visualRect() already moves a fixed column back to its unscrolled place. The height
            // is cut to one line because the row may hold preview text below its cells.
            opt.rect = visualRect(cell);
            opt.rect.setHeight(cellHeight());
            // sectionPosition() ignores scrolling, so this is the full column at its resting
            // place. In the tree column visualRect() starts further right by the indent, and that
            // gap has to be filled or the scrolled cells would show through.
            const QRect whole(header()->sectionPosition(c), y, header()->sectionSize(c), cellHeight());
            // the group indent of the tree column, as QTreeView draws it in place
            if (opt.rect.left() > whole.left())
                painter->fillRect(QRect(whole.left(), y, opt.rect.left() - whole.left(), cellHeight()),
                                  groupBackground(palette()));
            // The option describes the row as a whole, so selection and focus are worked out anew
            // for each cell; otherwise the focus frame could appear on several of them.
            opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
            if (selectionModel() && selectionModel()->isSelected(cell))
                opt.state |= QStyle::State_Selected;
            if (cell == currentIndex() && hasFocus())
                opt.state |= QStyle::State_HasFocus;
            // Covers the scrolled cells already painted at this place, since a delegate may leave
            // parts of its background unpainted.
            painter->fillRect(opt.rect, palette().color(QPalette::Base));
            itemDelegateForIndex(cell)->paint(painter, opt, cell);
            painter->setPen(lines);
            painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        }
        painter->restore();
    }
    if (m_previewColumn >= 0) {
        const int source = m_model->sourceRow(index);
        const QString text = m_model->cellText(source, m_previewColumn);
        const QList<int> cols = visibleColumns();
        if (!cols.isEmpty()) {
            const int left = columnViewportPosition(cols.first()) + 4;
            // The preview starts below the record's block: with y 100, lines of 20 and two
            // sub-rows it begins at 140 and gets the rest of the row's height.
            const int top = y + cellHeight() * subRows();
            const QRect prect(left, top, width - left - 4, h - cellHeight() * subRows());
            painter->save();
            const bool selected = selectionModel() && selectionModel()->isSelected(index);
            painter->setPen(selected ? palette().color(QPalette::HighlightedText) : QColor(0, 0, 160));
            QString shown = text;
            // Text with CR LF line ends keeps just the line feeds, so each line breaks once.
            shown.replace(u'\r', QString());
            painter->drawText(prect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
            painter->setPen(lines);
            painter->drawLine(row.bottomLeft(), row.bottomRight());
            painter->restore();
        }
    }
}

void GridView::drawStackedCells(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // each cell at its place in its band's rows; the fixed ones last, over the scrolled ones
    const bool scrolled = header()->offset() > 0;
    const QColor lines = gridLineColor(palette());
    painter->save();
    // the group indent in front of the record's block, over all its rows
    const int indent = groupIndent(index);
    if (indent > 0)
        painter->fillRect(QRect(treeColumnX(), option.rect.y(), indent, cellHeight() * subRows()),
                          groupBackground(palette()));
    for (int pass = 0; pass < 2; ++pass) {
        for (int c : visibleColumns()) {
            // The first pass takes the cells that scroll, the second the fixed ones. Without
            // scrolling nothing overlaps, so the left side is false for every column and all cells
            // are painted in the first pass.
            if ((scrolled && m_fixedColumns.contains(c)) != (pass == 1))
                continue;
            const QModelIndex cell = index.siblingAtColumn(c);
            QStyleOptionViewItem opt = option;
            opt.rect = visualRect(cell);
            if (opt.rect.isEmpty())
                continue;
            opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
            if (selectionModel() && selectionModel()->isSelected(cell))
                opt.state |= QStyle::State_Selected;
            if (cell == currentIndex() && hasFocus())
                opt.state |= QStyle::State_HasFocus;
            itemDelegateForIndex(cell)->paint(painter, opt, cell);
            painter->setPen(lines);
            painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
            painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        }
    }
    painter->restore();
}

// The left edge of the tree column as shown. Group captions, the indent fill and the edge test in
// visualRect() share it, so that they line up.
int GridView::treeColumnX() const
{
    const auto *h = qobject_cast<const GridHeader *>(header());
    return h ? h->shownPlace(treePosition()).x : columnViewportPosition(treePosition());
}

int GridView::groupIndent(const QModelIndex &index) const
{
    // as QTreeView indents its tree column: one step per group above, one more for the
    // decorated root
    int level = rootIsDecorated() ? 1 : 0;
    // A record under two groups has two valid parents, which at 16 pixels a step gives 32.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ++level;
    return level * indentation();
}

void GridView::setFixedColumns(const QList<int> &columns)
{
    if (m_fixedColumns == columns)
        return;
    m_fixedColumns = columns;
    viewport()->update();
}

QList<int> GridView::fixedColumns() const
{
    return m_fixedColumns;
}

// Adds up the visible fixed columns, passing over numbers the header does not have. indexAt()
// takes the sum as a strip from the left edge, so it relies on the fixed columns standing first.
int GridView::fixedWidth() const
{
    int width = 0;
    for (int c : m_fixedColumns)
        if (c >= 0 && c < header()->count() && !header()->isSectionHidden(c))
            width += header()->sectionSize(c);
    return width;
}

// The one place that says where a cell is shown. Painting, hit testing in indexAt(), the cell
// buttons and the tooltips go through it, so a change here moves them all together. Rows other
// than data rows keep the base rectangle even when the columns are stacked.
QRect GridView::visualRect(const QModelIndex &index) const
{
    QRect rect = QTreeView::visualRect(index);
    const auto *h = qobject_cast<const GridHeader *>(header());
    if (index.isValid() && !rect.isEmpty() && h && h->isStacked() && m_model
        && m_model->rowKind(index) == GridRowKind::Data) {
        const GridCellPlace place = h->cellPlaces().value(index.column());
        QRect cell(h->placeViewportX(index.column(), place), rect.top() + place.row * cellHeight(), place.width,
                   place.rows * cellHeight());
        // the cells at the block's left edge (the tree column's, on every row) give room to the
        // group indent, as the tree column does in a flat row
        const int indent = groupIndent(index);
        // An indent of 32 turns a cell covering 0 to 99 into 32 to 99. The limit at the right edge
        // keeps at least one pixel when the indent is wider than the cell.
        if (indent > 0 && cell.left() == treeColumnX())
            cell.setLeft(std::min(cell.right(), cell.left() + indent));
        return cell;
    }
    // With the header scrolled by 50, the base class puts the first column at -50; adding the
    // offset brings it back to 0.
    if (index.isValid() && header()->offset() > 0 && m_fixedColumns.contains(index.column()))
        rect.translate(header()->offset(), 0);
    return rect;
}

QModelIndex GridView::indexAt(const QPoint &point) const
{
    const auto *h = qobject_cast<const GridHeader *>(header());
    if (h && h->isStacked() && m_model) {
        // the row from the height alone, then the cell whose place holds the point
        const QList<int> cols = visibleColumns();
        // The base class also needs an x inside some column to find a row, so it is asked at the
        // first visible column, which works even when that column is scrolled out of view.
        const QModelIndex any = cols.isEmpty()
                                    ? QModelIndex()
                                    : QTreeView::indexAt(QPoint(columnViewportPosition(cols.first()) + 1, point.y()));
        if (!any.isValid() || m_model->rowKind(any) != GridRowKind::Data)
            return QTreeView::indexAt(point);
        QModelIndex found;
        for (int c : cols) {
            const QModelIndex cell = any.siblingAtColumn(c);
            if (visualRect(cell).contains(point)) {
                // A fixed cell is painted on top, so a hit on it settles the search at once; a
                // scrolled cell is only remembered, because a fixed one may still cover it.
                if (m_fixedColumns.contains(c))
                    return cell;
                found = cell;
            }
        }
        // A point in a gap between the stacked cells gives an invalid index although it lies on a
        // record.
        return found;
    }
    const int offset = header()->offset();
    if (offset > 0 && point.x() >= 0 && point.x() < fixedWidth()) {
        // the fixed columns lie over the scrolled ones: the point is in the column that
        // stands at this place when nothing is scrolled
        const QModelIndex any = QTreeView::indexAt(point);
        // logicalIndexAt() adds the scroll offset itself, so it is taken off first. With offset 50
        // and x 10 it is asked for -40 and looks up position 10.
        const int column = header()->logicalIndexAt(point.x() - offset);
        if (any.isValid() && column >= 0)
            return any.siblingAtColumn(column);
    }
    return QTreeView::indexAt(point);
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // the fixed columns do not move with the rest: shifting the pixels would move them too
    if (dx != 0 && !m_fixedColumns.isEmpty())
        viewport()->update();
}

// Chooses the cells whose cut-off text viewportEvent() shows as a tooltip; dates and times count
// along with the numbers.
bool GridView::isNumberKind(GridColumnKind kind)
{
    switch (kind) {
    case GridColumnKind::Number:
    case GridColumnKind::Currency:
    case GridColumnKind::RowNumber:
    case GridColumnKind::Date:
    case GridColumnKind::Time:
    case GridColumnKind::DateTime:
        return true;
    default:
        return false;
    }
}

bool GridView::cellTextFits(const QModelIndex &index, const QString &text, const QFont &font) const
{
    // the room the cell is drawn in: a stacked cell may be wider than its column, and the tree
    // column gives part of its width to the group indent
    const QRect shown = visualRect(index);
    // Six pixels go to the margins and 20 more to a visible button, so a cell 80 wide has 74 for
    // its text, or 54 beside the button. An empty rectangle, as for a row not laid out, falls back
    // to the column's width.
    int room = (shown.isEmpty() ? columnWidth(index.column()) : shown.width()) - 6;
    const GridColumnKind kind = m_model ? m_model->column(index.column()).kind() : GridColumnKind::Text;
    if ((kind == GridColumnKind::Button || kind == GridColumnKind::Lookup) && (m_buttonsAlwaysShown || index == currentIndex()))
        room -= 20;
    return QFontMetrics(font).horizontalAdvance(text) <= room;
}

void GridView::setEmptyText(const QString &text)
{
    m_emptyText = text;
    viewport()->update();
}

QString GridView::emptyText() const
{
    return m_emptyText;
}

bool GridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_model) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && m_model->rowKind(index) == GridRowKind::Data
            && isNumberKind(m_model->column(index.column()).kind())) {
            const QString text = index.data(Qt::DisplayRole).toString();
            const QVariant font = index.data(Qt::FontRole);
            // The text is measured in the cell's own font, since a bold style needs more room. If
            // it fits, the event goes on to the base class and the usual tooltip handling.
            if (!cellTextFits(index, text, font.isValid() ? font.value<QFont>() : this->font())) {
                QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
                return true;
            }
        }
    }
    return QTreeView::viewportEvent(event);
}

void GridView::paintEvent(QPaintEvent *event)
{
    // The base class paints first and its painter is finished by the time the second one opens on
    // the viewport; the text then lies over the empty background.
    QTreeView::paintEvent(event);
    if (m_emptyText.isEmpty() || !model() || model()->rowCount() > 0)
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(viewport()->rect().adjusted(4, 8, -4, -4), Qt::AlignHCenter | Qt::AlignTop, m_emptyText);
}

// The indent is filled for every row, but the base class draws its branch only for rows with
// children, so plain records show no tree lines.
void GridView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    painter->fillRect(rect, groupBackground(palette()));
    if (model() && model()->hasChildren(index))
        QTreeView::drawBranches(painter, rect, index);
}

// In keep mode plain clicks and key moves shift only the current cell and leave the selected rows
// alone. The mouse changes the selection with Ctrl or Shift held, the keyboard only with Shift;
// Ctrl+Return is handled in keyPressEvent().
QItemSelectionModel::SelectionFlags GridView::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    if (m_multiSelect && m_keepSelection) {
        // No event means the current cell was set from code, which must not disturb the kept rows
        // either.
        if (!event)
            return QItemSelectionModel::NoUpdate;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto *ke = static_cast<const QKeyEvent *>(event);
            if (!(ke->modifiers() & Qt::ShiftModifier))
                return QItemSelectionModel::NoUpdate;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            const auto *me = static_cast<const QMouseEvent *>(event);
            if (!(me->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
                return QItemSelectionModel::NoUpdate;
            break;
        }
        default:
            break;
        }
    }
    return QTreeView::selectionCommand(index, event);
}

QList<int> GridView::readingOrder() const
{
    const auto *h = qobject_cast<const GridHeader *>(header());
    return h ? h->shownOrder() : visibleColumns();
}

QModelIndex GridView::sideCell(const QModelIndex &from, bool right) const
{
    // stacked: the nearest cell on the same sub-row of the record, to the right or the left
    const auto *h = qobject_cast<const GridHeader *>(header());
    if (!h)
        return from;
    const QList<GridCellPlace> places = h->cellPlaces();
    const GridCellPlace &at = places.at(from.column());
    int best = -1;
    for (int c : visibleColumns()) {
        const GridCellPlace &p = places.at(c);
        // Keeps the cells whose span covers the current cell's first sub-row. From sub-row 1, a
        // cell at row 0 with two rows stays, since 0 + 2 > 1, while one with a single row is
        // passed over.
        if (c == from.column() || p.row > at.row || p.row + p.rows <= at.row)
            continue;
        if (right ? p.x <= at.x : p.x >= at.x)
            continue;
        // Of the cells on the wanted side the one closest in x wins; with none, the cursor stays
        // where it is.
        if (best < 0 || (right ? p.x < places.at(best).x : p.x > places.at(best).x))
            best = c;
    }
    return best < 0 ? from : from.siblingAtColumn(best);
}

// Walks cell by cell and on to further rows until a cell with a tab stop is found, and an editable
// one if asked. Returns the starting cell when the rows run out.
QModelIndex GridView::nextCell(const QModelIndex &from, bool forward, bool editableOnly) const
{
    // in the order the columns are read: band by band, and row by row inside a stacked band
    const QList<int> cols = readingOrder();
    if (cols.isEmpty() || !m_model)
        return from;
    auto accepts = [&](const QModelIndex &i) {
        if (!m_model->column(i.column()).tabStop)
            return false;
        return !editableOnly || (m_model->flags(i) & Qt::ItemIsEditable);
    };
    QModelIndex row = from;
    // A hidden starting column gives -1, so a forward step begins at the first column of the same
    // row and a backward step goes to the row above.
    int at = int(cols.indexOf(from.column()));
    // The limit counts cells tried, not rows, and ends a long walk through rows that accept
    // nothing.
    for (int guard = 0; guard < 100000 && row.isValid(); ++guard) {
        at += forward ? 1 : -1;
        if (at < 0 || at >= cols.size()) {
            // on to the next data row
            QModelIndex next = forward ? indexBelow(row) : indexAbove(row);
            while (next.isValid() && m_model->rowKind(next) != GridRowKind::Data)
                next = forward ? indexBelow(next) : indexAbove(next);
            if (!next.isValid())
                return from;
            row = next;
            at = forward ? 0 : int(cols.size()) - 1;
        }
        const QModelIndex cell = row.siblingAtColumn(cols.at(at));
        if (accepts(cell))
            return cell;
        if (row == from && cols.at(at) == from.column())
            return from;
    }
    return from;
}

// On data rows Left and Right move between cells instead of folding the tree or scrolling. Other
// moves come from the base class.
QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex cur = currentIndex();
    if (m_model && cur.isValid() && m_model->rowKind(cur) == GridRowKind::Data) {
        switch (action) {
        case MoveLeft:
        case MoveRight: {
            if (subRows() > 1)
                return sideCell(cur, action == MoveRight);
            const QList<int> cols = visibleColumns();
            const int i = int(cols.indexOf(cur.column()));
            const int j = i + (action == MoveRight ? 1 : -1);
            if (i >= 0 && j >= 0 && j < cols.size())
                return cur.siblingAtColumn(cols.at(j));
            return cur;
        }
        case MoveNext:
            // With editing enabled Tab looks for editable cells only; in a grid that is only read
            // it stops at each column with a tab stop.
            return nextCell(cur, true, editTriggers() != QAbstractItemView::NoEditTriggers);
        case MovePrevious:
            return nextCell(cur, false, editTriggers() != QAbstractItemView::NoEditTriggers);
        default:
            break;
        }
    }
    QModelIndex next = QTreeView::moveCursor(action, modifiers);
    // The base class may land in another column on a vertical move; the cursor is put back into
    // the column it came from. Group rows keep what the base class chose.
    if (m_model && next.isValid() && cur.isValid() && next.column() != cur.column()
        && m_model->rowKind(next) == GridRowKind::Data)
        next = next.siblingAtColumn(cur.column());
    return next;
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Keypad keys carry a modifier of their own, which would make the keypad's Enter fail the test
    // for no modifiers. The expand and collapse keys further down read the unstripped modifiers
    // for that reason.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods & Qt::ControlModifier)
        clearSearch();
    // While an editor is open none of the grid's own keys apply and the event goes straight to the
    // base class.
    if (state() != EditingState) {
        // Escape works in steps: it ends a running search, then is offered to the hook, then
        // clears a multiple selection. Only when nothing is left is it ignored, so that a parent
        // such as a dialog can act on it.
        if (key == Qt::Key_Escape && !m_search.isEmpty()) {
            clearSearch();
            event->accept();
            return;
        }
        if (keyHook && keyHook(event)) {
            event->accept();
            return;
        }
        if (key == Qt::Key_Escape) {
            if (m_multiSelect && selectionModel() && selectionModel()->hasSelection()) {
                selectionModel()->clearSelection();
                event->accept();
                return;
            }
            event->ignore();
            return;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (mods & Qt::ControlModifier)) {
            // The toggle is done directly because selectionCommand() answers NoUpdate for keys
            // without Shift. Outside keep mode the key is left to the parent widget.
            if (m_multiSelect && m_keepSelection && m_model && m_model->positionCount() > 0) {
                const QModelIndex cur = currentIndex();
                if (cur.isValid() && m_model->rowKind(cur) == GridRowKind::Data)
                    selectionModel()->select(cur, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
                event->accept();
                return;
            }
            event->ignore();
            return;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
            const QModelIndex cur = currentIndex();
            if (cur.isValid() && m_model && m_model->rowKind(cur) == GridRowKind::Group) {
                setExpanded(cur, !isExpanded(cur));
            } else if (cur.isValid()) {
                Q_EMIT rowActivated(cur);
                // The call names the base class because the three-argument edit() declared here
                // hides the one-argument form. That form still calls the virtual one, so
                // editorOpened is emitted as usual.
                if (editTriggers() != QAbstractItemView::NoEditTriggers)
                    QAbstractItemView::edit(cur);
            }
            event->accept();
            return;
        }
        // Copies the current cell alone, whereas Ctrl+Insert below copies whole rows.
        if (key == Qt::Key_C && mods == Qt::ControlModifier) {
            const QModelIndex cur = currentIndex();
            if (cur.isValid())
                QApplication::clipboard()->setText(cur.data(Qt::DisplayRole).toString());
            event->accept();
            return;
        }
        if (key == Qt::Key_Insert && mods == Qt::ControlModifier) {
            QStringList lines;
            const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
            // With no selected rows the current row is copied. Cells are joined by tabs and rows
            // by line feeds, so two rows of two columns give "a\tb\nc\td".
            const QModelIndexList use = rows.isEmpty() && currentIndex().isValid() ? QModelIndexList{currentIndex()} : rows;
            for (const QModelIndex &r : use) {
                QStringList cells;
                for (int c : visibleColumns())
                    cells << r.siblingAtColumn(c).data(Qt::DisplayRole).toString();
                lines << cells.join(u'\t');
            }
            QApplication::clipboard()->setText(lines.join(u'\n'));
            event->accept();
            return;
        }
        if ((event->modifiers() & Qt::KeypadModifier) && (mods & Qt::ControlModifier)) {
            if (key == Qt::Key_Asterisk) {
                expandGroups();
                event->accept();
                return;
            }
            if (key == Qt::Key_Minus) {
                collapseAll();
                event->accept();
                return;
            }
        }
        // Takes one character off and searches again; removing the last one ends the search rather
        // than looking for an empty text.
        if (key == Qt::Key_Backspace && !m_search.isEmpty()) {
            QString shorter = m_search;
            shorter.chop(1);
            if (shorter.isEmpty())
                clearSearch();
            else
                searchFor(shorter);
            event->accept();
            return;
        }
        // Moving away ends the search, so the next letter typed starts a new text instead of
        // extending the old one.
        if (isNavigationKey(key))
            clearSearch();
    }
    QTreeView::keyPressEvent(event);
}

// Replaces the base class's type-ahead: each typed character is added to the text found so far.
// With incremental search off, typing does nothing.
void GridView::keyboardSearch(const QString &search)
{
    if (!m_incrementalSearch || !m_model || search.isEmpty())
        return;
    searchFor(m_search + search);
}

// The new text is stored only after a match, so a character that leads nowhere is dropped: with
// "ab" found and no "abx", the search text stays "ab".
void GridView::searchFor(const QString &text)
{
    QModelIndex cur = currentIndex();
    int column = cur.isValid() ? cur.column() : -1;
    if (column < 0 || header()->isSectionHidden(column)) {
        const QList<int> cols = visibleColumns();
        if (cols.isEmpty())
            return;
        column = cols.first();
    }
    // The search starts at the current record, or at the top when the cursor is on a group row or
    // nowhere.
    int from = 0;
    if (cur.isValid() && m_model->rowKind(cur) == GridRowKind::Data)
        from = m_model->positionOfSourceRow(m_model->sourceRow(cur));
    const int pos = m_model->findPosition(column, text, from, true, true);
    if (pos < 0)
        return;
    m_search = text;
    const QModelIndex target = m_model->indexAtPosition(pos, column);
    // In keep mode the match becomes current without touching the selected rows; otherwise it
    // replaces the selection.
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::NoUpdate;
    if (!(m_multiSelect && m_keepSelection))
        flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(target, flags);
    scrollTo(target);
    viewport()->update();
    Q_EMIT searchTextChanged(m_search);
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    clearSearch();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (m_model && index.isValid() && event->button() == Qt::LeftButton && m_model->rowKind(index) == GridRowKind::Data) {
        const GridColumnKind kind = m_model->column(index.column()).kind();
        if (kind == GridColumnKind::Button || kind == GridColumnKind::Lookup) {
            // A button reacts only while it is shown. A first click on a cell that is not current
            // therefore just moves there, unless buttons are always shown.
            const bool shown = m_buttonsAlwaysShown || index == currentIndex();
            if (shown && cellButtonRect(visualRect(index)).contains(event->position().toPoint())) {
                // Returning before the base class is called means that a click on the button
                // changes neither the current cell nor the selection.
                Q_EMIT cellButtonClicked(index, 0);
                event->accept();
                return;
            }
        }
    }
    QTreeView::mousePressEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The cell is looked up before the base class acts, because a double click can fold a group or
    // scroll and put another row under the point.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeView::mouseDoubleClickEvent(event);
    if (m_model && index.isValid() && m_model->rowKind(index) == GridRowKind::Data)
        Q_EMIT rowActivated(index);
}

void GridView::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    QWidget *now = QApplication::focusWidget();
    // Focus moving to a child, such as an open cell editor, does not count as leaving. No focus
    // widget at all does, as when another application becomes active.
    if (!now || !isAncestorOf(now))
        Q_EMIT focusLost();
}

void GridView::dragEnterEvent(QDragEnterEvent *event)
{
    // On entry no row is known yet, so the handler gets an invalid index, and false for not
    // dropping. A refusal here still lets the base class decide; in dragMoveEvent() and
    // dropEvent() the handler's answer is final.
    if (dropHandler && dropHandler(event, QModelIndex(), false)) {
        event->acceptProposedAction();
        return;
    }
    QTreeView::dragEnterEvent(event);
}

void GridView::dragMoveEvent(QDragMoveEvent *event)
{
    if (dropHandler) {
        const QModelIndex target = indexAt(event->position().toPoint());
        // Asked again on each move, since the answer may depend on the row under the pointer.
        if (dropHandler(event, target, false))
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    QTreeView::dragMoveEvent(event);
}

void GridView::dropEvent(QDropEvent *event)
{
    if (dropHandler) {
        const QModelIndex target = indexAt(event->position().toPoint());
        // The last argument tells the handler that the rows are really being dropped, so this is
        // the call in which it may carry out the change.
        if (dropHandler(event, target, true))
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    QTreeView::dropEvent(event);
}

bool GridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool wasEditing = state() == EditingState;
    const bool started = QTreeView::edit(index, trigger, event);
    // The base class can return true without opening an editor, for instance when the delegate
    // handled the event itself. The state before and after is compared so that the signal comes
    // once for each editor opened.
    if (started && !wasEditing && state() == EditingState)
        Q_EMIT editorOpened(index);
    return started;
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The index is taken and the signal sent before the base class runs, because a hint to edit
    // the next cell moves the current index and may open another editor. The flag is false only
    // when the edit was reverted.
    const QModelIndex index = currentIndex();
    Q_EMIT editorClosed(index, hint != QAbstractItemDelegate::RevertModelCache);
    QTreeView::closeEditor(editor, hint);
}
