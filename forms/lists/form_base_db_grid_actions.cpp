// The first-family list form: the record actions, in-place editing, keys and mouse, and the
// other actions of the grid.
#include "form_base_db_grid.h"
#include "form_base_db_grid_p.h"
#include "list_exchange.h"

#include "brx_db_grid.h"
#include "grid_routines.h"
#include "list_bookmarks.h"
#include "list_search.h"
#include "list_settings.h"
#include <forms/base/localization_res.h>
#include <forms/base/form_base_mdi.h>
#include "nsi_select.h"
#include <forms/base/param_dialogs.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_session.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <forms/grid/grid_header.h>
#include <forms/grid/grid_layout.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/vertical_grid.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <core/base/fw_ids.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QFile>
#include <QFileInfo>

#include <memory>

// --- record actions ----------------------------------------------------------------------------------

namespace {

// An unposted new row counts as editing too, so callers treat insert and edit alike.
bool editingState(TPDListDataset *dataset)
{
    return dataset->State() == TPDListDataset::dsEdit || dataset->State() == TPDListDataset::dsInsert;
}

// Hands a double click on a row of the grid to the form instead of the grid.
class DoubleClickFilter : public QObject
{
public:
    // The view is also the QObject parent, so the filter is deleted with it and m_view does not
    // outlive the view it points to.
    DoubleClickFilter(GridView *view, std::function<void()> handler)
        : QObject(view)
        , m_view(view)
        , m_handler(std::move(handler))
    {
    }
    // Returning true swallows the double click, so the view does not start its own reaction to it.
    // Returning false passes the event on unchanged.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The filter is installed on the viewport, so the mouse position is already in the
        // coordinates indexAt expects. Another button, or a click on the empty area below the
        // rows, stays with the grid.
        if (mouse->button() != Qt::LeftButton || !m_view->indexAt(mouse->position().toPoint()).isValid())
            return false;
        m_handler();
        return true;
    }

private:
    GridView *m_view;
    std::function<void()> m_handler;
};

// Gives the key column name used to build SQL conditions. Without a mapper for the class it falls
// back to "ID".
QString idFieldOf(TDMSession *session, TPDClass cls)
{
    TDMObject *mapper = GetDMObject(session, cls, true);
    return mapper ? DMIdFieldName(mapper) : QStringLiteral("ID");
}

} // namespace

// An empty handler removes the entry instead of storing it, so HasActionHandler can answer by
// presence alone. The aForm action follows its handler at once, the others wait for UpdateActions.
void TFormBaseDBGrid::SetActionHandler(const QString &action, const std::function<void()> &handler)
{
    if (handler)
        d->handlers.insert(action, handler);
    else
        d->handlers.remove(action);
    if (action == QLatin1String("aForm"))
        Action(action)->setEnabled(bool(handler));
}

bool TFormBaseDBGrid::HasActionHandler(const QString &action) const
{
    return d->handlers.contains(action);
}

// An unknown action gives an empty function, so the caller must test the result before calling it.
std::function<void()> TFormBaseDBGrid::ActionHandler(const QString &action) const
{
    return d->handlers.value(action);
}

// Works on a copy of the handler, so a handler that replaces or removes its own entry while
// running does not destroy itself. An action without a handler does nothing.
void TFormBaseDBGrid::runAction(const QString &name)
{
    const auto handler = d->handlers.value(name);
    if (handler)
        RunGuarded(handler);
}

// The form keeps ownership, so callers must not delete the returned dataset.
TPDListDataset *TFormBaseDBGrid::Dataset() const
{
    return d->dataset.get();
}

// A list bound to SQL rows is never in editing, and its dataset is not even asked.
bool TFormBaseDBGrid::IsEditing() const
{
    return !d->sqlBound && editingState(d->dataset.get());
}

bool TFormBaseDBGrid::listIsReadOnly() const
{
    return d->listReadOnly || IsReadOnly();
}

// Both the edit mode and the AllowEditReadOnly hook must agree before a read-only list accepts an
// edit. The cast is there because this method is const and the hook is not.
bool TFormBaseDBGrid::editAllowedReadOnly() const
{
    return GetEditMode() == 1 && const_cast<TFormBaseDBGrid *>(this)->AllowEditReadOnly();
}

