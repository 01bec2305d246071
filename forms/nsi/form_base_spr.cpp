// The folder-tree reference book: tree and grid, tree mode, the root folder, moves by drag and drop.
#include "form_base_spr.h"

#include <forms/lists/brx_db_grid.h>

#include <forms/grid/grid_types.h>
#include <forms/grid/tree_list.h>

#include <refbooks/form_pd.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_path.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

// Shows a book of folders and elements as a folder tree beside a grid. In tree mode the tree's
// cursor picks the folder: a change of row reaches treeRowChanged, LoadList takes the folder's id
// into currentFolderId, and CreateListByFilter lists that folder's children. With the mode off,
// the base form's own list is shown. Opening a folder row or going up works by moving the tree's
// cursor, and the list follows. The flags live and quietTree hold this chain back while the form
// opens or the code rebuilds the tree.
struct TFormBaseSpr::Private
{
    QWidget *panelCenter = nullptr;
    TreeList *tree = nullptr;
    std::unique_ptr<TPDListDataset> treeDataset;
    // Owned through a raw pointer: LoadTree and the form's destructor delete it, each after
    // treeDataset has let go of it.
    TPDList *treeList = nullptr;
    bool treeMode = true;
    // The folder whose children are listed, null when the tree has no current folder. LoadList
    // renews it in tree mode only.
    TObjectID currentFolderId;
    // A one-time request from TreeModeExecute: the next load in tree mode uses it up and moves the
    // tree to the folder of the grid's current row.
    bool locateParentOnLoad = false;
    // Raised only around the insertion of a folder; while it is up, a new row gets TypeZap 1
    // instead of 0.
    bool creatingFolder = false;
    // the tree drives the list only once the form has shown
    bool live = false;
    // set while the code moves the tree's cursor and rebuilds the list itself
    bool quietTree = false;
    QStringList draggedIds;
    QAction *treeModeItem = nullptr;
};

namespace {

// Missing and null values give a null id without going through StrToID.
TObjectID sprIdOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? StrToID(value.toString()) : TObjectID();
}

QList<QIcon> sprFolderImages()
{
    // index 0 an element, 1 a folder: the values of TypeZap
    QStyle *style = QApplication::style();
    return {style->standardIcon(QStyle::SP_FileIcon), style->standardIcon(QStyle::SP_DirIcon)};
}

} // namespace

