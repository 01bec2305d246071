// The organisations list and the organisation groups on a real database: the list types, the
// visibility template, adding a typed name, the group and link commands, the state refusal of
// editing and the groups list's missing-field warning.
#include <refbooks/windows/refbooks_windows.h>
#include <refbooks/windows/sprstd_org_dlg.h>
#include <refbooks/windows/sprstd_org_forms.h>

#include <forms/tests/list_form_fixture.h>

#include "refbooks_org_testing.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/list_settings.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query_model.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree_rights.h>
#include <core/system/sys_pd_user_group.h>

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <type_traits>
#include <vector>

using namespace zelmar::testing;
using zelmar::operations::IdValue;

namespace {

// Countries 1 Беларусь (cities 10 Минск, 11 Гомель) and 2 Польша; groups: 1 the root (code 0),
// 2 agents (code 7), 3 closed to all but the group 900 (so that its only member ВАРШАВА ТРАНС
// is hidden from the administrator too); state 50 blocks editing.
const char *const OrgFormsSeed[] = {
    "insert into country (country_id, name) values (1, 'Беларусь')",
    "insert into country (country_id, name) values (2, 'Польша')",
    "insert into city (city_id, name, country_id) values (10, 'Минск', 1)",
    "insert into city (city_id, name, country_id) values (11, 'Гомель', 1)",
    "insert into org_tree (id, parent_id, name, type_object, code, owner) values (1, null, 'Все', 0, 0, 'ADMIN')",
    "insert into org_tree (id, parent_id, name, type_object, code, owner) values (2, 1, 'Агенты', 0, 7, 'ADMIN')",
    "insert into user_groups (group_id, name, ftype) values (900, 'ЗАКРЫТЫЕ', '1')",
    "insert into org_tree (id, parent_id, name, type_object, code, user_groups_id, owner)"
    " values (3, 1, 'Закрытая', 0, 8, 900, 'ADMIN')",
    "insert into flow_condition (flow_condition_id, tree_num, name, type_object, type_condition, is_blocked,"
    " is_can_del, is_can_open, icon_index) values (50, 6001, 'Заблокирована', 2, 0, 1, 0, 0, 0)",
    "insert into org (org_id, name, country_id, city_id, owner) values (100, 'ООО РОМАШКА', 1, 10, 'ADMIN')",
    "insert into org (org_id, name, country_id, city_id, owner) values (101, 'ЗАО ЛЮТИК', 1, 11, 'ADMIN')",
    "insert into org (org_id, name, country_id, city_id, owner) values (102, 'ВАРШАВА ТРАНС', 2, null, 'ADMIN')",
    "insert into org (org_id, name, country_id, condition_id, owner) values (103, 'БЕЗ ГОРОДА', 1, 50, 'ADMIN')",
    "insert into org_tree_ref (id, org_id, tree_id) values (200, 100, 1)",
    "insert into org_tree_ref (id, org_id, tree_id) values (201, 101, 1)",
    "insert into org_tree_ref (id, org_id, tree_id) values (202, 101, 2)",
    "insert into org_tree_ref (id, org_id, tree_id) values (203, 102, 3)",
    "insert into org_params (org_params_id, kod, name_rus, order_num, num_for_kod, type_edit) values (10, 'NOTE', 'Заметка', 1, 0, 11)",
    "insert into org_params_values (org_params_values_id, org_params_id, org_id, fvalue) values (400, 10, 101, 'x')",
};

// Ends a modal organisation dialog with a chosen result. A null or foreign window gives a null
// cast and fails here with its class name. The failed check returns from this helper alone, so the
// calling case goes on and fails later on its own checks.
void closeOrgDialog(QWidget *modal, int result)
{
    auto *dialog = qobject_cast<QDialog *>(modal);
    QVERIFY2(dialog, modal ? modal->metaObject()->className() : "no modal window");
    // The qualified call skips virtual dispatch, so an override of done() in the dialog's own
    // class does not run. The result code therefore reaches the caller without closing logic in
    // between.
    dialog->QDialog::done(result);
}

} // namespace

// The cases share the fixture's database and a set of process-wide handlers. init() builds the
// database and installs the handlers, and cleanup() puts them back. A case leaves its traces in
// asked and notices, and steers the yes/no answer through the answer member.
class TestOrgForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestOrgForms() : ListFormFixture(QStringLiteral("org-forms")) {}

