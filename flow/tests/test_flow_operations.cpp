// Document operations on Firebird: close, reopen, delete, add and edit through the operations
// object, with its checks, its log rows, its transaction and a second attachment.
#include "ops_fixture.h"

#include <flow/flow_cancel.h>
#include <flow/flow_doc_log.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <core/model/dmsession.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>

using zelmar::testing::OpsTest;

namespace {

// Helpers shared by the operation tests. A test builds a process on the node, stores documents
// with doc(), and starts an operation through run() or failureOf(). What the operation did is then
// read from the tables and from the fixture's records, such as calls, questions, dialogs, infos
// and balloons.
class FlowOperationsTest : public OpsTest
{
protected:
    // A close procedure that records the document id and cancels for the id given.
    void closeRecorder(TpdProcessIn *p, TObjectID cancelFor = TObjectID(), bool raise = false)
    {
        // The procedure is found by its name, so registering it is half of the work; the close row
        // added to the process below makes the operation call it.
        TFlowCloseFactory::Instance()->RegisterProc(QStringLiteral("REC"),
            [this, cancelFor, raise](TPDObject *doc, TObjectID, bool &cancel) {
                // The id is noted before the procedure raises or cancels, so calls also holds the
                // document at which the work stopped.
                calls << IDToStr(doc->GetID());
                if (raise)
                    throw EFWError(QStringLiteral("Сбой процедуры закрытия"));
                // With the default empty cancelFor no stored document matches, and the procedure
                // lets them all close.
                cancel = doc->GetID() == cancelFor;
                return true;
            }, QStringLiteral("REC"), nullptr, QString());
        addRow(p, {.kind = TpdProcessOut::KindClose, .proc = QStringLiteral("REC")});
    }
    // Stores a document with the given status and returns its id. The commit comes before the
    // operation starts, so a rollback inside the operation cannot take the document away and the
    // second attachment can see it.
    TObjectID doc(TpdProcessIn *p, int st)
    {
        TpdTestDoc *d = addDoc(p, st);
        session->Commit();
        keep.emplace_back(d);
        return d->GetID();
    }
    // Runs the operation on the document shown as the list's current row.
    bool run(int operation, TObjectID id, const std::function<void(TProcOperationsDoc &)> &tune = {})
    {
        // The operation works on the current row, so the list must be positioned before the
        // operations object runs. Add is started with an empty id.
        showList(id);
        auto o = ops(operation);
        // The options are set between creating the object and running it, the last moment at which
        // they can affect the operation.
        if (tune)
            tune(*o);
        return o->ExecuteSelected();
    }
    // Runs the operation for its error text and drops its result. An empty answer means that
    // nothing was raised, which is also the case when a refusal is shown as an info or a balloon.
    QString failureOf(int operation, TObjectID id, const std::function<void(TProcOperationsDoc &)> &tune = {})
    {
        return failure([&] { run(operation, id, tune); });
    }
};

// The selection order a, c, b does not matter: the documents are taken from the largest id down,
// so c closes, b cancels and a is not reached. The question covers the whole selection and is
// asked once.
TEST_F(FlowOperationsTest, ClosingSelectedRowsRunsFromTheLargestIdAsksOnceAndStopsAtAFailure)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    const TObjectID a = doc(p, 1), b = doc(p, 1), c = doc(p, 1);
    // Cancelling for b, the middle id, leaves one document before the stop and one after it.
    closeRecorder(p, b);
    showList(a);
    auto o = ops(FlowOp::Close);
    o->MultiSelect = true;
    o->Grid = &grid;
    grid.selected = {a, c, b};
    EXPECT_FALSE(o->ExecuteSelected());
    EXPECT_EQ(calls, (QStringList {IDToStr(c), IDToStr(b)}));
    EXPECT_EQ(questions, QStringList {QStringLiteral("Завершить работу с документом?")});
    // c stays closed although the run as a whole answers false: the failure of b does not undo the
    // documents finished before it.
    EXPECT_EQ(status(c), 2);
    EXPECT_EQ(status(b), 1);
    EXPECT_EQ(status(a), 1);
    // The grid's selection is cleared once even though the run stopped early.
    EXPECT_EQ(grid.cleared, 1);
}

