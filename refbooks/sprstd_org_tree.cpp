// Organisation groups, memberships, parameters, their declarations per group and their values.
#include "sprstd_org_tree.h"

#include "sprstd_bound.h"
#include "sprstd_org.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_pd_common.h>

#include <QSet>

namespace {

// The cast is unchecked, so T has to be the mapper class that belongs to the object's own class.
// The mapper comes from the object's session, which ties later queries to that session.
template<typename T>
T *mapperOf(TPDObject *object)
{
    return static_cast<T *>(GetDMObjectOf(object->GetSession(), object));
}

// Used where there is no object yet, just an owner and the class to be read. The static list
// factories pass their newly made list, so the mapper comes from the session which that list
// reports.
template<typename T>
T *mapperIn(TFWObject *owner, const QMetaObject *cls)
{
    auto *list = qobject_cast<TPDList *>(owner);
    TDMSession *session = list ? list->Session() : nullptr;
    if (!session) {
        if (auto *o = qobject_cast<TPDObject *>(owner))
            session = o->GetSession();
        else
            session = qobject_cast<TDMSession *>(owner);
    }
    return static_cast<T *>(GetDMObject(session, cls, false));
}

// A new object of the class under the owner, filled from the first open row.
template<typename T>
T *firstRow(TFWObject *owner, const std::function<void(IDMObject *)> &open)
{
    // The object is made before the query runs and is returned whether or not a row came, since
    // the result of FetchNext is dropped. Callers therefore test the id, not the pointer, to learn
    // if something was found.
    auto *object = static_cast<T *>(TPDObject::Create(&T::staticMetaObject, owner));
    IDMObject *dm = GetDMObjectOf(object->GetSession(), object);
    open(dm);
    dm->FetchNext(object);
    return object;
}

// The active program user takes precedence; the session's user name stands in when there is none.
// SetIsClosed stores this text as the holder of a lock.
QString currentUserName(TPDObject *object)
{
    if (TpdUserGroup *user = ActiveUser())
        return user->Name();
    return object->GetSession()->UserName;
}

} // namespace

// ---- groups

const QStringList &TpdOrgTree::KindNames()
{
    // The position in the list is the kind, so the order has to agree with enum Kind and with the
    // table in KindCode. A new kind goes at the end of all three.
    static const QStringList names{QString(), QStringLiteral("Агенты"), QStringLiteral("Авиакомпании"),
                                   QStringLiteral("Банки"), QStringLiteral("Покупатели"), QStringLiteral("Закрытые")};
    return names;
}

int TpdOrgTree::KindCode(int kind)
{
    // Indexed by kind: KindBanks (3) gives 78. A kind outside 0 to 5 gives 0, the same as
    // KindNone. The bound 6 is written by hand and has to follow the length of the table.
    static const int codes[] = {0, 10, 79, 78, 17, 5};
    return kind >= 0 && kind < 6 ? codes[kind] : 0;
}

TpdOrgTree::TpdOrgTree(TFWObject *owner)
    : TPDObject(owner)
{
}

TpdOrgTree *TpdOrgTree::CreateRoot(TFWObject *owner)
{
    return firstRow<TpdOrgTree>(owner, [](IDMObject *dm) { static_cast<TSQLpdOrgTree *>(dm)->OpenRoot(); });
}

TpdOrgTree *TpdOrgTree::CreateByCode(TFWObject *owner, int code)
{
    return firstRow<TpdOrgTree>(owner, [code](IDMObject *dm) { static_cast<TSQLpdOrgTree *>(dm)->OpenByCode(code); });
}

TpdOrgTree *TpdOrgTree::Parent()
{
    // Asks ParentID() rather than reading m_parentId, so a group held in another group's children
    // list first takes over that group's id and then resolves it.
    return GetReference(m_parent, ParentID());
}

// This getter can write. In the children list of a group with id 12, an item whose stored parent
// is still null gets 12 through SetParentID and returns it. The calls to TFWObject::Parent() are
// qualified because Parent() of this class means the parent group, not the owner in the object
// tree.
TObjectID TpdOrgTree::ParentID()
{
    // An item of a group's children list belongs under that group.
    if (auto *list = qobject_cast<TpdOrgTreeList *>(TFWObject::Parent()))
        if (auto *owner = qobject_cast<TpdOrgTree *>(list->Parent())) {
            const TObjectID id = owner->GetID();
            if (id != m_parentId)
                SetParentID(id);
            return m_parentId;
        }
    return ReferenceID(m_parentId, m_parent);
}

