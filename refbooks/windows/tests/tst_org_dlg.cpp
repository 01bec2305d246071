// The organisation dialog on a real database: the save checks and the key, the group tree with
// its memberships and values, the composite parameters and the administrator's page.
#include <refbooks/windows/refbooks_windows.h>
#include <refbooks/windows/sprstd_org_dlg.h>

#include <forms/tests/list_form_fixture.h>

#include "refbooks_org_testing.h"

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_editors.h>
#include <forms/lists/nsi_select.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/tree_list.h>
#include <forms/grid/vertical_grid.h>
#include <forms/base/params_edit.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>

#include <core/model/pd_list_dataset.h>
#include <core/base/fw_ids.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_tree_rights.h>
#include <core/system/sys_pd_user_group.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace zelmar::testing;

namespace {

// Groups: 1 the root, 2 agents (accounts, people) > 3 sub-agents > 4 small ones, 5 closed,
// 6 hidden from the cashiers > 7 below it. Parameters: zip code (key part 2), mail address
// (key part 1), the composite address, the taxpayer number (unique and obligatory for agents),
// OKPO (obligatory only for group 4), a note and a remark of sub-agents.
const char *const OrgSeed[] = {
    "insert into org_tree (id, parent_id, name, type_object, sett_account, people) values (1, null, 'Все', 0, 0, 0)",
    "insert into org_tree (id, parent_id, name, type_object, sett_account, people) values (2, 1, 'Агенты', 1, 1, 1)",
    "insert into org_tree (id, parent_id, name, type_object) values (3, 2, 'Субагенты', 0)",
    "insert into org_tree (id, parent_id, name, type_object) values (4, 3, 'Мелкие', 0)",
    "insert into org_tree (id, parent_id, name, type_object, code) values (5, 1, 'Закрытые', 5, 5)",
    "insert into user_groups (group_id, name, ftype) values (999, 'СКРЫТЫЕ', '1')",
    "insert into org_tree (id, parent_id, name, type_object, user_groups_id) values (6, 1, 'Скрытая', 0, 999)",
    "insert into org_tree (id, parent_id, name, type_object) values (7, 6, 'Под скрытой', 0)",
    "insert into org_params (org_params_id, kod, name_rus, order_num, num_for_kod, type_edit) values (10, 'ZIPCODE', 'Индекс', 1, 2, 11)",
    "insert into org_params (org_params_id, kod, name_rus, order_num, num_for_kod, type_edit) values (11, 'MAILADDRESS', 'Почтовый адрес', 2, 1, 11)",
    "insert into org_params (org_params_id, kod, name_rus, order_num, num_for_kod, type_edit, fl_composite, comp_params)"
    " values (12, 'ADDRESS', 'Адрес', 3, 0, 11, 1, 'ZIPCODE+, +MAILADDRESS')",
    "insert into org_params (org_params_id, kod, name_rus, order_num, num_for_kod, type_edit) values (13, 'UNN', 'УНП', 4, 0, 11)",
    "insert into org_params (org_params_id, kod, name_rus, order_num, num_for_kod, type_edit) values (14, 'OKPO', 'ОКПО', 5, 0, 11)",
    "insert into org_params (org_params_id, kod, name_rus, order_num, num_for_kod, type_edit) values (15, 'NOTE', 'Заметка', 6, 0, 11)",
    "insert into org_params (org_params_id, kod, name_rus, order_num, num_for_kod, type_edit) values (16, 'REM2', 'Примечание', 7, 0, 11)",
    "insert into org_params_and_tree (org_params_and_tree_id, org_params_id, org_tree_id, fl_ob, fl_uniq) values (20, 10, 1, 0, 0)",
    "insert into org_params_and_tree (org_params_and_tree_id, org_params_id, org_tree_id, fl_ob, fl_uniq) values (21, 11, 1, 0, 0)",
    "insert into org_params_and_tree (org_params_and_tree_id, org_params_id, org_tree_id, fl_ob, fl_uniq) values (22, 12, 1, 0, 0)",
    "insert into org_params_and_tree (org_params_and_tree_id, org_params_id, org_tree_id, fl_ob, fl_uniq) values (23, 13, 2, 1, 1)",
    "insert into org_params_and_tree (org_params_and_tree_id, org_params_id, org_tree_id, fl_ob, fl_uniq) values (24, 14, 4, 1, 0)",
    "insert into org_params_and_tree (org_params_and_tree_id, org_params_id, org_tree_id, fl_ob, fl_uniq) values (25, 15, 3, 0, 0)",
    "insert into org_params_and_tree (org_params_and_tree_id, org_params_id, org_tree_id, fl_ob, fl_uniq) values (26, 16, 3, 0, 0)",
    // a value chosen from the currencies book, and one whose book number is no number
    "insert into org_params (org_params_id, kod, name_rus, order_num, num_for_kod, type_edit, param) values (17, 'CURRENCY', 'Валюта', 8, 0, 2, '6009' || ascii_char(59) || ' Kod')",
    "insert into org_params (org_params_id, kod, name_rus, order_num, num_for_kod, type_edit, param) values (18, 'BROKEN', 'Сломанный', 9, 0, 2, 'x' || ascii_char(59) || ' Kod')",
    "insert into org_params_and_tree (org_params_and_tree_id, org_params_id, org_tree_id, fl_ob, fl_uniq) values (27, 17, 5, 0, 0)",
    "insert into org_params_and_tree (org_params_and_tree_id, org_params_id, org_tree_id, fl_ob, fl_uniq) values (28, 18, 5, 0, 0)",
    // another agent holding the taxpayer number 100
    "insert into org (org_id, name) values (200, 'ДРУГАЯ')",
    "insert into org_tree_ref (id, org_id, tree_id) values (300, 200, 1)",
    "insert into org_tree_ref (id, org_id, tree_id) values (301, 200, 2)",
    "insert into org_params_values (org_params_values_id, org_params_id, org_id, fvalue) values (400, 13, 200, '100')",
};

// These ids match the org_tree rows of OrgSeed and run from 1 to 7 without a gap. storedGroups and
// checkedGroups loop from Root to BelowHidden, so a new group needs the next id and the loops need
// its constant as their end.
constexpr qint64 Root = 1, Agents = 2, SubAgents = 3, Small = 4, Closed = 5, Hidden = 6, BelowHidden = 7;

} // namespace

