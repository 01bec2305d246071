// Workflow patterns and monitor lines on Firebird: definitions, the steps' action on documents,
// starting an instance and moving its lines forward, back and out, with fake procedures, a
// fake document dialog and the choosers answered through the hook.
#include "workflow_fixture.h"

#include <algorithm>

namespace zelmar::testing {
namespace {

// Follows one instance through operation A, procedure P and operation B. A confirmed dialog and
// the closing are two separate Close commands on the same line, and the second one runs through
// procedure steps until it meets an operation, which has to wait for its own document.
TEST_F(WorkflowTest, StartAndForwardCreateTheDocumentThenPassProcedureSteps)
{
    const TObjectID pt = pattern(QStringLiteral("Цепочка"));
    const TObjectID a = node(pt, object(QStringLiteral("A"), FlowStep::Operation, pa));
    const TObjectID p
        = node(pt, object(QStringLiteral("P"), FlowStep::Close, nullptr, QStringLiteral("P1")));
    const TObjectID b = node(pt, object(QStringLiteral("B"), FlowStep::Operation, pb));
    link(pt, a, p);
    link(pt, p, b);
    session->Commit();

    const TObjectID first = start(pt);
    LineRow r = row(first);
    EXPECT_EQ(r.status, LineStatus::New);
    EXPECT_EQ(r.name, IDToStr(first));
    EXPECT_EQ(r.step, a);

    // Forward on a new business operation opens the add dialog instead of closing.
    ASSERT_TRUE(run(FlowOp::Close, first));
    // The add dialog is recorded as "0"; an edit dialog leaves "1".
    EXPECT_EQ(dialogs, QStringList {QStringLiteral("0")});
    r = row(first);
    EXPECT_EQ(r.status, LineStatus::InWork);
    const TObjectID docA = docOfLine(first);
    ASSERT_FALSE(docA.isNull());
    // Line and document point at each other: the line gives docA, and the document must hold the
    // line's id.
    EXPECT_EQ(value(QStringLiteral("select flow_monitor_line_id from test_flow_doc where id = ")
                  + IDToStr(docA))
                  .toString(),
        IDToStr(first));
    EXPECT_TRUE(linesAfter(first).isEmpty()) << "a confirmed dialog does not move the line on";
    EXPECT_TRUE(r.info.startsWith(QStringLiteral("Документ "))) << r.info.toStdString();

    ASSERT_TRUE(run(FlowOp::Close, first));
    // Closing the line also closes its document, from status 1 to 2, and P1 is handed that same
    // document.
    EXPECT_EQ(status(docA), 2);
    EXPECT_EQ(calls, QStringList {QStringLiteral("P1:") + IDToStr(docA)});
    const QList<TObjectID> after = linesAfter(first);
    ASSERT_EQ(after.size(), 2);
    // linesAfter follows the chain, so the procedure's line comes first and the waiting operation
    // second. The procedure's line is closed at once, since nobody has to act on it.
    const LineRow procLine = row(after.at(0));
    const LineRow opLine = row(after.at(1));
    EXPECT_EQ(procLine.step, p);
    EXPECT_EQ(procLine.status, LineStatus::Closed);
    EXPECT_EQ(procLine.parent, first);
    // The lines form a chain in both directions: first points to the procedure's line, which
    // points to B's line, and the procedure's line names first as its parent. Going back relies on
    // these links.
    EXPECT_EQ(procLine.child, after.at(1));
    EXPECT_EQ(opLine.step, b);
    EXPECT_EQ(opLine.status, LineStatus::New);
    EXPECT_EQ(row(first).status, LineStatus::Closed);
    EXPECT_EQ(row(first).child, after.at(0));
    // Each new line takes over the name and the document text of the first one, so all lines of an
    // instance can be recognised as belonging together.
    for (const LineRow &l : {procLine, opLine}) {
        EXPECT_EQ(l.name, IDToStr(first));
        EXPECT_EQ(l.info, row(first).info);
    }
}

// An export step yields a document for the operation behind it, so that operation's line starts as
// Imported with its document already attached, not as New and waiting for the add dialog.
TEST_F(WorkflowTest, ExportStepHandsItsResultToTheNextOperation)
{
    const TObjectID pt = pattern(QStringLiteral("Экспорт"));
    const TObjectID a = node(pt, object(QStringLiteral("A"), FlowStep::Operation, pa));
    const TObjectID e
        = node(pt, object(QStringLiteral("E"), FlowStep::Export, nullptr, QStringLiteral("EXP")));
    const TObjectID b = node(pt, object(QStringLiteral("B"), FlowStep::Operation, pb));
    link(pt, a, e);
    link(pt, e, b);
    session->Commit();
    const TObjectID first = startedWithDocument(pt);
    ASSERT_TRUE(run(FlowOp::Close, first));
    const QList<TObjectID> after = linesAfter(first);
    ASSERT_EQ(after.size(), 2);
    const LineRow imported = row(after.at(1));
    EXPECT_EQ(imported.step, b);
    EXPECT_EQ(imported.status, LineStatus::Imported);
    ASSERT_EQ(calls.size(), 1);
    // The routine receives the document of the closed operation and also the process of the
    // operation that follows, pb, because its result has to belong to that process.
    EXPECT_EQ(calls.at(0),
        QStringLiteral("EXP:") + IDToStr(docOfLine(first)) + QLatin1Char(':')
            + IDToStr(pb->GetID()));
    // idDoc is read as a floating point number and has to be turned back into an id before it can
    // go into the query.
    EXPECT_EQ(value(QStringLiteral("select flow_process_in_id from test_flow_doc where id = ")
                  + IDToStr(TObjectID::fromDouble(imported.idDoc)))
                  .toString(),
        IDToStr(pb->GetID()));
    EXPECT_EQ(row(after.at(0)).child, after.at(1));
}

// The step after the export is a procedure, so nobody could take the exported document. The error
// comes up in the middle of the chain, when A has already been closed, and must undo that too.
TEST_F(WorkflowTest, ExportWithoutFollowingOperationRollsTheChainBack)
{
    const TObjectID pt = pattern(QStringLiteral("Экспорт без операции"));
    const TObjectID a = node(pt, object(QStringLiteral("A"), FlowStep::Operation, pa));
    const TObjectID e
        = node(pt, object(QStringLiteral("E"), FlowStep::Export, nullptr, QStringLiteral("EXP")));
    const TObjectID p
        = node(pt, object(QStringLiteral("P"), FlowStep::Close, nullptr, QStringLiteral("P1")));
    link(pt, a, e);
    link(pt, e, p);
    session->Commit();
    const TObjectID first = startedWithDocument(pt);
    const TObjectID docA = docOfLine(first);
    EXPECT_EQ(failure([&] { run(FlowOp::Close, first); }),
        QStringLiteral("Неверный бизнес процесс. После процедуры экспорта нет операции."));
    EXPECT_EQ(row(first).status, LineStatus::InWork);
    EXPECT_TRUE(linesAfter(first).isEmpty());
    // Back at 1: the closing of the document belongs to the same transaction as the lines.
    EXPECT_EQ(status(docA), 1);
}

// Sets two kinds of branching side by side: a condition with two exits opens a line for both of
// them without asking, a choice step asks the user for one.
TEST_F(WorkflowTest, ConditionForksAndChoiceCancelRollsBack)
{
    const TObjectID pt = pattern(QStringLiteral("Развилка"));
    const TObjectID a = node(pt, object(QStringLiteral("A"), FlowStep::Operation, pa));
    const TObjectID c = node(pt, object(QStringLiteral("C"), FlowStep::Condition));
    const TObjectID b1 = node(pt, object(QStringLiteral("B1"), FlowStep::Operation, pb));
    const TObjectID b2 = node(pt, object(QStringLiteral("B2"), FlowStep::Operation, pb));
    link(pt, a, c);
    link(pt, c, b1);
    link(pt, c, b2);
    session->Commit();
    const TObjectID first = startedWithDocument(pt);
    ASSERT_TRUE(run(FlowOp::Close, first));
    const QList<TObjectID> after = linesAfter(first);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(row(after.at(0)).step, c);
    EXPECT_EQ(row(after.at(1)).step, b1);
    EXPECT_EQ(row(after.at(2)).step, b2);
    // A line has room for one child only; after a fork it holds the last of the new lines, here
    // B2's.
    EXPECT_EQ(row(after.at(0)).child, after.at(2));
    EXPECT_TRUE(chooser.isEmpty());

    // A choice step whose chooser is cancelled: the step before it goes back as well.
    const TObjectID pt2 = pattern(QStringLiteral("Выбор"));
    const TObjectID a2 = node(pt2, object(QStringLiteral("A2"), FlowStep::Operation, pa));
    const TObjectID h = node(pt2, object(QStringLiteral("H"), FlowStep::Choice));
    const TObjectID d = node(pt2, object(QStringLiteral("D"), FlowStep::Operation, pb));
    link(pt2, a2, h);
    link(pt2, h, d);
    session->Commit();
    const TObjectID first2 = startedWithDocument(pt2);
    const TObjectID doc2 = docOfLine(first2);
    // No object has been chosen yet, which the hook answers as a cancelled chooser. The cancel
    // surfaces as an error, so the whole command is rolled back, the closing of A2 included.
    EXPECT_EQ(failure([&] { run(FlowOp::Close, first2); }),
        QStringLiteral("Операция отменена пользователем."));
    ASSERT_EQ(chooser.size(), 1);
    EXPECT_EQ(chooser.at(0).book, 1019);
    EXPECT_EQ(chooser.at(0).listType, 1);
    // The chooser gets the pattern first and then the step, the same two values that CreateChoose
    // takes further down to build the list of objects on offer.
    EXPECT_EQ(chooser.at(0).param.toList().value(0).value<TObjectID>(), pt2);
    EXPECT_EQ(chooser.at(0).param.toList().value(1).value<TObjectID>(), h);
    EXPECT_EQ(row(first2).status, LineStatus::InWork);
    EXPECT_TRUE(linesAfter(first2).isEmpty());
    EXPECT_EQ(status(doc2), 1);

    // Chosen: the chain goes on to the chosen object.
    chosen = d;
    ASSERT_TRUE(run(FlowOp::Close, first2));
    const QList<TObjectID> after2 = linesAfter(first2);
    ASSERT_EQ(after2.size(), 2);
    EXPECT_EQ(row(after2.at(1)).step, d);
    EXPECT_EQ(row(after2.at(1)).status, LineStatus::New);
    std::unique_ptr<TpdFlowPatternObjectList> offered(
        TpdFlowPatternObjectList::CreateChoose(session, pt2, h));
    // Only D is offered, the one object that a link from H leads to; A2 is in the same pattern but
    // lies before the step.
    ASSERT_EQ(offered->Count(), 1);
    EXPECT_EQ(offered->Item(0)->GetID(), d);
}

// Checks first what is refused while the chain is A, P, B, then takes the chain back to A and
// removes A itself. The order counts, because A can be reopened or deleted only once nothing
// follows it.
TEST_F(WorkflowTest, BackAndDeleteUndoTheLastSteps)
{
    const TObjectID pt = pattern(QStringLiteral("Назад"));
    const TObjectID a = node(pt, object(QStringLiteral("A"), FlowStep::Operation, pa));
    const TObjectID p
        = node(pt, object(QStringLiteral("P"), FlowStep::Close, nullptr, QStringLiteral("P1")));
    const TObjectID b = node(pt, object(QStringLiteral("B"), FlowStep::Operation, pb));
    link(pt, a, p);
    link(pt, p, b);
    session->Commit();
    const TObjectID first = startedWithDocument(pt);
    const TObjectID docA = docOfLine(first);
    ASSERT_TRUE(run(FlowOp::Close, first));
    const QList<TObjectID> after = linesAfter(first);
    ASSERT_EQ(after.size(), 2);
    const TObjectID procLine = after.at(0);
    const TObjectID last = after.at(1);

    // Other lines follow the first one, so it cannot be reopened on its own; the way back starts
    // at the end of the chain.
    EXPECT_EQ(failure([&] { run(FlowOp::Reopen, first); }),
        QStringLiteral("Открытие не возможно. Операция не последняя."));
    // B's line is still New and has no document that could be edited.
    EXPECT_EQ(failure([&] { run(FlowOp::Edit, last); }),
        QStringLiteral("Редактирование невозможно. Документ не готов."));
    EXPECT_EQ(failure([&] { run(FlowOp::Delete, procLine); }),
        QStringLiteral("Удаление не возможно. Удалить можно только операцию."));

    // The last operation gets its document, then goes back while that is in work: the document
    // and the line go, the procedure step is undone and the first operation reopened.
    ASSERT_TRUE(run(FlowOp::Close, last));
    const TObjectID docB = docOfLine(last);
    ASSERT_FALSE(docB.isNull());
    ASSERT_TRUE(run(FlowOp::Reopen, last));
    // A status of -1 from row() means that the line no longer exists. One command on B's line
    // removes that line and the procedure's, up to the nearest operation before them.
    EXPECT_EQ(row(last).status, -1);
    EXPECT_EQ(row(procLine).status, -1);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from test_flow_doc where id = ") + IDToStr(docB))
            .toInt(),
        0);
    EXPECT_EQ(row(first).status, LineStatus::InWork);
    // The link to the removed lines has to go as well, or the first line would still count as
    // having a successor and the delete below would be refused.
    EXPECT_TRUE(row(first).child.isNull());
    EXPECT_EQ(status(docA), 1);

