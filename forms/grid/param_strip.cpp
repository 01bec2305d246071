// The column strip: caption and value cells per line, with the strip's own keys.
#include "param_strip.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The hint-window colour of caption cells.
const QColor CaptionColour(0xFF, 0xFF, 0xE1);
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

// The widgets of one line. `edit` stays null for the Check and Pick kinds, whose cells are a check
// box and a combo box; `first` is set for both button kinds and `second` for TwoButtons alone.
struct Line
{
    TParamStrip::CellKind kind;
    QLabel *caption = nullptr;
    QWidget *cell = nullptr;
    QLineEdit *edit = nullptr; // the text cells
    QAction *first = nullptr;
    QAction *second = nullptr;
};

} // namespace

// The position in `items` is the line index used everywhere: it is also the grid row, the number
// the signals carry and the cell's "paramStripLine" property. Lines are only appended or cleared
// all together, so an index never shifts while its line exists.
struct TParamStrip::Private
{
    QWidget *lines = nullptr;
    QGridLayout *grid = nullptr;
    QWidget *panel = nullptr;
    QList<Line> items;
    // One calendar, made on first use, serves all date lines; calendarLine tells which of them
    // takes the clicked date.
    QCalendarWidget *calendar = nullptr;
    int calendarLine = -1;
};

TParamStrip::TParamStrip(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    d->lines = new QWidget(this);
    d->grid = new QGridLayout(d->lines);
    d->grid->setContentsMargins(0, 0, 0, 0);
    d->grid->setSpacing(0);
    d->grid->setColumnStretch(1, 1);
    outer->addWidget(d->lines);
    d->panel = new QWidget(this);
    d->panel->setObjectName(QStringLiteral("Panel1"));
    d->panel->setFixedHeight(PanelHeight);
    outer->addWidget(d->panel);
    // The height is always set by code, here for no lines and later by AddLine and Clear, while
    // the width is left to the holder.
    setFixedHeight(PanelHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TParamStrip::~TParamStrip() = default;

int TParamStrip::AddLine(const QString &caption, CellKind kind, const QStringList &items)
{
    // Taken before the line is appended, so it is the new line's own index; the signal handlers
    // below capture it by value.
    const int index = d->items.size();
    Line line;
    line.kind = kind;
    line.caption = new QLabel(caption, d->lines);
    line.caption->setAutoFillBackground(true);
    QPalette pal = line.caption->palette();
    pal.setColor(QPalette::Window, CaptionColour);
    line.caption->setPalette(pal);
    line.caption->setFocusPolicy(Qt::NoFocus);
    line.caption->setMinimumWidth(300);
    line.caption->setIndent(3);

    switch (kind) {
    case CellKind::Check: {
        auto *check = new QCheckBox(d->lines);
        connect(check, &QCheckBox::toggled, this, [this, index] { Q_EMIT ValueChanged(index); });
        line.cell = check;
        break;
    }
    case CellKind::Pick: {
        auto *combo = new QComboBox(d->lines);
        combo->addItems(items);
        // Connected after the items are added, because the first item of an empty combo box
        // changes its current index and would report a value change while the line is still being
        // built.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, index] { Q_EMIT ValueChanged(index); });
        line.cell = combo;
        break;
    }
    default: {
        auto *edit = new QLineEdit(d->lines);
        edit->setFrame(false);
        line.edit = edit;
        line.cell = edit;
        if (kind == CellKind::Number) {
            // The locale's decimal point joins the allowed characters, so under a comma locale
            // both "1,5" and "1.5" can be typed. The pattern limits the characters, not whether
            // they form a number.
            const QString sep = QRegularExpression::escape(QLocale().decimalPoint());
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[-+0-9") + sep + QStringLiteral(".]*")), edit));
        } else if (kind == CellKind::Time) {
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:]*")), edit));
        } else if (kind == CellKind::Date) {
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
        }
        if (kind == CellKind::Button || kind == CellKind::TwoButtons) {
            line.first = edit->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                QLineEdit::LeadingPosition);
            connect(line.first, &QAction::triggered, this, [this, index] { Q_EMIT ButtonClicked(index, 0); });
        }
        if (kind == CellKind::TwoButtons) {
            // Typing is shut off, but SetValue still writes the text and ValueChanged still
            // follows.
            edit->setReadOnly(true);
            line.second = edit->addAction(style()->standardIcon(QStyle::SP_DialogResetButton),
                QLineEdit::TrailingPosition);
            connect(line.second, &QAction::triggered, this, [this, index] { Q_EMIT ButtonClicked(index, 1); });
        }
        // textChanged, unlike textEdited, also fires for setText, so a value set by code or by the
        // calendar is reported like a typed one.
        connect(edit, &QLineEdit::textChanged, this, [this, index] { Q_EMIT ValueChanged(index); });
        break;
    }
    }
    line.cell->setMinimumWidth(300);
    line.caption->setFixedHeight(LineHeight);
    line.cell->setFixedHeight(LineHeight);
    line.cell->installEventFilter(this);
    // eventFilter finds the line through this property. Setting it already sends an event through
    // the filter, at a time when the line is not yet in `items`; the range check there passes it
    // on.
    line.cell->setProperty("paramStripLine", index);
    d->grid->addWidget(line.caption, index, 0);
    d->grid->addWidget(line.cell, index, 1);
    d->items << line;
    if (index > 0)
        setTabOrder(d->items.at(index - 1).cell, line.cell);
    // Three lines give 20 * 3 + 30 = 90 px.
    setFixedHeight(LineHeight * d->items.size() + PanelHeight);
    return index;
}

