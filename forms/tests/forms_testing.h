// The fixture of the form tests: a Firebird database of the project's schema with users, groups
// and tree nodes, a logged-in user, temporary folders and settings, and a window host.
#pragma once

#include <core/base/fw_types.h>
#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QStringList>

#include <functional>
#include <memory>

class QMainWindow;
class QMdiArea;
class TSDIBSession;
class TpdTree;
class TpdUserGroup;

namespace zelmar::testing {

// Everything a form test needs, made in the constructor and undone in the destructor; usable
// from Qt Test (make it in init(), drop it in cleanup()) and from GoogleTest (FormsDbTest). The
// database is created once per test program; every environment takes a fresh copy of it.
//
// Users: "ADMIN" in the group "ADMINISTRATORS", "IVANOV" and "PETROV" in the group "КАССИРЫ".
// Tree: under the root (HelpURL "http://help.local/") the folder "Тестовые формы" (number 1000)
// with the node "Тестовая форма" (1001, form "TFormTestList"); the group "КАССИРЫ" may open
// both.
class FormsTestEnv
{
public:
    enum class Login { Administrator, User, Nobody };

    explicit FormsTestEnv(Login login = Login::Administrator);
    ~FormsTestEnv();
    FormsTestEnv(const FormsTestEnv &) = delete;
    FormsTestEnv &operator=(const FormsTestEnv &) = delete;

    // False with a reason when the database could not be made.
    bool isValid() const;
    QString errorString() const;

    TSDIBSession *session() const;
    TpdUserGroup *admin() const;
    TpdUserGroup *user() const;
    TpdUserGroup *group() const;
    // Sets ActiveUser, the constants' user, AppRegistryKey and the session's user name, and
    // loads the user directories, the user's rights and TreeRoot again.
    void loginAs(TpdUserGroup *user);
    // A saved and committed node; reloadTree() brings it into TreeRoot.
    TpdTree *addNode(TObjectID parentId, const QString &name, int num, const QString &form = QString(),
        const QString &dll = QString());
    void reloadTree();
    TObjectID testFolderId() const;

    QString programFolder() const; // also ProgramFolder()
    QString reportsFolder() const; // ReportsFolder()
    QString formFolder() const; // FormFolder()
    QString settingsFolder() const; // where QSettings keep per-user values

    // A main window with an MDI area, set as the window host.
    QMainWindow *mainWindow() const;
    QMdiArea *mdiArea() const;

    // The texts given to ShowMessage since the start (or the last clearMessages).
    QStringList messages() const;
    void clearMessages();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The text of the system's failure a step raises; empty when it raises none.
QString failureText(const std::function<void()> &step);

// The GoogleTest form of the fixture: `env` is made in SetUp, logged in as the administrator.
class FormsDbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<FormsTestEnv> env;
};

} // namespace zelmar::testing
