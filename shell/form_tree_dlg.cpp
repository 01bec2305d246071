// The dialog "Свойства" of a task-tree node: what the node shows and who may use it.
#include "form_tree_dlg.h"

#include "form_icon_select.h"
#include "form_tree_rights.h"
#include "form_user_group.h"
#include "form_user_group_select.h"
#include "zelmar_pd_object.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_icon.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_tree_rights.h>
#include <core/system/sys_pd_tree_rights_add.h>
#include <core/system/sys_pd_user_group.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <forms/base/slot_edge.h>

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {

// The rights rows keep their flags as text, so these two strings are what is compared and written
// back.
const QString TreeDlgYes = QStringLiteral("1");
const QString TreeDlgNo = QStringLiteral("0");
// Both lists keep the raw ID of the user or group under this role in column 0. Items are found
// again by it, since they are rebuilt often and their pointers do not last.
const int TreeDlgGroupRole = Qt::UserRole + 1;

QString treeDlgInheritedText(const QString &name)
{
    return QStringLiteral("Права наследованы от родительского узла:  ") + name;
}

Qt::CheckState treeDlgCheck(const QString &flag)
{
    // Any text other than "1", an empty one included, shows as unchecked.
    return flag == TreeDlgYes ? Qt::Checked : Qt::Unchecked;
}

QString treeDlgFlag(const QTreeWidgetItem *item, int column)
{
    return item->checkState(column) == Qt::Checked ? TreeDlgYes : TreeDlgNo;
}

TObjectID treeDlgGroupOf(const QTreeWidgetItem *item)
{
    // A null item, as when a list has no current one, gives an empty ID, so callers can pass
    // currentItem() without a test.
    return item ? TObjectID::fromRaw(item->data(0, TreeDlgGroupRole).toLongLong()) : TObjectID();
}

// "2,5" and "2.5" alike; empty is 0.
double treeDlgNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    if (t.isEmpty()) {
        *ok = true;
        return 0;
    }
    return t.toDouble(ok);
}

// Yes, No or Cancel.
int treeDlgAsk(QWidget *parent, const QString &text)
{
    // Yes is the default for Enter. Escape or closing the box counts as Cancel, which callers
    // treat as "change nothing".
    return QMessageBox::question(parent, QStringLiteral("Подтверждение"), text,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
}

} // namespace

// The state behind the dialog. Field edits stay in the widgets until storeFields moves them into
// the working copy. Rights edits go straight to the row objects and are partly saved while the
// dialog is open, so undoing them is left to the rollback in ExecuteTreeDlg. The shown rows may
// belong to an ancestor; a non-empty InheritedFromParent label marks that, and askInheritance has
// to run before such rows are changed.
struct TFormTreeDlg::Private
{
    TFormTreeDlg *q = nullptr;
    // The rows shown: the node's own, or those of the ancestor named by the label.
    std::unique_ptr<TpdTreeRightsList> rows;
    // Made on first use and kept while the dialog lives, so users added meanwhile do not appear in
    // the selection.
    std::unique_ptr<TpdUserGroupList> users;
    std::unique_ptr<TpdIcon> icon;
    // Set by changed() and not set back by any method here; it makes IsModified true and lets
    // ApplyChanges ask about the children.
    bool rightsChanged = false;
    // True while code fills the widgets, so the list signals and edNumValidate do not take that
    // for the user's edit. Setters save the old value and restore it, which keeps nested calls
    // right.
    bool updating = false;
    // Set once the fields have been shown. Before that storeFields would write empty widgets over
    // the node's values.
    bool loaded = false;
    // The number last shown or already checked; edNumValidate skips a text equal to it.
    QString shownNum;

    TDMSession *session() const { return q->GetSession() ? q->GetSession() : MainSession(); }
    // Null when the working copy is missing or is no tree node; the button handlers test for that
    // first.
    TpdTree *node() const { return qobject_cast<TpdTree *>(q->WorkingCopy()); }

    TpdUserGroupList *allUsers()
    {
        if (!users)
            users.reset(TpdUserGroupList::CreateActive(session()));
        return users.get();
    }

    // The rows of the node, or of its nearest ancestor with rows; name is that ancestor's.
    TpdTreeRightsList *effectiveRows(TpdTree *start, QString &fromName)
    {
        // An empty name tells the caller that the rows are the node's own or that no ancestor has
        // rows either. The returned list belongs to the caller.
        fromName.clear();
        std::unique_ptr<TpdTreeRightsList> found(TpdTreeRightsList::CreateForNode(session(), start));
        // A node without an ID ends the search here, even with no rows: its ancestors are not
        // asked.
        if (found->Count() > 0 || !start->HasID())
            return found.release();
        // Guards against a loop in the parent links. With node 5 under 7 and 7 under 5, the walk
        // visits 7, meets 5 again and stops.
        QSet<qint64> seen {start->GetID().raw};
        TObjectID parentId = start->ParentID();
        while (parentId && !seen.contains(parentId.raw)) {
            seen.insert(parentId.raw);
            std::unique_ptr<TpdTree> parent(
                static_cast<TpdTree *>(TPDObject::CreateById(&TpdTree::staticMetaObject, session(), parentId)));
            // A parent ID whose record cannot be loaded ends the walk; the result is then the last
            // list looked at, which is empty.
            if (!parent->HasID())
                break;
            found.reset(TpdTreeRightsList::CreateForNode(session(), parent.get()));
            if (found->Count() > 0) {
                fromName = parent->Name();
                break;
            }
            parentId = parent->ParentID();
        }
        return found.release();
    }

