// Workflow patterns, their objects and links, and the action of a step on a document.
#include "flow_pattern.h"

#include "flow_monitor.h"

#include <flow/flow_doc.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_sql.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/script/fw_script.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree_rights_add.h>
#include <core/system/sys_pd_user_group.h>
#include <core/sql/sql_params.h>

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <memory>

// Defines workflow patterns as graphs of pattern objects joined by links, starts instances of them
// and performs the action of a step on a document. TpdFlowPattern loads its links and objects on
// demand, StartSteps finds the entry points from them, and StartInstance saves a monitor line for
// each. Later a line calls TpdFlowObject::Process, which closes, reopens or deletes the document,
// runs a registered procedure, or asks for the next step. That question goes through the one
// shared chooser returned here by reference, which has to be set before a condition step without a
// procedure runs. Queries pass through mappers looked up by class.
TFlowWorkflowChooser &FlowWorkflowChooser()
{
    static TFlowWorkflowChooser chooser;
    return chooser;
}

namespace {

// A temporary object of the class is created just to look up its mapper. The mapper is used after
// the probe is freed, and callers do not own it.
TSQLObject3 *mapperOf(TDMSession *session, TPDClass cls)
{
    std::unique_ptr<TPDObject> probe(TPDObject::Create(cls, session));
    return static_cast<TSQLObject3 *>(GetDMObjectOf(session, probe.get()));
}

// Fills the list from the rows of the item class whose column equals the id, in id order.
void fillWhereId(TPDList *list, TPDClass itemClass, const QString &column, TObjectID id)
{
    TSQLObject3 *dm = mapperOf(list->Session(), itemClass);
    // Only the id is bound. The column name goes into the SQL text as it is, so callers must pass
    // a fixed name, never input.
    TSQLParams params;
    BindID(params, QStringLiteral("OWNER_ID"), id);
    dm->OpenSQLWithParams(dm->SelectSQL() + QStringLiteral(" where ") + column
            + QStringLiteral(" = :OWNER_ID order by ") + dm->IdFieldName(),
        QString(), params);
    list->Fill(itemClass, dm);
}

// Fills a new list of the owner from the rows that open leaves on the item class's mapper.
template <typename List, typename Mapper>
List *fillOpened(TFWObject *owner, TPDClass itemClass, const std::function<void(Mapper *)> &open)
{
    auto list = std::make_unique<List>(owner);
    // The cast is unchecked: Mapper has to be the class registered as the mapper of itemClass. If
    // open or Fill throws, the unique_ptr frees the list.
    auto *dm = static_cast<Mapper *>(mapperOf(list->Session(), itemClass));
    open(dm);
    list->Fill(itemClass, dm);
    return list.release();
}

} // namespace

// Compares whole names without regard to case, because both sides go through upper. Several rows
// may match, and no order is set. The mapper's table must have a Name column.
void FlowOpenByUpperName(TSQLObject3 *dm, const QString &name)
{
    TSQLParams params;
    BindText(params, QStringLiteral("NAME_VALUE"), name);
    dm->OpenSQLWithParams(
        dm->SelectSQL() + QStringLiteral(" where upper(Name) = upper(:NAME_VALUE)"), QString(),
        params);
}

