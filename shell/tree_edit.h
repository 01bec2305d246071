// Editing of the task tree from its popup menu (adding, deleting, copying and filter nodes),
// moving nodes by drag and drop, and changing a document's state by dropping list rows on a
// node that stands for a state.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

#include <functional>

class QMimeData;
class QObject;
class QWidget;
class TDMSession;
class TFormBaseDBGrid;
class TMainForm;
class TpdCondition;
class TpdTree;

// The node dialog of the commands that add or edit a node: (owner, node, mode 0 insert or 1
// edit) -> true for OK. The node dialog installs itself here; without one a new node is kept
// as it was made.
using TTreeNodeDialog = std::function<bool(QWidget *owner, TpdTree *node, int mode)>;
TTreeNodeDialog &TreeNodeDialogHook();

// Runs the editing command of the popup with the caption on the node (the selected one):
// "Узел", "Из справочника", "Отчет", "Справочник", "Удалить", "Бизнесс процессы",
// "Вставить узел", "Создать фильтр". A deleted node is freed with its tree item. False for a
// caption that is not one of them.
bool RunTreeEditCommand(TMainForm *main, const QString &caption, TpdTree *node);

// May ActiveUser delete the node and every node below it: the owner-rights check of each node
// with the user's own name, and the administration of each node (an administrator, or the
// node's tree administrator by the rights). Stops at the first node that fails.
bool CanDeleteTreeBranch(TpdTree *node);
// Hides the balloon a drag over a state node showed (the drag left the tree or ended).
void HideStateDragBalloon();

// Copies the node under the parent id in the session: IsClone = the filter flag, the name with
// " (copy)" (plain copy) or " (filtered)" (filter copy), the node's rights rows as stored in
// the database with their additional rights; with children every child branch follows as a
// plain copy. Answers the new node's id. Nothing is committed.
TObjectID CopyTreeBranch(TDMSession *session, TpdTree *source, bool withChildren, bool filter, TObjectID parentId);

// The mime type of a node dragged inside the task tree (its id as text).
inline constexpr const char *TreeNodeMimeType = "application/x-zelmar-tree-node";

// May the node dragged (source) go under the target: for administrators only, not onto
// itself, not onto its parent (it is there already), not into its own branch. targetAncestors
// are the ids of the target's ancestors as the tree shows them.
bool CanMoveTreeNode(TpdTree *source, TpdTree *target, const QList<TObjectID> &targetAncestors);
// Puts the node of the id under the target and saves it in the main session (a filter node
// fails with "Запрещено перемещать фильтр."); the caller commits. Nothing is done for a node
// that is no longer stored.
void MoveTreeNode(TDMSession *session, TObjectID sourceId, TpdTree *target);

// The list form whose grid the dragged rows come from (by the grid named in the mime data, or
// the widget that started the drag); none for any other drag.
TFormBaseDBGrid *DragSourceListForm(const QMimeData *mime, QObject *source);
// The state the node offers the list's rows: the node's state when it has a name, is not
// automatic and the list form's tree number is the node's number; none otherwise.
TpdCondition *DropStateOf(TFormBaseDBGrid *list, TpdTree *node);
// Rows of the list dragged over the node: the balloon "Изменение состояния" with the offered
// state, or no balloon when the node offers none. Answers whether a drop is accepted.
bool TreeViewStateDragOver(TFormBaseDBGrid *list, TpdTree *node);
// The drop: the document of the list's current row (loaded by its "ID" when the list form's
// property "DragSourceLoadsDocument" is true or its rows come from a column file, else the
// list's current object) gets the node's state, when the user may
// change the record, its row lock is granted and its current state is neither blocked nor
// automatic; then the main session commits, the list refreshes and the balloon "Состояние
// изменено" shows. A blocked or automatic state shows the balloon "Состояние" and changes
// nothing. Answers whether the state changed.
bool TreeViewStateDrop(TFormBaseDBGrid *list, TpdTree *node);
