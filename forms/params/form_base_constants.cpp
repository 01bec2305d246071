// The settings windows: the base of the hand-made ones and the two editors built from Const.list.
#include "form_base_constants.h"

#include <forms/base/localization_res.h>
#include <forms/base/nsi_lists.h>
#include "param_columns.h"
#include "param_grid.h"

#include <forms/grid/param_strip.h>
#include <forms/grid/vertical_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_path.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/sprstd_pd_constants.h>
#include <reports/form_pd_report_params.h>
#include <reports/report_lists.h>

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopedPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The three answers of the closing question.
int askSaveChanges(QWidget *parent, const QString &title, QMessageBox::Icon icon)
{
    // Escape or closing the box counts as Cancel, because Qt takes a Cancel button as the escape
    // button. Both done methods treat Cancel as "keep the window open", so dismissing the question
    // loses no edits.
    QMessageBox box(icon, title, FrameworkTexts().sMs_Save_Changes_Question,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    return box.exec();
}

// A work area above a bottom row of buttons placed at the right.
struct ConstantsFormFrame
{
    QWidget *client = nullptr;
    QWidget *buttons = nullptr;
    QHBoxLayout *buttonRow = nullptr;
};

// The client area gets stretch factor 1 and so takes the spare height, while the button panel
// keeps its own. The stretch put first in buttonRow pushes later buttons to the right edge, in the
// order they are added. Widgets and layouts belong to the form through Qt parentage; the returned
// struct just points at them and frees nothing.
ConstantsFormFrame makeConstantsFrame(QWidget *form)
{
    ConstantsFormFrame f;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(4, 4, 4, 4);
    f.client = new QWidget(form);
    f.client->setObjectName(QStringLiteral("pnClient"));
    layout->addWidget(f.client, 1);
    f.buttons = new QWidget(form);
    f.buttons->setObjectName(QStringLiteral("pnBottom"));
    f.buttonRow = new QHBoxLayout(f.buttons);
    f.buttonRow->setContentsMargins(0, 0, 0, 0);
    f.buttonRow->addStretch(1);
    layout->addWidget(f.buttons);
    return f;
}

QPushButton *addConstantsButton(ConstantsFormFrame &f, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, f.buttons);
    b->setObjectName(name);
    // Qt makes push buttons inside a dialog auto-default, so Enter in a field could click one.
    // With this off, Enter stays with the field being edited.
    b->setAutoDefault(false);
    f.buttonRow->addWidget(b);
    return b;
}

// A window of the work area closes its frame with it.
void closeConstantsFrame(TFormBase *form)
{
    // A window that is not inside a sub-window gives null here, and then there is no frame to
    // close.
    if (QMdiSubWindow *sub = form->MdiSubWindow())
        sub->close();
}

// The indication of a setting's row: global (0) exactly when IsGlobal is 1, for reading and for
// writing alike.
int constantsIndication(const TpdReportInfoConst *c)
{
    // A value other than 1, such as 0 or 2, gives indication 1. readValues and SaveValues both go
    // through this function, so a setting is written back under the same indication it was read
    // with.
    return c->IsGlobal() == 1 ? 0 : 1;
}

TObjectID constantsUserID()
{
    // Without an active user the constants are read and written under a null id.
    return ActiveUser() ? ActiveUser()->GetID() : TObjectID();
}

} // namespace

// --- the base of the hand-made settings windows -----------------------------------------------------

struct TFormBaseConstants::Private
{
    ConstantsFormFrame frame;
    QPushButton *save = nullptr;
    QPushButton *exit = nullptr;
    bool modified = false;
    // Set before LoadConstants runs, so it means that loading was started, not that it succeeded.
    bool loaded = false;
    // True while the base class's done is running; a nested call of done then skips the closing
    // question.
    bool closing = false;
};

TFormBaseConstants::TFormBaseConstants(QWidget *owner, const QString &keySuffix)
    : TFormBaseFMdi(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Базовая форма для констант"));
    d->frame = makeConstantsFrame(this);
    d->save = addConstantsButton(d->frame, QStringLiteral("BtnSave"), QStringLiteral("Сохранить"));
    d->exit = addConstantsButton(d->frame, QStringLiteral("BtnExit"), QStringLiteral("Выход"));
    // Saving can throw, and Qt does not support exceptions leaving a slot, so the click goes
    // through RunGuarded. Its result tells whether the call completed, which done relies on as
    // well.
    connect(d->save, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnSaveClick(); }); });
    connect(d->exit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    // Needs the save button to exist already, since SetModified enables or disables it. The window
    // therefore starts with "Сохранить" disabled.
    SetModified(false);
    resize(520, 360);
}

