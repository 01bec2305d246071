// Rights of users and groups on navigation-tree nodes.
#include "sys_pd_tree_rights.h"

#include "sys_dm_sql_tree_rights.h"
#include "sys_pd_common.h"

#include <QVarLengthArray>

#include <memory>

namespace {

// Answers what a user may do at a node of the navigation tree by walking from that node towards
// the root through a list of rights rows. The yes/no checks share decideUp and differ in the test
// they hand it, while the owner text has a walk of its own with another stopping rule. Both take a
// node's rows from an index inside the list, which is rebuilt at the next question after the list
// has changed. Deletion removes additional rights before the rows they belong to.
const TPDClass RightsClass = &TpdTreeRights::staticMetaObject;

// The callback holds open by reference, so it may run only while this call lasts. The casts rest
// on the list and mapper classes named in the same call.
TpdTreeRightsList *filledFrom(TFWObject *owner, const std::function<void(TSQLpdTreeRights *)> &open)
{
    return static_cast<TpdTreeRightsList *>(
        FillSysList(new TpdTreeRightsList(owner), &TSQLpdTreeRights::staticMetaObject,
            [&open](TDMObject *m) { open(static_cast<TSQLpdTreeRights *>(m)); }));
}

// The parent for the walk up: the node holding this one in its children when it is part of
// a loaded tree (no database read), else the node loaded by the stored parent id.
TpdTree *parentForWalk(TpdTree *node)
{
    if (auto *children = qobject_cast<TpdTreeList *>(node->Parent())) {
        if (auto *owner = qobject_cast<TpdTree *>(children->Parent()))
            return owner;
    }
    return node->ParentNode();
}

// From the node up: the first node with rows in the list is decided by whether one of them
// grants; a node without rows leaves the question to its parent. The walk ends at a node
// whose parent has no id (or at a repeat, should the stored parents run in a circle).
bool decideUp(
    TpdTreeRightsList *list, TpdTree *node, const std::function<bool(TpdTreeRights *)> &grants)
{
    QVarLengthArray<qint64, 16> seen;
    while (node) {
        // This is a copy of the indexed list, so the loop can go on even if a test causes the
        // index to be rebuilt.
        const QList<TpdTreeRights *> rows = list->RowsOfNode(node->GetID());
        for (TpdTreeRights *row : rows) {
            if (grants(row))
                return true;
        }
        // Rows that grant nothing end the walk: if node 15 has one row with Enabled "0" and its
        // parent 7 has one with "1", the answer for 15 is no.
        if (!rows.isEmpty() || seen.contains(node->GetID().raw))
            return false;
        seen.append(node->GetID().raw);
        TpdTree *parent = parentForWalk(node);
        if (!parent || !parent->HasID())
            return false;
        node = parent;
    }
    return false;
}


} // namespace

TpdTreeRights::TpdTreeRights(TFWObject *owner)
    : TPDObject(owner)
{ }

TpdUserGroup *TpdTreeRights::Group()
{
    return GetReference(m_group, m_groupId);
}

TpdTree *TpdTreeRights::Tree()
{
    return GetReference(m_tree, m_treeId);
}

TpdTreeRightsAddList *TpdTreeRights::TreeRightsAdd()
{
    if (!m_rightsAdd)
        m_rightsAdd = TpdTreeRightsAddList::CreateForRights(this, GetID());
    return m_rightsAdd;
}

void TpdTreeRights::Delete()
{
    // TreeRightsAdd reads the list if nobody has asked for it yet, so additional rights not loaded
    // so far are deleted too.
    TreeRightsAdd()->DeleteAllAndSave();
    TPDObject::Delete();
}

TpdTreeRightsList::TpdTreeRightsList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(RightsClass);
}

TpdTreeRightsList *TpdTreeRightsList::CreateForUser(TFWObject *owner, TpdUserGroup *user)
{
    return filledFrom(owner, [user](TSQLpdTreeRights *m) { m->OpenForUser(user); });
}

TpdTreeRightsList *TpdTreeRightsList::CreateForNode(TFWObject *owner, TpdTree *node)
{
    return filledFrom(owner, [node](TSQLpdTreeRights *m) { m->OpenForNode(node); });
}

// Groups all rows by TreeId in one pass. The result refers into the index, so a caller that keeps
// it while the list may change has to copy it.
const QList<TpdTreeRights *> &TpdTreeRightsList::RowsOfNode(TObjectID nodeId)
{
    if (!m_indexed) {
        m_byNode.clear();
        for (int i = 0; i < Count(); ++i) {
            if (auto *row = ItemAt(i))
                m_byNode[row->TreeId().raw].append(row);
        }
        m_indexed = true;
    }
    static const QList<TpdTreeRights *> none;
    const auto it = m_byNode.constFind(nodeId.raw);
    return it == m_byNode.constEnd() ? none : it.value();
}

