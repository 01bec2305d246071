// The edit dialog over one object.
#include "form_base_db.h"

#include <forms/controls/brx_db_controls.h>
#include <forms/controls/db_binding.h>
#include "localization_res.h"
#include <forms/controls/lookup_edit.h>
#include "nsi_lists.h"
#include "params_edit.h"
#include "slot_edge.h"
#include "window_host.h"

#include <forms/grid/data_grid.h>
#include <forms/grid/vertical_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

// Edits one object through a working copy, so the caller's object changes only when OK succeeds.
// InitParams copies the object into a list of the dialog's own behind the head dataset;
// ExecuteMade then locks the row, loads the details and runs the dialog modally. OK commits
// pending input, validates and copies the result back, while done lets the dialog close only if
// FormCloseQuery agrees. The params object belongs to the caller and must outlive the dialog. For
// new and copied objects a snapshot taken at the first show tells whether cancelling has to ask
// about saving.
struct TFormBaseDB::Private
{
    TParamsBase *params = nullptr;
    TPDList *list = nullptr;
    TPDObject *workingCopy = nullptr;
    TPDListDataset *dataset = nullptr;
    QWidget *client = nullptr;
    QFrame *bottom = nullptr;
    QFrame *buttons = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    bool readOnly = false;
    bool closing = false;
    // What a new object and its lines were when the dialog was first shown (see ChangedSinceShown).
    bool shownStateTaken = false;
    QVariantList shownState;
    // Whether the new object had been changed when Cancel was pressed: the document dialogs
    // drop the row being typed on that press, before the closing asks.
    bool changedAtCancelPress = false;
};

// Empty until other code assigns a function; BottomPanelDblClick checks for that before it calls.
std::function<void(TFormBaseDB *, TPDObject *)> &FormBaseDBAdminChooser()
{
    static std::function<void(TFormBaseDB *, TPDObject *)> chooser;
    return chooser;
}

