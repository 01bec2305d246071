// The node dialog "Свойства", the icon chooser and the tree search on a real demo database,
// driven through their widgets.
#include "admin_test_db.h"

#include <shell/form_icon_select.h>
#include <shell/form_tree_dlg.h>
#include <shell/form_tree_search.h>
#include <shell/form_user_group_select.h>
#include <shell/zelmar_pd_object.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/system/sys_pd_icon.h>
#include <core/system/sys_pd_tree.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <testing/widget_test.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using zelmar::testing::answerModal;
using zelmar::testing::saveScreenshot;

namespace {

// The small tree, ids from the base: 0 folder "Папка А" with a row for EVERYONE (an owner
// right for ADMINISTRATORS), 1 "Узел Б" below it without rows, 2 "Узел В" below 1 with a row
// for ADMINISTRATOR; 3 "Узел Г" with number base + 3 and a row for ADMINISTRATORS (admin, not
// enabled; EVERYONE's records read and written); 4 "Узел Д" below 0 without rows.
struct DlgTree
{
    // Node ids run from base to base + 4. Tests also take base as the id of a flow condition, and
    // base + 5 as a node number that makeTree leaves free.
    qint64 base;
    TObjectID id(int offset) const { return TObjectID::fromInt(base + offset); }
};

} // namespace