    // Deleting the first operation while in work takes its document with it.
    ASSERT_TRUE(run(FlowOp::Delete, first));
    EXPECT_EQ(row(first).status, -1);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from test_flow_doc where id = ") + IDToStr(docA))
            .toInt(),
        0);
}

// The chain ends on a procedure, so its line is the last one and may be taken back itself, unlike
// the procedure line in the middle of a chain. Going back calls the step's own back procedure, O1.
TEST_F(WorkflowTest, BackOnALastProcedureLineReopensTheOperationAndClosedLinesStay)
{
    const TObjectID pt = pattern(QStringLiteral("Конец на процедуре"));
    const TObjectID a = node(pt, object(QStringLiteral("A"), FlowStep::Operation, pa));
    const TObjectID p = node(pt,
        object(QStringLiteral("P"), FlowStep::Close, nullptr, QStringLiteral("P1"),
            QStringLiteral("O1")));
    link(pt, a, p);
    session->Commit();
    const TObjectID first = startedWithDocument(pt);
    const TObjectID docA = docOfLine(first);
    ASSERT_TRUE(run(FlowOp::Close, first));
    const QList<TObjectID> after = linesAfter(first);
    ASSERT_EQ(after.size(), 1);
    ASSERT_TRUE(run(FlowOp::Reopen, after.at(0)));
    EXPECT_EQ(row(after.at(0)).status, -1);
    EXPECT_EQ(row(first).status, LineStatus::InWork);
    EXPECT_EQ(status(docA), 1);
    // Looks for O1 anywhere in the list, because the way forward has already left the call of P1
    // there.
    EXPECT_TRUE(calls.contains(QStringLiteral("O1")));

    // A closed operation with no following line is not deleted.
    const TObjectID pt2 = pattern(QStringLiteral("Одна операция"));
    node(pt2, object(QStringLiteral("A"), FlowStep::Operation, pa));
    session->Commit();
    // This line is the last of its chain, so only its closed state can be the reason for the
    // refusal.
    const TObjectID only = startedWithDocument(pt2);
    ASSERT_TRUE(run(FlowOp::Close, only));
    EXPECT_EQ(row(only).status, LineStatus::Closed);
    EXPECT_EQ(failure([&] { run(FlowOp::Delete, only); }),
        QStringLiteral("Удаление не возможно. Документ закрыт."));
    EXPECT_EQ(row(only).status, LineStatus::Closed);
}

