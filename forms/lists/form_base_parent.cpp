// The hierarchy mode of a list form: folder browsing, path caption, adds, deletes and moves.
#include "form_base_parent.h"

#include "brx_db_grid.h"
#include <forms/base/form_base_db.h>
#include "form_base_db_grid.h"
#include "nsi_select.h"
#include <forms/base/param_dialogs.h>

#include <forms/grid/grid_types.h>
#include <forms/grid/grid_view.h>

#include <refbooks/form_pd_parent.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_path.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QStyle>
#include <QTabBar>

#include <algorithm>
#include <memory>

namespace {

// Stored per form. The constructor and Attach read it with true as the default, so a list never
// toggled starts in hierarchy mode; ToggleParented writes it.
constexpr const char *ParentModeKey = "Config/IsParented";
constexpr const char *ParentTypeColumn = "DBGridTypeZap111";

// Turns a field value into an id. A list yields its first element, so a list of 7 and 8 gives 7,
// and an empty list gives the null id. Invalid, null and empty values also give the null id, which
// stands for the root.
TObjectID parentModeId(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantList)
        return parentModeId(value.toList().value(0));
    return value.isValid() && !value.isNull() && !value.toString().isEmpty() ? StrToID(value.toString()) : TObjectID();
}

// The null id means that the record lies in the root.
TObjectID parentOfRecord(TPDObject *object)
{
    return parentModeId(GetPDPropValue(object, QStringLiteral("ParentId")));
}

// The record of the class by its id; none when it cannot be read.
std::unique_ptr<TPDObject> parentModeLoad(TPDClass cls, TDMSession *session, TObjectID id)
{
    std::unique_ptr<TPDObject> object;
    try {
        object.reset(TPDObject::CreateById(cls, session, id));
    } catch (const std::exception &) {
        return nullptr;
    }
    // An object that came back without an id counts as not found, so callers have a single test
    // for a missing record: a null pointer.
    if (object && !object->HasID())
        return nullptr;
    return object;
}

} // namespace

// The list form is the QObject parent and deletes this object with itself, so m_form stays valid
// for as long as the hooks below can need it.
TFormBaseParent::TFormBaseParent(TFormBaseDBGrid *listForm)
    : QObject(listForm)
    , m_form(listForm)
{
    m_form->WhereHook = [this](TFormBaseDBGrid *) { return GetWhere(); };
    // The mode is read here as well as in Attach, because GetWhere depends on it and the list may
    // ask for its condition before Attach has run.
    m_isParented = m_form->StoredValue(QLatin1String(ParentModeKey), true).toBool();
}

TFormBaseParent::~TFormBaseParent()
{
    // qApp is null once the application object is gone, which can come before the destruction of a
    // late window.
    if (qApp)
        qApp->removeEventFilter(this);
}

// Each sheet has its own folder and path, and its entry is created on first use: for index 2 with
// one entry present, two are appended. The reference points into the list, so it must not be kept
// across a call that may append.
TParentIDItem &TFormBaseParent::SheetItem()
{
    const int index = SheetIndex();
    while (m_sheetItems.size() <= index)
        m_sheetItems.append(TParentIDItem());
    return m_sheetItems[index];
}

TObjectID TFormBaseParent::GetParentId() { return SheetItem().ParentId; }
void TFormBaseParent::SetParentId(TObjectID id) { SheetItem().ParentId = id; }

// Supplies the list's condition. In hierarchy mode it restricts the list to the current sheet's
// folder; in flat mode the folder is ignored.
QString TFormBaseParent::GetWhere()
{
    TDMSession *session = m_form->GetSession();
    return m_isParented ? TpdObjectParent::GetTreeFilter(session, GetParentId())
                        : TpdObjectParent::GetTreeNotFilter(session);
}

QVariant TFormBaseParent::currentValue(const QString &field) const
{
    return m_form->CurrentFieldValue(field);
}

