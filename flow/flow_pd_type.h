// Process types: a numeric code by which other modules classify business processes.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

// Keyed by its code written as a number ("7" finds the type with code 7).
class TpdFlowType : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(double Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
public:
    Q_INVOKABLE explicit TpdFlowType(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    double Kod() const { return m_kod; }
    void SetKod(double v) { SetFloatField(m_kod, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }

    QVariant GetKodValue() const override;
    void AssignKod(const QVariant &key) override;
    // A key text that is no number finds nothing.
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_name;
    double m_kod = 0;
    QString m_shortName;
};

class TpdFlowTypeList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowTypeList(TFWObject *owner = nullptr);
};

// flow_type, id column flow_type_id.
class TdmFlowType : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFlowType(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_type"); }
    QString IdFieldName() const override { return QStringLiteral("flow_type_id"); }

    void OpenByKod(double kod);
};

// The text of a number as the keys of the flow books write it: "7", "7.5".
QString FlowNumberText(double value);
