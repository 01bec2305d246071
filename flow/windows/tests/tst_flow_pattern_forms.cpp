// The workflow definition windows on a real database: the step definitions with their column
// choosers, the pattern list with its dialog found by name, and the pattern-object window as the
// chooser of the workflow steps.
#include <flow/windows/flow_pattern_forms.h>
#include <flow/windows/flow_windows.h>

#include <flow/flow.h>
#include <flow/workflow/flow_pattern.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common_rights.h>
#include <refbooks/refbooks.h>
#include <testing/widget_test.h>

#include <forms/base/form_base_db.h>
#include <forms/grid/data_grid.h>
#include <forms/base/params_edit.h>

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace zelmar::testing;

namespace {

// Stands in for the pattern dialog: registered under its name, it stores the pattern's name and
// a pattern object on OK, as the chart editor's save does.
class TFormFlowPatternDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdFlowPattern")
public:
    // Forms are created through their meta object, and Qt can call a constructor that way only
    // when it is marked invokable, with these parameter types.
    Q_INVOKABLE explicit TFormFlowPatternDlg(
        QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDB(owner, keySuffix)
    { }
    bool ApplyChanges() override
    {
        // The base class moves the fields into the pattern first, so the name set below is not
        // overwritten by the dialog's own controls.
        TFormBaseDB::ApplyChanges();
        auto *pattern = qobject_cast<TpdFlowPattern *>(EditParams()->PDObject);
        pattern->SetName(QStringLiteral("Новый шаблон"));
        // The pattern is saved before its step, and the step then takes the pattern's id. The
        // fixed name is what the tests search for afterwards.
        pattern->Save();
        TpdFlowPatternObject step(pattern->GetSession());
        step.SetFlowPatternId(pattern->GetID());
        step.SetFlowObjectId(TObjectID::fromInt(61));
        step.SetModified(true);
        step.Save();
        return true;
    }
};

} // namespace

// init() fills a fresh database, openForm() builds a window from its tree node, and the tests
// press its buttons or actions. Choosers are replaced by a handler set with
// SetSelectFromNsiHandler(), which records the request and supplies the answer. Results are read
// both from the window's dataset and from the tables.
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
    void flowObjectColumnsChooseByTheStepKind();
    void flowObjectListTypes_data();
    void flowObjectListTypes();
    void patternDialogCommitsOnOkAndRollsBackOnCancel_data();
    void patternDialogCommitsOnOkAndRollsBackOnCancel();
    void patternWithoutItsDialogSaysSo();
    void patternListKeepsAUserToHisGroups();