// A test puts its organisation into the database with newOrg, opens the dialog on it with open,
// works the widgets and presses OK through ok, then compares the tables, the form and
// params->Value. The messages of the dialog go into asked and told instead of modal boxes, which
// would block the run. init builds a new environment before every test function and data row, so
// tests don't depend on what another one wrote.
class TestOrgDlg : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestOrgDlg() : ListFormFixture(QStringLiteral("org-dlg")) {}

private Q_SLOTS:
    void init()
    {
        // The environment comes first: the statements and logins below work on the database and
        // session it provides.
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        PrepareRefbooksWindows();
        for (const char *sql : OrgSeed)
            exec(QString::fromUtf8(sql));
        // the cashiers see every group but the hidden one
        const QString cashiers = IDToStr(env->group()->GetID());
        // Group 7 gets the cashiers' own user group here, though its parent 6 keeps 999. That lets
        // hiddenGroupsAndTheFixedRoot show that a group is hidden because of its parent and not by
        // its own setting.
        exec(QStringLiteral("update org_tree set user_groups_id = ") + cashiers + QStringLiteral(" where id <> 6"));
        node = env->addNode(env->testFolderId(), QStringLiteral("Организации"), 6001);
        // The two rights differ in the tree administrator flag alone, and lockedValuesForUsers
        // relies on that difference.
        allow(node, env->group(), false);
        allow(node, env->admin(), true);
        session()->Commit();
        // the administrator administers the organisations' node
        env->loginAs(env->admin());
        // The pointer from addNode served to grant the rights; after the login the node is taken
        // from the tree as the administrator sees it.
        node = FindTreeNodeByNum(6001, QString());
        asked.clear();
        told.clear();
        answer = true;
        // The handler reads the member answer at the moment of the question, so a test may change
        // it between two presses of OK. The previous handler is kept for cleanup to put back.
        keptAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            asked << text;
            return answer;
        });
        keptInfo = SetShowInfoHandler([this](const QString &text) { told << text; });
    }
    void cleanup()
    {
        // A failed check leaves valueChosenFromABook before its own reset. The handler left behind
        // would hold a reference to a local variable of that test, so it is removed here in any
        // case.
        SetSelectFromNsiHandler({});
        SetAskYesNoHandler(keptAsk);
        SetShowInfoHandler(keptInfo);
        // The form goes first because it works on org and params, and these go before the
        // environment whose session they use.
        form.reset();
        org.reset();
        params.reset();
        dropEnv();
    }

    void keyOfTheKeyParts_data();
    void keyOfTheKeyParts();
    void obligatoryParameters();
    void uniqueParameterInInsertGoesToTheOther();
    void uniqueParameterInEditNamesTheOther();
    void duplicateNameRefused();
    void checkingDeepGroupChecksItsAncestors();
    void closedGroupUnchecksTheOthers();
    void uncheckingRemovesEmptyValues();
    void hiddenGroupsAndTheFixedRoot();
    void newOrganisationJoinsRootAndGivenGroup();
    void compositeParameter_data();
    void compositeParameter();
    void lockedValuesForUsers();
    void valueChosenFromABook();

