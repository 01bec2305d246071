// Flow documents on Firebird: closing, reopening, rollback, numbering, log, conditions.
#include "doc_fixture.h"

#include <algorithm>

#include <flow/flow_doc_log.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/zelmar_bin.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <memory>

using zelmar::testing::DocTest;

namespace {

// Takes documents through closing, reopening, numbering and logging, and checks the traces left in
// the tables. A process owns rows that name procedures; CloseDoc and OpenDoc walk these rows and
// call what the factories hold under the names. The procedures registered by the helpers note
// their names in calls, so a test can compare which ran and in what order. Status and queue are
// read by SQL, so a value that exists only in the object does not count. In these checks 1 is in
// work, 2 closed, 3 closed with a queued export, 5 imported and 6 posted.
class FlowDocTest : public DocTest
{
protected:
    // Counts the whole table, whatever document a row belongs to, so a test with several rounds
    // has to begin each one with an empty queue.
    int queueRows() { return value(QStringLiteral("select count(*) from flow_export")).toInt(); }
    // Reads the row and not the object, whose status can differ from what is stored.
    int storedStatus(TpdFlowDoc *doc)
    {
        return value(QStringLiteral("select status from test_flow_doc where id = ") + QString::number(doc->GetID().toInt()))
            .toInt();
    }
    // The procedure cancels through its reference parameter and returns true in either case, so a
    // test using it sees the effect of the flag alone. Name and flag are captured by value because
    // the factory keeps the lambda after this helper has returned.
    void closeProc(const QString &name, bool cancel = false)
    {
        TFlowCloseFactory::Instance()->RegisterProc(name, [this, name, cancel](TPDObject *, TObjectID, bool &c) {
            calls << name;
            c = cancel;
            return true;
        }, name, nullptr, QString());
    }
    // The name is noted whatever the verdict is, so the number of entries shows how often a check
    // ran, not how often it passed.
    void checkProc(const QString &name, bool verdict)
    {
        TFlowCheckFactory::Instance()->RegisterProc(name,
            [this, name, verdict](TDMSession *, const QString &, TPDObject *, TObjectID, TpdProcessOut *, bool) {
                calls << name;
                return verdict;
            }, name, nullptr, QString());
    }
    // An export procedure that records the second id it received.
    void exportProc(const QString &name)
    {
        // A null second id is noted as 0: "IN2:0" means that the procedure ran but got no next
        // process.
        TFlowExportFactory::Instance()->RegisterProc(name,
            [this, name](TDMSession *, const QString &, TPDObject *, TObjectID, TObjectID second, TpdProcessOut *) {
                calls << name + QLatin1Char(':') + QString::number(second.toInt());
                return TObjectID();
            }, name, nullptr, QString());
    }
};

// --- closing -------------------------------------------------------------------------------------

TEST_F(FlowDocTest, CloseWithoutProceduresClosesAndSaves)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
    EXPECT_TRUE(doc->CloseDoc());
    // Nothing was queued, so the status stops at 2 and does not become 3.
    EXPECT_EQ(storedStatus(doc.get()), 2);
    EXPECT_EQ(queueRows(), 0);
}

// A close procedure may set the status itself. That neither ends the walk, so C2 and the export
// still follow, nor is it overwritten at the end: the queued row would otherwise make the status
// 3.
TEST_F(FlowDocTest, ADocumentPostedByItsCloseProcedureRunsAllAndKeepsStatusSix)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    TFlowCloseFactory::Instance()->RegisterProc(QStringLiteral("POST"), [this](TPDObject *d, TObjectID, bool &) {
        calls << QStringLiteral("POST");
        static_cast<TpdFlowDoc *>(d)->SetStatus(FlowStatus::Posted);
        return true;
    }, QString(), nullptr, QString());
    closeProc(QStringLiteral("C2"));
    addRow(p.get(), {.kind = TpdProcessOut::KindClose, .proc = QStringLiteral("POST")});
    addRow(p.get(), {.kind = TpdProcessOut::KindClose, .proc = QStringLiteral("C2")});
    // No procedure is registered as EXT and inExt is left out, which makes this an external
    // export: closing adds a queue row for it instead of calling anything.
    addRow(p.get(), {.kind = TpdProcessOut::KindExport, .proc = QStringLiteral("EXT")});
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
    EXPECT_TRUE(doc->CloseDoc());
    EXPECT_EQ(calls, (QStringList {QStringLiteral("POST"), QStringLiteral("C2")}));
    EXPECT_EQ(queueRows(), 1);
    EXPECT_EQ(storedStatus(doc.get()), 6);
}

