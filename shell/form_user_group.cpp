// Users and groups: the window of all of them, the properties dialog and the deletion.
#include "form_user_group.h"

#include "form_change_password.h"
#include "form_tree_rights.h"
#include "form_user_group_select.h"
#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_secrets.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/slot_edge.h>
#include <refbooks/sprstd_pd_constants.h>
#include <refbooks/sprstd_staff.h>

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Fixed negative ids of the built-in objects. DeleteUserGroups refuses them and LoadDetails picks
// by them what to lock, so the values have to match the stored rows.
const TObjectID UserGroupEveryone = TObjectID::fromInt(-1);
const TObjectID UserGroupAdministrators = TObjectID::fromInt(-2);
const TObjectID UserGroupAdministrator = TObjectID::fromInt(-3);

// The reader and the writer of the default password both take the path from here, so they meet in
// the same file. The name is appended without a separator.
QString userGroupIniFile()
{
    return TZelmarInit::FilePath() + QStringLiteral("Settings.ini");
}

// A linear search that returns an object still held by the list, so the pointer must not be kept
// once the list is reloaded. An unknown id gives null.
TpdUserGroup *userGroupById(TpdUserGroupList *all, TObjectID id)
{
    // The test of the pointer is part of the loop condition, so a null list acts as an empty one.
    for (int i = 0; all && i < all->Count(); ++i) {
        if (all->ItemAt(i)->GetID() == id)
            return all->ItemAt(i);
    }
    return nullptr;
}

// The direct groups (asGroup false) or direct members (true) of an object by the membership rows.
QList<TObjectID> userGroupLinks(TpdUserGroupMemberList *memberships, TObjectID id, bool members)
{
    // Ids keep the order of the rows and a repeated row counts once. With rows (group 5, member
    // 7), (5, 8) and (5, 7), id 5 with members true gives 7, 8; id 7 with members false gives 5.
    QList<TObjectID> ids;
    for (int i = 0; i < memberships->Count(); ++i) {
        TpdUserGroupMember *m = memberships->ItemAt(i);
        if (members && m->GroupID() == id && !ids.contains(m->MemberID()))
            ids << m->MemberID();
        else if (!members && m->MemberID() == id && !ids.contains(m->GroupID()))
            ids << m->GroupID();
    }
    return ids;
}

// The same, nested; a cycle is followed once.
QList<TObjectID> userGroupClosure(TpdUserGroupMemberList *memberships, TObjectID id, bool members)
{
    // A breadth-first walk over a queue of ids. If 7 is in 5, 5 in 3 and 3 in 7, the groups of 7
    // are found as 5, then 3; the 7 that comes back is skipped. The start id is never in the
    // answer, so callers add it themselves when they need it.
    QList<TObjectID> found;
    QList<TObjectID> pending = userGroupLinks(memberships, id, members);
    while (!pending.isEmpty()) {
        const TObjectID next = pending.takeFirst();
        // The check is made on taking an id from the queue, because two paths may have queued the
        // same id before it was visited. Without it a cycle would never end.
        if (found.contains(next) || next == id)
            continue;
        found << next;
        pending << userGroupLinks(memberships, next, members);
    }
    return found;
}

// Rebuilds the widget from ids, which drops its selection. An id with no object in the list of all
// gets no row, so the widget can show fewer rows than there are links.
void fillUserGroupList(QTreeWidget *list, TpdUserGroupList *all, const QList<TObjectID> &ids)
{
    list->clear();
    for (TObjectID id : ids) {
        if (TpdUserGroup *object = userGroupById(all, id))
            AddUserGroupItem(list, object);
    }
}

} // namespace

// The id is both input and output: the selector is opened with it, and a cancelled choice leaves
// it as it was.
bool ChooseBookId(int nodeNum, TObjectID &id)
{
    QVariant value = QVariant::fromValue(id);
    if (!SelectFromNsi(QStringLiteral("ID"), value, nodeNum))
        return false;
    // The selector may hand back the id in its own type or as something else; the latter is
    // converted through text.
    id = value.metaType() == QMetaType::fromType<TObjectID>() ? value.value<TObjectID>() : StrToID(value.toString());
    // A null choice answers false too, but by now the id is already overwritten. A caller that
    // needs its old value passes a copy, as the employee button does.
    return bool(id);
}

// Used by storeDetails when the password of a new user is left blank.
QString NewUserDefaultPassword()
{
    const QSettings ini(userGroupIniFile(), QSettings::IniFormat);
    const QVariant stored = ini.value(QStringLiteral("Users/NewUserPassword"));
    // Only a missing key gives the built-in default. A key that is present is decrypted, whatever
    // it holds.
    if (!stored.isValid())
        return QStringLiteral("pobrek");
    return DecryptSecret(stored.toString());
}