private:
    std::unique_ptr<TFormFlowPatternObject> open(int listType, const QVariant &listParam)
    {
        return openForm<TFormFlowPatternObject>(1019, listType, listParam);
    }
    static QStringList names(TFormBaseDBGrid *form)
    {
        // The names stay in the order of the dataset, unlike those from values(), so a test using
        // this checks the window's sorting as well.
        QStringList out;
        TPDListDataset *ds = form->Dataset();
        for (int row = 0; row < ds->RecordCount(); ++row)
            out << ds->Value(row, ds->FieldIndex(QStringLiteral("FlowObject.Name"))).toString();
        return out;
    }
    template <class Form>
    std::unique_ptr<Form> openForm(
        int num, int listType = 0, const QVariant &listParam = QVariant())
    {
        // The form receives a bare pointer to these parameters, so they are kept in the fixture.
        // Opening another form destroys the old set, so a test should have one form alive at a
        // time.
        params = std::make_unique<TParamsDBGrid>();
        params->TreeNode = FindTreeNodeByNum(num, QString());
        params->ListType = listType;
        params->ListParam = listParam;
        std::unique_ptr<Form> form(static_cast<Form *>(TFormBaseDBGrid::CreateWithParams(
            &Form::staticMetaObject, params.get(), QStringLiteral("DEF"))));
        // The list type is set on the form as well as in its parameters, and before show(), so it
        // is in place when the window first appears.
        form->ListType = listType;
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the list was not shown");
        return form;
    }
    static QStringList values(TFormBaseDBGrid *form, const QString &field)
    {
        QStringList out;
        TPDListDataset *ds = form->Dataset();
        for (int row = 0; row < ds->RecordCount(); ++row)
            out << ds->Value(row, ds->FieldIndex(field)).toString();
        // Sorted, so that the expected lists can be written in alphabetical order whatever order
        // the window uses.
        out.sort();
        return out;
    }
    static void pressButton(TFormBaseDBGrid *form, const QString &field)
    {
        TbrxDBGrid *grid = form->DBGrid();
        // The grid's signal is sent directly, without a mouse click. It carries the dataset's
        // current row, so goTo() has to come first, or the button acts on another row.
        Q_EMIT grid->buttonClicked(grid->columnByField(field), form->Dataset()->CurrentRow(), 0);
    }
    QString objectValue(const QString &name, const QString &column)
    {
        // The name is passed as a parameter, but the column is joined into the SQL text and must
        // be a real column name. A missing row and a null both give an empty string.
        return plain(
            QStringLiteral("select ") + column + QStringLiteral(" from flow_object where name = ?"),
            {name})
            .toString();
    }
    // The save question of a cancelled dialog answered No.
    static void answerNo()
    {
        answerModal(
            [](QWidget *w) {
                if (auto *box = qobject_cast<QMessageBox *>(w))
                    box->button(QMessageBox::No)->click();
            },
            500);
    }
    // Holds the parameters of the form now open; cleanup() releases them after that form, a local
    // of the test, has been destroyed.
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
        // The kind is the index of the step's kind: 0 is a business operation and 3 a condition,
        // which the tests of the list types rely on.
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
    exec(QStringLiteral(
        "insert into flow_pattern (flow_pattern_id, name, owner) values (41, 'Заявки', 'ADMIN')"));
    exec(QStringLiteral(
        "insert into flow_pattern (flow_pattern_id, name, owner) values (42, 'Другой', 'ADMIN')"));
    // The first entry names std::tuple and the rest take its type. The last row puts flow object
    // 63 into pattern 42 as well, so one name belongs to two pattern objects, 52 and 54.
    for (const auto &[id, pattern, object] :
        {std::tuple {51, 41, 62}, {52, 41, 63}, {53, 41, 64}, {54, 42, 63}})
        exec(QStringLiteral("insert into flow_pattern_object (flow_pattern_object_id, "
                            "flow_pattern_id, flow_object_id)"
                            " values (%1, %2, %3)")
                 .arg(id)
                 .arg(pattern)
                 .arg(object));
    // A link goes from its "in" object to its "out" object, so this and the next one make 52 and
    // 53 the targets of 51. Pattern 42 gets no links.
    exec(QStringLiteral("insert into flow_link (flow_link_id, flow_pattern_id, flow_object_in_id, "
                        "flow_object_out_id)"
                        " values (71, 41, 51, 52)"));
    exec(QStringLiteral("insert into flow_link (flow_link_id, flow_pattern_id, flow_object_in_id, "
                        "flow_object_out_id)"
                        " values (72, 41, 51, 53)"));
    // A close step and, below, an export step, both taking TpdSale. The four objects above take
    // TpdTestDoc, so a filter by class has something to leave out.
    exec(QStringLiteral(
        "insert into flow_object (flow_object_id, name, object_type, flow_pd_class_in, owner)"
        " values (65, 'Закрытие', 1, 'TpdSale', 'ADMIN')"));
    exec(QStringLiteral(
        "insert into flow_object (flow_object_id, name, object_type, flow_pd_class_in, owner)"
        " values (66, 'Передача', 2, 'TpdSale', 'ADMIN')"));
    // Process 81 carries the class TpdSale, which choosing it must copy into a step that had
    // another class.
    exec(QStringLiteral("insert into flow_process_in (id, kod, name, pd_class, form, owner)"
                        " values (81, 'SALE', 'Продажа', 'TpdSale', 'TFormSaleDlg', 'ADMIN')"));
    session()->Commit();
    // openForm() finds windows by these numbers, so the nodes must exist and the tree be reloaded
    // before a test runs.
    env->addNode(env->testFolderId(), QStringLiteral("Объекты бизнес процедур"), 1019,
        QStringLiteral("TFormFlowPatternObject"));
    env->addNode(env->testFolderId(), QStringLiteral("Бизнес объект"), 1017,
        QStringLiteral("TFormFlowObject"));
    env->addNode(env->testFolderId(), QStringLiteral("Бизнес процессы"), 1018,
        QStringLiteral("TFormFlowPattern"));
    env->reloadTree();
}

