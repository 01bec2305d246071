// The operations on a document list: add, edit, view, copy, close, reopen and delete, with their
// checks of rights, status, state and the fiscal situation, the dialog, the change log, the
// transaction and bringing the list back in step. GUI-free: questions go through AskYesNo,
// notices through ShowTrayHint, the dialog and the process chooser through the hooks below that
// the flow windows install.
#pragma once

#include <core/base/fw_ids.h>

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TDMSession;
class TPDListDataset;
class TPDObject;
class TpdFlowDoc;
class TpdProcessIn;
class TpdTree;

// Operation codes.
namespace FlowOp {
constexpr int Add = 0;
constexpr int Edit = 1;
constexpr int View = 2;
constexpr int Copy = 3;
constexpr int Close = 4;
constexpr int Reopen = 5;
constexpr int Delete = 6;
constexpr int Custom = 7;
} // namespace FlowOp

// The list form as the operations see it.
class IFlowOperationsList
{
public:
    virtual ~IFlowOperationsList() = default;
    // Before the list is rebuilt after an operation.
    virtual void BeforeListRebuilt() {}
    // After the list was refreshed (the operation's AfterRefresh).
    virtual void AfterOperationRefresh() {}
};

// The grid of the list as the operations see it: its selected rows.
class IFlowOperationsGrid
{
public:
    virtual ~IFlowOperationsGrid() = default;
    // The ids ("ID") of the selected rows; empty when none is selected.
    virtual QList<TObjectID> SelectedIds() = 0;
    virtual void ClearSelection() = 0;
    // Selects the rows of the ids again (after a delete in a filtered grid).
    virtual void SelectIds(const QList<TObjectID> &) {}
};

// The source rows of a list in query mode: the current row's "FlowProcessInID" and "ID".
class IFlowSourceRows
{
public:
    virtual ~IFlowSourceRows() = default;
    virtual bool LocateId(TObjectID id) = 0;
    virtual TObjectID CurrentProcessInId() = 0;
    virtual TObjectID CurrentDocId() = 0;
};

// What the operation hands to the document dialog and takes back from it.
struct TFlowDialogRequest
{
    QString FormName;
    TPDObject *Document = nullptr;
    int Mode = 0;
    TDMSession *Session = nullptr;
    QVariant Value;
    TPDObject *Master = nullptr;
    bool FullRefresh = false;
    TpdTree *TreeNode = nullptr;
    bool CancelAs9 = false;
    // An accountant edits a document that is no longer in work.
    bool RestrictedEdit = false;
    QString CaptionSuffix;
};
// Finds the dialog by FormName (the flow dialog registry, its errors when missing) and runs it;
// answers the modal result (1 OK). Without a runner the dialog counts as cancelled (2).
using TFlowDialogRunner = std::function<int(TFlowDialogRequest &request)>;
TFlowDialogRunner &FlowDialogRunner();

// The lock-state refusal of the form framework: true for state 0, else shows the refusal and
// answers false. Without a handler every state other than 0 is refused silently.
using TFlowLockCheck = std::function<bool(int state)>;
TFlowLockCheck &FlowLockCheck();

// The process chooser of a new document (SelectProcess with the process list form): answers
// false when no process is registered or the user cancels.
using TFlowProcessChooser = std::function<bool(TObjectID &processId, const QVariant &listParam, int listType,
                                               TDMSession *session, TpdTree *node, const QString &condition)>;
TFlowProcessChooser &FlowProcessChooser();

// The candidate rule of SelectProcess: the processes the user may choose from; one is taken
// without a window, none shows the message and answers false, several go to the chooser (which
// may be empty: then false).
using TFlowProcessListChooser = std::function<bool(TObjectID &processId, TDMSession *session, TpdTree *node,
                                                   const QString &condition, const QVariant &listParam, int listType)>;
bool SelectProcessIn(TObjectID &processId, const QVariant &listParam, int listType, TDMSession *session,
                     TpdTree *node, const QString &condition, const TFlowProcessListChooser &chooser);

// (object id, flag) items with unique ids: adding a present id only sets its flag when the new
// item's flag is set.
struct TRefreshItem
{
    TObjectID ID;
    bool Flag = false;
};

class TRefreshList
{
public:
    void Add(TObjectID id, bool flag);
    int Count() const { return int(m_items.size()); }
    const TRefreshItem &Item(int index) const { return m_items.at(index); }
    int IndexOf(TObjectID id) const;
    void Clear() { m_items.clear(); }

private:
    QList<TRefreshItem> m_items;
};