void TParamStrip::Clear()
{
    // Deleting a widget also takes it out of the grid layout, and the cell takes its validator and
    // button actions with it.
    for (const Line &line : std::as_const(d->items)) {
        delete line.caption;
        delete line.cell;
    }
    d->items.clear();
    setFixedHeight(PanelHeight);
}

int TParamStrip::LineCount() const
{
    return d->items.size();
}

TParamStrip::CellKind TParamStrip::Kind(int line) const
{
    return d->items.at(line).kind;
}

QString TParamStrip::Caption(int line) const
{
    return d->items.at(line).caption->text();
}

void TParamStrip::SetCaption(int line, const QString &caption)
{
    d->items.at(line).caption->setText(caption);
}

void TParamStrip::SetHint(int line, const QString &hint)
{
    d->items.at(line).caption->setToolTip(hint);
    d->items.at(line).cell->setToolTip(hint);
}

QVariant TParamStrip::Value(int line) const
{
    const Line &l = d->items.at(line);
    if (auto *check = qobject_cast<QCheckBox *>(l.cell))
        return check->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    if (auto *combo = qobject_cast<QComboBox *>(l.cell))
        return combo->currentText();
    return l.edit->text();
}

void TParamStrip::SetValue(int line, const QVariant &value)
{
    const Line &l = d->items.at(line);
    const QString text = value.toString();
    if (auto *check = qobject_cast<QCheckBox *>(l.cell)) {
        // A boolean variant arrives as "true" or "false", so it works as well as "True" or 1. Any
        // other text, an empty one included, clears the tick.
        const QString t = text.trimmed().toLower();
        check->setChecked(t == QLatin1String("true") || t == QLatin1String("1"));
    } else if (auto *combo = qobject_cast<QComboBox *>(l.cell)) {
        // The match ignores case. A text that is not among the items gives -1, which leaves
        // nothing selected, and Value then returns an empty text.
        combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
    } else {
        l.edit->setText(text);
    }
}

QStringList TParamStrip::Items(int line) const
{
    QStringList items;
    if (auto *combo = qobject_cast<QComboBox *>(d->items.at(line).cell)) {
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    }
    return items;
}

