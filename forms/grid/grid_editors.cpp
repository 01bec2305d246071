// In-place editors of the grids and the delegate that creates them.
#include <forms/grid/grid_editors.h>

#include <forms/grid/display_format.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/grid_export.h>
#include <forms/grid/hyperlink_editor.h>

#include <core/base/fw_exceptions.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFrame>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QValidator>

namespace {

// Accepts an optional minus, digits and one decimal separator with at most `decimals` digits.
class NumberValidator : public QValidator
{
public:
    NumberValidator(int decimals, QObject *parent)
        : QValidator(parent)
        , m_decimals(decimals)
    {
    }

    // Answers Acceptable or Invalid, never Intermediate, so unfinished input such as "-" or an
    // empty field passes here and is judged when number() parses it. Blanks and no-break spaces
    // are allowed anywhere, a minus only as the first character. A second separator is refused,
    // whichever of the accepted signs it is.
    State validate(QString &input, int &) const override
    {
        const QString point = QLocale().decimalPoint();
        int digitsAfter = 0;
        bool seenPoint = false;
        for (int i = 0; i < input.size(); ++i) {
            const QChar ch = input.at(i);
            if (ch.isDigit()) {
                if (seenPoint)
                    ++digitsAfter;
            } else if (ch == u'-' && i == 0) {
            } else if ((ch == u'.' || ch == u',' || QString(ch) == point) && !seenPoint) {
                seenPoint = true;
            } else if (ch == u' ' || ch == QChar(0x00A0)) {
            } else {
                return Invalid;
            }
        }
        // Negative decimals mean no limit. With 2 decimals, "-1 234,56" counts two digits after
        // the separator and passes, while "0,125" counts three and is refused.
        if (m_decimals >= 0 && digitsAfter > m_decimals)
            return Invalid;
        return Acceptable;
    }

private:
    int m_decimals;
};

// The day that stands for "no date" in the date editors: create() makes it their minimum,
// setValue() enters it for an invalid date and value() turns it back into an empty value. All
// three must use the same day.
const QDate &emptyDate()
{
    static const QDate d = GridFormat::zeroDate();
    return d;
}

// The empty value of a date field, typed like the value it replaces.
QVariant emptyDateValue(const QVariant &previous)
{
    // The empty value keeps the type of the old one where it can, so setModelData() sees no change
    // when an empty cell is left empty. Numbers become 0.0, the day number of the zero date
    // itself.
    switch (previous.typeId()) {
    case QMetaType::QDateTime:
        return QVariant(QMetaType(QMetaType::QDateTime));
    case QMetaType::QTime:
        return QVariant(QMetaType(QMetaType::QTime));
    case QMetaType::QString:
        return QString();
    case QMetaType::QDate:
    case QMetaType::UnknownType:
        return QVariant(QMetaType(QMetaType::QDate));
    default:
        return 0.0;
    }
}

// A date/time value in the type of the value it replaces (a day number stays a day number).
QVariant dateValueLike(const QDateTime &dt, const QVariant &previous, GridColumnKind kind)
{
    switch (previous.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong: {
        // Whole days since the zero date plus the part of the day that has passed, out of
        // 86,400,000 ms. Noon two days after the zero date gives 2 + 43,200,000 / 86,400,000 =
        // 2.5. Integer values are replaced by a double as well, since an integer would lose the
        // time.
        const double days = double(GridFormat::zeroDate().daysTo(dt.date()))
                            + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
        return days;
    }
    case QMetaType::QDateTime:
        return dt;
    case QMetaType::QTime:
        return dt.time();
    case QMetaType::QString:
        return GridFormat::formatDateTime(dt, GridFormat::defaultDateFormat(kind));
    default:
        // The old value does not settle the type here, for example because the cell was empty, so
        // the column kind does.
        if (kind == GridColumnKind::Time)
            return dt.time();
        if (kind == GridColumnKind::DateTime)
            return dt;
        return dt.date();
    }
}

} // namespace

// --- GridButtonEdit -----------------------------------------------------------------------

GridButtonEdit::GridButtonEdit(const QStringList &buttons, QWidget *parent)
    : GridButtonEdit(buttons, new QLineEdit, parent)
{
}

