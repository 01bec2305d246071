// The rights window on a small tree of a real demo database, driven through its widgets.
#include "admin_test_db.h"

#include <shell/form_tree_rights.h>

#include <core/base/fw_messages.h>
#include <core/system/sys_pd_routines.h>
#include <forms/grid/tree_list.h>
#include <forms/lists/nsi_select.h>
#include <testing/widget_test.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using zelmar::testing::saveScreenshot;

namespace {

// Groups G and H, the user U in G, the user W without rights.
constexpr qint64 RightsGroupG = 70;
// These ids are written again as plain numbers in the inserts of initTestCase(), and H's 71 also
// in makeTree(), so a new value has to be entered there as well.
constexpr qint64 RightsGroupH = 71;
constexpr qint64 RightsUserU = 72;
constexpr qint64 RightsUserW = 73;

} // namespace

// Checks the window from both ends: the tests press its widgets, then compare the cells it shows
// or the rights rows it left in the database. Message, question and chooser calls go to handlers
// of this class, which record them and answer from m_answer and m_choice, so a test sets those two
// before the click that needs them. Trees pile up in one database over the run, and each test
// works on the one it made.
class FormTreeRightsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the tests. It stores the users, their memberships and one
    // employee, commits, and then puts the recording handlers in place.
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        const QStringList users = {
            QStringLiteral("(70, 'GRP_G', '1')"),
            QStringLiteral("(71, 'GRP_H', '1')"),
            QStringLiteral("(72, 'USER_U', '0')"),
            QStringLiteral("(73, 'USER_W', '0')"),
        };
        for (const QString &row : users)
            m_db.Exec(QStringLiteral("insert into user_groups (group_id, name, ftype) values ") + row);
        m_db.Exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (70, 70, 72)"));
        // Group -1 is EVERYONE. U ends up in G and EVERYONE but not in H, which is why a node with
        // a row for H alone stays unchecked for him.
        m_db.Exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (71, -1, 72)"));
        m_db.Exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (72, -1, 73)"));
        // W is the employee 80.
        m_db.Exec(QStringLiteral("insert into people (id, name) values (80, 'Петров Петр')"));
        m_db.Exec(QStringLiteral("insert into employes (id, people_id, tabnum) values (80, 80, '17')"));
        // This link lets chosenThroughEmployee() get from employee 80 to USER_W. U has no such
        // link, so his employee field must come out empty.
        m_db.Exec(QStringLiteral("update user_groups set employes_id = 80 where group_id = 73"));
        // Committed so that a later rollback on the shared session cannot take the users away.
        m_db.session->Commit();
        // The previous handlers are kept because the new ones capture this object and have to be
        // taken out again in cleanupTestCase().
        m_oldMessage = SetShowMessageHandler([this](const QString &text) { m_messages << text; });
        m_oldAsk = SetAskYesNoHandler([this](const QString &, TQuestionKind) { return m_answer; });
        // Stands in for the book choosers: notes which book was asked for, then hands back
        // m_choice as the chosen id. With m_choice 0 it returns false and leaves the value
        // untouched, which is how a declined chooser is played.
        m_oldSelect = SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
            m_choices << choice.NodeNum;
            if (!m_choice)
                return false;
            value = QVariant::fromValue(TObjectID::fromInt(m_choice));
            return true;
        });
    }

    void cleanupTestCase()
    {
        SetSelectFromNsiHandler(m_oldSelect);
        SetAskYesNoHandler(m_oldAsk);
        SetShowMessageHandler(m_oldMessage);
        m_db.Close();
    }

    // Runs before each test and each data row, so recorded messages and choices do not leak into
    // the next one. By default questions are answered yes and choosers are declined.
    void init()
    {
        m_messages.clear();
        m_choices.clear();
        m_answer = true;
        m_choice = 0;
    }

    // The small tree, its node ids from base: 0 folder with rows for G and H, 1 below it without
    // rows, 2 below 1 with a row for U; 3 folder with a row for H only (an additional right for H
    // to read), 4 below it without rows.
    void rights_data()
    {
        // An action is a word for rights() to branch on, a node is an offset from the tree's base,
        // and rows is the text rowsOf() must give afterwards: offset:holder:enabled, with
        // additional rights as (holder:r:w).
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("message");
        const QString all = QStringLiteral("0:GRP_G:1 0:GRP_H:1 2:USER_U:1 3:GRP_H:1(GRP_H:1:0)");
        // Node 4 has no rows and inherits H's from node 3, which does not let U in. Checking it
        // copies H's row with its additional right to node 4 and adds a row for U, so two entries
        // with offset 4 appear while node 3 keeps its own.
        QTest::newRow("check where it inherits")
            << "check" << 4 << "0:GRP_G:1 0:GRP_H:1 2:USER_U:1 3:GRP_H:1(GRP_H:1:0) 4:GRP_H:1(GRP_H:1:0) 4:USER_U:1(EVERYONE:1:1)"
            << "";
        // The copy of H's row keeps Enabled "1" although the login list holds it as "0".
        QTest::newRow("clear where it inherits") << "clear" << 1
                                                 << "0:GRP_G:1 0:GRP_H:1 1:GRP_H:1 2:USER_U:1 3:GRP_H:1(GRP_H:1:0)" << "";
        // U sees node 0 through G, so clearing his box removes the row of G itself, while H's row
        // on the same node stays.
        QTest::newRow("clear seen through a group") << "clear" << 0 << "0:GRP_H:1 2:USER_U:1 3:GRP_H:1(GRP_H:1:0)" << "";
        // The same rows are left as in the case before, because the test has deleted G's row
        // itself; the difference is the error message.
        QTest::newRow("clear when the row is gone") << "clear gone" << 0 << "0:GRP_H:1 2:USER_U:1 3:GRP_H:1(GRP_H:1:0)"
                                                    << "Ошибка";
        // Takes the rows of node 0 and those further down, here U's on node 2. The neighbouring
        // folder 3 is not touched.
        QTest::newRow("delete below") << "delete below" << 0 << "3:GRP_H:1(GRP_H:1:0)" << "";
        // W has no rows of his own, so after the copy U has none either and 2:USER_U:1 disappears.
        // The rows of the groups stay.
        QTest::newRow("copy from a user without rows") << "copy" << 0 << "0:GRP_G:1 0:GRP_H:1 3:GRP_H:1(GRP_H:1:0)" << "";
        QTest::newRow("copy declined") << "copy declined" << 0 << all << "Отменено пользователем";
    }

    void rights()
    {
        QFETCH(QString, action);
        QFETCH(int, node);
        QFETCH(QString, rows);
        QFETCH(QString, message);
        // The tree is made before the window is constructed, and the login comes first too, since
        // the window is expected to open on the user who is logged in.
        const qint64 base = makeTree();
        m_db.LoginAs(RightsUserU);

        TFormZelmarTreeRights window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.edUser->text(), QStringLiteral("USER_U"));
        window.edExpanded->click();
        window.SetCurrentNode(TObjectID::fromInt(base + node));
        if (action == QLatin1String("check") || action.startsWith(QLatin1String("clear"))) {
            // G's row on node 0 has the id base + 0. It is deleted and committed after the window
            // has opened, so the window is still showing a row that the database no longer has.
            if (action == QLatin1String("clear gone")) {
                m_db.Exec(QStringLiteral("delete from tree_rights where id = ") + QString::number(base));
                m_db.session->Commit();
            }
            // Checking and clearing are the same key press; the box's state decides the direction.
            // Node 4 starts unchecked, nodes 0 and 1 start checked.
            toggleView(window, base + node);
        } else if (action == QLatin1String("delete below")) {
            window.btDelete->click();
        } else {
            // Just the exact word "copy" answers yes. For "copy declined" the chooser still
            // returns W, so the refusal comes from the question and not from the chooser.
            m_answer = action == QLatin1String("copy");
            m_choice = RightsUserW;
            window.btCopy->click();
        }
        // An empty expectation stands for a run without messages; several messages would be joined
        // with a bar and fail the comparison.
        QCOMPARE(m_messages.join(u'|'), message);
        saveScreenshot(&window, QStringLiteral("form_tree_rights_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        window.close();
        // Read after the window is closed, so the result also covers whatever closing does to the
        // rows.
        QCOMPARE(rowsOf(base), rows);
    }

    void display()
    {
        const qint64 base = makeTree();
        m_db.LoginAs(-3);
        TFormZelmarTreeRights window;
        window.show();
        // The user is chosen through the users book.
        m_choice = RightsUserU;
        window.btUser->click();
        // 6060 is the node number the user button passes to the chooser. Comparing the whole list
        // also shows that it asked once.
        QCOMPARE(m_choices, QList<int>{6060});
        QCOMPARE(window.edUser->text(), QStringLiteral("USER_U"));
        // What the row of a node must show: group is the one U sees the node through, empty for
        // his own row; inherited is the name of the node the rows come from, empty if the node has
        // its own.
        struct Expected
        {
            int node;
            Qt::CheckState view;
            QString group;
            QString inherited;
        };
        // Built the same way as the names in makeTree(): a base of 1010 gives "Узел 1010".
        const QString folder = QStringLiteral("Узел ") + QString::number(base);
        const QString hFolder = QStringLiteral("Узел ") + QString::number(base + 3);
        // Node 1 has no rows and takes those of node 0, so it shows both G and the folder's name.
        // Node 2 has U's own row, which leaves both cells empty. Node 4 is unchecked but still
        // names node 3, as inheritance does not depend on whether U may see the node.
        for (const Expected &e : {
                 Expected {0, Qt::Checked, QStringLiteral("GRP_G"), QString()},
                 Expected {1, Qt::Checked, QStringLiteral("GRP_G"), folder},
                 Expected {2, Qt::Checked, QString(), QString()},
                 Expected {3, Qt::Unchecked, QString(), QString()},
                 Expected {4, Qt::Unchecked, QString(), hFolder},
             }) {
            const QModelIndex index = window.IndexOfNode(TObjectID::fromInt(base + e.node));
            QVERIFY2(index.isValid(), qPrintable(QString::number(e.node)));
            QCOMPARE(index.siblingAtColumn(TFormZelmarTreeRights::ColView).data(Qt::CheckStateRole).toInt(), int(e.view));
            QCOMPARE(index.siblingAtColumn(TFormZelmarTreeRights::ColGroup).data().toString(), e.group);
            QCOMPARE(index.siblingAtColumn(TFormZelmarTreeRights::ColInherited).data().toString(), e.inherited);
        }
        // The lower lists of a node that inherits show the rows it inherits.
        window.SetCurrentNode(TObjectID::fromInt(base + 4));
        QCOMPARE(window.edInh->text(), QStringLiteral("Права наследованы!"));
        QCOMPARE(window.dxUserGroups->topLevelItemCount(), 1);
        QCOMPARE(window.dxUserGroups->topLevelItem(0)->text(0), QStringLiteral("GRP_H"));
        QCOMPARE(window.dxOwners->topLevelItem(0)->text(0), QStringLiteral("GRP_H"));
        // Columns 1 and 2 follow r and w of the additional right that makeTree() gives H on node
        // 3, '1' and '0'.
        QCOMPARE(window.dxOwners->topLevelItem(0)->checkState(1), Qt::Checked);
        QCOMPARE(window.dxOwners->topLevelItem(0)->checkState(2), Qt::Unchecked);
        window.SetCurrentNode(TObjectID::fromInt(base));
        QVERIFY(window.edInh->text().isEmpty());

        // What he does not see goes with its subtree.
        window.edOnlyVisible->click();
        // Node 2 stays because U has his own row there. Nodes 3 and 4 carry H's rights alone and
        // drop out.
        QVERIFY(window.IndexOfNode(TObjectID::fromInt(base + 2)).isValid());
        QVERIFY(!window.IndexOfNode(TObjectID::fromInt(base + 3)).isValid());
        QVERIFY(!window.IndexOfNode(TObjectID::fromInt(base + 4)).isValid());

        window.edSimple->click();
        // isVisibleTo() asks whether the panel would show within this window, so the result does
        // not depend on the window being on screen.
        QVERIFY(!window.LowerPanel->isVisibleTo(&window));
        QVERIFY(window.TreeView->view()->isColumnHidden(TFormZelmarTreeRights::ColInherited));
        saveScreenshot(&window, QStringLiteral("form_tree_rights"));
    }

    // The employee chooser picks the user whose employee he is; the user chooser shows his employee.
    void chosenThroughEmployee()
    {
        makeTree();
        m_db.LoginAs(-3);
        TFormZelmarTreeRights window;
        window.show();
        // This is an employee id, not a user id. The window has to find the user whose employes_id
        // is 80, which is W.
        m_choice = 80;
        window.btEmployes->click();
        QCOMPARE(m_choices, QList<int>{6039});
        QCOMPARE(window.edUser->text(), QStringLiteral("USER_W"));
        QCOMPARE(window.edEmployes->text(), QStringLiteral("Петров Петр"));
        m_choice = RightsUserU;
        window.btUser->click();
        QCOMPARE(window.edUser->text(), QStringLiteral("USER_U"));
        // U has no employee, so the name left from W must be cleared and not just kept.
        QVERIFY(window.edEmployes->text().isEmpty());
        // Declining the chooser keeps the user.
        m_choice = 0;
        window.btUser->click();
        QCOMPARE(window.edUser->text(), QStringLiteral("USER_U"));
    }

    void lowerListEdits()
    {
        const qint64 base = makeTree();
        m_db.LoginAs(RightsUserU);
        TFormZelmarTreeRights window;
        window.show();
        window.edExpanded->click();
        window.SetCurrentNode(TObjectID::fromInt(base + 4));
        // Switching "Администратор" of the inherited H row breaks inheritance first.
        QTreeWidgetItem *row = window.dxUserGroups->topLevelItem(0);
        row->setCheckState(2, Qt::Checked);
        QCoreApplication::processEvents();
        // Node 3 keeps fadmin 0, while node 4 now has its own copy of H's row with fadmin 1 and
        // the additional right copied along.
        QCOMPARE(rowsOf(base, QStringLiteral("fadmin")),
            QStringLiteral("0:GRP_G:0 0:GRP_H:0 2:USER_U:0 3:GRP_H:0(GRP_H:1:0) 4:GRP_H:1(GRP_H:1:0)"));
        QVERIFY(window.edInh->text().isEmpty());
        // Adding a user row through the book.
        m_choice = RightsUserW;
        window.btnUsersAdd->click();
        QCOMPARE(m_choices, QList<int>{6060});
        QVERIFY(rowsOf(base).contains(QStringLiteral("4:USER_W:1")));
    }

private:
    // Makes the small tree with fresh ids and answers its base id.
    qint64 makeTree()
    {
        // Each tree gets ten ids of its own: the first call gives 1010, the second 1020. Rows of
        // earlier trees stay committed, so reusing a base would collide with them, and rowsOf()
        // reads exactly base to base + 9.
        const qint64 base = 1000 + 10 * ++m_trees;
        const auto b = [base](int offset) { return QString::number(base + offset); };
        // Each entry is "id, parent", with parents ahead of their children and -1 as the parent of
        // the two folders.
        const QStringList nodes = {
            b(0) + QStringLiteral(", -1"),
            b(1) + QStringLiteral(", ") + b(0),
            b(2) + QStringLiteral(", ") + b(1),
            b(3) + QStringLiteral(", -1"),
            b(4) + QStringLiteral(", ") + b(3),
        };
        for (const QString &n : nodes) {
            // The part before the comma serves again as name and order: "1011, 1010" becomes
            // (1011, 1010, 'Узел 1011', 0, 1011).
            const QString id = n.section(u',', 0, 0);
            m_db.Exec(QStringLiteral("insert into tree (tree_id, parent_id, name, num, forder) values (") + n
                + QStringLiteral(", 'Узел ") + id + QStringLiteral("', 0, ") + id + u')');
        }
        // The first number becomes the id of the rights row, the second picks the node; they agree
        // in some calls, but mean different things.
        const auto right = [&](int offset, int node, qint64 group) {
            m_db.Exec(QStringLiteral("insert into tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) values (")
                + b(offset) + QStringLiteral(", ") + QString::number(group) + QStringLiteral(", ") + b(node)
                + QStringLiteral(", '1', '0', '0')"));
        };
        right(0, 0, RightsGroupG);
        right(1, 0, RightsGroupH);
        right(2, 2, RightsUserU);
        right(3, 3, RightsGroupH);
        // The parent_id here is the id of a rights row, not of a node. It points at H's row on
        // node 3, whose id happens to be base + 3 as well.
        m_db.Exec(QStringLiteral("insert into tree_rights_add (id, parent_id, group_id, r, w) values (")
            + b(3) + QStringLiteral(", ") + b(3) + QStringLiteral(", 71, '1', '0')"));
        m_db.session->Commit();
        return base;
    }

    // The rights rows of the small tree: node offset, holder, the column, and the additional
    // rights in brackets.
    QString rowsOf(qint64 base, const QString &column = QStringLiteral("enabled"))
    {
        // The result is cut at spaces into rows and at colons into cells, so the names of holders
        // must contain neither. The column name goes straight into the SQL text and has to be a
        // real column of tree_rights.
        const QString list = m_db.Rows(QStringLiteral("select cast(r.id as integer), cast(r.tree_id as integer), g.name, r.") + column
            + QStringLiteral(" from tree_rights r join user_groups g on g.group_id = r.group_id where r.tree_id between ")
            + QString::number(base) + QStringLiteral(" and ") + QString::number(base + 9)
            + QStringLiteral(" order by r.tree_id, g.name"));
        QStringList out;
        for (const QString &row : list.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList cells = row.split(u':');
            // With base 1010 the row "1013:1013:GRP_H:1" becomes "3:GRP_H:1". The first cell, the
            // id of the rights row, is needed for the next query.
            QString text = QString::number(cells.at(1).toLongLong() - base) + u':' + cells.at(2) + u':' + cells.at(3);
            QString adds = m_db.Rows(QStringLiteral("select g.name, a.r, a.w from tree_rights_add a "
                                                          "join user_groups g on g.group_id = a.group_id where a.parent_id = ")
                + cells.at(0) + QStringLiteral(" order by g.name"));
            // Spaces between additional rights turn into commas, because a space already separates
            // the entries of the final text. Without additional rights there are no brackets.
            if (!adds.isEmpty())
                text += u'(' + adds.replace(u' ', u',') + u')';
            out << text;
        }
        return out.join(u' ');
    }

    // Clicks the "Просмотр" box of the node's row with Space, as the user does.
    void toggleView(TFormZelmarTreeRights &window, qint64 nodeId)
    {
        const QModelIndex index = window.IndexOfNode(TObjectID::fromInt(nodeId));
        // A failed check leaves just this helper; rights() carries on, though the test is already
        // marked as failed.
        QVERIFY(index.isValid());
        QTreeView *view = window.TreeView->view();
        // Space acts on the current cell of the focused view, so both the focus and the check box
        // column have to be set before the key.
        view->setFocus();
        view->setCurrentIndex(index.siblingAtColumn(TFormZelmarTreeRights::ColView));
        QTest::keyClick(view, Qt::Key_Space);
        // The window handles the change after the item's signal.
        QCoreApplication::processEvents();
    }

    TAdminTestDb m_db;
    QStringList m_messages;
    QList<int> m_choices;
    bool m_answer = true;
    // The id the next chooser returns; 0 declines it.
    qint64 m_choice = 0;
    // Not reset by init(), because the trees of earlier tests are still in the database.
    int m_trees = 0;
    TShowMessageHandler m_oldMessage;
    TAskYesNoHandler m_oldAsk;
    TSelectFromNsiHandler m_oldSelect;
};

QTEST_MAIN(FormTreeRightsTest)
#include "test_form_tree_rights.moc"
