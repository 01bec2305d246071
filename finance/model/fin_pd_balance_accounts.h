// The dictionaries of analytics of the accounting entries.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

// A dictionary (a root record) or one of its items, which may stand for a row of another
// table (IdIn) or be linked to another item.
class TpdWireNsi : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID ParentId READ ParentId WRITE SetParentId)
    Q_PROPERTY(TpdWireNsi *Parent READ GetParent)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TObjectID IdIn READ IdIn WRITE SetIdIn)
    Q_PROPERTY(TObjectID LinkID READ LinkID WRITE SetLinkID)
    Q_PROPERTY(int IsLinked READ IsLinked STORED false)
    Q_PROPERTY(int NotActive READ NotActive WRITE SetNotActive)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
public:
    Q_INVOKABLE explicit TpdWireNsi(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID ParentId() const { return m_parentId; }
    // The id and the cached pointer go to SetReference together. Writing m_parentId directly would
    // leave m_parent pointing to the former parent.
    void SetParentId(TObjectID v) { SetReference(m_parentId, m_parent, v); }
    // The dictionary or parent item, loaded on first use.
    TpdWireNsi *GetParent() { return GetReference(m_parent, m_parentId); }
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    // Only the id is held here: unlike the parent, the row it stands for has no cached object, and
    // its type depends on another table.
    TObjectID IdIn() const { return m_idIn; }
    void SetIdIn(TObjectID v) { SetIDField(m_idIn, v); }
    // Also a bare id; a caller that needs the linked item has to load it.
    TObjectID LinkID() const { return m_linkId; }
    void SetLinkID(TObjectID v) { SetIDField(m_linkId, v); }
    // Worked out from LinkID on each call, so it needs no setter and cannot disagree with the
    // link: a null id gives 0, any other id 1.
    int IsLinked() const { return m_linkId.isNull() ? 0 : 1; }
    int NotActive() const { return m_notActive; }
    void SetNotActive(int v) { SetIntegerField(m_notActive, v); }
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &v) { SetStringField(m_tableName, v); }

private:
    TObjectID m_parentId;
    // Stays null until GetParent is first called, so read the parent through that method and not
    // from this field.
    TpdWireNsi *m_parent = nullptr;
    QString m_kod;
    QString m_name;
    QString m_info;
    TObjectID m_idIn;
    TObjectID m_linkId;
    int m_notActive = 0;
    QString m_tableName;
};

class TpdWireNsiList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdWireNsiList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The cast is unchecked. The constructor sets no item class, so whoever fills the list must
    // put TpdWireNsi objects in it.
    TpdWireNsi *Current() const { return static_cast<TpdWireNsi *>(GetCurrent()); }
};