TFormBaseConstants::~TFormBaseConstants() = default;

bool TFormBaseConstants::Modified() const { return d->modified; }

void TFormBaseConstants::SetModified(bool modified)
{
    d->modified = modified;
    d->save->setEnabled(modified);
}

QPushButton *TFormBaseConstants::BtnSave() const { return d->save; }
QPushButton *TFormBaseConstants::BtnExit() const { return d->exit; }
QWidget *TFormBaseConstants::ClientPanel() const { return d->frame.client; }

void TFormBaseConstants::LoadConstants(TDMSession *)
{
    // A window that does not override this fails as soon as it is opened: EnsureLoaded passes the
    // exception on, and InitMDI then drops the window and rethrows.
    throw EFWError(QStringLiteral("Procedure LoadConstants is not defined!"));
}

void TFormBaseConstants::SaveConstants(TDMSession *)
{
    throw EFWError(QStringLiteral("Procedure SaveConstants is not defined!"));
}

void TFormBaseConstants::EnsureLoaded()
{
    if (d->loaded)
        return;
    // Marked before the call, so a load that throws is not started a second time by a later
    // FormShow, and a nested call does not load twice.
    d->loaded = true;
    LoadConstants(MainSession());
    // Filling the controls may run their change handlers and set the flag, so it is cleared after
    // loading, not before.
    SetModified(false);
}

void TFormBaseConstants::InitMDI(TpdTree *node)
{
    // the module's values are loaded before the window joins the work area: a window that cannot
    // load them is not opened
    try {
        EnsureLoaded();
    } catch (...) {
        // The window's own method is still running, so it is freed later by the event loop; a
        // direct delete would destroy the object under the code using it. The rethrow tells the
        // caller that the window did not open.
        deleteLater();
        throw;
    }
    TFormBaseFMdi::InitMDI(node);
}

void TFormBaseConstants::FormShow()
{
    TFormBaseFMdi::FormShow();
    // Covers a window that is shown without having passed through InitMDI. After InitMDI the
    // loaded flag makes this call do nothing.
    EnsureLoaded();
}

void TFormBaseConstants::BtnSaveClick()
{
    TDMSession *session = MainSession();
    session->BeforeExecute();
    // a failed save leaves nothing of it in the session or its settings cache (the cache would
    // keep what the store no longer holds)
    try {
        SaveConstants(session);
        session->Commit();
    } catch (...) {
        session->Rollback();
        session->ConstantsCache().Clear();
        throw;
    }
    // Reached only after a successful commit. On failure the exception has already left the
    // method, so the flag and the save button stay on and the user can try again.
    SetModified(false);
}

void TFormBaseConstants::BtnExitClick()
{
    close();
}

// Cancel, or Yes followed by a failed save, returns before anything is closed. No goes on and
// drops the edits; an unmodified window closes without a question. The frame is closed last, after
// the base class has finished with the result.
void TFormBaseConstants::done(int result)
{
    if (!d->closing && d->modified) {
        const int answer = askSaveChanges(this, FrameworkTexts().sMs_Message, QMessageBox::Information);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes && !RunGuarded([this] { BtnSaveClick(); }))
            return;
    }
    d->closing = true;
    TFormBaseFMdi::done(result);
    d->closing = false;
    closeConstantsFrame(this);
}

// --- what the generic editors share -------------------------------------------------------------------

struct TFormBaseConstantsEditor::Private
{
    ConstantsFormFrame frame;
    QLabel *hint = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    // read in the main session, which frees it should it end before the window
    QPointer<TpdReportInfoConstList> descriptions;
    // Holds plain references to the items of descriptions, and editor works over this set. The
    // destructor therefore frees editor first, then set, then the descriptions.
    std::unique_ptr<TParamSet> set;
    std::unique_ptr<TParamEditor> editor;
    bool modified = false;
    // Set at the start of the first LoadEditor. Later calls skip the building and just read the
    // values again.
    bool built = false;
    bool closing = false;
    // what each setting showed (and its id) when read: a setting left so is not written back
    QHash<int, QPair<QString, QString>> read;
};

