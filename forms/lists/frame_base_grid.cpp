// The grid frames: the part both families share and the first-family frame.
#include "frame_base_grid.h"

#include <forms/controls/brx_db_controls.h>
#include "brx_db_grid.h"
#include <forms/base/form_base.h>
#include "grid_routines.h"
#include "list_settings.h"
#include <forms/base/nsi_lists.h>
#include "nsi_select.h"

#include <forms/grid/grid_header.h>
#include <forms/grid/grid_view.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_constants.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The reference book of the domain-class descriptions.
constexpr int FrameObjectSettingsBook = 6113;

// An appended row that has not been posted counts as editing just like a changed one, so the key,
// mouse and delete branches below treat both states alike.
bool frameDatasetEditing(const TPDListDataset *dataset)
{
    return dataset->State() == TPDListDataset::dsEdit || dataset->State() == TPDListDataset::dsInsert;
}

} // namespace

// --- the shared part ------------------------------------------------------------------------------

struct TFrameGridCommon::Private
{
    DataGrid *grid = nullptr;
    // Owned here and not by the widget tree, while the grid that shows it is a child widget.
    // Members go before the QWidget base deletes its children, which is why ReleaseGrid has to
    // remove the grid by hand first.
    std::unique_ptr<TPDListDataset> dataset;
    QMap<QString, QAction *> actions;
    QMap<QString, QAction *> items;
    // Keyed by action name. SetActionHandler removes the entry when it gets an empty function, so
    // the mere presence of a key means that the action has something to run.
    QMap<QString, std::function<void()>> handlers;
    QMenu *menu = nullptr;
    // The shared answer of IsInplaceEdit. It decides whether Delete is accepted in the middle of
    // an edit and, in the first family, whether entering, clicking or arrowing through the grid
    // starts an edit.
    bool autoEdit = false;
};

TFrameGridCommon::TFrameGridCommon(QWidget *owner, const QString &name)
    : QWidget(owner)
    , c(std::make_unique<Private>())
{
    QString frameName = name;
    if (frameName.isEmpty()) {
        frameName = QString::fromLatin1(metaObject()->className());
        if (frameName.startsWith(QLatin1Char('T')))
            frameName.remove(0, 1);
    }
    // The first-family frame builds its storage key from this object name, so giving a frame
    // another name makes it look for its stored layout in another place.
    setObjectName(frameName);
    c->dataset = std::make_unique<TPDListDataset>();
    c->dataset->SetStringWidth(100);
}

TFrameGridCommon::~TFrameGridCommon()
{
    // Repeats harmlessly after a family destructor has already released the grid: the pointer is
    // null by then, and deleting null does nothing.
    ReleaseGrid();
}

void TFrameGridCommon::ReleaseGrid()
{
    delete c->grid;
    c->grid = nullptr;
}

