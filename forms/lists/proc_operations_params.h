// One record added, edited, viewed or copied through a given edit dialog outside a list form's
// own actions: the transaction, the rights, the lock, the dialog and the update of the list
// that shows the record.
#pragma once

#include <forms/base/form_base.h>

#include <core/base/fw_types.h>

#include <QVariant>

#include <memory>

class QAction;
class QAbstractItemModel;
class TDMSession;
class TPDObject;
class TpdTree;

class TProcOperationsParams
{
public:
    TProcOperationsParams();
    virtual ~TProcOperationsParams();
    TProcOperationsParams(const TProcOperationsParams &) = delete;
    TProcOperationsParams &operator=(const TProcOperationsParams &) = delete;

    TDMSession *Session = nullptr;
    // The modes of the edit dialogs: 0 insert, 1 edit, 2 view, 3 copy.
    int Mode = 1;
    // The list that shows the object: a domain-list dataset is updated in place, any other
    // model is reloaded by RefreshAction.
    QAbstractItemModel *Dataset = nullptr;
    TpdTree *TreeNode = nullptr;
    TPDObject *MasterObject = nullptr;
    TPDClass PDClass = nullptr;
    TFormClass DialogClass = nullptr;
    // Handed to the dialog and taken back from it.
    QVariant ExtraValue;
    QAction *RefreshAction = nullptr;
    bool UseTransactions = true;
    QString KeyField = QStringLiteral("ID");

    // Runs the operation; true when the dialog ended with OK. Raises "Нет прав на добавление
    // записи" and "Нет прав на редактирование данной записи"; a row that cannot be locked ends
    // it with false after the lock state's own message.
    bool Execute();
    // The object, made on first use in Session and loaded by GetCurrentId (0 leaves it empty).
    TPDObject *GetObject();
    // The current row's "ID" for edit and view; 0 for insert and copy.
    TObjectID GetCurrentId() const;

protected:
    // Runs before the dialog opens in insert mode.
    virtual void BeforeInsertDialog();

private:
    void updateList(TPDObject *object);
    std::unique_ptr<TPDObject> m_obj;
};
