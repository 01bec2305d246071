// The frames around the organisations on a real database: the parameter values under the
// organisations list, the members of a group beside the groups list, and the organisations of
// a filter.
#include <refbooks/windows/refbooks_windows.h>
#include <refbooks/windows/sprstd_org_forms.h>
#include <refbooks/windows/sprstd_list_params.h>
#include <refbooks/windows/sprstd_org_frames.h>

#include <forms/tests/list_form_fixture.h>

#include "refbooks_org_testing.h"

#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree_rights.h>

#include <QAction>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

using namespace zelmar::testing;

namespace {

// Groups 1 (the root) and 2; ООО РОМАШКА in both, ЗАО ЛЮТИК in the root with one parameter value.
const char *const OrgFramesSeed[] = {
    "insert into org_tree (id, parent_id, name, type_object, code, owner) values (1, null, 'Все', 0, 0, 'ADMIN')",
    "insert into org_tree (id, parent_id, name, type_object, code, owner) values (2, 1, 'Агенты', 0, 7, 'ADMIN')",
    "insert into org (org_id, name, owner) values (100, 'ООО РОМАШКА', 'ADMIN')",
    "insert into org (org_id, name, owner) values (101, 'ЗАО ЛЮТИК', 'ADMIN')",
    "insert into org_tree_ref (id, org_id, tree_id) values (200, 100, 1)",
    "insert into org_tree_ref (id, org_id, tree_id) values (201, 101, 1)",
    "insert into org_tree_ref (id, org_id, tree_id) values (202, 100, 2)",
    "insert into org_params (org_params_id, kod, name_rus, order_num, num_for_kod, type_edit) values (10, 'NOTE', 'Заметка', 1, 0, 11)",
    "insert into org_params_values (org_params_values_id, org_params_id, org_id, fvalue) values (400, 10, 101, 'приоритетный')",
};

// Values are read from the dataset, not from the painted grid. They come back sorted, so the
// expected lists follow character order and not row order: ЗАО ЛЮТИК stands before ООО РОМАШКА
// whatever order the query gave.
QStringList frameValues(TFrameGridCommon *frame, const QString &field)
{
    TPDListDataset *ds = frame->FDataset();
    QStringList out;
    // Active() is tested ahead of RecordCount() on each pass, so an inactive dataset yields an
    // empty list. An empty result therefore does not tell a closed dataset from one without rows.
    for (int r = 0; ds->Active() && r < ds->RecordCount(); ++r)
        out << ds->Value(r, ds->FieldIndex(field)).toString();
    out.sort();
    return out;
}

// The id a chooser was given as its list value; 0 without one.
int ListParamIdOf(const QVariant &value)
{
    // The null test comes first, so a choice without a list parameter compares as 0, the group
    // number that the "without a group" data row carries.
    return value.isNull() ? 0 : int(ListParamId(value).toInt());
}

} // namespace

// The object lives through all the tests, while the environment is made in init and dropped in
// cleanup. Since init inserts rows with fixed ids each time, makeEnv has to hand out a database
// that does not hold them yet.
class TestOrgFrames : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestOrgFrames() : ListFormFixture(QStringLiteral("org-frames")) {}

private Q_SLOTS:
    void init()
    {
        // QVERIFY2 leaves init when it fails, and Qt Test then skips the test function, so no test
        // runs without an environment.
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        PrepareRefbooksWindows();
        // The statements run in array order: groups, organisations and the parameter come before
        // the rows that point to them.
        for (const char *sql : OrgFramesSeed)
            exec(QString::fromUtf8(sql));
        // The numbers must agree with those given to open(), which finds the node by its number.
        // 6001 is also the node that the tests expect a chooser to be asked for.
        for (const auto &[name, num, form] : {std::tuple{"Контрагенты", 6001, "TFormOrg"},
                                              std::tuple{"Типы организаций", 6004, "TFormOrgTree"}}) {
            AllowNode(session(), env->addNode(env->testFolderId(), QString::fromUtf8(name), num, QLatin1String(form)),
                      env->admin(), true);
        }
        // The seed, the nodes and their permissions are committed before the login, so they are in
        // the database by the time the user is switched.
        session()->Commit();
        env->loginAs(env->admin());
        // Questions are answered with yes and their texts are kept, so a deletion runs on
        // unattended and the test can compare the wording afterwards. The previous handler is
        // stored for cleanup.
        keptAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            asked << text;
            return true;
        });
        // The list outlives a single test, and the texts are compared as a whole, so leftovers
        // from an earlier test would break the comparison.
        asked.clear();
    }
    void cleanup()
    {
        SetAskYesNoHandler(keptAsk);
        // The choosers set by the tests hold a reference to a local variable. Cleanup also runs
        // after a check has left a test early, so the handler is dropped here and not at the end
        // of each test.
        SetSelectFromNsiHandler({});
        // The forms go before their parameters: each was created with a raw pointer to an element
        // of opened. The environment is dropped last, once no window is left over it.
        forms.clear();
        opened.clear();
        dropEnv();
    }

    void parameterValuesFollowTheOrganisation();
    void membersOfTheGroupAreAddedAndTakenOut();
    void filterChoosesFromTheGroup_data();
    void filterChoosesFromTheGroup();