TEST_F(FlowDocTest, ADocumentNoLongerInWorkIsRefusedBeforeAnyProcedureRuns)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    closeProc(QStringLiteral("C1"));
    addRow(p.get(), {.kind = TpdProcessOut::KindClose, .proc = QStringLiteral("C1")});
    addRow(p.get(), {.kind = TpdProcessOut::KindExport, .proc = QStringLiteral("EXT")});
    const QString refused = QStringLiteral("Документ закрыт. Редактирование или удаление невозможно.");
    // The copy in memory says "in work"; the row says otherwise, as after another close.
    for (int status : {2, 3, 4, 6}) {
        calls.clear();
        std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
        // The row is changed behind the object, which still holds status 1. The refusal can
        // therefore come only from reading the stored status. Status 5 is not among the cases
        // because an imported document may be closed.
        exec(QStringLiteral("update test_flow_doc set status = %1 where id = %2").arg(status).arg(doc->GetID().toInt()));
        // failure() gives the text of the exception, so the message itself is compared. The checks
        // after it show that the refusal came before any procedure or queue row.
        EXPECT_EQ(failure([&] { doc->CloseDoc(); }), refused) << status;
        EXPECT_TRUE(calls.isEmpty()) << status;
        EXPECT_EQ(storedStatus(doc.get()), status);
        EXPECT_EQ(queueRows(), 0) << status;
    }
    // Closed, loaded again and closed once more: the procedures ran once.
    calls.clear();
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
    ASSERT_TRUE(doc->CloseDoc());
    // A second object loads the closed row, so here memory and table agree. The single C1 and the
    // single queue row both stem from the first close, and the status stays 3.
    std::unique_ptr<TpdTestDoc> again(new TpdTestDoc(session));
    again->Load(doc->GetID());
    EXPECT_EQ(failure([&] { again->CloseDoc(); }), refused);
    EXPECT_EQ(calls, QStringList {QStringLiteral("C1")});
    EXPECT_EQ(queueRows(), 1);
    EXPECT_EQ(storedStatus(doc.get()), 3);
}

TEST_F(FlowDocTest, AnImportedDocumentCloses)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    closeProc(QStringLiteral("C1"));
    addRow(p.get(), {.kind = TpdProcessOut::KindClose, .proc = QStringLiteral("C1")});
    // An imported document counts as open for closing: it goes through the same procedures as one
    // in work and ends with 2.
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), FlowStatus::Imported));
    EXPECT_TRUE(doc->CloseDoc());
    EXPECT_EQ(calls, QStringList {QStringLiteral("C1")});
    EXPECT_EQ(storedStatus(doc.get()), 2);
}

TEST_F(FlowDocTest, OneExternalExportIsQueuedWithoutQuestion)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    const TObjectID out = addRow(p.get(), {.kind = TpdProcessOut::KindExport, .proc = QStringLiteral("EXT")});
    bool asked = false;
    // The assignment is also the return value, so the chooser would agree if it were called. With
    // a single external export there is nothing to choose and it must not be called.
    FlowExportChooser() = [&](TpdFlowDoc *, TObjectID, QList<TObjectID> &) { return asked = true; };
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1, 7, TDateTime::fromDate(QDate(2024, 3, 5))));
    EXPECT_TRUE(doc->CloseDoc());
    EXPECT_FALSE(asked);
    EXPECT_EQ(storedStatus(doc.get()), 3);
    std::unique_ptr<TpdExportList> rows(TpdExportList::CreateByDoc(session, doc->GetID()));
    ASSERT_EQ(rows->Count(), 1);
    EXPECT_EQ(rows->ItemAt(0)->ProcessOutID(), out);
    // The description is put together from the number and date of the document, 7 and 5 March
    // 2024.
    EXPECT_EQ(rows->ItemAt(0)->Description(), QStringLiteral("Документ № 7 от 05.03.2024"));
    EXPECT_EQ(rows->ItemAt(0)->ProcessOutName(), QStringLiteral("Продажа"));
}