void TpdOrgTree::SetParentID(TObjectID v)
{
    SetReference(m_parentId, m_parent, v);
}

void TpdOrgTree::SetParams(const QStringList &v)
{
    // Assigning an equal list must not mark the group as modified. The comparison takes in the
    // order of the strings, so the same parameters in another order count as a change.
    if (v == m_params)
        return;
    m_params = v;
    SetModified(true);
}

TPickObject *TpdOrgTree::TypeObject()
{
    // Built on first use with this group as its owner. The callback captures this group, so that a
    // newly chosen kind ends in kindChosen.
    if (!m_type) {
        m_type = new TPickObject(this, KindNames());
        m_type->OnSetName = [this](int, int newIndex) { kindChosen(newIndex); };
    }
    return m_type;
}

void TpdOrgTree::kindChosen(int newIndex)
{
    // A change of kind on a group that is not idle leaves Name and Code as they are; otherwise
    // values being filled in from elsewhere would be replaced by the defaults of the kind.
    if (!IsIdle())
        return;
    // Index 2 gives the name "Авиакомпании" and the code 79. Index 0, or one outside the list,
    // empties the name and sets the code to 0. A name typed earlier is overwritten.
    SetName(KindNames().value(newIndex));
    SetCode(KindCode(newIndex));
}

TObjectID TpdOrgTree::UserGroupsId()
{
    return ReferenceID(m_userGroupsId, m_userGroups);
}

void TpdOrgTree::SetUserGroupsId(TObjectID v)
{
    SetReference(m_userGroupsId, m_userGroups, v);
}

TpdUserGroup *TpdOrgTree::UserGroups()
{
    return GetReference(m_userGroups, m_userGroupsId);
}

TpdOrgTreeList *TpdOrgTree::GetChildren()
{
    // The group is passed twice: as owner of the list, which is how ParentID of the items finds
    // its way back here, and as the parent to query by. The list is kept, so rows added to the
    // table later do not show up in it by themselves.
    if (!m_children)
        m_children = TpdOrgTreeList::CreateChildren(this, this);
    return m_children;
}

TpdOrgList *TpdOrgTree::GetOrgs()
{
    // The id is taken at the first call and the list is then kept, so a later change in the
    // memberships does not refill it.
    if (!m_orgs)
        m_orgs = static_cast<TpdOrgList *>(TPDList::CreateBySQLFile(&TpdOrgList::staticMetaObject, this,
            &TpdOrg::staticMetaObject, QVariant::fromValue(GetID()), QStringLiteral("TreeID"),
            QStringLiteral("CreateByTreeId")));
    return m_orgs;
}

// The key is the group's name, as in GetKodValue, and not the separate Kod property. The row found
// is read into this very object; false means that no row matched.
bool TpdOrgTree::LoadByKodValue(const QVariant &key)
{
    auto *dm = mapperOf<TSQLpdOrgTree>(this);
    dm->OpenByName(key.toString());
    return dm->FetchNext(this);
}

TpdOrgTreeList::TpdOrgTreeList(TFWObject *owner)
    : TPDList(owner)
{
}

TpdOrgTreeList *TpdOrgTreeList::CreateChildren(TFWObject *owner, TpdOrgTree *parent)
{
    // The list has to exist before the mapper is looked up, because mapperIn gets the session
    // through it.
    auto *list = new TpdOrgTreeList(owner);
    auto *dm = mapperIn<TSQLpdOrgTree>(list, &TpdOrgTree::staticMetaObject);
    dm->OpenChildren(parent);
    list->Fill(&TpdOrgTree::staticMetaObject, dm);
    return list;
}

