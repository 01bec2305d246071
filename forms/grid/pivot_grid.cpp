// The pivot grid widget over the pivot engine.
#include <forms/grid/pivot_grid.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QBoxLayout>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>

namespace {

// The payload under this type is the field's index as decimal text, written by FieldButton and
// parsed back in AreaPanel::dropEvent, so both ends must change together.
constexpr const char *FieldMimeType = "application/x-zelmar-pivot-field";
constexpr int BoxSize = 9;
// The box starts 3 pixels inside the cell (see boxRect) and is 9 wide, so 15 pixels leave another
// 3 between the box and the text.
constexpr int BoxRoom = BoxSize + 6;
// Whole in bestFit but halved in cellFits, so a fitted column has slack: a 60-pixel text gets a
// width of 70, while 65 would already show it in full.
constexpr int CellPadding = 10;

enum Role { CellKindRole = Qt::UserRole + 1, ExpandableRole, ExpandedRole, TotalRole };

// The sheet of the pivot as a table: one line a row, spans set by the view.
class SheetModel : public QAbstractTableModel
{
public:
    // A copy of the engine's answer. The pointers cell() hands out lead into it and die with the
    // next reset().
    PivotSheet sheet;
    // per line, the cell index at each column (-1 inside a span)
    QList<QList<int>> at;

    void reset(const PivotSheet &s)
    {
        // A full reset, since lines and columns can both change in number. The view loses its
        // current cell and selection with it.
        beginResetModel();
        sheet = s;
        at.clear();
        for (const PivotSheetLine &line : std::as_const(sheet.lines)) {
            // With 5 columns and cells of span 2, 1 and 2 the map becomes 0, -1, 1, -1, 2. A line
            // whose cells end early keeps -1 in the remaining columns.
            QList<int> map(sheet.columnCount, -1);
            int col = 0;
            for (int i = 0; i < line.cells.size() && col < sheet.columnCount; ++i) {
                map[col] = i;
                // A span below 1 counts as 1, so two cells never share a column.
                // PivotGrid::rebuild advances by the same step; if the two differed, the view's
                // spans would no longer match this map.
                col += std::max(1, line.cells.at(i).span);
            }
            at << map;
        }
        endResetModel();
    }

