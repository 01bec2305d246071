// The data-aware brx edits of both editor generations.
#include "brx_db_controls.h"

#include "db_binding.h"

#include <forms/grid/display_format.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/sql/sd_query.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QToolButton>

// --- the shared support --------------------------------------------------------------------

TbrxDBSupport::TbrxDBSupport(QWidget *control, const Traits &traits)
    : QObject(control)
    , m_control(control)
    , m_binding(new TDBFieldBinding(this))
    , m_traits(traits)
{
    // Of() looks the support up by this name among a widget's direct children, so the two strings
    // must stay the same.
    setObjectName(QStringLiteral("brxDBSupport"));
    control->installEventFilter(this);
    connect(m_binding, &TDBFieldBinding::valueChanged, this, [this] {
        // text typed and not yet written stays until the edit writes it; a written field of the
        // record (another edit's post, a derived field) must not take it away
        if (m_dirty && m_binding->IsFieldRefresh())
            return;
        ShowValue();
    });
}

// Climbs from the widget through its parents and takes the first one that has a support as a
// direct child. Started from the inner line edit of a button edit, it passes the line edit, which
// has none, and finds the support of the edit around it. The direct-children limit keeps a common
// container from answering with the support of some other edit inside it. A null widget gives
// null.
TbrxDBSupport *TbrxDBSupport::Of(const QObject *widget)
{
    for (const QObject *o = widget; o; o = o->parent())
        if (auto *s = o->findChild<TbrxDBSupport *>(QStringLiteral("brxDBSupport"), Qt::FindDirectChildrenOnly))
            return s;
    return nullptr;
}

TPDListDataset *TbrxDBSupport::DataSource() const
{
    return m_binding->DataSet();
}

// Sets the edit's own state through its hook first, then the look. An edit without the
// setBaseReadOnly hook, such as the reference-book list, has to test ReadOnly() wherever the user
// could change it. The buttons are asked for anew on each call, so the look gets those that exist
// now.
void TbrxDBSupport::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (setBaseReadOnly)
        setBaseReadOnly(readOnly);
    TReadOnlyLook look;
    look.colour = m_traits.colour;
    look.honourFreeze = m_traits.honourFreeze;
    look.tabStopFreeze = TabStopFreeze;
    if (buttons)
        look.buttons = buttons();
    ApplyReadOnlyLook(m_control, readOnly, look);
}

void TbrxDBSupport::SetIsEnglish(bool on)
{
    m_english = on;
    // the input method offers Latin letters only while the flag is on
    QWidget *target = m_control->focusProxy() ? m_control->focusProxy() : m_control;
    // Only the Latin bit is switched; the other hints of the widget that takes the typing are
    // kept.
    target->setInputMethodHints(on ? target->inputMethodHints() | Qt::ImhLatinOnly
                                   : target->inputMethodHints() & ~Qt::ImhLatinOnly);
}

void TbrxDBSupport::Changed()
{
    // Showing a value can raise the same signal as typing: setPlainText() emits textChanged and
    // setTime() emits timeChanged. Without this test a value just read from the field would count
    // as a user change and, with immediate post, be written straight back.
    if (m_showing)
        return;
    m_dirty = true;
    if (m_traits.immediatePost)
        Commit();
}

// The single way from the read hook to the field, used by immediate post and by leaving the edit.
// It does nothing when no change is pending, so calling it twice in a row writes once. An edit
// that sets no read hook never writes through here.
void TbrxDBSupport::Commit()
{
    if (!m_dirty || m_readOnly || !read)
        return;
    if (validate && !validate()) {
        // The refused text is replaced by the field's value and the pending mark goes with it, so
        // the next Commit() does not raise the same message again.
        ShowValue();
        return;
    }
    // Cleared before the write: a valueChanged raised while writing must find the edit clean,
    // otherwise the constructor's handler could take the text for unsaved typing and not show what
    // the field now holds.
    m_dirty = false;
    m_binding->Write(read());
}

void TbrxDBSupport::EnterStep()
{
    if (m_traits.enterStep)
        SwitchToEnglishLayout(DataSource(), m_english);
}