TFormBaseDB::TFormBaseDB(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->client = new QWidget(this);
    d->client->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(d->client, 1);
    d->bottom = new QFrame(this);
    d->bottom->setObjectName(QStringLiteral("BottomPanel"));
    d->bottom->setFrameShape(QFrame::StyledPanel);
    // Lets eventFilter see the double click on the panel, which opens the administrator's chooser.
    d->bottom->installEventFilter(this);
    auto *bottomLayout = new QHBoxLayout(d->bottom);
    bottomLayout->setContentsMargins(4, 4, 4, 4);
    bottomLayout->addStretch(1);
    d->buttons = new QFrame(d->bottom);
    d->buttons->setObjectName(QStringLiteral("ButtonPanel"));
    auto *buttonLayout = new QHBoxLayout(d->buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    d->ok = new QPushButton(QStringLiteral("OK"), d->buttons);
    d->ok->setObjectName(QStringLiteral("btnOk"));
    // Enter moves between the fields of these forms; an auto-default button would take it as a
    // press.
    d->ok->setAutoDefault(false);
    d->cancel = new QPushButton(QStringLiteral("Отмена"), d->buttons);
    d->cancel->setObjectName(QStringLiteral("btnCancel"));
    d->cancel->setAutoDefault(false);
    buttonLayout->addWidget(d->ok);
    buttonLayout->addWidget(d->cancel);
    bottomLayout->addWidget(d->buttons);
    layout->addWidget(d->bottom);
    // Committing and saving can throw, so the click goes through SlotEdge instead of calling
    // btnOkClick directly.
    connect(d->ok, &QPushButton::clicked, this, SlotEdge([this](bool) { btnOkClick(); }));
    connect(d->cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // connected before the dialogs' own handlers of the press, so it sees the lines as typed
    connect(d->cancel, &QPushButton::pressed, this, [this] {
        d->changedAtCancelPress = d->shownStateTaken && ChangedSinceShown();
    });

    d->dataset = new TPDListDataset(this);
    d->dataset->setObjectName(QStringLiteral("DatasetHead"));
    d->dataset->SetStringWidth(100);
    // the working copy is copied back into the caller's object; the caller saves that one
    d->dataset->SetSaveOnPost(false);
}

TFormBaseDB::~TFormBaseDB()
{
    // The dataset is a child of the form and is destroyed only after this body, so it must let go
    // of the list first; otherwise it would keep a pointer to a deleted list.
    d->dataset->Close();
    d->dataset->SetPDList(nullptr);
    delete d->list;
}

int TFormBaseDB::Execute(TFormClass cls, TPDObject *object, int mode, TDMSession *session, const QVariant &value,
                         int tag, TpdTree *treeNode)
{
    // Lives on the stack for the whole run: ExecuteMade blocks until the dialog closes and deletes
    // the form before it returns, so the form's pointer to it does not dangle.
    TParamsEdit params(object, mode, session, value);
    params.Tag = tag;
    params.TreeNode = treeNode;
    return ExecuteParams(cls, &params);
}

int TFormBaseDB::ExecuteInSession(TFormClass cls, TPDObject *object, int mode, TDMSession *session,
                                  const QVariant &value, TPDObject *masterObject)
{
    TParamsEdit params(object, mode, session, value);
    params.MasterObject = masterObject;
    return ExecuteParams(cls, &params);
}

int TFormBaseDB::ExecuteParams(TFormClass cls, TParamsEdit *params)
{
    // Without an object there is nothing to edit; the answer is a cancel and no form is made.
    if (!params || !params->PDObject)
        return mrCancel;
    // Together with the class name the suffix "DEF" forms the storage key, so the edit dialogs of
    // one class opened this way share their kept properties.
    return ExecuteMade(CreateWithParams(cls, params, QStringLiteral("DEF")), params);
}

int TFormBaseDB::ExecuteMade(TFormBaseDB *made, TParamsEdit *params)
{
    // Takes ownership of the form, so it is deleted on each way out, including the refusal of the
    // lock just below. An object without an id has no stored row and skips the lock.
    std::unique_ptr<TFormBaseDB> form(made);
    // A stored object is edited only while its row is held, whoever opened the dialog: a row
    // another session holds, deleted or changed since it was read is refused before the
    // dialog shows, so that its save cannot overwrite the other change.
    if (params->Mode == TParamsEdit::mdEdit && params->PDObject && params->PDObject->HasID()
        && !CheckObjectState(params->PDObject->Lock()))
        return mrCancel;
    form->SetTreeNode(params->TreeNode);
    if (TPDObject *copy = form->WorkingCopy()) {
        // The callback sits in the object, not in the form, so it holds a guarded pointer that
        // turns null once the form is gone.
        QPointer<TFormBaseDB> guard(form.get());
        copy->OnChange() = [guard](TFWObject *) {
            if (guard)
                guard->ShowModified();
        };
    }
    form->LoadDetails();
    form->AfterLoadDetails();
    // Loading may itself mark the copy as modified. For a stored object the mark is cleared, so
    // that IsModified afterwards tells only of later changes; in insert and copy mode it stays,
    // because OK on an unmodified object ends as a cancel and the new object would not be saved.
    if (!form->KeepModified() && params->Mode != TParamsEdit::mdInsert && params->Mode != TParamsEdit::mdCopy)
        if (TPDObject *copy = form->WorkingCopy())
            copy->SetModified(false);
    // a caption that names the process already does not name it twice
    if (!params->CaptionSuffix.isEmpty() && !form->windowTitle().contains(params->CaptionSuffix))
        form->setWindowTitle(form->windowTitle() + QStringLiteral(" - ") + params->CaptionSuffix);
    int result = form->exec();
    // Callers that set CancelAsNine get 9 (mrCancelAsked) in place of 2; mrOk passes through
    // unchanged.
    if (result == mrCancel && params->CancelAsNine)
        result = mrCancelAsked;
    // Cut before the form is destroyed, so that nothing the copy does during the teardown calls
    // back into it.
    if (TPDObject *copy = form->WorkingCopy())
        copy->OnChange() = nullptr;
    return result;
}

TFormBaseDB *TFormBaseDB::CreateWithParams(TFormClass cls, TParamsBase *params, const QString &keySuffix)
{
    TFormBase *form = CreateWithKey(cls, WindowHostOwner(), keySuffix);
    auto *dialog = qobject_cast<TFormBaseDB *>(form);
    if (!dialog) {
        // The form is still a raw pointer here, so it has to be deleted before the throw.
        delete form;
        throw EFWError(QStringLiteral("%1 is no edit dialog").arg(QLatin1String(cls->className())));
    }
    // A form made with "temp_for_caption" gets no params: Params() and WorkingCopy() stay null on
    // it.
    if (keySuffix != QLatin1String(TempForCaption))
        dialog->InitParams(params);
    return dialog;
}

void TFormBaseDB::InitParams(TParamsBase *params)
{
    // Must come first: GetSession reads these params, and the list below is made with the session
    // it answers.
    d->params = params;
    if (!params)
        return;
    if (auto *edit = dynamic_cast<TParamsEdit *>(params); edit && edit->PDObject) {
        // The run-time class of the object, not the PDClass of the form, so that the copy has the
        // fields of a descendant object as well.
        const QMetaObject *cls = edit->PDObject->metaObject();
        d->list = new TPDList(GetSession());
        d->list->SetPDClass(cls);
        d->workingCopy = TPDObject::Create(cls, d->list);
        d->workingCopy->CopyFrom(edit->PDObject, false, false);
        d->dataset->SetPDList(d->list);
    }
    params->Form = this;
}

TParamsBase *TFormBaseDB::Params() const
{
    return d->params;
}

TParamsEdit *TFormBaseDB::EditParams() const
{
    return dynamic_cast<TParamsEdit *>(d->params);
}

TPDObject *TFormBaseDB::WorkingCopy() const
{
    return d->workingCopy;
}

TPDListDataset *TFormBaseDB::DatasetHead() const
{
    return d->dataset;
}

QWidget *TFormBaseDB::ClientArea() const
{
    return d->client;
}

QFrame *TFormBaseDB::BottomPanel() const
{
    return d->bottom;
}

QFrame *TFormBaseDB::ButtonPanel() const
{
    return d->buttons;
}

QPushButton *TFormBaseDB::btnOk() const
{
    return d->ok;
}

QPushButton *TFormBaseDB::btnCancel() const
{
    return d->cancel;
}

bool TFormBaseDB::IsReadOnly() const
{
    return d->readOnly;
}

// The session given in the params wins; the main session is only the fallback.
TDMSession *TFormBaseDB::GetSession() const
{
    if (d->params && d->params->Session)
        return d->params->Session;
    return MainSession();
}

// Without edit params the form counts as being in view mode.
int TFormBaseDB::GetEditMode() const
{
    const TParamsEdit *edit = EditParams();
    return edit ? int(edit->Mode) : int(TParamsEdit::mdView);
}

void TFormBaseDB::SetEditMode(int mode)
{
    if (TParamsEdit *edit = EditParams())
        edit->Mode = static_cast<unsigned char>(mode);
}

QVariant TFormBaseDB::GetExtraValue() const
{
    const TParamsEdit *edit = EditParams();
    return edit ? edit->Value : QVariant();
}

void TFormBaseDB::SetExtraValue(const QVariant &value)
{
    // Written into the caller's params, so a caller of ExecuteParams can read the value after the
    // dialog closed. Execute and ExecuteInSession keep their params local, so there it is lost
    // with them.
    if (TParamsEdit *edit = EditParams())
        edit->Value = value;
}

TPDObject *TFormBaseDB::GetMasterObject() const
{
    const TParamsEdit *edit = EditParams();
    return edit ? edit->MasterObject : nullptr;
}

void TFormBaseDB::SetSession(TDMSession *session)
{
    // Affects later GetSession calls only; the list made in InitParams keeps the session it was
    // built with.
    if (d->params)
        d->params->Session = session;
}

// --- read-only ---------------------------------------------------------------------------------

void TFormBaseDB::SetReadOnly(bool readOnly)
{
    // FormShow may ask twice, once for view mode and once for the ReadOnly flag; the second call
    // ends here. For the same reason a repeated call does not reach controls added since the first
    // one.
    if (readOnly == d->readOnly)
        return;
    d->readOnly = readOnly;
    // Only the client area is switched; the OK and Cancel buttons lie in the bottom panel and stay
    // usable.
    const auto children = d->client->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children)
        SetControlReadOnly(readOnly, w);
}

namespace {

void plainLook(QWidget *control, bool readOnly, bool colour = true)
{
    TReadOnlyLook look;
    look.colour = colour;
    ApplyReadOnlyLook(control, readOnly, look);
}

} // namespace

// Switches one control, or a container with what it holds. The exemptions are tested first and
// apply to the whole subtree: a panel with a non-zero Tag, or one named by KeepEditable, is left
// alone together with its children.
void TFormBaseDB::SetControlReadOnly(bool readOnly, QWidget *control)
{
    if (!control)
        return;
    const TParamsEdit *edit = EditParams();
    if (edit && (edit->Mode == TParamsEdit::mdEdit || edit->Mode == TParamsEdit::mdView)
        && KeepEditable(control->objectName()))
        return;
    // A tagged control manages its own state, except when the whole form is locked. With Tag 1 in
    // edit mode it is skipped; with edit->ReadOnly set and readOnly true it is locked like the
    // others, and in view mode the Tag does not count.
    if (edit && control->property("Tag").toInt() != 0 && edit->Mode != TParamsEdit::mdView
        && (!edit->ReadOnly || !readOnly))
        return;
    // the brx edits switch themselves; their inner widgets are theirs
    if (auto *db = control->findChild<TbrxDBSupport *>(QStringLiteral("brxDBSupport"), Qt::FindDirectChildrenOnly)) {
        db->SetReadOnly(readOnly);
        return;
    }
    // Each known editor type returns after its own handling, so the recursion at the end does not
    // reach into its inner widgets, such as the line edit inside a spin box.
    if (auto *line = qobject_cast<QLineEdit *>(control)) {
        line->setReadOnly(readOnly);
        plainLook(line, readOnly);
        return;
    }
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        memo->setReadOnly(readOnly);
        plainLook(memo, readOnly);
        return;
    }
    if (auto *text = qobject_cast<QTextEdit *>(control)) {
        text->setReadOnly(readOnly);
        plainLook(text, readOnly);
        return;
    }
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(control)) {
        spin->setReadOnly(readOnly);
        plainLook(spin, readOnly);
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // QComboBox has no read-only state, so it is disabled instead. The Button role is coloured
        // as well, since a combo without a text field is commonly painted with it.
        combo->setEnabled(!readOnly);
        plainLook(combo, readOnly);
        QPalette pal = combo->palette();
        pal.setColor(QPalette::Button, ReadOnlyColor(readOnly));
        combo->setPalette(pal);
        return;
    }
    if (auto *buttonEdit = qobject_cast<GridButtonEdit *>(control)) {
        buttonEdit->lineEdit()->setReadOnly(readOnly);
        TReadOnlyLook look;
        // The buttons are handed to the look along with the edit, so that both are switched
        // together.
        for (int i = 0; i < buttonEdit->buttonCount(); ++i)
            look.buttons << buttonEdit->button(i);
        ApplyReadOnlyLook(buttonEdit, readOnly, look);
        return;
    }
    if (auto *grid = qobject_cast<DataGrid *>(control)) {
        grid->setReadOnly(readOnly);
        return;
    }
    if (auto *grid = qobject_cast<VerticalGrid *>(control)) {
        grid->setReadOnly(readOnly);
        return;
    }
    // Anything else is taken as a container, and each direct child goes through the same tests.
    const auto children = control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children)
        SetControlReadOnly(readOnly, w);
}

