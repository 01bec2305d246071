// The list form of a reference book whose records are kept in a tree of folders: the folder
// tree on the left, the records of the tree's current folder in the grid on the right.
#pragma once

#include <forms/lists/form_base_eqgrid.h>

#include <core/base/fw_types.h>

#include <QStringList>

class QMimeData;
class TPDListDataset;
class TreeList;

// Works on classes derived from TpdObjectParented (Name, TypeZap, ParentId). In tree mode (the
// default) the grid shows the records directly in the tree's current folder, folders first;
// with tree mode off the list the form builds. A book without folders gets a root folder on
// its first opening; rows dragged from the grid onto a tree folder move into it.
class TFormBaseSpr : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdObjectParented")
    Q_CLASSINFO("PDListClass", "TpdObjectParentedList")
public:
    Q_INVOKABLE explicit TFormBaseSpr(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseSpr() override;

    // --- virtual operations, in slot order -------------------------------------------------------
    // The name of the root folder and the form's caption; the caption in the base.
    virtual void GetRootName(QString &name);
    // Builds the list of every folder again and binds the tree's dataset to it.
    virtual void LoadTree();
    // Prepares the root folder made on first use: its key property set to 1 when RootNeedsKey.
    virtual void InitRoot(TPDObject *object);
    virtual bool RootNeedsKey();

    // --- components and state ----------------------------------------------------------------------
    TreeList *dxDBTree() const;
    TPDListDataset *TreeDataset() const;
    bool TreeMode() const;
    // The folder whose records the list shows, taken whenever the list is rebuilt in tree mode.
    TObjectID CurrentFolderId() const;
    // The id of the tree's current folder (0 without one).
    TObjectID TreeCurrentId() const;
    // Puts the tree's cursor on a folder; the list follows in tree mode. False when the tree
    // has no such folder.
    bool LocateTreeFolder(TObjectID id);
    // The ids (as text) of the rows the last drag from the grid carried.
    QStringList DraggedIds() const;

    // "Добавить группу": the insert action making a folder.
    void InsertGroupExecute();
    // "Иерархический": flips tree mode and rebuilds the list.
    void TreeModeExecute();
    // Moves the records into the folder (the tree's current one for 0 when `target` is empty),
    // saves them, commits with transactions and refreshes the list once.
    void MoveRecordsToFolder(const QStringList &ids, TObjectID target);

    void LoadList() override;
    void CreateListByFilter() override;
    void DBGridDblClick() override;
    void DoAfterPost() override;
    bool CheckClose() override;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;

private:
    void deleteExecute();
    void rebuildTree();
    void treeRowChanged();
    bool goUp();
    bool openFolderRow();
    bool currentRowIsFolder() const;
    void dropOnTree(const QMimeData *data, int targetRow);
    struct Private;
    std::unique_ptr<Private> d;
};
