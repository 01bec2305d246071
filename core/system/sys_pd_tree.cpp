// The navigation tree.
#include "sys_pd_tree.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include "sys_dm_sql_tree.h"
#include "sys_pd_common.h"
#include "sys_pd_tree_rights.h"

namespace {

// Builds the navigation tree on demand: a node reads its children on first request and keeps them
// in a list it owns, and the recursive walks for loading, searching and clearing rights go down
// through these lists. On the way up, the list a node sits in outranks its stored parent id. One
// helper fills the lists, each time with a different query of the node mapper. Deletion goes from
// the children to the rights rows and then to the node.
const TPDClass TreeClass = &TpdTree::staticMetaObject;

TpdTreeList *filledFrom(TFWObject *owner, const std::function<void(TSQLpdTree *)> &open)
{
    // FillSysList requires the mapper class named here, which is what makes the cast inside the
    // lambda valid.
    return static_cast<TpdTreeList *>(
        FillSysList(new TpdTreeList(owner), &TSQLpdTree::staticMetaObject,
            [&open](TDMObject *m) { open(static_cast<TSQLpdTree *>(m)); }));
}

// The node whose children list holds this node, if any.
TpdTree *owningNode(const TpdTree *node)
{
    auto *list = qobject_cast<TpdTreeList *>(node->Parent());
    return list ? qobject_cast<TpdTree *>(list->Parent()) : nullptr;
}

} // namespace

TpdTreeList::TpdTreeList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(TreeClass);
}

TpdTreeList *TpdTreeList::CreateChildren(TpdTree *node)
{
    return filledFrom(node, [node](TSQLpdTree *m) { m->OpenChildren(node); });
}

TpdTreeList *TpdTreeList::CreateNumbered(TFWObject *owner)
{
    return filledFrom(owner, [](TSQLpdTree *m) { m->OpenNumbered(); });
}

TpdTreeList *TpdTreeList::CreateByNum(TFWObject *owner, int number)
{
    return filledFrom(owner, [number](TSQLpdTree *m) { m->OpenByNum(number); });
}

TpdTree *TpdTreeList::CurrentItem() const
{
    return qobject_cast<TpdTree *>(GetCurrent());
}

TpdTree *TpdTreeList::ItemAt(int index) const
{
    return qobject_cast<TpdTree *>(Item(index));
}

TpdTree::TpdTree(TFWObject *owner)
    : TPDObject(owner)
{ }

TpdTreeList *TpdTree::Children()
{
    // An empty list is kept too, so a leaf is queried once and not at each call.
    if (!m_children)
        m_children = TpdTreeList::CreateChildren(this);
    return m_children;
}

void TpdTree::SetChildren(TpdTreeList *value)
{
    // Only null is accepted. It drops the cached children, so pointers to them become invalid and
    // the next Children() reads them again.
    if (value)
        throw EFWError(QStringLiteral("Can't assign value for Children property"));
    delete m_children;
    m_children = nullptr;
}

TpdIcon *TpdTree::Icon()
{
    return GetReference(m_icon, m_iconId);
}

void TpdTree::SetIconID(TObjectID v)
{
    SetReference(m_iconId, m_icon, v);
}

TObjectID TpdTree::ParentID()
{
    // The position in memory wins: first the node whose list holds this one, then the loaded
    // parent object, then the stored id.
    TObjectID id = m_parentId;
    if (const TpdTree *owner = owningNode(this))
        id = owner->GetID();
    else if (m_parent)
        id = m_parent->GetID();
    // Reading also updates the stored id, so it follows a node that has moved to another node's
    // list.
    SetParentID(id);
    return m_parentId;
}

void TpdTree::SetParentID(TObjectID v)
{
    SetReference(m_parentId, m_parent, v);
}

TpdTree *TpdTree::ParentNode()
{
    if (m_parentId.isNull() && !m_parent)
        return nullptr;
    return GetReference(m_parent, m_parentId);
}

