// The column-strip editor of a parameter set.
#include "param_columns.h"

#include <forms/base/nsi_lists.h>
#include <forms/lists/nsi_select.h>
#include "param_values_form.h"
#include "param_grid.h"

#include <core/model/dmsession.h>
#include <forms/grid/param_strip.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/system/sys_pd_routines.h>
#include <reports/form_pd_report_params.h>

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QScopeGuard>

// A parameter's index serves directly as the strip's line number. This holds because
// BuildParamColumns clears the strip and then adds one line per parameter, categories included, in
// the order of the set.
QVariant TParamStripEditor::Value(int index) const
{
    return m_strip->Value(index);
}

void TParamStripEditor::SetValue(int index, const QVariant &value)
{
    m_strip->SetValue(index, value);
}

QString TParamStripEditor::RowCaption(int index) const
{
    return m_strip->Caption(index);
}

void TParamStripEditor::FocusRow(int index)
{
    m_strip->SetCurrentLine(index);
}

// Sends a button press to the handler for the parameter's kind. A kind without a chooser, or a
// handler left empty, makes the press do nothing. The button number matters just for multiple
// choice, where ChooseParamRecords opens the filter window for 1 and the reference book otherwise.
void ParamButtonClicked(const TParamSet &set, int param, int button, const TParamHandlers &handlers)
{
    switch (set.Kind(param)) {
    case TpdReportInfoBase::KindRefBook:
        if (handlers.SingleChoice)
            handlers.SingleChoice(param);
        break;
    case TpdReportInfoBase::KindRefBookMulti:
        if (handlers.MultiChoice)
            handlers.MultiChoice(param, button);
        break;
    case TpdReportInfoBase::KindUrl:
    case TpdReportInfoBase::KindFile:
        if (handlers.FilePick)
            handlers.FilePick(param);
        break;
    default:
        break;
    }
}

// Setting holds the book and the field, so "12,Name" loads field Name of book 12. Items and IDs
// are filled together and matched by position. Both are cleared first, so with fewer than two
// parts or without a session the list is empty, not left from an earlier load.
QStringList LoadParamDropDown(TParamSet &set, int param)
{
    TParamSet::ParamObject &po = set.ParamObjects[param];
    const TpdReportInfoBase *p = set.Params.at(param);
    const QStringList parts = p->Setting().split(QLatin1Char(','));
    po.Items.clear();
    po.IDs.clear();
    if (parts.size() >= 2 && MainSession())
        LoadNsiNameItems(MainSession(), po.Items, po.IDs, parts.at(0).trimmed(), p->Filter(), parts.at(1).trimmed());
    return po.Items;
}

void BuildParamColumns(TParamSet &set, TParamStrip *strip, const TParamHandlers &handlers)
{
    using Kind = TpdReportInfoBase::Kind;
    using Cell = TParamStrip::CellKind;
    strip->Clear();
    for (int i = 0; i < set.Count(); ++i) {
        const TpdReportInfoBase *p = set.Params.at(i);
        QStringList items;
        Cell cell = Cell::Plain;
        switch (set.Kind(i)) {
        case Kind::KindNumber:
            cell = Cell::Number;
            break;
        case Kind::KindRefBook:
        case Kind::KindUrl:
            cell = Cell::Button;
            break;
        case Kind::KindRefBookMulti:
            cell = Cell::TwoButtons;
            break;
        case Kind::KindDate:
            cell = Cell::Date;
            break;
        case Kind::KindTime:
            cell = Cell::Time;
            break;
        case Kind::KindCheck:
            cell = Cell::Check;
            break;
        case Kind::KindEnum:
            cell = Cell::Pick;
            // The parts are not trimmed: "A, B" offers "A" and " B" with its leading blank.
            items = p->Setting().split(QLatin1Char(','));
            break;
        case Kind::KindDropDown:
            cell = Cell::Pick;
            items = LoadParamDropDown(set, i);
            break;
        default:
            break;
        }
        const int line = strip->AddLine(p->Name(), cell, items);
        strip->SetHint(line, p->Info());
    }
    // Drops the connections whose receiver is the strip itself, which are the kind made below.
    // Without this, building the same strip again would run the handlers twice for one change.
    strip->disconnect(strip);
    QObject::connect(strip, &TParamStrip::ValueChanged, strip, [handlers](int) {
        if (handlers.Changed)
            handlers.Changed();
    });
    // The set is captured by reference and must outlive the clicks of this strip, whereas the
    // handlers are copied.
    QObject::connect(strip, &TParamStrip::ButtonClicked, strip, [&set, handlers](int line, int button) {
        ParamButtonClicked(set, line, button, handlers);
    });
}