namespace {

QVariant parentModeRowValue(TFormBaseDBGrid *form, int row, const QString &field)
{
    QAbstractItemModel *model = form->DBGrid()->model();
    const int column = gridColumnOfField(model, field);
    // A missing model, field or row gives an invalid QVariant. Its toInt is 0, so rowIsFolder then
    // takes the row for an element.
    if (!model || column < 0 || row < 0)
        return QVariant();
    return model->data(model->index(row, column), Qt::EditRole);
}

} // namespace

bool TFormBaseParent::rowIsFolder(int row) const
{
    return parentModeRowValue(m_form, row, QStringLiteral("TypeZap")).toInt() >= 1;
}

// Separate from rowIsFolder because it asks the form for the current record, which an empty list
// does not have; that case answers false.
bool TFormBaseParent::currentIsFolder() const
{
    return m_form->RowCount() > 0 && currentValue(QStringLiteral("TypeZap")).toInt() >= 1;
}

bool TFormBaseParent::listIsEmpty() const
{
    return m_form->RowCount() == 0;
}

// Returns false for the null id and for an empty list without searching, so callers can pass a
// parent id unchecked.
bool TFormBaseParent::locateId(TObjectID id)
{
    return !id.isNull() && m_form->RowCount() > 0 && m_form->LocateValue(QStringLiteral("ID"), IDToStr(id));
}

// Collects the selection across folders: the selected element rows of the shown level, then the
// ids remembered from other levels. With a folder and two elements selected and one id remembered,
// three values come back. Folders are left out.
QVariant TFormBaseParent::GetSelectedIds()
{
    QString key = m_form->GetKeyField();
    if (key.isEmpty())
        key = QStringLiteral("ID");
    QVariantList values;
    const QList<int> rows = m_form->DBGrid()->selectedSourceRows();
    for (int row : rows)
        if (!rowIsFolder(row))
            values << parentModeRowValue(m_form, row, key);
    for (const QString &id : std::as_const(m_selectedIds))
        values << QVariant::fromValue(StrToID(id));
    // With nothing selected, the current row stands in. Here the row is not tested, so a folder
    // under the cursor is returned too.
    if (values.isEmpty())
        values << currentValue(QStringLiteral("ID"));
    return values;
}