TFormBaseSpr::TFormBaseSpr(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Справочник"));
    // the grid (with the vertical grid beside it) and the sheet tabs move to the right of the tree
    TbrxDBGrid *grid = DBGrid();
    QWidget *gridPart = grid->parentWidget();
    auto *clientLayout = qobject_cast<QVBoxLayout *>(ClientArea()->layout());
    d->panelCenter = new QWidget(ClientArea());
    d->panelCenter->setObjectName(QStringLiteral("PanelCenter"));
    auto *centerLayout = new QHBoxLayout(d->panelCenter);
    centerLayout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, d->panelCenter);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setHandleWidth(3);
    centerLayout->addWidget(splitter);
    d->tree = new TreeList(splitter);
    d->tree->setObjectName(QStringLiteral("dxDBTree"));
    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    if (clientLayout) {
        // The swap has to come before gridPart is added to the right-hand layout: that call takes
        // it out of this one, and there would be nothing left to replace.
        clientLayout->replaceWidget(gridPart, d->panelCenter);
        clientLayout->setStretchFactor(d->panelCenter, 1);
        clientLayout->removeWidget(ListSet());
    }
    rightLayout->addWidget(gridPart, 1);
    rightLayout->addWidget(ListSet());
    // Both widgets are already children of the splitter; adding them again in this order fixes the
    // tree at index 0 and the grid side at index 1, the one that gets the stretch.
    splitter->addWidget(d->tree);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({140, 600});

    d->treeDataset = std::make_unique<TPDListDataset>();
    d->tree->setFlatModel(d->treeDataset.get(), QStringLiteral("ID"), QStringLiteral("PARENTID"));
    GridColumn name;
    name.name = QStringLiteral("dxDBTreeColumn1");
    name.fieldName = QStringLiteral("NAME");
    name.readOnly = true;
    d->tree->addColumn(name);
    d->tree->view()->setHeaderHidden(true);
    d->tree->setImages(sprFolderImages());
    d->tree->setImageIndexField(QStringLiteral("TYPEZAP"));
    // Lets grid rows be dropped on the tree; dropOnTree then checks which grid they come from.
    d->tree->setExternalDropFormats({QLatin1String(GridRowsMimeType)});
    connect(d->tree, &TreeList::currentRowChanged, this, [this] { RunGuarded([this] { treeRowChanged(); }); });
    connect(d->tree, &TreeList::externalDropped, this, [this](const QMimeData *data, int target) {
        RunGuarded([=, this] { dropOnTree(data, target); });
    });
    // the grid accepts no drop: rows go from it onto the tree only
    grid->setDragRowsEnabled(true);
    grid->setDropsEnabled(false);

    // the type column: folders first
    GridColumn type;
    type.name = QStringLiteral("DBGridTYPE_ZAP");
    type.fieldName = QStringLiteral("TYPEZAP");
    type.editor.kind = GridColumnKind::ImagePick;
    type.editor.images = sprFolderImages();
    type.width = 32;
    type.readOnly = true;
    type.movable = false;
    type.groupable = false;
    type.tabStop = false;
    type.color = palette().color(QPalette::Button);
    const int typeColumn = grid->addColumn(type);
    grid->moveColumn(typeColumn, 1);
    // Descending, because a folder has TypeZap 1 and an element 0.
    grid->sortBy(typeColumn, Qt::DescendingOrder);
    GridColumn caption;
    caption.name = QStringLiteral("DBGridNAME");
    caption.fieldName = QStringLiteral("NAME");
    caption.caption = QStringLiteral("Название");
    caption.width = 159;
    grid->addColumn(caption);
    for (const auto &[field, text] : {std::pair{"OWNER", "Владелец"}, std::pair{"CHANGETIME", "Изменение"}}) {
        GridColumn info;
        info.name = QStringLiteral("DBGrid") + QLatin1String(field);
        info.fieldName = QLatin1String(field);
        info.caption = QString::fromUtf8(text);
        info.visible = false;
        info.readOnly = true;
        info.color = QColor(0xff, 0xff, 0xe1);
        grid->addColumn(info);
    }

    auto *group = new QAction(QStringLiteral("Добавить группу"), this);
    group->setObjectName(QStringLiteral("aInsertGroup"));
    group->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    group->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    group->setProperty("Category", QStringLiteral("База данных"));
    addAction(group);
    connect(group, &QAction::triggered, this, [this] { RunGuarded([this] { InsertGroupExecute(); }); });
    QMenu *menu = pmMainMenu();
    QAction *separator = menu->addSeparator();
    separator->setObjectName(QStringLiteral("N1"));
    QAction *insertGroup = menu->addAction(group->text());
    insertGroup->setObjectName(QStringLiteral("pmInsertGroup"));
    connect(insertGroup, &QAction::triggered, group, &QAction::trigger);
    d->treeModeItem = menu->addAction(QStringLiteral("Иерархический"));
    d->treeModeItem->setObjectName(QStringLiteral("pmTreeMode"));
    d->treeModeItem->setCheckable(true);
    d->treeModeItem->setChecked(true);
    d->treeModeItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    d->treeModeItem->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(d->treeModeItem);
    connect(d->treeModeItem, &QAction::triggered, this, [this] { RunGuarded([this] { TreeModeExecute(); }); });

    SetActionHandler(QStringLiteral("aDelete"), [this] { deleteExecute(); });
    // new rows land in the folder the list shows (or the tree's, with tree mode off)
    connect(Dataset(), &TPDListDataset::newRecord, this, [this] {
        RunGuarded([this] {
            TPDListDataset *ds = Dataset();
            // The flag is read while the record is being made, so whoever wants a folder must keep
            // it raised until the insertion call returns.
            ds->SetFieldValue(QStringLiteral("TypeZap"), d->creatingFolder ? 1 : 0);
            const TObjectID parent = d->treeMode ? d->currentFolderId : TreeCurrentId();
            ds->SetFieldValue(QStringLiteral("ParentId"), QVariant::fromValue(parent));
        });
    });
}

