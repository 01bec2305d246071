// The preview of a prepared report: zoom, pages, find, outline, drill-down, editing, outputs.
#include "rpt_preview.h"

#include "rpt_engine.h"
#include "rpt_mail.h"
#include "rpt_prepared.h"
#include "rpt_renderer.h"

#include <core/base/fw_exceptions.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Shows one page of a report at a time and lets the user zoom, turn pages, search, edit texts and
// send the report to outputs. The private state holds the preview's own copy of the report, the
// current page and the zoom; the toolbar, the outline and the page widget act on it through the
// public methods. Changes of page, zoom, size or report end in updateZoom(), which resizes and
// repaints the page widget. An engine is needed only to prepare the report again, and each new
// preparation replaces the shown copy.
constexpr int kOutlineWidth = 120;

// The page itself, painted at the zoom's scale.
class PageView : public QWidget
{
public:
    // Keeps a plain pointer to the preview's private state and reads page and zoom from it at each
    // event, so it has no copy to fall out of step.
    explicit PageView(TRPreview::Private *owner) : m_owner(owner) {}
    double pixelsPerMm() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    TRPreview::Private *m_owner;
};

} // namespace

class TRPreview::Private
{
public:
    TRPreview *q = nullptr;
    TRPreparedReport report;
    // Not owned and null until setEngine(); refresh, collapse and expand do nothing without it.
    TREngine *engine = nullptr;
    int page = 0;
    double zoom = 1;
    // Factor keeps the number in zoom; the other two work it out again from the visible area at
    // each updateZoom().
    enum Mode { Factor, WholePage, PageWidth } mode = Factor;
    bool editMode = false;
    QString lastFind;
    QList<QToolBar *> bars;
    QComboBox *zoomBox = nullptr;
    QLineEdit *findEdit = nullptr;
    QTreeWidget *outline = nullptr;
    QScrollArea *scroll = nullptr;
    PageView *view = nullptr;

    // Null for an empty report. Only the upper bound is tested, because setReport() and
    // setPageIndex() keep page at 0 or more.
    const TRPreparedPage *currentPage() const
    {
        return page < report.pageCount() ? &report.pages.at(page) : nullptr;
    }

    // Brings the page widget in line with the page, the mode and the visible area. For example, at
    // 96 dpi a 210 mm page is 793.7 pixels wide at zoom 1, so with 816 pixels of viewport, 16 of
    // them left free, the page-width zoom is 800 / 793.7, about 1.008. Without a page an A4 sheet
    // stands in for the size.
    void updateZoom()
    {
        const TRPreparedPage *p = currentPage();
        const QSizeF mm = p ? p->size : QSizeF(210, 297);
        const double screen = view->logicalDpiX() / 25.4;
        const QSize avail = scroll->viewport()->size() - QSize(16, 16);
        if (mode == WholePage)
            zoom = qMin(avail.width() / (mm.width() * screen), avail.height() / (mm.height() * screen));
        else if (mode == PageWidth)
            zoom = avail.width() / (mm.width() * screen);
        // Limits typed factors and wheel steps as well as the fitted ones; a viewport smaller than
        // the free margin would otherwise give a negative zoom.
        zoom = qBound(0.1, zoom, 10.0);
        view->setFixedSize((mm * view->pixelsPerMm()).toSize());
        // Pages of equal size cause no resize, so the repaint has to be asked for.
        view->update();
        const QString text = QString::number(qRound(zoom * 100)) + u'%';
        if (mode == Factor && zoomBox->currentText() != text) {
            const QSignalBlocker block(zoomBox);
            zoomBox->setCurrentText(text);
        }
    }

    // Rebuilds the tree from the flat list. parents holds the path to the last item, and cutting
    // it to the entry's level leaves the parent at its end: levels 0, 1, 1, 0 give a root with two
    // children and then a second root. Each item stores its index in report.outline, so the tree
    // must be refilled whenever the report changes.
    void fillOutline()
    {
        outline->clear();
        QList<QTreeWidgetItem *> parents;
        for (int i = 0; i < report.outline.size(); ++i) {
            const TROutlineItem &o = report.outline.at(i);
            while (parents.size() > o.level)
                parents.removeLast();
            auto *item = parents.isEmpty() ? new QTreeWidgetItem(outline) : new QTreeWidgetItem(parents.last());
            item->setText(0, o.text);
            item->setData(0, Qt::UserRole, i);
            parents.append(item);
        }
        outline->expandAll();
    }

    void showError(const EFWError &e) { QMessageBox::warning(q, QStringLiteral("Отчет"), e.message()); }

