// The two-list chooser of users and groups.
#include "form_user_group_select.h"

#include <core/base/fw_exceptions.h>
#include <core/system/sys_pd_user_group.h>
#include <forms/base/slot_edge.h>

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The data role in column 0 that carries an item's raw id. AddUserGroupItem writes it and
// UserGroupItemId reads it, so both must keep using the same role and column.
constexpr int UserGroupSelectIdRole = Qt::UserRole + 1;

QTreeWidget *userGroupSelectList(QWidget *parent, const QString &name)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Описание")});
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy the list's own QActions form its context menu, so the actions added in the
    // constructor work both as menu entries and as shortcuts.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    return list;
}

} // namespace

QIcon UserGroupIcon(bool group)
{
    return QIcon::fromTheme(group ? QStringLiteral("system-users") : QStringLiteral("user-identity"));
}

QTreeWidgetItem *AddUserGroupItem(QTreeWidget *list, TpdUserGroup *object)
{
    auto *item = new QTreeWidgetItem(list);
    item->setText(0, object->Name());
    item->setText(1, object->Description());
    item->setIcon(0, UserGroupIcon(object->IsGroup()));
    item->setData(0, UserGroupSelectIdRole, QVariant::fromValue(object->GetID().raw));
    return item;
}

TObjectID UserGroupItemId(const QTreeWidgetItem *item)
{
    return TObjectID::fromRaw(item->data(0, UserGroupSelectIdRole).toLongLong());
}

// Fills both lists once; afterwards items only move between them, so the right list alone holds
// the current choice. The list all must not be null.
TFormUserGroupSelect::TFormUserGroupSelect(TpdUserGroupList *all, const QList<TObjectID> &excluded,
    const QList<TObjectID> &chosen, bool allowRemove, QWidget *parent)
    : QDialog(parent)
    , m_all(all)
    , m_allowRemove(allowRemove)
{
    setObjectName(QStringLiteral("FormUserGroupSelect"));
    setWindowTitle(QStringLiteral("Группы"));
    auto *layout = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    layout->addLayout(lists);
    lvCandidates = userGroupSelectList(this, QStringLiteral("lvCandidates"));
    lvChosen = userGroupSelectList(this, QStringLiteral("lvChosen"));
    auto *middle = new QVBoxLayout;
    btAdd = new QPushButton(QStringLiteral("Добавить"), this);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btRemove = new QPushButton(QStringLiteral("Удалить"), this);
    btRemove->setObjectName(QStringLiteral("btRemove"));
    middle->addStretch();
    middle->addWidget(btAdd);
    middle->addWidget(btRemove);
    middle->addStretch();
    lists->addWidget(lvCandidates);
    lists->addLayout(middle);
    lists->addWidget(lvChosen);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);

    for (int i = 0; i < all->Count(); ++i) {
        TpdUserGroup *object = all->ItemAt(i);
        // An id that is both excluded and chosen still appears on the right, because the loop over
        // chosen does not look at excluded.
        if (!excluded.contains(object->GetID()) && !chosen.contains(object->GetID()))
            AddUserGroupItem(lvCandidates, object);
    }
    // The outer loop runs over chosen to keep the caller's order. An id that all does not contain
    // gets no line and so drops out of Chosen(): {7, 3, 9} with only 3 and 7 in all shows 7, 3.
    for (TObjectID id : chosen) {
        for (int i = 0; i < all->Count(); ++i) {
            if (all->ItemAt(i)->GetID() == id)
                AddUserGroupItem(lvChosen, all->ItemAt(i));
        }
    }

    auto *add = new QAction(QStringLiteral("Добавить"), lvCandidates);
    add->setShortcut(Qt::Key_Insert);
    // Limits Insert to the focused candidate list.
    add->setShortcutContext(Qt::WidgetShortcut);
    lvCandidates->addAction(add);
    connect(add, &QAction::triggered, this, SlotEdge([this](bool) { AddClick(); }));
    connect(btAdd, &QPushButton::clicked, this, SlotEdge([this](bool) { AddClick(); }));
    connect(lvCandidates, &QTreeWidget::itemDoubleClicked, this, SlotEdge([this](QTreeWidgetItem *, int) { AddClick(); }));
    // Without allowRemove the right list gets neither the Delete action nor the double click, and
    // RemoveClick itself returns early.
    btRemove->setEnabled(allowRemove);
    if (allowRemove) {
        auto *remove = new QAction(QStringLiteral("Удалить"), lvChosen);
        remove->setShortcut(Qt::Key_Delete);
        remove->setShortcutContext(Qt::WidgetShortcut);
        lvChosen->addAction(remove);
        connect(remove, &QAction::triggered, this, SlotEdge([this](bool) { RemoveClick(); }));
        connect(lvChosen, &QTreeWidget::itemDoubleClicked, this, SlotEdge([this](QTreeWidgetItem *, int) { RemoveClick(); }));
    }
    connect(btRemove, &QPushButton::clicked, this, SlotEdge([this](bool) { RemoveClick(); }));
    connect(btOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(2); });
    resize(640, 400);
}

// Answers the ids from top to bottom: the initial ones first, then the added ones, as AddClick
// appends.
QList<TObjectID> TFormUserGroupSelect::Chosen() const
{
    QList<TObjectID> ids;
    for (int i = 0; i < lvChosen->topLevelItemCount(); ++i)
        ids << UserGroupItemId(lvChosen->topLevelItem(i));
    return ids;
}

// selectedItems() answers a separate list, so moving items does not disturb the loop.
// takeTopLevelItem releases an item without deleting it, and the index is looked up anew each time
// because every removal shifts the items below.
void TFormUserGroupSelect::AddClick()
{
    for (QTreeWidgetItem *item : lvCandidates->selectedItems())
        lvChosen->addTopLevelItem(lvCandidates->takeTopLevelItem(lvCandidates->indexOfTopLevelItem(item)));
}

void TFormUserGroupSelect::RemoveClick()
{
    if (!m_allowRemove)
        return;
    bool refused = false;
    for (QTreeWidgetItem *item : lvChosen->selectedItems()) {
        // The item with id -1 stays where it is while the loop goes on with the others.
        if (UserGroupItemId(item) == TObjectID::fromInt(-1)) {
            refused = true;
            continue;
        }
        lvCandidates->addTopLevelItem(lvChosen->takeTopLevelItem(lvChosen->indexOfTopLevelItem(item)));
    }
    // Thrown after the loop, so the rest of the selection has moved by then: with -1 and 5
    // selected, 5 goes to the left list and then the message comes.
    if (refused)
        throw EFWError(QStringLiteral("Нельзя исключать из группы EVERYONE"));
}

int ExecuteUserGroupSelect(TpdUserGroupList *all, const QList<TObjectID> &excluded, QList<TObjectID> &chosen,
    bool allowRemove, QWidget *parent)
{
    TFormUserGroupSelect dialog(all, excluded, chosen, allowRemove, parent);
    // Closing with Esc ends exec() with 0, not with the 2 of btCancel; every result other than 1
    // becomes 2, and chosen stays untouched.
    if (dialog.exec() != 1)
        return 2;
    chosen = dialog.Chosen();
    return 1;
}