private Q_SLOTS:
    // Qt Test runs this before each case and before each data row, so changes a case makes to the
    // seed do not reach the next one.
    void init()
    {
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        PrepareRefbooksWindows();
        // The array order matters: countries stand before their cities, groups and states before
        // the rows that refer to them, and organisations before their memberships and values.
        for (const char *sql : OrgFormsSeed)
            exec(QString::fromUtf8(sql));
        // The numbers given here are the ones open() looks up through a form's TreeNum. The
        // pointer of node 6001 is kept because the rights below are set on it.
        TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Контрагенты"), 6001, QStringLiteral("TFormOrg"));
        env->addNode(env->testFolderId(), QStringLiteral("Типы организаций"), 6004, QStringLiteral("TFormOrgTree"));
        env->addNode(env->testFolderId(), QStringLiteral("Параметры организаций"), 6056, QStringLiteral("TFormOrgParams"));
        env->addNode(env->testFolderId(), QStringLiteral("Настройка параметров организации"), 6117,
                     QStringLiteral("TFormOrgParamsAndTree"));
        // The group gets the node without tree administration and the administrator gets it with
        // it. groupCommandsOnlyForTreeAdministrators depends on this difference.
        allow(node, env->group(), false);
        allow(node, env->admin(), true);
        // Nodes and rights are committed before the login, so the session of the administrator
        // starts from stored data.
        session()->Commit();
        env->loginAs(env->admin());
        asked.clear();
        notices.clear();
        answer = true;
        // The handler reads answer when the question comes, not when it is installed, so a case
        // can switch from Yes to No halfway. The former handler is kept for cleanup().
        keptAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            asked << text;
            return answer;
        });
        // Title and text are joined with a slash, so one string comparison checks both, as in
        // "Редактирование/Редактирование запрещено".
        keptTray = SetTrayHintNotifier(
            [this](const QString &title, const QString &text, TBalloonIcon, int) { notices << title + u'/' + text; });
    }
    // Handlers go first because their lambdas capture this object. The order after that matters
    // too: the kept grids are destroyed while the database environment still exists, and dropEnv()
    // comes last.
    void cleanup()
    {
        SetAskYesNoHandler(keptAsk);
        SetTrayHintNotifier(keptTray);
        // Some cases install a chooser that captures their local variables by reference. Those
        // locals are gone by now, so the handler has to be cleared before anything could call it.
        SetSelectFromNsiHandler({});
        opened.clear();
        // an empty entry counts as missing: the next case finds the list in its own mode
        for (const QString &name : std::as_const(bundled))
            ZelmarBin().Put(name, QString());
        bundled.clear();
        dropEnv();
    }

    void listTypes_data();
    void listTypes();
    void loginNameWithAQuoteFilters();
    void groupCommandsOnlyForTreeAdministrators();
    void typedNameCancelledLeavesNothing_data();
    void typedNameCancelledLeavesNothing();
    void dialogNamingAnotherOrganisationGoesToIt();
    void linkedLevelEditsTheLinkedOrganisation();
    void blockedRowRefusesEditing();
    void linkAddMakesADuplicateWithoutValues();
    void groupRowWithMissingFieldsIsWarnedAndPosted();
    void parameterRowChecks_data();
    void parameterRowChecks();
    void declarationNeedsGroupAndParameter();
    void namesAreReadThroughTheReferences();

private:
    void allow(TpdTree *n, TpdUserGroup *holder, bool treeAdmin) { AllowNode(session(), n, holder, treeAdmin); }
    // The list opened as the node of its book opens it.
    template <typename Form>
    std::unique_ptr<Form> open(int listType = 0, const QVariant &listParam = QVariant())
    {
        // The book number comes from the form's TreeNum class info, which is also searched for in
        // its base classes. A form type without it would give an empty value, and so book 0
        // instead of a node added in init().
        const int book = QByteArray(Form::staticMetaObject.classInfo(Form::staticMetaObject.indexOfClassInfo("TreeNum")).value()).toInt();
        return OpenListForm<Form>(opened, listType, listParam, FindTreeNodeByNum(book, QString()));
    }
    // Reads through the fixture's session, so it also sees what that session has written but not
    // yet committed.
    QVariant inSession(const QString &sql) { return SessionValue(session(), sql); }

    // Filled by open() through OpenListForm. The grids outlive the form pointers local to a case
    // and are released in cleanup().
    std::vector<std::unique_ptr<TParamsCxGrid>> opened;
    // names put into the bundle by a case
    QStringList bundled;
    QStringList asked;
    QStringList notices;
    // The reply to yes/no questions, reset to Yes in init().
    bool answer = true;
    // The handlers that were active before init(), put back by cleanup().
    TAskYesNoHandler keptAsk;
    TTrayHintNotifier keptTray;
};