// Opens the node dialog, the icon chooser and the tree search on small trees and compares the rows
// stored in the database afterwards. Each test that needs a tree builds its own with makeTree,
// loads a node, registers its steps with onDialog and then calls the blocking Execute function,
// inside which those steps run. Questions and choosers opened from within the steps are answered
// the same way, so an answer has to be registered before the click that causes it. Messages and
// list choices go through global handlers that initTestCase replaces and cleanupTestCase restores.
class FormTreeDlgTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        m_db.LoginAs(-3);
        m_oldMessage = SetShowMessageHandler([this](const QString &text) { m_messages << text; });
        // Stands in for the list chooser: it notes which node was asked for and answers with
        // m_choice. An invalid m_choice acts as a cancelled choice, so a test sets the value
        // before it clicks.
        m_oldSelect = SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
            m_choices << choice.NodeNum;
            if (!m_choice.isValid())
                return false;
            value = m_choice;
            return true;
        });
        // three icons of the test's own in place of the demo's pictures
        m_db.Exec(QStringLiteral("delete from icon"));
        // Icon ids 1 to 3 are one more than their row in the chooser; fieldsChoosersAndTheIcon
        // counts on this.
        for (int i = 1; i <= 3; ++i)
            m_db.Exec(QStringLiteral("insert into icon (icon_id, description) values (%1, 'Иконка %1')").arg(i));
        m_db.session->Commit();
    }

    void cleanupTestCase()
    {
        SetSelectFromNsiHandler(m_oldSelect);
        SetShowMessageHandler(m_oldMessage);
        m_db.Close();
    }

    void init()
    {
        m_messages.clear();
        m_choices.clear();
        // Back to invalid, so a choice left by one test cannot answer a chooser in the next.
        m_choice = QVariant();
    }

    void inheritedRowsAndANoGiveTheFirstOwnRow()
    {
        const DlgTree t = makeTree();
        std::unique_ptr<TpdTree> node(load(t.id(1)));
        QString label;
        QStringList shown;
        QStringList asked;
        // The lambda runs inside ExecuteTreeDlg below, so the locals it captures by reference are
        // still alive. It checks the dialog from within, and the database is read after the dialog
        // has closed.
        onDialog([&](TFormTreeDlg *dlg) {
            QCOMPARE(dlg->Pages->currentWidget(), dlg->tsMain);
            QCOMPARE(dlg->edpName->text(), QStringLiteral("Узел Б"));
            saveScreenshot(dlg, QStringLiteral("form_tree_dlg_main"));
            dlg->Pages->setCurrentWidget(dlg->tsRights);
            label = dlg->InheritedFromParent->text();
            shown = names(dlg->dxUserGroups);
            saveScreenshot(dlg, QStringLiteral("form_tree_dlg_rights"));
            // No to the question, then ADMINISTRATOR chosen
            answerQuestion(asked, QMessageBox::No, [] { chooseUserGroup(QStringLiteral("ADMINISTRATOR")); });
            dlg->btnUsersAdd->click();
            // After No the inherited EVERYONE row is not copied; the chosen user alone makes up
            // the node's own rows, and the label of the ancestor disappears.
            QCOMPARE(names(dlg->dxUserGroups), QStringList {QStringLiteral("ADMINISTRATOR")});
            QVERIFY(dlg->InheritedFromParent->text().isEmpty());
            // OK asks a second question, because the rights changed and node 2 lies below this
            // node; No leaves that node alone.
            answerQuestion(asked, QMessageBox::No);
            dlg->btnOk()->click();
        });
        QVERIFY(ExecuteTreeDlg(nullptr, node.get()));
        QCOMPARE(label, QStringLiteral("Права наследованы от родительского узла:  Папка А"));
        QCOMPARE(shown, QStringList {QStringLiteral("EVERYONE")});
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked.first().startsWith(QStringLiteral("Вы изменяете наследуемые права для этого узла.")));
        // The flags are enabled, admin and only own, so a newly added holder starts enabled with
        // the other two off.
        QCOMPARE(rowsOf(t.id(1)), QStringLiteral("ADMINISTRATOR:1:0:0"));
        // the ancestor keeps its row
        QCOMPARE(rowsOf(t.id(0)), QStringLiteral("EVERYONE:1:0:0"));
    }

    void aYesToTheInheritanceQuestionCopiesTheRowsWithTheirOwners()
    {
        const DlgTree t = makeTree();
        std::unique_ptr<TpdTree> node(load(t.id(1)));
        QStringList asked;
        onDialog([&](TFormTreeDlg *dlg) {
            answerQuestion(asked, QMessageBox::Yes);
            // switching TreeAdmin on asks first and goes to the copy of the row
            dlg->dxUserGroups->topLevelItem(0)->setCheckState(TFormTreeDlg::ColTreeAdmin, Qt::Checked);
            // Lets events posted by the switch be handled before the owners of the copied row are
            // read.
            QCoreApplication::processEvents();
            QCOMPARE(names(dlg->dxOwners), QStringList {QStringLiteral("ADMINISTRATORS")});
            answerQuestion(asked, QMessageBox::No);
            dlg->btnOk()->click();
        });
        QVERIFY(ExecuteTreeDlg(nullptr, node.get()));
        QCOMPARE(asked.size(), 2);
        // The admin flag is set on the node's own copy, while the check of node 0 below still
        // finds 1:0:0. The copy also brought the owner ADMINISTRATORS, with read and without
        // write.
        QCOMPARE(rowsOf(t.id(1)), QStringLiteral("EVERYONE:1:1:0"));
        QCOMPARE(ownersOf(t.id(1)), QStringLiteral("ADMINISTRATORS:1:0"));
        QCOMPARE(rowsOf(t.id(0)), QStringLiteral("EVERYONE:1:0:0"));
    }

    void theChildrenQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        // below is what node 2 has afterwards. It lies two levels under the edited node 0, so Yes
        // has to reach past the direct children; its own row is removed and the result is empty.
        QTest::addColumn<QString>("below");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true << QString();
        QTest::newRow("no") << int(QMessageBox::No) << true << QStringLiteral("ADMINISTRATOR:1:0:0");
        // Cancel takes back the OK: the dialog stays open and neither the node nor those below it
        // are changed.
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << QStringLiteral("ADMINISTRATOR:1:0:0");
    }

    void theChildrenQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, below);
        const DlgTree t = makeTree();
        std::unique_ptr<TpdTree> node(load(t.id(0)));
        QStringList asked;
        bool stillOpen = false;
        onDialog([&](TFormTreeDlg *dlg) {
            QVERIFY(dlg->InheritedFromParent->text().isEmpty());
            dlg->dxUserGroups->topLevelItem(0)->setCheckState(TFormTreeDlg::ColOnlyOwn, Qt::Checked);
            QCoreApplication::processEvents();
            // One switched flag in an existing row already has to count as a change of rights.
            QVERIFY(dlg->RightsChanged());
            answerQuestion(asked, QMessageBox::StandardButton(answer));
            dlg->btnOk()->click();
            // Read right after the click, while the dialog still exists; it is true just for the
            // answer Cancel.
            stillOpen = dlg->isVisible();
            if (stillOpen) {
                // the dialog's own question whether to save: No
                QStringList saving;
                answerQuestion(saving, QMessageBox::No);
                // The dialog is left by its own Cancel button and not by the fallback in onDialog,
                // so the result and the undone changes are those of a user who cancels.
                dlg->btnCancel()->click();
            }
        });
        const bool ok = ExecuteTreeDlg(nullptr, node.get());
        QCOMPARE(asked, QStringList {QStringLiteral("Применить назначенные права ко всем дочерним узлам?")});
        QCOMPARE(stillOpen, !closed);
        QCOMPARE(ok, closed);
        QCOMPARE(rowsOf(t.id(2)), below);
        // a cancelled dialog keeps none of its changes
        QCOMPARE(rowsOf(t.id(0)), closed ? QStringLiteral("EVERYONE:1:0:1") : QStringLiteral("EVERYONE:1:0:0"));
    }

    void anotherNodesNumberTakesOverItsEffectiveRights()
    {
        const DlgTree t = makeTree();
        // node 2 has its own row; its number is typed into node 1, which inherits
        std::unique_ptr<TpdTree> node(load(t.id(1)));
        QString label;
        QStringList asked;
        onDialog([&](TFormTreeDlg *dlg) {
            // makeTree gives the number base + 3 to node 3, so the ADMINISTRATORS row of that node
            // replaces the EVERYONE row that node 1 inherits.
            dlg->edNum->setText(QString::number(t.base + 3));
            // setText() does not count as finished editing in a QLineEdit, so the check of the
            // number is called directly.
            dlg->edNumValidate();
            label = dlg->InheritedFromParent->text();
            QCOMPARE(names(dlg->dxUserGroups), QStringList {QStringLiteral("ADMINISTRATORS")});
            answerQuestion(asked, QMessageBox::No);
            dlg->btnOk()->click();
        });
        QVERIFY(ExecuteTreeDlg(nullptr, node.get()));
        // The rows taken over are now the node's own, so no ancestor is named any more.
        QVERIFY(label.isEmpty());
        // The row is copied with its flags as they are, not enabled and admin, and with its owner
        // EVERYONE, who reads and writes.
        QCOMPARE(rowsOf(t.id(1)), QStringLiteral("ADMINISTRATORS:0:1:0"));
        QCOMPARE(ownersOf(t.id(1)), QStringLiteral("EVERYONE:1:1"));
        QCOMPARE(m_db.Rows(QStringLiteral("select num from tree where tree_id = ") + IDToStr(t.id(1))),
            QString::number(t.base + 3));
        // a node that inherits its rights from this one gives this node's rows: they stay
        std::unique_ptr<TpdTree> folder(load(t.id(0)));
        // Node 4 gets the free number base + 5. It has no rows and inherits from node 0, so typing
        // its number into node 0 leads back to node 0's own rows, which must not be lost or
        // doubled.
        m_db.Exec(QStringLiteral("update tree set num = %1 where tree_id = %2").arg(t.base + 5).arg(IDToStr(t.id(4))));
        m_db.session->Commit();
        onDialog([&](TFormTreeDlg *dlg) {
            dlg->edNum->setText(QString::number(t.base + 5));
            dlg->edNumValidate();
            answerQuestion(asked, QMessageBox::No);
            dlg->btnOk()->click();
        });
        QVERIFY(ExecuteTreeDlg(nullptr, folder.get()));
        QCOMPARE(rowsOf(t.id(0)), QStringLiteral("EVERYONE:1:0:0"));
        QCOMPARE(ownersOf(t.id(0)), QStringLiteral("ADMINISTRATORS:1:0"));
    }

    void ownersNeedARowAndFollowTheChooser()
    {
        const DlgTree t = makeTree();
        std::unique_ptr<TpdTree> node(load(t.id(3)));
        onDialog([&](TFormTreeDlg *dlg) {
            // Owners belong to the selected row of users, so without a selection the button must
            // answer with a message and open no chooser.
            dlg->dxUserGroups->clearSelection();
            dlg->btnOwnersAdd->click();
            QCOMPARE(m_messages, QStringList {QStringLiteral("Добавьте вначале пользователей")});
            dlg->dxUserGroups->topLevelItem(0)->setSelected(true);
            // ADMINISTRATOR comes beside EVERYONE, then EVERYONE is deleted
            chooseUserGroup(QStringLiteral("ADMINISTRATOR"), 1);
            dlg->btnOwnersAdd->click();
            QStringList owners = names(dlg->dxOwners);
            // Sorted because the order in which the list shows the owners is not what is tested.
            owners.sort();
            QCOMPARE(owners, (QStringList {QStringLiteral("ADMINISTRATOR"), QStringLiteral("EVERYONE")}));
            // Sets the selection of every owner by name, so the one to be kept is deselected
            // before the delete.
            for (int i = 0; i < dlg->dxOwners->topLevelItemCount(); ++i)
                dlg->dxOwners->topLevelItem(i)->setSelected(dlg->dxOwners->topLevelItem(i)->text(0) == QLatin1String("EVERYONE"));
            dlg->btnOwnersDel->click();
            QCOMPARE(names(dlg->dxOwners), QStringList {QStringLiteral("ADMINISTRATOR")});
            dlg->dxOwners->topLevelItem(0)->setCheckState(TFormTreeDlg::ColCanWrite, Qt::Checked);
            QCoreApplication::processEvents();
            // Node 3 has no children, so OK has nothing to ask and no answer is prepared.
            dlg->btnOk()->click();
        });
        QVERIFY(ExecuteTreeDlg(nullptr, node.get()));
        // Write was switched on by the test; read was not, so a new owner starts with it.
        QCOMPARE(ownersOf(t.id(3)), QStringLiteral("ADMINISTRATOR:1:1"));
    }

    void fieldsChoosersAndTheIcon()
    {
        const DlgTree t = makeTree();
        std::unique_ptr<TpdTree> node(load(t.id(3)));
        m_db.Exec(QStringLiteral("insert into flow_condition (flow_condition_id, tree_num, name, code) values (%1, 0, 'Новый', 'N')")
                .arg(t.base));
        m_db.Exec(QStringLiteral("update tree set icon_id = 2 where tree_id = ") + IDToStr(t.id(3)));
        m_db.session->Commit();
        // The node was loaded before the update of its icon, so it is loaded again to hold icon 2.
        node.reset(load(t.id(3)));
        int preselected = -1;
        QString iconText;
        onDialog([&](TFormTreeDlg *dlg) {
            QCOMPARE(dlg->lblMain->text(), QStringLiteral("Иконка 2"));
            answerModal([&](QWidget *c) {
                auto *chooser = qobject_cast<TFormIconSelect *>(c);
                QVERIFY(chooser);
                QCOMPARE(chooser->windowTitle(), QStringLiteral("Change Icon"));
                QCOMPARE(chooser->lvIcons->count(), 3);
                // The chooser must open on the node's present icon: icon 2 is row 1, counted from
                // zero. Choosing row 0 then gives icon 1.
                preselected = chooser->lvIcons->currentRow();
                saveScreenshot(chooser, QStringLiteral("form_icon_select"));
                chooser->lvIcons->setCurrentRow(0);
                chooser->btOK->click();
            });
            dlg->btnChangeIcon->click();
            iconText = dlg->lblMain->text();
            // The condition chooser answers with a bare id, the one further down with a list of
            // number, library and form class. m_choice therefore has to be set anew before each
            // button.
            m_choice = QVariant::fromValue(TObjectID::fromInt(t.base));
            dlg->btnCondition->click();
            QCOMPARE(dlg->edConditionName->text(), QStringLiteral("Новый"));
            m_choice = QVariantList {6105, QStringLiteral("Zelmar_.BPL"), QStringLiteral("TFormUserGroupDetails")};
            dlg->btnName->click();
            QCOMPARE(dlg->edNum->text(), QStringLiteral("6105"));
            // The order is typed with a decimal comma and must be stored as the number 2.5, which
            // the query below returns as 2.500000.
            dlg->edOrder->setText(QStringLiteral("2,5"));
            dlg->btnOk()->click();
        });
        QVERIFY(ExecuteTreeDlg(nullptr, node.get()));
        QCOMPARE(preselected, 1);
        QCOMPARE(iconText, QStringLiteral("Иконка 1"));
        // The choosers were asked in the order of the clicks, first for the condition and then for
        // the name.
        QCOMPARE(m_choices, (QList<int> {1030, 6100}));
        const QString caption = GetFormCaption(QStringLiteral("TFormUserGroupDetails"));
        // The library comes back in lower case, "Zelmar_.BPL" as "zelmar_.bpl", while the form
        // class keeps its spelling. The name becomes the caption of the form, or the class name
        // when there is no caption.
        QCOMPARE(m_db.Rows(QStringLiteral("select cast(icon_id as integer), cast(condition_id as integer), num, dll, form, "
                                          "name, forder from tree where tree_id = ")
                     + IDToStr(t.id(3))),
            QStringLiteral("1:%1:6105:zelmar_.bpl:TFormUserGroupDetails:%2:2.500000")
                .arg(t.base)
                .arg(caption.isEmpty() ? QStringLiteral("TFormUserGroupDetails") : caption));
    }

    void aNumberThatIsNoNumberKeepsTheDialogOpen()
    {
        const DlgTree t = makeTree();
        std::unique_ptr<TpdTree> node(load(t.id(3)));
        bool stillOpen = false;
        onDialog([&](TFormTreeDlg *dlg) {
            dlg->edNum->setText(QStringLiteral("12a"));
            dlg->btnOk()->click();
            // The refusal goes to the message handler and not to a box, so no answer is needed for
            // it; the dialog has to be still open after the click.
            stillOpen = dlg->isVisible();
            QStringList saving;
            answerQuestion(saving, QMessageBox::No);
            dlg->btnCancel()->click();
            // The refused number still counts as an unsaved change, so Cancel asks once whether to
            // save.
            QCOMPARE(saving.size(), 1);
        });
        QVERIFY(!ExecuteTreeDlg(nullptr, node.get()));
        QVERIFY(stillOpen);
        QCOMPARE(m_messages, QStringList {QStringLiteral("Номер узла должен быть целым числом")});
        QCOMPARE(m_db.Rows(QStringLiteral("select num from tree where tree_id = ") + IDToStr(t.id(3))), QString::number(t.base + 3));
    }

    void aNewNodeIsStoredByOk()
    {
        const DlgTree t = makeTree();
        TpdTree fresh(m_db.session);
        // The parent has a row of its own, so the empty label checked below shows that the new
        // node really looks nothing up, and not that there was nothing to find.
        fresh.SetParentID(t.id(0));
        onDialog([&](TFormTreeDlg *dlg) {
            QVERIFY(dlg->edID->text() == QStringLiteral("0") || dlg->edID->text().isEmpty());
            // a node not yet stored looks up no ancestor's rows
            QVERIFY(dlg->InheritedFromParent->text().isEmpty());
            dlg->edpName->setText(QStringLiteral("Новый узел"));
            dlg->btnOk()->click();
        });
        QVERIFY(ExecuteTreeDlg(nullptr, &fresh, TParamsEdit::mdInsert));
        // The id is missing until OK stores the node; the query below uses it to find the new row.
        QVERIFY(fresh.HasID());
        QCOMPARE(m_db.Rows(QStringLiteral("select name, cast(parent_id as integer) from tree where tree_id = ") + IDToStr(fresh.GetID())),
            QStringLiteral("Новый узел:") + IDToStr(t.id(0)));
    }

    void theSearchAnswersTheHighlightedRowEvenWhenCancelled()
    {
        const DlgTree t = makeTree();
        int shownAfterFilter = -1;
        answerModal([&](QWidget *w) {
            auto *dlg = qobject_cast<TFormZelmarTreeSearchDlg *>(w);
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Поиск узла"));
            // Trees of earlier tests stay in the database, so the filter uses the one name that
            // carries the base. The bases have the same length, so none is the beginning of
            // another and one row remains.
            dlg->Grid->setColumnFilter(0, QStringLiteral("Узел Г %1").arg(t.base));
            shownAfterFilter = dlg->Grid->proxy()->rowCount();
            dlg->SetCurrentID(t.id(3));
            saveScreenshot(dlg, QStringLiteral("form_tree_search"));
            dlg->btnCancel()->click();
        });
        TObjectID found;
        // The id is handed back through found although the result is mrCancel, so a caller has to
        // look at the result to tell a choice from a cancelled search.
        QCOMPARE(ExecuteTreeSearch(QStringLiteral("Поиск узла"), found), int(TFormBase::mrCancel));
        QCOMPARE(found, t.id(3));
        QCOMPARE(shownAfterFilter, 1);
    }

