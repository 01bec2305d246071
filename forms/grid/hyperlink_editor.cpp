// The hyperlink editor and its factory.
#include <forms/grid/hyperlink_editor.h>

#include <forms/grid/grid_editor_registry.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QStyleOptionViewItem>

namespace {

// Edits a text cell whose content reads as a link. The factory styles the idle cell and builds the
// line edit, and both take their colour from the palette's Link role, so the text looks alike
// before and during editing. The value goes in and out as plain text, while the edit itself only
// reports a Ctrl+click by signal and opens nothing.
QColor linkColour(const QPalette &palette)
{
    return palette.color(QPalette::Link);
}

class HyperlinkFactory : public GridEditorFactory
{
public:
    QWidget *create(const GridEditorSpec &spec, QWidget *parent) const override
    {
        auto *e = new GridHyperlinkEdit(parent);
        if (spec.maxLength > 0)
            e->setMaxLength(spec.maxLength);
        return e;
    }

    void setValue(QWidget *editor, const GridEditorSpec &, const QVariant &value, const QString &) const override
    {
        if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            e->setText(value.toString());
            e->selectAll();
        }
    }

    QVariant value(QWidget *editor, const GridEditorSpec &, const QVariant &previous) const override
    {
        auto *e = qobject_cast<QLineEdit *>(editor);
        // A widget that is not a line edit leaves the cell's previous value in place.
        return e ? QVariant(e->text()) : previous;
    }

    void initCellStyle(const GridEditorSpec &, QStyleOptionViewItem *option) const override
    {
        option->font.setUnderline(true);
        option->palette.setColor(QPalette::Text, linkColour(option->palette));
    }

    QString link(const GridEditorSpec &, const QVariant &value, const QString &shown) const override
    {
        // The stored value wins over the shown text; a blank one, even of spaces alone, falls back
        // to what the cell shows.
        const QString text = value.toString().trimmed();
        return text.isEmpty() ? shown.trimmed() : text;
    }
};

} // namespace

GridHyperlinkEdit::GridHyperlinkEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Text, linkColour(p));
    setPalette(p);
}

void GridHyperlinkEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class finishes the release first, so cursor and selection are settled before any
    // slot of linkActivated runs.
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) && !text().trimmed().isEmpty())
        Q_EMIT linkActivated(text().trimmed());
}

namespace GridEditors {

std::shared_ptr<const GridEditorFactory> hyperlinkFactory()
{
    static const auto factory = std::make_shared<const HyperlinkFactory>();
    return factory;
}

} // namespace GridEditors