void TestOrgForms::listTypes_data()
{
    // One row is one way to open the list. The expected text is the visible names joined by
    // commas, in alphabetical order.
    QTest::addColumn<int>("listType");
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<QString>("expected");
    // The parameter is a group id. Group 2 holds organisation 101 alone, through membership 202.
    QTest::newRow("1: members of a group") << 1 << QVariant(QStringLiteral("2")) << QStringLiteral("ЗАО ЛЮТИК");
    // Group 1 has code 0, which lifts the group filter. БЕЗ ГОРОДА proves it: it has no membership
    // row and is still listed. ВАРШАВА ТРАНС stays hidden, because its one group is closed to the
    // administrator.
    QTest::newRow("3: group of code 0 lists all")
        << 3 << QVariant(QStringLiteral("1")) << QStringLiteral("БЕЗ ГОРОДА,ЗАО ЛЮТИК,ООО РОМАШКА");
    QTest::newRow("3: group of a code") << 3 << QVariant(QStringLiteral("2")) << QStringLiteral("ЗАО ЛЮТИК");
    // The city is given by id and the country by name. City 10 leaves organisation 100, while 101
    // is in city 11 and 103 has no city.
    QTest::newRow("4: city and country")
        << 4 << QVariant(QVariantList{10, QStringLiteral("Беларусь")}) << QStringLiteral("ООО РОМАШКА");
    // A null city drops the city condition and does not mean "city is empty": 100 and 101 have
    // cities and are listed together with 103.
    QTest::newRow("4: null city lists the country")
        << 4 << QVariant(QVariantList{QVariant(), QStringLiteral("Беларусь")})
        << QStringLiteral("БЕЗ ГОРОДА,ЗАО ЛЮТИК,ООО РОМАШКА");
    // Here the parameter is the group's code, not its id. Code 7 belongs to group 2, so the result
    // equals that of list type 1 with "2".
    QTest::newRow("5: group by code") << 5 << QVariant(QStringLiteral("7")) << QStringLiteral("ЗАО ЛЮТИК");
    // No group has code 77, and the expected result is the full visible list, not an empty one.
    QTest::newRow("5: unknown code lists all")
        << 5 << QVariant(QStringLiteral("77")) << QStringLiteral("БЕЗ ГОРОДА,ЗАО ЛЮТИК,ООО РОМАШКА");
    // The typed text is lower case and stands in the middle of the name, so the row covers both
    // letter case and a match away from the start.
    QTest::newRow("9: typed text") << 9 << QVariant(QStringLiteral("ром")) << QStringLiteral("ООО РОМАШКА");
    // The letter also occurs in ООО РОМАШКА and БЕЗ ГОРОДА. Group 2 is what narrows the result to
    // ЗАО ЛЮТИК.
    QTest::newRow("10: typed text in a group")
        << 10 << QVariant(QVariantList{QStringLiteral("о"), 2}) << QStringLiteral("ЗАО ЛЮТИК");
    // This type returns ВАРШАВА ТРАНС, which the other rows leave out for the same administrator,
    // so a country list is not cut by the closed group.
    QTest::newRow("11: country") << 11 << QVariant(QStringLiteral("2")) << QStringLiteral("ВАРШАВА ТРАНС");
}

void TestOrgForms::listTypes()
{
    QFETCH(int, listType);
    QFETCH(QVariant, param);
    QFETCH(QString, expected);
    auto form = open<TFormOrg>(listType, param);
    QCOMPARE(ListNames(form.get()), expected);
    // The picture is taken for one data row, so the other rows do not write the same file name
    // again.
    if (listType == 9)
        saveScreenshot(form.get(), QStringLiteral("org_list"));
}