private:
    // The tree is read anew for the user: the node is looked up again.
    void loginAsUser()
    {
        env->loginAs(env->user());
        node = FindTreeNodeByNum(6001, QString());
    }
    void allow(TpdTree *n, TpdUserGroup *holder, bool treeAdmin)
    {
        // Enabled, TreeAdmin and OnlyOwn are stored as the strings "1" and "0". The row grants the
        // node to one user group; treeAdmin decides whether its members also administer the node.
        auto *r = new TpdTreeRights(session());
        r->SetTreeId(n->GetID());
        r->SetGroupId(holder->GetID());
        r->SetEnabled(QStringLiteral("1"));
        r->SetTreeAdmin(treeAdmin ? QStringLiteral("1") : QStringLiteral("0"));
        r->SetOnlyOwn(QStringLiteral("0"));
        r->Save();
    }
    TObjectID newOrg(const QString &name, const QList<qint64> &groups, const QList<std::pair<qint64, QString>> &values = {})
    {
        // The counter is static and goes on through the whole run, so the first organisation is
        // 501 and later ones stay clear of the seeded 200.
        static qint64 next = 500;
        const qint64 id = ++next;
        exec(QStringLiteral("insert into org (org_id, name) values (%1, '%2')").arg(id).arg(name));
        // The ids of the rows are derived from the organisation: 501 in group 2 gives membership
        // 5012, and its parameter 13 gives value 50113 below. They stay distinct while group ids
        // are under 10 and parameter ids under 100.
        for (qint64 g : groups)
            exec(QStringLiteral("insert into org_tree_ref (id, org_id, tree_id) values (%1, %2, %3)").arg(id * 10 + g).arg(id).arg(g));
        // An empty QString still makes a row, holding an empty text. Tests use this to have a
        // parameter present but not filled, which is different from having no value row.
        for (const auto &[param, text] : values)
            exec(QStringLiteral("insert into org_params_values (org_params_values_id, org_params_id, org_id, fvalue) "
                                "values (%1, %2, %3, '%4')")
                     .arg(id * 100 + param)
                     .arg(param)
                     .arg(id)
                     .arg(text));
        session()->Commit();
        return TObjectID::fromInt(id);
    }
    // A value read in the test's session, which sees what the dialog wrote and did not commit.
    QVariant inSession(const QString &sql) { return SessionValue(session(), sql); }
    // The dialog opened without a modal loop.
    void open(TObjectID id, int mode, const QVariant &extra = QVariant())
    {
        // A null id means a new organisation, which gets just a name here. Assigning org and
        // params destroys those of an earlier opening, so a test that opens the dialog twice must
        // reset form first.
        org = std::make_unique<TpdOrg>(session());
        if (!id.isNull())
            org->Load(id);
        else
            org->SetName(QStringLiteral("НОВАЯ"));
        // extra carries the id of the group in which a new organisation is to be made; the tests
        // in edit mode leave it empty.
        params = std::make_unique<TParamsEdit>(org.get(), mode, session(), extra);
        params->TreeNode = node;
        // The cast holds because the form is created from the meta object of TFormOrgDlg itself.
        form.reset(static_cast<TFormOrgDlg *>(
            TFormBaseDB::CreateWithParams(&TFormOrgDlg::staticMetaObject, params.get(), QStringLiteral("DEF"))));
        form->SetTreeNode(node);
        form->LoadDetails();
        // The window has to be really shown and active: clickCheck sends mouse clicks to its
        // viewport, typeParam may look for the focused widget, and ok tells an open dialog by its
        // visibility.
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void setParam(const QString &kod, const QString &text)
    {
        // The value goes into the row without an editor, which is enough for the checks made on
        // OK. Where the result depends on typing and leaving the row, as in compositeParameter,
        // typeParam is used.
        const int row = form->vgParams->rowByName(kod);
        QVERIFY2(row >= 0, qPrintable(kod));
        form->vgParams->setRowValue(row, text);
    }
    // Types into the row's editor as the user does and leaves it with Enter.
    void typeParam(const QString &kod, const QString &text)
    {
        const int row = form->vgParams->rowByName(kod);
        QVERIFY2(row >= 0, qPrintable(kod));
        form->vgParams->editRow(row);
        // The editor of the cell may be a line edit itself or a wider widget with a line edit
        // inside, as for a row with a button. If the view knows no widget for the cell, the
        // focused one is taken.
        QWidget *editor = form->vgParams->view()->indexWidget(form->vgParams->view()->currentIndex());
        auto *edit = editor ? (qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor)
                                                                 : editor->findChild<QLineEdit *>())
                            : qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY2(edit, "no text editor opened");
        // The old text is deleted before typing, so an empty text argument clears the value
        // instead of leaving it as it was.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // The characters are sent as the text of the key event, with no key code, because Cyrillic
        // letters have no plain ASCII key to click.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        // the user goes on to another row, which writes the value
        form->vgParams->setFocusedRow(row == 0 ? 1 : 0);
    }
    QString rowText(const QString &kod) { return form->vgParams->rowValue(form->vgParams->rowByName(kod)).toString(); }
    void clickCheck(qint64 group)
    {
        QStandardItem *n = form->GroupNode(TObjectID::fromInt(group));
        QVERIFY(n);
        const QModelIndex check = n->index().siblingAtColumn(TFormOrgDlg::CheckColumn);
        QTreeView *view = form->tlGroups->view();
        // The rectangle of an item outside the visible part of the tree gives no point to click,
        // so the cell is scrolled into view first. Tests that click a deep group also expand the
        // tree beforehand.
        view->scrollTo(check);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(check).center());
    }
    QList<qint64> storedGroups(TObjectID orgId)
    {
        QList<qint64> groups;
        // The groups are asked for one by one in ascending order, so the result compares with a
        // plain list whatever order the rows were written in. The read goes through the test's
        // session and includes changes not yet committed.
        for (qint64 g = Root; g <= BelowHidden; ++g)
            if (inSession(QStringLiteral("select count(*) from org_tree_ref where org_id = %1 and tree_id = %2")
                              .arg(orgId.toInt())
                              .arg(g))
                    .toInt()
                > 0)
                groups << g;
        return groups;
    }
    QList<qint64> checkedGroups()
    {
        QList<qint64> groups;
        // A group without a node in the tree is left out before its check is asked for, so groups
        // hidden from the user don't appear in the list.
        for (qint64 g = Root; g <= BelowHidden; ++g)
            if (form->GroupNode(TObjectID::fromInt(g)) && form->IsGroupChecked(TObjectID::fromInt(g)))
                groups << g;
        return groups;
    }
    int ok()
    {
        // The form is not run modally, so the click returns at once. -1 means the dialog refused
        // to close; otherwise the result is the code it closed with, such as mrOk or mrChecked.
        form->btnOk()->click();
        return form->isVisible() ? -1 : form->result();
    }

    TpdTree *node = nullptr;
    // org and params are owned here and the form works on them. They are declared before form, so
    // the form is destroyed first even without cleanup.
    std::unique_ptr<TpdOrg> org;
    std::unique_ptr<TParamsEdit> params;
    std::unique_ptr<TFormOrgDlg> form;
    QStringList asked;
    QStringList told;
    // The reply given to yes/no questions; init sets it to Yes.
    bool answer = true;
    TAskYesNoHandler keptAsk;
    TShowInfoHandler keptInfo;
};

