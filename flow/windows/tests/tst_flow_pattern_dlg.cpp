// The pattern dialog opened from the pattern list on a real database: the chart drawn in the
// editor is stored as the pattern's objects and links, which keep their ids from save to save;
// refused saves write nothing; the object dialog binds chart objects to flow objects.
#include <flow/windows/flow_chart.h>
#include <flow/windows/flow_chart_editor.h>
#include <flow/windows/flow_chart_object_dlg.h>
#include <flow/windows/flow_pattern_dlg.h>
#include <flow/windows/flow_pattern_forms.h>
#include <flow/windows/flow_windows.h>

#include <flow/flow.h>
#include <flow/workflow/flow_pattern.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common_rights.h>
#include <refbooks/refbooks.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace zelmar::testing;

namespace {

// Only x varies: y, width and height are fixed, so the object's centre is (x + 50, 45). With x =
// 20 that is (70, 45) and with x = 220 it is (270, 45), which is where the tests start and end the
// connections they draw.
TFlowChartObjectData patternDlgObject(int x, const QString &customText)
{
    TFlowChartObjectData o;
    o.Rect = QRectF(x, 20, 100, 50);
    o.Text = QStringLiteral("Object");
    o.CustomText = customText;
    return o;
}

// The ends are positions in the chart data's object list, not database ids, so the order in which
// a test appends its objects decides what a link joins: (0, 1) runs from the first object to the
// second.
TFlowChartConnectionData patternDlgLink(int from, int to)
{
    TFlowChartConnectionData c;
    c.Source = from;
    c.Dest = to;
    return c;
}

} // namespace

// Each test opens the list with openList(), places the cursor with goTo(), lets withDialog() run a
// command and editChart() draw inside the dialog, then compares steps() and links() with what the
// chart should have left. Those two read on another connection, so they show committed rows. The
// checks inside the callbacks leave just their own lambda when they fail, and the helpers then
// close whatever window is still open.
class TestFlowPatternDlg : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFlowPatternDlg()
        : ListFormFixture(QStringLiteral("flow-pattern-dlg"))
    { }

private Q_SLOTS:
    void init();
    void cleanup();
    void chartDrawnInTheEditorIsStoredAsStepsThatKeepTheirIds();
    void newPatternCommitsOnOkAndRollsBackOnCancel_data();
    void newPatternCommitsOnOkAndRollsBackOnCancel();
    void refusedSavesWriteNothingAndKeepTheDialogOpen_data();
    void refusedSavesWriteNothingAndKeepTheDialogOpen();
    void unreadableChartIsReportedAndLeavesTheStepsAlone();
    void userGroupComesFromItsChooser();
    void objectDialogRefusesIncomingObjectsItCannotJoin_data();
    void objectDialogRefusesIncomingObjectsItCannotJoin();
    void objectDialogBindsTheFlowObjectAndTheNode();

