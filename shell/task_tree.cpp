// The task tree of the main window and the opening of a node's form.
#include "task_tree.h"

#include "main_form.h"
#include "tree_edit.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_icon.h>
#include <core/system/sys_pd_tree.h>
#include <forms/base/form_base.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/base/form_browser.h>
#include <forms/base/module_loader.h>
#include <forms/base/window_host.h>
#include <refbooks/sprstd_constants.h>

#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaProperty>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <memory>

namespace {

// Shows the navigation nodes the user may open and turns a pick into a child window. BuildTaskTree
// reloads the nodes and fills the view, where each item carries a raw pointer to its node under
// this role. A click on a selected item or Enter goes through TreeViewChange to OpenTreeForm,
// which reuses an open window or creates one around a copy of the node. Node drags share
// m_dragSource, list drags m_dragList and m_dragListKnown. LoadTreeIcons has to run before
// BuildTaskTree, or the items get empty icons.
constexpr int NodeRole = Qt::UserRole + 1;

// A detached copy of the node's own values (children and icon load again on demand), owned by
// the node's session until the form that holds it goes.
TpdTree *copyNode(TpdTree *node)
{
    // The values are written between SetLoading(true) and SetLoading(false), and
    // SetModified(false) comes last, so the finished copy does not count as edited.
    auto *copy = new TpdTree(node->GetSession());
    copy->SetLoading(true);
    const QMetaObject *meta = node->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        // Pointers to other objects are left out: copied, they would tie the copy to objects of
        // the tree that a rebuild may free.
        if (!prop.isWritable() || (prop.metaType().flags() & QMetaType::PointerToQObject))
            continue;
        prop.write(copy, prop.read(node));
    }
    copy->SetID(node->GetID());
    copy->SetLoading(false);
    copy->SetModified(false);
    return copy;
}

// The object name by which OpenTreeForm finds a node's open window again, and the key under which
// TWindowPlace keeps its place. Changing the format loses the kept places.
QString formName(TpdTree *node)
{
    return QStringLiteral("Form") + IDToStr(node->GetID());
}

// Gives the form a copy of the node, freed with the form or when the form takes another.
void holdNodeCopy(TFormBase *form, TpdTree *copy)
{
    form->SetTreeNode(copy);
    // The copy is the context of the connection, so deleting the copy early, as reuseFilterWindow
    // does, also removes the connection. The guard keeps the lambda from deleting a copy that is
    // already gone.
    QObject::connect(form, &QObject::destroyed, copy, [guard = QPointer<TpdTree>(copy)] { delete guard.data(); });
}

// An open filter window of the node's form takes the filter node.
TFormBase *reuseFilterWindow(QMdiArea *area, TpdTree *node)
{
    // Only nodes whose IsClone is exactly 1 count as filter nodes here; any other node goes on to
    // the search by name in OpenTreeForm.
    if (node->IsClone() != 1)
        return nullptr;
    for (QMdiSubWindow *sub : area->subWindowList()) {
        auto *list = qobject_cast<TFormBaseDBGrid *>(sub->widget());
        TpdTree *own = list ? list->TreeNode() : nullptr;
        if (!own || own->IsClone() != 1 || own->Form() != node->Form())
            continue;
        TpdTree *copy = copyNode(node);
        TpdTree *parent = node->ParentNode();
        // The form gets the new copy before the old one is deleted, so its TreeNode never points
        // to a freed node. The refresh comes later still, when the new filter node is in place.
        holdNodeCopy(list, copy);
        delete own;
        area->setActiveSubWindow(sub);
        if (QAction *refresh = list->Action(QStringLiteral("aRefresh")))
            refresh->trigger();
        if (auto *main = qobject_cast<TMainForm *>(area->window())) {
            if (QToolButton *button = main->WindowButton(sub)) {
                button->setText(node->Name());
                button->setIcon(main->TaskTree()->ImageOf(node));
            }
        }
        // The parent comes from the node in the tree, not from the copy. A node without a parent
        // gives a title that begins with " - ".
        list->setWindowTitle((parent ? parent->Name() : QString()) + QStringLiteral(" - ") + node->Name());
        return list;
    }
    return nullptr;
}

} // namespace