void TFormBaseDB::SetDecimalPlaces(TbrxDBCurrencyEdit *edit, int count)
{
    if (!edit)
        return;
    // A count of 2 gives ",0.00"; the max keeps a negative count from being used as a string
    // length.
    edit->SetDisplayFormat(QStringLiteral(",0.") + QString(std::max(count, 0), QLatin1Char('0')));
    edit->SetDecimalPlaces(count);
}

bool TFormBaseDB::CheckObjectState(int state)
{
    // Zero means that the row is held and editing may go on; every other state refuses.
    if (state == 0)
        return true;
    const QString text = LockStateText(state);
    // A state without a text is refused silently.
    if (text.isEmpty())
        return false;
    QMessageBox::information(QApplication::activeWindow(), FrameworkTexts().sMs_Warning, text);
    return false;
}

// --- the virtual operations ------------------------------------------------------------------------

void TFormBaseDB::BeforeExit()
{
}

// Without a working copy there is nothing to save, so the answer is false.
bool TFormBaseDB::IsModified()
{
    return d->workingCopy && d->workingCopy->GetModified();
}

void TFormBaseDB::ShowModified()
{
    const QString caption = windowTitle();
    // Runs on each change of the copy, so the check keeps the title at one star: "Счёт" becomes
    // "*Счёт" and then stays.
    if (!caption.startsWith(QLatin1Char('*')))
        setWindowTitle(QLatin1Char('*') + caption);
}

