// The task tree and the opening of its forms, on a real demo database with a few test nodes.
#include "shell_test_folder.h"

#include <shell/main_form.h>
#include <shell/shell_registration.h>
#include <shell/task_tree.h>
#include <shell/zelmar_init.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_constants.h>
#include <forms/base/form_base.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/base/form_browser.h>
#include <forms/base/module_loader.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using zelmar::testing::saveScreenshot;

// Plain window that most test rows name in their form column. A row gives the class only as text
// and registration gets only the staticMetaObject, so the constructors here are Q_INVOKABLE: that
// is what makes a constructor callable through a meta object.
class TTreeTestForm : public TFormBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTreeTestForm(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBase(owner, key)
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Окно задачи"), this));
        // Smaller than the 520x300 that aWindowKeepsItsSizeAndPlace gives a sub-window, so this
        // minimum does not get in the way of the size checked there.
        setMinimumSize(260, 160);
    }
};

// Registered only when its module is loaded.
class TLateTreeForm : public TFormBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLateTreeForm(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBase(owner, key)
    { }
};

// A list form for filter nodes; counts the refreshes of its list.
class TTreeFilterList : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdIcon")
public:
    Q_INVOKABLE explicit TTreeFilterList(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBaseDBGrid(owner, key)
    {
        // Counts at the action, so a refresh is seen only when it goes through aRefresh. The
        // connection is made in the constructor, which means refreshes during opening may count
        // too.
        connect(Action(QStringLiteral("aRefresh")), &QAction::triggered, this, [this] { ++refreshes; });
    }
    // Compare differences, not absolute values: filterNodeReusesTheFilterWindow reads it once
    // after opening and then expects exactly one more.
    int refreshes = 0;
};

// Forms with tree numbers of their own, for the windows reopened after login.
class TTreeNumFormA : public TTreeTestForm
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7001")
public:
    Q_INVOKABLE explicit TTreeNumFormA(QWidget *owner = nullptr, const QString &key = QString())
        : TTreeTestForm(owner, key)
    { }
};

// The class numbers 7001 and 7002 match the num column of rows 701 and 702, not their tree_id. The
// two differ on purpose of the checks: the stored list of open windows holds 7002, while the
// window's object name is Form702.
class TTreeNumFormB : public TTreeTestForm
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7002")
public:
    Q_INVOKABLE explicit TTreeNumFormB(QWidget *owner = nullptr, const QString &key = QString())
        : TTreeTestForm(owner, key)
    { }
};