// Rebuilds a bracketed id list for use after an SQL in, instead of passing the caller's text on.
// For "(12, 30,,41)" the brackets are cut, the empty part is skipped and the parts 12, 30 and 41
// go to SQLNumberList. Text without both brackets, or "()" with nothing inside, raises EFWError.
QString FlowIdListText(const QString &ids)
{
    QString inner = ids.trimmed();
    if (!inner.startsWith(QLatin1Char('(')) || !inner.endsWith(QLatin1Char(')')))
        throw EFWError(QStringLiteral("Некорректный список идентификаторов: ") + ids);
    inner = inner.mid(1, inner.size() - 2);
    QVariantList values;
    for (const QString &part : inner.split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << part.trimmed();
    if (values.isEmpty())
        throw EFWError(QStringLiteral("Некорректный список идентификаторов: ") + ids);
    return QStringLiteral("( ") + SQLNumberList(values) + QStringLiteral(" )");
}

// The text begins with and, so it can only be appended to a query that already has a where. For an
// administrator, or when there is no active user, it is empty and adds no condition.
QString FlowPatternUserCondition()
{
    if (IsAdministrator() || !ActiveUser())
        return QString();
    QStringList names;
    AddGroupChainNames(names, ActiveUser());
    // Groups reached by more than one path would otherwise repeat in the in list.
    names.removeDuplicates();
    if (names.isEmpty())
        return QString();
    QStringList quoted;
    for (const QString &name : std::as_const(names))
        quoted << SQLQuote(name);
    // The outer brackets keep the or parts from overriding the conditions before them. Patterns
    // with an empty or null user_group stay visible whatever groups the user has.
    return QStringLiteral(" and (user_group in (") + quoted.join(QLatin1Char(','))
           + QStringLiteral(") or user_group = '' or user_group is null)");
}

// Produces the bracketed form that FlowIdListText accepts: ids 12 and 30 become "( 12, 30 )".
// Process rejects an empty target list before it calls this.
QString FlowIdListOf(const QList<TObjectID> &ids)
{
    QStringList texts;
    for (TObjectID id : ids)
        texts << IDToStr(id);
    return QStringLiteral("( ") + texts.join(QStringLiteral(", ")) + QStringLiteral(" )");
}

// --- TpdFlowObject ------------------------------------------------------------------------------

TpdFlowObject::TpdFlowObject(TFWObject *owner)
    : TPDObject(owner)
{ }

// The position of a name is the kind number stored in object_type. OpenByInputClass relies on the
// condition procedure being number 3, so new kinds belong at the end.
QStringList TpdFlowObject::KindNames()
{
    return {QStringLiteral("Бизнес операция"), QStringLiteral("Процедура закрытия"),
        QStringLiteral("Процедура экспорта"), QStringLiteral("Процедура условия"),
        QStringLiteral("Выбор ИЗ")};
}

// Created on first use and owned by the object; the mapper reads and writes the kind through
// ObjectType.ValueIndex.
TPickObject *TpdFlowObject::ObjectType()
{
    if (!m_objectType)
        m_objectType = new TPickObject(this, KindNames());
    return m_objectType;
}

int TpdFlowObject::ObjectTypeInt()
{
    return ObjectType()->ValueIndex();
}

void TpdFlowObject::SetObjectTypeInt(int v)
{
    ObjectType()->SetValueIndex(v);
}

TObjectID TpdFlowObject::ProcessInID()
{
    return ReferenceID(m_processInId, m_processIn);
}

void TpdFlowObject::SetProcessInID(TObjectID v)
{
    SetReference(m_processInId, m_processIn, v);
}

TpdProcessIn *TpdFlowObject::ProcessIn()
{
    return GetReference(m_processIn, m_processInId);
}

// Returns a null id except in two cases: a forward export returns what its procedure returns, and
// a condition without a procedure returns the chosen pattern object. The line is used only in that
// condition branch. The flag deleted is reset first, so the caller never sees a leftover value.
TObjectID TpdFlowObject::Process(
    TpdFlowDoc *doc, bool forward, bool &deleted, TObjectID nextProcessId, TpdFlowMonitorLine *line)
{
    deleted = false;
    const int kind = ObjectTypeInt();
    if (kind == FlowStep::Operation) {
        if (forward) {
            doc->CloseDoc();
            // Save follows the status change at once, here and after OpenDoc, so the new status is
            // stored before control returns.
            doc->Save();
        } else if (doc->Status() != FlowStatus::InWork && doc->Status() != FlowStatus::Imported) {
            doc->OpenDoc();
            doc->Save();
        } else {
            // A document that is InWork or Imported has no closing to undo, so stepping back
            // removes it. A closed one is reopened instead, and only a further step back, once it
            // is InWork, deletes it.
            doc->Delete();
            deleted = true;
        }
        return TObjectID();
    }
    bool cancel = false;
    // With a procedure set, forward runs m_proc for Close and Export, and back runs m_procBack for
    // the same two kinds. A combination outside these, such as stepping back an Export whose
    // m_procBack is empty, does nothing and returns a null id.
    if (!m_proc.isEmpty()) {
        if (forward && kind == FlowStep::Export)
            return TFlowExportFactory::Instance()->Execute(
                m_proc, GetSession(), doc->GetID(), nextProcessId, QString(), nullptr, nullptr);
        if (forward && kind == FlowStep::Close)
            TFlowCloseFactory::Instance()->Execute(m_proc, doc, doc->FlowProcessInID(), cancel);
        else if (!forward && (kind == FlowStep::Close || kind == FlowStep::Export)
            && !m_procBack.isEmpty())
            TFlowOpenFactory::Instance()->Execute(m_procBack, doc, doc->FlowProcessInID(), cancel);
        return TObjectID();
    }
    // From here on m_proc is empty, which only a condition step may have; it gets its answer from
    // the user instead.
    if (kind != FlowStep::Condition)
        throw EFWError(QStringLiteral("Не заполнена процедура в бизнес объекте ") + m_name
            + QStringLiteral("."));
    // Collects the far ends of the links that leave the line's current pattern object. With links
    // 12 to 15, 12 to 18 and 15 to 20, a line at 12 gets 15 and 18.
    QList<TObjectID> targets;
    TpdFlowLinkList *links = line->FlowPattern()->Lines();
    for (int i = 0; i < links->Count(); ++i)
        if (links->ItemAt(i)->FlowObjectInId() == line->FlowPatternObjectId())
            targets << links->ItemAt(i)->FlowObjectOutId();
    // Checked before the chooser is called, so a pattern with no way out is reported as a pattern
    // error and not as a cancelled choice.
    if (targets.isEmpty())
        throw EFWError(
            QStringLiteral("Некоректный бизнес процесс. Нет выхода из процедуры условия ") + m_name
            + QStringLiteral("."));
    QVariant chosen;
    // A chooser that is not set and one that returns false end the same way, with an exception, so
    // the caller does not go on with a null next step.
    if (!FlowWorkflowChooser()
        || !FlowWorkflowChooser()(
            FlowBook::ConditionTargets, QStringLiteral("ID"), 1, FlowIdListOf(targets), chosen))
        throw EFWError(QStringLiteral("Прервано пользователем."));
    // Only a variant that really holds a TObjectID is read directly; any other type is turned into
    // text and parsed as an id.
    return chosen.canConvert<TObjectID>() && chosen.userType() == qMetaTypeId<TObjectID>()
        ? chosen.value<TObjectID>()
        : StrToID(chosen.toString());
}

TpdFlowObjectList::TpdFlowObjectList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdFlowObject::staticMetaObject);
}

