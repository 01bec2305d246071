// Hierarchical records that keep their folder's flag in step.
#include "form_pd_parent.h"

#include "form_pd.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/system/form_dm_parent.h>

namespace {
// Used by the children list and by both static filter methods, so a mapper without the tree
// interface fails here with its class name instead of passing on a null pointer.
IDMObjectParent *parentMapper(TDMObject *dm)
{
    auto *tree = qobject_cast<IDMObjectParent *>(dm);
    if (!tree)
        throw EFWError(TreeInterfaceError(dm, "IDMObjectParent"));
    return tree;
}
} // namespace

TpdObjectParent::TpdObjectParent(TFWObject *owner)
    : TPDObject(owner)
{
}

TpdObjectParent *TpdObjectParent::GetParent()
{
    return static_cast<TpdObjectParent *>(GetReferenceObject(metaObject(), m_parent, m_parentId));
}

void TpdObjectParent::SetParentId(TObjectID id)
{
    SetReferenceID(m_parentId, m_parent, id);
}

TObjectID TpdObjectParent::GetParentId()
{
    // The call is virtual: an override of SetParentId in a derived class also runs when the id is
    // only read.
    SetParentId(PDObjectID(m_parent, m_parentId));
    return m_parentId;
}

TpdObjectParentList *TpdObjectParent::GetChildren()
{
    if (!m_children) {
        if (HasID()) {
            m_children = TpdObjectParentList::CreateByParent(this, metaObject(), GetID(), QString());
        } else {
            // An unsaved record has no id to query by. The empty list still gets the item class,
            // and it stays in use after the record is saved.
            m_children = new TpdObjectParentList(this);
            m_children->SetPDClass(metaObject());
        }
    }
    return m_children;
}

void TpdObjectParent::Delete()
{
    if (HasID())
        DeleteTreeChildren(GetChildren());
    TPDObject::Delete();
}

void TpdObjectParent::BeforeSave(QObject *sender)
{
    TPDObject::BeforeSave(sender);
    TpdObjectParent *parent = GetParent();
    // At the root GetParent gives an empty object, not null, so the id tells whether there is a
    // parent row to update.
    if (parent->HasID()) {
        parent->SetTypeZap(1);
        parent->Save();
    }
}

void TpdObjectParent::BeforeDelete(QObject *sender)
{
    TPDObject::BeforeDelete(sender);
    delete m_children;
    // Cleared so that a later GetChildren reads the rows again and does not return the freed list.
    m_children = nullptr;
    TpdObjectParent *parent = GetParent();
    // With three records under the parent the count is 3 and the flag stays 1; with this record
    // alone the count is 1 and the flag becomes 0.
    if (parent->HasID()) {
        // The parent's children, read now, still hold this record.
        parent->SetTypeZap(parent->GetChildren()->Count() == 1 ? 0 : 1);
        parent->Save();
    }
}

QString TpdObjectParent::GetTreeFilter(TDMSession *session, TObjectID parentId)
{
    // A static method has no object to take the class from, so a derived class calling it also
    // gets the condition from the mapper bound to TpdObjectParent.
    return parentMapper(::GetDMObject(session, &TpdObjectParent::staticMetaObject, false))->ParentCondition(parentId);
}

QString TpdObjectParent::GetTreeNotFilter(TDMSession *session)
{
    return parentMapper(::GetDMObject(session, &TpdObjectParent::staticMetaObject, false))->ElementsCondition();
}

TpdObjectParentList::TpdObjectParentList(TFWObject *owner)
    : TPDList(owner)
{
}

TpdObjectParentList *TpdObjectParentList::CreateByParent(TFWObject *owner, TPDClass itemClass, TObjectID parentId,
                                                         const QString &where)
{
    return static_cast<TpdObjectParentList *>(FillTreeList(new TpdObjectParentList(owner), itemClass,
        [&](TDMObject *dm) { parentMapper(dm)->OpenChildren(where, parentId); }));
}