QString TpdTree::ParentNum() const
{
    // The first ten characters of the name; a name of nine or fewer gives an empty text.
    return m_name.size() >= 10 ? m_name.left(10) : QString();
}

void TpdTree::SetConditionID(TObjectID v)
{
    SetReference(m_conditionId, m_condition, v);
}

TpdCondition *TpdTree::Condition()
{
    return GetReference(m_condition, m_conditionId);
}

QVariant TpdTree::GetKodValue() const
{
    return m_num;
}

bool TpdTree::LoadByKodValue(const QVariant &key)
{
    TSQLpdTree *mapper = TSQLpdTree::Of(GetSession());
    mapper->OpenByNum(key.toInt());
    // The answer is HasID, so when no row comes, an object still carrying an earlier id has the
    // null id loaded over it.
    if (!mapper->FetchNext(this) && HasID())
        Load(TObjectID());
    return HasID();
}

bool TpdTree::GetPropertyCaption(const QString &name, QString &caption) const
{
    static const struct
    {
        const char *name;
        const char *caption;
    } captions[] = {{"name", "название"}, {"dll", "модуль"}, {"form", "форма"}, {"dat", "дата"},
        {"owner", "владелец"}};
    // Names match in any letter case; those not in the table go to the base class.
    for (const auto &c : captions) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            caption = QString::fromUtf8(c.caption);
            return true;
        }
    }
    return TPDObject::GetPropertyCaption(name, caption);
}

void TpdTree::Delete()
{
    // Children() loads a branch that was never opened, so its nodes are deleted as well.
    Children()->DeleteAllAndSave();
    // The rights rows go before the node: they refer to it.
    if (HasID())
        DeleteNodeRights(this);
    TPDObject::Delete();
}

TpdTree *TpdTree::CreateByNum(TFWObject *owner, int number)
{
    auto *node = new TpdTree(owner);
    try {
        // The result is not checked: an unknown number still returns a node, and the caller must
        // test HasID.
        node->LoadByKodValue(number);
    } catch (...) {
        delete node;
        throw;
    }
    return node;
}

void TpdTree::LoadSubtree()
{
    // Asking for the children is what loads them, so the recursion needs no other work.
    TpdTreeList *children = Children();
    for (int i = 0; i < children->Count(); ++i)
        children->ItemAt(i)->LoadSubtree();
}

QString TpdTree::IdPath()
{
    // The path runs from the node up to its topmost ancestor, with the node's own id first.
    QString path = IDToStr(GetID());
    // A parent chain that runs in a circle (a damaged table) ends at the first repeat.
    QList<TObjectID> seen {GetID()};
    for (TpdTree *node = this; !node->ParentID().isNull();) {
        // The owner in memory is preferred; the parent is fetched by id only for a node outside
        // any children list.
        TpdTree *parent = owningNode(node);
        if (!parent)
            parent = node->ParentNode();
        // If A lies under B and B under A, the path from A is "A, B" and stops there.
        if (!parent || seen.contains(parent->GetID()))
            break;
        seen.append(parent->GetID());
        path += QStringLiteral(", ") + IDToStr(parent->GetID());
        node = parent;
    }
    return path;
}

// Clears the rights of every node below this one; the node's own rights stay.
void TpdTree::DeleteDescendantRights()
{
    TpdTreeList *children = Children();
    for (int i = children->Count() - 1; i >= 0; --i) {
        TpdTree *child = children->ItemAt(i);
        DeleteNodeRights(child);
        child->DeleteDescendantRights();
    }
}

// Depth-first search that returns null when nothing matches. It loads children as it goes, so a
// search for an absent id reads the whole subtree.
TpdTree *FindTreeNodeById(TpdTree *start, TObjectID id)
{
    if (!start)
        return nullptr;
    if (start->GetID() == id)
        return start;
    TpdTreeList *children = start->Children();
    for (int i = 0; i < children->Count(); ++i) {
        TpdTree *child = children->ItemAt(i);
        if (child->GetID() == id)
            return child;
        if (TpdTree *found = FindTreeNodeById(child, id))
            return found;
    }
    return nullptr;
}
