// The console opens the document of a result row through the document operations, on Firebird.
#include <flow/tests/ops_fixture.h>

#include <flow/windows/flow_script_executive.h>

#include <flow/flow_pd_process_in.h>

using zelmar::testing::OpsTest;

namespace {

class FlowScriptDocTest : public OpsTest
{
};

TEST_F(FlowScriptDocTest, AResultRowRunsTheEditOperationOfItsDocument)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    TpdTestDoc *d = addDoc(p, 1);
    session->Commit();
    keep.emplace_back(d);
    QList<TObjectID> shown;
    dialogAction = [&](TFlowDialogRequest &r) { shown << r.Document->GetID(); };
    ASSERT_TRUE(TFormFlowScriptExecutive::ShowDocHook());
    TFormFlowScriptExecutive::ShowDocHook()(session, d->GetID(), p->GetID());
    EXPECT_EQ(dialogs, QStringList {QStringLiteral("1")});
    EXPECT_EQ(shown, QList<TObjectID> {d->GetID()});
}

} // namespace
