// The task tree and the opening of its forms, on a real demo database with a few test nodes.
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
#include <forms/form_base.h>
#include <forms/form_base_mdi.h>
#include <forms/module_loader.h>
#include <testing/widget_test.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using zelmar::testing::saveScreenshot;

class TTreeTestForm : public TFormBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTreeTestForm(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBase(owner, key)
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Окно задачи"), this));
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

namespace {

void exec(TDMSession *session, const QString &sql)
{
    auto *sd = qobject_cast<TSDSession *>(session);
    std::unique_ptr<TSDQuery> q(sd->NewQuery());
    sd->BeforeExecute();
    sd->ExecSQL(q.get(), sql, nullptr, nullptr);
}

QTreeWidgetItem *item(TTaskTree *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

TpdTree *node(TTaskTree *tree, const QString &name)
{
    return tree->NodeOf(item(tree, name));
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class TaskTreeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PasswordHashIterations() = 1000;
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        const QString folder = m_dir.path() + u'/';
        TZelmarInit::FilePath() = folder;
        WriteZelmarBinFile(folder + QStringLiteral("zelmar.bin"), {{QStringLiteral("A.TXT"), "a"}});
        RegisterShellLibraries();
        RegisterShellLibraries();
        RegisterFormClass(&TTreeTestForm::staticMetaObject, QStringLiteral("Тест"));
        RegisterModule(QStringLiteral("tree_test.bpl"),
            [] { RegisterFormClass(&TLateTreeForm::staticMetaObject, QStringLiteral("Тест")); });
        const TZelmarKeys keys = TZelmarInit::ReadKeys(folder);
        const QString db = TZelmarInit::DemoDatabasePath(folder);
        TZelmarInit::CreateDemoDatabase(db, QString(), keys);
        m_session = TZelmarInit::OpenSession(db, keys);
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
        exec(m_session, QStringLiteral("insert into user_group_members (id, group_id, member_id) values (10, -1, 10)"));
        exec(m_session, QStringLiteral("insert into tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) "
                                       "values (10, -1, 100, '0', '0', '0')"));
        m_session->Commit();
        SetMainSession(m_session);
        ActiveUser() = static_cast<TpdUserGroup *>(
            TPDObject::CreateById(&TpdUserGroup::staticMetaObject, m_session, TObjectID::fromInt(10)));
        LoadUserRights(m_session);
    }

    void cleanupTestCase()
    {
        FreeSysState();
        SetMainSession(nullptr);
        TZelmarInit::ReleaseSession(m_session);
        FreeSQLFactories();
        PasswordHashIterations() = DefaultPasswordHashIterations;
    }

    void treeShowsWhatTheUserMaySeeFoldersFirst()
    {
        TTaskTree tree;
        tree.BuildTaskTree();
        // No LastTreeId: the root is selected.
        QVERIFY(tree.SelectedNode());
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
        QCOMPARE(root->child(0)->childCount(), 5);

        // A hidden node asked for is not selected, and nothing else is.
        tree.BuildTaskTree(TObjectID::fromInt(101));
        QVERIFY(!tree.SelectedNode());
        // A node in a folder is selected with its folder opened; LastTreeId names it too.
        tree.SetLastTreeId(QStringLiteral("202"));
        tree.BuildTaskTree();
        QVERIFY(tree.SelectedNode());
        QCOMPARE(tree.SelectedNode()->Name(), QStringLiteral("Окно Б"));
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

        try {
            OpenTreeForm(&main, nullptr);
            QFAIL("no error without a node");
        } catch (const EFWError &e) {
            QCOMPARE(e.message(), QStringLiteral("Необходимой формы нет в дереве."));
        }

        TFormBase *first = OpenTreeForm(&main, node(tree, QStringLiteral("Окно А")));
        QVERIFY(first);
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
        QVERIFY(!LookupFormClass(QStringLiteral("TLateTreeForm")));
        TFormBase *late = OpenTreeForm(&main, node(tree, QStringLiteral("Из модуля")));
        QVERIFY(late);
        QCOMPARE(late->metaObject(), &TLateTreeForm::staticMetaObject);
        QCOMPARE(area->subWindowList().size(), 3);

        // The form holds a node of its own: a rebuild with a renamed row leaves it as it was.
        exec(m_session, QStringLiteral("update tree set name = 'Окно А2' where tree_id = 201"));
        m_session->Commit();
        tree->BuildTaskTree();
        QVERIFY(item(tree, QStringLiteral("Окно А2")));
        QVERIFY(first->TreeNode());
        QCOMPARE(first->TreeNode()->Name(), QStringLiteral("Окно А"));
        QCOMPARE(first->TreeNode()->GetID(), TObjectID::fromInt(201));
        QVERIFY(first->TreeNode() != node(tree, QStringLiteral("Окно А2")));
        main.TaskTree()->setCurrentItem(item(tree, QStringLiteral("Окно В")));
        saveScreenshot(&main, QStringLiteral("shell_task_tree"));

        // Three windows at most: the window furthest back goes before the fourth opens.
        m_session->ConstantsCache().Put(QStringLiteral("MAX_MDIWINDOWS"), QStringLiteral("3"));
        const QPointer<QMdiSubWindow> back = area->subWindowList(QMdiArea::StackingOrder).first();
        QTest::keyClick(tree, Qt::Key_Return);
        flushDeletes();
        QCOMPARE(area->subWindowList().size(), 3);
        QVERIFY(!back || !area->subWindowList().contains(back.data()));
        QCOMPARE(area->activeSubWindow()->widget()->objectName(), QStringLiteral("Form203"));
        m_session->ConstantsCache().Remove(QStringLiteral("MAX_MDIWINDOWS"));
        for (QMdiSubWindow *sub : area->subWindowList())
            sub->close();
        flushDeletes();
        main.ForceClose();
    }

private:
    QTemporaryDir m_dir;
    TDMSession *m_session = nullptr;
};

QTEST_MAIN(TaskTreeTest)
#include "test_task_tree.moc"