TFormBaseSpr::~TFormBaseSpr()
{
    // The tree widget is a child of the form and outlives d, so it must drop the dataset that dies
    // with d. The dataset in turn lets go of the list before the list is deleted.
    d->tree->setFlatModel(nullptr, QString(), QString());
    d->treeDataset->Close();
    d->treeDataset->SetPDList(nullptr);
    delete d->treeList;
}

TreeList *TFormBaseSpr::dxDBTree() const { return d->tree; }
TPDListDataset *TFormBaseSpr::TreeDataset() const { return d->treeDataset.get(); }
bool TFormBaseSpr::TreeMode() const { return d->treeMode; }
TObjectID TFormBaseSpr::CurrentFolderId() const { return d->currentFolderId; }
QStringList TFormBaseSpr::DraggedIds() const { return d->draggedIds; }

// FormShow uses the result twice: as the window title and as the name of the root folder it
// creates in an empty book.
void TFormBaseSpr::GetRootName(QString &name)
{
    name = windowTitle();
}

// Leaves the dataset closed, so each caller opens it afterwards. The old list is detached before
// it is deleted, and the pointer is cleared so that a failure in CreateFolders cannot lead to a
// second delete.
void TFormBaseSpr::LoadTree()
{
    d->treeDataset->Close();
    d->treeDataset->SetPDList(nullptr);
    delete d->treeList;
    d->treeList = nullptr;
    d->treeList = TpdObjectParentedList::CreateFolders(GetSession(), GetPDClass(), QString());
    d->treeDataset->SetPDList(d->treeList);
}

// Called after the root's name is set and before it is posted. Only when RootNeedsKey returns true
// does the key field, whose name the record itself supplies, become 1.
void TFormBaseSpr::InitRoot(TPDObject *object)
{
    auto *record = qobject_cast<TpdObjectParented *>(object);
    if (RootNeedsKey() && record)
        SetPropValueByPath(record, record->GetKodFieldName(), 1);
}

bool TFormBaseSpr::RootNeedsKey() { return false; }

// Gives a null id when the tree has no current row or its dataset is closed; callers treat that as
// no folder.
TObjectID TFormBaseSpr::TreeCurrentId() const
{
    const int row = d->tree->currentSourceRow();
    if (row < 0 || !d->treeDataset->Active())
        return TObjectID();
    return sprIdOf(d->treeDataset->Value(row, d->treeDataset->FieldIndex(QStringLiteral("ID"))));
}

bool TFormBaseSpr::LocateTreeFolder(TObjectID id)
{
    TPDListDataset *ds = d->treeDataset.get();
    if (!ds->Active())
        return false;
    const int field = ds->FieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < ds->RecordCount(); ++r) {
        if (sprIdOf(ds->Value(r, field)) != id)
            continue;
        // A folder that is already current brings no change of row, so the handler is called
        // directly to reload the list. For another row the tree's signal does it.
        if (d->tree->currentSourceRow() == r) {
            treeRowChanged();
        } else {
            d->tree->setCurrentSourceRow(r);
        }
        return true;
    }
    return false;
}

void TFormBaseSpr::treeRowChanged()
{
    // With tree mode off the tree may move freely without touching the list. During opening and
    // rebuilding, a load from here would come too early or run twice.
    if (!d->live || !d->treeMode || d->quietTree)
        return;
    LoadList();
}

void TFormBaseSpr::rebuildTree()
{
    // The id is kept rather than the row number, since rows can shift when folders are added or
    // removed. If the folder is gone, LocateTreeFolder finds nothing and the cursor is left as the
    // reload put it.
    const TObjectID kept = TreeCurrentId();
    d->quietTree = true;
    try {
        LoadTree();
        d->treeDataset->Open();
        LocateTreeFolder(kept);
    } catch (...) {
        d->quietTree = false;
        throw;
    }
    d->quietTree = false;
    const int row = d->tree->currentSourceRow();
    // Opens the current folder's branch, so that a subfolder just added below it can be seen.
    if (row >= 0) {
        const QModelIndex index = d->tree->view()->currentIndex();
        d->tree->view()->expand(index);
    }
}