// A process marked as not closing still answers true, but the status stays 1 and no question is
// asked. The single log row has kind 4, the kind a real close writes too.
TEST_F(FlowOperationsTest, CloseOfANotCloseProcessOnlyWritesTheLog)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    p->SetNotClose(1);
    p->Save();
    const TObjectID d = doc(p, 1);
    EXPECT_TRUE(run(FlowOp::Close, d));
    EXPECT_EQ(status(d), 1);
    EXPECT_EQ(logKinds(d), QList<int> {4});
    EXPECT_TRUE(questions.isEmpty());
}

// Without NoCloseAfterEdit a confirmed add goes straight on to closing. The document ends with
// status 2, and the log holds kind 0 for the add followed by kind 4 for the close.
TEST_F(FlowOperationsTest, AConfirmedAddClosesAtOnceAndLogsAddThenClose)
{
    nodeProcess(QStringLiteral("P1"));
    dialogAction = [](TFlowDialogRequest &r) { EXPECT_EQ(r.CaptionSuffix, QStringLiteral("Процесс P1")); };
    EXPECT_TRUE(run(FlowOp::Add, TObjectID()));
    // This has to stop the test on failure, because the next line reads the new id with a select
    // that names no document and so relies on a single row.
    ASSERT_EQ(count(QStringLiteral("select count(*) from test_flow_doc")), 1);
    const TObjectID id = TObjectID::fromInt(count(QStringLiteral("select id from test_flow_doc")));
    EXPECT_EQ(status(id), 2);
    EXPECT_EQ(logKinds(id), (QList<int> {0, 4}));
    EXPECT_EQ(dialogs, QStringList {QStringLiteral("0")});
    // The list was opened before the document existed, so a count of 1 shows that the operation
    // brought the new row into it.
    EXPECT_EQ(dataset.RecordCount(), 1);
}

TEST_F(FlowOperationsTest, AddTakesTheStartStateOfTheNode)
{
    nodeProcess(QStringLiteral("P1"));
    // The 2 marks this state as the one new documents of the node begin in.
    TpdCondition *start = addState(QStringLiteral("Новый"), 2);
    // Closing is switched off so that the document can be examined as the add left it, with status
    // 1.
    EXPECT_TRUE(run(FlowOp::Add, TObjectID(), [](TProcOperationsDoc &o) { o.NoCloseAfterEdit = true; }));
    EXPECT_EQ(count(QStringLiteral("select condition_id from test_flow_doc")), start->GetID().toInt());
    EXPECT_EQ(count(QStringLiteral("select status from test_flow_doc")), 1);
}

// Two processes hang on the node, but the automatic one is filtered out before the choice, leaving
// MAN as the single candidate.
TEST_F(FlowOperationsTest, AnAutomaticProcessIsNeverOfferedOnAdd)
{
    TpdProcessIn *automatic = nodeProcess(QStringLiteral("AUTO"));
    automatic->SetIsAuto(1);
    automatic->Save();
    TpdProcessIn *manual = nodeProcess(QStringLiteral("MAN"));
    int chooserCalls = 0;
    EXPECT_TRUE(run(FlowOp::Add, TObjectID(), [&](TProcOperationsDoc &o) {
        o.NoCloseAfterEdit = true;
        // The hook counts the call and hands over to the real selection. The empty last argument
        // supplies no chooser window, so the selection must settle on one process by itself.
        FlowProcessChooser() = [&](TObjectID &id, const QVariant &param, int type, TDMSession *s, TpdTree *n,
                                   const QString &cond) {
            ++chooserCalls;
            return SelectProcessIn(id, param, type, s, n, cond, {});
        };
    }));
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(count(QStringLiteral("select flow_process_in_id from test_flow_doc")), manual->GetID().toInt());
}

// Status 5 turns into 1 once the document is edited. The dialog action saves the document, as a
// user who confirms the dialog would, and closing is switched off so that the status is not moved
// on to 2.
TEST_F(FlowOperationsTest, EditingAnImportedDocumentPutsItInWork)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    const TObjectID d = doc(p, 5);
    dialogAction = [](TFlowDialogRequest &r) { r.Document->Save(); };
    EXPECT_TRUE(run(FlowOp::Edit, d, [](TProcOperationsDoc &o) { o.NoCloseAfterEdit = true; }));
    EXPECT_EQ(status(d), 1);
    EXPECT_EQ(dialogs, QStringList {QStringLiteral("1")});
}