private:
    std::unique_ptr<TFormFlowPattern> openList()
    {
        // The form is given a bare pointer, so the parameters live in the fixture and outlast the
        // form, a local of the test. A second call replaces them, so the earlier form must be gone
        // by then.
        params = std::make_unique<TParamsDBGrid>();
        params->TreeNode = FindTreeNodeByNum(1018, QString());
        params->UseTransactions = true;
        // The cast holds because the meta object passed in is that of TFormFlowPattern itself.
        std::unique_ptr<TFormFlowPattern> form(
            static_cast<TFormFlowPattern *>(TFormBaseDBGrid::CreateWithParams(
                &TFormFlowPattern::staticMetaObject, params.get(), QStringLiteral("DEF"))));
        form->show();
        // QVERIFY returns without a value and cannot be used in a function that returns the form,
        // so a late window gives just a warning.
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the list was not shown");
        return form;
    }
    // Runs the list's command with the dialog answered by `answer` (which closes it).
    void withDialog(TFormFlowPattern *form, const char *action,
        const std::function<void(TFormFlowPatternDlg *)> &answer)
    {
        // Set from inside the callback and checked after the command: it catches both a command
        // that opened nothing and one that opened some other window.
        bool seen = false;
        // The answer is arranged before the command is triggered, because trigger() does not come
        // back until the modal dialog is closed.
        answerModal([&](QWidget *w) {
            auto *dialog = qobject_cast<TFormFlowPatternDlg *>(w);
            QVERIFY(dialog);
            seen = true;
            answer(dialog);
            // a failed check leaves the dialog open: it is closed without saving
            if (dialog->isVisible()) {
                // Cancelling a changed dialog may ask whether to save, and that question blocks
                // the click, so its answer has to be arranged first.
                answerNo();
                dialog->btnCancel()->click();
            }
        });
        form->Action(QLatin1String(action))->trigger();
        QVERIFY(seen);
    }
    // Opens the chart editor by a double click on the dialog's chart; `edit` draws and confirms.
    static void editChart(
        TFormFlowPatternDlg *dialog, const std::function<void(TFChartEditor2 *)> &edit)
    {
        // Arranged before the double click, which does not return while the editor is open. An
        // editor that `edit` left open after a failed check is rejected, otherwise the test would
        // hang here.
        answerModal([&](QWidget *w) {
            auto *editor = qobject_cast<TFChartEditor2 *>(w);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), QStringLiteral("Бизнес процесс"));
            edit(editor);
            if (editor->isVisible())
                editor->reject();
        });
        // A scroll area receives its mouse events on the viewport, so the click is sent there and
        // not to the view itself.
        QTest::mouseDClick(dialog->ChartView()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    }
    static void answerNo()
    {
        answerModal(
            [](QWidget *w) {
                // A modal window of another type is left alone, so this cannot close the pattern
                // dialog by mistake.
                if (auto *box = qobject_cast<QMessageBox *>(w))
                    box->button(QMessageBox::No)->click();
            },
            500);
    }
    // The pattern's rows as the expression's text, in the order given, on a connection of its own.
    QStringList rows(
        const QString &expr, const QString &from, const QString &order, TObjectID patternId)
    {
        // plain() gives one value per query, so the rows are counted first and then fetched one at
        // a time by position: for i = 1 the text starts "select first 1 skip 1". Each fetch is a
        // query of its own, so `order` has to sort by something unique or a row could come twice
        // and another not at all.
        QStringList out;
        const int count
            = plain(QStringLiteral("select count(*) ") + from, {patternId.toDouble()}).toInt();
        // arg(i) is applied to the literal before `expr` is joined on, so a percent sign in the
        // expression would not be taken for a placeholder.
        for (int i = 0; i < count; ++i)
            out << plain(QStringLiteral("select first 1 skip %1 ").arg(i) + expr + QLatin1Char(' ')
                    + from + QLatin1Char(' ') + order,
                {patternId.toDouble()})
                       .toString();
        return out;
    }
    // "id:flow object:tree node" of the pattern's objects, by id.
    QStringList steps(TObjectID patternId)
    {
        // Joining text with a null gives null in SQL, which would blank the whole row, so a step
        // without a flow object or a node reads as 0. Step 51 bound to flow object 61 with no node
        // gives "51:61:0". A stored 0 and a null look the same here.
        return rows(QStringLiteral("cast(flow_pattern_object_id as varchar(20)) || ':' || "
                                   "coalesce(cast(flow_object_id as varchar(20)), '0') || ':' || "
                                   "coalesce(cast(tree_num as varchar(20)), '0')"),
            QStringLiteral("from flow_pattern_object where flow_pattern_id = ?"),
            QStringLiteral("order by flow_pattern_object_id"), patternId);
    }
    // "id:from:to" of the pattern's links, by id.
    QStringList links(TObjectID patternId)
    {
        // The "in" column holds the step the link leaves and the "out" column the step it enters:
        // "71:51:52" is link 71 from step 51 to step 52.
        return rows(QStringLiteral("cast(flow_link_id as varchar(20)) || ':' || "
                                   "cast(flow_object_in_id as varchar(20)) || ':' || "
                                   "cast(flow_object_out_id as varchar(20))"),
            QStringLiteral("from flow_link where flow_pattern_id = ?"),
            QStringLiteral("order by flow_link_id"), patternId);
    }
    static QString field(const QString &row, int index)
    {
        // value() gives an empty string past the last part, so a short row fails the comparison
        // and does not stop the program.
        return row.split(QLatin1Char(':')).value(index);
    }
    // Owned here for the forms that openList() creates; cleanup() releases it after the test's
    // form has been destroyed.
    std::unique_ptr<TParamsDBGrid> params;
};