void TestOrgForms::loginNameWithAQuoteFilters()
{
    // O'Neil belongs to the group 900 that the closed group opens to; the cashier does not
    exec(QStringLiteral("insert into user_groups (group_id, name, ftype) values (950, 'O''Neil', '0')"));
    // This row makes user 950 a member of group 900. That membership is the whole difference
    // between the two expected lists, which differ by ВАРШАВА ТРАНС.
    exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (901, 900, 950)"));
    session()->Commit();
    const QString all = QStringLiteral("БЕЗ ГОРОДА,ВАРШАВА ТРАНС,ЗАО ЛЮТИК,ООО РОМАШКА");
    const QString open = QStringLiteral("БЕЗ ГОРОДА,ЗАО ЛЮТИК,ООО РОМАШКА");
    // The quote in O'Neil must be doubled inside the condition, otherwise the SQL text would break
    // at the name. IVANOV is the counterpart without a quote and without the membership.
    for (const auto &[user, seen] : {std::pair{QStringLiteral("O'Neil"), all}, std::pair{QStringLiteral("IVANOV"), open}}) {
        QString where = QStringLiteral("0=0");
        where += TFormOrg::UserCondition(user, TObjectID());
        // The condition is appended to "0=0" because it starts with its own connective and needs
        // an expression before it. The null group id passed above means no narrowing to a group.
        std::unique_ptr<TPDList> list(
            TPDList::CreateWhere(session(), where, &TpdOrg::staticMetaObject, &TpdOrgList::staticMetaObject));
        QStringList got;
        for (int i = 0; i < list->Count(); ++i)
            got << static_cast<TpdOrg *>(list->Item(i))->Name();
        // The query asks for no order, so the names are sorted before they are compared with the
        // fixed text.
        got.sort();
        QCOMPARE(got.join(u','), seen);
    }
    // on disk the capital folder of the template's name finds the table's lower-case folder
    const bool bundle = BundleMode();
    // ReportsFolder() gives access to a global value, so a copy is taken here. Both globals are
    // restored before the next check, since a failed comparison leaves the function at once and
    // would leave later cases in disk mode.
    const QString folder = ReportsFolder();
    SetBundleMode(false);
    ReportsFolder() = sourceDir() + QStringLiteral("/refbooks/sql");
    const QString fromDisk = TFormOrg::UserCondition(QStringLiteral("IVANOV"), TObjectID());
    SetBundleMode(bundle);
    ReportsFolder() = folder;
    QCOMPARE(fromDisk, TFormOrg::UserCondition(QStringLiteral("IVANOV"), TObjectID()));
    QVERIFY(fromDisk.contains(QStringLiteral("'IVANOV'")));
    // the user's own group narrows the list to its members
    const QString inGroup = TFormOrg::UserCondition(QStringLiteral("O'Neil"), TObjectID::fromInt(2));
    std::unique_ptr<TPDList> list(TPDList::CreateWhere(session(), QStringLiteral("0=0") + inGroup, &TpdOrg::staticMetaObject,
                                                       &TpdOrgList::staticMetaObject));
    // The name is read only when there is exactly one row. Another count gives an empty string and
    // a plain failure, without indexing into an empty list.
    QCOMPARE(list->Count() == 1 ? static_cast<TpdOrg *>(list->Item(0))->Name() : QString(), QStringLiteral("ЗАО ЛЮТИК"));
}

void TestOrgForms::groupCommandsOnlyForTreeAdministrators()
{
    {
        // The inner block closes the administrator's form before the login changes below.
        auto form = open<TFormOrg>();
        QVERIFY(form->IncludeInGroupAction()->isVisible());
        // the two selected organisations join the agents, then leave them again
        SetSelectFromNsiHandler([](const TNsiChoice &choice, QVariant &value) {
            if (choice.NodeNum != 6004)
                return false;
            value = QVariant::fromValue(TObjectID::fromInt(2));
            return true;
        });
        form->Dataset()->Locate(QStringLiteral("ID"), IdValue(TObjectID::fromInt(100)));
        // Works on the row located just before. Organisation 100 starts with group 1 alone, so the
        // count of 1 for group 2 comes from this call.
        form->IncludeInGroup();
        QCOMPARE(plain(QStringLiteral("select count(*) from org_tree_ref where tree_id = 2 and org_id = 100")).toInt(), 1);
        form->Dataset()->Locate(QStringLiteral("ID"), IdValue(TObjectID::fromInt(101)));
        form->ExcludeFromGroup();
        QCOMPARE(plain(QStringLiteral("select count(*) from org_tree_ref where tree_id = 2 and org_id = 101")).toInt(), 0);
        // Organisation 101 began in groups 1 and 2. Excluding it from group 2 must leave its
        // membership in group 1 untouched.
        QCOMPARE(plain(QStringLiteral("select count(*) from org_tree_ref where tree_id = 1 and org_id = 101")).toInt(), 1);
    }
    // The login changes first and the list is opened again after it, so the visibility of the
    // commands is decided for the ordinary user.
    env->loginAs(env->user());
    auto form = open<TFormOrg>();
    QVERIFY(!form->IncludeInGroupAction()->isVisible());
    QVERIFY(!form->ExcludeFromGroupAction()->isVisible());
}

void TestOrgForms::typedNameCancelledLeavesNothing_data()
{
    // The flag picks how the dialog ends: by mrCancel, or by mrChecked with no organisation named.
    // Both must undo the new record.
    QTest::addColumn<bool>("uniqueQuestion");
    QTest::newRow("cancelled") << false;
    QTest::newRow("closed by the unique-parameter question") << true;
}