TFormBaseConstantsEditor::TFormBaseConstantsEditor(QWidget *owner, const QString &keySuffix)
    : TFormBaseFMdi(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Константы"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    d->hint = new QLabel(this);
    d->hint->setObjectName(QStringLiteral("lbHint"));
    d->hint->setWordWrap(true);
    layout->addWidget(d->hint);
    auto *body = new QWidget(this);
    layout->addWidget(body, 1);
    d->frame = makeConstantsFrame(body);
    // makeConstantsFrame has just given body its layout, so the pointer is not null. The outer
    // layout already has margins of 4, and without this line the inner 4 would be added to make 8.
    body->layout()->setContentsMargins(0, 0, 0, 0);
    d->ok = addConstantsButton(d->frame, QStringLiteral("btnOk"), QStringLiteral("OK"));
    d->cancel = addConstantsButton(d->frame, QStringLiteral("btnCancel"), QStringLiteral("Отмена"));
    connect(d->ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOkClick(); }); });
    connect(d->cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    resize(560, 420);
}

TFormBaseConstantsEditor::~TFormBaseConstantsEditor()
{
    // the editor and the set refer to the descriptions
    d->editor.reset();
    d->set.reset();
    // If the session has already freed the list, the QPointer is null and the delete does nothing.
    delete d->descriptions.data();
}

bool TFormBaseConstantsEditor::Modified() const { return d->modified; }
void TFormBaseConstantsEditor::SetModified(bool modified) { d->modified = modified; }
QPushButton *TFormBaseConstantsEditor::BtnOk() const { return d->ok; }
QPushButton *TFormBaseConstantsEditor::BtnCancel() const { return d->cancel; }
QLabel *TFormBaseConstantsEditor::HintLabel() const { return d->hint; }
TParamSet *TFormBaseConstantsEditor::ParamSet() const { return d->set.get(); }
TParamEditor *TFormBaseConstantsEditor::Editor() const { return d->editor.get(); }
QWidget *TFormBaseConstantsEditor::ClientPanel() const { return d->frame.client; }
QWidget *TFormBaseConstantsEditor::ButtonPanel() const { return d->frame.buttons; }

void TFormBaseConstantsEditor::ShowHintOf(int index)
{
    const TParamSet *set = d->set.get();
    // An index outside the set, such as -1 for no current row, empties the label, and so does a
    // call made before the set exists.
    d->hint->setText(set && index >= 0 && index < set->Count() ? set->Params.at(index)->Info() : QString());
}

QString TFormBaseConstantsEditor::TaskFilterText(const QString &filterName) const
{
    return filterName;
}

void TFormBaseConstantsEditor::PrepareDescriptions(TpdReportInfoConstList *) {}

void TFormBaseConstantsEditor::ShowStoredValue(int index, const QString &value)
{
    d->editor->SetValue(index, value);
}

QString TFormBaseConstantsEditor::StoredText(int, const QString &shown) const
{
    return shown;
}

// The first call builds the window in a fixed order: descriptions, filtering, PrepareDescriptions,
// the set, the handlers, and the editor over them. Each step uses the result of the one before.
// Every call then ends by reading the stored values, so calling it again throws away unsaved
// edits.
void TFormBaseConstantsEditor::LoadEditor()
{
    if (!d->built) {
        d->built = true;
        d->descriptions = TpdReportInfoConstList::Create(MainSession(), GetConstListPath());
        TpdReportInfoConstList *list = d->descriptions.data();
        // Without a tree node, or with an empty filter, no description is removed and all settings
        // are shown.
        const QString filterName = TreeNode() ? TaskFilterText(TreeNode()->FilterName()) : QString();
        if (!filterName.isEmpty()) {
            // the parts are trimmed: "A, B" and "A,\nB" name the groups A and B
            QStringList tasks = filterName.split(QLatin1Char(','));
            for (QString &task : tasks)
                task = task.trimmed();
            // Runs from the end so that a deleted item leaving the list does not shift those still
            // to be checked. With the filter "A, B" a setting of task "b" stays, as case is
            // ignored, and one of task "C" is deleted. A trailing comma adds an empty part, which
            // keeps the settings that have no task.
            for (int i = list->Count() - 1; i >= 0; --i) {
                TpdReportInfoConst *c = list->Item(i);
                if (!tasks.contains(c->Task(), Qt::CaseInsensitive))
                    delete c;
            }
        }
        // Has to come before params is collected: the order the list has after this call becomes
        // the order of the set. That position is the index used from here on for the set, the
        // editor and the remembered values.
        PrepareDescriptions(list);
        QList<TpdReportInfoBase *> params;
        for (int i = 0; i < list->Count(); ++i)
            params << list->Item(i);
        d->set = std::make_unique<TParamSet>(params);
        // The editor does not exist yet, so the handlers get a function that looks it up when a
        // button is pressed. Passing the pointer itself would fix it at null.
        const TParamHandlers handlers =
            ParamChoiceHandlers(*d->set, [this] { return d->editor.get(); }, [this] { d->modified = true; });
        d->editor = BuildEditor(*d->set, handlers);
    }
    readValues();
    // Showing the values goes through the editor and may report changes, so the flag is cleared
    // after readValues.
    d->modified = false;
}