// Hooks the hierarchy mode into a form whose actions, grid and menu already exist. The old
// handlers are taken before they are replaced, because DeleteRecord and the refresh still run
// them.
void TFormBaseParent::Attach()
{
    // Taken before ShowPath first changes the title; every later caption is this text plus the
    // path, so paths do not pile up.
    m_baseCaption = m_form->windowTitle();
    TbrxDBGrid *grid = m_form->DBGrid();
    // While the selection is kept across levels, folders cannot join it. With the flag off, any
    // row may be selected.
    grid->setCanSelectHook([this](int row) { return !(m_form->DBGrid()->NotDeleteSelection() && rowIsFolder(row)); });
    m_form->SelectedValueHook = [this](TFormBaseDBGrid *) { return GetSelectedIds(); };
    connect(m_form->ListSet(), &QTabBar::currentChanged, this, [this](int index) {
        m_sheetIndex = index;
        ShowPath();
    });
    m_oldDelete = m_form->ActionHandler(QStringLiteral("aDelete"));
    m_oldInsert = m_form->ActionHandler(QStringLiteral("aInsert"));
    m_form->SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteRecord(); });
    m_form->SetActionHandler(QStringLiteral("aInsert"), [this] { InsertRecord(); });
    // keys reach this object before the form's own handling; double clicks before the grid's
    qApp->installEventFilter(this);
    grid->view()->viewport()->installEventFilter(this);
    m_oldRefresh = m_form->ActionHandler(QStringLiteral("aRefresh"));
    m_form->SetActionHandler(QStringLiteral("aRefresh"), [this] {
        if (m_oldRefresh)
            m_oldRefresh();
    });

    // the type column: a folder or an element picture
    const int old = grid->columnByName(QLatin1String(ParentTypeColumn));
    // A column of this name may already have come with the form. It is removed first so that the
    // grid does not end up with two.
    if (old >= 0)
        grid->removeColumn(old);
    GridColumn type;
    type.name = QLatin1String(ParentTypeColumn);
    type.fieldName = QStringLiteral("TypeZap");
    type.editor.kind = GridColumnKind::ImagePick;
    QStyle *style = QApplication::style();
    // The order matters: the element picture is at 0 and the folder picture at 1, matching the
    // TypeZap of 1 that InsertRecord gives a new folder.
    type.editor.images = {style->standardIcon(QStyle::SP_FileIcon), style->standardIcon(QStyle::SP_DirIcon)};
    type.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    type.band = 0;
    type.width = 60;
    type.minWidth = 16;
    type.movable = false;
    type.readOnly = true;
    type.tabStop = false;
    type.groupable = false;
    type.tag = 1;
    grid->addColumn(type);

    // Positions count the entries present at the moment of the call. This item goes in at 3; the
    // next call inserts at 2 and pushes it to 4. Reordering these calls therefore changes the
    // menu.
    m_modeItem = addItem("pmIsParented", QStringLiteral("Иерархический"), QKeySequence(Qt::CTRL | Qt::Key_H), 3,
                         &TFormBaseParent::ToggleParented);
    m_modeItem->setCheckable(true);
    // The check mark is set through setChecked, which does not emit triggered, so ToggleParented
    // does not run and the list is not refreshed here.
    m_modeItem->setChecked(m_form->StoredValue(QLatin1String(ParentModeKey), true).toBool());
    m_isParented = m_modeItem->isChecked();
    addItem("pmFind", QStringLiteral("Поиск в группах"), QKeySequence(Qt::CTRL | Qt::Key_F), 2,
            &TFormBaseParent::FindInGroups);
    // Moving records between folders is offered only to administrators and to those who administer
    // this tree node.
    if (IsAdministrator() || (m_form->TreeNode() && IsTreeAdmin(m_form->TreeNode()))) {
        addItem("pmAddToDefinedGroup", QStringLiteral("Переместить в папку"), QKeySequence(), 4,
                &TFormBaseParent::MoveToFolder);
        addItem("pmAddToRoute", QStringLiteral("Переместить в корневой узел"), QKeySequence(), 5,
                &TFormBaseParent::MoveToRoot);
    }
    addItem("pmAddGroup", QStringLiteral("Добавить в папку"), QKeySequence(Qt::CTRL | Qt::Key_Insert), 3,
            &TFormBaseParent::InsertIntoFolder);
    addItem("pmAddRoute", QStringLiteral("Создать папку"), QKeySequence(), 6, &TFormBaseParent::CreateFolder);
}

// Inserts a command into the main menu before the entry now at index, or at the end when the menu
// is shorter. The action belongs to the menu, and run is a method of this object called under
// RunGuarded.
QAction *TFormBaseParent::addItem(const char *name, const QString &caption, const QKeySequence &key, int index,
                                  void (TFormBaseParent::*run)())
{
    QMenu *menu = m_form->pmMainMenu();
    auto *item = new QAction(caption, menu);
    item->setObjectName(QLatin1String(name));
    item->setShortcut(key);
    // The shortcut reacts only while the focus is inside the form, so several open lists can use
    // the same keys without ambiguity.
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    const QList<QAction *> items = menu->actions();
    menu->insertAction(index < items.size() ? items.at(index) : nullptr, item);
    // the shortcut works while the menu is closed
    m_form->addAction(item);
    connect(item, &QAction::triggered, this, [this, run] { RunGuarded([this, run] { (this->*run)(); }); });
    return item;
}

