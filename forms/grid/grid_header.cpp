// The data grid's header: bands, captions, sort marks, filter buttons and the filter row.
#include <forms/grid/grid_header.h>

#include <forms/grid/grid_proxy_model.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDrag>
#include <QHash>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

// Extends a horizontal QHeaderView with a band row above the captions, captions stacked in
// sub-rows, fixed columns and a filter row of child editors. Everything is measured from the top
// in that order: bands, captions, filter lines; painting, hit tests and editor layout all rely on
// it. cellPlaces() works out the stacked layout, and shownPlace() and captionRect() turn it into
// viewport coordinates. Mouse events pass viewportEvent() first, which maps positions to the flat
// sections QHeaderView knows, and then the press, move and release handlers. Section moves go
// through keepBandsTogether(), which restores the band blocks with m_fixing set against recursion.
void drawArrow(QPainter *p, const QRect &r, bool ascending, const QColor &color)
{
    const int w = 7;
    const int h = 4;
    const QPoint c = r.center();
    QPolygon tri;
    if (ascending)
        tri << QPoint(c.x() - w / 2, c.y() + h / 2) << QPoint(c.x() + w / 2, c.y() + h / 2) << QPoint(c.x(), c.y() - h / 2);
    else
        tri << QPoint(c.x() - w / 2, c.y() - h / 2) << QPoint(c.x() + w / 2, c.y() - h / 2) << QPoint(c.x(), c.y() + h / 2);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawPolygon(tri);
    p->restore();
}

} // namespace

GridHeader::GridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    // The built-in indicator stays off because paintSection() draws its own arrows from the
    // model's sort keys, of which there may be several.
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignCenter);
    setAcceptDrops(true);
    m_filterTimer = new QTimer(this);
    m_filterTimer->setSingleShot(true);
    // Each keystroke restarts the timer, so the filter goes out 300 ms after the last one instead
    // of once per letter.
    m_filterTimer->setInterval(300);
    connect(m_filterTimer, &QTimer::timeout, this, [this]() {
        const int column = m_pendingFilterColumn;
        m_pendingFilterColumn = -1;
        // The editor is looked up again on timeout: if the column is gone by then or has another
        // type of editor, filterEditor() gives null and nothing is emitted.
        if (QLineEdit *e = filterEditor(column))
            Q_EMIT filterTextEdited(column, e->text());
    });
    connect(this, &QHeaderView::sectionResized, this, [this]() { layoutFilterEditors(); });
    connect(this, &QHeaderView::sectionMoved, this, &GridHeader::onSectionMoved);
    // m_editors is indexed by logical column, so it must follow the section count before the
    // editors are laid out.
    connect(this, &QHeaderView::sectionCountChanged, this, [this]() {
        syncFilterEditors();
        layoutFilterEditors();
    });
    connect(this, &QHeaderView::geometriesChanged, this, [this]() { layoutFilterEditors(); });
    // the prompt shows while no filter editor has the focus
    connect(qApp, &QApplication::focusChanged, this, [this]() {
        if (m_filterRow)
            viewport()->update();
    });
}

void GridHeader::setGridModel(GridProxyModel *model)
{
    m_model = model;
}

// Columns refer to bands by index in this list, so replacing it can change which columns belong
// together; the sections are regrouped at once.
void GridHeader::setBands(const QList<GridBand> &bands)
{
    m_bands = bands;
    keepBandsTogether();
    viewport()->update();
}

QList<GridBand> GridHeader::bands() const
{
    return m_bands;
}

void GridHeader::setBandsVisible(bool on)
{
    if (m_bandsVisible == on)
        return;
    m_bandsVisible = on;
    // The new height reaches the layout through updateGeometry() and other listeners, such as the
    // footer, through geometriesChanged. The flag must already be set, as sizeHint() reads it.
    updateGeometry();
    Q_EMIT geometriesChanged();
    layoutFilterEditors();
    viewport()->update();
}

bool GridHeader::bandsVisible() const
{
    return m_bandsVisible;
}

// An index outside the band list counts as no band, so the callers can use any result from 0 up to
// index m_bands without a check.
int GridHeader::columnBand(int logical) const
{
    if (!m_model)
        return -1;
    const int band = m_model->column(logical).band;
    return band >= 0 && band < m_bands.size() ? band : -1;
}

// Spans from the leftmost to the rightmost visible column of the band, which gives a true block
// because keepBandsTogether() keeps the columns adjacent. The result is empty for a hidden band or
// one without visible columns.
QRect GridHeader::bandRect(int band) const
{
    if (!m_bandsVisible || band < 0 || band >= m_bands.size() || !m_bands.at(band).visible)
        return QRect();
    int left = INT_MAX;
    int right = INT_MIN;
    const QList<GridCellPlace> places = isStacked() ? cellPlaces() : QList<GridCellPlace>();
    for (int l = 0; l < count(); ++l) {
        if (isSectionHidden(l) || columnBand(l) != band)
            continue;
        const int x = places.isEmpty() ? sectionViewportPosition(l) : placeViewportX(l, places.at(l));
        left = std::min(left, x);
        right = std::max(right, x + (places.isEmpty() ? sectionSize(l) : places.at(l).width));
    }
    if (left == INT_MAX)
        return QRect();
    return QRect(left, 0, right - left, bandHeight());
}

// Row indexes count from 0, so visible columns on rows 0 and 2 give 3 rows even when row 1 is
// empty. Columns without a band do not count, since they span the full height anyway.
int GridHeader::subRows() const
{
    if (!m_model)
        return 1;
    int rows = 1;
    for (int l = 0; l < count(); ++l)
        if (!isSectionHidden(l) && columnBand(l) >= 0)
            rows = std::max(rows, m_model->column(l).rowIndex + 1);
    return rows;
}