void TFormBaseConstantsEditor::readValues()
{
    TDMSession *session = MainSession();
    QScopedPointer<TpdConstantsList> stored(TpdConstantsList::CreateForUser(session, constantsUserID()));
    TParamSet &set = *d->set;
    // The remembered values belong to one reading; entries of an earlier one would make SaveValues
    // compare with outdated text.
    d->read.clear();
    for (int i = 0; i < set.Count(); ++i) {
        const int kind = set.Kind(i);
        if (kind == TpdReportInfoBase::KindCategory)
            continue;
        // The set was made in LoadEditor from a list of TpdReportInfoConst, which makes this
        // downcast valid.
        auto *c = static_cast<TpdReportInfoConst *>(set.Params.at(i));
        const QString value = stored->ReadValue(c->NameEng(), constantsIndication(c));
        // after the setting is shown (each way below leaves the loop through here)
        auto remember = qScopeGuard([this, &set, i] { d->read.insert(i, {ParamText(*d->editor, i), set.ParamIDs.value(i)}); });
        if (kind != TpdReportInfoBase::KindRefBook) {
            ShowStoredValue(i, value);
            continue;
        }
        // a reference-book setting keeps the record's id and shows the record's field
        const TObjectID id = StrToID(value);
        // The id is kept even if the record cannot be loaded below. For a stored 15 whose record
        // is gone, the row is empty but the remembered pair is ("", "15"), so an untouched row is
        // skipped on saving and 15 stays stored.
        set.ParamIDs[i] = IDToStr(id);
        QString shown;
        TFilterObject *filter = set.Filter(i);
        // The list is emptied first so that a repeated reading leaves just the current record in
        // it, not those of earlier readings too.
        if (filter && filter->HasList())
            filter->GetList()->Clear();
        if (!id.isNull() && filter && filter->PDClass) {
            TPDObject *record = filter->GetList()->AddNew();
            try {
                record->Load(id);
                shown = GetPDPropValue(record, filter->FieldName.trimmed()).toString();
            } catch (const EFWError &) {
                // a record gone from the database shows an empty value
                filter->GetList()->Clear();
            }
        }
        d->editor->SetValue(i, shown);
    }
}

// Writes the changed settings in one transaction. The values come from the editor and the ids of
// reference-book rows from the set, so both must exist: LoadEditor has to run first.
void TFormBaseConstantsEditor::SaveValues()
{
    TDMSession *session = MainSession();
    session->BeforeExecute();
    QScopedPointer<TpdConstantsList> stored(TpdConstantsList::CreateForUser(session, constantsUserID()));
    TParamSet &set = *d->set;
    for (int i = 0; i < set.Count(); ++i) {
        const int kind = set.Kind(i);
        if (kind == TpdReportInfoBase::KindCategory)
            continue;
        auto *c = static_cast<TpdReportInfoConst *>(set.Params.at(i));
        QString text = ParamText(*d->editor, i);
        // untouched: kept as stored, even a value the editor cannot show (an id no longer in
        // a drop-down list)
        const auto read = d->read.constFind(i);
        // Text and id must both match for a setting to be skipped. Two records can show the same
        // field text, and then the id alone reveals that another one was chosen.
        if (read != d->read.constEnd() && read->first == text && read->second == set.ParamIDs.value(i))
            continue;
        if (kind == TpdReportInfoBase::KindRefBook) {
            // A reference-book row is stored as its id, not as the text on screen. An emptied row
            // stores an empty string, although ClearParamChoice has set its id to "0".
            if (!text.isEmpty())
                text = set.ParamIDs.value(i, QStringLiteral("0"));
        } else {
            text = StoredText(i, text);
        }
        stored->WriteValue(c->NameEng(), text, constantsIndication(c));
    }
    session->Commit();
    // later reads go to the table again
    session->ConstantsCache().Clear();
}