    // Null means outside the table or a column covered by a span further left. An invalid index
    // has row and column -1 and ends here as well, so callers need just the null check.
    const PivotCell *cell(int row, int column) const
    {
        if (row < 0 || row >= at.size() || column < 0 || column >= sheet.columnCount)
            return nullptr;
        const int i = at.at(row).at(column);
        return i < 0 ? nullptr : &sheet.lines.at(row).cells.at(i);
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(sheet.lines.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : sheet.columnCount;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const PivotCell *c = cell(index.row(), index.column());
        if (!c)
            return QVariant();
        const PivotSheetLine &line = sheet.lines.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return c->text;
        case Qt::EditRole:
            // Sums keep their number here, while the display role gives the formatted text.
            return c->kind == PivotCell::Data ? c->value : QVariant(c->text);
        case Qt::TextAlignmentRole:
            if (c->kind == PivotCell::Data)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            // A value is centred over its columns, but an expandable one stays at the left, next
            // to its button.
            if (c->kind == PivotCell::ColumnValue && !c->expandable)
                return int(Qt::AlignHCenter | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::FontRole:
            if (c->total || line.kind == PivotSheetLine::GrandTotal || line.kind == PivotSheetLine::Total) {
                // Nothing but the weight is set: the styled delegate resolves this font against
                // the view's, so family and size remain those of the table.
                QFont f;
                f.setBold(true);
                return f;
            }
            return QVariant();
        case Qt::BackgroundRole:
            // Header lines are shaded across their whole width, whatever the kind of their cells;
            // below them the cells that are not sums are.
            if (c->kind != PivotCell::Data || index.row() < sheet.headerLines)
                return QColor(0xEC, 0xE9, 0xD8);
            if (c->total)
                return QColor(0xF4, 0xF2, 0xE8);
            return QVariant();
        case CellKindRole:
            return int(c->kind);
        case ExpandableRole:
            return c->expandable;
        case ExpandedRole:
            return c->expanded;
        case TotalRole:
            return c->total;
        default:
            return QVariant();
        }
    }
};

// The text and half the padding must fit: a cell 70 pixels wide takes a text of up to 65. The
// delegate, the tooltip and shownText() share this test, and the font passed in has to be the
// cell's own because bold totals run wider.
bool cellFits(const QStyleOptionViewItem &option, const QString &text)
{
    return QFontMetrics(option.font).horizontalAdvance(text) + CellPadding / 2 <= option.rect.width();
}

// Used for painting the box and for testing clicks on it, so the button reacts where it is drawn.
// In a cell 21 pixels high the box begins 6 below the top.
QRect boxRect(const QRect &cell)
{
    return QRect(cell.left() + 3, cell.top() + (cell.height() - BoxSize) / 2, BoxSize, BoxSize);
}

// Paints the expand buttons of values and shows "###" for a sum that does not fit its cell.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base paint() calls this on its own copy of the option, so the replaced text and the
    // moved edge affect the drawing alone; the model still answers the real sum.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Measured before the edge moves below, against the full width of the cell.
        if (index.data(CellKindRole).toInt() == PivotCell::Data && !option->text.isEmpty() && !cellFits(*option, option->text))
            option->text = QStringLiteral("###");
        if (index.data(ExpandableRole).toBool())
            option->rect.setLeft(option->rect.left() + BoxRoom);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class paints inside the rectangle that initStyleOption narrowed, which would
        // leave the strip under the button without its colour. The whole cell is therefore filled
        // first.
        const QVariant bg = index.data(Qt::BackgroundRole);
        if (bg.isValid())
            painter->fillRect(option.rect, bg.value<QColor>());
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(ExpandableRole).toBool())
            return;
        // `option` is still the unshifted cell here, so the box lands in the room left free of
        // text.
        const QRect box = boxRect(option.rect);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        painter->fillRect(box, Qt::white);
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, hence
        // the -1.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        const int mid = box.top() + box.height() / 2;
        painter->drawLine(box.left() + 2, mid, box.right() - 2, mid);
        // The horizontal stroke alone is a minus for an expanded value; the vertical one turns it
        // into a plus for a collapsed one.
        if (!index.data(ExpandedRole).toBool()) {
            const int c = box.left() + box.width() / 2;
            painter->drawLine(c, box.top() + 2, c, box.bottom() - 2);
        }
        painter->restore();
    }
};

// The table: a click on an expand button or a double click on a value toggles it; a sum shown
// as "###" has its text in the tooltip.
class SheetView : public QTableView
{
public:
    // Called without a check, so it must be set before the view receives clicks; the PivotGrid
    // constructor does that.
    std::function<void(const QModelIndex &)> toggle;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        // The 9-pixel box is widened by 2 on each side, giving a target of 13 by 13 pixels.
        if (index.isValid() && index.data(ExpandableRole).toBool() && event->button() == Qt::LeftButton
            && boxRect(visualRect(index)).adjusted(-2, -2, 2, 2).contains(event->position().toPoint())) {
            // The toggle can reset the model and leave `index` stale, so nothing may use it
            // afterwards. Skipping the base class also means that a click on the button does not
            // select the cell.
            toggle(index);
            return;
        }
        QTableView::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        // Qt sends this in place of the second press. A double click beside the button toggles
        // once, as its first press went to the base class; two quick clicks on the button count as
        // two toggles while the same value stays under the pointer.
        if (index.isValid() && index.data(ExpandableRole).toBool()) {
            toggle(index);
            return;
        }
        QTableView::mouseDoubleClickEvent(event);
    }

    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            const QModelIndex index = indexAt(help->pos());
            const QString text = index.data(Qt::DisplayRole).toString();
            if (index.isValid() && index.data(CellKindRole).toInt() == PivotCell::Data && !text.isEmpty()) {
                QStyleOptionViewItem option;
                initViewItemOption(&option);
                option.rect = visualRect(index);
                // Totals are measured in their bold font, otherwise a total shown as "###" could
                // pass as fitting and get no tooltip.
                const QVariant font = index.data(Qt::FontRole);
                if (font.isValid())
                    option.font = font.value<QFont>();
                if (!cellFits(option, text)) {
                    QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
                    return true;
                }
            }
        }
        return QTableView::viewportEvent(event);
    }
};

