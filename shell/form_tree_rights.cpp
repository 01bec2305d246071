// The window "Настройка прав": the task tree as one chosen user sees it, and its rights rows.
#include "form_tree_rights.h"

#include "form_user_group.h"
#include "task_tree.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_icon.h>
#include <core/system/sys_pd_routines.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/tree_list.h>
#include <forms/base/slot_edge.h>
#include <refbooks/sprstd_staff.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Shows the task tree as one user sees it and turns clicks in its check boxes and lists into
// changes of rights rows. The hub is btRefreshClick: it builds the chain of the user and his
// groups, lets valuesOf work out each node's values from the root down and refills the model.
// Items hold ids under these roles instead of object pointers, so handlers can find rows again
// after a rebuild. Editing a node that inherits usually starts with breakInheritance, which gives
// it rows of its own. While the flag updating is set, changes made by the code are not taken for
// edits.
enum {
    TreeRightsNodeRole = Qt::UserRole + 1,
    // In the tree and in dxUserGroups this is the id of a rights row, but in dxOwners it is the id
    // of an additional right, so the two need different lookups.
    TreeRightsRowRole,
    // The ancestor whose rows apply to the node. It is empty for a node with rows of its own and
    // for the root, and handlers use that to tell whether the node inherits.
    TreeRightsInhRole,
    // The holder of a rights row in dxUserGroups, the owner of an additional right in dxOwners.
    // Unlike a row id it stays the same when breakInheritance copies the rows.
    TreeRightsGroupRole,
};

// Flags are kept as text. Reading compares with this value, so any other text, an empty one
// included, counts as off.
const QString TreeRightsYes = QStringLiteral("1");
const QString TreeRightsNo = QStringLiteral("0");

// What a node shows for the selected user.
struct TreeRightsValues
{
    // These defaults mean no access. They stand when no user is selected, when a node has rows but
    // none for the user or his groups, and for a root without rows.
    bool view = false;
    bool onlyOwn = false;
    // Stays empty when the user's own row decided; it is filled only when the row belongs to one
    // of his groups.
    QString group;
    // The row that decided the values. For an inheriting node it is the ancestor's row, so
    // changing it directly would change the ancestor's rights too.
    TObjectID rowId;
    QString inheritedName;
    TObjectID inheritedId;
};

// Stores the plain number, so that the recursive match in IndexOfNode compares simple values.
QVariant treeRightsIdData(TObjectID id)
{
    return QVariant::fromValue(id.raw);
}

// An empty variant, such as the data of an invalid index, converts to 0. Callers can therefore
// read a role without first testing the index and then find no row or node.
TObjectID treeRightsIdOf(const QVariant &v)
{
    return TObjectID::fromRaw(v.toLongLong());
}

Qt::CheckState treeRightsCheck(bool on)
{
    return on ? Qt::Checked : Qt::Unchecked;
}

QString treeRightsFlag(const QTreeWidgetItem *item, int column)
{
    return item->checkState(column) == Qt::Checked ? TreeRightsYes : TreeRightsNo;
}

} // namespace

// State behind the window. The objects under QPointer are deleted with it, while the session comes
// from MainSession and is not deleted here.
struct TFormZelmarTreeRights::Private
{
    TDMSession *session = nullptr;
    QPointer<TpdUserGroup> user;
    TObjectID employeeId;
    QPointer<TpdTreeRightsList> rights;
    QPointer<TpdUserGroupList> users;
    QPointer<TpdTree> root;
    // Position in this list is the icon id minus one, so an icon without a picture still takes a
    // place.
    QList<QIcon> images;
    // Ids whose rights rows can apply to the user, in order of precedence: his own id first.
    QList<TObjectID> chain;
    // Set while the code fills the tree or the lists. Filling check boxes emits the same signals
    // as a click, and without this flag each fill would be written back as an edit.
    bool updating = false;
    // False until the first build, when there are no open folders to restore yet.
    bool built = false;

    // A QPointer turns null when its object is destroyed elsewhere, and deleting null does
    // nothing, so nothing is deleted twice here.
    ~Private()
    {
        delete rights.data();
        delete users.data();
        delete root.data();
        delete user.data();
    }

    // Returns null when the list is not loaded or the id is not in it, so callers need a fallback.
    TpdUserGroup *userById(TObjectID id) const
    {
        for (int i = 0; users && i < users->Count(); ++i) {
            if (users->ItemAt(i)->GetID() == id)
                return users->ItemAt(i);
        }
        return nullptr;
    }

    // Falls back to the id as text, so a holder absent from the loaded users still gets a readable
    // line.
    QString nameOf(TObjectID id) const
    {
        TpdUserGroup *g = userById(id);
        return g ? g->Name() : IDToStr(id);
    }

    QIcon iconOf(TObjectID id) const
    {
        TpdUserGroup *g = userById(id);
        return QIcon::fromTheme(
            g && g->IsGroup() ? QStringLiteral("system-users") : QStringLiteral("user-identity"));
    }

    // The user, then his groups depth first, each once.
    void buildChain()
    {
        chain.clear();
        if (!user)
            return;
        chain << user->GetID();
        addGroups(user);
    }

    // Walks the groups of the groups as well. If a user is in A and B and both are in C, the chain
    // becomes user, A, C, B: C is reached through A and therefore comes before B.
    void addGroups(TpdUserGroup *member)
    {
        TpdUserGroupList *groups = member->Groups();
        for (int i = 0; i < groups->Count(); ++i) {
            TpdUserGroup *g = groups->ItemAt(i);
            // Skipping known groups keeps the chain free of duplicates and also ends the recursion
            // when groups contain each other.
            if (chain.contains(g->GetID()))
                continue;
            chain << g->GetID();
            addGroups(g);
        }
    }