// The result has two kinds of ownership. In a dataset list the object belongs to the dataset and
// "owned" stays empty; in an SQL list it is created from the row's ID and lives only as long as
// the caller's "owned". Null means no usable row: closed or empty dataset, or no ID.
TPDObject *TFormBaseDBGrid::currentObject(std::unique_ptr<TPDObject> &owned)
{
    if (!d->sqlBound) {
        if (!d->dataset->Active() || d->dataset->IsEmpty())
            return nullptr;
        return d->dataset->GetCurrentObject();
    }
    const QVariant id = CurrentFieldValue(QStringLiteral("ID"));
    if (!id.isValid() || id.isNull())
        return nullptr;
    owned.reset(TPDObject::CreateById(GetPDClass(), GetSession(), StrToID(id.toString())));
    return owned.get();
}

// Gives source row numbers, not positions on screen. With rows 2 and 5 selected the result is {2,
// 5}; with nothing selected and row 3 current it is {3}; in an empty list it is empty, so callers
// must expect no rows.
QList<int> TFormBaseDBGrid::targetRows() const
{
    QList<int> rows;
    if (d->grid->isMultiSelect())
        rows = d->grid->selectedSourceRows();
    if (rows.isEmpty()) {
        const int row = d->sqlBound ? d->grid->currentSourceRow() : d->dataset->CurrentRow();
        if (row >= 0 && RowCount() > 0)
            rows << row;
    }
    return rows;
}

void TFormBaseDBGrid::makeRowCurrent(int row)
{
    if (d->sqlBound)
        d->grid->setCurrentSourceRow(row);
    else
        d->dataset->SetCurrentRow(row);
}

void TFormBaseDBGrid::refreshActions()
{
    // the enabling is advisory: a failure in it leaves the actions as they were
    try {
        UpdateActions();
    } catch (...) {
    }
}

// Sets the record actions from the current row, the rights and the handlers. A null dataset means
// the form's own. Lists on SQL rows or a column file leave at once and keep whatever state their
// actions have.
void TFormBaseDBGrid::UpdateActions(TPDListDataset *dataset)
{
    if (d->sqlBound || d->usesColumnFile)
        return;
    if (!dataset)
        dataset = d->dataset.get();
    // Stays null for a closed or empty dataset. The conditions below test it first, so CanEdit and
    // CanDelete are not called without an object.
    TPDObject *current = dataset->Active() && !dataset->IsEmpty() ? dataset->GetCurrentObject() : nullptr;
    const bool inserting = dataset->State() == TPDListDataset::dsInsert;
    const bool readOnly = listIsReadOnly();
    auto set = [this](const char *name, bool on) {
        QAction *a = Action(QLatin1String(name));
        // An action with a nonzero Tag keeps its enabled state whatever the rules below say. An
        // unset Tag reads as 0, so such an action is managed here.
        if (a->property("Tag").toInt() == 0)
            a->setEnabled(on);
    };
    set("aEdit", current && HasActionHandler(QStringLiteral("aEdit")) && (!readOnly || editAllowedReadOnly())
                     && !inserting && current->CanEdit());
    set("aInsert", HasActionHandler(QStringLiteral("aInsert")) && !readOnly && !inserting);
    set("aDelete", current && HasActionHandler(QStringLiteral("aDelete")) && !readOnly && !inserting
                       && current->CanDelete());
    const bool form = current && HasActionHandler(QStringLiteral("aForm"));
    set("aForm", form);
    // F3 is bound only while the form can be opened; otherwise the key is left free for other
    // uses.
    MenuItem(QStringLiteral("miForm"))->setShortcut(form ? QKeySequence(Qt::Key_F3) : QKeySequence());
    set("aCopy", !readOnly && current && HasActionHandler(QStringLiteral("aCopy")));
    Action(QStringLiteral("aFilter"))->setChecked(d->grid->isFilterActive() && d->grid->isFilterRowVisible());
}