// An accountant may open statuses 2 and 4 for restricted editing without a question. Status 6 asks
// even an accountant and then opens the view dialog, still restricted. Another user is asked for
// the closed statuses tried here and gets a plain view, or no dialog after answering no.
TEST_F(FlowOperationsTest, EditOfAClosedDocumentByRoleAndAnswer)
{
    const QString question = QStringLiteral(
        "Документ закрыт. Редактирование или удаление невозможно.\r\nПоказать документ в режиме просмотра?");
    struct Case
    {
        int status;
        bool accountant;
        bool answer;
        // Expected dialogs as the fixture records them: the mode, 1 for edit and 2 for view,
        // followed by ":restricted" where the restriction applies.
        QStringList dialogs;
        bool asked;
    };
    const QList<Case> cases {
        {2, true, true, {QStringLiteral("1:restricted")}, false},
        {4, true, true, {QStringLiteral("1:restricted")}, false},
        {6, true, true, {QStringLiteral("2:restricted")}, true},
        {6, true, false, {}, true},
        {2, false, true, {QStringLiteral("2")}, true},
        {3, false, false, {}, true},
    };
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    // Both users are created up front and their pointers kept, so the loop can switch between them
    // without creating them again. Both are administrators; the ACCOUNTANT role is what separates
    // them.
    actAs({QStringLiteral("ADMINISTRATORS"), QStringLiteral("ACCOUNTANT")}, QStringLiteral("BUH"));
    TpdUserGroup *buh = ActiveUser();
    actAs({QStringLiteral("ADMINISTRATORS")}, QStringLiteral("ADMIN2"));
    TpdUserGroup *plain = ActiveUser();
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("status %1 accountant %2").arg(c.status).arg(c.accountant).toStdString());
        ActiveUser() = c.accountant ? buh : plain;
        // The session carries the user's name separately from ActiveUser(), so the two are changed
        // together.
        session->UserName = ActiveUser()->Name();
        questions.clear();
        dialogs.clear();
        answer = c.answer;
        // A new document for every case keeps the cases independent of one another.
        const TObjectID d = doc(p, c.status);
        run(FlowOp::Edit, d, [](TProcOperationsDoc &o) { o.NoCloseAfterEdit = true; });
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(questions, c.asked ? QStringList {question} : QStringList {});
        // Opening a closed document, whether restricted or for viewing, must leave its status
        // alone.
        EXPECT_EQ(status(d), c.status);
    }
}

// A posted document, status 6, can be reopened by an accountant but not by the fixture's first
// user. The refusal is an exception raised before the open procedure runs, which is why calls is
// still empty after it.
TEST_F(FlowOperationsTest, ReopenOfAPostedDocumentByRole)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    // No row of the process names this procedure, so the operation itself looks it up in the open
    // factory under this name.
    TFlowOpenFactory::Instance()->RegisterProc(QStringLiteral("OpenForWire"),
        [this](TPDObject *, TObjectID, bool &) { calls << QStringLiteral("OpenForWire"); },
        QStringLiteral("OpenForWire"), nullptr, QString());
    const TObjectID posted = doc(p, 6);
    EXPECT_EQ(failureOf(FlowOp::Reopen, posted), QStringLiteral("Документ проведен. Невозможно возобновить работу"));
    EXPECT_EQ(status(posted), 6);
    EXPECT_TRUE(calls.isEmpty());

    actAs({QStringLiteral("ADMINISTRATORS"), QStringLiteral("ACCOUNTANT")}, QStringLiteral("BUH"));
    // The document becomes BUH's own before the second attempt, so ownership is not what decides
    // it.
    exec(QStringLiteral("update test_flow_doc set owner = 'BUH'"));
    session->Commit();
    EXPECT_TRUE(run(FlowOp::Reopen, posted));
    EXPECT_EQ(calls, QStringList {QStringLiteral("OpenForWire")});
    EXPECT_EQ(status(posted), 1);
    // Reopening is logged with kind 5, and the refused attempt left no row.
    EXPECT_EQ(logKinds(posted), QList<int> {5});
}

// A state can forbid reopening even where the status 2 would allow it. This refusal is a balloon
// and a false result, not an exception.
TEST_F(FlowOperationsTest, AStateThatForbidsReopeningShowsTheBalloon)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    // The last argument sets the ban on reopening; the one before it, used in the delete test, is
    // the ban on deleting.
    TpdCondition *locked = addState(QStringLiteral("Закрыт навсегда"), 0, 0, 1);
    const TObjectID d = doc(p, 2);
    // The update needs no condition because d is the only document in the table.
    exec(QStringLiteral("update test_flow_doc set condition_id = ") + IDToStr(locked->GetID()));
    session->Commit();
    EXPECT_FALSE(run(FlowOp::Reopen, d));
    EXPECT_EQ(balloons, QStringList {QStringLiteral("Возобновление работы|Возобновление работы запрещено")});
    EXPECT_EQ(status(d), 2);
}

