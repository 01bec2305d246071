// Document statuses (in work, closed, queued, exported, imported, posted).
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

// Keeps a status name in memory and tells the framework which table and id column it is stored
// under. The name is changed through SetStringField rather than by plain assignment. The SQL class
// registers no fields, so a further column needs a property here and its own line in both
// LoadFields and SaveFields.
class TpdProcessStatus : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdProcessStatus(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

class TpdProcessStatusList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdProcessStatusList(TFWObject *owner = nullptr);
};

// process_status: the single column name besides ID.
class TSQLpdProcessStatus : public TSQLObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdProcessStatus(TDMSession *session);
    QString TableName() const override { return QStringLiteral("process_status"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }

    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
};