// The value is stored encrypted and NewUserDefaultPassword decrypts it, so the key and the pair of
// functions have to change together.
void SetNewUserDefaultPassword(const QString &password)
{
    QSettings ini(userGroupIniFile(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Users/NewUserPassword"), EncryptSecret(password));
    // Writes the value to the file now instead of leaving it to a later event loop pass.
    ini.sync();
}

bool IsSystemUserGroup(TObjectID id)
{
    return id == UserGroupEveryone || id == UserGroupAdministrators || id == UserGroupAdministrator;
}

// Removes each object with the rows that refer to it, dependents first. System objects are skipped
// and the rest still go. Nothing is committed here: the caller saves the memberships, commits and
// reloads, since the lists still hold the old state.
void DeleteUserGroups(const QList<TpdUserGroup *> &objects, TpdUserGroupMemberList *memberships)
{
    bool refused = false;
    for (TpdUserGroup *object : objects) {
        const TObjectID id = object->GetID();
        // A null id is refused along with the system ones, so the where texts below are built only
        // from a real id.
        if (!id || IsSystemUserGroup(id)) {
            // The message comes once per call, however many system objects are among the selected.
            if (!refused)
                ShowMessage(QStringLiteral("Группы EVERYONE, ADMINISTRATORS и пользователь ADMINISTRATOR являются "
                                           "системными и не могут быть удалены"));
            refused = true;
            continue;
        }
        TDMSession *session = object->GetSession();
        const QString idText = IDToStr(id);
        // The where texts hold only a stored id written by IDToStr.
        const QList<std::pair<TPDClass, QString>> tables = {
            {&TpdConstants::staticMetaObject, QStringLiteral("user_id = ") + idText},
            {&TpdTreeRights::staticMetaObject, QStringLiteral("group_id = ") + idText},
            {&TpdTreeRightsAdd::staticMetaObject, QStringLiteral("group_id = ") + idText},
        };
        // One pass per table: the rows of this user or group are loaded as a temporary list,
        // deleted one by one, and the list is freed at the end of the pass.
        for (const auto &[cls, where] : tables) {
            std::unique_ptr<TPDList> rows(TPDList::CreateWhere(session, where, cls));
            // Counting down keeps the remaining indexes right if a deleted row leaves the list.
            for (int i = rows->Count() - 1; i >= 0; --i)
                rows->GetItem(i)->Delete();
        }
        // Again from the end, because rows are destroyed on the way. Both sides are checked:
        // deleting 5 takes away the row where 5 is the group (5, 7) and the row where 5 is the
        // member (3, 5).
        for (int i = memberships->Count() - 1; i >= 0; --i) {
            TpdUserGroupMember *m = memberships->ItemAt(i);
            if (m->GroupID() == id || m->MemberID() == id) {
                m->Delete();
                delete m;
            }
        }
        // Goes last, after the rows that hold its id.
        object->Delete();
    }
}

// ---------------------------------------------------------------------------------------------

struct TFormUserGroupDetail::Private
{
    // The object and the two lists belong to the caller; the dialog only borrows them, so they
    // must outlive it.
    TpdUserGroup *object = nullptr;
    TpdUserGroupMemberList *memberships = nullptr;
    TpdUserGroupList *all = nullptr;
    // Kept so that LoadDetails can find and hide the label of a field together with the field.
    QFormLayout *form = nullptr;
    bool isGroup = false;
    bool admin = false;
    // False for an object that is being created: only then can the name and the first password be
    // entered.
    bool existing = false;
    // Set by the first successful OK or Apply and not reset afterwards; ExecuteUserGroupDetail
    // decides by it.
    bool saved = false;
    // The employee picked in the dialog. It reaches the object only in storeDetails, so a choice
    // that is then cancelled does not touch the object.
    TObjectID molId;
};

// Builds the widgets, fills them through LoadDetails and only then connects the change signals, so
// that the filling is not taken for an edit by the user.
TFormUserGroupDetail::TFormUserGroupDetail(bool isGroup, TpdUserGroup *object, bool admin, bool existing,
    TpdUserGroupMemberList *memberships, TpdUserGroupList *all, QWidget *parent)
    : TdlgBaseDetails(parent)
    , d(std::make_unique<Private>())
{
    d->object = object;
    d->memberships = memberships;
    d->all = all;
    d->isGroup = isGroup;
    d->admin = admin;
    d->existing = existing;
    d->molId = object->MolID();
    // what Apply saved stays saved: a later Cancel rolls back only what came after it
    CommitOnSave = true;
    setObjectName(QStringLiteral("FormUserGroupDetail"));
    setWindowTitle(QStringLiteral("Свойства пользователей и групп"));

    // "Главное": the title with its picture over the fields
    delete tabMain->layout();
    auto *mainLayout = new QVBoxLayout(tabMain);
    auto *head = new QHBoxLayout;
    imgMain->setPixmap(UserGroupIcon(isGroup).pixmap(32, 32));
    head->addWidget(imgMain, 0, Qt::AlignTop);
    head->addWidget(lblMain, 1, Qt::AlignTop);
    mainLayout->addLayout(head);
    auto *form = new QFormLayout;
    d->form = form;
    mainLayout->addLayout(form);
    QWidget *main = tabMain;
    auto edit = [main](const QString &name, bool masked) {
        auto *e = new QLineEdit(main);
        e->setObjectName(name);
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edName = edit(QStringLiteral("edName"), false);
    edDescription = edit(QStringLiteral("edDescription"), false);
    edPassword = edit(QStringLiteral("edPassword"), true);
    edPassword1 = edit(QStringLiteral("edPassword1"), true);
    edpMol = edit(QStringLiteral("edpMol"), false);
    // The text only mirrors the chosen employee id, so it is changed through the button and not by
    // typing.
    edpMol->setReadOnly(true);
    btMol = new QPushButton(QStringLiteral("..."), main);
    btMol->setObjectName(QStringLiteral("btMol"));
    auto *mol = new QHBoxLayout;
    mol->addWidget(edpMol, 1);
    mol->addWidget(btMol);
    edCanChangePass = new QCheckBox(QStringLiteral("Может изменять пароль"), main);
    edCanChangePass->setObjectName(QStringLiteral("edCanChangePass"));
    form->addRow(QStringLiteral("Имя"), edName);
    form->addRow(QStringLiteral("Описание"), edDescription);
    form->addRow(QStringLiteral("Пароль"), edPassword);
    form->addRow(QStringLiteral("Подтверждение пароля"), edPassword1);
    form->addRow(QStringLiteral("Сотрудник"), mol);
    form->addRow(edCanChangePass);
    auto *server = new QGroupBox(QStringLiteral("Сервер"), main);
    mainLayout->addWidget(server);
    auto *serverForm = new QFormLayout(server);
    edServerLogin = edit(QStringLiteral("edServerLogin"), false);
    edServerPass = edit(QStringLiteral("edServerPass"), true);
    edServerPassConfirm = edit(QStringLiteral("edServerPassConfirm"), true);
    serverForm->addRow(QStringLiteral("Имя"), edServerLogin);
    serverForm->addRow(QStringLiteral("Пароль"), edServerPass);
    serverForm->addRow(QStringLiteral("Подтверждение пароля"), edServerPassConfirm);
    mainLayout->addStretch();

    // Builds one page with a list and its two buttons and hands the widgets back through the
    // reference parameters. The same code serves the groups and the members.
    auto listPage = [this](const QString &caption, QTreeWidget *&list, QPushButton *&add, QPushButton *&del,
                        const QString &name) {
        auto *page = new QWidget(pgcMain);
        pgcMain->addTab(page, caption);
        auto *box = new QVBoxLayout(page);
        list = new QTreeWidget(page);
        list->setObjectName(name);
        list->setRootIsDecorated(false);
        list->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Описание")});
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setContextMenuPolicy(Qt::ActionsContextMenu);
        box->addWidget(list);
        auto *buttons = new QHBoxLayout;
        box->addLayout(buttons);
        add = new QPushButton(QStringLiteral("Добавить"), page);
        add->setObjectName(name + QStringLiteral("Add"));
        // Without this, Enter pressed in the dialog could go to the button that has the focus
        // instead of the default one.
        add->setAutoDefault(false);
        del = new QPushButton(QStringLiteral("Удалить"), page);
        del->setObjectName(name + QStringLiteral("Del"));
        del->setAutoDefault(false);
        buttons->addWidget(add);
        buttons->addWidget(del);
        buttons->addStretch();
        auto *addAction = new QAction(QStringLiteral("Добавить"), list);
        addAction->setShortcut(Qt::Key_Insert);
        // The key works only while this list has the focus. Both pages use Insert and Delete, and
        // Delete must still edit text in the fields.
        addAction->setShortcutContext(Qt::WidgetShortcut);
        auto *delAction = new QAction(QStringLiteral("Удалить"), list);
        delAction->setShortcut(Qt::Key_Delete);
        delAction->setShortcutContext(Qt::WidgetShortcut);
        list->addAction(addAction);
        list->addAction(delAction);
        // The actions press the buttons rather than call the handlers. A click on a disabled
        // button does nothing, so greying the button also turns off the key and the menu item.
        connect(addAction, &QAction::triggered, add, &QPushButton::click);
        connect(delAction, &QAction::triggered, del, &QPushButton::click);
    };
    // The order of these two calls matters: LoadDetails hides the members page by its index 2.
    listPage(QStringLiteral("Входит в"), lvGroups, btGroupsAdd, btGroupsDel, QStringLiteral("lvGroups"));
    listPage(QStringLiteral("Содержит"), lvMembers, btMembersAdd, btMembersDel, QStringLiteral("lvMembers"));

    LoadDetails();

    // textEdited comes only from typing, not from setText, so text put in by the code does not
    // mark the dialog as changed.
    for (QLineEdit *e : {edName, edDescription, edPassword, edPassword1, edServerLogin, edServerPass,
             edServerPassConfirm})
        connect(e, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    connect(edCanChangePass, &QCheckBox::toggled, this, [this] { SetModified(true); });
    // The name is kept in upper case.
    for (QLineEdit *e : {edName, edServerPass, edServerPassConfirm})
        connect(e, &QLineEdit::editingFinished, this, [this] { edName->setText(edName->text().toUpper()); });
    // The selector works on a copy, so a refused choice leaves the current employee. The employee
    // object is loaded just to show the name and is freed at once.
    connect(btMol, &QPushButton::clicked, this, SlotEdge([this](bool) {
        TObjectID chosen = d->molId;
        if (!ChooseBookId(6039, chosen))
            return;
        d->molId = chosen;
        std::unique_ptr<TPDObject> employee(
            TPDObject::CreateById(&TpdEmployes::staticMetaObject, d->object->GetSession(), chosen));
        edpMol->setText(static_cast<TpdEmployes *>(employee.get())->GetName());
        SetModified(true);
    }));
    connect(btGroupsAdd, &QPushButton::clicked, this, SlotEdge([this](bool) { GroupsAddClick(); }));
    connect(btGroupsDel, &QPushButton::clicked, this, SlotEdge([this](bool) { GroupsDelClick(); }));
    connect(btMembersAdd, &QPushButton::clicked, this, SlotEdge([this](bool) { MembersAddClick(); }));
    connect(btMembersDel, &QPushButton::clicked, this, SlotEdge([this](bool) { MembersDelClick(); }));
}

// Fills the fields and sets what is visible and editable from three things: user or group, new or
// existing, administrator or not. The constructor calls it after all widgets exist.
void TFormUserGroupDetail::LoadDetails()
{
    TpdUserGroup *object = d->object;
    const bool isGroup = d->isGroup;
    const bool existing = d->existing;
    QFormLayout *form = d->form;
    // Only a group can have members, so a user gets no members page.
    if (!isGroup)
        pgcMain->setTabVisible(2, false);
    const TObjectID id = object->GetID();
    // A new user is put into EVERYONE before the list of groups is filled, so the row is seen at
    // once. If that group is not in the list, the step is left out.
    if (!existing && !isGroup) {
        TpdUserGroup *everyone = userGroupById(d->all, UserGroupEveryone);
        if (everyone)
            d->memberships->AddMembership(everyone, object, true);
    }
    fillUserGroupList(lvGroups, d->all, userGroupLinks(d->memberships, id, false));
    if (isGroup)
        fillUserGroupList(lvMembers, d->all, userGroupLinks(d->memberships, id, true));
    // The name can be entered only at creation. For an existing object it is shown in the title,
    // and storeDetails does not set it again.
    edName->setVisible(!existing);
    form->labelForField(edName)->setVisible(!existing);
    // Only a new user gets a password here; for an existing one the window has a separate command.
    const bool passwords = !existing && !isGroup;
    for (QWidget *w : {static_cast<QWidget *>(edPassword), static_cast<QWidget *>(edPassword1)}) {
        w->setVisible(passwords);
        form->labelForField(w)->setVisible(passwords);
    }
    if (existing) {
        lblMain->setText(object->Name());
        edDescription->setText(object->Description());
        edServerLogin->setText(object->ServerLogin());
        // The stored server password is not shown; empty fields keep it.
        if (object->MolID()) {
            // Loaded only for the name to show; the id itself is already in molId.
            std::unique_ptr<TPDObject> employee(
                TPDObject::CreateById(&TpdEmployes::staticMetaObject, object->GetSession(), object->MolID()));
            edpMol->setText(static_cast<TpdEmployes *>(employee.get())->GetName());
        }
        auto greyGroups = [this] {
            lvGroups->setEnabled(false);
            btGroupsAdd->setEnabled(false);
            btGroupsDel->setEnabled(false);
            lvGroups->setContextMenuPolicy(Qt::NoContextMenu);
        };
        auto greyMembers = [this] {
            lvMembers->setEnabled(false);
            btMembersAdd->setEnabled(false);
            btMembersDel->setEnabled(false);
            lvMembers->setContextMenuPolicy(Qt::NoContextMenu);
        };
        // For an administrator, EVERYONE and ADMINISTRATOR have both membership pages locked,
        // ADMINISTRATORS only its own groups, so its members can still be changed, and other
        // objects nothing. Anyone else gets both pages, the description, the password right and
        // the employee locked.
        if (d->admin) {
            if (id == UserGroupEveryone || id == UserGroupAdministrator) {
                greyGroups();
                greyMembers();
                edDescription->setReadOnly(true);
            } else if (id == UserGroupAdministrators) {
                greyGroups();
                edDescription->setReadOnly(true);
            }
        } else {
            greyGroups();
            greyMembers();
            edDescription->setReadOnly(true);
            edCanChangePass->setEnabled(false);
            btMol->setEnabled(false);
        }
    } else {
        edName->setText(isGroup ? QStringLiteral("New group") : QStringLiteral("New user"));
        lblMain->setText(edName->text());
    }
    {
        // Keeps the check box from reporting the loaded value as a user's change if the signals
        // are already connected.
        const QSignalBlocker quiet(edCanChangePass);
        edCanChangePass->setChecked(object->CanChangePass() == 1);
    }
    // an existing object starts with nothing changed; a new one is to be saved
    SetModified(!existing);
}

TFormUserGroupDetail::~TFormUserGroupDetail() = default;

// Tells whether anything was stored, which the modal result alone does not: Cancel can follow an
// Apply.
bool TFormUserGroupDetail::Saved() const
{
    return d->saved;
}

// The selector returns the full new set of direct groups, and only the differences from the old
// set are applied. With 5 before and 5, 9 chosen, 9 is added; with just 9 chosen, 9 is added and 5
// removed.
void TFormUserGroupDetail::GroupsAddClick()
{
    const TObjectID id = d->object->GetID();
    // Groups the object is already in, directly or through others, are excluded, and so are the
    // object and everything nested in it. Joining one of its own members would close a cycle: if 7
    // is in 5, then 5 may not be put into 7.
    QList<TObjectID> excluded = userGroupClosure(d->memberships, id, false);
    excluded << id << userGroupClosure(d->memberships, id, true);
    // Users are excluded as well, because only a group can contain something.
    for (int i = 0; i < d->all->Count(); ++i) {
        if (!d->all->ItemAt(i)->IsGroup())
            excluded << d->all->ItemAt(i)->GetID();
    }
    const QList<TObjectID> before = userGroupLinks(d->memberships, id, false);
    QList<TObjectID> chosen = before;
    // Any result but OK leaves the memberships untouched.
    if (ExecuteUserGroupSelect(d->all, excluded, chosen, true, this) != 1)
        return;
    for (TObjectID g : chosen) {
        if (!before.contains(g))
            d->memberships->AddMembership(userGroupById(d->all, g), d->object, true);
    }
    for (TObjectID g : before) {
        if (!chosen.contains(g))
            d->memberships->RemoveMembership(userGroupById(d->all, g), d->object, true);
    }
    // The list is filled again from the membership rows and not from the choice, so it shows what
    // was really recorded.
    fillUserGroupList(lvGroups, d->all, userGroupLinks(d->memberships, id, false));
}

// Removes the object from the selected groups but keeps it in EVERYONE, which every user joins at
// creation.
void TFormUserGroupDetail::GroupsDelClick()
{
    bool refused = false;
    for (QTreeWidgetItem *item : lvGroups->selectedItems()) {
        const TObjectID g = UserGroupItemId(item);
        if (g == UserGroupEveryone) {
            refused = true;
            continue;
        }
        d->memberships->RemoveMembership(userGroupById(d->all, g), d->object, true);
    }
    fillUserGroupList(lvGroups, d->all, userGroupLinks(d->memberships, d->object->GetID(), false));
    // Thrown last on purpose: the other selected groups are already removed and the list is
    // refilled, so the screen agrees with the rows when the refusal appears.
    if (refused)
        throw EFWError(QStringLiteral("Нельзя исключать из группы EVERYONE"));
}

// The mirror of GroupsAddClick with the object as the group. Users are not excluded here, since a
// member may be a user or a group.
void TFormUserGroupDetail::MembersAddClick()
{
    const TObjectID id = d->object->GetID();
    QList<TObjectID> excluded = userGroupClosure(d->memberships, id, false);
    excluded << id << userGroupClosure(d->memberships, id, true);
    const QList<TObjectID> before = userGroupLinks(d->memberships, id, true);
    QList<TObjectID> chosen = before;
    // For EVERYONE the fourth argument is false, and the removal loop below skips that group too,
    // so its members can only be added to.
    if (ExecuteUserGroupSelect(d->all, excluded, chosen, id != UserGroupEveryone, this) != 1)
        return;
    for (TObjectID m : chosen) {
        if (!before.contains(m))
            d->memberships->AddMembership(d->object, userGroupById(d->all, m), true);
    }
    for (TObjectID m : before) {
        if (!chosen.contains(m) && id != UserGroupEveryone)
            d->memberships->RemoveMembership(d->object, userGroupById(d->all, m), true);
    }
    fillUserGroupList(lvMembers, d->all, userGroupLinks(d->memberships, id, true));
}

// For EVERYONE the refusal comes before anything is removed, since here the whole selection would
// be affected. GroupsDelClick has to sort it out row by row instead.
void TFormUserGroupDetail::MembersDelClick()
{
    const TObjectID id = d->object->GetID();
    if (id == UserGroupEveryone)
        throw EFWError(QStringLiteral("Нельзя исключать из группы EVERYONE"));
    for (QTreeWidgetItem *item : lvMembers->selectedItems())
        d->memberships->RemoveMembership(d->object, userGroupById(d->all, UserGroupItemId(item)), true);
    fillUserGroupList(lvMembers, d->all, userGroupLinks(d->memberships, id, true));
}

// The base dialog's hook for storing; storeDetails does the work.
bool TFormUserGroupDetail::SaveDetails()
{
    // the refusals are shown here: OK and Apply keep the dialog open on false
    bool stored = false;
    // A throw inside leaves the flag false, so an error and a plain refusal look the same to the
    // caller.
    RunGuarded([this, &stored] { stored = storeDetails(); });
    if (stored)
        d->saved = true;
    return stored;
}

// All checks come before the first setter, so a refused save leaves the object as it was. Some
// refusals show a box and answer false, others throw and are shown by SaveDetails.
bool TFormUserGroupDetail::storeDetails()
{
    const bool newUser = !d->existing && !d->isGroup;
    if (newUser && edPassword->text() != edPassword1->text()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка!"), QStringLiteral("Пароль и его подтверждение не совпадают!"));
        return false;
    }
    // Two empty fields are equal and pass; further down that means keeping the stored password.
    if (edServerPass->text() != edServerPassConfirm->text())
        throw EFWError(QStringLiteral("Пароль и подтверждение пароля логина на сервер не совпадают!"));
    // Spaces are cut and the case raised, so " ivan " is stored as "IVAN" and a name of spaces
    // alone counts as empty.
    const QString name = edName->text().trimmed().toUpper();
    if (!d->existing && name.isEmpty()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка сохранения"), QStringLiteral("Не введено имя пользователя или группы"));
        return false;
    }
    TpdUserGroup *object = d->object;
    object->SetDescription(edDescription->text());
    object->SetCanChangePass(edCanChangePass->isChecked() ? 1 : 0);
    object->SetMolID(d->molId);
    if (!d->existing) {
        object->SetName(name);
        if (!d->isGroup) {
            // A blank password means the default one. The stored form is made from the name as
            // well, so the same upper-case name that went into SetName has to be used.
            const QString password = edPassword->text().isEmpty() ? NewUserDefaultPassword() : edPassword->text();
            object->SetPassword(EncodeUserPassword(name, password));
        }
    }
    object->SetServerLogin(edServerLogin->text());
    // An empty field leaves the stored server password alone, so it can be replaced here but not
    // cleared.
    if (!edServerPass->text().isEmpty())
        object->SetServerPass(edServerPass->text());
    // The object goes first, as the membership rows refer to it.
    object->Save();
    d->memberships->SaveAll();
    return true;
}

// Runs the dialog and answers 1 if something was stored, otherwise 2. On 1 the caller commits.
int ExecuteUserGroupDetail(bool isGroup, TpdUserGroup *object, bool admin, bool existing,
    TpdUserGroupMemberList *memberships, TpdUserGroupList *all, QWidget *parent)
{
    TDMSession *session = object->GetSession();
    // A new object is saved before the dialog opens, because the memberships made there are linked
    // by its id. If the user cancels, the rollback below takes this row back.
    if (!existing) {
        object->SetGType(QLatin1String(isGroup ? TpdUserGroup::TypeGroup : TpdUserGroup::TypeUser));
        object->Save();
    }
    TFormUserGroupDetail dialog(isGroup, object, admin, existing, memberships, all, parent);
    const int result = dialog.exec();
    // OK without any change (and no earlier Apply) closes like Cancel; Cancel after an Apply
    // keeps what was applied
    if (dialog.Saved())
        return 1;
    // Reached only when nothing was stored. OK without changes has nothing to undo, so only the
    // other results roll back.
    if (result != 1)
        session->Rollback();
    return 2;
}

// ---------------------------------------------------------------------------------------------

struct TFormUserGroupDetails::Private
{
    TDMSession *session = nullptr;
    // These pointers turn null if the lists are destroyed elsewhere, so the deletes here and in
    // reload do not free them twice.
    QPointer<TpdUserGroupList> all;
    QPointer<TpdUserGroupMemberList> memberships;

    ~Private()
    {
        delete all.data();
        delete memberships.data();
    }

    // Replaces both lists together, so that objects and memberships come from the same moment.
    // Pointers taken from the old lists must not be used after it.
    void reload()
    {
        delete all.data();
        delete memberships.data();
        all = TpdUserGroupList::CreateActive(session);
        all->Sort();
        memberships = static_cast<TpdUserGroupMemberList *>(TPDList::CreateAll(
            session, &TpdUserGroupMember::staticMetaObject, &TpdUserGroupMemberList::staticMetaObject));
    }
};

// Builds the window and its commands; the rows are read later, in FormShow. Each command exists
// once as an action, shared by the menu and the keys.
TFormUserGroupDetails::TFormUserGroupDetails(QWidget *owner, const QString &keySuffix)
    : TFormBaseMDI(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("FormUserGroupDetails"));
    setWindowTitle(QStringLiteral("Пользователи и группы"));
    d->session = MainSession();
    auto *layout = new QVBoxLayout(this);
    AllUserGroupListView = new QTreeWidget(this);
    AllUserGroupListView->setObjectName(QStringLiteral("AllUserGroupListView"));
    AllUserGroupListView->setRootIsDecorated(false);
    AllUserGroupListView->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Описание")});
    AllUserGroupListView->setColumnWidth(0, 250);
    AllUserGroupListView->setColumnWidth(1, 200);
    AllUserGroupListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AllUserGroupListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Insert and Delete are handled in eventFilter, next to the function keys of the actions.
    AllUserGroupListView->installEventFilter(this);
    layout->addWidget(AllUserGroupListView);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The action is added to the form as well as to the menu. A shortcut found only in a closed
    // popup menu would not fire, and the context lets it work while the focus is in the list.
    auto action = [this](const QString &name, const QString &caption, const QKeySequence &keys) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(name);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    AddUser = action(QStringLiteral("AddUser"), QStringLiteral("Добавить пользователя"), QKeySequence(Qt::Key_F2));
    AddGroup = action(QStringLiteral("AddGroup"), QStringLiteral("Добавить группу"), QKeySequence(Qt::CTRL | Qt::Key_F2));
    DeleteUserGroup = action(QStringLiteral("DeleteUserGroup"), QStringLiteral("Удалить"), QKeySequence(Qt::Key_F8));
    Separator = PopupMenu1->addSeparator();
    ChangePassword = action(QStringLiteral("ChangePassword"), QStringLiteral("Изменить пароль"), QKeySequence());
    Properties = action(QStringLiteral("Properties"), QStringLiteral("Свойства"), QKeySequence(Qt::Key_F4));
    connect(AddUser, &QAction::triggered, this, SlotEdge([this](bool) { AddUserClick(); }));
    connect(AddGroup, &QAction::triggered, this, SlotEdge([this](bool) { AddGroupClick(); }));
    connect(DeleteUserGroup, &QAction::triggered, this, SlotEdge([this](bool) { DeleteUserGroupClick(); }));
    connect(ChangePassword, &QAction::triggered, this, SlotEdge([this](bool) { ChangePasswordClick(); }));
    connect(Properties, &QAction::triggered, this, SlotEdge([this](bool) { PropertiesClick(); }));
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    // The list reports the point in viewport coordinates, below its header, so the viewport has to
    // do the conversion.
    connect(AllUserGroupListView, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu1->popup(AllUserGroupListView->viewport()->mapToGlobal(at)); });
    connect(AllUserGroupListView, &QTreeWidget::itemDoubleClicked, this,
        SlotEdge([this](QTreeWidgetItem *, int) { PropertiesClick(); }));
    // Keeps the password command up to date as the selection moves, not just when the menu opens.
    connect(AllUserGroupListView, &QTreeWidget::itemSelectionChanged, this, [this] { PopupMenu1Popup(); });
    resize(520, 420);
}

TFormUserGroupDetails::~TFormUserGroupDetails() = default;

// Null before the first ReloadList and replaced by each one, so callers should ask again instead
// of keeping the pointer.
TpdUserGroupList *TFormUserGroupDetails::AllList() const
{
    return d->all;
}

TpdUserGroupMemberList *TFormUserGroupDetails::Memberships() const
{
    return d->memberships;
}

void TFormUserGroupDetails::FormShow()
{
    TFormBaseMDI::FormShow();
    ReloadList();
}

// Reads everything again and redraws the rows. Without a session the window stays empty.
void TFormUserGroupDetails::ReloadList()
{
    if (!d->session)
        return;
    RunGuarded([this] {
        // The current row is remembered by id, because clear destroys the items. If that object is
        // gone after the reload, it is not selected again.
        const TObjectID current = AllUserGroupListView->currentItem()
            ? UserGroupItemId(AllUserGroupListView->currentItem())
            : TObjectID();
        d->reload();
        AllUserGroupListView->clear();
        for (int i = 0; i < d->all->Count(); ++i) {
            QTreeWidgetItem *item = AddUserGroupItem(AllUserGroupListView, d->all->ItemAt(i));
            if (item && UserGroupItemId(item) == current)
                AllUserGroupListView->setCurrentItem(item);
        }
        // Only Properties stays for other users. Hiding an action also disables its shortcut.
        const bool admin = IsAdministrator();
        for (QAction *a : {AddUser, AddGroup, DeleteUserGroup, Separator, ChangePassword})
            a->setVisible(admin);
        PopupMenu1Popup();
    });
}

// A password can be changed for a user but not for a group, and not without a current row.
void TFormUserGroupDetails::PopupMenu1Popup()
{
    QTreeWidgetItem *item = AllUserGroupListView->currentItem();
    TpdUserGroup *object = item ? userGroupById(d->all, UserGroupItemId(item)) : nullptr;
    ChangePassword->setEnabled(object && !object->IsGroup());
}

// Ctrl+Insert adds a group, Insert alone a user, and Delete removes the selection. These keys
// bypass the actions, so hiding those does not stop them and the administrator check is repeated
// here.
bool TFormUserGroupDetails::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == AllUserGroupListView && event->type() == QEvent::KeyPress && IsAdministrator()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Insert) {
            RunGuarded([&] {
                if (key->modifiers() & Qt::ControlModifier)
                    AddGroupClick();
                else
                    AddUserClick();
            });
            // The key counts as handled, so the list does not process it again.
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            RunGuarded([this] { DeleteUserGroupClick(); });
            return true;
        }
    }
    return TFormBaseMDI::eventFilter(watched, event);
}