// Answers one place per logical column, with x measured from the unscrolled start of the content;
// placeViewportX() applies the scroll. Hidden columns keep a default place. The walk goes in
// visual order and takes one column without a band, or one whole band, at a time.
QList<GridCellPlace> GridHeader::cellPlaces() const
{
    QList<GridCellPlace> places(count());
    const int rows = subRows();
    int x = 0;
    int v = 0;
    while (v < count()) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical)) {
            ++v;
            continue;
        }
        const int band = columnBand(logical);
        if (band < 0 || rows == 1) {
            places[logical] = GridCellPlace{x, sectionSize(logical), 0, rows};
            x += sectionSize(logical);
            ++v;
            continue;
        }
        // the band's block: its columns by their row, in visual order
        QList<QList<int>> byRow(rows);
        // The inner loop moves v past the whole band, so the outer loop goes on at the first
        // visible column of another band. Hidden columns in between do not end the block.
        for (; v < count(); ++v) {
            const int l = logicalIndex(v);
            if (isSectionHidden(l))
                continue;
            if (columnBand(l) != band)
                break;
            // A negative row index is placed on row 0, since byRow has lists for rows 0 to rows -
            // 1 only.
            byRow[std::clamp(m_model->column(l).rowIndex, 0, rows - 1)] << l;
        }
        // the band is as wide as its widest row; the columns of a narrower row share that width
        QList<int> sums(rows, 0);
        int width = 0;
        int lastRow = 0;
        for (int r = 0; r < rows; ++r) {
            for (int l : std::as_const(byRow.at(r)))
                sums[r] += sectionSize(l);
            width = std::max(width, sums.at(r));
            if (!byRow.at(r).isEmpty())
                lastRow = r;
        }
        for (int r = 0; r < rows; ++r) {
            const QList<int> &cols = byRow.at(r);
            int used = 0;
            for (int i = 0; i < cols.size(); ++i) {
                const int l = cols.at(i);
                // Widths are scaled in proportion and the last column takes the remainder, so
                // rounding leaves no gap at the band's edge. Three sections of 50 in a band 200
                // wide become 66, 66 and 68. The product is taken in 64 bits, and max(1, ...)
                // keeps a row of zero-width sections from dividing by zero.
                const int w = i + 1 == cols.size() ? width - used
                                                   : int(qint64(sectionSize(l)) * width / std::max(1, sums.at(r)));
                // the last row of the band reaches down to the bottom of the grid's rows
                places[l] = GridCellPlace{x + used, w, r, r == lastRow ? rows - r : 1};
                used += w;
            }
        }
        x += width;
    }
    return places;
}

// The visible columns in the order a reader meets them, left to right and, inside a stacked band,
// row by row. Visual order A (row 1), B (row 0), C (row 1) in one band gives B, A, C.
QList<int> GridHeader::shownOrder() const
{
    QList<int> order;
    const bool stacked = isStacked();
    const QList<GridCellPlace> places = stacked ? cellPlaces() : QList<GridCellPlace>();
    // a band's block is read row by row; a column without a band is a block of its own
    QList<int> block;
    int blockBand = -1;
    // Sorts the collected block by row, then by x, and appends it; an empty block adds nothing, so
    // the first call is harmless.
    const auto flush = [&] {
        std::stable_sort(block.begin(), block.end(), [&places](int a, int b) {
            return places.at(a).row != places.at(b).row ? places.at(a).row < places.at(b).row
                                                        : places.at(a).x < places.at(b).x;
        });
        order += block;
        block.clear();
    };
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        if (!stacked) {
            order << logical;
            continue;
        }
        const int band = columnBand(logical);
        // The test for band < 0 starts a new block at every column without a band. Otherwise
        // neighbours without a band would share the value -1 and be sorted as one block.
        if (band < 0 || band != blockBand) {
            flush();
            blockBand = band;
        }
        block << logical;
    }
    flush();
    return order;
}

int GridHeader::placeViewportX(int column, const GridCellPlace &place) const
{
    return m_fixedColumns.contains(column) ? place.x : place.x - offset();
}

// Where a column is seen now, in viewport coordinates, for the filter editors and the footer.
// Width 0 means "not shown", which the callers test; a column out of range or hidden gets it.
GridCellPlace GridHeader::shownPlace(int column) const
{
    if (column < 0 || column >= count() || isSectionHidden(column))
        return GridCellPlace{0, 0, 0, 1};
    if (isStacked()) {
        GridCellPlace place = cellPlaces().at(column);
        place.x = placeViewportX(column, place);
        return place;
    }
    // fixed columns stand first in the visual order, so their unscrolled x is their position
    const int x = m_fixedColumns.contains(column) ? sectionPosition(column) : sectionViewportPosition(column);
    return GridCellPlace{x, sectionSize(column), 0, 1};
}

// False while nothing is scrolled, even for a fixed column: then no columns overlap and no special
// drawing order is needed.
bool GridHeader::isShownFixed(int column) const
{
    return offset() > 0 && m_fixedColumns.contains(column);
}

int GridHeader::filterColumnAt(const QPoint &pos) const
{
    const int top = (m_bandsVisible ? bandHeight() : 0) + captionsHeight();
    if (!m_filterRow || pos.y() < top)
        return -1;
    const int row = (pos.y() - top) / std::max(1, filterRowHeight());
    int found = -1;
    for (int c = 0; c < count(); ++c) {
        const GridCellPlace place = shownPlace(c);
        if (place.width <= 0 || row < place.row || row >= place.row + place.rows || pos.x() < place.x
            || pos.x() >= place.x + place.width)
            continue;
        if (isShownFixed(c))
            return c;
        found = c;
    }
    return found;
}