// --- choosing ----------------------------------------------------------------------------------------

namespace {

// A selection may come back as one value or as a list. A single value is wrapped, so callers can
// index or loop over the answer in the same way.
QVariantList asList(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList ? value.toList()
                                                                                               : QVariantList{value};
}

QString idText(const QVariant &value)
{
    // "0" stands for no record, the same mark that ClearParamChoice sets and TypeToFindParam tests
    // for.
    const QString text = value.toString();
    return text.isEmpty() ? QStringLiteral("0") : IDToStr(StrToID(text));
}

QString conditionFor(const TParamEditor &editor, const TParamSet &set, int index, const QString &text)
{
    return editor.Style() == TParamStyle::Controls ? BuildControlChooserCondition(set, index, text)
                                                   : BuildChooserCondition(set, index, text, &editor);
}

} // namespace

// Lets the user pick one record, then puts its id into ParamIDs and its field text into the row.
// It answers false on cancel, with both left as they were, so the caller reports a change just for
// a real choice.
bool ChooseParamRecord(TParamEditor &editor, TParamSet &set, int index)
{
    const TpdReportInfoBase *p = set.Params.at(index);
    const QString text = ParamText(editor, index);
    const QStringList parts = p->Setting().split(QLatin1Char(','));
    // The longest Setting allowed depends on the editor: 5 parts in the grid, 4 on the strip, 3
    // with separate controls. Four parts therefore work on the strip but throw with controls.
    const int most = editor.Style() == TParamStyle::Grid ? 5 : editor.Style() == TParamStyle::Strip ? 4 : 3;
    if (parts.size() < 2 || parts.size() > most)
        throw EFWError(QStringLiteral("Неверная настройка ") + p->Setting());
    int book = 0;
    QString field;
    QString filterName;
    // With two parts the book and field are read from Setting itself. Longer settings take them
    // from the set's filter object, and from four parts up its FilterName limits the choice too.
    if (parts.size() == 2) {
        book = parts.at(0).trimmed().toInt();
        field = parts.at(1);
    } else {
        const TFilterObject *f = set.Filter(index);
        book = f->BookNo;
        field = f->FieldName;
        if (parts.size() >= 4)
            filterName = f->FilterName;
    }
    const QString condition = conditionFor(editor, set, index, text);
    // the running choice is not a typed search
    set.BusyParam = index;
    QVariant value;
    bool chosen = false;
    try {
        // The fields are asked for as "ID;" and the shown field, which is why answer 0 below is
        // the id and answer 1 the text.
        chosen = SelectFromNsi(QStringLiteral("ID;") + field, value, book, filterName, condition, nullptr, false,
                               QString(), false, true, QVariant(), 0);
    } catch (...) {
        // BusyParam has to be released on failure as well, or TypeToFindParam would go on ignoring
        // this row.
        set.BusyParam = -1;
        throw;
    }
    set.BusyParam = -1;
    if (!chosen)
        return false;
    const QVariantList answer = asList(value);
    set.ParamIDs[index] = idText(answer.value(0));
    QString shown = answer.value(1).toString();
    // In the grid a chosen record with an empty field gets a visible mark, so its row differs from
    // one without a choice.
    if (shown.isEmpty() && editor.Style() == TParamStyle::Grid)
        shown = QStringLiteral("ПУСТО");
    editor.SetValue(index, shown);
    return true;
}