// Creates the object in the loaded list and opens the dialog on it. A user needs EVERYONE to
// exist, because LoadDetails joins the new user to it; a group does not.
void TFormUserGroupDetails::addObject(bool group)
{
    if (!group && !userGroupById(d->all, UserGroupEveryone)) {
        ShowMessage(QStringLiteral("Ошибка. Нет группы EVERYONE"));
        return;
    }
    auto *object = static_cast<TpdUserGroup *>(d->all->AddNew());
    if (ExecuteUserGroupDetail(group, object, IsAdministrator(), false, d->memberships, d->all, this) == 1)
        d->session->Commit();
    // Done after Cancel too: AddNew has already put the object into the list, and the reload drops
    // it.
    ReloadList();
}

void TFormUserGroupDetails::AddUserClick()
{
    addObject(false);
}

void TFormUserGroupDetails::AddGroupClick()
{
    addObject(true);
}

// The objects are collected before the question, and an item whose object is not found is passed
// over. An empty selection ends without asking.
void TFormUserGroupDetails::DeleteUserGroupClick()
{
    QList<TpdUserGroup *> objects;
    for (QTreeWidgetItem *item : AllUserGroupListView->selectedItems()) {
        if (TpdUserGroup *object = userGroupById(d->all, UserGroupItemId(item)))
            objects << object;
    }
    if (objects.isEmpty()
        || !AskYesNo(QStringLiteral("Вы действительно хотите удалить пользователя или группу?"), TQuestionKind::Confirmation))
        return;
    // The order matters: the deletion, then the membership list, then one commit for all of it,
    // and only then the reload, which makes the collected pointers invalid.
    DeleteUserGroups(objects, d->memberships);
    d->memberships->SaveAll();
    d->session->Commit();
    ReloadList();
}