    void exportTo(const TRExportFilter &f)
    {
        // The description serves as the title and, with the suffix, as the file filter: "PDF" and
        // "pdf" would give "PDF (*.pdf)". An empty path means the user cancelled.
        const QString path = QFileDialog::getSaveFileName(q, f.description, QString(),
            f.description + QStringLiteral(" (*.") + f.suffix + u')');
        if (path.isEmpty())
            return;
        try {
            TRRenderer::exportTo(report, f.name, path);
        } catch (const EFWError &e) {
            showError(e);
        }
    }
};

// About 3.78 at 96 dpi and zoom 1. Widget size, painting, mouse hits and outline jumps share this
// factor, so what is clicked is what was drawn.
double PageView::pixelsPerMm() const
{
    return m_owner->zoom * logicalDpiX() / 25.4;
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (const TRPreparedPage *page = m_owner->currentPage())
        TRRenderer::paintPage(p, *page, pixelsPerMm());
}

void PageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const TRPreparedPage *page = m_owner->currentPage();
    if (!m_owner->editMode || !page)
        return;
    // Back from pixels to the millimetres of the placed rectangles: pixel 378 at 3.78 pixels per
    // millimetre is 100 mm.
    const QPointF mm = event->position() / pixelsPerMm();
    for (int b = 0; b < page->bands.size(); ++b) {
        const auto &objects = page->bands.at(b).objects;
        for (int o = 0; o < objects.size(); ++o) {
            // The first text in band and object order wins, so of two overlapping texts the one
            // placed earlier is edited.
            if (objects.at(o).kind != TRPlacedObject::Text || !objects.at(o).rect.contains(mm))
                continue;
            bool ok = false;
            const QString text = QInputDialog::getMultiLineText(this,
                QStringLiteral("Редактировать отчет"), QString(), objects.at(o).text, &ok);
            if (ok)
                m_owner->q->setPlacedText(b, o, text);
            return;
        }
    }
}

void PageView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        // Goes through setZoom(), so a wheel step also leaves the whole-page and page-width modes.
        m_owner->q->setZoom(m_owner->zoom * (delta > 0 ? 1.1 : 1 / 1.1));
        return;
    }
    QScrollBar *bar = m_owner->scroll->verticalScrollBar();
    // The page turns only when the bar already stands at its end; the step that reaches the end
    // just scrolls. A page that fits has equal minimum and maximum, so there each step turns a
    // page. Going forward starts at the top of the new page, going back at the bottom.
    if (delta < 0 && bar->value() >= bar->maximum() && m_owner->page + 1 < m_owner->report.pageCount()) {
        m_owner->q->nextPage();
        bar->setValue(bar->minimum());
        return;
    }
    if (delta > 0 && bar->value() <= bar->minimum() && m_owner->page > 0) {
        m_owner->q->previousPage();
        bar->setValue(bar->maximum());
        return;
    }
    // Left unaccepted, the event passes on to the scroll area, which does the ordinary scrolling.
    event->ignore();
}

