// The mappers of the rights on tree nodes and of the additional rights.
#include "sys_dm_sql_tree_rights.h"

#include <core/base/fw_ids.h>
#include "sys_pd_common.h"
#include "sys_pd_tree_rights.h"

namespace {
// " or group_id=<id>" for each id after the first.
QString holderTerms(TObjectID userId, const QList<TObjectID> &groupIds)
{
    // The user's own id comes first without "or", so the condition is never empty, even for a user
    // in no group. User 7 with groups 3 and 4 gives "group_id=7 or group_id=3 or group_id=4".
    QString terms = QStringLiteral("group_id=") + IDToStr(userId);
    for (const TObjectID &id : groupIds)
        terms += QStringLiteral(" or group_id=") + IDToStr(id);
    return terms;
}
} // namespace

TSQLpdTreeRights::TSQLpdTreeRights(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *cls = &TpdTreeRights::staticMetaObject;
    AddField(
        cls, QStringLiteral("GroupId"), QStringLiteral("group_id"), QStringLiteral("USER_GROUPS"));
    AddField(cls, QStringLiteral("TreeId"), QStringLiteral("tree_id"), QStringLiteral("TREE"));
    AddField(cls, QStringLiteral("Enabled"), QStringLiteral("enabled"), QString(), 1);
    AddField(cls, QStringLiteral("TreeAdmin"), QStringLiteral("fadmin"), QString(), 1);
    AddField(cls, QStringLiteral("OnlyOwn"), QStringLiteral("only_own"), QString(), 1);
    AddField(cls, QStringLiteral("Owner"), QStringLiteral("owner"));
    AddField(cls, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

TSQLpdTreeRights *TSQLpdTreeRights::Of(TDMSession *session)
{
    // SysMapper has already checked the class by the time of this cast.
    return static_cast<TSQLpdTreeRights *>(
        SysMapper(session, &TpdTreeRights::staticMetaObject, &staticMetaObject));
}

void TSQLpdTreeRights::ExecSQL(
    const QString &sql, TPDObject *object, const QString &fileName, TSDQuery *dataset)
{
    // Comes before the base call, so if the check throws, the statement is not sent.
    CheckStructure();
    TSQLObject3::ExecSQL(sql, object, fileName, dataset);
}

void TSQLpdTreeRights::Copy(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo)
{
    TDMObject::Copy(target, source, typeInfo);
}

QString TSQLpdTreeRights::ForUserSQL(
    bool interBase, TObjectID userId, const QList<TObjectID> &groupIds)
{
    // Built once and used in both halves of the union, so that the second half negates exactly the
    // condition of the first.
    const QString terms = holderTerms(userId, groupIds);
    // Stands in for the enabled column in the second select. The cast gives it the type varchar(1)
    // there, in line with the one-character text of enabled in the first.
    const QString zero
        = interBase ? QStringLiteral("cast(0 as varchar(1))") : QStringLiteral("'0'");
    // For user 7 in group 3, a row of group 3 with enabled "1" keeps its "1", while a row of group
    // 9 with enabled "1" comes back as "0". The flags fadmin and only_own pass unchanged in both
    // halves, so a reader must not take them as limited to the user. The brackets after "not" are
    // essential: without them it would negate only the first comparison.
    return QStringLiteral(
               "select id, fadmin, tree_id, group_id, enabled, only_own from tree_rights ")
        + QStringLiteral(" where ") + terms
        + QStringLiteral(" union select id, fadmin, tree_id, group_id, ") + zero
        + QStringLiteral(", only_own from tree_rights ") + QStringLiteral(" where not (") + terms
        + QStringLiteral(" )");
}

void TSQLpdTreeRights::OpenForUser(TpdUserGroup *user)
{
    QList<TObjectID> groups;
    TpdUserGroupList *all = user->AllGroups();
    // Only the ids are collected, which lets ForUserSQL stay static and work without a session or
    // loaded objects.
    for (int i = 0; i < all->Count(); ++i)
        groups << all->Item(i)->GetID();
    // No object is passed, since the ids are already written into the text.
    ExecSQL(ForUserSQL(IsInterBase(), user->GetID(), groups), nullptr);
}

void TSQLpdTreeRights::OpenForNode(TpdTree *node)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where  tree_id=:id"), node);
}

TSQLpdTreeRightsAdd::TSQLpdTreeRightsAdd(TDMSession *session)
    : TSQLObject(session)
{ }

TSQLpdTreeRightsAdd *TSQLpdTreeRightsAdd::Of(TDMSession *session)
{
    return static_cast<TSQLpdTreeRightsAdd *>(
        SysMapper(session, &TpdTreeRightsAdd::staticMetaObject, &staticMetaObject));
}

void TSQLpdTreeRightsAdd::ExecSQL(
    const QString &sql, TPDObject *object, const QString &fileName, TSDQuery *dataset)
{
    CheckStructure();
    TSQLObject::ExecSQL(sql, object, fileName, dataset);
}

void TSQLpdTreeRightsAdd::LoadFields(TPDObject *object)
{
    // The object must be a TpdTreeRightsAdd, as nothing checks the cast. Owner and change time are
    // written by SaveFields but not loaded here.
    auto *right = static_cast<TpdTreeRightsAdd *>(object);
    right->SetParentId(GetObjectID(QStringLiteral("parent_id")));
    right->SetGroupId(GetObjectID(QStringLiteral("group_id")));
    right->SetCanRead(GetString(QStringLiteral("r")));
    right->SetCanWrite(GetString(QStringLiteral("w")));
}

void TSQLpdTreeRightsAdd::SaveFields(TPDObject *object)
{
    auto *right = static_cast<TpdTreeRightsAdd *>(object);
    SetObjectID(QStringLiteral("parent_id"), right->ParentId());
    SetObjectID(QStringLiteral("group_id"), right->GroupId());
    SetString(QStringLiteral("r"), right->CanRead());
    SetString(QStringLiteral("w"), right->CanWrite());
    SetString(QStringLiteral("owner"), right->Owner());
    SetDateTime(QStringLiteral("changetime"), right->ChangeTime());
}

void TSQLpdTreeRightsAdd::OpenForRights(TObjectID rightsId)
{
    // The column parent_id holds the id of a tree_rights row, not of a tree node.
    ExecSQL(SelectSQL() + QStringLiteral(" where parent_id = ") + IDToStr(rightsId), nullptr);
}
