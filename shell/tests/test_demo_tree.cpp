// The demo database's task tree: every node opens its window from the tree without an error,
// and the demo groups see their folders.
#include "admin_test_db.h"
#include "shell_test_folder.h"

#include <shell/main_form.h>
#include <shell/task_tree.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_tree.h>
#include <forms/base/form_base.h>
#include <forms/base/form_browser.h>
#include <testing/widget_test.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidgetItemIterator>

using zelmar::testing::saveScreenshot;

namespace {

// The names of the items the tree shows, depth first.
QStringList demoTreeShownNames(TTaskTree *tree)
{
    QStringList names;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        names << (*it)->text(0);
    return names;
}

} // namespace

class DemoTreeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        // The windows read their named texts from the program's bundle.
        QVERIFY(UseProgramBundle(m_db.Folder()));
        ZelmarBin().Clear();
        ZelmarBin().LoadFromFile(m_db.Folder() + QStringLiteral("zelmar.bin"));
        m_oldMessage = SetShowMessageHandler([this](const QString &text) { m_messages << text; });
        // Pages that go to the system browser stay in the test.
        m_oldOpener = SetSystemBrowserOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }

    void cleanupTestCase()
    {
        SetShowMessageHandler(m_oldMessage);
        SetSystemBrowserOpener(m_oldOpener);
        m_db.Close();
    }

    // The administrator sees every folder; each node with a form opens a window of its own,
    // with no message and no error.
    void everyDemoNodeOpensItsWindow()
    {
        TMainForm main;
        main.resize(1100, 720);
        // The program's own way in: the connect sequence prepares folders, rights and tree.
        QVERIFY(main.DoConnect(loginAsDemoUser(-3), nullptr));
        main.show();
        const QStringList shown = demoTreeShownNames(main.TaskTree());
        for (const char *folder : {"Справочники", "Документооборот", "Администрирование"})
            QVERIFY2(shown.contains(QString::fromUtf8(folder)), qPrintable(shown.join(u',')));

        QList<TpdTree *> nodes;
        for (QTreeWidgetItemIterator it(main.TaskTree()); *it; ++it) {
            TpdTree *node = main.TaskTree()->NodeOf(*it);
            // report nodes (negative numbers) open the parameter report form without a form name
            if (!node || (node->Form().isEmpty() && node->Num() >= 0))
                continue;
            // the rates page of the National Bank comes from a closed local port, not the network
            if (node->Form() == QLatin1String("TFormBrowserKurs"))
                node->SetFilterName(QStringLiteral("http://127.0.0.1:9/rates?ondate="));
            nodes << node;
        }
        QVERIFY(nodes.size() >= 5);
        int opened = 0;
        for (TpdTree *node : std::as_const(nodes)) {
            const QString what = node->Name() + QStringLiteral(" (") + node->Form() + u')';
            m_messages.clear();
            TFormBase *form = nullptr;
            try {
                form = OpenTreeForm(&main, node);
            } catch (const std::exception &e) {
                QFAIL(qPrintable(what + QStringLiteral(": ") + ExceptionMessage(e)));
            }
            QCoreApplication::processEvents();
            QVERIFY2(form, qPrintable(what + QStringLiteral(": no window")));
            QVERIFY2(m_messages.isEmpty(), qPrintable(what + QStringLiteral(": ") + m_messages.join(u'|')));
            QCOMPARE(form->objectName(), QStringLiteral("Form") + IDToStr(node->GetID()));
            QVERIFY2(form->isVisible(), qPrintable(what));
            ++opened;
            // the rearmost windows close once MAX_MDIWINDOWS are open
            QCOMPARE(main.Area()->subWindowList().size(), std::min(opened, GetMaxMDIWindows()));
        }
        main.UpdateWindowBar();
        main.TaskTree()->expandAll();
        saveScreenshot(&main, QStringLiteral("shell_demo_tree"));
    }

    // The operators see the reference books and the document flow, not the administration.
    void theOperatorsSeeTheirFolders()
    {
        TMainForm main;
        main.resize(800, 600);
        QVERIFY(main.DoConnect(loginAsDemoUser(-11), nullptr));
        const QStringList shown = demoTreeShownNames(main.TaskTree());
        QVERIFY2(shown.contains(QStringLiteral("Справочники")), qPrintable(shown.join(u',')));
        QVERIFY(shown.contains(QStringLiteral("Процедуры")));
        QVERIFY(!shown.contains(QStringLiteral("Администрирование")));
        QVERIFY(!shown.contains(QStringLiteral("Настройка прав")));
    }

private:
    // The login step of the connect sequence: the demo user of the id on the test's session.
    std::function<bool()> loginAsDemoUser(qint64 id)
    {
        return [this, id] {
            m_db.LoginAs(id);
            return true;
        };
    }

    TAdminTestDb m_db;
    QStringList m_messages;
    TShowMessageHandler m_oldMessage;
    TUrlOpener m_oldOpener;
    QList<QUrl> m_opened;
};

QTEST_MAIN(DemoTreeTest)
#include "test_demo_tree.moc"