// Calls the base class's done directly, so the closing question is not asked. If SaveValues
// throws, the lines after it do not run: the window stays open and still counts as modified.
void TFormBaseConstantsEditor::btnOkClick()
{
    if (d->modified)
        SaveValues();
    d->modified = false;
    d->closing = true;
    TFormBaseFMdi::done(mrOk);
    d->closing = false;
    closeConstantsFrame(this);
}

void TFormBaseConstantsEditor::done(int result)
{
    // Reached when the base class calls done again while the window is closing. The question has
    // been settled by then, so the call is just passed on.
    if (d->closing) {
        TFormBaseFMdi::done(result);
        return;
    }
    // the focus leaves the control so that an edit in progress reaches its row
    FocusNextControl();
    // Read after the focus has moved, because finishing the edit in progress may be what sets the
    // flag.
    if (d->modified) {
        const int answer = askSaveChanges(this, FrameworkTexts().sMs_Question, QMessageBox::Question);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes) {
            // Saves and closes with mrOk, whatever result was asked for. If saving fails,
            // RunGuarded returns and the window stays open with its edits.
            RunGuarded([this] { btnOkClick(); });
            return;
        }
    }
    // The answer No drops the edits; clearing the flag keeps a further closing call from asking
    // again.
    d->modified = false;
    d->closing = true;
    // A result other than mrOk is reported as mrCancel, so callers meet just these two values.
    TFormBaseFMdi::done(result == mrOk ? mrOk : mrCancel);
    d->closing = false;
    closeConstantsFrame(this);
}

void TFormBaseConstantsEditor::FormShow()
{
    TFormBaseFMdi::FormShow();
    // The rows are built after the first base FormShow, which could not reach them, hence the
    // second one below. On later shows built is set, so the base runs once and the values are not
    // read again.
    if (!d->built) {
        LoadEditor();
        // the stored properties and the style reach the rows built just now
        TFormBaseFMdi::FormShow();
    }
}

bool TFormBaseConstantsEditor::FormKeyDown(QKeyEvent *event)
{
    // Accepts Enter on the main keyboard and on the keypad, and Ctrl may be combined with other
    // modifiers. Returning true marks the key as handled.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
        btnOkClick();
        return true;
    }
    return TFormBaseFMdi::FormKeyDown(event);
}

// --- the editor on the column strip ----------------------------------------------------------------------