// When the captions are not stacked, x is the scrolled section position even for a fixed column,
// which agrees with the mouse positions viewportEvent() shifts for fixed columns. When stacked, x
// is where the caption is drawn.
QRect GridHeader::captionRect(int column) const
{
    if (column < 0 || column >= count() || isSectionHidden(column))
        return QRect();
    const int top = m_bandsVisible ? bandHeight() : 0;
    if (!isStacked())
        return QRect(sectionViewportPosition(column), top, sectionSize(column), captionHeight());
    const GridCellPlace place = cellPlaces().at(column);
    return QRect(placeViewportX(column, place), top + place.row * captionHeight(), place.width,
                 place.rows * captionHeight());
}

int GridHeader::captionAt(const QPoint &pos) const
{
    // fixed columns lie over the scrolled ones
    int found = -1;
    for (int l = 0; l < count(); ++l) {
        if (captionRect(l).contains(pos)) {
            if (m_fixedColumns.contains(l))
                return l;
            found = l;
        }
    }
    return found;
}

// Sub-rows are read from the model on demand, so after a change of the columns' rows this call
// renews the header's height, the editors' places and the picture.
void GridHeader::updateStacking()
{
    updateGeometry();
    Q_EMIT geometriesChanged();
    layoutFilterEditors();
    viewport()->update();
}

// Hidden bands and bands without visible columns have an empty rectangle and so are not hit.
int GridHeader::bandAt(const QPoint &pos) const
{
    for (int b = 0; b < m_bands.size(); ++b)
        if (bandRect(b).contains(pos))
            return b;
    return -1;
}

void GridHeader::setFilterRowVisible(bool on)
{
    if (m_filterRow == on)
        return;
    m_filterRow = on;
    // Brings the editors up to date with the model before they are shown.
    syncFilterEditors();
    updateGeometry();
    Q_EMIT geometriesChanged();
    layoutFilterEditors();
    viewport()->update();
}

bool GridHeader::filterRowVisible() const
{
    return m_filterRow;
}

// Gives null for date and check columns as well as for an index out of range, because only text
// columns have a line edit.
QLineEdit *GridHeader::filterEditor(int column) const
{
    return qobject_cast<QLineEdit *>(filterWidget(column));
}

QWidget *GridHeader::filterWidget(int column) const
{
    return column >= 0 && column < m_editors.size() ? m_editors.at(column) : nullptr;
}

void GridHeader::setFilterPrompt(const QString &prompt)
{
    m_filterPrompt = prompt;
    viewport()->update();
}

QString GridHeader::filterPrompt() const
{
    return m_filterPrompt;
}

// The prompt runs across the whole filter row, so it must go as soon as an editor has the focus or
// some column has a filter. The focus may sit in a child of an editor, as in a date edit's inner
// field, hence the ancestor test.
bool GridHeader::filterPromptShown() const
{
    if (!m_filterRow || m_filterPrompt.isEmpty())
        return false;
    for (QWidget *e : m_editors)
        if (e->hasFocus() || e->isAncestorOf(QApplication::focusWidget()))
            return false;
    if (m_model)
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (!m_model->filterText(c).isEmpty())
                return false;
    return true;
}

namespace {

// The kind of filter editor a column gets.
int editorKind(GridColumnKind kind)
{
    // The number is also kept on each editor as its "filterKind" property. Date and DateTime share
    // 1, so a change between them keeps the existing editor.
    switch (kind) {
    case GridColumnKind::Date:
    case GridColumnKind::DateTime:
        return 1;
    case GridColumnKind::Check:
        return 2;
    default:
        return 0;
    }
}

// The date a filter text "=dd.MM.yyyy" stands for; invalid for any other text.
QDate filterDate(const QString &text)
{
    const QString t = text.trimmed();
    return t.startsWith(u'=') ? QDate::fromString(t.mid(1).trimmed(), QStringLiteral("dd.MM.yyyy")) : QDate();
}

// The date edit's minimum and its mark for "no filter". Consequently this very day cannot be
// filtered for.
const QDate NoDate(1900, 1, 1);

} // namespace

// The handlers capture the column number, so an editor belongs to one logical index for its whole
// life. All three types report through filterTextEdited, with an empty text for "no filter";
// syncFilterEditors() reads the same "=..." forms back. The editor is returned hidden and
// layoutFilterEditors() shows it.
QWidget *GridHeader::makeFilterEditor(int column, GridColumnKind kind)
{
    QWidget *editor = nullptr;
    switch (editorKind(kind)) {
    case 1: {
        // the lowest date stands for "no filter" and shows empty
        auto *e = new QDateEdit(viewport());
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        e->setMinimumDate(NoDate);
        // A space rather than an empty text, because Qt takes an empty special value text as not
        // set and would show the minimum date.
        e->setSpecialValueText(QStringLiteral(" "));
        e->setDate(NoDate);
        e->setFrame(false);
        // Connected after the initial setDate(), so creating the editor does not send a filter.
        connect(e, &QDateEdit::userDateChanged, this, [this, column](const QDate &date) {
            Q_EMIT filterTextEdited(column, date == NoDate ? QString() : u'=' + date.toString(QStringLiteral("dd.MM.yyyy")));
        });
        editor = e;
        break;
    }
    case 2: {
        // the third state is "any"
        auto *e = new QCheckBox(viewport());
        e->setTristate(true);
        e->setCheckState(Qt::PartiallyChecked);
        // clicked comes from the user alone, unlike the state signals, so setCheckState() in
        // syncFilterEditors() does not send the filter back.
        connect(e, &QCheckBox::clicked, this, [this, column, e]() {
            const Qt::CheckState state = e->checkState();
            Q_EMIT filterTextEdited(column, state == Qt::PartiallyChecked ? QString()
                                            : state == Qt::Checked        ? QStringLiteral("=1")
                                                                          : QStringLiteral("=0"));
        });
        editor = e;
        break;
    }
    default: {
        auto *e = new QLineEdit(viewport());
        e->setFrame(false);
        // textEdited is not emitted by setText(), so loading a text from the model does not start
        // the timer.
        connect(e, &QLineEdit::textEdited, this, [this, column]() {
            m_pendingFilterColumn = column;
            m_filterTimer->start();
        });
        connect(e, &QLineEdit::returnPressed, this, [this, column, e]() {
            // Enter applies the text at once; the timer is stopped so that the same text is not
            // sent a second time.
            m_filterTimer->stop();
            m_pendingFilterColumn = -1;
            Q_EMIT filterTextEdited(column, e->text());
        });
        editor = e;
        break;
    }
    }
    // the editors let the header's prompt show through while they are empty
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    editor->setPalette(palette);
    editor->setAutoFillBackground(false);
    editor->setProperty("filterKind", editorKind(kind));
    editor->hide();
    return editor;
}