// Calls Process directly on objects that are not stored, without a monitor command around it. The
// second argument is true for forward and false for back, and deleted reports whether the document
// went. Pattern and step are read from the line, so moving the line to another step changes which
// exits are found.
TEST_F(WorkflowTest, ProcessPerStepKind)
{
    const TObjectID pt = pattern(QStringLiteral("Шаги"));
    const TObjectID a = node(pt, object(QStringLiteral("A"), FlowStep::Operation, pa));
    const TObjectID c = node(pt, object(QStringLiteral("Условие"), FlowStep::Condition));
    const TObjectID x = node(pt, object(QStringLiteral("X"), FlowStep::Operation, pb));
    const TObjectID y = node(pt, object(QStringLiteral("Y"), FlowStep::Operation, pb));
    link(pt, a, c);
    link(pt, c, x);
    link(pt, c, y);
    session->Commit();
    // Lives in memory only; Process needs nothing from it but the pattern and the step.
    TpdFlowMonitorLine line(session);
    line.SetFlowPatternId(pt);
    line.SetFlowPatternObjectId(c);
    TpdTestDoc *doc = addDoc(pa, 1);
    keep.emplace_back(doc);
    // Starts as true so that the check after the first call proves Process clears it, even when
    // the call ends in an error.
    bool deleted = true;

    TpdFlowObject noProc(session);
    noProc.SetName(QStringLiteral("Закрытие"));
    noProc.SetObjectTypeInt(FlowStep::Close);
    EXPECT_EQ(failure([&] { noProc.Process(doc, true, deleted, TObjectID(), &line); }),
        QStringLiteral("Не заполнена процедура в бизнес объекте Закрытие."));
    EXPECT_FALSE(deleted);

    // Back on a close step without a back procedure changes nothing.
    noProc.SetProcString(QStringLiteral("BOOM"));
    EXPECT_TRUE(noProc.Process(doc, false, deleted, TObjectID(), &line).isNull());
    EXPECT_TRUE(calls.isEmpty());
    // The same object run forward does call the procedure, and its error arrives with its own
    // text.
    EXPECT_EQ(failure([&] { noProc.Process(doc, true, deleted, TObjectID(), &line); }),
        QStringLiteral("сбой процедуры"));

    TpdFlowObject condition(session);
    condition.SetName(QStringLiteral("Условие"));
    condition.SetObjectTypeInt(FlowStep::Condition);
    // The chooser is cancelled here too, but a condition run directly reports it in other words
    // than a cancelled choice step does.
    EXPECT_EQ(failure([&] { condition.Process(doc, true, deleted, TObjectID(), &line); }),
        QStringLiteral("Прервано пользователем."));
    ASSERT_EQ(chooser.size(), 1);
    EXPECT_EQ(chooser.at(0).book, 7706);
    EXPECT_EQ(chooser.at(0).listType, 1);
    // The exits of step c go to the chooser as one text, "( x, y )" with the ids in place of the
    // names, and in the order in which they were linked.
    EXPECT_EQ(chooser.at(0).param.toString(),
        QStringLiteral("( ") + IDToStr(x) + QStringLiteral(", ") + IDToStr(y)
            + QStringLiteral(" )"));
    chosen = y;
    EXPECT_EQ(condition.Process(doc, true, deleted, TObjectID(), &line), y);
    // The book's list form takes that text through OpenByIds.
    std::unique_ptr<TpdFlowPatternObjectList> offered(
        TpdFlowPatternObjectList::CreateByIds(session, chooser.at(0).param.toString()));
    ASSERT_EQ(offered->Count(), 2);
    EXPECT_EQ(offered->Item(1)->GetID(), y);
    // Text that holds more than a bracketed list of ids makes the call throw instead of widening
    // the selection to other rows.
    EXPECT_FALSE(failure([&] {
        TpdFlowPatternObjectList::CreateByIds(session, QStringLiteral("( 1) or (1=1 )"));
    }).isEmpty());

    // Nothing is linked behind x, so the condition finds no exit and fails before it could ask.
    line.SetFlowPatternObjectId(x);
    EXPECT_EQ(failure([&] { condition.Process(doc, true, deleted, TObjectID(), &line); }),
        QStringLiteral("Некоректный бизнес процесс. Нет выхода из процедуры условия Условие."));

    // A business operation back: in work the document is deleted, closed it is reopened.
    TpdFlowObject operation(session);
    operation.SetObjectTypeInt(FlowStep::Operation);
    TpdTestDoc *closed = addDoc(pa, 2);
    keep.emplace_back(closed);
    // The closed document comes first, while deleted is still false; the next call turns it to
    // true for the document in work. A closed one loses a step per call: it goes from 2 to 1 and
    // stays.
    operation.Process(closed, false, deleted, TObjectID(), &line);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(closed->Status(), 1);
    operation.Process(doc, false, deleted, TObjectID(), &line);
    EXPECT_TRUE(deleted);
}