void TbrxDBSupport::ExitStep()
{
    // With ExitKey::None the key stays empty; otherwise it names the field that the exit step
    // passes on as its key.
    QString key;
    if (m_traits.exitKey == ExitKey::SelectFieldID)
        key = SelectFieldID;
    else if (m_traits.exitKey == ExitKey::BoundField)
        key = m_binding->FieldName();
    // The layout is restored only if the class allows it and the IsEnglish switch of this edit is
    // on.
    RefreshSelectFields(m_control, DataSource(), SelectFieldRefresh, key, m_traits.restoreOnExit && m_english);
}

// Puts the field's value into the edit and gives up any change not yet written. Call Commit()
// first where the typed text has to survive.
void TbrxDBSupport::ShowValue()
{
    m_dirty = false;
    if (!show)
        return;
    m_showing = true;
    // The flag must come down even when the show hook throws; left up, it would make Changed()
    // ignore everything the user types afterwards.
    try {
        show(m_binding->Value());
    } catch (...) {
        m_showing = false;
        throw;
    }
    m_showing = false;
}

void TbrxDBSupport::WatchFocusOf(QWidget *inner)
{
    inner->installEventFilter(this);
}

// Only observes: it returns false on every path, so the widget still handles its own event
// afterwards. The watched object is not looked at, which is why the events of an inner widget act
// on the whole control.
bool TbrxDBSupport::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        RunGuarded([this] {
            if (OnEnter)
                OnEnter(m_control);
            else
                EnterStep();
        });
    } else if (event->type() == QEvent::FocusOut) {
        // a drop-down of the edit takes the focus for a moment: the edit is not left
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason)
            return false;
        // Focus moving between parts of one composite edit is not a leave, so nothing is written
        // and no exit step runs.
        if (m_control->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == m_control)
            return false;
        RunGuarded([this] {
            // The write comes before the exit step, so the step works with the new field value.
            // OnExit replaces only the step, not the write.
            Commit();
            if (OnExit)
                OnExit(m_control);
            else
                ExitStep();
        });
    }
    return false;
}

// Brings ids of different types to one text so they can be compared as strings: 17, 17.0 and
// "17.0" all give "17", and 1.5 gives "1.5". Text goes through a double, so the recursion ends
// after one call; text that is no number becomes "0".
QString IdText(const QVariant &id)
{
    if (id.typeId() == QMetaType::QString)
        return IdText(QVariant(id.toString().toDouble()));
    return QString::number(id.toDouble(), 'g', 15);
}

namespace {

// Call sites pass bare booleans, so the parameter order matters: (true, false, true, true) means
// coloured, no tab-stop freeze, enter step on, layout restored on exit.
TbrxDBSupport::Traits traits(bool colour, bool honourFreeze, bool enterStep, bool restoreOnExit,
                             TbrxDBSupport::ExitKey key = TbrxDBSupport::ExitKey::None, bool immediate = false)
{
    TbrxDBSupport::Traits t;
    t.colour = colour;
    t.honourFreeze = honourFreeze;
    t.enterStep = enterStep;
    t.restoreOnExit = restoreOnExit;
    t.exitKey = key;
    t.immediatePost = immediate;
    return t;
}

// A line edit: shows the value as text, writes its text, read-only as the line edit's own.
void bindLineEdit(TbrxDBSupport *db, QLineEdit *edit)
{
    db->setBaseReadOnly = [edit](bool on) { edit->setReadOnly(on); };
    db->show = [edit](const QVariant &v) { edit->setText(v.toString()); };
    db->read = [edit] { return QVariant(edit->text()); };
    // textEdited comes only from the user's editing, not from setText(), so showing a value does
    // not mark the edit as changed.
    QObject::connect(edit, &QLineEdit::textEdited, db, [db] { db->Changed(); });
}

} // namespace

// --- first generation ------------------------------------------------------------------------

BRX_DB_SUPPORT_DEFINE(TbrxDBEdit)

TbrxDBEdit::TbrxDBEdit(QWidget *parent)
    : TbrxDBEdit(parent, false)
{
}

TbrxDBEdit::TbrxDBEdit(QWidget *parent, bool immediatePost)
    : QLineEdit(parent)
{
    m_db = new TbrxDBSupport(this, traits(true, true, true, true, TbrxDBSupport::ExitKey::None, immediatePost));
    bindLineEdit(m_db, this);
}

BRX_DB_SUPPORT_DEFINE(TbrxDBCurrencyEdit)

