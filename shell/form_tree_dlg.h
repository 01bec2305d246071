// The dialog "Свойства" of a task-tree node: what the node shows and who may use it.
#pragma once

#include <forms/base/form_base_db.h>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TpdTree;
class TpdTreeRights;

// Edits one node given in its opening parameters. The page "Главное" holds the node's fields,
// the page "Права" its rights rows with their additional rights (owners). Rights rows are
// written to the session as soon as they change; a node without rows of its own shows the rows
// of its nearest ancestor with rows, until the administrator changes them.
class TFormTreeDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdTree")
public:
    Q_INVOKABLE explicit TFormTreeDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormTreeDlg() override;

    QTabWidget *Pages;
    QWidget *tsMain;
    QWidget *tsRights;
    // page "Главное"
    QLabel *lblMain;
    QLabel *imgIcon;
    QPushButton *btnChangeIcon;
    QLineEdit *edID;
    QLineEdit *edpName;
    QPushButton *btnName;
    QLineEdit *edNum;
    QLineEdit *edDll;
    QLineEdit *edForm;
    QPlainTextEdit *mmFilter;
    QCheckBox *cbShowToolbar;
    QCheckBox *cbIsClone;
    QLineEdit *edOrder;
    QLineEdit *edConditionName;
    QPushButton *btnCondition;
    QLineEdit *edSyncURL;
    QLineEdit *edHelpURL;
    QLabel *lblSyncURL;
    QLabel *lblHelpURL;
    // page "Права"
    QTreeWidget *dxUserGroups;
    QPushButton *btnUsersAdd;
    QPushButton *btnUsersDel;
    QLabel *InheritedFromParent;
    QTreeWidget *dxOwners;
    QPushButton *btnOwnersAdd;
    QPushButton *btnOwnersDel;

    // Columns of dxUserGroups and dxOwners.
    enum { ColUser, ColEnabled, ColTreeAdmin, ColOnlyOwn };
    enum { ColOwner, ColCanRead, ColCanWrite };

    // The node being edited (the dialog's working copy).
    TpdTree *Node() const;
    // Whether rights rows changed while the dialog was open.
    bool RightsChanged() const;

    void LoadDetails() override;
    // The edits are stored into the node first; changed rights count as a change.
    bool IsModified() override;
    // The children question, then the node saved, then the inherited apply.
    bool ApplyChanges() override;

    void btnChangeIconClick();
    // The number typed into edNum: another node's effective rights are taken over.
    void edNumValidate();
    void edpNameButtonClick();
    void edConditionNameButtonClick();
    void btnUsersAddClick();
    void btnUsersDelClick();
    void btnOwnersAddClick();
    void btnOwnersDelClick();
    // The owners of the current rights row.
    void dxUserGroupsChangeNode();
    // A rights flag or an owner flag changed in the list.
    void dxUserGroupsEdited(QTreeWidgetItem *item, int column);
    void dxOwnersEdited(QTreeWidgetItem *item, int column);
    // Before a rights column is edited: the inheritance question; false keeps the value.
    bool dxUserGroupsEditing(int column);
    bool dxOwnersEditing(int column);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Shows the dialog on the node (mode of TParamsEdit, edit by default). On OK the node is
// saved and the main session committed and true is answered; Cancel rolls the session back,
// so the rights rows changed meanwhile are dropped too.
bool ExecuteTreeDlg(QWidget *parent, TpdTree *node, int mode = 1);
