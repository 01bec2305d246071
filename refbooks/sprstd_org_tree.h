// Organisation groups, memberships, parameters, their declarations per group and their values.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

#include <QStringList>

class TPickObject;
class TpdOrg;
class TpdOrgList;
class TpdOrgTreeList;
class TpdTree;
class TpdUserGroup;
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)
Q_MOC_INCLUDE(<core/system/sys_pd_user_group.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)

// A group of organisations (agents, airlines, banks, ...). Groups form a tree through
// ParentID; the root has none. The kind (TypeObject) chosen on an idle group names it and
// sets its Code. A group tied to a user group is seen by that group's members.
class TpdOrgTree : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TpdOrgTree *Parent READ Parent)
    Q_PROPERTY(TObjectID ParentID READ ParentID WRITE SetParentID)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Code READ Code WRITE SetCode)
    Q_PROPERTY(QStringList Params READ Params WRITE SetParams)
    Q_PROPERTY(TPickObject *TypeObject READ TypeObject)
    Q_PROPERTY(TObjectID UserGroupsId READ UserGroupsId WRITE SetUserGroupsId)
    Q_PROPERTY(TpdUserGroup *UserGroups READ UserGroups)
    Q_PROPERTY(int SettAccount READ SettAccount WRITE SetSettAccount)
    Q_PROPERTY(int People READ People WRITE SetPeople)
    Q_PROPERTY(int Group READ Group WRITE SetGroup)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
public:
    // Kinds of groups (TypeObject indexes) and the codes they set.
    enum Kind { KindNone = 0, KindAgents = 1, KindAirlines = 2, KindBanks = 3, KindBuyers = 4, KindClosed = 5 };
    static const QStringList &KindNames();
    static int KindCode(int kind);

    Q_INVOKABLE explicit TpdOrgTree(TFWObject *owner = nullptr);

    // The row whose parent_id is null; no id when there is none.
    static TpdOrgTree *CreateRoot(TFWObject *owner);
    // The first group of that Code; no id when there is none.
    static TpdOrgTree *CreateByCode(TFWObject *owner, int code);

    TpdOrgTree *Parent();
    // A group in the children list of another group has that group as its parent.
    TObjectID ParentID();
    void SetParentID(TObjectID v);
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    int Code() const { return m_code; }
    void SetCode(int v) { SetIntegerField(m_code, v); }
    QStringList Params() const { return m_params; }
    void SetParams(const QStringList &v);
    TPickObject *TypeObject();
    TObjectID UserGroupsId();
    void SetUserGroupsId(TObjectID v);
    TpdUserGroup *UserGroups();
    int SettAccount() const { return m_settAccount; }
    void SetSettAccount(int v) { SetIntegerField(m_settAccount, v); }
    int People() const { return m_people; }
    void SetPeople(int v) { SetIntegerField(m_people, v); }
    int Group() const { return m_group; }
    void SetGroup(int v) { SetIntegerField(m_group, v); }
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }

    // The child groups ordered by name, and the member organisations; each read once.
    TpdOrgTreeList *GetChildren();
    TpdOrgList *GetOrgs();

    QVariant GetKodValue() const override { return m_name; }
    void AssignKod(const QVariant &key) override { SetName(key.toString()); }
    // The group whose name, upper-cased, is the key's text upper-cased.
    bool LoadByKodValue(const QVariant &key) override;
    void GetDisplayText(QString &text) const override { text = m_name; }
    int GetBookNumber() const { return 6004; }

private:
    void kindChosen(int newIndex);

    TpdOrgTree *m_parent = nullptr;
    TObjectID m_parentId;
    QString m_name;
    int m_code = 0;
    QStringList m_params;
    TPickObject *m_type = nullptr;
    TObjectID m_userGroupsId;
    TpdUserGroup *m_userGroups = nullptr;
    int m_settAccount = 0;
    int m_people = 0;
    int m_group = 0;
    QString m_kod;
    TpdOrgTreeList *m_children = nullptr;
    TpdOrgList *m_orgs = nullptr;
};