TpdFlowObjectList *TpdFlowObjectList::CreateByInputClass(TFWObject *owner, const QString &className)
{
    return fillOpened<TpdFlowObjectList, TdmFlowObject>(owner, &TpdFlowObject::staticMetaObject,
        [&](TdmFlowObject *dm) { dm->OpenByInputClass(className); });
}

TpdFlowObjectList *TpdFlowObjectList::CreateByName(TFWObject *owner, const QString &name)
{
    return fillOpened<TpdFlowObjectList, TdmFlowObject>(
        owner, &TpdFlowObject::staticMetaObject, [&](TdmFlowObject *dm) { dm->OpenByName(name); });
}

// --- TpdFlowPattern -----------------------------------------------------------------------------

TpdFlowPattern::TpdFlowPattern(TFWObject *owner)
    : TPDObject(owner)
{ }

// Marks the pattern modified on every call, even when the new bytes equal the old ones.
void TpdFlowPattern::SetChart(const QByteArray &v)
{
    m_chart = v;
    SetModified(true);
}

// Queried once and then kept, with the pattern as owner. Later calls return the same list, so
// links stored elsewhere after the first call do not appear in it.
TpdFlowLinkList *TpdFlowPattern::Lines()
{
    if (!m_lines) {
        m_lines = new TpdFlowLinkList(this);
        fillWhereId(
            m_lines, &TpdFlowLink::staticMetaObject, QStringLiteral("flow_pattern_id"), GetID());
    }
    return m_lines;
}

