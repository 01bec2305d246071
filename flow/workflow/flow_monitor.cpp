// Monitor lines and monitors.
#include "flow_monitor.h"

#include "flow_pattern.h"

#include <flow/flow_doc.h>
#include <flow/flow_doc_sql.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_sql.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>
#include <core/script/fw_script.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_common_rights.h>

#include <memory>

// Carries the steps of running workflow instances and turns a line into an action on its document.
// ProcessLine fetches the document through documentIn, which climbs from a procedure line through
// its parents to an operation line, then loads the flow object and hands both to
// TpdFlowObject::Process. The line lists and FilterByRights select which lines a caller sees,
// while the mapper classes tie properties to columns and build the queries.
// RegisterWorkflowClasses pairs the persistent classes of both this unit and the pattern unit with
// their mappers.
TpdFlowMonitorLine::TpdFlowMonitorLine(TFWObject *owner)
    : TPDObject(owner)
{ }

// The position of a name is the status number: 0 to 3 match New, InWork, Closed and Imported in
// LineStatus. The number goes to the line_status column, so reordering the names would change the
// meaning of stored rows.
QStringList TpdFlowMonitorLine::StatusNames()
{
    return {QStringLiteral("Новый объект"), QStringLiteral("В обработке"), QStringLiteral("Закрыт"),
        QStringLiteral("Импортирован")};
}

TObjectID TpdFlowMonitorLine::FlowPatternObjectId()
{
    return ReferenceID(m_patternObjectId, m_patternObject);
}

void TpdFlowMonitorLine::SetFlowPatternObjectId(TObjectID v)
{
    // The id and the cached pointer describe one object, so both go to the helper. Writing
    // m_patternObjectId alone would leave an already loaded object of the old id in place.
    SetReference(m_patternObjectId, m_patternObject, v);
}

TpdFlowPatternObject *TpdFlowMonitorLine::FlowPatternObject()
{
    return GetReference(m_patternObject, m_patternObjectId);
}

TObjectID TpdFlowMonitorLine::FlowPatternId()
{
    return ReferenceID(m_patternId, m_pattern);
}

void TpdFlowMonitorLine::SetFlowPatternId(TObjectID v)
{
    SetReference(m_patternId, m_pattern, v);
}

TpdFlowPattern *TpdFlowMonitorLine::FlowPattern()
{
    return GetReference(m_pattern, m_patternId);
}

// Built on first use with the line as its owner. The mapper reaches it through the path
// MonitorStatus.ValueIndex, so it must not be null even for a line that has not been loaded yet.
TPickObject *TpdFlowMonitorLine::MonitorStatus()
{
    if (!m_status)
        m_status = new TPickObject(this, StatusNames());
    return m_status;
}

int TpdFlowMonitorLine::MonitorStatusInt()
{
    return MonitorStatus()->ValueIndex();
}

void TpdFlowMonitorLine::SetMonitorStatusInt(int v)
{
    MonitorStatus()->SetValueIndex(v);
}

// A line without a pattern object, or whose pattern object has no flow object, counts as an
// Operation.
int TpdFlowMonitorLine::StepKind()
{
    TpdFlowPatternObject *step = FlowPatternObject();
    return step && step->FlowObject() ? step->FlowObject()->ObjectTypeInt() : FlowStep::Operation;
}

TpdFlowDoc *TpdFlowMonitorLine::documentIn(TDMSession *session)
{
    // Only an Operation line names its document by m_idDoc; the other kinds borrow the one of
    // their parent. For a Condition line under a Close line under an Operation line, the call
    // recurses twice and uses the Operation line's m_idDoc.
    if (StepKind() != FlowStep::Operation) {
        if (m_parentId.isNull())
            throw EFWError(QStringLiteral("Неверная настройка бизнес процесса."));
        std::unique_ptr<TpdFlowMonitorLine> parent(new TpdFlowMonitorLine(session));
        parent->Load(m_parentId);
        // A parent that has no id after Load fails with the same message as a line without a
        // parent id.
        if (!parent->HasID())
            throw EFWError(QStringLiteral("Неверная настройка бизнес процесса."));
        // The document is created in the session passed down, not under the parent, which is freed
        // on return.
        return parent->documentIn(session);
    }
    TpdProcessIn *process = FlowPatternObject()->FlowObject()->ProcessIn();
    const QString className = process ? process->PDSClass() : QString();
    // A process naming a class that is not registered cannot make the line's document.
    TPDClass cls = FindPDClass(className);
    // The inherits test is what makes the static_cast below valid: only a class derived from
    // TpdFlowDoc gets past it.
    if (!cls || !cls->inherits(&TpdFlowDoc::staticMetaObject))
        throw EFWError(QStringLiteral("Класс документа \"") + className
            + QStringLiteral("\" не зарегистрирован. Проверьте настройку бизнес процесса."));
    return static_cast<TpdFlowDoc *>(
        TPDObject::CreateById(cls, session, TObjectID::fromDouble(m_idDoc)));
}

