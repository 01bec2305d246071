// The users and groups list.
#include "sprstd_user_forms.h"

#include "sprstd_grid_columns.h"
#include "sprstd_template_text.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/grid_types.h>
#include <forms/base/param_dialogs.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_pd_user_group_member.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

#include <memory>

namespace {

const char *const SecretEditorName = "UserSecret";
const char *const SecretField = "ServerPass";
const char *const AdministratorsName = "ADMINISTRATORS";

// A secret shown as asterisks (never its length) and typed into a masked edit; sorting,
// searching and filtering see the asterisks only.
class SecretEditor : public GridEditorFactory
{
public:
    QWidget *create(const GridEditorSpec &, QWidget *parent) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    // The editor receives the real value and not the asterisks, so closing it untouched hands back
    // the same value instead of the mask.
    void setValue(QWidget *editor, const GridEditorSpec &, const QVariant &value, const QString &) const override
    {
        static_cast<QLineEdit *>(editor)->setText(value.toString());
    }
    QVariant value(QWidget *editor, const GridEditorSpec &, const QVariant &) const override
    {
        return static_cast<QLineEdit *>(editor)->text();
    }
    QString displayText(const GridEditorSpec &, const QVariant &value, const QString &) const override
    {
        // An empty value stays blank, so the grid still shows which rows have a secret.
        return value.toString().isEmpty() ? QString() : QStringLiteral("********");
    }
    bool showsOtherValue() const override { return true; }
};

// The stored form of a password typed for the user: the hash over the name, a blank and the
// password; none for an empty password, so that such a user cannot log in.
QString storedPassword(const QString &name, const QString &password)
{
    // For the name ivan and the password abc the hashed text is "ivan abc". changePasswordOf
    // builds the same text to check the current password, so the two must change together.
    return password.isEmpty() ? QString() : EncodePassword(name + u' ' + password);
}

// Asks one masked value; false when cancelled.
bool askSecret(const QString &caption, QString &value)
{
    // The caller's string is emptied first, so nothing it held before is passed to the dialog.
    value.clear();
    return InputParameterValue(caption, value, false, true) == TFormBase::mrOk;
}

// Goes through the row's Groups() for the exact, case-sensitive name; a null list counts as not
// being a member.
bool isDirectAdministrator(TpdUserGroup *row)
{
    TpdUserGroupList *groups = row->Groups();
    for (int i = 0; groups && i < groups->Count(); ++i)
        if (groups->ItemAt(i)->Name() == QLatin1String(AdministratorsName))
            return true;
    return false;
}

} // namespace

const QString TFormUserGroups::FilterTemplateName = QStringLiteral("SQL\\user_groups\\FilterAdmin.sql");

// The newRow flag links the dataset signals to DoAfterPost: newRecord raises it, and
// completeNewUser drops it once the membership is saved.
struct TFormUserGroups::Private
{
    QAction *changePassword = nullptr;
    // the row being posted was added in the grid
    bool newRow = false;
};