// Order matters for callers. The actions, menu items and grid pointer exist only after this has
// run, and UpdateMenu, SetActionHandler, SetReadOnly and SetMultiSelect use them without a null
// check, so none of those may be called earlier.
void TFrameGridCommon::BuildFrame(DataGrid *grid)
{
    c->grid = grid;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid->setDataset(c->dataset.get());
    layout->addWidget(grid);

    struct ActionRow
    {
        const char *name, *caption, *hint;
        QKeySequence key;
    };
    const ActionRow rows[] = {
        {"aRefresh", "Обновить", "Зачитать данные из базы", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"aEdit", "Редактировать", "Редактировать текущую запись", QKeySequence(Qt::Key_F4)},
        {"aInsert", "Добавить", nullptr, QKeySequence(Qt::Key_Insert)},
        {"aDelete", "Удалить", "Удалить текущую запись", QKeySequence()},
        {"aCopy", "Копировать", "Копировать текущую строку в новую", QKeySequence(Qt::Key_F5)},
        {"aForm", "Подробнее", nullptr, QKeySequence(Qt::Key_F3)},
    };
    for (const ActionRow &r : rows) {
        auto *a = new QAction(QString::fromUtf8(r.caption), this);
        a->setObjectName(QLatin1String(r.name));
        a->setProperty("Category", QStringLiteral("База данных"));
        if (r.hint)
            a->setToolTip(QString::fromUtf8(r.hint));
        // Insert reaches the frame through its key handling, which knows the edit state
        if (!r.key.isEmpty() && qstrcmp(r.name, "aInsert") != 0)
            a->setShortcut(r.key);
        // The shortcuts answer only while the focus is in this frame or in a widget inside it, so
        // several frames in one window can each have their own F4 or F5.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        c->actions.insert(QLatin1String(r.name), a);
        const QString actionName = QLatin1String(r.name);
        // The handler is looked up by name at every trigger, so SetActionHandler can replace it
        // without reconnecting. The local copy keeps the function alive even if it replaces or
        // removes its own entry while running. An action without a handler, as aForm is at first,
        // does nothing.
        connect(a, &QAction::triggered, this, [this, actionName] {
            if (const auto handler = c->handlers.value(actionName))
                RunGuarded(handler);
        });
    }
    Action(QStringLiteral("aCopy"))->setEnabled(false);
    // Inserted straight into the map because SetActionHandler ends in UpdateMenu, which needs the
    // menu items that are created further down.
    c->handlers.insert(QStringLiteral("aRefresh"), [this] { RefreshExecute(); });
    c->handlers.insert(QStringLiteral("aEdit"), [this] { EditExecute(); });
    c->handlers.insert(QStringLiteral("aInsert"), [this] { InsertExecute(false); });
    c->handlers.insert(QStringLiteral("aCopy"), [this] { InsertExecute(true); });
    c->handlers.insert(QStringLiteral("aDelete"), [this] { DeleteExecute(); });

    c->menu = new QMenu(this);
    c->menu->setObjectName(QStringLiteral("pmMainMenu"));
    auto item = [this](const char *name, QAction *action, const QString &caption = QString(), bool visible = true,
                       const QKeySequence &key = {}) {
        // The caption is copied once, so a later change of the action's text does not reach the
        // menu item. The same holds for the shortcut: an explicit key wins, as Delete does for
        // pmDelete, otherwise the action's own is taken, as F4 is for pmEdit.
        QAction *it = c->menu->addAction(action ? action->text() : caption);
        it->setObjectName(QLatin1String(name));
        it->setVisible(visible);
        if (!key.isEmpty())
            it->setShortcut(key);
        else if (action)
            it->setShortcut(action->shortcut());
        // The item triggers the action and not the handler, so menu, shortcut and code calls all
        // end in the same lookup by name. Items made without an action get their connections from
        // the family's constructor.
        if (action)
            connect(it, &QAction::triggered, action, &QAction::trigger);
        c->items.insert(QLatin1String(name), it);
        return it;
    };
    item("pmEdit", Action(QStringLiteral("aEdit")));
    item("pmInsert", Action(QStringLiteral("aInsert")), QString(), true, QKeySequence(Qt::Key_Insert));
    QAction *copy = item("pmCopy", Action(QStringLiteral("aCopy")), QString(), false);
    // Enabling aCopy later also enables its menu item. The action was disabled before this
    // connection existed, so the starting state has to be set on the item by hand just below.
    connect(Action(QStringLiteral("aCopy")), &QAction::changed, copy,
            [this, copy] { copy->setEnabled(Action(QStringLiteral("aCopy"))->isEnabled()); });
    copy->setEnabled(false);
    item("pmDelete", Action(QStringLiteral("aDelete")), QString(), true, QKeySequence(Qt::Key_Delete));
    item("pmLine4", nullptr, QString(), false)->setSeparator(true);
    item("pmRefresh", Action(QStringLiteral("aRefresh")), QString(), false);
    item("btShowPD", nullptr, QStringLiteral("Показать ПД"));
    item("btFilter", nullptr, QStringLiteral("Фильтр"), true, QKeySequence(Qt::Key_F11));
    item("btExport", nullptr, QStringLiteral("Экспорт..."));
    item("pmLine3", nullptr, QString(), false)->setSeparator(true);
    item("pmForm", Action(QStringLiteral("aForm")), QString(), false, QKeySequence(Qt::CTRL | Qt::Key_Return));
    // the menu's shortcuts work through the frame's key handling
    for (QAction *it : c->items)
        it->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Runs before the popup opens, which lets a family bring the enabled states up to date for
        // the row the menu is opened on.
        MenuAboutToPopup();
        c->menu->popup(c->grid->view()->mapToGlobal(pos));
    });

    // editing behaviour, and the commits after a change
    TPDListDataset *ds = c->dataset.get();
    // One reaction for both ways into an edit. It runs before the dataset changes state, so
    // isEditing may still say no while the grid is being switched.
    auto before = [this] { SwitchEditOptions(true); };
    connect(ds, &TPDListDataset::beforeEdit, this, before);
    connect(ds, &TPDListDataset::beforeInsert, this, before);
    // The grid leaves its editing behaviour and the menu is updated before the commit, so both are
    // already in browse state if the commit fails. The session comes from the posted row's object,
    // with the default session as the fallback when there is no current object.
    connect(ds, &TPDListDataset::afterPost, this, [this] {
        SwitchEditOptions(false);
        UpdateMenu();
        RunGuarded([this] {
            if (!CommitAfterChange)
                return;
            TPDObject *current = c->dataset->GetCurrentObject();
            TDMSession *session = current ? current->GetSession() : MainSession();
            if (session)
                session->Commit();
        });
    });
    connect(ds, &TPDListDataset::beforeCancel, this, [this] {
        if (!CommitAfterChange)
            return;
        // the session is that of the row being cancelled, which may go with the cancel
        TPDObject *current = c->dataset->GetCurrentObject();
        // Carried over to afterCancel as an untyped pointer in a dynamic property, because by then
        // the current row may be a different one. It is written anew before each cancel while
        // CommitAfterChange holds. Null stands for no session of its own and leads to the default
        // one.
        c->dataset->setProperty("cancelSession",
                                QVariant::fromValue(static_cast<void *>(current ? current->GetSession() : nullptr)));
    });
    connect(ds, &TPDListDataset::afterCancel, this, [this] {
        SwitchEditOptions(false);
        RunGuarded([this] {
            if (!CommitAfterChange)
                return;
            auto *session = static_cast<TDMSession *>(c->dataset->property("cancelSession").value<void *>());
            if (!session)
                session = MainSession();
            if (session)
                session->Rollback();
        });
    });
    // The deleted row can no longer be asked for its session, so the default session is the one
    // committed here, unlike after a post.
    connect(ds, &TPDListDataset::afterDelete, this, [this] {
        UpdateMenu();
        RunGuarded([this] {
            if (CommitAfterChange && MainSession())
                MainSession()->Commit();
        });
    });
    UpdateMenu();
}