// Makes m_editors match the columns: surplus editors go, editors of the wrong type are replaced in
// place, then texts and enabled states are read from the model. Suitable editors are kept, so a
// sync does not take the focus from one the user is typing in.
void GridHeader::syncFilterEditors()
{
    while (m_editors.size() > count())
        delete m_editors.takeLast();
    for (int c = 0; c < count(); ++c) {
        const GridColumnKind kind = m_model ? m_model->column(c).kind() : GridColumnKind::Text;
        if (c < m_editors.size() && m_editors.at(c)->property("filterKind").toInt() == editorKind(kind))
            continue;
        QWidget *e = makeFilterEditor(c, kind);
        if (c < m_editors.size()) {
            delete m_editors.at(c);
            m_editors[c] = e;
        } else {
            m_editors << e;
        }
    }
    if (m_model) {
        for (int c = 0; c < m_editors.size(); ++c) {
            QWidget *w = m_editors.at(c);
            const QString text = m_model->filterText(c);
            if (auto *e = qobject_cast<QLineEdit *>(w)) {
                // The model's text lags behind the typing by the timer's delay, so writing it into
                // the focused editor would undo the latest letters.
                if (!e->hasFocus())
                    e->setText(text);
            } else if (auto *e = qobject_cast<QDateEdit *>(w)) {
                const QDate date = filterDate(text);
                // setDate() emits userDateChanged, which would send the filter back as if the user
                // had chosen it.
                const QSignalBlocker block(e);
                // A filter text other than "=" with a date cannot be shown in a date edit, so it
                // appears as no date.
                e->setDate(date.isValid() ? date : NoDate);
            } else if (auto *e = qobject_cast<QCheckBox *>(w)) {
                const QString t = text.trimmed();
                e->setCheckState(t == QLatin1String("=1") ? Qt::Checked
                                 : t == QLatin1String("=0") ? Qt::Unchecked
                                                            : Qt::PartiallyChecked);
            }
            w->setEnabled(m_model->column(c).filterable && m_model->sourceColumn(c) >= 0);
        }
    }
    layoutFilterEditors();
    viewport()->update();
}

// Places the editors over the painted filter row and hides those without a visible cell. It must
// run after anything that moves or resizes sections, since child widgets do not follow the
// sections by themselves.
void GridHeader::layoutFilterEditors()
{
    const int top = (m_bandsVisible ? bandHeight() : 0) + captionsHeight();
    // one filter line per sub-row; each editor on the line of its column's first row
    QList<QWidget *> fixed;
    for (int c = 0; c < m_editors.size(); ++c) {
        QWidget *e = m_editors.at(c);
        const GridCellPlace place = shownPlace(c);
        if (!m_filterRow || place.width <= 0) {
            e->hide();
            continue;
        }
        // The inset of one pixel on each side leaves the row's lines visible: with top 50, row 1
        // and lines of 24 pixels, the editor starts at y 75 and is 22 high.
        e->setGeometry(place.x + 1, top + place.row * filterRowHeight() + 1, place.width - 2, filterRowHeight() - 2);
        e->show();
        if (isShownFixed(c))
            fixed << e;
    }
    // the editors of fixed columns lie over those scrolled under them
    for (QWidget *e : std::as_const(fixed))
        e->raise();
}

void GridHeader::setFilterButtons(bool on)
{
    m_filterButtons = on;
    viewport()->update();
}

bool GridHeader::filterButtons() const
{
    return m_filterButtons;
}

// An 11 by 11 square near the caption's bottom right corner. An empty rectangle means the column
// has no button; painting and clicks both test this one result, so an unfilterable column neither
// shows a button nor reacts to one.
QRect GridHeader::filterButtonRect(int column) const
{
    if (!m_filterButtons || !m_model || column < 0 || column >= count() || isSectionHidden(column)
        || !m_model->column(column).filterable || m_model->sourceColumn(column) < 0)
        return QRect();
    const QRect caption = captionRect(column);
    return QRect(caption.right() - 12, caption.bottom() - 12, 11, 11);
}

// The base class's hint is called by name: the overridden sizeHint() adds up this very height, and
// calling it here would recurse without end.
int GridHeader::bandHeight() const
{
    return QHeaderView::sizeHint().height();
}

int GridHeader::captionHeight() const
{
    return QHeaderView::sizeHint().height();
}

int GridHeader::filterRowHeight() const
{
    return fontMetrics().height() + 8;
}

// Adds up the band row, captions and filter lines, the same parts from which painting and hit
// tests compute their tops. A new part has to be added in all of these places.
QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight((m_bandsVisible ? bandHeight() : 0) + captionsHeight() + (m_filterRow ? filterRowsHeight() : 0));
    return s;
}