TTaskTree::TTaskTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView"));
    setHeaderHidden(true);
    setColumnCount(1);
    // Drags are handled here: nodes move by their rows in the database, list rows change states.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
}

TTaskTree::~TTaskTree() = default;

// Fills m_images by list position, which ImageOf relies on. Items already in the view keep their
// icons until the tree is built again.
void TTaskTree::LoadTreeIcons()
{
    m_images.clear();
    TDMSession *session = MainSession();
    if (!session)
        return;
    // The cast holds because CreateAll is given the metaobject of TpdIconList as the list class.
    // The list is deleted below, once its images are turned into icons of their own.
    auto *list = static_cast<TpdIconList *>(
        TPDList::CreateAll(session, &TpdIcon::staticMetaObject, &TpdIconList::staticMetaObject));
    for (int i = 0; i < list->Count(); ++i) {
        const QImage image = list->ItemAt(i)->Icon();
        // A row without an image still adds an empty icon. Skipping it would shift the later ones,
        // and their nodes would show the wrong picture.
        m_images << (image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    }
    delete list;
}

TpdTree *TTaskTree::NodeOf(QTreeWidgetItem *item) const
{
    // The cast is unchecked: it relies on addNode being the one place that writes NodeRole, and on
    // the node outliving its item.
    return item ? static_cast<TpdTree *>(item->data(0, NodeRole).value<QObject *>()) : nullptr;
}

TpdTree *TTaskTree::SelectedNode() const
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    return items.isEmpty() ? nullptr : NodeOf(items.first());
}

void TTaskTree::BuildTaskTree(TObjectID selectId)
{
    m_select = selectId;
    // A null id falls back to the stored one, and without that to -1. The id stays in m_select,
    // because addNode compares each new node with it while the items are made.
    if (m_select.isNull())
        m_select = StrToID(m_lastTreeId.isEmpty() ? QStringLiteral("-1") : m_lastTreeId);
    setUpdatesEnabled(false);
    // The items go before the nodes are loaded anew, since they hold raw pointers to the old ones.
    // A TpdTree pointer taken from the view earlier must not be used after this call.
    clear();
    // The open forms hold copies of their nodes, so the previous tree may go.
    TDMSession *session = MainSession();
    if (session) {
        LoadUserDirectories(session);
        LoadTreeRoot(session);
    }
    // Without a root the view simply stays empty.
    if (TpdTree *root = TreeRoot()) {
        QTreeWidgetItem *top = addNode(root, nullptr);
        if (root->GetID() == m_select)
            top->setSelected(true);
        AddTreeChildren(root, top);
        top->setExpanded(true);
    }
    setUpdatesEnabled(true);
    if (isVisible() && window()->isVisible())
        setFocus();
    // An Oracle main session runs with the optimizer mode of the global setting.
    if (auto *ora = qobject_cast<TSDOraSession *>(session)) {
        const QString sql = OptimizerModeStatement(GetOptimizerMode(ora));
        if (!sql.isEmpty()) {
            std::unique_ptr<TSDQuery> query(ora->NewQuery());
            ora->BeforeExecute();
            ora->ExecSQL(query.get(), sql, nullptr, nullptr);
        }
    }
}

// " first_rows " is trimmed and gives "alter session set optimizer_mode=first_rows"; "first rows"
// has a space inside, fails the pattern and gives an empty string with a warning. BuildTaskTree
// runs nothing for an empty string.
QString OptimizerModeStatement(const QString &mode)
{
    // The mode goes into the statement as a word (a session setting takes no parameter), so
    // anything but a plain identifier is left out.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString value = mode.trimmed();
    if (value.isEmpty())
        return QString();
    if (!word.match(value).hasMatch()) {
        qWarning("OPTIMIZER_MODE ignored: not an optimizer mode name");
        return QString();
    }
    return QStringLiteral("alter session set optimizer_mode=") + value;
}