// Cached in the same way as Lines, with its own query on first use.
TpdFlowPatternObjectList *TpdFlowPattern::Objects()
{
    if (!m_objects) {
        m_objects = new TpdFlowPatternObjectList(this);
        fillWhereId(m_objects, &TpdFlowPatternObject::staticMetaObject,
            QStringLiteral("flow_pattern_id"), GetID());
    }
    return m_objects;
}

// A start step is one that links leave but none enter. With links 12 to 15, 11 to 15 and 15 to 20,
// the targets are 15 and 20, so the result is 11 and 12. A pure loop gives an empty result, and
// once there are links, objects without any are ignored.
QList<TObjectID> TpdFlowPattern::StartSteps()
{
    TpdFlowLinkList *links = Lines();
    QList<TObjectID> steps;
    if (links->Count() == 0) {
        // Without links the start is clear only if the pattern has exactly one object; with none
        // or several the result stays empty.
        if (Objects()->Count() == 1)
            steps << Objects()->Item(0)->GetID();
        return steps;
    }
    QList<TpdFlowLink *> sorted;
    QList<TObjectID> targets;
    for (int i = 0; i < links->Count(); ++i) {
        sorted << links->ItemAt(i);
        targets << links->ItemAt(i)->FlowObjectOutId();
    }
    // Ordering by source id makes the result independent of the order of the links, and with it
    // the line that StartInstance returns.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](TpdFlowLink *a, TpdFlowLink *b) { return a->FlowObjectInId() < b->FlowObjectInId(); });
    for (TpdFlowLink *link : sorted) {
        const TObjectID from = link->FlowObjectInId();
        // A step with several outgoing links appears once per link in sorted, so it is added only
        // the first time.
        if (!steps.contains(from) && !targets.contains(from))
            steps << from;
    }
    return steps;
}

// Creates one line per start step and returns the id of the last, which belongs to the start step
// with the highest id. For start steps 11 and 12 it returns the line at 12. Given a list, the
// lines are added to it and stay there; without one, each line object is freed at the end of its
// pass and only its row remains.
TObjectID TpdFlowPattern::StartInstance(TPDList *list, TObjectID orgId)
{
    TObjectID last;
    for (TObjectID step : StartSteps()) {
        std::unique_ptr<TpdFlowMonitorLine> own;
        TpdFlowMonitorLine *line = nullptr;
        if (list) {
            line = static_cast<TpdFlowMonitorLine *>(list->AddNew());
        } else {
            own = std::make_unique<TpdFlowMonitorLine>(GetSession());
            line = own.get();
        }
        line->SetFlowPatternId(GetID());
        line->SetFlowPatternObjectId(step);
        // Must come after SetFlowPatternObjectId, because StepKind reads the kind through that
        // reference. Operations begin as New, procedure steps directly as InWork.
        line->SetMonitorStatusInt(
            line->StepKind() == FlowStep::Operation ? LineStatus::New : LineStatus::InWork);
        line->SetOrgID(orgId);
        line->Save();
        // The name is the line's own id, which is known only after the first Save, hence the
        // second one.
        line->SetName(IDToStr(line->GetID()));
        line->Save();
        last = line->GetID();
    }
    // The id is still null when StartSteps found nothing, and in that case no line has been saved.
    if (last.isNull())
        throw EFWError(QStringLiteral("Некоректный бизнес процесс."));
    return last;
}

