// Business processes.
#include "flow_pd_process_in.h"

#include "flow_pd_process_out.h"
#include "flow_pd_task.h"
#include "flow_pd_type.h"
#include "flow_sql.h"
#include "scheduled/flow_pd_process_update.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <memory>

// Loads business processes from flow_process_in, keeps their references and row lists, and saves
// or deletes them together. A loader has the data object open a query, whose condition goes
// through openWhere, and the rows are then read into objects, so opening comes first. References
// and lists are kept after first use and shared by later calls, including Save and Delete. The id
// and the number of the tree node are set through each other, and a changed number also takes
// class and name from the node's form. That step needs a form lookup to be installed here
// beforehand.
TProcessFormLookup &ProcessFormLookup()
{
    // Built on the first call, so code that runs during static initialization elsewhere can
    // already install its lookup.
    static TProcessFormLookup lookup;
    return lookup;
}

namespace {

// The kinds of the seven lists, in the order of their slots.
constexpr int ListKinds[7] = {-1, TpdProcessOut::KindExport, TpdProcessOut::KindOpen, TpdProcessOut::KindClose,
                              TpdProcessOut::KindPrint, TpdProcessOut::KindCheck, TpdProcessOut::KindUpdate};

} // namespace

TpdProcessIn::TpdProcessIn(TFWObject *owner)
    : TPDObject(owner)
{ }

// The object comes back whether or not a row was found, because the result of the load is dropped.
// A caller that must know has to test the object.
TpdProcessIn *TpdProcessIn::CreateByKod(TFWObject *owner, const QString &kod)
{
    auto *p = new TpdProcessIn(owner);
    p->LoadByKodValue(kod);
    return p;
}

TpdProcessIn *TpdProcessIn::CreateByOperationCode(TFWObject *owner, TObjectID bsoFormId, int operationCode)
{
    // Held by the smart pointer until the end, so an exception from the query does not leave the
    // object behind.
    auto p = std::make_unique<TpdProcessIn>(owner);
    auto *dm = static_cast<TSQLpdProcessIn *>(GetDMObjectOf(p->GetSession(), p.get()));
    dm->OpenByOperationCode(operationCode, bsoFormId);
    // One fetch takes the first row, which is the process with the lowest id because openWhere
    // sorts by id. Without a match the object is returned unfilled.
    dm->FetchNext(p.get());
    return p.release();
}

// A reference is held as an id and an object. Getter and setter hand both to the framework
// helpers, so neither member should be changed on its own.
TObjectID TpdProcessIn::SequenceID()
{
    return ReferenceID(m_sequenceId, m_sequence);
}

void TpdProcessIn::SetSequenceID(TObjectID v)
{
    SetReference(m_sequenceId, m_sequence, v);
}

TObjectID TpdProcessIn::TaskID()
{
    return ReferenceID(m_taskId, m_task);
}

void TpdProcessIn::SetTaskID(TObjectID v)
{
    SetReference(m_taskId, m_task, v);
}

void TpdProcessIn::SetKod(const QString &v)
{
    SetStringField(m_kod, v);
}

TObjectID TpdProcessIn::FlowTypeId()
{
    return ReferenceID(m_flowTypeId, m_flowType);
}

void TpdProcessIn::SetFlowTypeId(TObjectID v)
{
    SetReference(m_flowTypeId, m_flowType, v);
}

TObjectID TpdProcessIn::TreeID()
{
    return ReferenceID(m_treeId, m_tree);
}

// Translates the form of a tree node into a class name and a caption. It throws both when no
// lookup is installed and when the lookup does not know the form, so callers go on only with an
// accepted answer. The empty lookup is tested first because calling an empty std::function would
// throw its own exception.
void TpdProcessIn::formOfNode(TpdTree *node, QString &pdClass, QString &caption)
{
    const TProcessFormLookup &lookup = ProcessFormLookup();
    if (!lookup || !lookup(node->Form(), pdClass, caption))
        throw EFWError(QStringLiteral("Форма ") + node->Form() + QStringLiteral("не найдена"));
}

