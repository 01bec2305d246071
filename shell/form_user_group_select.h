// The two-list chooser of users and groups.
#pragma once

#include <core/base/fw_types.h>

#include <QDialog>

class QPushButton;
class QTreeWidget;
class TpdUserGroupList;

class TFormUserGroupSelect : public QDialog
{
    Q_OBJECT
public:
    // Candidates: the items of all not excluded and not chosen; the chosen ones on the right.
    TFormUserGroupSelect(TpdUserGroupList *all, const QList<TObjectID> &excluded, const QList<TObjectID> &chosen,
        bool allowRemove, QWidget *parent = nullptr);

    QTreeWidget *lvCandidates;
    QTreeWidget *lvChosen;
    QPushButton *btAdd;
    QPushButton *btRemove;
    QPushButton *btOK;
    QPushButton *btCancel;

    QList<TObjectID> Chosen() const;
    void AddClick();
    void RemoveClick();

private:
    TpdUserGroupList *m_all;
    bool m_allowRemove;
};

// Shows the chooser; on OK (1) chosen holds the chosen ids, in their order. Cancel answers 2.
int ExecuteUserGroupSelect(TpdUserGroupList *all, const QList<TObjectID> &excluded, QList<TObjectID> &chosen,
    bool allowRemove, QWidget *parent = nullptr);

// One line of a users-and-groups list: name, description, the group or the user icon, the id.
class QTreeWidgetItem;
class TpdUserGroup;
QTreeWidgetItem *AddUserGroupItem(QTreeWidget *list, TpdUserGroup *object);
TObjectID UserGroupItemId(const QTreeWidgetItem *item);
QIcon UserGroupIcon(bool group);