DataGrid *TFrameGridCommon::FrameGrid() const { return c->grid; }
TPDListDataset *TFrameGridCommon::FDataset() const { return c->dataset.get(); }
// Gives null for a name that BuildFrame did not create; the callers in this class rely on the
// fixed names and do not test the result.
QAction *TFrameGridCommon::Action(const QString &name) const { return c->actions.value(name); }
QMenu *TFrameGridCommon::pmMainMenu() const { return c->menu; }
QAction *TFrameGridCommon::MenuItem(const QString &name) const { return c->items.value(name); }
bool TFrameGridCommon::AutoEdit() const { return c->autoEdit; }
void TFrameGridCommon::SetAutoEdit(bool on) { c->autoEdit = on; }
bool TFrameGridCommon::IsInplaceEdit() { return c->autoEdit; }
void TFrameGridCommon::LoadSettings() {}

bool TFrameGridCommon::isEditing() const
{
    return frameDatasetEditing(c->dataset.get());
}

void TFrameGridCommon::SetReadOnly(bool readOnly)
{
    ReadOnly = readOnly;
    for (const char *name : {"pmInsert", "pmEdit", "pmDelete"}) {
        const QString item = QLatin1String(name);
        // The action's name is derived from the item's: "pmInsert" loses its first two characters
        // and gains an "a", giving "aInsert". UpdateMenu does the same, so a new item handled in
        // either loop must keep this pairing of names.
        const QString action = QLatin1Char('a') + item.mid(2);
        MenuItem(item)->setEnabled(!readOnly && HasActionHandler(action));
    }
    SetFrameGridReadOnly(readOnly);
}

void TFrameGridCommon::SetFrameGridReadOnly(bool readOnly)
{
    SetGridReadOnly(c->grid, readOnly);
}

void TFrameGridCommon::SetMultiSelect(bool on)
{
    // Besides the grid's selection mode this chooses the branch in DeleteExecute: with it on, the
    // selected rows are deleted and not the current one.
    MultiSelect = on;
    // the rows are chosen one by one from none: moving the cursor selects nothing
    c->grid->setKeepSelection(false);
    c->grid->clearSelection();
    c->grid->setMultiSelect(on);
    c->grid->setKeepSelection(on);
}