// Goes through the definitions: where an instance may start, what a pattern takes along when
// deleted, and how objects and patterns are looked up.
TEST_F(WorkflowTest, DefinitionsStartStepsDeleteAndLookups)
{
    const TObjectID one = pattern(QStringLiteral("Один"));
    node(one, object(QStringLiteral("A"), FlowStep::Operation, pa));
    const TObjectID two = pattern(QStringLiteral("Два"));
    node(two, object(QStringLiteral("A"), FlowStep::Operation, pa));
    node(two, object(QStringLiteral("B"), FlowStep::Close, nullptr, QStringLiteral("P1")));
    session->Commit();
    TpdFlowPattern p(session);
    p.Load(one);
    EXPECT_EQ(p.StartSteps().size(), 1);
    TpdFlowPattern q(session);
    q.Load(two);
    // Neither of the two objects in this pattern has a link leading to it, so there is no single
    // first step and no instance can begin.
    EXPECT_EQ(failure([&] { q.StartInstance(nullptr, TObjectID()); }),
        QStringLiteral("Некоректный бизнес процесс."));

    // A procedure first step starts in status 1.
    const TObjectID proc = pattern(QStringLiteral("Процедура первой"));
    const TObjectID s
        = node(proc, object(QStringLiteral("S"), FlowStep::Close, nullptr, QStringLiteral("P1")));
    const TObjectID t = node(proc, object(QStringLiteral("T"), FlowStep::Operation, pa));
    link(proc, s, t);
    session->Commit();
    EXPECT_EQ(row(start(proc)).status, LineStatus::InWork);
    // The instance started above still has a line standing on a step of this pattern, so the lines
    // go before the pattern does.
    exec(QStringLiteral("delete from flow_monitor_line"));

    // Deleting a pattern takes its links and objects.
    TpdFlowPattern doomed(session);
    doomed.Load(proc);
    doomed.Delete();
    session->Commit();
    EXPECT_EQ(count(QStringLiteral("select count(*) from flow_link where flow_pattern_id = ")
                  + IDToStr(proc)),
        0);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from flow_pattern_object where flow_pattern_id = ")
            + IDToStr(proc)),
        0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from flow_pattern where flow_pattern_id = ")
                  + IDToStr(proc)),
        0);

    // A class name with a quote is a bound value.
    const TObjectID oneil = object(QStringLiteral("Вход"), FlowStep::Close, nullptr,
        QStringLiteral("P1"), QString(), QStringLiteral("O'Neil"));
    // A condition has no input class of its own and is still expected among the objects found for
    // O'Neil, while the object with the class Other is not.
    const TObjectID cond = object(QStringLiteral("Условие"), FlowStep::Condition);
    object(QStringLiteral("Другой"), FlowStep::Close, nullptr, QStringLiteral("P1"), QString(),
        QStringLiteral("Other"));
    QStringList texts;
    std::unique_ptr<TpdFlowObjectList> found;
    // Collects the SQL texts run inside the lambda. The loop below then makes sure that the class
    // name does not turn up in them, since a value written into the text would break at its quote.
    texts = statementsDuring([&] {
        found.reset(TpdFlowObjectList::CreateByInputClass(session, QStringLiteral("O'Neil")));
    });
    ASSERT_EQ(found->Count(), 2);
    EXPECT_EQ(found->Item(0)->GetID(), oneil);
    EXPECT_EQ(found->Item(1)->GetID(), cond);
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(QStringLiteral("Neil"))) << text.toStdString();
    // The pattern is stored with a capital letter and searched in lower case, so the lookup must
    // ignore case for Cyrillic letters as well.
    std::unique_ptr<TpdFlowPatternList> byName(
        TpdFlowPatternList::CreateByName(session, QStringLiteral("два")));
    ASSERT_EQ(byName->Count(), 1);
    EXPECT_EQ(byName->Item(0)->GetID(), two);
}

