// The older-grid variant of the document operations on Firebird: its delete balloon, its copy
// switch and its change of process.
#include <flow/tests/ops_fixture.h>

#include <flow/windows/flow_operations_grid.h>

#include <flow/flow_pd_process_in.h>

#include <core/model/dmsession.h>
#include <core/system/sys_pd_condition.h>

using zelmar::testing::OpsTest;

namespace {

// Runs the delete, copy and change-of-process operations on documents stored through the fixture's
// session. doc() stores a document and hands back its id, bind() points an operation at the shared
// session, dataset and tree node, and showList() brings the row into the list before an operation
// works on it.
class FlowOperationsGridTest : public OpsTest
{
protected:
    TObjectID doc(TpdProcessIn *p, int st)
    {
        TpdTestDoc *d = addDoc(p, st);
        session->Commit();
        keep.emplace_back(d);
        return d->GetID();
    }
    void bind(TProcOperationsDoc &o, int operation)
    {
        o.Operation = operation;
        o.Session = session;
        o.Dataset = &dataset;
        o.TreeNode = node;
        o.OwnTransaction = true;
    }
};

TEST_F(FlowOperationsGridTest, TheTwoFamiliesTellAForbiddenDeleteApart)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    TpdCondition *archive = addState(QStringLiteral("Архив"), 0, 1);
    const TObjectID d = doc(p, 1);
    // The document is stored in state 1 and then moved to the archive state by plain SQL, so no
    // document operation takes part. The update has no where clause, which fits only as long as
    // the test stores a single document.
    exec(QStringLiteral("update test_flow_doc set condition_id = ") + IDToStr(archive->GetID()));
    session->Commit();
    TProcOperationsDocDBGrid older;
    TProcOperationsDocCxGrid cx;
    // The casts give both list elements one pointer type; with two different types the braced list
    // would not compile.
    for (TProcOperationsDoc *o : {static_cast<TProcOperationsDoc *>(&older), static_cast<TProcOperationsDoc *>(&cx)}) {
        showList(d);
        bind(*o, FlowOp::Delete);
        EXPECT_FALSE(o->ExecuteSelected());
    }
    // The balloons of both runs add up in loop order: the older grid refuses in general words, the
    // other one names the state.
    EXPECT_EQ(balloons, (QStringList {QStringLiteral("Удаление|Удаление запрещено"),
                                      QStringLiteral("Удаление|Удаление док-тов со статусом Архив запрещено")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc")), 1);
}

TEST_F(FlowOperationsGridTest, CopyKeepsProcessAndChangeProcess)
{
    TpdProcessIn *first = nodeProcess(QStringLiteral("P1"));
    TpdProcessIn *second = nodeProcess(QStringLiteral("P2"));
    const TObjectID d = doc(first, 1);
    int chooserCalls = 0;
    FlowProcessChooser() = [&](TObjectID &id, const QVariant &, int, TDMSession *, TpdTree *, const QString &) {
        ++chooserCalls;
        id = second->GetID();
        return true;
    };
    // the copy goes into the row's own process without the chooser
    showList(d);
    TProcOperationsDocDBGrid copying;
    bind(copying, FlowOp::Copy);
    copying.CopyKeepsProcess = true;
    copying.NoCloseAfterEdit = true;
    EXPECT_TRUE(copying.ExecuteSelected());
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc where flow_process_in_id = ") + IDToStr(first->GetID())), 2);

    // a change of process asks as for an add; a cancel keeps the process
    showList(d);
    TProcOperationsDocDBGrid changing;
    bind(changing, FlowOp::Edit);
    changing.ChangeProcess();
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(qobject_cast<TpdFlowDoc *>(changing.CurrentDoc())->FlowProcessInID(), second->GetID());
    // Returning false stands for a cancel. The document already moved to the second process in the
    // call before, so that id, not the first, must remain.
    FlowProcessChooser() = [](TObjectID &, const QVariant &, int, TDMSession *, TpdTree *, const QString &) { return false; };
    changing.ChangeProcess();
    EXPECT_EQ(qobject_cast<TpdFlowDoc *>(changing.CurrentDoc())->FlowProcessInID(), second->GetID());
}

} // namespace
