// The task tree of the main window: the navigation-tree nodes the user may open, and the
// opening of a node's form as a child window of the main window.
#pragma once

#include <core/base/fw_types.h>

#include <QPointer>
#include <QTreeWidget>

class QMimeData;
class TpdTree;
class TFormBase;
class TFormBaseDBGrid;

class TTaskTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TTaskTree(QWidget *parent = nullptr);
    ~TTaskTree() override;

    // Rebuilds the program's tree root, the user directories and the view, selecting the node
    // of the id (a null id: the stored LastTreeId, the root when there is none).
    void BuildTaskTree(TObjectID selectId = TObjectID());
    // One image per icon row, in list order; a node shows the image at IconID - 1.
    void LoadTreeIcons();
    // The image of the node (IconID - 1; none out of range).
    QIcon ImageOf(TpdTree *node) const;
    // The node shown by an item (none for none).
    TpdTree *NodeOf(QTreeWidgetItem *item) const;
    TpdTree *SelectedNode() const;
    // The stored id of the last selected node, as text ("-1" when absent).
    QString LastTreeId() const { return m_lastTreeId; }
    void SetLastTreeId(const QString &id) { m_lastTreeId = id; }
    // Opens the selected node's form.
    void TreeViewChange();

    // Moving nodes: an administrator's drag takes the selected node as the drag source and
    // answers its drag data (none for anybody else or without a selection).
    QMimeData *TreeViewStartDrag();
    TObjectID DragSourceId() const { return m_dragSource; }
    // A drag over the item: a node dragged inside the tree may go there (CanMoveTreeNode), or
    // rows of a list form may give their document the item's state. Answers whether a drop
    // there is accepted.
    bool TreeViewDragOver(const QMimeData *mime, QObject *source, QTreeWidgetItem *target);
    // The drop on the item: the node moves there (committed, the tree rebuilt keeping the
    // selection), or the list's document gets the item's state.
    void TreeViewDragDrop(const QMimeData *mime, QObject *source, QTreeWidgetItem *target);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void AddTreeChildren(TpdTree *node, QTreeWidgetItem *parent);
    QTreeWidgetItem *addNode(TpdTree *node, QTreeWidgetItem *parent);

    QList<QIcon> m_images;
    QString m_lastTreeId;
    TObjectID m_select;
    TObjectID m_dragSource;
    // The list form whose rows the current drag carries (found once per drag).
    QPointer<TFormBaseDBGrid> m_dragList;
    bool m_dragListKnown = false;
};

// Opens the node's form as a child window of the main window, or brings its open window to
// the front; a filter node reuses an open filter window of the same form (captioned with the
// parent's name, " - " and the node's name, and refreshed); the window is named "Form" + the node's id and captioned with the caption (empty:
// the node's name). The form keeps a copy of the node, so that rebuilding the tree leaves it
// valid. EFWError "Необходимой формы нет в дереве." without a node; none when the node's class
// is not found even after loading its module (a report node opens the report-pattern form).
TFormBase *OpenTreeForm(QWidget *owner, TpdTree *node, const QString &caption = QString());

// The windows opened by a node's number rather than from the tree (the last run's windows, the
// status bar's buttons, the class browser's form command) are the user's only when the tree
// shows him the node: a node the rights hide is refused with "Нет прав на открытие окна
// "<name>"" (no node: nothing).
void CheckTreeNodeRight(TpdTree *node);

// The statement that sets an Oracle session's optimizer mode (the global setting
// "OPTIMIZER_MODE"); empty for an empty mode or one that is not a plain word.
QString OptimizerModeStatement(const QString &mode);
