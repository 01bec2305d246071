// The users and groups list with in-place editing, its delete guard and its password change.
#pragma once

#include <forms/lists/form_base_db_grid.h>

#include <functional>
#include <memory>

class QAction;
class TpdUserGroup;

// "Пользователи": the users and groups of the system, edited in the grid. A user outside the
// administrators gets the condition of "SQL\user_groups\FilterAdmin.sql" appended. List types:
//   1 the users;  2 the groups;  3 the users and groups of the current login ("CreateByLogin");
//   4 every row that is not deleted.
// A row added in the grid becomes a user of the group -1 that may change its password and has
// none yet, so that it cannot log in until an administrator sets one. The web-service password
// stays masked and is left out of the export and the print.
class TFormUserGroups : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6060")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdUserGroup")
    Q_CLASSINFO("PDListClass", "TpdUserGroupList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    // The named text of the condition for users outside the administrators.
    static const QString FilterTemplateName;
    // The group every new user joins first.
    static constexpr int NewUserGroupId = -1;

    Q_INVOKABLE explicit TFormUserGroups(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormUserGroups() override;

    void GetFilterStr(QString &text) override;
    void CreateListByType() override;
    bool IsInplaceEdit() override;
    // A row posted as new gets its first membership, its type, its rights and no password.
    void DoAfterPost() override;

    // "Изменить пароль" for every selected row (the current one when none is selected), then
    // the session is committed. A user changing the own password gives the current one first.
    QAction *ChangePasswordAction() const;
    void ChangePassword();
    // Deleting is allowed only to the owner of a row that belongs to exactly one group.
    void DeleteRows();

    // The condition the template gives (empty without the template).
    static QString AdminCondition();

protected:
    void FormShow() override;
    void exportExecute() override;
    void printExecute() override;

private:
    void changePasswordOf(TpdUserGroup *row);
    void completeNewUser();
    void withoutSecretColumns(const std::function<void()> &step);
    struct Private;
    std::unique_ptr<Private> d;
};