void TFormUserGroupDetails::ChangePasswordClick()
{
    QTreeWidgetItem *item = AllUserGroupListView->currentItem();
    TpdUserGroup *object = item ? userGroupById(d->all, UserGroupItemId(item)) : nullptr;
    // The menu already disables the command in these cases; the check also covers a direct call.
    if (!object || object->IsGroup())
        return;
    QString password;
    if (ExecuteChangePassword(password, nullptr, this) != 1)
        return;
    StoreUserPassword(object, password);
    // No reload is needed, as the list shows only the name and the description.
    d->session->Commit();
}

// Reached by F4, the menu or a double click, also for users who are not administrators; the dialog
// locks what they may not change.
void TFormUserGroupDetails::PropertiesClick()
{
    QTreeWidgetItem *item = AllUserGroupListView->currentItem();
    TpdUserGroup *object = item ? userGroupById(d->all, UserGroupItemId(item)) : nullptr;
    if (!object)
        return;
    if (ExecuteUserGroupDetail(object->IsGroup(), object, IsAdministrator(), true, d->memberships, d->all, this) == 1)
        d->session->Commit();
    // Also after Cancel, so that membership changes made in memory and then rolled back do not
    // linger in the lists.
    ReloadList();
}

// May be called repeatedly: the static flag lets only the first call register this window and the
// tree rights form.
void RegisterUserGroupForms()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterFormClass(&TFormUserGroupDetails::staticMetaObject, QString());
    RegisterTreeRightsForm();
}