TEST_F(FlowDocTest, TwoExternalExportsAskTheChooser)
{
    // The answer is what the chooser returns and pick decides which row it puts into the list.
    // Cancelling does not stop the close: the document gets status 2 with an empty queue. With one
    // row chosen it gets 3 and one queue row.
    struct Case
    {
        const char *name;
        bool answer;
        int pick; // index of the row chosen, -1 none
        int status;
        int rows;
    };
    for (const Case c : {Case {"cancelled", false, -1, 2, 0}, Case {"one chosen", true, 1, 3, 1}}) {
        // The case name doubles as the process code, cut to ten characters. Both names fit uncut,
        // with 9 and 10 characters, so the codes stay different.
        std::unique_ptr<TpdProcessIn> p(addProcess(QString::fromLatin1(c.name).left(10), QStringLiteral("Продажа")));
        const TObjectID a = addRow(p.get(), {.kind = TpdProcessOut::KindExport, .proc = QStringLiteral("A")});
        const TObjectID b = addRow(p.get(), {.kind = TpdProcessOut::KindExport, .proc = QStringLiteral("B")});
        TObjectID askedFor;
        // The chooser is replaced in each round because it refers to the rows and the case of that
        // round.
        FlowExportChooser() = [&](TpdFlowDoc *, TObjectID processId, QList<TObjectID> &chosen) {
            askedFor = processId;
            if (c.pick >= 0)
                chosen << (c.pick == 0 ? a : b);
            return c.answer;
        };
        exec(QStringLiteral("delete from flow_export"));
        std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
        EXPECT_TRUE(doc->CloseDoc()) << c.name;
        EXPECT_EQ(askedFor, p->GetID()) << c.name;
        EXPECT_EQ(storedStatus(doc.get()), c.status) << c.name;
        EXPECT_EQ(queueRows(), c.rows) << c.name;
        // The chosen index 1 is the second row, so the queue must point to b and not simply to the
        // first export.
        if (c.rows == 1)
            EXPECT_EQ(value(QStringLiteral("select process_out_id from flow_export")).toLongLong(), b.toInt());
    }
}

TEST_F(FlowDocTest, CancellingCloseProcedureStopsTheWalk)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    closeProc(QStringLiteral("C1"), true);
    closeProc(QStringLiteral("C2"));
    // No procedure is registered as OFF, so the walk has to pass over the disabled row without
    // looking for one.
    addRow(p.get(), {.kind = TpdProcessOut::KindClose, .proc = QStringLiteral("OFF"), .disable = 1});
    addRow(p.get(), {.kind = TpdProcessOut::KindClose, .proc = QStringLiteral("C1")});
    addRow(p.get(), {.kind = TpdProcessOut::KindClose, .proc = QStringLiteral("C2")});
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
    // C1 raises the flag, so CloseDoc returns false, C2 is not reached and the stored status stays
    // 1.
    EXPECT_FALSE(doc->CloseDoc());
    EXPECT_EQ(calls, QStringList {QStringLiteral("C1")});
    EXPECT_EQ(storedStatus(doc.get()), 1);
}

TEST_F(FlowDocTest, InternalExportReceivesTheNextProcess)
{
    std::unique_ptr<TpdProcessIn> next(addProcess(QStringLiteral("NEXT"), QStringLiteral("Приём")));
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    exportProc(QStringLiteral("IN1"));
    exportProc(QStringLiteral("IN2"));
    // With inExt set the export is a procedure called during the close, not a queue row. The code
    // of the next process is resolved to its id first. NONE matches no process, yet the procedure
    // is still called, with a null id. Nothing is queued, so the status ends at 2.
    addRow(p.get(), {.kind = TpdProcessOut::KindExport, .proc = QStringLiteral("IN1"), .inExt = 1, .kodNext = QStringLiteral("NEXT")});
    addRow(p.get(), {.kind = TpdProcessOut::KindExport, .proc = QStringLiteral("IN2"), .inExt = 1, .kodNext = QStringLiteral("NONE")});
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
    EXPECT_TRUE(doc->CloseDoc());
    EXPECT_EQ(calls, (QStringList {QStringLiteral("IN1:") + QString::number(next->GetID().toInt()), QStringLiteral("IN2:0")}));
    EXPECT_EQ(storedStatus(doc.get()), 2);
    EXPECT_EQ(queueRows(), 0);
}