bool TFrameGridCommon::MenuKeyDown(QKeyEvent *event)
{
    // The keypad flag is dropped so that Insert and Delete on the keypad count as the plain keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool editing = isEditing();
    switch (event->key()) {
    case Qt::Key_Insert:
        if (mods == Qt::ControlModifier)
            return false; // the grid copies the selection
        if (mods == Qt::NoModifier && !editing && MenuItem(QStringLiteral("pmInsert"))->isEnabled())
            Action(QStringLiteral("aInsert"))->trigger();
        // Plain Insert is taken even when nothing was started, that is during an edit or with
        // pmInsert disabled, so the grid never sees it. With Shift or another modifier it is
        // passed on.
        return mods == Qt::NoModifier;
    case Qt::Key_Delete:
        if (mods != Qt::NoModifier)
            return false;
        // In a normal edit Delete belongs to the cell editor and erases text. With in-place
        // editing it deletes the row even then, and DeleteExecute cancels the edit first.
        if (editing && !IsInplaceEdit())
            return false;
        if (MenuItem(QStringLiteral("pmDelete"))->isEnabled())
            Action(QStringLiteral("aDelete"))->trigger();
        return true;
    default:
        return false;
    }
}

void TFrameGridCommon::UpdateMenu()
{
    MenuItem(QStringLiteral("pmInsert"))->setEnabled(HasActionHandler(QStringLiteral("aInsert")) && !ReadOnly);
    // Edit and delete need a row, insert does not, so an empty or closed list still offers
    // pmInsert. The record count is read only when the dataset is active.
    const bool empty = !c->dataset->Active() || c->dataset->RecordCount() == 0;
    for (const char *name : {"pmEdit", "pmDelete"}) {
        const QString item = QLatin1String(name);
        const QString action = QLatin1Char('a') + item.mid(2);
        MenuItem(item)->setEnabled(!empty && HasActionHandler(action) && !ReadOnly);
    }
}

void TFrameGridCommon::SetActionHandler(const QString &action, const std::function<void()> &handler)
{
    if (handler)
        c->handlers.insert(action, handler);
    else
        c->handlers.remove(action);
    UpdateMenu();
}

std::function<void()> TFrameGridCommon::ActionHandler(const QString &action) const
{
    return c->handlers.value(action);
}

bool TFrameGridCommon::HasActionHandler(const QString &action) const
{
    return c->handlers.contains(action);
}

void TFrameGridCommon::RefreshExecute()
{
    TPDListDataset *ds = c->dataset.get();
    if (!ds->PDList())
        return;
    c->grid->setUpdatesEnabled(false);
    TPDObject *current = ds->Active() ? ds->GetCurrentObject() : nullptr;
    // The ID and not the object pointer carries the position over the close and reopen. Without a
    // current row it is "0"; when no row has the ID, whether for that reason or because the row is
    // gone, the cursor goes to the first row.
    const QString id = current ? IDToStr(current->GetID()) : QStringLiteral("0");
    try {
        ds->Close();
        ds->Open();
        if (ds->RecordCount() > 0 && !ds->Locate(QStringLiteral("ID"), id))
            ds->First();
    } catch (...) {
        // Painting must be switched on again on the failing path too, or the grid would stay
        // frozen after an error; the exception then goes on to the caller.
        c->grid->setUpdatesEnabled(true);
        throw;
    }
    c->grid->setUpdatesEnabled(true);
    UpdateMenu();
}

void TFrameGridCommon::EditExecute()
{
    TPDListDataset *ds = c->dataset.get();
    if (!ds->Active() || !ds->GetCurrentObject())
        return;
    // The action works as a toggle: F4 on a browsed row starts the edit, F4 again closes the cell
    // editor and posts. Code that wants only to start an edit must therefore check isEditing
    // before it triggers aEdit.
    if (ds->State() == TPDListDataset::dsBrowse) {
        ds->Edit();
        EditStarted();
        return;
    }
    c->grid->closeCurrentEditor(true);
    ds->Post();
}

void TFrameGridCommon::InsertExecute(bool copy)
{
    TPDListDataset *ds = c->dataset.get();
    if (!ds->PDList())
        return;
    if (!ds->Active())
        ds->Open();
    // Taken before Append, because the append makes the new row the current one and the source
    // could not be found through the dataset afterwards. Copying in an empty list does nothing.
    TPDObject *source = copy && ds->RecordCount() > 0 ? ds->GetCurrentObject() : nullptr;
    if (copy && !source)
        return;
    c->grid->setUpdatesEnabled(false);
    try {
        ds->Append();
        if (source) {
            if (TPDObject *made = ds->GetCurrentObject()) {
                made->Assign(source);
                // Assign changes the object directly, past the dataset's fields, so the dataset
                // has to be told that the row changed.
                ds->RowChanged(ds->CurrentRow());
            }
        }
    } catch (...) {
        c->grid->setUpdatesEnabled(true);
        throw;
    }
    c->grid->setUpdatesEnabled(true);
    // Called after painting is on again, since a family may move the focus to another column here.
    RowAppended();
}