void TestFlowPatternDlg::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/flow/sql/"));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFlowWindows();
    // a registration left by another test gives way to the real dialog
    if (TFormClass dialog = LookupFormClass(QStringLiteral("TFormFlowPatternDlg")))
        UnregisterFormClass(dialog);
    // The list finds its dialog by class name, so the name must be free before the real dialog is
    // registered under it.
    RegisterFlowPatternDlg();
    // The classes decide what the object dialog may join: 61 and 62 pass TpdOrder on, 63 passes
    // TpdPay, and 64 takes TpdOrder but passes TpdInvoice. So 62 and 64 cannot both lead into one
    // object.
    const struct
    {
        int id, kind;
        const char *name, *in, *out;
    } objects[]
        = {{61, 0, "Заявка", "TpdOrder", "TpdOrder"}, {62, 1, "Закрытие", "TpdOrder", "TpdOrder"},
            {63, 0, "Оплата", "TpdPay", "TpdPay"}, {64, 2, "Передача", "TpdOrder", "TpdInvoice"}};
    // The names go into the SQL text between quotes, so a name with an apostrophe would break the
    // statement.
    for (const auto &o : objects)
        exec(QStringLiteral("insert into flow_object (flow_object_id, name, object_type, "
                            "flow_pd_class_in, flow_pd_class_out, owner) values"
                            " (%1, '%2', %3, '%4', '%5', 'ADMIN')")
                 .arg(o.id)
                 .arg(QString::fromUtf8(o.name))
                 .arg(o.kind)
                 .arg(QLatin1String(o.in), QLatin1String(o.out)));
    exec(QStringLiteral(
        "insert into flow_pattern (flow_pattern_id, name, owner) values (41, 'Заявки', 'ADMIN')"));
    // Without the commit the rows would stay unseen by the checks that read on another connection.
    session()->Commit();
    // openList() looks the node up by its number, 1018, so it must be in the tree, and the tree
    // reloaded, before a test starts.
    env->addNode(env->testFolderId(), QStringLiteral("Бизнес процессы"), 1018,
        QStringLiteral("TFormFlowPattern"));
    env->reloadTree();
}

void TestFlowPatternDlg::cleanup()
{
    // The handlers set by the tests capture local variables by reference, so none may remain once
    // its test has returned.
    SetSelectFromNsiHandler(nullptr);
    dropEnv();
    params.reset();
}