// Closing a document that is already closed turns into an offer to repeat its export. Agreeing
// puts one row in flow_export and moves status 2 to 3; declining leaves status 4 and the queue
// untouched.
TEST_F(FlowOperationsTest, RepeatingTheExportOfAClosedDocumentQueuesItAgain)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    // The export row gives the process something to repeat.
    addRow(p, {.kind = TpdProcessOut::KindExport, .proc = QStringLiteral("EXT"), .inExt = 0});
    const TObjectID d = doc(p, 2);
    EXPECT_TRUE(run(FlowOp::Close, d));
    EXPECT_EQ(questions, QStringList {QStringLiteral("Вы действительно хотите повторить процедуру экспорта?\"")});
    EXPECT_EQ(status(d), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from flow_export where doc_id = ") + IDToStr(d)), 1);

    answer = false;
    questions.clear();
    const TObjectID other = doc(p, 4);
    EXPECT_FALSE(run(FlowOp::Close, other));
    EXPECT_EQ(status(other), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from flow_export where doc_id = ") + IDToStr(other)), 0);
}

// The two refusals differ in form and in order. A closed document raises an error before any
// question, while a state that forbids deletion is noticed after the user has confirmed, and shows
// a balloon.
TEST_F(FlowOperationsTest, DeleteRefusalsByStatusAndState)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    const TObjectID closed = doc(p, 2);
    EXPECT_EQ(failureOf(FlowOp::Delete, closed), QStringLiteral("Документ закрыт. Редактирование или удаление невозможно."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc where id = ") + IDToStr(closed)), 1);

    TpdCondition *keepIt = addState(QStringLiteral("Архив"), 0, 1);
    const TObjectID kept = doc(p, 1);
    // The condition on the id matters here, because the closed document from the first half is
    // still in the table.
    exec(QStringLiteral("update test_flow_doc set condition_id = ") + IDToStr(keepIt->GetID()) + QStringLiteral(" where id = ")
         + IDToStr(kept));
    session->Commit();
    EXPECT_FALSE(run(FlowOp::Delete, kept));
    // The list was not cleared in between, so one entry also proves that the closed document was
    // refused without asking.
    EXPECT_EQ(questions, QStringList {QStringLiteral("Удалить запись?")});
    EXPECT_EQ(balloons, QStringList {QStringLiteral("Удаление|Удаление док-тов со статусом Архив запрещено")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc where id = ") + IDToStr(kept)), 1);
}

// With mark-delete set, deleting means moving the document to the node's deletion state. The row
// stays in the table and disappears from the list.
TEST_F(FlowOperationsTest, MarkDeleteKeepsTheRowWithTheDeletionStateAndTheRowLeavesTheList)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    p->SetIsMarkDelete(1);
    p->Save();
    const TObjectID d = doc(p, 1);
    // Without a deletion state on the node there is nothing to move the document to, so the
    // operation raises and the list keeps its row.
    EXPECT_EQ(failureOf(FlowOp::Delete, d), QStringLiteral("Не найдено состояние с типом \"Удаление\""));
    EXPECT_EQ(dataset.RecordCount(), 1);

    // The 1 gives the state the deletion type that the first attempt missed.
    TpdCondition *gone = addState(QStringLiteral("Удален"), 1);
    session->Commit();
    EXPECT_TRUE(run(FlowOp::Delete, d));
    EXPECT_EQ(count(QStringLiteral("select condition_id from test_flow_doc where id = ") + IDToStr(d)), gone->GetID().toInt());
    EXPECT_EQ(dataset.RecordCount(), 0);
}

// Document ids can repeat between tables, so the log is cleaned by table name as well as by id. Of
// rows 9001 and 9002, both for the same id, the one for OTHER_DOC survives.
TEST_F(FlowOperationsTest, DeleteOfALoggedProcessRemovesTheLogRowsOfItsTableOnly)
{
    // The second argument switches on logging for the process.
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"), 1);
    const TObjectID d = doc(p, 1);
    exec(QStringLiteral("insert into flow_doc_log (flow_doc_log_id, doc_id, change_type, table_name) values (9001, ")
         + IDToStr(d) + QStringLiteral(", 1, 'TEST_FLOW_DOC')"));
    exec(QStringLiteral("insert into flow_doc_log (flow_doc_log_id, doc_id, change_type, table_name) values (9002, ")
         + IDToStr(d) + QStringLiteral(", 1, 'OTHER_DOC')"));
    session->Commit();
    EXPECT_TRUE(run(FlowOp::Delete, d));
    EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from flow_doc_log where doc_id = ") + IDToStr(d)), 1);
    // Reading the whole log without a condition also shows that the deletion added no row of its
    // own.
    EXPECT_EQ(count(QStringLiteral("select flow_doc_log_id from flow_doc_log")), 9002);
}

// In fiscal mode differing counters or a blocked state stop both operations before a dialog opens.
// Differing counters on edit are reported as an info, and the other three cases raise.
TEST_F(FlowOperationsTest, FiscalFlagsRefuseEditAndAdd)
{
    struct Case
    {
        int operation;
        bool differ;
        bool blocked;
        QString raised;
        QString shown;
    };
    const QList<Case> cases {
        {FlowOp::Edit, true, false, QString(), QStringLiteral("Значения счетчиков ФР и СКС не совпадают!\r\nРедактирование невозможно")},
        {FlowOp::Edit, false, true, QStringLiteral("Работа СКС блокирована!\r\nРедактирование невозможно"), QString()},
        {FlowOp::Add, true, false, QStringLiteral("Значения счетчиков ФР и СКС не совпадают!\r\nДобавление невозможно"), QString()},
        {FlowOp::Add, false, true, QStringLiteral("Работа СКС блокирована!\r\nДобавление невозможно"), QString()},
    };
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    const TObjectID d = doc(p, 1);
    session->Commit();
    FiscalMode() = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        // Both flags are set in every pass, so a value from the previous case cannot carry over.
        FrCountersDiffer() = c.differ;
        ScsBlocked() = c.blocked;
        infos.clear();
        dialogs.clear();
        // For an info case the expected error is empty, which checks that the refusal did not also
        // raise.
        EXPECT_EQ(failureOf(c.operation, c.operation == FlowOp::Add ? TObjectID() : d), c.raised);
        EXPECT_EQ(infos, c.shown.isEmpty() ? QStringList {} : QStringList {c.shown});
        EXPECT_TRUE(dialogs.isEmpty());
        // The one row is d: the refused adds stored nothing.
        EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc")), 1);
    }
}

// Walks a user without roles through the checks one by one. Editing fails on the missing right,
// adding first fails because no process is his, and once the processes are his it fails on the
// right to add.
TEST_F(FlowOperationsTest, RightsOfAPlainUser)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    const TObjectID d = doc(p, 1);
    session->Commit();
    actAs({}, QStringLiteral("IVAN"));
    // A rights row on the node that grants the node but no additional right.
    keep.emplace_back(addRights(node, ActiveUser(), QStringLiteral("1")));
    session->Commit();
    // The rights are loaded after the new row is committed, so that the checks below work with it.
    LoadUserRights(session);
    EXPECT_EQ(failureOf(FlowOp::Edit, d), QStringLiteral("Нет прав на редактирование данной записи"));
    // The processes book shows him only his own processes: none.
    EXPECT_FALSE(run(FlowOp::Add, TObjectID()));
    EXPECT_EQ(infos, QStringList {QStringLiteral("Для пользователя IVAN процессы на данный узел дерева не зарегистрированы.")});
    exec(QStringLiteral("update test_flow_doc set owner = 'IVAN'"));
    // Owning the processes takes the add past the choice of process, so the next refusal comes
    // from the right itself.
    exec(QStringLiteral("update flow_process_in set owner = 'IVAN'"));
    session->Commit();
    dialogs.clear();
    EXPECT_EQ(failureOf(FlowOp::Add, TObjectID()), QStringLiteral("Нет прав на добавление записи"));
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc")), 1);
}

TEST_F(FlowOperationsTest, ACancelledChooserEndsSilentlyWithRollbackAndRefresh)
{
    nodeProcess(QStringLiteral("P1"));
    nodeProcess(QStringLiteral("P2"));
    session->Commit();
    // Stands for a user who closes the chooser without picking a process. The operation answers
    // false and stays silent: no info, no dialog and no new row.
    FlowProcessChooser() = [](TObjectID &, const QVariant &, int, TDMSession *, TpdTree *, const QString &) {
        return false;
    };
    EXPECT_FALSE(run(FlowOp::Add, TObjectID()));
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc")), 0);
}

TEST_F(FlowOperationsTest, ACancelledAddDialogLeavesNoRow)
{
    nodeProcess(QStringLiteral("P1"));
    session->Commit();
    // Both 2 and 9 count as not confirmed. The operation still answers true, unlike a cancelled
    // chooser, but neither the table nor the list keeps a row.
    for (int result : {2, 9}) {
        dialogResult = result;
        EXPECT_TRUE(run(FlowOp::Add, TObjectID()));
        EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc")), 0);
        EXPECT_EQ(dataset.RecordCount(), 0);
    }
}

// An error inside the close procedure reaches the caller with its own text, after the status and
// the log have been put back.
TEST_F(FlowOperationsTest, ARaisingCloseProcedureRollsEverythingBack)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    closeRecorder(p, TObjectID(), true);
    const TObjectID d = doc(p, 1);
    session->Commit();
    // The list that asks for a full refresh gets it after the rollback as well.
    EXPECT_EQ(failureOf(FlowOp::Close, d, [](TProcOperationsDoc &o) { o.FullRefresh = true; }),
        QStringLiteral("Сбой процедуры закрытия"));
    EXPECT_EQ(status(d), 1);
    EXPECT_TRUE(logKinds(d).isEmpty());
    EXPECT_EQ(refreshes, 1);
}