void TFrameGridCommon::DeleteExecute()
{
    TPDListDataset *ds = c->dataset.get();
    if (!ds->Active() || !ds->GetCurrentObject())
        return;
    if (isEditing() && !IsInplaceEdit())
        return;
    // Asked before the running edit is cancelled, so answering no leaves the edit and its typed
    // values as they were.
    if (AskDelete && !AskYesNo(QStringLiteral("Удалить строку?"), TQuestionKind::Confirmation))
        return;
    if (isEditing()) {
        c->grid->closeCurrentEditor(false);
        ds->Cancel();
        if (!ds->GetCurrentObject())
            return;
    }
    // The single-row path refreshes through the action and not by calling RefreshExecute, so a
    // handler that an owner has put in place of the default one is respected.
    if (!MultiSelect) {
        ds->Delete();
        Action(QStringLiteral("aRefresh"))->trigger();
        return;
    }
    // the keys of the selected rows first, then each located and deleted, the last first
    const QString kept = IDToStr(ds->GetCurrentObject()->GetID());
    // Row numbers shift with each delete, IDs do not. If rows 2 and 5 are listed with IDs 40 and
    // 70, both IDs are collected first, then 70 is located and deleted, then 40. With no row
    // selected nothing is deleted, not even the current row.
    const QList<int> rows = c->grid->selectedSourceRows();
    if (!rows.isEmpty()) {
        QStringList ids;
        for (int row : rows) {
            if (row < 0 || row >= ds->RecordCount() || !ds->SetCurrentRow(row))
                continue;
            if (TPDObject *object = ds->GetCurrentObject())
                ids << IDToStr(object->GetID());
        }
        for (auto it = ids.crbegin(); it != ids.crend(); ++it)
            if (ds->Locate(QStringLiteral("ID"), *it))
                ds->Delete();
        c->grid->clearSelection();
        Action(QStringLiteral("aRefresh"))->trigger();
    }
    // Collecting and deleting moved the cursor, so the row that was current at the start is looked
    // up again. The search finds nothing when that row was itself among the deleted ones.
    if (ds->RecordCount() > 0)
        ds->Locate(QStringLiteral("ID"), kept);
}

// --- the first-family frame ----------------------------------------------------------------------

struct TFrameBaseGrid::Private
{
    TbrxDBGrid *grid = nullptr;
    QString storageKey;
    bool editOptions = false;
    // Lets the destructor write the layout only if LoadSettings has run; otherwise a frame closed
    // early would overwrite the stored layout with the default columns.
    bool settingsLoaded = false;
    // the next column change comes from aEdit or Alt+Down
    bool enteredFromEdit = false;
};