void TFormBaseParent::ShowPath()
{
    // Rebuilt from the base caption each time. A path of A and B gives the title, four spaces and
    // \A\B; in the root the path is empty.
    QString caption = m_baseCaption + QStringLiteral("    ");
    for (const QString &name : std::as_const(SheetItem().Path))
        caption += QLatin1Char('\\') + name;
    m_form->setWindowTitle(caption);
}

// Refreshes through the current handler with the scroll hook taken out, so cursor moves during the
// reload do not call it. The hook is put back on failure as well.
void TFormBaseParent::refreshList()
{
    auto kept = m_form->AfterScrollHook;
    m_form->AfterScrollHook = nullptr;
    try {
        if (const auto refresh = m_form->ActionHandler(QStringLiteral("aRefresh")))
            refresh();
    } catch (...) {
        m_form->AfterScrollHook = kept;
        throw;
    }
    m_form->AfterScrollHook = kept;
}

// Adds the ids of the selected elements to m_selectedIds, which is kept sorted and without
// duplicates. The order is that of strings, so "10" comes before "9"; lower_bound relies on it.
void TFormBaseParent::rememberSelection()
{
    const QList<int> rows = m_form->DBGrid()->selectedSourceRows();
    for (int row : rows) {
        // a folder is never kept (the cursor may have selected one before the mode was attached)
        if (rowIsFolder(row))
            continue;
        const QString id = IDToStr(parentModeId(parentModeRowValue(m_form, row, QStringLiteral("ID"))));
        const auto at = std::lower_bound(m_selectedIds.begin(), m_selectedIds.end(), id);
        if (at == m_selectedIds.end() || *at != id)
            m_selectedIds.insert(at, id);
    }
}

// Selects the remembered rows that the list now shows and takes their ids out of m_selectedIds.
// What remains belongs to other levels, so GetSelectedIds does not count a visible row twice.
void TFormBaseParent::restoreSelection()
{
    QList<int> rows;
    for (int row = 0; row < m_form->RowCount(); ++row) {
        const QString id = IDToStr(parentModeId(parentModeRowValue(m_form, row, QStringLiteral("ID"))));
        if (m_selectedIds.removeOne(id))
            rows << row;
    }
    if (!rows.isEmpty())
        m_form->DBGrid()->selectSourceRows(rows);
}

