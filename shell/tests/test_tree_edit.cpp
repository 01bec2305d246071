// Editing the task tree from its popup, moving nodes by drag and drop and changing document
// states by dropping list rows on a state node, on a real demo database.
#include "admin_test_db.h"
#include "shell_test_folder.h"

#include <shell/main_form.h>
#include <shell/shell_tray.h>
#include <shell/task_tree.h>
#include <shell/tree_edit.h>
#include <shell/zelmar_init.h>

#include <core/base/fw_messages.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <flow/flow_doc.h>
#include <flow/flow_doc_sql.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/nsi_select.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using zelmar::testing::answerModal;
using zelmar::testing::saveScreenshot;

// A document with a state, on a table of the test.
class TpdTreeDropDoc : public TpdFlowDoc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTreeDropDoc(TFWObject *owner = nullptr) : TpdFlowDoc(owner) { }
};

class TdmTreeDropDoc : public TSQLpdFlowDoc3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTreeDropDoc(TDMSession *session) : TSQLpdFlowDoc3(session) { }
    QString TableName() const override { return QStringLiteral("tree_drop_doc"); }
};

// The list of those documents; it counts the refreshes of its rows.
class TTreeDropList : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdTreeDropDoc")
    Q_CLASSINFO("TreeNum", "9100")
public:
    Q_INVOKABLE explicit TTreeDropList(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBaseDBGrid(owner, key)
    {
        connect(Action(QStringLiteral("aRefresh")), &QAction::triggered, this, [this] { ++refreshes; });
    }
    int refreshes = 0;
};

// Forms of the forms book, known by their captions.
class TTreeEditFormA : public TFormBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTreeEditFormA(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBase(owner, key)
    {
        setWindowTitle(QStringLiteral("Форма А"));
    }
};

class TTreeEditFormB : public TTreeEditFormA
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTreeEditFormB(QWidget *owner = nullptr, const QString &key = QString())
        : TTreeEditFormA(owner, key)
    {
        setWindowTitle(QStringLiteral("Форма Б"));
    }
};

class TTreeEditFormC : public TTreeEditFormA
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTreeEditFormC(QWidget *owner = nullptr, const QString &key = QString())
        : TTreeEditFormA(owner, key)
    {
        setWindowTitle(QStringLiteral("Форма В"));
    }
};

namespace {

constexpr qint64 TreeEditUserU = 9060;

const char *const TreeEditDdl = "CREATE TABLE tree_drop_doc (id NUMERIC(18,0) NOT NULL PRIMARY KEY, "
                                "changetime TIMESTAMP, owner VARCHAR(32), status NUMERIC(18,0), "
                                "flow_process_in_id NUMERIC(18,0), condition_id NUMERIC(18,0))";

QTreeWidgetItem *treeItem(TTaskTree *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void selectItem(TTaskTree *tree, const QString &name)
{
    QTreeWidgetItem *item = treeItem(tree, name);
    QVERIFY2(item, qPrintable(name));
    tree->clearSelection();
    tree->setCurrentItem(item);
    item->setSelected(true);
}

// A drag that enters the tree and moves over the item, dropped there when it is accepted and
// asked for; whether the move was accepted.
bool dragOnto(TTaskTree *tree, const QString &name, QMimeData *mime, bool drop)
{
    QTreeWidgetItem *item = treeItem(tree, name);
    if (!item)
        return false;
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &move);
    const bool accepted = move.isAccepted();
    if (accepted && drop) {
        QDropEvent dropped(QPointF(at), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &dropped);
    }
    return accepted;
}

const char *const TreeEditAdminItems[] = {"Узел", "Удалить", "Бизнесс процессы", "Из справочника", "Справочник",
    "Копировать узел", "Создать фильтр"};

} // namespace

class TreeEditTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        // The rights checks read the users through the program's named texts.
        QVERIFY(UseProgramBundle(m_db.Folder()));
        ZelmarBin().Clear();
        ZelmarBin().LoadFromFile(m_db.Folder() + QStringLiteral("zelmar.bin"));
        // The list forms keep their layouts under the form folder.
        QDir(m_db.Folder()).mkpath(QStringLiteral("Forms"));
        QDir(m_db.Folder()).mkpath(QStringLiteral("Reports"));
        FormFolder() = m_db.Folder() + QStringLiteral("Forms");
        ReportsFolder() = m_db.Folder() + QStringLiteral("Reports");
        RegisterClassOnce(&TpdTreeDropDoc::staticMetaObject, QStringLiteral("Документ дропа"),
            &TdmTreeDropDoc::staticMetaObject);
        RegisterFormClass(&TTreeDropList::staticMetaObject, QStringLiteral("Документы дропа"));
        RegisterFormClass(&TTreeEditFormA::staticMetaObject, QStringLiteral("Форма А"));
        RegisterFormClass(&TTreeEditFormB::staticMetaObject, QStringLiteral("Форма Б"));
        RegisterFormClass(&TTreeEditFormC::staticMetaObject, QStringLiteral("Форма В"));
        m_db.Exec(QString::fromLatin1(TreeEditDdl));
        m_db.session->Commit();
        const QStringList nodes = {
            QStringLiteral("(9001, -1, 'Ветка', '', 0, 1, 2, 0, null, null)"),
            QStringLiteral("(9002, 9001, 'Лист 1', 'TTreeEditFormA', 0, 1, 2, 0, null, null)"),
            QStringLiteral("(9003, 9001, 'Папка 2', '', 0, 2, 2, 0, null, null)"),
            QStringLiteral("(9004, 9003, 'Лист 3', 'TTreeEditFormA', 0, 1, 2, 0, null, null)"),
            QStringLiteral("(9010, -1, 'Цель', '', 0, 2, 4, 0, null, null)"),
            QStringLiteral("(9011, 9010, 'Лист цели', '', 0, 1, 4, 0, null, null)"),
            QStringLiteral("(9020, -1, 'Фильтр', 'TTreeEditFormA', 0, 3, 1, 1, null, null)"),
            QStringLiteral("(9030, -1, 'Чужой', '', 0, 4, 1, 0, null, 'SOMEBODY')"),
            QStringLiteral("(9031, 9030, 'Чужой лист', '', 0, 1, 1, 0, null, 'SOMEBODY')"),
            // The document list and the nodes of its states.
            QStringLiteral("(9110, -1, 'Документы дропа', 'TTreeDropList', 9100, 5, 1, 0, null, null)"),
            QStringLiteral("(9111, -1, 'На согласование', '', 9100, 6, 1, 0, 9102, null)"),
            QStringLiteral("(9112, -1, 'Автоматом', '', 9100, 7, 1, 0, 9104, null)"),
            QStringLiteral("(9113, -1, 'Чужой номер', '', 9200, 8, 1, 0, 9102, null)"),
        };
        const QStringList states = {
            QStringLiteral("(9101, 9100, 'Новый', 0, 0)"),
            QStringLiteral("(9102, 9100, 'Согласован', 0, 0)"),
            QStringLiteral("(9103, 9100, 'Закрыт', 0, 1)"),
            QStringLiteral("(9104, 9100, 'Авто', 1, 0)"),
        };
        for (const QString &row : states)
            m_db.Exec(QStringLiteral("insert into flow_condition (flow_condition_id, tree_num, name, is_auto, "
                                     "is_blocked) values ")
                + row);
        for (const QString &row : nodes)
            m_db.Exec(QStringLiteral("insert into tree (tree_id, parent_id, name, form, num, forder, icon_id, "
                                     "is_clone, condition_id, owner) values ")
                + row);
        // The branch is administered by ADMINISTRATORS and open to a group the administrator is
        // not in, which may change everybody's records there.
        m_db.Exec(QStringLiteral("insert into user_groups (group_id, name, ftype) values (9050, 'GRP_X', '1')"));
        m_db.Exec(QStringLiteral("insert into user_groups (group_id, name, ftype) values (9060, 'USER_U', '0')"));
        m_db.Exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (9060, -1, 9060)"));
        m_db.Exec(QStringLiteral("insert into tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) "
                                 "values (9001, -2, 9001, '1', '1', '0')"));
        m_db.Exec(QStringLiteral("insert into tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) "
                                 "values (9002, 9050, 9001, '1', '0', '0')"));
        m_db.Exec(QStringLiteral("insert into tree_rights_add (id, parent_id, group_id, r, w) "
                                 "values (9001, 9002, -1, '1', '1')"));
        // Everybody reads every document of the list, changes only his own.
        m_db.Exec(QStringLiteral("insert into tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) "
                                 "values (9110, -1, 9110, '1', '0', '0')"));
        m_db.Exec(QStringLiteral("insert into tree_rights_add (id, parent_id, group_id, r, w) "
                                 "values (9110, 9110, -1, '1', '0')"));
        // The node foreign to U: open to him, not administered by him.
        m_db.Exec(QStringLiteral("insert into tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) "
                                 "values (9030, -1, 9030, '1', '0', '0')"));
        const QStringList docs = {
            QStringLiteral("(9301, 'ADMINISTRATOR', 9101)"),
            QStringLiteral("(9302, 'ADMINISTRATOR', 9103)"),
            QStringLiteral("(9303, 'SOMEBODY', 9101)"),
            QStringLiteral("(9304, 'ADMINISTRATOR', 9101)"),
        };
        for (const QString &row : docs)
            m_db.Exec(QStringLiteral("insert into tree_drop_doc (id, owner, condition_id) values ") + row);
        m_db.session->Commit();

        m_oldMessage = SetShowMessageHandler([this](const QString &text) { m_messages << text; });
        m_oldInfo = SetShowInfoHandler([this](const QString &text) { m_messages << text; });
        m_oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            m_messages << text;
            return m_answer;
        });
        m_oldSelect = SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
            m_choices << choice;
            if (!m_chosen.isValid())
                return false;
            value = m_chosen;
            return true;
        });
    }

    void cleanupTestCase()
    {
        TreeNodeDialogHook() = nullptr;
        SetSelectFromNsiHandler(m_oldSelect);
        SetAskYesNoHandler(m_oldAsk);
        SetShowInfoHandler(m_oldInfo);
        SetShowMessageHandler(m_oldMessage);
        m_db.Close();
    }

    void init()
    {
        m_messages.clear();
        m_choices.clear();
        m_chosen = QVariant();
        m_answer = true;
        TreeNodeDialogHook() = nullptr;
        m_db.LoginAs(-3);
        m_main = std::make_unique<TMainForm>();
        m_main->resize(900, 700);
        m_main->show();
        for (const char *caption : TreeEditAdminItems)
            m_main->TreePopupItem(QString::fromUtf8(caption))->setEnabled(true);
        tree()->BuildTaskTree(TObjectID::fromInt(-1));
    }

    void cleanup()
    {
        if (m_main) {
            for (QMdiSubWindow *sub : m_main->Area()->subWindowList())
                sub->close();
            // Closing the main window would disconnect the sessions the next test works on.
            m_main.reset();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A paste onto the node itself puts a copy of the branch beside it, every node named
    // "(copy)"; the rights rows come as stored, also those of groups the user is not in.
    void pasteOntoItselfCopiesTheBranchBeside()
    {
        selectItem(tree(), QStringLiteral("Ветка"));
        popup(QStringLiteral("Копировать узел"));
        QVERIFY(m_main->TreePopupItem(QStringLiteral("Вставить узел"))->isEnabled());
        popup(QStringLiteral("Вставить узел"));
        QVERIFY(m_messages.isEmpty());

        const QString copy = m_db.Rows(QStringLiteral("select tree_id from tree where name = 'Ветка (copy)'"));
        QVERIFY(!copy.isEmpty());
        QCOMPARE(m_db.Rows(QStringLiteral("select parent_id, form, icon_id, is_clone from tree where tree_id = ") + copy),
            QStringLiteral("-1::2:0"));
        QCOMPARE(m_db.Rows(QStringLiteral("select name from tree where parent_id = ") + copy + QStringLiteral(" order by forder")),
            QStringLiteral("Лист 1 (copy) Папка 2 (copy)"));
        QCOMPARE(m_db.Rows(QStringLiteral("select c.name from tree c join tree p on p.tree_id = c.parent_id "
                                          "where p.name = 'Папка 2 (copy)'")),
            QStringLiteral("Лист 3 (copy)"));
        QCOMPARE(m_db.Rows(QStringLiteral("select group_id, enabled, fadmin from tree_rights where tree_id = ") + copy
                     + QStringLiteral(" order by group_id")),
            QStringLiteral("-2:1:1 9050:1:0"));
        QCOMPARE(m_db.Rows(QStringLiteral("select a.group_id, a.r, a.w from tree_rights_add a join tree_rights r "
                                          "on r.id = a.parent_id where r.tree_id = ")
                     + copy),
            QStringLiteral("-1:1:1"));
        // The tree keeps the selection and shows the copy.
        QCOMPARE(tree()->SelectedNode()->Name(), QStringLiteral("Ветка"));
        QVERIFY(treeItem(tree(), QStringLiteral("Ветка (copy)")));
        QVERIFY(treeItem(tree(), QStringLiteral("Лист 3 (copy)")));

        // Onto another node the copy goes under it.
        selectItem(tree(), QStringLiteral("Лист цели"));
        popup(QStringLiteral("Вставить узел"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree where name = 'Ветка (copy)' and parent_id = 9011")),
            QStringLiteral("1"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree where name = 'Лист 3 (copy)'")), QStringLiteral("2"));
        saveScreenshot(m_main.get(), QStringLiteral("shell_tree_edit_paste"));
    }

    // "Создать фильтр": the node and its new child are filter nodes, the child has no children.
    void filterMakesTheNodeAndItsNewChildFilters()
    {
        selectItem(tree(), QStringLiteral("Папка 2"));
        popup(QStringLiteral("Создать фильтр"));
        QCOMPARE(m_db.Rows(QStringLiteral("select is_clone from tree where tree_id = 9003")), QStringLiteral("1"));
        const QString child = m_db.Rows(QStringLiteral("select tree_id from tree where name = 'Папка 2 (filtered)'"));
        QVERIFY(!child.isEmpty());
        QCOMPARE(m_db.Rows(QStringLiteral("select parent_id, is_clone from tree where tree_id = ") + child),
            QStringLiteral("9003:1"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree where parent_id = ") + child), QStringLiteral("0"));
        QCOMPARE(tree()->SelectedNode()->Name(), QStringLiteral("Папка 2"));
        // The original child stays where it was.
        QCOMPARE(m_db.Rows(QStringLiteral("select parent_id from tree where tree_id = 9004")), QStringLiteral("9003"));
    }

    // The adding commands: an empty node through the node dialog, forms, a report and a small
    // list from their books.
    void addingMakesChildrenOfTheSelectedNode()
    {
        // "Узел": the dialog's cancel leaves nothing, its OK keeps and selects the new node.
        QList<int> modes;
        bool accept = false;
        TreeNodeDialogHook() = [&](QWidget *, TpdTree *node, int mode) {
            modes << mode;
            node->SetName(QStringLiteral("Новый узел"));
            node->Save();
            return accept;
        };
        selectItem(tree(), QStringLiteral("Цель"));
        popup(QStringLiteral("Узел"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree where name in ('New node', 'Новый узел')")),
            QStringLiteral("0"));
        accept = true;
        popup(QStringLiteral("Узел"));
        QCOMPARE(modes, (QList<int> {0, 0}));
        QCOMPARE(m_db.Rows(QStringLiteral("select parent_id, icon_id from tree where name = 'Новый узел'")),
            QStringLiteral("9010:4"));
        QCOMPARE(tree()->SelectedNode()->Name(), QStringLiteral("Новый узел"));
        TreeNodeDialogHook() = nullptr;

        // Three forms at once: three children named by their forms' captions, the last selected.
        selectItem(tree(), QStringLiteral("Цель"));
        m_chosen = QVariantList {
            QVariantList {9201, QStringLiteral("TTreeEditFormA"), QStringLiteral("a.bpl")},
            QVariantList {9202, QStringLiteral("TTreeEditFormB"), QStringLiteral("b.bpl")},
            QVariantList {9203, QStringLiteral("TTreeEditFormC"), QString()},
        };
        popup(QStringLiteral("Из справочника"));
        QCOMPARE(m_choices.last().NodeNum, 6100);
        QCOMPARE(m_choices.last().KeyFields, QStringLiteral("TreeNum;Name;LibraryName"));
        QVERIFY(m_choices.last().MultiChoice);
        QCOMPARE(m_db.Rows(QStringLiteral("select name, num, form, dll, icon_id from tree where num between 9201 and 9203 "
                                          "and parent_id = 9010 order by num")),
            QStringLiteral("Форма А:9201:TTreeEditFormA:a.bpl:4 Форма Б:9202:TTreeEditFormB:b.bpl:4 "
                           "Форма В:9203:TTreeEditFormC::4"));
        QCOMPARE(tree()->SelectedNode()->Name(), QStringLiteral("Форма В"));

        // A report: icon 3 and the negative id as its number.
        selectItem(tree(), QStringLiteral("Цель"));
        m_chosen = QVariantList {QStringLiteral("TFormReportSeven"), QStringLiteral("Отчет семь"),
            QVariant::fromValue(TObjectID::fromInt(7))};
        popup(QStringLiteral("Отчет"));
        QCOMPARE(m_choices.last().NodeNum, 6114);
        QVERIFY(!m_choices.last().MultiChoice);
        QCOMPARE(m_db.Rows(QStringLiteral("select num, form, dll, icon_id, parent_id from tree where name = 'Отчет семь'")),
            QStringLiteral("-7:TFormReportSeven::3:9010"));

        // A small list of the generic book.
        selectItem(tree(), QStringLiteral("Цель"));
        m_chosen = QVariantList {QVariantList {QStringLiteral("Валюты"), QStringLiteral("CURR"), 6999}};
        popup(QStringLiteral("Справочник"));
        QCOMPARE(m_choices.last().NodeNum, 6999);
        QCOMPARE(m_db.Rows(QStringLiteral("select num, form, dll, filter_name, icon_id from tree where name = 'Валюты' "
                                          "and parent_id = 9010")),
            QStringLiteral("6999:TFormBaseNSI2:form_.bpl:CURR:4"));

        // A cancelled choice adds nothing.
        const QString before = m_db.Rows(QStringLiteral("select count(*) from tree where parent_id = 9010"));
        m_chosen = QVariant();
        popup(QStringLiteral("Из справочника"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree where parent_id = 9010")), before);

        // The processes of the node, in the processes book; the choice is not used.
        selectItem(tree(), QStringLiteral("Цель"));
        popup(QStringLiteral("Бизнесс процессы"));
        QCOMPARE(m_choices.last().NodeNum, 6032);
        QCOMPARE(m_choices.last().ListType, 16);
        const QVariantList param = m_choices.last().ListParam.toList();
        QCOMPARE(param.size(), 2);
        QCOMPARE(param.at(0).value<TObjectID>(), TObjectID::fromInt(9010));
        QCOMPARE(param.at(1).toString(), QStringLiteral("Цель"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree where parent_id = 9010")), before);
    }

    // "Удалить": asked first, then the branch goes with its nodes' rights rows; without the
    // right nothing goes.
    void deleteRemovesTheBranchWithItsRights()
    {
        // A branch of three levels with rights rows, made by a paste.
        selectItem(tree(), QStringLiteral("Ветка"));
        popup(QStringLiteral("Копировать узел"));
        selectItem(tree(), QStringLiteral("Чужой лист"));
        popup(QStringLiteral("Вставить узел"));
        const QString copy = m_db.Rows(QStringLiteral("select tree_id from tree where parent_id = 9031"));
        QVERIFY(!copy.isEmpty());
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree_rights where tree_id = ") + copy), QStringLiteral("2"));
        const QString rightsIds = m_db.Rows(QStringLiteral("select id from tree_rights where tree_id = ") + copy);
        const QString below = m_db.Rows(QStringLiteral("select c.tree_id from tree c where c.parent_id = ") + copy);
        QCOMPARE(below.split(u' ').size(), 2);

        selectItem(tree(), QStringLiteral("Чужой лист"));
        tree()->expandAll();
        QTreeWidgetItem *copyItem = treeItem(tree(), QStringLiteral("Чужой лист"))->child(0);
        QVERIFY(copyItem);
        tree()->clearSelection();
        tree()->setCurrentItem(copyItem);
        copyItem->setSelected(true);
        m_answer = false;
        popup(QStringLiteral("Удалить"));
        QCOMPARE(m_messages, QStringList {QStringLiteral("Удалить злемент?")});
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree where tree_id = ") + copy), QStringLiteral("1"));

        m_answer = true;
        popup(QStringLiteral("Удалить"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree where tree_id in (") + copy + u','
                     + QString(below).replace(u' ', u',') + u')'),
            QStringLiteral("0"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree where parent_id = 9031")), QStringLiteral("0"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree_rights where id in (")
                     + QString(rightsIds).replace(u' ', u',') + u')'),
            QStringLiteral("0"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree_rights_add where parent_id in (")
                     + QString(rightsIds).replace(u' ', u',') + u')'),
            QStringLiteral("0"));
        QCOMPARE(treeItem(tree(), QStringLiteral("Чужой лист"))->childCount(), 0);
        // The other copies and the source stay.
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree where tree_id in (9001, 9002, 9003, 9004)")),
            QStringLiteral("4"));

        // A user who neither administers the node nor may change its owner's records.
        m_db.LoginAs(TreeEditUserU);
        std::unique_ptr<TpdTree> foreign(static_cast<TpdTree *>(
            TPDObject::CreateById(&TpdTree::staticMetaObject, m_db.session, TObjectID::fromInt(9030))));
        QVERIFY(!CanDeleteTreeBranch(foreign.get()));
        m_messages.clear();
        QVERIFY(RunTreeEditCommand(m_main.get(), QStringLiteral("Удалить"), foreign.get()));
        QCOMPARE(m_messages, (QStringList {QStringLiteral("Удалить злемент?"),
                                 QStringLiteral("У Вас нет прав для удаления этого узла или одного из дочерних")}));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree where tree_id in (9030, 9031)")), QStringLiteral("2"));
    }

    // The owner check of a deletion asks about the active user, not about the node's owner: a
    // user who administers a node another user made deletes it, although he may not change that
    // user's records.
    void deleteChecksTheActiveUserNotTheNodesOwner()
    {
        m_db.Exec(QStringLiteral("insert into tree (tree_id, parent_id, name, form, num, forder, icon_id, is_clone, "
                                 "condition_id, owner) values (9040, -1, 'Чужой, свой админ', '', 0, 9, 1, 0, null, "
                                 "'SOMEBODY')"));
        m_db.Exec(QStringLiteral("insert into tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) "
                                 "values (9040, 9060, 9040, '1', '1', '0')"));
        m_db.session->Commit();
        m_db.LoginAs(TreeEditUserU);
        std::unique_ptr<TpdTree> node(static_cast<TpdTree *>(
            TPDObject::CreateById(&TpdTree::staticMetaObject, m_db.session, TObjectID::fromInt(9040))));
        QCOMPARE(node->Owner(), QStringLiteral("SOMEBODY"));
        // asked about the node's owner the check would refuse
        QVERIFY(!CanAccessOwnerRecords(node.get(), node->Owner()));
        QVERIFY(CanDeleteTreeBranch(node.get()));
        // the deletion frees the node
        QVERIFY(RunTreeEditCommand(m_main.get(), QStringLiteral("Удалить"), node.release()));
        QCOMPARE(m_messages, QStringList {QStringLiteral("Удалить злемент?")});
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree where tree_id = 9040")), QStringLiteral("0"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree_rights where id = 9040")), QStringLiteral("0"));
    }

    // Moving by drag and drop: never into the own branch or onto the parent, never a filter
    // node; a move stays after a rebuild.
    void movesKeepTheBranchUnderTheNewParent()
    {
        selectItem(tree(), QStringLiteral("Ветка"));
        std::unique_ptr<QMimeData> mime(tree()->TreeViewStartDrag());
        QVERIFY(mime);
        QCOMPARE(tree()->DragSourceId(), TObjectID::fromInt(9001));
        for (const char *name : {"Ветка", "Лист 1", "Лист 3", "Корень"}) {
            QTreeWidgetItem *target = QString::fromUtf8(name) == QStringLiteral("Корень") ? tree()->topLevelItem(0)
                                                                                          : treeItem(tree(), QString::fromUtf8(name));
            QVERIFY2(!tree()->TreeViewDragOver(mime.get(), nullptr, target), name);
        }
        QVERIFY(dragOnto(tree(), QStringLiteral("Цель"), mime.get(), true));
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(m_db.Rows(QStringLiteral("select parent_id from tree where tree_id = 9001")), QStringLiteral("9010"));
        tree()->BuildTaskTree(TObjectID::fromInt(-1));
        QCOMPARE(treeItem(tree(), QStringLiteral("Ветка"))->parent()->text(0), QStringLiteral("Цель"));
        QCOMPARE(treeItem(tree(), QStringLiteral("Лист 3"))->parent()->parent()->text(0), QStringLiteral("Ветка"));

        // A filter node stays where it is.
        selectItem(tree(), QStringLiteral("Фильтр"));
        mime.reset(tree()->TreeViewStartDrag());
        QVERIFY(dragOnto(tree(), QStringLiteral("Цель"), mime.get(), true));
        QCOMPARE(m_messages, QStringList {QStringLiteral("Запрещено перемещать фильтр.")});
        QCOMPARE(m_db.Rows(QStringLiteral("select parent_id from tree where tree_id = 9020")), QStringLiteral("-1"));

        // Back again, so that the branch is where the other tests expect it.
        selectItem(tree(), QStringLiteral("Ветка"));
        mime.reset(tree()->TreeViewStartDrag());
        QVERIFY(dragOnto(tree(), tree()->topLevelItem(0)->text(0), mime.get(), true));
        QCOMPARE(m_db.Rows(QStringLiteral("select parent_id from tree where tree_id = 9001")), QStringLiteral("-1"));

        // Only administrators drag nodes.
        m_db.LoginAs(TreeEditUserU);
        tree()->BuildTaskTree(TObjectID::fromInt(9030));
        QVERIFY(tree()->SelectedNode());
        QVERIFY(!tree()->TreeViewStartDrag());
    }

    // Rows of the list dropped on a state node of the list's number change their document's
    // state, unless the state is blocked, the record is another user's or locked elsewhere.
    void droppedRowsChangeTheDocumentState()
    {
        QTreeWidgetItem *listItem = treeItem(tree(), QStringLiteral("Документы дропа"));
        QVERIFY(listItem);
        auto *list = qobject_cast<TTreeDropList *>(OpenTreeForm(m_main.get(), tree()->NodeOf(listItem)));
        QVERIFY(list);
        QCOMPARE(list->RowCount(), 4);
        TMainTray *tray = m_main->MainTray();

        // Over a node of another number, or of an automatic state: no drop, no balloon.
        std::unique_ptr<QMimeData> mime(rowData(list, 9301));
        QVERIFY(!dragOnto(tree(), QStringLiteral("Чужой номер"), mime.get(), false));
        QVERIFY(!tray->BalloonPanel()->isVisible());
        QVERIFY(!dragOnto(tree(), QStringLiteral("Автоматом"), mime.get(), false));
        QVERIFY(!dragOnto(tree(), QStringLiteral("Документы дропа"), mime.get(), false));
        QVERIFY(dragOnto(tree(), QStringLiteral("На согласование"), mime.get(), false));
        QCOMPARE(tray->BalloonTitle(), QStringLiteral("Изменение состояния"));
        QCOMPARE(tray->BalloonText(), QStringLiteral("Новое состояние: Согласован"));
        QCOMPARE(tray->BalloonKind(), int(TMainTray::KindWarning));
        QVERIFY(!dragOnto(tree(), QStringLiteral("Чужой номер"), mime.get(), false));
        QVERIFY(!tray->BalloonPanel()->isVisible());

        // A free state: changed, the list refreshed.
        const int refreshes = list->refreshes;
        QVERIFY(dragOnto(tree(), QStringLiteral("На согласование"), mime.get(), true));
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(docState(9301), QStringLiteral("9102"));
        QCOMPARE(tray->BalloonTitle(), QStringLiteral("Состояние изменено"));
        QCOMPARE(tray->BalloonText(), QStringLiteral("Новое состояние: Согласован"));
        QCOMPARE(tray->BalloonKind(), int(TMainTray::KindInfo));
        QVERIFY(list->refreshes > refreshes);
        saveScreenshot(m_main.get(), QStringLiteral("shell_tree_state_drop"));

        // A blocked state stays.
        mime.reset(rowData(list, 9302));
        QVERIFY(dragOnto(tree(), QStringLiteral("На согласование"), mime.get(), true));
        QCOMPARE(docState(9302), QStringLiteral("9103"));
        QCOMPARE(tray->BalloonTitle(), QStringLiteral("Состояние"));
        QCOMPARE(tray->BalloonText(), QStringLiteral("Изменение состояния \"Закрыт\" запрещено"));
        QCOMPARE(tray->BalloonKind(), int(TMainTray::KindError));

        // Another user's record, which the rights do not let the user change.
        mime.reset(rowData(list, 9303));
        QVERIFY(dragOnto(tree(), QStringLiteral("На согласование"), mime.get(), true));
        QCOMPARE(m_messages, QStringList {QStringLiteral("Нет прав на редактирование записи")});
        QCOMPARE(docState(9303), QStringLiteral("9101"));
        // the refused drop leaves no balloon of the drag behind; leaving the tree hides it too
        QVERIFY(!tray->BalloonPanel()->isVisible());
        QVERIFY(dragOnto(tree(), QStringLiteral("На согласование"), mime.get(), false));
        QVERIFY(tray->BalloonPanel()->isVisible());
        QDragLeaveEvent left;
        QCoreApplication::sendEvent(tree()->viewport(), &left);
        QVERIFY(!tray->BalloonPanel()->isVisible());

        // A row another attachment holds locked.
        const QString folder = m_db.Folder();
        TDMSession *other = TZelmarInit::OpenSession(
            TZelmarInit::DemoDatabasePath(folder), TZelmarInit::ReadKeys(folder));
        QVERIFY(other);
        std::unique_ptr<TPDObject> theirs(
            TPDObject::CreateById(&TpdTreeDropDoc::staticMetaObject, other, TObjectID::fromInt(9304)));
        QCOMPARE(theirs->Lock(), 0);
        QString refusal;
        answerModal([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                refusal = box->text();
            modal->close();
        });
        mime.reset(rowData(list, 9304));
        QVERIFY(dragOnto(tree(), QStringLiteral("На согласование"), mime.get(), true));
        QVERIFY(!refusal.isEmpty());
        other->Rollback();
        theirs.reset();
        TZelmarInit::ReleaseSession(other);
        QCOMPARE(docState(9304), QStringLiteral("9101"));

        // Released, and the document loaded by the row's ID as the list asks.
        list->setProperty("DragSourceLoadsDocument", true);
        mime.reset(rowData(list, 9304));
        QVERIFY(dragOnto(tree(), QStringLiteral("На согласование"), mime.get(), true));
        QCOMPARE(docState(9304), QStringLiteral("9102"));
        QCOMPARE(tray->BalloonTitle(), QStringLiteral("Состояние изменено"));
    }

private:
    TTaskTree *tree() const { return m_main->TaskTree(); }

    void popup(const QString &caption)
    {
        QAction *action = m_main->TreePopupItem(caption);
        QVERIFY2(action, qPrintable(caption));
        action->trigger();
    }

    // The drag data of the list's row with the document id, made its current row.
    QMimeData *rowData(TTreeDropList *list, qint64 id)
    {
        list->LocateValue(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(id)));
        const int row = list->DBGrid()->currentSourceRow();
        return list->DBGrid()->dragData({row});
    }

    QString docState(qint64 id)
    {
        m_db.session->Rollback();
        return m_db.Rows(QStringLiteral("select condition_id from tree_drop_doc where id = %1").arg(id));
    }

    TAdminTestDb m_db;
    std::unique_ptr<TMainForm> m_main;
    QStringList m_messages;
    QList<TNsiChoice> m_choices;
    QVariant m_chosen;
    bool m_answer = true;
    TShowMessageHandler m_oldMessage;
    TShowInfoHandler m_oldInfo;
    TAskYesNoHandler m_oldAsk;
    TSelectFromNsiHandler m_oldSelect;
};

QTEST_MAIN(TreeEditTest)
#include "test_tree_edit.moc"
