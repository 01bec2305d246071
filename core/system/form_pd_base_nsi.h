// Rows of the generic small reference books that share one table, told apart by TableName.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

// The key of a row is the pair (TableName, Kod).
class TpdFormBaseNsi : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QString GUID READ GUID WRITE SetGUID)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString NsiName READ NsiName WRITE SetNsiName)
    Q_PROPERTY(QString NsiFilter1 READ NsiFilter1 WRITE SetNsiFilter1)
    Q_PROPERTY(QString NsiFilter2 READ NsiFilter2 WRITE SetNsiFilter2)
    Q_PROPERTY(QString NsiFilter3 READ NsiFilter3 WRITE SetNsiFilter3)
    Q_PROPERTY(TObjectID NsiID READ NsiID WRITE SetNsiID)
    Q_PROPERTY(int IconIndex READ IconIndex WRITE SetIconIndex)
public:
    Q_INVOKABLE explicit TpdFormBaseNsi(TFWObject *owner = nullptr);

    QString GUID() const { return m_guid; }
    void SetGUID(const QString &v) { SetStringField(m_guid, v); }
    // Setting another code on a reference object loads the row of (TableName, code) instead.
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v);
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &v) { SetStringField(m_tableName, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    QString NsiName() const { return m_nsiName; }
    void SetNsiName(const QString &v) { SetStringField(m_nsiName, v); }
    QString NsiFilter1() const { return m_nsiFilter1; }
    void SetNsiFilter1(const QString &v) { SetStringField(m_nsiFilter1, v); }
    QString NsiFilter2() const { return m_nsiFilter2; }
    void SetNsiFilter2(const QString &v) { SetStringField(m_nsiFilter2, v); }
    QString NsiFilter3() const { return m_nsiFilter3; }
    void SetNsiFilter3(const QString &v) { SetStringField(m_nsiFilter3, v); }
    TObjectID NsiID() const { return m_nsiId; }
    void SetNsiID(TObjectID v) { SetIDField(m_nsiId, v); }
    int IconIndex() const { return m_iconIndex; }
    void SetIconIndex(int v) { SetIntegerField(m_iconIndex, v); }

    // The key array (TableName, Kod).
    QVariant GetKodValue() const override;
    void AssignKod(const QVariant &key) override;
    // Reads the first row of the key through the named query "LoadByKodValue" of the table.
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_guid;
    QString m_kod;
    QString m_tableName;
    QString m_name;
    QString m_info;
    QString m_nsiName;
    QString m_nsiFilter1;
    QString m_nsiFilter2;
    QString m_nsiFilter3;
    TObjectID m_nsiId;
    int m_iconIndex = 0;
};

class TpdFormBaseNsiList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFormBaseNsiList(TFWObject *owner = nullptr)
        : TPDList(owner)
    { }
    TpdFormBaseNsi *Current() const { return static_cast<TpdFormBaseNsi *>(GetCurrent()); }
    TpdFormBaseNsi *Items(int index) const { return static_cast<TpdFormBaseNsi *>(Item(index)); }
};