TEST_F(FlowDocTest, GuardedExportNeedsEveryExecutionCheck)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    checkProc(QStringLiteral("NO"), false);
    checkProc(QStringLiteral("YES"), true);
    // The id of this row is kept because the exports below refer to it through checkProc.
    const TObjectID guard =
        addRow(p.get(), {.kind = TpdProcessOut::KindCheck, .proc = QStringLiteral("NO"), .typeCheck = 3});
    addRow(p.get(), {.kind = TpdProcessOut::KindCheck, .proc = QStringLiteral("YES"), .typeCheck = 3});
    exportProc(QStringLiteral("IN1"));
    // Both exports name the NO row, yet for each of them both checks of kind 3 run. Two exports
    // give two entries per check; a failed NO does not keep YES from running. One false verdict is
    // enough to hold back the procedure call as well as the queue row.
    addRow(p.get(), {.kind = TpdProcessOut::KindExport, .proc = QStringLiteral("IN1"), .inExt = 1, .checkProc = guard});
    addRow(p.get(), {.kind = TpdProcessOut::KindExport, .proc = QStringLiteral("EXT"), .checkProc = guard});
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
    // The close itself succeeds: a failed execution check drops the export, not the document.
    EXPECT_TRUE(doc->CloseDoc());
    EXPECT_FALSE(calls.contains(QStringLiteral("IN1:0")));
    EXPECT_EQ(calls.count(QStringLiteral("NO")), 2) << "every check runs";
    EXPECT_EQ(calls.count(QStringLiteral("YES")), 2);
    EXPECT_EQ(queueRows(), 0);
    EXPECT_EQ(storedStatus(doc.get()), 2);
    // When no row has the kind asked for, the answer is false and not true, so a caller cannot
    // take "nothing to check" for "passed".
    EXPECT_FALSE(doc->RunCheckProcs(0)) << "no check of that kind";
}

// --- reopening -----------------------------------------------------------------------------------

class FlowDocOpenTest : public FlowDocTest
{
protected:
    // Builds the state after a close: doc is closed, derived is the imported document that came
    // from it, and other is a further document of the same process. doc and other have one queue
    // row each, so a test can tell whether reopening removes only what belongs to its own
    // document.
    void SetUp() override
    {
        FlowDocTest::SetUp();
        // The process names the class of its documents. Reopening uses that name to find the
        // derived ones, and one refusal below depends on it.
        next.reset(addProcess(QStringLiteral("NEXT"), QStringLiteral("Приём"), 0, QString(), QStringLiteral("TpdTestDoc")));
        process.reset(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
        addRow(process.get(), {.kind = TpdProcessOut::KindExport, .proc = QStringLiteral("IN1"), .inExt = 1,
                                  .kodNext = QStringLiteral("NEXT")});
        doc.reset(addDoc(process.get(), 2));
        derived.reset(addDoc(next.get(), 5));
        // This link marks derived as coming from doc, and derivedCount looks at the same column.
        derived->SetSourceDocId(doc->GetID());
        derived->Save();
        other.reset(addDoc(process.get(), 3));
        for (TpdFlowDoc *d : {static_cast<TpdFlowDoc *>(doc.get()), static_cast<TpdFlowDoc *>(other.get())}) {
            std::unique_ptr<TpdExport> e(new TpdExport(session));
            e->SetDocID(d->GetID());
            e->Save();
        }
        // The commit makes this state the point to which a later Rollback returns.
        session->Commit();
    }
    void TearDown() override
    {
        // The documents belong to the session, which the base frees.
        other.reset();
        derived.reset();
        doc.reset();
        process.reset();
        next.reset();
        FlowDocTest::TearDown();
    }
    // Only derived has a source document, so the count is 1 until reopening deletes it.
    int derivedCount() { return value(QStringLiteral("select count(*) from test_flow_doc where doc_id is not null")).toInt(); }

    std::unique_ptr<TpdProcessIn> next, process;
    std::unique_ptr<TpdTestDoc> doc, derived, other;
};

TEST_F(FlowDocOpenTest, ReopenUndoesDerivedDocumentsAndQueueRows)
{
    TFlowOpenFactory::Instance()->RegisterProc(QStringLiteral("O1"), [this](TPDObject *, TObjectID, bool &) {
        calls << QStringLiteral("O1");
    }, QString(), nullptr, QString());
    addRow(process.get(), {.kind = TpdProcessOut::KindOpen, .proc = QStringLiteral("O1")});
    // The document is loaded into a new object, so reopening works from the stored row and not
    // from what SetUp left in memory.
    std::unique_ptr<TpdTestDoc> fresh(new TpdTestDoc(session));
    fresh->Load(doc->GetID());
    fresh->OpenDoc();
    EXPECT_EQ(calls, QStringList {QStringLiteral("O1")});
    // Reopening runs the procedure, puts the status back to 1, deletes the derived document and
    // removes one of the two queue rows.
    EXPECT_EQ(storedStatus(fresh.get()), 1);
    EXPECT_EQ(derivedCount(), 0);
    EXPECT_EQ(queueRows(), 1) << "the other document's row stays";
    // In work already: nothing runs.
    calls.clear();
    // A document in work is passed over quietly: neither an exception nor a procedure call.
    fresh->OpenDoc();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(FlowDocOpenTest, ReopenRefusals)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        QString message;
    };
    // Each case spoils one thing reopening depends on: the derived document is no longer at status
    // 5, the class named by the next process is not a flow document, or the code of the next
    // process leads nowhere.
    const Case cases[] = {
        {"derived closed", [&] { derived->SetStatus(2); derived->Save(); },
            QStringLiteral("Документ Приём имеет статус отличный от импортирован.")},
        {"not a flow document", [&] { exec(QStringLiteral("update flow_process_in set pd_class = 'TpdFoo' where kod = 'NEXT'")); },
            QStringLiteral("Класс TpdFoo должен наследоваться от TpdFlowDoc.")},
        {"no next process", [&] { exec(QStringLiteral("update flow_process_out set kod_next_process = 'NONE'")); },
            QStringLiteral("Не найден бизнес процесс по коду следующего б/п")},
    };
    for (const Case &c : cases) {
        c.arrange();
        std::unique_ptr<TpdTestDoc> fresh(new TpdTestDoc(session));
        fresh->Load(doc->GetID());
        EXPECT_EQ(failure([&] { fresh->OpenDoc(); }), c.message) << c.name;
        // These counts are read before the rollback, so the refused reopening has to leave the
        // document closed, its derived document in place and both queue rows untouched.
        EXPECT_EQ(storedStatus(fresh.get()), 2) << c.name;
        EXPECT_EQ(derivedCount(), 1) << c.name;
        EXPECT_EQ(queueRows(), 2) << c.name;
        // Drops the change made by arrange. Without it the closed derived document of the first
        // case would still be there in the next two.
        session->Rollback();
    }
    // Here the document's own class forbids reopening, and that ends in EAbort, not in one of the
    // messages above.
    TpdTestDoc::canOpen = false;
    std::unique_ptr<TpdTestDoc> fresh(new TpdTestDoc(session));
    fresh->Load(doc->GetID());
    EXPECT_THROW(fresh->OpenDoc(), EAbort);
}