TFormUserGroups::TFormUserGroups(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Пользователи"));
    // The registry is shared by the whole program, so only the first window opened adds the editor
    // and later ones find it there.
    if (!GridEditorRegistry::global().contains(QString::fromLatin1(SecretEditorName)))
        GridEditorRegistry::global().add(QString::fromLatin1(SecretEditorName), std::make_shared<SecretEditor>());
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(ListColumn(QStringLiteral("ID"), QStringLiteral("ID"), GridColumnKind::Number, 60, false));
    grid->addColumn(ListColumn(QStringLiteral("Name"), QStringLiteral("Имя"), GridColumnKind::Text, 160));
    grid->addColumn(ListColumn(QStringLiteral("Description"), QStringLiteral("Описание"), GridColumnKind::Text, 200));
    grid->addColumn(ListColumn(QStringLiteral("ServerLogin"), QStringLiteral("WWW пользователь"), GridColumnKind::Text, 110));
    GridColumn secret = ListColumn(QString::fromLatin1(SecretField), QStringLiteral("WWW пароль"), GridColumnKind::Text, 90);
    // This name ties the column to SecretEditor, which supplies both the masked edit and the
    // asterisks.
    secret.editor.editorKind = QString::fromLatin1(SecretEditorName);
    grid->addColumn(secret);
    GridColumn isGroup = ListColumn(QStringLiteral("IsGroup"), QStringLiteral("Группа"), GridColumnKind::Check, 60);
    isGroup.readOnly = true;
    grid->addColumn(isGroup);
    GridColumn isAdmin = ListColumn(QStringLiteral("IsAdmin"), QStringLiteral("Админ"), GridColumnKind::Check, 60);
    isAdmin.readOnly = true;
    grid->addColumn(isAdmin);
    GridColumn type = ListColumn(QStringLiteral("GTypeName"), QStringLiteral("Тип"), GridColumnKind::Text, 90);
    type.readOnly = true;
    grid->addColumn(type);

    d->changePassword = new QAction(QStringLiteral("Изменить пароль"), this);
    d->changePassword->setObjectName(QStringLiteral("miChangePassword"));
    if (QMenu *menu = pmMainMenu()) {
        menu->addSeparator();
        menu->addAction(d->changePassword);
    }
    // ChangePassword reports refusals by throwing EFWError, so it is called through RunGuarded and
    // not directly from the slot.
    connect(d->changePassword, &QAction::triggered, this, [this] { RunGuarded([this] { ChangePassword(); }); });
    // Deleting goes through DeleteRows, which checks the selected rows before it calls
    // DeleteExecute.
    SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteRows(); });

    TPDListDataset *ds = Dataset();
    // Starting an edit or cancelling clears the flag, so that a later post of an existing row is
    // not completed as if it were a new user.
    connect(ds, &TPDListDataset::newRecord, this, [this] { d->newRow = true; });
    connect(ds, &TPDListDataset::beforeEdit, this, [this] { d->newRow = false; });
    connect(ds, &TPDListDataset::afterCancel, this, [this] { d->newRow = false; });
}

// Defined here because Private is complete only in this file, and the unique_ptr needs the full
// type to delete it.
TFormUserGroups::~TFormUserGroups() = default;

QAction *TFormUserGroups::ChangePasswordAction() const
{
    return d->changePassword;
}

bool TFormUserGroups::IsInplaceEdit()
{
    return true;
}

// Takes the template text found by ReportsTemplateText and has it expanded for the TpdUserGroup
// class; the finished SQL comes back through the last argument.
QString TFormUserGroups::AdminCondition()
{
    const QString text = ReportsTemplateText(FilterTemplateName);
    if (text.trimmed().isEmpty())
        return QString();
    QString sql;
    OpenSQLTemplateText(nullptr, &TpdUserGroup::staticMetaObject, true, {}, QVariant(), QVariant(), text, &sql);
    return sql;
}

// The condition is added straight after the base filter with no separator, so the template has to
// bring its own leading blank and "and".
void TFormUserGroups::GetFilterStr(QString &text)
{
    TFormBaseDBGrid::GetFilterStr(text);
    if (!IsAdministrator())
        text += AdminCondition();
}

// Types 1, 2 and 4 append a condition to FilterStr(), which must therefore be text that an "and"
// can follow. Type 3 does not use the filter text and selects by the login alone; any other type
// goes to CreateListByFilter.
void TFormUserGroups::CreateListByType()
{
    TDMSession *session = GetSession();
    auto byCondition = [this, session](const QString &extra) {
        SetList(TPDList::CreateWhere(session, FilterStr() + extra, GetPDClass(), GetPDListClass()));
    };
    switch (ListType) {
    case 1:
        byCondition(QStringLiteral(" and ftype = '0'"));
        break;
    case 2:
        byCondition(QStringLiteral(" and ftype = '1'"));
        break;
    case 3:
        // the login name is bound, never written into the text
        SetList(TPDList::CreateBySQLFile(&TpdUserGroupList::staticMetaObject, session, &TpdUserGroup::staticMetaObject,
                                         ActiveUserName(), QStringLiteral("Login"), QStringLiteral("CreateByLogin")));
        break;
    case 4:
        // The null test is needed because in SQL null <> '8' is not true, so rows without a type
        // would otherwise drop out of the list.
        byCondition(QStringLiteral(" and (ftype is null or ftype <> '8')"));
        break;
    default:
        CreateListByFilter();
        break;
    }
}