QIcon TTaskTree::ImageOf(TpdTree *node) const
{
    // IconID counts from 1 and the list from 0: IconID 3 takes m_images[2], while IconID 0 becomes
    // -1 and gets an empty icon.
    const qint64 image = node->IconID().toInt() - 1;
    return image >= 0 && image < m_images.size() ? m_images.at(int(image)) : QIcon();
}

// A null parent makes a top-level item. The item is placed under its parent at once, so the walk
// upwards below can open the whole branch to the selected node.
QTreeWidgetItem *TTaskTree::addNode(TpdTree *node, QTreeWidgetItem *parent)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, node->Name());
    item->setData(0, NodeRole, QVariant::fromValue<QObject *>(node));
    item->setIcon(0, ImageOf(node));
    if (node->GetID() == m_select) {
        setCurrentItem(item);
        item->setSelected(true);
        for (QTreeWidgetItem *up = item->parent(); up; up = up->parent())
            up->setExpanded(true);
    }
    return item;
}

// Children stored as leaf A, folder B, leaf C appear as B, A, C. A node with an empty child list
// counts as a leaf. The root itself is added by BuildTaskTree without the rights check made here.
void TTaskTree::AddTreeChildren(TpdTree *node, QTreeWidgetItem *parent)
{
    TpdTreeList *children = node->Children();
    if (!children)
        return;
    // Folders first (depth first), then the leaves; a folder not enabled hides its branch.
    for (int i = 0; i < children->Count(); ++i) {
        TpdTree *child = children->ItemAt(i);
        TpdTreeList *own = child->Children();
        if (own && own->Count() > 0 && IsTreeNodeEnabled(child))
            AddTreeChildren(child, addNode(child, parent));
    }
    for (int i = 0; i < children->Count(); ++i) {
        TpdTree *child = children->ItemAt(i);
        TpdTreeList *own = child->Children();
        if ((!own || own->Count() == 0) && IsTreeNodeEnabled(child))
            addNode(child, parent);
    }
}

// OpenTreeForm may throw, for instance while the form is created, so the event handlers call this
// inside RunGuarded.
void TTaskTree::TreeViewChange()
{
    if (TpdTree *node = SelectedNode())
        OpenTreeForm(window(), node);
}

void TTaskTree::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && SelectedNode()) {
        // a window that fails to open says so here: nothing may leave the key event
        RunGuarded([this] { TreeViewChange(); });
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TTaskTree::mousePressEvent(QMouseEvent *event)
{
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    // Read before the base handler, which changes the selection: the first click only selects an
    // item, and a left click on the item already selected opens it.
    const bool again = item && event->button() == Qt::LeftButton && item->isSelected();
    QTreeWidget::mousePressEvent(event);
    if (again) {
        RunGuarded([this] { TreeViewChange(); });
        // The press has given the focus to the tree, so it is handed on to the active child
        // window.
        if (QMdiArea *area = WindowHostArea())
            if (QMdiSubWindow *sub = area->activeSubWindow())
                sub->setFocus();
    }
}

// The caller owns the returned data. The drop takes the id from m_dragSource; the format in the
// data only marks the drag as one of a node.
QMimeData *TTaskTree::TreeViewStartDrag()
{
    m_dragSource = TObjectID();
    TpdTree *node = SelectedNode();
    if (!node || !IsAdministrator())
        return nullptr;
    m_dragSource = node->GetID();
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(TreeNodeMimeType), IDToStr(m_dragSource).toUtf8());
    return mime;
}