void TestFlowPatternDlg::chartDrawnInTheEditorIsStoredAsStepsThatKeepTheirIds()
{
    auto form = openList();
    goTo(form.get(), QStringLiteral("Заявки"));
    const TObjectID pattern = TObjectID::fromInt(41);

    // three objects, the last never bound, and two connections
    withDialog(form.get(), "aEdit", [&](TFormFlowPatternDlg *dialog) {
        QVERIFY(dialog->windowTitle().startsWith(QStringLiteral("Бизнес процесс")));
        editChart(dialog, [](TFChartEditor2 *editor) {
            // The three rectangles have their centres at (70, 45), (270, 45) and (470, 45). The
            // connections below use these points as their ends, and that is how they attach to the
            // objects.
            TFlowChartObject *a = editor->CreateObjectAt(QRectF(20, 20, 100, 50));
            TFlowChartObject *b = editor->CreateObjectAt(QRectF(220, 20, 100, 50));
            TFlowChartObject *c = editor->CreateObjectAt(QRectF(420, 20, 100, 50));
            // The custom text is a list split by semicolons: field 1 is the flow object and field
            // 2 the tree node. This one binds flow object 61 and node 1017; the text set on `b`
            // binds 63 and leaves the node empty.
            a->SetCustomText(QStringLiteral(";61;1017;;;;;;;;;"));
            b->SetCustomText(QStringLiteral(";63;;;;;;;;;;"));
            // An object drawn in the editor starts with all eleven separators and no values, so
            // the fields can be addressed by number before anything is bound.
            QCOMPARE(c->CustomText(), QStringLiteral(";;;;;;;;;;;"));
            editor->CreateConnection(QPointF(70, 45), QPointF(270, 45), false);
            editor->CreateConnection(QPointF(270, 45), QPointF(470, 45), false);
            editor->accept();
        });
        QCOMPARE(dialog->Chart()->Objects().size(), 3);
        // The star shows that accepting the editor marked the dialog as changed, before anything
        // was saved.
        QVERIFY(dialog->windowTitle().startsWith(QLatin1Char('*')));
        saveScreenshot(dialog, QStringLiteral("flow_pattern_dlg"));
        dialog->btnOk()->click();
    });
    // Rows come back by id, and the checks below expect that order to match the order in which the
    // objects were drawn: 61 first, then 63, then the unbound one.
    QStringList first = steps(pattern);
    QCOMPARE(first.size(), 3);
    QCOMPARE(field(first.at(0), 1) + QLatin1Char('/') + field(first.at(0), 2),
        QStringLiteral("61/1017"));
    QCOMPARE(
        field(first.at(1), 1) + QLatin1Char('/') + field(first.at(1), 2), QStringLiteral("63/0"));
    // the unbound object has no flow object
    QCOMPARE(
        plain(QStringLiteral("select count(*) from flow_pattern_object where flow_pattern_id = 41"
                             " and coalesce(flow_object_id, 0) = 0"))
            .toInt(),
        1);
    QStringList firstLinks = links(pattern);
    QCOMPARE(firstLinks.size(), 2);
    // The links must name the ids of the step rows just written, not positions in the chart: the
    // first link goes from the first step's row to the second's.
    QCOMPARE(field(firstLinks.at(0), 1), field(first.at(0), 0));
    QCOMPARE(field(firstLinks.at(0), 2), field(first.at(1), 0));
    QCOMPARE(field(firstLinks.at(1), 1), field(first.at(1), 0));
    QCOMPARE(field(firstLinks.at(1), 2), field(first.at(2), 0));
    // The drawing itself is kept in the pattern's own row, beside the steps and links derived from
    // it.
    QVERIFY(!plain(QStringLiteral("select images from flow_pattern where flow_pattern_id = 41"))
                 .toByteArray()
                 .isEmpty());

    // saved again with a step added: the three steps and two links keep their rows
    goTo(form.get(), QStringLiteral("Заявки"));
    withDialog(form.get(), "aEdit", [&](TFormFlowPatternDlg *dialog) {
        QCOMPARE(dialog->Chart()->Objects().size(), 3);
        // The chart read back carries the row ids of its steps. They are what ties a drawn object
        // to its row, so that another save keeps the row and does not add a second one.
        QCOMPARE(dialog->Chart()->Objects().at(0)->PatternObjectId(),
            field(first.at(0), 0).toLongLong());
        editChart(dialog, [](TFChartEditor2 *editor) {
            TFlowChartObject *d = editor->CreateObjectAt(QRectF(420, 220, 100, 50));
            d->SetCustomText(QStringLiteral(";64;;;;;;;;;;"));
            // The line runs from the centre of the third object, (470, 45), to the centre of the
            // new one, (420 + 50, 220 + 25) = (470, 245).
            editor->CreateConnection(QPointF(470, 45), QPointF(470, 245), false);
            editor->accept();
        });
        dialog->btnOk()->click();
    });
    QStringList second = steps(pattern);
    QCOMPARE(second.size(), 4);
    // Whole rows are compared, so a changed id, flow object or node in any of the three old steps
    // would fail here.
    QCOMPARE(second.mid(0, 3), first);
    QCOMPARE(field(second.at(3), 1), QStringLiteral("64"));
    QStringList secondLinks = links(pattern);
    QCOMPARE(secondLinks.size(), 3);
    QCOMPARE(secondLinks.mid(0, 2), firstLinks);

    // a step taken off the chart goes, with its connections
    goTo(form.get(), QStringLiteral("Заявки"));
    withDialog(form.get(), "aEdit", [&](TFormFlowPatternDlg *dialog) {
        editChart(dialog, [](TFChartEditor2 *editor) {
            editor->Chart()->clearSelection();
            // Position 1 is the step bound to 63, the middle of the chain, so its removal cuts
            // both the link into it and the link out of it.
            editor->Chart()->Objects().at(1)->setSelected(true);
            editor->Action(QStringLiteral("aDelete"))->trigger();
            // the free ends left behind are taken off too
            for (TFlowChartConnection *c : editor->Chart()->Connections())
                if (!c->Source() || !c->Dest())
                    c->setSelected(true);
            // The second delete is needed because a connection with a free end makes the dialog
            // refuse the save.
            editor->Action(QStringLiteral("aDelete"))->trigger();
            editor->accept();
        });
        dialog->btnOk()->click();
    });
    // The rows of the other three steps stay as they were. Links 0 and 1 touched the removed step;
    // link 2, from the third object to the fourth, is the one that did not.
    QCOMPARE(steps(pattern), (QStringList {second.at(0), second.at(2), second.at(3)}));
    QCOMPARE(links(pattern), (QStringList {secondLinks.at(2)}));
}