// Stores the node and brings the number in step through SetTreeNum, which calls back here with the
// same id. The return on a false SetReference ends that circle. While the object is not idle only
// the reference is set, with nothing derived from it. A null id stops here too, which lets
// SetTreeNum(0) clear the reference without looking for a node.
void TpdProcessIn::SetTreeID(TObjectID v)
{
    if (!SetReference(m_treeId, m_tree, v) || !IsIdle() || v.isNull())
        return;
    TpdTree *node = Tree();
    SetTreeNum(node->Num());
    if (m_pdsClass.isEmpty() && m_name.isEmpty() && m_kod.isEmpty()) {
        QString cls;
        QString caption;
        formOfNode(node, cls, caption);
        SetPDSClass(cls);
        SetName(caption);
        SetKod(QString::number(m_treeNum));
    }
}

// The counterpart of SetTreeID. For example, SetTreeNum(40) stores 40, finds the node and passes
// its id to SetTreeID, which calls SetTreeNum(40) again; that call changes nothing and returns at
// the first test. A changed number replaces class and name with those of the node's form, even
// when they were filled before.
void TpdProcessIn::SetTreeNum(int v)
{
    if (!SetIntegerField(m_treeNum, v) || !IsIdle())
        return;
    // Number 0 stands for no node: the reference is cleared, while class and name keep their
    // values.
    if (v == 0) {
        SetTreeID(TObjectID());
        return;
    }
    TpdTree *node = FindTreeNodeByNum(v, QString());
    if (!node)
        throw EFWError(QStringLiteral("Узел дерева ") + QString::number(v) + QStringLiteral("не найден"));
    QString cls;
    QString caption;
    formOfNode(node, cls, caption);
    SetPDSClass(cls);
    SetName(caption);
    // Comes last, so class and name are already set when SetTreeID tests whether they are empty.
    SetTreeID(node->GetID());
}

TpdTree *TpdProcessIn::Tree()
{
    return GetReference(m_tree, m_treeId);
}

TpdTask *TpdProcessIn::Task()
{
    return GetReference(m_task, m_taskId);
}

QString TpdProcessIn::TaskKod()
{
    return Task()->Kod();
}

QString TpdProcessIn::TaskName()
{
    return Task()->Name();
}

QString TpdProcessIn::TaskShortName()
{
    return Task()->ShortName();
}

TpdFlowType *TpdProcessIn::FlowType()
{
    return GetReference(m_flowType, m_flowTypeId);
}

// Only the id is taken over. The object passed in is not kept, so its ownership stays with the
// caller, and null clears the reference.
void TpdProcessIn::SetFlowType(TpdFlowType *type)
{
    SetFlowTypeId(type ? type->GetID() : TObjectID());
}

QString TpdProcessIn::FlowTypeName()
{
    return FlowType()->Name();
}

QString TpdProcessIn::FlowTypeShortName()
{
    return FlowType()->ShortName();
}

TpdSequences *TpdProcessIn::Sequence()
{
    return GetReference(m_sequence, m_sequenceId);
}

void TpdProcessIn::SetSequence(TpdSequences *sequence)
{
    SetSequenceID(sequence ? sequence->GetID() : TObjectID());
}

QString TpdProcessIn::SequenceName()
{
    return Sequence()->Name();
}

// Creates the list of a slot on first use and returns the same one afterwards, so changes made
// through one call are seen by the next. The slot must be 0 to 6, as it indexes both m_lists and
// ListKinds; slot 2, for example, gets KindOpen. A new kind needs its entry at the same position
// in both.
TpdProcessOutList *TpdProcessIn::processList(int slot)
{
    // The id is read at this moment only: a list made earlier is not rebuilt when the process id
    // changes.
    if (!m_lists[slot])
        m_lists[slot] = TpdProcessOutList::CreateByProcessIn(this, ListKinds[slot], false, GetID());
    return m_lists[slot];
}

TpdProcessOutList *TpdProcessIn::ProcessList()
{
    return processList(0);
}