// Computes the wanted order of all sections and moves them into it: pinned columns, blocks of
// fixed bands, then the other bands and single columns in order of first appearance. With
// movedColumn given, that column's new position is first corrected to a permitted one.
void GridHeader::keepBandsTogether(int movedColumn)
{
    if (m_fixing || count() == 0)
        return;
    QList<int> order;
    for (int v = 0; v < count(); ++v)
        order << logicalIndex(v);
    // Columns without a band get a negative key of their own, column 0 giving -1 and column 3
    // giving -4, so each forms a separate block and cannot be mistaken for a band.
    auto bandKey = [this](int logical) {
        const int b = columnBand(logical);
        return b >= 0 ? b : -1 - logical;
    };
    QList<int> desired;
    if (movedColumn >= 0 && m_model && m_model->column(movedColumn).movable) {
        // the moved column may go anywhere inside its own band's block, nowhere else
        QList<int> rest = order;
        // The index stays valid as an insertion point after the removal, because inserting there
        // puts the column back where the user dropped it.
        const int intended = int(rest.indexOf(movedColumn));
        rest.removeAt(intended);
        const int band = columnBand(movedColumn);
        int at = intended;
        int first = -1;
        int last = -1;
        for (int i = 0; i < rest.size(); ++i) {
            if (band >= 0 && columnBand(rest.at(i)) == band) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        if (first >= 0) {
            // Allowed positions run from before the band's first other column to behind its last.
            // With those at 2 to 4, a drop at 7 is pulled back to 5.
            at = std::clamp(intended, first, last + 1);
        } else if (at > 0 && at < rest.size() && bandKey(rest.at(at - 1)) == bandKey(rest.at(at))
                   && columnBand(rest.at(at)) >= 0) {
            // dropped inside another band's block: go to its nearer edge
            const int other = bandKey(rest.at(at));
            int s = at;
            while (s > 0 && bandKey(rest.at(s - 1)) == other)
                --s;
            int e = at;
            while (e < rest.size() && bandKey(rest.at(e)) == other)
                ++e;
            // With the other block at 3 to 6, s is 3 and e is 7: a drop at 4 goes to 3, a drop at
            // 6 goes to 7. A tie goes to the left edge.
            at = (intended - s <= e - intended) ? s : e;
        }
        rest.insert(at, movedColumn);
        order = rest;
    }
    // pinned columns first, then every band as one block in the order of first appearance
    QList<int> keys;
    QHash<int, QList<int>> members;
    for (int logical : std::as_const(order)) {
        // Columns that may not be moved are taken out of their band's block and lead the order.
        if (m_model && !m_model->column(logical).movable) {
            desired << logical;
            continue;
        }
        const int key = bandKey(logical);
        if (!members.contains(key))
            keys << key;
        members[key] << logical;
    }
    // the blocks of fixed bands stand first
    for (int key : std::as_const(keys))
        if (key >= 0 && m_bands.value(key).fixedLeft)
            desired << members.value(key);
    for (int key : std::as_const(keys))
        if (key < 0 || !m_bands.value(key).fixedLeft)
            desired << members.value(key);
    // Each moveSection() emits sectionMoved, which would call back into this method in the middle
    // of the rearrangement.
    m_fixing = true;
    // After each step the positions up to target are final, since a section is fetched from
    // further right and shifts only those behind it.
    for (int target = 0; target < desired.size(); ++target) {
        const int from = visualIndex(desired.at(target));
        if (from != target)
            moveSection(from, target);
    }
    m_fixing = false;
    layoutFilterEditors();
    viewport()->update();
}

// Puts all columns of a band, in their present order, before the first column of beforeBand. With
// -1, or a band that has no columns, they go to the end.
void GridHeader::moveBand(int band, int beforeBand)
{
    if (band < 0 || band >= m_bands.size() || band == beforeBand)
        return;
    QList<int> order;
    for (int v = 0; v < count(); ++v)
        order << logicalIndex(v);
    QList<int> moving;
    QList<int> rest;
    for (int logical : std::as_const(order))
        (columnBand(logical) == band ? moving : rest) << logical;
    int at = int(rest.size());
    if (beforeBand >= 0) {
        for (int i = 0; i < rest.size(); ++i) {
            if (columnBand(rest.at(i)) == beforeBand) {
                at = i;
                break;
            }
        }
    }
    for (int i = 0; i < moving.size(); ++i)
        rest.insert(at + i, moving.at(i));
    m_fixing = true;
    for (int target = 0; target < rest.size(); ++target) {
        const int from = visualIndex(rest.at(target));
        if (from != target)
            moveSection(from, target);
    }
    m_fixing = false;
    // The move may have put the band ahead of pinned columns or fixed bands; this pass puts those
    // back in front.
    keepBandsTogether();
}

// Runs after QHeaderView has already moved the section, so the column's current position is the
// user's intended one. Moves made by the header itself are ignored here.
void GridHeader::onSectionMoved(int logical, int, int)
{
    if (m_fixing)
        return;
    keepBandsTogether(logical);
}

void GridHeader::paintEvent(QPaintEvent *event)
{
    const bool stacked = isStacked();
    // Stacked captions do not match the flat sections the base class would paint, so it is skipped
    // and the captions are drawn below. Otherwise the base class calls paintSection() for each
    // section.
    if (!stacked)
        QHeaderView::paintEvent(event);
    QPainter p(viewport());
    const int width = viewport()->width();
    if (stacked) {
        // the captions in their rows, the fixed ones over the scrolled ones
        p.fillRect(viewport()->rect(), palette().color(QPalette::Button));
        const bool scrolled = offset() > 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int l = 0; l < count(); ++l) {
                // The empty rectangle is unused here, since paintSection() takes its place from
                // captionRect() when stacked.
                if (!isSectionHidden(l) && (scrolled && m_fixedColumns.contains(l)) == (pass == 1))
                    paintSection(&p, QRect(), l);
            }
        }
    }
    if (m_bandsVisible) {
        // the style may leave a clip on the painter: the filter row below must not inherit it
        p.save();
        const int h = bandHeight();
        // background over columns without a band
        QStyleOptionHeader empty;
        initStyleOption(&empty);
        empty.rect = QRect(0, 0, width, h);
        empty.text.clear();
        empty.section = 0;
        style()->drawControl(QStyle::CE_HeaderSection, &empty, &p, this);
        // fixed bands last: they lie over the scrolled ones
        QList<int> order;
        for (int b = 0; b < m_bands.size(); ++b)
            if (!m_bands.at(b).fixedLeft)
                order << b;
        for (int b = 0; b < m_bands.size(); ++b)
            if (m_bands.at(b).fixedLeft)
                order << b;
        for (int b : std::as_const(order)) {
            // only the visible part: a wide band's caption centres in what the user sees
            const int from = m_bands.at(b).fixedLeft || offset() <= 0 ? 0 : fixedWidth();
            const QRect r = bandRect(b).intersected(QRect(from, 0, width - from, h));
            if (r.isEmpty())
                continue;
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = r;
            opt.text = m_bands.at(b).caption;
            opt.textAlignment = Qt::AlignCenter;
            opt.position = QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        }
        p.restore();
    }
    // Zero when stacked, because the second pass above has already drawn the fixed captions on
    // top.
    const int fixed = offset() > 0 && !stacked ? fixedWidth() : 0;
    if (fixed > 0) {
        // the fixed columns and their bands at their unscrolled place, over the scrolled ones
        const int captionBottom = (m_bandsVisible ? bandHeight() : 0) + captionsHeight();
        p.fillRect(QRect(0, 0, fixed, captionBottom), palette().color(QPalette::Button));
        QList<int> fixedBands;
        for (int c : std::as_const(m_fixedColumns)) {
            if (c < 0 || c >= count() || isSectionHidden(c))
                continue;
            // The base class painted this section at its scrolled position; sectionPosition() is
            // the unscrolled one.
            paintSection(&p, QRect(sectionPosition(c), 0, sectionSize(c), height()), c);
            const int b = columnBand(c);
            if (b >= 0 && !fixedBands.contains(b))
                fixedBands << b;
        }
        for (int b : std::as_const(fixedBands)) {
            // When not stacked, bandRect() gives the scrolled position, so adding the offset
            // undoes the scroll: a band starting at 0 with offset 120 has left -120 and returns to
            // 0.
            const QRect r = bandRect(b).translated(offset(), 0);
            if (r.isEmpty() || !m_bandsVisible)
                continue;
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = r;
            opt.text = m_bands.at(b).caption;
            opt.textAlignment = Qt::AlignCenter;
            opt.position = QStyleOptionHeader::Middle;
            p.save();
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
            p.restore();
        }
    }
    if (m_filterRow) {
        const int top = (m_bandsVisible ? bandHeight() : 0) + captionsHeight();
        p.fillRect(QRect(0, top, width, filterRowsHeight()), palette().color(QPalette::Base));
        p.setPen(palette().color(QPalette::Mid));
        // The line sits on the last pixel row of each filter line, which the editors' inset leaves
        // uncovered.
        for (int r = 1; r <= subRows(); ++r)
            p.drawLine(0, top + r * filterRowHeight() - 1, width, top + r * filterRowHeight() - 1);
        if (filterPromptShown()) {
            p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
            // Drawn on the viewport below the editors, and seen through them because their base
            // colour is transparent.
            p.drawText(QRect(4, top, width - 8, filterRowHeight()), Qt::AlignLeft | Qt::AlignVCenter, m_filterPrompt);
        }
    }
}

