// Users and groups of users: one domain class told apart by a type code, and its list.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

class TpdUserGroup;

// A list of users and groups, filled by the user mapper's queries.
class TpdUserGroupList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdUserGroupList(TFWObject *owner = nullptr);

    // The direct members of a group, and the direct groups of a user or group.
    static TpdUserGroupList *CreateMembers(TFWObject *owner, TpdUserGroup *group);
    static TpdUserGroupList *CreateGroups(TFWObject *owner, TpdUserGroup *member);
    // Every row whose type code is the number written as text.
    static TpdUserGroupList *CreateOfType(TFWObject *owner, int code);
    // Every row that is not deleted (type code other than "8").
    static TpdUserGroupList *CreateActive(TFWObject *owner);

    // Groups first, then users, each part by name, equal names by id (CompareUserGroups).
    void Sort();
    using TPDList::Sort;

    TpdUserGroup *CurrentItem() const;
    TpdUserGroup *ItemAt(int index) const;
};

// A user (type code "0"), a group ("1") or a deleted one of them ("8"). Groups nest through
// the membership rows; every walk over them stops where the membership runs in a cycle.
class TpdUserGroup : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Пользователи и группы")
    Q_PROPERTY(TpdUserGroupList *Groups READ Groups)
    Q_PROPERTY(TpdUserGroupList *AllGroups READ AllGroups)
    Q_PROPERTY(TpdUserGroupList *AllMembers READ AllMembers)
    Q_PROPERTY(TpdUserGroupList *Members READ Members)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString GType READ GType WRITE SetGType)
    Q_PROPERTY(QString GTypeName READ GTypeName)
    Q_PROPERTY(bool IsGroup READ IsGroup)
    Q_PROPERTY(bool IsAdmin READ IsAdmin)
    Q_PROPERTY(bool IsDeleted READ IsDeleted)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(int CanChangePass READ CanChangePass WRITE SetCanChangePass)
    Q_PROPERTY(QString ServerLogin READ ServerLogin WRITE SetServerLogin)
    Q_PROPERTY(QString ServerPass READ ServerPass WRITE SetServerPass)
public:
    static constexpr const char *TypeUser = "0";
    static constexpr const char *TypeGroup = "1";
    static constexpr const char *TypeDeleted = "8";

    Q_INVOKABLE explicit TpdUserGroup(TFWObject *owner = nullptr);

    // Direct groups and members, read once on first use and kept.
    TpdUserGroupList *Groups();
    TpdUserGroupList *Members();
    // Direct and indirect groups (members), copies of the rows, built once. A group reached
    // along two paths is listed twice; a group met again on its own path is not followed.
    TpdUserGroupList *AllGroups();
    TpdUserGroupList *AllMembers();
    // Whether the group is one of the direct groups or, recursively, a group of one of them.
    bool IsMemberOf(TpdUserGroup *group);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    // The stored password form (see sys_password.h); EncodePassword makes it.
    QString Password() const { return m_password; }
    void SetPassword(const QString &v) { SetStringField(m_password, v); }
    QString Description() const { return m_description; }
    void SetDescription(const QString &v) { SetStringField(m_description, v); }
    QString GType() const { return m_gtype; }
    void SetGType(const QString &v) { SetStringField(m_gtype, v); }
    QString GTypeName() const;
    bool IsGroup() const { return m_gtype == QLatin1String(TypeGroup); }
    bool IsDeleted() const { return m_gtype == QLatin1String(TypeDeleted); }
    // A direct group is named "ADMINISTRATORS".
    bool IsAdmin();
    TObjectID MolID() const { return m_molId; }
    void SetMolID(TObjectID v) { SetIDField(m_molId, v); }
    int CanChangePass() const { return m_canChangePass; }
    void SetCanChangePass(int v) { SetIntegerField(m_canChangePass, v); }
    QString ServerLogin() const { return m_serverLogin; }
    void SetServerLogin(const QString &v) { SetStringField(m_serverLogin, v); }
    // The password at the exchange web service; the mapper keeps it out of the SQL monitor.
    QString ServerPass() const { return m_serverPass; }
    void SetServerPass(const QString &v) { SetStringField(m_serverPass, v); }

    QVariant GetKodValue() const override;
    // Loads the first row that is not deleted whose name is the value with its Latin letters
    // upper-cased; without such a row the object is left empty.
    bool LoadByKodValue(const QVariant &key) override;
    // Marks the row deleted (type code "8") and saves it; the row and its memberships stay.
    void Delete() override;

    // The user that logs in: the first row whose name, upper-cased, is the name upper-cased
    // and whose stored password form the password text (name, a blank, the typed password)
    // verifies. An empty password text finds a row without a stored password instead. The
    // result, owned by owner, has no id when nothing matches.
    static TpdUserGroup *FindForLogin(
        TFWObject *owner, const QString &name, const QString &passwordText);

private:
    TpdUserGroupList *m_groups = nullptr;
    TpdUserGroupList *m_members = nullptr;
    TpdUserGroupList *m_allGroups = nullptr;
    TpdUserGroupList *m_allMembers = nullptr;
    QString m_name;
    QString m_password;
    QString m_description;
    QString m_gtype;
    TObjectID m_molId;
    int m_canChangePass = 0;
    QString m_serverLogin;
    QString m_serverPass;
};

// The order of TpdUserGroupList::Sort: -1, 0 or 1.
int CompareUserGroups(TpdUserGroup *a, TpdUserGroup *b);