// Runs a change of level or mode around the selection: remember, clear, change, clear, restore.
// Without the first step the ids of the old level would be lost when its rows leave the list.
void TFormBaseParent::withSelectionKept(const std::function<void()> &change)
{
    TbrxDBGrid *grid = m_form->DBGrid();
    const bool kept = grid->NotDeleteSelection();
    if (kept)
        rememberSelection();
    // The flag goes off before the clearing and stays off during the change. The selection hook
    // then also lets the cursor land on a folder, as GoUp needs when it returns to the one just
    // left.
    grid->SetNotDeleteSelection(false);
    grid->clearSelection();
    // Shared by the normal and the failing path, so the flag never stays off. The flag is set
    // again before the restore, after the rows picked up during the change have been cleared.
    auto finish = [&] {
        grid->clearSelection();
        grid->SetNotDeleteSelection(kept);
        if (kept)
            restoreSelection();
    };
    try {
        change();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Shows the level that holds the current folder and puts the cursor on that folder. In the root it
// does nothing.
void TFormBaseParent::GoUp()
{
    const TObjectID folder = GetParentId();
    if (folder.isNull())
        return;
    withSelectionKept([&] {
        std::unique_ptr<TPDObject> object = parentModeLoad(m_form->GetPDClass(), m_form->GetSession(), folder);
        if (!object)
            return; // the folder went meanwhile: everything stays
        // The parent is set before the refresh because GetWhere builds the condition from it. The
        // path is shortened afterwards: \A\B becomes \A.
        SetParentId(parentOfRecord(object.get()));
        refreshList();
        locateId(folder);
        QStringList &path = SheetItem().Path;
        if (!path.isEmpty())
            path.removeLast();
        ShowPath();
    });
}

// Opens the folder under the cursor and tells whether it did. An element row gives false, which
// lets the key handler pass Enter on.
bool TFormBaseParent::EnterFolder()
{
    bool entered = false;
    withSelectionKept([&] {
        if (!currentIsFolder())
            return;
        // Name and id are read before the refresh, which replaces the rows and with them the
        // current record.
        const QString name = currentValue(QStringLiteral("Name")).toString();
        SetParentId(parentModeId(currentValue(QStringLiteral("ID"))));
        SheetItem().Path.append(name);
        ShowPath();
        refreshList();
        entered = true;
    });
    return entered;
}

void TFormBaseParent::InsertIntoFolder()
{
    SetParentId(parentModeId(currentValue(QStringLiteral("ID"))));
    refreshList();
    m_form->Action(QStringLiteral("aInsert"))->trigger();
    // If nothing was added to an empty folder, the view does not stay on an empty list but goes
    // back up.
    if (listIsEmpty())
        GoUp();
}

void TFormBaseParent::CreateFolder()
{
    // InsertRecord reads this flag to mark the new record as a folder. It is reset on both paths;
    // left set, the next ordinary insert would create a folder too.
    m_creatingFolder = true;
    try {
        InsertRecord();
    } catch (...) {
        m_creatingFolder = false;
        throw;
    }
    m_creatingFolder = false;
    if (listIsEmpty())
        GoUp();
}

// Stores a new record under the shown folder, opens the edit dialog on it, and then either saves
// and locates it or takes it back. Adding to the root needs a confirmation first.
void TFormBaseParent::InsertRecord()
{
    if (GetParentId().isNull()
        && !AskYesNo(QStringLiteral("Вы уверены, что хотите добавить запись в корневой узел?"),
                     TQuestionKind::Confirmation))
        return;
    // Checked before anything is stored, so a form without a dialog class leaves no record behind.
    if (!EditDialogClass)
        throw EFWError(QStringLiteral("%1: no edit dialog for new records").arg(QLatin1String(m_form->metaObject()->className())));
    TDMSession *session = m_form->GetSession();
    std::unique_ptr<TPDObject> object(TPDObject::Create(m_form->GetPDClass(), session));
    SetPropValueByPath(object.get(), QStringLiteral("ParentId"), QVariant::fromValue(GetParentId()));
    if (m_creatingFolder)
        SetPropValueByPath(object.get(), QStringLiteral("TypeZap"), 1);
    // stored with an id before the dialog opens
    object->SetModified(true);
    object->Save();
    object->SetModified(true);
    object->InitNewObject(m_form);
    object->Save();
    const TObjectID id = object->GetID();
    // Undoes the record stored for the dialog, both when the dialog is cancelled and when it
    // throws. With transactions one rollback covers it.
    auto dropStored = [&] {
        if (m_form->UseTransactions()) {
            session->Rollback();
            return;
        }
        // without a transaction the record stored for the dialog goes again
        object->BeforeDelete(m_form);
        object->Delete();
    };
    int result = 0;
    try {
        result = TFormBaseDB::Execute(EditDialogClass, object.get(), TParamsEdit::mdInsert, session, ExtraValue);
    } catch (...) {
        dropStored();
        throw;
    }
    if (result == TFormBase::mrOk) {
        object->BeforeSave(m_form);
        object->Save();
        if (m_form->UseTransactions())
            session->Commit();
        // The refresh comes after the commit and replaces the rows; the id taken earlier then
        // brings the cursor to the new record.
        refreshList();
        locateId(id);
        return;
    }
    dropStored();
}

// Deletes through the form's original handler, with a question of its own for a folder that has
// content. A read-only list, an open editor or an empty list ends it at once.
void TFormBaseParent::DeleteRecord()
{
    if (m_form->ListReadOnly() || m_form->IsEditing() || listIsEmpty())
        return;
    // Read before the deletion, since afterwards the current row is another one or none at all.
    const TObjectID folder = parentModeId(currentValue(QStringLiteral("ParentId")));
    bool hasChildren = false;
    {
        std::unique_ptr<TPDObject> object = parentModeLoad(m_form->GetPDClass(), m_form->GetSession(),
                                                           parentModeId(currentValue(QStringLiteral("ID"))));
        // A record that cannot be loaded or is of another class makes the cast null. It counts as
        // having no children, and the ordinary delete with its own question follows.
        if (auto *record = qobject_cast<TpdObjectParent *>(object.get()))
            hasChildren = record->GetChildren() && record->GetChildren()->Count() > 0;
    }
    if (!hasChildren) {
        if (m_oldDelete)
            m_oldDelete();
    } else {
        if (!AskYesNo(QStringLiteral("Папка не пустая. Удалить её со всем содержимым?"), TQuestionKind::Confirmation))
            return;
        // The user has already agreed to the folder question, so the handler's own question is
        // switched off for this one call and on again even after an exception.
        m_form->ConfirmDelete = false;
        try {
            if (m_oldDelete)
                m_oldDelete();
        } catch (...) {
            m_form->ConfirmDelete = true;
            throw;
        }
        m_form->ConfirmDelete = true;
    }
    // The view moves up only when the last row of a folder went. In the root an empty list simply
    // stays.
    if (!listIsEmpty() || folder.isNull())
        return;
    // the folder was emptied: the view goes up to it
    std::unique_ptr<TPDObject> holder = parentModeLoad(m_form->GetPDClass(), m_form->GetSession(), folder);
    if (!holder)
        return;
    // The shown level becomes the parent of the emptied folder: after the last row of folder 12
    // under folder 4 is deleted, the list shows 4 with the cursor on 12.
    SetParentId(parentOfRecord(holder.get()));
    refreshList();
    m_form->DBGrid()->clearSelection();
    locateId(folder);
}

// Moves the selected records under target, where the null id means the root. A first pass only
// checks, a second one writes, and one commit closes the whole move.
void TFormBaseParent::moveSelected(TObjectID target)
{
    TDMSession *session = m_form->GetSession();
    const TPDClass cls = m_form->GetPDClass();
    // every record is checked before any moves: a refusal leaves the tree as it was
    m_form->ForEachSelected(QVariant(), true, false, [&](TPDObject *object, const QVariant &) {
        const TObjectID id = object->GetID();
        if (id == target)
            throw EFWError(QStringLiteral("Добавление записи в себя невозможно."));
        QSet<qint64> seen;
        // Climbs from the target to the root looking for the record being moved. Moving 5 into 9,
        // where 9 lies in 7 and 7 in 5, visits 9 and 7, reaches 5 and is refused. The seen set
        // ends the climb if the stored parents form a loop.
        for (TObjectID up = target; !up.isNull() && !seen.contains(up.raw);) {
            seen.insert(up.raw);
            std::unique_ptr<TPDObject> step = parentModeLoad(cls, session, up);
            if (!step)
                break;
            up = parentOfRecord(step.get());
            if (up == id)
                throw EFWError(QStringLiteral("Перемещение папки во вложенную папку невозможно."));
        }
    });
    m_form->ForEachSelected(QVariant(), false, false, [&](TPDObject *object, const QVariant &) {
        SetPropValueByPath(object, QStringLiteral("ParentId"), QVariant::fromValue(target));
        object->BeforeSave(m_form);
        object->Save();
    });
    if (m_form->UseTransactions())
        session->Commit();
    refreshList();
}

void TFormBaseParent::MoveToFolder()
{
    if (listIsEmpty())
        return;
    // The selection opens on the list's own tree node, or on the form's tree number when there is
    // no node. The condition offers only folders as a target.
    TpdTree *node = m_form->TreeNode();
    const int number = node ? node->Num() : m_form->GetTreeNum();
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("ID"), value, number, QString(), QStringLiteral(" type_zap = 1 ")))
        return;
    moveSelected(parentModeId(value));
}

