// Branches of the task tree written to XML files and read back, and carried through the
// exchange database, on a real demo database and the built empty exchange database.
#include "admin_test_db.h"

#include <shell/form_tree_search.h>
#include <shell/main_form.h>
#include <shell/task_tree.h>
#include <shell/tree_xml.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_xml.h>
#include <core/sql/sd_session.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>
#include <core/model/fw_pick_object.h>

#include <testing/widget_test.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <memory>

// Carries branches of the task tree out of a real database and back in through XML files, the
// exchange database and the menu commands. The database tests build a branch with makeBranch(),
// import into its receiving node base + 9 and compare source and copy as text read by SQL, not as
// objects in memory. They share one database and session and keep apart by the id range each
// makeBranch() call takes. Hooks for dialogs, messages and the form lookup are replaced on the
// way, and cleanupTestCase() puts them back before the database closes.
class TreeXmlTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A failed check here leaves initTestCase(), and Qt Test then runs none of the test
        // functions, so they can count on an open database.
        QVERIFY(m_db.Open());
        m_db.LoginAs(-3);
        // The function returns a reference, so the assignment below replaces the lookup itself;
        // the old one is kept for cleanupTestCase().
        m_oldLookup = ProcessFormLookup();
        // every form is a dialog over the message class
        ProcessFormLookup() = [](const QString &form, QString &cls, QString &caption) {
            cls = QStringLiteral("TpdZelmarMessage");
            caption = QStringLiteral("Диалог ") + form;
            return true;
        };
        // The handler captures this object, so the old one has to be back before the object is
        // destroyed.
        m_oldInfo = SetShowInfoHandler([this](const QString &text) { m_infos << text; });
        SetProgramFolder(m_db.Folder());
        // Names are joined on without a separator, here and in the tests below, so Folder() is
        // expected to end with one.
        ExchangeFolder() = m_db.Folder() + QStringLiteral("DB");
        QDir().mkpath(ExchangeFolder());
    }

    void cleanupTestCase()
    {
        // The plain pointer is cleared before the session it points to is destroyed, so nothing
        // can reach a dead session through it.
        ExchangeSession() = nullptr;
        m_exchange.reset();
        FileDialogs() = TFileDialogs();
        SetShowInfoHandler(m_oldInfo);
        ProcessFormLookup() = m_oldLookup;
        m_db.Close();
    }

    // Runs before each test function and each data row, so messages of one never count in the
    // next.
    void init() { m_infos.clear(); }

    // The round trip through a file: the branch is exported, the XML is checked for its structure,
    // then the file is imported under the receiving node and the two subtrees are compared.
    void aBranchComesBackUnderAnotherNodeWithNewIds()
    {
        const qint64 base = makeBranch();
        std::unique_ptr<TpdTree> top(load(base));
        // The name is given without an extension and comes back with one, so the import below must
        // use the returned name.
        const QString file = ExportTreeNodeToFile(top.get(), m_db.Folder() + QStringLiteral("branch"));
        QCOMPARE(file, m_db.Folder() + QStringLiteral("branch.xml"));
        XmlDocumentPtr doc = XmlLoadFromFile(file);
        xmlNodePtr tree = xmlFirstElementChild(xmlDocGetRootElement(doc.get()));
        QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(xmlDocGetRootElement(doc.get())->name)), QStringLiteral("root"));
        QStringList order;
        // The children are collected in document order, so the comparison fixes the order of the
        // elements as well as their names. The single "tree" at the end is the middle node, nested
        // in its parent.
        for (xmlNodePtr e = xmlFirstElementChild(tree); e; e = xmlNextElementSibling(e))
            order << QString::fromUtf8(reinterpret_cast<const char *>(e->name));
        QCOMPARE(order.join(u','),
            QStringLiteral("Name,Num,Dll,Form,IconID,FilterName,Condition,SyncUrl,HelpUrl,Order,Description,"
                           "ShowToolbar,IsClone,tree"));
        // The state travels as its code, not as its id, which is the number base in this database.
        QCOMPARE(XmlGetChildText(tree, QStringLiteral("Condition")), QStringLiteral("READY"));

        const qint64 target = base + 9;
        ImportTreeNodesFromFile(file, TObjectID::fromInt(target), m_db.session);
        // branchOf(base - 1) lists what lies below the folder, so the exported top node is
        // included. Its paths start with the folder's id, which is swapped for the target's: in
        // the first branch "6000099/Верх" becomes "6000109/Верх". The rest, numbers and state
        // included, must match as it stands.
        QCOMPARE(branchOf(target), branchOf(base - 1).replace(QString::number(base - 1), QString::number(target)));
        // new ids throughout
        QVERIFY(!m_db.Rows(QStringLiteral("select tree_id from tree where parent_id = %1").arg(target)).contains(QString::number(base)));
        // the middle node's two processes, with their procedure rows
        const QString middle = m_db.Rows(QStringLiteral("select cast(t.tree_id as integer) from tree t join tree p on "
                                                        "p.tree_id = t.parent_id where p.parent_id = %1").arg(target));
        // Rows() gives columns joined by a colon and rows by a space, as the expected text shows.
        // The codes keep the number of the source branch; only the node they hang on is new.
        QCOMPARE(m_db.Rows(QStringLiteral("select kod, name from flow_process_in where tree_id = %1 order by kod").arg(middle)),
            QStringLiteral("TX%1A:Процесс А TX%1B:Процесс Б").arg(base));
        // Sorting puts CloseA first although OpenA was saved first. Only process A has such rows,
        // so two are expected for both processes together.
        QCOMPARE(m_db.Rows(QStringLiteral("select o.proc_export from flow_process_out o join flow_process_in p on p.id = "
                                          "o.process_in_id where p.tree_id = %1 order by o.proc_export").arg(middle)),
            QStringLiteral("CloseA OpenA"));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "x" << "x.xml";
        QTest::newRow("with extension") << "y.xml" << "y.xml";
        // An extension inside the name is enough: a.xml.bak stays as it is and does not become
        // a.xml.bak.xml.
        QTest::newRow("extension inside") << "a.xml.bak" << "a.xml.bak";
        QTest::newRow("upper case") << "B.XML" << "B.XML";
    }

    void fileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(TreeXmlFileName(chosen), written);
    }

    // A hand-written file shows how element text turns into column values: 77.6 is rounded to 78,
    // and the order is read with a comma (2,5) as well as with a point (1.25). The icon id "abc"
    // and the unknown state NONE do not stop the import; both columns read back as 0, which
    // coalesce also gives for null.
    void valuesAreReadAsTheyArrive()
    {
        // The branch is needed for its receiving node and for its state READY, which belongs to
        // the number base that the second node of the file carries.
        const qint64 base = makeBranch();
        // "2,5", an unknown state code, a known one, an invalid icon id
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>"
                               "<tree><Name>Первый</Name><Num>77.6</Num><IconID>abc</IconID><Condition>NONE</Condition>"
                               "<Order>2,5</Order><ShowToolbar>1</ShowToolbar><IsClone>1</IsClone></tree>"
                               "<tree><Name>Второй</Name><Num>" + QByteArray::number(base) + "</Num><IconID>3</IconID>"
                               "<Condition>READY</Condition><Order>1.25</Order></tree></root>";
        const QString file = writeXml(QStringLiteral("values.xml"), xml);
        const qint64 target = base + 9;
        ImportTreeNodesFromFile(file, TObjectID::fromInt(target), m_db.session);
        // "Второй" sorts before "Первый", so the second node of the file comes first. It has no
        // ShowToolbar or IsClone element, and both columns read 0.
        QCOMPARE(m_db.Rows(QStringLiteral("select name, num, coalesce(cast(icon_id as integer), 0), "
                                          "coalesce(cast(condition_id as integer), 0), forder, show_toolbar, is_clone "
                                          "from tree where parent_id = %1 order by name").arg(target)),
            QStringLiteral("Второй:%1:3:%1:1.250000:0:0 Первый:78:0:0:2.500000:1:1").arg(base));
    }

    void aFailingImportLeavesNothing_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("error");
        // The expected text is empty because only the failure itself is checked here, not the
        // parser's wording.
        QTest::newRow("not well-formed") << QByteArray("<root><tree><Name>x</Name></root>") << QString();
        // the second node's process has a check row of an unknown kind: the first node goes too
        QTest::newRow("process fails")
            << QByteArray("<root><tree><Name>Сохранён бы</Name></tree><tree><Name>С процессом</Name><Num>5</Num>"
                          "<process><Kod>BAD</Kod><ProcCheck><TypeCheckName>Никакой</TypeCheckName></ProcCheck>"
                          "</process></tree></root>")
            << QStringLiteral("Недопустимое значение");
    }

    // An import is all or nothing: whether the file cannot be parsed or a later node fails, the
    // row counts must be the same as before the call.
    void aFailingImportLeavesNothing()
    {
        QFETCH(QByteArray, xml);
        const qint64 base = makeBranch();
        const QString file = writeXml(QStringLiteral("bad.xml"), xml);
        // Counted after makeBranch(), so the rows of the new branch are already in the figure.
        const QString before = m_db.Rows(QStringLiteral("select count(*) from tree"));
        QFETCH(QString, error);
        // Without the flag an import that throws nothing would pass, since the counts alone do not
        // tell a refused file from an empty one.
        bool failed = false;
        try {
            ImportTreeNodesFromFile(file, TObjectID::fromInt(base + 9), m_db.session);
        } catch (const EFWError &e) {
            failed = true;
            if (!error.isEmpty())
                QCOMPARE(e.message(), error);
        }
        QVERIFY(failed);
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree")), before);
        // The count of tree rows would not show a process left behind without its node, so the
        // process is looked for by its code.
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from flow_process_in where kod = 'BAD'")), QStringLiteral("0"));
    }

    // Takes the branch through a database packed into a zip archive and back, then tries an
    // archive that has no database in it.
    void theBranchTravelsThroughTheExchangeDatabase()
    {
        const qint64 base = makeBranch();
        // The transfer works on the session this puts into ExchangeSession(), so it comes first.
        openExchange();
        const QString archive = m_db.Folder() + QStringLiteral("saved_branch.zip");
        QString proposed;
        // Answers the save dialog and records what it was offered. It refers to locals of this
        // test, so it must not be called once the test has returned.
        FileDialogs().save = [&](const QString &folder, const QString &, const QString &, const QString &name) {
            proposed = folder + u'|' + name;
            return archive;
        };
        std::unique_ptr<TpdTree> top(load(base));
        ExportTreeNodeToExchange(top.get(), m_db.session);
        QVERIFY(QFileInfo::exists(archive));
        // The working database is gone from the exchange folder once it has been packed; the
        // archive is what remains.
        QVERIFY(!QFileInfo::exists(QDir(ExchangeFolder()).filePath(ExchangeDatabaseName())));
        // The bar parts the folder from the name, so one check covers both: the program folder is
        // offered, with a name that starts with the user's.
        QVERIFY(proposed.startsWith(ProgramFolder() + QStringLiteral("|ADMINISTRATOR_")));

        const qint64 target = base + 9;
        QVERIFY(ImportTreeNodesFromExchange(archive, TObjectID::fromInt(target), m_db.session));
        // The state column is left out on both sides, so this comparison says nothing about
        // condition_id.
        QCOMPARE(branchOf(target, false),
            branchOf(base - 1, false).replace(QString::number(base - 1), QString::number(target)));
        QVERIFY(!m_db.Rows(QStringLiteral("select tree_id from tree where parent_id = %1").arg(target)).contains(QString::number(base)));

        // an archive without expimp.gdb fails with its message and changes nothing
        const QString other = m_db.Folder() + QStringLiteral("other.txt");
        writeXml(QStringLiteral("other.txt"), "not a database");
        const QString bad = m_db.Folder() + QStringLiteral("no_db.zip");
        // This is a well-formed archive, so the import fails for want of the database and not
        // because the zip cannot be read.
        ZipFileList(bad, {other}, QString());
        const QString before = m_db.Rows(QStringLiteral("select count(*) from tree"));
        // Cleared so that the single message counted below is the one of the failed import.
        m_infos.clear();
        QVERIFY(!ImportTreeNodesFromExchange(bad, TObjectID::fromInt(target), m_db.session));
        QCOMPARE(m_infos.size(), 1);
        QVERIFY(m_infos.first().startsWith(QStringLiteral("Не могу разархивировать ") + bad));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree")), before);
    }

    // Runs the commands by their captions, as the menu does, with the dialogs and the tray
    // balloons replaced by handlers that keep what they were given.
    void theTreeCommandsAskForTheFileAndReport()
    {
        const qint64 base = makeBranch();
        std::unique_ptr<TpdTree> top(load(base));
        std::unique_ptr<TpdTree> target(load(base + 9));
        QStringList filters;
        // Chosen without an extension: the export adds .xml, and the open handler below adds the
        // same, so the import reads the file just written.
        const QString chosen = m_db.Folder() + QStringLiteral("command");
        // Both handlers append to one list, so it also tells whether a dialog was asked for at
        // all.
        FileDialogs().save = [&](const QString &, const QString &, const QString &filter, const QString &) {
            filters << filter;
            return chosen;
        };
        FileDialogs().open = [&](const QString &filter) -> QString {
            filters << filter;
            return chosen + QStringLiteral(".xml");
        };
        TMainForm form;
        // the window's tray shows the balloons; the test hears them instead
        QStringList balloons;
        // The notifier writes into a local list by reference, so the old one has to be put back
        // before this test returns.
        const TTrayHintNotifier oldNotifier = SetTrayHintNotifier(
            [&balloons](const QString &title, const QString &text, TBalloonIcon icon, int) {
                balloons << title + u'|' + text + u'|' + QString::number(int(icon));
            });
        // without a selected node the file commands do nothing
        for (const char *caption : {"Экспортировать в файл", "Импортировать из файла", "Экспортировать"})
            QVERIFY(RunTreeTransferCommand(&form, QString::fromUtf8(caption), nullptr));
        // The calls above returned true although no dialog was opened: the result says that the
        // caption is a transfer command, not that something was transferred.
        QVERIFY(filters.isEmpty());
        // A caption that is not a transfer command gives false even with a node selected.
        QVERIFY(!RunTreeTransferCommand(&form, QStringLiteral("Удалить"), top.get()));

        QVERIFY(RunTreeTransferCommand(&form, QStringLiteral("Экспортировать в файл"), top.get()));
        // Exactly one balloon is expected. The two spaces before the path are part of the text,
        // and the last part is the number of the icon.
        QCOMPARE(balloons, QStringList {QStringLiteral("Экспорт узлов|Сохранено в  ") + chosen + QStringLiteral(".xml|1")});
        QVERIFY(RunTreeTransferCommand(&form, QStringLiteral("Импортировать из файла"), target.get()));
        // One entry from the save dialog and one from the open dialog, so neither was asked twice.
        QCOMPARE(filters, (QStringList {QStringLiteral("Файлы XML (*.xml)"), QStringLiteral("Файлы XML (*.xml)")}));
        // The query looks one level below the target, so only the top of the imported branch
        // shows.
        QCOMPARE(m_db.Rows(QStringLiteral("select name from tree where parent_id = %1").arg(base + 9)), QStringLiteral("Верх"));
        // a cancelled dialog does nothing
        FileDialogs().open = [](const QString &) { return QString(); };
        // A cancelled dialog still counts as a handled command; the unchanged count of one child
        // below shows that nothing was imported.
        QVERIFY(RunTreeTransferCommand(&form, QStringLiteral("Импортировать из файла"), target.get()));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree where parent_id = %1").arg(base + 9)), QStringLiteral("1"));
        SetTrayHintNotifier(oldNotifier);
        FileDialogs() = TFileDialogs();

        // "Найти": the node highlighted in the search is selected in the rebuilt tree
        zelmar::testing::answerModal([base](QWidget *w) {
            // A window of another kind is closed, so the modal loop ends and the test fails on its
            // checks instead of hanging.
            if (auto *search = qobject_cast<TFormZelmarTreeSearchDlg *>(w)) {
                search->SetCurrentID(TObjectID::fromInt(base + 1));
                search->btnOk()->click();
            } else {
                w->close();
            }
        });
        // The answer has to be arranged before this call, which does not return while the modal
        // search dialog is open.
        form.FindInTree();
        QVERIFY(form.TaskTree()->SelectedNode());
        // The wanted node lies two levels below its folder, so finding it takes more than the top
        // level of the tree.
        QCOMPARE(form.TaskTree()->SelectedNode()->GetID(), TObjectID::fromInt(base + 1));
    }