TpdFlowDoc *TpdFlowMonitorLine::GetLineDocument()
{
    return documentIn(GetSession());
}

// The document and a freshly loaded flow object live only for this call. The line passes itself
// along because a condition step needs its pattern and pattern object to find the outgoing links.
// The result is whatever Process returns, often a null id, and deleted tells whether the document
// was removed.
TObjectID TpdFlowMonitorLine::ProcessLine(bool forward, bool &deleted, TObjectID nextProcessId)
{
    std::unique_ptr<TpdFlowDoc> doc(GetLineDocument());
    std::unique_ptr<TpdFlowObject> step(new TpdFlowObject(GetSession()));
    step->Load(FlowPatternObject()->FlowObjectId());
    return step->Process(doc.get(), forward, deleted, nextProcessId, this);
}

TpdFlowMonitorLineList::TpdFlowMonitorLineList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdFlowMonitorLine::staticMetaObject);
}

namespace {

// The probe exists only to look up the mapper of its class. The mapper is used after the probe is
// gone, and callers do not free it.
TdmFlowMonitorLine *lineMapper(TDMSession *session)
{
    TpdFlowMonitorLine probe(session);
    return static_cast<TdmFlowMonitorLine *>(GetDMObjectOf(session, &probe));
}

// Two different ids share a column name here: a.flow_object_id holds a pattern object's id,
// b.flow_object_id a flow object's. If flow object 7 is used by pattern objects 12 and 30, lines
// at either one match, whichever pattern they belong to. The line lineId itself is left out. The
// text starts with an alias, so SelectSQL has to end at the table name.
QString atObjectSql(TdmFlowMonitorLine *dm, int status, TObjectID lineId, TObjectID flowObjectId)
{
    return dm->SelectSQL()
        + QStringLiteral(
            " a, flow_pattern_object b where  a.flow_object_id =  b.flow_pattern_object_id and "
            " b.flow_object_id  = ")
        + SQLNumber(IDToStr(flowObjectId)) + QStringLiteral(" and  a.line_status = ")
        + SQLNumber(status) + QStringLiteral(" and  a.flow_monitor_line_id <> ")
        + SQLNumber(IDToStr(lineId));
}

} // namespace

// The caller owns the returned list; until release the unique_ptr frees it if the query or the
// filling throws.
TpdFlowMonitorLineList *TpdFlowMonitorLineList::CreateAtObject(
    TFWObject *owner, int status, TObjectID lineId, TObjectID flowObjectId)
{
    auto list = std::make_unique<TpdFlowMonitorLineList>(owner);
    TdmFlowMonitorLine *dm = lineMapper(list->Session());
    dm->OpenAtObject(status, lineId, flowObjectId);
    list->Fill(&TpdFlowMonitorLine::staticMetaObject, dm);
    return list.release();
}

TpdFlowMonitorLineList *TpdFlowMonitorLineList::CreateByOrg(TFWObject *owner, TObjectID orgId)
{
    return static_cast<TpdFlowMonitorLineList *>(TPDList::CreateBySQLFile(
        &TpdFlowMonitorLineList::staticMetaObject, owner, &TpdFlowMonitorLine::staticMetaObject,
        QVariantList {QVariant::fromValue(orgId)}, QVariantList {QStringLiteral("OrgID")},
        QStringLiteral("CreateByOrg")));
}

void FilterByRights(TPDList *lines)
{
    if (!lines)
        return;
    // Runs from the end so that removing a line does not shift the ones still to be visited. If a
    // node is not found, the exception leaves the lines after this index already filtered.
    for (int i = lines->Count() - 1; i >= 0; --i) {
        auto *line = static_cast<TpdFlowMonitorLine *>(lines->Item(i));
        TpdFlowPatternObject *step = line->FlowPatternObject();
        const qint64 number = step ? step->TreeNum() : 0;
        if (number == 0)
            continue;
        TpdTree *node = FindTreeNodeByNum(int(number), QString());
        if (!node)
            throw EFWError(
                QStringLiteral("Узел дерева ") + QString::number(number) + QStringLiteral(" не найден."));
        if (!IsTreeNodeEnabled(node))
            delete line;
    }
}