// Links go first because they refer to the pattern objects, then the objects, and the pattern
// itself last. A pattern without an id has no stored children to load, so that part is skipped.
void TpdFlowPattern::Delete()
{
    if (HasID()) {
        Lines()->DeleteAllAndSave();
        Objects()->DeleteAllAndSave();
    }
    TPDObject::Delete();
}

TpdFlowPatternList::TpdFlowPatternList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdFlowPattern::staticMetaObject);
}

TpdFlowPatternList *TpdFlowPatternList::CreateByName(TFWObject *owner, const QString &name)
{
    return fillOpened<TpdFlowPatternList, TdmFlowPattern>(owner, &TpdFlowPattern::staticMetaObject,
        [&](TdmFlowPattern *dm) { dm->OpenByName(name); });
}

// --- TpdFlowPatternObject -----------------------------------------------------------------------

TpdFlowPatternObject::TpdFlowPatternObject(TFWObject *owner)
    : TPDObject(owner)
{ }

TObjectID TpdFlowPatternObject::FlowObjectId()
{
    return ReferenceID(m_flowObjectId, m_flowObject);
}

void TpdFlowPatternObject::SetFlowObjectId(TObjectID v)
{
    // Both the id and the cached pointer are passed, since changing m_flowObjectId alone would
    // leave a loaded flow object of the previous id in use.
    SetReference(m_flowObjectId, m_flowObject, v);
}

TpdFlowObject *TpdFlowPatternObject::FlowObject()
{
    return GetReference(m_flowObject, m_flowObjectId);
}

TObjectID TpdFlowPatternObject::FlowPatternId()
{
    return ReferenceID(m_flowPatternId, m_flowPattern);
}

void TpdFlowPatternObject::SetFlowPatternId(TObjectID v)
{
    SetReference(m_flowPatternId, m_flowPattern, v);
}

TpdFlowPattern *TpdFlowPatternObject::FlowPattern()
{
    return GetReference(m_flowPattern, m_flowPatternId);
}

TpdFlowPatternObjectList::TpdFlowPatternObjectList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdFlowPatternObject::staticMetaObject);
}

// The ids come as bracketed text; a malformed list raises EFWError before the query is opened, and
// the new list is freed.
TpdFlowPatternObjectList *TpdFlowPatternObjectList::CreateByIds(
    TFWObject *owner, const QString &ids)
{
    return fillOpened<TpdFlowPatternObjectList, TdmFlowPatternObject>(owner,
        &TpdFlowPatternObject::staticMetaObject,
        [&](TdmFlowPatternObject *dm) { dm->OpenByIds(ids); });
}

TpdFlowPatternObjectList *TpdFlowPatternObjectList::CreateChoose(
    TFWObject *owner, TObjectID patternId, TObjectID objectId)
{
    return static_cast<TpdFlowPatternObjectList *>(TPDList::CreateBySQLFile(
        &TpdFlowPatternObjectList::staticMetaObject, owner, &TpdFlowPatternObject::staticMetaObject,
        QVariantList {QVariant::fromValue(patternId), QVariant::fromValue(objectId)},
        QVariantList {QStringLiteral("PatternID"), QStringLiteral("ObjectID")},
        QStringLiteral("CreateChoose")));
}

// --- TpdFlowLink --------------------------------------------------------------------------------

TpdFlowLink::TpdFlowLink(TFWObject *owner)
    : TPDObject(owner)
{ }

// In is the step a link leaves and Out the step it leads to, as Process and StartSteps use them.
// Both are ids of pattern objects, not of flow objects.
TObjectID TpdFlowLink::FlowObjectInId()
{
    return ReferenceID(m_inId, m_in);
}

void TpdFlowLink::SetFlowObjectInId(TObjectID v)
{
    SetReference(m_inId, m_in, v);
}

TpdFlowPatternObject *TpdFlowLink::FlowObjectIn()
{
    return GetReference(m_in, m_inId);
}