private:
    // A branch of three levels below a folder (base - 1): base "Верх" with the state READY of
    // its number, base + 1 "Середина" with two processes, two leaves below it; base + 9 is the
    // node imports go under.
    qint64 makeBranch()
    {
        // Each call takes the next hundred: the first base is 6000100 and uses ids 6000099 to
        // 6000109, the second is 6000200. New offsets have to stay within that spacing or the
        // branches collide.
        const qint64 base = 6000000 + 100 * ++m_branches;
        const struct
        {
            int offset;
            // An offset from base as well, so {2, 1} in the first branch is node 6000102 under
            // 6000101. The value -100 marks a node placed under the id -1.
            int parent;
            const char *name;
            const char *form;
        } nodes[] = {{-1, -100, "Папка", ""}, {0, -1, "Верх", "TFormTop"}, {1, 0, "Середина", "TFormMiddle"},
            {2, 1, "Лист 1", "TFormLeaf"}, {3, 1, "Лист 2", ""}, {9, -100, "Приёмник", ""}};
        for (const auto &n : nodes) {
            const QString parent = n.parent == -100 ? QStringLiteral("-1") : QString::number(base + n.parent);
            // %3 appears twice, as the name and inside the description. The four nodes of the
            // branch get their own id as num, the folder and the receiving node get 0. The offset
            // also serves as forder, which gives siblings a fixed order.
            m_db.Exec(QStringLiteral("insert into tree (tree_id, parent_id, name, num, dll, form, forder, description) "
                                     "values (%1, %2, '%3', %4, 'mod_.bpl', '%5', %6, 'Описание %3')")
                    .arg(base + n.offset)
                    .arg(parent, QString::fromUtf8(n.name))
                    .arg(n.offset >= 0 && n.offset < 9 ? base + n.offset : 0)
                    .arg(QString::fromUtf8(n.form))
                    .arg(n.offset));
        }
        // The code READY repeats from branch to branch, so the id and tree_num are what tell one
        // branch's state from another's.
        m_db.Exec(QStringLiteral("insert into flow_condition (flow_condition_id, tree_num, name, code) values (%1, %1, 'Готов', 'READY')")
                .arg(base));
        m_db.Exec(QStringLiteral("update tree set condition_id = %1 where tree_id = %1").arg(base));
        m_db.session->Commit();
        for (const char *suffix : {"A", "B"}) {
            TpdProcessIn p(m_db.session);
            p.SetKod(QStringLiteral("TX%1%2").arg(base).arg(QLatin1String(suffix)));
            p.SetName(QStringLiteral("Процесс ") + QString::fromUtf8(*suffix == 'A' ? "А" : "Б"));
            // bound as the node stands, without the lookups of a typed number
            p.Loading = true;
            p.SetTreeID(TObjectID::fromInt(base + 1));
            p.Loading = false;
            p.SetModified(true);
            p.Save();
            // Only process A gets procedure rows, so the tests cover a process with them and one
            // without.
            if (*suffix != 'A')
                continue;
            const struct
            {
                int kind;
                const char *proc;
            } rows[] = {{TpdProcessOut::KindOpen, "OpenA"}, {TpdProcessOut::KindClose, "CloseA"}};
            for (const auto &r : rows) {
                TpdProcessOut out(m_db.session);
                // The process has been saved above, so its id is there for the row to refer to.
                out.SetProcessInID(p.GetID());
                out.TypeObject()->SetValueIndex(r.kind);
                out.SetProcExport(QString::fromLatin1(r.proc));
                out.SetName(QString::fromLatin1(r.proc));
                out.SetModified(true);
                out.Save();
            }
        }
        m_db.session->Commit();
        return base;
    }

    // Names, numbers, forms, descriptions and states of the subtree below the node, one line per
    // node in depth-first order, with the path of parent names.
    QString branchOf(qint64 nodeId, bool withState = true)
    {
        // The node itself is not listed, only what lies below it. A std::function held in a
        // variable lets the lambda call itself for each child.
        QStringList lines;
        std::function<void(qint64, const QString &)> walk = [&](qint64 id, const QString &path) {
            std::unique_ptr<TSDQuery> q(qobject_cast<TSDSession *>(m_db.session)->NewQuery());
            q->SetSQL(QStringLiteral("select cast(tree_id as integer), name, num, dll, form, forder, description, "
                                     "coalesce(cast(condition_id as integer), 0) from tree where parent_id = %1 order by forder")
                    .arg(id));
            q->Open();
            // Children are gathered first and the query is closed before the descent, so only one
            // query is open at a time however deep the tree is.
            QList<QPair<qint64, QString>> children;
            for (; !q->Eof(); q->Next()) {
                QStringList cells;
                // Column 0 is the id, which differs between source and copy and is therefore kept
                // out of the text. Column 7 is the state and is read only when withState is set.
                for (int i = 1; i < (withState ? 8 : 7); ++i)
                    cells << q->FieldValue(i).toString().trimmed();
                children << qMakePair(q->FieldValue(0).toLongLong(), path + u'/' + cells.join(u'|'));
            }
            q->Close();
            for (const auto &child : children) {
                lines << child.second;
                // The text before the first bar is the child's path: from
                // "6000099/Верх|6000100|..." it takes "6000099/Верх", and the next level begins
                // with "6000099/Верх/Середина".
                walk(child.first, child.second.section(u'|', 0, 0));
            }
        };
        walk(nodeId, QString::number(nodeId));
        return lines.join(u'\n');
    }

    // The caller owns the object, and the tests hold it in a unique_ptr. The cast is unchecked and
    // rests on the class asked for in the same call.
    TpdTree *load(qint64 id)
    {
        return static_cast<TpdTree *>(TPDObject::CreateById(&TpdTree::staticMetaObject, m_db.session, TObjectID::fromInt(id)));
    }

    QString writeXml(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_db.Folder() + name;
        QFile f(path);
        // An earlier file of the same name is replaced, as happens with bad.xml, which is written
        // once for each data row.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    }

    // The exchange session on expimp.gdb of the exchange folder, empty_db.zip beside the program.
    void openExchange()
    {
        const QString zip = m_db.Folder() + QStringLiteral("empty_db.zip");
        // QFile::copy does not overwrite an existing file and would return false, so the copy is
        // made only once.
        if (!QFileInfo::exists(zip))
            QVERIFY(QFile::copy(QStringLiteral(ZELMAR_EMPTY_DB), zip));
        auto *main = qobject_cast<TSDSession *>(m_db.session);
        m_exchange.reset(TSDIBObjectFactory::Instance()->CreateSession());
        auto *sd = qobject_cast<TSDSession *>(m_exchange.get());
        // the local database is the administrator's, as the shell connects it
        QStringList params;
        // The parameters of the main session are taken over one by one; the database path and the
        // login are replaced and the rest stay, so both sessions connect alike.
        for (const QString &p : main->ConnectParams) {
            if (p.startsWith(QStringLiteral("REMOTE DATABASE=")))
                params << QStringLiteral("REMOTE DATABASE=") + QDir(ExchangeFolder()).filePath(ExchangeDatabaseName());
            else if (p.startsWith(QStringLiteral("USER NAME=")))
                params << QStringLiteral("USER NAME=SYSDBA");
            else if (p.startsWith(QStringLiteral("PASSWORD=")))
                params << QStringLiteral("PASSWORD=masterkey");
            else
                params << p;
        }
        sd->ConnectParams = params;
        // This pointer does not own the session; m_exchange keeps it alive until
        // cleanupTestCase().
        ExchangeSession() = m_exchange.get();
    }

    TAdminTestDb m_db;
    std::unique_ptr<TDMSession> m_exchange;
    // Counts the branches built and is not reset between tests, since their rows stay in the
    // shared database.
    int m_branches = 0;
    QStringList m_infos;
    TProcessFormLookup m_oldLookup;
    TShowInfoHandler m_oldInfo;
};

QTEST_MAIN(TreeXmlTest)
#include "test_tree_xml.moc"