void TFormUserGroups::FormShow()
{
    TFormBaseDBGrid::FormShow();
    // Type 3 is read-only even for an administrator; the other types stay editable for
    // administrators and for those who administer this tree node.
    if ((!IsAdministrator() && !IsTreeAdmin(TreeNode())) || ListType == 3)
        SetListReadOnly(true);
    // What follows reduces the window to a plain view for type 3; menu items that are not found
    // are skipped.
    if (ListType != 3)
        return;
    QMenu *menu = pmMainMenu();
    for (const char *name : {"miForm", "miRefresh"})
        if (QAction *item = MenuItem(QLatin1String(name)))
            item->setVisible(false);
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            action->setVisible(false);
        else if (QMenu *sub = action->menu();
                 sub && (sub->objectName() == QLatin1String("miList") || sub->objectName() == QLatin1String("miAdministrator")))
            action->setVisible(false);
    }
    TbrxDBGrid *grid = DBGrid();
    for (const char *field : {"ServerLogin", SecretField, "IsAdmin", "IsGroup", "GTypeName"})
        grid->setColumnVisible(grid->columnByField(QLatin1String(field)), false);
    ToolButtonsPanel()->hide();
    // a current user of a negative id (one of the system's own) keeps the selection commands
    TpdUserGroup *me = ActiveUser();
    if (me && me->GetID().toInt() < 0)
        return;
    for (const char *name : {"Like1", "miClearSelection", "pmMultiSelect", "miSelectAll"})
        if (QAction *item = MenuItem(QLatin1String(name)))
            item->setVisible(false);
}

// The base class finishes its own work first; only a row added in the grid is then completed.
void TFormUserGroups::DoAfterPost()
{
    TFormBaseDBGrid::DoAfterPost();
    if (d->newRow)
        completeNewUser();
}

// Turns a freshly posted row into a usable user: it is put into the NewUserGroupId group, then
// given its type, rights and owner. Both saves come before the one Commit at the end. The row must
// already have its id, since the membership refers to it.
void TFormUserGroups::completeNewUser()
{
    auto *row = qobject_cast<TpdUserGroup *>(Dataset()->GetCurrentObject());
    if (!row || !row->HasID())
        return;
    TDMSession *session = GetSession();
    TpdUserGroupMember membership(session);
    membership.SetGroupID(TObjectID::fromInt(NewUserGroupId));
    membership.SetMemberID(row->GetID());
    membership.Save();
    // Cleared before the row is saved again, so that a repeated DoAfterPost would not add a second
    // membership.
    d->newRow = false;
    row->SetGType(QLatin1String(TpdUserGroup::TypeUser));
    row->SetCanChangePass(1);
    // no stored password: the user cannot log in until an administrator sets one
    row->SetPassword(QString());
    // DeleteRows compares this owner with the current login, so the creator is the one who may
    // delete the user later.
    row->SetOwner(ActiveUserName());
    row->Save();
    session->Commit();
}

// The selected rows are checked in a pass of their own, ahead of DeleteExecute. A row passes only
// if the current login owns it and it belongs to exactly one group: a user just created here has
// one, but after joining a second group the count is 2 and the deletion is refused. This holds for
// administrators as well.
void TFormUserGroups::DeleteRows()
{
    const QString me = ActiveUserName();
    ForEachSelected(QVariant(), true, false, [&me](TPDObject *object, const QVariant &) {
        auto *row = qobject_cast<TpdUserGroup *>(object);
        if (!row)
            return;
        TpdUserGroupList *groups = row->Groups();
        if (row->Owner() != me || !groups || groups->Count() != 1)
            throw EFWError(QStringLiteral("нет прав на удаление пользователя."));
    });
    DeleteExecute();
}

