// The record operations helper of a second-family list form, or of no form at all (a frame
// over a domain-list dataset).
#pragma once

#include <forms/base/form_base.h>

#include <core/base/fw_ids.h>

#include <QVariant>

#include <functional>

class QAction;
class TDMSession;
class TPDListDataset;
class TPDObject;
class TSDQueryModel;
class TpdTree;

// What the helper needs from a second-family list form; the form implements it.
class ICxOperationsListForm
{
public:
    virtual ~ICxOperationsListForm() = default;
    // The session the form works in.
    virtual TDMSession *ListSession() const = 0;
    // The domain class of the form's class.
    virtual TPDClass ListPDClass() const = 0;
    // The list shows the SQL dataset of a column file.
    virtual bool UsesColumnFile() const = 0;
    // The user may change the current row.
    virtual bool CanChangeRecord() = 0;
    // Shows the refusal itself and answers false when the user may not insert.
    virtual bool CheckInsertRight() = 0;
    // Reopens the list's dataset and returns to the row that was current.
    virtual void RefreshList() = 0;
    // Answers true for lock state 0, else shows the refusal and answers false.
    virtual bool CheckObjectStateCx(int state) = 0;
};

class TCxOperationsDlg
{
public:
    TCxOperationsDlg() = default;
    // The helper over a domain-list dataset and, in column-file mode, the form's SQL dataset.
    TCxOperationsDlg(TPDListDataset *dataset, TSDQueryModel *sqlDataset, QAction *refreshAction = nullptr);

    TPDListDataset *Dataset = nullptr;
    TSDQueryModel *SqlDataset = nullptr;
    bool UseTransactions = false;
    TFormClass DialogClass = nullptr;
    ICxOperationsListForm *ListForm = nullptr;
    QVariant ExtraValue;
    TpdTree *TreeNode = nullptr;
    // The list's refresh action; kept for the form, not run by this helper.
    QAction *RefreshAction = nullptr;
    TPDClass PDClass = nullptr;
    bool Result = false;
    std::function<void(TPDObject *object)> OnNewObject;

    // Binds the helper to its list form and takes the form's domain class.
    void SetCxGrid(ICxOperationsListForm *form);

    bool InsertRecord();
    bool EditRecord();
    // Runs EditRecord and answers Result.
    bool EditRecordResult();
    bool CopyRecord();
    void ViewRecord();

    bool UsesSqlDataset() const;
    // The form's session, the default session without a form.
    TDMSession *GetSession() const;
    TObjectID GetCurrentID() const;

private:
    // After OK: the list reopened, then the row found in the SQL dataset or the object put
    // into the domain-list dataset (appended when new, the current one reloaded otherwise).
    void updateList(TPDObject *object, bool added);
};