void ChooseParamRecords(TParamEditor &editor, int button, TParamSet &set, int index, TDMSession *session)
{
    const TpdReportInfoBase *p = set.Params.at(index);
    TFilterObject *f = set.Filter(index);
    if (!f)
        return;
    if (button == 1) {
        TParamsDBGrid params;
        params.Filter = f;
        params.Session = session;
        params.UseTransactions = false;
        params.ListType = 1;
        params.Condition = p->Filter();
        TFormBaseDBGrid::ExecuteChoose(&TFormBaseFilter::staticMetaObject, &params);
    } else {
        const QString condition = conditionFor(editor, set, index, ParamText(editor, index));
        QVariant value;
        if (!SelectFromNsi(QStringLiteral("ID"), value, f->BookNo, QString(), condition, nullptr, false, QString(),
                           true, true, QVariant(), TFormBaseDBGrid::KeepListType))
            return;
        TPDList *list = f->GetList();
        for (const QVariant &v : asList(value)) {
            const TObjectID id = StrToID(v.toString());
            // Chosen records are added to those already there and duplicates are skipped: with 4
            // and 9 in the list, choosing 9 and 12 gives 4, 9, 12.
            if (!list->LocateByID(false, id))
                list->AddNew()->Load(id);
        }
    }
    // Both buttons change the filter object, so the row's text is made anew from it. A cancelled
    // book selection has returned before this point.
    QString text;
    f->GetValuesText(text);
    editor.SetValue(index, text);
}

void PickParamFile(TParamEditor &editor, int index, const QString &fileName)
{
    if (!fileName.isEmpty())
        editor.SetValue(index, fileName);
}

// Answers true when the key was used up, so that the control does not act on it too. An index
// outside the set, or a kind without a chooser, leaves the key alone; files count as choosers just
// in the Controls style.
bool ClearParamChoice(int key, Qt::KeyboardModifiers modifiers, TParamSet &set, TParamEditor &editor, int index,
                      const std::function<void()> &pressButton)
{
    if (index < 0 || index >= set.Count())
        return false;
    const int kind = set.Kind(index);
    const bool controls = editor.Style() == TParamStyle::Controls;
    const bool chooser = kind == TpdReportInfoBase::KindRefBook || kind == TpdReportInfoBase::KindRefBookMulti
        || (controls && kind == TpdReportInfoBase::KindFile);
    if (!chooser)
        return false;
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        if (kind == TpdReportInfoBase::KindRefBookMulti) {
            if (set.Filter(index)->HasList())
                set.Filter(index)->GetList()->Clear();
        } else {
            // The id has to go along with the text, otherwise the row would look empty while
            // ParamIDs still named the old record.
            set.ParamIDs[index] = QStringLiteral("0");
        }
        editor.SetValue(index, QString());
        return true;
    }
    if (controls && pressButton
        && (key == Qt::Key_Return || key == Qt::Key_Enter || (key == Qt::Key_Down && (modifiers & Qt::AltModifier)))) {
        pressButton();
        return true;
    }
    return false;
}

namespace {

class ParamKeyFilter : public QObject
{
public:
    // The filter is a child of the widget it watches, so Qt frees it together with that widget.
    ParamKeyFilter(QWidget *target, std::function<bool(int, Qt::KeyboardModifiers)> handler)
        : QObject(target)
        , m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        bool taken = false;
        const bool completed = RunGuarded([&] { taken = m_handler(key->key(), key->modifiers()); });
        // A handler that threw counts as having taken the key, so the widget does not also carry
        // out its own action after a failure.
        return taken || !completed;
    }

private:
    std::function<bool(int, Qt::KeyboardModifiers)> m_handler;
};

} // namespace

void InstallParamKeyHandler(QWidget *target, const std::function<bool(int key, Qt::KeyboardModifiers modifiers)> &handler)
{
    target->installEventFilter(new ParamKeyFilter(target, handler));
}

void InstallParamStripKeys(TParamSet &set, TParamStrip *strip, const std::function<TParamEditor *()> &editor)
{
    for (int line = 0; line < strip->LineCount(); ++line) {
        QWidget *cell = strip->ValueCell(line);
        // The focus may sit in a widget nested inside the cell, so the filter goes on the cell and
        // on all its descendants. Lines added to the strip later are not covered.
        QList<QWidget *> targets = cell->findChildren<QWidget *>();
        targets.prepend(cell);
        for (QWidget *target : std::as_const(targets))
            InstallParamKeyHandler(target, [&set, editor, line](int key, Qt::KeyboardModifiers modifiers) {
                TParamEditor *e = editor();
                return e && (key == Qt::Key_Delete || key == Qt::Key_Backspace)
                    && ClearParamChoice(key, modifiers, set, *e, line);
            });
    }
}