void TestOrgDlg::keyOfTheKeyParts_data()
{
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("key");
    // the part numbered 1 first, a blank, the part numbered 2; the composite (0) is no part
    QTest::newRow("both") << "220030" << "ул. Ленина 1" << "ул. Ленина 1 220030";
    // The blank between the parts is written even when the second part is empty, so the expected
    // key ends with a blank. Trimming the key would break this row.
    QTest::newRow("second empty") << "" << "ул. Ленина 1" << "ул. Ленина 1 ";
}

void TestOrgDlg::keyOfTheKeyParts()
{
    QFETCH(QString, zip);
    QFETCH(QString, mail);
    QFETCH(QString, key);
    // Both key parts are assigned to the root group in OrgSeed, so membership of Root alone gives
    // the dialog their rows, without any stored values.
    const TObjectID id = newOrg(QStringLiteral("КЛЮЧ"), {Root});
    open(id, TParamsEdit::mdEdit);
    setParam(QStringLiteral("ZIPCODE"), zip);
    setParam(QStringLiteral("MAILADDRESS"), mail);
    QCOMPARE(ok(), int(TFormBase::mrOk));
    QCOMPARE(inSession(QStringLiteral("select kod from org where org_id = %1").arg(id.toInt())).toString(), key);
    saveScreenshot(form.get(), QStringLiteral("org_dialog_key"));
}