TbrxDBCurrencyEdit::TbrxDBCurrencyEdit(QWidget *parent)
    : GridNumberEdit(2, parent)
{
    m_db = new TbrxDBSupport(this, traits(true, false, true, true));
    m_db->setBaseReadOnly = [this](bool on) { setReadOnly(on); };
    m_db->show = [this](const QVariant &v) { showNumber(v); };
    m_db->read = [this] { return number(); };
    connect(this, &QLineEdit::textEdited, m_db, [this] { m_db->Changed(); });
    // the number as typed while the edit has the focus, in its display format otherwise
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // When the edit is left, the event filter has already committed and this call finds
        // nothing pending. On Enter the focus stays, and this is the call that writes. ShowValue()
        // then picks the form that fits the focus.
        m_db->Commit();
        m_db->ShowValue();
    });
}

void TbrxDBCurrencyEdit::SetDisplayFormat(const QString &format)
{
    m_format = format;
    // Redraws at once in the new format; a number typed but not yet written is dropped.
    m_db->ShowValue();
}

void TbrxDBCurrencyEdit::SetDecimalPlaces(int places)
{
    m_decimals = places;
}

void TbrxDBCurrencyEdit::showNumber(const QVariant &value)
{
    m_value = value;
    if (hasFocus() || m_format.isEmpty() || !value.isValid() || value.isNull())
        setNumber(value);
    else
        setText(GridFormat::formatFloat(value.toDouble(), m_format));
}

BRX_DB_SUPPORT_DEFINE(TbrxDBMemo)

TbrxDBMemo::TbrxDBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    m_db = new TbrxDBSupport(this, traits(true, false, true, true));
    m_db->setBaseReadOnly = [this](bool on) { setReadOnly(on); };
    m_db->show = [this](const QVariant &v) { setPlainText(v.toString()); };
    m_db->read = [this] { return QVariant(toPlainText()); };
    // textChanged also follows a setPlainText() made by other code. Outside ShowValue() such a
    // call counts as a change and is written when the memo is left.
    connect(this, &QPlainTextEdit::textChanged, m_db, [this] { m_db->Changed(); });
}

BRX_DB_SUPPORT_DEFINE(TbrxDBMaskEdit)

TbrxDBMaskEdit::TbrxDBMaskEdit(QWidget *parent)
    : QLineEdit(parent)
{
    m_db = new TbrxDBSupport(this, traits(true, true, true, true));
    bindLineEdit(m_db, this);
}

void TbrxDBMaskEdit::SetEditMask(const QString &mask)
{
    // The mask is kept as it was given, because the line edit receives a converted one and
    // EditMask() has to return the original.
    m_mask = mask;
    setInputMask(GridEditors::inputMaskOf(mask));
}

BRX_DB_SUPPORT_DEFINE(TbrxDBPickEdit)

TbrxDBPickEdit::TbrxDBPickEdit(QWidget *parent)
    : QComboBox(parent)
{
    // Has to come first: a combo box has no line edit until it is editable, and the calls below
    // use lineEdit().
    setEditable(true);
    m_db = new TbrxDBSupport(this, traits(true, false, false, false));
    m_db->setBaseReadOnly = [this](bool on) { lineEdit()->setReadOnly(on); };
    m_db->show = [this](const QVariant &v) { setEditText(v.toString()); };
    m_db->read = [this] { return QVariant(currentText()); };
    m_db->WatchFocusOf(lineEdit());
    // Raised for typed text and for a picked item alike, so both ways of changing the value end in
    // Changed().
    connect(this, &QComboBox::editTextChanged, m_db, [this] { m_db->Changed(); });
}

QStringList TbrxDBPickEdit::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TbrxDBPickEdit::SetItems(const QStringList &items)
{
    const QString text = currentText();
    // Clearing and refilling changes the edit text on the way. The blocked signals keep that from
    // being taken for a user change; the old text is put back afterwards, whether or not the new
    // list contains it.
    const QSignalBlocker block(this);
    clear();
    addItems(items);
    setEditText(text);
}

void TbrxDBPickEdit::showPopup()
{
    // A read-only line edit does not stop the list from opening and an item from being picked, so
    // the popup is refused here.
    if (!ReadOnly())
        QComboBox::showPopup();
}

BRX_DB_SUPPORT_DEFINE(TbrxDBCheckEdit)

