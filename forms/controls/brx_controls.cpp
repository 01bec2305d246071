// The shared routines of the brx edits and the plain brx edits.
#include "brx_controls.h"

#include "db_binding.h"
#include "keyboard_layout.h"

#include <core/base/fw_exceptions.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>

// Gives the edits their common behaviour: the read-only look, the keyboard layout and field
// refresh around editing, upper-casing and a Delete key hook. SwitchToEnglishLayout and
// RefreshSelectFields form a pair, run on entering and leaving an edit, that share the layout kept
// in SavedKeyboardLayout. ApplyReadOnlyLook and SetEditStyleSheet also work together: each stores
// its part as a property on the widget, and applyEditSheet builds the final sheet from both, so
// they may be called in either order.
QColor ReadOnlyColor(bool readOnly)
{
    return QApplication::palette().color(readOnly ? QPalette::ToolTipBase : QPalette::Base);
}

void SwitchToEnglishLayout(TPDListDataset *dataSource, bool isEnglish)
{
    if (!IsEditingState(dataSource) || !isEnglish)
        return;
    // Must be read before the switch, or US English itself would be saved as the layout to return
    // to.
    SavedKeyboardLayout() = KeyboardLayouts().ActiveLayout();
    KeyboardLayouts().ActivateLayout(QString::fromLatin1(UsEnglishLayout));
}

void RefreshSelectFields(QObject *, TPDListDataset *dataSource, const QString &refreshField, const QString &keyField,
                         bool restoreLayout)
{
    if (!IsEditingState(dataSource))
        return;
    if (!keyField.isEmpty())
        dataSource->SetFieldValue(keyField, dataSource->FieldValue(keyField));
    // "1" is a mode and not a field name here; any other non-empty text names the field to write
    // back.
    if (refreshField == QLatin1String("1"))
        dataSource->ReopenForEdit();
    else if (!refreshField.isEmpty())
        dataSource->SetFieldValue(refreshField, dataSource->FieldValue(refreshField));
    if (restoreLayout)
        KeyboardLayouts().ActivateLayout(SavedKeyboardLayout());
}

namespace {

// The widgets that take the focus of a control: itself and its focus proxy chain.
QList<QWidget *> focusTargets(QWidget *control)
{
    // The contains check ends the walk if the proxies form a loop.
    QList<QWidget *> targets{control};
    for (QWidget *w = control->focusProxy(); w && !targets.contains(w); w = w->focusProxy())
        targets << w;
    return targets;
}

const char *const EditSheetProperty = "zelmarEditSheet";
const char *const ReadOnlyLookProperty = "zelmarReadOnlyLook";

void applyEditSheet(QWidget *control)
{
    QString sheet = control->property(EditSheetProperty).toString();
    if (sheet.isEmpty())
        return;
    // The colour is added to a copy of the stored sheet, so repeated switching does not pile up
    // colours. The stored sheet must be bare declarations ending in a semicolon, such as "border:
    // none;", for the added one to parse.
    if (control->property(ReadOnlyLookProperty).toBool())
        sheet += QStringLiteral(" background-color: ") + ReadOnlyColor(true).name() + QLatin1Char(';');
    if (control->styleSheet() != sheet)
        control->setStyleSheet(sheet);
}

} // namespace

void SetEditStyleSheet(QWidget *control, const QString &sheet)
{
    control->setProperty(EditSheetProperty, sheet);
    // applyEditSheet returns early on an empty sheet, so removing the old one has to happen here.
    if (sheet.isEmpty())
        control->setStyleSheet(QString());
    applyEditSheet(control);
}

void ApplyReadOnlyLook(QWidget *control, bool readOnly, const TReadOnlyLook &look)
{
    if (look.colour) {
        QPalette pal = control->palette();
        pal.setColor(QPalette::Base, ReadOnlyColor(readOnly));
        control->setPalette(pal);
        control->setProperty(ReadOnlyLookProperty, readOnly);
        applyEditSheet(control);
        // an inner edit with a sheet of its own (the text of a button edit) hides the palette too
        for (QWidget *inner : control->findChildren<QWidget *>()) {
            if (!inner->property(EditSheetProperty).toString().isEmpty()) {
                inner->setProperty(ReadOnlyLookProperty, readOnly);
                applyEditSheet(inner);
            }
        }
    }
    for (QWidget *b : look.buttons)
        b->setVisible(!readOnly);
    // Comes after the colour and the buttons, so a freeze holds back only the focus policy.
    if (!readOnly && look.honourFreeze && look.tabStopFreeze)
        return;
    // Read-only edits still take focus by mouse, for example to select text, but Tab passes over
    // them.
    for (QWidget *w : focusTargets(control))
        w->setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
}

bool HasTabStop(const QWidget *control)
{
    const QWidget *w = control;
    // The last proxy decides, as it is the widget that really receives the focus.
    while (w->focusProxy())
        w = w->focusProxy();
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QColor ContentColor(const QWidget *control)
{
    return control->palette().color(QPalette::Base);
}

TBoundLabel2::TBoundLabel2(QWidget *parent)
    : QLabel(parent)
{
}

void UpperCaseWhileTyping(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        // The signal emitted below runs this handler again; by then the text equals its upper
        // case, which ends the recursion.
        if (upper != text) {
            // setText moves the cursor to the end, so typing in the middle of the text needs the
            // position put back.
            const int pos = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(pos);
            // the bound edit writes what the user typed, now upper-cased
            Q_EMIT edit->textEdited(upper);
        }
    });
}

TbrxEdit::TbrxEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

TbrxMaskEdit::TbrxMaskEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

TbrxMemo::TbrxMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

TbrxDateEdit::TbrxDateEdit(QWidget *parent)
    : QDateEdit(parent)
{
}

TbrxCheckEdit::TbrxCheckEdit(QWidget *parent)
    : QCheckBox(parent)
{
}

TbrxButtonEdit::TbrxButtonEdit(QWidget *parent)
    : GridButtonEdit({}, parent)
{
}

TbrxTimeEdit::TbrxTimeEdit(QWidget *parent)
    : QTimeEdit(parent)
{
    // 24-hour display without seconds: 14:05:30 shows as 14:05.
    setDisplayFormat(QStringLiteral("HH:mm"));
}

TbrxCurrencyEdit::TbrxCurrencyEdit(QWidget *parent)
    : GridNumberEdit(2, parent)
{
}

namespace {

class DeleteKeyFilter : public QObject
{
public:
    DeleteKeyFilter(QObject *parent, std::function<void()> clear) : QObject(parent), m_clear(std::move(clear)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Modifiers are not checked, so Shift+Delete runs the handler too.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            RunGuarded(m_clear);
            // Swallows the key even if the handler failed, so the edit never deletes a character
            // itself.
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_clear;
};

} // namespace

void TbrxButtonEdit::ClearOnDeleteKey(std::function<void()> clear)
{
    // Installed on the inner line edit, where the key presses arrive. The button edit owns the
    // filter. After a second call the newer handler wins, since Qt asks the latest filter first
    // and that one consumes the key.
    lineEdit()->installEventFilter(new DeleteKeyFilter(this, std::move(clear)));
}