void TestOrgForms::typedNameCancelledLeavesNothing()
{
    QFETCH(bool, uniqueQuestion);
    auto form = open<TFormOrg>();
    // The answer is set up before CreateByName(), because that call does not return until its
    // modal dialog is closed.
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormOrgDlg *>(modal);
        QVERIFY(dialog);
        if (!uniqueQuestion) {
            closeOrgDialog(modal, TFormBase::mrCancel);
            return;
        }
        // Unlike dialogNamingAnotherOrganisationGoesToIt, no extra value is set here, so there is
        // no other organisation to go to and the returned id must be null.
        closeOrgDialog(modal, TFormOrgDlg::mrChecked);
    });
    const TObjectID id = form->CreateByName(QStringLiteral("Новая фирма"), QVariant());
    QVERIFY(id.isNull());
    // value(0) returns an empty string if no question was asked, so the case fails on the
    // comparison instead of reading past the end.
    QCOMPARE(asked.value(0), QStringLiteral("Организация Новая фирма не найдена. Добавить?"));
    QCOMPARE(inSession(QStringLiteral("select count(*) from org where name = 'НОВАЯ ФИРМА'")).toInt(), 0);
    // Looks for memberships whose organisation is gone. Undoing the new record has to remove its
    // group links along with the row itself.
    QCOMPARE(inSession(QStringLiteral("select count(*) from org_tree_ref where org_id not in (select org_id from org)")).toInt(), 0);
    // No and an empty text add nothing and open nothing
    answer = false;
    QVERIFY(form->CreateByName(QStringLiteral("Ещё"), QVariant()).isNull());
    QVERIFY(form->CreateByName(QString(), QVariant()).isNull());
    // Four organisations are seeded. The total would also reveal a left-over row stored under
    // another spelling than the upper-case one searched above.
    QCOMPARE(inSession(QStringLiteral("select count(*) from org")).toInt(), 4);
}

void TestOrgForms::blockedRowRefusesEditing()
{
    auto form = open<TFormOrg>();
    // Organisation 103 has state 50, whose is_blocked is 1.
    QVERIFY(form->Dataset()->Locate(QStringLiteral("ID"), IdValue(TObjectID::fromInt(103))));
    bool opened = false;
    // A dialog should not appear. If one does, it is cancelled and the flag makes the case fail,
    // so the run does not hang in the modal loop.
    answerModal([&](QWidget *modal) {
        opened = true;
        closeOrgDialog(modal, TFormBase::mrCancel);
    }, 300);
    form->Action(QStringLiteral("aEdit"))->trigger();
    QVERIFY(!opened);
    QCOMPARE(notices, QStringList{QStringLiteral("Редактирование/Редактирование запрещено")});
}

void TestOrgForms::linkAddMakesADuplicateWithoutValues()
{
    auto form = open<TFormOrg>();
    // The current row becomes the main record and the chosen one its duplicate: with 100 current
    // and 101 chosen, link_id = 100 is written to 101.
    QVERIFY(form->Dataset()->Locate(QStringLiteral("ID"), IdValue(TObjectID::fromInt(100))));
    TNsiChoice seen;
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        seen = choice;
        value = QVariant::fromValue(TObjectID::fromInt(101));
        return true;
    });
    form->AddLinkedOrg();
    QCOMPARE(seen.NodeNum, 6001);
    QCOMPARE(seen.ListType, 100);
    QCOMPARE(plain(QStringLiteral("select link_id from org where org_id = 101")).toInt(), 100);
    // The seed gives 101 one parameter value, row 400, so zero here shows that linking removed it.
    QCOMPARE(plain(QStringLiteral("select count(*) from org_params_values where org_id = 101")).toInt(), 0);
}

void TestOrgForms::groupRowWithMissingFieldsIsWarnedAndPosted()
{
    auto form = open<TFormOrgTree>();
    TPDListDataset *ds = form->Dataset();
    QVERIFY(ds->Locate(QStringLiteral("ID"), IdValue(TObjectID::fromInt(2))));
    QString warned;
    // Set up before Post(), which stays inside the message box until it is answered. Clicking OK
    // lets the post go on.
    answerModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        warned = box->text();
        saveScreenshot(form.get(), QStringLiteral("org_tree_list"));
        box->button(QMessageBox::Ok)->click();
    });
    ds->Edit();
    // The edit goes through the model's setData() with the edit role, as a grid cell editor does
    // it, between Edit() and Post().
    QVERIFY(ds->setData(ds->index(ds->CurrentRow(), ds->FieldIndex(QStringLiteral("Name"))), QStringLiteral("Агенты 2"),
                        Qt::EditRole));
    ds->Post();
    QCOMPARE(warned, QStringLiteral("Не все поля заполнены."));
    // The new name is stored although the warning was shown: missing fields are reported but do
    // not stop the post.
    QCOMPARE(inSession(QStringLiteral("select name from org_tree where id = 2")).toString(), QStringLiteral("Агенты 2"));
}

