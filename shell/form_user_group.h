// Users and groups: the window of all of them, the properties dialog, the deletion, and the
// default password of new users.
#pragma once

#include <core/base/fw_types.h>
#include <forms/lists/dlg_base_details.h>
#include <forms/base/form_base_mdi.h>

#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TpdUserGroup;
class TpdUserGroupList;
class TpdUserGroupMemberList;

// A record of a reference book chosen by its task-tree number (6060 users and groups, 6039
// employees) through SelectFromNsi; id is the start and, on true, the chosen record's id.
bool ChooseBookId(int nodeNum, TObjectID &id);

// The password a new user gets when both password fields stay empty: Settings.ini beside the
// program, [Users] NewUserPassword, kept in the secrets store ("enc1:"); absent it is "pobrek",
// set to empty no password is given. Never logged or shown.
QString NewUserDefaultPassword();
void SetNewUserDefaultPassword(const QString &password);

// The system objects EVERYONE, ADMINISTRATORS and ADMINISTRATOR.
bool IsSystemUserGroup(TObjectID id);

// Deletes users and groups with their per-user settings, their rights rows (with the
// additional rights under them), the additional rights naming them as owner and their
// memberships; the system objects are skipped with one message for all. Does not commit.
void DeleteUserGroups(const QList<TpdUserGroup *> &objects, TpdUserGroupMemberList *memberships);

// The properties dialog of a user or a group: pages "Главное", "Входит в" and "Содержит" on
// the property-sheet dialog; OK and Apply save when something changed, Apply commits.
class TFormUserGroupDetail : public TdlgBaseDetails
{
    Q_OBJECT
public:
    TFormUserGroupDetail(bool isGroup, TpdUserGroup *object, bool admin, bool existing,
        TpdUserGroupMemberList *memberships, TpdUserGroupList *all, QWidget *parent = nullptr);
    ~TFormUserGroupDetail() override;

    QLineEdit *edName;
    QLineEdit *edDescription;
    QLineEdit *edPassword;
    QLineEdit *edPassword1;
    QLineEdit *edpMol;
    QPushButton *btMol;
    QCheckBox *edCanChangePass;
    QLineEdit *edServerLogin;
    QLineEdit *edServerPass;
    QLineEdit *edServerPassConfirm;
    QTreeWidget *lvGroups;
    QPushButton *btGroupsAdd;
    QPushButton *btGroupsDel;
    QTreeWidget *lvMembers;
    QPushButton *btMembersAdd;
    QPushButton *btMembersDel;

    void GroupsAddClick();
    void GroupsDelClick();
    void MembersAddClick();
    void MembersDelClick();
    // Fills the pages from the object and its memberships.
    void LoadDetails() override;
    // Stores the pages into the object and saves it with the membership rows; false keeps the
    // dialog open (the refusal is shown).
    bool SaveDetails() override;
    bool IsModified() const { return Modified; }
    // Whether OK or Apply saved the object while the dialog was open.
    bool Saved() const;

private:
    bool storeDetails();
    struct Private;
    std::unique_ptr<Private> d;
};

// Shows the properties dialog. A new object (existing false) is saved first so that
// memberships can refer to it, and a new user joins EVERYONE at once. Apply commits what it
// saved; Cancel and OK without a change roll the main session back. Answers 1 when OK or Apply
// saved the object, else 2.
int ExecuteUserGroupDetail(bool isGroup, TpdUserGroup *object, bool admin, bool existing,
    TpdUserGroupMemberList *memberships, TpdUserGroupList *all, QWidget *parent = nullptr);

class TFormUserGroupDetails : public TFormBaseMDI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6105")
    Q_CLASSINFO("ModuleName", "zelmar_.bpl")
public:
    Q_INVOKABLE explicit TFormUserGroupDetails(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormUserGroupDetails() override;

    QTreeWidget *AllUserGroupListView;
    QMenu *PopupMenu1;
    QAction *AddUser;
    QAction *AddGroup;
    QAction *DeleteUserGroup;
    QAction *Separator;
    QAction *ChangePassword;
    QAction *Properties;

    void FormShow() override;
    // Reloads users, groups and memberships and fills the list.
    void ReloadList();
    void AddUserClick();
    void AddGroupClick();
    void DeleteUserGroupClick();
    void ChangePasswordClick();
    void PropertiesClick();
    void PopupMenu1Popup();
    TpdUserGroupList *AllList() const;
    TpdUserGroupMemberList *Memberships() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addObject(bool group);
    struct Private;
    std::unique_ptr<Private> d;
};

// Registers the users-and-groups window and the rights window in the form registry.
void RegisterUserGroupForms();