// Takes the line edit from outside so that a descendant can supply its own kind; the widget
// becomes its parent and thereby its owner. An empty caption list still gives one "…" button, so
// button 0, which the keyboard shortcuts press, exists.
GridButtonEdit::GridButtonEdit(const QStringList &buttons, QLineEdit *edit, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = edit;
    m_edit->setParent(this);
    m_edit->setFrame(false);
    layout->addWidget(m_edit, 1);
    const QStringList captions = buttons.isEmpty() ? QStringList{QStringLiteral("…")} : buttons;
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QToolButton(this);
        b->setText(captions.at(i));
        // Clicking a button leaves the focus in the line edit, so the user can go on typing.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        connect(b, &QToolButton::clicked, this, [this, i]() { Q_EMIT buttonClicked(i); });
        layout->addWidget(b);
        m_buttons << b;
    }
    // Focus given to the editor lands in the line edit. Key presses therefore arrive there and not
    // at this widget, which is why the event filter is needed for the shortcuts.
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
}

QLineEdit *GridButtonEdit::lineEdit() const
{
    return m_edit;
}

QString GridButtonEdit::text() const
{
    return m_edit->text();
}

void GridButtonEdit::setText(const QString &text)
{
    m_edit->setText(text);
}

QVariant GridButtonEdit::value() const
{
    // Once setValue() has been called, the stored value wins over the text, even if it is null. A
    // later setText() changes what is shown but not what is returned, so a caller that picks a new
    // key has to set both.
    return m_valueSet ? m_value : QVariant(m_edit->text());
}

void GridButtonEdit::setValue(const QVariant &value)
{
    m_value = value;
    m_valueSet = true;
}

int GridButtonEdit::buttonCount() const
{
    return int(m_buttons.size());
}

// The new button is numbered after the existing ones: with the single default button present it
// gets 1. buttonClicked reports the same number, and button 0 stays the one for Alt+Down and F4.
int GridButtonEdit::addButton(const QString &caption, const QString &hint)
{
    auto *b = new QToolButton(this);
    b->setText(caption);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    const int i = int(m_buttons.size());
    connect(b, &QToolButton::clicked, this, [this, i]() { Q_EMIT buttonClicked(i); });
    layout()->addWidget(b);
    m_buttons << b;
    return i;
}

QToolButton *GridButtonEdit::button(int index) const
{
    // Null for an index out of range.
    return m_buttons.value(index);
}

void GridButtonEdit::click(int button)
{
    if (button >= 0 && button < m_buttons.size())
        Q_EMIT buttonClicked(button);
}