void TFormBaseParent::MoveToRoot()
{
    if (listIsEmpty())
        return;
    // With the null id the climb in moveSelected has no steps, so a move to the root cannot be
    // refused as a move into itself.
    moveSelected(TObjectID());
}

// Looks a record up by its key whatever folder it lies in, then shows that folder with the cursor
// on the record. A cancelled input changes nothing.
void TFormBaseParent::FindInGroups()
{
    QString key;
    if (InputParameterValue(QStringLiteral("Введите ключ поиска"), key) != TFormBase::mrOk)
        return;
    std::unique_ptr<TPDObject> object(TPDObject::Create(m_form->GetPDClass(), m_form->GetSession()));
    object->LoadByKodValue(key);
    // The list is refreshed before the error is raised, so the message appears over current data.
    if (!object->HasID()) {
        refreshList();
        throw EFWError(QStringLiteral("Объект не найден."));
    }
    SetParentId(parentOfRecord(object.get()));
    refreshList();
    locateId(object->GetID());
}

// Qt has already flipped the check mark when triggered arrives, so the item's state is the new
// mode. It is copied first because the refresh builds its condition from m_isParented.
void TFormBaseParent::ToggleParented()
{
    m_isParented = m_modeItem->isChecked();
    withSelectionKept([this] { refreshList(); });
    // Leaving the hierarchy forgets the folder of the current sheet, so switching back starts from
    // the root. The flat list itself does not use the folder.
    if (!m_isParented)
        SetParentId(TObjectID());
    m_form->SetStoredValue(QLatin1String(ParentModeKey), m_isParented);
}