void TestFlowPatternDlg::newPatternCommitsOnOkAndRollsBackOnCancel_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestFlowPatternDlg::newPatternCommitsOnOkAndRollsBackOnCancel()
{
    QFETCH(bool, ok);
    auto form = openList();
    withDialog(form.get(), "aInsert", [&](TFormFlowPatternDlg *dialog) {
        QCOMPARE(dialog->GetEditMode(), int(TParamsEdit::mdInsert));
        QTest::keyClicks(dialog->edName, QStringLiteral("Route"));
        editChart(dialog, [](TFChartEditor2 *editor) {
            editor->CreateObjectAt(QRectF(20, 20, 100, 50))
                ->SetCustomText(QStringLiteral(";61;;;;;;;;;;"));
            editor->accept();
        });
        // The save question appears during the click on Cancel, so its answer is arranged
        // beforehand. OK asks nothing and needs none.
        if (!ok)
            answerNo();
        (ok ? dialog->btnOk() : dialog->btnCancel())->click();
    });
    const QVariant id
        = plain(QStringLiteral("select flow_pattern_id from flow_pattern where name = 'Route'"));
    // The query finds no row after a cancel, and the value is then invalid, so validity alone
    // tells whether the pattern was stored.
    QCOMPARE(id.isValid(), ok);
    // Counted over all patterns: init() makes no steps, so a step left behind by a cancelled
    // insert would show up even without its pattern.
    QCOMPARE(plain(QStringLiteral("select count(*) from flow_pattern_object")).toInt(), ok ? 1 : 0);
    // The open list must agree with the database, showing the new row after OK and no trace of it
    // after Cancel.
    QCOMPARE(rowOf(form.get(), QStringLiteral("Route")) >= 0, ok);
    if (ok)
        QCOMPARE(steps(TObjectID::fromInt(id.toLongLong())).size(), 1);
}

void TestFlowPatternDlg::refusedSavesWriteNothingAndKeepTheDialogOpen_data()
{
    QTest::addColumn<bool>("freeEnd");
    QTest::addColumn<QString>("message");
    // The flag picks how the chart is spoiled: true adds a connection that ends in empty space,
    // false removes a step that a running instance still stands on.
    QTest::newRow("connection with a free end")
        << true << QStringLiteral("Схема содержит неправильные связи.");
    QTest::newRow("removed step followed by a monitor line")
        << false << QStringLiteral("«Оплата» удалён из схемы");
}