void TestOrgDlg::obligatoryParameters()
{
    // OKPO is obligatory only for group 4, which the organisation is not in: no stop
    const TObjectID outside = newOrg(QStringLiteral("ВНЕ"), {Root}, {{14, QString()}});
    open(outside, TParamsEdit::mdEdit);
    // The row is there because newOrg stored an empty OKPO value. Without it the test would pass
    // for the wrong reason, as there would be no empty value for the check to let through.
    QVERIFY(form->vgParams->rowByName(QStringLiteral("OKPO")) >= 0);
    setParam(QStringLiteral("MAILADDRESS"), QStringLiteral("Минск"));
    QCOMPARE(ok(), int(TFormBase::mrOk));
    // open replaces org and params, so the first form must be gone before the second call.
    form.reset();

    // the taxpayer number is obligatory for agents: the message, and the dialog stays
    const TObjectID agent = newOrg(QStringLiteral("АГЕНТ"), {Root, Agents});
    open(agent, TParamsEdit::mdEdit);
    // Messages are cleared so that the text looked for below can come from this dialog alone.
    env->clearMessages();
    setParam(QStringLiteral("MAILADDRESS"), QStringLiteral("Гомель"));
    QCOMPARE(ok(), -1);
    QVERIFY2(env->messages().join(u'\n').contains(QStringLiteral("Параметр УНП не заполнен.")),
             qPrintable(env->messages().join(u'\n')));
    // 777 is held by no other organisation, so the value satisfies the obligatory check and the
    // uniqueness check together.
    setParam(QStringLiteral("UNN"), QStringLiteral("777"));
    QCOMPARE(ok(), int(TFormBase::mrOk));
}

void TestOrgDlg::uniqueParameterInInsertGoesToTheOther()
{
    open(TObjectID(), TParamsEdit::mdInsert, QVariant::fromValue(Agents));
    // The id is read while the organisation exists. A new one is written when the dialog opens,
    // and after Yes its row has to be looked up by an id remembered earlier.
    const TObjectID made = form->Org()->GetID();
    QVERIFY(!made.isNull());
    // OrgSeed gives 100 to organisation 200, and the link of UNN to the agents' group carries
    // fl_uniq = 1, so this value collides.
    setParam(QStringLiteral("UNN"), QStringLiteral("100"));
    // No: the dialog stays open
    answer = false;
    QCOMPARE(ok(), -1);
    QCOMPARE(asked, QStringList{QStringLiteral("Параметр УНП не уникален.\r\nПерейти на данную организацию?")});
    // Yes: closed with 3, going to the other organisation, the new one gone
    answer = true;
    QCOMPARE(ok(), TFormOrgDlg::mrChecked);
    // Value hands the caller the id of the other organisation, 200, to go to. The new organisation
    // is deleted together with its memberships.
    QCOMPARE(params->Value.toLongLong(), 200);
    QCOMPARE(inSession(QStringLiteral("select count(*) from org where org_id = %1").arg(made.toInt())).toInt(), 0);
    QCOMPARE(storedGroups(made), QList<qint64>());
}

void TestOrgDlg::uniqueParameterInEditNamesTheOther()
{
    const TObjectID id = newOrg(QStringLiteral("ТРЕТЬЯ"), {Root, Agents}, {{13, QStringLiteral("5")}});
    open(id, TParamsEdit::mdEdit);
    setParam(QStringLiteral("UNN"), QStringLiteral("100"));
    // In edit mode there is no choice: the dialog closes with mrChecked after an information
    // message naming the other organisation, and no question is asked.
    QCOMPARE(ok(), TFormOrgDlg::mrChecked);
    QVERIFY(asked.isEmpty());
    QCOMPARE(told, QStringList{QStringLiteral("Параметр УНП не уникален.\r\nОрганизация ДРУГАЯ\r\nОбратитесь к администратору")});
    // the organisation itself stays
    QCOMPARE(inSession(QStringLiteral("select count(*) from org where org_id = %1").arg(id.toInt())).toInt(), 1);
}