void TParamStrip::SetItems(int line, const QStringList &items)
{
    if (auto *combo = qobject_cast<QComboBox *>(d->items.at(line).cell)) {
        // The signal is connected here, unlike in AddLine: clearing and the first new item can
        // both change the current index, so ValueChanged may come twice.
        combo->clear();
        combo->addItems(items);
    }
}

QWidget *TParamStrip::ValueCell(int line) const
{
    return d->items.at(line).cell;
}

int TParamStrip::CurrentLine() const
{
    for (int i = 0; i < d->items.size(); ++i) {
        if (d->items.at(i).cell->hasFocus())
            return i;
    }
    return -1;
}

void TParamStrip::SetCurrentLine(int line)
{
    if (line >= 0 && line < d->items.size())
        d->items.at(line).cell->setFocus(Qt::OtherFocusReason);
}

QWidget *TParamStrip::ButtonPanel() const
{
    return d->panel;
}

QSize TParamStrip::sizeHint() const
{
    // The width is the sum of the 300 px minimums of the two cells, which stand without margins or
    // spacing.
    return {600, LineHeight * int(d->items.size()) + PanelHeight};
}

QSize TParamStrip::minimumSizeHint() const
{
    return sizeHint();
}

bool TParamStrip::eventFilter(QObject *watched, QEvent *event)
{
    const QVariant lineProperty = watched->property("paramStripLine");
    if (!lineProperty.isValid())
        return QWidget::eventFilter(watched, event);
    const int line = lineProperty.toInt();
    // Guards against an index that no longer, or does not yet, belong to this widget.
    if (line < 0 || line >= d->items.size() || d->items.at(line).cell != watched)
        return QWidget::eventFilter(watched, event);
    const Line &l = d->items.at(line);

    // Opens the list of a Pick cell or the calendar of a Date cell, and does nothing for the other
    // kinds.
    auto openEditor = [this, &l, line] {
        if (auto *combo = qobject_cast<QComboBox *>(l.cell)) {
            combo->showPopup();
        } else if (l.kind == CellKind::Date) {
            if (!d->calendar) {
                d->calendar = new QCalendarWidget(this);
                d->calendar->setWindowFlags(Qt::Popup);
                connect(d->calendar, &QCalendarWidget::clicked, this, [this](QDate date) {
                    // The strip may have been cleared since the calendar opened, so the remembered
                    // line is checked before use.
                    if (d->calendarLine >= 0 && d->calendarLine < d->items.size())
                        d->items.at(d->calendarLine).edit->setText(date.toString(DateFormat));
                    d->calendar->hide();
                });
            }
            d->calendarLine = line;
            // A text that is not a full date in this format, such as "1.2", opens the calendar at
            // today.
            const QDate current = QDate::fromString(l.edit->text(), DateFormat);
            d->calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
            // The calendar is a popup window of its own, so it needs the screen position of the
            // cell's lower left corner.
            d->calendar->move(l.cell->mapToGlobal(QPoint(0, l.cell->height())));
            d->calendar->show();
        }
    };

    if (event->type() == QEvent::MouseButtonDblClick && l.kind == CellKind::Date) {
        openEditor();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool alt = key->modifiers() & Qt::AltModifier;
    // The keypad flag is tolerated; with Shift, Ctrl or Alt the key is left to the cell.
    if (key->key() == Qt::Key_F4 && !(key->modifiers() & ~Qt::KeypadModifier)) {
        openEditor();
        return true;
    }
    // Taken before the plain arrows. A cell without a button opens its editor instead, and the key
    // is consumed even if there is none to open.
    if (key->key() == Qt::Key_Down && alt) {
        if (l.first)
            l.first->trigger();
        else
            openEditor();
        return true;
    }
    // The arrows move between lines, so they do not change the choice in a combo box. At the first
    // and last line they are consumed without a move.
    if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && !alt) {
        const int next = line + (key->key() == Qt::Key_Down ? 1 : -1);
        if (next >= 0 && next < d->items.size())
            SetCurrentLine(next);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