// Covers two conflicts with another attachment: a row it holds in an open transaction, reported as
// state 1, and a row it changed and committed after the list was read, reported as state 3. Both
// end in false with the document unchanged.
TEST_F(FlowOperationsTest, ARowHeldOrChangedByTheOtherAttachmentIsRefused)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    // Reopening a posted document needs the accountant role; without it the operation would fail
    // on the role and not get to the lock.
    actAs({QStringLiteral("ADMINISTRATORS"), QStringLiteral("ACCOUNTANT")}, QStringLiteral("BUH"));
    const TObjectID open = doc(p, 1), posted = doc(p, 6);
    session->Commit();
    QList<int> states;
    // The hook records the state it is told and lets the operation continue for 0 alone.
    FlowLockCheck() = [&states](int state) {
        states << state;
        return state == 0;
    };
    for (const auto &[operation, id] : QList<QPair<int, TObjectID>> {
             {FlowOp::Close, open}, {FlowOp::Reopen, posted}, {FlowOp::Delete, open}}) {
        SCOPED_TRACE(operation);
        std::unique_ptr<TSDQuery> q(second->NewQuery());
        second->BeforeExecute();
        // Setting num to itself changes no data, but the uncommitted update holds the row against
        // the first attachment.
        second->ExecSQL(q.get(), QStringLiteral("update test_flow_doc set num = num where id = ") + IDToStr(id), nullptr,
                        nullptr);
        EXPECT_FALSE(run(operation, id));
        // Frees the row before the next pass, which may use the same document.
        second->Rollback();
        // Taking the state off the list, not just reading it, keeps an old entry from answering
        // for a later pass.
        EXPECT_EQ(states.takeLast(), 1);
    }
    EXPECT_EQ(status(open), 1);
    EXPECT_EQ(status(posted), 6);
    EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc")), 2);

    // The list must be read before the other attachment commits its change, so that the operation
    // starts from an outdated changetime. run() would not do here, since it shows the list again
    // just before the operation.
    showList(open);
    {
        std::unique_ptr<TSDQuery> q(second->NewQuery());
        second->BeforeExecute();
        second->ExecSQL(q.get(), QStringLiteral("update test_flow_doc set changetime = changetime + 1 where id = ")
                                     + IDToStr(open), nullptr, nullptr);
        second->Commit();
    }
    auto o = ops(FlowOp::Close);
    EXPECT_FALSE(o->ExecuteSelected());
    EXPECT_EQ(states.takeLast(), 3);
    EXPECT_EQ(status(open), 1);
}

