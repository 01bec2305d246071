// The mappers of users and groups (user_groups) and of their memberships (user_group_members).
#pragma once

#include <core/sql/sql_object.h>

class TpdUserGroup;

// user_groups, id column group_id. The stored password form and the exchange password are
// secret parameters: the SQL monitor never sees their values.
class TSQLpdUserGroup : public TSQLObject3
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TSQLpdUserGroup(TDMSession *session);
    // The mapper of TpdUserGroup in a session.
    static TSQLpdUserGroup *Of(TDMSession *session);

    QString TableName() const override { return QStringLiteral("user_groups"); }
    QString IdFieldName() const override { return QStringLiteral("group_id"); }
    void ExecSQL(const QString &sql, TPDObject *object, const QString &fileName = QString(),
        TSDQuery *dataset = nullptr) override;
    // The exchange password goes to the table encrypted (secrets store) and comes back plain.
    void SaveFields(TPDObject *object) override;
    void LoadFields(TPDObject *object) override;
    // Plain values only: the lazily read group lists are not loaded by copying.
    void Copy(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo) override;

    // Each leaves its rows open for fetching. The rows whose name, upper-cased by the
    // database, is the name upper-cased (the caller verifies the password). A name that no
    // row can hold (longer than the column, or with characters the connection cannot carry)
    // opens no rows and sends no statement, in this and in OpenByName.
    void OpenByLogin(const QString &name);
    // The rows that are not deleted whose name is the text with Latin letters upper-cased.
    void OpenByName(const QString &text);
    void OpenMembers(TpdUserGroup *group);
    void OpenGroups(TpdUserGroup *member);
    void OpenByType(int code);
    void OpenActive();

private:
    void openWithText(const QString &where, const QString &name, const QString &value);
    void openByNameText(const QString &where, const QString &name, const QString &value);
};

// user_group_members, id column ID: one row links a member to a containing group.
class TSQLpdUserGroupMember : public TSQLObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TSQLpdUserGroupMember(TDMSession *session);
    static TSQLpdUserGroupMember *Of(TDMSession *session);

    QString TableName() const override { return QStringLiteral("user_group_members"); }
    void ExecSQL(const QString &sql, TPDObject *object, const QString &fileName = QString(),
        TSDQuery *dataset = nullptr) override;
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;

    // Every membership in which the object is the group or the member.
    void OpenForUserGroup(TPDObject *object);
};
