// Cell painting and in-place check boxes of the data grid.
#include <forms/grid/grid_delegate.h>

#include <forms/grid/display_format.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// Unwraps a stored QImage or QPixmap directly, while a byte array is decoded by QImage::fromData,
// which detects the image format from the data. Undecodable bytes and other value types give a
// null image, which paint tests for before drawing.
QImage pictureOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QImage:
        return value.value<QImage>();
    case QMetaType::QPixmap:
        return value.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
        return QImage::fromData(value.toByteArray());
    default:
        return QImage();
    }
}

} // namespace

// The base class gets its editor settings through a callback that asks the view for its model on
// each call, so a model set later is picked up. Without a model the callback returns a default
// spec.
GridDelegate::GridDelegate(GridView *view)
    : GridEditorDelegate(
          [view](const QModelIndex &index) {
              GridProxyModel *m = view->gridModel();
              GridEditorSpec spec = m ? m->column(index.column()).editor : GridEditorSpec();
              // The spec is a copy, so lending it the model's images leaves the column's own
              // settings unchanged. Images set on the column win.
              if (m && spec.kind == GridColumnKind::ImagePick && spec.images.isEmpty())
                  spec.images = m->images();
              return spec;
          },
          view)
    , m_view(view)
{
}

// Paints in layers: background, content by column kind, grid lines, then the focus frame. The
// order matters because the background fills the whole cell and would erase lines drawn earlier.
void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    GridProxyModel *m = m_view->gridModel();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const GridColumn &col = m->column(index.column());
    const QRect cell = opt.rect;
    QRect area = cell;
    // With a preview column the row is taller than its cells, so content is limited to the top
    // strip. A 60 pixel cell with a cell height of 20 gets a 20 pixel area, while the background
    // still fills all 60.
    if (m_view->previewColumn() >= 0)
        area.setHeight(std::min(cell.height(), m_view->cellHeight()));
    const bool selected = opt.state & QStyle::State_Selected;
    const bool current = index == m_view->currentIndex();
    const QPalette::ColorGroup group = m_view->hasFocus() ? QPalette::Active : QPalette::Inactive;
    QColor bg;
    QColor fg;
    // Selection colours replace the model's own cell colours, which are only read for unselected
    // cells.
    if (selected) {
        bg = opt.palette.color(group, QPalette::Highlight);
        fg = opt.palette.color(group, QPalette::HighlightedText);
    } else {
        const QVariant b = index.data(Qt::BackgroundRole);
        bg = b.isValid() ? b.value<QColor>() : opt.palette.color(QPalette::Base);
        const QVariant f = index.data(Qt::ForegroundRole);
        fg = f.isValid() ? f.value<QColor>() : opt.palette.color(QPalette::Text);
    }
    painter->save();
    painter->fillRect(cell, bg);
    painter->setFont(opt.font);
    painter->setPen(fg);
    // Raw values and images are fetched by source row, while text, colours and alignment come
    // through the index.
    const int source = m->sourceRow(index);
    switch (col.kind()) {
    case GridColumnKind::Check: {
        QStyleOptionButton box;
        const int s = m_view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_view);
        box.rect = QRect(area.center().x() - s / 2, area.center().y() - s / 2, s, s);
        box.state = QStyle::State_Enabled
                    | (GridFormat::isChecked(m->cellValue(source, index.column())) ? QStyle::State_On : QStyle::State_Off);
        m_view->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, m_view);
        break;
    }
    case GridColumnKind::ImagePick: {
        const QIcon icon = m->cellImage(source, index.column());
        // The icon shrinks with low rows, keeping a pixel free above and below: an area 14 high
        // gives a 12 pixel icon, and 18 or more gives 16.
        const int s = std::min(16, area.height() - 2);
        QRect iconRect(area.left() + 3, area.center().y() - s / 2, s, s);
        if (opt.text.isEmpty())
            iconRect.moveLeft(area.center().x() - s / 2);
        if (!icon.isNull())
            icon.paint(painter, iconRect);
        // The offset is the 3 pixel left margin, the icon, and a 3 pixel gap, so a 16 pixel icon
        // puts the text 22 pixels in.
        if (!opt.text.isEmpty())
            painter->drawText(area.adjusted(s + 6, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, opt.text);
        break;
    }
    case GridColumnKind::Picture: {
        const QImage image = pictureOf(m->cellValue(source, index.column()));
        if (!image.isNull()) {
            const QRect target = area.adjusted(2, 2, -2, -2);
            // The picture grows or shrinks to fit without distortion: 200x100 in a 96x16 target
            // becomes 32x16, then is centred.
            const QImage scaled = image.scaled(target.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter->drawImage(QPoint(target.center().x() - scaled.width() / 2, target.center().y() - scaled.height() / 2),
                               scaled);
        }
        break;
    }
    default: {
        QRect textRect = area.adjusted(3, 0, -3, 0);
        if ((col.kind() == GridColumnKind::Button || col.kind() == GridColumnKind::Lookup)
            && (m_view->buttonsAlwaysShown() || current)) {
            const QRect button = m_view->cellButtonRect(cell);
            QStyleOptionButton b;
            b.rect = button;
            b.text = col.editor.buttons.value(0, QStringLiteral("…"));
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            b.palette = opt.palette;
            m_view->style()->drawControl(QStyle::CE_PushButton, &b, painter, m_view);
            // The text area must be narrowed before the text is elided and aligned below,
            // otherwise long or right-aligned text would run under the button.
            textRect.setRight(button.left() - 2);
        }
        const Qt::Alignment align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        const QString text = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width());
        const QString search = m_view->searchText();
        // The match is tested on the full text, not the elided one, and only in the current cell.
        // The matching start is then drawn on a yellow marker and the rest after it in the normal
        // colour.
        if (current && !search.isEmpty() && opt.text.startsWith(search, Qt::CaseInsensitive)) {
            const int full = opt.fontMetrics.horizontalAdvance(text);
            int start = textRect.left();
            // Both parts are drawn left-aligned, so the column's alignment is worked out by hand
            // from the width of the whole shown text. With a right edge of 99 and a 40 pixel text,
            // right alignment starts at 59.
            if (align & Qt::AlignRight)
                start = textRect.right() - full;
            else if (align & Qt::AlignHCenter)
                start = textRect.center().x() - full / 2;
            const int w = opt.fontMetrics.horizontalAdvance(opt.text.left(search.size()));
            painter->fillRect(QRect(start, textRect.top() + 2, w, textRect.height() - 4), QColor(255, 230, 120));
            painter->setPen(Qt::black);
            painter->drawText(QRect(start, textRect.top(), w, textRect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              opt.text.left(search.size()));
            painter->setPen(fg);
            painter->drawText(QRect(start + w, textRect.top(), textRect.right() - start - w, textRect.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, text.mid(search.size()));
        } else {
            painter->drawText(textRect, int(align), text);
        }
        break;
    }
    }
    painter->setPen(opt.palette.color(QPalette::Mid).lighter(130));
    if (m_view->previewColumn() < 0) {
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    } else {
        // the preview line runs under all cells without column lines
        painter->drawLine(area.topRight(), area.bottomRight());
    }
    if (current) {
        // the focused cell stays marked without the focus too, so a kept selection shows the cursor
        QPen pen(m_view->hasFocus() ? opt.palette.color(QPalette::Highlight).darker(150) : opt.palette.color(QPalette::Mid));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // An unfilled drawRect with a thin pen reaches one pixel past the rectangle's right and
        // bottom, so the larger inset there keeps the frame off the grid lines. For an area from 0
        // to 99 it runs from 1 to 98.
        painter->drawRect(area.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}

// The width is the display text plus 8 pixels of padding, and the height depends on the row kind.
// Data rows leave the switch and add up their height below.
QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    GridProxyModel *m = m_view->gridModel();
    const int base = m_view->cellHeight();
    const int width = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 8;
    switch (m->rowKind(index)) {
    case GridRowKind::Group:
        return QSize(width, base + 2);
    case GridRowKind::GroupFooter: {
        // one line of sums per sub-row of stacked columns, as in the grid's footer
        const int lines = int(m->groupFooterTexts(index.parent(), index.column()).size());
        // At least one line is reserved even without sums. Two sub-rows with three sums in a 15
        // pixel font give 2 * (3 * 15 + 6) = 102.
        return QSize(width, m_view->subRows() * (std::max(1, lines) * option.fontMetrics.height() + 6));
    }
    case GridRowKind::Detail:
        return QSize(width, m_view->detailHeight());
    case GridRowKind::Data:
        break;
    }
    int h = base * m_view->subRows();
    // With a cell height of 20, two sub-rows and three preview lines spaced 15 apart, the row is
    // 40 + 47 = 87 high.
    if (m_view->previewColumn() >= 0)
        h += m_view->previewLines() * option.fontMetrics.lineSpacing() + 2;
    return QSize(width, h);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // Limits the editor to the strip that paint uses for content, so it does not cover the preview
    // text below.
    if (m_view->previewColumn() >= 0)
        opt.rect.setHeight(std::min(opt.rect.height(), m_view->cellHeight()));
    GridEditorDelegate::updateEditorGeometry(editor, opt, index);
}

// Toggles check cells of data rows in place, without opening an editor, and leaves all other cells
// to the base class. Returning true tells the view that the event is used up.
bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    GridProxyModel *m = m_view->gridModel();
    if (!m || m->rowKind(index) != GridRowKind::Data || m->column(index.column()).kind() != GridColumnKind::Check)
        return GridEditorDelegate::editorEvent(event, model, option, index);
    // Both the view's edit triggers and the item's own flag must allow editing.
    const bool editing = m_view->editTriggers() != QAbstractItemView::NoEditTriggers
                         && (model->flags(index) & Qt::ItemIsEditable);
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *me = static_cast<QMouseEvent *>(event);
        // The whole cell reacts, not just the painted box. Clicks with a modifier, such as Ctrl or
        // Shift for extending a selection, do not toggle.
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint())
                 && me->modifiers() == Qt::NoModifier;
        break;
    }
    case QEvent::MouseButtonDblClick:
        // Using up the double click keeps the view from trying to open an editor; it does not
        // toggle by itself.
        return editing;
    case QEvent::KeyPress: {
        const auto *ke = static_cast<QKeyEvent *>(event);
        toggle = ke->key() == Qt::Key_Space || ke->key() == Qt::Key_Select;
        break;
    }
    default:
        return false;
    }
    if (!toggle || !editing)
        return false;
    // Reads the state by the same rule as paint, so a null value counts as unchecked and first
    // becomes 1. The result is written as the number 0 or 1 even if the old value was a boolean or
    // text.
    const bool checked = GridFormat::isChecked(index.data(Qt::EditRole));
    return model->setData(index, checked ? 0 : 1, Qt::EditRole);
}