// A field's header: dragged to another area or place; its arrow opens the filter drop-down.
class FieldButton : public QToolButton
{
public:
    // -1 marks a header that rebuildPanels() has retired but the event loop has not yet deleted;
    // placeAt() skips those.
    int field = -1;
    QPoint pressed;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        pressed = event->position().toPoint();
        QToolButton::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - pressed).manhattanLength() < QApplication::startDragDistance()) {
            QToolButton::mouseMoveEvent(event);
            return;
        }
        // The drag swallows the mouse release. Raising the button here keeps it from staying
        // pressed and from sending the click that would open the filter.
        setDown(false);
        auto *mime = new QMimeData;
        mime->setData(QLatin1String(FieldMimeType), QByteArray::number(field));
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(grab());
        // Runs an event loop of its own until the drop, with this button still on the call stack.
        // This is why a drop must not rebuild the headers directly.
        drag->exec(Qt::MoveAction);
    }
};

// The panel of one area's field headers, a drop target for fields.
class AreaPanel : public QFrame
{
public:
    PivotArea area = PivotArea::Row;
    // Borrowed from the PivotGrid, not owned.
    PivotEngine *engine = nullptr;
    QHBoxLayout *row = nullptr;
    QLabel *hint = nullptr;

    AreaPanel(PivotArea a, PivotEngine *e, const QString &empty, QWidget *parent)
        : QFrame(parent)
        , area(a)
        , engine(e)
    {
        setAcceptDrops(true);
        setFrameShape(QFrame::StyledPanel);
        row = new QHBoxLayout(this);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(2);
        hint = new QLabel(empty, this);
        hint->setEnabled(false);
        setMinimumHeight(24);
    }

    // The place among the area's shown fields a drop at x goes to.
    int placeAt(int x, int moving) const
    {
        int place = 0;
        const QList<FieldButton *> buttons = findChildren<FieldButton *>();
        // Hidden fields are counted too and the moving field is taken out, so the place is an
        // index into the area's remaining fields. With A, hidden H and B, dropping C past B gives
        // 3, and between A and B gives 1; moving A itself past B gives 2.
        QList<int> fields = engine->areaFields(area, true);
        fields.removeAll(moving);
        for (FieldButton *b : buttons) {
            if (b->field < 0 || b->field == moving)
                continue;
            // Headers of a group are children of its frame, so their own x is relative to that
            // frame and has to be mapped to the panel.
            const int centre = b->mapTo(this, QPoint(b->width() / 2, 0)).x();
            // The largest place wins, so the order in which findChildren lists the headers does
            // not matter. A field missing from the list has index -1 and contributes 0.
            if (centre < x)
                place = std::max(place, int(fields.indexOf(b->field)) + 1);
        }
        return place;
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasFormat(QLatin1String(FieldMimeType)))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (event->mimeData()->hasFormat(QLatin1String(FieldMimeType)))
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        bool ok = false;
        const int field = event->mimeData()->data(QLatin1String(FieldMimeType)).toInt(&ok);
        // Data that is not a number, or an index beyond the fields, leaves the drop unaccepted and
        // the layout as it was.
        if (!ok || field < 0 || field >= engine->fieldCount())
            return;
        event->acceptProposedAction();
        // Computed now, while the headers still stand where the user saw them. The queued call
        // carries plain values and is discarded if the engine is destroyed first.
        const int place = placeAt(event->position().toPoint().x(), field);
        // a deferred move: the dragged header is rebuilt by it
        QMetaObject::invokeMethod(
            engine, [e = engine, field, a = area, place]() { e->setArea(field, a, place); }, Qt::QueuedConnection);
    }
};

} // namespace

struct PivotGrid::Private
{
    // Engine, model, view and panels belong to the widget through Qt parents, so this struct
    // deletes none of them.
    PivotEngine *engine = nullptr;
    SheetModel *model = nullptr;
    SheetView *view = nullptr;
    // Indexed by the numeric value of PivotArea, so the enum must keep the values 0 to 3.
    AreaPanel *panels[4] = {};
    QString title;
    PivotSheetOptions printHeaders;
    GridPrintSettings printSettings;