private:
    // The list of the book opened for its node.
    template <typename Form>
    Form *open(int book)
    {
        // The parameters live on the heap because the form is given their address. The vector may
        // grow and move its pointers, but the objects stay where they are.
        TParamsCxGrid &params = *opened.emplace_back(std::make_unique<TParamsCxGrid>());
        params.TreeNode = FindTreeNodeByNum(book, QString());
        TFormBaseDBGrid *made = nullptr;
        // The factory is chosen at compile time by the base class of Form. Both branches pass the
        // meta-object of Form itself, which is what the static_cast at the end relies on.
        if constexpr (std::is_base_of_v<TFormBaseCxGrid, Form>)
            made = TFormBaseCxGrid::CreateWithParams(&Form::staticMetaObject, &params, QStringLiteral("DEF"));
        else
            made = TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, &params, QStringLiteral("DEF"));
        made->show();
        // A window that is not exposed gives only a warning. QVERIFY could not be used here
        // anyway, because it expands to a plain return and this function returns a pointer.
        if (!QTest::qWaitForWindowExposed(made))
            qWarning("the list was not shown");
        // The test object owns the form from here on. Callers get a plain pointer, which is good
        // until forms.clear().
        forms.emplace_back(made);
        return static_cast<Form *>(made);
    }

    std::vector<std::unique_ptr<TParamsCxGrid>> opened;
    // Declared after opened, so even without cleanup the forms are destroyed before the parameters
    // they point to: members go in reverse order.
    std::vector<std::unique_ptr<TFormBaseDBGrid>> forms;
    QStringList asked;
    TAskYesNoHandler keptAsk;
};

void TestOrgFrames::parameterValuesFollowTheOrganisation()
{
    auto *form = open<TFormOrg>(6001);
    TFormFrameAdapterOrgParam *adapter = form->ParamsAdapter();
    QVERIFY(adapter);
    // "Окно режимов" shows the values
    if (!adapter->DetailShown())
        adapter->ShowItem()->trigger();
    QVERIFY(adapter->DetailShown());
    TFrameGridCommon *frame = adapter->GridFrame();
    QVERIFY(qobject_cast<TFrameOrgParams *>(frame));
    QVERIFY(frame->ReadOnly);
    // The frame is read straight after the list moves, with no refresh asked for in between, so it
    // has to follow the current organisation by itself.
    goTo(form, QStringLiteral("ЗАО ЛЮТИК"));
    QCOMPARE(frameValues(frame, QStringLiteral("ParamName")), QStringList{QStringLiteral("Заметка")});
    QCOMPARE(frameValues(frame, QStringLiteral("Fvalue")), QStringList{QStringLiteral("приоритетный")});
    saveScreenshot(form, QStringLiteral("org_list_with_params"));
    // Organisation 100 has no row in org_params_values, so the value shown for the previous
    // organisation must disappear.
    goTo(form, QStringLiteral("ООО РОМАШКА"));
    QCOMPARE(frameValues(frame, QStringLiteral("Fvalue")), QStringList());
}