    // Searches the rows held in memory and returns null for an unknown id, also when the list is
    // not loaded.
    TpdTreeRights *rowById(TObjectID id) const
    {
        for (int i = 0; rights && i < rights->Count(); ++i) {
            if (rights->ItemAt(i)->GetID() == id)
                return rights->ItemAt(i);
        }
        return nullptr;
    }

    // Whether the row is still stored (another window may have removed it).
    bool rowStored(TObjectID id) const
    {
        // The constructor loads the rights list once, so a row can still be in memory after it has
        // left the database. A fresh query with this one condition answers for the database
        // itself.
        std::unique_ptr<TPDList> found(TPDList::CreateWhere(session,
            QStringLiteral("id = ") + IDToStr(id), &TpdTreeRights::staticMetaObject));
        return found->Count() > 0;
    }

    // Works out what the user gets on one node. The caller passes the finished values of the
    // parent, so nodes must be visited from the root down, and both user and rights must be set.
    TreeRightsValues valuesOf(TpdTree *node, const TreeRightsValues *parent, const QString &parentName,
        TObjectID parentId)
    {
        TreeRightsValues v;
        const QList<TpdTreeRights *> rows = rights->RowsOfNode(node->GetID());
        // Rows of its own cut a node off from its parent completely, even if none of them concerns
        // this user. In that case the search below finds nothing and the node shows no access.
        if (!rows.isEmpty()) {
            // The outer loop runs over the chain, not over the rows, so precedence comes from the
            // chain. If the user has a row with the view right off and his group one with it on,
            // the user's row is met first and the result is off.
            for (TObjectID holder : chain) {
                for (TpdTreeRights *row : rows) {
                    if (row->GroupId() != holder)
                        continue;
                    v.view = row->Enabled() == TreeRightsYes;
                    v.onlyOwn = row->OnlyOwn() == TreeRightsYes;
                    if (holder != user->GetID())
                        v.group = nameOf(holder);
                    v.rowId = row->GetID();
                    return v;
                }
            }
            return v;
        }
        if (parent) {
            v.view = parent->view;
            v.onlyOwn = parent->onlyOwn;
            v.group = parent->group;
            v.rowId = parent->rowId;
            // Names the node where the rows really are. If node 1 has rows and its child 2 and
            // grandchild 3 have none, 2 gets node 1 from parentName, and 3 takes the name that 2
            // already inherited, so it shows node 1 and not 2.
            v.inheritedName = parent->inheritedName.isEmpty() ? parentName : parent->inheritedName;
            // Follows the same rule as the name, so breakInheritance copies straight from the
            // ancestor with the rows and not from an empty node in between.
            v.inheritedId = parent->inheritedId ? parent->inheritedId : parentId;
        }
        return v;
    }

    TpdTreeRights *addRow(TObjectID nodeId, TObjectID groupId, const QString &enabled,
        const QString &admin, const QString &onlyOwn)
    {
        return AddTreeRightsRow(rights, nodeId, groupId, enabled, admin, onlyOwn);
    }

    void addRight(TpdTreeRights *row, TObjectID ownerId, const QString &canRead, const QString &canWrite)
    {
        AddTreeRightsOwner(row, ownerId, canRead, canWrite);
    }

    // A copy of a row as stored, with its additional rights, for another node or holder.
    void copyRow(TpdTreeRights *source, TObjectID nodeId, TObjectID groupId)
    {
        CopyTreeRightsRow(rights, source, nodeId, groupId);
    }

    void deleteRow(TpdTreeRights *row)
    {
        // The stored row is deleted first, as that call needs the object; the object itself is
        // freed afterwards. Pointers to the row held by a caller are invalid from here on.
        row->Delete();
        delete row;
    }

    // A node that inherits gets copies of the rows of the node it inherits from.
    void breakInheritance(TObjectID nodeId, TObjectID inheritedId)
    {
        // An empty id means the node does not inherit. Returning here keeps a second edit of the
        // same node from copying the rows again.
        if (!inheritedId)
            return;
        // The copies are added to the same rights list, so the loop runs over a separate list
        // taken beforehand. The holders stay the same, which leaves the effective rights unchanged
        // until the caller makes its edit.
        const QList<TpdTreeRights *> rows = rights->RowsOfNode(inheritedId);
        for (TpdTreeRights *row : rows)
            copyRow(row, nodeId, row->GroupId());
    }

    // Adds the starting node as well as everything below it, so a caller that deletes by these ids
    // also hits the node itself.
    void collectSubtree(TpdTree *node, QSet<qint64> &ids)
    {
        ids.insert(node->GetID().raw);
        TpdTreeList *children = node->Children();
        for (int i = 0; i < children->Count(); ++i)
            collectSubtree(children->ItemAt(i), ids);
    }
};