    void ensureStored()
    {
        // Rights rows carry the node's ID, so a new node has to be saved before its first row is
        // made. If the dialog is cancelled afterwards, the rollback in ExecuteTreeDlg takes this
        // early save back.
        TpdTree *n = node();
        if (n && !n->HasID()) {
            n->SetModified(true);
            n->Save();
        }
    }

    TpdTreeRights *rowOfGroup(TObjectID groupId) const
    {
        // Tolerates rows not loaded yet, and returns null when the group has no row; callers rely
        // on that after the list was replaced.
        for (int i = 0; rows && i < rows->Count(); ++i) {
            if (rows->ItemAt(i)->GroupId() == groupId)
                return rows->ItemAt(i);
        }
        return nullptr;
    }

    TpdTreeRights *addRow(TObjectID groupId, const QString &enabled, const QString &admin, const QString &onlyOwn)
    {
        // Needs rows loaded and the node stored, since the new row is made in that list with the
        // node's ID.
        return AddTreeRightsRow(rows.get(), node()->GetID(), groupId, enabled, admin, onlyOwn);
    }

    static void deleteRow(TpdTreeRights *row)
    {
        // The record is deleted while its object still exists, then the object is freed. The
        // caller's pointer is dead afterwards, and loops that delete walk from the end, so indexes
        // still to come are not shifted.
        row->Delete();
        delete row;
    }

    // The source rows, as stored, with their additional rights become the node's own rows.
    void copyRowsToNode(TpdTreeRightsList *source)
    {
        std::unique_ptr<TpdTreeRightsList> copies(TpdTreeRightsList::CreateForNode(session(), node()));
        // Frees the list held before, so the source must not be the one owned by rows;
        // askInheritance moves that out first.
        rows = std::move(copies);
        for (int i = 0; i < source->Count(); ++i)
            CopyTreeRightsRow(rows.get(), source->ItemAt(i), node()->GetID(), source->ItemAt(i)->GroupId());
    }

    void changed()
    {
        // Marks the node as well, so a change of rights alone also counts as a change of the
        // working copy.
        rightsChanged = true;
        if (TpdTree *n = node())
            n->SetModified(true);
    }

    // Before the shown rows change: a node that inherits is asked whether to start from the
    // ancestor's rows. Cancel stops the change (false), so the ancestor's rows never change
    // from this dialog.
    bool askInheritance()
    {
        // The label is the test for inherited rows: empty means the rows are the node's own and
        // may be changed at once.
        if (q->InheritedFromParent->text().isEmpty())
            return true;
        const int answer = treeDlgAsk(q,
            QStringLiteral("Вы изменяете наследуемые права для этого узла.\r\n\r\nСкопировать права родительского узла?"));
        if (answer == QMessageBox::Cancel)
            return false;
        // Both answers below need the node's ID, for the copies as well as for the list of its
        // own.
        ensureStored();
        if (answer == QMessageBox::Yes) {
            // Moved out so the ancestor's rows stay alive as the source while copyRowsToNode
            // replaces rows.
            std::unique_ptr<TpdTreeRightsList> inherited = std::move(rows);
            copyRowsToNode(inherited.get());
            changed();
        } else {
            // Starts from the node's own list, which is empty for a node that inherited. Nothing
            // is marked as changed yet; the caller does that once its own edit is made.
            rows.reset(TpdTreeRightsList::CreateForNode(session(), node()));
        }
        // From here on the rows count as the node's own, so the next edit asks no question.
        q->InheritedFromParent->clear();
        // Rebuilds the list and frees its items. A caller must therefore keep group IDs over
        // askInheritance, not item pointers.
        showRows();
        return true;
    }

    void showRows()
    {
        const bool wasUpdating = std::exchange(updating, true);
        // Read before clear() frees the items, so that the same user can be made current again
        // after the rebuild.
        const TObjectID current = treeDlgGroupOf(q->dxUserGroups->currentItem());
        q->dxUserGroups->clear();
        QTreeWidgetItem *again = nullptr;
        for (int i = 0; rows && i < rows->Count(); ++i) {
            TpdTreeRights *row = rows->ItemAt(i);
            auto *item = new QTreeWidgetItem(q->dxUserGroups);
            TpdUserGroup *group = row->Group();
            // A row whose user or group cannot be found stays visible under its bare ID, so it can
            // still be deleted.
            item->setText(ColUser, group ? group->Name() : IDToStr(row->GroupId()));
            item->setIcon(ColUser, UserGroupIcon(group && group->IsGroup()));
            item->setData(0, TreeDlgGroupRole, QVariant::fromValue(row->GroupId().raw));
            item->setCheckState(ColEnabled, treeDlgCheck(row->Enabled()));
            item->setCheckState(ColTreeAdmin, treeDlgCheck(row->TreeAdmin()));
            item->setCheckState(ColOnlyOwn, treeDlgCheck(row->OnlyOwn()));
            if (row->GroupId() == current)
                again = item;
        }
        // When the former user has no row any more, the first one becomes current; with an empty
        // list topLevelItem(0) is null and nothing is current.
        if (!again)
            again = q->dxUserGroups->topLevelItem(0);
        q->dxUserGroups->setCurrentItem(again);
        updating = wasUpdating;
        // Called directly because the currentItemChanged handler ignores changes made while
        // updating was set.
        showOwners();
    }