// Takes logical columns and does not move any section; the columns are expected to stand first in
// the visual order.
void GridHeader::setFixedColumns(const QList<int> &columns)
{
    if (m_fixedColumns == columns)
        return;
    m_fixedColumns = columns;
    viewport()->update();
}

// Sums the flat section sizes of the visible fixed columns. This equals the right edge of the
// fixed area as long as they stand at the left.
int GridHeader::fixedWidth() const
{
    int width = 0;
    for (int c : m_fixedColumns)
        if (c >= 0 && c < count() && !isSectionHidden(c))
            width += sectionSize(c);
    return width;
}

// Translates mouse events from what the user sees to the flat, scrolled sections of QHeaderView,
// then passes a changed copy to the base class, which calls the handlers below. The order matters:
// stacked edges first, then filter buttons and captions, then fixed columns.
bool GridHeader::viewportEvent(QEvent *event)
{
    // a press or move over the fixed columns while scrolled acts on the fixed column there
    const auto type = event->type();
    const bool isMouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                       || type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick;
    if (isMouse && isStacked()) {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint pos = me->position().toPoint();
        // the right edge of a stacked caption is dragged to widen or narrow its column (the
        // flat section edges that QHeaderView knows lie elsewhere)
        if (m_resizeColumn >= 0 || stackedEdgeAt(pos) >= 0) {
            if (stackedResize(me))
                return true;
        } else if (type == QEvent::MouseMove && me->buttons() == Qt::NoButton && viewport()->testAttribute(Qt::WA_SetCursor)) {
            // The mouse has left an edge with no button down, so the resize cursor set by
            // stackedResize() is taken back.
            viewport()->unsetCursor();
        }
        // stacked captions: a press on a caption acts on that column's section (sorting, the
        // filter button, dragging out for grouping)
        const int top = m_bandsVisible ? bandHeight() : 0;
        const int column = pos.y() >= top && pos.y() < top + captionsHeight() ? captionAt(pos) : -1;
        if (column >= 0) {
            // Tested with the real position, because the copy sent below points at the middle of
            // the flat section and would miss the button.
            if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton
                && filterButtonRect(column).contains(pos)) {
                Q_EMIT filterButtonClicked(column, mapToGlobal(pos));
                event->accept();
                return true;
            }
            // The middle of the flat section makes QHeaderView find this column and keeps the
            // point away from the section edges, where it would start a resize of its own.
            const QPointF at(sectionViewportPosition(column) + sectionSize(column) / 2, top + captionHeight() / 2);
            QMouseEvent moved(type, at, me->scenePosition(), me->globalPosition(), me->button(), me->buttons(),
                              me->modifiers());
            const bool taken = QHeaderView::viewportEvent(&moved);
            // The sender looks at the original event, so the copy's accepted state has to be
            // carried over.
            event->setAccepted(moved.isAccepted());
            return taken;
        }
        // A blank spot between stacked captions is swallowed; the base class would take it for the
        // flat section lying there.
        if (pos.y() >= top && pos.y() < top + captionsHeight()) {
            event->accept();
            return true;
        }
    }
    if (offset() > 0 && !m_fixedColumns.isEmpty()
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
            || type == QEvent::MouseButtonDblClick)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF pos = mouse->position();
        if (pos.x() >= 0 && pos.x() < fixedWidth()) {
            // With offset 100 and fixed columns 80 wide, a press at x 30 becomes -70, which is
            // where QHeaderView has that column while scrolled.
            QMouseEvent moved(type, QPointF(pos.x() - offset(), pos.y()), mouse->scenePosition(), mouse->globalPosition(),
                              mouse->button(), mouse->buttons(), mouse->modifiers());
            const bool taken = QHeaderView::viewportEvent(&moved);
            event->setAccepted(moved.isAccepted());
            return taken;
        }
    }
    return QHeaderView::viewportEvent(event);
}