bool TFormBaseDB::Validate()
{
    return true;
}

bool TFormBaseDB::ApplyChanges()
{
    try {
        // Values still held in the dataset's edit state must reach the working copy before it is
        // copied back.
        d->dataset->Post();
        if (TParamsEdit *edit = EditParams(); edit && edit->PDObject && d->workingCopy)
            edit->PDObject->CopyFrom(d->workingCopy, false, false);
    } catch (const EAbort &) {
        // An EAbort keeps its type, so that a deliberate stop is not reported as a failed save;
        // other exceptions get the save error text in front of their own.
        throw;
    } catch (const std::exception &e) {
        throw EFWError(FrameworkTexts().sMs_Error_Save + QStringLiteral("\r\n") + ExceptionMessage(e));
    }
    return true;
}

bool TFormBaseDB::CheckClose()
{
    return true;
}

// An override answers true for the object names whose controls SetControlReadOnly must leave alone
// in edit and view mode.
bool TFormBaseDB::KeepEditable(const QString &)
{
    return false;
}

// True leaves Ctrl+Enter to the focused control instead of treating it as OK.
bool TFormBaseDB::NoCtrlEnter()
{
    return false;
}

// True makes FormCloseQuery refuse to close a changed dialog without showing the question; the
// changes stay in the dialog.
bool TFormBaseDB::SkipSaveQuestion()
{
    return false;
}

