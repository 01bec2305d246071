// Editing of the task tree, moving its nodes, and changing a document's state by a drop.
#include "tree_edit.h"

#include "main_form.h"
#include "shell_tray.h"
#include "task_tree.h"
#include "zelmar_pd_object.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_tree_rights.h>
#include <core/system/sys_pd_tree_rights_add.h>
#include <flow/flow_doc.h>
#include <forms/base/form_base_db.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_types.h>
#include <forms/lists/nsi_select.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMimeData>
#include <QWidget>

#include <memory>

namespace {

// The books the adding commands choose from.
constexpr int TreeEditFormsBook = 6100;
// The command's caption decides in treeEditFromBook() between the first three books. The processes
// book is used by treeEditProcesses() alone.
constexpr int TreeEditReportsBook = 6114;
constexpr int TreeEditSmallListsBook = 6999;
constexpr int TreeEditProcessesBook = 6032;
// The list type of the processes book that shows the processes of a node.
constexpr int TreeEditNodeProcessesList = 16;
// How long the state balloons stay.
constexpr int TreeEditBalloonMsecs = 10000;

// The rows a chooser answered: one row of key values, or an array of such rows.
QList<QVariantList> treeEditChosenRows(const QVariant &value)
{
    QList<QVariantList> rows;
    // A value that is no list turns into an empty one here, so an invalid answer simply gives no
    // rows.
    const QVariantList list = value.toList();
    if (list.isEmpty())
        return rows;
    // The first element decides for the whole answer. (5, "A", "lib") is one row of three cells,
    // while ((5, "A"), (6, "B")) is two rows.
    if (list.first().metaType().id() == QMetaType::QVariantList) {
        for (const QVariant &row : list)
            rows << row.toList();
    } else {
        rows << list;
    }
    return rows;
}

// A row shorter than expected gives an invalid QVariant, which reads as 0 or as empty text, where
// at() would fail. The index must not be negative.
QVariant treeEditCell(const QVariantList &row, int index)
{
    return index < row.size() ? row.at(index) : QVariant();
}

// Rolls the session back when a command leaves by an exception, so that no half-made change
// waits in the open transaction for the next commit.
class TTreeEditTransaction
{
public:
    // Starts nothing in the database, it only remembers the session, which has to outlive this
    // object.
    explicit TTreeEditTransaction(TDMSession *session) : m_session(session) { }
    // Acts when neither Commit() nor Rollback() was called, so a plain early return is rolled back
    // as well as an exception. Errors are swallowed because the destructor may run during
    // unwinding, where a second exception would end the program.
    ~TTreeEditTransaction()
    {
        if (m_session && !m_done) {
            try {
                m_session->Rollback();
            } catch (...) {
            }
        }
    }
    void Commit()
    {
        // Set first, so that the destructor does not act on the session a second time.
        m_done = true;
        m_session->Commit();
    }
    // For a command that is cancelled or refused without an exception.
    void Rollback()
    {
        m_done = true;
        m_session->Rollback();
    }

private:
    TDMSession *m_session;
    bool m_done = false;
};

// A new node under the parent with the parent's icon, not saved yet.
TpdTree *treeEditNewChild(TDMSession *session, TpdTree *parent)
{
    // The caller owns the object. It is not entered into the parent's Children(), so the tree
    // shows it only after BuildTaskTree().
    auto *child = new TpdTree(session);
    child->SetParentID(parent->GetID());
    child->SetIconID(parent->IconID());
    return child;
}

// Adds a child and saves it before the dialog opens, so the dialog works on a node that already
// has a row and an ID. Cancelling therefore has two things to undo, the row and the object.
void treeEditNode(TMainForm *main, TpdTree *node)
{
    TDMSession *session = node->GetSession();
    TTreeEditTransaction transaction(session);
    TpdTree *child = static_cast<TpdTree *>(node->Children()->AddNew());
    bool accepted = false;
    try {
        child->SetParentID(node->GetID());
        child->SetName(QStringLiteral("New node"));
        child->SetIconID(node->IconID());
        child->Save();
        const TTreeNodeDialog &dialog = TreeNodeDialogHook();
        // With no dialog installed in TreeNodeDialogHook() the node is accepted as it stands,
        // under the name "New node".
        accepted = !dialog || dialog(main, child, 0);
    } catch (...) {
        // the row is rolled back with the session; the node leaves its parent's children too
        delete child;
        throw;
    }
    if (!accepted) {
        transaction.Rollback();
        delete child;
        return;
    }
    const TObjectID id = child->GetID();
    transaction.Commit();
    main->TaskTree()->BuildTaskTree(id);
}

// "Из справочника", "Отчет" and "Справочник".
void treeEditFromBook(TMainForm *main, const QString &caption, TpdTree *node)
{
    TDMSession *session = node->GetSession();
    TTreeEditTransaction transaction(session);
    const bool forms = caption == QStringLiteral("Из справочника");
    const bool report = caption == QStringLiteral("Отчет");
    QVariant value;
    bool chosen = false;
    // The cells come back in the order of this column list, and the treeEditCell() indexes below
    // depend on it: for the forms book 0 is TreeNum, 1 is Name and 2 is LibraryName. A change of
    // either has to be made in both.
    if (forms)
        chosen = SelectFromNsi(QStringLiteral("TreeNum;Name;LibraryName"), value, TreeEditFormsBook, QString(),
            QString(), nullptr, false, QString(), true);
    else if (report)
        chosen = SelectFromNsi(QStringLiteral("FormName;Name;ID"), value, TreeEditReportsBook);
    else
        chosen = SelectFromNsi(QStringLiteral("Name;FilterName;TreeNum"), value, TreeEditSmallListsBook, QString(),
            QString(), nullptr, false, QString(), true);
    if (!chosen) {
        transaction.Rollback();
        return;
    }
    // Stays null until a row is saved, which is how an answer without rows is recognised after the
    // loop.
    TObjectID last;
    for (const QVariantList &row : treeEditChosenRows(value)) {
        // The object is dropped after its row is saved. Only the last ID is kept, for the rebuild
        // of the tree.
        std::unique_ptr<TpdTree> child(treeEditNewChild(session, node));
        if (forms) {
            child->SetNum(treeEditCell(row, 0).toInt());
            child->SetForm(treeEditCell(row, 1).toString());
            child->SetDll(treeEditCell(row, 2).toString());
            child->SetName(GetFormCaption(child->Form()));
        } else if (report) {
            // Replaces the icon taken over from the parent.
            child->SetIconID(TObjectID::fromInt(3));
            // A report is stored under its negated ID, for example 42 as -42, so it cannot be
            // mistaken for a form with the positive number 42.
            child->SetNum(int(-VariantToObjectID(treeEditCell(row, 2)).toInt()));
            child->SetForm(treeEditCell(row, 0).toString());
            child->SetDll(QString());
            child->SetName(treeEditCell(row, 1).toString());
        } else {
            child->SetNum(treeEditCell(row, 2).toInt());
            // The nodes of small lists all open the same form class and differ by their number and
            // filter name.
            child->SetForm(QStringLiteral("TFormBaseNSI2"));
            child->SetDll(QStringLiteral("form_.bpl"));
            child->SetName(treeEditCell(row, 0).toString());
            child->SetFilterName(treeEditCell(row, 1).toString());
        }
        child->Save();
        last = child->GetID();
    }
    if (last.isNull()) {
        transaction.Rollback();
        return;
    }
    transaction.Commit();
    main->TaskTree()->BuildTaskTree(last);
}

// Asks first, then checks the rights for the whole branch, and starts the transaction only after
// both. The window is updated after the commit, so a deletion that fails leaves the shown tree as
// it was.
void treeEditDelete(TMainForm *main, TpdTree *node)
{
    if (!AskYesNo(QStringLiteral("Удалить злемент?"), TQuestionKind::Confirmation))
        return;
    if (!CanDeleteTreeBranch(node)) {
        ShowInfo(QStringLiteral("У Вас нет прав для удаления этого узла или одного из дочерних"));
        return;
    }
    TDMSession *session = node->GetSession();
    TTreeEditTransaction transaction(session);
    // The node deletes its branch deepest first, each node's rights rows before the node.
    node->Delete();
    transaction.Commit();
    TTaskTree *tree = main->TaskTree();
    // An empty pattern with MatchContains fits every item, and MatchRecursive reaches all depths,
    // so this walks the whole tree to find the item of this node.
    for (QTreeWidgetItem *item : tree->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive)) {
        if (tree->NodeOf(item) == node) {
            delete item;
            // Leaving the loop is required: deleting an item deletes its child items too, and the
            // list still holds pointers to them.
            break;
        }
    }
    // Comes last, because the search above compares the node's pointer.
    delete node;
}