TSQLpdOrgTree::TSQLpdOrgTree(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdOrgTree::staticMetaObject;
    AddField(c, QStringLiteral("ParentID"), QStringLiteral("parent_id"), QStringLiteral("ORG_TREE"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("Code"), QStringLiteral("Code"));
    AddField(c, QStringLiteral("Params"), QStringLiteral("Params"));
    // The dotted name reaches through the pick object to its index, so type_object holds the
    // number of the kind, such as 3 for banks, and not its text. Reordering KindNames would give
    // stored rows another meaning.
    AddField(c, QStringLiteral("TypeObject.ValueIndex"), QStringLiteral("type_object"));
    AddField(c, QStringLiteral("UserGroupsId"), QStringLiteral("user_groups_id"), QStringLiteral("user_groups"));
    AddField(c, QStringLiteral("SettAccount"), QStringLiteral("sett_account"), QString(), 1);
    AddField(c, QStringLiteral("People"), QStringLiteral("People"), QString(), 1);
    AddField(c, QStringLiteral("Group"), QStringLiteral("fgroup"), QString(), 1);
    AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
}

void TSQLpdOrgTree::OpenAll()
{
    ExecSQL(SelectSQL() + QStringLiteral(" order by id"), nullptr);
}

void TSQLpdOrgTree::OpenChildren(TpdOrgTree *parent)
{
    // The ordering travels inside the condition text, so a further condition has to be put before
    // "order by".
    OpenBound(this, SelectWhere(this, QStringLiteral("parent_id = :PARENT_ID order by name")),
        {{QStringLiteral("PARENT_ID"), QVariant::fromValue(parent ? parent->GetID() : TObjectID())}});
}

void TSQLpdOrgTree::OpenRoot()
{
    // The root needs a query of its own: in SQL a comparison "parent_id = NULL" is never true, so
    // the query for children cannot find it.
    OpenBound(this, SelectWhere(this, QStringLiteral("parent_id is null")), {});
}

void TSQLpdOrgTree::OpenByName(const QString &name)
{
    // Both sides are upper-cased, the column by the database and the key by Qt, so "Банки" and
    // "БАНКИ" find the same group.
    OpenBound(this, SelectWhere(this, QStringLiteral("upper(name) = :NAME_VALUE")),
        {{QStringLiteral("NAME_VALUE"), name.toUpper()}});
}

void TSQLpdOrgTree::OpenByCode(int code)
{
    // No order is given: if several groups share the code, the database decides which row
    // CreateByCode receives.
    OpenBound(this, SelectWhere(this, QStringLiteral("code = :CODE_VALUE")), {{QStringLiteral("CODE_VALUE"), code}});
}

bool TSQLpdOrgTree::TypeTaken(int kind, TObjectID id)
{
    // The group's own row is left out, so a saved group that keeps its kind does not count as a
    // clash with itself.
    return ExistsBound(this, QStringLiteral("select id from org_tree where type_object = :KIND and id <> :OWN_ID"),
        {{QStringLiteral("KIND"), kind}, {QStringLiteral("OWN_ID"), QVariant::fromValue(id)}});
}

// ---- memberships

TpdOrgTreeRef::TpdOrgTreeRef(TFWObject *owner)
    : TPDObject(owner)
{
}

TpdOrgTree *TpdOrgTreeRef::OrgTree()
{
    return GetReference(m_tree, m_treeId);
}

// What counts is who owns the list, not which organisation it was filled for. A membership outside
// a list, or in a list owned by something other than an organisation, gives null, and Org() then
// falls back to the reference.
TpdOrg *TpdOrgTreeRef::owningOrg() const
{
    if (auto *list = qobject_cast<TPDList *>(TFWObject::Parent()))
        return qobject_cast<TpdOrg *>(list->Parent());
    return nullptr;
}

TpdOrg *TpdOrgTreeRef::Org()
{
    // Unlike TpdOrgTree::ParentID, this does not copy the owner's id into the stored reference;
    // OrgID() answers from that reference alone.
    if (TpdOrg *org = owningOrg())
        return org;
    return GetReference(m_org, m_orgId);
}

TObjectID TpdOrgTreeRef::OrgID()
{
    return ReferenceID(m_orgId, m_org);
}

void TpdOrgTreeRef::SetOrgID(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

TObjectID TpdOrgTreeRef::TreeID()
{
    return ReferenceID(m_treeId, m_tree);
}

void TpdOrgTreeRef::SetTreeID(TObjectID v)
{
    SetReference(m_treeId, m_tree, v);
}

QString TpdOrgTreeRef::OrgTreeName()
{
    return OrgTree()->Name();
}

QStringList TpdOrgTreeRef::OrgTreeParams()
{
    return OrgTree()->Params();
}

QVariant TpdOrgTreeRef::GetKodValue() const
{
    // The getters resolve references on demand and so are not const, hence the cast. The order of
    // the two parts, organisation code and then group name, has to match the one LoadByKodValue
    // expects.
    auto *self = const_cast<TpdOrgTreeRef *>(this);
    return QVariantList{self->Org()->Kod(), self->OrgTree()->Name()};
}

bool TpdOrgTreeRef::LoadByKodValue(const QVariant &key)
{
    // A part missing from the key becomes an empty text through value(), so a short key still runs
    // the query instead of failing here.
    const QVariantList parts = key.toList();
    auto *dm = mapperOf<TSQLpdOrgTreeRef>(this);
    dm->OpenByKey(parts.value(0).toString(), parts.value(1).toString());
    return dm->FetchNext(this);
}

TpdOrgTreeRefList::TpdOrgTreeRefList(TFWObject *owner)
    : TPDList(owner)
{
}

TpdOrgTreeRefList *TpdOrgTreeRefList::CreateByOrg(TFWObject *owner, TpdOrg *org)
{
    auto *list = new TpdOrgTreeRefList(owner);
    auto *dm = mapperIn<TSQLpdOrgTreeRef>(list, &TpdOrgTreeRef::staticMetaObject);
    dm->OpenByOrg(org);
    list->Fill(&TpdOrgTreeRef::staticMetaObject, dm);
    return list;
}

TSQLpdOrgTreeRef::TSQLpdOrgTreeRef(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdOrgTreeRef::staticMetaObject;
    AddField(c, QStringLiteral("OrgID"), QStringLiteral("org_id"), QStringLiteral("org"));
    AddField(c, QStringLiteral("TreeID"), QStringLiteral("tree_id"), QStringLiteral("org_tree"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 250);
}

void TSQLpdOrgTreeRef::OpenByGroupCode(int code)
{
    // Written out by hand because of the join: both tables have an id column, so the prefix is
    // needed. Owner is not selected, so objects filled from this query do not get it.
    OpenBound(this,
        QStringLiteral("select r.id, r.org_id, r.tree_id from org_tree_ref r join org_tree t on t.id = r.tree_id "
                       "where t.code = :CODE_VALUE"),
        {{QStringLiteral("CODE_VALUE"), code}});
}

void TSQLpdOrgTreeRef::OpenByOrg(TPDObject *org)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("org_id = :ORG_ID")),
        {{QStringLiteral("ORG_ID"), QVariant::fromValue(org ? org->GetID() : TObjectID())}});
}