void TestOrgDlg::duplicateNameRefused()
{
    open(TObjectID(), TParamsEdit::mdInsert);
    // The stored name is in capitals and this one is in small letters. The expected question shows
    // ДРУГАЯ, so the names are compared without regard to case.
    form->Org()->SetName(QStringLiteral("другая"));
    const TObjectID made = form->Org()->GetID();
    answer = false;
    // No closes the dialog and removes the new organisation, unlike No for a repeated parameter,
    // which keeps the dialog open.
    QCOMPARE(ok(), TFormOrgDlg::mrChecked);
    QCOMPARE(asked, QStringList{QStringLiteral("Организация с кратким наименованием ДРУГАЯ в справочнике есть. Добавить?")});
    QCOMPARE(inSession(QStringLiteral("select count(*) from org where org_id = %1").arg(made.toInt())).toInt(), 0);
    // Value is -1.1 here and not the id of the organisation found, so a caller can tell this
    // refusal from the case that goes to another organisation.
    QCOMPARE(params->Value.toDouble(), -1.1);
}

void TestOrgDlg::checkingDeepGroupChecksItsAncestors()
{
    const TObjectID id = newOrg(QStringLiteral("ГЛУБОКАЯ"), {Root});
    open(id, TParamsEdit::mdEdit);
    form->tlGroups->view()->expandAll();
    clickCheck(Small);
    QCOMPARE(checkedGroups(), (QList<qint64>{Root, Agents, SubAgents, Small}));
    // The memberships are in the table right after the click, without OK.
    QCOMPARE(storedGroups(id), (QList<qint64>{Root, Agents, SubAgents, Small}));
    // the values of the new groups are there at once; the bank and people pages are offered
    QVERIFY(form->vgParams->rowByName(QStringLiteral("OKPO")) >= 0);
    // In OrgSeed sett_account and people are set on group 2 alone. The pages appear because
    // checking group 4 also brought in its ancestor 2.
    QVERIFY(form->pcParams->isTabVisible(form->pcParams->indexOf(form->tsBanks)));
    QVERIFY(form->pcParams->isTabVisible(form->pcParams->indexOf(form->tsPeople)));
    saveScreenshot(form.get(), QStringLiteral("org_dialog_groups"));
}

void TestOrgDlg::closedGroupUnchecksTheOthers()
{
    const TObjectID id = newOrg(QStringLiteral("ЗАКРЫВАЕМАЯ"), {Root, Agents});
    open(id, TParamsEdit::mdEdit);
    clickCheck(Closed);
    // Even the root loses its check, although a click on the root itself doesn't remove it, as
    // hiddenGroupsAndTheFixedRoot shows.
    QCOMPARE(checkedGroups(), QList<qint64>{Closed});
    // nothing written until the next change
    QCOMPARE(storedGroups(id), (QList<qint64>{Root, Agents}));
    clickCheck(Agents);
    // The second click also writes the check that was pending. The table held 1 and 2, and 5 is
    // added to them.
    QCOMPARE(storedGroups(id), (QList<qint64>{Root, Agents, Closed}));
}

void TestOrgDlg::uncheckingRemovesEmptyValues()
{
    // The three values cover the three cases: 13 belongs to Agents, which stays; 15 and 16 belong
    // to SubAgents, which is left, the first empty and the second filled.
    const TObjectID id = newOrg(QStringLiteral("СУБАГЕНТ"), {Root, Agents, SubAgents},
                                {{13, QStringLiteral("9")}, {15, QString()}, {16, QStringLiteral("текст")}});
    open(id, TParamsEdit::mdEdit);
    form->tlGroups->view()->expandAll();
    clickCheck(SubAgents);
    QCOMPARE(storedGroups(id), (QList<qint64>{Root, Agents}));
    const auto stored = [&](int param) {
        return inSession(QStringLiteral("select count(*) from org_params_values where org_id = %1 and org_params_id = %2")
                             .arg(id.toInt())
                             .arg(param))
            .toInt();
    };
    QCOMPARE(stored(15), 0);
    // A filled value outlives its membership, so unchecking a group by mistake doesn't lose
    // entered text.
    QCOMPARE(stored(16), 1);
    QCOMPARE(stored(13), 1);
}

void TestOrgDlg::hiddenGroupsAndTheFixedRoot()
{
    loginAsUser();
    const TObjectID id = newOrg(QStringLiteral("ВИДИМАЯ"), {Root});
    open(id, TParamsEdit::mdEdit);
    QVERIFY(form->GroupNode(TObjectID::fromInt(Agents)));
    QVERIFY(!form->GroupNode(TObjectID::fromInt(Hidden)));
    // Group 7 is open to the cashiers by its own setting and is missing only because its parent 6
    // is hidden.
    QVERIFY(!form->GroupNode(TObjectID::fromInt(BelowHidden)));
    clickCheck(Root);
    // The click on the root has no effect: it stays checked and its membership stays stored.
    QVERIFY(form->IsGroupChecked(TObjectID::fromInt(Root)));
    QCOMPARE(storedGroups(id), QList<qint64>{Root});
}