void TestFlowPatternForms::cleanup()
{
    // The handlers capture the tests' local variables by reference and must not outlive them.
    SetSelectFromNsiHandler(nullptr);
    dropEnv();
    params.reset();
}

void TestFlowPatternForms::chooseListsTheTargetsOfTheStep_data()
{
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<QStringList>("expected");
    // Links 71 and 72 leave object 51 for 52 and 53, whose flow objects are 63 and 64; these give
    // the two expected names.
    QTest::newRow("pattern and object")
        << QVariant(QVariantList {QVariant::fromValue(TObjectID::fromInt(41)),
               QVariant::fromValue(TObjectID::fromInt(51))})
        << QStringList {QStringLiteral("Оплата"), QStringLiteral("Отказ")};
    // A text parameter lists pattern objects directly, across patterns: 52 is in pattern 41 and 54
    // in pattern 42. Both use flow object 63, so its name is expected twice and must not be
    // merged.
    QTest::newRow("id list") << QVariant(QStringLiteral("( 52, 54 )"))
                             << QStringList {QStringLiteral("Оплата"), QStringLiteral("Оплата")};
    // Object 51 does have links, but in pattern 41. The pattern has to match too, so the list is
    // empty.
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
    // The kind is read from the first row, so the empty case is skipped. The first row is always
    // flow object 63, of kind 0, and the column shows the kind's name and not its number.
    if (!expected.isEmpty()) {
        const TPDListDataset *ds = form->Dataset();
        QCOMPARE(
            ds->Value(0, ds->FieldIndex(QStringLiteral("FlowObject.ObjectType.Name"))).toString(),
            QStringLiteral("Бизнес операция"));
    }
    // The data row's tag becomes part of the picture's name, with spaces made underscores, so the
    // rows do not overwrite each other's pictures.
    saveScreenshot(form.get(),
        QStringLiteral("flow_pattern_object_")
            + QString::fromLatin1(QTest::currentDataTag())
                  .replace(QLatin1Char(' '), QLatin1Char('_')));
}

void TestFlowPatternForms::engineChoosersGoThroughSelectFromNsi()
{
    QList<TNsiChoice> choices;
    // The handler answers with 53 whatever it is asked, so finding 53 in `chosen` shows that the
    // answer travelled back through the engine's chooser.
    SetSelectFromNsiHandler([&choices](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        value = QVariant::fromValue(TObjectID::fromInt(53));
        return true;
    });
    QVariant chosen;
    QVERIFY(FlowWorkflowChooser());
    // The arguments must arrive in the request unchanged: node, key field, list type and list
    // parameter, in that order. The last argument receives the answer.
    QVERIFY(
        FlowWorkflowChooser()(7706, QStringLiteral("ID"), 1, QStringLiteral("( 52, 53 )"), chosen));
    QCOMPARE(chosen.value<TObjectID>(), TObjectID::fromInt(53));
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.at(0).NodeNum, 7706);
    QCOMPARE(choices.at(0).KeyFields, QStringLiteral("ID"));
    QCOMPARE(choices.at(0).ListType, 1);
    QCOMPARE(choices.at(0).ListParam.toString(), QStringLiteral("( 52, 53 )"));
}