void TestOrgForms::parameterRowChecks_data()
{
    // An empty message marks the row whose post must succeed. The others must show exactly that
    // message and write nothing.
    QTest::addColumn<QString>("kod");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // NOTE is the code of the seeded parameter 10, so this row has a name and fails on the code
    // alone.
    QTest::newRow("code of another row") << QStringLiteral("NOTE") << QStringLiteral("Ещё заметка")
                                         << QStringLiteral("Код не уникален.");
    QTest::newRow("no name") << QStringLiteral("FAX") << QString() << QStringLiteral("Запись не заполнена.");
    QTest::newRow("filled") << QStringLiteral("FAX") << QStringLiteral("Факс") << QString();
}

void TestOrgForms::parameterRowChecks()
{
    QFETCH(QString, kod);
    QFETCH(QString, name);
    QFETCH(QString, message);
    exec(QStringLiteral("update org_params set owner = 'ADMIN'"));
    session()->Commit();
    auto form = open<TFormOrgParams>();
    QStringList shown;
    const TShowMessageHandler kept = SetShowMessageHandler([&](const QString &text) { shown << text; });
    TPDListDataset *ds = form->Dataset();
    ds->Append();
    ds->SetFieldValue(QStringLiteral("Kod"), kod);
    ds->SetFieldValue(QStringLiteral("NameRus"), name);
    // a refused post ends in the silent abort, as at the edge of the grid's own slot
    RunGuarded([ds] { ds->Post(); });
    // Restored straight after the post and before the checks, because the handler captures the
    // local list and a failed check would return early.
    SetShowMessageHandler(kept);
    if (message.isEmpty()) {
        saveScreenshot(form.get(), QStringLiteral("org_params_list"));
        QVERIFY(shown.isEmpty());
        QCOMPARE(inSession(QStringLiteral("select name_rus from org_params where kod = 'FAX'")).toString(), name);
        return;
    }
    QCOMPARE(shown, QStringList{message});
    // the row stays in edit and nothing is written
    QVERIFY(ds->State() != TPDListDataset::dsBrowse);
    // One parameter is seeded, so a count of 1 means the refused row did not reach the table.
    QCOMPARE(inSession(QStringLiteral("select count(*) from org_params")).toInt(), 1);
}

void TestOrgForms::declarationNeedsGroupAndParameter()
{
    auto form = open<TFormOrgParamsAndTree>();
    QStringList shown;
    const TShowMessageHandler kept = SetShowMessageHandler([&](const QString &text) { shown << text; });
    TPDListDataset *ds = form->Dataset();
    ds->Append();
    // The group is filled and the parameter is left empty, so the first post must be refused with
    // a message.
    ds->SetFieldValue(QStringLiteral("OrgTreeId"), QVariant::fromValue(TObjectID::fromInt(2)));
    RunGuarded([ds] { ds->Post(); });
    QCOMPARE(shown, QStringList{QStringLiteral("Запись не заполнена.")});
    // the parameter chosen through its button completes the row
    SetSelectFromNsiHandler([](const TNsiChoice &choice, QVariant &value) {
        if (choice.NodeNum != 6056)
            return false;
        value = IdValue(TObjectID::fromInt(10));
        return true;
    });
    // The refused row is still being edited, so the chosen parameter 10 goes into that same row
    // beside group 2.
    form->ChooseParam();
    QVERIFY(RunGuarded([ds] { ds->Post(); }));
    SetShowMessageHandler(kept);
    // Still the one message of the first post: the second attempt passed silently.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(inSession(QStringLiteral("select org_params_id from org_params_and_tree where org_tree_id = 2")).toInt(), 10);
    saveScreenshot(form.get(), QStringLiteral("org_params_and_tree_list"));
}

// Follows an insert that turns into editing an existing record. Organisation 102 starts in group 3
// alone through membership 203 and must end with one link in each of groups 1, 2 and 3, so the
// count for group 3 also excludes a second link there.
void TestOrgForms::dialogNamingAnotherOrganisationGoesToIt()
{
    // ВАРШАВА ТРАНС is a member of the closed group only, so the list does not show it
    auto form = open<TFormOrg>();
    QCOMPARE(rowOf(form.get(), QStringLiteral("ВАРШАВА ТРАНС")), -1);
    TObjectID edited;
    int editMode = -1;
    // the new organisation's dialog ends with its unique-parameter question answered Yes: it
    // names the organisation that holds the value; that one then opens for editing
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormOrgDlg *>(modal);
        QVERIFY(dialog);
        // The extra value carries the id of the organisation to go to and must be set before the
        // dialog closes, while mrChecked tells the list to look at it.
        dialog->SetExtraValue(102);
        closeOrgDialog(modal, TFormOrgDlg::mrChecked);
        // The answer for the second dialog is registered from inside the first, because that
        // dialog opens after this one has ended. Its object and edit mode are noted before it is
        // cancelled.
        answerModal([&](QWidget *next) {
            auto *again = qobject_cast<TFormOrgDlg *>(next);
            QVERIFY(again);
            edited = again->EditParams()->PDObject->GetID();
            editMode = again->GetEditMode();
            closeOrgDialog(next, TFormBase::mrCancel);
        });
    });
    form->Action(QStringLiteral("aInsert"))->trigger();
    // The second dialog may open from the event loop after trigger() has returned, so the check
    // waits for the id instead of reading it once.
    QTRY_COMPARE(edited, TObjectID::fromInt(102));
    QCOMPARE(editMode, int(TParamsEdit::mdEdit));
    // it is now a member of every group the tree administrator sees
    for (int group : {1, 2, 3})
        QCOMPARE(plain(QStringLiteral("select count(*) from org_tree_ref where org_id = 102 and tree_id = %1").arg(group))
                     .toInt(),
                 1);
    // The list did not show 102 at the start, so being current now means the list has taken it in
    // and moved to it.
    QCOMPARE(form->Dataset()->GetCurrentObject()->GetID(), TObjectID::fromInt(102));
    // the organisation the dialog gave up is not left behind
    QCOMPARE(plain(QStringLiteral("select count(*) from org")).toInt(), 4);
}