// Works as a switch: the first call locks the row and starts editing, a call during an edit posts
// it. The order matters: rights are checked before the lock, and the lock is taken before the
// dataset enters edit state.
void TFormBaseDBGrid::EditExecute()
{
    if (listIsReadOnly() && !editAllowedReadOnly())
        return;
    std::unique_ptr<TPDObject> owned;
    TPDObject *object = currentObject(owned);
    if (!object || !object->CanEdit())
        return;
    // This comes before the rights and lock checks because they belong to starting an edit. A new
    // unposted row is posted here as well.
    if (IsEditing()) {
        d->dataset->Post();
        return;
    }
    if ((GetParams() || UseRightsCheck()) && !CanChangeRecord())
        throw EFWError(FrameworkTexts().sMs_Form_Base_No_Right_Edit_Record);
    // Every edit holds the row: a row another session changed since it was read is refused
    // here instead of being overwritten by the save.
    if (object->HasID() && !CheckObjectState(object->Lock()))
        return;
    if (d->sqlBound)
        return; // the rows of a column file are not edited in the grid
    d->dataset->Edit();
    // With true the search starts at the current column itself, so the cursor stays put if that
    // column can be edited.
    MoveToNextEditableColumn(d->grid->currentColumn(), true);
}

// Appends a row and, when called through CopyExecute, fills it from the row that was current. The
// rights test applies only when the form has parameters or asks for it.
void TFormBaseDBGrid::InsertExecute()
{
    const QList<int> cols = d->grid->visibleColumns();
    if (!cols.isEmpty() && d->grid->currentSourceRow() >= 0)
        d->grid->setCurrentSourceRow(d->grid->currentSourceRow(), cols.first());
    if (GetParams() || UseRightsCheck()) {
        if (listIsReadOnly() || !CheckInsertRight())
            return;
    }
    if (d->sqlBound || !d->dataset->Active())
        return;
    // The source must be taken before Append, because afterwards the current object is the new
    // row.
    TPDObject *source = d->copying && !d->dataset->IsEmpty() ? d->dataset->GetCurrentObject() : nullptr;
    // Painting is held until the copied values are in, so the row does not flash up blank. Both
    // the normal and the exception path must turn it on again or the grid would stay frozen.
    d->grid->setUpdatesEnabled(false);
    try {
        d->dataset->Append();
        if (source) {
            if (TPDObject *made = d->dataset->GetCurrentObject()) {
                made->Assign(source);
                // Assign fills the object directly, so the dataset is told that the row has new
                // content.
                d->dataset->RowChanged(d->dataset->CurrentRow());
            }
        }
    } catch (...) {
        d->grid->setUpdatesEnabled(true);
        throw;
    }
    d->grid->setUpdatesEnabled(true);
    FocusFirstEditableColumn();
}

void TFormBaseDBGrid::CopyExecute()
{
    // the insert handler with the current row as the source
    d->copying = true;
    // The flag must be cleared on both ways out; left set, the next plain insert would copy the
    // current row.
    try {
        InsertExecute();
    } catch (...) {
        d->copying = false;
        throw;
    }
    d->copying = false;
}