TFormBaseConstants2::TFormBaseConstants2(QWidget *owner, const QString &keySuffix)
    : TFormBaseConstantsEditor(owner, keySuffix)
    , m_list(new TParamStrip(ClientPanel()))
{
    m_list->setObjectName(QStringLiteral("ListOpt"));
    auto *layout = new QVBoxLayout(ClientPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    layout->addStretch(1);
    // the label at the top shows the hint of the line being edited
    connect(qApp, &QApplication::focusChanged, this, [this] {
        // The signal comes for focus changes in the whole application. When the strip has no
        // current line the last hint is left standing.
        if (const int line = m_list->CurrentLine(); line >= 0)
            ShowHintOf(line);
    });
    // the strip's own button panel holds OK and "Отмена"
    auto *panel = new QHBoxLayout(m_list->ButtonPanel());
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addStretch(1);
    // Adding the buttons to this layout moves them out of the bottom row made by the base class.
    // That row is then empty and gets hidden, while the base class's click connections keep
    // working.
    panel->addWidget(BtnOk());
    panel->addWidget(BtnCancel());
    ButtonPanel()->hide();
}

TFormBaseConstants2::~TFormBaseConstants2() = default;

TParamStrip *TFormBaseConstants2::ListOpt() const { return m_list; }

void TFormBaseConstants2::PrepareDescriptions(TpdReportInfoConstList *list)
{
    for (int i = 0; i < list->Count(); ++i) {
        TpdReportInfoConst *c = list->Item(i);
        // Changes the caption alone: values are read and written under NameEng, so the prefix does
        // not reach the store. LoadEditor calls this during its one building pass, so the prefix
        // is not added twice.
        c->SetName((c->IsGlobal() == 1 ? QStringLiteral("Общие:   ") : QStringLiteral("Личные: ")) + c->Name());
    }
    list->Sort(QStringLiteral("Weight"), false);
}

std::unique_ptr<TParamEditor> TFormBaseConstants2::BuildEditor(TParamSet &set, const TParamHandlers &handlers)
{
    BuildParamColumns(set, m_list, handlers);
    auto editor = std::make_unique<TParamStripEditor>(m_list);
    // Has to follow BuildParamColumns, because the keys are installed on the lines that exist at
    // this moment. Editor() is looked up at each key press, since LoadEditor stores the editor
    // only after this method returns.
    InstallParamStripKeys(set, m_list, [this] { return Editor(); });
    // the first value cell takes the focus once the window is up
    QMetaObject::invokeMethod(this, [this] {
        if (m_list->LineCount() > 0) {
            m_list->SetCurrentLine(0);
            m_list->ValueCell(0)->setFocus();
        }
    }, Qt::QueuedConnection);
    return editor;
}

// --- the editor on the vertical grid ----------------------------------------------------------------------

struct TFormBaseConstants3::Private
{
    VerticalGrid *grid = nullptr;
    QLabel *heading = nullptr;
    QPushButton *excel = nullptr;
    QPushButton *xml = nullptr;
    QPushButton *html = nullptr;
};

TFormBaseConstants3::TFormBaseConstants3(QWidget *owner, const QString &keySuffix)
    : TFormBaseConstantsEditor(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    auto *layout = new QVBoxLayout(ClientPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->heading = new QLabel(ClientPanel());
    d->heading->setObjectName(QStringLiteral("lbTasks"));
    d->heading->setAlignment(Qt::AlignCenter);
    // A label does not paint its background by default; without this the Window colour set on its
    // palette below would not show.
    d->heading->setAutoFillBackground(true);
    d->heading->hide();
    layout->addWidget(d->heading);
    d->grid = new VerticalGrid(ClientPanel());
    d->grid->setObjectName(QStringLiteral("cxVerticalGrid1"));
    layout->addWidget(d->grid, 1);
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    GridCellStyle category;
    category.foreground = text;
    category.bold = true;
    d->grid->setCategoryStyle(category);
    GridCellStyle content;
    content.background = ColorFromBGR(0xE1FFFF); // the tooltip background clInfoBk
    d->grid->setContentStyle(content);
    QPalette pal = d->heading->palette();
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    pal.setColor(QPalette::WindowText, text);
    d->heading->setPalette(pal);
    QFont bold = d->heading->font();
    bold.setBold(true);
    d->heading->setFont(bold);

    auto addExport = [this](const QString &name, const QString &hint) {
        auto *b = new QPushButton(QStringLiteral("Сохранить"), ButtonPanel());
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setAutoDefault(false);
        // Each button goes in at position 0, so the last one created stands first: the row reads
        // Excel, XML, HTML, then the stretch, OK and "Отмена". The cast holds because
        // makeConstantsFrame gave this panel a QHBoxLayout.
        static_cast<QHBoxLayout *>(ButtonPanel()->layout())->insertWidget(0, b);
        return b;
    };
    d->html = addExport(QStringLiteral("btExportHtml"), QStringLiteral("Сохранить в формате HTML"));
    d->xml = addExport(QStringLiteral("cxButton1"), QStringLiteral("Сохранить в формате XML"));
    d->excel = addExport(QStringLiteral("btExportExcel"), QStringLiteral("Сохранить в формате EXCEL"));
    connect(d->excel, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExportExcelClick(); }); });
    connect(d->xml, &QPushButton::clicked, this, [this] { RunGuarded([this] { cxButton1Click(); }); });
    connect(d->html, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExportHtmlClick(); }); });
}

TFormBaseConstants3::~TFormBaseConstants3() = default;

VerticalGrid *TFormBaseConstants3::cxVerticalGrid1() const { return d->grid; }
QLabel *TFormBaseConstants3::TaskHeading() const { return d->heading; }
QPushButton *TFormBaseConstants3::BtExportExcel() const { return d->excel; }
QPushButton *TFormBaseConstants3::BtExportXml() const { return d->xml; }
QPushButton *TFormBaseConstants3::BtExportHtml() const { return d->html; }

QString TFormBaseConstants3::TaskFilterText(const QString &filterName) const
{
    // Used for the filtering in LoadEditor and for the heading in BuildEditor, so the heading
    // names the same groups the settings were limited to.
    return LineBreaksToBlanks(filterName);
}