TEST_F(FlowDocTest, RaisingCloseProcedureLeavesNothingAfterRollback)
{
    // The last argument turns the change log on. Without it WriteLog would add nothing, and the
    // empty log at the end would prove nothing.
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа"), 1));
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
    // The document has to be committed, or the rollback below would take it away together with the
    // changes under test.
    session->Commit();
    // The return type is written out because the body only throws: without a return statement it
    // would be taken as void and not fit the procedure type.
    TFlowCloseFactory::Instance()->RegisterProc(QStringLiteral("BOOM"), [&](TPDObject *d, TObjectID, bool &) -> bool {
        bool queued = false;
        std::unique_ptr<TpdProcessOutList> outs(
            TpdProcessOutList::CreateByProcessIn(session, TpdProcessOut::KindExport, false, p->GetID()));
        // A queue row and a log row are written before the exception, so there is something for
        // the rollback to undo.
        static_cast<TpdFlowDoc *>(d)->QueueExternalExports(outs.get(), queued);
        static_cast<TpdFlowDoc *>(d)->WriteLog(4, QStringLiteral("Закрытие"), QString(), 2);
        throw EFWError(QStringLiteral("сбой"));
    }, QString(), nullptr, QString());
    addRow(p.get(), {.kind = TpdProcessOut::KindExport, .proc = QStringLiteral("EXT")});
    addRow(p.get(), {.kind = TpdProcessOut::KindClose, .proc = QStringLiteral("BOOM")});
    // The process rows are committed as well, so the rollback takes back only what happened during
    // the close.
    session->Commit();
    // The exception passes through CloseDoc with its text unchanged. The test, as the caller, then
    // rolls the transaction back itself.
    EXPECT_EQ(failure([&] { doc->CloseDoc(); }), QStringLiteral("сбой"));
    session->Rollback();
    EXPECT_EQ(queueRows(), 0);
    EXPECT_EQ(storedStatus(doc.get()), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from flow_doc_log")).toInt(), 0);
}

// --- numbering -----------------------------------------------------------------------------------

TEST_F(FlowDocTest, NumbersComeFromTheNumeratorAndGoBack)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа"), 0, QStringLiteral("N")));
    std::unique_ptr<TpdProcessIn> none(addProcess(QStringLiteral("P2"), QStringLiteral("Без нумератора")));
    session->Commit(); // the numerator row is read by the sequence call's own connection
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
    // Each call draws a number, even if the document is not saved in between. A process without a
    // numerator gives 1.
    EXPECT_EQ(doc->GetNextNum(), 1.0);
    EXPECT_EQ(doc->GetNextNum(), 2.0);
    std::unique_ptr<TpdTestDoc> plain(addDoc(none.get(), 1));
    EXPECT_EQ(plain->GetNextNum(), 1.0);

    // A second attachment draws the next number, never the same one.
    std::unique_ptr<TpdTestDoc> elsewhere(new TpdTestDoc(second));
    elsewhere->SetFlowProcessInID(p->GetID());
    EXPECT_EQ(elsewhere->GetNextNum(), 3.0);
    EXPECT_EQ(doc->GetNextNum(), 4.0);

    // At this point 4 is the last number drawn. Deleting the document with 3 changes nothing and
    // the next number is 5. Once a document with that 5 is deleted, the numerator steps back and
    // hands out 5 again.
    std::unique_ptr<TpdTestDoc> older(addDoc(p.get(), 1, 3));
    std::unique_ptr<TpdTestDoc> last(addDoc(p.get(), 1, 4));
    older->Delete();
    EXPECT_EQ(doc->GetNextNum(), 5.0) << "an older number leaves the numerator";
    std::unique_ptr<TpdTestDoc> newest(addDoc(p.get(), 1, 5));
    newest->Delete();
    EXPECT_EQ(doc->GetNextNum(), 5.0) << "the last number goes back";
}

