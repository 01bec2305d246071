// Workflow patterns: step definitions, patterns as graphs of pattern objects and links, and the
// action of a step on a document.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <functional>

class TPickObject;
class TpdFlowDoc;
class TpdFlowLinkList;
class TpdFlowMonitorLine;
class TpdFlowPattern;
class TpdFlowPatternObjectList;
class TpdProcessIn;
Q_MOC_INCLUDE(<core / model / fw_pick_object.h>)
Q_MOC_INCLUDE(<flow / flow_pd_process_in.h>)

// Step kinds of a flow object.
namespace FlowStep {
constexpr int Operation = 0;
constexpr int Close = 1;
constexpr int Export = 2;
constexpr int Condition = 3;
constexpr int Choice = 4;
} // namespace FlowStep

// A reference-book chooser as the workflow engine asks for it: the book's number, key field,
// list type and list parameter; answers false on a cancel, else the chosen key in value. The
// window layer installs one on the form framework's chooser; without one every choice is
// cancelled.
using TFlowWorkflowChooser = std::function<bool(int bookNum, const QString &keyField, int listType,
    const QVariant &listParam, QVariant &value)>;
TFlowWorkflowChooser &FlowWorkflowChooser();

// The reference-book numbers of the workflow choosers.
namespace FlowBook {
constexpr int FlowObjects = 1017;
constexpr int Patterns = 1018;
constexpr int PatternObjects = 1019;
constexpr int ConditionTargets = 7706;
} // namespace FlowBook

// A reusable step definition: the business process its documents belong to, its kind and the
// procedures run forward and back.
class TpdFlowObject : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Объект процесса")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TPickObject *ObjectType READ ObjectType)
    Q_PROPERTY(int ObjectTypeInt READ ObjectTypeInt WRITE SetObjectTypeInt)
    Q_PROPERTY(TObjectID ProcessInID READ ProcessInID WRITE SetProcessInID)
    Q_PROPERTY(TpdProcessIn *ProcessIn READ ProcessIn)
    Q_PROPERTY(QString FlowPdClassIn READ FlowPdClassIn WRITE SetFlowPdClassIn)
    Q_PROPERTY(QString FlowPdClassOut READ FlowPdClassOut WRITE SetFlowPdClassOut)
    Q_PROPERTY(QString ProcString READ ProcString WRITE SetProcString)
    Q_PROPERTY(QString ProcStringBack READ ProcStringBack WRITE SetProcStringBack)
    Q_PROPERTY(int IsMulti READ IsMulti WRITE SetIsMulti)
public:
    Q_INVOKABLE explicit TpdFlowObject(TFWObject *owner = nullptr);

    // The step-kind names, by index.
    static QStringList KindNames();

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    TPickObject *ObjectType();
    int ObjectTypeInt();
    void SetObjectTypeInt(int v);
    TObjectID ProcessInID();
    void SetProcessInID(TObjectID v);
    TpdProcessIn *ProcessIn();
    QString FlowPdClassIn() const { return m_classIn; }
    void SetFlowPdClassIn(const QString &v) { SetStringField(m_classIn, v); }
    QString FlowPdClassOut() const { return m_classOut; }
    void SetFlowPdClassOut(const QString &v) { SetStringField(m_classOut, v); }
    QString ProcString() const { return m_proc; }
    void SetProcString(const QString &v) { SetStringField(m_proc, v); }
    QString ProcStringBack() const { return m_procBack; }
    void SetProcStringBack(const QString &v) { SetStringField(m_procBack, v); }
    int IsMulti() const { return m_isMulti; }
    void SetIsMulti(int v) { SetIntegerField(m_isMulti, v); }

    // Acts on the document of a line moving forward or back; answers the exported document's
    // id for an export step and the chosen pattern object for a condition, else 0. Exceptions
    // of procedures and of the document pass through.
    TObjectID Process(TpdFlowDoc *doc, bool forward, bool &deleted, TObjectID nextProcessId,
        TpdFlowMonitorLine *line);