TObjectID TpdFlowLink::FlowObjectOutId()
{
    return ReferenceID(m_outId, m_out);
}

void TpdFlowLink::SetFlowObjectOutId(TObjectID v)
{
    SetReference(m_outId, m_out, v);
}

TpdFlowPatternObject *TpdFlowLink::FlowObjectOut()
{
    return GetReference(m_out, m_outId);
}

TpdFlowLinkList::TpdFlowLinkList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdFlowLink::staticMetaObject);
}

// --- mappers ------------------------------------------------------------------------------------

TdmFlowObject::TdmFlowObject(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFlowObject::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("ObjectType.ValueIndex"), QStringLiteral("object_type"));
    AddField(c, QStringLiteral("ProcessInID"), QStringLiteral("process_in_id"),
        QStringLiteral("FLOW_PROCESS_IN"));
    AddField(c, QStringLiteral("FlowPdClassIn"), QStringLiteral("flow_pd_class_in"));
    AddField(c, QStringLiteral("FlowPdClassOut"), QStringLiteral("flow_pd_class_out"));
    AddField(c, QStringLiteral("ProcString"), QStringLiteral("proc"));
    AddField(c, QStringLiteral("ProcStringBack"), QStringLiteral("proc_back"));
    AddField(c, QStringLiteral("IsMulti"), QStringLiteral("is_multi"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

void TdmFlowObject::OpenByName(const QString &name)
{
    FlowOpenByUpperName(this, name);
}

// Besides the objects taking this input class, it returns all of kind 3, the condition procedures,
// whatever their class. The class name is bound as a parameter.
void TdmFlowObject::OpenByInputClass(const QString &className)
{
    TSQLParams params;
    BindText(params, QStringLiteral("CLASS_NAME"), className);
    OpenSQLWithParams(SelectSQL()
            + QStringLiteral(" where flow_pd_class_in = :CLASS_NAME or  object_type = 3"
                             " order by flow_object_id"),
        QString(), params);
}

TdmFlowPattern::TdmFlowPattern(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFlowPattern::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("Chart"), QStringLiteral("Images"));
    AddField(c, QStringLiteral("UserGroup"), QStringLiteral("user_group"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

void TdmFlowPattern::OpenByName(const QString &name)
{
    FlowOpenByUpperName(this, name);
}

TdmFlowPatternObject::TdmFlowPatternObject(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFlowPatternObject::staticMetaObject;
    // In this table flow_object_id really refers to a flow object, unlike the column of the same
    // name in flow_monitor_line, which holds a pattern object's id.
    AddField(c, QStringLiteral("FlowObjectId"), QStringLiteral("flow_object_id"),
        QStringLiteral("FLOW_OBJECT"));
    AddField(c, QStringLiteral("FlowPatternId"), QStringLiteral("flow_pattern_id"));
    AddField(c, QStringLiteral("TreeNum"), QStringLiteral("TREE_NUM"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

// The rows come in id order, not in the order of the text: "(30, 12)" gives 12 and then 30.
void TdmFlowPatternObject::OpenByIds(const QString &ids)
{
    const QString list = FlowIdListText(ids);
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where flow_pattern_object_id in ") + list
            + QStringLiteral(" order by flow_pattern_object_id"),
        QString(), TSQLParams());
}

TdmFlowLink::TdmFlowLink(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFlowLink::staticMetaObject;
    // Both ends refer to the pattern object table, so one flow object placed twice in a pattern
    // has separate links for each place.
    AddField(c, QStringLiteral("FlowObjectInId"), QStringLiteral("flow_object_in_id"),
        QStringLiteral("FLOW_PATTERN_OBJECT"));
    AddField(c, QStringLiteral("FlowObjectOutId"), QStringLiteral("flow_object_out_id"),
        QStringLiteral("FLOW_PATTERN_OBJECT"));
    AddField(c, QStringLiteral("FlowPatternId"), QStringLiteral("flow_pattern_id"),
        QStringLiteral("FLOW_PATTERN"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}
