// Hierarchical records that keep their folder's flag in step: TpdObjectParent and its list.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

class TpdObjectParentList;

// A row of a table whose rows hang in a tree by parent_id, stored by TdmObjectParent (or a
// mapper derived from it). Saving a record under a parent makes the parent a folder; deleting
// a parent's last child makes it an element again. The parent (an object of the record's own
// class) and the children list are made on first use and owned by the record.
class TpdObjectParent : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TpdObjectParent *Parent READ GetParent)
    Q_PROPERTY(int TypeZap READ TypeZap WRITE SetTypeZap)
    Q_PROPERTY(TObjectID ParentId READ GetParentId WRITE SetParentId)
public:
    Q_INVOKABLE explicit TpdObjectParent(TFWObject *owner = nullptr);

    virtual TpdObjectParent *GetParent();
    virtual void SetParentId(TObjectID id);
    // As TpdObjectParented::GetParentId.
    TObjectID GetParentId();
    int TypeZap() const { return m_typeZap; }
    void SetTypeZap(int v) { SetIntegerField(m_typeZap, v); }
    // The records under this one, read once (an unsaved record has none).
    TpdObjectParentList *GetChildren();

    // Deletes the subtree depth first, then the record; a record without an id deletes nothing.
    void Delete() override;
    // Makes a stored parent a folder and saves it.
    void BeforeSave(QObject *sender) override;
    // Drops the children list; a stored parent becomes an element when this is its only
    // child, else a folder, and is saved.
    void BeforeDelete(QObject *sender) override;

    // Class operations through the session's mapper of TpdObjectParent: the condition of the
    // rows directly under a parent, and the condition that keeps elements only.
    static QString GetTreeFilter(TDMSession *session, TObjectID parentId);
    static QString GetTreeNotFilter(TDMSession *session);

private:
    int m_typeZap = 0;
    TpdObjectParentList *m_children = nullptr;
    TPDObject *m_parent = nullptr;
    TObjectID m_parentId;
};

// A list of records of a class derived from TpdObjectParent, opened through the item class's
// mapper cast to IDMObjectParent.
class TpdObjectParentList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdObjectParentList(TFWObject *owner = nullptr);

    static TpdObjectParentList *CreateByParent(TFWObject *owner, TPDClass itemClass, TObjectID parentId,
                                               const QString &where);
};