void TestFlowPatternForms::flowObjectColumnsChooseByTheStepKind()
{
    auto form = openForm<TFormFlowObject>(1017);
    QCOMPARE(form->windowTitle(), QStringLiteral("Бизнес объект"));
    TbrxDBGrid *grid = form->DBGrid();
    // The editor's items are the kinds' own names in their own order, so that a name picked in the
    // grid can be turned into its index.
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("ObjectType.Name"))).editor.items,
        TpdFlowObject::KindNames());
    QList<TNsiChoice> choices;
    QVariant offered;
    QVariant answer;
    // The handler keeps the value it was offered, then writes `answer`. An invalid answer stands
    // for a cancel: the value is overwritten, but false is returned, and the window must go by the
    // result and not by the value.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        offered = value;
        value = answer;
        return answer.isValid();
    });

    // a business operation: the process sets both classes; the class and procedure buttons ask
    // nothing
    goTo(form.get(), QStringLiteral("Заявка"));
    answer = QVariant::fromValue(TObjectID::fromInt(81));
    pressButton(form.get(), QStringLiteral("ProcessIn.Name"));
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.last().NodeNum, 6032);
    QCOMPARE(choices.last().KeyFields, QStringLiteral("ID"));
    QCOMPARE(choices.last().ListType, 0);
    // The process fills three columns at once: its own id and, from its class, both the incoming
    // and the outgoing class. The incoming one was TpdTestDoc before.
    QCOMPARE(objectValue(QStringLiteral("Заявка"), QStringLiteral("process_in_id")),
        QStringLiteral("81"));
    QCOMPARE(objectValue(QStringLiteral("Заявка"), QStringLiteral("flow_pd_class_in")),
        QStringLiteral("TpdSale"));
    QCOMPARE(objectValue(QStringLiteral("Заявка"), QStringLiteral("flow_pd_class_out")),
        QStringLiteral("TpdSale"));
    // The open list must show the new class too, without being loaded again.
    QCOMPARE(form->Dataset()->FieldValue(QStringLiteral("FlowPdClassOut")).toString(),
        QStringLiteral("TpdSale"));
    for (const char *field : {"FlowPdClassIn", "ProcString", "ProcStringBack"})
        pressButton(form.get(), QLatin1String(field));
    // The count is still 1, the request made for the process: the three buttons above are silent
    // for this kind of step.
    QCOMPARE(choices.size(), 1);

    // a close step: the procedures of its class, forward [4, class] and back [3, class]
    goTo(form.get(), QStringLiteral("Закрытие"));
    pressButton(form.get(), QStringLiteral("ProcessIn.Name"));
    // It is the other way round for a close step: the process button asks nothing, while the
    // procedure and class buttons do.
    QCOMPARE(choices.size(), 1);
    answer = QStringLiteral("CloseSale");
    pressButton(form.get(), QStringLiteral("ProcString"));
    QCOMPARE(choices.last().NodeNum, 6102);
    QCOMPARE(choices.last().KeyFields, QStringLiteral("Name"));
    QCOMPARE(choices.last().ListType, 2);
    // The list parameter pairs a number for the sort of procedure with the step's class, so the
    // choice is narrowed to procedures of TpdSale.
    QCOMPARE(choices.last().ListParam.toList(), (QVariantList {4, QStringLiteral("TpdSale")}));
    QCOMPARE(objectValue(QStringLiteral("Закрытие"), QStringLiteral("proc")),
        QStringLiteral("CloseSale"));
    answer = QStringLiteral("OpenSale");
    pressButton(form.get(), QStringLiteral("ProcStringBack"));
    // The backward procedure differs from the forward one in the number, 3 in place of 4, and in
    // the column it is stored in.
    QCOMPARE(choices.last().ListParam.toList(), (QVariantList {3, QStringLiteral("TpdSale")}));
    QCOMPARE(objectValue(QStringLiteral("Закрытие"), QStringLiteral("proc_back")),
        QStringLiteral("OpenSale"));
    // the outgoing class from the class browser, the current one offered; a cancel changes nothing
    answer = QStringLiteral("TpdRefund");
    pressButton(form.get(), QStringLiteral("FlowPdClassOut"));
    QCOMPARE(choices.last().NodeNum, 6101);
    QCOMPARE(choices.last().ListType, 1);
    QCOMPARE(objectValue(QStringLiteral("Закрытие"), QStringLiteral("flow_pd_class_out")),
        QStringLiteral("TpdRefund"));
    answer = QVariant();
    pressButton(form.get(), QStringLiteral("FlowPdClassIn"));
    // The current class is handed to the browser as the starting value. The check after it shows
    // that the cancelled answer, an invalid value, did not clear the column.
    QCOMPARE(offered.toString(), QStringLiteral("TpdSale"));
    QCOMPARE(objectValue(QStringLiteral("Закрытие"), QStringLiteral("flow_pd_class_in")),
        QStringLiteral("TpdSale"));

    // an export step: the export procedures [0, class]
    goTo(form.get(), QStringLiteral("Передача"));
    answer = QStringLiteral("ExportSale");
    pressButton(form.get(), QStringLiteral("ProcString"));
    QCOMPARE(choices.last().ListParam.toList(), (QVariantList {0, QStringLiteral("TpdSale")}));
    QCOMPARE(objectValue(QStringLiteral("Передача"), QStringLiteral("proc")),
        QStringLiteral("ExportSale"));
    saveScreenshot(form.get(), QStringLiteral("flow_object_list"));

    // the kind is picked by its name in the grid and stored as its index
    TPDListDataset *ds = form->Dataset();
    goTo(form.get(), QStringLiteral("Отказ"));
    ds->Edit();
    // The name stands at index 4 in the list of kinds, and that index is what the table must hold
    // after Post().
    ds->SetFieldValue(QStringLiteral("ObjectType.Name"), QStringLiteral("Выбор ИЗ"));
    ds->Post();
    QCOMPARE(
        objectValue(QStringLiteral("Отказ"), QStringLiteral("object_type")), QStringLiteral("4"));
}