    // The question may have shown the rows anew: a change goes to the item of the same holder
    // or owner, which then is handled as edited.
    void reapply(QTreeWidget *list, TObjectID group, int column, Qt::CheckState state,
        const std::function<void(QTreeWidgetItem *)> &edited)
    {
        // When no item has the ID the change is dropped. That happens after the answer No: the
        // node starts with an empty list, so there is no row to take the flag.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *now = list->topLevelItem(i);
            if (treeDlgGroupOf(now) != group)
                continue;
            // The tick is set silently, otherwise itemChanged would queue the same edit again;
            // edited() then does the work once.
            const bool wasUpdating = std::exchange(updating, true);
            now->setCheckState(column, state);
            updating = wasUpdating;
            edited(now);
        }
    }

    void showOwners()
    {
        const bool wasUpdating = std::exchange(updating, true);
        q->dxOwners->clear();
        // The owners belong to the row of the current user. With no current user or no row for him
        // the list just stays empty.
        if (TpdTreeRights *row = rowOfGroup(treeDlgGroupOf(q->dxUserGroups->currentItem()))) {
            TpdTreeRightsAddList *adds = row->TreeRightsAdd();
            for (int i = 0; i < adds->Count(); ++i) {
                TpdTreeRightsAdd *add = adds->ItemAt(i);
                auto *item = new QTreeWidgetItem(q->dxOwners);
                TpdUserGroup *group = add->Group();
                item->setText(ColOwner, group ? group->Name() : IDToStr(add->GroupId()));
                item->setIcon(ColOwner, UserGroupIcon(group && group->IsGroup()));
                item->setData(0, TreeDlgGroupRole, QVariant::fromValue(add->GroupId().raw));
                item->setCheckState(ColCanRead, treeDlgCheck(add->CanRead()));
                item->setCheckState(ColCanWrite, treeDlgCheck(add->CanWrite()));
            }
        }
        updating = wasUpdating;
    }

    void loadRights()
    {
        QString fromName;
        rows.reset(effectiveRows(node(), fromName));
        // The label is set together with the rows, since later edits judge by it whose rows are
        // shown.
        q->InheritedFromParent->setText(fromName.isEmpty() ? QString() : treeDlgInheritedText(fromName));
        showRows();
    }

    void showIcon()
    {
        TpdTree *n = node();
        if (!icon)
            icon = std::make_unique<TpdIcon>(session());
        // The picture is loaded again only when the node's icon differs from the one held.
        if (icon->GetID() != n->IconID())
            icon->Load(n->IconID());
        const QString description = icon->Description();
        q->lblMain->setText(description.isEmpty() ? QStringLiteral("Тип узла дерева") : description);
        const QImage picture = icon->Icon();
        q->imgIcon->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    }

    void showFields()
    {
        // Overwrites the widgets with the node's values, so a caller that keeps the dialog open
        // must run storeFields first or lose what was typed.
        TpdTree *n = node();
        const bool wasUpdating = std::exchange(updating, true);
        q->edID->setText(IDToStr(n->GetID()));
        q->edpName->setText(n->Name());
        shownNum = QString::number(n->Num());
        q->edNum->setText(shownNum);
        q->edDll->setText(n->Dll());
        q->edForm->setText(n->Form());
        q->mmFilter->setPlainText(n->FilterName());
        q->cbShowToolbar->setChecked(n->ShowToolbar() == 1);
        q->cbIsClone->setChecked(n->IsClone() == 1);
        // Up to 15 significant digits keep the text short and true to what was typed: 0.1 shows as
        // "0.1", without the rounding tail that 17 digits would bring.
        q->edOrder->setText(QString::number(n->Order(), 'g', 15));
        q->edConditionName->setText(n->Condition() ? n->Condition()->Name() : QString());
        q->edSyncURL->setText(n->SyncURL());
        q->edHelpURL->setText(n->HelpURL());
        showLinks();
        updating = wasUpdating;
    }

    void showLinks()
    {
        auto link = [](const QString &url) {
            // Escaped so that the address cannot break the markup: "x=1&y=2" is written as
            // "x=1&amp;y=2". An empty address gives an empty label instead of a link to nothing.
            return url.isEmpty() ? QString() : QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped());
        };
        q->lblSyncURL->setText(link(q->edSyncURL->text().trimmed()));
        q->lblHelpURL->setText(link(q->edHelpURL->text().trimmed()));
    }

    // The edits into the node; a number that is no number refuses.
    void storeFields()
    {
        TpdTree *n = node();
        // Called from IsModified and ApplyChanges too, possibly before the fields were shown; then
        // there is nothing to store.
        if (!n || !loaded)
            return;
        n->SetName(q->edpName->text());
        bool ok = false;
        // An empty field means 0 and leaves ok false, which is why the test below also looks at
        // the text. "12" gives 12, "12a" throws. The name above is in the node by then; the fields
        // below are not.
        const int num = q->edNum->text().trimmed().isEmpty() ? 0 : q->edNum->text().trimmed().toInt(&ok);
        if (!ok && !q->edNum->text().trimmed().isEmpty())
            throw EFWError(QStringLiteral("Номер узла должен быть целым числом"));
        n->SetNum(num);
        // The library name is kept trimmed and in lower case, as edpNameButtonClick also writes
        // it.
        n->SetDll(q->edDll->text().trimmed().toLower());
        n->SetForm(q->edForm->text().trimmed());
        n->SetFilterName(q->mmFilter->toPlainText());
        n->SetShowToolbar(q->cbShowToolbar->isChecked() ? 1 : 0);
        n->SetIsClone(q->cbIsClone->isChecked() ? 1 : 0);
        // Empty gives 0 with ok true, so a cleared weight is accepted while "abc" is refused.
        const double order = treeDlgNumber(q->edOrder->text(), &ok);
        if (!ok)
            throw EFWError(QStringLiteral("Вес узла должен быть числом"));
        n->SetOrder(order);
        n->SetSyncURL(q->edSyncURL->text().trimmed());
        n->SetHelpURL(q->edHelpURL->text().trimmed());
    }
};