TpdProcessOutList *TpdProcessIn::ProcessOutList()
{
    return processList(1);
}

TpdProcessOutList *TpdProcessIn::ProcessOpenList()
{
    return processList(2);
}

TpdProcessOutList *TpdProcessIn::ProcessCloseList()
{
    return processList(3);
}

TpdProcessOutList *TpdProcessIn::ProcessPrintList()
{
    return processList(4);
}

TpdProcessOutList *TpdProcessIn::ProcessCheckList()
{
    return processList(5);
}

TpdProcessOutList *TpdProcessIn::ProcessUpdateList()
{
    return processList(6);
}

TpdFlowProcessUpdateList *TpdProcessIn::FlowProcessUpdateList()
{
    // Created once and kept, like the row lists, so Delete works on the same bindings that callers
    // have edited.
    if (!m_bindings)
        m_bindings = TpdFlowProcessUpdateList::CreateByProcess(this, GetID());
    return m_bindings;
}

// Passes the own id along, so a stored process does not count as a duplicate of itself. The answer
// is also false when the data object does not offer IDMProcessIn.
bool TpdProcessIn::KodExists()
{
    auto *dm = qobject_cast<IDMProcessIn *>(GetDMObjectOf(GetSession(), this));
    return dm && dm->KodExists(m_kod, GetID());
}

// Letter case does not matter. If several rows share the kod, the one with the lowest id is
// loaded; without a match the result is false.
bool TpdProcessIn::LoadByKodValue(const QVariant &key)
{
    auto *dm = qobject_cast<IDMProcessIn *>(GetDMObjectOf(GetSession(), this));
    dm->OpenByKod(key.toString());
    return GetDMObjectOf(GetSession(), this)->FetchNext(this);
}

// Property names are compared without regard to case, so "treenum" finds the caption of TreeNum. A
// name that is not in the table goes to the base class, which keeps inherited properties working.
bool TpdProcessIn::GetPropertyCaption(const QString &name, QString &caption) const
{
    static const QList<QPair<const char *, const char *>> captions = {
        {"Form", "Диалоговая форма"},
        {"ProcImport", "Процедура импорта"},
        {"ProcCreate", "Процедура создания"},
        {"ProcClose", "Процедура закрытия"},
        {"ProcOpen", "Процедура открытия"},
        {"PDSClass", "PD-класс"},
        {"SequenceName", "Нумератор"},
        {"TaskKod", "Код задачи"},
        {"Kod", "Код"},
        {"Name", "Название"},
        {"TreeNum", "Узел дерева"},
        {"TaskShortName", "Краткое название задачи"},
        {"TaskName", "Название задачи"},
        {"FlowTypeName", "Тип бизнес-процесса"},
    };
    for (const auto &c : captions) {
        if (name.compare(QLatin1String(c.first), Qt::CaseInsensitive) == 0) {
            // The captions are stored as UTF-8 bytes and must be decoded as such, or the Cyrillic
            // text would be garbled.
            caption = QString::fromUtf8(c.second);
            return true;
        }
    }
    return TPDObject::GetPropertyCaption(name, caption);
}

// Writes the loaded references first, then the rows, then the process itself. A reference that was
// never loaded is a null pointer and is skipped, so saving does not fetch it; one without an id is
// skipped as well.
void TpdProcessIn::Save()
{
    for (TPDObject *ref : {static_cast<TPDObject *>(m_task), static_cast<TPDObject *>(m_sequence),
             static_cast<TPDObject *>(m_flowType)}) {
        if (ref && ref->HasID())
            ref->Save();
    }
    // Slot 0 is the only list saved here. The lists of slots 1 to 6 are separate objects, so edits
    // made in them are not written by this step.
    if (m_lists[0])
        m_lists[0]->SaveAll();
    TPDObject::Save();
}