// True keeps the modified mark that loading has set, so the dialog may count as changed from the
// start.
bool TFormBaseDB::KeepModified()
{
    return false;
}

void TFormBaseDB::LoadDetails()
{
    TPDListDataset *ds = d->dataset;
    if (!ds->PDList())
        return;
    // The order matters: the dataset is opened, put into edit state, and only then are the
    // defaults of a new object set. A copied object skips InitNewObject, so its copied values are
    // not replaced by defaults.
    ds->Open();
    const int mode = GetEditMode();
    const TParamsEdit *edit = EditParams();
    if (edit && (mode == TParamsEdit::mdInsert || mode == TParamsEdit::mdEdit || mode == TParamsEdit::mdCopy))
        ds->Edit();
    if (edit && mode == TParamsEdit::mdInsert && d->workingCopy)
        d->workingCopy->InitNewObject(this);
    // The reference edits below need a current record to load for.
    if (ds->IsEmpty())
        return;
    const auto nsiEdits = findChildren<TbrxDBNsiEdit *>();
    // An edit with a non-zero Tag is left out, so its list has to be filled by other code.
    for (TbrxDBNsiEdit *nsi : nsiEdits)
        if (nsi->property("Tag").toInt() == 0)
            LoadNsiEditList(GetSession(), nsi, DataSourceHead());
    const auto lookups = findChildren<TbrxDBLookupEdit *>();
    for (TbrxDBLookupEdit *lookup : lookups)
        lookup->Loaded();
}

void TFormBaseDB::AfterLoadDetails()
{
}

TPDList *TFormBaseDB::NewList()
{
    auto *list = new TPDList(GetSession());
    list->SetPDClass(GetPDClass());
    return list;
}

TObjectID TFormBaseDB::CreateByName(const QString &)
{
    return TObjectID();
}