private:
    QString m_name;
    QString m_info;
    TPickObject *m_objectType = nullptr;
    TObjectID m_processInId;
    TpdProcessIn *m_processIn = nullptr;
    QString m_classIn;
    QString m_classOut;
    QString m_proc;
    QString m_procBack;
    int m_isMulti = 0;
};

class TpdFlowObjectList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowObjectList(TFWObject *owner = nullptr);
    // The objects entered by the class, and every condition object.
    static TpdFlowObjectList *CreateByInputClass(TFWObject *owner, const QString &className);
    static TpdFlowObjectList *CreateByName(TFWObject *owner, const QString &name);
    TpdFlowObject *ItemAt(int index) const { return static_cast<TpdFlowObject *>(Item(index)); }
};

// A named graph of pattern objects and links, with its chart and the user or group it is
// offered to.
class TpdFlowPattern : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Шаблон процесса")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QByteArray Chart READ Chart WRITE SetChart)
    Q_PROPERTY(QString UserGroup READ UserGroup WRITE SetUserGroup)
    Q_PROPERTY(TpdFlowLinkList *Lines READ Lines)
    Q_PROPERTY(TpdFlowPatternObjectList *Objects READ Objects)
public:
    Q_INVOKABLE explicit TpdFlowPattern(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    QByteArray Chart() const { return m_chart; }
    // The chart's whole content is copied; the pattern becomes modified.
    void SetChart(const QByteArray &v);
    QString UserGroup() const { return m_userGroup; }
    void SetUserGroup(const QString &v) { SetStringField(m_userGroup, v); }
    // Loaded on first use by the pattern's id and kept.
    TpdFlowLinkList *Lines();
    TpdFlowPatternObjectList *Objects();

    // The start steps: the pattern objects no link leads to, in ascending order of the links'
    // starting objects; the only object of a pattern without links.
    QList<TObjectID> StartSteps();
    // Creates the lines of the start steps (as items of list when given) and answers the id of
    // the last one; fails with "Некоректный бизнес процесс." when there is none.
    TObjectID StartInstance(TPDList *list, TObjectID orgId);

    // The links go first, then the pattern objects, then the pattern's row.
    void Delete() override;

private:
    QString m_name;
    QString m_info;
    QByteArray m_chart;
    QString m_userGroup;
    TpdFlowLinkList *m_lines = nullptr;
    TpdFlowPatternObjectList *m_objects = nullptr;
};

class TpdFlowPatternList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowPatternList(TFWObject *owner = nullptr);
    static TpdFlowPatternList *CreateByName(TFWObject *owner, const QString &name);
    TpdFlowPattern *ItemAt(int index) const { return static_cast<TpdFlowPattern *>(Item(index)); }
};

// One node of a pattern's graph: a use of a flow object, with the tree node whose rights
// govern the step (0 none).
class TpdFlowPatternObject : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Объект шаблона процесса")
    Q_PROPERTY(TObjectID FlowObjectId READ FlowObjectId WRITE SetFlowObjectId)
    Q_PROPERTY(TpdFlowObject *FlowObject READ FlowObject)
    Q_PROPERTY(TObjectID FlowPatternId READ FlowPatternId WRITE SetFlowPatternId)
    Q_PROPERTY(TpdFlowPattern *FlowPattern READ FlowPattern)
    Q_PROPERTY(qint64 TreeNum READ TreeNum WRITE SetTreeNum)
public:
    Q_INVOKABLE explicit TpdFlowPatternObject(TFWObject *owner = nullptr);

    TObjectID FlowObjectId();
    void SetFlowObjectId(TObjectID v);
    TpdFlowObject *FlowObject();
    TObjectID FlowPatternId();
    void SetFlowPatternId(TObjectID v);
    TpdFlowPattern *FlowPattern();
    qint64 TreeNum() const { return m_treeNum; }
    void SetTreeNum(qint64 v) { SetInt64Field(m_treeNum, v); }

private:
    TObjectID m_flowObjectId;
    TpdFlowObject *m_flowObject = nullptr;
    TObjectID m_flowPatternId;
    TpdFlowPattern *m_flowPattern = nullptr;
    qint64 m_treeNum = 0;
};

