// The sheet widget over a workbook.
#include "sheet_view.h"

#include <forms/sheet/model/sheet_workbook.h>
#include <core/base/fw_exceptions.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Shows the active sheet of a workbook in a Qt table with sheet tabs below it, and prints it. The
// table model keeps only its size and reads cells from the workbook on demand; typed text goes to
// the workbook, whose signals then bring tabs, table size, merged spans and selection up to date.
// Selection travels both ways, and the shared m_syncing flag stops a change made by one side from
// echoing back. Tabs and model are updated before spans and selection, which depend on them.
// Printing reuses the delegate and the column and row sizes of the view.
constexpr int kSpareRows = 20;
constexpr int kSpareColumns = 5;
constexpr int kMinRows = 100;
constexpr int kMinColumns = 26;

} // namespace

// The size is taken at once, so the table is right before any signal arrives. The workbook is not
// owned and must outlive the model.
TSheetTableModel::TSheetTableModel(TSheetWorkbook *book, QObject *parent)
    : QAbstractTableModel(parent)
    , m_book(book)
{
    const QSize size = wanted();
    m_columns = size.width();
    m_rows = size.height();
}

// Returns the wanted size as (columns, rows): the used area plus a spare margin, no less than the
// minimum and no more than the sheet can hold. With the last used row at index 99 this gives 99 +
// 1 + 20 = 120 rows; with index 49 the 70 rows are raised to 100.
QSize TSheetTableModel::wanted() const
{
    const TSheetData &sheet = m_book->ActiveSheet();
    // A merged area can reach past the last filled cell, so merges are joined in to keep every
    // span inside the table.
    QRect used = m_book->UsedArea(m_book->ActiveSheetIndex());
    for (const QRect &m : sheet.merges)
        used = used.united(m);
    const int columns = std::min(kSheetMaxColumnIndex + 1, std::max(kMinColumns, used.isEmpty() ? 0 : used.right() + 1 + kSpareColumns));
    const int rows = std::min(kSheetMaxRowIndex + 1, std::max(kMinRows, used.isEmpty() ? 0 : used.bottom() + 1 + kSpareRows));
    return QSize(columns, rows);
}

int TSheetTableModel::rowCount(const QModelIndex &parent) const
{
    // A table is flat: only the invalid root index has rows, and a cell reports no children.
    return parent.isValid() ? 0 : m_rows;
}

int TSheetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

// Nothing is cached here, so announcing a change is enough to make the view show new content. The
// editor gets the entry text, which may differ from the text displayed.
QVariant TSheetTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int c = index.column(), r = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return m_book->Text(m_book->ActiveSheetIndex(), c, r);
    case Qt::EditRole:
        return m_book->EntryText(c, r);
    case Qt::FontRole: {
        const TSheetCell cell = m_book->Cell(c, r);
        QFont font(cell.font.name);
        // Qt accepts only point sizes above zero, so a cell without a size falls back to 11.
        font.setPointSizeF(cell.font.size > 0 ? cell.font.size : 11);
        font.setBold(cell.font.bold);
        font.setItalic(cell.font.italic);
        font.setUnderline(cell.font.underline);
        font.setStrikeOut(cell.font.strikeout);
        return font;
    }
    case Qt::ForegroundRole: {
        const TSheetCell cell = m_book->Cell(c, r);
        // Colour 0 counts as not set and leaves the choice to the view's palette.
        return cell.font.color ? QVariant(QColor(QRgb(cell.font.color))) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const TSheetCell cell = m_book->Cell(c, r);
        switch (cell.alignment) {
        case TSheetAlignment::Left: return int(Qt::AlignLeft | Qt::AlignVCenter);
        case TSheetAlignment::Center: return int(Qt::AlignCenter);
        case TSheetAlignment::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
        // General leaves only this switch; the alignment is then chosen below from the kind of
        // value.
        case TSheetAlignment::General: break;
        }
        // numbers and dates to the right, booleans and errors centred, texts to the left
        switch (cell.kind) {
        case TSheetValueKind::Number:
        case TSheetValueKind::Date: return int(Qt::AlignRight | Qt::AlignVCenter);
        case TSheetValueKind::Boolean:
        case TSheetValueKind::Error: return int(Qt::AlignCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    default:
        return QVariant();
    }
}

// A refused text is turned into EditFailed and false here, so that the exception does not travel
// through Qt's editor code. On success no dataChanged is sent from here: the workbook's Changed
// signal leads to refresh().
bool TSheetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    try {
        m_book->SetCellText(index.column(), index.row(), value.toString());
    } catch (const EFWError &e) {
        Q_EMIT EditFailed(e.message());
        return false;
    }
    return true;
}