    Private()
    {
        printHeaders.filterHeaders = true;
        printHeaders.columnHeaders = false;
        printHeaders.dataHeaders = false;
        printHeaders.rowHeaders = true;
        printSettings.pageSize = QPageSize::A4;
    }

    // The print settings with the pivot's title above the first page's rows.
    GridPrintSettings titled() const
    {
        // Works on a copy: the pivot's title replaces one set through setPrintSettings(), even
        // when it is empty, and the stored settings stay as given.
        GridPrintSettings s = printSettings;
        s.title = title;
        return s;
    }

    // Cuts the item's path down to the level the cell stands for, as one item can carry values of
    // several fields. For a row path of 2023, Moscow, the cell in column 0 gives 2023 and the one
    // in column 1 gives both. Column values take the level from their header line. Other cells and
    // item indexes out of range give an empty path.
    QVariantList pathOf(int line, int column) const
    {
        const PivotCell *c = model->cell(line, column);
        if (!c)
            return {};
        if (c->kind == PivotCell::RowValue) {
            const QList<PivotAxisItem> items = engine->rowItems();
            return c->item >= 0 && c->item < items.size() ? items.at(c->item).path.mid(0, column + 1) : QVariantList();
        }
        if (c->kind == PivotCell::ColumnValue) {
            const QList<PivotAxisItem> items = engine->columnItems();
            const int level = model->sheet.lines.at(line).level;
            return c->item >= 0 && c->item < items.size() ? items.at(c->item).path.mid(0, level + 1) : QVariantList();
        }
        return {};
    }
};

PivotGrid::PivotGrid(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->engine = new PivotEngine(this);
    d->model = new SheetModel;
    d->model->setParent(this);
    // Has no parent yet; adding it to the layout below hands it to this widget.
    d->view = new SheetView;
    d->view->setModel(d->model);
    d->view->setItemDelegate(new CellDelegate(d->view));
    d->view->horizontalHeader()->hide();
    d->view->verticalHeader()->hide();
    d->view->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    d->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->view->setSelectionMode(QAbstractItemView::SingleSelection);
    d->view->setWordWrap(false);
    d->view->toggle = [this](const QModelIndex &index) { toggleCell(index.row(), index.column()); };

    d->panels[int(PivotArea::Filter)] = new AreaPanel(PivotArea::Filter, d->engine, QStringLiteral("Поля фильтра"), this);
    d->panels[int(PivotArea::Data)] = new AreaPanel(PivotArea::Data, d->engine, QStringLiteral("Поля данных"), this);
    d->panels[int(PivotArea::Column)] = new AreaPanel(PivotArea::Column, d->engine, QStringLiteral("Поля столбцов"), this);
    d->panels[int(PivotArea::Row)] = new AreaPanel(PivotArea::Row, d->engine, QStringLiteral("Поля строк"), this);
    for (int a = 0; a < 4; ++a)
        d->panels[a]->setObjectName(QStringLiteral("pivotArea") + QString::number(a));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(d->panels[int(PivotArea::Filter)]);
    auto *top = new QHBoxLayout;
    top->addWidget(d->panels[int(PivotArea::Data)], 1);
    top->addWidget(d->panels[int(PivotArea::Column)], 2);
    layout->addLayout(top);
    layout->addWidget(d->panels[int(PivotArea::Row)]);
    layout->addWidget(d->view, 1);

    connect(d->engine, &PivotEngine::changed, this, &PivotGrid::rebuild);
    connect(d->engine, &PivotEngine::layoutChanged, this, &PivotGrid::layoutChanged);
    // The selection model is created by setModel(), so this connection has to come after it and
    // would be lost if the view got another model.
    connect(d->view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &index) {
        const PivotCell *c = d->model->cell(index.row(), index.column());
        if (!c || c->kind != PivotCell::Data)
            return;
        const QList<PivotAxisItem> rows = d->engine->rowItems();
        const QList<PivotAxisItem> cols = d->engine->columnItems();
        // value() answers a default item for an index out of range, which then reports an empty
        // path.
        Q_EMIT currentCellChanged(rows.value(c->rowItem).path, cols.value(c->item).path);
    });
    // The engine has not signalled anything yet; this first pass lays out the panels with their
    // hints.
    rebuild();
}