void treeEditProcesses(TpdTree *node)
{
    // The book is opened for viewing, so its answer is ignored. The node's ID and name are passed
    // along as parameters for the list.
    QVariant unused;
    SelectFromNsi(QString(), unused, TreeEditProcessesBook, QString(), QString(), nullptr, false, QString(), false,
        false, QVariantList {QVariant::fromValue(node->GetID()), node->Name()}, TreeEditNodeProcessesList);
}

// The copies of rights rows made by a command are not in the user's loaded list yet.
void treeEditReloadRights(TDMSession *session)
{
    // Without an active user there is no loaded list to refresh.
    if (ActiveUser())
        LoadUserRights(session);
}

// Copies the remembered node with its whole branch under the selected one. The remembered ID may
// belong to a node that is gone by now, and then nothing happens.
void treeEditPaste(TMainForm *main, TpdTree *node)
{
    TDMSession *session = node->GetSession();
    const TObjectID selected = node->GetID();
    std::unique_ptr<TpdTree> copied(static_cast<TpdTree *>(
        TPDObject::CreateById(&TpdTree::staticMetaObject, session, main->CopiedTreeId())));
    if (!copied->HasID())
        return;
    TTreeEditTransaction transaction(session);
    // Pasted onto itself the copy goes beside it.
    const TObjectID parent = copied->GetID() == selected ? copied->ParentID() : selected;
    CopyTreeBranch(session, copied.get(), true, false, parent);
    transaction.Commit();
    treeEditReloadRights(session);
    main->TaskTree()->BuildTaskTree(selected);
}

