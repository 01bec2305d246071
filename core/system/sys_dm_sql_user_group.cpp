// The mappers of users and groups and of their memberships.
#include "sys_dm_sql_user_group.h"

#include "sys_lookup_text.h"
#include "sys_password.h"
#include "sys_pd_common.h"
#include "sys_pd_user_group.h"
#include "sys_pd_user_group_member.h"
#include "sys_secrets.h"

#include <core/base/fw_exceptions.h>

#include <core/sql/sd_query.h>

namespace {
// Null needs its own test: ftype <> '8' is unknown for a null type and would drop those rows. The
// outer brackets let callers join further conditions with "and".
const QLatin1String NotDeleted("(ftype is null or ftype <> '8')");
} // namespace

TSQLpdUserGroup::TSQLpdUserGroup(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *cls = &TpdUserGroup::staticMetaObject;
    AddField(cls, QStringLiteral("Owner"), QStringLiteral("Owner"));
    AddField(cls, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(cls, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(cls, QStringLiteral("Password"), QStringLiteral("Fpassword"))->Secret = true;
    AddField(cls, QStringLiteral("GType"), QStringLiteral("ftype"), QString(), 1);
    AddField(cls, QStringLiteral("Description"), QStringLiteral("Description"));
    AddField(cls, QStringLiteral("MolID"), QStringLiteral("employes_id"));
    AddField(cls, QStringLiteral("CanChangePass"), QStringLiteral("can_change_pass"), QString(), 1);
    // The size of 250 is the limit SaveFields applies to the encrypted text, not to the password
    // as typed.
    AddField(cls, QStringLiteral("ServerPass"), QStringLiteral("server_pass"), QString(), 250)
        ->Secret
        = true;
    AddField(cls, QStringLiteral("ServerLogin"), QStringLiteral("server_login"), QString(), 32);
}

// The exchange password is stored encrypted; an older value kept in the clear is read as it
// stands and encrypted by the next save.
void TSQLpdUserGroup::SaveFields(TPDObject *object)
{
    // The base call must come first, because it fills the parameters from the object. Encryption
    // then changes only the parameter, so the object in memory keeps the plain password.
    TSQLObject3::SaveFields(object);
    TSQLParam *p = FindParamByProperty(QStringLiteral("ServerPass"));
    p->Value = EncryptSecret(p->Value.toString());
    // Encrypting can lengthen the text, so the length is checked afterwards. An encrypted text of
    // 251 characters is refused with an error rather than handed on to the column.
    if (p->Value.toString().size() > p->Size)
        throw EFWError(QStringLiteral("Пароль сервера обмена слишком длинный: пользователь не сохранён."));
}

void TSQLpdUserGroup::LoadFields(TPDObject *object)
{
    // The base call puts the stored text into the object, and the next step replaces it there with
    // the decrypted one. An object of another class keeps what the base loaded.
    TSQLObject3::LoadFields(object);
    if (auto *user = qobject_cast<TpdUserGroup *>(object))
        user->SetServerPass(DecryptSecret(user->ServerPass()));
}

TSQLpdUserGroup *TSQLpdUserGroup::Of(TDMSession *session)
{
    return static_cast<TSQLpdUserGroup *>(
        SysMapper(session, &TpdUserGroup::staticMetaObject, &staticMetaObject));
}

void TSQLpdUserGroup::ExecSQL(
    const QString &sql, TPDObject *object, const QString &fileName, TSDQuery *dataset)
{
    CheckStructure();
    TSQLObject3::ExecSQL(sql, object, fileName, dataset);
}

void TSQLpdUserGroup::Copy(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo)
{
    TDMObject::Copy(target, source, typeInfo);
}

void TSQLpdUserGroup::openWithText(const QString &where, const QString &name, const QString &value)
{
    // The value travels as a bound parameter, so quotes in a typed name cannot alter the
    // statement. The where text goes in as it stands and must therefore come from constants, and
    // name must match its placeholder without the colon.
    TSQLParams params;
    TSQLParam *p = params.Add(name);
    p->DataType = TFieldType::String;
    p->Value = value;
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where ") + where, QString(), params);
}

void TSQLpdUserGroup::openByNameText(const QString &where, const QString &name, const QString &value)
{
    // A name no row can hold opens nothing: the fetch that follows finds no row.
    const std::optional<QString> text = LookupText(this, QStringLiteral("Name"), value);
    if (!text) {
        // Without this, rows left from an earlier open could be fetched as if they were the
        // answer.
        Dataset()->Close();
        return;
    }
    openWithText(where, name, *text);
}

void TSQLpdUserGroup::OpenByLogin(const QString &name)
{
    // The name is upper-cased before the length check in LookupText, since upper-casing can change
    // the length: "ß" becomes "SS". Rows of type 8 are not filtered out here, unlike in
    // OpenByName.
    openByNameText(
        QStringLiteral("upper(name) = :LOGIN_NAME"), QStringLiteral("LOGIN_NAME"), name.toUpper());
}

void TSQLpdUserGroup::OpenByName(const QString &text)
{
    // The column is compared as stored and only the text is folded, so "abж" looks for "ABж".
    openByNameText(NotDeleted + QStringLiteral(" and name = :KOD_NAME"), QStringLiteral("KOD_NAME"),
        FoldLatinUpper(text));
}

void TSQLpdUserGroup::OpenMembers(TpdUserGroup *group)
{
    // Joining on member_id yields the rows contained in the group, in the order of their
    // membership ids. Selecting g.* keeps the membership's own columns out of the result.
    ExecSQL(
        QStringLiteral(
            "select g.* from user_groups g join user_group_members m on m.member_id = g.group_id "
            "where m.group_id = :id order by m.id"),
        group);
}

void TSQLpdUserGroup::OpenGroups(TpdUserGroup *member)
{
    // The mirror of OpenMembers: the join is on the group side and the filter on the member side,
    // which yields the direct groups only.
    ExecSQL(
        QStringLiteral(
            "select g.* from user_groups g join user_group_members m on m.group_id = g.group_id "
            "where m.member_id = :id order by m.id"),
        member);
}

void TSQLpdUserGroup::OpenByType(int code)
{
    // The type column holds text, so the code is bound as a string: 8 becomes "8".
    openWithText(QStringLiteral("ftype = :FTYPE"), QStringLiteral("FTYPE"), QString::number(code));
}

void TSQLpdUserGroup::OpenActive()
{
    ExecSQL(SelectSQL() + QStringLiteral(" where ") + NotDeleted, nullptr);
}

TSQLpdUserGroupMember::TSQLpdUserGroupMember(TDMSession *session)
    : TSQLObject(session)
{ }

TSQLpdUserGroupMember *TSQLpdUserGroupMember::Of(TDMSession *session)
{
    return static_cast<TSQLpdUserGroupMember *>(
        SysMapper(session, &TpdUserGroupMember::staticMetaObject, &staticMetaObject));
}

void TSQLpdUserGroupMember::ExecSQL(
    const QString &sql, TPDObject *object, const QString &fileName, TSDQuery *dataset)
{
    CheckStructure();
    TSQLObject::ExecSQL(sql, object, fileName, dataset);
}

void TSQLpdUserGroupMember::LoadFields(TPDObject *object)
{
    // Every statement whose rows are loaded here has to return group_id and member_id, as the
    // select in OpenForUserGroup does.
    auto *m = static_cast<TpdUserGroupMember *>(object);
    m->SetGroupID(GetObjectID(QStringLiteral("group_id")));
    m->SetMemberID(GetObjectID(QStringLiteral("member_id")));
}

void TSQLpdUserGroupMember::SaveFields(TPDObject *object)
{
    auto *m = static_cast<TpdUserGroupMember *>(object);
    SetObjectID(QStringLiteral("group_id"), m->GroupID());
    SetObjectID(QStringLiteral("member_id"), m->MemberID());
    SetString(QStringLiteral("owner"), m->Owner());
    SetDateTime(QStringLiteral("changetime"), m->ChangeTime());
}

void TSQLpdUserGroupMember::OpenForUserGroup(TPDObject *object)
{
    // Both uses of :id stand for the same object. The "or" returns a row once even if it matched
    // on both sides.
    ExecSQL(QStringLiteral(
                "select id, group_id, member_id from user_group_members where group_id=:id or "
                "member_id=:id"),
        object);
}