void TestFlowPatternDlg::refusedSavesWriteNothingAndKeepTheDialogOpen()
{
    QFETCH(bool, freeEnd);
    QFETCH(QString, message);
    // pattern 41 drawn and saved: two steps and a link
    TFlowChartData data;
    data.Objects << patternDlgObject(20, QStringLiteral(";61;;;;;;;;;;"))
                 << patternDlgObject(220, QStringLiteral(";63;;;;;;;;;;"));
    data.Connections << patternDlgLink(0, 1);
    {
        TpdFlowPattern stored(session());
        stored.Load(TObjectID::fromInt(41));
        TFlowChart chart;
        chart.SetData(data);
        // Storing the chart gives its objects their row ids, which the monitor line inserted below
        // needs. The pattern is saved afterwards so that its own row is written as well.
        StoreFlowPatternChart(&stored, &chart);
        stored.Save();
        const QList<TFlowChartObject *> &objects = chart.Objects();
        // a running instance stands on the second step
        exec(QStringLiteral("insert into flow_monitor_line (flow_monitor_line_id, name, "
                            "flow_object_id, flow_pattern_id, line_status) values (91, '91', %1, "
                            "41, 1)")
                 .arg(objects.at(1)->PatternObjectId()));
        // The list and the checks must start from committed data, otherwise the rollback on cancel
        // would take the setup away too.
        session()->Commit();
    }
    // All three parts of the stored pattern are noted now, so that the end of the test can show
    // that none of them moved.
    const QStringList before = steps(TObjectID::fromInt(41));
    const QStringList beforeLinks = links(TObjectID::fromInt(41));
    const QByteArray chartBefore
        = plain(QStringLiteral("select images from flow_pattern where flow_pattern_id = 41"))
              .toByteArray();

    auto form = openList();
    goTo(form.get(), QStringLiteral("Заявки"));
    withDialog(form.get(), "aEdit", [&](TFormFlowPatternDlg *dialog) {
        editChart(dialog, [&](TFChartEditor2 *editor) {
            if (freeEnd) {
                // The start lies in the second step. The end, (700, 400), meets nothing, as the
                // two objects cover x from 20 to 320 and y from 20 to 70.
                editor->CreateConnection(QPointF(270, 45), QPointF(700, 400), false);
            } else {
                editor->Chart()->clearSelection();
                editor->Chart()->Objects().at(1)->setSelected(true);
                editor->DeleteSelection();
                // The pattern has one connection and it led to the removed step, so all are
                // selected and deleted. With no free end left, the refusal can come from the
                // monitor line alone.
                for (TFlowChartConnection *c : editor->Chart()->Connections())
                    c->setSelected(true);
                editor->DeleteSelection();
            }
            editor->accept();
        });
        // Earlier messages are dropped so that the text found below can come only from this save.
        env->clearMessages();
        dialog->btnOk()->click();
        QVERIFY2(env->messages().join(QLatin1Char('\n')).contains(message),
            qPrintable(env->messages().join(QLatin1Char('\n'))));
        QVERIFY(dialog->isVisible());
        // Checked while the dialog is still open: the refused save must not have committed
        // anything before the cancel rolls the rest back.
        QCOMPARE(steps(TObjectID::fromInt(41)), before);
        answerNo();
        dialog->btnCancel()->click();
    });
    QCOMPARE(steps(TObjectID::fromInt(41)), before);
    QCOMPARE(links(TObjectID::fromInt(41)), beforeLinks);
    // The drawing is compared byte by byte, since a refused chart could be written even when the
    // step and link rows are left alone.
    QCOMPARE(plain(QStringLiteral("select images from flow_pattern where flow_pattern_id = 41"))
                 .toByteArray(),
        chartBefore);
    // in the working session as well: the list's transaction was rolled back
    TpdFlowPattern reread(session());
    // The checks above see committed data only; reading through the working session would also
    // show changes still pending there.
    reread.Load(TObjectID::fromInt(41));
    QCOMPARE(reread.Chart(), chartBefore);
}

void TestFlowPatternDlg::unreadableChartIsReportedAndLeavesTheStepsAlone()
{
    // The rows are made by hand with known ids, 51, 52 and 71, so the test can name exactly what
    // must survive.
    exec(QStringLiteral("insert into flow_pattern_object (flow_pattern_object_id, flow_pattern_id, "
                        "flow_object_id) values (51, 41, 61)"));
    exec(QStringLiteral("insert into flow_pattern_object (flow_pattern_object_id, flow_pattern_id, "
                        "flow_object_id) values (52, 41, 63)"));
    exec(QStringLiteral("insert into flow_link (flow_link_id, flow_pattern_id, flow_object_in_id, "
                        "flow_object_out_id) values (71, 41, 51, 52)"));
    session()->Commit();
    // a chart cut short
    TFlowChartData data;
    data.Objects << patternDlgObject(20, QStringLiteral(";61;;;;;;;;;;"));
    // Only the first 30 bytes are kept, so the data begins like a real chart but ends too early to
    // be read.
    const QByteArray damaged = data.Save().left(30);
    {
        TpdFlowPattern stored(session());
        stored.Load(TObjectID::fromInt(41));
        stored.SetChart(damaged);
        stored.Save();
        session()->Commit();
    }
    auto form = openList();
    goTo(form.get(), QStringLiteral("Заявки"));
    env->clearMessages();
    withDialog(form.get(), "aEdit", [&](TFormFlowPatternDlg *dialog) {
        // The dialog still opens for such a pattern: it raises this flag and reports the chart,
        // and the other fields can be edited.
        QVERIFY(dialog->ChartUnreadable());
        QVERIFY2(env->messages()
                     .join(QLatin1Char('\n'))
                     .contains(QStringLiteral("Схема бизнес процесса не может быть прочитана")),
            qPrintable(env->messages().join(QLatin1Char('\n'))));
        // Just the note is changed. The empty chart on screen must not be taken for an edited one,
        // or the save would delete both steps and the link.
        QTest::keyClicks(dialog->edInfo, QStringLiteral("note"));
        dialog->btnOk()->click();
    });
    QCOMPARE(plain(QStringLiteral("select info from flow_pattern where flow_pattern_id = 41"))
                 .toString(),
        QStringLiteral("note"));
    QCOMPARE(steps(TObjectID::fromInt(41)),
        (QStringList {QStringLiteral("51:61:0"), QStringLiteral("52:63:0")}));
    QCOMPARE(links(TObjectID::fromInt(41)), QStringList {QStringLiteral("71:51:52")});
    // The damaged bytes are written back or left exactly as they were, not replaced by an empty
    // chart.
    QCOMPARE(plain(QStringLiteral("select images from flow_pattern where flow_pattern_id = 41"))
                 .toByteArray(),
        damaged);
}