// Adding an id that is already listed keeps one entry and can raise its flag but not lower it. Id
// 1 goes from false to true, and id 2 stays true after a later false.
TEST(FlowRefreshList, AddKeepsIdsUniqueAndRaisesTheFlag)
{
    TRefreshList list;
    list.Add(TObjectID::fromInt(1), false);
    list.Add(TObjectID::fromInt(2), true);
    list.Add(TObjectID::fromInt(1), true);
    list.Add(TObjectID::fromInt(2), false);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.Item(0).Flag);
    EXPECT_TRUE(list.Item(1).Flag);
    EXPECT_EQ(list.IndexOf(TObjectID::fromInt(3)), -1);
}

} // namespace

namespace {

// Tests of SelectProcessIn called directly, without an operations object around it.
class FlowProcessChoiceTest : public OpsTest
{
};

// The list type decides which processes qualify: type 0 applies the owner rights, type 1 matches
// sale services, and type 2 takes the process named by the parameter even if it belongs to someone
// else.
TEST_F(FlowProcessChoiceTest, CandidatesByListTypeAndOwnerRights)
{
    TpdProcessIn *own = nodeProcess(QStringLiteral("OWN"));
    TpdProcessIn *foreign = nodeProcess(QStringLiteral("FOREIGN"));
    exec(QStringLiteral("update flow_process_in set owner = 'PETR' where id = ") + IDToStr(foreign->GetID()));
    // Form 5 with is_not_found 1 links FOREIGN to the sale list; the type 1 case passes the same 5
    // and 1 in its parameter.
    exec(QStringLiteral("insert into bso_form (id, name) values (5, 'Бланк')"));
    exec(QStringLiteral("insert into scs_service (scs_service_id, flow_process_in_id, bso_form_id, is_not_found) values (1, ")
         + IDToStr(foreign->GetID()) + QStringLiteral(", 5, 1)"));
    session->Commit();
    actAs({}, QStringLiteral("IVAN"));
    exec(QStringLiteral("update flow_process_in set owner = 'IVAN' where id = ") + IDToStr(own->GetID()));
    session->Commit();

    struct Case
    {
        int listType;
        QVariant param;
        QString condition;
        TObjectID expected;
        bool answer;
        QStringList shown;
    };
    const QString none = QStringLiteral("Для пользователя IVAN процессы на данный узел дерева не зарегистрированы.");
    // In the second case the condition picks FOREIGN while the owner rights leave just OWN, so
    // nothing remains and the info is shown.
    const QList<Case> cases {
        // the owner rights of the processes book: only his own process
        {0, QString(), QString(), own->GetID(), true, {}},
        {0, QString(), QStringLiteral("kod = 'FOREIGN'"), TObjectID(), false, {none}},
        // the sale list ignores them
        {1, QVariantList {5, 1, QVariant(), QVariant()}, QString(), foreign->GetID(), true, {}},
        // the one process of the parameter
        {2, QVariant::fromValue(foreign->GetID()), QString(), foreign->GetID(), true, {}},
        {2, QVariant::fromValue(TObjectID::fromInt(999999)), QString(), TObjectID(), false, {none}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listType);
        infos.clear();
        TObjectID chosen;
        int windows = 0;
        // The callback stands for the chooser window. It must stay uncalled, because no case
        // leaves more than one candidate: a single one is taken directly and none ends with the
        // info.
        const bool answered = SelectProcessIn(chosen, c.param, c.listType, session, node, c.condition,
            [&windows](TObjectID &, TDMSession *, TpdTree *, const QString &, const QVariant &, int) {
                ++windows;
                return false;
            });
        EXPECT_EQ(answered, c.answer);
        // On failure the id keeps the empty value it started with.
        EXPECT_EQ(chosen, c.expected);
        EXPECT_EQ(infos, c.shown);
        EXPECT_EQ(windows, 0);
    }
}

// Two candidates cannot be settled without the user, so the window callback is called. It receives
// the caller's condition unchanged, and the id it sets becomes the result.
TEST_F(FlowProcessChoiceTest, SeveralCandidatesGoToTheChooserWithTheGivenCondition)
{
    TpdProcessIn *first = nodeProcess(QStringLiteral("A"));
    nodeProcess(QStringLiteral("B"));
    QString seenCondition;
    TObjectID chosen;
    EXPECT_TRUE(SelectProcessIn(chosen, QString(), 0, session, node, QStringLiteral("is_auto<>1"),
        [&](TObjectID &id, TDMSession *, TpdTree *, const QString &condition, const QVariant &, int) {
            seenCondition = condition;
            id = first->GetID();
            return true;
        }));
    EXPECT_EQ(chosen, first->GetID());
    EXPECT_EQ(seenCondition, QStringLiteral("is_auto<>1"));
}

} // namespace