// Puts a copy of the node, without its children, under the node itself. Both end up with IsClone
// 1, which MoveTreeNode() refuses, so neither can be moved afterwards.
void treeEditFilter(TMainForm *main, TpdTree *node)
{
    TDMSession *session = node->GetSession();
    const TObjectID selected = node->GetID();
    TTreeEditTransaction transaction(session);
    CopyTreeBranch(session, node, false, true, selected);
    node->SetIsClone(1);
    node->Save();
    transaction.Commit();
    treeEditReloadRights(session);
    main->TaskTree()->BuildTaskTree(selected);
}

// Uses the main tray when there is one and a plain tray hint otherwise. A visible panel is raised
// so that other widgets do not cover it.
void treeEditBalloon(const QString &title, const QString &text, TBalloonIcon icon)
{
    if (TMainTray *tray = TMainTray::Active()) {
        tray->ShowBalloon(title, text, int(icon), TreeEditBalloonMsecs);
        if (QFrame *panel = tray->BalloonPanel(); panel && panel->isVisible())
            panel->raise();
    } else {
        ShowTrayHint(title, text, icon);
    }
}

// Reaches only the panel of the main tray. A hint shown by ShowTrayHint() is not touched.
void treeEditHideBalloon()
{
    if (TMainTray *tray = TMainTray::Active())
        if (QFrame *panel = tray->BalloonPanel())
            panel->hide();
}

