// Monitor lines: the steps of running workflow instances, and the monitors that name groups of
// them.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TPickObject;
class TpdFlowDoc;
class TpdFlowPattern;
class TpdFlowPatternObject;
class TpdFlowMonitorLineList;
Q_MOC_INCLUDE(<core / model / fw_pick_object.h>)
Q_MOC_INCLUDE(<flow / workflow / flow_pattern.h>)

// Line statuses.
namespace LineStatus {
constexpr int New = 0;
constexpr int InWork = 1;
constexpr int Closed = 2;
constexpr int Imported = 3;
} // namespace LineStatus

class TpdFlowMonitorLine : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Линия монитора")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(int CountMax READ CountMax WRITE SetCountMax)
    Q_PROPERTY(int CountIn READ CountIn WRITE SetCountIn)
    Q_PROPERTY(double IdDoc READ IdDoc WRITE SetIdDoc)
    Q_PROPERTY(TObjectID FlowPatternObjectId READ FlowPatternObjectId WRITE SetFlowPatternObjectId)
    Q_PROPERTY(TpdFlowPatternObject *FlowPatternObject READ FlowPatternObject)
    Q_PROPERTY(TObjectID FlowPatternId READ FlowPatternId WRITE SetFlowPatternId)
    Q_PROPERTY(TpdFlowPattern *FlowPattern READ FlowPattern)
    Q_PROPERTY(TPickObject *MonitorStatus READ MonitorStatus)
    Q_PROPERTY(int MonitorStatusInt READ MonitorStatusInt WRITE SetMonitorStatusInt)
    Q_PROPERTY(TObjectID ParentId READ ParentId WRITE SetParentId)
    Q_PROPERTY(TObjectID ChildID READ ChildID WRITE SetChildID)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(TObjectID FlowMonitorId READ FlowMonitorId WRITE SetFlowMonitorId)
public:
    Q_INVOKABLE explicit TpdFlowMonitorLine(TFWObject *owner = nullptr);

    static QStringList StatusNames();

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    int CountMax() const { return m_countMax; }
    void SetCountMax(int v) { SetIntegerField(m_countMax, v); }
    int CountIn() const { return m_countIn; }
    void SetCountIn(int v) { SetIntegerField(m_countIn, v); }
    double IdDoc() const { return m_idDoc; }
    void SetIdDoc(double v) { SetFloatField(m_idDoc, v); }
    TObjectID FlowPatternObjectId();
    void SetFlowPatternObjectId(TObjectID v);
    TpdFlowPatternObject *FlowPatternObject();
    TObjectID FlowPatternId();
    void SetFlowPatternId(TObjectID v);
    TpdFlowPattern *FlowPattern();
    TPickObject *MonitorStatus();
    int MonitorStatusInt();
    void SetMonitorStatusInt(int v);
    TObjectID ParentId() const { return m_parentId; }
    void SetParentId(TObjectID v) { SetIDField(m_parentId, v); }
    TObjectID ChildID() const { return m_childId; }
    void SetChildID(TObjectID v) { SetIDField(m_childId, v); }
    TObjectID OrgID() const { return m_orgId; }
    void SetOrgID(TObjectID v) { SetIDField(m_orgId, v); }
    TObjectID MolID() const { return m_molId; }
    void SetMolID(TObjectID v) { SetIDField(m_molId, v); }
    TObjectID FlowMonitorId() const { return m_monitorId; }
    void SetFlowMonitorId(TObjectID v) { SetIDField(m_monitorId, v); }

    // The step kind of the line's flow object.
    int StepKind();
    // The document the line works on, in this line's session; the caller owns it. A
    // procedure line takes its parent's; fails with "Неверная настройка бизнес процесса."
    // without a parent, and names the class when the process's class is not registered.
    TpdFlowDoc *GetLineDocument();
    // Runs the line's step on its document (Process of the flow object).
    TObjectID ProcessLine(bool forward, bool &deleted, TObjectID nextProcessId);

private:
    TpdFlowDoc *documentIn(TDMSession *session);

    QString m_name;
    QString m_info;
    int m_countMax = 0;
    int m_countIn = 0;
    double m_idDoc = 0;
    TObjectID m_patternObjectId;
    TpdFlowPatternObject *m_patternObject = nullptr;
    TObjectID m_patternId;
    TpdFlowPattern *m_pattern = nullptr;
    TPickObject *m_status = nullptr;
    TObjectID m_parentId;
    TObjectID m_childId;
    TObjectID m_orgId;
    TObjectID m_molId;
    TObjectID m_monitorId;
};

class TpdFlowMonitorLineList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowMonitorLineList(TFWObject *owner = nullptr);
    // The other lines in the status at any pattern object that uses the flow object.
    static TpdFlowMonitorLineList *CreateAtObject(
        TFWObject *owner, int status, TObjectID lineId, TObjectID flowObjectId);
    // The named query "CreateByOrg": the lines of the organisation, every line for 0.
    static TpdFlowMonitorLineList *CreateByOrg(TFWObject *owner, TObjectID orgId);
    TpdFlowMonitorLine *ItemAt(int index) const
    {
        return static_cast<TpdFlowMonitorLine *>(Item(index));
    }
};

// A named group of lines; no operation uses it.
class TpdFlowMonitor : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
public:
    Q_INVOKABLE explicit TpdFlowMonitor(TFWObject *owner = nullptr);
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }

private:
    QString m_name;
    QString m_info;
};

class TpdFlowMonitorList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowMonitorList(TFWObject *owner = nullptr);
};

// flow_monitor_line, id column flow_monitor_line_id.
class TdmFlowMonitorLine : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFlowMonitorLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_monitor_line"); }
    QString IdFieldName() const override { return QStringLiteral("flow_monitor_line_id"); }
    void OpenByName(const QString &name);
    // Values bound; the status must be a number.
    void OpenAtObject(int status, TObjectID lineId, TObjectID flowObjectId);
    int CountAtObject(int status, TObjectID lineId, TObjectID flowObjectId);
    // 0 lines not closed, 1 closed lines, 2 every line; lines changed in the work period.
    void OpenByListType(int listType);
};

// flow_monitor, id column flow_monitor_id.
class TdmFlowMonitor : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFlowMonitor(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_monitor"); }
    QString IdFieldName() const override { return QStringLiteral("flow_monitor_id"); }
    void OpenByName(const QString &name);
};

// Frees the lines of the list whose step has a tree node the active user may not open; a line of
// a step without a node stays. A node number that names no node fails with
// "Узел дерева <number> не найден.".
void FilterByRights(TPDList *lines);

// Registers the workflow classes and their mappers; a second call registers nothing twice.
void RegisterWorkflowClasses();
