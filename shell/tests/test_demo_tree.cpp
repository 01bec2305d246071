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
#include <forms/base/form_base_mdi.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/grid/data_grid.h>
#include <core/model/pd_list_dataset.h>
#include <flow/windows/flow_doc_lists.h>
#include <testing/widget_test.h>

#include <QLabel>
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

    // Every document list of the demo tree (both families) names each column it shows and, under
    // bands, the band of each.
    void everyShownColumnOfTheDocumentListsHasACaption()
    {
        TMainForm main;
        main.resize(1280, 900);
        QVERIFY(main.DoConnect(loginAsDemoUser(-3), nullptr));
        main.show();
        QStringList lists, blank;
        for (QTreeWidgetItemIterator it(main.TaskTree()); *it; ++it) {
            TpdTree *node = main.TaskTree()->NodeOf(*it);
            if (!node || node->Form().isEmpty())
                continue;
            const TFormClass cls = LookupFormClass(node->Form());
            if (!cls || !(cls->inherits(&TFormFlowDoc::staticMetaObject) || cls->inherits(&TFormFlowcxDoc::staticMetaObject)))
                continue;
            m_messages.clear();
            auto *list = qobject_cast<TFormBaseDBGrid *>(OpenTreeForm(&main, node));
            QVERIFY2(list, qPrintable(node->Name()));
            QCoreApplication::processEvents();
            lists << node->Name();
            DataGrid *grid = list->DBGrid();
            for (int c = 0; c < grid->columnCount(); ++c) {
                if (!grid->isColumnVisible(c) || !grid->isColumnInVisibleBand(c))
                    continue;
                const GridColumn column = grid->column(c);
                if (column.caption.trimmed().isEmpty())
                    blank << node->Name() + QStringLiteral(": ") + column.name + u'/' + column.fieldName;
                // over the captions the band of the column, when the grid shows bands
                if (grid->bandsVisible() && (column.band < 0 || grid->band(column.band).caption.trimmed().isEmpty()))
                    blank << node->Name() + QStringLiteral(": the band of ") + column.name;
            }
            saveScreenshot(&main, QStringLiteral("shell_demo_doc_list_") + QString::number(node->Num()));
            for (QMdiSubWindow *sub : main.Area()->subWindowList())
                sub->close();
        }
        QVERIFY2(lists.size() >= 5, qPrintable(lists.join(u',')));
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join(u',')));
    }

    // "Настройка констант" lists the descriptions of the settings the program ships, read-only
    // as the program's bundle holds them.
    void theSettingsDescriptionsAreListed()
    {
        TMainForm main;
        main.resize(1280, 900);
        QVERIFY(main.DoConnect(loginAsDemoUser(-3), nullptr));
        main.show();
        TpdTree *node = FindTreeNodeByNum(6121, QString());
        QVERIFY(node);
        auto *list = qobject_cast<TFormBaseDBGrid *>(OpenTreeForm(&main, node));
        QVERIFY(list);
        QCoreApplication::processEvents();
        QStringList keys;
        TPDListDataset *ds = list->Dataset();
        for (int r = 0; r < ds->RecordCount(); ++r)
            keys << ds->Value(r, ds->FieldIndex(QStringLiteral("NameEng"))).toString();
        for (const char *key : {"ZELMAR_URL", "MAX_MDIWINDOWS", "PRINTER"})
            QVERIFY2(keys.contains(QLatin1String(key)), qPrintable(keys.join(u',')));
        auto *notice = list->findChild<QLabel *>(QStringLiteral("lbReadOnly"));
        QVERIFY(notice && notice->isVisible());
        QVERIFY(list->ListReadOnly());
        saveScreenshot(&main, QStringLiteral("shell_demo_settings_descriptions"));
        for (QMdiSubWindow *sub : main.Area()->subWindowList())
            sub->close();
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