Qt::ItemFlags TSheetTableModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant TSheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    // Sections count from zero: section 27 is headed AB as a column and 28 as a row.
    return orientation == Qt::Horizontal ? SheetColumnName(section) : QString::number(section + 1);
}

// Only ever grows the table, so existing rows, the scroll position and the selection survive an
// edit. Rows that are no longer needed stay until reset().
void TSheetTableModel::refresh()
{
    const QSize size = wanted();
    if (size.height() > m_rows) {
        // The range given to Qt is inclusive: growing from 100 to 120 rows announces 100 to 119.
        // The count has to change between the begin and end calls, because views ask for it when
        // the insert ends.
        beginInsertRows({}, m_rows, size.height() - 1);
        m_rows = size.height();
        endInsertRows();
    }
    if (size.width() > m_columns) {
        beginInsertColumns({}, m_columns, size.width() - 1);
        m_columns = size.width();
        endInsertColumns();
    }
    // One edit can change formula results anywhere, so all cells are announced.
    Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

// For a change of sheet, where the size may also shrink. Views drop their indexes and selection on
// a reset, so the caller has to set the selection again afterwards.
void TSheetTableModel::reset()
{
    beginResetModel();
    const QSize size = wanted();
    m_columns = size.width();
    m_rows = size.height();
    endResetModel();
}

TSheetDelegate::TSheetDelegate(TSheetWorkbook *book, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_book(book)
{ }

void TSheetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The base class fills the cell's background, so it must paint first or it would cover the
    // borders.
    QStyledItemDelegate::paint(painter, option, index);
    const TSheetCell cell = m_book->Cell(index.column(), index.row());
    const QRect r = option.rect;
    for (int edge = 0; edge < 4; ++edge) {
        const TSheetBorder &b = cell.borders[edge];
        if (b.style == TSheetLineStyle::None)
            continue;
        const int width = b.style == TSheetLineStyle::Thick ? 3 : 1;
        const QColor color{QRgb(SheetPaletteColor(b.colorIndex))};
        QRect line;
        switch (TSheetEdge(edge)) {
        case TSheetEdge::Left: line = QRect(r.left(), r.top(), width, r.height()); break;
        case TSheetEdge::Top: line = QRect(r.left(), r.top(), r.width(), width); break;
        // QRect::right() is the last pixel inside, hence the + 1: for a cell 72 wide at 0 it is
        // 71, and a thick line covers 69 to 71. Lines stay within the cell's own rectangle.
        case TSheetEdge::Right: line = QRect(r.right() - width + 1, r.top(), width, r.height()); break;
        case TSheetEdge::Bottom: line = QRect(r.left(), r.bottom() - width + 1, r.width(), width); break;
        }
        painter->fillRect(line, color);
    }
}

// Fills tabs, spans and selection before connecting any signals, so the first set-up is not
// reported back to the workbook. The workbook is not owned and must outlive the view.
TSheetView::TSheetView(TSheetWorkbook *book, QWidget *parent)
    : QWidget(parent)
    , m_book(book)
    , m_table(new QTableView(this))
    , m_tabs(new QTabBar(this))
    , m_model(new TSheetTableModel(book, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_tabs);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_table->setModel(m_model);
    // The table does not take ownership of a delegate; the parent given here deletes it.
    m_table->setItemDelegate(new TSheetDelegate(book, m_table));
    // The workbook keeps one rectangle as its selection, so the view does not allow separate
    // blocks.
    m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    m_table->horizontalHeader()->setDefaultSectionSize(72);
    m_table->verticalHeader()->setDefaultSectionSize(20);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setWordWrap(false);
    fillTabs();
    applySpans();
    selectionFromModel();
    connect(m_book, &TSheetWorkbook::Changed, this, &TSheetView::workbookChanged);
    connect(m_book, &TSheetWorkbook::ActiveSheetChanged, this, &TSheetView::sheetChanged);
    // setModel() gives the table a new selection model, so these connections must come after it.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TSheetView::selectionToModel);
    // The current cell can move without a change of selection, so both signals are needed.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, &TSheetView::selectionToModel);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // Changes of tab made by fillTabs() are ignored, as is the index -1 that a tab bar reports
        // when it has no tab left.
        if (!m_syncing && index >= 0 && index < m_book->SheetCount())
            m_book->SetActiveSheetIndex(index);
    });
    connect(m_model, &TSheetTableModel::EditFailed, this, [this](const QString &message) {
        QMessageBox::warning(this, windowTitle(), message);
    });
}

