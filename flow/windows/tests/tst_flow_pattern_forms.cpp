// The pattern-object window as the chooser of the workflow steps, on a real database.
#include <flow/windows/flow_pattern_forms.h>
#include <flow/windows/flow_windows.h>

#include <flow/flow.h>
#include <flow/workflow/flow_pattern.h>

#include <forms/brx_db_grid.h>
#include <forms/form_base_mdi.h>
#include <forms/nsi_select.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common_rights.h>
#include <refbooks/refbooks.h>
#include <testing/widget_test.h>

#include <QTest>

using namespace zelmar::testing;

class TestFlowPatternForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFlowPatternForms()
        : ListFormFixture(QStringLiteral("flow-pattern-forms"))
    { }

private Q_SLOTS:
    void init();
    void cleanup();
    void chooseListsTheTargetsOfTheStep_data();
    void chooseListsTheTargetsOfTheStep();
    void engineChoosersGoThroughSelectFromNsi();

private:
    std::unique_ptr<TFormFlowPatternObject> open(int listType, const QVariant &listParam)
    {
        params = std::make_unique<TParamsDBGrid>();
        params->TreeNode = FindTreeNodeByNum(1019, QString());
        params->ListType = listType;
        params->ListParam = listParam;
        std::unique_ptr<TFormFlowPatternObject> form(
            static_cast<TFormFlowPatternObject *>(TFormBaseDBGrid::CreateWithParams(
                &TFormFlowPatternObject::staticMetaObject, params.get(), QStringLiteral("DEF"))));
        form->ListType = listType;
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the list was not shown");
        return form;
    }
    static QStringList names(TFormBaseDBGrid *form)
    {
        QStringList out;
        TPDListDataset *ds = form->Dataset();
        for (int row = 0; row < ds->RecordCount(); ++row)
            out << ds->Value(row, ds->FieldIndex(QStringLiteral("FlowObject.Name"))).toString();
        return out;
    }
    std::unique_ptr<TParamsDBGrid> params;
};

void TestFlowPatternForms::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/flow/sql/"));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFlowWindows();
    // Pattern 41: object 51 leads to 52 and 53; pattern 42 reuses the flow objects elsewhere.
    const struct
    {
        int id, kind;
        const char *name;
    } objects[] = {{61, 0, "Заявка"}, {62, 3, "Проверка"}, {63, 0, "Оплата"}, {64, 0, "Отказ"}};
    for (const auto &o : objects)
        exec(QStringLiteral("insert into flow_object (flow_object_id, name, object_type, "
                            "flow_pd_class_in, owner) values"
                            " (%1, '%2', %3, 'TpdTestDoc', 'ADMIN')")
                 .arg(o.id)
                 .arg(QString::fromUtf8(o.name))
                 .arg(o.kind));
    exec(QStringLiteral("insert into flow_pattern (flow_pattern_id, name) values (41, 'Заявки')"));
    exec(QStringLiteral("insert into flow_pattern (flow_pattern_id, name) values (42, 'Другой')"));
    for (const auto &[id, pattern, object] :
        {std::tuple {51, 41, 62}, {52, 41, 63}, {53, 41, 64}, {54, 42, 63}})
        exec(QStringLiteral("insert into flow_pattern_object (flow_pattern_object_id, "
                            "flow_pattern_id, flow_object_id)"
                            " values (%1, %2, %3)")
                 .arg(id)
                 .arg(pattern)
                 .arg(object));
    exec(QStringLiteral("insert into flow_link (flow_link_id, flow_pattern_id, flow_object_in_id, "
                        "flow_object_out_id)"
                        " values (71, 41, 51, 52)"));
    exec(QStringLiteral("insert into flow_link (flow_link_id, flow_pattern_id, flow_object_in_id, "
                        "flow_object_out_id)"
                        " values (72, 41, 51, 53)"));
    session()->Commit();
    env->addNode(env->testFolderId(), QStringLiteral("Объекты бизнес процедур"), 1019,
        QStringLiteral("TFormFlowPatternObject"));
    env->reloadTree();
}

void TestFlowPatternForms::cleanup()
{
    SetSelectFromNsiHandler(nullptr);
    dropEnv();
    params.reset();
}

void TestFlowPatternForms::chooseListsTheTargetsOfTheStep_data()
{
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("pattern and object")
        << QVariant(QVariantList {QVariant::fromValue(TObjectID::fromInt(41)),
               QVariant::fromValue(TObjectID::fromInt(51))})
        << QStringList {QStringLiteral("Оплата"), QStringLiteral("Отказ")};
    QTest::newRow("id list") << QVariant(QStringLiteral("( 52, 54 )"))
                             << QStringList {QStringLiteral("Оплата"), QStringLiteral("Оплата")};
    QTest::newRow("other pattern has no links") << QVariant(QVariantList {
        QVariant::fromValue(TObjectID::fromInt(42)), QVariant::fromValue(TObjectID::fromInt(51))})
                                                << QStringList {};
}

void TestFlowPatternForms::chooseListsTheTargetsOfTheStep()
{
    QFETCH(QVariant, param);
    QFETCH(QStringList, expected);
    auto form = open(TFormFlowPatternObject::ChooseListType, param);
    QCOMPARE(form->windowTitle(), QStringLiteral("Объекты бизнес процедур"));
    QCOMPARE(names(form.get()), expected);
    TbrxDBGrid *grid = form->DBGrid();
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("FlowObject.FlowPdClassIn"))).caption,
        QStringLiteral("ПД вх."));
    if (!expected.isEmpty()) {
        const TPDListDataset *ds = form->Dataset();
        QCOMPARE(
            ds->Value(0, ds->FieldIndex(QStringLiteral("FlowObject.ObjectType.Name"))).toString(),
            QStringLiteral("Бизнес операция"));
    }
    saveScreenshot(form.get(),
        QStringLiteral("flow_pattern_object_")
            + QString::fromLatin1(QTest::currentDataTag())
                  .replace(QLatin1Char(' '), QLatin1Char('_')));
}

void TestFlowPatternForms::engineChoosersGoThroughSelectFromNsi()
{
    QList<TNsiChoice> choices;
    SetSelectFromNsiHandler([&choices](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        value = QVariant::fromValue(TObjectID::fromInt(53));
        return true;
    });
    QVariant chosen;
    QVERIFY(FlowWorkflowChooser());
    QVERIFY(
        FlowWorkflowChooser()(7706, QStringLiteral("ID"), 1, QStringLiteral("( 52, 53 )"), chosen));
    QCOMPARE(chosen.value<TObjectID>(), TObjectID::fromInt(53));
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.at(0).NodeNum, 7706);
    QCOMPARE(choices.at(0).KeyFields, QStringLiteral("ID"));
    QCOMPARE(choices.at(0).ListType, 1);
    QCOMPARE(choices.at(0).ListParam.toString(), QStringLiteral("( 52, 53 )"));
}

QTEST_MAIN(TestFlowPatternForms)
#include "tst_flow_pattern_forms.moc"