// Runs in phases: collect the rows, check and lock each one, ask the user, then delete by ID.
// Every way out before the deletion rolls back when the form uses transactions and rows were
// checked, so no lock outlives a refused or declined delete.
void TFormBaseDBGrid::DeleteExecute()
{
    if (listIsReadOnly())
        return;
    if (!d->sqlBound && (!d->dataset->Active() || d->dataset->IsEmpty()))
        return;
    // An open edit blocks deletion, except in in-place mode, where the current row is normally
    // being edited all the time.
    if (!d->sqlBound && IsEditing() && !IsInplaceEdit())
        return;
    const QList<int> rows = targetRows();
    if (rows.isEmpty())
        return;
    TDMSession *session = GetSession();
    // every row is checked before anything goes: one refusal deletes nothing
    QList<TObjectID> ids;
    const bool check = GetParams() || UseRightsCheck();
    const int kept = d->sqlBound ? d->grid->currentSourceRow() : d->dataset->CurrentRow();
    const bool keptSelection = d->grid->keepSelection();
    // The check below moves the current row through all targets. Without this the moves could drop
    // the user's multiple selection.
    d->grid->setKeepSelection(true);
    // Puts back the current row and the selection setting. The range test covers a list that has
    // become shorter or had no current row, where "kept" is negative.
    auto restore = [&] {
        if (kept >= 0 && kept < RowCount())
            makeRowCurrent(kept);
        d->grid->setKeepSelection(keptSelection);
    };
    auto refuse = [&] {
        restore();
        // the locks the check took go with the transaction
        if (UseTransactions())
            session->Rollback();
    };
    try {
        for (int row : rows) {
            makeRowCurrent(row);
            std::unique_ptr<TPDObject> owned;
            TPDObject *object = currentObject(owned);
            if (!object || !object->CanDelete()) {
                refuse();
                return;
            }
            if (check) {
                if (!CanChangeRecord())
                    throw EFWError(FrameworkTexts().sMs_Form_Base_No_Right_Delete_Record);
                if (!CheckObjectState(object->Lock())) {
                    refuse();
                    return;
                }
            }
            // IDs are kept instead of row numbers, because row numbers shift as soon as the first
            // row is deleted.
            ids << object->GetID();
        }
    } catch (...) {
        refuse();
        throw;
    }
    restore();
    // The question comes after the checks, so the user is not asked to confirm a delete that would
    // then be refused.
    if (ConfirmDelete && !AskYesNo(FrameworkTexts().sMs_Del_Question, TQuestionKind::Confirmation)) {
        if (UseTransactions())
            session->Rollback();
        return;
    }
    // When this hook answers false, the rows are not deleted here and the method ends without a
    // refresh.
    if (!DeleteThroughObjects()) {
        if (UseTransactions())
            session->Rollback();
        return;
    }
    d->grid->setUpdatesEnabled(false);
    if (d->sqlBound) {
        try {
            // All objects share one transaction here. With IDs 1, 2, 3 the order is 3, 2, 1; if 2
            // fails, the rollback brings 3 back and 1 is not tried.
            for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
                std::unique_ptr<TPDObject> object(TPDObject::CreateById(GetPDClass(), session, *it));
                object->BeforeDelete(this);
                object->Delete();
            }
            if (UseTransactions())
                session->Commit();
        } catch (...) {
            // what could not go stays; the refreshed list shows it
            if (UseTransactions())
                session->Rollback();
        }
        d->grid->setUpdatesEnabled(true);
        Action(QStringLiteral("aRefresh"))->trigger();
        return;
    }
    try {
        for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
            // Each row is found again by its ID, and one no longer in the dataset is skipped.
            // Unlike the SQL branch there is no commit here: the afterDelete handler set in
            // bindEditing does it for each row.
            if (!d->dataset->Locate(QStringLiteral("ID"), IDToStr(*it)))
                continue;
            BeforeDeleteRow(d->dataset->GetCurrentObject());
            d->dataset->Delete();
        }
    } catch (...) {
        d->grid->setUpdatesEnabled(true);
        throw;
    }
    d->grid->setUpdatesEnabled(true);
    d->grid->clearSelection();
    RefreshList();
}

void TFormBaseDBGrid::SaveExecute()
{
    if (IsEditing())
        d->dataset->Post();
}

// --- in-place editing -----------------------------------------------------------------------------------