bool TTaskTree::TreeViewDragOver(const QMimeData *mime, QObject *source, QTreeWidgetItem *target)
{
    TpdTree *node = NodeOf(target);
    if (mime && mime->hasFormat(QLatin1String(TreeNodeMimeType))) {
        // m_dragSource is set only while this tree runs its own drag, so node data from elsewhere
        // is refused here.
        if (m_dragSource.isNull() || !node)
            return false;
        // The ids above the target, nearest parent first, go to CanMoveTreeNode together with the
        // two nodes. The dragged node is looked up by its id among the items and stays null when
        // none shows it.
        QList<TObjectID> ancestors;
        for (QTreeWidgetItem *up = target->parent(); up; up = up->parent())
            if (TpdTree *n = NodeOf(up))
                ancestors << n->GetID();
        TpdTree *sourceNode = nullptr;
        for (QTreeWidgetItemIterator it(this); *it && !sourceNode; ++it)
            if (TpdTree *n = NodeOf(*it); n && n->GetID() == m_dragSource)
                sourceNode = n;
        return CanMoveTreeNode(sourceNode, node, ancestors);
    }
    // Moves come many times in a drag, so the list form is looked up once. The separate flag also
    // remembers the answer "no list", which a null pointer alone could not tell from "not looked
    // up yet".
    if (!m_dragListKnown) {
        m_dragList = DragSourceListForm(mime, source);
        m_dragListKnown = true;
    }
    if (!m_dragList)
        return false;
    return TreeViewStateDragOver(m_dragList, node);
}

void TTaskTree::TreeViewDragDrop(const QMimeData *mime, QObject *source, QTreeWidgetItem *target)
{
    TpdTree *node = NodeOf(target);
    if (mime && mime->hasFormat(QLatin1String(TreeNodeMimeType))) {
        // Taken over and cleared first, so no way out of the drop, an exception included, leaves a
        // source behind for the next drag.
        const TObjectID sourceId = m_dragSource;
        m_dragSource = TObjectID();
        TDMSession *session = MainSession();
        if (sourceId.isNull() || !node || !session)
            return;
        TpdTree *selected = SelectedNode();
        // Only the id is kept, because the selected node itself may be freed when the tree is
        // rebuilt.
        const TObjectID keep = selected ? selected->GetID() : sourceId;
        try {
            MoveTreeNode(session, sourceId, node);
        } catch (...) {
            // A move that fails halfway is undone as a whole, then the error goes on to RunGuarded
            // in dropEvent.
            session->Rollback();
            throw;
        }
        // The commit comes before the rebuild, so an error while reloading the tree cannot undo
        // the move.
        session->Commit();
        BuildTaskTree(keep);
        return;
    }
    // Uses the form found during the moves, or looks it up when no move came before the drop.
    // m_dragList is a QPointer, so a form closed during the drag reads as null and the drop does
    // nothing.
    TFormBaseDBGrid *list = m_dragListKnown ? m_dragList.data() : DragSourceListForm(mime, source);
    m_dragList = nullptr;
    m_dragListKnown = false;
    if (list && node)
        TreeViewStateDrop(list, node);
}

void TTaskTree::startDrag(Qt::DropActions)
{
    QMimeData *mime = TreeViewStartDrag();
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // exec returns only when the drag is over, and the drop on this tree happens inside it.
    // Clearing the source afterwards also covers a cancelled drag.
    drag->exec(Qt::MoveAction);
    m_dragSource = TObjectID();
}

