// The second-family document dialog.
#include "form_base_cx_grid_dlg.h"

#include <forms/controls/db_binding.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/pd_list_dataset.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>

// Implements a modal document dialog, with fields in a head panel above a grid of lines, and the
// free routines it is built from. Opening goes through ExecuteDocumentDialog, which makes the
// form, has DocumentDialogMade check its class and then runs it with the edit parameters. While it
// is open, Ctrl+D moves the focus between head and grid, and Ctrl+S or the button saves and
// commits without closing. Saving needs the head dataset in edit state and puts it back there, so
// it can be repeated. The read-only switch here reaches the direct children of the head, not
// controls nested deeper.
void SetHeadControlsReadOnly(TFormBaseDB *form, QWidget *head, bool readOnly)
{
    const auto controls = head->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : controls)
        form->SetControlReadOnly(readOnly, control);
}

// Unlike the read-only switch, this searches the head at all depths. A control must accept Tab
// focus, so one with ClickFocus alone is passed over, as are disabled and hidden ones. With no
// focused widget at all the focus goes to the grid.
void ToggleFocusGridHead(QWidget *form, DataGrid *grid, QWidget *head)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == grid || grid->isAncestorOf(focus))) {
        const auto controls = head->findChildren<QWidget *>();
        for (QWidget *control : controls)
            if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled() && control->isVisibleTo(form)) {
                control->setFocus(Qt::ShortcutFocusReason);
                return;
            }
        head->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    grid->view()->setFocus(Qt::ShortcutFocusReason);
}

// The form is the parent and so owns the action. Adding it to the form is also what makes the
// shortcut work: with this context it fires while the form or one of its children has the focus.
QAction *AddDocumentAction(QWidget *form, const char *name, const QString &caption, const QKeySequence &key)
{
    auto *a = new QAction(caption, form);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    form->addAction(a);
    return a;
}

// Takes charge of the form until the check is passed: one of the wrong kind is deleted before the
// exception, and a null pointer raises as well. Callers therefore get a non-null form of the kind
// or nothing at all. The kind itself and classes derived from it both pass.
TFormBaseDBGrid *DocumentDialogMade(TFormBaseDBGrid *made, const QMetaObject &kind, TFormClass cls)
{
    if (!made || !made->metaObject()->inherits(&kind)) {
        delete made;
        throw EFWError(QStringLiteral("%1 is no document dialog").arg(QLatin1String(cls->className())));
    }
    made->ListSet()->hide();
    return made;
}

// Without an object it answers Cancel before any form is made. The parameters live on this stack
// frame and are passed by address to both the creation and the run, so the form must not use them
// after this call returns.
int ExecuteDocumentDialog(TFormClass cls, const QMetaObject &kind, TPDObject *object, int mode,
                          TPDObject *masterObject, TDMSession *session)
{
    TParamsEdit params(object, mode, session, QVariant());
    params.MasterObject = masterObject;
    if (!object)
        return TFormBase::mrCancel;
    return TFormBaseDB::ExecuteMade(
        DocumentDialogMade(TFormBaseDBGrid::CreateWithParams(cls, &params, QStringLiteral("DEF")), kind, cls), &params);
}

struct TFormBaseCxGridDlg::Private
{
    QGroupBox *head = nullptr;
    QPushButton *save = nullptr;
    QAction *focusToGrid = nullptr;
    QAction *saveAction = nullptr;
    bool headReadOnly = false;
};