void TestOrgDlg::newOrganisationJoinsRootAndGivenGroup()
{
    open(TObjectID(), TParamsEdit::mdInsert, QVariant::fromValue(SubAgents));
    const TObjectID made = form->Org()->GetID();
    // Agents, the parent of the given group, is not joined. Ancestors are added when a group is
    // checked by a click, not when a new organisation is made.
    QCOMPARE(storedGroups(made), (QList<qint64>{Root, SubAgents}));
    QCOMPARE(params->Value.toLongLong(), 0);
    // the page shown first is that of the parameters
    QCOMPARE(form->pcParams->currentWidget(), form->tsParams);
    // NOTE is linked to SubAgents alone, so its row proves that the parameters of the given group
    // were loaded as well as those of the root.
    QVERIFY(form->vgParams->rowByName(QStringLiteral("NOTE")) >= 0);
    saveScreenshot(form.get(), QStringLiteral("org_dialog_insert"));
}

void TestOrgDlg::compositeParameter_data()
{
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("address");
    // The composition is 'ZIPCODE+, +MAILADDRESS': plus signs separate the pieces, and a piece
    // that is no parameter code, here a comma and a blank, is copied as it stands.
    QTest::newRow("both") << "220030" << "ул. Ленина 1" << "220030, ул. Ленина 1";
    // With both parts empty the address is not composed anew, so the text stored before stays.
    QTest::newRow("none keeps the old") << "" << "" << "старый";
    // One filled part is enough to compose the address, and the literal is written even though
    // nothing follows it.
    QTest::newRow("one with the literal") << "220030" << "" << "220030, ";
}

void TestOrgDlg::compositeParameter()
{
    QFETCH(QString, zip);
    QFETCH(QString, mail);
    QFETCH(QString, address);
    const TObjectID id = newOrg(QStringLiteral("СОСТАВНАЯ"), {Root},
                                {{10, QString()}, {11, QString()}, {12, QStringLiteral("старый")}});
    open(id, TParamsEdit::mdEdit);
    // The value is typed and the row left, as a user would do, because the address must follow
    // from that alone: OK is not pressed in this test.
    typeParam(QStringLiteral("ZIPCODE"), zip);
    QCOMPARE(rowText(QStringLiteral("ZIPCODE")), zip);
    typeParam(QStringLiteral("MAILADDRESS"), mail);
    QCOMPARE(rowText(QStringLiteral("MAILADDRESS")), mail);
    QCOMPARE(rowText(QStringLiteral("ADDRESS")), address);
}