// Serves two installations: on the application for keys and on the grid's viewport for double
// clicks. Returning true ends the event, so the application filter that takes a double click keeps
// the viewport one from handling it again.
bool TFormBaseParent::eventFilter(QObject *watched, QEvent *event)
{
    TbrxDBGrid *grid = m_form->DBGrid();
    if (event->type() == QEvent::MouseButtonDblClick && watched == grid->view()->viewport()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Other buttons and the empty area below the rows are left to the grid.
        if (mouse->button() != Qt::LeftButton || !grid->view()->indexAt(mouse->position().toPoint()).isValid())
            return false;
        RunGuarded([this] {
            if (!currentIsFolder())
                m_form->DBGridDblClick();
            // The double click on an element may have closed or hidden the form, as when a value
            // is being selected, so the visibility is tested before going on. For an element row
            // EnterFolder does nothing.
            if (m_isParented && m_form->isVisible())
                EnterFolder();
        });
        return true;
    }
    // The application filter sees the events of every object, and a key press also passes through
    // the window object, which is not a widget.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    QWidget *focus = QApplication::focusWidget();
    // Qt offers an unhandled key to the parent widgets in turn, each time through this filter.
    // Acting only for the focused widget handles one press once, and only inside this form.
    if (watched != focus || !focus || !m_form->isAncestorOf(focus))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // While a cell is being edited, Enter and Backspace belong to the editor; in flat mode there
    // is no level to change.
    if (!m_isParented || !grid->isAncestorOf(focus) || m_form->IsEditing())
        return false;
    // Enter on the numeric keypad carries KeypadModifier. It is masked out so that this key opens
    // folders like the main one, while combinations with Ctrl, Shift or Alt pass through.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return false;
    // Consumed even in the root, where GoUp does nothing.
    if (key->key() == Qt::Key_Backspace) {
        RunGuarded([this] { GoUp(); });
        return true;
    }
    if (enter && currentIsFolder()) {
        // an Enter that opened a folder reaches neither the grid nor the form's Enter-as-Tab
        bool entered = false;
        RunGuarded([&] { entered = EnterFolder(); });
        if (entered)
            return true;
    }
    // Enter on an element, or on a folder that could not be opened, goes on to the usual handling.
    return false;
}
