// The positioned-controls editor of a parameter set.
#include "param_controls.h"

#include <forms/controls/brx_controls.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <reports/form_pd_report_params.h>

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

using Kind = TpdReportInfoBase::Kind;

namespace {

// The dynamic property under which BuildParamControls leaves a control's caption label and
// ParamControlLabel finds it again.
const char LabelProperty[] = "paramLabel";

// The mask edits of dates and times hold their separators while empty: no digit, no value.
QString maskedText(const QLineEdit *edit)
{
    // With a mask set, Qt's text() drops the blanks but keeps the separators, so an untouched time
    // edit gives ":". A half-typed one such as "1:" holds a digit and is returned as it stands.
    const QString text = edit->text();
    for (const QChar c : text)
        if (c.isDigit())
            return text;
    return QString();
}

// Passes the keys of a control's text to the holder's key handler.
class ParamControlKeyFilter : public QObject
{
public:
    // The parent owns the filter, so it lives as long as the button edit it was made for.
    ParamControlKeyFilter(int param, TParamKeyHandler handler, QObject *parent)
        : QObject(parent), m_param(param), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An empty handler or an answer of false lets the key go on to the line edit. True stops
        // it there, so a taken Backspace does not also erase a character.
        if (event->type() == QEvent::KeyPress && m_handler && m_handler(m_param, static_cast<QKeyEvent *>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_param;
    TParamKeyHandler m_handler;
};

// A button edit whose first button stands left of the text.
GridButtonEdit *leftButtonEdit(QWidget *frame)
{
    auto *edit = new TbrxButtonEdit(frame);
    // The button is moved only when the edit has a box layout. In any other layout it keeps its
    // place.
    if (auto *row = qobject_cast<QBoxLayout *>(edit->layout())) {
        row->removeWidget(edit->button(0));
        row->insertWidget(0, edit->button(0));
    }
    return edit;
}

// Picks the widget by the parameter's kind. The other routines here recognise a control by its
// class through qobject_cast, so a widget of a new class needs a branch in connectChange, Value
// and SetValue too.
QWidget *makeControl(TParamSet &set, int i, QWidget *frame)
{
    const TpdReportInfoBase *p = set.Params.at(i);
    switch (set.Kind(i)) {
    case Kind::KindRefBook:
    case Kind::KindUrl:
        return leftButtonEdit(frame);
    case Kind::KindRefBookMulti: {
        GridButtonEdit *edit = leftButtonEdit(frame);
        // ChooseParamRecords tells the buttons apart by number, 0 for the book and 1 for the
        // chosen values, so this one has to be added after the first.
        edit->addButton(QStringLiteral("≡"), QStringLiteral("Выбранные значения"));
        return edit;
    }
    case Kind::KindDate: {
        auto *edit = new TbrxMaskEdit(frame);
        edit->setInputMask(QStringLiteral("99.99.9999;_"));
        return edit;
    }
    case Kind::KindTime: {
        auto *edit = new TbrxMaskEdit(frame);
        edit->setInputMask(QStringLiteral("99:99;_"));
        return edit;
    }
    case Kind::KindCheck:
        return new TbrxCheckEdit(frame);
    case Kind::KindEnum: {
        auto *combo = new QComboBox(frame);
        // Splitting an empty Setting still gives one empty item. Items are not trimmed, so "a, b"
        // lists "a" and " b".
        combo->addItems(p->Setting().split(QLatin1Char(',')));
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
        return combo;
    }
    case Kind::KindDropDown: {
        auto *combo = new QComboBox(frame);
        // The call also stores the items' ids in the set's ParamObjects, which is why the set is
        // passed as non-const.
        combo->addItems(LoadParamDropDown(set, i));
        return combo;
    }
    default:
        return new TbrxEdit(frame);
    }
}

// Connects signals that Qt sends only for the user's own actions (clicked, activated, textEdited).
// Values put in by SetValue therefore do not run the Changed handler.
void connectChange(QWidget *control, const TParamHandlers &handlers)
{
    auto changed = [handlers] {
        if (handlers.Changed)
            handlers.Changed();
    };
    if (auto *check = qobject_cast<QCheckBox *>(control))
        QObject::connect(check, &QCheckBox::clicked, control, changed);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        QObject::connect(combo, &QComboBox::activated, control, changed);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        QObject::connect(edit, &QLineEdit::textEdited, control, changed);
    else if (auto *button = qobject_cast<GridButtonEdit *>(control))
        QObject::connect(button->lineEdit(), &QLineEdit::textEdited, control, changed);
}

// Gives null for a position outside the list and for a control that is not a button edit.
GridButtonEdit *buttonEdit(const QList<QWidget *> &controls, int param)
{
    return qobject_cast<GridButtonEdit *>(controls.value(param));
}

} // namespace

QWidget *ParamControlLabel(const QWidget *control)
{
    return control ? qobject_cast<QWidget *>(control->property(LabelProperty).value<QObject *>()) : nullptr;
}

// ---- the editor view

QWidget *TParamControlsEditor::control(int index) const
{
    // The list is read at each call and is not owned, so it must outlive this editor. A position
    // outside it gives null, which the callers' casts turn into an empty answer or no action.
    return m_controls->value(index);
}

// Tries the control classes in turn. Ticks answer the texts "True" and "False", and a missing or
// unknown control answers an empty string.
QVariant TParamControlsEditor::Value(int index) const
{
    QWidget *c = control(index);
    if (auto *check = qobject_cast<QCheckBox *>(c))
        return check->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    if (auto *combo = qobject_cast<QComboBox *>(c))
        return combo->currentText();
    // Only edits with an input mask go through maskedText. A plain edit may rightly hold text
    // without digits.
    if (auto *edit = qobject_cast<QLineEdit *>(c))
        return edit->inputMask().isEmpty() ? edit->text() : maskedText(edit);
    if (auto *button = qobject_cast<GridButtonEdit *>(c))
        return button->text();
    return QString();
}

// Only "true", in either case, ticks a box; other text, the empty one included, unticks it. A text
// the combo box does not list gives index -1, which leaves nothing selected.
void TParamControlsEditor::SetValue(int index, const QVariant &value)
{
    QWidget *c = control(index);
    const QString text = value.toString();
    if (auto *check = qobject_cast<QCheckBox *>(c))
        check->setChecked(text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    else if (auto *combo = qobject_cast<QComboBox *>(c))
        combo->setCurrentIndex(combo->findText(text));
    else if (auto *edit = qobject_cast<QLineEdit *>(c))
        edit->setText(text);
    else if (auto *button = qobject_cast<GridButtonEdit *>(c))
        button->setText(text);
}

bool TParamControlsEditor::Tick(int index) const
{
    auto *check = qobject_cast<QCheckBox *>(control(index));
    return check && check->isChecked();
}

void TParamControlsEditor::SetTick(int index, bool checked)
{
    if (auto *check = qobject_cast<QCheckBox *>(control(index)))
        check->setChecked(checked);
}

QString TParamControlsEditor::RowCaption(int index) const
{
    auto *label = qobject_cast<QLabel *>(ParamControlLabel(control(index)));
    return label ? label->text() : QString();
}

void TParamControlsEditor::FocusRow(int index)
{
    if (QWidget *c = control(index)) {
        // The typing, and the key filter, belong to the inner line edit, so the focus goes there
        // and not to the frame around it.
        if (auto *button = qobject_cast<GridButtonEdit *>(c))
            button->lineEdit()->setFocus();
        else
            c->setFocus();
    }
}

// ---- building

int BuildParamControls(QList<QWidget *> &controls, TParamSet &set, QWidget *frame, const TParamHandlers &handlers,
    const TParamKeyHandler &keyHandler)
{
    // Control i must belong to parameter i, so the list has to be empty when this is called.
    int maxTop = 0;
    int stackedTop = 0;
    for (int i = 0; i < set.Count(); ++i) {
        const TpdReportInfoBase *p = set.Params.at(i);
        const auto *line = qobject_cast<const TpdReportInfoLine *>(p);
        const int top = line ? line->Top() : stackedTop;
        // A definition with Top 50 sets the next stacked place to 75. If the next one has no
        // coordinates, it stands at 75 with its label at 82, and the answer becomes 75.
        stackedTop = top + 25;
        maxTop = std::max(maxTop, top);

        auto *label = new QLabel(p->Name(), frame);
        label->move(line ? line->LeftLabel() : 8, top + 7);
        label->show();

        QWidget *control = makeControl(set, i, frame);
        control->setProperty("tag", i);
        // Stored as a plain QObject pointer because ParamControlLabel reads that exact type back
        // before casting it.
        control->setProperty(LabelProperty, QVariant::fromValue<QObject *>(label));
        control->move(line ? line->Left() : 160, top);
        // A width of zero or less falls back to 200, and the height comes from the control itself.
        control->resize(line && line->Width() > 0 ? line->Width() : 200, control->sizeHint().height());
        const QString hint = line ? line->Hint() : p->Info();
        control->setToolTip(hint);
        control->setVisible(true);
        controls << control;
        connectChange(control, handlers);

        if (auto *edit = qobject_cast<GridButtonEdit *>(control)) {
            // The set is captured by reference and must outlive the controls, while the handlers
            // are copied.
            QObject::connect(edit, &GridButtonEdit::buttonClicked, edit, [&set, i, handlers](int button) {
                ParamButtonClicked(set, i, button, handlers);
            });
            edit->lineEdit()->installEventFilter(new ParamControlKeyFilter(i, keyHandler, edit));
        }
    }
    return maxTop;
}

// Answers false for a control without buttons, so its keys keep their usual work.
bool ParamControlKey(TParamSet &set, const QList<QWidget *> &controls, int param, QKeyEvent *event)
{
    GridButtonEdit *edit = buttonEdit(controls, param);
    if (!edit)
        return false;
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (set.Kind(param) == Kind::KindRefBookMulti) {
            // The list is asked for only when the filter already has one; the text is emptied
            // either way.
            if (set.Filter(param)->HasList())
                set.Filter(param)->GetList()->Clear();
        } else {
            set.ParamIDs[param] = QStringLiteral("0");
        }
        edit->setText(QString());
        return true;
    case Qt::Key_Down:
        // Down without Alt is left to the control.
        if (!(event->modifiers() & Qt::AltModifier))
            return false;
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (edit->buttonCount() > 0)
            edit->click(0);
        // Enter counts as taken even when there is no button to press.
        return true;
    default:
        return false;
    }
}

// ---- choosing