TbrxDBCheckEdit::TbrxDBCheckEdit(QWidget *parent)
    : QCheckBox(parent)
{
    // a check box is written when it is clicked, as its base does
    m_db = new TbrxDBSupport(this, traits(false, false, false, false, TbrxDBSupport::ExitKey::None, true));
    // QCheckBox has no read-only mode, so the box is made deaf to the mouse while it stays
    // enabled. Commit() refuses to write in this state as well.
    m_db->setBaseReadOnly = [this](bool on) { setAttribute(Qt::WA_TransparentForMouseEvents, on); };
    m_db->show = [this](const QVariant &v) { setChecked(v.toBool()); };
    m_db->read = [this] { return QVariant(isChecked()); };
    // clicked is not emitted by setChecked(), so showing the field's value does not look like a
    // click.
    connect(this, &QCheckBox::clicked, m_db, [this] { m_db->Changed(); });
}

BRX_DB_SUPPORT_DEFINE(TbrxDBTimeEdit)

TbrxDBTimeEdit::TbrxDBTimeEdit(QWidget *parent)
    : TbrxDBTimeEdit(parent, false)
{
}

TbrxDBTimeEdit::TbrxDBTimeEdit(QWidget *parent, bool immediatePost)
    : QTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("HH:mm"));
    m_db = new TbrxDBSupport(this, traits(true, false, false, false, TbrxDBSupport::ExitKey::None, immediatePost));
    m_db->setBaseReadOnly = [this](bool on) { setReadOnly(on); };
    m_db->show = [this](const QVariant &v) {
        // Of a date-time only the time of day is shown, so one at 14:30 gives 14:30. A time edit
        // cannot be blank, hence 00:00 for a null.
        setTime(v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.isNull() ? QTime(0, 0) : v.toTime());
    };
    m_db->read = [this] { return QVariant(time()); };
    connect(this, &QTimeEdit::timeChanged, m_db, [this] { m_db->Changed(); });
}

BRX_DB_SUPPORT_DEFINE(TbrxDBDateEdit)

TbrxDBDateEdit::TbrxDBDateEdit(QWidget *parent)
    : TbrxDBDateEdit(parent, false)
{
}

TbrxDBDateEdit::TbrxDBDateEdit(QWidget *parent, bool immediatePost)
    : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99.99.9999;_"));
    m_db = new TbrxDBSupport(this, traits(true, false, false, false, TbrxDBSupport::ExitKey::None, immediatePost));
    m_db->setBaseReadOnly = [this](bool on) { setReadOnly(on); };
    m_db->show = [this](const QVariant &v) {
        const QDateTime at = GridFormat::toDateTime(v);
        if (GridFormat::isEmptyDate(v) || !at.isValid())
            clear();
        else
            setText(at.date().toString(QStringLiteral("dd.MM.yyyy")));
    };
    m_db->read = [this] { return Date(); };
    m_db->validate = [this] {
        // A cleared edit passes, because Date() answers 0 and that is a valid variant. Only text
        // that is no date gives an invalid one.
        if (Date().isValid())
            return true;
        ShowMessage(QStringLiteral("Неверный формат даты!"));
        return false;
    };
    // Without the date test, each key of an unfinished date would go through Commit() to the
    // validate hook, which would raise its message and put the old value back in the middle of
    // typing.
    connect(this, &QLineEdit::textEdited, m_db, [this] {
        // with immediate post only a whole date (or none) is written
        if (!m_db->GetTraits().immediatePost || Date().isValid())
            m_db->Changed();
    });
}