std::unique_ptr<TParamEditor> TFormBaseConstants3::BuildEditor(TParamSet &set, const TParamHandlers &handlers)
{
    const QString tasks = TreeNode() ? TaskFilterText(TreeNode()->FilterName()) : QString();
    d->heading->setText(tasks);
    d->heading->setVisible(!tasks.isEmpty());
    const QList<int> rows = BuildParamGrid(set, d->grid, handlers);
    connect(d->grid, &VerticalGrid::focusedRowChanged, this, [this] { ShowHintOf(FocusedParam(*ParamSet(), d->grid)); });
    // rows comes from BuildParamGrid and lets the editor get from a parameter's index to its grid
    // row, so it has to belong to this very build of the grid.
    auto editor = std::make_unique<TParamGridEditor>(d->grid, rows);
    InstallParamGridKeys(set, d->grid, [this] { return Editor(); });
    return editor;
}

void TFormBaseConstants3::ShowStoredValue(int index, const QString &value)
{
    TParamSet &set = *ParamSet();
    if (set.Kind(index) != TpdReportInfoBase::KindDropDown) {
        Editor()->SetValue(index, value);
        return;
    }
    // a drop-down setting keeps an id: the row shows the item at the id's position
    const TParamSet::ParamObject &po = set.ParamObjects.at(size_t(index));
    // IDs and Items run in parallel. With IDs "3", "7" and Items "North", "South", a stored "7" is
    // found at 1 and shows "South"; an unknown "9" gives -1 and an empty row.
    const int at = value.isEmpty() ? -1 : int(po.IDs.indexOf(value));
    Editor()->SetValue(index, at >= 0 ? po.Items.value(at) : QString());
}

QString TFormBaseConstants3::StoredText(int index, const QString &shown) const
{
    const TParamSet &set = *ParamSet();
    if (set.Kind(index) != TpdReportInfoBase::KindDropDown)
        return shown;
    const TParamSet::ParamObject &po = set.ParamObjects.at(size_t(index));
    // The reverse of ShowStoredValue: "South" at position 1 is stored as "7". If two items have
    // the same text, the first one's id is taken; a text that is not in the list is stored as it
    // stands.
    const int at = int(po.Items.indexOf(shown));
    return at >= 0 ? po.IDs.value(at) : shown;
}

void TFormBaseConstants3::exportGrid(const QString &filter, const QString &extension, int format)
{
    QString fileName;
    if (!SaveFileDialog(filter, fileName))
        return;
    // The extension is appended, not replaced: for xlsx, "report" becomes "report.xlsx" and
    // "report.xls" becomes "report.xls.xlsx", while "report.XLSX" is kept.
    if (QFileInfo(fileName).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        fileName += QLatin1Char('.') + extension;
    // Collapsed categories are opened so that their rows are on view when the export runs. They
    // stay open afterwards.
    for (int row = 0; row < d->grid->rowCount(); ++row)
        if (d->grid->isCategory(row))
            d->grid->setRowExpanded(row, true);
    QString error;
    // format carries a GridExportFormat value as an int and is cast back here. A failed export
    // becomes an exception, which the RunGuarded around the button's click receives.
    if (!d->grid->exportToFile(fileName, GridExportFormat(format), &error))
        throw EFWError(error);
}

void TFormBaseConstants3::btExportExcelClick()
{
    exportGrid(QStringLiteral("Файлы Excel|*.xlsx"), QStringLiteral("xlsx"), int(GridExportFormat::Xlsx));
}

void TFormBaseConstants3::cxButton1Click()
{
    exportGrid(QStringLiteral("Файлы Xml|*.xml"), QStringLiteral("xml"), int(GridExportFormat::Xml));
}

void TFormBaseConstants3::btExportHtmlClick()
{
    exportGrid(QStringLiteral("Файлы HTML|*.html"), QStringLiteral("html"), int(GridExportFormat::Html));
}

void RegisterConstantsForms()
{
    // The common base is left out, as its BuildEditor is pure virtual and it cannot be created.
    // Looking up the class name first is what makes a repeated call harmless.
    for (TFormClass cls : {&TFormBaseConstants2::staticMetaObject, &TFormBaseConstants3::staticMetaObject})
        if (!LookupFormClass(QLatin1String(cls->className())))
            RegisterFormClass(cls, QStringLiteral("Константы"));
}