class TpdOrgTreeList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdOrgTreeList(TFWObject *owner = nullptr);
    // The groups whose parent is the given group, ordered by name.
    static TpdOrgTreeList *CreateChildren(TFWObject *owner, TpdOrgTree *parent);
    TpdOrgTree *GetItemAt(int index) const { return static_cast<TpdOrgTree *>(Item(index)); }
    TpdOrgTree *Current() const { return static_cast<TpdOrgTree *>(GetCurrent()); }
};

// The mapper of the groups (table org_tree); its open-all orders by id.
class TSQLpdOrgTree : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdOrgTree(TDMSession *session);
    QString TableName() const override { return QStringLiteral("org_tree"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }
    void OpenAll() override;

    void OpenChildren(TpdOrgTree *parent);
    void OpenRoot();
    void OpenByName(const QString &name);
    void OpenByCode(int code);
    // Whether a group other than the one with the id has that kind.
    bool TypeTaken(int kind, TObjectID id);
};

// One membership of one organisation in one group; its key is [organisation code, group name].
class TpdOrgTreeRef : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TpdOrgTree *OrgTree READ OrgTree)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TObjectID TreeID READ TreeID WRITE SetTreeID)
    Q_PROPERTY(QString OrgTreeName READ OrgTreeName)
    Q_PROPERTY(QStringList OrgTreeParams READ OrgTreeParams)
public:
    Q_INVOKABLE explicit TpdOrgTreeRef(TFWObject *owner = nullptr);

    TpdOrgTree *OrgTree();
    // The organisation that owns the list this membership is in, else the one of OrgID.
    TpdOrg *Org();
    TObjectID OrgID();
    void SetOrgID(TObjectID v);
    TObjectID TreeID();
    void SetTreeID(TObjectID v);
    QString OrgTreeName();
    QStringList OrgTreeParams();

    QVariant GetKodValue() const override;
    bool LoadByKodValue(const QVariant &key) override;

private:
    TpdOrg *owningOrg() const;

    TpdOrgTree *m_tree = nullptr;
    TpdOrg *m_org = nullptr;
    TObjectID m_orgId;
    TObjectID m_treeId;
};

class TpdOrgTreeRefList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdOrgTreeRefList(TFWObject *owner = nullptr);
    static TpdOrgTreeRefList *CreateByOrg(TFWObject *owner, TpdOrg *org);
    TpdOrgTreeRef *GetItemAt(int index) const { return static_cast<TpdOrgTreeRef *>(Item(index)); }
};

class TSQLpdOrgTreeRef : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdOrgTreeRef(TDMSession *session);
    QString TableName() const override { return QStringLiteral("org_tree_ref"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }

    // The memberships (id, org_id, tree_id) in groups of that Code.
    void OpenByGroupCode(int code);
    void OpenByOrg(TPDObject *org);
    // The membership whose organisation's code and group's name are the texts, any case.
    void OpenByKey(const QString &orgKod, const QString &groupName);
};

// A parameter of organisations: its upper-case code, how its value is edited, whether it
// is closed, read-only, part of the key or composed of other parameters.
class TpdOrgParams : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Параметры организаций")
    Q_PROPERTY(QString NameRus READ NameRus WRITE SetNameRus)
    Q_PROPERTY(int FlClose READ FlClose WRITE SetFlClose)
    Q_PROPERTY(int NumForKod READ NumForKod WRITE SetNumForKod)
    Q_PROPERTY(QString Parameter READ Parameter WRITE SetParameter)
    Q_PROPERTY(double OrderNum READ OrderNum WRITE SetOrderNum)
    Q_PROPERTY(TPickObject *TypeEdit READ TypeEdit)
    Q_PROPERTY(QString EditParams READ EditParams WRITE SetEditParams)
    Q_PROPERTY(int FlReadonly READ FlReadonly WRITE SetFlReadonly)
    Q_PROPERTY(int FlComposite READ FlComposite WRITE SetFlComposite)
    Q_PROPERTY(QString CompositeParams READ CompositeParams WRITE SetCompositeParams)
