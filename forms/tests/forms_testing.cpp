// The fixture of the form tests.
#include "forms_testing.h"

#include <core/system/tests/sys_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/fbsql/fbdriver.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_tree_rights.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_pd_user_group_member.h>
#include <forms/base/form_base.h>
#include <forms/forms_registration.h>
#include <forms/base/localization_res.h>
#include <forms/base/window_host.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_constants.h>

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QSettings>

namespace zelmar::testing {

namespace {

// Gives each form test a working application: a database copy with users and tree nodes, a
// connected session, a main window with an MDI area, and folders under a temporary root. The
// database with the schema is built once per process and kept in function statics, and each
// FormsTestEnv works on a fresh copy of it. The constructor changes many global settings and the
// destructor puts them back, so environments must follow one another and not overlap. When no
// database can be made, the constructor returns early and keeps the error text, which
// FormsDbTest::SetUp() checks through isValid().
FbTestDb *&pristine()
{
    static FbTestDb *db = nullptr;
    return db;
}

// Runs as a Qt post routine when the application object is destroyed, before static destruction.
// Clearing the pointer keeps later readers from a dangling one.
void dropPristine()
{
    delete pristine();
    pristine() = nullptr;
}

// Also marks a failed attempt: while it holds text, database() does not try again.
QString &pristineError()
{
    static QString error;
    return error;
}

// Builds the database on the first call and answers the same one afterwards. After a failure it
// answers null each time, so later tests fail quickly with the same text.
FbTestDb *database()
{
    if (!pristine() && pristineError().isEmpty()) {
        FbDriver::registerDriver();
        try {
            pristine() = new FbTestDb(projectSchema());
            // Reached only after a successful build, so the routine is added once.
            qAddPostRoutine(dropPristine);
        } catch (const std::exception &e) {
            pristineError() = QString::fromUtf8(e.what());
        }
    }
    return pristine();
}

} // namespace

struct FormsTestEnv::Private
{
    // Declared first and so destroyed last: the folder outlives the window and everything else
    // held here.
    TempFolder root;
    QString error;
    QString databaseName;
    TSDIBSession *session = nullptr;
    TpdUserGroup *admin = nullptr;
    TpdUserGroup *user = nullptr;
    TpdUserGroup *group = nullptr;
    TObjectID testFolder;
    std::unique_ptr<QMainWindow> mainWindow;
    // Owned by mainWindow as its child.
    QMdiArea *area = nullptr;
    QStringList messages;
    TShowMessageHandler keptMessages;
    QString keptReports, keptForms;