void TFormBaseDB::Localize()
{
    // Replaces the captions the constructor gave the two buttons.
    TFormBase::Localize();
    d->ok->setText(cxGetResourceString(sbtnOk));
    d->cancel->setText(cxGetResourceString(sbtnCancel));
}

// --- show, OK and closing ----------------------------------------------------------------------------

void TFormBaseDB::FormShow()
{
    // Must run first: the base steps set the form colour that the panels take below, and the mode
    // text is added to the title they leave.
    TFormBase::FormShow();
    if (const TParamsEdit *edit = EditParams()) {
        const TFrameworkTexts &texts = FrameworkTexts();
        switch (edit->Mode) {
        case TParamsEdit::mdInsert:
            setWindowTitle(windowTitle() + texts.sfmAddCaption);
            break;
        case TParamsEdit::mdEdit:
            setWindowTitle(windowTitle() + texts.sfmEditCaption);
            break;
        case TParamsEdit::mdView:
            setWindowTitle(windowTitle() + texts.sfmViewCaption);
            // View mode locks the form whatever the ReadOnly flag says; that flag locks the other
            // modes too.
            SetReadOnly(true);
            break;
        case TParamsEdit::mdCopy:
            setWindowTitle(windowTitle() + texts.sfmCopyCaption);
            break;
        default:
            break;
        }
        if (edit->ReadOnly)
            SetReadOnly(true);
    }
    for (QFrame *panel : {d->bottom, d->buttons}) {
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, GlobalFormColor());
        panel->setPalette(pal);
        // Without this the frame would not fill itself with the colour just set.
        panel->setAutoFillBackground(true);
    }
}

void TFormBaseDB::InitMDI(TpdTree *node)
{
    TFormBase::InitMDI(node);
    // A child window of the MDI area is not closed by OK or Cancel, so the panel with both goes.
    d->bottom->hide();
}

void TFormBaseDB::commitPendingEdits()
{
    // Every edit holding a value it has not written yet writes it, in child order. A written
    // field refreshes the other edits of the record, but an edit with unwritten text keeps it
    // (TbrxDBSupport), so the later edits still write what was typed into them. Afterwards every
    // edit shows the record as it now stands.
    const auto edits = findChildren<TbrxDBSupport *>();
    bool written = false;
    // These connections write to a local variable by reference, so they must be gone before the
    // method is left, by an exception too; a later signal would write to a dead stack frame.
    QList<QMetaObject::Connection> watch;
    for (TbrxDBSupport *db : edits)
        if (TPDListDataset *ds = db->DataSource())
            watch << connect(ds, &TPDListDataset::fieldChanged, this, [&written] { written = true; });
    auto finish = [&] {
        for (const auto &c : std::as_const(watch))
            disconnect(c);
    };
    try {
        for (TbrxDBSupport *db : edits)
            db->Commit();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // The refresh waits until every edit has committed, and is skipped when no field has changed.
    if (written)
        for (TbrxDBSupport *db : edits)
            db->Binding()->Refresh();
}

void TFormBaseDB::commitPendingLines()
{
    commitPendingEdits();
    const auto grids = findChildren<DataGrid *>();
    // Closing an editor with true commits its cell into the line dataset. All editors are closed
    // before the first Post, so that no typed cell is missed.
    for (DataGrid *grid : grids)
        grid->closeCurrentEditor(true);
    for (DataGrid *grid : grids) {
        TPDListDataset *lines = grid->dataset();
        // The head dataset is left out because ApplyChanges posts it; of the others, only one in
        // edit or insert state has a row to post.
        if (lines && lines != DatasetHead() && lines->Active()
            && (lines->State() == TPDListDataset::dsEdit || lines->State() == TPDListDataset::dsInsert))
            lines->Post();
    }
}

void TFormBaseDB::btnOkClick()
{
    const TParamsEdit *editing = EditParams();
    // In view mode, or without edit params, no grid lines are posted.
    if (editing && editing->Mode != TParamsEdit::mdView)
        commitPendingLines();
    else
        commitPendingEdits();
    if (const TParamsEdit *edit = EditParams()) {
        // Runs again in FormCloseQuery when the dialog then closes with mrCancel, so an override
        // must bear being called twice.
        BeforeExit();
        // An OK without changes ends as mrCancel (2), which tells the caller that there is nothing
        // to save.
        if (!IsModified() || edit->Mode == TParamsEdit::mdView) {
            done(mrCancel);
            return;
        }
        // A false from either step keeps the dialog open with the input in place. Validate runs
        // first, while the caller's object is still untouched.
        if (!Validate() || !ApplyChanges())
            return;
        done(mrOk);
        return;
    }
    // Without edit params there is no object to save, so CheckClose alone decides.
    if (CheckClose())
        done(mrOk);
}

namespace {

bool isNewObjectMode(const TParamsEdit *edit)
{
    return edit && (edit->Mode == TParamsEdit::mdInsert || edit->Mode == TParamsEdit::mdCopy);
}

// The values the user can change: every plain field of the object (references are read through
// their id fields), then per grid of lines its state, its row count and every cell.
QVariantList editableState(const TPDObject *object, TPDListDataset *head, const QList<DataGrid *> &grids)
{
    QVariantList state;
    const QMetaObject *meta = object->metaObject();
    // Starts behind QObject's own properties, so objectName does not count as a value.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isReadable() || (p.metaType().flags() & (QMetaType::PointerToQObject | QMetaType::IsPointer)))
            continue;
        state << p.read(object);
    }
    for (DataGrid *grid : grids) {
        TPDListDataset *lines = grid->dataset();
        if (!lines || lines == head)
            continue;
        if (!lines->Active()) {
            // Takes the place of the rows, so a grid opened after the snapshot compares as
            // changed.
            state << QStringLiteral("closed");
            continue;
        }
        // The state is part of the comparison so that a row just begun counts as a change even
        // before a cell is filled.
        state << int(lines->State()) << lines->RecordCount();
        for (int row = 0; row < lines->RecordCount(); ++row)
            for (int field = 0; field < lines->FieldCount(); ++field)
                state << lines->Value(row, field);
    }
    return state;
}

} // namespace