void TFormBaseDBGrid::bindEditing()
{
    // These connections keep the transaction, the grid options and the actions in step with the
    // dataset's state. They must be made once only: a second call would run every handler twice,
    // for example two commits per post.
    TPDListDataset *ds = d->dataset.get();
    auto before = [this] { switchEditOptions(true); };
    connect(ds, &TPDListDataset::beforeEdit, this, before);
    connect(ds, &TPDListDataset::beforeInsert, this, before);
    // The commit follows DoAfterPost inside the same guarded call, so work done there joins the
    // row's transaction, and an exception from it skips the commit.
    connect(ds, &TPDListDataset::afterPost, this, [this] {
        RunGuarded([this] {
            DoAfterPost();
            if (UseTransactions())
                GetSession()->Commit();
        });
        switchEditOptions(false);
    });
    connect(ds, &TPDListDataset::afterCancel, this, [this] {
        RunGuarded([this] {
            if (UseTransactions())
                GetSession()->Rollback();
        });
        switchEditOptions(false);
    });
    connect(ds, &TPDListDataset::afterDelete, this, [this] {
        RunGuarded([this] {
            if (UseTransactions())
                GetSession()->Commit();
        });
    });
    connect(ds, &TPDListDataset::stateChanged, this, [this](TPDListDataset::TDataSetState state) {
        // Del reaches the cell editor while a row is edited
        const bool editing = state == TPDListDataset::dsEdit || state == TPDListDataset::dsInsert;
        QAction *del = Action(QStringLiteral("aDelete"));
        if (editing)
            del->setShortcuts({QKeySequence(Qt::Key_F8)});
        else
            del->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_F8)});
        refreshActions();
    });
    connect(ds, &TPDListDataset::newRecord, this, [this] {
        // one field and its value, or "A;B" and a value each
        const QStringList fields = GetDefaultField().split(u';', Qt::SkipEmptyParts);
        // With "A;B" and the list (1, 2), A gets 1 and B gets 2. If the list is too short, the
        // remaining fields are given an empty value; a field the dataset does not have is skipped.
        const QVariantList values = fields.size() > 1 ? GetDefaultValue().toList() : QVariantList {GetDefaultValue()};
        for (int i = 0; i < fields.size(); ++i)
            if (d->dataset->FieldIndex(fields.at(i)) >= 0)
                RunGuarded([this, &fields, &values, i] { d->dataset->SetFieldValue(fields.at(i), values.value(i)); });
    });
    connect(ds, &TPDListDataset::afterOpen, this, [this] { refreshActions(); });
    // a value written to the row makes the appended blank row the user's
    connect(ds, &TPDListDataset::fieldChanged, this, [this] { d->blankAppended = false; });
    connect(ds, &TPDListDataset::stateChanged, this, [this](TPDListDataset::TDataSetState state) {
        if (state != TPDListDataset::dsInsert)
            d->blankAppended = false;
    });
    connect(ds, &TPDListDataset::currentRowChanged, this, [this](int row, int previous) {
        refreshActions();
        if (row < 0 || row == previous || !IsInplaceEdit() || !d->inside || d->inplaceEditPending)
            return;
        // a new row in in-place mode is edited at once, once the move has ended
        d->inplaceEditPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                d->inplaceEditPending = false;
                // The state is tested again because an edit may have started, or the list may have
                // emptied, between queuing and running.
                if (!IsEditing() && RowCount() > 0)
                    RunGuarded([this] { EditExecute(); });
            },
            Qt::QueuedConnection);
    });
    connect(d->grid, &DataGrid::gridEntered, this, [this] { gridEntered(); });
    connect(d->grid, &DataGrid::gridLeft, this, [this] { gridLeft(); });
    connect(d->grid, &DataGrid::currentColumnChanged, this, [this](int column, int previous) {
        if (column < 0 || column == previous || !IsEditing())
            return;
        const GridColumn col = d->grid->column(column);
        if (col.kind() != GridColumnKind::Button)
            return;
        const int row = d->grid->currentSourceRow();
        const QVariant value = d->dataset->FieldValue(col.fieldName);
        if (col.readOnly && (value.isNull() || value.toString().isEmpty())) {
            // an empty read-only button column is filled by its button; the cursor stays
            d->grid->setCurrentSourceRow(row, previous >= 0 ? previous : column);
            Q_EMIT d->grid->buttonClicked(column, row, 0);
        }
    });
    d->grid->view()->viewport()->installEventFilter(new DoubleClickFilter(d->grid->view(), [this] {
        RunGuarded([this] { DBGridDblClick(); });
    }));
}

// The early return makes repeated calls harmless, which matters because beforeEdit, beforeInsert,
// afterPost and afterCancel all lead here.
void TFormBaseDBGrid::switchEditOptions(bool editing)
{
    if (editing == d->editOptions)
        return;
    d->editOptions = editing;
    if (editing && !d->grid->keepSelection())
        d->grid->clearSelection();
    // Incremental search and cell editing both live on typed letters, so only one of them is on at
    // a time.
    d->grid->setIncrementalSearch(!editing);
    d->grid->setEditing(editing);
    d->grid->setEnterMovesToNextCell(editing);
    d->grid->setButtonsAlwaysShown(editing);
}