// Removes the dependent records before the process they belong to. Without an id there is nothing
// stored to look up, and only the base class runs.
void TpdProcessIn::Delete()
{
    if (HasID()) {
        FlowProcessUpdateList()->DeleteAllAndSave();
        // Rows guarded by a check row refer to it: they go first.
        TpdProcessOutList *rows = ProcessList();
        // Runs from the end, so removing a row does not shift the ones still to be visited: with
        // rows 0 to 2, deleting 2 leaves 0 and 1 in place.
        for (int i = rows->Count() - 1; i >= 0; --i) {
            if (!rows->ItemAt(i)->CheckProcID().isNull())
                rows->DeleteAt(i);
        }
        // Writes the first deletions before the check rows are touched. Leaving this out would put
        // both groups into one pass and lose the order between them.
        rows->SaveAll();
        rows->DeleteAllAndSave();
    }
    TPDObject::Delete();
}

TpdProcessInList::TpdProcessInList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdProcessIn::staticMetaObject);
}

namespace {

// Shared body of the factory methods: the callback chooses and opens the query, and the rows
// become items of the new list, which is created with the given owner. The callback answers false
// when it opened nothing, and the list then stays empty.
TpdProcessInList *fillProcesses(TFWObject *owner, TPDClass itemClass,
                                const std::function<bool(IDMProcessIn *)> &open)
{
    // Without a class of its own the caller gets plain TpdProcessIn items. The class has to be set
    // before the list is filled, since it decides what is created.
    if (!itemClass)
        itemClass = &TpdProcessIn::staticMetaObject;
    auto *list = new TpdProcessInList(owner);
    list->SetPDClass(itemClass);
    FillSysList(list, &TSQLpdProcessIn::staticMetaObject, [&](TDMObject *dm) {
        // A query that was not opened leaves no result to read.
        if (!open(qobject_cast<IDMProcessIn *>(dm)))
            static_cast<TSQLpdProcessIn *>(dm)->Dataset()->Close();
    });
    return list;
}

} // namespace

TpdProcessInList *TpdProcessInList::CreateByTreeNum(TFWObject *owner, int treeNum, TPDClass itemClass)
{
    return fillProcesses(owner, itemClass, [&](IDMProcessIn *dm) {
        dm->OpenByTreeNum(treeNum);
        return true;
    });
}

TpdProcessInList *TpdProcessInList::CreateByTaskKod(TFWObject *owner, int taskKod)
{
    return fillProcesses(owner, nullptr, [&](IDMProcessIn *dm) {
        dm->OpenByTaskKod(taskKod);
        return true;
    });
}

TpdProcessInList *TpdProcessInList::CreateByTreeNumPDClassForm(TFWObject *owner, const QString &pdClass, int treeNum,
                                                               const QString &form, TPDClass itemClass,
                                                               const QString &filter)
{
    return fillProcesses(owner, itemClass, [&](IDMProcessIn *dm) {
        // The data object takes its arguments in another order than this method. Class, form and
        // filter are all strings, so a mix-up would still compile.
        dm->OpenByTreeNumPDClassForm(pdClass, form, filter, treeNum);
        return true;
    });
}

TpdProcessInList *TpdProcessInList::CreateByPDClassAndForm(TFWObject *owner, const QString &pdClass,
                                                           const QString &form, TPDClass itemClass)
{
    return fillProcesses(owner, itemClass, [&](IDMProcessIn *dm) {
        dm->OpenByPDClassAndForm(pdClass, form);
        return true;
    });
}

// The names arrive as one text, such as 'A','B', and are split before the query so that each can
// be bound as a value.
TpdProcessInList *TpdProcessInList::CreateByPDClassList(TFWObject *owner, const QString &names,
                                                        const QString &treeNum)
{
    return fillProcesses(owner, nullptr, [&](IDMProcessIn *dm) {
        dm->OpenByPDClassList(SplitQuotedNames(names), treeNum);
        return true;
    });
}

TpdProcessInList *TpdProcessInList::CreateByPDClass(TFWObject *owner, const QString &pdClass)
{
    return fillProcesses(owner, nullptr, [&](IDMProcessIn *dm) {
        dm->OpenByPDClass(pdClass);
        return true;
    });
}