void TFormBaseSpr::FormShow()
{
    // Held low until the base FormShow is done: placing the cursor on the chooser's folder below
    // must not load the list by itself.
    d->live = false;
    d->treeMode = d->treeModeItem->isChecked();
    d->currentFolderId = TObjectID();
    QString root;
    GetRootName(root);
    setWindowTitle(root);
    LoadTree();
    d->treeDataset->Open();
    // a chooser opens in the folder of the record it is given
    if (TParamsDBGrid *params = GetParams()) {
        QVariant value = params->Value;
        // With several key fields the value is a list, and its first entry belongs to the first
        // field: for "ID;Name" it is the id.
        if (value.typeId() == QMetaType::QVariantList)
            value = value.toList().value(0);
        const QString key = params->KeyField.toLower();
        // The value is taken for a record id only when the key field begins with "id" in either
        // case: "ID;Name" passes, "Name" does not.
        if (value.isValid() && !value.isNull() && !value.toString().isEmpty() && key.startsWith(QLatin1String("id"))) {
            const TObjectID id = sprIdOf(value);
            TObjectID parent;
            if (!id.isNull()) {
                std::unique_ptr<TPDObject> object(TPDObject::Create(GetPDClass(), GetSession()));
                object->Load(id);
                if (auto *record = qobject_cast<TpdObjectParented *>(object.get()))
                    parent = record->GetParentId();
            }
            // A record without a parent, or a value that gives a null id, has no folder to open;
            // its value is dropped before the base FormShow runs.
            if (!parent.isNull())
                LocateTreeFolder(parent);
            else
                params->Value = QVariant();
        }
    }
    TFormBaseEQGrid::FormShow();
    d->live = true;
    if (d->treeDataset->IsEmpty()) {
        // a book without folders gets its root folder
        TPDListDataset *ds = Dataset();
        d->creatingFolder = true;
        try {
            // The new-record handler makes this row a folder with a null parent, since the tree is
            // empty and currentFolderId has no folder to hold.
            ds->Append();
            ds->SetFieldValue(QStringLiteral("Name"), root);
            InitRoot(ds->GetCurrentObject());
        } catch (...) {
            d->creatingFolder = false;
            throw;
        }
        d->creatingFolder = false;
        ds->Post();
        // Kept quiet so that filling the tree does not load the list; the refresh after it does
        // that with the new root already in place.
        d->quietTree = true;
        LoadTree();
        d->treeDataset->Open();
        d->quietTree = false;
        Action(QStringLiteral("aRefresh"))->trigger();
    }
    if (!Dataset()->Active() && Dataset()->PDList())
        Dataset()->Open();
    DBGrid()->setFocus();
}

void TFormBaseSpr::LoadList()
{
    if (d->treeMode) {
        // Used up only in tree mode: when the mode is switched off, the request stays until a load
        // finds the mode on again.
        if (d->locateParentOnLoad) {
            d->locateParentOnLoad = false;
            if (auto *current = qobject_cast<TpdObjectParented *>(
                    Dataset()->Active() && !Dataset()->IsEmpty() ? Dataset()->GetCurrentObject() : nullptr)) {
                // Without the quiet flag, moving the tree would call treeRowChanged and enter
                // LoadList again from within itself.
                d->quietTree = true;
                LocateTreeFolder(current->GetParentId());
                d->quietTree = false;
            }
        }
        // Must be set before the base LoadList, because CreateListByFilter reads it to choose the
        // children.
        d->currentFolderId = TreeCurrentId();
    }
    TFormBaseEQGrid::LoadList();
}

// In tree mode the list is narrowed by folder and by the filter text together; with the mode off
// the base form decides alone.
void TFormBaseSpr::CreateListByFilter()
{
    if (!d->treeMode) {
        TFormBaseEQGrid::CreateListByFilter();
        return;
    }
    SetList(TpdObjectParentedList::CreateByParent(GetSession(), GetPDClass(), d->currentFolderId, FilterStr()));
}

bool TFormBaseSpr::currentRowIsFolder() const
{
    return RowCount() > 0 && CurrentFieldValue(QStringLiteral("TypeZap")).toInt() > 0;
}