class TpdFlowPatternObjectList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowPatternObjectList(TFWObject *owner = nullptr);
    // ids: "( 12, 15 )"; anything but ids in that form fails before a query runs.
    static TpdFlowPatternObjectList *CreateByIds(TFWObject *owner, const QString &ids);
    // The named query "CreateChoose": the objects of the pattern a link leads to from objectId.
    static TpdFlowPatternObjectList *CreateChoose(
        TFWObject *owner, TObjectID patternId, TObjectID objectId);
    TpdFlowPatternObject *ItemAt(int index) const
    {
        return static_cast<TpdFlowPatternObject *>(Item(index));
    }
};

// One edge of a pattern's graph, from FlowObjectIn to FlowObjectOut.
class TpdFlowLink : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID FlowObjectInId READ FlowObjectInId WRITE SetFlowObjectInId)
    Q_PROPERTY(TpdFlowPatternObject *FlowObjectIn READ FlowObjectIn)
    Q_PROPERTY(TObjectID FlowObjectOutId READ FlowObjectOutId WRITE SetFlowObjectOutId)
    Q_PROPERTY(TpdFlowPatternObject *FlowObjectOut READ FlowObjectOut)
    Q_PROPERTY(TObjectID FlowPatternId READ FlowPatternId WRITE SetFlowPatternId)
public:
    Q_INVOKABLE explicit TpdFlowLink(TFWObject *owner = nullptr);

    TObjectID FlowObjectInId();
    void SetFlowObjectInId(TObjectID v);
    TpdFlowPatternObject *FlowObjectIn();
    TObjectID FlowObjectOutId();
    void SetFlowObjectOutId(TObjectID v);
    TpdFlowPatternObject *FlowObjectOut();
    TObjectID FlowPatternId() const { return m_flowPatternId; }
    void SetFlowPatternId(TObjectID v) { SetIDField(m_flowPatternId, v); }

private:
    TObjectID m_inId;
    TpdFlowPatternObject *m_in = nullptr;
    TObjectID m_outId;
    TpdFlowPatternObject *m_out = nullptr;
    TObjectID m_flowPatternId;
};

class TpdFlowLinkList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowLinkList(TFWObject *owner = nullptr);
    TpdFlowLink *ItemAt(int index) const { return static_cast<TpdFlowLink *>(Item(index)); }
};

// flow_object, id column flow_object_id.
class TdmFlowObject : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFlowObject(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_object"); }
    QString IdFieldName() const override { return QStringLiteral("flow_object_id"); }
    void OpenByName(const QString &name);
    // The class name is a bound value.
    void OpenByInputClass(const QString &className);
};

// flow_pattern, id column flow_pattern_id.
class TdmFlowPattern : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFlowPattern(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_pattern"); }
    QString IdFieldName() const override { return QStringLiteral("flow_pattern_id"); }
    void OpenByName(const QString &name);
};

// flow_pattern_object, id column flow_pattern_object_id.
class TdmFlowPatternObject : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFlowPatternObject(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_pattern_object"); }
    QString IdFieldName() const override { return QStringLiteral("flow_pattern_object_id"); }
    // ids: "( 12, 15 )"; each id is checked to be a number before the text is built.
    void OpenByIds(const QString &ids);
};

// flow_link, id column flow_link_id.
class TdmFlowLink : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFlowLink(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_link"); }
    QString IdFieldName() const override { return QStringLiteral("flow_link_id"); }
};

// The ids of a list text "( 12, 15 )" as SQL number text "( 12, 15 )"; fails with EFWError on
// anything that is not a number.
QString FlowIdListText(const QString &ids);
// The part of the pattern list's condition that keeps a non-administrator to the patterns
// offered to him, to a group he belongs to (directly or through other groups) or to everybody:
// " and (user_group in (...) or user_group = '' or user_group is null)"; empty for an
// administrator. The names are quoted.
QString FlowPatternUserCondition();
// Opens the mapper's rows whose upper-cased name equals the name upper-cased (a bound value).
void FlowOpenByUpperName(TSQLObject3 *dm, const QString &name);
// The ids as the list text "( 12, 15 )".
QString FlowIdListOf(const QList<TObjectID> &ids);