bool GridButtonEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Alt+Down and plain F4 press the first button. The key is consumed, so the line edit does
        // not handle it as well.
        if ((ke->key() == Qt::Key_Down && (ke->modifiers() & Qt::AltModifier))
            || (ke->key() == Qt::Key_F4 && ke->modifiers() == Qt::NoModifier)) {
            click(0);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- GridNumberEdit -----------------------------------------------------------------------

GridNumberEdit::GridNumberEdit(int decimals, QWidget *parent)
    : QLineEdit(parent)
    , m_decimals(decimals)
{
    setValidator(new NumberValidator(decimals, this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QVariant GridNumberEdit::number() const
{
    // Text that does not parse gives an invalid QVariant and not 0, so it can be told from a typed
    // zero.
    bool ok = false;
    const double v = GridFormat::toNumber(text(), &ok);
    return ok ? QVariant(v) : QVariant();
}

void GridNumberEdit::setNumber(const QVariant &value)
{
    bool ok = false;
    const double v = GridFormat::toNumber(value, &ok);
    if (!ok) {
        clear();
        return;
    }
    // Group separators are taken out because the validator accepts a single separator. In a German
    // locale with 2 decimals, 1234.5 is first written "1.234,50" and then becomes "1234,50".
    // Without a decimals limit, up to 15 significant digits are shown.
    QString t = m_decimals >= 0 ? QLocale().toString(v, 'f', m_decimals) : QLocale().toString(v, 'g', 15);
    t.remove(QLocale().groupSeparator());
    setText(t);
}

void GridNumberEdit::keyPressEvent(QKeyEvent *event)
{
    const QString t = event->text();
    const QString point = QLocale().decimalPoint();
    // Point and comma both enter the decimal separator of the locale, so the keypad works in
    // either layout. The line edit gets a substitute event with the same key and modifiers but the
    // other text.
    if ((t == QLatin1String(".") || t == QLatin1String(",")) && t != point) {
        QKeyEvent replaced(event->type(), event->key(), event->modifiers(), point);
        QLineEdit::keyPressEvent(&replaced);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- GridDropDownEdit ---------------------------------------------------------------------

GridDropDownEdit::GridDropDownEdit(QLineEdit *edit, QWidget *parent)
    : GridButtonEdit({QStringLiteral("▾")}, edit, parent)
{
    // a child window of the editor, so that the delegate sees the focus stay inside the editor
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // Lets eventFilter() notice when the user drags the popup to another size.
    m_popup->installEventFilter(this);
    connect(this, &GridButtonEdit::buttonClicked, this, [this](int button) {
        // buttons a descendant appends have their own actions
        if (button != 0)
            return;
        if (isPopupShown())
            hidePopup();
        else
            showPopup();
    });
}

QFrame *GridDropDownEdit::popup() const
{
    return m_popup;
}

bool GridDropDownEdit::isPopupShown() const
{
    return m_popup->isVisible();
}

void GridDropDownEdit::setPopupContent(QWidget *content)
{
    m_content = content;
    // The layout makes the popup the parent of the content. Inserting at position 0 keeps the
    // content above the size grip, whichever of the two was added first.
    static_cast<QVBoxLayout *>(m_popup->layout())->insertWidget(0, content, 1);
}

void GridDropDownEdit::setPopupResizable(bool resizable)
{
    // The grip pointer doubles as the "resizable" flag, so asking for the present state again does
    // nothing.
    if (resizable == (m_grip != nullptr))
        return;
    if (resizable) {
        m_grip = new QSizeGrip(m_popup);
        static_cast<QVBoxLayout *>(m_popup->layout())->addWidget(m_grip, 0, Qt::AlignRight | Qt::AlignBottom);
    } else {
        delete m_grip;
        m_grip = nullptr;
        // Without a grip the size the user chose is forgotten, and the next showing follows the
        // content again.
        m_userSize = QSize();
    }
}

void GridDropDownEdit::setPopupContentSize(const QSize &size)
{
    // Meant to be called from aboutToShowPopup(): showPopup() clears the size just before that
    // call, so a value set earlier is lost.
    m_contentSize = size;
}

bool GridDropDownEdit::eventFilter(QObject *watched, QEvent *event)
{
    // a resize while shown that is not ours comes from the size grip
    if (watched == m_popup && event->type() == QEvent::Resize && m_grip && m_popup->isVisible()
        && m_popup->size() != m_shownSize)
        m_userSize = m_popup->size();
    // A resize is noted but not consumed, and key presses of the line edit still reach the base
    // filter with its Alt+Down and F4 shortcuts.
    return GridButtonEdit::eventFilter(watched, event);
}

void GridDropDownEdit::showPopup()
{
    if (isPopupShown())
        return;
    // Cleared on each showing so that a descendant can give a fresh size in aboutToShowPopup(). If
    // it gives none, the size hint of the popup's layout is used.
    m_contentSize = QSize();
    aboutToShowPopup();
    QSize size = m_popup->sizeHint();
    // The wanted size is that of the content, so the popup adds its 1 pixel margin on each side:
    // content of 200 x 150 needs 202 x 152, plus the height of the grip if there is one.
    if (m_contentSize.isValid() && m_content) {
        // the popup around the content: margins and the grip's row
        size = m_contentSize + QSize(2, 2);
        if (m_grip)
            size.rheight() += m_grip->sizeHint().height();
        // The minimum is capped at 60 x 40 so that the user can shrink the popup well below the
        // wanted size; smaller content keeps its own size as the minimum.
        m_content->setMinimumSize(std::min(m_contentSize.width(), 60), std::min(m_contentSize.height(), 40));
    }
    // The popup is at least as wide as the editor: 202 wanted under an editor of 260 gives 260.
    size.setWidth(std::max(size.width(), width()));
    // A size the user dragged before replaces the computed one altogether, including the minimum
    // width above.
    if (m_userSize.isValid())
        size = m_userSize;
    // Has to be set before the popup is resized and shown, because eventFilter() takes any other
    // size for one dragged by the user.
    m_shownSize = size;
    m_popup->resize(size);
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    if (m_content)
        m_content->setFocus(Qt::PopupFocusReason);
}

void GridDropDownEdit::hidePopup()
{
    m_popup->hide();
}

void GridDropDownEdit::accept()
{
    // The popup is hidden first because receivers of accepted() may close the editor, as the grid
    // delegate does, and the popup is a child of the editor.
    hidePopup();
    Q_EMIT accepted();
}

// --- the built-in kinds -------------------------------------------------------------------

namespace {

// One stateless object serves the built-in column kinds. create() picks the widget by the kind in
// the spec, while setValue() and value() go by the class of the widget they are given, so a new
// editor class needs a branch in all three.
class KindEditorFactory : public GridEditorFactory
{
public:
    QWidget *create(const GridEditorSpec &spec, QWidget *parent) const override;
    void setValue(QWidget *editor, const GridEditorSpec &spec, const QVariant &value, const QString &text) const override;
    QVariant value(QWidget *editor, const GridEditorSpec &spec, const QVariant &previous) const override;
};

} // namespace

namespace GridEditors {

// Translates an edit mask of the form "mask;literals;blank" into a QLineEdit input mask. For
// "!90/90/0000;1;_" the "!" is dropped, 9 and 0 change places, "/" is copied and the blank is
// appended, which gives "09/09/9999;_".
QString inputMaskOf(const QString &editMask, bool *keepLiterals)
{
    const QStringList parts = editMask.split(u';');
    const QString body = parts.value(0);
    // Literals are kept unless the second field is exactly 0: "00/00" and "00/00;1" give true,
    // "00/00;0" gives false.
    if (keepLiterals)
        *keepLiterals = parts.size() < 2 || parts.at(1).trimmed() != QLatin1String("0");
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        const QChar ch = body.at(i);
        switch (ch.unicode()) {
        case '!':
            break; // blanks trimming: the line editor handles blanks itself
        case '0':
            // The digits swap on purpose: QLineEdit reads 9 as a required digit and 0 as an
            // optional one, the opposite of the incoming mask. The letter signs below are mapped
            // in the same way, upper case for required and lower case for optional characters.
            out += u'9';
            break;
        case '9':
            out += u'0';
            break;
        case '#':
            out += u'#';
            break;
        case 'L':
            out += u'A';
            break;
        case 'l':
            out += u'a';
            break;
        case 'A':
            out += u'N';
            break;
        case 'a':
            out += u'n';
            break;
        case 'C':
            out += u'X';
            break;
        case 'c':
            out += u'x';
            break;
        case '>':
            if (i + 1 < body.size() && body.at(i + 1) == u'<') {
                out += u'!';
                ++i;
            } else {
                out += u'>';
            }
            break;
        case '<':
            out += u'<';
            break;
        case '\\':
            // An escaped character is copied together with its backslash and skips the
            // translation; a lone backslash at the end is dropped.
            if (i + 1 < body.size()) {
                out += u'\\';
                out += body.at(++i);
            }
            break;
        default:
            // Characters that QLineEdit would read as mask signs are escaped to stay literal, so
            // "H" becomes "\H", while "/" or "." needs no escape.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}").contains(ch))
                out += u'\\';
            out += ch;
            break;
        }
    }
    const QString blank = parts.value(2);
    if (!blank.isEmpty())
        out += u';' + blank.left(1);
    return out;
}

// Returns a reference to the one shared hook, so assigning to the result installs it for every
// lookup that has no hook of its own.
GridLookupHook &defaultLookupHook()
{
    static GridLookupHook hook;
    return hook;
}

bool runLookup(const GridLookupHook &own, const GridLookupRequest &request, QVariantList *result)
{
    const GridLookupHook &hook = own ? own : defaultLookupHook();
    if (!hook)
        return false;
    bool chosen = false;
    // The hook fills a local list, so the caller's list is changed only after a confirmed choice.
    // When the hook fails or reports no choice, `result` stays as it was.
    QVariantList answer;
    if (!RunGuarded([&] { chosen = hook(request, answer); }))
        return false;
    if (chosen)
        *result = answer;
    return chosen;
}

std::shared_ptr<const GridEditorFactory> kindFactory()
{
    static const auto factory = std::make_shared<const KindEditorFactory>();
    return factory;
}

static const GridEditorFactory *factoryOf(const GridEditorSpec &spec, const GridEditorRegistry *registry)
{
    // A null registry stands for the global one.
    return (registry ? *registry : GridEditorRegistry::global()).factory(spec);
}

QWidget *create(const GridEditorSpec &spec, QWidget *parent, bool checkAsWidget, const GridEditorRegistry *registry)
{
    // A plain check column gets no widget unless the caller asks for one. A named editor takes
    // precedence over the kind, so a check column with a name goes on to its factory.
    if (spec.kind == GridColumnKind::Check && spec.editorKind.isEmpty() && !checkAsWidget)
        return nullptr;
    const GridEditorFactory *f = factoryOf(spec, registry);
    return f ? f->create(spec, parent) : nullptr;
}

void setValue(QWidget *editor, const GridEditorSpec &spec, const QVariant &value, const QString &text,
              const GridEditorRegistry *registry)
{
    if (const GridEditorFactory *f = factoryOf(spec, registry))
        f->setValue(editor, spec, value, text);
}

QVariant value(QWidget *editor, const GridEditorSpec &spec, const QVariant &previous, const GridEditorRegistry *registry)
{
    const GridEditorFactory *f = factoryOf(spec, registry);
    // Without a factory the old value comes back, which setModelData() recognizes as no change.
    return f ? f->value(editor, spec, previous) : previous;
}

QString displayText(const GridEditorSpec &spec, const QVariant &value, const QString &shown,
                    const GridEditorRegistry *registry)
{
    const GridEditorFactory *f = factoryOf(spec, registry);
    return f ? f->displayText(spec, value, shown) : shown;
}

int decimalsOf(const GridEditorSpec &spec)
{
    // An explicit number of decimals wins, 0 included. Otherwise currency gets 2 and other kinds
    // get -1, which the number editor takes as no limit.
    return spec.decimals >= 0 ? spec.decimals : (spec.kind == GridColumnKind::Currency ? 2 : -1);
}

GridExportCell exportCell(const GridEditorSpec &spec, const QVariant &value, const QString &text)
{
    GridExportCell cell;
    cell.text = text;
    if (spec.kind == GridColumnKind::Check) {
        // The given text is replaced, so a check cell exports as 1 or 0 whatever the grid shows
        // for it.
        cell.text = GridFormat::isChecked(value) ? QStringLiteral("1") : QStringLiteral("0");
        cell.alignment = Qt::AlignCenter;
    } else if (spec.kind == GridColumnKind::Number || spec.kind == GridColumnKind::Currency) {
        bool ok = false;
        const double v = GridFormat::toNumber(value, &ok);
        // The numeric value is set only if the cell holds a number; otherwise the export has just
        // the text, still aligned to the right.
        if (ok)
            cell.value = v;
        cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    return cell;
}

} // namespace GridEditors

QWidget *KindEditorFactory::create(const GridEditorSpec &spec, QWidget *parent) const
{
    switch (spec.kind) {
    case GridColumnKind::Text: {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        if (spec.maxLength > 0)
            e->setMaxLength(spec.maxLength);
        return e;
    }
    case GridColumnKind::MaskedText: {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        e->setInputMask(GridEditors::inputMaskOf(spec.mask));
        return e;
    }
    case GridColumnKind::Number:
    case GridColumnKind::Currency: {
        auto *e = new GridNumberEdit(GridEditors::decimalsOf(spec), parent);
        e->setFrame(false);
        return e;
    }
    case GridColumnKind::Date: {
        auto *e = new QDateEdit(parent);
        // wall-clock values: no time zone shifts (old local offsets would move days)
        e->setTimeSpec(Qt::UTC);
        e->setCalendarPopup(true);
        e->setMinimumDate(emptyDate());
        // Qt shows this text in place of the date while the editor is at its minimum, so the empty
        // date looks blank. It has to be a space, since an empty string switches the feature off.
        e->setSpecialValueText(QStringLiteral(" "));
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return e;
    }
    case GridColumnKind::DateTime: {
        auto *e = new QDateTimeEdit(parent);
        e->setTimeSpec(Qt::UTC);
        e->setCalendarPopup(true);
        e->setMinimumDate(emptyDate());
        e->setSpecialValueText(QStringLiteral(" "));
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy hh:mm"));
        return e;
    }
    case GridColumnKind::Time: {
        auto *e = new QTimeEdit(parent);
        e->setTimeSpec(Qt::UTC);
        e->setDisplayFormat(QStringLiteral("hh:mm"));
        return e;
    }
    case GridColumnKind::Check:
        return new QCheckBox(parent);
    case GridColumnKind::PickList: {
        auto *e = new QComboBox(parent);
        e->addItems(spec.items);
        return e;
    }
    case GridColumnKind::ImagePick: {
        auto *e = new QComboBox(parent);
        // The image index is kept as item data, which setValue() searches and value() returns. An
        // image without a caption shows its number: with three images and two texts, the third
        // item reads "2".
        for (int i = 0; i < spec.images.size(); ++i)
            e->addItem(spec.images.at(i), spec.imageTexts.value(i, QString::number(i)), i);
        return e;
    }
    case GridColumnKind::Memo:
        return new QPlainTextEdit(parent);
    case GridColumnKind::Button:
    case GridColumnKind::Lookup: {
        auto *e = new GridButtonEdit(spec.buttons, parent);
        // A lookup shows a text that stands for a stored key, so typing is barred and the value
        // changes through setValue() only.
        e->lineEdit()->setReadOnly(spec.textReadOnly || spec.kind == GridColumnKind::Lookup);
        if (spec.maxLength > 0)
            e->lineEdit()->setMaxLength(spec.maxLength);
        return e;
    }
    case GridColumnKind::Picture:
    case GridColumnKind::RowNumber:
        return nullptr;
    }
    return nullptr;
}

void KindEditorFactory::setValue(QWidget *editor, const GridEditorSpec &spec, const QVariant &value,
                                 const QString &text) const
{
    // The order of the tests matters: GridNumberEdit is also a QLineEdit and has to come first.
    // QDateTimeEdit covers the date and time editors derived from it, and the spec tells them
    // apart.
    if (auto *e = qobject_cast<GridNumberEdit *>(editor)) {
        e->setNumber(value);
    } else if (auto *e = qobject_cast<QDateTimeEdit *>(editor)) {
        if (spec.kind == GridColumnKind::Time) {
            // A value that is not a QTime, such as a day number, is converted to a date and time
            // of which the time is kept. An invalid time is entered as 00:00, as this editor has
            // no blank state.
            QTime t = value.typeId() == QMetaType::QTime ? value.toTime() : GridFormat::toDateTime(value).time();
            e->setTime(t.isValid() ? t : QTime(0, 0));
        } else {
            const QDateTime dt = GridFormat::toDateTime(value);
            // Date and time are put together again as UTC without conversion, so the clock reading
            // stays the same. An invalid value becomes the empty date at midnight, the editor's
            // minimum, and shows as blank.
            e->setDateTime(dt.isValid() ? QDateTime(dt.date(), dt.time(), Qt::UTC) : QDateTime(emptyDate(), QTime(0, 0), Qt::UTC));
        }
    } else if (auto *e = qobject_cast<QCheckBox *>(editor)) {
        e->setChecked(GridFormat::isChecked(value));
    } else if (auto *e = qobject_cast<QComboBox *>(editor)) {
        if (spec.kind == GridColumnKind::ImagePick) {
            bool ok = false;
            const int i = int(GridFormat::toNumber(value, &ok));
            // Nothing is selected if the value is not a number or no item carries that index.
            e->setCurrentIndex(ok ? e->findData(i) : -1);
        } else {
            e->setCurrentIndex(e->findText(value.toString()));
        }
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(editor)) {
        e->setPlainText(value.toString());
    } else if (auto *e = qobject_cast<GridButtonEdit *>(editor)) {
        // A button cell without display text falls back to its value. A lookup does not, so that a
        // key without a name is not shown as if it were the name.
        e->setText(text.isEmpty() && spec.kind != GridColumnKind::Lookup ? value.toString() : text);
        if (spec.kind == GridColumnKind::Lookup)
            e->setValue(value);
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        e->setText(value.toString());
        e->selectAll();
    }
}

QVariant KindEditorFactory::value(QWidget *editor, const GridEditorSpec &spec, const QVariant &previous) const
{
    if (auto *e = qobject_cast<GridNumberEdit *>(editor))
        return e->number();
    if (auto *e = qobject_cast<QDateTimeEdit *>(editor)) {
        // The time is paired with the zero date, so a cell that stores day numbers gets just the
        // fraction: 06:00 becomes 0 + 0.25.
        if (spec.kind == GridColumnKind::Time)
            return dateValueLike(QDateTime(GridFormat::zeroDate(), e->time()), previous, spec.kind);
        // The minimum day means the user left or made the field blank, so an empty value is stored
        // and not that day.
        if (e->date() == emptyDate())
            return emptyDateValue(previous);
        QDateTime dt(e->date(), spec.kind == GridColumnKind::Date ? QTime(0, 0) : e->time());
        return dateValueLike(dt, previous, spec.kind);
    }
    if (auto *e = qobject_cast<QCheckBox *>(editor))
        return e->isChecked() ? 1 : 0;
    if (auto *e = qobject_cast<QComboBox *>(editor)) {
        if (spec.kind == GridColumnKind::ImagePick)
            return e->currentIndex() < 0 ? QVariant() : e->currentData();
        return e->currentText();
    }
    if (auto *e = qobject_cast<QPlainTextEdit *>(editor))
        return e->toPlainText();
    if (auto *e = qobject_cast<GridButtonEdit *>(editor))
        return spec.kind == GridColumnKind::Lookup ? e->value() : QVariant(e->text());
    if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        if (spec.kind == GridColumnKind::MaskedText) {
            bool keep = true;
            GridEditors::inputMaskOf(spec.mask, &keep);
            // Without literals, letters and digits are all that is stored: "12/05" becomes "1205".
            if (!keep) {
                QString raw;
                for (const QChar ch : e->text())
                    if (ch.isLetterOrNumber())
                        raw += ch;
                return raw;
            }
            return e->text().trimmed();
        }
        return e->text();
    }
    // An editor of an unknown class leaves the stored value unchanged.
    return previous;
}



// --- GridEditorDelegate -------------------------------------------------------------------

GridEditorDelegate::GridEditorDelegate(SpecFunction spec, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_spec(std::move(spec))
    , m_editors(std::make_unique<GridEditorRegistry>(&GridEditorRegistry::global()))
{
}

GridEditorDelegate::~GridEditorDelegate() = default;

// The delegate's own registry, which falls back to the global one. Factories and a link hook set
// here apply to this delegate alone.
GridEditorRegistry &GridEditorDelegate::editors() const
{
    return *m_editors;
}

void GridEditorDelegate::setRowHeight(int height)
{
    // Zero, which negative heights are clamped to, means no fixed height; sizeHint() then keeps
    // the height of the base class.
    m_rowHeight = std::max(0, height);
}

int GridEditorDelegate::rowHeight() const
{
    return m_rowHeight;
}

void GridEditorDelegate::setEnterMovesNext(bool on)
{
    m_enterMovesNext = on;
}

GridEditorSpec GridEditorDelegate::specOf(const QModelIndex &index) const
{
    return m_spec ? m_spec(index) : GridEditorSpec();
}

QWidget *GridEditorDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &index) const
{
    const GridEditorSpec spec = specOf(index);
    QWidget *editor = GridEditors::create(spec, parent, checkAsWidget, m_editors.get());
    auto *self = const_cast<GridEditorDelegate *>(this);
    // Rows may be inserted or removed while the editor is open. A persistent index follows its
    // cell, whereas a plain one kept in the handlers below would go stale.
    const QPersistentModelIndex pindex(index);
    // GridDropDownEdit is also a GridButtonEdit and has to be tested first. Its first button opens
    // the popup, so its clicks are not passed on as editorButtonClicked.
    if (auto *dd = qobject_cast<GridDropDownEdit *>(editor)) {
        connect(dd, &GridDropDownEdit::accepted, self, [self, dd]() {
            // The value has to be committed before closing, because the view lets go of the editor
            // once it is closed.
            Q_EMIT self->commitData(dd);
            Q_EMIT self->closeEditor(dd, QAbstractItemDelegate::NoHint);
        });
    } else if (auto *be = qobject_cast<GridButtonEdit *>(editor)) {
        connect(be, &GridButtonEdit::buttonClicked, self,
                [self, pindex, be](int button) { Q_EMIT self->editorButtonClicked(pindex, button, be); });
    } else if (auto *le = qobject_cast<GridHyperlinkEdit *>(editor)) {
        connect(le, &GridHyperlinkEdit::linkActivated, self,
                [self, pindex](const QString &link) { self->activateLink(pindex, link); });
    }
    // The editor lies over the painted cell, whose contents would otherwise show through wherever
    // the widget paints no background.
    if (editor)
        editor->setAutoFillBackground(true);
    return editor;
}

void GridEditorDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Both roles are passed on because some editors need them together: a lookup stores the edit
    // value and shows the display text.
    GridEditors::setValue(editor, specOf(index), index.data(Qt::EditRole), index.data(Qt::DisplayRole).toString(),
                          m_editors.get());
}

void GridEditorDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QVariant previous = index.data(Qt::EditRole);
    const QVariant v = GridEditors::value(editor, specOf(index), previous, m_editors.get());
    // An unchanged value is not written, which spares the model a needless change. The type is
    // compared too, because QVariant treats an int 5 and a double 5.0 as equal although the stored
    // type would change.
    if (v.typeId() == previous.typeId() && v == previous && v.isNull() == previous.isNull())
        return;
    model->setData(index, v, Qt::EditRole);
}

void GridEditorDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    QRect r = option.rect;
    // A memo editor is at least five text lines high and may cover the rows below: with a font
    // height of 16, a row of 20 gets an editor of 80.
    if (qobject_cast<QPlainTextEdit *>(editor))
        r.setHeight(std::max(r.height(), 5 * option.fontMetrics.height()));
    editor->setGeometry(r);
}

QSize GridEditorDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QVariant own = index.data(Qt::SizeHintRole);
    // A positive height from the model wins over the common row height, and that over the height
    // of the base class. The width is left to the base class.
    if (own.isValid() && own.toSize().height() > 0)
        size.setHeight(own.toSize().height());
    else if (m_rowHeight > 0)
        size.setHeight(m_rowHeight);
    return size;
}

void GridEditorDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base class has to run first: it fills in the text that displayText() receives as the
    // shown text.
    QStyledItemDelegate::initStyleOption(option, index);
    const GridEditorSpec spec = specOf(index);
    // Only named editors change the look of a cell here; other cells keep what the model and the
    // base class give.
    if (spec.editorKind.isEmpty())
        return;
    if (const GridEditorFactory *f = m_editors->factory(spec)) {
        option->text = f->displayText(spec, index.data(Qt::EditRole), option->text);
        f->initCellStyle(spec, option);
    }
}