TFrameBaseGrid::TFrameBaseGrid(QWidget *owner, const QString &name)
    : TFrameGridCommon(owner, name)
    , d(std::make_unique<Private>())
{
    QString key = AppRegistryKey();
    if (!key.endsWith(QLatin1Char('\\')))
        key += QLatin1Char('\\');
    // The class name is read through a virtual call, so a frame created inside its owner's
    // constructor gets the class whose constructor is running at that moment. For an owner class
    // TDocForm and a frame named Lines the key ends in "TDocForm_Lines"; without an owner it ends
    // in "_Lines".
    const QString ownerClass = owner ? QString::fromLatin1(owner->metaObject()->className()) : QString();
    d->storageKey = key + ownerClass + QLatin1Char('_') + objectName();

    d->grid = new TbrxDBGrid(this);
    d->grid->setObjectName(QStringLiteral("DBGrid"));
    d->grid->setFooterVisible(true);
    d->grid->setSummarySeparator(QStringLiteral(", "));
    QFont font = d->grid->font();
    const int size = MainSession() ? GetDefaultFont(MainSession()) : 0;
    font.setPointSize(size > 0 ? size : 8);
    d->grid->setFont(font);
    // Has to come before the connections below, because MenuItem finds nothing until the menu is
    // built.
    BuildFrame(d->grid);

    connect(MenuItem(QStringLiteral("btShowPD")), &QAction::triggered, this,
            [this] { RunGuarded([this] { ShowPDExecute(); }); });
    QAction *filter = MenuItem(QStringLiteral("btFilter"));
    // the check follows the click: the item itself flips it
    connect(filter, &QAction::triggered, this, [this] { RunGuarded([this] { FilterExecute(); }); });
    connect(MenuItem(QStringLiteral("btExport")), &QAction::triggered, this,
            [this] { RunGuarded([this] { ExportExecute(); }); });
    // A shortcut limited to a widget and its children needs the action on that widget. The popup
    // menu does not hold the focus while closed, so F11 reaches the filter through the frame.
    addAction(filter);
    ApplyStandardGridOptions(d->grid);

    // in-place editing
    connect(d->grid, &DataGrid::gridEntered, this, [this] {
        // The check for a running edit is essential: aEdit toggles, so triggering it during an
        // edit would post the row.
        if (IsInplaceEdit() && FDataset()->Active() && !isEditing() && FDataset()->RecordCount() > 0)
            Action(QStringLiteral("aEdit"))->trigger();
        QPalette pal = d->grid->header()->palette();
        pal.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
        d->grid->header()->setPalette(pal);
    });
    connect(d->grid, &DataGrid::gridLeft, this, [this] {
        // A modal dialog opened in the middle of an edit also takes the focus from the grid.
        // Leaving here keeps the row in edit instead of posting it half filled.
        if (QApplication::activeModalWidget() && !isAncestorOf(QApplication::activeModalWidget()))
            return;
        if (isEditing()) {
            d->grid->closeCurrentEditor(true);
            RunGuarded([this] { FDataset()->Post(); });
        }
        d->grid->header()->setPalette(QPalette());
    });
    connect(d->grid, &DataGrid::currentColumnChanged, this, [this](int column, int previous) {
        const bool fromEdit = d->enteredFromEdit;
        d->enteredFromEdit = false;
        if (column >= 0 && column != previous)
            RunGuarded([&] { columnEntered(column, previous, fromEdit); });
    });
    // Two filters are needed because a scrolling view gets key events itself while mouse events go
    // to its viewport.
    d->grid->view()->installEventFilter(this);
    d->grid->view()->viewport()->installEventFilter(this);
}

TFrameBaseGrid::~TFrameBaseGrid()
{
    // The grid outlives this body (a child is deleted by the base); its focus and row signals
    // must not reach the frame's handlers from then on.
    if (d->grid)
        disconnect(d->grid, nullptr, this, nullptr);
    // The layout is read from the living grid, so it is saved before the release. The pointer is
    // cleared next, which makes eventFilter step aside for events that arrive while the grid is
    // being deleted.
    RunGuarded([this] { saveSettings(); });
    d->grid = nullptr;
    ReleaseGrid();
}

TbrxDBGrid *TFrameBaseGrid::DBGrid() const { return d->grid; }
QString TFrameBaseGrid::StorageKey() const { return d->storageKey; }
bool TFrameBaseGrid::IsInplaceEdit() { return TFrameGridCommon::IsInplaceEdit(); }
QString TFrameBaseGrid::FrameClassName() const { return QString::fromLatin1(metaObject()->className()); }

// --- settings ----------------------------------------------------------------------------------

void TFrameBaseGrid::LoadSettings()
{
    QString group;
    std::unique_ptr<QSettings> store = OpenRegistryStore(d->storageKey, &group);
    // Set before the early returns, so a frame with nothing stored yet, or one that has just
    // erased its settings, still writes its layout when it is destroyed.
    d->settingsLoaded = true;
    if (IgnoreStoredSettings()) {
        store->remove(group);
        return;
    }
    const QString text = store->value(group + QStringLiteral("/Config/DBGrid")).toString();
    GridLayout layout;
    if (text.isEmpty() || !GridLayout::fromText(text, &layout))
        return;
    d->grid->restoreLayout(layout);
    // the stored grid keeps its columns, order and visibility; their widths fit the content
    d->grid->bestFitAll();
}

void TFrameBaseGrid::saveSettings()
{
    // a frame that never loaded its settings has nothing of the user's to keep
    if (!d->settingsLoaded || !d->grid)
        return;
    QString group;
    std::unique_ptr<QSettings> store = OpenRegistryStore(d->storageKey, &group);
    // The value name and the text form must stay in step with LoadSettings, which reads the same
    // entry back through GridLayout::fromText.
    store->setValue(group + QStringLiteral("/Config/DBGrid"), d->grid->saveLayout().toText());
}

// --- state switches --------------------------------------------------------------------------------

void TFrameBaseGrid::FillPickLists()
{
    if (!FDataset()->Active() || FDataset()->RecordCount() == 0)
        return;
    for (TbrxDBNsiEdit *edit : findChildren<TbrxDBNsiEdit *>())
        LoadNsiEditList(MainSession(), edit, FDataset());
}