namespace {

// Runs one statement without committing, so the caller commits when its batch is done. The session
// has to be a TSDSession, since the result of the cast is used as it is.
void exec(TDMSession *session, const QString &sql)
{
    auto *sd = qobject_cast<TSDSession *>(session);
    std::unique_ptr<TSDQuery> q(sd->NewQuery());
    sd->BeforeExecute();
    sd->ExecSQL(q.get(), sql, nullptr, nullptr);
}

// Searches all levels for the whole caption and takes the first match, so captions in the test
// rows have to be unique. Null means that the tree shows no such item, which the rights test uses
// to prove that a node is hidden.
QTreeWidgetItem *item(TTaskTree *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Goes by the caption shown now: after a rename and a rebuild, the node is found only under its
// new name.
TpdTree *node(TTaskTree *tree, const QString &name)
{
    return tree->NodeOf(item(tree, name));
}

// Closed sub-windows are deleted later, and processEvents() alone does not deliver deferred
// deletes posted at the same event loop level. They are sent by name first, then whatever the
// deletions posted is processed. Call it before counting windows or buttons after a close.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// The slots run in the order of their declaration and share one database and one session, so what
// a slot commits or puts in the constants cache is seen by the next ones. Slots that add rows use
// an id range of their own and delete it at the end.
class TaskTreeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The steps depend on each other: classes are registered before a tree node can open them, the
    // database is made before the session opens on it with the same keys, and the rows are
    // committed before the user is loaded from them.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString folder = PrepareShellTestFolder(m_dir);
        RegisterShellLibraries();
        RegisterFormClass(&TTreeTestForm::staticMetaObject, QStringLiteral("Тест"));
        RegisterFormClass(&TTreeFilterList::staticMetaObject, QStringLiteral("Тест"));
        RegisterFormClass(&TTreeNumFormA::staticMetaObject, QStringLiteral("Тест"));
        RegisterFormClass(&TTreeNumFormB::staticMetaObject, QStringLiteral("Тест"));
        // Only the callback is stored here; it registers TLateTreeForm when the module is loaded.
        // Row 205 names the same module in its dll column, and that is how opening the node comes
        // to run it.
        RegisterModule(QStringLiteral("tree_test.bpl"),
            [] { RegisterFormClass(&TLateTreeForm::staticMetaObject, QStringLiteral("Тест")); });
        const TZelmarKeys keys = TZelmarInit::ReadKeys(folder);
        const QString db = TZelmarInit::DemoDatabasePath(folder);
        TZelmarInit::CreateDemoDatabase(db, QString(), keys);
        m_session = TZelmarInit::OpenSession(db, keys);
        // The values are tree_id, parent_id, name, form, dll, num and forder. For example, row 203
        // is the third child of folder 200, opens TTreeTestForm and needs no module. The parent -1
        // is the root.
        const QStringList rows = {
            // A folder closed to everyone, with a window inside.
            QStringLiteral("(100, -1, 'Скрытая папка', '', '', 0, 2)"),
            QStringLiteral("(101, 100, 'Окно в скрытой', 'TTreeTestForm', '', 0, 1)"),
            QStringLiteral("(200, -1, 'Документы', '', '', 0, 3)"),
            QStringLiteral("(201, 200, 'Окно А', 'TTreeTestForm', '', 0, 1)"),
            QStringLiteral("(202, 200, 'Окно Б', 'TTreeTestForm', '', 0, 2)"),
            QStringLiteral("(203, 200, 'Окно В', 'TTreeTestForm', '', 0, 3)"),
            QStringLiteral("(204, 200, 'Без класса', 'TNoSuchForm', '', 0, 4)"),
            QStringLiteral("(205, 200, 'Из модуля', 'TLateTreeForm', 'tree_test.bpl', 0, 5)"),
            // A leaf ordered before the folders: it still comes after them.
            QStringLiteral("(300, -1, 'Лист в корне', 'TTreeTestForm', '', 0, 1)"),
        };
        for (const QString &row : rows)
            exec(m_session, QStringLiteral("insert into tree (tree_id, parent_id, name, form, dll, num, forder) values ")
                + row);
        exec(m_session, QStringLiteral("insert into user_groups (group_id, name, ftype, description, can_change_pass) "
                                       "values (10, 'IVANOV', '0', 'Иванов', 1)"));
        // User 10 gets its rights through group -1: the membership row joins them, and the next
        // statement closes node 100 for that group. Node 101 has no rights row of its own and
        // disappears only because its parent does.
        exec(m_session, QStringLiteral("insert into user_group_members (id, group_id, member_id) values (10, -1, 10)"));
        exec(m_session, QStringLiteral("insert into tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) "
                                       "values (10, -1, 100, '0', '0', '0')"));
        m_session->Commit();
        SetMainSession(m_session);
        // LoadUserRights is given just the session, so the user whose rights are wanted has to be
        // the active one before the call. relogin() keeps the same order.
        ActiveUser() = static_cast<TpdUserGroup *>(
            TPDObject::CreateById(&TpdUserGroup::staticMetaObject, m_session, TObjectID::fromInt(10)));
        LoadUserRights(m_session);
    }

    // Takes the state down from the top: the system state and the main session pointer go first,
    // so that nothing global still refers to the session when it is released. The SQL factories
    // are freed after the last session.
    void cleanupTestCase()
    {
        FreeSysState();
        SetMainSession(nullptr);
        TZelmarInit::ReleaseSession(m_session);
        FreeSQLFactories();
        PasswordHashIterations() = DefaultPasswordHashIterations;
    }

    // Uses a bare TTaskTree without a main window, so the login made in initTestCase is still in
    // force when the next slot starts.
    void treeShowsWhatTheUserMaySeeFoldersFirst()
    {
        TTaskTree tree;
        tree.BuildTaskTree();
        // No LastTreeId: the root is selected.
        QVERIFY(tree.SelectedNode());
        // The root carries the id -1, the same value that the top rows have as parent_id.
        QCOMPARE(tree.SelectedNode()->GetID(), TObjectID::fromInt(-1));
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree.topLevelItem(0);
        QVERIFY(root->isExpanded());
        // The closed folder hides its whole branch; the folder comes before the leaf.
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("Документы"));
        QCOMPARE(root->child(1)->text(0), QStringLiteral("Лист в корне"));
        QVERIFY(!item(&tree, QStringLiteral("Скрытая папка")));
        QVERIFY(!item(&tree, QStringLiteral("Окно в скрытой")));
        // All of 201 to 205 are shown, also the row with an unknown class and the one whose module
        // is not loaded: whether a form can be opened plays no part in building the tree.
        QCOMPARE(root->child(0)->childCount(), 5);