// The document the drop changes: loaded by the current row's ID when the list asks for it (or
// its rows are no objects), else the list's current object.
TPDObject *treeEditDropDocument(TFormBaseDBGrid *list, std::unique_ptr<TPDObject> &owned)
{
    if (list->property("DragSourceLoadsDocument").toBool() || list->UsesColumnFile()) {
        const TObjectID id = VariantToObjectID(list->CurrentFieldValue(QStringLiteral("ID")));
        // No current record, or no class to load it with, means there is nothing to change.
        if (id.isNull() || !list->PDClass())
            return nullptr;
        // The caller's pointer takes ownership and has to live as long as the document is used. In
        // the other case it stays empty and the object belongs to the list's dataset.
        owned.reset(TPDObject::CreateById(list->PDClass(), MainSession(), id));
        return owned->HasID() ? owned.get() : nullptr;
    }
    return list->Dataset() ? list->Dataset()->GetCurrentObject() : nullptr;
}

// Flow documents are asked directly, others through their "Condition" property. A class without
// that property gives null, which the caller takes as having no state that forbids a change.
TpdCondition *treeEditStateOf(TPDObject *document)
{
    if (auto *doc = qobject_cast<TpdFlowDoc *>(document))
        return doc->Condition();
    return qobject_cast<TpdCondition *>(document->property("Condition").value<QObject *>());
}

// The writing side of treeEditStateOf(), with the same split. It changes only the object, and the
// caller saves it.
void treeEditSetState(TPDObject *document, TObjectID state)
{
    if (auto *doc = qobject_cast<TpdFlowDoc *>(document))
        doc->SetConditionID(state);
    else
        document->setProperty("ConditionID", QVariant::fromValue(state));
}

} // namespace

// One shared hook for the program, empty until someone assigns to the returned reference. Being a
// local static it exists from the first call, whatever the order in which other globals are set
// up.
TTreeNodeDialog &TreeNodeDialogHook()
{
    static TTreeNodeDialog dialog;
    return dialog;
}

// The result tells whether the caption is a known command, not whether anything changed: a
// cancelled dialog or a refused deletion returns true as well.
bool RunTreeEditCommand(TMainForm *main, const QString &caption, TpdTree *node)
{
    if (caption == QStringLiteral("Узел"))
        treeEditNode(main, node);
    else if (caption == QStringLiteral("Из справочника") || caption == QStringLiteral("Отчет")
        || caption == QStringLiteral("Справочник"))
        treeEditFromBook(main, caption, node);
    else if (caption == QStringLiteral("Удалить"))
        treeEditDelete(main, node);
    else if (caption == QStringLiteral("Бизнесс процессы"))
        treeEditProcesses(node);
    else if (caption == QStringLiteral("Вставить узел"))
        treeEditPaste(main, node);
    else if (caption == QStringLiteral("Создать фильтр"))
        treeEditFilter(main, node);
    else
        return false;
    return true;
}

// Every node of the branch must pass, with access to its owner's records and with administrator
// rights either in general or for that node. The first refusal ends the walk, so one forbidden
// grandchild keeps the whole branch.
bool CanDeleteTreeBranch(TpdTree *node)
{
    if (!CanAccessOwnerRecords(node, ActiveUserName()) || (!IsAdministrator() && !IsTreeAdmin(node)))
        return false;
    TpdTreeList *children = node->Children();
    for (int i = 0; i < children->Count(); ++i) {
        if (!CanDeleteTreeBranch(children->ItemAt(i)))
            return false;
    }
    return true;
}

