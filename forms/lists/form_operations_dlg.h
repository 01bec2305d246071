// The record operations helper of a first-family list form (insert, edit, copy and view of a
// list row through the form's edit dialog), and the steps every operations helper shares.
#pragma once

#include <forms/base/form_base.h>

#include <core/base/fw_ids.h>

#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class TDMSession;
class TFormBaseDBGrid;
class TPDListDataset;
class TPDObject;
class TpdTree;

// The steps the operations helpers share; each helper strings them together in its own order.
namespace zelmar::operations {

// The information box "Нет прав на редактирование данной записи"; answers false.
bool RefuseEdit();
// A new record of a class derived directly from TpdBaseNsi takes the first state of the tree
// node's reference book (when the node has one); other classes and no node leave it alone.
void GiveNsiState(TPDObject *object, TpdTree *node);
// Stores a new object before its dialog opens, so that the dialog works with a stored id.
void PreSave(TPDObject *object);
// A new object of the class in the session, owned by the caller.
std::unique_ptr<TPDObject> NewObject(TPDClass cls, TDMSession *session);
// A new object of the class in the session loaded by the id a dataset's "ID" field holds.
std::unique_ptr<TPDObject> LoadObject(TPDClass cls, TDMSession *session, TObjectID id);
TObjectID IdOf(const QVariant &fieldValue);
// The id as a dataset's "ID" field holds it, for locating the row.
QVariant IdValue(TObjectID id);

// The transaction of one operation on the session of its objects: opened on request, committed
// on OK; a cancel rolls it back, or without one deletes the object stored before the dialog.
class Transaction
{
public:
    Transaction(TDMSession *session, bool use);
    void Begin();
    void Commit();
    // `stored` may be none (an edit stores nothing before its dialog).
    void Cancel(TPDObject *stored);

private:
    TDMSession *m_session;
    bool m_use;
};

// Opens the dialog with a TParamsEdit (object, mode, extra value, node, tag 0) in the session;
// the extra value the dialog leaves is copied back. Answers whether the dialog ended with OK.
bool ExecuteParams(TFormClass dialog, TPDObject *object, int mode, QVariant &extraValue, TpdTree *node,
                   TDMSession *session);
// Opens the dialog through TFormBaseDB::Execute (tag 0); answers whether it ended with OK.
bool Execute(TFormClass dialog, TPDObject *object, int mode, TDMSession *session, const QVariant &value,
             TpdTree *node);

} // namespace zelmar::operations

class TOperationsDlg
{
public:
    TOperationsDlg() = default;

    TPDListDataset *Dataset = nullptr;
    bool UseTransactions = false;
    TFormClass DialogClass = nullptr;
    TFormBaseDBGrid *ListForm = nullptr;
    QVariant ExtraValue;
    TpdTree *TreeNode = nullptr;
    TPDClass PDClass = nullptr;
    bool Result = false;
    std::function<void(TPDObject *object)> OnNewObject;

    // Binds the helper to its list form and takes the form class's domain class.
    void SetGrid(TFormBaseDBGrid *form);

    void Insert();
    void Edit();
    void Copy();
    void View();

private:
    // The session the objects live in: the list form's.
    TDMSession *session() const;
};
