// The fixture of the document-operations tests: a list node with its processes, a document list
// in a dataset view, and the questions, messages, balloons, dialogs and chooser answered here.
#pragma once

#include "doc_fixture.h"

#include <flow/flow_operations.h>

#include <core/base/fw_tray.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_routines.h>

#include <QList>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class TpdCondition;
class TpdTree;
class TpdUserGroup;

namespace zelmar::testing {

// The grid of the list: the rows the test selected.
class FakeOpsGrid : public IFlowOperationsGrid
{
public:
    QList<TObjectID> selected;
    int cleared = 0;
    QList<TObjectID> SelectedIds() override { return selected; }
    void ClearSelection() override { ++cleared; }
};

class OpsTest : public DocTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The active user: named like the session's user (so the documents are his own), in the
    // groups given ("ADMINISTRATORS", "ACCOUNTANT").
    void actAs(const QStringList &groups, const QString &name = QString());
    // A process on the list's node with the dialog "TTestDocDlg".
    TpdProcessIn *nodeProcess(const QString &kod, int isLoged = 1);
    // A state of the list's node: type 1 deletion, 2 addition, 3 copy, 0 none.
    TpdCondition *addState(const QString &name, int type, int isCanDel = 0, int isCanOpen = 0);
    // The documents of the test table, in a dataset view; the cursor on the document.
    void showList(TObjectID current = TObjectID());
    // An operations object with the list's settings.
    std::unique_ptr<TProcOperationsDoc> ops(int operation);
    int status(TObjectID id);
    int count(const QString &sql);
    QList<int> logKinds(TObjectID id);

    TpdTree *node = nullptr;
    std::unique_ptr<TpdFlowDocList> list;
    TPDListDataset dataset;
    FakeOpsGrid grid;
    QStringList questions;
    bool answer = true;
    QStringList infos;
    QStringList balloons;
    // The dialog's answer and what it saw: "mode" or "mode:restricted".
    int dialogResult = 1;
    QStringList dialogs;
    std::function<void(TFlowDialogRequest &)> dialogAction;
    int refreshes = 0;
    std::vector<std::unique_ptr<TPDObject>> keep;
    std::map<QString, TpdUserGroup *> groupsByName;

private:
    TAskYesNoHandler m_oldAsk;
    TShowInfoHandler m_oldInfo;
    TTrayHintNotifier m_oldTray;
    QString m_user;
};

} // namespace zelmar::testing