// True for any folder row, even one the tree does not find, so the callers count the key or double
// click as handled. The list reloads through the tree's cursor.
bool TFormBaseSpr::openFolderRow()
{
    if (!currentRowIsFolder())
        return false;
    LocateTreeFolder(sprIdOf(CurrentFieldValue(QStringLiteral("ID"))));
    return true;
}

// Returns false when there is no current folder or it has no parent. From folder 7 inside folder
// 3, the tree moves to 3, the list reloads with 3's children, and the grid's cursor lands on 7.
bool TFormBaseSpr::goUp()
{
    const TObjectID folder = TreeCurrentId();
    if (folder.isNull())
        return false;
    TPDListDataset *ds = d->treeDataset.get();
    const int row = d->tree->currentSourceRow();
    const TObjectID parent = sprIdOf(ds->Value(row, ds->FieldIndex(QStringLiteral("ParentId"))));
    if (parent.isNull())
        return false;
    if (!LocateTreeFolder(parent))
        return false;
    // Works only after the move: the list now holds the parent's children, among them the folder
    // just left.
    Dataset()->Locate(QStringLiteral("ID"), IDToStr(folder));
    return true;
}

void TFormBaseSpr::DBGridDblClick()
{
    if (d->treeMode) {
        if (openFolderRow())
            return;
    } else if (RowCount() > 0) {
        // With tree mode off this moves only the tree's cursor, since treeRowChanged returns at
        // once. It still matters for insertion: new rows then take their parent from the tree.
        const TObjectID parent = sprIdOf(CurrentFieldValue(QStringLiteral("ParentId")));
        if (!parent.isNull())
            LocateTreeFolder(parent);
    }
    TFormBaseEQGrid::DBGridDblClick();
}

bool TFormBaseSpr::FormKeyDown(QKeyEvent *event)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && DBGrid()->isAncestorOf(focus)) {
        // The keypad flag is masked out, so Enter on the number pad counts as a plain key.
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (d->treeMode && !IsEditing() && mods == Qt::NoModifier) {
            // Backspace is consumed even at the root, where goUp does nothing. During cell editing
            // this branch is skipped, so the editor keeps its Backspace and Enter.
            if (event->key() == Qt::Key_Backspace) {
                goUp();
                return true;
            }
            if (enter) {
                // an element row is the double click; neither reaches the form's Enter handling
                DBGridDblClick();
                return true;
            }
        }
        if (d->treeMode && mods == Qt::ControlModifier) {
            if (event->key() == Qt::Key_Up) {
                goUp();
                return true;
            }
            // Unlike Ctrl+Up, this is consumed only on a folder row; on an element it goes on to
            // the base form.
            if (event->key() == Qt::Key_Down && openFolderRow())
                return true;
        }
    }
    return TFormBaseEQGrid::FormKeyDown(event);
}

bool TFormBaseSpr::CheckClose()
{
    // a folder cannot be chosen
    if (!MdiSubWindow() && !IsMultiSelect() && currentRowIsFolder()) {
        DBGrid()->setFocus();
        return false;
    }
    return TFormBaseEQGrid::CheckClose();
}

void TFormBaseSpr::InsertGroupExecute()
{
    // The flag is lowered on failure too; left raised, it would turn the next ordinary insertion
    // into a folder.
    d->creatingFolder = true;
    try {
        Action(QStringLiteral("aInsert"))->trigger();
    } catch (...) {
        d->creatingFolder = false;
        throw;
    }
    d->creatingFolder = false;
}

void TFormBaseSpr::TreeModeExecute()
{
    d->treeMode = d->treeModeItem->isChecked();
    // Needed when the mode is switched on: the tree may stand on another folder than the row in
    // the grid, and the load would otherwise lose that row from view.
    d->locateParentOnLoad = true;
    Action(QStringLiteral("aRefresh"))->trigger();
}

void TFormBaseSpr::DoAfterPost()
{
    // Only folders appear in the tree, so a saved element leaves it as it is, while a new or
    // renamed folder has to be read in.
    if (Dataset()->Active() && !Dataset()->IsEmpty() && CurrentFieldValue(QStringLiteral("TypeZap")).toInt() > 0)
        rebuildTree();
    TFormBaseEQGrid::DoAfterPost();
}