void TestFlowPatternDlg::userGroupComesFromItsChooser()
{
    // a step made without a chart stays when the chart is not edited
    exec(QStringLiteral("insert into flow_pattern_object (flow_pattern_object_id, flow_pattern_id, "
                        "flow_object_id) values (51, 41, 61)"));
    session()->Commit();
    QList<TNsiChoice> choices;
    // The handler takes the place of the selection window: it records the request, puts its answer
    // in `value`, and returns true as a user's choice would.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        value = QStringLiteral("КАССИРЫ");
        return true;
    });
    auto form = openList();
    goTo(form.get(), QStringLiteral("Заявки"));
    withDialog(form.get(), "aEdit", [&](TFormFlowPatternDlg *dialog) {
        dialog->edUserGroup->PressEditButton();
        QCOMPARE(dialog->edUserGroup->text(), QStringLiteral("КАССИРЫ"));
        dialog->btnOk()->click();
    });
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().NodeNum, 6060);
    // The field asks for the name as its key, so the text that comes back is stored directly as
    // the group and needs no lookup.
    QCOMPARE(choices.first().KeyFields, QStringLiteral("Name"));
    QCOMPARE(choices.first().ListType, 0);
    QCOMPARE(plain(QStringLiteral("select user_group from flow_pattern where flow_pattern_id = 41"))
                 .toString(),
        QStringLiteral("КАССИРЫ"));
    // The pattern has a step but no drawing. Saving another field must not treat the missing
    // drawing as an order to remove step 51.
    QCOMPARE(steps(TObjectID::fromInt(41)), QStringList {QStringLiteral("51:61:0")});
}

void TestFlowPatternDlg::objectDialogRefusesIncomingObjectsItCannotJoin_data()
{
    QTest::addColumn<QString>("secondSource");
    QTest::addColumn<QString>("message");
    // "Закрытие" passes TpdOrder on, "Передача" TpdInvoice
    QTest::newRow("different classes") << QStringLiteral(
        ";64;;;;;;;;;;") << QStringLiteral("Входящие объекты имеют разные ПД для связки.");
    QTest::newRow("source without a flow object")
        << QStringLiteral(";;;;;;;;;;;") << QStringLiteral("Связные объекты не определены.");
    QTest::newRow("source naming no flow object")
        << QStringLiteral(";999;;;;;;;;;;") << QStringLiteral("Связные объекты не определены.");
}

// Two sources lead into the third object, and the dialog needs one class that both of them pass
// on. The check runs before the dialog is built, so the refusal comes as an exception. The first
// source is 62 in each row; the second one varies.
void TestFlowPatternDlg::objectDialogRefusesIncomingObjectsItCannotJoin()
{
    QFETCH(QString, secondSource);
    QFETCH(QString, message);
    TFlowChart chart;
    // The chart's texts hold only flow object ids, so it needs a session to look up their classes.
    chart.SetSession(session());
    TFlowChartData data;
    data.Objects << patternDlgObject(20, QStringLiteral(";62;;;;;;;;;;"))
                 << patternDlgObject(220, secondSource) << patternDlgObject(420, QString());
    data.Connections << patternDlgLink(0, 2) << patternDlgLink(1, 2);
    chart.SetData(data);
    bool opened = false;
    // If the dialog did open it would block the test, so this closes it and remembers that it came
    // up.
    answerModal(
        [&](QWidget *w) {
            opened = true;
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
        },
        300);
    try {
        EditChartObject(&chart, chart.Objects().at(2));
        QFAIL("the dialog opened");
    } catch (const EFWError &e) {
        QCOMPARE(e.message(), message);
    }
    // The wait is a little longer than the 300 given to answerModal(), so a window that came up
    // late would be noticed before the flag is checked.
    QTest::qWait(350);
    QVERIFY(!opened);
}