void TestOrgForms::linkedLevelEditsTheLinkedOrganisation()
{
    // ЗАО ЛЮТИК stands for ООО РОМАШКА; the book's node shows the linked records as a level
    exec(QStringLiteral("update org set link_id = 100 where org_id = 101"));
    // The filter name is stored on the book's node, then the tree is reloaded and the login
    // repeated, so that forms opened later work from the stored setting.
    TpdTree *node = FindTreeNodeByNum(6001, QString());
    node->SetFilterName(QStringLiteral("LINK"));
    node->Save();
    session()->Commit();
    env->reloadTree();
    env->loginAs(env->admin());
    {
        // the list in its query mode, whose detail level shows the linked records
        auto first = open<TFormOrg>();
        // This first form serves to learn where its settings live. The base ends with the settings
        // name, so cutting that length leaves the folder: "a/b/X" with the name "X" gives "a/b/".
        const QString base = first->Settings()->SettingsBase();
        const QString folder = base.left(base.size() - first->Settings()->SettingsName().size());
        // Builds one column line of 22 tab-separated fields, where position carries the meaning,
        // so the empty ones must stay. The id is repeated as the seventh field. The last field is
        // the view: 0 for the main level, 1 for the detail level.
        auto column = [](int id, const char *name, const char *field, int view) {
            return QStringList{QString::number(id), QString::fromUtf8(name), QLatin1String(field), QStringLiteral("120"),
                               QString(), QStringLiteral("0"), QString::number(id), QStringLiteral("0"),
                               QStringLiteral("0"), QStringLiteral("0"), QString(), QString(), QStringLiteral("0"),
                               QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("0"),
                               QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("0"),
                               QString::number(view)}
                .join(u'\t');
        };
        // The names are recorded before the first Put(), so cleanup() blanks them even if the case
        // stops halfway.
        bundled = QStringList{folder + first->Settings()->SettingsName() + QStringLiteral(".column"),
                              folder + QStringLiteral("0.sql"), folder + QStringLiteral("0_link_detail.sql1")};
        ZelmarBin().Put(bundled.at(0),
                        QStringList{column(1, "Код", "ID", 0), column(2, "Наименование", "NAME", 0),
                                    column(3, "Дубликат", "NAME", 1)}
                            .join(QStringLiteral("\r\n")));
        // The main level takes records without a link: 100, 102 and 103.
        ZelmarBin().Put(bundled.at(1),
                        QStringLiteral("Result = 'select org_id ID, name NAME from org where link_id is null order by name';"));
        // PARENT_ID ties a duplicate to the ID of its main row. For the seed this yields one
        // record, 101 under 100.
        ZelmarBin().Put(bundled.at(2),
                        QStringLiteral("Result = 'select org_id ID, link_id PARENT_ID, name NAME from org where link_id is not null';"));
    }
    // Opened after the first form is closed and the bundle is filled, so this list starts with the
    // two levels described there.
    auto form = open<TFormOrg>();
    QAction *edit = form->PopupMenuLink()->findChild<QAction *>(QStringLiteral("pmEditLinked"));
    QVERIFY(edit);
    QVERIFY(edit->isVisible());
    QCOMPARE(edit->text(), QStringLiteral("Редактирование (F4)"));
    QCOMPARE(form->cxGrid()->detailLevelCount(), 1);
    QCOMPARE(form->DetailSources().value(0)->RecordCount(), 1);
    DataGrid *detail = form->cxGrid()->detailGrid(0);
    QVERIFY(detail);
    // the row of ООО РОМАШКА opened on its duplicates
    int master = -1;
    // Finds the row by id, because its position depends on the query's order. The index is a
    // source row, which is what the grid calls below expect.
    for (int r = 0; r < form->RowCount() && master < 0; ++r)
        if (form->SqlDataset()->Value(r, QStringLiteral("ID")).toInt() == 100)
            master = r;
    QVERIFY(master >= 0);
    // The order counts: the master row becomes current and is expanded before its detail row is
    // selected. The command must then take 101 from the detail level, although 100 is the current
    // master.
    form->cxGrid()->setCurrentSourceRow(master);
    form->cxGrid()->expandMasterRow(master);
    detail->setCurrentSourceRow(0);
    QCOMPARE(detail->currentSourceRow(), 0);
    TObjectID edited;
    int editMode = -1;
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormOrgDlg *>(modal);
        QVERIFY(dialog);
        edited = dialog->EditParams()->PDObject->GetID();
        editMode = dialog->GetEditMode();
        closeOrgDialog(modal, TFormBase::mrCancel);
    });
    edit->trigger();
    QTRY_COMPARE(edited, TObjectID::fromInt(101));
    QCOMPARE(editMode, int(TParamsEdit::mdEdit));
}