// Each selected row is asked for separately, and cancelling one leaves it unchanged while the
// others go on. The Commit comes after the last row, so an exception that leaves the loop skips
// it.
void TFormUserGroups::ChangePassword()
{
    ForEachSelected(QVariant(), false, false, [this](TPDObject *object, const QVariant &) {
        if (auto *row = qobject_cast<TpdUserGroup *>(object))
            changePasswordOf(row);
    });
    GetSession()->Commit();
}

void TFormUserGroups::changePasswordOf(TpdUserGroup *row)
{
    TpdUserGroup *me = ActiveUser();
    const qint64 myId = me ? me->GetID().toInt() : 0;
    const bool self = me && row->GetID() == me->GetID();
    const bool admin = IsAdministrator();
    // Each of the three refusals needs a positive myId, so a current user with a negative id
    // passes them all. A direct member of ADMINISTRATORS can be changed only by himself: user 5,
    // though an administrator, is refused for such a user 7 but not for an ordinary one. Another
    // user's row needs a tree administrator or an administrator. A row with a negative id needs an
    // administrator, so being tree administrator is not enough there.
    const bool refused = (isDirectAdministrator(row) && myId > 0 && !self)
                         || (!IsTreeAdmin(TreeNode()) && !self && myId > 0 && !admin)
                         || (row->GetID().toInt() < 0 && myId > 0 && !admin);
    if (refused)
        throw EFWError(QStringLiteral("Нет прав на данную операцию  \"Изменить пароль\""));
    // Only a change of one's own password asks for the current one; for another user the checks
    // above decide.
    if (self) {
        // the user's own right to change the password, as the main window's command keeps it
        if (!admin && row->CanChangePass() != 1)
            throw EFWError(QStringLiteral("Вы не имеете права изменять пароль. Обратитесь к администратору."));
        QString current;
        if (!askSecret(QStringLiteral("Текущий пароль "), current))
            return;
        if (!VerifyPassword(row->Name() + u' ' + current, row->Password()))
            throw EFWError(QStringLiteral("Неверный пароль."));
    }
    QString password;
    QString confirmation;
    // Cancelling the first prompt skips the second, and cancelling either leaves the stored
    // password as it was.
    if (!askSecret(QStringLiteral("Новый пароль "), password) || !askSecret(QStringLiteral("Подтверждение пароля "), confirmation))
        return;
    if (password != confirmation)
        throw EFWError(QStringLiteral("Неправильно"));
    // Two empty entries match and get this far; storedPassword then gives an empty string, which
    // leaves the user unable to log in.
    row->SetPassword(storedPassword(row->Name(), password));
    row->Save();
}

void TFormUserGroups::withoutSecretColumns(const std::function<void()> &step)
{
    // the export and the print take the shown columns: the secret is hidden meanwhile
    TbrxDBGrid *grid = DBGrid();
    const int secret = grid->columnByField(QString::fromLatin1(SecretField));
    // False when the column is missing or already hidden, as in list type 3, so a hidden column is
    // not made visible afterwards.
    const bool shown = secret >= 0 && grid->column(secret).visible;
    if (shown)
        grid->setColumnVisible(secret, false);
    // The column has to come back on both paths: after a failed step it is shown again before the
    // exception goes on to the caller.
    try {
        step();
    } catch (...) {
        if (shown)
            grid->setColumnVisible(secret, true);
        throw;
    }
    if (shown)
        grid->setColumnVisible(secret, true);
}

void TFormUserGroups::exportExecute()
{
    // The base class is named explicitly because a plain exportExecute() would call this override
    // again without end; printExecute does the same.
    withoutSecretColumns([this] { TFormBaseDBGrid::exportExecute(); });
}

void TFormUserGroups::printExecute()
{
    withoutSecretColumns([this] { TFormBaseDBGrid::printExecute(); });
}
