// The monitor windows of workflow instances on Firebird, driven through their actions and popup
// items on the offscreen platform, with a screenshot of each: the start through the pattern
// chooser, forward and back in the frame and in the list window, the tabs of the two-level
// window, and the lines of steps the user may not see.
#include <flow/tests/workflow_fixture.h>

#include <flow/windows/flow_monitor_forms.h>

#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_messages.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <testing/widget_test.h>

#include <QLabel>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>

namespace zelmar::testing {
namespace {

class FlowMonitorFormsTest : public WorkflowTest
{
protected:
    void SetUp() override
    {
        WorkflowTest::SetUp();
        oldForms = FormFolder();
        oldReports = ReportsFolder();
        FormFolder() = folder.path();
        ReportsFolder() = folder.path();
        oldMessage = SetShowMessageHandler([this](const QString &text) { messages << text; });
        // A -> P (close procedure P1) -> B
        pt = pattern(QStringLiteral("Цепочка"));
        objA = object(QStringLiteral("A"), FlowStep::Operation, pa);
        a = node(pt, objA);
        p = node(pt, object(QStringLiteral("P"), FlowStep::Close, nullptr, QStringLiteral("P1")));
        b = node(pt, object(QStringLiteral("B"), FlowStep::Operation, pb));
        link(pt, a, p);
        link(pt, p, b);
        session->Commit();
    }
    void TearDown() override
    {
        frame.reset();
        SetShowMessageHandler(oldMessage);
        FormFolder() = oldForms;
        ReportsFolder() = oldReports;
        WorkflowTest::TearDown();
    }