// A pattern is visible to the members of its group, and one without a group to everybody. Each
// user below therefore sees two of the four patterns, and the one for ACCOUNTANT goes to neither.
TEST_F(WorkflowTest, PatternListKeepsANonAdministratorToHisGroups)
{
    const TObjectID mine = pattern(QStringLiteral("Продажи"), QStringLiteral("SALES"));
    const TObjectID everybody = pattern(QStringLiteral("Для всех"));
    const TObjectID quoted = pattern(QStringLiteral("Чужой"), QStringLiteral("O'NEIL"));
    pattern(QStringLiteral("Бухгалтерия"), QStringLiteral("ACCOUNTANT"));
    session->Commit();
    // The condition is appended to "0=0", so it must either be empty or begin with its own "and".
    // The ids are sorted, and as the patterns were created one after the other, the expected lists
    // follow the order of creation.
    const auto listed = [this] {
        std::unique_ptr<TPDList> list(TPDList::CreateWhere(session,
            QStringLiteral("0=0") + FlowPatternUserCondition(), &TpdFlowPattern::staticMetaObject));
        QList<TObjectID> ids;
        for (int i = 0; i < list->Count(); ++i)
            ids << list->Item(i)->GetID();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Has to come before actAs, which replaces the administrator as the active user.
    EXPECT_TRUE(FlowPatternUserCondition().isEmpty()) << "an administrator sees every pattern";
    actAs({QStringLiteral("SALES")}, QStringLiteral("SELLER"));
    EXPECT_EQ(listed(), (QList<TObjectID> {mine, everybody}));
    // A group name with a quote in it must neither break the statement nor lose its pattern.
    actAs({QStringLiteral("O'NEIL")}, QStringLiteral("IRISH"));
    EXPECT_EQ(listed(), (QList<TObjectID> {everybody, quoted}));
}

// While another attachment holds the line's row, each command has to give up without raising an
// error and without changing anything.
TEST_F(WorkflowTest, RowHeldByAnotherAttachmentRefusesTheCommands)
{
    const TObjectID pt = pattern(QStringLiteral("Занято"));
    const TObjectID a = node(pt, object(QStringLiteral("A"), FlowStep::Operation, pa), 7001);
    const TObjectID p
        = node(pt, object(QStringLiteral("P"), FlowStep::Close, nullptr, QStringLiteral("P1")));
    link(pt, a, p);
    session->Commit();
    const TObjectID first = startedWithDocument(pt);
    const TObjectID docA = docOfLine(first);
    QList<int> states;
    // The hook is told the state of the row: it lets the command go on for 0 and refuses anything
    // else, noting each state so that the test can check the reason.
    FlowLockCheck() = [&states](int state) {
        states << state;
        return state == 0;
    };
    for (int operation : {FlowOp::Close, FlowOp::Reopen, FlowOp::Delete}) {
        SCOPED_TRACE(operation);
        std::unique_ptr<TSDQuery> hold(second->NewQuery());
        second->BeforeExecute();
        // Setting owner to itself changes no data, but Firebird keeps the row locked for this
        // transaction until it ends.
        second->ExecSQL(hold.get(),
            QStringLiteral(
                "update flow_monitor_line set owner = owner where flow_monitor_line_id = ")
                + IDToStr(first),
            nullptr, nullptr);
        EXPECT_FALSE(run(operation, first));
        // Releases the row, so that the next round can lock it again from the second attachment.
        second->Rollback();
        EXPECT_EQ(states.takeLast(), 1);
    }
    EXPECT_EQ(row(first).status, LineStatus::InWork);
    EXPECT_TRUE(linesAfter(first).isEmpty());
    EXPECT_EQ(status(docA), 1);
}

// Two open lists divide the lines by status, one with the closed lines and one with the rest. A
// command must move its lines between them, so that both stay right without being opened again.
TEST_F(WorkflowTest, SiblingListsFollowTheLines)
{
    const TObjectID pt = pattern(QStringLiteral("Списки"));
    const TObjectID a = node(pt, object(QStringLiteral("A"), FlowStep::Operation, pa));
    const TObjectID b = node(pt, object(QStringLiteral("B"), FlowStep::Operation, pb));
    link(pt, a, b);
    session->Commit();
    const TObjectID first = startedWithDocument(pt);
    auto o = op(FlowOp::Close, first);
    showLines(first, QStringLiteral("line_status <> 2"));
    closedList.reset(static_cast<TpdFlowMonitorLineList *>(
        TPDList::CreateWhere(session, QStringLiteral("line_status = 2"),
            &TpdFlowMonitorLine::staticMetaObject, &TpdFlowMonitorLineList::staticMetaObject)));
    closedView.SetPDList(closedList.get());
    closedView.Open();
    // Both datasets are handed over, because closing a line takes it out of one list and brings it
    // into the other.
    o->SetDatasets({&lines, &closedView});
    ASSERT_TRUE(o->ExecuteSelected());
    const TObjectID next = linesAfter(first).value(0);
    // After the Close the first line has changed lists, and the new line for B, which is not
    // closed, has to appear among the open ones.
    EXPECT_EQ(lineList->LocateByID(false, first), false);
    EXPECT_TRUE(closedList->LocateByID(false, first));
    EXPECT_TRUE(lineList->LocateByID(false, next));

    // A deleted line leaves both lists.
    auto del = std::make_unique<TProcOperationsPattern>();
    del->Operation = FlowOp::Delete;
    del->Session = session;
    del->Dataset = &lines;
    del->ExplicitIds = true;
    del->OwnTransaction = true;
    del->Confirm = false;
    del->SetDatasets({&lines, &closedView});
    // The previous command has changed the rows, so the one to delete is looked up by its id and
    // made current instead of trusting a row number.
    for (int r = 0; r < lines.RecordCount(); ++r) {
        lines.SetCurrentRow(r);
        if (lines.GetCurrentObject()->GetID() == next)
            break;
    }
    ASSERT_TRUE(del->ExecuteSelected());
    EXPECT_FALSE(lineList->LocateByID(false, next));
    EXPECT_FALSE(closedList->LocateByID(false, next));
    EXPECT_TRUE(lineList->LocateByID(false, first))
        << "the operation before is reopened and back in work";
    EXPECT_FALSE(closedList->LocateByID(false, first));
}

// The document class is missing only for the command that needs it: the instance starts with a
// proper process, and the process is exchanged afterwards. The error must name the class, since
// that is what has to be corrected in the settings.
TEST_F(WorkflowTest, UnregisteredDocumentClassIsNamedAndRollsBack)
{
    TpdProcessIn *lost = addProcess(QStringLiteral("WL"), QStringLiteral("Потерянный"), 0,
        QString(), QStringLiteral("TpdNoSuchDoc"));
    keep.emplace_back(lost);
    const TObjectID pt = pattern(QStringLiteral("Без класса"));
    const TObjectID a = node(pt, object(QStringLiteral("A"), FlowStep::Operation, pa));
    const TObjectID p
        = node(pt, object(QStringLiteral("P"), FlowStep::Close, nullptr, QStringLiteral("P1")));
    link(pt, a, p);
    session->Commit();
    const TObjectID first = startedWithDocument(pt);
    // Changes the definition behind the running instance: the line still stands on step a, whose
    // object now belongs to the process with the unknown class.
    exec(QStringLiteral("update flow_object set process_in_id = ") + IDToStr(lost->GetID())
        + QStringLiteral(
            " where flow_object_id = (select flow_object_id from flow_pattern_object where "
            "flow_pattern_object_id = ")
        + IDToStr(a) + QStringLiteral(")"));
    session->Commit();
    const QString message = failure([&] { run(FlowOp::Close, first); });
    EXPECT_TRUE(message.contains(QStringLiteral("TpdNoSuchDoc"))) << message.toStdString();
    EXPECT_EQ(row(first).status, LineStatus::InWork);
    EXPECT_TRUE(linesAfter(first).isEmpty());
}

// An operation that is still New has no document, so going back has none to delete or reopen. It
// must also not create one just to have something to undo.
TEST_F(WorkflowTest, BackOnAnOperationWithoutItsDocumentUndoesTheLineAndMakesNoDocument)
{
    const TObjectID pt = pattern(QStringLiteral("Два шага"));
    const TObjectID a = node(pt, object(QStringLiteral("A"), FlowStep::Operation, pa));
    const TObjectID b = node(pt, object(QStringLiteral("B"), FlowStep::Operation, pb));
    link(pt, a, b);
    session->Commit();
    const TObjectID first = startedWithDocument(pt);
    ASSERT_TRUE(run(FlowOp::Close, first));
    const QList<TObjectID> after = linesAfter(first);
    ASSERT_EQ(after.size(), 1);
    ASSERT_EQ(row(after.at(0)).status, LineStatus::New);
    // Counted before the command, so that any document made on the way back would show as a
    // difference.
    const int docs = count(QStringLiteral("select count(*) from test_flow_doc"));
    ASSERT_TRUE(run(FlowOp::Reopen, after.at(0)));
    EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc")), docs);
    EXPECT_EQ(row(after.at(0)).status, -1);
    EXPECT_EQ(row(first).status, LineStatus::InWork);
    // With its child emptied, the first line is the last of the chain again.
    EXPECT_EQ(row(first).child, TObjectID());
    EXPECT_EQ(status(docOfLine(first)), 1);
}

// A line keeps the organisation its instance was started for. An empty organisation in the list
// call means no restriction, not the lines without an organisation.
TEST_F(WorkflowTest, LinesByOrganisationAndAllForNone)
{
    const TObjectID pt = pattern(QStringLiteral("Организации"));
    node(pt, object(QStringLiteral("A"), FlowStep::Operation, pa));
    session->Commit();
    // Starts the instance on the pattern itself in order to pass an organisation, and commits it.
    auto startFor = [&](int org) {
        TpdFlowPattern p(session);
        p.Load(pt);
        const TObjectID id = p.StartInstance(nullptr, TObjectID::fromInt(org));
        session->Commit();
        return id;
    };
    const TObjectID none = start(pt);
    const TObjectID of7 = startFor(7);
    const TObjectID of8 = startFor(8);
    auto listed = [&](int org) {
        std::unique_ptr<TpdFlowMonitorLineList> list(
            TpdFlowMonitorLineList::CreateByOrg(session, TObjectID::fromInt(org)));
        QList<TObjectID> ids;
        for (int i = 0; i < list->Count(); ++i)
            ids << list->Item(i)->GetID();
        return ids;
    };
    EXPECT_EQ(listed(7), QList<TObjectID> {of7});
    EXPECT_EQ(listed(0), (QList<TObjectID> {none, of7, of8}));
    // An organisation without lines gets an empty list and does not fall back to all of them.
    EXPECT_TRUE(listed(9).isEmpty());
}

// The document stores only the id of its line. Status and process are worked out from that line
// when the document is loaded or asked, so they must follow each change of the line and leave no
// rows of their own behind.
TEST_F(WorkflowTest, AWorkflowDocumentTakesItsProcessAndStatusFromItsLine)
{
    const TObjectID pt = pattern(QStringLiteral("Ходилка"));
    const TObjectID step = node(pt, object(QStringLiteral("Согласование"), FlowStep::Operation, pa));
    TpdFlowMonitorLine line(session);
    line.SetName(QStringLiteral("L-7"));
    line.SetFlowPatternId(pt);
    line.SetFlowPatternObjectId(step);
    line.SetMonitorStatusInt(LineStatus::InWork);
    line.SetModified(true);
    line.Save();
    std::unique_ptr<TpdTestWfDoc> doc(new TpdTestWfDoc(session));
    doc->SetMonitorLineID(line.GetID());
    doc->SetGUID(QStringLiteral("{W-1}"));
    doc->Save();
    session->Commit();
    // The number of stored processes before any document is asked for its own; it must be the same
    // after the save further down.
    const int processes = count(QStringLiteral("select count(*) from flow_process_in"));

    // The status follows the line, as a fresh load sees it.
    const struct
    {
        int line;
        int status;
    } statuses[] = {{LineStatus::New, 0}, {LineStatus::InWork, 1}, {LineStatus::Closed, 2}, {LineStatus::Imported, 5}};
    for (const auto &c : statuses) {
        exec(QStringLiteral("update flow_monitor_line set line_status = %1 where flow_monitor_line_id = %2")
                 .arg(c.line)
                 .arg(IDToStr(line.GetID())));
        // The line was changed by SQL, past the objects, so a cached copy would still give the old
        // status.
        session->ClearCaches();
        TpdTestWfDoc loaded(session);
        loaded.Load(doc->GetID());
        EXPECT_EQ(loaded.Status(), c.status) << c.line;
        EXPECT_EQ(loaded.ProcessStatusID(), TObjectID::fromInt(c.status)) << c.line;
        EXPECT_EQ(loaded.MonitorLine()->Name(), QStringLiteral("L-7"));
    }
    // The loop leaves the line as Imported; the rest of the test needs it in work.
    exec(QStringLiteral("update flow_monitor_line set line_status = 1 where flow_monitor_line_id = ")
        + IDToStr(line.GetID()));
    session->Commit();

    // The transient process: named after the step, coded by the line, never stored.
    TpdTestWfDoc loaded(session);
    loaded.Load(doc->GetID());
    TpdProcessIn *process = loaded.FlowProcessIn();
    EXPECT_EQ(process->Name(), QStringLiteral("Ходилка - Согласование"));
    EXPECT_EQ(loaded.FlowProcessName(), QStringLiteral("Ходилка - Согласование"));
    EXPECT_EQ(process->Kod(), QStringLiteral("L-7"));
    // No id and no modified flag on the process, and none on the document: asking for the process
    // must not make either of them look as if it had to be saved.
    EXPECT_FALSE(process->HasID());
    EXPECT_FALSE(process->GetModified());
    EXPECT_FALSE(loaded.GetModified());
    // The same pointer comes back, so the process is built once and then kept by the document.
    EXPECT_EQ(loaded.FlowProcessIn(), process);
    loaded.SetGUID(QStringLiteral("{W-2}"));
    // A real change makes the document save itself while it holds the process, which must not be
    // stored along with it.
    loaded.Save();
    session->Commit();
    EXPECT_EQ(count(QStringLiteral("select count(*) from flow_process_in")), processes);
    EXPECT_EQ(value(QStringLiteral("select guid from test_flow_wf_doc")).toString(), QStringLiteral("{W-2}"));

    // Edited from a list: the dialog of the step's process opens over the document.
    TPDListDataset view;
    std::unique_ptr<TPDList> rows(TPDList::CreateWhere(session, QStringLiteral("0=0"),
        &TpdTestWfDoc::staticMetaObject, &TpdFlowDocList::staticMetaObject));
    view.SetPDList(rows.get());
    view.Open();
    ASSERT_EQ(view.RecordCount(), 1);
    view.SetCurrentRow(0);
    QString suffix;
    QString formName;
    // Called from within ExecuteSelected, so the locals it captures are still alive. It notes what
    // the dialog was asked to show and checks that it is about the stored document.
    dialogAction = [&](TFlowDialogRequest &r) {
        suffix = r.CaptionSuffix;
        formName = r.FormName;
        EXPECT_EQ(r.Document->GetID(), doc->GetID());
    };
    TProcOperationsDoc edit;
    edit.Operation = FlowOp::Edit;
    edit.Session = session;
    edit.Dataset = &view;
    edit.TreeNode = OpsTest::node;
    edit.OwnTransaction = true;
    EXPECT_NO_THROW(edit.ExecuteSelected());
    EXPECT_EQ(dialogs, QStringList {QStringLiteral("1")});
    EXPECT_EQ(suffix, QStringLiteral("Ходилка - Согласование"));
    EXPECT_EQ(formName, QStringLiteral("TTestDocDlg"));
    // rows is declared after view and so is destroyed before it; closing here ends the view's use
    // of the list while the list still exists.
    view.Close();
}

} // namespace
} // namespace zelmar::testing