// Works in group 2, which starts with organisation 100 alone. Adding 101 and deleting 100 must
// leave 101 alone. Both the frame and org_tree_ref are checked after each step, so a change that
// reached just one of them fails.
void TestOrgFrames::membersOfTheGroupAreAddedAndTakenOut()
{
    auto *form = open<TFormOrgTree>(6004);
    TFormFrameAdapterOrg *adapter = form->OrgsAdapter();
    QVERIFY(adapter);
    if (!adapter->DetailShown())
        adapter->ShowItem()->trigger();
    QCOMPARE(adapter->Splitter()->orientation(), Qt::Horizontal);
    TFrameOrg *frame = adapter->OrgFrame();
    QVERIFY(frame);
    goTo(form, QStringLiteral("Агенты"));
    QCOMPARE(frame->OrgTreeId(), TObjectID::fromInt(2));
    QCOMPARE(frameValues(frame, QStringLiteral("Name")), QStringList{QStringLiteral("ООО РОМАШКА")});

    // Add: the organisations chooser of several, for the group
    TNsiChoice seen;
    // Stands in for the chooser window: it keeps the request for the checks below and answers with
    // a list holding one id, since several may be chosen.
    SetSelectFromNsiHandler([&seen](const TNsiChoice &choice, QVariant &value) {
        seen = choice;
        value = QVariantList{QVariant::fromValue(TObjectID::fromInt(101))};
        return true;
    });
    frame->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(seen.NodeNum, 6001);
    QVERIFY(seen.MultiChoice);
    QCOMPARE(seen.ListType, 8);
    QCOMPARE(ListParamIdOf(seen.ListParam), 2);
    // The count must be exactly 1, so a membership written twice would fail as well.
    QCOMPARE(plain(QStringLiteral("select count(*) from org_tree_ref where tree_id = 2 and org_id = 101")).toInt(), 1);
    QCOMPARE(frameValues(frame, QStringLiteral("Name")),
             (QStringList{QStringLiteral("ЗАО ЛЮТИК"), QStringLiteral("ООО РОМАШКА")}));
    saveScreenshot(form, QStringLiteral("org_tree_with_members"));

    // Delete: the current member leaves the group, after the question
    TPDListDataset *ds = frame->FDataset();
    // The row is looked up by name because no row order is assumed. It has to be current, as the
    // delete action is expected to remove the current member.
    for (int r = 0; r < ds->RecordCount(); ++r)
        if (ds->Value(r, ds->FieldIndex(QStringLiteral("Name"))).toString() == QStringLiteral("ООО РОМАШКА"))
            ds->SetCurrentRow(r);
    frame->Action(QStringLiteral("aDelete"))->trigger();
    // The whole list is compared, so this also shows that the insertion before it asked nothing.
    QCOMPARE(asked, QStringList{QStringLiteral("Удалить запис(и)ь?")});
    QCOMPARE(plain(QStringLiteral("select count(*) from org_tree_ref where tree_id = 2 and org_id = 100")).toInt(), 0);
    // the membership of the root group stays
    QCOMPARE(plain(QStringLiteral("select count(*) from org_tree_ref where tree_id = 1 and org_id = 100")).toInt(), 1);
    QCOMPARE(frameValues(frame, QStringLiteral("Name")), QStringList{QStringLiteral("ЗАО ЛЮТИК")});

    // the multiple selection is kept for the next opening
    frame->MultiSelectItem()->setChecked(true);
    QVERIFY(frame->MultiSelect);
    // This destroys the first form, and frame and adapter with it, so neither may be used below.
    // The new form can only have the checked state from what was stored.
    forms.clear();
    auto *again = open<TFormOrgTree>(6004);
    QVERIFY(again->OrgsAdapter()->OrgFrame()->MultiSelectItem()->isChecked());
}

// With group 2 the request must carry list type 3 and the group as its parameter. Without a group
// it must carry KeepListType and no parameter, which ListParamIdOf turns into 0.
void TestOrgFrames::filterChoosesFromTheGroup_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("listType");
    QTest::newRow("of a group") << 2 << 3;
    QTest::newRow("without a group") << 0 << int(TFormBaseDBGrid::KeepListType);
}

// The filter is tried on its own, without a form around it and without being shown.
void TestOrgFrames::filterChoosesFromTheGroup()
{
    QFETCH(int, group);
    QFETCH(int, listType);
    TFrameOrgFilter filter;
    QCOMPARE(filter.title(), QStringLiteral("Организация"));
    // For 0 the property is left untouched, not set to a zero id.
    if (group)
        filter.OrgTreeId = TObjectID::fromInt(group);
    TNsiChoice seen;
    // The ids are given as strings here, while the members test answers with TObjectID values.
    SetSelectFromNsiHandler([&seen](const TNsiChoice &choice, QVariant &value) {
        seen = choice;
        value = QVariantList{QStringLiteral("100"), QStringLiteral("101")};
        return true;
    });
    filter.findChild<QAction *>(QStringLiteral("pmInsert"))->trigger();
    QCOMPARE(seen.NodeNum, 6001);
    QVERIFY(seen.MultiChoice);
    QCOMPARE(seen.ListType, listType);
    QCOMPARE(ListParamIdOf(seen.ListParam), group);
    QCOMPARE(filter.IDListText(), QStringLiteral("(100,101)"));
    QCOMPARE(filter.Tree()->topLevelItemCount(), 2);
    // The chooser returned ids only, so the name was looked up by the filter. The items follow the
    // order of the ids: by alphabet ЗАО ЛЮТИК would be first.
    QCOMPARE(filter.Tree()->topLevelItem(0)->text(0), QStringLiteral("ООО РОМАШКА"));
    QVERIFY(filter.Modified);
}

// The Q_OBJECT class is defined in a .cpp, so its moc output is included after it.
QTEST_MAIN(TestOrgFrames)
#include "tst_org_frames.moc"