void TTaskTree::dragEnterEvent(QDragEnterEvent *event)
{
    // A new drag must not inherit the list form found for the one before.
    m_dragList = nullptr;
    m_dragListKnown = false;
    const QMimeData *mime = event->mimeData();
    // Accepted on entering, so that the moves over the items are seen; each move decides.
    if (mime && (mime->hasFormat(QLatin1String(TreeNodeMimeType)) || DragSourceListForm(mime, event->source())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TTaskTree::dragMoveEvent(QDragMoveEvent *event)
{
    bool accepted = false;
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // An error inside leaves accepted false, so the move is refused and nothing is thrown into the
    // event loop.
    RunGuarded([&] { accepted = TreeViewDragOver(event->mimeData(), event->source(), target); });
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TTaskTree::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dragList = nullptr;
    m_dragListKnown = false;
    HideStateDragBalloon();
    event->accept();
}

void TTaskTree::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    const QMimeData *mime = event->mimeData();
    QObject *source = event->source();
    event->acceptProposedAction();
    RunGuarded([&] { TreeViewDragDrop(mime, source, target); });
}

void CheckTreeNodeRight(TpdTree *node)
{
    if (node && !IsTreeNodeEnabled(node))
        throw EFWError(QStringLiteral("Нет прав на открытие окна \"") + node->Name() + u'"');
}

namespace {

// A window's place in the main window, kept per user and node under "Windows/<form name>": its
// normal geometry and whether it was maximized, written when it closes and taken back when the
// node opens again. A window without a kept place opens at least at a usable size.
class TWindowPlace : public QObject
{
public:
    // The subwindow is the parent, so this object lives exactly as long as the window whose
    // closing it watches.
    TWindowPlace(TMainForm *main, QMdiSubWindow *sub, const QString &name)
        : QObject(sub)
        , m_main(main)
        , m_key(QStringLiteral("Windows/") + name)
    {
        sub->installEventFilter(this);
    }

    void Restore(QMdiSubWindow *sub) const
    {
        const QRect area = sub->mdiArea() ? sub->mdiArea()->viewport()->rect() : QRect();
        const QRect kept = m_main->StoredValue(m_key + QStringLiteral("/Geometry")).toRect();
        if (m_main->StoredValue(m_key + QStringLiteral("/Maximized"), false).toBool()) {
            // The normal geometry is set first, so the window has it to return to when the user
            // leaves the maximized state.
            if (kept.isValid())
                sub->setGeometry(kept);
            sub->showMaximized();
            return;
        }
        if (kept.isValid() && !area.isEmpty()) {
            sub->showNormal();
            // kept inside the area as it is now
            QRect place = kept;
            // A kept 1200x500 at (300, 400) in an area of 1000x700 becomes 1000x500 at (0, 200).
            // The size is cut first, because the limits for the position depend on it.
            place.setSize(place.size().boundedTo(area.size()));
            place.moveLeft(std::clamp(place.left(), 0, std::max(0, area.width() - place.width())));
            place.moveTop(std::clamp(place.top(), 0, std::max(0, area.height() - place.height())));
            sub->setGeometry(place);
            return;
        }
        if (sub->isMaximized() || area.isEmpty())
            return;
        // Only ever enlarges, unless the area is smaller: a 400x600 window in an area of 1000x560
        // becomes 760x560.
        const QSize usable
            = QSize(std::max(sub->width(), UsableWidth), std::max(sub->height(), UsableHeight)).boundedTo(area.size());
        if (usable != sub->size())
            sub->resize(usable);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Runs before the window handles the event, while its state and geometry are still those
        // the user left.
        if (event->type() == QEvent::Close) {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(watched)) {
                const bool maximized = sub->isMaximized();
                m_main->SetStoredValue(m_key + QStringLiteral("/Maximized"), maximized);
                // A maximized or minimized window keeps the normal geometry stored earlier; its
                // present size would be a useless one to reopen at.
                if (!maximized && !sub->isMinimized())
                    m_main->SetStoredValue(m_key + QStringLiteral("/Geometry"), sub->geometry());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int UsableWidth = 760;
    static constexpr int UsableHeight = 480;
    TMainForm *m_main;
    QString m_key;
};

} // namespace

// Tries a filter window first, then an open window of the same name, and only then creates a form.
// Null means either that another opening is still running or that no class was found, so callers
// must check the result.
TFormBase *OpenTreeForm(QWidget *owner, TpdTree *node, const QString &caption)
{
    static bool opening = false;
    // Creating a form can process events and so lead back here; such a nested call is dropped
    // without a message.
    if (opening)
        return nullptr;
    opening = true;
    QMdiArea *area = WindowHostArea();
    if (area)
        area->setUpdatesEnabled(false);
    // The destructor clears the flag and turns painting on again on each way out, exceptions
    // included. Without it one failed opening would block all later ones.
    struct Restore
    {
        QMdiArea *area;
        ~Restore()
        {
            opening = false;
            if (area) {
                area->setUpdatesEnabled(true);
                area->update();
            }
        }
    } restore{area};

    if (!node)
        throw EFWError(QStringLiteral("Необходимой формы нет в дереве."));
    const QString title = caption.isEmpty() ? node->Name() : caption;
    const QString name = formName(node);
    if (area) {
        if (TFormBase *reused = reuseFilterWindow(area, node))
            return reused;
        for (QMdiSubWindow *sub : area->subWindowList()) {
            auto *open = qobject_cast<TFormBase *>(sub->widget());
            if (open && open->objectName() == name) {
                open->setWindowTitle(title);
                // a browser node picked again goes back to the node's address
                if (node->Form() == QLatin1String(TFormBrowser::staticMetaObject.className()))
                    if (auto *browser = qobject_cast<TFormBrowser *>(open))
                        browser->NavigateToNode();
                area->setActiveSubWindow(sub);
                return open;
            }
        }
    }

    // The module is loaded only when the class is not registered yet, and the lookup is then
    // repeated. A node with a negative Num falls back to the report pattern last, so a class of
    // its own wins.
    TFormClass cls = LookupFormClass(node->Form());
    if (!cls && !node->Dll().isEmpty()) {
        LoadModuleList(node->Dll());
        cls = LookupFormClass(node->Form());
    }
    if (!cls && node->Num() < 0)
        cls = LookupFormClass(QStringLiteral("TFormBaseReportPattern"));
    if (!cls)
        return nullptr;

    const int limit = GetMaxMDIWindows();
    // The new window is counted in: with a limit of 5 and 5 windows open, 6 > 5 closes one. A
    // limit of 0 or less means no limit.
    if (area && limit > 0 && area->subWindowList().size() + 1 > limit) {
        // The window furthest back goes first; one that refuses leaves the new one to open anyway.
        const QList<QMdiSubWindow *> stack = area->subWindowList(QMdiArea::StackingOrder);
        if (!stack.isEmpty())
            stack.first()->close();
    }

    // Made before the form, whose creation needs it. Until holdNodeCopy ties it to the form it
    // belongs to this function, hence the delete when creation throws.
    TpdTree *copy = copyNode(node);
    TFormBase *form = nullptr;
    try {
        // The class's own MDI constructor: a list form gets the opening parameters it loads
        // its rows with.
        form = cls->inherits(&TFormBaseDBGrid::staticMetaObject) ? TFormBaseDBGrid::CreateMDI(cls, owner, copy)
                                                                 : TFormBase::CreateMDI(cls, owner, copy);
    } catch (...) {
        delete copy;
        throw;
    }
    holdNodeCopy(form, copy);
    form->setWindowTitle(title);
    form->setObjectName(name);
    QMdiSubWindow *sub = form->MdiSubWindow();
    if (sub) {
        sub->show();
        // The place is restored after show, since Restore itself sets the window to normal or
        // maximized, and before the window is activated.
        if (auto *main = qobject_cast<TMainForm *>(owner))
            (new TWindowPlace(main, sub, name))->Restore(sub);
        if (area)
            area->setActiveSubWindow(sub);
    } else {
        form->show();
    }
    // A visible area may show a list before its opening parameters are set, so that its first
    // load found nothing to load: it loads now.
    if (auto *list = qobject_cast<TFormBaseDBGrid *>(form); list && list->isVisible() && list->LoadAllowed()) {
        // A list with a column file loads through SqlDataset, which may be missing and then counts
        // as not loaded; other lists use Dataset. An active dataset is left alone, so the rows are
        // not fetched twice.
        const bool loaded = list->UsesColumnFile() ? list->SqlDataset() && list->SqlDataset()->Active()
                                                   : list->Dataset()->Active();
        if (!loaded)
            list->Action(QStringLiteral("aRefresh"))->trigger();
    }
    if (auto *main = qobject_cast<TMainForm *>(owner)) {
        // Only a newly created window gets a button; the reuse branches above return earlier, with
        // the button already there.
        if (sub)
            main->AddWindowButton(sub, node);
        main->UpdateWindowBar();
    }
    return form;
}