    TFrameFlowMonitor *showFrame()
    {
        frame = std::make_unique<TFrameFlowMonitor>();
        frame->SetSession(session);
        frame->resize(900, 300);
        frame->show();
        frame->Refresh();
        QApplication::processEvents();
        return frame.get();
    }
    static QAction *item(QMenu *menu, const char *name)
    {
        QAction *action = menu->findChild<QAction *>(QLatin1String(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // The ids of a view's lines in id order.
    static QList<TObjectID> idsOf(TPDListDataset *view)
    {
        QList<TObjectID> ids;
        if (TPDList *list = view->PDList())
            for (int i = 0; i < list->Count(); ++i)
                ids << list->Item(i)->GetID();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static void goToLine(TPDListDataset *view, TObjectID id)
    {
        ASSERT_TRUE(view->Locate(QStringLiteral("ID"), QVariant::fromValue(id)))
            << IDToStr(id).toStdString();
    }
    // A line of step P after the start line, not yet passed (as a chain that stopped there).
    TObjectID waitingProcedureLine(TObjectID parent)
    {
        TpdFlowMonitorLine line(session);
        line.SetFlowPatternId(pt);
        line.SetFlowPatternObjectId(p);
        line.SetMonitorStatusInt(LineStatus::InWork);
        line.SetParentId(parent);
        line.SetName(IDToStr(parent));
        line.SetModified(true);
        line.Save();
        session->Commit();
        return line.GetID();
    }
    std::unique_ptr<TFormFlowMonitor> openList(int listType = 0, const QVariant &param = QVariant())
    {
        params = std::make_unique<TParamsDBGrid>();
        params->TreeNode = OpsTest::node;
        params->ListType = listType;
        params->ListParam = param;
        std::unique_ptr<TFormFlowMonitor> form(
            static_cast<TFormFlowMonitor *>(TFormBaseDBGrid::CreateWithParams(
                &TFormFlowMonitor::staticMetaObject, params.get(), QString())));
        form->ListType = listType;
        form->resize(900, 300);
        form->show();
        QApplication::processEvents();
        return form;
    }

    TShowMessageHandler oldMessage;
    QTemporaryDir folder;
    QString oldForms;
    QString oldReports;
    QStringList messages;
    std::unique_ptr<TFrameFlowMonitor> frame;
    std::unique_ptr<TParamsDBGrid> params;
    TObjectID pt, objA, a, p, b;
};

TEST_F(FlowMonitorFormsTest, FrameStartsMovesForwardAndUndoes)
{
    TFrameFlowMonitor *f = showFrame();
    EXPECT_TRUE(idsOf(f->FDataset()).isEmpty());
    // nothing to delete in an empty list
    f->Action(QStringLiteral("aDelete"))->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // insert: the pattern chosen from book 1018, the new line current
    chosen = pt;
    f->Action(QStringLiteral("aInsert"))->trigger();
    ASSERT_EQ(chooser.size(), 1);
    EXPECT_EQ(chooser.at(0).book, 1018);
    EXPECT_EQ(chooser.at(0).listType, 0);
    const QList<TObjectID> started = idsOf(f->FDataset());
    ASSERT_EQ(started.size(), 1);
    const TObjectID first = started.at(0);
    ASSERT_NE(f->CurrentLine(), nullptr);
    EXPECT_EQ(f->CurrentLine()->GetID(), first);
    EXPECT_EQ(row(first).status, LineStatus::New);
    EXPECT_EQ(f->DBGrid()->column(f->DBGrid()->columnByField(QStringLiteral("Name"))).caption,
        QStringLiteral("\"№ экз. б/п"));

    // forward on the new operation: its document through the add dialog
    QMenu *menu = f->pmMainMenu();
    item(menu, "pmForward")->trigger();
    EXPECT_EQ(dialogs, QStringList {QStringLiteral("0")});
    EXPECT_EQ(row(first).status, LineStatus::InWork);
    const TObjectID docA = docOfLine(first);
    // forward again: closed, the procedure passed, the next operation waiting
    goToLine(f->FDataset(), first);
    item(menu, "pmForward")->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    const QList<TObjectID> after = linesAfter(first);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(idsOf(f->FDataset()), (QList<TObjectID> {first, after.at(0), after.at(1)}));
    EXPECT_EQ(calls, QStringList {QStringLiteral("P1:") + IDToStr(docA)});
    saveScreenshot(f, QStringLiteral("flow_monitor_frame"));

    // "Вперед" on the procedure line does nothing in the frame
    goToLine(f->FDataset(), after.at(0));
    item(menu, "pmForward")->trigger();
    EXPECT_EQ(linesAfter(first).size(), 2);
    EXPECT_EQ(calls.size(), 1);

    // "Назад" on the new operation (status 0) deletes it after the question and reopens A
    goToLine(f->FDataset(), after.at(1));
    item(menu, "pmBack")->trigger();
    EXPECT_EQ(questions, QStringList {QStringLiteral("Удалить запись?")});
    EXPECT_TRUE(linesAfter(first).isEmpty());
    EXPECT_EQ(row(first).status, LineStatus::InWork);
    EXPECT_EQ(row(first).child, TObjectID());
    EXPECT_EQ(status(docA), 1);
    EXPECT_EQ(idsOf(f->FDataset()), QList<TObjectID> {first});

    // "Назад" on the line in work: on No nothing changes, on Yes its document and the line go
    goToLine(f->FDataset(), first);
    answer = false;
    item(menu, "pmBack")->trigger();
    EXPECT_EQ(row(first).status, LineStatus::InWork);
    answer = true;
    item(menu, "pmBack")->trigger();
    EXPECT_EQ(row(first).status, -1);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from test_flow_doc where id = ") + IDToStr(docA)), 0);
    EXPECT_TRUE(idsOf(f->FDataset()).isEmpty());
}

TEST_F(FlowMonitorFormsTest, FrameBackMovesAClosedLineBackAndFailuresAreSaidAfterTheRollback)
{
    const TObjectID first = startedWithDocument(pt);
    ASSERT_TRUE(run(FlowOp::Close, first));
    TFrameFlowMonitor *f = showFrame();
    ASSERT_EQ(idsOf(f->FDataset()).size(), 3);
    // a closed operation with a following line cannot move back: said after the rollback
    goToLine(f->FDataset(), first);
    item(f->pmMainMenu(), "pmBack")->trigger();
    EXPECT_EQ(
        messages, QStringList {QStringLiteral("Открытие не возможно. Операция не последняя.")});
    EXPECT_EQ(idsOf(f->FDataset()).size(), 3);
    // a close procedure that fails: the chain rolls back and the list shows no line it began
    exec(QStringLiteral("update flow_object set proc = 'BOOM' where name = 'P'"));
    session->Commit();
    const TObjectID second = startedWithDocument(pt);
    f->Refresh();
    goToLine(f->FDataset(), second);
    messages.clear();
    item(f->pmMainMenu(), "pmForward")->trigger();
    EXPECT_EQ(messages, QStringList {QStringLiteral("сбой процедуры")});
    EXPECT_EQ(row(second).status, LineStatus::InWork);
    EXPECT_TRUE(linesAfter(second).isEmpty());
    QList<TObjectID> shown = idsOf(f->FDataset());
    EXPECT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown.contains(second));

    // a closed last line moves back: its document is reopened and the line is in work again
    const TObjectID single = pattern(QStringLiteral("Один шаг"));
    node(single, objA);
    session->Commit();
    const TObjectID alone = startedWithDocument(single);
    ASSERT_TRUE(run(FlowOp::Close, alone));
    ASSERT_EQ(row(alone).status, LineStatus::Closed);
    EXPECT_EQ(status(docOfLine(alone)), 2);
    f->Refresh();
    goToLine(f->FDataset(), alone);
    messages.clear();
    questions.clear();
    item(f->pmMainMenu(), "pmBack")->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(row(alone).status, LineStatus::InWork);
    EXPECT_EQ(status(docOfLine(alone)), 1);
}

TEST_F(FlowMonitorFormsTest, ListWindowMovesAnyLineAndListsTheOthersAtTheObject)
{
    const TObjectID first = startedWithDocument(pt);
    const TObjectID waiting = waitingProcedureLine(first);
    // the frame leaves a procedure line where it is
    TFrameFlowMonitor *f = showFrame();
    goToLine(f->FDataset(), waiting);
    item(f->pmMainMenu(), "pmForward")->trigger();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(row(waiting).status, LineStatus::InWork);

    auto form = openList();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Монитор б/о"));
    const auto *kindLabel = form->findChild<QLabel *>(QStringLiteral("lbObjectType"));
    ASSERT_TRUE(kindLabel);
    EXPECT_EQ(kindLabel->text(), QStringLiteral("Тип бизнес объекта"));
    EXPECT_EQ(item(form->pmMainMenu(), "pmForward")->shortcut(),
        QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    goToLine(form->Dataset(), waiting);
    item(form->pmMainMenu(), "pmForward")->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(calls, QStringList {QStringLiteral("P1:") + IDToStr(docOfLine(first))});
    EXPECT_EQ(row(waiting).status, LineStatus::Closed);
    const QList<TObjectID> after = linesAfter(waiting);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(row(after.at(0)).step, b);
    EXPECT_TRUE(idsOf(form->Dataset()).contains(after.at(0)));
    saveScreenshot(form.get(), QStringLiteral("flow_monitor_list"));

    // "Назад" on the new operation, which has no document yet: the line goes without making a
    // document, and the steps behind it are undone back to the start: the procedure line, and
    // the first operation, whose document the fake procedure left in work, with its document
    const int docs = count(QStringLiteral("select count(*) from test_flow_doc"));
    goToLine(form->Dataset(), after.at(0));
    item(form->pmMainMenu(), "pmBack")->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc")), docs - 1);
    EXPECT_EQ(row(after.at(0)).status, -1);
    EXPECT_EQ(row(waiting).status, -1);
    EXPECT_EQ(row(first).status, -1);
    EXPECT_FALSE(idsOf(form->Dataset()).contains(after.at(0)));

    // list type 1: the other lines in status 1 at the steps of flow object A
    const TObjectID other = startedWithDocument(pt);
    auto atObject = openList(TFormFlowMonitor::AtObjectListType,
        QVariantList {QVariant::fromValue(objA), QVariant::fromValue(first), LineStatus::InWork});
    EXPECT_EQ(idsOf(atObject->Dataset()), QList<TObjectID> {other});
}

TEST_F(FlowMonitorFormsTest, TwoLevelWindowMovesALineClosedInWorkToTheProcessedTab)
{
    const TObjectID first = startedWithDocument(pt);
    TFormFlowMonitor2 window;
    window.resize(900, 400);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Монитор бизнес процесов"));
    ASSERT_EQ(window.pcMain->count(), 3);
    EXPECT_EQ(window.pcMain->tabText(1), QStringLiteral("Обработанные"));
    EXPECT_EQ(window.pcMain->currentIndex(), 0);
    EXPECT_EQ(idsOf(window.FrameWork->FDataset()), QList<TObjectID> {first});
    window.pcMain->setCurrentIndex(1);
    EXPECT_TRUE(idsOf(window.FrameClosed->FDataset()).isEmpty());
    window.pcMain->setCurrentIndex(0);

    goToLine(window.FrameWork->FDataset(), first);
    item(window.FrameWork->pmMainMenu(), "pmForward")->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    const QList<TObjectID> after = linesAfter(first);
    ASSERT_EQ(after.size(), 2);
    // the closed start line and the passed procedure line left "В работе" for "Обработанные"
    EXPECT_EQ(idsOf(window.FrameWork->FDataset()), QList<TObjectID> {after.at(1)});
    EXPECT_EQ(idsOf(window.FrameClosed->FDataset()), (QList<TObjectID> {first, after.at(0)}));
    window.pcMain->setCurrentIndex(2);
    EXPECT_EQ(idsOf(window.FrameMy->FDataset()).size(), 3);
    window.pcMain->setCurrentIndex(1);
    saveScreenshot(&window, QStringLiteral("flow_monitor_two_level"));
}

TEST_F(FlowMonitorFormsTest, LinesOfHiddenNodesAreLeftOutAndAMissingNodeIsNamed)
{
    TpdTree *hidden = addNode(rootId(), QStringLiteral("Скрытый"), 0, 7060);
    keep.emplace_back(hidden);
    const TObjectID pHidden = pattern(QStringLiteral("Скрытый"));
    node(pHidden, object(QStringLiteral("H"), FlowStep::Operation, pa), 7060);
    const TObjectID pMissing = pattern(QStringLiteral("Без узла"));
    const TObjectID missingStep
        = node(pMissing, object(QStringLiteral("M"), FlowStep::Operation, pa), 0);
    session->Commit();
    actAs({}, QStringLiteral("IVANOV"));
    keep.emplace_back(addRights(hidden, ActiveUser(), QStringLiteral("0")));
    session->Commit();
    LoadTreeRoot(session);
    LoadUserRights(session);
    const TObjectID seen = start(pt);
    start(pHidden);
    const TObjectID noNode = start(pMissing);

    TFrameFlowMonitor *f = showFrame();
    EXPECT_EQ(idsOf(f->FDataset()), (QList<TObjectID> {seen, noNode}));
    // after an operation too
    chosen = pHidden;
    f->Action(QStringLiteral("aInsert"))->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(idsOf(f->FDataset()), (QList<TObjectID> {seen, noNode}));

    exec(QStringLiteral(
             "update flow_pattern_object set tree_num = 77 where flow_pattern_object_id = ")
        + IDToStr(missingStep));
    session->Commit();
    f->Action(QStringLiteral("aRefresh"))->trigger();
    EXPECT_EQ(messages, QStringList {QStringLiteral("Узел дерева 77 не найден.")});
}

} // namespace
} // namespace zelmar::testing