// Defined here because the header only declares QPrinter, and deleting the owned printer needs the
// full type.
TSheetView::~TSheetView() = default;

// Reuses the existing tabs: surplus ones go from the end, the others are renamed and missing ones
// are added.
void TSheetView::fillTabs()
{
    // Removing the current tab or adding the first one changes the bar's index; without the flag
    // that would switch the workbook's active sheet. The rollback restores the former value, so
    // nested use is possible.
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    while (m_tabs->count() > m_book->SheetCount())
        m_tabs->removeTab(m_tabs->count() - 1);
    for (int i = 0; i < m_book->SheetCount(); ++i) {
        if (i < m_tabs->count())
            m_tabs->setTabText(i, m_book->SheetName(i));
        else
            m_tabs->addTab(m_book->SheetName(i));
    }
    // Comes last, since the active sheet's tab may only just have been added.
    m_tabs->setCurrentIndex(m_book->ActiveSheetIndex());
}

// Old spans are cleared first, otherwise a split area would stay joined. setSpan() takes the row
// before the column and the height before the width.
void TSheetView::applySpans()
{
    m_table->clearSpans();
    for (const QRect &m : m_book->ActiveSheet().merges)
        m_table->setSpan(m.top(), m.left(), m.height(), m.width());
}

void TSheetView::workbookChanged()
{
    // The tabs still show the state of the last update, so a difference means that sheets were
    // added, removed or switched. The model then needs a reset, because refresh() cannot shrink
    // it.
    if (m_tabs->count() != m_book->SheetCount() || m_tabs->currentIndex() != m_book->ActiveSheetIndex()) {
        sheetChanged();
        return;
    }
    fillTabs();
    // The table must grow before the selection is set, since that is clipped to the table's size.
    m_model->refresh();
    applySpans();
    selectionFromModel();
}

void TSheetView::sheetChanged()
{
    fillTabs();
    // The reset loses the view's selection; selectionFromModel() then brings back the one the
    // workbook holds for this sheet.
    m_model->reset();
    applySpans();
    selectionFromModel();
}

// The view's selection, as one rectangle with the current cell, into the workbook.
void TSheetView::selectionToModel()
{
    // Set while selectionFromModel() is changing the view; writing back then would store a
    // half-made or clipped selection in the workbook.
    if (m_syncing)
        return;
    const QModelIndexList selected = m_table->selectionModel()->selectedIndexes();
    QRect area;
    // Columns are x and rows are y, with both corners inside: columns 1 to 3 and rows 2 to 5
    // become QRect(1, 2, 3, 4).
    for (const QItemSelectionRange &range : m_table->selectionModel()->selection())
        area = area.united(QRect(QPoint(range.left(), range.top()), QPoint(range.right(), range.bottom())));
    // With nothing selected the current cell stands in; without one either, the workbook keeps its
    // selection.
    if (area.isEmpty()) {
        const QModelIndex current = m_table->currentIndex();
        if (!current.isValid())
            return;
        area = QRect(current.column(), current.row(), 1, 1);
    }
    // Should the workbook signal a change in answer, selectionFromModel() returns at once and
    // leaves the user's selection and current cell alone.
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    m_book->SetSelection(area);
}