void TFormBaseSpr::deleteExecute()
{
    if (ListReadOnly() || IsEditing() || RowCount() == 0)
        return;
    if (!currentRowIsFolder()) {
        DeleteExecute();
        return;
    }
    auto *folder = qobject_cast<TpdObjectParented *>(Dataset()->GetCurrentObject());
    TpdObjectParentedList *children = folder ? folder->GetChildren() : nullptr;
    if (children && children->Count() > 0) {
        if (!AskYesNo(QStringLiteral("Папка не пустая. Удалить её со всем содержимым?"), TQuestionKind::Confirmation))
            return;
        // The question about the contents has been answered already, so the usual one is switched
        // off for this call and restored on both ways out. An empty folder keeps the usual
        // question.
        ConfirmDelete = false;
        try {
            DeleteExecute();
        } catch (...) {
            ConfirmDelete = true;
            throw;
        }
        ConfirmDelete = true;
    } else {
        DeleteExecute();
    }
    // Reached only for folder rows; the deleted folder has to leave the tree as well as the list.
    rebuildTree();
}

void TFormBaseSpr::MoveRecordsToFolder(const QStringList &ids, TObjectID target)
{
    TDMSession *session = GetSession();
    // A folder moved onto itself or into a folder below it would make a cycle: refused before
    // anything moves. The folders above the target are read once.
    QSet<qint64> above;
    // For target 7 inside 3, the set becomes {7, 3}, so moving 7 or 3 is refused while 5 may go. A
    // repeated id ends the walk, so parents that already form a ring cannot loop forever. A null
    // target gives an empty set and refuses nothing.
    for (TObjectID up = target; !up.isNull() && !above.contains(up.raw);) {
        above.insert(up.raw);
        std::unique_ptr<TPDObject> step(TPDObject::CreateById(GetPDClass(), session, up));
        auto *folder = qobject_cast<TpdObjectParented *>(step.get());
        if (!folder)
            break;
        up = folder->GetParentId();
    }
    // A separate pass over all ids: one forbidden folder among several stops the move before the
    // first Save.
    for (const QString &text : ids)
        if (above.contains(StrToID(text).raw))
            throw EFWError(QStringLiteral("Перемещение папки во вложенную папку невозможно."));
    for (const QString &text : ids) {
        std::unique_ptr<TPDObject> object(TPDObject::CreateById(GetPDClass(), session, StrToID(text)));
        auto *record = qobject_cast<TpdObjectParented *>(object.get());
        if (!record)
            continue;
        record->SetParentId(target);
        record->Save();
    }
    // One commit after the last Save, so the whole batch is committed together.
    if (UseTransactions())
        session->Commit();
    Action(QStringLiteral("aRefresh"))->trigger();
}

void TFormBaseSpr::dropOnTree(const QMimeData *data, int targetRow)
{
    // the rows of this form's grid only
    if (!data || data->data(QLatin1String(GridSourceMimeType)) != QByteArray::number(quintptr(DBGrid()), 16))
        return;
    QList<int> rows = DataGrid::rowsFromMimeData(data);
    // When the drag data names no rows, the grid's selection is taken, and failing that the
    // current row.
    if (rows.isEmpty()) {
        if (DBGrid()->isMultiSelect())
            rows = DBGrid()->selectedSourceRows();
        if (rows.isEmpty() && Dataset()->CurrentRow() >= 0)
            rows << Dataset()->CurrentRow();
    }
    d->draggedIds.clear();
    const int idField = Dataset()->FieldIndex(QStringLiteral("ID"));
    // Rows are turned into ids before the move, because the refresh that ends it can renumber
    // them.
    for (int row : std::as_const(rows))
        d->draggedIds << IDToStr(sprIdOf(Dataset()->Value(row, idField)));
    // A drop beside the tree's rows arrives with a negative row and means the folder shown in the
    // list.
    TObjectID target = d->currentFolderId;
    if (targetRow >= 0)
        target = sprIdOf(d->treeDataset->Value(targetRow, d->treeDataset->FieldIndex(QStringLiteral("ID"))));
    MoveRecordsToFolder(d->draggedIds, target);
}