TFormTreeDlg::TFormTreeDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    // Set before any signal is connected, as the methods of Private reach the widgets through q.
    d->q = this;
    setObjectName(QStringLiteral("FormTreeDlg"));
    setWindowTitle(QStringLiteral("Свойства"));
    auto *layout = new QVBoxLayout(ClientArea());
    Pages = new QTabWidget(ClientArea());
    Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(Pages);

    tsMain = new QWidget(Pages);
    tsMain->setObjectName(QStringLiteral("tsMain"));
    Pages->addTab(tsMain, QStringLiteral("Главное"));
    auto *mainLayout = new QVBoxLayout(tsMain);
    auto *head = new QHBoxLayout;
    mainLayout->addLayout(head);
    imgIcon = new QLabel(tsMain);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setFixedSize(32, 32);
    imgIcon->setAlignment(Qt::AlignCenter);
    head->addWidget(imgIcon);
    lblMain = new QLabel(QStringLiteral("Тип узла дерева"), tsMain);
    lblMain->setObjectName(QStringLiteral("lblMain"));
    head->addWidget(lblMain, 1);
    btnChangeIcon = new QPushButton(QStringLiteral("Изменить иконку"), tsMain);
    btnChangeIcon->setObjectName(QStringLiteral("btnChangeIcon"));
    head->addWidget(btnChangeIcon);

    auto *form = new QFormLayout;
    mainLayout->addLayout(form);
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(tsMain);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // Makes the row and also assigns the button: the reference to the pointer fills the member, so
    // it is valid when the signals are connected further down.
    auto withButton = [this](QLineEdit *e, QPushButton *&button, const char *name) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(e, 1);
        button = new QPushButton(QStringLiteral("..."), tsMain);
        button->setObjectName(QString::fromLatin1(name));
        button->setMaximumWidth(30);
        row->addWidget(button);
        return row;
    };
    edID = edit("edID");
    edID->setReadOnly(true);
    form->addRow(QStringLiteral("ID"), edID);
    edpName = edit("edpName");
    form->addRow(QStringLiteral("Название"), withButton(edpName, btnName, "btnName"));
    edNum = edit("edNum");
    form->addRow(QStringLiteral("Номер"), edNum);
    edDll = edit("edDll");
    form->addRow(QStringLiteral("Библиотека"), edDll);
    edForm = edit("edForm");
    form->addRow(QStringLiteral("Форма"), edForm);
    mmFilter = new QPlainTextEdit(tsMain);
    mmFilter->setObjectName(QStringLiteral("mmFilter"));
    mmFilter->setMaximumHeight(60);
    QPushButton *btnFilter = nullptr;
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(mmFilter, 1);
    btnFilter = new QPushButton(QStringLiteral("..."), tsMain);
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    btnFilter->setMaximumWidth(30);
    filterRow->addWidget(btnFilter, 0, Qt::AlignTop);
    form->addRow(QStringLiteral("Фильтр"), filterRow);
    cbShowToolbar = new QCheckBox(QStringLiteral("Скрыть панель инструментов"), tsMain);
    cbShowToolbar->setObjectName(QStringLiteral("cbShowToolbar"));
    form->addRow(QString(), cbShowToolbar);
    cbIsClone = new QCheckBox(QStringLiteral("Клонирован"), tsMain);
    cbIsClone->setObjectName(QStringLiteral("cbIsClone"));
    form->addRow(QString(), cbIsClone);
    edOrder = edit("edOrder");
    form->addRow(QStringLiteral("Вес"), edOrder);
    edConditionName = edit("edConditionName");
    edConditionName->setReadOnly(true);
    form->addRow(QStringLiteral("Состояние"), withButton(edConditionName, btnCondition, "btnCondition"));
    auto linkRow = [this](QLineEdit *e, QLabel *&label, const char *name) {
        auto *box = new QVBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(e);
        label = new QLabel(tsMain);
        label->setObjectName(QString::fromLatin1(name));
        // Qt opens a clicked link itself, so the labels need no handler of their own.
        label->setOpenExternalLinks(true);
        label->setTextFormat(Qt::RichText);
        box->addWidget(label);
        return box;
    };
    edSyncURL = edit("edSyncURL");
    form->addRow(QStringLiteral("Ссылка обновление"), linkRow(edSyncURL, lblSyncURL, "lblSyncURL"));
    edHelpURL = edit("edHelpURL");
    form->addRow(QStringLiteral("Ссылка помощь"), linkRow(edHelpURL, lblHelpURL, "lblHelpURL"));
    mainLayout->addStretch(1);

    tsRights = new QWidget(Pages);
    tsRights->setObjectName(QStringLiteral("tsRights"));
    Pages->addTab(tsRights, QStringLiteral("Права"));
    auto *rightsLayout = new QVBoxLayout(tsRights);
    // Builds a list with its two buttons and assigns the three members passed by reference. Each
    // call appends to the page, so the label made between the two calls lands under the users and
    // above the owners.
    auto list = [this, rightsLayout](QTreeWidget *&tree, QPushButton *&add, QPushButton *&del, const char *name,
                    const QStringList &captions, const char *addName, const char *delName) {
        tree = new QTreeWidget(tsRights);
        tree->setObjectName(QString::fromLatin1(name));
        tree->setRootIsDecorated(false);
        tree->setHeaderLabels(captions);
        // Several rows can be selected for deletion. The current item is a separate thing: it
        // decides whose owners are shown and may itself be unselected.
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        rightsLayout->addWidget(tree, 1);
        auto *buttons = new QHBoxLayout;
        rightsLayout->addLayout(buttons);
        add = new QPushButton(QStringLiteral("Добавить"), tsRights);
        add->setObjectName(QString::fromLatin1(addName));
        del = new QPushButton(QStringLiteral("Удалить"), tsRights);
        del->setObjectName(QString::fromLatin1(delName));
        buttons->addWidget(add);
        buttons->addWidget(del);
        buttons->addStretch();
    };
    list(dxUserGroups, btnUsersAdd, btnUsersDel, "dxUserGroups",
        {QStringLiteral("Пользователи"), QStringLiteral("Включено"), QStringLiteral("Администратор"),
            QStringLiteral("Только свои")},
        "btnUsersAdd", "btnUsersDel");
    dxUserGroups->setColumnWidth(ColUser, 200);
    InheritedFromParent = new QLabel(tsRights);
    InheritedFromParent->setObjectName(QStringLiteral("InheritedFromParent"));
    rightsLayout->addWidget(InheritedFromParent);
    list(dxOwners, btnOwnersAdd, btnOwnersDel, "dxOwners",
        {QStringLiteral("Владельцы"), QStringLiteral("Просмотр"), QStringLiteral("Редактирование")}, "btnOwnersAdd",
        "btnOwnersDel");
    dxOwners->setColumnWidth(ColOwner, 200);

    connect(btnChangeIcon, &QPushButton::clicked, this, SlotEdge([this](bool) { btnChangeIconClick(); }));
    connect(btnName, &QPushButton::clicked, this, SlotEdge([this](bool) { edpNameButtonClick(); }));
    connect(btnCondition, &QPushButton::clicked, this, SlotEdge([this](bool) { edConditionNameButtonClick(); }));
    connect(btnUsersAdd, &QPushButton::clicked, this, SlotEdge([this](bool) { btnUsersAddClick(); }));
    connect(btnUsersDel, &QPushButton::clicked, this, SlotEdge([this](bool) { btnUsersDelClick(); }));
    connect(btnOwnersAdd, &QPushButton::clicked, this, SlotEdge([this](bool) { btnOwnersAddClick(); }));
    connect(btnOwnersDel, &QPushButton::clicked, this, SlotEdge([this](bool) { btnOwnersDelClick(); }));
    // editingFinished comes on Enter and again when the focus leaves the field; shownNum keeps the
    // second signal from repeating the work.
    connect(edNum, &QLineEdit::editingFinished, this, SlotEdge([this] { edNumValidate(); }));
    connect(edSyncURL, &QLineEdit::textChanged, this, [this] { d->showLinks(); });
    connect(edHelpURL, &QLineEdit::textChanged, this, [this] { d->showLinks(); });
    connect(btnFilter, &QPushButton::clicked, this, [this] {
        // the filter text is long: it is edited in a large window of its own
        QDialog popup(this);
        popup.setWindowTitle(QStringLiteral("Фильтр"));
        popup.resize(800, 500);
        auto *box = new QVBoxLayout(&popup);
        auto *text = new QPlainTextEdit(mmFilter->toPlainText(), &popup);
        text->setObjectName(QStringLiteral("mmFilterPopup"));
        box->addWidget(text);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &popup);
        connect(buttons, &QDialogButtonBox::accepted, &popup, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &popup, &QDialog::reject);
        box->addWidget(buttons);
        // The text is copied back while the popup, which owns the editor, still exists; on Cancel
        // the filter stays as it was.
        if (popup.exec() == QDialog::Accepted)
            mmFilter->setPlainText(text->toPlainText());
    });
    connect(dxUserGroups, &QTreeWidget::currentItemChanged, this, [this] {
        if (!d->updating)
            dxUserGroupsChangeNode();
    });
    // A change of a flag is handled after the list's signal: the question it may ask shows the
    // rows anew, which frees the items.
    connect(dxUserGroups, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (d->updating || column == ColUser)
            return;
        // The ID and the new state are taken now, because the item may be freed before the queued
        // call runs.
        const TObjectID group = treeDlgGroupOf(item);
        const Qt::CheckState state = item->checkState(column);
        QMetaObject::invokeMethod(this, [this, group, column, state] { RunGuarded([&] {
            // On Cancel the user's tick is already in the list, so the rows are shown again to put
            // the stored flag back.
            if (!dxUserGroupsEditing(column)) {
                d->showRows();
                return;
            }
            d->reapply(dxUserGroups, group, column, state, [&](QTreeWidgetItem *now) { dxUserGroupsEdited(now, column); });
        }); }, Qt::QueuedConnection);
    });
    connect(dxOwners, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (d->updating || column == ColOwner)
            return;
        // The user is remembered besides the owner, as the question may rebuild both lists and
        // leave another user current.
        const TObjectID holder = treeDlgGroupOf(dxUserGroups->currentItem());
        const TObjectID owner = treeDlgGroupOf(item);
        const Qt::CheckState state = item->checkState(column);
        QMetaObject::invokeMethod(this, [this, holder, owner, column, state] { RunGuarded([&] {
            if (!dxOwnersEditing(column)) {
                d->showOwners();
                return;
            }
            // Makes the remembered user current again before the owner is looked up. If that
            // changes the current item, its signal fills dxOwners with his owners, in which
            // reapply then searches.
            for (int i = 0; i < dxUserGroups->topLevelItemCount(); ++i) {
                if (treeDlgGroupOf(dxUserGroups->topLevelItem(i)) == holder)
                    dxUserGroups->setCurrentItem(dxUserGroups->topLevelItem(i));
            }
            d->reapply(dxOwners, owner, column, state, [&](QTreeWidgetItem *now) { dxOwnersEdited(now, column); });
        }); }, Qt::QueuedConnection);
    });
    resize(560, 560);
}