TpdFlowMonitor::TpdFlowMonitor(TFWObject *owner)
    : TPDObject(owner)
{ }

TpdFlowMonitorList::TpdFlowMonitorList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdFlowMonitor::staticMetaObject);
}

TdmFlowMonitorLine::TdmFlowMonitorLine(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFlowMonitorLine::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("CountMax"), QStringLiteral("count_max"), QString(), 3);
    AddField(c, QStringLiteral("CountIn"), QStringLiteral("count_in"), QString(), 3);
    AddField(c, QStringLiteral("IdDoc"), QStringLiteral("id_doc"), QString(), 18, 0);
    // The column is called flow_object_id but stores the id of a pattern object, as the join in
    // atObjectSql expects.
    AddField(c, QStringLiteral("FlowPatternObjectId"), QStringLiteral("flow_object_id"),
        QStringLiteral("FLOW_PATTERN_OBJECT"));
    AddField(c, QStringLiteral("FlowPatternId"), QStringLiteral("flow_pattern_id"),
        QStringLiteral("FLOW_PATTERN"));
    AddField(c, QStringLiteral("MonitorStatus.ValueIndex"), QStringLiteral("line_status"));
    AddField(c, QStringLiteral("ParentId"), QStringLiteral("parent_id"));
    AddField(c, QStringLiteral("ChildID"), QStringLiteral("flow_monitor_line_child_id"));
    AddField(c, QStringLiteral("OrgID"), QStringLiteral("org_id"));
    AddField(c, QStringLiteral("MolID"), QStringLiteral("mol_id"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

void TdmFlowMonitorLine::OpenByName(const QString &name)
{
    FlowOpenByUpperName(this, name);
}

void TdmFlowMonitorLine::OpenAtObject(int status, TObjectID lineId, TObjectID flowObjectId)
{
    OpenSQLWithParams(atObjectSql(this, status, lineId, flowObjectId), QString(), TSQLParams());
}

// Runs the same query as OpenAtObject and counts by walking the rows, so the query is left at its
// end.
int TdmFlowMonitorLine::CountAtObject(int status, TObjectID lineId, TObjectID flowObjectId)
{
    TSDQuery *q = OpenSQLWithParams(
        atObjectSql(this, status, lineId, flowObjectId), QString(), TSQLParams());
    int rows = 0;
    for (; !q->Eof(); q->Next())
        ++rows;
    return rows;
}

// The period text has to bring its own where, since the status conditions are appended with and.
// Type 0 keeps statuses 0, 1 and 3; a row with a null line_status matches neither type 0 nor type
// 1. Any other type adds no status condition.
void TdmFlowMonitorLine::OpenByListType(int listType)
{
    QString sql = SelectSQL() + MakePeriodWhere(Session(), QStringLiteral("changetime"));
    if (listType == 0)
        sql += QStringLiteral(" and line_status <> 2");
    else if (listType == 1)
        sql += QStringLiteral(" and  line_status = 2");
    OpenSQLWithParams(
        sql + QStringLiteral(" order by flow_monitor_line_id"), QString(), TSQLParams());
}

TdmFlowMonitor::TdmFlowMonitor(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFlowMonitor::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

void TdmFlowMonitor::OpenByName(const QString &name)
{
    FlowOpenByUpperName(this, name);
}

void RegisterWorkflowClasses()
{
    RegisterClassOnce(&TpdFlowObject::staticMetaObject, QStringLiteral("Объект процесса"),
        &TdmFlowObject::staticMetaObject);
    RegisterClassOnce(&TpdFlowPattern::staticMetaObject, QStringLiteral("Шаблон процесса"),
        &TdmFlowPattern::staticMetaObject);
    RegisterClassOnce(&TpdFlowPatternObject::staticMetaObject,
        QStringLiteral("Объект шаблона процесса"), &TdmFlowPatternObject::staticMetaObject);
    RegisterClassOnce(&TpdFlowMonitorLine::staticMetaObject, QStringLiteral("Линия монитора"),
        &TdmFlowMonitorLine::staticMetaObject);
    RegisterClassOnce(
        &TpdFlowMonitor::staticMetaObject, QStringLiteral("Монитор документооборота"), &TdmFlowMonitor::staticMetaObject);
    // The link class is registered with the SQL factory directly, without a caption. The lookup
    // before it keeps a repeated call from registering the pair again.
    TSQLObjectFactory *factory = TSQLObjectFactory::Instance();
    if (!factory->GetDMClass(&TpdFlowLink::staticMetaObject))
        factory->RegisterClasses(&TpdFlowLink::staticMetaObject, &TdmFlowLink::staticMetaObject);
}