TEST_F(FlowDocTest, NumberUniqueInsideTheNumeratorPeriod)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа"), 0, QStringLiteral("N")));
    // The period belongs to the numerator, so it is set on the object reached through the process
    // and saved there.
    TpdSequences *seq = p->Sequence();
    seq->SetDatBeg(TDateTime::fromDate(QDate(2024, 1, 1)));
    seq->SetDatEnd(TDateTime::fromDate(QDate(2024, 12, 31)));
    seq->Save();
    std::unique_ptr<TpdTestDoc> taken(addDoc(p.get(), 1, 7, TDateTime::fromDate(QDate(2024, 3, 5))));
    std::unique_ptr<TpdTestDoc> outside(addDoc(p.get(), 1, 8, TDateTime::fromDate(QDate(2023, 3, 5))));
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
    // Number 7 is held by a document inside 2024 and is refused. Number 8 is held only by one from
    // 2023, outside the period, and stays free. A document is not compared with itself, so taken
    // may keep its 7.
    EXPECT_EQ(failure([&] { CheckNumberUnique(doc.get(), 7.0, TDateTime()); }),
              QStringLiteral("Номер документа должен быть уникален"));
    EXPECT_EQ(failure([&] { CheckNumberUnique(doc.get(), 8.0, TDateTime()); }), QString());
    EXPECT_EQ(failure([&] { CheckNumberUnique(taken.get(), 7.0, TDateTime()); }), QString()) << "its own number";
    // The quotes are part of the number looked for. Were the text pasted into the SQL as it
    // stands, the condition would hold for every row and the answer would be true.
    EXPECT_FALSE(doc->IsNumberUsed(QStringLiteral("7' or '1'='1"), TDateTime()));
}

// --- change log, check query, import copy ---------------------------------------------------------