PivotGrid::~PivotGrid() = default;

PivotEngine *PivotGrid::engine() const
{
    return d->engine;
}

void PivotGrid::setModel(QAbstractItemModel *model)
{
    d->engine->setModel(model);
    // Builds at once rather than waiting for the event loop.
    d->engine->refresh();
}

QTableView *PivotGrid::view() const
{
    return d->view;
}

QWidget *PivotGrid::areaPanel(PivotArea area) const
{
    return d->panels[int(area)];
}

// The reference stays valid, but its contents are replaced at the next rebuild.
const PivotSheet &PivotGrid::shownSheet() const
{
    return d->model->sheet;
}

// Repeats the delegate's decision without painting, so it also answers for cells that are not on
// screen.
QString PivotGrid::shownText(int line, int column) const
{
    const QModelIndex index = d->model->index(line, column);
    QStyleOptionViewItem option;
    option.initFrom(d->view);
    option.font = d->view->font();
    const QVariant font = index.data(Qt::FontRole);
    if (font.isValid())
        option.font = font.value<QFont>();
    option.rect = d->view->visualRect(index);
    // A cell without a visible rectangle is measured by the widths of the columns it spans, so
    // three columns of 100 give 300. The height of 20 has no effect, since cellFits() looks at the
    // width alone.
    if (option.rect.isEmpty()) {
        int w = 0;
        for (int c = column; c < column + d->view->columnSpan(line, column); ++c)
            w += d->view->columnWidth(c);
        option.rect = QRect(0, 0, w, 20);
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (index.data(CellKindRole).toInt() == PivotCell::Data && !text.isEmpty() && !cellFits(option, text))
        return QStringLiteral("###");
    return text;
}

bool PivotGrid::toggleCell(int line, int column)
{
    const PivotCell *c = d->model->cell(line, column);
    if (!c || !c->expandable)
        return false;
    // `c` points into the shown sheet, which the refresh can replace, so everything needed from it
    // is read before.
    d->engine->setValueExpanded(c->field, d->pathOf(line, column), !c->expanded);
    d->engine->refresh();
    return true;
}

// Measures the cells of the sheet as shown, so values inside collapsed ones do not count. Works
// from the width the text needs, including the expand button, and stores the result in the engine.
void PivotGrid::bestFit(int field)
{
    const PivotSheet &s = d->model->sheet;
    QFont bold = d->view->font();
    bold.setBold(true);
    const QFontMetrics plain(d->view->font());
    const QFontMetrics strong(bold);
    int widest = 0;
    for (const PivotSheetLine &line : s.lines)
        for (const PivotCell &c : line.cells) {
            if (c.field != field || c.text.isEmpty())
                continue;
            // Has to match the bold rule of SheetModel::data(), or totals would be measured too
            // narrow.
            const bool isBold = c.total || line.kind == PivotSheetLine::Total || line.kind == PivotSheetLine::GrandTotal;
            int w = (isBold ? strong : plain).horizontalAdvance(c.text) + CellPadding;
            if (c.expandable)
                w += BoxRoom;
            // A spanning text is shared among its columns, rounded up: 100 pixels over 3 columns
            // ask for 34 each, 102 together.
            widest = std::max(widest, (w + c.span - 1) / std::max(1, c.span));
        }
    // Row fields together must also hold the grand-total caption. If it is 90 pixels wide over 2
    // header columns, each gets at least 45 + 10 = 55.
    if (d->engine->field(field).area == PivotArea::Row)
        widest = std::max(widest, strong.horizontalAdvance(QStringLiteral("Общий итог")) / std::max(1, s.rowHeaderColumns)
                                      + CellPadding);
    // A field with no text in the table keeps its width.
    if (widest > 0)
        d->engine->setWidth(field, widest);
    d->engine->refresh();
}

void PivotGrid::bestFitAll()
{
    // Filter fields are left out, as their area has no columns of values to size.
    for (PivotArea a : {PivotArea::Row, PivotArea::Column, PivotArea::Data})
        for (int f : d->engine->areaFields(a))
            bestFit(f);
}

// The popup deletes itself when closed, so a caller must not keep the returned pointer beyond
// that.
QWidget *PivotGrid::openFilter(int field)
{
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("pivotFilter"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(popup);
    auto *list = new QListWidget(popup);
    const bool filtered = d->engine->isFiltered(field);
    QSet<QString> chosen;
    // Values are compared by their key text rather than as variants.
    for (const QVariant &v : d->engine->filterValues(field))
        chosen.insert(gridKeyText(v));
    const QVariantList values = d->engine->fieldValues(field);
    for (const QVariant &v : values) {
        auto *item = new QListWidgetItem(d->engine->valueText(field, v), list);
        // The raw value travels with the item, because the filter needs it and not the text shown.
        item->setData(Qt::UserRole, v);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Without a filter all values count, so they start checked.
        item->setCheckState(!filtered || chosen.contains(gridKeyText(v)) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("ОК"), popup);
    ok->setObjectName(QStringLiteral("ok"));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), popup);
    cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // nothing chosen would hide every row: the choice needs at least one value
    auto update = [list, ok]() {
        bool any = false;
        for (int i = 0; i < list->count(); ++i)
            any = any || list->item(i)->checkState() == Qt::Checked;
        ok->setEnabled(any);
    };
    connect(list, &QListWidget::itemChanged, popup, update);
    // The items were filled before the connection existed, so the button's state is set once by
    // hand. A field without values leaves it disabled.
    update();
    connect(cancel, &QPushButton::clicked, popup, &QWidget::close);
    connect(ok, &QPushButton::clicked, popup, [this, popup, list, field]() {
        QVariantList picked;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                picked << list->item(i)->data(Qt::UserRole);
        // With everything checked the filter is removed instead of listing all values: a stored
        // list of A, B and C would hide a D that the data brings later.
        if (picked.size() == list->count())
            d->engine->clearFilter(field);
        else
            d->engine->setFilter(field, picked);
        d->engine->refresh();
        popup->close();
    });
    // The fallback when the field has no header on screen: the popup opens at the grid's top left
    // corner.
    QPoint at = mapToGlobal(QPoint(0, 0));
    for (FieldButton *b : findChildren<FieldButton *>())
        if (b->field == field)
            at = b->mapToGlobal(QPoint(0, b->height()));
    popup->move(at);
    popup->resize(220, 260);
    popup->show();
    return popup;
}

void PivotGrid::setTitle(const QString &title)
{
    d->title = title;
}

QString PivotGrid::title() const
{
    return d->title;
}

PivotSheetOptions PivotGrid::printHeaders() const
{
    return d->printHeaders;
}

void PivotGrid::setPrintHeaders(const PivotSheetOptions &headers)
{
    d->printHeaders = headers;
}

GridPrintSettings PivotGrid::printSettings() const
{
    return d->printSettings;
}

void PivotGrid::setPrintSettings(const GridPrintSettings &settings)
{
    d->printSettings = settings;
}

// Takes its header lines from the engine's options, as on screen, whereas printTable() uses the
// separate print headers.
GridExportTable PivotGrid::exportTable() const
{
    const PivotOptions o = d->engine->options();
    PivotSheetOptions s;
    s.filterHeaders = o.showFilterHeaders;
    s.columnHeaders = o.showColumnHeaders;
    s.dataHeaders = o.showDataHeaders;
    s.rowHeaders = o.showRowHeaders;
    return d->engine->exportTable(s, d->title);
}

GridExportTable PivotGrid::printTable() const
{
    return d->engine->exportTable(d->printHeaders, d->title);
}

bool PivotGrid::exportToXlsx(const QString &fileName, QString *error) const
{
    return GridExport::write(exportTable(), fileName, GridExportFormat::Xlsx, error);
}

int PivotGrid::print(QPagedPaintDevice *device) const
{
    return GridPrinter::print(printTable(), d->titled(), device);
}

bool PivotGrid::printToPdf(const QString &fileName, int *pages, QString *error) const
{
    return GridPrinter::printToPdf(printTable(), d->titled(), fileName, pages, error);
}

void PivotGrid::printPreview()
{
    GridPrinter::preview(printTable(), d->titled(), this);
}

void PivotGrid::rebuild()
{
    // The model comes first: the widths and spans below need its new line and column counts.
    d->model->reset(d->engine->sheet());
    const PivotSheet &s = d->model->sheet;
    // Spans live in the view and outlast a model reset; left in place, those of the previous sheet
    // would cover cells of this one.
    d->view->clearSpans();
    for (int c = 0; c < s.columnCount; ++c)
        d->view->setColumnWidth(c, s.widths.value(c, 100));
    for (int r = 0; r < s.lines.size(); ++r) {
        int col = 0;
        for (const PivotCell &c : s.lines.at(r).cells) {
            if (c.span > 1)
                d->view->setSpan(r, col, 1, c.span);
            col += std::max(1, c.span);
        }
    }
    rebuildPanels();
}

void PivotGrid::rebuildPanels()
{
    const PivotOptions o = d->engine->options();
    // Ordered like PivotArea, since `a` indexes this array, the panels and the enum alike.
    const bool shown[4] = {o.showRowHeaders, o.showColumnHeaders, o.showFilterHeaders, o.showDataHeaders};
    const QList<PivotGroup> groups = d->engine->groups();
    for (int a = 0; a < 4; ++a) {
        AreaPanel *panel = d->panels[a];
        panel->setVisible(shown[a]);
        for (FieldButton *old : panel->findChildren<FieldButton *>()) {
            // Old headers survive until the event loop deletes them. Without a field and a name
            // they are not mistaken for the new ones by placeAt(), openFilter() or a lookup by
            // name.
            old->field = -1;
            old->setObjectName(QString());
        }
        while (QLayoutItem *item = panel->row->takeAt(0)) {
            // The hint is reused and must not be deleted. The others are deleted later, because a
            // rebuild may run while one of these headers is still handling an event; a group's
            // frame takes its headers with it.
            if (item->widget() && item->widget() != panel->hint) {
                item->widget()->hide();
                item->widget()->deleteLater();
            }
            // Frees the layout's entry, not the widget in it.
            delete item;
        }
        const QList<int> fields = d->engine->areaFields(PivotArea(a));
        panel->hint->setVisible(fields.isEmpty());
        if (fields.isEmpty())
            panel->row->addWidget(panel->hint);
        int lastGroup = -1;
        QHBoxLayout *target = panel->row;
        for (int f : fields) {
            const PivotField &field = d->engine->field(f);
            // A frame lasts as long as neighbouring fields share a group: groups 0, 0, -1, 1 give
            // a frame with two headers, a bare header and a second frame.
            if (field.group != lastGroup) {
                target = panel->row;
                if (field.group >= 0) {
                    // a group's fields stand in a frame under its caption
                    auto *frame = new QFrame(panel);
                    frame->setFrameShape(QFrame::StyledPanel);
                    auto *box = new QVBoxLayout(frame);
                    box->setContentsMargins(1, 1, 1, 1);
                    box->setSpacing(1);
                    auto *caption = new QLabel(groups.value(field.group).caption, frame);
                    caption->setAlignment(Qt::AlignCenter);
                    box->addWidget(caption);
                    target = new QHBoxLayout;
                    target->setSpacing(2);
                    box->addLayout(target);
                    panel->row->addWidget(frame);
                }
                lastGroup = field.group;
            }
            auto *button = new FieldButton;
            button->setParent(panel);
            button->field = f;
            button->setObjectName(QStringLiteral("field:") + field.fieldName);
            button->setText(field.caption + (d->engine->isFiltered(f) ? QStringLiteral(" ▼*") : QStringLiteral(" ▼")));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            // Captures the index and not the button, which the next rebuild replaces.
            connect(button, &QToolButton::clicked, this, [this, f]() { openFilter(f); });
            // Inside a group this moves the header from the panel to the frame, so its position is
            // then relative to the frame.
            target->addWidget(button);
        }
        panel->row->addStretch();
    }
}