public:
    // The editors of a value, by TypeEdit index (index 0 has no name).
    static const QStringList &EditorNames();

    Q_INVOKABLE explicit TpdOrgParams(TFWObject *owner = nullptr);

    QString NameRus() const { return m_nameRus; }
    void SetNameRus(const QString &v) { SetStringField(m_nameRus, v); }
    int FlClose() const { return m_flClose; }
    void SetFlClose(int v) { SetIntegerField(m_flClose, v); }
    int NumForKod() const { return m_numForKod; }
    void SetNumForKod(int v) { SetIntegerField(m_numForKod, v); }
    QString Parameter() const { return m_parameter; }
    void SetParameter(const QString &v) { SetStringField(m_parameter, v); }
    double OrderNum() const { return m_orderNum; }
    void SetOrderNum(double v) { SetFloatField(m_orderNum, v); }
    TPickObject *TypeEdit();
    QString EditParams() const { return m_editParams; }
    void SetEditParams(const QString &v) { SetStringField(m_editParams, v); }
    int FlReadonly() const { return m_flReadonly; }
    void SetFlReadonly(int v) { SetIntegerField(m_flReadonly, v); }
    int FlComposite() const { return m_flComposite; }
    void SetFlComposite(int v) { SetIntegerField(m_flComposite, v); }
    QString CompositeParams() const { return m_compositeParams; }
    void SetCompositeParams(const QString &v) { SetStringField(m_compositeParams, v); }

    // Fails with "Запись не заполнена." when Kod or NameRus is empty.
    void CheckFilled() const;

private:
    QString m_nameRus;
    int m_flClose = 0;
    int m_numForKod = 0;
    QString m_parameter;
    double m_orderNum = 0;
    TPickObject *m_typeEdit = nullptr;
    QString m_editParams;
    int m_flReadonly = 0;
    int m_flComposite = 0;
    QString m_compositeParams;
};

class TpdOrgParamsList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdOrgParamsList(TFWObject *owner = nullptr);
    TpdOrgParams *GetItemAt(int index) const { return static_cast<TpdOrgParams *>(Item(index)); }
};

class TdmOrgParams : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmOrgParams(TDMSession *session);
    QString TableName() const override { return QStringLiteral("org_params"); }
    QString IdFieldName() const override { return QStringLiteral("org_params_id"); }
};

// A declaration of a parameter for a group: obligatory (FlOb) and unique (FlUniq) there.
class TpdOrgParamsAndTree : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Настройка параметров организации")
    Q_PROPERTY(TObjectID OrgParamsId READ OrgParamsId WRITE SetOrgParamsId)
    Q_PROPERTY(TpdOrgParams *OrgParams READ OrgParams)
    Q_PROPERTY(TObjectID OrgTreeId READ OrgTreeId WRITE SetOrgTreeId)
    Q_PROPERTY(TpdOrgTree *OrgTree READ OrgTree)
    Q_PROPERTY(int FlOb READ FlOb WRITE SetFlOb)
    Q_PROPERTY(int FlUniq READ FlUniq WRITE SetFlUniq)
public:
    Q_INVOKABLE explicit TpdOrgParamsAndTree(TFWObject *owner = nullptr);

    TObjectID OrgParamsId() { return ReferenceID(m_paramsId, m_params); }
    void SetOrgParamsId(TObjectID v) { SetReference(m_paramsId, m_params, v); }
    TpdOrgParams *OrgParams() { return GetReference(m_params, m_paramsId); }
    TObjectID OrgTreeId() { return ReferenceID(m_treeId, m_tree); }
    void SetOrgTreeId(TObjectID v) { SetReference(m_treeId, m_tree, v); }
    TpdOrgTree *OrgTree() { return GetReference(m_tree, m_treeId); }
    int FlOb() const { return m_flOb; }
    void SetFlOb(int v) { SetIntegerField(m_flOb, v); }
    int FlUniq() const { return m_flUniq; }
    void SetFlUniq(int v) { SetIntegerField(m_flUniq, v); }

    // Fails with "Запись не заполнена." when the parameter or the group is missing.
    void CheckFilled();

private:
    TpdOrgParams *m_params = nullptr;
    TObjectID m_paramsId;
    TpdOrgTree *m_tree = nullptr;
    TObjectID m_treeId;
    int m_flOb = 0;
    int m_flUniq = 0;
};