void TestOrgDlg::lockedValuesForUsers()
{
    const TObjectID id = newOrg(QStringLiteral("ЗАМОК"), {Root, Closed}, {{10, QStringLiteral("220030")}});
    // The value is locked by its commit_user; the text itself stays the same.
    exec(QStringLiteral("update org_params_values set commit_user = 'ADMIN' where org_id = ") + IDToStr(id));
    session()->Commit();
    // the tree administrator sees the page and may edit the locked value
    open(id, TParamsEdit::mdEdit);
    QVERIFY(form->pcParams->isTabVisible(form->pcParams->indexOf(form->tsAdmin)));
    QCOMPARE(form->pnHead()->height(), 100);
    const int adminRow = form->vgParams->rowByName(QStringLiteral("ZIPCODE"));
    // The row in the parameters grid is read-only for the administrator too. What sets the two
    // users apart here is the administrator's page and the height of the head.
    QCOMPARE(form->vgParams->rowStyle(adminRow), VerticalGridRowStyle::ReadOnly);
    form->pcParams->setCurrentWidget(form->tsAdmin);
    // the choose button of "Значение" is offered only on a value whose parameter names a book
    DataGrid *grid = form->cxGrid();
    const int valueColumn = grid->columnByName(QStringLiteral("ColumnFvalue"));
    // The editor kind belongs to the column, not to a row, and follows the current row. So the
    // value's row is made current before the kind is read. Picture stands for a parameter not
    // found, as no check expects it.
    auto kindAt = [&](int paramId) {
        TPDList *list = form->Dataset()->PDList();
        for (int r = 0; r < list->Count(); ++r)
            if (static_cast<TpdOrgParamsValues *>(list->Item(r))->OrgParamsId().toInt() == paramId) {
                grid->setCurrentSourceRow(r, valueColumn);
                return grid->column(valueColumn).editor.kind;
            }
        return GridColumnKind::Picture;
    };
    QCOMPARE(kindAt(17), GridColumnKind::Button);
    QCOMPARE(kindAt(10), GridColumnKind::Text);
    // Asking for 17 again after 10 shows that the button comes back with the row and isn't merely
    // set once at the start.
    QCOMPARE(kindAt(17), GridColumnKind::Button);
    saveScreenshot(form.get(), QStringLiteral("org_dialog_admin_page"));
    form.reset();

    loginAsUser();
    open(id, TParamsEdit::mdEdit);
    QVERIFY(!form->pcParams->isTabVisible(form->pcParams->indexOf(form->tsAdmin)));
    QCOMPARE(form->pnHead()->height(), 50);
    const int row = form->vgParams->rowByName(QStringLiteral("ZIPCODE"));
    QCOMPARE(form->vgParams->rowStyle(row), VerticalGridRowStyle::ReadOnly);
    form->vgParams->editRow(row);
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    // the values grid refuses the locked row too
    QAbstractItemModel *values = form->cxGrid()->view()->model();
    const int column = form->cxGrid()->columnByField(QStringLiteral("Fvalue"));
    bool editable = false;
    // The locked row is found by its displayed text, so the check doesn't depend on the order of
    // the rows.
    for (int r = 0; r < values->rowCount(); ++r)
        if (values->index(r, column).data().toString() == QLatin1String("220030"))
            editable = values->flags(values->index(r, column)) & Qt::ItemIsEditable;
    QVERIFY(!editable);
    // the city's text, beside its two text buttons, holds a long city name
    QLineEdit *city = form->edCity->lineEdit();
    // The width is measured with the field's own font, so the check holds whatever font the
    // machine uses.
    QVERIFY(city->width() >= city->fontMetrics().horizontalAdvance(QStringLiteral("Санкт-Петербург")));
    QVERIFY(form->edCountry->lineEdit()->width() >= city->fontMetrics().horizontalAdvance(QStringLiteral("Беларусь")));
    saveScreenshot(form.get(), QStringLiteral("org_dialog_user"));
}

void TestOrgDlg::valueChosenFromABook()
{
    const TObjectID id = newOrg(QStringLiteral("ВЫБОР"), {Root, Closed});
    open(id, TParamsEdit::mdEdit);
    TNsiChoice seen;
    // This handler stands in for choosing from the book. It returns the values in the order of
    // KeyFields, the id 7 and then the code USD, and true for a choice made.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        seen = choice;
        value = QVariantList{QVariant::fromValue(TObjectID::fromInt(7)), QStringLiteral("USD")};
        return true;
    });
    const int row = form->vgParams->rowByName(QStringLiteral("CURRENCY"));
    QVERIFY(row >= 0);
    form->vgParams->editRow(row);
    auto *editor = qobject_cast<GridButtonEdit *>(form->vgParams->view()->indexWidget(form->vgParams->view()->currentIndex()));
    QVERIFY(editor);
    editor->click(0);
    SetSelectFromNsiHandler({});
    QCOMPARE(seen.NodeNum, 6009);
    // The parameter is stored as '6009; Kod': the part before the semicolon is the number of the
    // book's node, the rest the field to show. The dialog puts ID in front and drops the blank.
    QCOMPARE(seen.KeyFields, QStringLiteral("ID;Kod"));
    QCOMPARE(rowText(QStringLiteral("CURRENCY")), QStringLiteral("USD"));
    TpdOrgParamsValuesList *values = form->Org()->GetParamsValues();
    bool stored = false;
    // The organisation's list must hold both the id and the text of the choice. This is read from
    // memory, as OK has not been pressed.
    for (int i = 0; i < values->Count(); ++i)
        if (values->GetItemAt(i)->OrgParamsId().toInt() == 17)
            stored = values->GetItemAt(i)->FvalueID().toInt() == 7 && values->GetItemAt(i)->Fvalue() == QLatin1String("USD");
    QVERIFY(stored);
    // a book number that is no number is refused with the conversion error
    QCOMPARE(failureText([&] { form->ChooseValue(QStringLiteral("BROKEN")); }),
             QStringLiteral("'x' is not a valid integer value"));
}

QTEST_MAIN(TestOrgDlg)
#include "tst_org_dlg.moc"