bool GridEditorDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(event);
        // The release has to happen inside the cell, so dragging out before letting go opens
        // nothing. If the cell has a link, the event is consumed; otherwise the base class handles
        // it as usual.
        if (me->button() == Qt::LeftButton && (me->modifiers() & Qt::ControlModifier)
            && option.rect.contains(me->position().toPoint())) {
            const GridEditorSpec spec = specOf(index);
            if (const GridEditorFactory *f = m_editors->factory(spec)) {
                const QString link = f->link(spec, index.data(Qt::EditRole), index.data(Qt::DisplayRole).toString());
                if (!link.isEmpty()) {
                    activateLink(index, link);
                    return true;
                }
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void GridEditorDelegate::activateLink(const QModelIndex &index, const QString &link) const
{
    // The hook runs first and the signal follows in any case, so listeners hear of the link even
    // if a hook has handled it.
    m_editors->activateLink(link, index);
    Q_EMIT const_cast<GridEditorDelegate *>(this)->linkActivated(index, link);
}

bool GridEditorDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    // A memo editor is left out because Enter starts a new line there.
    if (editor && m_enterMovesNext && event->type() == QEvent::KeyPress && !qobject_cast<QPlainTextEdit *>(editor)) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
            Q_EMIT commitData(editor);
            // Plain Enter commits first and then asks the view to edit the next cell. Enter with a
            // modifier and other keys go to the base class.
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