class TProcOperationsBase
{
public:
    TProcOperationsBase();
    virtual ~TProcOperationsBase();
    TProcOperationsBase(const TProcOperationsBase &) = delete;
    TProcOperationsBase &operator=(const TProcOperationsBase &) = delete;

    // --- settings ----------------------------------------------------------------------------
    int Operation = FlowOp::Add;
    bool Confirm = true;
    TDMSession *Session = nullptr;
    TPDListDataset *Dataset = nullptr;
    IFlowSourceRows *SourceDataset = nullptr;
    bool ExplicitIds = false;
    TObjectID ProcessInID;
    TObjectID DocID;
    TpdTree *TreeNode = nullptr;
    std::function<void()> RefreshAction;
    QVariant Value;
    TPDObject *Master = nullptr;
    bool OwnTransaction = false;
    IFlowOperationsList *ListForm = nullptr;
    IFlowOperationsGrid *Grid = nullptr;
    bool MultiSelect = false;
    bool NoCloseAfterEdit = false;
    bool CancelAs9 = false;
    TObjectID CopyProcessInID;
    int ProcessListType = 0;
    QVariant ProcessListParam = QString();
    bool AssignProcess = false;

    // --- working state -----------------------------------------------------------------------
    bool Cancelled = false;
    bool FullRefresh = false;

    // Runs the operation on the selected rows (or the current row) and re-positions the list.
    bool ExecuteSelected();
    // Replaces the current document (owned from now on), freeing the previous one.
    void SetDoc(TPDObject *doc);
    TPDObject *CurrentDoc() const { return m_doc; }

    // --- virtual operations, in slot order ---------------------------------------------------
    virtual TpdProcessIn *GetProcessIn();
    virtual void CheckInsertRight();
    virtual void CreateParams(TFlowDialogRequest &request);
    virtual void RefreshGrid();
    virtual TObjectID GetDocID();
    virtual TPDObject *GetDoc();
    virtual QString GetFormName();
    virtual bool CanEdit();
    virtual bool AfterDialogOK() { return true; }
    virtual void AfterRefresh();
    // The dialog parameters are the request above; a descendant may fill more of it.
    virtual void ParamsClass(TFlowDialogRequest &) {}
    virtual bool CloseOp();
    virtual bool ReopenOp();
    virtual bool DeleteOp();
    virtual bool CanEditDoc();
    virtual bool CanDelete();
    virtual bool Execute();
    virtual bool EditOp();
    virtual bool CustomOp() { return true; }
    virtual void AfterOperation();
    virtual void PrepareParams(TFlowDialogRequest &) {}
    virtual void FreeDoc();
    virtual void BeforeExecute() {}
    virtual void FinishTransaction();
    virtual void AfterDelete() {}
    virtual void WriteOperationLog() {}

protected:
    // The session the run works in: Session, else the main session.
    TDMSession *session() const;
    // The id of the dataset view's current object; 0 without one.
    TObjectID currentRowId() const;
    // Runs the found dialog; the result of the runner (2 without one).
    int runDialog(TFlowDialogRequest &request);

    TPDObject *m_doc = nullptr;
};

class TProcOperationsDoc : public TProcOperationsBase
{
public:
    TProcOperationsDoc();
    ~TProcOperationsDoc() override;

    TpdFlowDoc *Doc();

    TpdProcessIn *GetProcessIn() override;
    void CheckInsertRight() override;
    void CreateParams(TFlowDialogRequest &request) override;
    void RefreshGrid() override;
    TObjectID GetDocID() override;
    TPDObject *GetDoc() override;
    QString GetFormName() override;
    void AfterRefresh() override;
    bool CloseOp() override;
    bool ReopenOp() override;
    bool DeleteOp() override;
    bool CanEditDoc() override;
    bool CanDelete() override;
    void AfterOperation() override;
    void FreeDoc() override;
    void AfterDelete() override;
    void WriteOperationLog() override;

    // The refresh of the bookmark panel after a delete.
    std::function<void()> BookmarkRefresh;

protected:
    // The balloon text of a delete refused by the state (differs between the list families).
    virtual QString DeleteForbiddenText(const QString &stateName);
    // Whether a copy takes the process of the current row (the older family's switch).
    virtual bool CopyTakesRowProcess() { return false; }
    // Drops the cached process.
    void dropProcess();
    // The condition of the processes of the list's node and its ancestors, not automatic.
    QString processCondition() const;
    // The first state of the node of the type (1 delete, 2 add, 3 copy); 0 when none.
    TObjectID stateOfType(int type);

private:
    TpdProcessIn *m_process = nullptr;
};