// Finds the column whose right edge can be gripped at a point, or -1. A caption covering x 0 to 99
// has its edge at 100 and is gripped from 97 to 103.
int GridHeader::stackedEdgeAt(const QPoint &pos) const
{
    // a few pixels either side of a caption's right edge; a fixed column lies over the rest
    constexpr int grip = 3;
    int found = -1;
    for (int l = 0; l < count(); ++l) {
        const QRect r = captionRect(l);
        if (r.isEmpty() || pos.y() < r.top() || pos.y() > r.bottom() || std::abs(pos.x() - (r.right() + 1)) > grip)
            continue;
        if (m_fixedColumns.contains(l))
            return l;
        found = l;
    }
    return found;
}

// Handles press, drag and release on a stacked caption's edge, with m_resizeColumn at 0 or more
// while a drag runs. Answers true when the event is used up, and false to let it go on as an
// ordinary caption event.
bool GridHeader::stackedResize(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseMove:
        if (m_resizeColumn >= 0 && (event->buttons() & Qt::LeftButton)) {
            // The width is computed from the values at the press, not from the last move, so
            // errors do not add up and the edge returns with the mouse after hitting the minimum.
            // Width 80, pressed at x 200 and now at 230, gives 110.
            const int width = std::max(minimumSectionSize(), m_resizeWidth + pos.x() - m_resizeFrom);
            if (width != sectionSize(m_resizeColumn)) {
                resizeSection(m_resizeColumn, width);
                viewport()->update();
            }
            event->accept();
            return true;
        }
        // Hovering with no button down over an edge shows the split cursor; viewportEvent()
        // removes it again.
        if (event->buttons() == Qt::NoButton) {
            viewport()->setCursor(Qt::SplitHCursor);
            event->accept();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton)
            return false;
        m_resizeColumn = stackedEdgeAt(pos);
        m_resizeFrom = pos.x();
        m_resizeWidth = m_resizeColumn >= 0 ? sectionSize(m_resizeColumn) : 0;
        event->accept();
        return m_resizeColumn >= 0;
    case QEvent::MouseButtonRelease:
        if (m_resizeColumn < 0)
            return false;
        m_resizeColumn = -1;
        event->accept();
        return true;
    case QEvent::MouseButtonDblClick:
        // no sorting by a double click on an edge
        event->accept();
        return true;
    default:
        return false;
    }
}

// Paints one caption with its sort arrow and filter button. When not stacked, rect covers the
// header's full height, so it is cut down to the caption's strip below the bands.
void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const int top = m_bandsVisible ? bandHeight() : 0;
    const QRect caption = isStacked() ? captionRect(logicalIndex)
                                      : QRect(rect.left(), rect.top() + top, rect.width(), captionHeight());
    // Styles may change pen, font or clip in the base class; the marks below need the painter as
    // it was.
    painter->save();
    QHeaderView::paintSection(painter, caption, logicalIndex);
    painter->restore();
    if (!m_model)
        return;
    const QList<GridSortKey> keys = m_model->sortKeys();
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i).column != logicalIndex)
            continue;
        const QRect arrow(caption.right() - 26, caption.top(), 10, caption.height());
        drawArrow(painter, arrow, keys.at(i).order == Qt::AscendingOrder, palette().color(QPalette::ButtonText));
        // With several sort keys, a small number gives the key's rank, starting at 1; a single key
        // needs none.
        if (keys.size() > 1) {
            QFont f = painter->font();
            // A 9 point font becomes 6.3, and 5 is the floor. A font set in pixels reports -1 and
            // so gets 5 as well.
            f.setPointSizeF(std::max(5.0, f.pointSizeF() * 0.7));
            painter->save();
            painter->setFont(f);
            painter->drawText(QRect(arrow.right(), caption.top() + 1, 10, caption.height() / 2),
                              Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
            painter->restore();
        }
    }
    const QRect button = filterButtonRect(logicalIndex);
    if (!button.isEmpty()) {
        // The button is coloured only while the column's filter takes effect; a text kept with the
        // filter switched off leaves it grey.
        const bool active = !m_model->filterText(logicalIndex).isEmpty() && m_model->isFilterActive();
        const QRect r = button.translated(0, 0);
        drawArrow(painter, r, false, active ? QColor(0, 90, 200) : palette().color(QPalette::Mid));
    }
}