void TSQLpdOrgTreeRef::OpenByKey(const QString &orgKod, const QString &groupName)
{
    // The two tables name their keys differently: org_id in org, id in org_tree. Using "in"
    // instead of "=" keeps the query valid when several rows share a code or a name;
    // LoadByKodValue then takes the first row.
    OpenBound(this,
        SelectWhere(this, QStringLiteral("org_id in (select org_id from org where upper(kod) = :ORG_KOD) "
                                         "and tree_id in (select id from org_tree where upper(name) = :TREE_NAME)")),
        {{QStringLiteral("ORG_KOD"), orgKod.toUpper()}, {QStringLiteral("TREE_NAME"), groupName.toUpper()}});
}

// ---- parameters

const QStringList &TpdOrgParams::EditorNames()
{
    // The index is what the type_edit column stores, for example 4 for CheckBox, so new editors
    // belong at the end of the list.
    static const QStringList names{QString(), QStringLiteral("BlobEdit"), QStringLiteral("ButtonEdit"),
                                   QStringLiteral("CalcEdit"), QStringLiteral("CheckBox"), QStringLiteral("ComboBox"),
                                   QStringLiteral("DateEdit"), QStringLiteral("HyperLink"), QStringLiteral("MaskEdit"),
                                   QStringLiteral("Label"), QStringLiteral("SpinEdit"), QStringLiteral("TextEdit"),
                                   QStringLiteral("TimeEdit")};
    return names;
}