void TestFlowPatternDlg::objectDialogBindsTheFlowObjectAndTheNode()
{
    TFlowChart chart;
    chart.SetSession(session());
    TFlowChartData data;
    // "Закрытие" (a close step passing TpdOrder) leads into the edited object
    data.Objects << patternDlgObject(20, QStringLiteral(";62;;;;;;;;;;"))
                 << patternDlgObject(220, QString()) << patternDlgObject(420, QString());
    data.Connections << patternDlgLink(0, 1);
    chart.SetData(data);
    // Two objects are selected but just the one at position 1 is passed for editing. This is what
    // lets the end of the test tell the shared look from the binding.
    chart.Objects().at(1)->setSelected(true);
    chart.Objects().at(2)->setSelected(true);
    QList<TNsiChoice> choices;
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        value = QVariant::fromValue(TObjectID::fromInt(63));
        return true;
    });
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFEditObject2 *>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->IncomingClass(), QStringLiteral("TpdOrder"));
        // Both values come from flow object 62 at the other end of the connection: the class it
        // passes on and its kind, 1.
        QCOMPARE(dialog->IncomingKind(), 1);
        QCOMPARE(dialog->cbShapeType->count(), 10);
        QCOMPARE(dialog->cbShapeType->itemText(9), QStringLiteral("Hexagon"));
        QCOMPARE(dialog->cbTextLayout->count(), 9);
        QCOMPARE(dialog->cbTextLayout->currentText(), QStringLiteral("Center-Center"));
        dialog->btnFlowObject->click();
        QCOMPARE(dialog->edFlowObject->text(), QStringLiteral("Оплата"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Бизнес операция"));
        dialog->cbShapeType->setCurrentIndex(2);
        // The x is refused while typing, so "1x017" leaves 1017 in the field.
        QTest::keyClicks(dialog->edTreeNum, QStringLiteral("1x017"));
        saveScreenshot(dialog, QStringLiteral("flow_chart_object_dlg"));
        dialog->btnOk->click();
    });
    QVERIFY(EditChartObject(&chart, chart.Objects().at(1)));
    // the chooser offers the objects that take the incoming class
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().NodeNum, 1017);
    QCOMPARE(choices.first().KeyFields, QStringLiteral("ID"));
    QCOMPARE(choices.first().ListType, 1);
    QCOMPARE(choices.first().ListParam.toString(), QStringLiteral("TpdOrder"));
    TFlowChartObject *edited = chart.Objects().at(1);
    // The object's text is built from the kind's name, an empty line and the flow object's name,
    // replacing the "Object" it was drawn with.
    QCOMPARE(edited->Text(), QStringLiteral("Бизнес операция\r\n\r\nОплата"));
    QCOMPARE(FlowChartCustomText::Field(edited->CustomText(), 1), QStringLiteral("63"));
    // the node field takes digits only
    QCOMPARE(FlowChartCustomText::Field(edited->CustomText(), 2), QStringLiteral("1017"));
    // The edited object had an empty text; it now has the full set of separators with fields 1 and
    // 2 filled.
    QCOMPARE(edited->CustomText(), QStringLiteral(";63;1017;;;;;;;;;"));
    // the other selected object takes the look, not the binding
    TFlowChartObject *other = chart.Objects().at(2);
    QCOMPARE(other->Data().Shape, 2);
    QCOMPARE(other->Text(), QStringLiteral("Object"));
    QCOMPARE(other->CustomText(), QString());

    // without incoming connections: list type 2 with no class; a cancel changes nothing
    choices.clear();
    // The handler still answers 63 when the button is pressed, so the dialog does hold a new
    // choice when it is cancelled. The custom text must nevertheless keep 62.
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFEditObject2 *>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->edFlowObject->text(), QStringLiteral("Закрытие"));
        dialog->btnFlowObject->click();
        dialog->btnCancel->click();
    });
    QVERIFY(!EditChartObject(&chart, chart.Objects().at(0)));
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().ListType, 2);
    QCOMPARE(chart.Objects().at(0)->CustomText(), QStringLiteral(";62;;;;;;;;;;"));
}

QTEST_MAIN(TestFlowPatternDlg)
#include "tst_flow_pattern_dlg.moc"