void TFormBaseDB::showEvent(QShowEvent *event)
{
    TFormBase::showEvent(event);
    // after the dialog's own show steps, which may set the defaults of a new object
    if (event->spontaneous() || d->shownStateTaken || !isNewObjectMode(EditParams()) || !d->workingCopy)
        return;
    // Set once, so hiding and showing the dialog again does not replace the snapshot with values
    // already edited.
    d->shownStateTaken = true;
    try {
        d->shownState = editableState(d->workingCopy, d->dataset, findChildren<DataGrid *>());
    } catch (...) {
        // Without a snapshot ChangedSinceShown answers true, so a failed read leads to the
        // question and not to silently lost input.
        d->shownStateTaken = false;
    }
}

bool TFormBaseDB::ChangedSinceShown()
{
    // Answers true wherever no comparison is possible. For a stored object that leaves the
    // decision to IsModified alone.
    if (!d->shownStateTaken || !isNewObjectMode(EditParams()) || !d->workingCopy)
        return true;
    const auto grids = findChildren<DataGrid *>();
    // Text in an open cell editor is not in the dataset yet, so the comparison below would miss
    // it.
    for (DataGrid *grid : grids)
        if (grid->currentEditor())
            return true;
    try {
        return editableState(d->workingCopy, d->dataset, grids) != d->shownState;
    } catch (...) {
        return true;
    }
}