class TpdOrgParamsAndTreeList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdOrgParamsAndTreeList(TFWObject *owner = nullptr);
    // The declarations of one group.
    static TpdOrgParamsAndTreeList *CreateByTree(TFWObject *owner, TObjectID treeId);
    TpdOrgParamsAndTree *GetItemAt(int index) const { return static_cast<TpdOrgParamsAndTree *>(Item(index)); }
};

class TdmOrgParamsAndTree : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmOrgParamsAndTree(TDMSession *session);
    QString TableName() const override { return QStringLiteral("org_params_and_tree"); }
    QString IdFieldName() const override { return QStringLiteral("org_params_and_tree_id"); }
};

// One value of one parameter of one organisation; locked by the user named in CommitUser.
class TpdOrgParamsValues : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TObjectID OrgParamsId READ OrgParamsId WRITE SetOrgParamsId)
    Q_PROPERTY(TpdOrgParams *OrgParams READ OrgParams)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString Fvalue READ Fvalue WRITE SetFvalue)
    Q_PROPERTY(TObjectID FvalueID READ FvalueID WRITE SetFvalueID)
    Q_PROPERTY(QString InsertUser READ InsertUser WRITE SetInsertUser)
    Q_PROPERTY(QString CommitUser READ CommitUser WRITE SetCommitUser)
    Q_PROPERTY(int IsClosed READ IsClosed WRITE SetIsClosed STORED false)
    Q_PROPERTY(QString ParamName READ ParamName STORED false)
public:
    Q_INVOKABLE explicit TpdOrgParamsValues(TFWObject *owner = nullptr);

    TObjectID OrgParamsId() { return ReferenceID(m_paramsId, m_params); }
    void SetOrgParamsId(TObjectID v) { SetReference(m_paramsId, m_params, v); }
    TpdOrgParams *OrgParams() { return GetReference(m_params, m_paramsId); }
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    QString Fvalue() const { return m_fvalue; }
    void SetFvalue(const QString &v) { SetStringField(m_fvalue, v); }
    TObjectID FvalueID() const { return m_fvalueId; }
    void SetFvalueID(TObjectID v) { SetIDField(m_fvalueId, v); }
    QString InsertUser() const { return m_insertUser; }
    void SetInsertUser(const QString &v) { SetStringField(m_insertUser, v); }
    QString CommitUser() const { return m_commitUser; }
    void SetCommitUser(const QString &v) { SetStringField(m_commitUser, v); }
    int IsClosed() const { return m_commitUser.isEmpty() ? 0 : 1; }
    // On an idle value: 1 locks it for the current user, 0 unlocks it.
    void SetIsClosed(int v);
    // The Russian name of the parameter, for the lists that show the values.
    QString ParamName();

private:
    TpdOrgParams *m_params = nullptr;
    TObjectID m_paramsId;
    TpdOrg *m_org = nullptr;
    TObjectID m_orgId;
    QString m_fvalue;
    TObjectID m_fvalueId;
    QString m_insertUser;
    QString m_commitUser;
};

class TpdOrgParamsValuesList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdOrgParamsValuesList(TFWObject *owner = nullptr);
    // The values of one organisation, closed parameters included.
    static TpdOrgParamsValuesList *CreateByOrg(TFWObject *owner, TObjectID orgId);
    TpdOrgParamsValues *GetItemAt(int index) const { return static_cast<TpdOrgParamsValues *>(Item(index)); }
    TpdOrgParamsValues *Current() const { return static_cast<TpdOrgParamsValues *>(GetCurrent()); }
};

class TdmOrgParamsValues : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmOrgParamsValues(TDMSession *session);
    QString TableName() const override { return QStringLiteral("org_params_values"); }
    QString IdFieldName() const override { return QStringLiteral("org_params_values_id"); }
};

// Whether the current user sees the group on the navigation-tree node: a tree administrator
// of the node sees every group; anyone else a group whose user group he belongs to, directly
// or through nested groups, and whose ancestors he sees too (a hidden group hides its
// subtree). Cycles of nested user groups and of parents end the search.
bool IsOrgTreeVisible(TpdOrgTree *group, TpdTree *node);
// Whether the current user belongs to the user group, directly or through nested groups,
// by the program-wide memberships.
bool IsUserInUserGroup(TObjectID userGroupId);