namespace {

// Returns captions in band order. A band without a caption still adds an empty string, which is
// why the groups list below expects one in first place.
QStringList bandCaptions(DataGrid *grid, bool visibleOnly)
{
    QStringList out;
    for (int b = 0; b < grid->bandCount(); ++b)
        if (!visibleOnly || grid->band(b).visible)
            out << grid->band(b).caption;
    return out;
}

} // namespace

void TestOrgForms::namesAreReadThroughTheReferences()
{
    // Declares parameter 10 for group 2, the row that the dotted field names are read through
    // further down.
    exec(QStringLiteral("insert into org_params_and_tree (org_params_and_tree_id, org_params_id, org_tree_id, fl_ob, fl_uniq,"
                        " owner) values (500, 10, 2, 1, 0, 'ADMIN')"));
    session()->Commit();
    {
        auto groups = open<TFormOrgTree>();
        QCOMPARE(bandCaptions(groups->DBGrid(), true), (QStringList{QString(), QStringLiteral("Отображать в справочнике")}));
        goTo(groups.get(), QStringLiteral("Агенты"));
        // The dotted name follows the reference: group 2 has parent_id 1, whose name is Все.
        QCOMPARE(groups->CurrentFieldValue(QStringLiteral("Parent.Name")).toString(), QStringLiteral("Все"));
        const TObjectID cashiers = env->group()->GetID();
        SetSelectFromNsiHandler([cashiers](const TNsiChoice &choice, QVariant &value) {
            if (choice.NodeNum != 6060)
                return false;
            value = IdValue(cashiers);
            return true;
        });
        // The chooser returns just an id. Reading UserGroups.Name afterwards shows that the
        // reference is resolved again from the new id, without a post.
        groups->ChooseUserGroup();
        QCOMPARE(groups->CurrentFieldValue(QStringLiteral("UserGroups.Name")).toString(), QStringLiteral("КАССИРЫ"));
    }
    {
        auto declarations = open<TFormOrgParamsAndTree>();
        QCOMPARE(bandCaptions(declarations->DBGrid(), true), QStringList{QStringLiteral("Описание ")});
        // The trailing spaces belong to the captions. Прочее appears only with hidden bands
        // included, so it exists but is not shown.
        QCOMPARE(bandCaptions(declarations->DBGrid(), false), (QStringList{QStringLiteral("Описание "), QStringLiteral("Прочее ")}));
        QCOMPARE(declarations->CurrentFieldValue(QStringLiteral("OrgTree.Name")).toString(), QStringLiteral("Агенты"));
        QCOMPARE(declarations->CurrentFieldValue(QStringLiteral("OrgParams.Kod")).toString(), QStringLiteral("NOTE"));
        QCOMPARE(declarations->CurrentFieldValue(QStringLiteral("OrgParams.NameRus")).toString(), QStringLiteral("Заметка"));
    }
    auto params = open<TFormOrgParams>();
    DataGrid *grid = params->cxGrid();
    QCOMPARE(bandCaptions(grid, true), (QStringList{QStringLiteral("Описание"), QStringLiteral("Настройка типа ввода"),
                                                    QStringLiteral("Настройка составного параметра")}));
    bool sample = false;
    // Looks for a column captioned Образец with no field name, that is, one not bound to a dataset
    // field.
    for (int c = 0; c < grid->columnCount(); ++c)
        sample = sample || (grid->column(c).caption == QStringLiteral("Образец") && grid->column(c).fieldName.isEmpty());
    QVERIFY(sample);
    saveScreenshot(params.get(), QStringLiteral("org_params_bands"));
}

// Creates the application object and runs the private slots. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestOrgForms)
#include "tst_org_forms.moc"