TEST_F(FlowDocTest, ChangeLogRows)
{
    // This process has logging off, so WriteLog returns without leaving a row.
    std::unique_ptr<TpdProcessIn> silent(addProcess(QStringLiteral("P0"), QStringLiteral("Тихий")));
    std::unique_ptr<TpdTestDoc> quiet(addDoc(silent.get(), 1, 7));
    quiet->WriteLog(1, QStringLiteral("текст"), QString(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from flow_doc_log")).toInt(), 0);

    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа"), 1));
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1, 7, TDateTime::fromDate(QDate(2024, 3, 5))));
    // The stored text begins with a line made of the process name, number and date; the text
    // passed in follows after a line break.
    doc->WriteLog(4, QStringLiteral("текст"), QStringLiteral("усл"), 2);
    EXPECT_EQ(value(QStringLiteral("select info from flow_doc_log")).toString(),
              QStringLiteral("Продажа № 7 от 05.03.2024\r\nтекст"));
    EXPECT_EQ(value(QStringLiteral("select table_name from flow_doc_log")).toString(), QStringLiteral("TEST_FLOW_DOC"));
    EXPECT_EQ(value(QStringLiteral("select change_type from flow_doc_log")).toInt(), 4);

    // The queries read the table without a condition, so it has to hold a single row when they
    // run.
    exec(QStringLiteral("delete from flow_doc_log"));
    std::unique_ptr<TpdCondition> state(new TpdCondition(session));
    state->SetName(QStringLiteral("Проверен"));
    state->Save();
    // The setter writes the log row itself, with change type 1 and the name of the new state,
    // before the document is saved. The state is saved first because its id is needed here.
    doc->SetConditionID(state->GetID());
    EXPECT_EQ(value(QStringLiteral("select change_type || ':' || condition from flow_doc_log")).toString(),
              QStringLiteral("1:Проверен"));
    doc->Save();
    // The log is emptied after the save so that the count below sees only what Load does: it fills
    // in the state without logging it as a change.
    exec(QStringLiteral("delete from flow_doc_log"));
    std::unique_ptr<TpdTestDoc> loaded(new TpdTestDoc(session));
    loaded->Load(doc->GetID());
    EXPECT_EQ(loaded->ConditionID(), state->GetID());
    EXPECT_EQ(value(QStringLiteral("select count(*) from flow_doc_log")).toInt(), 0) << "loading writes nothing";

    TpdFlowDocLog log(session);
    // Indexes start at 0, so 13 is the last of the 14 names.
    log.ChangeType()->SetValueIndex(13);
    EXPECT_EQ(log.ChangeType()->Name(), QStringLiteral("Аннулирование"));
    EXPECT_EQ(TpdFlowDocLog::ChangeTypeNames().size(), 14);
}

TEST_F(FlowDocTest, CheckAllShowsTheRowsOfItsQuery)
{
    QStringList shown;
    // The previous handler is kept and put back before the test ends, because the new one writes
    // into a local list.
    const TShowInfoHandler old = SetShowInfoHandler([&](const QString &text) { shown << text; });
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
    // No query exists for this table yet, and then the check shows nothing.
    doc->CheckAll();
    EXPECT_TRUE(shown.isEmpty());
    SetBundleMode(true);
    // The entry is found by table name. Its text is a script that builds the SQL in Result, with
    // the single quotes supplied by double-quoted pieces. The Firebird table rdb$database has one
    // row, so each half gives one value: A, as the document id is above 0, and B.
    ZelmarBin().Put(QStringLiteral("SQL\\test_flow_doc\\CheckAll.sql"),
                    QStringLiteral("Result = 'select ' + \"'A'\" + ' from rdb$database where :DocID > 0 union all select ' + "
                                   "\"'B'\" + ' from rdb$database';"));
    doc->CheckAll();
    SetShowInfoHandler(old);
    // The rows come as one message, one per line below the heading, not as one message each.
    EXPECT_EQ(shown, QStringList {QStringLiteral("Внимание!!! Проверьте документ!!!\r\n\r\nA\r\nB")});
}

TEST_F(FlowDocTest, ImportCopyGetsStatusFive)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    std::unique_ptr<TpdTestDoc> source(addDoc(p.get(), 2, 9));
    // a database without the imported status gets it from the first import
    exec(QStringLiteral("delete from process_status where id = 5"));
    // The copy takes the number 9 but not the process, and its status is 5 although the source has
    // 2. The source keeps its process.
    std::unique_ptr<TpdTestDoc> copy(new TpdTestDoc(session));
    copy->AssignImported(source.get());
    EXPECT_EQ(copy->Status(), 5);
    EXPECT_TRUE(copy->FlowProcessInID().isNull());
    EXPECT_EQ(copy->Num(), 9);
    EXPECT_EQ(source->FlowProcessInID(), p->GetID());
    EXPECT_EQ(value(QStringLiteral("select name from process_status where id = 5")).toString(),
              QStringLiteral("Импортирован"));
}

// --- conditions and mapper queries ---------------------------------------------------------------