// Sorts a left press by area: band, filter row, filter button or caption. Just the last goes on to
// QHeaderView, so the others cannot start a sort or a section move. The position may already have
// been mapped by viewportEvent().
void GridHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_dragStarted = false;
    m_pressBand = -1;
    m_pressSection = -1;
    if (event->button() == Qt::LeftButton) {
        if (m_bandsVisible && pos.y() < bandHeight()) {
            m_pressBand = bandAt(pos);
            event->accept();
            return;
        }
        const int top = (m_bandsVisible ? bandHeight() : 0) + captionsHeight();
        if (m_filterRow && pos.y() >= top) {
            // a click on the prompt starts the filter of the column under it
            if (QWidget *e = filterWidget(filterColumnAt(pos)); e && e->isEnabled())
                e->setFocus(Qt::MouseFocusReason);
            event->accept();
            return;
        }
        const int logical = logicalIndexAt(pos);
        if (logical >= 0 && filterButtonRect(logical).contains(pos)) {
            Q_EMIT filterButtonClicked(logical, mapToGlobal(pos));
            event->accept();
            return;
        }
        // Remembered for mouseMoveEvent(), which needs the column and the starting point when the
        // drag leaves the header.
        m_pressSection = logical;
        m_pressPos = pos;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A band drag is settled on release, so the moves in between are kept from the base class.
    if (m_pressBand >= 0) {
        event->accept();
        return;
    }
    // The pointer must be more than 8 pixels above the header, so that a slightly unsteady
    // sideways move does not turn into a grouping drag.
    if (m_pressSection >= 0 && (event->buttons() & Qt::LeftButton) && !m_dragStarted && pos.y() < -8 && m_model
        && m_model->column(m_pressSection).groupable && m_model->sourceColumn(m_pressSection) >= 0) {
        // dragged up out of the header: end the section move and drag the column instead
        const int column = m_pressSection;
        m_dragStarted = true;
        // The base class still believes a section is pressed. This release, placed at the point of
        // the press, ends that state, and the blocked signals keep it from counting as a click
        // that sorts.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(m_pressPos), event->globalPosition(), Qt::LeftButton,
                            Qt::NoButton, event->modifiers());
        blockSignals(true);
        QHeaderView::mouseReleaseEvent(&release);
        blockSignals(false);
        auto *mime = new QMimeData;
        // The data is the logical column as decimal text.
        mime->setData(QLatin1String(GridMime::Column), QByteArray::number(column));
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        const QRect r(sectionViewportPosition(column), 0, sectionSize(column), height());
        drag->setPixmap(viewport()->grab(r));
        // exec() returns when the drag has ended, so the pressed section is forgotten afterwards.
        // m_dragStarted stays set to swallow leftover moves until a release or the next press.
        drag->exec(Qt::MoveAction);
        m_pressSection = -1;
        return;
    }
    if (m_dragStarted)
        return;
    QHeaderView::mouseMoveEvent(event);
}

// Ends a band drag, a column drag or an ordinary click, in that order. Only the last reaches
// QHeaderView, which then emits its click signals.
void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressBand >= 0) {
        const int target = bandAt(event->position().toPoint());
        const int from = m_pressBand;
        m_pressBand = -1;
        if (target >= 0 && target != from) {
            // A band dropped on one further right goes behind it, one dropped on a band further
            // left goes before it. With bands A, B, C, dropping A on B gives B, A, C and dropping
            // C on B gives A, C, B.
            const bool right = bandRect(target).left() > bandRect(from).left();
            int before = target;
            if (right) {
                // the band that follows the target's block
                before = -1;
                const QRect t = bandRect(target);
                int best = INT_MAX;
                for (int b = 0; b < m_bands.size(); ++b) {
                    const QRect r = bandRect(b);
                    if (!r.isEmpty() && r.left() >= t.right() && r.left() < best && b != from) {
                        best = r.left();
                        before = b;
                    }
                }
            }
            moveBand(from, before);
        }
        event->accept();
        return;
    }
    if (m_dragStarted) {
        m_dragStarted = false;
        event->accept();
        return;
    }
    m_pressSection = -1;
    // Stored before the base class runs, because it emits the click signals from there and their
    // receivers can ask clickModifiers().
    m_clickModifiers = event->modifiers();
    QHeaderView::mouseReleaseEvent(event);
}

Qt::KeyboardModifiers GridHeader::clickModifiers() const
{
    return m_clickModifiers;
}

void GridHeader::resizeEvent(QResizeEvent *event)
{
    QHeaderView::resizeEvent(event);
    layoutFilterEditors();
}

// A group dragged onto the header is accepted here; other data is left to the base class.
void GridHeader::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(GridMime::Group)))
        event->acceptProposedAction();
    else
        QHeaderView::dragEnterEvent(event);
}

void GridHeader::dropEvent(QDropEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(GridMime::Group))) {
        // The data is read as a decimal number and handed on as it is; taking the group away is up
        // to the receiver of the signal.
        Q_EMIT groupDroppedOnHeader(event->mimeData()->data(QLatin1String(GridMime::Group)).toInt());
        event->acceptProposedAction();
        return;
    }
    QHeaderView::dropEvent(event);
}