// Widgets and actions get Qt parents, so the pointers in Private do not own them. Position 0 in
// the layouts puts the head above the other client widgets and the save button first in the bottom
// panel.
TFormBaseCxGridDlg::TFormBaseCxGridDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGrid(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    d->head = new QGroupBox(ClientArea());
    d->head->setObjectName(QStringLiteral("PanelHead"));
    d->head->setFixedHeight(123);
    if (auto *layout = qobject_cast<QBoxLayout *>(ClientArea()->layout()))
        layout->insertWidget(0, d->head);

    d->focusToGrid = AddDocumentAction(this, "aFocusToGrid", QStringLiteral("Перейти в таблицу"),
                                       QKeySequence(Qt::CTRL | Qt::Key_D));
    d->saveAction = AddDocumentAction(this, "aSave", QStringLiteral("Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S));
    d->saveAction->setProperty("Category", QStringLiteral("База данных"));
    connect(d->focusToGrid, &QAction::triggered, this, [this] { RunGuarded([this] { aFocusToGridExecute(); }); });
    connect(d->saveAction, &QAction::triggered, this, [this] { RunGuarded([this] { aSaveExecute(); }); });

    d->save = new QPushButton(QStringLiteral("Сохранить"), BottomPanel());
    d->save->setObjectName(QStringLiteral("btSave"));
    d->save->setToolTip(QStringLiteral("Сохранить документ"));
    if (auto *layout = qobject_cast<QBoxLayout *>(BottomPanel()->layout()))
        layout->insertWidget(0, d->save);
    // The button goes through the action, so disabling the action stops the shortcut and the
    // button alike.
    connect(d->save, &QPushButton::clicked, d->saveAction, &QAction::trigger);
    // A button emits pressed before clicked, so the line edit is already cancelled when a handler
    // of clicked runs.
    connect(btnCancel(), &QPushButton::pressed, this, [this] { btnCancelClick(); });
}

TFormBaseCxGridDlg::~TFormBaseCxGridDlg() = default;

int TFormBaseCxGridDlg::Execute(TFormClass cls, TPDObject *object, int mode, TPDObject *masterObject,
                                TDMSession *session)
{
    return ExecuteDocumentDialog(cls, staticMetaObject, object, mode, masterObject, session);
}

// The static_cast is sound because DocumentDialogMade raises unless the form inherits this class.
TFormBaseCxGridDlg *TFormBaseCxGridDlg::CreateWithParams(TFormClass cls, TParamsBase *params, const QString &keySuffix)
{
    return static_cast<TFormBaseCxGridDlg *>(DocumentDialogMade(TFormBaseDBGrid::CreateWithParams(cls, params, keySuffix),
                                                                 staticMetaObject, cls));
}

QGroupBox *TFormBaseCxGridDlg::PanelHead() const { return d->head; }
QPushButton *TFormBaseCxGridDlg::btSave() const { return d->save; }
bool TFormBaseCxGridDlg::HeadReadOnly() const { return d->headReadOnly; }
QAction *TFormBaseCxGridDlg::aFocusToGrid() const { return d->focusToGrid; }
QAction *TFormBaseCxGridDlg::aSave() const { return d->saveAction; }

// The early return means controls put on the head after a switch are not reached by a call with
// the same value. They have to be set separately.
void TFormBaseCxGridDlg::SetHeadReadOnly(bool readOnly)
{
    if (readOnly == d->headReadOnly)
        return;
    d->headReadOnly = readOnly;
    SetHeadControlsReadOnly(this, d->head, readOnly);
}

void TFormBaseCxGridDlg::aFocusToGridExecute()
{
    ToggleFocusGridHead(this, cxGrid(), d->head);
}

// Each check that fails leaves before Save and Commit, so nothing is stored then. The order is
// fixed: lines, validation, applying to the object, saving, committing, locking again.
void TFormBaseCxGridDlg::aSaveExecute()
{
    TPDListDataset *head = DatasetHead();
    if (!head || !IsEditingState(head))
        return;
    // Comes before the modified test, so that pending lines are committed by the time it is asked.
    commitPendingLines();
    // the head of an edited document stays in edit state: unchanged means nothing typed
    if (!IsModified())
        return;
    if (!Validate() || !ApplyChanges())
        return;
    // Stays null without edit parameters or without an object in them. The session is then still
    // committed, but saving and locking are skipped.
    TPDObject *saved = nullptr;
    if (TParamsEdit *params = EditParams(); params && params->PDObject)
        saved = params->PDObject;
    if (saved)
        saved->Save();
    GetSession()->Commit();
    // the commit let the row go: it is held again for the edits that follow
    if (saved)
        CheckObjectState(saved->Lock());
    // the working copy now matches what is stored
    if (TPDObject *copy = WorkingCopy())
        copy->SetModified(false);
    // The next save starts by testing the head for edit state, so without this a second Ctrl+S
    // would do nothing.
    head->ReopenForEdit();
    ShowTrayHint(QStringLiteral("Сохранение документа"), QStringLiteral("Документ сохранен"), TBalloonIcon::Info);
}

// Triggers the action instead of calling its handler, so the double click follows the same path as
// the menu or toolbar. It does nothing for a missing or disabled action, an empty list or no
// current row.
void TFormBaseCxGridDlg::DBGridDblClick()
{
    QAction *view = Action(QStringLiteral("aForm"));
    if (view && view->isEnabled() && HasActionHandler(QStringLiteral("aForm")) && RowCount() > 0
        && cxGrid()->currentSourceRow() >= 0)
        view->trigger();
}

// Touches the lines only and leaves the head's edits alone. Lines that are merely being browsed
// are not cancelled.
void TFormBaseCxGridDlg::btnCancelClick()
{
    TPDListDataset *lines = Dataset();
    if (IsEditingState(lines))
        lines->Cancel();
}

// The base goes first, so the load test sees the state it leaves, and the panel is hidden even if
// the base showed it.
void TFormBaseCxGridDlg::FormShow()
{
    TFormBaseCxGrid::FormShow();
    // a document opened with edit parameters loads its lines here
    if (!GetParams() && LoadAllowed() && !List() && !SqlDataset())
        LoadList();
    // the tool buttons stay folded away until the user opens them
    ToolButtonsPanel()->hide();
}
