// The rights checks of list forms and the task tree, the owner filters, and the navigation-tree
// lookups.
#pragma once

#include <QString>

class TpdTree;
class TpdUserGroup;

// The three rights checks run under one process-wide lock while they read ActiveUser, its
// groups and UserTreeRights. A member of "ADMINISTRATORS" (nested groups count) may do all.
// May ActiveUser change a record of the owner on the node: yes for no owner or his own records.
bool CanAccessOwnerRecords(TpdTree *node, const QString &owner);
// May ActiveUser change his own records on the node.
bool HasOwnRecordsRight(TpdTree *node);
// May ActiveUser open the node.
bool IsTreeNodeEnabled(TpdTree *node);

// The where text of the owners whose records ActiveUser sees on the node: "owner in ('A','B')"
// (the granted owners and his own name, sorted, each once, each quoted on its own with
// single quotes doubled), "owner in ('<own name>')" when he sees only his own records ("&"),
// "0=0" when he sees every owner ("%").
QString OwnerFilter(TpdTree *node);
// " in ('A','B')" over the names of the group and of every group above it (AddGroupChainNames,
// in its order, duplicates kept), each quoted on its own; empty when there are none.
QString GroupOwnersFilter(TpdUserGroup *group);

// TreeRoot.
TpdTree *GetTreeRoot();
// The node with the number: the start node itself when its number matches; otherwise the
// children in order, a found node taken when the filter name is empty or equals its
// FilterName; after the last child, what that child's search gave.
TpdTree *FindTreeNode(TpdTree *start, int number, const QString &filterName);
TpdTree *FindTreeNodeByNum(int number, const QString &filterName);
