// The fixture of the document-operations tests.
#include "ops_fixture.h"

#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_pd_process_in.h>

#include <core/model/dmsession.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_user_group.h>

namespace zelmar::testing {

// Gives document-operation tests a list node, a current user, processes, states and a dataset, and
// answers each prompt from fields of the fixture. Handlers installed in SetUp record what they are
// shown, so a test sets answer or dialogResult, runs an object from ops() and then reads the
// lists. Set-up data is committed, because count() and logKinds() read through the second session.
// TearDown puts the global handlers and flags back and releases the objects before the base
// fixture goes.
void OpsTest::SetUp()
{
    DocTest::SetUp();
    RegisterFlowStdProcs();
    // The order matters: the node is added, the tree is loaded, and only then is the node looked
    // up by its number 7001. The object in keep is the one that was added; node is the pointer the
    // lookup returned.
    keep.emplace_back(addNode(rootId(), QStringLiteral("Документы"), 0, 7001));
    LoadTreeRoot(session);
    node = FindTreeNodeByNum(7001, QString());
    // Each setter returns the handler it replaces, which is kept for TearDown. The new ones
    // capture this and must not outlive the fixture.
    m_oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return answer;
    });
    m_oldInfo = SetShowInfoHandler([this](const QString &text) { infos << text; });
    m_oldTray = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon, int) {
        balloons << title + QLatin1Char('|') + text;
    });
    FlowDialogRunner() = [this](TFlowDialogRequest &request) {
        dialogs << QString::number(request.Mode) + (request.RestrictedEdit ? QStringLiteral(":restricted") : QString());
        // Runs after the request is logged, so the log shows the request as it arrived.
        // dialogResult is read afterwards, so an action may still change the answer.
        if (dialogAction)
            dialogAction(request);
        return dialogResult;
    };
    // Saved before actAs(), which changes the session's user name.
    m_user = session->UserName;
    actAs({QStringLiteral("ADMINISTRATORS")});
}

void OpsTest::TearDown()
{
    // The dataset shows the list's objects, so it is closed before the list is destroyed.
    dataset.Close();
    list.reset();
    SetAskYesNoHandler(m_oldAsk);
    SetShowInfoHandler(m_oldInfo);
    SetTrayHintNotifier(m_oldTray);
    FlowDialogRunner() = {};
    FlowLockCheck() = {};
    FlowProcessChooser() = {};
    FiscalMode() = false;
    ScsBlocked() = false;
    FrCountersDiffer() = false;
    // Cleared before keep is emptied, because keep owns the user object it points to.
    ActiveUser() = nullptr;
    session->Rollback();
    session->UserName = m_user;
    second->Rollback();
    // Releases the stored objects while the sessions they were made on still exist.
    keep.clear();
    DocTest::TearDown();
}

void OpsTest::actAs(const QStringList &groups, const QString &name)
{
    TpdUserGroup *user = addUser(name.isEmpty() ? session->UserName : name);
    keep.emplace_back(user);
    for (const QString &g : groups) {
        // A reference into the map: an unknown name inserts a null pointer, which the next lines
        // fill. A later actAs() in the same test finds the group there and creates no second one.
        TpdUserGroup *&group = groupsByName[g];
        if (!group) {
            group = addGroup(g);
            keep.emplace_back(group);
        }
        addMembership(group, user);
    }
    ActiveUser() = user;
    // Rights are loaded only after the memberships are added and the active user is set.
    LoadUserRights(session);
    // What this user stores is his own.
    session->UserName = user->Name();
}

TpdProcessIn *OpsTest::nodeProcess(const QString &kod, int isLoged)
{
    TpdProcessIn *p = addProcess(kod, QStringLiteral("Процесс ") + kod, isLoged, QString(),
                                 QStringLiteral("TpdTestDoc"));
    // The node is set in the table: setting it on the object would take the node's form.
    exec(QStringLiteral("update flow_process_in set form = 'TTestDocDlg', tree_id = ") + IDToStr(node->GetID())
         + QStringLiteral(", tree_num = ") + QString::number(node->Num()) + QStringLiteral(" where id = ")
         + IDToStr(p->GetID()));
    // The update went past the object, so it is loaded again to take over the form and the node.
    p->Load(p->GetID());
    session->Commit();
    keep.emplace_back(p);
    return p;
}

TpdCondition *OpsTest::addState(const QString &name, int type, int isCanDel, int isCanOpen)
{
    auto *c = new TpdCondition(session);
    c->SetName(name);
    c->SetTreeNum(node->Num());
    c->TypeObject()->SetValueIndex(0);
    c->TypeCondition()->SetValueIndex(type);
    c->SetIsCanDel(isCanDel);
    c->SetIsCanOpen(isCanOpen);
    c->Save();
    // Without the commit the second session would not see the state.
    session->Commit();
    keep.emplace_back(c);
    return c;
}

void OpsTest::showList(TObjectID current)
{
    // The view is closed before reset() destroys the list it still refers to. The condition 0=0
    // selects every document.
    dataset.Close();
    list.reset(static_cast<TpdFlowDocList *>(TPDList::CreateWhere(session, QStringLiteral("0=0"),
        &TpdTestDoc::staticMetaObject, &TpdFlowDocList::staticMetaObject)));
    dataset.SetPDList(list.get());
    dataset.Open();
    // Moves the cursor row by row until the id matches. Without a match it stays on the last row:
    // with three rows, that is row 2.
    for (int row = 0; row < dataset.RecordCount(); ++row) {
        dataset.SetCurrentRow(row);
        if (dataset.GetCurrentObject()->GetID() == current)
            break;
    }
}

std::unique_ptr<TProcOperationsDoc> OpsTest::ops(int operation)
{
    auto o = std::make_unique<TProcOperationsDoc>();
    o->Operation = operation;
    o->Session = session;
    o->Dataset = &dataset;
    o->TreeNode = node;
    o->OwnTransaction = true;
    // Counts the refreshes in the fixture, so the returned object must not be used after the
    // fixture is gone.
    o->RefreshAction = [this] { ++refreshes; };
    return o;
}

int OpsTest::count(const QString &sql)
{
    std::unique_ptr<TSDQuery> q(second->NewQuery());
    q->SetSQL(sql);
    q->Open();
    const int n = q->FieldValue(0).toInt();
    q->Close();
    // Ends the reading transaction, so the next call starts a new one and can see what was
    // committed in between.
    second->Commit();
    return n;
}

int OpsTest::status(TObjectID id)
{
    return count(QStringLiteral("select status from test_flow_doc where id = ") + IDToStr(id));
}

QList<int> OpsTest::logKinds(TObjectID id)
{
    QList<int> kinds;
    std::unique_ptr<TSDQuery> q(second->NewQuery());
    // Ordered by the log's key, so a test can compare the sequence of changes; repeated kinds stay
    // in the list.
    q->SetSQL(QStringLiteral("select change_type from flow_doc_log where doc_id = ") + IDToStr(id)
              + QStringLiteral(" order by flow_doc_log_id"));
    q->Open();
    while (!q->Eof()) {
        kinds << q->FieldValue(0).toInt();
        q->Next();
    }
    q->Close();
    second->Commit();
    return kinds;
}

} // namespace zelmar::testing