// Builds the widgets, connects them and only then loads the data, so that the first refresh finds
// the tree, the lists and their handlers ready. Without a session the window opens empty.
TFormZelmarTreeRights::TFormZelmarTreeRights(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("FormZelmarTreeRights"));
    setWindowTitle(QStringLiteral("Настройка прав"));
    d->session = MainSession();
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    layout->addLayout(top);
    // Takes the member pointers by reference, because it creates the widgets and stores them in
    // the members. The field is read-only, so the value changes through the button and its choice.
    auto chooser = [this, top](QLineEdit *&edit, QPushButton *&button, const QString &name, const QString &caption) {
        top->addWidget(new QLabel(caption, this));
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        top->addWidget(edit, 1);
        button = new QPushButton(QStringLiteral("..."), this);
        button->setObjectName(name + QStringLiteral("Button"));
        button->setMaximumWidth(30);
        top->addWidget(button);
    };
    chooser(edEmployes, btEmployes, QStringLiteral("edEmployes"), QStringLiteral("Сотрудник"));
    chooser(edUser, btUser, QStringLiteral("edUser"), QStringLiteral("Пользователь"));
    auto button = [this](QBoxLayout *box, const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        box->addWidget(b);
        return b;
    };
    btRefresh = button(top, QStringLiteral("btRefresh"), QStringLiteral("Обновить"));
    btUsers = button(top, QStringLiteral("btUsers"), QStringLiteral("Пользователи"));
    btCopy = button(top, QStringLiteral("btCopy"), QStringLiteral("Копировать права пользователя"));

    auto *pages = new QTabWidget(this);
    layout->addWidget(pages, 1);
    auto *page = new QWidget(pages);
    pages->addTab(page, QStringLiteral("Права на дерево"));
    auto *pageLayout = new QVBoxLayout(page);
    auto *options = new QHBoxLayout;
    pageLayout->addLayout(options);
    auto check = [page, options](const QString &name, const QString &caption) {
        auto *c = new QCheckBox(caption, page);
        c->setObjectName(name);
        options->addWidget(c);
        return c;
    };
    edOnlyVisible = check(QStringLiteral("edOnlyVisible"), QStringLiteral("Только то что видит"));
    edSimple = check(QStringLiteral("edSimple"), QStringLiteral("Упрощенный режим"));
    edExpanded = check(QStringLiteral("edExpanded"), QStringLiteral("Открытые папки"));
    btDelete = button(options, QStringLiteral("btDelete"), QStringLiteral("Удалить права с вложенных узлов"));
    options->addStretch();

    auto *splitter = new QSplitter(Qt::Vertical, page);
    splitter->setObjectName(QStringLiteral("Splitter"));
    pageLayout->addWidget(splitter, 1);
    TreeView = new TreeList(splitter);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeModel = new QStandardItemModel(0, 5, this);
    TreeModel->setHorizontalHeaderLabels({QStringLiteral("Название"), QStringLiteral("Просмотр"),
        QStringLiteral("Только свои"), QStringLiteral("Права группы"), QStringLiteral("Права наследованы от")});
    TreeView->setTreeModel(TreeModel);
    TreeView->setColumnWidth(ColName, 260);
    splitter->addWidget(TreeView);

    LowerPanel = new QWidget(splitter);
    LowerPanel->setObjectName(QStringLiteral("LowerPanel"));
    splitter->addWidget(LowerPanel);
    auto *lower = new QVBoxLayout(LowerPanel);
    edInh = new QLabel(LowerPanel);
    edInh->setObjectName(QStringLiteral("edInh"));
    lower->addWidget(edInh);
    auto *lists = new QHBoxLayout;
    lower->addLayout(lists);
    auto list = [this, lists](QTreeWidget *&tree, QPushButton *&add, QPushButton *&del, const QString &name,
                    const QStringList &captions) {
        auto *box = new QVBoxLayout;
        lists->addLayout(box);
        tree = new QTreeWidget(LowerPanel);
        tree->setObjectName(name);
        tree->setRootIsDecorated(false);
        tree->setHeaderLabels(captions);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        box->addWidget(tree);
        auto *buttons = new QHBoxLayout;
        box->addLayout(buttons);
        add = new QPushButton(QStringLiteral("Добавить"), LowerPanel);
        del = new QPushButton(QStringLiteral("Удалить"), LowerPanel);
        buttons->addWidget(add);
        buttons->addWidget(del);
        buttons->addStretch();
    };
    list(dxUserGroups, btnUsersAdd, btnUsersDel, QStringLiteral("dxUserGroups"),
        {QStringLiteral("Пользователи"), QStringLiteral("Включено"), QStringLiteral("Администратор"),
            QStringLiteral("Только свои"), QStringLiteral("ID")});
    list(dxOwners, btnOwnersAdd, btnOwnersDel, QStringLiteral("dxOwners"),
        {QStringLiteral("Владельцы"), QStringLiteral("Чтение"), QStringLiteral("Запись")});
    btnUsersAdd->setObjectName(QStringLiteral("btnUsersAdd"));
    btnUsersDel->setObjectName(QStringLiteral("btnUsersDel"));
    btnOwnersAdd->setObjectName(QStringLiteral("btnOwnersAdd"));
    btnOwnersDel->setObjectName(QStringLiteral("btnOwnersDel"));

    connect(btUser, &QPushButton::clicked, this, SlotEdge([this](bool) { edUserButtonClick(); }));
    connect(btEmployes, &QPushButton::clicked, this, SlotEdge([this](bool) { edEmployesButtonClick(); }));
    connect(btRefresh, &QPushButton::clicked, this, SlotEdge([this](bool) { btRefreshClick(); }));
    connect(btUsers, &QPushButton::clicked, this, SlotEdge([this](bool) { btUsersClick(); }));
    connect(btCopy, &QPushButton::clicked, this, SlotEdge([this](bool) { btCopyClick(); }));
    connect(btDelete, &QPushButton::clicked, this, SlotEdge([this](bool) { btDeleteClick(); }));
    connect(btnUsersAdd, &QPushButton::clicked, this, SlotEdge([this](bool) { btnUsersAddClick(); }));
    connect(btnUsersDel, &QPushButton::clicked, this, SlotEdge([this](bool) { btnUsersDelClick(); }));
    connect(btnOwnersAdd, &QPushButton::clicked, this, SlotEdge([this](bool) { btnOwnersAddClick(); }));
    connect(btnOwnersDel, &QPushButton::clicked, this, SlotEdge([this](bool) { btnOwnersDelClick(); }));
    connect(edOnlyVisible, &QCheckBox::toggled, this, SlotEdge([this](bool) { btRefreshClick(); }));
    // Simple mode hides the three explaining columns and the lower lists, which leaves the name
    // and the view check box. Nothing is rebuilt, as the data stays the same.
    connect(edSimple, &QCheckBox::toggled, this, SlotEdge([this](bool on) {
        for (int c : {int(ColOnlyOwn), int(ColGroup), int(ColInherited)})
            TreeView->setColumnVisible(c, !on);
        LowerPanel->setVisible(!on);
    }));
    connect(edExpanded, &QCheckBox::toggled, this, SlotEdge([this](bool on) {
        if (on) {
            TreeView->expandAll();
        } else {
            TreeView->collapseAll();
            // Collapsing closes the root too, so it is opened again to keep the first level in
            // sight.
            TreeView->view()->expand(TreeModel->index(0, 0));
        }
    }));
    connect(TreeModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        // Filling the model also ends up here, and of the columns only the view check box is an
        // edit.
        if (d->updating || item->column() != ColView)
            return;
        // The ids are read now and captured by value, because the item may be gone by the time the
        // queued call runs.
        const QModelIndex name = item->index().siblingAtColumn(ColName);
        const TObjectID nodeId = treeRightsIdOf(name.data(TreeRightsNodeRole));
        const bool checked = item->checkState() == Qt::Checked;
        const TObjectID rowId = treeRightsIdOf(name.data(TreeRightsRowRole));
        const TObjectID inheritedId = treeRightsIdOf(name.data(TreeRightsInhRole));
        // The tree is rebuilt, so the change is handled after the item's signal.
        QMetaObject::invokeMethod(this, [this, nodeId, checked, rowId, inheritedId] { RunGuarded([&] {
            // Taking the right away means deleting the row that gave it. If that row is not in
            // memory or has left the database, the edit stops before anything is copied or
            // deleted.
            if (!checked && (!d->rowById(rowId) || !d->rowStored(rowId)))
                throw EFWError(QStringLiteral("Ошибка"));
            // Must come before the change. If the user's row were added to a node still without
            // rows, that single row would end the inheritance and the other holders would lose
            // their access there.
            d->breakInheritance(nodeId, inheritedId);
            if (checked) {
                // The row goes to the user himself and not to a group, so other members are not
                // affected, and his own id stands first in the chain.
                TpdTreeRights *row = d->addRow(nodeId, d->user->GetID(), TreeRightsYes, TreeRightsNo, TreeRightsNo);
                d->addRight(row, TObjectID::fromInt(-1), TreeRightsYes, TreeRightsYes);
            } else {
                // The row that gave the view right, the copy of it when the node inherited.
                btRefreshClick();
                const QModelIndex again = IndexOfNode(nodeId);
                TpdTreeRights *row = d->rowById(treeRightsIdOf(again.data(TreeRightsRowRole)));
                if (!row)
                    throw EFWError(QStringLiteral("Ошибка"));
                d->deleteRow(row);
            }
            d->session->Commit();
        });
        // Runs after the guarded part and not inside it, so the check box is set again from the
        // rows instead of staying as clicked.
        btRefreshClick(); }, Qt::QueuedConnection);
    });
    connect(TreeView, &TreeList::currentRowChanged, this, SlotEdge([this](int) {
        if (d->updating)
            return;
        const QModelIndex current = TreeView->view()->currentIndex();
        const QModelIndex name = current.siblingAtColumn(ColName);
        const bool inherits = bool(treeRightsIdOf(name.data(TreeRightsInhRole)));
        // An inheriting node lists the rows of the ancestor, so the user sees the rights that
        // really apply. The row ids in the list are then the ancestor's too.
        const TObjectID shown = inherits ? treeRightsIdOf(name.data(TreeRightsInhRole))
                                         : treeRightsIdOf(name.data(TreeRightsNodeRole));
        // The old value is kept and put back instead of plain false, so a fill started inside
        // another fill does not end the outer one's protection.
        const bool wasUpdating = std::exchange(d->updating, true);
        edInh->setText(inherits ? QStringLiteral("Права наследованы!") : QString());
        dxUserGroups->clear();
        dxOwners->clear();
        if (d->rights && name.isValid()) {
            for (TpdTreeRights *row : QList<TpdTreeRights *>(d->rights->RowsOfNode(shown))) {
                auto *item = new QTreeWidgetItem(dxUserGroups);
                item->setText(0, d->nameOf(row->GroupId()));
                item->setIcon(0, d->iconOf(row->GroupId()));
                item->setCheckState(1, treeRightsCheck(row->Enabled() == TreeRightsYes));
                item->setCheckState(2, treeRightsCheck(row->TreeAdmin() == TreeRightsYes));
                item->setCheckState(3, treeRightsCheck(row->OnlyOwn() == TreeRightsYes));
                item->setText(4, IDToStr(row->GroupId()));
                item->setData(0, TreeRightsRowRole, treeRightsIdData(row->GetID()));
                item->setData(0, TreeRightsGroupRole, treeRightsIdData(row->GroupId()));
            }
        }
        d->updating = wasUpdating;
        // Done after the flag is restored. Selecting the first row fires currentItemChanged, which
        // fills dxOwners.
        if (dxUserGroups->topLevelItemCount() > 0)
            dxUserGroups->setCurrentItem(dxUserGroups->topLevelItem(0));
    }));
    connect(dxUserGroups, &QTreeWidget::currentItemChanged, this, SlotEdge([this](QTreeWidgetItem *current, QTreeWidgetItem *) {
        const bool wasUpdating = std::exchange(d->updating, true);
        dxOwners->clear();
        // No current item, or an id not found among the rows, gives null, and the owners list then
        // stays empty.
        TpdTreeRights *row = current ? d->rowById(treeRightsIdOf(current->data(0, TreeRightsRowRole))) : nullptr;
        if (row) {
            TpdTreeRightsAddList *adds = row->TreeRightsAdd();
            for (int i = 0; i < adds->Count(); ++i) {
                TpdTreeRightsAdd *add = adds->ItemAt(i);
                auto *item = new QTreeWidgetItem(dxOwners);
                item->setText(0, d->nameOf(add->GroupId()));
                item->setCheckState(1, treeRightsCheck(add->CanRead() == TreeRightsYes));
                item->setCheckState(2, treeRightsCheck(add->CanWrite() == TreeRightsYes));
                // This is the id of the additional right, not of its rights row; btnOwnersDelClick
                // looks it up among the row's additional rights.
                item->setData(0, TreeRightsRowRole, treeRightsIdData(add->GetID()));
                item->setData(0, TreeRightsGroupRole, treeRightsIdData(add->GroupId()));
            }
        }
        d->updating = wasUpdating;
    }));
    connect(dxUserGroups, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Columns 1 to 3 hold the flags; a change of the name or the id text is no edit.
        if (d->updating || column < 1 || column > 3)
            return;
        const QModelIndex name = TreeView->view()->currentIndex().siblingAtColumn(ColName);
        const TObjectID nodeId = treeRightsIdOf(name.data(TreeRightsNodeRole));
        // The row is identified by its holder and not by its id, since breakInheritance may
        // replace the shown row with a copy that has another id.
        const TObjectID groupId = treeRightsIdOf(item->data(0, TreeRightsGroupRole));
        const QString enabled = treeRightsFlag(item, 1);
        const QString admin = treeRightsFlag(item, 2);
        const QString onlyOwn = treeRightsFlag(item, 3);
        const TObjectID inheritedId = treeRightsIdOf(name.data(TreeRightsInhRole));
        // All flags were captured from the item beforehand, because the refresh at the end clears
        // the list. They are written together, so the two flags that were not clicked keep the
        // values shown.
        QMetaObject::invokeMethod(this, [=, this] { RunGuarded([&] {
            d->breakInheritance(nodeId, inheritedId);
            for (TpdTreeRights *row : QList<TpdTreeRights *>(d->rights->RowsOfNode(nodeId))) {
                if (row->GroupId() != groupId)
                    continue;
                row->SetEnabled(enabled);
                row->SetTreeAdmin(admin);
                row->SetOnlyOwn(onlyOwn);
                row->Save();
            }
            d->session->Commit();
        });
        btRefreshClick(); }, Qt::QueuedConnection);
    });
    connect(dxOwners, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // An owner belongs to a rights row, so without a current row in dxUserGroups there is
        // nothing to attach the change to.
        if (d->updating || column < 1 || column > 2 || !dxUserGroups->currentItem())
            return;
        const QModelIndex name = TreeView->view()->currentIndex().siblingAtColumn(ColName);
        const TObjectID nodeId = treeRightsIdOf(name.data(TreeRightsNodeRole));
        const TObjectID groupId = treeRightsIdOf(dxUserGroups->currentItem()->data(0, TreeRightsGroupRole));
        const TObjectID ownerId = treeRightsIdOf(item->data(0, TreeRightsGroupRole));
        const QString canRead = treeRightsFlag(item, 1);
        const QString canWrite = treeRightsFlag(item, 2);
        const TObjectID inheritedId = treeRightsIdOf(name.data(TreeRightsInhRole));
        QMetaObject::invokeMethod(this, [=, this] { RunGuarded([&] {
            d->breakInheritance(nodeId, inheritedId);
            // The change is found in two steps, by the holder of the row and then by the owner
            // within it. Both survive the copying in breakInheritance, while the row ids do not.
            for (TpdTreeRights *row : QList<TpdTreeRights *>(d->rights->RowsOfNode(nodeId))) {
                if (row->GroupId() != groupId)
                    continue;
                TpdTreeRightsAddList *adds = row->TreeRightsAdd();
                for (int i = 0; i < adds->Count(); ++i) {
                    if (adds->ItemAt(i)->GroupId() != ownerId)
                        continue;
                    adds->ItemAt(i)->SetCanRead(canRead);
                    adds->ItemAt(i)->SetCanWrite(canWrite);
                    adds->ItemAt(i)->Save();
                }
            }
            d->session->Commit();
        });
        btRefreshClick(); }, Qt::QueuedConnection);
    });
    resize(900, 640);

    if (d->session) {
        d->users = TpdUserGroupList::CreateActive(d->session);
        d->rights = static_cast<TpdTreeRightsList *>(
            TPDList::CreateAll(d->session, &TpdTreeRights::staticMetaObject, &TpdTreeRightsList::staticMetaObject));
        d->root = static_cast<TpdTree *>(
            TPDObject::CreateById(&TpdTree::staticMetaObject, d->session, TObjectID::fromInt(TpdTree::RootID)));
        auto *icons = static_cast<TpdIconList *>(
            TPDList::CreateAll(d->session, &TpdIcon::staticMetaObject, &TpdIconList::staticMetaObject));
        for (int i = 0; i < icons->Count(); ++i) {
            const QImage picture = icons->ItemAt(i)->Icon();
            // An empty icon is added for a missing picture. Leaving it out would shift the icons
            // after it, because btRefreshClick takes them by position.
            d->images << (picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
        }
        delete icons;
        // Comes last, since SetSelectedUser refreshes at once, and the refresh needs the root and
        // the rights list. A separate object is created because the window deletes it on the next
        // choice.
        if (ActiveUser())
            SetSelectedUser(static_cast<TpdUserGroup *>(
                TPDObject::CreateById(&TpdUserGroup::staticMetaObject, d->session, ActiveUser()->GetID())));
    }
}