// Defined here because the unique_ptr can destroy Private only where that type is complete.
TFormTreeDlg::~TFormTreeDlg() = default;

TpdTree *TFormTreeDlg::Node() const
{
    return d->node();
}

bool TFormTreeDlg::RightsChanged() const
{
    return d->rightsChanged;
}

void TFormTreeDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    Pages->setCurrentWidget(tsMain);
    // Without a node the pages stay empty and loaded stays false, so storeFields does nothing
    // later.
    if (!Node())
        return;
    d->showIcon();
    d->showFields();
    // Set after showFields, when the widgets hold the node's values and may be read back.
    d->loaded = true;
    d->loadRights();
}

bool TFormTreeDlg::IsModified()
{
    try {
        // Asking has a side effect: the typed values go into the working copy, so that the base
        // check sees them.
        d->storeFields();
    } catch (const EFWError &) {
        // an edit that cannot be stored is a change; OK shows why it cannot be stored
        return true;
    }
    return TFormBaseDB::IsModified() || d->rightsChanged;
}

bool TFormTreeDlg::ApplyChanges()
{
    // Comes first, so a wrong number or weight throws before any rights are saved here.
    d->storeFields();
    TpdTree *node = Node();
    // The question is asked only for changed rights of a stored node that has children; otherwise
    // the rows are saved without asking.
    if (d->rightsChanged && node && node->HasID() && node->Children()->Count() > 0) {
        const int answer = treeDlgAsk(this, QStringLiteral("Применить назначенные права ко всем дочерним узлам?"));
        // Returns before the rows are saved, so the dialog's changes are not applied.
        if (answer == QMessageBox::Cancel)
            return false;
        if (d->rows)
            d->rows->SaveAll();
        // The rights reach the descendants by removal, not by copying: a node without rows of its
        // own takes those of its nearest ancestor that has some, as effectiveRows finds them.
        if (answer == QMessageBox::Yes)
            node->DeleteDescendantRights();
    } else if (d->rows) {
        d->rows->SaveAll();
    }
    if (node) {
        node->SetModified(true);
        node->Save();
    }
    return TFormBaseDB::ApplyChanges();
}