TEST_F(FlowDocTest, PeriodConditions)
{
    const TDateTime none(NoDate);
    const TDateTime beg = TDateTime::fromDate(QDate(2024, 1, 1));
    const TDateTime end = TDateTime::fromDate(QDate(2024, 1, 31));
    struct Case
    {
        TDateTime b, e;
        QString extra, condition, where;
    };
    // The texts are compared exactly, doubled spaces included. The extra condition goes only into
    // the first of the two results, so the second case expects the same where clause as the first
    // one.
    const Case cases[] = {
        {none, none, QString(), QStringLiteral("0=0"), QStringLiteral(" where 0 = 0 ")},
        {none, none, QStringLiteral("x=1"), QStringLiteral("0=0 and x=1"), QStringLiteral(" where 0 = 0 ")},
        {beg, none, QString(), QStringLiteral("d >= '01.01.2024'"), QStringLiteral(" where 0 = 0  and d >= '01.01.2024'")},
        // The end is the start of the day after the last one, so the last day counts whole.
        {beg, end, QString(), QStringLiteral("d >= '01.01.2024' and  d < '01.02.2024'"),
            QStringLiteral(" where 0 = 0  and d >= '01.01.2024' and d < '01.02.2024'")},
        {none, end, QString(), QStringLiteral("d < '01.02.2024'"), QStringLiteral(" where 0 = 0  and d < '01.02.2024'")},
    };
    for (const Case &c : cases) {
        // The period is kept in the session, and both functions read it from there.
        SetDateWPeriod(session, c.b, c.e);
        EXPECT_EQ(TpdFlowDoc::MakePeriodCondition(session, QStringLiteral("d"), c.extra), c.condition);
        EXPECT_EQ(MakePeriodWhere(session, QStringLiteral("d")), c.where);
    }
}

// Document dates are timestamps: a document of the period's last day written in the afternoon
// belongs to the period, the first moment of the next day does not.
TEST_F(FlowDocTest, AWorkPeriodTakesEveryDocumentOfItsLastDay)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    const QDate last(2024, 1, 31);
    // The first document lies exactly on the lower limit and is included. The last one, at
    // midnight on 1 February, lies exactly on the upper limit and is left out.
    std::unique_ptr<TpdTestDoc> first(addDoc(p.get(), 1, 1, TDateTime::fromDate(QDate(2024, 1, 1))));
    std::unique_ptr<TpdTestDoc> afternoon(addDoc(p.get(), 1, 2, TDateTime::fromDateTime(QDateTime(last, QTime(14, 30)))));
    std::unique_ptr<TpdTestDoc> late(addDoc(p.get(), 1, 3, TDateTime::fromDateTime(QDateTime(last, QTime(23, 59, 59)))));
    std::unique_ptr<TpdTestDoc> next(addDoc(p.get(), 1, 4, TDateTime::fromDate(last.addDays(1))));
    SetDateWPeriod(session, TDateTime::fromDate(QDate(2024, 1, 1)), TDateTime::fromDate(last));
    auto *dm = qobject_cast<TdmFlowDocDatNum3 *>(GetDMObjectOf(session, first.get()));
    ASSERT_TRUE(dm);
    // The condition holds for any row, which leaves the period as the only filter. The mapper must
    // be opened before the list is made from its rows.
    dm->OpenByPeriodWhere(QStringLiteral("0 = 0"));
    std::unique_ptr<TPDList> list(TPDList::CreateFromDM(session, dm, &TpdTestDoc::staticMetaObject));
    QList<double> numbers;
    for (int i = 0; i < list->Count(); ++i)
        numbers << static_cast<TpdTestDoc *>(list->Item(i))->Num();
    // The query is not asked for an order, so the numbers are sorted before the comparison.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (QList<double> {1, 2, 3}));
}

TEST_F(FlowDocTest, MapperQueries)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1, 7, TDateTime::fromDate(QDate(2024, 3, 5))));
    // The cast gives null if the mapper does not offer this interface, and the check stops the
    // test before it is used.
    auto *dm = qobject_cast<IDMFlowDocDatNum *>(GetDMObjectOf(session, doc.get()));
    ASSERT_TRUE(dm);
    // The text number is matched in upper case.
    doc->SetNumStr(QStringLiteral("AB7"));
    doc->Save();
    // The mapper is fetched again below, and the list depends on getting the one opened here.
    dm->OpenByNum(QStringLiteral("ab7"));
    std::unique_ptr<TPDList> list(TPDList::CreateFromDM(session, GetDMObjectOf(session, doc.get()),
                                                        &TpdTestDoc::staticMetaObject));
    EXPECT_EQ(list->Count(), 1);

    std::unique_ptr<TpdTestWfDoc> wf(new TpdTestWfDoc(session));
    wf->SetMonitorLineID(TObjectID::fromInt(42));
    wf->SetGUID(QStringLiteral("{G}"));
    wf->SetStatus(2);
    wf->Save();
    // The two columns are joined into one text to check both at once. The table holds just this
    // document, so no condition is needed.
    EXPECT_EQ(value(QStringLiteral("select guid || ':' || flow_monitor_line_id from test_flow_wf_doc")).toString(),
              QStringLiteral("{G}:42"));
}

} // namespace