TpdOrgParams::TpdOrgParams(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

TPickObject *TpdOrgParams::TypeEdit()
{
    // No callback is attached here, in contrast to the kind of a group: choosing an editor changes
    // no other field.
    if (!m_typeEdit)
        m_typeEdit = new TPickObject(this, EditorNames());
    return m_typeEdit;
}

void TpdOrgParams::CheckFilled() const
{
    // Tests for zero length, so a text made of spaces passes. The other fields, the editor type
    // among them, may stay at their defaults.
    if (Kod().isEmpty() || m_nameRus.isEmpty())
        throw EFWError(QStringLiteral("Запись не заполнена."));
}

TpdOrgParamsList::TpdOrgParamsList(TFWObject *owner)
    : TPDList(owner)
{
}

TdmOrgParams::TdmOrgParams(TDMSession *session)
    : TdmBaseNsi(session)
{
    // Lists the fields that TpdOrgParams itself declares; Kod, which CheckFilled also needs,
    // belongs to the base class.
    const QMetaObject *c = &TpdOrgParams::staticMetaObject;
    AddField(c, QStringLiteral("NameRus"), QStringLiteral("name_rus"));
    AddField(c, QStringLiteral("FlClose"), QStringLiteral("fl_close"), QString(), 1);
    AddField(c, QStringLiteral("NumForKod"), QStringLiteral("num_for_kod"));
    AddField(c, QStringLiteral("Parameter"), QStringLiteral("param"));
    AddField(c, QStringLiteral("OrderNum"), QStringLiteral("order_num"));
    AddField(c, QStringLiteral("TypeEdit.ValueIndex"), QStringLiteral("type_edit"), QString(), 2);
    AddField(c, QStringLiteral("EditParams"), QStringLiteral("edit_params"), QString(), 500);
    AddField(c, QStringLiteral("FlReadonly"), QStringLiteral("fl_readonly"), QString(), 1);
    AddField(c, QStringLiteral("FlComposite"), QStringLiteral("fl_composite"), QString(), 1);
    AddField(c, QStringLiteral("CompositeParams"), QStringLiteral("comp_params"));
}

// ---- declarations

TpdOrgParamsAndTree::TpdOrgParamsAndTree(TFWObject *owner)
    : TPDObject(owner)
{
}

void TpdOrgParamsAndTree::CheckFilled()
{
    // Reads the ids through their accessors, which also take the reference pointers into account;
    // this is why the method is not const like the one of TpdOrgParams. The two flags need no
    // check, as 0 is a proper value for them.
    if (OrgParamsId().isNull() || OrgTreeId().isNull())
        throw EFWError(QStringLiteral("Запись не заполнена."));
}

TpdOrgParamsAndTreeList::TpdOrgParamsAndTreeList(TFWObject *owner)
    : TPDList(owner)
{
}

TpdOrgParamsAndTreeList *TpdOrgParamsAndTreeList::CreateByTree(TFWObject *owner, TObjectID treeId)
{
    // The filter goes by the property name OrgTreeId, not by the column org_tree_id, and pairs
    // values with names by position. Renaming the property without changing this string still
    // compiles but breaks the filter at run time. The last argument names the list class, on which
    // the cast relies.
    return static_cast<TpdOrgParamsAndTreeList *>(
        TPDList::CreateByFilter(owner, QVariantList{QVariant::fromValue(treeId)}, QStringList{QStringLiteral("OrgTreeId")},
            &TpdOrgParamsAndTree::staticMetaObject, &TpdOrgParamsAndTreeList::staticMetaObject));
}

TdmOrgParamsAndTree::TdmOrgParamsAndTree(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdOrgParamsAndTree::staticMetaObject;
    AddField(c, QStringLiteral("OrgParamsId"), QStringLiteral("org_params_id"), QStringLiteral("ORG_PARAMS"));
    AddField(c, QStringLiteral("OrgTreeId"), QStringLiteral("org_tree_id"), QStringLiteral("ORG_TREE"));
    AddField(c, QStringLiteral("FlOb"), QStringLiteral("fl_ob"), QString(), 1);
    AddField(c, QStringLiteral("FlUniq"), QStringLiteral("fl_uniq"), QString(), 18);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
}

// ---- values

TpdOrgParamsValues::TpdOrgParamsValues(TFWObject *owner)
    : TPDObject(owner)
{
}

TObjectID TpdOrgParamsValues::OrgId()
{
    return ReferenceID(m_orgId, m_org);
}

void TpdOrgParamsValues::SetOrgId(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

// Goes by the stored reference alone; unlike TpdOrgTreeRef::Org, it does not look at who owns the
// enclosing list.
TpdOrg *TpdOrgParamsValues::Org()
{
    return GetReference(m_org, m_orgId);
}

QString TpdOrgParamsValues::ParamName()
{
    // A value whose parameter cannot be resolved shows an empty name, so a list can still display
    // the row.
    TpdOrgParams *params = OrgParams();
    return params ? params->NameRus() : QString();
}

void TpdOrgParamsValues::SetIsClosed(int v)
{
    if (!IsIdle())
        return;
    // There is no separate flag: a non-empty CommitUser is the lock, and IsClosed is worked out
    // from it. Any number other than 1 unlocks, not just 0, and locking an already locked value
    // puts the current user in place of the earlier one.
    SetCommitUser(v == 1 ? currentUserName(this) : QString());
}

TpdOrgParamsValuesList::TpdOrgParamsValuesList(TFWObject *owner)
    : TPDList(owner)
{
}

TpdOrgParamsValuesList *TpdOrgParamsValuesList::CreateByOrg(TFWObject *owner, TObjectID orgId)
{
    // Filters by the property name OrgId, which has to stay in step with the Q_PROPERTY and with
    // the field added in TdmOrgParamsValues.
    return static_cast<TpdOrgParamsValuesList *>(
        TPDList::CreateByFilter(owner, QVariantList{QVariant::fromValue(orgId)}, QStringList{QStringLiteral("OrgId")},
            &TpdOrgParamsValues::staticMetaObject, &TpdOrgParamsValuesList::staticMetaObject));
}

TdmOrgParamsValues::TdmOrgParamsValues(TDMSession *session)
    : TSQLObject3(session)
{
    // IsClosed and ParamName get no field here because they are computed, the first from
    // CommitUser and the second from the parameter.
    const QMetaObject *c = &TpdOrgParamsValues::staticMetaObject;
    AddField(c, QStringLiteral("OrgParamsId"), QStringLiteral("org_params_id"), QStringLiteral("ORG_PARAMS"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("Fvalue"), QStringLiteral("fvalue"), QString(), 500);
    AddField(c, QStringLiteral("FvalueID"), QStringLiteral("fvalue_id"));
    AddField(c, QStringLiteral("InsertUser"), QStringLiteral("insert_user"), QString(), 32);
    AddField(c, QStringLiteral("CommitUser"), QStringLiteral("commit_user"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
}

// ---- who sees a group

bool IsUserInUserGroup(TObjectID userGroupId)
{
    TpdUserGroup *user = ActiveUser();
    TpdUserGroupMemberList *all = AllMemberships();
    // No active user, no memberships or a null group id all mean "not a member". A group of
    // organisations without a user group is therefore hidden from everyone but a tree
    // administrator.
    if (!user || !all || userGroupId.isNull())
        return false;
    const TObjectID userId = user->GetID();
    QSet<qint64> visited;
    // Searches breadth-first from the group down to its members. If group 10 contains group 20 and
    // 20 contains user 7, then 10 is taken, 20 is queued, and the rows of 20 yield 7. The user's
    // own id is matched as a member, not as the starting group.
    QList<TObjectID> pending{userGroupId};
    while (!pending.isEmpty()) {
        const TObjectID group = pending.takeFirst();
        // A group may be queued more than once, through two containing groups or through a cycle
        // such as 10 in 20 and 20 in 10. Skipping those already expanded is what makes the loop
        // end.
        if (visited.contains(group.raw))
            continue;
        visited.insert(group.raw);
        // The whole membership list is scanned once for each group expanded, so the cost grows
        // with the product of the two.
        for (int i = 0; i < all->Count(); ++i) {
            auto *row = static_cast<TpdUserGroupMember *>(all->Item(i));
            if (row->GroupID() != group)
                continue;
            const TObjectID member = row->MemberID();
            if (member == userId)
                return true;
            // A member that is a user has no members of its own: following it finds nothing.
            pending.append(member);
        }
    }
    return false;
}

bool IsOrgTreeVisible(TpdOrgTree *group, TpdTree *node)
{
    // Comes before the administrator test, so a null group is invisible to administrators as well.
    if (!group)
        return false;
    // An administrator of the node skips the walk up the tree, so missing or foreign user groups
    // do not matter to him.
    if (IsTreeAdmin(node))
        return true;
    QSet<qint64> seen;
    // Walks from the group up to the root, and each level has to pass. With group 5 under root 1,
    // the user must belong to the user groups of both, so a root without a user group hides the
    // whole tree from ordinary users.
    for (TpdOrgTree *g = group; g; g = g->ParentID().isNull() ? nullptr : g->Parent()) {
        // Groups without an id would share one raw value, so a repeat counts as a cycle only when
        // the group has an id. On a cycle the walk stops, and the answer is yes because the groups
        // on it have already passed.
        if (seen.contains(g->GetID().raw) && g->HasID())
            break;
        seen.insert(g->GetID().raw);
        if (!IsUserInUserGroup(g->UserGroupsId()))
            return false;
    }
    return true;
}
