// The footer row of the data grid.
#include <forms/grid/grid_footer.h>

#include <forms/grid/grid_header.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

// Paints a line of summary texts under the columns of a grid and lets the user choose a column's
// summary kind from a menu. The texts come from the model's footerTexts() at each paint or
// tooltip, and the geometry comes from the view's header, so header changes merely trigger a
// repaint. The height is fixed in refresh(), which has to run again when the number of summary
// lines or header sub-rows changes. Painting, tooltips and the menu share columnRect(), so a hit
// test finds the same cell the user sees. A menu choice leaves as a signal; the footer itself does
// not change the model.
GridFooter::GridFooter(GridView *view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(view->header(), &QHeaderView::sectionResized, this, [this]() { update(); });
    connect(view->header(), &QHeaderView::sectionMoved, this, [this]() { update(); });
    connect(view->header(), &QHeaderView::geometriesChanged, this, [this]() { update(); });
}

void GridFooter::setGridModel(GridProxyModel *model)
{
    m_model = model;
    refresh();
}

// The column with the most summaries sets the line count. It is at least 1, so the footer keeps
// its height without a model or summaries.
int GridFooter::lines() const
{
    int n = 1;
    if (m_model)
        for (int c = 0; c < m_model->columnCount(); ++c)
            n = std::max(n, int(m_model->footerTexts(c).size()));
    return n;
}

GridHeader *GridFooter::gridHeader() const
{
    return qobject_cast<GridHeader *>(m_view->header());
}

// The 8 spare pixels are 4 above and 4 below the text, made of the frame inset and the text inset
// in paintEvent(). Three lines of a 16 pixel font give 56.
int GridFooter::blockHeight() const
{
    return lines() * fontMetrics().height() + 8;
}

QSize GridFooter::sizeHint() const
{
    // stacked columns get their summaries on the footer line of their own sub-row
    const GridHeader *h = gridHeader();
    return QSize(100, blockHeight() * (h ? h->subRows() : 1));
}

void GridFooter::refresh()
{
    setFixedHeight(sizeHint().height());
    update();
}

// The viewport's x is added because header positions count from the viewport, while the footer
// also spans what lies left of it. With a GridHeader a hidden column gets a rectangle of width 0,
// and a scrolled grid keeps its fixed columns in place.
QRect GridFooter::columnRect(int column) const
{
    const int left = m_view->viewport()->x();
    if (const GridHeader *h = gridHeader()) {
        const GridCellPlace place = h->shownPlace(column);
        return QRect(left + place.x, place.row * blockHeight(), place.width, blockHeight());
    }
    const int x = left + m_view->header()->sectionViewportPosition(column);
    return QRect(x, 0, m_view->header()->sectionSize(column), height());
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (!m_model)
        return;
    const QHeaderView *h = m_view->header();
    const GridHeader *gh = gridHeader();
    // fixed columns last: their summaries lie over those scrolled under them
    for (int pass = 0; pass < 2; ++pass) {
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (h->isSectionHidden(c) || (gh && gh->isShownFixed(c)) != (pass == 1))
                continue;
            const QRect cell = columnRect(c);
            // This wipes the scrolled summaries underneath, and it comes before the check for
            // empty texts so that a fixed column without summaries covers them too.
            if (pass == 1)
                p.fillRect(cell, palette().color(QPalette::Button));
            const QRect r = cell.adjusted(1, 2, -1, -2);
            const QStringList texts = m_model->footerTexts(c);
            if (texts.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::Mid));
            p.setBrush(palette().color(QPalette::Base).darker(102));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::ButtonText));
            const int lh = fontMetrics().height();
            for (int i = 0; i < texts.size(); ++i) {
                const QRect line(r.left() + 3, r.top() + 2 + i * lh, r.width() - 6, lh);
                p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, shownText(texts.at(i), line.width()));
            }
        }
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
}

QString GridFooter::shownText(const QString &text, int width) const
{
    // a sum is never shown cut: what does not fit shows as "###", the value is in the tooltip
    return fontMetrics().horizontalAdvance(text) <= width ? text : QStringLiteral("###");
}

// A fixed column wins over a scrolled one at the same point, matching the paint order. Answers -1
// where no column lies.
int GridFooter::columnAt(const QPoint &pos) const
{
    const GridHeader *gh = gridHeader();
    int found = -1;
    for (int c = 0; c < m_view->header()->count(); ++c) {
        if (m_view->header()->isSectionHidden(c) || !columnRect(c).contains(pos))
            continue;
        if (gh && gh->isShownFixed(c))
            return c;
        found = c;
    }
    return found;
}

bool GridFooter::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_model) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int column = columnAt(help->pos());
        const QStringList texts = column >= 0 ? m_model->footerTexts(column) : QStringList();
        // The tooltip carries the full texts, including those painted as "###". Passing the
        // column's rectangle makes it close when the mouse leaves that column.
        if (texts.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), texts.join(u'\n'), this, columnRect(column));
        return true;
    }
    return QWidget::event(event);
}

void GridFooter::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_model)
        return;
    const int column = columnAt(event->pos());
    // Columns with no source column behind them get no menu.
    if (column < 0 || m_model->sourceColumn(column) < 0)
        return;
    QMenu menu(this);
    const struct { const char *text; GridSummaryKind kind; } items[] = {
        {"Сумма", GridSummaryKind::Sum},        {"Минимум", GridSummaryKind::Min},
        {"Максимум", GridSummaryKind::Max},     {"Количество", GridSummaryKind::Count},
        {"Среднее", GridSummaryKind::Average}, {"Нет", GridSummaryKind::None}};
    for (const auto &item : items) {
        QAction *a = menu.addAction(QString::fromUtf8(item.text));
        const GridSummaryKind kind = item.kind;
        connect(a, &QAction::triggered, this, [this, column, kind]() { Q_EMIT summaryKindChosen(column, kind); });
    }
    // exec() blocks until the menu closes, so the menu on the stack outlives the actions'
    // handlers.
    menu.exec(event->globalPos());
}
