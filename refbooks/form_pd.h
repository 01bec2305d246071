// Records kept in folders of one table under a name: the base TpdObjectParented and its list.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

#include <functional>

class TpdObjectParentedList;

// A row of a table whose rows hang in a tree by parent_id: a folder (TypeZap above 0) or an
// element, with a name. The parent (an object of the record's own class) and the children list
// are made on first use and owned by the record. TypeZap is what the user or the form sets.
// Each derived class registers its own mapper, which offers IDMObjectParented.
class TpdObjectParented : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TpdObjectParented *Parent READ GetParent)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int TypeZap READ TypeZap WRITE SetTypeZap)
    Q_PROPERTY(TObjectID ParentId READ GetParentId WRITE SetParentId)
    Q_PROPERTY(QString ParentName READ GetParentName)
    Q_PROPERTY(int IsFolder READ GetIsFolder)
public:
    Q_INVOKABLE explicit TpdObjectParented(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    int TypeZap() const { return m_typeZap; }
    void SetTypeZap(int v) { SetIntegerField(m_typeZap, v); }
    // The loaded parent's id when one is loaded, else the stored id; written back first, so a
    // parent made in memory and saved later hands its new id over (and marks this modified).
    TObjectID GetParentId();
    // Stores a different id, drops the loaded parent and marks the record modified.
    virtual void SetParentId(TObjectID id);
    // The parent, loaded by the stored id on first use; an empty object at the root.
    virtual TpdObjectParented *GetParent();
    // The name of the property that holds the record's code; the base has none and fails.
    virtual QString GetKodFieldName() const;
    QString GetParentName();
    int GetIsFolder() const { return m_typeZap > 0 ? 1 : 0; }
    // The records in this folder, read once (an unsaved record has none).
    TpdObjectParentedList *GetChildren();
    // Deletes the subtree depth first, then the record; a record without an id deletes nothing.
    void Delete() override;

private:
    QString m_name;
    int m_typeZap = 0;
    TpdObjectParentedList *m_children = nullptr;
    TPDObject *m_parent = nullptr;
    TObjectID m_parentId;
};

// A list of records of a class derived from TpdObjectParented, opened through the item
// class's mapper cast to IDMObjectParented (an empty where text stands for "0=0").
class TpdObjectParentedList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdObjectParentedList(TFWObject *owner = nullptr);

    // The records directly in the folder (the root for 0) that satisfy the where text.
    static TpdObjectParentedList *CreateByParent(TFWObject *owner, TPDClass itemClass, TObjectID parentId,
                                                 const QString &where);
    // The folders (type_zap = 1) that satisfy the where text.
    static TpdObjectParentedList *CreateFolders(TFWObject *owner, TPDClass itemClass, const QString &where);
    TpdObjectParented *GetCurrent() const;
};

// Shared by both tree bases. DeleteTreeChildren deletes every item of a children list
// through the list (each child deletes its own subtree first). FillTreeList fills a new list
// from the item class's mapper, which `open` casts to its tree interface and opens; on failure
// the list is freed and nothing is returned. TreeInterfaceError is the failed cast's text.
void DeleteTreeChildren(TPDList *children);
class TDMObject;
TPDList *FillTreeList(TPDList *list, TPDClass itemClass, const std::function<void(TDMObject *mapper)> &open);
QString TreeInterfaceError(const QObject *mapper, const char *interfaceName);