        // A hidden node asked for is not selected, and nothing else is.
        tree.BuildTaskTree(TObjectID::fromInt(101));
        // The selection left from the first build, the root, has to be gone as well, not just the
        // hidden node left unselected.
        QVERIFY(!tree.SelectedNode());
        // A node in a folder is selected with its folder opened; LastTreeId names it too.
        tree.SetLastTreeId(QStringLiteral("202"));
        tree.BuildTaskTree();
        QVERIFY(tree.SelectedNode());
        QCOMPARE(tree.SelectedNode()->Name(), QStringLiteral("Окно Б"));
        // The item is looked up after the rebuild and not taken from before it, because
        // BuildTaskTree makes the tree anew.
        QVERIFY(item(&tree, QStringLiteral("Документы"))->isExpanded());
    }

    void openingKeepsOneWindowPerNodeAndSurvivesARebuild()
    {
        TMainForm main;
        main.resize(900, 600);
        main.show();
        TTaskTree *tree = main.TaskTree();
        tree->BuildTaskTree();
        QMdiArea *area = main.Area();

        // QFAIL records the failure and returns from the slot instead of throwing EFWError, so a
        // missing error is not swallowed by the catch below.
        try {
            OpenTreeForm(&main, nullptr);
            QFAIL("no error without a node");
        } catch (const EFWError &e) {
            QCOMPARE(e.message(), QStringLiteral("Необходимой формы нет в дереве."));
        }

        TFormBase *first = OpenTreeForm(&main, node(tree, QStringLiteral("Окно А")));
        QVERIFY(first);
        // The object name is "Form" and the tree_id, here 201. The stored size and place use the
        // same name, as in Windows/Form203/Geometry.
        QCOMPARE(first->objectName(), QStringLiteral("Form201"));
        QCOMPARE(first->windowTitle(), QStringLiteral("Окно А"));
        OpenTreeForm(&main, node(tree, QStringLiteral("Окно Б")));
        // The same node again: the first window comes to the front with the new caption.
        QCOMPARE(OpenTreeForm(&main, node(tree, QStringLiteral("Окно А")), QStringLiteral("Снова")), first);
        QCOMPARE(area->subWindowList().size(), 2);
        QCOMPARE(area->activeSubWindow()->widget(), first);
        QCOMPARE(first->windowTitle(), QStringLiteral("Снова"));

        // No class, not a report node: nothing opens. The module's class opens once loaded.
        QVERIFY(!OpenTreeForm(&main, node(tree, QStringLiteral("Без класса"))));
        QCOMPARE(area->subWindowList().size(), 2);
        // Has to come before the node is opened: it proves that the class was unknown until then,
        // so the window that opens next can only come from loading the module.
        QVERIFY(!LookupFormClass(QStringLiteral("TLateTreeForm")));
        TFormBase *late = OpenTreeForm(&main, node(tree, QStringLiteral("Из модуля")));
        QVERIFY(late);
        QCOMPARE(late->metaObject(), &TLateTreeForm::staticMetaObject);
        QCOMPARE(area->subWindowList().size(), 3);

        // The form holds a node of its own: a rebuild with a renamed row leaves it as it was.
        exec(m_session, QStringLiteral("update tree set name = 'Окно А2' where tree_id = 201"));
        // The new name stays in the database for the slots after this one, which therefore open
        // other nodes than 201.
        m_session->Commit();
        tree->BuildTaskTree();
        QVERIFY(item(tree, QStringLiteral("Окно А2")));
        QVERIFY(first->TreeNode());
        QCOMPARE(first->TreeNode()->Name(), QStringLiteral("Окно А"));
        QCOMPARE(first->TreeNode()->GetID(), TObjectID::fromInt(201));
        // Compares pointers: the form's node and the node in the rebuilt tree have the same id but
        // are two objects, so the rebuild cannot pull the node from under an open form.
        QVERIFY(first->TreeNode() != node(tree, QStringLiteral("Окно А2")));
        // Makes node 203 the current one for the Return key pressed further down.
        main.TaskTree()->setCurrentItem(item(tree, QStringLiteral("Окно В")));
        saveScreenshot(&main, QStringLiteral("shell_task_tree"));

        // Three windows at most: the window furthest back goes before the fourth opens.
        m_session->ConstantsCache().Put(QStringLiteral("MAX_MDIWINDOWS"), QStringLiteral("3"));
        // StackingOrder lists the topmost window last, so first() is the one furthest back.
        // Windows 201 and 202 were opened, 201 was brought forward and 205 opened after it, which
        // leaves 202 at the back. The QPointer turns null if the window is deleted.
        const QPointer<QMdiSubWindow> back = area->subWindowList(QMdiArea::StackingOrder).first();
        QTest::keyClick(tree, Qt::Key_Return);
        flushDeletes();
        QCOMPARE(area->subWindowList().size(), 3);
        // Either outcome proves that the window went: it is destroyed already, or it still exists
        // but is out of the area.
        QVERIFY(!back || !area->subWindowList().contains(back.data()));
        QCOMPARE(area->activeSubWindow()->widget()->objectName(), QStringLiteral("Form203"));
        // The cache belongs to the shared session. With the limit left at 3,
        // windowBarHasAButtonPerWindow could not open its eight windows.
        m_session->ConstantsCache().Remove(QStringLiteral("MAX_MDIWINDOWS"));
        // subWindowList() returns a copy, so closing windows inside the loop does not disturb the
        // iteration.
        for (QMdiSubWindow *sub : area->subWindowList())
            sub->close();
        flushDeletes();
        main.ForceClose();
    }

    // A small window opens at a usable size; its size and place, or its maximized state, come
    // back when its node opens again, also in a new main window (the next start).
    void aWindowKeepsItsSizeAndPlace()
    {
        // each start a main window of its own: the first moves the window, the second finds it
        // there and maximizes it, the third finds it maximized
        const QRect moved(QPoint(40, 30), QSize(520, 300));
        // One login serves all the passes, because the main windows in the loop just go out of
        // scope and are not closed with ForceClose().
        relogin();
        // There are four passes, each checking what the one before left: 0 moves the window, 1
        // finds it moved and maximizes it, 2 finds it maximized and restores it, 3 finds it at the
        // moved place again. The last shows that maximizing did not overwrite the normal geometry.
        for (int start = 0; start < 4; ++start) {
            TMainForm main;
            // nothing kept from the windows of the tests before
            if (start == 0)
                for (const char *value : {"Windows/Form203/Geometry", "Windows/Form203/Maximized"})
                    main.SetStoredValue(QLatin1String(value), QVariant());
            main.resize(1100, 750);
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            main.TaskTree()->BuildTaskTree();
            TFormBase *form = OpenTreeForm(&main, node(main.TaskTree(), QStringLiteral("Окно В")));
            QVERIFY(form && form->MdiSubWindow());
            QMdiSubWindow *sub = form->MdiSubWindow();
            if (start == 0) {
                // The first size is 760x480, cut in each direction to the room in the area. A
                // viewport of 800x450, for instance, would give 760x450.
                QCOMPARE(sub->size(), QSize(760, 480).boundedTo(main.Area()->viewport()->size()));
                sub->setGeometry(moved);
            } else if (start == 1) {
                QCOMPARE(sub->geometry(), moved);
                sub->showMaximized();
            } else if (start == 2) {
                QVERIFY(sub->isMaximized());
                sub->showNormal();
            } else {
                // back from maximized: the place it had before
                QVERIFY(!sub->isMaximized());
                QCOMPARE(sub->geometry(), moved);
            }
            // The close comes while the main window still exists, and the events are processed
            // before it is destroyed, so the next pass can find the state of this window.
            sub->close();
            QCoreApplication::processEvents();
        }
    }

    void windowBarHasAButtonPerWindow()
    {
        // Eight windows in a folder of their own.
        addRows({QStringLiteral("(500, -1, 'Окна', '', '', 0, 9, 0)")});
        // Both uses of %2 are filled by the second arg(), so i = 3 gives (503, 500, 'Окно 3',
        // 'TTreeTestForm', '', 0, 3, 0): the number in the caption is also the place in the
        // folder.
        for (int i = 1; i <= 8; ++i)
            addRows({QStringLiteral("(%1, 500, 'Окно %2', 'TTreeTestForm', '', 0, %2, 0)").arg(500 + i).arg(i)});
        TMainForm main;
        main.resize(1000, 640);
        main.addToolBar(Qt::TopToolBarArea, main.WindowBar());
        main.show();
        TTaskTree *tree = main.TaskTree();
        tree->BuildTaskTree();
        // isHidden() tells whether the bar itself was hidden, whatever the state of its parent.
        // Without windows the bar is expected to hide itself.
        QVERIFY(main.WindowBar()->isHidden());
        for (int i = 1; i <= 8; ++i)
            QVERIFY(OpenTreeForm(&main, node(tree, QStringLiteral("Окно %1").arg(i))));
        QMdiArea *area = main.Area();
        QCOMPARE(area->subWindowList().size(), 8);
        // The buttons are in the order in which the windows were opened, like subWindowList(), so
        // one index serves for both lists below.
        QList<QToolButton *> buttons = windowButtons(&main);
        QCOMPARE(buttons.size(), 8);
        QVERIFY(!main.WindowBar()->isHidden());
        // 1000 / 8 = 125, less 3.
        for (QToolButton *b : buttons)
            QCOMPARE(b->maximumWidth(), 122);
        QCOMPARE(buttons.at(3)->text(), QStringLiteral("Окно 4"));
        // Only the active window's button is pressed.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(buttons.at(i)->isChecked(), i == 7);
        const QStringList items = {QStringLiteral("Свернуть"), QStringLiteral("Развернуть"), QStringLiteral("Закрыть"),
            QStringLiteral("Показать в дереве")};
        QStringList captions;
        for (QAction *a : buttons.first()->menu()->actions())
            captions << a->text();
        QCOMPARE(captions, items);

        // A click brings the window to the front, maximised.
        buttons.at(1)->click();
        // The buttons fetched before the click are used on after it. The bar thus has to update
        // its buttons in place when another window becomes active, not replace them.
        QCOMPARE(area->activeSubWindow(), area->subWindowList().at(1));
        QVERIFY(area->subWindowList().at(1)->isMaximized());
        QVERIFY(buttons.at(1)->isChecked());
        QVERIFY(!buttons.at(7)->isChecked());
        // "Показать в дереве" selects the window's node.
        tree->setCurrentItem(item(tree, QStringLiteral("Окна")));
        // The folder was made current just before, so finding node 505 selected can only be the
        // work of this command.
        menuItem(buttons.at(4), QStringLiteral("Показать в дереве"))->trigger();
        QCOMPARE(tree->SelectedNode()->Name(), QStringLiteral("Окно 5"));
        saveScreenshot(&main, QStringLiteral("shell_window_bar"));

        // "Закрыть" and closing otherwise: the buttons go, two windows get 150 pixels each.
        menuItem(buttons.at(0), QStringLiteral("Закрыть"))->trigger();
        // One window went through the menu and i runs from 2 to 6, five more, which leaves 8 - 1 -
        // 5 = 2. first() is read again on each pass because a closed window drops out of the list.
        for (int i = 2; i < 7; ++i)
            area->subWindowList().first()->close();
        flushDeletes();
        main.UpdateWindowBar();
        // Fetched again, since the buttons of the closed windows are gone and the old list may
        // hold dangling pointers.
        buttons = windowButtons(&main);
        QCOMPARE(buttons.size(), 2);
        // Sharing the width as before would give 1000 / 2 - 3 = 497, so 150 shows the upper limit
        // of a button.
        for (QToolButton *b : buttons)
            QCOMPARE(b->maximumWidth(), 150);
        for (QMdiSubWindow *sub : area->subWindowList())
            sub->close();
        flushDeletes();
        main.UpdateWindowBar();
        QVERIFY(main.WindowBar()->isHidden());
        main.ForceClose();
        // Comes after ForceClose(), which ends the session; removeRows() connects again before it
        // deletes.
        removeRows(500, 508);
    }

    void focusCommandsMoveBetweenTreeAndWindow()
    {
        relogin();
        TMainForm main;
        main.resize(900, 600);
        main.show();
        QApplication::setActiveWindow(&main);
        // Focus is given only inside an active window. Without this wait focusWidget() could stay
        // null and the checks below would fail for a reason unrelated to the commands.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        TTaskTree *tree = main.TaskTree();
        tree->BuildTaskTree();
        TFormBase *form = OpenTreeForm(&main, node(tree, QStringLiteral("Лист в корне")));
        QVERIFY(form);
        QCOMPARE(main.TreeAction(QStringLiteral("Перейти на каталог"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
        main.TreeAction(QStringLiteral("Перейти на каталог"))->trigger();
        // Focus may arrive with a later event, so the check is repeated until it holds or times
        // out. The cast gives both sides the same type, which QCOMPARE needs.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tree));
        main.TreeAction(QStringLiteral("Перейти на окно"))->trigger();
        // The focus may rest on the form itself or on a widget inside it; both count as being in
        // the window.
        QTRY_VERIFY((QApplication::focusWidget() && form->isAncestorOf(QApplication::focusWidget()))
            || QApplication::focusWidget() == form);
        // A hidden tree panel does not take the focus.
        main.ToggleTreePanel();
        main.TreeAction(QStringLiteral("Перейти на каталог"))->trigger();
        QVERIFY(QApplication::focusWidget() != tree);
        // Shows the panel again before the main window closes, because a hidden panel is a state
        // that a later main window can bring back.
        main.ToggleTreePanel();
        for (QMdiSubWindow *sub : main.Area()->subWindowList())
            sub->close();
        flushDeletes();
        main.ForceClose();
    }

    void filterNodeReusesTheFilterWindow()
    {
        // The last value, is_clone, makes 601 and 602 filter nodes. Row 603 has the same form
        // class and the same folder but 0 there, so it shows that the flag, and not the class,
        // decides whether a window is reused.
        addRows({QStringLiteral("(600, -1, 'Фильтры', '', '', 0, 10, 0)"),
            QStringLiteral("(601, 600, 'Фильтр 1', 'TTreeFilterList', '', 0, 1, 1)"),
            QStringLiteral("(602, 600, 'Фильтр 2', 'TTreeFilterList', '', 0, 2, 1)"),
            QStringLiteral("(603, 600, 'Весь список', 'TTreeFilterList', '', 0, 3, 0)")});
        TMainForm main;
        main.resize(900, 600);
        main.show();
        TTaskTree *tree = main.TaskTree();
        tree->BuildTaskTree();
        QMdiArea *area = main.Area();
        auto *list = qobject_cast<TTreeFilterList *>(OpenTreeForm(&main, node(tree, QStringLiteral("Фильтр 1"))));
        QVERIFY(list);
        // The bar "Таблица" is not shown or hidden by the kind of window opened.
        const bool tableShown = !main.TableBar()->isHidden();
        const int refreshes = list->refreshes;
        QCOMPARE(OpenTreeForm(&main, node(tree, QStringLiteral("Фильтр 2"))), list);
        QCOMPARE(area->subWindowList().size(), 1);
        // In a filter window the title joins the folder's name and the node's name, while the
        // button in the window bar has only the node's name.
        QCOMPARE(list->windowTitle(), QStringLiteral("Фильтры - Фильтр 2"));
        // Reuse also moves the form from node 601 to node 602; the same window now stands for the
        // other filter.
        QCOMPARE(list->TreeNode()->GetID(), TObjectID::fromInt(602));
        QCOMPARE(list->refreshes, refreshes + 1);
        QCOMPARE(main.WindowButton(list->MdiSubWindow())->text(), QStringLiteral("Фильтр 2"));
        // A node that is no filter opens a window of its own; a plain form leaves "Таблица" as it is.
        QVERIFY(OpenTreeForm(&main, node(tree, QStringLiteral("Весь список"))) != list);
        QCOMPARE(area->subWindowList().size(), 2);
        QVERIFY(OpenTreeForm(&main, node(tree, QStringLiteral("Лист в корне"))));
        QCOMPARE(!main.TableBar()->isHidden(), tableShown);
        for (QMdiSubWindow *sub : area->subWindowList())
            sub->close();
        flushDeletes();
        main.ForceClose();
        removeRows(600, 603);
    }

    void openFormsAreReopenedAfterLogin()
    {
        addRows({QStringLiteral("(701, -1, 'Номер А', 'TTreeNumFormA', '', 7001, 11, 0)"),
            QStringLiteral("(702, -1, 'Номер Б', 'TTreeNumFormB', '', 7002, 12, 0)")});
        m_session->ConstantsCache().Put(QStringLiteral("OPEN_FORMS"), QStringLiteral("1"));
        // The user id and the last part of the settings path name the same user, 10 and IVANOV.
        // Both are set before the main window is created, so that it stores and reads under them.
        ConstantsCurrentUserID() = TObjectID::fromInt(10);
        AppRegistryKey() = QStringLiteral("Software\\Marvint\\Зелмар 3\\IVANOV");
        {
            TMainForm main;
            main.resize(900, 600);
            main.show();
            main.TaskTree()->BuildTaskTree();
            // Node 702 is opened before 701, against the order in the tree. The list expected
            // later, 7002,7001, can therefore come only from the stacking of the windows.
            QVERIFY(OpenTreeForm(&main, node(main.TaskTree(), QStringLiteral("Номер Б"))));
            QVERIFY(OpenTreeForm(&main, node(main.TaskTree(), QStringLiteral("Номер А"))));
            // Ctrl+Q hides the tree panel.
            QAction *toggle = main.TreeAction(QStringLiteral("Скрыть / показать каталог"));
            QCOMPARE(toggle->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
            toggle->trigger();
            QVERIFY(main.TreePanel()->isHidden());
            // Closing the program stores the open windows, furthest back first.
            main.ForceClose();
            flushDeletes();
            // In spite of its name the stored value is true when the panel is hidden, which agrees
            // with the command being checked in that state.
            QCOMPARE(main.StoredValue(QStringLiteral("Config/ShowTree")).toBool(), true);
        }
        relogin();
        // Put in again after the new login and before the list is read, so the check does not
        // depend on the cache surviving the end of the session.
        m_session->ConstantsCache().Put(QStringLiteral("OPEN_FORMS"), QStringLiteral("1"));
        QCOMPARE(GetOpenFormArray(m_session), QStringLiteral("7002,7001"));
        TMainForm main;
        main.resize(900, 600);
        main.TaskTree()->BuildTaskTree();
        main.RestoreOpenForms();
        const QList<QMdiSubWindow *> reopened = main.Area()->subWindowList();
        QCOMPARE(reopened.size(), 2);
        QCOMPARE(reopened.at(0)->widget()->objectName(), QStringLiteral("Form702"));
        QCOMPARE(reopened.at(1)->widget()->objectName(), QStringLiteral("Form701"));
        // The windows are opened again from the back to the front, so the last one, 701, ends up
        // active as it was before.
        QCOMPARE(main.Area()->activeSubWindow(), reopened.at(1));
        // show() is not called on this main window, so isVisible() could not tell a hidden panel
        // from a shown one. isHidden() reads the panel's own state.
        QVERIFY(main.TreePanel()->isHidden());
        QVERIFY(main.TreeAction(QStringLiteral("Скрыть / показать каталог"))->isChecked());
        // Shown again by the same command; "Обновить" keeps the selected node.
        main.ToggleTreePanel();
        QVERIFY(!main.TreePanel()->isHidden());
        main.TaskTree()->setCurrentItem(item(main.TaskTree(), QStringLiteral("Номер Б")));
        main.TreeAction(QStringLiteral("Обновить"))->trigger();
        QCOMPARE(main.TaskTree()->SelectedNode()->Name(), QStringLiteral("Номер Б"));
        for (QMdiSubWindow *sub : main.Area()->subWindowList())
            sub->close();
        flushDeletes();
        main.ForceClose();
        m_session->ConstantsCache().Remove(QStringLiteral("OPEN_FORMS"));
        removeRows(701, 702);
    }

    // A browser node picked again while its window is open brings the window back to the
    // node's address; a report node without a class opens the report-pattern form.
    void browserAndReportNodes()
    {
        const QString start = m_dir.filePath(QStringLiteral("start.html"));
        const QString other = m_dir.filePath(QStringLiteral("other.html"));
        // Each QFile is closed when its pass ends, which writes the text to disk before the
        // browser loads the page.
        for (const auto &[path, text] : {std::pair{start, "<p>Начало</p>"}, std::pair{other, "<p>Другая</p>"}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        // Both rows name a class that is not registered and differ in num: -5 opens the
        // report-pattern form, 5 opens nothing. Row 204 covers 0, which opens nothing either.
        addRows({QStringLiteral("(801, -1, 'Отчет без формы', 'TNoReportForm', '', -5, 13, 0)"),
            QStringLiteral("(802, -1, 'Отчет без номера', 'TNoReportForm', '', 5, 14, 0)")});
        // Written out here because addRows() has no filter_name column. That column holds the
        // page's path, which the browser is expected to open as a local file address. It runs
        // after addRows(), which has made sure of the login.
        exec(m_session, QStringLiteral("insert into tree (tree_id, parent_id, name, form, dll, num, forder, is_clone, "
                                       "filter_name) values (800, -1, 'Страница', 'TFormBrowser', '', 0, 12, 0, '%1')")
                            .arg(start));
        m_session->Commit();
        TMainForm main;
        main.resize(900, 600);
        main.show();
        TTaskTree *tree = main.TaskTree();
        tree->BuildTaskTree();
        auto *browser = qobject_cast<TFormBrowser *>(OpenTreeForm(&main, node(tree, QStringLiteral("Страница"))));
        QVERIFY(browser);
        QTRY_COMPARE(browser->edBrowser()->Location(), QUrl::fromLocalFile(start));
        browser->edBrowser()->Navigate(QUrl::fromLocalFile(other));
        QVERIFY(browser->edBrowser()->PlainText().contains(QStringLiteral("Другая")));
        QCOMPARE(OpenTreeForm(&main, node(tree, QStringLiteral("Страница"))), browser);
        QCOMPARE(main.Area()->subWindowList().size(), 1);
        // Checked without waiting, so returning to the node's address has to be finished when
        // OpenTreeForm returns.
        QCOMPARE(browser->edBrowser()->Location(), QUrl::fromLocalFile(start));
        QVERIFY(browser->edBrowser()->PlainText().contains(QStringLiteral("Начало")));
        QCOMPARE(browser->edUrl()->text(), QUrl::fromLocalFile(start).toString());
        saveScreenshot(&main, QStringLiteral("shell_tree_browser_again"));

        TFormBase *report = OpenTreeForm(&main, node(tree, QStringLiteral("Отчет без формы")));
        QVERIFY(report);
        QCOMPARE(QLatin1String(report->metaObject()->className()), QLatin1String("TFormBaseReportPattern"));
        QCOMPARE(report->windowTitle(), QStringLiteral("Отчет без формы"));
        QVERIFY(!OpenTreeForm(&main, node(tree, QStringLiteral("Отчет без номера"))));
        // The browser and the report form; the node that opened nothing left no empty sub-window
        // behind.
        QCOMPARE(main.Area()->subWindowList().size(), 2);
        for (QMdiSubWindow *sub : main.Area()->subWindowList())
            sub->close();
        flushDeletes();
        main.ForceClose();
        removeRows(800, 802);
    }

    // A left click on the item already selected opens it, a click on another item or with
    // another button only selects; Enter opens the selected node.
    void clicksAndEnterOpenTheSelectedNode()
    {
        relogin();
        TMainForm main;
        main.resize(900, 600);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TTaskTree *tree = main.TaskTree();
        tree->BuildTaskTree();
        QMdiArea *area = main.Area();
        // Clicks in the middle of the item's row. The parent is expanded and the item scrolled
        // into view first, since an item in a collapsed branch has no rectangle to click. The item
        // needs a parent, so this does not serve for the root.
        const auto clickOn = [tree](const QString &name, Qt::MouseButton button) {
            QTreeWidgetItem *it = item(tree, name);
            it->parent()->setExpanded(true);
            tree->scrollToItem(it);
            QTest::mouseClick(tree->viewport(), button, {}, tree->visualItemRect(it).center());
        };
        clickOn(QStringLiteral("Окно Б"), Qt::LeftButton);
        QCOMPARE(tree->SelectedNode()->Name(), QStringLiteral("Окно Б"));
        QCOMPARE(area->subWindowList().size(), 0);
        // The item is already selected at this point, so the button alone is what keeps it from
        // opening.
        clickOn(QStringLiteral("Окно Б"), Qt::MiddleButton);
        QCOMPARE(area->subWindowList().size(), 0);
        clickOn(QStringLiteral("Окно Б"), Qt::LeftButton);
        QCOMPARE(area->subWindowList().size(), 1);
        QCOMPARE(area->activeSubWindow()->widget()->objectName(), QStringLiteral("Form202"));
        // a click below the last item selects nothing and opens nothing
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, tree->viewport()->height() - 3));
        QCOMPARE(area->subWindowList().size(), 1);
        clickOn(QStringLiteral("Окно В"), Qt::LeftButton);
        QCOMPARE(area->subWindowList().size(), 1);
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(area->subWindowList().size(), 2);
        QCOMPARE(area->activeSubWindow()->widget()->objectName(), QStringLiteral("Form203"));
        for (QMdiSubWindow *sub : area->subWindowList())
            sub->close();
        flushDeletes();
        main.ForceClose();
    }

    void optimizerModeIsAWordOrNothing()
    {
        // Pairs of a setting and the statement expected from it. Blanks around the word are
        // dropped and its case is kept, so " all_rows " ends in optimizer_mode=all_rows. A value
        // with a semicolon, an inner blank or a quote gives an empty statement, as does a blank
        // one.
        const struct
        {
            const char *mode;
            const char *statement;
        } cases[] = {{"", ""}, {"  ", ""}, {"FIRST_ROWS_10", "alter session set optimizer_mode=FIRST_ROWS_10"},
            {" all_rows ", "alter session set optimizer_mode=all_rows"}, {"RULE; drop table tree", ""},
            {"CHOOSE'", ""}};
        for (const auto &c : cases)
            QCOMPARE(OptimizerModeStatement(QString::fromUtf8(c.mode)), QString::fromUtf8(c.statement));
    }

private:
    // Closing a main window ends the sessions and frees the user: each test starts logged in.
    void relogin()
    {
        // Connects only if a closed main window ended the session, so the call is harmless to the
        // connection when the login is still good.
        if (!m_session->Connected())
            m_session->Connect();
        SetMainSession(m_session);
        ActiveUser() = static_cast<TpdUserGroup *>(
            TPDObject::CreateById(&TpdUserGroup::staticMetaObject, m_session, TObjectID::fromInt(10)));
        LoadUserRights(m_session);
    }

    // Adds rows with eight values each, the last being is_clone, and commits them. Call it before
    // BuildTaskTree(), or the tree will not show them, and match it with removeRows() over the
    // same ids.
    void addRows(const QStringList &rows)
    {
        relogin();
        for (const QString &row : rows)
            exec(m_session,
                QStringLiteral("insert into tree (tree_id, parent_id, name, form, dll, num, forder, is_clone) values ")
                    + row);
        m_session->Commit();
    }

    // Deletes from and to included, for example 600 to 603 for four rows. The range has to stay
    // clear of the ids 100 to 300 from initTestCase, which all slots share.
    void removeRows(int from, int to)
    {
        relogin();
        exec(m_session, QStringLiteral("delete from tree where tree_id between %1 and %2").arg(from).arg(to));
        m_session->Commit();
    }

    // A tool bar can have tool buttons of its own, such as the one for items that do not fit. Only
    // buttons with a "window" property stand for a window, so the others are left out of the
    // counts.
    static QList<QToolButton *> windowButtons(TMainForm *main)
    {
        QList<QToolButton *> buttons;
        for (QToolButton *b : main->WindowBar()->findChildren<QToolButton *>()) {
            if (b->property("window").isValid())
                buttons << b;
        }
        return buttons;
    }

    // Returns null if no caption is equal to the one given. The callers trigger the result
    // directly, so the caption has to be exactly that of the menu.
    static QAction *menuItem(QToolButton *button, const QString &caption)
    {
        for (QAction *a : button->menu()->actions()) {
            if (a->text() == caption)
                return a;
        }
        return nullptr;
    }

    // Holds the database and the html pages, and removes the folder when the test object is
    // destroyed, which is after cleanupTestCase has released the session.
    QTemporaryDir m_dir;
    // Opened once in initTestCase and released in cleanupTestCase. In between it may be
    // disconnected by a closing main window, but the object stays the same and relogin() connects
    // it again.
    TDMSession *m_session = nullptr;
};

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT classes are declared in a .cpp file.
QTEST_MAIN(TaskTreeTest)
#include "test_task_tree.moc"