    // Creates the folder on demand; mkpath() also succeeds when it exists, so getters may call
    // this repeatedly.
    QString folder(const QString &name) const
    {
        const QString path = root.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    TpdUserGroup *makeUser(const QString &name, const char *type)
    {
        auto *u = new TpdUserGroup(session);
        u->SetName(name);
        u->SetGType(QLatin1String(type));
        // Only users get a password; groups are saved without one. Wrapping both sides in
        // QLatin1String compares the text and not the pointers.
        if (QLatin1String(type) == QLatin1String(TpdUserGroup::TypeUser))
            u->SetPassword(EncodePassword(name + QStringLiteral(" 1")));
        u->Save();
        return u;
    }

    // Both records must have been saved before, since the link stores their ids. Like makeUser()
    // and allow(), this leaves the commit to the caller.
    void member(TpdUserGroup *g, TpdUserGroup *m)
    {
        auto *link = new TpdUserGroupMember(session);
        link->SetGroupID(g->GetID());
        link->SetMemberID(m->GetID());
        link->Save();
    }

    void allow(TpdTree *node, TpdUserGroup *holder)
    {
        auto *r = new TpdTreeRights(session);
        r->SetTreeId(node->GetID());
        r->SetGroupId(holder->GetID());
        r->SetEnabled(QStringLiteral("1"));
        r->SetTreeAdmin(QStringLiteral("0"));
        r->SetOnlyOwn(QStringLiteral("0"));
        r->Save();
    }
};

FormsTestEnv::FormsTestEnv(Login login)
    : d(std::make_unique<Private>())
{
    // Installed first, so messages from the rest of the setup are collected too. The earlier
    // handler is kept for the destructor.
    d->keptMessages = SetShowMessageHandler([this](const QString &text) { d->messages << text; });
    SetProgramFolder(d->folder(QStringLiteral("program")));
    d->keptReports = ReportsFolder();
    d->keptForms = FormFolder();
    ReportsFolder() = d->folder(QStringLiteral("program/Reports"));
    FormFolder() = d->folder(QStringLiteral("program/Forms"));
    // setPath() affects only QSettings objects created afterwards, so it comes before the forms
    // and windows.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, d->folder(QStringLiteral("settings")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d->folder(QStringLiteral("settings")));
    RegisterForms();
    d->mainWindow = std::make_unique<QMainWindow>();
    d->area = new QMdiArea(d->mainWindow.get());
    d->mainWindow->setCentralWidget(d->area);
    d->mainWindow->resize(1000, 700);
    SetWindowHost(d->mainWindow.get(), d->area);

    FbTestDb *db = database();
    // Returning here leaves the session and the users null, which the destructor allows for. The
    // text comes from the database object if there is one, otherwise from the failed build.
    if (!db || !db->isValid()) {
        d->error = db ? db->errorString() : pristineError();
        return;
    }
    d->databaseName = db->freshCopy();
    // Ids allocated for an earlier copy must not carry over into this one.
    fwids::resetAllocation();
    RegisterSysClasses();
    RegisterConstantsClasses();
    // Lowered before makeUser() encodes the first password, to keep the setup fast.
    PasswordHashIterations() = 1000;
    SetBundleMode(true);
    LoadCoreNamedTexts();
    d->session = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    d->session->ConnectParams = QStringList{QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
        QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
        QStringLiteral("REMOTE DATABASE=") + d->databaseName};
    d->session->UserName = QStringLiteral("ADMIN");
    d->session->Connect();
    SetMainSession(d->session);

    TpdUserGroup *admins = d->makeUser(QStringLiteral("ADMINISTRATORS"), TpdUserGroup::TypeGroup);
    d->group = d->makeUser(QStringLiteral("КАССИРЫ"), TpdUserGroup::TypeGroup);
    d->admin = d->makeUser(QStringLiteral("ADMIN"), TpdUserGroup::TypeUser);
    d->user = d->makeUser(QStringLiteral("IVANOV"), TpdUserGroup::TypeUser);
    // PETROV shares the group of IVANOV and is the user name OpenSecondAttachment() works under.
    TpdUserGroup *petrov = d->makeUser(QStringLiteral("PETROV"), TpdUserGroup::TypeUser);
    d->member(admins, d->admin);
    d->member(d->group, d->user);
    d->member(d->group, petrov);
    // Parent -1 is the tree root, the record loaded by that id further down; the form node then
    // goes under this folder.
    TpdTree *folder = addNode(TObjectID::fromInt(-1), QStringLiteral("Тестовые формы"), 1000);
    d->testFolder = folder->GetID();
    TpdTree *node = addNode(d->testFolder, QStringLiteral("Тестовая форма"), 1001, QStringLiteral("TFormTestList"));
    // The folder and the form inside it each get a rights record of their own for the group.
    d->allow(folder, d->group);
    d->allow(node, d->group);
    auto *root = static_cast<TpdTree *>(
        TPDObject::CreateById(&TpdTree::staticMetaObject, d->session, TObjectID::fromInt(-1)));
    root->SetHelpURL(QStringLiteral("http://help.local/"));
    root->Save();
    // addNode() has committed its own nodes; this covers the rights and the root change made after
    // them.
    d->session->Commit();
    // In the remaining case nobody is logged in, and only the tree is loaded.
    if (login == Login::Administrator)
        loginAs(d->admin);
    else if (login == Login::User)
        loginAs(d->user);
    else
        reloadTree();
}

FormsTestEnv::~FormsTestEnv()
{
    // The host lets go of the window and area before they are deleted, and the window goes before
    // the session that its forms may use.
    SetWindowHost(nullptr, nullptr);
    d->mainWindow.reset();
    FreeSysState();
    SetMainSession(nullptr);
    // Null when the setup stopped early, and then there are no connections to close.
    if (d->session) {
        FreeSQLFactories();
        if (FbTestDb *db = pristine())
            db->closeConnections();
    }
    PasswordHashIterations() = DefaultPasswordHashIterations;
    AppRegistryKey() = QStringLiteral("Software\\Marvint\\Зелмар 3\\");
    IgnoreStoredSettings() = false;
    ConstantsCurrentUserID() = TObjectID();
    Localizer().Clear();
    ResetFrameworkTexts();
    CurrentLocale() = 1049;
    ReportsFolder() = d->keptReports;
    FormFolder() = d->keptForms;
    SetProgramFolder(QString());
    // Restored last, so messages raised during the teardown still go into the list, which lives
    // until this body ends.
    SetShowMessageHandler(d->keptMessages);
}

bool FormsTestEnv::isValid() const
{
    return d->error.isEmpty();
}

QString FormsTestEnv::errorString() const
{
    return d->error;
}

TSDIBSession *FormsTestEnv::session() const
{
    return d->session;
}

TpdUserGroup *FormsTestEnv::admin() const
{
    return d->admin;
}

TpdUserGroup *FormsTestEnv::user() const
{
    return d->user;
}

TpdUserGroup *FormsTestEnv::group() const
{
    return d->group;
}

// Sets the identity first and then reloads directories, rights and the tree, so that they are read
// for the new user. It can be called again to switch users; the session keeps its connection and
// only its UserName changes.
void FormsTestEnv::loginAs(TpdUserGroup *user)
{
    ActiveUser() = user;
    ConstantsCurrentUserID() = user->GetID();
    // The key ends in the user's name, which keeps the stored settings of different users apart.
    AppRegistryKey() = QStringLiteral("Software\\Marvint\\Зелмар 3\\") + user->Name();
    d->session->UserName = user->Name();
    LoadUserDirectories(d->session);
    LoadUserRights(d->session);
    reloadTree();
}

// The number serves as both Num and Order, so the position follows the number given. The node is
// committed at once, but refreshing the loaded tree is left to reloadTree().
TpdTree *FormsTestEnv::addNode(TObjectID parentId, const QString &name, int num, const QString &form, const QString &dll)
{
    auto *node = new TpdTree(d->session);
    node->SetParentID(parentId);
    node->SetName(name);
    node->SetNum(num);
    node->SetOrder(num);
    node->SetForm(form);
    node->SetDll(dll);
    node->Save();
    d->session->Commit();
    return node;
}

void FormsTestEnv::reloadTree()
{
    LoadTreeRoot(d->session);
}

TObjectID FormsTestEnv::testFolderId() const
{
    return d->testFolder;
}

QString FormsTestEnv::programFolder() const
{
    return d->folder(QStringLiteral("program"));
}

QString FormsTestEnv::reportsFolder() const
{
    // Reads the global and not a stored copy, so it follows a change made during the test.
    return ReportsFolder();
}

QString FormsTestEnv::formFolder() const
{
    return FormFolder();
}

QString FormsTestEnv::settingsFolder() const
{
    return d->folder(QStringLiteral("settings"));
}

QMainWindow *FormsTestEnv::mainWindow() const
{
    return d->mainWindow.get();
}

QMdiArea *FormsTestEnv::mdiArea() const
{
    return d->area;
}

QStringList FormsTestEnv::messages() const
{
    return d->messages;
}

void FormsTestEnv::clearMessages()
{
    d->messages.clear();
}

// Answers the message of an EFWError thrown by the step, or an empty string when the step ends
// normally. Exceptions of other types pass through to the caller.
QString failureText(const std::function<void()> &step)
{
    try {
        step();
    } catch (const EFWError &e) {
        return e.message();
    }
    return QString();
}

void FormsDbTest::SetUp()
{
    env = std::make_unique<FormsTestEnv>();
    // A fatal failure in SetUp() makes GoogleTest skip the test body, while TearDown() still runs
    // and frees the environment.
    ASSERT_TRUE(env->isValid()) << env->errorString().toStdString();
}

void FormsDbTest::TearDown()
{
    // Destroying the environment here restores the global state before the next test builds its
    // own.
    env.reset();
}

} // namespace zelmar::testing