void TestFlowPatternForms::flowObjectListTypes_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QStringList>("expected");
    // Written in alphabetical order, because values() sorts what it reads.
    const QStringList every {QStringLiteral("Закрытие"), QStringLiteral("Заявка"),
        QStringLiteral("Оплата"), QStringLiteral("Отказ"), QStringLiteral("Передача"),
        QStringLiteral("Проверка")};
    QTest::newRow("1 entered by the class")
        << 1 << QStringLiteral("TpdSale")
        << QStringList {QStringLiteral("Закрытие"), QStringLiteral("Передача")};
    // An empty class switches the filter off, so all six objects appear; it does not search for
    // objects without a class.
    QTest::newRow("1 without a class") << 1 << QString() << every;
    // "Проверка" is a condition: offered whatever the class
    QTest::newRow("2 entered by the class and every condition")
        << 2 << QStringLiteral("TpdSale")
        << QStringList {
               QStringLiteral("Закрытие"), QStringLiteral("Передача"), QStringLiteral("Проверка")};
    // The quote must reach the query as data, or the SQL would fail. No object takes this class,
    // so the condition is the one row left.
    QTest::newRow("2 quote in the class")
        << 2 << QStringLiteral("O'Neil") << QStringList {QStringLiteral("Проверка")};
}

void TestFlowPatternForms::flowObjectListTypes()
{
    QFETCH(int, listType);
    QFETCH(QString, param);
    QFETCH(QStringList, expected);
    auto form = openForm<TFormFlowObject>(1017, listType, param);
    QCOMPARE(values(form.get(), QStringLiteral("Name")), expected);
}

void TestFlowPatternForms::patternDialogCommitsOnOkAndRollsBackOnCancel_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestFlowPatternForms::patternDialogCommitsOnOkAndRollsBackOnCancel()
{
    QFETCH(bool, ok);
    // the real dialog, when the windows hold it, steps aside for the stand-in
    if (TFormClass real = LookupFormClass(QStringLiteral("TFormFlowPatternDlg")))
        UnregisterFormClass(real);
    RegisterFormClass(&TFormFlowPatternDlg::staticMetaObject, QString());
    auto form = openForm<TFormFlowPattern>(1018);
    QCOMPARE(form->windowTitle(), QStringLiteral("Бизнес процессы"));
    QCOMPARE(values(form.get(), QStringLiteral("Name")),
        (QStringList {QStringLiteral("Другой"), QStringLiteral("Заявки")}));
    // Starts at a value that is no mode used here, so a command that opens no dialog is caught by
    // the comparison below.
    int mode = -1;
    QString storedBefore;
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormFlowPatternDlg *>(w);
        // Some other dialog, such as an error message, is closed at once, since the test would
        // otherwise wait on it forever. The mode then stays -1 and the check fails.
        if (!dialog) {
            if (auto *d = qobject_cast<QDialog *>(w))
                d->done(2);
            return;
        }
        mode = dialog->GetEditMode();
        // the pattern is stored before the dialog opens, so that the chart has its id
        auto *pattern = qobject_cast<TpdFlowPattern *>(dialog->EditParams()->PDObject);
        // Noted while the dialog is open, as after a cancel the row is gone and this could no
        // longer be seen.
        storedBefore = pattern && pattern->HasID() ? QStringLiteral("stored") : QString();
        saveScreenshot(form.get(), QStringLiteral("flow_pattern_list"));
        if (!ok)
            answerNo();
        (ok ? dialog->btnOk() : dialog->btnCancel())->click();
    });
    form->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(mode, int(TParamsEdit::mdInsert));
    QCOMPARE(storedBefore, QStringLiteral("stored"));
    const QVariant patterns = plain(QStringLiteral("select count(*) from flow_pattern"));
    const QVariant steps = plain(
        QStringLiteral(
            "select count(*) from flow_pattern_object o join flow_pattern p on p.flow_pattern_id ="
            " o.flow_pattern_id where p.name = ?"),
        {QStringLiteral("Новый шаблон")});
    if (ok) {
        // Two patterns from init() and the new one, with its single step.
        QCOMPARE(patterns.toInt(), 3);
        QCOMPARE(steps.toInt(), 1);
        QVERIFY(rowOf(form.get(), QStringLiteral("Новый шаблон")) >= 0);
    } else {
        // The new pattern was already stored when the dialog opened, so a count of 2 shows that
        // the cancel rolled back that insert, not merely that nothing was saved later.
        QCOMPARE(patterns.toInt(), 2);
        QCOMPARE(steps.toInt(), 0);
        QCOMPARE(rowOf(form.get(), QStringLiteral("Новый шаблон")), -1);
    }

    // edit and view open the same dialog in their modes
    for (const auto &[action, expected] :
        {std::pair {"aEdit", int(TParamsEdit::mdEdit)}, {"aForm", int(TParamsEdit::mdView)}}) {
        goTo(form.get(), QStringLiteral("Заявки"));
        // Reset on each pass, so the mode left by the previous command cannot satisfy the check.
        mode = -1;
        answerModal([&](QWidget *w) {
            if (auto *dialog = qobject_cast<TFormFlowPatternDlg *>(w)) {
                mode = dialog->GetEditMode();
                answerNo();
                dialog->btnCancel()->click();
            }
        });
        form->Action(QLatin1String(action))->trigger();
        QCOMPARE(mode, expected);
    }
    // The registration is global and would reach the tests that follow. A check that fails above
    // returns before this line, and the lookup at the start of the next test that needs the name
    // free clears it then.
    UnregisterFormClass(&TFormFlowPatternDlg::staticMetaObject);
}