bool TFormBaseDB::FormCloseQuery(int &result)
{
    // First of all, so that IsModified and the comparison see what was typed in the field that
    // still has the focus.
    commitPendingEdits();
    const TParamsEdit *edit = EditParams();
    // A result of 0 is QDialog's own rejection and is treated like mrCancel (2). The flag from the
    // press of Cancel is read and cleared at once, so that after a refused close the next attempt
    // is judged anew.
    if (edit && (result == 0 || result == mrCancel)) {
        // a new document left as it was shown closes without the question and stores nothing
        const bool changed = std::exchange(d->changedAtCancelPress, false) || ChangedSinceShown();
        if (IsModified() && edit->Mode != TParamsEdit::mdView && changed) {
            if (SkipSaveQuestion())
                return false;
            const TFrameworkTexts &texts = FrameworkTexts();
            QMessageBox box(QMessageBox::Question, texts.sMs_Question, texts.sMs_Save_Changes_Question,
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
            const int answer = box.exec();
            if (answer == QMessageBox::Cancel)
                return false;
            if (answer == QMessageBox::Yes) {
                // the dialog closes only when OK succeeds, through its own done
                btnOkClick();
                // On success btnOkClick has already closed the dialog by a nested done(mrOk); on
                // failure it has to stay open. In both cases the outer done must not go on.
                return false;
            }
        }
        // Reached when nothing needs saving or the answer was No; the working copy is dropped and
        // the caller's object stays as it was.
        BeforeExit();
        result = mrCancel;
        return true;
    }
    // Callers thus see only mrOk or mrCancel from here; for example, a result of 5 becomes 2.
    if (result != mrOk)
        result = mrCancel;
    return true;
}

void TFormBaseDB::done(int result)
{
    // If the base class calls done again while it is closing the form, that call passes straight
    // through and the question is not asked twice.
    if (d->closing) {
        TFormBase::done(result);
        return;
    }
    // Starts as false, so a FormCloseQuery that throws leaves the dialog open.
    bool allowed = false;
    RunGuarded([&] { allowed = FormCloseQuery(result); });
    if (!allowed)
        return;
    d->closing = true;
    TFormBase::done(result);
    d->closing = false;
}

void TFormBaseDB::BottomPanelDblClick()
{
    // Either of the two rights is enough; for other users the double click has no effect.
    if (!IsAdministrator() && !BrxAdminMode())
        return;
    // Comes from the dialog's own list, so the chooser works with the working copy and not with
    // the caller's object.
    TPDObject *object = d->dataset->GetCurrentObject();
    if (object && FormBaseDBAdminChooser())
        FormBaseDBAdminChooser()(this, object);
}

bool TFormBaseDB::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->bottom && event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] { BottomPanelDblClick(); });
        // The double click is consumed even when the user lacks the rights.
        return true;
    }
    return TFormBase::eventFilter(watched, event);
}

namespace {

// The line edit of a data-aware edit bound to a float field, when it has the focus.
QLineEdit *focusedFloatEdit()
{
    // Gives null when the focus is not in a line edit, the edit has no data support, or its field
    // is neither float nor currency; FormKeyDown then treats the key as usual.
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    TbrxDBSupport *db = line ? TbrxDBSupport::Of(line) : nullptr;
    if (!db)
        return nullptr;
    const TPDField::Type type = db->Binding()->FieldType();
    return type == TPDField::ftFloat || type == TPDField::ftCurrency ? line : nullptr;
}

} // namespace

bool TFormBaseDB::FormKeyDown(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        if (NoCtrlEnter())
            return false;
        btnOkClick();
        // The key counts as taken even if validation kept the dialog open.
        return true;
    }
    if (QLineEdit *line = focusedFloatEdit(); line && !line->isReadOnly()) {
        // Both "." and "," become the separator of the default locale, so a number can be typed
        // with either key: where that is a comma, typing "." inserts ",".
        const QString separator = QLocale().decimalPoint();
        if (event->text() == QLatin1String(".") || event->text() == QLatin1String(",")) {
            line->insert(separator);
            // QLineEdit emits textEdited only for the user's own typing, not for insert(), so it
            // is emitted by hand to let listeners treat the text as typed.
            Q_EMIT line->textEdited(line->text());
            return true;
        }
        if (event->matches(QKeySequence::Paste)) {
            QString text = QApplication::clipboard()->text();
            if (!text.isEmpty()) {
                // With a comma as separator a pasted "12.5" goes in as "12,5"; other characters
                // are kept as they are.
                for (QChar &c : text)
                    if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && QString(c) != separator)
                        c = separator.at(0);
                line->insert(text);
                Q_EMIT line->textEdited(line->text());
            }
            // Taken even with an empty clipboard, so the edit's own paste does not run after this
            // one.
            return true;
        }
    }
    return TFormBase::FormKeyDown(event);
}