// Saves a copy of the node, then its rights, then its children, because the later rows need the ID
// of the saved copy. Nothing is committed here: the caller holds the transaction, so a failure
// deep in the branch undoes all of it. Returns the ID of the topmost copy.
TObjectID CopyTreeBranch(TDMSession *session, TpdTree *source, bool withChildren, bool filter, TObjectID parentId)
{
    // The branch is read before anything is added, so that a paste into the own branch copies
    // the branch as it was and does not run on into its own copies.
    if (withChildren)
        source->LoadSubtree();
    std::unique_ptr<TpdTree> copy(new TpdTree(session));
    // Takes over all fields first. The clone mark, name and parent are set after it, or they would
    // be overwritten by the source's values.
    copy->Assign(source);
    copy->SetIsClone(filter ? 1 : 0);
    copy->SetName(source->Name() + (filter ? QStringLiteral(" (filtered)") : QStringLiteral(" (copy)")));
    copy->SetParentID(parentId);
    copy->Save();
    const TObjectID id = copy->GetID();

    // The rows as stored: the user's loaded list holds other holders' rows with Enabled "0",
    // and copies of those would lock their holders out of the new node.
    std::unique_ptr<TpdTreeRightsList> rights(TpdTreeRightsList::CreateForNode(session, source));
    for (int i = 0; i < rights->Count(); ++i) {
        TpdTreeRights *row = rights->ItemAt(i);
        std::unique_ptr<TpdTreeRights> rowCopy(new TpdTreeRights(session));
        rowCopy->Assign(row);
        // Points the copied row at the new node. Left as assigned, it would still belong to the
        // source.
        rowCopy->SetTreeId(id);
        rowCopy->Save();
        TpdTreeRightsAddList *added = row->TreeRightsAdd();
        for (int j = 0; j < added->Count(); ++j) {
            std::unique_ptr<TpdTreeRightsAdd> addCopy(new TpdTreeRightsAdd(session));
            addCopy->Assign(added->ItemAt(j));
            // The additional rows hang on the rights row and not on the node, so they need the ID
            // that saving rowCopy has just given.
            addCopy->SetParentId(rowCopy->GetID());
            addCopy->Save();
        }
    }

    if (withChildren) {
        // Children are copied as plain copies under the new ID, so each node of a pasted branch
        // gets " (copy)" added to its name.
        TpdTreeList *children = source->Children();
        for (int i = 0; i < children->Count(); ++i)
            CopyTreeBranch(session, children->ItemAt(i), true, false, id);
    }
    return id;
}

// Decides only from its arguments, so the caller must supply the full chain of the target's
// ancestors.
bool CanMoveTreeNode(TpdTree *source, TpdTree *target, const QList<TObjectID> &targetAncestors)
{
    if (!IsAdministrator() || !source || !target)
        return false;
    // Dropping a node on itself or on its present parent would change nothing.
    if (target->GetID() == source->GetID() || target->GetID() == source->ParentID())
        return false;
    // Keeps the tree free of cycles. With A above B above C, moving A onto C finds A among the
    // ancestors of C and is refused.
    return !targetAncestors.contains(source->GetID());
}

// Works on its own copy loaded by ID, so node objects already shown keep their old parent until
// they are loaded again. It saves without committing, which is left to the caller.
void MoveTreeNode(TDMSession *session, TObjectID sourceId, TpdTree *target)
{
    std::unique_ptr<TpdTree> source(
        static_cast<TpdTree *>(TPDObject::CreateById(&TpdTree::staticMetaObject, session, sourceId)));
    if (source->IsClone() == 1)
        throw EFWError(QStringLiteral("Запрещено перемещать фильтр."));
    if (!source->HasID() || !target)
        return;
    source->LoadSubtree();
    source->SetParentID(target->GetID());
    source->Save();
}

// Finds the list a drag came from, first by the tag in the mime data, then by the parents of the
// source object. Returns null when neither leads to a list form.
TFormBaseDBGrid *DragSourceListForm(const QMimeData *mime, QObject *source)
{
    if (mime && mime->hasFormat(QLatin1String(GridSourceMimeType))) {
        const QByteArray tag = mime->data(QLatin1String(GridSourceMimeType));
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (DataGrid *grid : top->findChildren<DataGrid *>()) {
                // The tag is the grid's address in hex, for example "1a2b" for 0x1a2b. It is only
                // compared with the grids that exist now and never turned back into a pointer, so
                // a tag of a closed grid matches nothing unless its address is in use again.
                if (QByteArray::number(quintptr(grid), 16) != tag)
                    continue;
                for (QObject *o = grid; o; o = o->parent())
                    if (auto *list = qobject_cast<TFormBaseDBGrid *>(o))
                        return list;
                // The grid was found but stands outside any list form, so the source object is not
                // tried.
                return nullptr;
            }
        }
    }
    for (QObject *o = source; o; o = o->parent())
        if (auto *list = qobject_cast<TFormBaseDBGrid *>(o))
            return list;
    return nullptr;
}

