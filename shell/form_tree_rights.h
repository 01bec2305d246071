// The window "Настройка прав": the task tree as one chosen user sees it, and its rights rows.
#pragma once

#include <forms/base/form_base.h>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTreeWidget;
class TreeList;
class TpdTreeRights;
class TpdTreeRightsList;
class TpdUserGroup;

class TFormZelmarTreeRights : public TFormBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "6119")
    Q_CLASSINFO("ModuleName", "zelmar_.bpl")
public:
    Q_INVOKABLE explicit TFormZelmarTreeRights(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormZelmarTreeRights() override;

    // Columns of the tree.
    enum { ColName, ColView, ColOnlyOwn, ColGroup, ColInherited };

    // The user whose rights are shown; rebuilds the tree.
    void SetSelectedUser(TpdUserGroup *user);
    TpdUserGroup *SelectedUser() const;

    QLineEdit *edEmployes;
    QLineEdit *edUser;
    QPushButton *btEmployes;
    QPushButton *btUser;
    QPushButton *btRefresh;
    QPushButton *btUsers;
    QPushButton *btCopy;
    QCheckBox *edOnlyVisible;
    QCheckBox *edSimple;
    QCheckBox *edExpanded;
    QPushButton *btDelete;
    TreeList *TreeView;
    QStandardItemModel *TreeModel;
    QWidget *LowerPanel;
    QLabel *edInh;
    QTreeWidget *dxUserGroups;
    QTreeWidget *dxOwners;
    QPushButton *btnUsersAdd;
    QPushButton *btnUsersDel;
    QPushButton *btnOwnersAdd;
    QPushButton *btnOwnersDel;

    // The row of the tree model that shows the node (invalid when it is not shown).
    QModelIndex IndexOfNode(TObjectID nodeId) const;
    void SetCurrentNode(TObjectID nodeId);

    void edUserButtonClick();
    void edEmployesButtonClick();
    void btRefreshClick();
    void btUsersClick();
    void btCopyClick();
    void btDeleteClick();
    void btnUsersAddClick();
    void btnUsersDelClick();
    void btnOwnersAddClick();
    void btnOwnersDelClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Registers the window in the form registry.
void RegisterTreeRightsForm();

// Rights rows written through a rights list, each saved at once: a new row of the holder on the
// node; an additional right (an owner) under a stored row; a copy of a row as stored (its flags
// and additional rights, not as a user's list shows them) for another node or holder.
TpdTreeRights *AddTreeRightsRow(TpdTreeRightsList *list, TObjectID nodeId, TObjectID groupId, const QString &enabled,
    const QString &admin, const QString &onlyOwn);
void AddTreeRightsOwner(TpdTreeRights *row, TObjectID ownerId, const QString &canRead, const QString &canWrite);
TpdTreeRights *CopyTreeRightsRow(TpdTreeRightsList *list, TpdTreeRights *source, TObjectID nodeId, TObjectID groupId);