void TFormTreeDlg::btnChangeIconClick()
{
    TpdTree *node = Node();
    if (!node)
        return;
    // The choice is made on a separate icon object, so a cancelled selection leaves the node and
    // the shown icon untouched.
    TpdIcon chosen(d->session());
    chosen.Load(node->IconID());
    if (ExecuteIconSelect(&chosen, this) != mrOk)
        return;
    node->SetIconID(chosen.GetID());
    d->showIcon();
}

void TFormTreeDlg::edNumValidate()
{
    TpdTree *node = Node();
    const QString text = edNum->text().trimmed();
    // Nothing to do while code fills the field or when this text was handled before.
    if (!node || d->updating || text == d->shownNum)
        return;
    // Remembered before the checks, so a text that leads to nothing is not looked up again each
    // time the field is left.
    d->shownNum = text;
    bool ok = false;
    const int number = text.toInt(&ok);
    // A text that is no number is passed over in silence here; storeFields refuses it when the
    // dialog is applied. Empty and 0 name no node to take rights from.
    if (!ok || number == 0)
        return;
    std::unique_ptr<TpdTree> other(TpdTree::CreateByNum(d->session(), number));
    // A free number, or the node's own, changes no rights.
    if (!other->HasID() || other->GetID() == node->GetID())
        return;
    // the node takes over the effective rights of the node that has the number
    QString fromName;
    std::unique_ptr<TpdTreeRightsList> taken(d->effectiveRows(other.get(), fromName));
    // the taken rows may be this node's own (the other node inherits from it): their
    // additional rights are read before this node's rows go
    for (int i = 0; i < taken->Count(); ++i)
        taken->ItemAt(i)->TreeRightsAdd();
    d->ensureStored();
    // The old rows go before the copies are made, so the node does not end with two rows for one
    // user. If the other node has no rows at all, this one is left with none.
    DeleteNodeRights(node);
    d->copyRowsToNode(taken.get());
    d->changed();
    // The rows shown now belong to the node even if it inherited before, so the next edit must not
    // ask about copying.
    InheritedFromParent->clear();
    d->showRows();
}

