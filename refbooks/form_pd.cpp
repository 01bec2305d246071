// Records kept in folders of one table under a name.
#include "form_pd.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/system/form_dm_parent.h>

// Builds and deletes trees of records of one class. A list is filled by FillTreeList, which takes
// the mapper of the item class, lets a callback open the wanted query on it and then reads the
// rows. A record opens its children with its own metaObject(), so a derived class gets children of
// its own type. Deletion goes down through the children lists before the record itself is removed.
void DeleteTreeChildren(TPDList *children)
{
    children->DeleteAll();
    children->SaveAll();
}

QString TreeInterfaceError(const QObject *mapper, const char *interfaceName)
{
    return QString::fromLatin1(mapper->metaObject()->className()) + QStringLiteral(": Interface not supported (")
        + QString::fromLatin1(interfaceName) + QLatin1Char(')');
}

TPDList *FillTreeList(TPDList *list, TPDClass itemClass, const std::function<void(TDMObject *mapper)> &open)
{
    try {
        if (!itemClass)
            throw EFWError(QString::fromLatin1(list->metaObject()->className()) + QStringLiteral(".PDClass is nil"));
        TDMObject *dm = GetDMObject(list->Session(), itemClass, false);
        // The query has to be open before Fill, which takes its rows from this mapper.
        open(dm);
        list->Fill(itemClass, dm);
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}

TpdObjectParented::TpdObjectParented(TFWObject *owner)
    : TPDObject(owner)
{
}

TObjectID TpdObjectParented::GetParentId()
{
    // SetParentId is virtual, so an override in a derived class runs on every read of the id too.
    SetParentId(PDObjectID(m_parent, m_parentId));
    return m_parentId;
}

void TpdObjectParented::SetParentId(TObjectID id)
{
    SetReferenceID(m_parentId, m_parent, id);
}

TpdObjectParented *TpdObjectParented::GetParent()
{
    // The static cast holds because the parent is requested with the record's own class.
    return static_cast<TpdObjectParented *>(GetReferenceObject(metaObject(), m_parent, m_parentId));
}

QString TpdObjectParented::GetKodFieldName() const
{
    throw EFWError(QStringLiteral("Name field for Kod must be defined"));
}

QString TpdObjectParented::GetParentName()
{
    return GetParent()->Name();
}

TpdObjectParentedList *TpdObjectParented::GetChildren()
{
    if (!m_children) {
        if (HasID()) {
            m_children = TpdObjectParentedList::CreateByParent(this, metaObject(), GetID(), QString());
        } else {
            // This empty list is kept like a loaded one: when the record gets an id later,
            // GetChildren still returns it and runs no query.
            m_children = new TpdObjectParentedList(this);
            m_children->SetPDClass(metaObject());
        }
    }
    return m_children;
}

void TpdObjectParented::Delete()
{
    if (HasID())
        DeleteTreeChildren(GetChildren());
    TPDObject::Delete();
}

TpdObjectParentedList::TpdObjectParentedList(TFWObject *owner)
    : TPDList(owner)
{
}

namespace {
IDMObjectParented *parentedMapper(TDMObject *dm)
{
    auto *tree = qobject_cast<IDMObjectParented *>(dm);
    if (!tree)
        throw EFWError(TreeInterfaceError(dm, "IDMObjectParented"));
    return tree;
}
} // namespace

TpdObjectParentedList *TpdObjectParentedList::CreateByParent(TFWObject *owner, TPDClass itemClass, TObjectID parentId,
                                                             const QString &where)
{
    // FillTreeList returns the very list it was given, which makes the cast valid. The callback
    // may capture by reference because it runs before FillTreeList returns.
    return static_cast<TpdObjectParentedList *>(FillTreeList(new TpdObjectParentedList(owner), itemClass,
        [&](TDMObject *dm) { parentedMapper(dm)->OpenChildren(where, parentId); }));
}

TpdObjectParentedList *TpdObjectParentedList::CreateFolders(TFWObject *owner, TPDClass itemClass, const QString &where)
{
    return static_cast<TpdObjectParentedList *>(FillTreeList(new TpdObjectParentedList(owner), itemClass,
        [&](TDMObject *dm) { parentedMapper(dm)->OpenFolders(where); }));
}

TpdObjectParented *TpdObjectParentedList::GetCurrent() const
{
    // Null when the current item is missing or of another class.
    return qobject_cast<TpdObjectParented *>(TPDList::GetCurrent());
}