// Defaulted here and not in the class, because the smart pointer can delete Private only where its
// full definition is known.
TFormZelmarTreeRights::~TFormZelmarTreeRights() = default;

// Takes over the object and deletes the previous one, so the caller must not pass an object that
// something else owns. Null is allowed: the fields are emptied and the tree shows no access.
void TFormZelmarTreeRights::SetSelectedUser(TpdUserGroup *user)
{
    // Without this test, passing the current user again would delete the object that is about to
    // be stored.
    if (d->user != user)
        delete d->user.data();
    d->user = user;
    edUser->setText(user ? user->Name() : QString());
    edEmployes->clear();
    if (user && user->MolID()) {
        std::unique_ptr<TPDObject> employee(
            TPDObject::CreateById(&TpdEmployes::staticMetaObject, d->session, user->MolID()));
        edEmployes->setText(static_cast<TpdEmployes *>(employee.get())->GetName());
    }
    btRefreshClick();
}

TpdUserGroup *TFormZelmarTreeRights::SelectedUser() const
{
    return d->user;
}

// Searches the first column at all depths and stops at the first hit. The result is invalid if the
// node is not in the model, for example when the filter for visible nodes has left it out.
QModelIndex TFormZelmarTreeRights::IndexOfNode(TObjectID nodeId) const
{
    const QModelIndexList found = TreeModel->match(TreeModel->index(0, ColName), TreeRightsNodeRole,
        treeRightsIdData(nodeId), 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

void TFormZelmarTreeRights::SetCurrentNode(TObjectID nodeId)
{
    const QModelIndex index = IndexOfNode(nodeId);
    if (index.isValid())
        TreeView->view()->setCurrentIndex(index);
}

// Rebuilds the whole model for the selected user. Any item or index kept from before is invalid
// afterwards, so callers must read the ids they need first or look the node up again with
// IndexOfNode.
void TFormZelmarTreeRights::btRefreshClick()
{
    if (!d->root || !d->root->GetID() || !d->rights)
        return;
    // The current node and the open folders survive the rebuild.
    QTreeView *view = TreeView->view();
    const TObjectID current = treeRightsIdOf(view->currentIndex().siblingAtColumn(ColName).data(TreeRightsNodeRole));
    QSet<qint64> expanded;
    // Stepping with indexBelow visits just the rows on display, so a folder left open inside a
    // closed one is not remembered.
    for (QModelIndex i = TreeModel->index(0, 0); i.isValid(); i = view->indexBelow(i)) {
        if (view->isExpanded(i))
            expanded.insert(i.data(TreeRightsNodeRole).toLongLong());
    }
    // Must run before the nodes are added, because valuesOf looks for rows in the order of this
    // chain.
    d->buildChain();
    const bool wasUpdating = std::exchange(d->updating, true);
    TreeModel->removeRows(0, TreeModel->rowCount());
    // A std::function is used because the lambda calls itself for the children and needs a name it
    // can capture.
    std::function<void(TpdTree *, QStandardItem *, const TreeRightsValues *, const QString &, TObjectID)> add
        = [&](TpdTree *node, QStandardItem *parent, const TreeRightsValues *parentValues, const QString &parentName,
              TObjectID parentId) {
              const TreeRightsValues v = d->user ? d->valuesOf(node, parentValues, parentName, parentId)
                                                 : TreeRightsValues();
              // Leaving a node out leaves out its whole subtree, even nodes below with a view
              // right of their own. The root has no parent item and is therefore shown in any
              // case.
              if (parent && edOnlyVisible->isChecked() && !v.view)
                  return;
              QList<QStandardItem *> cells;
              auto *name = new QStandardItem(node->Name());
              name->setEditable(false);
              // Icon ids count from 1 and the list from 0: id 3 takes images.at(2), while id 0
              // gives -1 and no icon.
              const int image = int(node->IconID().toInt()) - 1;
              if (image >= 0 && image < d->images.size())
                  name->setIcon(d->images.at(image));
              name->setData(treeRightsIdData(node->GetID()), TreeRightsNodeRole);
              name->setData(treeRightsIdData(v.rowId), TreeRightsRowRole);
              name->setData(treeRightsIdData(v.inheritedId), TreeRightsInhRole);
              auto *viewCell = new QStandardItem;
              viewCell->setCheckable(true);
              viewCell->setEditable(false);
              viewCell->setCheckState(treeRightsCheck(v.view));
              auto *own = new QStandardItem;
              own->setCheckable(true);
              own->setEditable(false);
              // The box only shows the value here; the flag is edited in dxUserGroups. The view
              // cell keeps its clickable box.
              own->setFlags(own->flags() & ~Qt::ItemIsUserCheckable);
              own->setCheckState(treeRightsCheck(v.onlyOwn));
              auto *group = new QStandardItem(v.group);
              auto *inherited = new QStandardItem(v.inheritedName);
              for (QStandardItem *info : {group, inherited}) {
                  info->setEditable(false);
                  info->setBackground(palette().toolTipBase());
                  info->setForeground(palette().toolTipText());
              }
              cells << name << viewCell << own << group << inherited;
              if (parent)
                  parent->appendRow(cells);
              else
                  TreeModel->appendRow(cells);
              TpdTreeList *children = node->Children();
              // The children get a pointer to this node's values. It stays valid, because the
              // recursion ends before v goes out of scope.
              for (int i = 0; i < children->Count(); ++i)
                  add(children->ItemAt(i), name, &v, node->Name(), node->GetID());
          };
    add(d->root, nullptr, nullptr, QString(), TObjectID());
    // Restored before the current index is set below, since currentRowChanged returns early while
    // the flag is on and the lower lists would not be filled.
    d->updating = wasUpdating;
    if (edExpanded->isChecked()) {
        TreeView->expandAll();
    } else if (!d->built) {
        view->expand(TreeModel->index(0, 0));
    } else {
        // Works from the top down: opening a folder brings its children on display, so indexBelow
        // reaches them next and can open them in turn.
        for (QModelIndex i = TreeModel->index(0, 0); i.isValid(); i = view->indexBelow(i)) {
            if (expanded.contains(i.data(TreeRightsNodeRole).toLongLong()))
                view->expand(i);
        }
    }
    d->built = true;
    const QModelIndex again = IndexOfNode(current);
    // If the former node is no longer in the model, the root becomes current, so the lower lists
    // still match a selected node.
    view->setCurrentIndex(again.isValid() ? again : TreeModel->index(0, 0));
}

void TFormZelmarTreeRights::edUserButtonClick()
{
    TObjectID id = d->user ? d->user->GetID() : TObjectID();
    if (!ChooseBookId(6060, id))
        return;
    SetSelectedUser(static_cast<TpdUserGroup *>(TPDObject::CreateById(&TpdUserGroup::staticMetaObject, d->session, id)));
}

void TFormZelmarTreeRights::edEmployesButtonClick()
{
    TObjectID id = d->user ? d->user->MolID() : TObjectID();
    if (!ChooseBookId(6039, id))
        return;
    // Looks for the user account that belongs to the chosen employee. Groups are passed over, and
    // if no account matches, the selected user stays as he was.
    for (int i = 0; d->users && i < d->users->Count(); ++i) {
        TpdUserGroup *u = d->users->ItemAt(i);
        if (!u->IsGroup() && u->MolID() == id) {
            // A new object is loaded instead of passing u, because SetSelectedUser later deletes
            // what it was given, and u still belongs to the users list.
            SetSelectedUser(static_cast<TpdUserGroup *>(
                TPDObject::CreateById(&TpdUserGroup::staticMetaObject, d->session, u->GetID())));
            return;
        }
    }
}

void TFormZelmarTreeRights::btUsersClick()
{
    OpenTreeForm(parentWidget(), FindTreeNodeByNum(6105, QString()));
}

// Replaces the user's rows on the whole tree with copies of another holder's. There is no commit
// here, so the result stays in the open transaction until a later edit or closeEvent commits it.
void TFormZelmarTreeRights::btCopyClick()
{
    if (!d->user)
        return;
    if (!AskYesNo(QStringLiteral("Текущие права пользователя будут удалены. Продолжить?"), TQuestionKind::Confirmation))
        throw EFWError(QStringLiteral("Отменено пользователем"));
    TObjectID sourceId;
    // Asked before anything is deleted, so leaving the choice keeps the current rights.
    if (!ChooseBookId(6060, sourceId))
        return;
    const TObjectID target = d->user->GetID();
    // Both sets are gathered first, so the loop over the rights list is finished before rows are
    // deleted from it or added to it.
    QList<TpdTreeRights *> own;
    QList<TpdTreeRights *> source;
    for (int i = 0; i < d->rights->Count(); ++i) {
        TpdTreeRights *row = d->rights->ItemAt(i);
        if (row->GroupId() == target)
            own << row;
        else if (row->GroupId() == sourceId)
            source << row;
    }
    for (TpdTreeRights *row : own)
        d->deleteRow(row);
    // Each copy stays on the node of its source, with the same flags and additional rights; only
    // the holder changes.
    for (TpdTreeRights *row : source)
        d->copyRow(row, row->TreeId(), target);
    btRefreshClick();
}

void TFormZelmarTreeRights::btDeleteClick()
{
    const QModelIndex name = TreeView->view()->currentIndex().siblingAtColumn(ColName);
    TpdTree *node = d->root ? FindTreeNodeById(d->root, treeRightsIdOf(name.data(TreeRightsNodeRole))) : nullptr;
    if (!node)
        return;
    // The ids of the subtree are collected into a set, so the rights list needs one pass however
    // many nodes there are.
    QSet<qint64> ids;
    d->collectSubtree(node, ids);
    // Rows of all holders are taken, not just those of the selected user, and the node's own rows
    // go with those below it. Deletion waits until the loop over the list is done.
    QList<TpdTreeRights *> rows;
    for (int i = 0; i < d->rights->Count(); ++i) {
        if (ids.contains(d->rights->ItemAt(i)->TreeId().raw))
            rows << d->rights->ItemAt(i);
    }
    for (TpdTreeRights *row : rows)
        d->deleteRow(row);
    btRefreshClick();
}

void TFormZelmarTreeRights::btnUsersAddClick()
{
    const QModelIndex name = TreeView->view()->currentIndex().siblingAtColumn(ColName);
    if (!name.isValid())
        return;
    const TObjectID nodeId = treeRightsIdOf(name.data(TreeRightsNodeRole));
    // Gives the node copies of the inherited rows first, so the new holder is added to those who
    // already have access instead of replacing them.
    d->breakInheritance(nodeId, treeRightsIdOf(name.data(TreeRightsInhRole)));
    TObjectID id;
    if (ChooseBookId(6060, id))
        d->addRow(nodeId, id, TreeRightsYes, TreeRightsNo, TreeRightsNo);
    btRefreshClick();
}

void TFormZelmarTreeRights::btnUsersDelClick()
{
    const QList<QTreeWidgetItem *> selected = dxUserGroups->selectedItems();
    const QModelIndex name = TreeView->view()->currentIndex().siblingAtColumn(ColName);
    if (selected.isEmpty() || !name.isValid())
        return;
    // The holder is remembered instead of the row id, because for an inheriting node the row to
    // delete is the copy made just below.
    const TObjectID groupId = treeRightsIdOf(selected.first()->data(0, TreeRightsGroupRole));
    const TObjectID nodeId = treeRightsIdOf(name.data(TreeRightsNodeRole));
    d->breakInheritance(nodeId, treeRightsIdOf(name.data(TreeRightsInhRole)));
    for (TpdTreeRights *row : QList<TpdTreeRights *>(d->rights->RowsOfNode(nodeId))) {
        if (row->GroupId() == groupId)
            d->deleteRow(row);
    }
    btRefreshClick();
}

void TFormZelmarTreeRights::btnOwnersAddClick()
{
    QTreeWidgetItem *current = dxUserGroups->currentItem();
    const QModelIndex name = TreeView->view()->currentIndex().siblingAtColumn(ColName);
    if (!current || !name.isValid())
        return;
    // Read before the inheritance is broken and the choice opens; the holder's id then finds the
    // right row among the node's own ones.
    const TObjectID groupId = treeRightsIdOf(current->data(0, TreeRightsGroupRole));
    const TObjectID nodeId = treeRightsIdOf(name.data(TreeRightsNodeRole));
    d->breakInheritance(nodeId, treeRightsIdOf(name.data(TreeRightsInhRole)));
    TObjectID ownerId;
    if (ChooseBookId(6060, ownerId)) {
        for (TpdTreeRights *row : QList<TpdTreeRights *>(d->rights->RowsOfNode(nodeId))) {
            if (row->GroupId() == groupId) {
                d->addRight(row, ownerId, TreeRightsYes, TreeRightsYes);
                // One row of the holder is enough; going on would add the owner again to a further
                // row of the same holder.
                break;
            }
        }
    }
    btRefreshClick();
}

void TFormZelmarTreeRights::btnOwnersDelClick()
{
    QTreeWidgetItem *rowItem = dxUserGroups->currentItem();
    QTreeWidgetItem *ownerItem = dxOwners->currentItem();
    if (!rowItem || !ownerItem)
        return;
    TpdTreeRights *row = d->rowById(treeRightsIdOf(rowItem->data(0, TreeRightsRowRole)));
    const TObjectID addId = treeRightsIdOf(ownerItem->data(0, TreeRightsRowRole));
    if (!row)
        return;
    TpdTreeRightsAddList *adds = row->TreeRightsAdd();
    for (int i = 0; i < adds->Count(); ++i) {
        if (adds->ItemAt(i)->GetID() == addId) {
            TpdTreeRightsAdd *add = adds->ItemAt(i);
            add->Delete();
            delete add;
            // The loop must end here, as the object just freed was taken from the list it runs
            // over.
            break;
        }
    }
    btRefreshClick();
}

void TFormZelmarTreeRights::closeEvent(QCloseEvent *event)
{
    // The commands that do not commit at once are kept when the window closes.
    if (d->session)
        RunGuarded([this] { d->session->Commit(); });
    TFormBase::closeEvent(event);
}

void RegisterTreeRightsForm()
{
    RegisterFormClass(&TFormZelmarTreeRights::staticMetaObject, QStringLiteral("Настройка прав"));
}

// Saves once, after the fields are set, and returns the row so that the caller can attach
// additional rights to it. It neither looks for an existing row of the same holder nor commits.
TpdTreeRights *AddTreeRightsRow(TpdTreeRightsList *list, TObjectID nodeId, TObjectID groupId, const QString &enabled,
    const QString &admin, const QString &onlyOwn)
{
    auto *row = static_cast<TpdTreeRights *>(list->AddNew());
    row->SetTreeId(nodeId);
    row->SetGroupId(groupId);
    row->SetEnabled(enabled);
    row->SetTreeAdmin(admin);
    row->SetOnlyOwn(onlyOwn);
    row->Save();
    return row;
}

void AddTreeRightsOwner(TpdTreeRights *row, TObjectID ownerId, const QString &canRead, const QString &canWrite)
{
    auto *add = static_cast<TpdTreeRightsAdd *>(row->TreeRightsAdd()->AddNew());
    // Links the right to its row by id, so the row must already have one; AddTreeRightsRow saves
    // the row before returning it.
    add->SetParentId(row->GetID());
    add->SetGroupId(ownerId);
    add->SetCanRead(canRead);
    add->SetCanWrite(canWrite);
    add->Save();
}

// Copies the flags and additional rights into new records with ids of their own, so later changes
// to the copy leave the source alone. Node and holder come from the caller: breakInheritance
// changes the node, btCopyClick the holder.
TpdTreeRights *CopyTreeRightsRow(TpdTreeRightsList *list, TpdTreeRights *source, TObjectID nodeId, TObjectID groupId)
{
    TpdTreeRights *row
        = AddTreeRightsRow(list, nodeId, groupId, source->Enabled(), source->TreeAdmin(), source->OnlyOwn());
    TpdTreeRightsAddList *adds = source->TreeRightsAdd();
    for (int i = 0; i < adds->Count(); ++i)
        AddTreeRightsOwner(row, adds->ItemAt(i)->GroupId(), adds->ItemAt(i)->CanRead(), adds->ItemAt(i)->CanWrite());
    return row;
}