void TFormTreeDlg::edpNameButtonClick()
{
    TpdTree *node = Node();
    if (!node)
        return;
    QVariant value;
    // The chosen record comes back as a list in the order of the names given here: number,
    // library, form name.
    if (!SelectFromNsi(QStringLiteral("TreeNum;LibraryName;Name"), value, 6100))
        return;
    const QVariantList chosen = value.toList();
    if (chosen.size() < 3)
        return;
    // Keeps what was typed in the other fields; showFields at the end would overwrite it.
    d->storeFields();
    node->SetNum(chosen.at(0).toInt());
    node->SetDll(chosen.at(1).toString().toLower());
    node->SetForm(chosen.at(2).toString());
    // The form name serves as the node's name until GetFormCaption yields a caption; without one
    // it stays.
    node->SetName(chosen.at(2).toString());
    const QString caption = GetFormCaption(node->Form());
    if (!caption.isEmpty())
        node->SetName(caption);
    // Also sets shownNum to the chosen number, so leaving the number field later does not make
    // edNumValidate take over another node's rights.
    d->showFields();
}

void TFormTreeDlg::edConditionNameButtonClick()
{
    TpdTree *node = Node();
    if (!node)
        return;
    d->storeFields();
    // Goes in as the present choice and comes back as the new one; when the selection is refused
    // the node keeps its condition.
    TObjectID id = node->ConditionID();
    if (!ChooseBookId(1030, id))
        return;
    node->SetConditionID(id);
    d->showFields();
}

void TFormTreeDlg::btnUsersAddClick()
{
    if (!Node() || !d->askInheritance())
        return;
    // askInheritance stores the node only when it inherits; a new node without inherited rows gets
    // its ID here.
    d->ensureStored();
    QList<TObjectID> shown;
    for (int i = 0; d->rows && i < d->rows->Count(); ++i)
        shown << d->rows->ItemAt(i)->GroupId();
    // Starts as the shown set and comes back as the complete wanted set. With 1 and 2 shown and 2
    // and 3 chosen, 3 gets a row, 1 loses his and 2 keeps his flags.
    QList<TObjectID> chosen = shown;
    if (ExecuteUserGroupSelect(d->allUsers(), shown, chosen, true, this) != mrOk)
        return;
    for (TObjectID id : std::as_const(chosen)) {
        // A new user starts enabled, without administration and without the limit to his own.
        if (!d->rowOfGroup(id))
            d->addRow(id, TreeDlgYes, TreeDlgNo, TreeDlgNo);
    }
    for (int i = d->rows->Count() - 1; i >= 0; --i) {
        TpdTreeRights *row = d->rows->ItemAt(i);
        if (!chosen.contains(row->GroupId()))
            Private::deleteRow(row);
    }
    d->changed();
    // Written at once, not on OK; on Cancel the rollback in ExecuteTreeDlg undoes it.
    d->rows->SaveAll();
    d->showRows();
}

void TFormTreeDlg::btnUsersDelClick()
{
    QList<TObjectID> groups;
    // The IDs are collected before the question, which may rebuild the list and free the selected
    // items.
    for (QTreeWidgetItem *item : dxUserGroups->selectedItems())
        groups << treeDlgGroupOf(item);
    // With nothing selected the user is not asked about inherited rights at all.
    if (groups.isEmpty() || !d->askInheritance())
        return;
    for (TObjectID id : std::as_const(groups)) {
        if (TpdTreeRights *row = d->rowOfGroup(id))
            Private::deleteRow(row);
    }
    d->changed();
    d->rows->SaveAll();
    d->showRows();
}