void TFrameBaseGrid::SwitchEditOptions(bool editing)
{
    // Posts and cancels can report an end of editing that is already in force. A repeated call
    // changes nothing, and the selection is cleared only on the real step into editing.
    if (editing == d->editOptions)
        return;
    d->editOptions = editing;
    if (editing)
        d->grid->clearSelection();
    d->grid->setIncrementalSearch(!editing);
    d->grid->setEditing(editing);
    d->grid->setEnterMovesToNextCell(editing);
    d->grid->setButtonsAlwaysShown(editing);
}

void TFrameBaseGrid::EditStarted()
{
    // the focused column counts as newly entered
    columnEntered(d->grid->currentColumn(), -1, true);
}

void TFrameBaseGrid::RowAppended()
{
    const QList<int> cols = d->grid->visibleColumns();
    if (!cols.isEmpty() && !d->grid->column(cols.first()).tabStop)
        d->grid->focusFirstEditableColumn();
}

void TFrameBaseGrid::MenuAboutToPopup()
{
    UpdateMenu();
}

// --- actions -----------------------------------------------------------------------------------------

void TFrameBaseGrid::ShowPDExecute()
{
    // Checked before looking for a row, so other users get the message even in an empty list. The
    // menu connection calls this inside RunGuarded.
    if (!IsAdministrator())
        throw EFWError(QStringLiteral("Данная функция доступно только для администратора."));
    TPDObject *current = FDataset()->Active() ? FDataset()->GetCurrentObject() : nullptr;
    if (!current)
        return;
    // The search pair is the class of the current row's object and the class of this frame; the
    // chosen value is not used afterwards.
    const QVariantList pair{QLatin1String(current->metaObject()->className()), FrameClassName()};
    QVariant value;
    SelectFromNsi(QStringLiteral("ID"), value, FrameObjectSettingsBook, QString(), QString(), nullptr, false,
                  QString(), false, false, pair);
}

void TFrameBaseGrid::FilterExecute()
{
    QAction *item = MenuItem(QStringLiteral("btFilter"));
    item->setCheckable(true);
    // The new state is taken from the grid and not from the item's check. On the first click the
    // item is not yet checkable and the row is hidden, so both go on. On the second Qt has already
    // unchecked the item, and the visible row gives the same answer, off.
    item->setChecked(!d->grid->isFilterRowVisible());
    d->grid->setFilterRowVisible(item->isChecked());
    d->grid->setFilterActive(item->isChecked());
}

void TFrameBaseGrid::ExportExecute()
{
    ExportGrid(this, d->grid);
}

// --- in-place editing and keys -----------------------------------------------------------------------

void TFrameBaseGrid::columnEntered(int column, int previous, bool fromEdit)
{
    if (EditOnColumnChange) {
        // Cleared before the trigger because aEdit comes back here through EditStarted. With the
        // flag still set that inner call would trigger aEdit again, and the second trigger would
        // post the row just opened. The inner call also opens the cell, so nothing remains to be
        // done after it.
        EditOnColumnChange = false;
        Action(QStringLiteral("aEdit"))->trigger();
        return;
    }
    if (!isEditing() || column < 0)
        return;
    const GridColumn col = d->grid->column(column);
    if (col.kind() == GridColumnKind::Button) {
        const QVariant value = FDataset()->FieldValue(col.fieldName);
        // Such a cell cannot be typed into and has nothing to show, so merely arriving on it acts
        // as a click on its button. A filled one gets the ordinary cell editor unless the entry
        // came from aEdit or Alt+Down.
        const bool emptyLookup = FDataset()->FieldIndex(col.fieldName) >= 0
                                 && (value.isNull() || value.toString().isEmpty()) && col.readOnly;
        if (fromEdit || emptyLookup) {
            // Moving from column 2 onto an empty read-only button column 3 puts the cursor back on
            // 2 and then reports a click for column 3. Entry through aEdit or Alt+Down leaves the
            // cursor where it is.
            if (!fromEdit && previous >= 0)
                d->grid->setCurrentSourceRow(d->grid->currentSourceRow(), previous);
            Q_EMIT d->grid->buttonClicked(column, d->grid->currentSourceRow(), 0);
            return;
        }
    }
    d->grid->editCurrentCell();
}