// A node accepts a drop only if it is bound to a state and its number equals the list's tree
// number, so records cannot be dropped on the states of another list. States without a name and
// automatic ones are no targets.
TpdCondition *DropStateOf(TFormBaseDBGrid *list, TpdTree *node)
{
    if (!list || !node || node->ConditionID().isNull() || list->GetTreeNum() != node->Num())
        return nullptr;
    TpdCondition *state = node->Condition();
    if (!state || state->Name().isEmpty() || state->IsAuto() == 1)
        return nullptr;
    return state;
}

// The result tells whether a drop here would be accepted. Moving on to an unsuitable node hides
// the balloon, so that it does not go on announcing the previous node's state.
bool TreeViewStateDragOver(TFormBaseDBGrid *list, TpdTree *node)
{
    TpdCondition *state = DropStateOf(list, node);
    if (!state) {
        treeEditHideBalloon();
        return false;
    }
    treeEditBalloon(QStringLiteral("Изменение состояния"), QStringLiteral("Новое состояние: ") + state->Name(),
        TBalloonIcon::Warning);
    return true;
}

void HideStateDragBalloon()
{
    treeEditHideBalloon();
}

// Returns true only when the state was changed and committed. The target is checked again and not
// taken over from the last drag move.
bool TreeViewStateDrop(TFormBaseDBGrid *list, TpdTree *node)
{
    // the drag's balloon goes; a change or a refusal shows its own
    treeEditHideBalloon();
    TpdCondition *state = DropStateOf(list, node);
    if (!state)
        return false;
    // Name and ID are taken as values before the document is saved and the list refreshed.
    const QString stateName = state->Name();
    const TObjectID stateId = node->ConditionID();
    // Declared before the transaction on purpose: locals are destroyed in reverse order, so on an
    // early exit the rollback runs while a loaded document still exists.
    std::unique_ptr<TPDObject> owned;
    TPDObject *document = treeEditDropDocument(list, owned);
    if (!document)
        return false;
    // The list's own object lives in the list's session, a loaded one in the main session.
    TTreeEditTransaction transaction(document->GetSession());
    // A drop edits the record: the owner rights and the row lock apply as in editing.
    if (!list->CanChangeRecord())
        throw EFWError(QStringLiteral("Нет прав на редактирование записи"));
    // A document without an ID has no row to lock. When the lock is not granted the drop ends here
    // and nothing is changed.
    if (document->HasID() && !TFormBaseDB::CheckObjectState(document->Lock())) {
        transaction.Rollback();
        return false;
    }
    TpdCondition *current = treeEditStateOf(document);
    // This looks at the state being left, while DropStateOf() judged the new one. A document
    // without a state passes.
    if (current && (current->IsBlocked() == 1 || current->IsAuto() == 1)) {
        transaction.Rollback();
        treeEditBalloon(QStringLiteral("Состояние"),
            QStringLiteral("Изменение состояния \"") + current->Name() + QStringLiteral("\" запрещено"),
            TBalloonIcon::Error);
        return false;
    }
    treeEditSetState(document, stateId);
    document->Save();
    owned.reset();
    transaction.Commit();
    // Triggered after the commit, so that the list reads the stored state. A list without this
    // action is left as it is.
    if (QAction *refresh = list->Action(QStringLiteral("aRefresh")))
        refresh->trigger();
    treeEditBalloon(QStringLiteral("Состояние изменено"), QStringLiteral("Новое состояние: ") + stateName,
        TBalloonIcon::Info);
    return true;
}