void TSheetView::selectionFromModel()
{
    if (m_syncing)
        return;
    const QRect area = m_book->Selection();
    // The workbook's selection may reach past the rows and columns shown, so only the part inside
    // the table is selected. If none of it is inside, the view stays as it is.
    const QRect visible = area.intersected(QRect(0, 0, m_model->columnCount(), m_model->rowCount()));
    if (visible.isEmpty())
        return;
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    const QItemSelection selection(m_model->index(visible.top(), visible.left()), m_model->index(visible.bottom(), visible.right()));
    // NoUpdate moves the current cell to the top left corner without touching the selection, which
    // the next call then replaces as a whole.
    m_table->selectionModel()->setCurrentIndex(m_model->index(visible.top(), visible.left()), QItemSelectionModel::NoUpdate);
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Created on first use and kept by the view, so choices from the page setup also hold for printing
// and the preview.
QPrinter *TSheetView::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

void TSheetView::PrintTo(QPrinter *printer) const
{
    QRect area = m_book->PrintArea();
    if (area.isEmpty())
        area = m_book->UsedArea(m_book->ActiveSheetIndex());
    if (area.isEmpty())
        return;
    QPainter painter(printer);
    // The painter is not active when the printer could not be started, for instance because its
    // output cannot be opened.
    if (!painter.isActive())
        return;
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    // view pixels to printer pixels
    const qreal scale = printer->resolution() / qreal(logicalDpiX());
    painter.scale(scale, scale);
    const int pageWidth = int(page.width() / scale);
    const int pageHeight = int(page.height() / scale);
    const QHeaderView *columns = m_table->horizontalHeader();
    const QHeaderView *rows = m_table->verticalHeader();
    // the pages' first columns and rows
    auto breaks = [](int first, int last, int room, auto size) {
        // Returns the first index of each page. With room for 200 and six columns of 72, two fit
        // (144) and a third would make 216, so the pages start at 0, 2 and 4.
        QList<int> starts{first};
        int used = 0;
        for (int i = first; i <= last; ++i) {
            // A hidden section has size 0; counting at least 1 keeps used above zero once a page
            // has an item.
            const int s = std::max(1, size(i));
            // An item larger than the page does not fit even on an empty one; the used > 0 test
            // places it there anyway instead of starting another page before it.
            if (used + s > room && used > 0) {
                starts << i;
                used = 0;
            }
            used += s;
        }
        return starts;
    };
    const QList<int> columnStarts = breaks(area.left(), area.right(), pageWidth, [&](int c) {
        return columns->sectionSize(c);
    });
    const QList<int> rowStarts = breaks(area.top(), area.bottom(), pageHeight, [&](int r) {
        return rows->sectionSize(r);
    });
    const TSheetDelegate delegate(m_book);
    bool first = true;
    // Goes down all row pages before moving to the next columns: two column starts and three row
    // starts give six pages, the first three with the left columns.
    for (qsizetype pc = 0; pc < columnStarts.size(); ++pc) {
        // A page ends just before the next one starts, and the last ends at the edge of the area.
        const int c2 = pc + 1 < columnStarts.size() ? columnStarts[pc + 1] - 1 : area.right();
        for (qsizetype pr = 0; pr < rowStarts.size(); ++pr) {
            const int r2 = pr + 1 < rowStarts.size() ? rowStarts[pr + 1] - 1 : area.bottom();
            // The printer already has its first page when painting begins, so a new one is asked
            // for only between pages.
            if (!first)
                printer->newPage();
            first = false;
            int y = 0;
            for (int r = rowStarts[pr]; r <= r2; ++r) {
                int x = 0;
                const int h = rows->sectionSize(r);
                for (int c = columnStarts[pc]; c <= c2; ++c) {
                    const int w = columns->sectionSize(c);
                    QStyleOptionViewItem option;
                    option.initFrom(m_table);
                    option.rect = QRect(x, y, w, h);
                    // The option takes its state from the widget on screen; selection and focus
                    // must not show on paper.
                    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
                    const QModelIndex index = m_model->index(r, c);
                    // A print area can reach past the table's rows or columns, where there is no
                    // index and nothing to paint.
                    if (index.isValid())
                        delegate.paint(&painter, option, index);
                    x += w;
                }
                y += h;
            }
        }
    }
}

void TSheetView::Print()
{
    QPrintDialog dialog(Printer(), this);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(Printer());
}

void TSheetView::PrintPreview()
{
    QPrintPreviewDialog dialog(Printer(), this);
    // The preview asks for the pages again whenever its settings change, so PrintTo() works
    // everything out afresh from the printer it is given.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *printer) { PrintTo(printer); });
    dialog.exec();
}

bool TSheetView::PageSetup()
{
    QPageSetupDialog dialog(Printer(), this);
    // Accepted settings are stored in the shared printer, where the next print or preview finds
    // them.
    return dialog.exec() == QDialog::Accepted;
}