void TFormTreeDlg::btnOwnersAddClick()
{
    QTreeWidgetItem *current = dxUserGroups->currentItem();
    // Owners hang on one user's row, so a user must be current and also selected; in an extended
    // selection an item can be current without being selected.
    if (!current || !current->isSelected())
        throw EFWError(QStringLiteral("Добавьте вначале пользователей"));
    const TObjectID holder = treeDlgGroupOf(current);
    if (!d->askInheritance())
        return;
    TpdTreeRights *row = d->rowOfGroup(holder);
    // After the answer No the node has an empty list, so the user has no row to which owners could
    // be added.
    if (!row)
        return;
    TpdTreeRightsAddList *adds = row->TreeRightsAdd();
    QList<TObjectID> shown;
    for (int i = 0; i < adds->Count(); ++i)
        shown << adds->ItemAt(i)->GroupId();
    QList<TObjectID> chosen = shown;
    if (ExecuteUserGroupSelect(d->allUsers(), shown, chosen, true, this) != mrOk)
        return;
    for (TObjectID id : std::as_const(chosen)) {
        // A new owner starts with reading allowed and editing not; owners already there keep their
        // flags.
        if (!shown.contains(id))
            AddTreeRightsOwner(row, id, TreeDlgYes, TreeDlgNo);
    }
    // From the end, because items are freed on the way.
    for (int i = adds->Count() - 1; i >= 0; --i) {
        TpdTreeRightsAdd *add = adds->ItemAt(i);
        if (!chosen.contains(add->GroupId())) {
            add->Delete();
            delete add;
        }
    }
    d->changed();
    d->rows->SaveAll();
    d->showRows();
}

void TFormTreeDlg::btnOwnersDelClick()
{
    const TObjectID holder = treeDlgGroupOf(dxUserGroups->currentItem());
    QList<TObjectID> owners;
    for (QTreeWidgetItem *item : dxOwners->selectedItems())
        owners << treeDlgGroupOf(item);
    // The question comes last, after it is known that there is something to delete. Both the user
    // and the owners are held as IDs by then.
    if (!dxUserGroups->currentItem() || owners.isEmpty() || !d->askInheritance())
        return;
    TpdTreeRights *row = d->rowOfGroup(holder);
    if (!row)
        return;
    TpdTreeRightsAddList *adds = row->TreeRightsAdd();
    for (int i = adds->Count() - 1; i >= 0; --i) {
        TpdTreeRightsAdd *add = adds->ItemAt(i);
        if (owners.contains(add->GroupId())) {
            add->Delete();
            delete add;
        }
    }
    d->changed();
    d->showRows();
}

void TFormTreeDlg::dxUserGroupsChangeNode()
{
    d->showOwners();
}

void TFormTreeDlg::dxUserGroupsEdited(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column);
    TpdTreeRights *row = d->rowOfGroup(treeDlgGroupOf(item));
    if (!row)
        return;
    // All three flags are read from the item, whichever column changed, so the row matches what
    // the list shows.
    row->SetEnabled(treeDlgFlag(item, ColEnabled));
    row->SetTreeAdmin(treeDlgFlag(item, ColTreeAdmin));
    row->SetOnlyOwn(treeDlgFlag(item, ColOnlyOwn));
    row->Save();
    InheritedFromParent->clear();
    d->changed();
}

void TFormTreeDlg::dxOwnersEdited(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column);
    // Works on the current user, so the queued handler has to make the right one current before
    // calling this.
    TpdTreeRights *row = d->rowOfGroup(treeDlgGroupOf(dxUserGroups->currentItem()));
    if (!row)
        return;
    TpdTreeRightsAddList *adds = row->TreeRightsAdd();
    for (int i = 0; i < adds->Count(); ++i) {
        TpdTreeRightsAdd *add = adds->ItemAt(i);
        if (add->GroupId() != treeDlgGroupOf(item))
            continue;
        add->SetCanRead(treeDlgFlag(item, ColCanRead));
        add->SetCanWrite(treeDlgFlag(item, ColCanWrite));
        add->Save();
    }
    d->changed();
}

bool TFormTreeDlg::dxUserGroupsEditing(int column)
{
    // The name column holds no right, so it passes without the question. False means the user
    // cancelled, and the caller must restore the list.
    return column == ColUser || d->askInheritance();
}

bool TFormTreeDlg::dxOwnersEditing(int column)
{
    return column == ColOwner || d->askInheritance();
}

bool ExecuteTreeDlg(QWidget *parent, TpdTree *node, int mode)
{
    Q_UNUSED(parent);
    if (!node)
        return false;
    // The node's own session is used throughout, so the commit or rollback below covers the rows
    // the dialog saved through it.
    TDMSession *session = node->GetSession();
    TParamsEdit params(node, mode, session);
    int result = TFormBase::mrCancel;
    try {
        result = TFormBaseDB::ExecuteParams(&TFormTreeDlg::staticMetaObject, &params);
    } catch (...) {
        // The rights saved while the dialog was open are undone before the error goes on to the
        // caller.
        session->Rollback();
        throw;
    }
    if (result == TFormBase::mrOk) {
        // ApplyChanges has saved the rows and the node by now; the commit makes them lasting,
        // together with what the buttons wrote earlier.
        session->Commit();
        return true;
    }
    // rights rows are written while the dialog is open; a cancelled dialog keeps none of them
    session->Rollback();
    return false;
}