std::function<QString(QWidget *parent)> &ParamFileDialog()
{
    // Handed out by reference, so the dialog can be replaced by assigning another function. With
    // an empty one, FilePick gets an empty name and changes nothing.
    static std::function<QString(QWidget *)> dialog = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent);
    };
    return dialog;
}

TParamHandlers ParamChoiceHandlers(TParamSet &set, const std::function<TParamEditor *()> &editor,
                                   const std::function<void()> &changed)
{
    TParamHandlers h;
    h.Changed = changed;
    h.SingleChoice = [&set, editor, changed](int param) {
        // The conditions run left to right: no editor means no choice, and a cancelled choice
        // means changed is not called.
        if (TParamEditor *e = editor(); e && ChooseParamRecord(*e, set, param) && changed)
            changed();
    };
    h.MultiChoice = [&set, editor, changed](int param, int button) {
        if (TParamEditor *e = editor()) {
            ChooseParamRecords(*e, button, set, param, MainSession());
            if (changed)
                changed();
        }
    };
    h.FilePick = [editor, changed](int param) {
        TParamEditor *e = editor();
        const QString file = ParamFileDialog() ? ParamFileDialog()(QApplication::activeWindow()) : QString();
        if (e && !file.isEmpty()) {
            PickParamFile(*e, param, file);
            if (changed)
                changed();
        }
    };
    return h;
}

// Looks up the text typed into the focused grid row. A match stores its id and shows the record's
// field; otherwise the user is asked whether to choose from the book. This applies to
// reference-book rows whose Setting has exactly five parts; other rows, and empty ones, are left
// alone.
void TypeToFindParam(TParamSet &set, TParamGridEditor &editor, VerticalGrid *grid)
{
    const int index = FocusedParam(set, grid);
    // Setting the row's value, here or in ChooseParamRecord, may lead back into this function.
    // BusyParam marks that row, so the nested call ends at once and does not start another search.
    if (index < 0 || set.BusyParam == index)
        return;
    const QString text = ParamText(editor, index);
    const int kind = set.Kind(index);
    const TpdReportInfoBase *p = set.Params.at(index);
    TFilterObject *f = set.Filter(index);
    if (text.isEmpty() || !f || (kind != TpdReportInfoBase::KindRefBook && kind != TpdReportInfoBase::KindRefBookMulti)
        || p->Setting().split(QLatin1Char(',')).size() != 5)
        return;
    // the row's own changes below are no typed search
    set.BusyParam = index;
    const auto done = qScopeGuard([&set] { set.BusyParam = -1; });
    const TObjectID found = FindNsiID(f->BookNo, f->SearchListType, text, false, text, QVariant(),
                                      StrToID(set.ParamIDs.value(index, QStringLiteral("0"))));
    set.ParamIDs[index] = IDToStr(found);
    if (set.ParamIDs.at(index) != QLatin1String("0") && f->PDClass) {
        std::unique_ptr<TPDObject> record(TPDObject::CreateById(f->PDClass, MainSession(), found));
        editor.SetValue(index, record ? record->property(f->FieldName.toLatin1().constData()).toString() : QString());
        return;
    }
    const bool choose = AskYesNo(p->Name() + QLatin1Char(' ') + text + QStringLiteral(" не найдена. Выбрать из справочника?"),
                                 TQuestionKind::Confirmation);
    // The typed text is removed whatever the answer, as it names no record. Answering No, or
    // cancelling the choice that follows, leaves the row empty.
    editor.SetValue(index, QString());
    if (!choose)
        return;
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("ID;") + f->FieldName, value, f->BookNo, f->FilterName, QString(), nullptr, false,
                       QString(), false, true, QVariant(), 0))
        return;
    const QVariantList answer = asList(value);
    set.ParamIDs[index] = idText(answer.value(0));
    editor.SetValue(index, answer.value(1).toString());
}