private:
    DlgTree makeTree()
    {
        // The counter is raised first, so the bases are 5000010, 5000020 and so on. The step of 10
        // keeps ids up to base + 4 and numbers up to base + 5 apart from those of the next tree.
        const qint64 base = 5000000 + 10 * ++m_trees;
        const auto b = [base](int offset) { return QString::number(base + offset); };
        // parent and num are offsets too: parent -1 means a top node and num 0 means no number. In
        // the first tree node 3 gets the number 5000013 and the name "Узел Г 5000010". Parents
        // stand before their children.
        const struct
        {
            int offset;
            int parent;
            const char *name;
            int num;
        } nodes[] = {{0, -1, "Папка А", 0}, {1, 0, "Узел Б", 0}, {2, 1, "Узел В", 0}, {3, -1, "Узел Г", 3}, {4, 0, "Узел Д", 0}};
        for (const auto &n : nodes) {
            const QString parent = n.parent < 0 ? QStringLiteral("-1") : b(n.parent);
            const QString name = n.offset == 3 ? QStringLiteral("Узел Г ") + b(0) : QString::fromUtf8(n.name);
            m_db.Exec(QStringLiteral("insert into tree (tree_id, parent_id, name, num, forder) values (%1, %2, '%3', %4, %5)")
                    .arg(b(n.offset), parent, name, n.num ? b(n.num) : QStringLiteral("0"), QString::number(n.offset)));
        }
        // offset gives the id of the row, which the additional rights below refer to. enabled is
        // the opposite of admin: "0" gives an enabled row without admin, "1" an admin row that is
        // not enabled.
        const auto right = [&](int offset, int node, int group, const char *admin) {
            m_db.Exec(QStringLiteral("insert into tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) "
                                     "values (%1, %2, %3, '%4', '%5', '0')")
                    .arg(b(offset))
                    .arg(group)
                    .arg(b(node))
                    .arg(QLatin1String(*admin == '1' ? "0" : "1"), QLatin1String(admin)));
        };
        right(0, 0, -1, "0");
        right(2, 2, -3, "0");
        right(3, 3, -2, "1");
        // The %1 fills both id and parent_id, so this owner hangs on the rights row with the id
        // base, the one of node 0; the next statement does the same with base + 3 for node 3.
        m_db.Exec(QStringLiteral("insert into tree_rights_add (id, parent_id, group_id, r, w) values (%1, %1, -2, '1', '0')")
                .arg(b(0)));
        m_db.Exec(QStringLiteral("insert into tree_rights_add (id, parent_id, group_id, r, w) values (%1, %1, -1, '1', '1')")
                .arg(b(3)));
        // Committed so that the tree survives a dialog that rolls its changes back.
        m_db.session->Commit();
        return DlgTree {base};
    }

    TpdTree *load(TObjectID id)
    {
        // The caller owns the object; the tests hold it in a unique_ptr that outlives the dialog.
        return static_cast<TpdTree *>(TPDObject::CreateById(&TpdTree::staticMetaObject, m_db.session, id));
    }

    // The rights rows of a node: holder, enabled, admin, only own.
    QString rowsOf(TObjectID node)
    {
        // Columns are joined by colons, as in "EVERYONE:1:0:0", and a node without rows of its own
        // gives an empty string. Inherited rows do not appear, since the query reads the rows of
        // this node alone.
        return m_db.Rows(QStringLiteral("select g.name, r.enabled, r.fadmin, r.only_own from tree_rights r "
                                        "join user_groups g on g.group_id = r.group_id where r.tree_id = ")
            + IDToStr(node) + QStringLiteral(" order by g.name"));
    }

    // The additional rights of a node's rows: owner, read, write.
    QString ownersOf(TObjectID node)
    {
        // Owners are attached to a rights row and not to the node, so the way from node to owner
        // goes through tree_rights.
        return m_db.Rows(QStringLiteral("select g.name, a.r, a.w from tree_rights_add a join tree_rights r on r.id = a.parent_id "
                                        "join user_groups g on g.group_id = a.group_id where r.tree_id = ")
            + IDToStr(node) + QStringLiteral(" order by g.name"));
    }

    static QStringList names(QTreeWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }

    // Answers the next users-and-groups chooser: the candidate of the name is added, then OK;
    // chosenBefore is how many the chooser started with (-1: not checked).
    static void chooseUserGroup(const QString &name, int chosenBefore = -1)
    {
        // name and chosenBefore are captured by value because the lambda runs after this function
        // has returned.
        answerModal([name, chosenBefore](QWidget *c) {
            auto *chooser = qobject_cast<TFormUserGroupSelect *>(c);
            if (!chooser) {
                // Closed before the failure is reported, because QFAIL returns at once and an open
                // modal window would keep its caller waiting.
                c->close();
                QFAIL("no users-and-groups chooser");
            }
            if (chosenBefore >= 0)
                QCOMPARE(chooser->lvChosen->topLevelItemCount(), chosenBefore);
            const QList<QTreeWidgetItem *> found = chooser->lvCandidates->findItems(name, Qt::MatchExactly);
            if (!found.isEmpty()) {
                chooser->lvCandidates->setCurrentItem(found.first());
                chooser->btAdd->click();
            }
            // OK is pressed even when the name was not found, and the check comes last: a failing
            // QVERIFY returns from the lambda and would leave the chooser open.
            chooser->btOK->click();
            QVERIFY(!found.isEmpty());
        });
    }

    // Runs the checks on the next node dialog; a dialog a failed check left open is closed.
    static void onDialog(const std::function<void(TFormTreeDlg *)> &checks)
    {
        answerModal([checks](QWidget *w) {
            auto *dlg = qobject_cast<TFormTreeDlg *>(w);
            // A check that fails inside checks returns from that function alone, so the closing
            // below still runs and ExecuteTreeDlg can return.
            if (dlg)
                checks(dlg);
            if (w->isVisible())
                static_cast<QDialog *>(w)->QDialog::done(TFormBase::mrCancel);
            QVERIFY(dlg);
        });
    }

    // Answers the next question box with the button; then runs before the answer.
    static void answerQuestion(QStringList &asked, QMessageBox::StandardButton button, std::function<void()> then = {})
    {
        // asked is captured by reference and has to live until the box appears; button and then
        // are copied.
        answerModal([&asked, button, then](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            asked << box->text();
            // Runs before the click because whatever the answer opens appears while click() is
            // still at work, too late to register an answer for it.
            if (then)
                then();
            box->button(button)->click();
        });
    }

    TAdminTestDb m_db;
    int m_trees = 0;
    QStringList m_messages;
    QList<int> m_choices;
    QVariant m_choice;
    TShowMessageHandler m_oldMessage;
    TSelectFromNsiHandler m_oldSelect;
};

QTEST_MAIN(FormTreeDlgTest)
#include "test_form_tree_dlg.moc"