TRPreview::TRPreview(QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->q = this;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Three rows of commands, so that none is pushed into an overflow menu and the find box
    // keeps its width however long the captions are: zoom and outputs, the pages, then find,
    // outline and editing.
    auto newBar = [this, layout](const char *name) {
        auto *bar = new QToolBar(this);
        bar->setObjectName(QLatin1String(name));
        layout->addWidget(bar);
        d->bars.append(bar);
        return bar;
    };
    QToolBar *bar = newBar("PreviewTools");
    QToolBar *pagesBar = newBar("PreviewPageTools");
    QToolBar *findBar = newBar("PreviewFindTools");
    // Captures bar by reference: pointing bar at another toolbar further down sends the actions
    // added after that to the other row.
    auto add = [this, &bar](const char *name, const QString &text, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    d->zoomBox = new QComboBox(this);
    d->zoomBox->setEditable(true);
    // The box is sized for six characters, so the long captions in its list don't widen it.
    d->zoomBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    d->zoomBox->setMinimumContentsLength(6);
    d->zoomBox->addItems({QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
        QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("Вся страница"),
        QStringLiteral("По ширине")});
    d->zoomBox->setCurrentText(QStringLiteral("100%"));
    // textActivated comes from the user's choice only, so the text that updateZoom() writes into
    // the box doesn't come back here as a new zoom.
    connect(d->zoomBox, &QComboBox::textActivated, this, &TRPreview::setZoomText);
    bar->addWidget(d->zoomBox);
    add("actZoom100", QStringLiteral("100%"), [this] { setZoom(1); });
    add("actWholePage", QStringLiteral("Вся страница"), [this] { zoomWholePage(); });
    add("actPageWidth", QStringLiteral("По ширине"), [this] { zoomPageWidth(); });
    bar->addSeparator();
    add("actPrint", QStringLiteral("Печать"), [this] {
        try {
            TRRenderer::printDefault(d->report, true, this);
        } catch (const EFWError &e) {
            d->showError(e);
        }
    });
    auto *exportMenu = new QMenu(this);
    for (const TRExportFilter &f : TRRenderer::exportFilters())
        exportMenu->addAction(f.description, this, [this, f] { d->exportTo(f); });
    // The action does nothing itself; the export happens in the entries of its menu.
    QAction *exp = add("actExport", QStringLiteral("Сохранить"), [] {});
    exp->setMenu(exportMenu);
    add("actMail", QStringLiteral("Почта"), [this] {
        TRMailDialog dialog(d->report, QStringLiteral("Отчет"), this);
        dialog.exec();
    });
    bar = pagesBar;
    add("actFirst", QStringLiteral("Первая"), [this] { firstPage(); });
    add("actPrior", QStringLiteral("Предыдущая"), [this] { previousPage(); });
    add("actNext", QStringLiteral("Следующая"), [this] { nextPage(); });
    add("actLast", QStringLiteral("Последняя"), [this] { lastPage(); });
    bar = findBar;
    d->findEdit = new QLineEdit(this);
    d->findEdit->setObjectName(QStringLiteral("findEdit"));
    d->findEdit->setPlaceholderText(QStringLiteral("Найти"));
    d->findEdit->setMinimumWidth(d->findEdit->fontMetrics().horizontalAdvance(QStringLiteral("Поиск по отчету")) + 24);
    bar->addWidget(d->findEdit);
    connect(d->findEdit, &QLineEdit::returnPressed, this, [this] { find(d->findEdit->text()); });
    add("actFind", QStringLiteral("Найти"), [this] { find(d->findEdit->text()); });
    bar->addSeparator();
    QAction *tree = add("actOutline", QStringLiteral("Дерево"), [this](bool on) { setOutlineVisible(on); });
    tree->setCheckable(true);
    add("actCollapseAll", QStringLiteral("Свернуть все"), [this] { collapseAll(); });
    add("actExpandAll", QStringLiteral("Развернуть все"), [this] { expandAll(); });
    QAction *edit = add("actEdit", QStringLiteral("Редактировать отчет"), [this](bool on) { setEditMode(on); });
    edit->setCheckable(true);

    auto *splitter = new QSplitter(this);
    d->outline = new QTreeWidget(splitter);
    d->outline->setHeaderHidden(true);
    d->outline->setFixedWidth(kOutlineWidth);
    d->outline->hide();
    connect(d->outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const TROutlineItem &o = d->report.outline.at(item->data(0, Qt::UserRole).toInt());
        // The page goes first, as it may change the widget's size and so the scroll range. The
        // height is then turned into pixels: 100 mm at 3.78 pixels per millimetre scrolls to about
        // 378.
        setPageIndex(o.page);
        d->scroll->verticalScrollBar()->setValue(int(o.top * d->view->pixelsPerMm()));
    });
    d->scroll = new QScrollArea(splitter);
    d->scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    d->scroll->setBackgroundRole(QPalette::Dark);
    d->view = new PageView(d.get());
    // The scroll area takes ownership of the page widget, which was made without a parent.
    d->scroll->setWidget(d->view);
    layout->addWidget(splitter, 1);
    // Must stay last: it uses the zoom box, the scroll area and the page widget created above.
    d->updateZoom();
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares that class.
TRPreview::~TRPreview() = default;

// Keeps the current page where it can: page 7 of a report that now has 3 pages becomes index 2,
// and an empty report gives 0. The signal is sent even when the number stays the same, since the
// page count may have changed.
void TRPreview::setReport(const TRPreparedReport &report)
{
    d->report = report;
    d->page = qBound(0, d->page, qMax(0, report.pageCount() - 1));
    d->fillOutline();
    d->updateZoom();
    Q_EMIT pageChanged(d->page);
}

const TRPreparedReport &TRPreview::report() const
{
    return d->report;
}

void TRPreview::setEngine(TREngine *engine)
{
    d->engine = engine;
}

bool TRPreview::refresh()
{
    if (!d->engine)
        return false;
    try {
        // The new report is set only after prepare() has returned, so a failure leaves the old one
        // on screen. An EAbort ends quietly, without a message.
        setReport(d->engine->prepare());
        return true;
    } catch (const EAbort &) {
        return false;
    } catch (const EFWError &e) {
        d->showError(e);
        return false;
    }
}

int TRPreview::pageIndex() const
{
    return d->page;
}

int TRPreview::pageCount() const
{
    return d->report.pageCount();
}

// The single place that clamps, which lets the four methods below pass numbers out of range:
// previousPage() on the first page asks for -1 and stays at 0. Nothing is emitted when the page
// doesn't change.
void TRPreview::setPageIndex(int page)
{
    page = qBound(0, page, qMax(0, pageCount() - 1));
    if (page == d->page)
        return;
    d->page = page;
    d->updateZoom();
    Q_EMIT pageChanged(page);
}

void TRPreview::firstPage() { setPageIndex(0); }
void TRPreview::previousPage() { setPageIndex(d->page - 1); }
void TRPreview::nextPage() { setPageIndex(d->page + 1); }
void TRPreview::lastPage() { setPageIndex(pageCount() - 1); }

double TRPreview::zoom() const
{
    return d->zoom;
}

void TRPreview::setZoom(double factor)
{
    d->mode = Private::Factor;
    d->zoom = factor;
    d->updateZoom();
}

void TRPreview::setZoomText(const QString &text)
{
    const QString t = text.trimmed();
    if (t == u"Вся страница") {
        zoomWholePage();
        return;
    }
    if (t == u"По ширине") {
        zoomPageWidth();
        return;
    }
    QString number = t;
    number.remove(u'%');
    bool ok = false;
    const double percent = number.trimmed().toDouble(&ok);
    if (ok && percent > 0)
        setZoom(percent / 100);
    else
        d->updateZoom();
}

void TRPreview::zoomWholePage()
{
    d->mode = Private::WholePage;
    d->updateZoom();
}

void TRPreview::zoomPageWidth()
{
    d->mode = Private::PageWidth;
    d->updateZoom();
}

bool TRPreview::find(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Repeating the same text starts after the current page, a new text on the current page
    // itself. With hits on pages 0 and 3 and page 0 shown, three searches give 0, 3 and 0 again,
    // the last through the second search from the start. A page with several hits is visited once
    // per round.
    const int from = text == d->lastFind ? d->page + 1 : d->page;
    d->lastFind = text;
    int found = d->report.findText(text, from);
    if (found < 0)
        found = d->report.findText(text, 0);
    if (found < 0)
        return false;
    setPageIndex(found);
    return true;
}

bool TRPreview::outlineVisible() const
{
    // isHidden() tells the tree's own state; isVisible() would also be false while the preview
    // itself isn't shown.
    return !d->outline->isHidden();
}

void TRPreview::setOutlineVisible(bool visible)
{
    d->outline->setVisible(visible);
    // the page's room changes with the outline once the splitter has laid it out: a whole-page
    // or page-width zoom follows it
    QTimer::singleShot(0, this, [this] { d->updateZoom(); });
    if (QAction *a = action(QStringLiteral("actOutline"))) {
        const QSignalBlocker block(a);
        a->setChecked(visible);
    }
}

// Collapsing changes the engine, and only the new preparation in refresh() makes it visible. Texts
// edited by hand are lost then, because the whole report is replaced.
void TRPreview::collapseAll()
{
    if (!d->engine)
        return;
    d->engine->setAllCollapsed(true);
    refresh();
}

void TRPreview::expandAll()
{
    if (!d->engine)
        return;
    d->engine->setAllCollapsed(false);
    refresh();
}

bool TRPreview::editMode() const
{
    return d->editMode;
}

void TRPreview::setEditMode(bool on)
{
    d->editMode = on;
    if (QAction *a = action(QStringLiteral("actEdit"))) {
        const QSignalBlocker block(a);
        a->setChecked(on);
    }
}

// The indexes refer to the current page, and those out of range are ignored. Only the preview's
// copy changes, not the report given to setReport(); printing, export and mail are handed this
// edited copy.
void TRPreview::setPlacedText(int band, int object, const QString &text)
{
    if (d->page >= pageCount())
        return;
    auto &bands = d->report.pages[d->page].bands;
    if (band < 0 || band >= bands.size() || object < 0 || object >= bands[band].objects.size())
        return;
    bands[band].objects[object].text = text;
    d->view->update();
}

QComboBox *TRPreview::zoomBox() const
{
    return d->zoomBox;
}

// Actions are found by object name because each toolbar owns the ones added to it. The export
// menu's entries belong to the menu and have no such names.
QAction *TRPreview::action(const QString &objectName) const
{
    for (QToolBar *bar : d->bars) {
        if (QAction *a = bar->findChild<QAction *>(objectName))
            return a;
    }
    return nullptr;
}

// The fitted modes depend on the visible area, so they are worked out again at the new size; a
// fixed factor stays as it is.
void TRPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    d->updateZoom();
}