TpdTreeRights *TpdTreeRightsList::CurrentItem() const
{
    return qobject_cast<TpdTreeRights *>(GetCurrent());
}

TpdTreeRights *TpdTreeRightsList::ItemAt(int index) const
{
    return qobject_cast<TpdTreeRights *>(Item(index));
}

void TpdTreeRightsList::ChildAdded(TFWObject *child)
{
    TPDList::ChildAdded(child);
    m_indexed = false;
}

void TpdTreeRightsList::ChildRemoved(TFWObject *child)
{
    TPDList::ChildRemoved(child);
    // The index still holds a pointer to the removed row until it is rebuilt; the cleared flag
    // keeps RowsOfNode from handing it out.
    m_indexed = false;
}

void TpdTreeRightsList::ItemChanged(QObject *sender, TPDObject *item, int code)
{
    // A new TreeId moves a row to another node's entry. The flag is cleared before the base call,
    // so that code reached from there already gets a fresh index.
    m_indexed = false;
    TPDList::ItemChanged(sender, item, code);
}

bool IsNodeEnabled(TpdTreeRightsList *list, TpdTree *node)
{
    if (!list)
        return false;
    return decideUp(list, node, [](TpdTreeRights *row) { return IsRightFlagSet(row->Enabled()); });
}

bool IsNodeAdmin(TpdTreeRightsList *list, TpdTree *node)
{
    if (!list)
        return false;
    // Both flags must be on the same row: Enabled on one row and TreeAdmin on another, disabled
    // one do not add up.
    return decideUp(list, node,
        [](TpdTreeRights *row) { return IsRightFlagSet(row->Enabled()) && IsRightFlagSet(row->TreeAdmin()); });
}

bool CanWriteOwnerRecords(TpdTreeRightsList *list, TpdTree *node, const QString &ownerName)
{
    // Tested before the list, so that no node means yes even when there is no list.
    if (!node)
        return true;
    if (!list)
        return false;
    return decideUp(list, node, [&ownerName](TpdTreeRights *row) {
        return IsRightFlagSet(row->Enabled()) && row->TreeRightsAdd()->CanWrite(ownerName);
    });
}

QString ReadOwnersText(TpdTreeRightsList *list, TpdTree *node)
{
    if (!list)
        return QString();
    QStringList answer;
    QVarLengthArray<qint64, 16> seen;
    while (node) {
        bool enabledRow = false;
        const QList<TpdTreeRights *> rows = list->RowsOfNode(node->GetID());
        for (TpdTreeRights *row : rows) {
            if (!IsRightFlagSet(row->Enabled()))
                continue;
            // One enabled row limited to own records settles the answer and drops the names
            // gathered from earlier rows.
            if (IsRightFlagSet(row->OnlyOwn()))
                return QStringLiteral("&");
            enabledRow = true;
            QList<TpdTreeRightsAdd *> items;
            if (TpdTreeRightsAddList *all = AllTreeRightsAdd()) {
                for (int i = 0; i < all->Count(); ++i) {
                    if (all->ItemAt(i)->ParentId() == row->GetID())
                        items << all->ItemAt(i);
                }
            }
            answer << ReadOwnersOf(items).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        // An enabled row ends the walk even if it yielded no names; the text is then empty and the
        // parent is not asked.
        if (enabledRow)
            break;
        // A node whose rows are all disabled still asks its parent in the loaded tree.
        seen.append(node->GetID().raw);
        const TObjectID parentId = node->ParentID();
        if (parentId.isNull() || seen.contains(parentId.raw))
            return QString();
        // A parent that is not found in the tree makes node null, which ends the loop with nothing
        // gathered.
        node = FindTreeNodeById(TreeRoot(), parentId);
    }
    if (answer.isEmpty())
        return QString();
    // Two rows may name the same owner: boris, anna, anna becomes anna, boris.
    answer.sort();
    answer.removeDuplicates();
    return answer.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void DeleteNodeRights(TpdTree *node)
{
    TDMSession *session = node->GetSession();
    std::unique_ptr<TpdTreeRightsList> rights(TpdTreeRightsList::CreateForNode(session, node));
    for (int i = 0; i < rights->Count(); ++i) {
        std::unique_ptr<TpdTreeRightsAddList> added(
            TpdTreeRightsAddList::CreateForRights(session, rights->ItemAt(i)->GetID()));
        added->DeleteAllAndSave();
    }
    rights->DeleteAllAndSave();
}
