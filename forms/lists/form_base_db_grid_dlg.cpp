// The document dialog with a detail grid.
#include "form_base_db_grid_dlg.h"
#include "form_base_cx_grid_dlg.h"

#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include "brx_db_grid.h"
#include <forms/controls/db_binding.h>
#include "nsi_select.h"
#include <forms/base/params_edit.h>

#include <forms/grid/grid_view.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_common.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The reference book of the descriptions of domain classes.
constexpr int PdInfoBookNum = 6113;

// The edit kinds of the own control family that take the form's edit style in the head.
bool takesEditStyle(const QWidget *w)
{
    // The kinds are compared through QMetaObject::inherits, which follows the chain of base
    // classes, so a descendant of a listed control matches without an entry of its own. The order
    // of the entries has no effect on the answer, and a plain label or frame matches none of them.
    static const QMetaObject *const kinds[] = {
        &TbrxEdit::staticMetaObject,          &TbrxMaskEdit::staticMetaObject,     &TbrxMemo::staticMetaObject,
        &TbrxDateEdit::staticMetaObject,      &TbrxTimeEdit::staticMetaObject,     &TbrxButtonEdit::staticMetaObject,
        &TbrxCheckEdit::staticMetaObject,     &TbrxCurrencyEdit::staticMetaObject, &TbrxDBEdit::staticMetaObject,
        &TbrxDBMaskEdit::staticMetaObject,    &TbrxDBMemo::staticMetaObject,       &TbrxDBDateEdit::staticMetaObject,
        &TbrxDBTimeEdit::staticMetaObject,    &TbrxDBButtonEdit::staticMetaObject, &TbrxDBCheckEdit::staticMetaObject,
        &TbrxDBCurrencyEdit::staticMetaObject, &TbrxDBPickEdit::staticMetaObject,  &TbrxDBNsiEdit::staticMetaObject,
    };
    for (const QMetaObject *kind : kinds)
        if (w->metaObject()->inherits(kind))
            return true;
    return false;
}

} // namespace

// The head is a child widget of the client area, so Qt's parent chain deletes it. The struct keeps
// a plain pointer, and destroying the struct does not destroy the frame.
struct TFormBaseDBGridDlg::Private
{
    QFrame *head = nullptr;
    QAction *focusToGrid = nullptr;
    QAction *save = nullptr;
    bool headReadOnly = false;
};

