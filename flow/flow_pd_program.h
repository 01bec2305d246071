// Software products to which the tasks of the business processes belong.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

// A program (Зелмар 2, Зелмар 3 ...): name, version, short name; keyed by its code.
class TpdFlowProgram : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Программный продукт")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Ver READ Ver WRITE SetVer)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
public:
    // Q_INVOKABLE lets Qt construct the object from its meta object alone, without naming the
    // type; the owner is then passed as the constructor argument.
    Q_INVOKABLE explicit TpdFlowProgram(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    // The setters pass the field to SetStringField instead of assigning it, so the base class
    // takes part in every change of a value. Writing m_name directly would bypass that step.
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Ver() const { return m_ver; }
    void SetVer(const QString &v) { SetStringField(m_ver, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }

private:
    QString m_name;
    QString m_ver;
    QString m_shortName;
};

// Adds no storage of its own; the constructor only passes the meta object of TpdFlowProgram to
// SetPDClass, which ties the list to that class.
class TpdFlowProgramList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowProgramList(TFWObject *owner = nullptr);
};

// flow_program, id column flow_program_id.
class TdmFlowProgram : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFlowProgram(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_program"); }
    QString IdFieldName() const override { return QStringLiteral("flow_program_id"); }
};