void TFormBaseDBGrid::gridEntered()
{
    d->inside = true;
    // a chooser picks a row: it neither edits in place nor appends a blank row
    if (!IsInplaceEdit() || d->sqlBound || !d->dataset->Active() || IsEditing() || !GetKeyField().isEmpty())
        return;
    RunGuarded([this] {
        if (RowCount() > 0) {
            EditExecute();
        } else if (!listIsReadOnly()) {
            d->dataset->Append();
            InitNewRecord(d->dataset->GetCurrentObject(), GetMasterObject());
            d->dataset->RowChanged(d->dataset->CurrentRow());
            // The flag is set last on purpose: values written by InitNewRecord may raise
            // fieldChanged, whose handler clears it. From here on only later changes make the row
            // count as filled in.
            d->blankAppended = true;
            FocusFirstEditableColumn();
        }
    });
    QPalette pal = d->grid->header()->palette();
    pal.setColor(QPalette::Button, QColor(Qt::lightGray));
    d->grid->header()->setPalette(pal);
}

// Leaving the grid in in-place mode ends the row's edit: an untouched blank row is cancelled, any
// other is posted.
void TFormBaseDBGrid::gridLeft()
{
    d->inside = false;
    if (!IsInplaceEdit())
        return;
    // a question or message of the form's own takes the focus for a moment: the row stays
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != this)
        return;
    if (IsEditing()) {
        // Must come before the flag is tested. Text still in the editor reaches the row here,
        // which clears blankAppended and turns the cancel into a post.
        d->grid->closeCurrentEditor(true);
        // the blank row of an empty list that nobody typed into is dropped, not stored
        if (d->blankAppended && d->dataset->State() == TPDListDataset::dsInsert)
            RunGuarded([this] { d->dataset->Cancel(); });
        else
            RunGuarded([this] { d->dataset->Post(); });
    }
    d->blankAppended = false;
    d->grid->header()->setPalette(QPalette());
}

void TFormBaseDBGrid::cancelRow()
{
    // Closed with false so the typed text is dropped before the row itself is cancelled; gridLeft
    // passes true to keep it.
    d->grid->closeCurrentEditor(false);
    d->dataset->Cancel();
}

void TFormBaseDBGrid::FocusFirstEditableColumn()
{
    // Starting from -1 makes the search begin at the first column.
    const int column = d->grid->nextEditableColumn(-1, true, AllowNonTabFocus());
    if (column >= 0 && d->grid->currentSourceRow() >= 0)
        d->grid->setCurrentSourceRow(d->grid->currentSourceRow(), column);
}

// Moves the cursor to the next editable column of the row; past the last one it posts the row and
// goes to the row below. "fromThis" lets the given column itself count as the next.
void TFormBaseDBGrid::MoveToNextEditableColumn(int column, bool fromThis)
{
    const int row = d->grid->currentSourceRow();
    const int next = row >= 0 ? d->grid->nextEditableColumn(column, fromThis, AllowNonTabFocus()) : -1;
    if (next >= 0) {
        if (next != d->grid->currentColumn())
            d->grid->setCurrentSourceRow(row, next);
        return;
    }
    if (row < 0)
        return;
    // past the last column: the row is posted and the next one taken
    d->grid->closeCurrentEditor(true);
    if (IsEditing())
        d->dataset->Post();
    if (RowCount() == 0)
        return;
    const QList<int> cols = d->grid->visibleColumns();
    d->grid->setCurrentSourceRow(row, cols.isEmpty() ? 0 : cols.first());
    // The row below is taken in display order. If sorting shows source rows 7, 2, 5, the row after
    // 2 is at position 2, which is source row 5. On the last row the result is negative and the
    // cursor stays.
    const int position = d->grid->proxy()->positionOfSourceRow(d->grid->currentSourceRow());
    const int below = d->grid->proxy()->sourceRowAt(position + 1);
    if (below < 0)
        return;
    d->grid->setCurrentSourceRow(below, cols.isEmpty() ? 0 : cols.first());
    // In in-place mode the row change already queues an edit through the currentRowChanged
    // handler, so only the other mode starts it here.
    if (!IsInplaceEdit())
        Action(QStringLiteral("aEdit"))->trigger();
}

// --- keys and mouse ---------------------------------------------------------------------------------------