// The base constructor has to build the client area, the bottom panel and the main menu first,
// because the body takes all three as existing.
TFormBaseDBGridDlg::TFormBaseDBGridDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    d->head = new QFrame(ClientArea());
    d->head->setObjectName(QStringLiteral("PanelHead"));
    d->head->setFixedHeight(145);
    // Index 0 puts the head above everything the base form has already laid out. Under a layout of
    // another type the frame stays a child of the client area but is not placed by the layout.
    if (auto *layout = qobject_cast<QVBoxLayout *>(ClientArea()->layout()))
        layout->insertWidget(0, d->head);
    BottomPanel()->setFixedHeight(38);

    d->focusToGrid = AddDocumentAction(this, "aFocusToGrid", QStringLiteral("Перейти в таблицу"),
                                       QKeySequence(Qt::CTRL | Qt::Key_D));
    d->save = AddDocumentAction(this, "aSave", QStringLiteral("Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S));
    d->save->setProperty("Category", QStringLiteral("Database"));
    connect(d->focusToGrid, &QAction::triggered, this, [this] { RunGuarded([this] { FocusToGridExecute(); }); });
    connect(d->save, &QAction::triggered, this, [this] { RunGuarded([this] { SaveExecute(); }); });

    // a document's lines are neither chosen several at a time nor exchanged
    QAction *multi = MenuItem(QStringLiteral("pmMultiSelect"));
    const QList<QAction *> items = pmMainMenu()->actions();
    const qsizetype at = items.indexOf(multi);
    // The separator that follows the multi-select item goes with it, or the menu would keep a line
    // that divides nothing. For example, with the item at index 4 of 6, entry 5 is tested. An item
    // that is absent (index -1) or last fails the range tests, so no entry is read out of bounds.
    if (at >= 0 && at + 1 < items.size() && items.at(at + 1)->isSeparator()) {
        items.at(at + 1)->setVisible(false);
        items.at(at + 1)->setEnabled(false);
    }
    // Hiding pmMultiSelect also steers the base FormShow: it copies the item's check mark to the
    // grid only while the item is visible, so here that step is skipped.
    for (QAction *item : {multi, MenuItem(QStringLiteral("miExportObjects")), MenuItem(QStringLiteral("miImportObjects"))}) {
        item->setEnabled(false);
        item->setVisible(false);
    }
}

TFormBaseDBGridDlg::~TFormBaseDBGridDlg() = default;

int TFormBaseDBGridDlg::Execute(TFormClass cls, TPDObject *object, int mode, TPDObject *masterObject,
                                TDMSession *session)
{
    return ExecuteDocumentDialog(cls, staticMetaObject, object, mode, masterObject, session);
}

TFormBaseDBGridDlg *TFormBaseDBGridDlg::CreateWithParams(TFormClass cls, TParamsBase *params, const QString &keySuffix)
{
    // The static_cast makes no run-time check, so the class passed in must be this one or a
    // descendant.
    return static_cast<TFormBaseDBGridDlg *>(DocumentDialogMade(TFormBaseDBGrid::CreateWithParams(cls, params, keySuffix),
                                                                 staticMetaObject, cls));
}

QFrame *TFormBaseDBGridDlg::PanelHead() const
{
    return d->head;
}

bool TFormBaseDBGridDlg::HeadReadOnly() const
{
    return d->headReadOnly;
}

QAction *TFormBaseDBGridDlg::aFocusToGrid() const
{
    return d->focusToGrid;
}

QAction *TFormBaseDBGridDlg::aSave() const
{
    return d->save;
}

void TFormBaseDBGridDlg::SetHeadReadOnly(bool readOnly)
{
    // Repeating the current value returns before any control is touched, so a control that was
    // made read-only on its own keeps its state. For the same reason a control added to the head
    // later gets the state only when the flag next changes.
    if (readOnly == d->headReadOnly)
        return;
    d->headReadOnly = readOnly;
    SetHeadControlsReadOnly(this, d->head, readOnly);
}

void TFormBaseDBGridDlg::FocusToGridExecute()
{
    ToggleFocusGridHead(this, DBGrid(), d->head);
}

// The order is pending line edits, checks, object, commit, lock, head refresh. An exception at any
// step skips the rest, so the closing message appears only after the whole sequence has run.
void TFormBaseDBGridDlg::SaveExecute()
{
    // A line still being edited is committed first, so that Validate and ApplyChanges work with
    // its values.
    commitPendingLines();
    // The two calls short-circuit: a failed Validate keeps ApplyChanges from running. If either
    // answers false, nothing is saved or committed and the dialog stays as it was.
    if (!Validate() || !ApplyChanges())
        return;
    TPDObject *copy = WorkingCopy();
    // Without a working copy the save and the later lock are skipped, but the session is still
    // committed.
    if (copy)
        copy->Save();
    GetSession()->Commit();
    // the commit let the row go: it is held again for the edits that follow
    if (copy)
        CheckObjectState(copy->Lock());
    DatasetHead()->Refresh();
    ShowMessage(QStringLiteral("Документ сохранен."));
}

TPDObject *TFormBaseDBGridDlg::currentLine() const
{
    TPDListDataset *lines = DBGrid()->dataset();
    // A missing, closed or empty dataset all give null, and the callers take null as "do nothing".
    if (!lines || !lines->Active() || lines->IsEmpty())
        return nullptr;
    return lines->GetCurrentObject();
}

void TFormBaseDBGridDlg::DBGridDblClick()
{
    QAction *view = Action(QStringLiteral("aForm"));
    // the view action has a handler only where a descendant gave it one, and is off otherwise
    if (view && view->isEnabled() && currentLine())
        view->trigger();
}

void TFormBaseDBGridDlg::btnCancelClick()
{
    TPDListDataset *lines = DBGrid()->dataset();
    if (IsEditingState(lines))
        lines->Cancel();
}

void TFormBaseDBGridDlg::btShowPDClick()
{
    TPDObject *line = currentLine();
    // The line is tested before the rights, so without a current line the method returns quietly
    // for every user, and the administrator message needs a line to appear.
    if (!line)
        return;
    if (!IsAdministrator())
        throw EFWError(QStringLiteral("Данная функция доступно только для администратора."));
    QVariant value;
    // metaObject() is virtual, so the second name is that of the actual descendant dialog and not
    // of this base class. The first is the class of the current line.
    const QVariantList pair{QLatin1String(line->metaObject()->className()), QLatin1String(metaObject()->className())};
    SelectFromNsi(QStringLiteral("ID"), value, PdInfoBookNum, QString(), QString(), nullptr, false, QString(), false,
                  false, pair);
}

void TFormBaseDBGridDlg::FormShow()
{
    TFormBaseDBGrid::FormShow();
    // the list form's first load reloads only for list parameters; the lines of a document
    // opened with edit parameters are loaded here
    if (!GetParams() && LoadAllowed() && !List() && !SqlDataset())
        LoadList();
    QPalette pal = d->head->palette();
    pal.setColor(QPalette::Window, GlobalFormColor());
    d->head->setPalette(pal);
    // A child widget does not paint its own background by default, so the palette colour would not
    // show without this.
    d->head->setAutoFillBackground(true);
    ToolButtonsPanel()->hide();
    if (const TEditStyleController *style = EditStyleController()) {
        // findChildren searches recursively, so edits nested in group boxes or inner panels of the
        // head get the style too. Without a style controller the controls keep their own look.
        const auto controls = d->head->findChildren<QWidget *>();
        for (QWidget *control : controls)
            if (takesEditStyle(control))
                SetEditStyleSheet(control, style->styleSheet);
    }
}

bool TFormBaseDBGridDlg::FormKeyDown(QKeyEvent *event)
{
    // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter. Both count.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only the Ctrl bit is tested, so Ctrl+Shift+Enter confirms as well. While NoCtrlEnter holds,
    // the key goes on to the list form instead of closing the dialog.
    if (enter && (event->modifiers() & Qt::ControlModifier) && !NoCtrlEnter()) {
        btnOkClick();
        return true;
    }
    return TFormBaseDBGrid::FormKeyDown(event);
}