void TestFlowPatternForms::patternWithoutItsDialogSaysSo()
{
    if (TFormClass real = LookupFormClass(QStringLiteral("TFormFlowPatternDlg")))
        UnregisterFormClass(real);
    auto form = openForm<TFormFlowPattern>(1018);
    env->clearMessages();
    form->Action(QStringLiteral("aInsert"))->trigger();
    // The message must name the class that could not be found, which tells the user which window
    // is absent.
    QVERIFY2(
        env->messages().join(QLatin1Char('\n')).contains(QStringLiteral("TFormFlowPatternDlg")),
        qPrintable(env->messages().join(QLatin1Char('\n'))));
    // Still the two patterns from init(): a command that cannot open its dialog must not leave
    // behind a new, empty pattern.
    QCOMPARE(plain(QStringLiteral("select count(*) from flow_pattern")).toInt(), 2);
}

void TestFlowPatternForms::patternListKeepsAUserToHisGroups()
{
    const struct
    {
        int id;
        const char *name;
        // The group is written as an SQL literal with its own quotes, because one row needs a bare
        // null, which has to stay distinct from the empty string.
        const char *group;
    } rows[] = {{43, "Кассовый", "'КАССИРЫ'"}, {44, "Бухгалтерский", "'БУХГАЛТЕРЫ'"},
        {45, "Пустой", "''"}, {46, "Для всех", "null"}, {47, "Личный", "'IVANOV'"},
        {48, "Чужой", "'PETROV'"}};
    for (const auto &r : rows)
        exec(QStringLiteral("insert into flow_pattern (flow_pattern_id, name, user_group, owner) "
                            "values (%1, '%2', %3,"
                            " 'IVANOV')")
                 .arg(r.id)
                 .arg(QString::fromUtf8(r.name), QString::fromUtf8(r.group)));
    // Committed before the change of user, so that the rows are there for the list whichever
    // connection it reads on.
    session()->Commit();
    env->loginAs(env->user());
    auto form = openForm<TFormFlowPattern>(1018);
    // Patterns with no group, an empty group, the user's group or the user's own name are shown.
    // Numbers 44 and 48 have the same owner but another group, so ownership alone is not enough.
    // The two patterns from init() have no group, like 46, but belong to ADMIN and are not listed.
    QCOMPARE(values(form.get(), QStringLiteral("Name")),
        (QStringList {QStringLiteral("Для всех"), QStringLiteral("Кассовый"),
            QStringLiteral("Личный"), QStringLiteral("Пустой")}));
}

QTEST_MAIN(TestFlowPatternForms)
#include "tst_flow_pattern_forms.moc"