// A kind other than 0 or 1 gives an empty list, because OpenForSale then refuses and opens
// nothing.
TpdProcessInList *TpdProcessInList::CreateForSale(TFWObject *owner, TObjectID bsoFormId, int kind,
                                                  TObjectID typeOperationOutId, TObjectID typeOperationId,
                                                  TPDClass itemClass)
{
    return fillProcesses(owner, itemClass, [&](IDMProcessIn *dm) {
        return dm->OpenForSale(kind, bsoFormId, typeOperationOutId, typeOperationId);
    });
}

TSQLpdProcessIn::TSQLpdProcessIn(TDMSession *session)
    : TSQLObject3(session)
{
    // Pairs property names of TpdProcessIn with columns. They do not always agree: PDSClass is
    // stored in pd_class, the column the conditions below use. The node is stored twice, as
    // tree_id and tree_num, which is why the two setters keep them in step.
    const QMetaObject *c = &TpdProcessIn::staticMetaObject;
    AddField(c, QStringLiteral("Form"), QStringLiteral("Form"));
    AddField(c, QStringLiteral("SequenceID"), QStringLiteral("sequences_id"), QStringLiteral("SEQUENCES"));
    AddField(c, QStringLiteral("TaskID"), QStringLiteral("task_id"), QStringLiteral("TASK"));
    AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"), QString(), 20);
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("ProcCreate"), QStringLiteral("proc_create"), QString(), 32);
    AddField(c, QStringLiteral("ProcImport"), QStringLiteral("proc_import"), QString(), 32);
    AddField(c, QStringLiteral("PDSClass"), QStringLiteral("pd_class"));
    AddField(c, QStringLiteral("FlowTypeId"), QStringLiteral("flow_type_id"), QStringLiteral("FLOW_TYPE"));
    AddField(c, QStringLiteral("IsLoged"), QStringLiteral("is_loged"));
    AddField(c, QStringLiteral("NotClose"), QStringLiteral("not_close"));
    AddField(c, QStringLiteral("IsMarkDelete"), QStringLiteral("is_mark_delete"));
    AddField(c, QStringLiteral("IsAuto"), QStringLiteral("is_auto"));
    AddField(c, QStringLiteral("TreeID"), QStringLiteral("tree_id"), QStringLiteral("TREE"));
    AddField(c, QStringLiteral("TreeNum"), QStringLiteral("tree_num"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

// Wraps a condition into the full select. The condition must not be empty, as it follows "where"
// directly. The order by id gives lists a stable order and decides which row a single FetchNext
// takes.
void TSQLpdProcessIn::openWhere(const QString &where, const TSQLParams &params)
{
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where ") + where + QStringLiteral(" order by id"), QString(),
        params);
}

void TSQLpdProcessIn::OpenByTreeNum(int treeNum)
{
    TSQLParams params;
    BindInt(params, QStringLiteral("TREE_NUM"), treeNum);
    openWhere(QStringLiteral("tree_num = :TREE_NUM"), params);
}

void TSQLpdProcessIn::OpenByTaskKod(int kod)
{
    TSQLParams params;
    // The kod of a task is text, so the number is bound as text: 7 is compared as "7" and would
    // not match a stored "07".
    BindText(params, QStringLiteral("TASK_KOD"), QString::number(kod));
    openWhere(QStringLiteral("task_id in (select t.task_id from task t where t.kod = :TASK_KOD)"), params);
}

bool TSQLpdProcessIn::KodExists(const QString &kod, TObjectID exceptId)
{
    TSQLParams params;
    BindText(params, QStringLiteral("KOD_VALUE"), kod);
    BindID(params, QStringLiteral("EXCEPT_ID"), exceptId);
    // The check runs in its own query, so it does not replace a result that is still being read
    // through the data object.
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    OpenSQLWithParams(QStringLiteral("select id from flow_process_in where upper(kod) = upper(:KOD_VALUE)"
                                     " and id <> :EXCEPT_ID"),
        QString(), params, query.get());
    const bool exists = !query->Eof();
    query->Close();
    return exists;
}

void TSQLpdProcessIn::OpenByKod(const QString &kod)
{
    TSQLParams params;
    BindText(params, QStringLiteral("KOD_VALUE"), kod);
    openWhere(QStringLiteral("upper(kod) = upper(:KOD_VALUE)"), params);
}

// Selects processes through the services that point to them. With kind 0, outgoing operation 5, no
// form and operation 12, the rule table is joined and its outgoing operation must be 5,
// s.bso_form_id must be null and s.scs_type_operation_id must be 12. With kind 1 the outgoing
// operation is ignored and is_not_found must be 1.
bool TSQLpdProcessIn::OpenForSale(int kind, TObjectID bsoFormId, TObjectID typeOperationOutId,
                                  TObjectID typeOperationId)
{
    if (kind != 0 && kind != 1)
        return false;
    TSQLParams params;
    // An id of 0 asks for an empty column.
    auto meets = [&params](const QString &column, const QString &name, TObjectID id) -> QString {
        // "= null" is never true in SQL, so a missing id needs "is null". Nothing is bound then,
        // as the text has no placeholder for it.
        if (id.isNull())
            return column + QStringLiteral(" is null");
        BindID(params, name, id);
        return column + QStringLiteral(" = :") + name;
    };
    QString from = QStringLiteral("scs_service s");
    QStringList conditions;
    // Without an outgoing operation the rule table is not joined at all, so services without a
    // rule are found too.
    if (kind == 0 && typeOperationOutId > TObjectID()) {
        from += QStringLiteral(" join scs_type_operation_rule r on s.scs_type_operation_id = r.scs_type_operation_in_id");
        conditions << meets(QStringLiteral("r.scs_type_operation_out_id"), QStringLiteral("TYPE_OPERATION_OUT_ID"),
            typeOperationOutId);
    }
    conditions << meets(QStringLiteral("s.bso_form_id"), QStringLiteral("BSO_FORM_ID"), bsoFormId)
               << meets(QStringLiteral("s.scs_type_operation_id"), QStringLiteral("TYPE_OPERATION_ID"), typeOperationId);
    if (kind == 1)
        conditions << QStringLiteral("s.is_not_found = 1");
    // A service carrying one of these marks is left out. A null mark counts as 0; without coalesce
    // the comparison would be unknown and would drop the row.
    for (const char *mark : {"is_for_sabre", "is_for_amadeus", "is_for_sirena", "is_for_galileo", "is_for_gabriel"})
        conditions << QStringLiteral("coalesce(s.") + QLatin1String(mark) + QStringLiteral(", 0) <> 1");
    // The subselect returns a process once even when several services or rules match, which
    // joining them directly would not.
    openWhere(QStringLiteral("id in (select s.flow_process_in_id from ") + from + QStringLiteral(" where ")
            + conditions.join(QStringLiteral(" and ")) + QLatin1Char(')'),
        params);
    return true;
}

// Form and operation code must match on the same service row, as both conditions sit in one
// subselect.
void TSQLpdProcessIn::OpenByOperationCode(int operationCode, TObjectID bsoFormId)
{
    TSQLParams params;
    BindInt(params, QStringLiteral("OPERATION_CODE"), operationCode);
    BindID(params, QStringLiteral("BSO_FORM_ID"), bsoFormId);
    openWhere(QStringLiteral("id in (select s.flow_process_in_id from scs_service s join scs_type_operation o"
                             " on s.scs_type_operation_id = o.id where o.code = :OPERATION_CODE"
                             " and s.bso_form_id = :BSO_FORM_ID)"),
        params);
}

// Class and form must match exactly here, including letter case, unlike in OpenByPDClassAndForm.
// The filter is a piece of SQL condition, not a value; blank text adds nothing.
void TSQLpdProcessIn::OpenByTreeNumPDClassForm(const QString &pdClass, const QString &form, const QString &filter,
                                               int treeNum)
{
    TSQLParams params;
    BindInt(params, QStringLiteral("TREE_NUM"), treeNum);
    BindText(params, QStringLiteral("PD_CLASS"), pdClass);
    BindText(params, QStringLiteral("FORM"), form);
    QString where = QStringLiteral("tree_num = :TREE_NUM and pd_class = :PD_CLASS and form = :FORM");
    const QString condition = filter.trimmed();
    if (!condition.isEmpty()) {
        // A filter that brings its own "and " is appended unchanged. Otherwise it is bracketed: "a
        // = 1 or b = 2" becomes "and (a = 1 or b = 2)", since a bare "or" would let in rows of
        // other nodes, classes and forms.
        if (condition.startsWith(QLatin1String("and "), Qt::CaseInsensitive))
            where += QLatin1Char(' ') + condition;
        else
            where += QStringLiteral(" and (") + condition + QLatin1Char(')');
    }
    openWhere(where, params);
}

void TSQLpdProcessIn::OpenByPDClassAndForm(const QString &pdClass, const QString &form)
{
    TSQLParams params;
    BindText(params, QStringLiteral("PD_CLASS"), pdClass);
    BindText(params, QStringLiteral("FORM"), form);
    openWhere(QStringLiteral("upper(pd_class) = upper(:PD_CLASS) and upper(form) = upper(:FORM)"), params);
}

void TSQLpdProcessIn::OpenByPDClassList(const QStringList &names, const QString &treeNum)
{
    TSQLParams params;
    QStringList placeholders;
    // One numbered parameter per name: two names give "pd_class in (:PD_CLASS_0, :PD_CLASS_1)".
    for (int i = 0; i < names.size(); ++i) {
        const QString name = QStringLiteral("PD_CLASS_") + QString::number(i);
        BindText(params, name, names.at(i));
        placeholders << QLatin1Char(':') + name;
    }
    // No name matches nothing ("in ()" is no valid SQL).
    QString where = placeholders.isEmpty() ? QStringLiteral("1 = 0")
                                           : QStringLiteral("pd_class in (") + placeholders.join(QStringLiteral(", "))
                                                 + QLatin1Char(')');
    // Blank text means no restriction by node, and " 12 " is read as 12. Text that is not a number
    // matches nothing, rather than dropping the restriction and returning processes of all nodes.
    if (!treeNum.trimmed().isEmpty()) {
        bool ok = false;
        const int number = treeNum.trimmed().toInt(&ok);
        if (ok) {
            BindInt(params, QStringLiteral("TREE_NUM"), number);
            where += QStringLiteral(" and tree_num = :TREE_NUM");
        } else {
            where += QStringLiteral(" and 1 = 0");
        }
    }
    openWhere(where, params);
}

void TSQLpdProcessIn::OpenByPDClass(const QString &pdClass)
{
    TSQLParams params;
    BindText(params, QStringLiteral("PD_CLASS"), pdClass);
    openWhere(QStringLiteral("upper(pd_class) = upper(:PD_CLASS)"), params);
}

// Splits a comma list in one pass: 'A', 'B''C', D gives A, B'C and D. Commas and spaces inside
// quotes belong to the name, while spaces outside are dropped, even within an unquoted name. An
// unclosed quote takes the rest of the text as its name.
QStringList SplitQuotedNames(const QString &text)
{
    QStringList names;
    QString current;
    bool inQuotes = false;
    // Tells an empty quoted name from no name: '' yields one empty entry, while the gap in A,,B
    // yields none.
    bool any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('\'')) {
                // A doubled quote inside quotes stands for one quote. The second is skipped, or it
                // would be read as the closing one.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\'')) {
                    current += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('\'')) {
            inQuotes = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            if (any)
                names << current;
            current.clear();
            any = false;
        } else if (!c.isSpace()) {
            // An unquoted name is taken as it stands.
            current += c;
            any = true;
        }
    }
    // The last name has no comma after it and is added here.
    if (any)
        names << current;
    return names;
}