// Has three outcomes. A cleared edit still returns the dots of its mask, so "..", stripped of
// separators, is empty and gives 0. "05.03.2024" gives that date. "31.02.2024" has digits but is
// no calendar day and gives an invalid variant.
QVariant TbrxDBDateEdit::Date() const
{
    QString digits = text();
    digits.remove(QLatin1Char('.')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    if (digits.isEmpty())
        return QVariant(0); // an empty date
    const QDate date = QDate::fromString(text(), QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? QVariant(date) : QVariant();
}

void TbrxDBDateEdit::SetDate(const QDate &date)
{
    setText(date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    // setText() does not emit textEdited, so the change is reported by hand. An invalid date
    // clears the text and is therefore written as 0.
    m_db->Changed();
}

// --- the reference-book pick list --------------------------------------------------------------

void TbrxDBNsiEdit::SetDataSource(TPDListDataset *dataset)
{
    m_db->Binding()->SetDataSet(dataset);
}

QString TbrxDBNsiEdit::DataField() const
{
    return m_db->Binding()->FieldName();
}

void TbrxDBNsiEdit::SetDataField(const QString &field)
{
    // The bound field and SelectFieldID are one and the same here; going through the one setter
    // keeps them equal.
    SetSelectFieldID(field);
}

TbrxDBNsiEdit::TbrxDBNsiEdit(QWidget *parent)
    : TbrxDBNsiEdit(parent, false)
{
}

TbrxDBNsiEdit::TbrxDBNsiEdit(QWidget *parent, bool restoreOnDelete)
    : QComboBox(parent)
    , m_restoreOnDelete(restoreOnDelete)
{
    m_db = new TbrxDBSupport(this, traits(true, true, true, true));
    // The value passed in is not used, since selectCurrent() reads the binding itself. No read
    // hook is set, so Commit() does nothing for this edit and a choice reaches the field through
    // chosen().
    m_db->show = [this](const QVariant &) { selectCurrent(); };
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_selecting)
            RunGuarded([&] { chosen(index); });
    });
    setCurrentIndex(-1);
}

void TbrxDBNsiEdit::SetSelectFieldID(const QString &name)
{
    m_db->SelectFieldID = name;
    m_db->Binding()->SetFieldName(name);
}

// Reads the query from its current row to the end. With no query, or one that is not active, the
// list stays empty but the edit is bound all the same.
void TbrxDBNsiEdit::LoadItems(TSDQuery *query, TPDListDataset *dataSource)
{
    ClearItems();
    if (query && query->Active()) {
        const int nameColumn = query->FieldIndex(QStringLiteral("Name"));
        const int idColumn = query->FieldIndex(QStringLiteral("ID"));
        // The first item added to an empty combo box becomes current. Without the flag that would
        // call chosen(0) and could write the first id into the field. It is raised after
        // ClearItems(), which leaves it down.
        m_selecting = true;
        for (; !query->Eof(); query->Next()) {
            const QVariant name = query->FieldValue(nameColumn);
            // The row is skipped before either list grows: item i of the combo box must have its
            // id at place i of m_ids.
            if (name.isNull())
                continue;
            addItem(name.toString());
            m_ids << IdText(query->FieldValue(idColumn));
        }
        m_selecting = false;
    }
    m_db->Binding()->SetFieldName(m_db->SelectFieldID);
    m_db->Binding()->SetDataSet(dataSource);
    // Comes last, as it needs both the filled ids and the new binding.
    selectCurrent();
}

void TbrxDBNsiEdit::ClearItems()
{
    m_selecting = true;
    clear();
    m_ids.clear();
    m_selecting = false;
}

// Selects the item whose id equals the field's. A null value or an id missing from the list gives
// -1, which shows no choice. The flag keeps this from being written back as a user's choice.
void TbrxDBNsiEdit::selectCurrent()
{
    const QVariant v = m_db->Binding()->Value();
    int index = -1;
    if (v.isValid() && !v.isNull())
        index = int(m_ids.indexOf(IdText(v)));
    m_selecting = true;
    setCurrentIndex(index);
    m_selecting = false;
}

// Index -1 means that nothing is selected and is not written. The read-only test is needed here
// because this edit has no base read-only state to stop a change.
void TbrxDBNsiEdit::chosen(int index)
{
    if (!DataSource() || index < 0 || index >= m_ids.size() || ReadOnly())
        return;
    m_db->Binding()->Write(m_ids.at(index));
}

void TbrxDBNsiEdit::showPopup()
{
    if (!ReadOnly())
        QComboBox::showPopup();
}

void TbrxDBNsiEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        RunGuarded([this] {
            if (!DataSource() || ReadOnly())
                return;
            // 0 stands for no reference. ShowValue() then looks up "0", so the list goes blank
            // unless it has an item with that id. The dependent fields are refreshed right away,
            // not only when the edit is left.
            m_db->Binding()->Write(0);
            m_db->ShowValue();
            RefreshSelectFields(this, DataSource(), SelectFieldRefresh(), SelectFieldID(),
                                m_restoreOnDelete && IsEnglish());
        });
        return;
    }
    // a read-only list keeps its choice; Tab still moves on
    if (ReadOnly() && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        // Keys such as the arrows or letters would change the choice of a closed combo box.
        // Ignoring the event lets the parent widget have it.
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

// --- the chooser button edit ---------------------------------------------------------------------

TSelectIntoFieldProc &DBButtonEditChooser()
{
    // One slot shared by all edits that use it. It is returned by reference so that the chooser
    // can be assigned through it, and created on first call, so registration does not depend on
    // initialisation order.
    static TSelectIntoFieldProc slot;
    return slot;
}

TSelectIntoFieldProc &CxDBButtonEditChooser()
{
    static TSelectIntoFieldProc slot;
    return slot;
}

BRX_DB_SUPPORT_DEFINE(TbrxDBButtonEdit)

TbrxDBButtonEdit::TbrxDBButtonEdit(QWidget *parent)
    : TbrxDBButtonEdit(parent, &DBButtonEditChooser)
{
}

TbrxDBButtonEdit::TbrxDBButtonEdit(QWidget *parent, TSelectIntoFieldProc &(*slot)())
    : GridButtonEdit({}, parent)
    , m_slot(slot)
{
    // The slot also tells the generation: passing the second generation's slot turns immediate
    // post on.
    const bool immediate = slot == &CxDBButtonEditChooser;
    m_db = new TbrxDBSupport(this, traits(true, true, true, true, TbrxDBSupport::ExitKey::SelectFieldID, immediate));
    // The hooks work on the inner line edit, while the support's control is the whole composite
    // with its buttons.
    bindLineEdit(m_db, lineEdit());
    m_db->WatchFocusOf(lineEdit());
    m_db->buttons = [this] {
        QList<QWidget *> list;
        for (int i = 0; i < buttonCount(); ++i)
            list << button(i);
        return list;
    };
    connect(this, &GridButtonEdit::buttonClicked, this, [this](int) {
        RunGuarded([this] {
            if (OnButtonClick) {
                OnButtonClick(this);
                return;
            }
            // The slot is read at each click, not in the constructor, so a chooser registered
            // after the edit was created is still found. While it is empty a click does nothing.
            const TSelectIntoFieldProc &chooser = m_slot();
            if (!chooser)
                return;
            chooser(DataSource(), SelectTreeNum, SelectFieldID(), SelectReadOnly, SelectTitle, SelectPDListValue,
                    SelectPDListNum, SelectFieldRefresh());
        });
    });
}

bool TbrxDBButtonEdit::HasEditButtons() const
{
    return !ReadOnly() && buttonCount() > 0;
}

QKeySequence TbrxDBButtonEdit::ButtonShortCut() const
{
    return QKeySequence(Qt::AltModifier | Qt::Key_Down);
}

void TbrxDBButtonEdit::PressEditButton()
{
    click(0);
}

void TbrxDBButtonEdit::EditKeyDown(QKeyEvent *)
{
    // Clearing the reference by a key is left to the forms: no user key is bound to it.
}

// --- the second generation ---------------------------------------------------------------------

TbrxcxDBEdit::TbrxcxDBEdit(QWidget *parent)
    : TbrxDBEdit(parent, true)
{
}

TbrxcxDBMaskEdit::TbrxcxDBMaskEdit(QWidget *parent)
    : TbrxDBMaskEdit(parent)
{
    // Can be set after the base constructor because Changed() reads the trait each time. The other
    // traits stay as the first generation has them.
    m_db->EditTraits().immediatePost = true;
}

TbrxcxDBMemo::TbrxcxDBMemo(QWidget *parent)
    : TbrxDBMemo(parent)
{
}

TbrxcxDBCheckEdit::TbrxcxDBCheckEdit(QWidget *parent)
    : TbrxDBCheckEdit(parent)
{
}

TbrxcxDBDateEdit::TbrxcxDBDateEdit(QWidget *parent)
    : TbrxDBDateEdit(parent, true)
{
}

TbrxcxDBTimeEdit::TbrxcxDBTimeEdit(QWidget *parent)
    : TbrxDBTimeEdit(parent, true)
{
}

TbrxcxDBButtonEdit::TbrxcxDBButtonEdit(QWidget *parent)
    : TbrxDBButtonEdit(parent, &CxDBButtonEditChooser)
{
}

// Writing is the same in both generations, since chosen() writes a choice at once.
TbrxcxDBNsiEdit::TbrxcxDBNsiEdit(QWidget *parent)
    : TbrxDBNsiEdit(parent, true)
{
}