bool TFormBaseDBGrid::FormKeyDown(QKeyEvent *event)
{
    QWidget *focus = QApplication::focusWidget();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool ctrlEnter = enter && (event->modifiers() & Qt::ControlModifier);
    // Grid keys count only while the focus is inside the grid. Ctrl+Enter skips them and goes to
    // the base form, as does any key DBGridKeyDown returns false for.
    if (!ctrlEnter && focus && d->grid->isAncestorOf(focus) && DBGridKeyDown(event))
        return true;
    return TFormBaseDB::FormKeyDown(event);
}

bool TFormBaseDBGrid::DBGridKeyDown(QKeyEvent *event)
{
    // The keypad Enter arrives with the keypad modifier set; removing it lets that key pass the
    // "no modifier" tests like the main one.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool editing = IsEditing();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier)
            return false;
        if (editing)
            RunGuarded([this] { MoveToNextEditableColumn(d->grid->currentColumn(), false); });
        else
            RunGuarded([this] { DBGridDblClick(); });
        return true;
    case Qt::Key_Escape:
        if (mods != Qt::NoModifier)
            return false;
        if (editing) {
            RunGuarded([this] { cancelRow(); });
            return true;
        }
        // In a standalone window Escape presses Cancel; in an MDI child it is passed on to the
        // base form.
        if (!MdiSubWindow()) {
            btnCancel()->click();
            return true;
        }
        return false;
    case Qt::Key_Down:
        if (mods == Qt::AltModifier && editing) {
            const int column = d->grid->currentColumn();
            if (column >= 0 && d->grid->column(column).kind() == GridColumnKind::Button)
                Q_EMIT d->grid->buttonClicked(column, d->grid->currentSourceRow(), 0);
            // The key counts as handled even when the column has no button, so Alt+Down does not
            // move the row during an edit.
            return true;
        }
        return false;
    case Qt::Key_Insert:
        if (mods == Qt::ControlModifier && !editing)
            return false; // the grid copies the rows
        if (mods == Qt::NoModifier && !editing && Action(QStringLiteral("aInsert"))->isEnabled())
            Action(QStringLiteral("aInsert"))->trigger();
        return true;
    case Qt::Key_Delete:
        // Ctrl+Delete is swallowed without deleting anything.
        if (mods == Qt::ControlModifier)
            return true;
        if (mods != Qt::NoModifier)
            return false;
        if (editing && !IsInplaceEdit() && d->grid->currentEditor())
            return false; // the cell editor deletes its text
        // In in-place mode this is reached even with a cell editor open, so Delete there removes
        // the row and not the text.
        if (Action(QStringLiteral("aDelete"))->isEnabled())
            Action(QStringLiteral("aDelete"))->trigger();
        return true;
    case Qt::Key_C:
        if (mods == Qt::ControlModifier && !d->grid->currentEditor()) {
            // Copies the current cell alone, using its edit value instead of its display text.
            // With an editor open the key is left to the editor.
            const QModelIndex index = d->grid->view()->currentIndex();
            if (index.isValid())
                QApplication::clipboard()->setText(index.data(Qt::EditRole).toString());
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Also serves Enter outside an edit. An MDI list opens the form if aForm has a handler; a
// standalone list confirms the choice like OK, unless a row is being edited, when it opens the
// form. With no handler to run, the cell editor opens.
void TFormBaseDBGrid::DBGridDblClick()
{
    const bool form = HasActionHandler(QStringLiteral("aForm"));
    if (MdiSubWindow()) {
        if (form) {
            runAction(QStringLiteral("aForm"));
            return;
        }
    } else if (!IsEditing()) {
        btnOkClick();
        return;
    } else if (form) {
        runAction(QStringLiteral("aForm"));
        return;
    }
    d->grid->editCurrentCell();
}

// --- other actions -----------------------------------------------------------------------------------------

void TFormBaseDBGrid::SortExecute()
{
    // The sort flips on each call: an unsorted or descending column becomes ascending, an
    // ascending one descending. The row number column holds no data to sort by.
    const int column = d->grid->currentColumn();
    if (column < 0 || d->grid->column(column).kind() == GridColumnKind::RowNumber)
        return;
    Qt::SortOrder order = Qt::AscendingOrder;
    for (const GridSortKey &key : d->grid->sortKeys())
        if (key.column == column && key.order == Qt::AscendingOrder)
            order = Qt::DescendingOrder;
    d->grid->sortBy(column, order);
}

void TFormBaseDBGrid::FilterExecute()
{
    // the grid's filter is on while its filter row shows
    const bool on = !(d->grid->isFilterActive() && d->grid->isFilterRowVisible());
    // If only one of the two was on, both are turned on, so filter and filter row end up in the
    // same state.
    d->grid->setFilterActive(on);
    d->grid->setFilterRowVisible(on);
    Action(QStringLiteral("aFilter"))->setChecked(on);
}

void TFormBaseDBGrid::SearchExecute()
{
    TFormBaseListSearch::Execute(d->grid, this);
}

void TFormBaseDBGrid::LikeFindExecute()
{
    if (!d->frame) {
        ShowMessage(QStringLiteral("Поиск не настроен."));
        return;
    }
    const bool show = !d->frame->Visible;
    d->frame->SetVisible(show);
    // The list is read again only when the frame is being hidden and its conditions were changed.
    if (!show && d->frame->Modified)
        Action(QStringLiteral("aRefresh"))->trigger();
}

void TFormBaseDBGrid::PropertiesExecute()
{
    d->grid->setColumnCustomizationVisible(!d->grid->isColumnCustomizationVisible());
}

void TFormBaseDBGrid::ArrangeToolButtons()
{
    // Places visible buttons side by side from x = 5. Each is paired with the action named after
    // it plus "Place"; without a visible one it takes no room. Widths 23 and 30 give positions 5
    // and 28.
    int left = 5;
    for (QToolButton *button : d->toolbar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QAction *place = d->toolbar->findChild<QAction *>(button->objectName() + QStringLiteral("Place"));
        if (!place || !place->isVisible())
            continue;
        button->move(left, button->y());
        left += button->width();
    }
}

// Calls proc for each selected row, or for the current one if none is selected. SQL rows get a
// temporary object that is destroyed after its call, so proc must not keep the pointer; dataset
// rows pass the dataset's own objects.
void TFormBaseDBGrid::ForEachSelected(const QVariant &value, bool keepSelection, bool refresh, const TSelectedProc &proc)
{
    const QList<int> rows = targetRows();
    if (d->sqlBound) {
        TDMSession *session = GetSession();
        const QString idField = idFieldOf(session, GetPDClass());
        const bool allowed = d->loadAllowed;
        // Turned off for the whole loop and put back on both ways out, so an exception from proc
        // does not leave it off.
        d->loadAllowed = false;
        try {
            for (int row : rows) {
                const TObjectID id = StrToID(d->sql->Value(row, QStringLiteral("ID")).toString());
                std::unique_ptr<TPDObject> object(TPDObject::CreateById(GetPDClass(), session, id));
                proc(object.get(), value);
                const QString condition = idField + QLatin1Char('=') + IDToStr(id);
                // Rows 5 and 8 with key ID add up to "ID=5 or ID=8". The condition is added only
                // after proc succeeds, and it continues whatever the filter already held from
                // earlier calls.
                DocIdsFilter = DocIdsFilter.isEmpty() ? condition : DocIdsFilter + QStringLiteral(" or ") + condition;
            }
        } catch (...) {
            d->loadAllowed = allowed;
            throw;
        }
        d->loadAllowed = allowed;
    } else {
        // The objects are gathered before the first call, because proc may change the list and
        // make the row numbers invalid.
        QList<TPDObject *> objects;
        for (int row : rows)
            if (auto *object = qobject_cast<TPDObject *>(
                    d->dataset->data(d->dataset->index(row, 0), TPDListDataset::ObjectRole).value<QObject *>()))
                objects << object;
        for (TPDObject *object : std::as_const(objects))
            proc(object, value);
    }
    if (!keepSelection)
        d->grid->clearSelection();
    if (refresh)
        Action(QStringLiteral("aRefresh"))->trigger();
}

void TFormBaseDBGrid::LockColumn(int column)
{
    ::LockColumn(d->grid, column);
}