bool TFrameBaseGrid::DBGridKeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const bool editing = isEditing();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Ctrl+Enter while browsing is taken even when aForm has no handler, so the view does not
        // react to it either.
        if (mods == Qt::ControlModifier && !editing) {
            if (MenuItem(QStringLiteral("pmForm"))->isEnabled() && HasActionHandler(QStringLiteral("aForm")))
                Action(QStringLiteral("aForm"))->trigger();
            return true;
        }
        if (mods != Qt::NoModifier || !editing)
            return false;
        const int column = d->grid->currentColumn();
        if (d->grid->nextEditableColumn(column, false) >= 0) {
            d->grid->closeCurrentEditor(true);
            d->grid->moveToNextEditableColumn(false);
            return true;
        }
        // the last column: the last row is posted, any other goes on editing in the next row
        d->grid->closeCurrentEditor(true);
        const int row = FDataset()->CurrentRow();
        // With 3 records, Enter on the last column of row 2 gives 2 + 1 >= 3 and only posts. On
        // row 1 it posts and goes on editing in row 2.
        if (row + 1 >= FDataset()->RecordCount()) {
            RunGuarded([this] { FDataset()->Post(); });
            return true;
        }
        RunGuarded([this, row] {
            FDataset()->Post();
            // Set after the post, so a post that throws leaves neither the flag nor a moved cursor
            // behind. Normally the move changes the column and columnEntered consumes the flag;
            // with a single editable column it stays the same, and the check below starts the edit
            // instead.
            EditOnColumnChange = true;
            const QList<int> cols = d->grid->visibleColumns();
            const int first = d->grid->nextEditableColumn(-1, true);
            d->grid->setCurrentSourceRow(row + 1, first >= 0 ? first : (cols.isEmpty() ? 0 : cols.first()));
            if (EditOnColumnChange) {
                // the column did not change: the flag is consumed here
                EditOnColumnChange = false;
                Action(QStringLiteral("aEdit"))->trigger();
            }
        });
        return true;
    }
    case Qt::Key_Escape:
        if (mods != Qt::NoModifier || !editing)
            return false;
        d->grid->closeCurrentEditor(false);
        RunGuarded([this] { FDataset()->Cancel(); });
        return true;
    case Qt::Key_Down:
        if (mods != Qt::AltModifier || !editing)
            return false;
        // Passing no previous column and fromEdit makes a button column report its click at once,
        // while other columns open their cell editor.
        RunGuarded([this] { columnEntered(d->grid->currentColumn(), -1, true); });
        return true;
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        return MenuKeyDown(event);
    case Qt::Key_Asterisk:
    case Qt::Key_Minus:
        // The keypad flag was stripped from mods, so it is tested separately; the same characters
        // on the main keyboard are passed on.
        if (!(mods & Qt::ControlModifier) || !keypad)
            return false;
        if (event->key() == Qt::Key_Asterisk)
            d->grid->expandAll();
        else
            d->grid->collapseAll();
        return true;
    default:
        return false;
    }
}

bool TFrameBaseGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (!d->grid)
        return QWidget::eventFilter(watched, event);
    const bool onView = watched == d->grid->view();
    const bool onViewport = watched == d->grid->view()->viewport();
    if (onView && event->type() == QEvent::KeyPress)
        return DBGridKeyDown(static_cast<QKeyEvent *>(event)) || QWidget::eventFilter(watched, event);
    if (onView && event->type() == QEvent::KeyRelease && IsInplaceEdit() && !isEditing()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The four arrow codes are consecutive in Qt, from Left to Down, so a range test covers
        // them. Acting on the release means the view has already handled the press and moved the
        // cursor to the new row.
        const bool arrow = key->key() >= Qt::Key_Left && key->key() <= Qt::Key_Down;
        if (arrow && !(key->modifiers() & Qt::AltModifier) && FDataset()->RecordCount() > 0)
            Action(QStringLiteral("aEdit"))->trigger();
    }
    if (onViewport && event->type() == QEvent::MouseButtonPress && IsInplaceEdit() && !isEditing()
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // the press moves the cursor first; editing starts on the row it lands on
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because an edit may have begun between the press and this queued
                // call, for instance when the click also brought the focus into the grid; a second
                // aEdit would post it. Qt drops the call if the frame is destroyed first.
                if (!isEditing() && FDataset()->RecordCount() > 0)
                    Action(QStringLiteral("aEdit"))->trigger();
            },
            Qt::QueuedConnection);
    }
    if (onViewport && event->type() == QEvent::MouseButtonDblClick && !isEditing()) {
        if (HasActionHandler(QStringLiteral("aForm")))
            Action(QStringLiteral("aForm"))->trigger();
        else
            d->grid->editCurrentCell();
        // The double click is taken here so that the view does not add its own reaction. During an
        // edit it is passed on as usual.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
