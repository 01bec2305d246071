// The first-family list form: opening, the list source, loading, refresh, show and settings.
#include "form_base_db_grid.h"
#include "list_exchange.h"

#include "brx_db_grid.h"
#include "grid_routines.h"
#include "list_bookmarks.h"
#include "list_search.h"
#include "list_settings.h"
#include "localization_res.h"
#include "form_base_mdi.h"
#include "nsi_select.h"
#include "param_dialogs.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_session.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <forms/grid/grid_header.h>
#include <forms/grid/grid_layout.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/vertical_grid.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <core/base/fw_ids.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QFile>
#include <QFileInfo>

#include <memory>

// Shows the rows of a domain class in a grid with editing, deletion, filters and stored layouts on
// sheets. LoadList feeds the grid by one of two paths: objects behind a TPDListDataset, which can
// be edited in place, or an SQL file's query behind a TSDQueryModel, which cannot; sqlBound tells
// which is live, and most row operations branch on it. Opening runs InitListParams, then FormShow,
// which builds columns and layout and triggers the first load. Commands go through a map of
// replaceable handlers. Loading through RefreshExecute waits for loadAllowed.
TListFilterFrameMaker &ListFilterFrameMaker()
{
    static TListFilterFrameMaker maker;
    return maker;
}

// One slot for the whole program, returned by reference so that it can be assigned. While it is
// empty, PairList derives "CurrentMolOrg" from the session's current object; once set, its result
// is used instead.
std::function<TObjectID(TDMSession *session)> &CurrentMolOrgHook()
{
    static std::function<TObjectID(TDMSession *)> hook;
    return hook;
}

// Does nothing when no list form is attached. It goes straight to LoadList, so neither the
// loadAllowed gate nor the return to the current row that RefreshExecute provides applies here.
void TParamsDBGrid::Reload()
{
    if (auto *form = qobject_cast<TFormBaseDBGrid *>(Form))
        form->LoadList();
}

// State of the form in three kinds of ownership: widgets, actions and menus belong to their Qt
// parents, the unique_ptr members to this struct, and the raw list pointer to the form, which
// deletes it by hand in the destructor, SetList and LoadList.
struct TFormBaseDBGrid::Private
{
    TbrxDBGrid *grid = nullptr;
    VerticalGrid *vgrid = nullptr;
    QSplitter *splitter = nullptr;
    QToolBar *toolbar = nullptr;
    QTabBar *sheets = nullptr;
    QLabel *filterResult = nullptr;
    QMenu *menu = nullptr;
    // Both maps are keyed by object name. The first holds the actions, the second the menu items,
    // which mostly pass their click on to an action.
    QMap<QString, QAction *> actions;
    QMap<QString, QAction *> items;
    std::unique_ptr<TPDListDataset> dataset;
    TPDList *list = nullptr;
    // Members are destroyed in reverse order, so the model declared after the query goes first and
    // is not left reading a deleted query.
    std::unique_ptr<TSDQuery> query;
    std::unique_ptr<TSDQueryModel> sql;
    std::unique_ptr<TListSettings> settings;
    std::unique_ptr<TListFilterFrame> frame;
    std::unique_ptr<TListBookmarks> bookmarks;
    // Filled by CreateMDI. The caller of an MDI list keeps no parameters, so the form holds them
    // for as long as it lives.
    std::unique_ptr<TParamsDBGridMDI> mdiParams;
    // The grid's layout as it stood before any columns were rebuilt or a stored layout was
    // applied. FormShow takes it once and LoadSheetLayout passes it on.
    GridLayout design;
    bool designTaken = false;
    bool usesColumnFile = false;
    bool hasVerticalGrid = false;
    // While false, RefreshExecute returns at once and no rows are read through it.
    bool loadAllowed = false;
    bool listReadOnly = false;
    bool sqlBound = false;
    // Set when the settings check turns the user away. closeEvent then stores nothing, because no
    // layout had been loaded into the grid.
    bool refused = false;
    QMap<QString, std::function<void()>> handlers;
    // True just during the InsertExecute call made by CopyExecute; it tells the insert to take the
    // current row as its source.
    bool copying = false;
    // True between gridEntered and gridLeft. A change of row starts an in-place edit only in that
    // time.
    bool inside = false;
    // The state switchEditOptions applied last, so that repeated signals do not switch the grid
    // again.
    bool editOptions = false;
    bool inplaceEditPending = false;
    // the sheet whose layout the grid shows; tab changes act only once the form has shown
    QString shownSheet;
    bool sheetsLive = false;
    QMenu *listMenu = nullptr;
};

namespace {

// Ending of the engine's own filter script: "X.filter.sql" is looked up as "X.filter.sqlib" for an
// InterBase-type session and as "X.filter.sqlora" for any other.
QString kindSql(TDMSession *session)
{
    return dynamic_cast<TSDIBSession *>(session) != nullptr ? QStringLiteral("ib") : QStringLiteral("ora");
}

QString idText(const TPDObject *o)
{
    // These texts are pasted into SQL as macro values, so a missing object yields the number 0
    // rather than an empty place.
    return o ? IDToStr(o->GetID()) : QStringLiteral("0");
}

// The owners whose rows the user sees. A list opened without a node has no rights granted on it:
// an administrator sees every owner's rows, anyone else his own. Before a login (a tool or a
// test that opens a list without one) there is no user whose rows could be told apart.
QString ownersCondition(TpdTree *node)
{
    // "0=0" holds for every row. A real condition, not an empty text, is needed because
    // GetFilterStr appends the further parts with " and ".
    if (!node && (IsAdministrator() || ActiveUserName().isEmpty()))
        return QStringLiteral("0=0");
    return OwnerFilter(node);
}

} // namespace

TFormBaseDBGrid::TFormBaseDBGrid(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    d->dataset = std::make_unique<TPDListDataset>();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    d->toolbar = new QToolBar(ClientArea());
    d->toolbar->setObjectName(QStringLiteral("ToolButtonsPanel1"));
    d->toolbar->setFixedHeight(48);
    layout->addWidget(d->toolbar);

    d->filterResult = new QLabel(ClientArea());
    d->filterResult->setObjectName(QStringLiteral("FilterResultPanel"));
    d->filterResult->hide();
    layout->addWidget(d->filterResult);

    d->splitter = new QSplitter(Qt::Vertical, ClientArea());
    d->grid = new TbrxDBGrid(d->splitter);
    d->grid->setObjectName(QStringLiteral("DBGrid"));
    d->grid->setFooterVisible(true);
    d->grid->setSummarySeparator(QStringLiteral(", "));
    d->grid->setGroupPanelPrompt(QStringLiteral("Переместите заголовок колонки сюда для группировки по этой колонке"));
    d->grid->addRowNumberColumn(QStringLiteral("№пп"), 21);
    d->vgrid = new VerticalGrid(d->splitter);
    d->vgrid->setObjectName(QStringLiteral("VerticalGrid"));
    layout->addWidget(d->splitter, 1);

    d->sheets = new QTabBar(ClientArea());
    d->sheets->setObjectName(QStringLiteral("ListSet"));
    d->sheets->setShape(QTabBar::RoundedSouth);
    d->sheets->setMovable(true);
    d->sheets->addTab(QStringLiteral("Лист 1"));
    layout->addWidget(d->sheets);

    // The actions and menu items have to exist first: bindEditing, bindSheets and
    // bindAdministration look them up by name, and a name not yet registered would give a null
    // pointer.
    buildActions();
    connect(d->grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The enabled states depend on the current row, so they are brought up to date just before
        // the menu shows.
        refreshActions();
        d->menu->popup(d->grid->view()->mapToGlobal(pos));
    });
    d->grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    ApplyStandardGridOptions(d->grid);
    bindEditing();
    bindSheets();
    bindAdministration();
}

TFormBaseDBGrid::~TFormBaseDBGrid()
{
    // The base dialog hides the window after this body, and the focus leaving the grid then
    // would reach this form's handlers with its state gone.
    disconnect(d->grid, nullptr, this, nullptr);
    // The frame saves its values while the form and its members are still whole.
    if (d->frame)
        d->frame->SaveValues();
    // The grid is a child widget and outlives this body, while the dataset does not. The model is
    // therefore taken off the grid first, then the dataset lets go of the list, and the list is
    // deleted last.
    d->grid->setModel(nullptr);
    d->dataset->Close();
    d->dataset->SetPDList(nullptr);
    delete d->list;
}

// Builds the actions, their handlers, the context menu and the tool buttons in that order, since
// each later step finds the earlier ones by name.
void TFormBaseDBGrid::buildActions()
{
    struct Row
    {
        const char *name;
        const char *caption;
        QList<QKeySequence> keys;
        const char *hint;
    };
    const Row rows[] = {
        {"aRefresh", "Обновить", {QKeySequence(Qt::CTRL | Qt::Key_R)}, "Зачитать данные из базы"},
        {"aEdit", "Редактировать", {QKeySequence(Qt::Key_F4)}, nullptr},
        {"aInsert", "Добавить", {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::Key_F2)}, "Добавить новую запись"},
        {"aDelete", "Удалить", {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_F8)}, nullptr},
        {"aCopy", "Копировать", {QKeySequence(Qt::Key_F5)}, "Копировать текущую строку в новую"},
        {"aForm", "Просмотр", {QKeySequence(Qt::Key_F3)}, nullptr},
        {"aSearch", "Поиск", {QKeySequence(Qt::Key_F7)}, nullptr},
        {"aSort", "Сортировка", {QKeySequence(Qt::Key_F6)}, nullptr},
        {"aFilter", "Фильтр", {QKeySequence(Qt::Key_F11)}, nullptr},
        {"aPrint", "Печать", {QKeySequence(Qt::Key_F9)}, nullptr},
        {"aExport", "Экспорт...", {}, nullptr},
        {"aExportPdf", "Экспортировать в PDF", {}, nullptr},
        {"aProperties", "Настройка", {}, nullptr},
        {"aSelectAll", "Выделить все", {QKeySequence(Qt::CTRL | Qt::Key_A)}, nullptr},
        {"aLikeFind", "Поиск", {QKeySequence(Qt::CTRL | Qt::Key_F)}, nullptr},
        {"aListNext", "Следующий", {QKeySequence(Qt::CTRL | Qt::Key_Right)}, nullptr},
        {"aListPrev", "Предыдущий", {QKeySequence(Qt::CTRL | Qt::Key_Left)}, nullptr},
        {"aShowPD", "Show PD", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F1)}, nullptr},
    };
    for (const Row &r : rows) {
        auto *a = new QAction(QString::fromUtf8(r.caption), this);
        a->setObjectName(QLatin1String(r.name));
        a->setShortcuts(r.keys);
        // The shortcut works only while the focus is inside this form, so several open lists with
        // the same keys do not compete for them.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (r.hint)
            a->setToolTip(QString::fromUtf8(r.hint));
        // A QAction reacts to its shortcut only when it belongs to a widget; being a child object
        // of the form is not enough.
        addAction(a);
        d->actions.insert(QLatin1String(r.name), a);
    }
    Action(QStringLiteral("aShowPD"))->setEnabled(false);
    // the view has no handler in the base: it stays off until a descendant gives it one
    for (const char *name : {"aForm", "aExportPdf"})
        Action(QLatin1String(name))->setEnabled(false);
    d->handlers.insert(QStringLiteral("aRefresh"), [this] { RefreshExecute(true); });
    d->handlers.insert(QStringLiteral("aEdit"), [this] { EditExecute(); });
    d->handlers.insert(QStringLiteral("aInsert"), [this] { InsertExecute(); });
    d->handlers.insert(QStringLiteral("aCopy"), [this] { CopyExecute(); });
    d->handlers.insert(QStringLiteral("aDelete"), [this] { DeleteExecute(); });
    d->handlers.insert(QStringLiteral("aSort"), [this] { SortExecute(); });
    d->handlers.insert(QStringLiteral("aFilter"), [this] { FilterExecute(); });
    d->handlers.insert(QStringLiteral("aSearch"), [this] { SearchExecute(); });
    d->handlers.insert(QStringLiteral("aLikeFind"), [this] { LikeFindExecute(); });
    d->handlers.insert(QStringLiteral("aProperties"), [this] { PropertiesExecute(); });
    for (const char *name : {"aRefresh", "aEdit", "aInsert", "aCopy", "aDelete", "aForm", "aSort", "aFilter", "aSearch",
                             "aLikeFind", "aProperties"}) {
        // The connection carries the name, not the handler. runAction looks the handler up at the
        // moment of the click, so SetActionHandler can replace it later, and "aForm" can be
        // connected here although it has no handler yet.
        const QString key = QLatin1String(name);
        connect(Action(key), &QAction::triggered, this, [this, key] { runAction(key); });
    }
    // A checkable action flips its own mark when triggered; FilterExecute then sets the mark to
    // what the grid really shows.
    Action(QStringLiteral("aFilter"))->setCheckable(true);
    // Export and print are connected directly and do not pass through the handler map, so
    // SetActionHandler has no effect on them.
    connect(Action(QStringLiteral("aExport")), &QAction::triggered, this, [this] { RunGuarded([this] { exportExecute(); }); });
    connect(Action(QStringLiteral("aPrint")), &QAction::triggered, this, [this] { RunGuarded([this] { printExecute(); }); });

    d->menu = new QMenu(this);
    d->menu->setObjectName(QStringLiteral("pmMainMenu"));
    // Creates a menu item and registers it by name. With an action given, the item is a front for
    // it: a click triggers the action, and the enabled state follows the action.
    auto item = [this](QMenu *menu, const char *name, const QString &caption, QAction *action = nullptr,
                       const QKeySequence &key = {}) {
        QAction *it = menu->addAction(caption);
        it->setObjectName(QLatin1String(name));
        it->setShortcut(key);
        it->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (action) {
            connect(it, &QAction::triggered, action, &QAction::trigger);
            connect(action, &QAction::enabledChanged, it, &QAction::setEnabled);
            it->setEnabled(action->isEnabled());
            // The key stays with the action alone. The same key on both would be ambiguous to Qt,
            // and then neither would fire.
            it->setShortcut(QKeySequence());
        }
        d->items.insert(QLatin1String(name), it);
        return it;
    };
    item(d->menu, "miForm", QStringLiteral("Просмотр"), Action(QStringLiteral("aForm")));
    item(d->menu, "miEdit", QStringLiteral("Редактировать"), Action(QStringLiteral("aEdit")));
    item(d->menu, "miInsert", QStringLiteral("Добавить"), Action(QStringLiteral("aInsert")));
    item(d->menu, "miCopy", QStringLiteral("Копировать"), Action(QStringLiteral("aCopy")));
    item(d->menu, "miDelete", QStringLiteral("Удалить"), Action(QStringLiteral("aDelete")));
    item(d->menu, "miRefresh", QStringLiteral("Обновить"), Action(QStringLiteral("aRefresh")));
    item(d->menu, "Like1", QStringLiteral("Поиск по шаблону"), Action(QStringLiteral("aLikeFind")));
    QAction *clear = item(d->menu, "miClearSelection", QStringLiteral("Отменить выделение"), nullptr,
                          QKeySequence(Qt::SHIFT | Qt::Key_Escape));
    connect(clear, &QAction::triggered, this, [this] { d->grid->clearSelection(); });
    QAction *multi = item(d->menu, "pmMultiSelect", QStringLiteral("Множественный выбор"), nullptr,
                          QKeySequence(Qt::CTRL | Qt::Key_M));
    multi->setCheckable(true);
    // Also added to the form, so that Ctrl+M works while the context menu is closed.
    addAction(multi);
    // The triggered signal comes from the user's choice and not from setChecked, so FormShow can
    // set the mark without running SetMultiSelect.
    connect(multi, &QAction::triggered, this, [this](bool on) { SetMultiSelect(on); });
    StoredProperties() << QStringLiteral("pmMultiSelect.Checked");
    QAction *all = item(d->menu, "miSelectAll", QStringLiteral("Выделить все"), Action(QStringLiteral("aSelectAll")));
    Q_UNUSED(all);
    connect(Action(QStringLiteral("aSelectAll")), &QAction::triggered, this, [this] { d->grid->selectAll(); });

    QMenu *list = d->menu->addMenu(QStringLiteral("Список"));
    list->setObjectName(QStringLiteral("miList"));
    item(list, "miFilter", QStringLiteral("Фильтр"), Action(QStringLiteral("aFilter")));
    item(list, "miSearch", QStringLiteral("Поиск"), Action(QStringLiteral("aSearch")));
    item(list, "miSort", QStringLiteral("Сортировка"), Action(QStringLiteral("aSort")));
    item(list, "miExport", QStringLiteral("Экспорт"), Action(QStringLiteral("aExport")));
    item(list, "miProperties", QStringLiteral("Настройка"), Action(QStringLiteral("aProperties")));
    item(list, "miPrint", QStringLiteral("Печать"), Action(QStringLiteral("aPrint")));
    QAction *totals = item(list, "miTotals", QStringLiteral("Итоги"), nullptr, QKeySequence(Qt::Key_F12));
    totals->setVisible(false);
    totals->setEnabled(false);

    QMenu *admin = d->menu->addMenu(QStringLiteral("Администратор"));
    admin->setObjectName(QStringLiteral("miAdministrator"));
    // A submenu is registered through its menuAction, so that MenuItem can show or hide the whole
    // submenu as FormShow does.
    d->items.insert(QStringLiteral("miAdministrator"), admin->menuAction());
    item(admin, "miShowPD", QStringLiteral("Show PD"), Action(QStringLiteral("aShowPD")));
    item(admin, "miChangeOwner", QStringLiteral("Изменить владельца"));
    item(admin, "miUnload", QStringLiteral("Выгрузить"));
    item(admin, "miColumnSettings", QStringLiteral("Настройка внешних колонок"));
    item(admin, "miFilterSettings", QStringLiteral("Настройка фильтра"));
    item(admin, "miVGridSettings", QStringLiteral("Настройка вертикального грида"));
    QMenu *other = d->menu->addMenu(QStringLiteral("Прочее"));
    other->setObjectName(QStringLiteral("miOther"));
    d->items.insert(QStringLiteral("miOther"), other->menuAction());
    item(other, "miExportObjects", QStringLiteral("Экспортировать"));
    item(other, "miImportObjects", QStringLiteral("Импортировать"));

    struct Button
    {
        const char *name;
        const char *action;
        const char *caption;
    };
    const Button buttons[] = {
        {"brxEdit", "aEdit", "Редактир."},   {"brxInsert", "aInsert", nullptr}, {"brxSave", nullptr, "Сохранить"},
        {"brxCopy", "aCopy", nullptr},       {"brxDelete", "aDelete", nullptr}, {"brxRefresh", "aRefresh", nullptr},
        {"brxFilter", "aFilter", nullptr},   {"brxPrint", "aPrint", nullptr},   {"brxExport", "aExport", nullptr},
        {"brxSearch", "aLikeFind", nullptr}, {"bExportPdf", "aExportPdf", "в PDF"},
    };
    for (const Button &b : buttons) {
        auto *button = new QToolButton(d->toolbar);
        button->setObjectName(QLatin1String(b.name));
        // The save button has no action behind it. Its click goes straight to SaveExecute, which
        // posts the row being edited.
        SetupListToolButton(button, b.action ? Action(QLatin1String(b.action)) : nullptr,
                            b.caption ? QString::fromUtf8(b.caption) : QString());
        if (qstrcmp(b.name, "brxSave") == 0) {
            button->setToolTip(QStringLiteral("Сохранить текущую запись"));
            connect(button, &QToolButton::clicked, this, [this] { RunGuarded([this] { SaveExecute(); }); });
        }
        // A widget in a QToolBar is shown and hidden through the action addWidget returns, not
        // through the widget itself. The "Place" name lets InitListParams, FormShow and
        // ArrangeToolButtons find that action.
        QAction *place = d->toolbar->addWidget(button);
        place->setObjectName(QLatin1String(b.name) + QStringLiteral("Place"));
    }
}

void SetupListToolButton(QToolButton *button, QAction *action, const QString &caption)
{
    if (action)
        button->setDefaultAction(action);
    // Captures by value because the lambda outlives this call: it runs again at each change of the
    // action.
    auto fit = [button] {
        // the style's own margins around the text, and at least the tool bar's 63 px
        const int text = button->fontMetrics().horizontalAdvance(button->text()) + 12;
        // A text of 40 px gives 52, so with a size hint of 50 the button gets the minimum of 63; a
        // text of 90 px gives 102. The height is 43 in both cases.
        button->setFixedSize(qMax(63, qMax(text, button->sizeHint().width())), 43);
    };
    if (!caption.isEmpty())
        button->setText(caption);
    // Using the button as the context object ends the connection when the button is deleted, even
    // if the action lives on.
    if (action) {
        // the button takes the action's new text first; a caption of its own then comes back
        QObject::connect(action, &QAction::changed, button, [button, caption, fit] {
            if (!caption.isEmpty() && button->text() != caption)
                button->setText(caption);
            fit();
        });
    }
    fit();
}

// --- opening ----------------------------------------------------------------------------------

TFormBaseDBGrid *TFormBaseDBGrid::CreateWithParams(TFormClass cls, TParamsBase *params, const QString &keySuffix)
{
    TFormBaseDB *made = TFormBaseDB::CreateWithParams(cls, params, keySuffix);
    auto *form = qobject_cast<TFormBaseDBGrid *>(made);
    if (!form) {
        // The form made by the base is deleted before the throw, since nobody else holds it yet.
        delete made;
        throw EFWError(QStringLiteral("%1 is no list form").arg(QLatin1String(cls->className())));
    }
    // The node goes in before InitListParams, because the settings object built there takes the
    // node from TreeNode().
    if (auto *p = dynamic_cast<TParamsDBGrid *>(params); p && p->TreeNode)
        form->SetTreeNode(p->TreeNode);
    if (params)
        params->Form = form;
    form->InitListParams();
    return form;
}

void TFormBaseDBGrid::InitListParams()
{
    // Drops a settings object that may have been built before the node and the session were known;
    // the next Settings() call builds a new one.
    d->settings.reset();
    ConfirmDelete = true;
    // the view item has no handler in the base: no shortcut on its menu item
    MenuItem(QStringLiteral("miForm"))->setShortcut(QKeySequence());
    // A first answer from the existence of a column file. FormShow takes it back when the list
    // type has no SQL file to go with it.
    d->usesColumnFile = !Settings()->ColumnSettingsFile().isEmpty();
    const QString base = Settings()->SettingsBase();
    // With neither kind of filter file there is nothing to search by pattern, so the menu item,
    // the tool button and the action are all put away. The action matters most, since its shortcut
    // would work without the other two.
    if (!TListSettings::Exists(base + QStringLiteral(".filter"))
        && !TListSettings::Exists(base + QStringLiteral(".filter_control"))) {
        MenuItem(QStringLiteral("Like1"))->setVisible(false);
        if (QAction *place = d->toolbar->findChild<QAction *>(QStringLiteral("brxSearchPlace")))
            place->setVisible(false);
        Action(QStringLiteral("aLikeFind"))->setEnabled(false);
    }
    // A vertical-grid file for the current locale or one without a locale number is enough to show
    // the second grid.
    d->hasVerticalGrid = TListSettings::Exists(base + QStringLiteral(".vcolumn") + QString::number(CurrentLocale()))
        || TListSettings::Exists(base + QStringLiteral(".vcolumn"));
    d->vgrid->setVisible(d->hasVerticalGrid);
}

TFormBaseDBGrid *TFormBaseDBGrid::CreateMDI(TFormClass cls, QWidget *owner, TpdTree *node)
{
    // Held by a unique_ptr until the form takes it over, so the parameters are freed if the form
    // cannot be made or initialised.
    auto params = std::make_unique<TParamsDBGridMDI>();
    params->TreeNode = node;
    TFormBase *made = TFormBase::CreateMDI(cls, owner, node);
    auto *form = qobject_cast<TFormBaseDBGrid *>(made);
    if (!form) {
        delete made;
        throw EFWError(QStringLiteral("%1 is no list form").arg(QLatin1String(cls->className())));
    }
    form->InitParams(params.get());
    params->Form = form;
    form->SetTreeNode(node);
    // Ownership moves to the form while the address stays the same, so the pointer given to
    // InitParams above remains valid.
    form->d->mdiParams = std::move(params);
    form->InitListParams();
    return form;
}

void TFormBaseDBGrid::InitMDI(TpdTree *node)
{
    TFormBaseDB::InitMDI(node);
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool TFormBaseDBGrid::Select(TFormClass cls, const QString &keyField, QVariant &value,
                             const std::function<void(TFormBaseDBGrid *)> &onSetup)
{
    TParamsDBGrid params;
    params.KeyField = keyField;
    params.Value = value;
    params.OnSetup = onSetup;
    const bool chosen = ExecuteChoose(cls, &params);
    // The caller's value is overwritten only on a confirmed choice; after a cancel it still holds
    // the start value.
    if (chosen)
        value = params.Result;
    return chosen;
}

bool TFormBaseDBGrid::SelectWithDefaults(TFormClass cls, const QString &keyField, QVariant &value,
                                         const QString &defaultField, const QVariant &defaultValue, bool multiSelect,
                                         const QString &condition, TpdTree *treeNode, TDMSession *session,
                                         bool useTransactions)
{
    TParamsDBGrid params;
    params.KeyField = keyField;
    params.Value = value;
    // The defaults are not used for the search. The newRecord handler writes them into each row
    // inserted in the chooser, and several fields may be given as "A;B" with a list of values.
    params.DefaultField = defaultField;
    params.DefaultValue = defaultValue;
    params.MultiSelect = multiSelect;
    params.Condition = condition;
    params.TreeNode = treeNode;
    params.Session = session;
    params.UseTransactions = useTransactions;
    const bool chosen = ExecuteChoose(cls, &params);
    if (chosen)
        value = params.Result;
    return chosen;
}

bool TFormBaseDBGrid::SelectFiltered(TFormClass cls, const QString &keyField, QVariant &value, TFilterObject *filter,
                                     bool useTransactions, TDMSession *session, const QString &condition,
                                     bool multiSelect, bool readOnly, const QString &caption,
                                     const QVariant &listParam, int listType, TpdTree *treeNode)
{
    TParamsDBGrid params;
    params.KeyField = keyField;
    params.Value = value;
    params.Filter = filter;
    params.UseTransactions = useTransactions;
    params.Session = session;
    params.Condition = condition;
    params.MultiSelect = multiSelect;
    params.ReadOnly = readOnly;
    params.Caption = caption;
    params.ListParam = listParam;
    // KeepListType leaves the form's own list type in place; ExecuteChoose assigns any other
    // number.
    params.ListType = listType;
    params.TreeNode = treeNode;
    const bool chosen = ExecuteChoose(cls, &params);
    if (chosen)
        value = params.Result;
    return chosen;
}

bool TFormBaseDBGrid::ExecuteChoose(TFormClass cls, TParamsDBGrid *params)
{
    // The form lives just for this call. The parameters belong to the caller and outlive it, which
    // is why their Form pointer is cleared before returning.
    std::unique_ptr<TFormBaseDBGrid> form(CreateWithParams(cls, params, QStringLiteral("DEF")));
    form->SetTreeNode(params->TreeNode);
    // Runs before the form is shown, so it can prepare what FormShow will use. The read-only
    // state, list type and multi-select from the parameters are applied afterwards and win over
    // what the hook sets.
    if (params->OnSetup)
        params->OnSetup(form.get());
    form->SetReadOnly(params->ReadOnly);
    if (params->ListType != KeepListType)
        form->ListType = params->ListType;
    form->SetMultiSelect(params->MultiSelect);
    // Hiding the multi-select item has a second effect: FormShow applies the stored mark only
    // while the item is visible, so a chooser follows its parameters alone.
    for (const char *name : {"pmMultiSelect", "miExportObjects", "miImportObjects"})
        form->MenuItem(QLatin1String(name))->setVisible(false);
    // a list that sets no size of its own would open at the size its few columns ask for
    if (!form->testAttribute(Qt::WA_Resized))
        form->resize(form->sizeHint().expandedTo(QSize(640, 420)));
    const int result = form->exec();
    // Confirming an empty list counts as no choice, because there is no row to take a value from.
    const bool chosen = result == mrOk && form->RowCount() > 0;
    if (chosen)
        form->GetSelectedValue(params->Result);
    params->Form = nullptr;
    return chosen;
}

// --- parameters ---------------------------------------------------------------------------------

TParamsDBGrid *TFormBaseDBGrid::GetParams() const
{
    // Null when the form has no parameters or has them of another type. The getters that follow
    // then return an empty value or false, and the setters do nothing.
    return dynamic_cast<TParamsDBGrid *>(Params());
}

QString TFormBaseDBGrid::GetKeyField() const
{
    return GetParams() ? GetParams()->KeyField : QString();
}

QVariant TFormBaseDBGrid::GetLocateValue() const
{
    return GetParams() ? GetParams()->Value : QVariant();
}

QString TFormBaseDBGrid::GetDefaultField() const
{
    return GetParams() ? GetParams()->DefaultField : QString();
}

void TFormBaseDBGrid::SetDefaultField(const QString &field)
{
    if (GetParams())
        GetParams()->DefaultField = field;
}

QVariant TFormBaseDBGrid::GetDefaultValue() const
{
    return GetParams() ? GetParams()->DefaultValue : QVariant();
}

void TFormBaseDBGrid::SetDefaultValue(const QVariant &value)
{
    if (GetParams())
        GetParams()->DefaultValue = value;
}

QVariant TFormBaseDBGrid::GetListParam() const
{
    return GetParams() ? GetParams()->ListParam : QVariant();
}

void TFormBaseDBGrid::SetListParam(const QVariant &value)
{
    if (GetParams())
        GetParams()->ListParam = value;
}

QString TFormBaseDBGrid::GetParamsFilter() const
{
    return GetParams() ? GetParams()->Condition : QString();
}

void TFormBaseDBGrid::SetParamsFilter(const QString &condition)
{
    if (GetParams())
        GetParams()->Condition = condition;
}

bool TFormBaseDBGrid::UseTransactions() const
{
    // Decides whether this form ends transactions itself. Without parameters the answer is false,
    // and the commit and rollback calls guarded by it are skipped.
    return GetParams() && GetParams()->UseTransactions;
}

void TFormBaseDBGrid::SetUseTransactions(bool on)
{
    if (GetParams())
        GetParams()->UseTransactions = on;
}

// --- fields and components ------------------------------------------------------------------------

TPDList *TFormBaseDBGrid::List() const { return d->list; }
TSDQueryModel *TFormBaseDBGrid::SqlDataset() const { return d->sql.get(); }
bool TFormBaseDBGrid::UsesColumnFile() const { return d->usesColumnFile; }
bool TFormBaseDBGrid::HasVerticalGrid() const { return d->hasVerticalGrid; }
bool TFormBaseDBGrid::LoadAllowed() const { return d->loadAllowed; }
void TFormBaseDBGrid::SetLoadAllowed(bool on) { d->loadAllowed = on; }
bool TFormBaseDBGrid::ListReadOnly() const { return d->listReadOnly; }
TListFilterFrame *TFormBaseDBGrid::FilterFrame() const { return d->frame.get(); }
// Takes ownership and deletes a frame set before. A frame set before the first show is kept by
// FormShow, which builds one only when there is none.
void TFormBaseDBGrid::SetFilterFrame(TListFilterFrame *frame) { d->frame.reset(frame); }
TListBookmarks *TFormBaseDBGrid::Bookmarks() const { return d->bookmarks.get(); }
TbrxDBGrid *TFormBaseDBGrid::DBGrid() const { return d->grid; }
VerticalGrid *TFormBaseDBGrid::VGrid() const { return d->vgrid; }
QToolBar *TFormBaseDBGrid::ToolButtonsPanel() const { return d->toolbar; }
QTabBar *TFormBaseDBGrid::ListSet() const { return d->sheets; }
QMenu *TFormBaseDBGrid::pmMainMenu() const { return d->menu; }
// An unknown name gives null here and in MenuItem, so a caller that uses the result unchecked must
// be sure of the name.
QAction *TFormBaseDBGrid::Action(const QString &name) const { return d->actions.value(name); }
QAction *TFormBaseDBGrid::MenuItem(const QString &name) const { return d->items.value(name); }
QWidget *TFormBaseDBGrid::FilterResultPanel() const { return d->filterResult; }

TListSettings *TFormBaseDBGrid::Settings() const
{
    // Built on first use with the node and session of that moment, then kept until InitListParams
    // drops it. The name comes from the virtual GetSettingsName, so several forms can share one
    // set of files.
    if (!d->settings) {
        QString name;
        GetSettingsName(name);
        d->settings = std::make_unique<TListSettings>(QLatin1String(metaObject()->className()), name, TreeNode(),
                                                      GetSession());
    }
    return d->settings.get();
}

int TFormBaseDBGrid::RowCount() const
{
    // Zero also stands for "nothing opened yet", so callers can test the count without asking
    // about the data source.
    if (d->sqlBound)
        return d->sql ? d->sql->RecordCount() : 0;
    return d->dataset->Active() ? d->dataset->RecordCount() : 0;
}

QVariant TFormBaseDBGrid::CurrentFieldValue(const QString &field) const
{
    if (d->sqlBound) {
        // On the SQL path the current row is the grid's, counted in the model and not in the
        // sorted or filtered view. On the object path the dataset keeps a cursor of its own.
        const int row = d->grid->currentSourceRow();
        return d->sql && row >= 0 ? d->sql->Value(row, field) : QVariant();
    }
    if (!d->dataset->Active() || d->dataset->IsEmpty())
        return QVariant();
    return d->dataset->FieldValue(field);
}

// --- virtual operations -------------------------------------------------------------------------------

TListBookmarks *TFormBaseDBGrid::GetBookmarkClass() { return new TFormBaseBookmark; }
// Called twice in each PairList, so an override should only append pairs and must bear being run
// again on the same list.
void TFormBaseDBGrid::AddMacros(QStringList &) {}
bool TFormBaseDBGrid::NoStoredLayout() const { return false; }
TpdReportColumnList *TFormBaseDBGrid::GetColumnSettings() { return Settings()->GetColumnSettings(); }
// An override that returns false stops DeleteExecute after the question: the locks are rolled back
// when transactions are used, and the form deletes nothing itself.
bool TFormBaseDBGrid::DeleteThroughObjects() { return true; }

bool TFormBaseDBGrid::locateRow(const QString &field, const QVariant &value, bool partial)
{
    if (d->sqlBound) {
        if (!d->sql || !d->sql->Locate(field, value, partial))
            return false;
        // The model's search moves its own current row; the grid has to be moved to it separately.
        d->grid->setCurrentSourceRow(d->sql->CurrentRow());
        return true;
    }
    // the dataset finds ids exactly and other keys by the list's own rules
    return d->dataset->Active() && d->dataset->Locate(field, value);
}

bool TFormBaseDBGrid::LocateValue(const QString &field, const QVariant &value)
{
    return locateRow(field, value, true);
}

void TFormBaseDBGrid::GetSelectedValue(QVariant &value)
{
    // The shape of the result depends on the mode: a plain value in single selection, a list in
    // multiple selection even when it holds one item, and an empty value without a key field.
    const QString key = GetKeyField();
    if (key.isEmpty()) {
        value = QVariant();
        return;
    }
    if (!IsMultiSelect()) {
        value = CurrentFieldValue(key);
        return;
    }
    // The hook replaces the values of the marked rows only in multi-select mode and while the grid
    // reports NotDeleteSelection.
    if (SelectedValueHook && d->grid->NotDeleteSelection()) {
        value = SelectedValueHook(this);
        return;
    }
    QVariantList values;
    const QList<int> rows = d->grid->selectedSourceRows();
    for (int row : rows) {
        if (d->sqlBound)
            values << d->sql->Value(row, key);
        else
            values << d->dataset->Value(row, d->dataset->FieldIndex(key));
    }
    // With nothing marked the current row counts as chosen. Marked rows with keys 5 and 9 give the
    // list 5, 9; no marks and the cursor on key 7 give a list with just 7.
    if (values.isEmpty())
        values << CurrentFieldValue(key);
    value = values;
}

bool TFormBaseDBGrid::IsMultiSelect() const
{
    return GetParams() && GetParams()->MultiSelect;
}

void TFormBaseDBGrid::SetMultiSelect(bool on)
{
    d->grid->setMultiSelect(on);
    // Kept in the parameters as well, because IsMultiSelect reads them and not the grid.
    if (Params())
        Params()->MultiSelect = on;
}

void TFormBaseDBGrid::GetFilterStr(QString &text)
{
    // Starts with a condition that can stand alone, to which the rest is appended. With "0=0", the
    // condition "Kind=2" and a pattern filter on Name, the text becomes "0=0 and (Kind=2) and (
    // Name like 'A%' ) ".
    text = ownersCondition(TreeNode());
    const QString condition = GetParamsFilter();
    // The parentheses keep an "or" inside the condition from loosening the owner restriction in
    // front of it.
    if (!condition.isEmpty())
        text += QStringLiteral(" and (") + condition + QLatin1Char(')');
    if (WhereHook) {
        const QString extra = WhereHook(this);
        if (!extra.isEmpty())
            text += QStringLiteral(" and (") + extra + QLatin1Char(')');
    }
    // The pattern filter serves one load: it is cleared as soon as it has been used. Building the
    // text twice therefore gives two different results, and the next reload shows the list without
    // the pattern.
    if (!LikeFilter.isEmpty()) {
        text += QStringLiteral(" and ( ") + LikeFilter + QStringLiteral(" ) ");
        LikeFilter.clear();
    }
    if (d->bookmarks)
        text += d->bookmarks->GetFilterStr();
    // GetTreeSQL assigns its argument instead of appending to it, so it gets a string of its own.
    // The bookmark, tree and frame parts are appended as they are and must bring their own " and
    // ".
    QString tree;
    GetTreeSQL(tree);
    text += tree;
    if (d->frame)
        text += d->frame->GetWhereStr();
}

QString TFormBaseDBGrid::FilterStr()
{
    QString text;
    GetFilterStr(text);
    return text;
}

void TFormBaseDBGrid::CreateListByFilter()
{
    // The new list belongs to the form. The pointer is overwritten without a delete, so LoadList
    // frees the previous list before it comes here.
    d->list = TPDList::CreateWhere(GetSession(), FilterStr(), GetPDClass(), GetPDListClass());
}

void TFormBaseDBGrid::SetList(TPDList *list)
{
    // Without this test, setting the same list again would delete the very object that is then
    // stored.
    if (list == d->list)
        return;
    // The dataset is closed and detached before the old list is deleted, since it still refers to
    // that list.
    if (d->dataset->PDList() == d->list) {
        d->dataset->Close();
        d->dataset->SetPDList(nullptr);
    }
    delete d->list;
    d->list = list;
}

void TFormBaseDBGrid::CreateListByType()
{
    // Reached for a non-zero list type that has no SQL file. A descendant with such types
    // overrides this and hands over its list through SetList.
    throw EFWError(QStringLiteral("%1: list type %2 has no list").arg(QLatin1String(metaObject()->className())).arg(ListType));
}

QStringList TFormBaseDBGrid::PairList()
{
    TDMSession *session = GetSession();
    TpdTree *node = TreeNode();
    // A flat list of name, value, name, value: the macros for the SQL file. Both halves of a pair
    // must be appended together, or all later pairs would shift.
    QStringList p;
    auto add = [&p](const char *name, const QString &value) { p << QLatin1String(name) << value; };
    add("FilterName", node ? node->FilterName() : QString());
    // Must come before "GetFilterStr", because building that text clears LikeFilter and this macro
    // would then be empty.
    add("LikeFilter", LikeFilter);
    add("GetFilterStr", FilterStr());
    add("ExternalFilter", d->frame ? d->frame->GetWhereStr() : QString());
    if (d->bookmarks)
        add("GetBookmarkFilterStr", d->bookmarks->GetFilterStr());
    add("GetFilterStrForTree", ownersCondition(node));
    // Starts empty and is filled only when rows were handled since the last load; asking for the
    // text also uses it up.
    QString docIds;
    GetFilterStrDocIds(docIds);
    add("GetFilterStrDocIds", docIds);
    // DateToSQL writes the dates in the form the session's database expects, so they can be pasted
    // into the query text. Each value is worked out once and used for both of its entries.
    const QString begin = session->DateToSQL(GetDateWPeriodBegin(session).toDate());
    const QString end = session->DateToSQL(GetDateWPeriodEnd(session).toDate());
    const QString work = session->DateToSQL(GetDateWork(session).toDate());
    const QString mol = idText(GetCurrentMol(session));
    const QString pdr = idText(GetCurrentPdr(session));
    const QString org = idText(GetCurrentOrg(session));
    const QString currency = IDToStr(GetBaseCurrencyID(session));
    add("DateWPeriodBegin", begin);
    add("DateWPeriodEnd", end);
    add("DateWork", work);
    add("CurrentMol", mol);
    // Keeps its default value when there is neither a hook nor a current object with a people
    // record.
    TObjectID molOrg;
    if (CurrentMolOrgHook()) {
        molOrg = CurrentMolOrgHook()(session);
    } else if (TpdMol *current = GetCurrentMol(session)) {
        if (TpdPeople *people = current->GetPeople())
            molOrg = people->GetOrgID();
    }
    add("CurrentMolOrg", IDToStr(molOrg));
    add("CurrentPdr", pdr);
    add("CurrentOrg", org);
    add("BaseCurrencyID", currency);
    AddMacros(p);
    add("DateWPeriodBegin", begin);
    add("DateWPeriodEnd", end);
    add("DateWork", work);
    add("CurrentMol", mol);
    add("CurrentPdr", pdr);
    add("CurrentOrg", org);
    add("BaseCurrencyID", currency);
    // Without a logged-in user the macro is "0", which keeps the SQL readable for the server.
    add("CurrentUser", ActiveUser() ? IDToStr(ActiveUser()->GetID()) : QStringLiteral("0"));
    AddMacros(p);
    return p;
}

void TFormBaseDBGrid::GetFilterStrDocIds(QString &text)
{
    if (DocIdsFilter.isEmpty())
        return;
    // Joined with "or", so an SQL file that places this macro after its filter still returns the
    // rows just worked on when they no longer meet that filter. "ID=5 or ID=9" becomes " or ( ID=5
    // or ID=9 ) ".
    text += QStringLiteral(" or ( ") + DocIdsFilter + QStringLiteral(" ) ");
    DocIdsFilter.clear();
}

void TFormBaseDBGrid::bindDataset()
{
    // A source that is already attached is left alone, so an ordinary reload does not give the
    // grid its model anew. Setting happens on the first load or when the list changes between the
    // two paths.
    if (d->sqlBound) {
        if (d->grid->model() != d->sql.get())
            d->grid->setModel(d->sql.get());
    } else if (d->grid->dataset() != d->dataset.get()) {
        d->grid->setDataset(d->dataset.get());
    }
}

void TFormBaseDBGrid::LoadList()
{
    // On the object path the old list goes before the new one is read: the dataset is closed and
    // detached first, then the list is deleted and the pointer cleared so that it cannot be
    // deleted twice.
    if (!d->usesColumnFile) {
        d->dataset->Close();
        d->dataset->SetPDList(nullptr);
        delete d->list;
        d->list = nullptr;
    }
    BeforeLoadList();
    TDMSession *session = GetSession();
    // The source is chosen in order: an SQL file together with a column file gives the query path;
    // an SQL file alone gives objects read by that file; a non-zero list type gives
    // CreateListByType; otherwise the filter text decides.
    const QString file = Settings()->ListSqlFile(ListType);
    if (!file.isEmpty() && d->usesColumnFile) {
        QStringList pairs = PairList();
        // The query and its model are created on the first load and reused later, which keeps the
        // grid bound and the signal connected once.
        if (!d->sql) {
            // The query path needs an SQL session; any other kind of session is refused with an
            // error before a query is made.
            auto *sqlSession = dynamic_cast<TSDSession *>(session);
            if (!sqlSession)
                throw EFWError(QStringLiteral("%1: no SQL session").arg(QLatin1String(metaObject()->className())));
            d->query.reset(sqlSession->NewQuery());
            d->sql = std::make_unique<TSDQueryModel>();
            // the after-scroll handler the dataset had stays with it across reloads
            connect(d->sql.get(), &TSDQueryModel::AfterScroll, this, [this](int row) {
                if (AfterScrollHook)
                    AfterScrollHook(row);
            });
        }
        // The model is closed before the query it reads, and opened again only when the query has
        // its new result.
        d->sql->Close();
        d->query->Close();
        OpenSQLFileByPath(session, GetPDClass(), d->query.get(), pairs, GetListParam(), QStringLiteral("Filter"), file);
        d->sql->Open(d->query.get());
        d->sqlBound = true;
        bindDataset();
        AfterListQueryOpened(pairs);
        return;
    }
    if (!file.isEmpty()) {
        d->list = TPDList::CreateBySQLFileByPath(GetPDListClass(), session, GetPDClass(), GetListParam(),
                                                 QStringLiteral("Filter"), file);
    } else if (ListType != 0) {
        CreateListByType();
    } else {
        CreateListByFilter();
    }
    d->sqlBound = false;
    d->dataset->Close();
    d->dataset->SetPDList(d->list);
    bindDataset();
    // An override may leave the list null. The dataset then stays closed and RowCount gives 0.
    if (d->list)
        d->dataset->Open();
}

void TFormBaseDBGrid::AfterListQueryOpened(const QStringList &) {}

bool TFormBaseDBGrid::HasInsertRight()
{
    // The right is asked for as if the row already belonged to the current user, who is an empty
    // name when nobody is logged in.
    return CanAccessOwnerRecords(TreeNode(), ActiveUser() ? ActiveUser()->Name() : QString());
}

bool TFormBaseDBGrid::ReservedFlag() { return false; }
// Returning true changes how the grid behaves on focus: a row is put into edit on entry, posted on
// leaving, and an empty list gets a new row at once.
bool TFormBaseDBGrid::IsInplaceEdit() { return false; }
// Called by gridEntered after it has appended a row to an empty list, with the new object and the
// master object. The row is repainted afterwards, so an override may set fields directly.
void TFormBaseDBGrid::InitNewRecord(TPDObject *, TPDObject *) {}
bool TFormBaseDBGrid::UseGridReadOnly() { return true; }
// When false, a change of tab neither saves the layout of the sheet left nor loads the one of the
// sheet entered.
bool TFormBaseDBGrid::CanSaveSheetOnChange() { return true; }
bool TFormBaseDBGrid::AllowNonTabFocus() { return false; }
// Rights on single rows are checked for a form with TParamsDBGrid in any case; true asks for the
// same checks on a form without them.
bool TFormBaseDBGrid::UseRightsCheck() { return false; }
void TFormBaseDBGrid::DoAfterPost() {}

bool TFormBaseDBGrid::HasBookmarks()
{
    return TListSettings::Exists(Settings()->SettingsBase() + QStringLiteral(".bookmark"));
}

bool TFormBaseDBGrid::AllowEditReadOnly() { return false; }
void TFormBaseDBGrid::BeforeDeleteRow(TPDObject *) {}
void TFormBaseDBGrid::GetTreeSQL(QString &text) { text = Settings()->GetTreeSQL(); }
TpdReportVColumnList *TFormBaseDBGrid::GetVColumnSettings() { return Settings()->GetVColumnSettings(); }
void TFormBaseDBGrid::GetSettingsName(QString &name) const { name = QLatin1String(metaObject()->className()); }

bool TFormBaseDBGrid::CanChangeRecord()
{
    // Without a node there are no rights to compare with, so the change is allowed; the empty-list
    // test applies only to lists opened from a node.
    if (!TreeNode())
        return true;
    if (RowCount() == 0)
        return false;
    QString owner;
    if (d->sqlBound) {
        // The SQL file has to return an "owner" column for this check; without a value the owner
        // is passed on as an empty text.
        owner = CurrentFieldValue(QStringLiteral("owner")).toString();
    } else if (TPDObject *current = d->dataset->GetCurrentObject()) {
        // The owner is read from the list's item with the same id, not from the dataset's current
        // object. If no item matches, the owner stays empty.
        for (int i = 0; d->list && i < d->list->Count(); ++i)
            if (TPDObject *item = d->list->Item(i); item->GetID() == current->GetID()) {
                owner = item->property("Owner").toString();
                break;
            }
    }
    return CanAccessOwnerRecords(TreeNode(), owner);
}

void TFormBaseDBGrid::RefreshList()
{
    // Reads the rows again without clearing the session's caches or building a new list, unlike
    // the user's refresh action.
    RefreshExecute(false);
}

bool TFormBaseDBGrid::CheckInsertRight()
{
    if (HasInsertRight())
        return true;
    QMessageBox::information(this, FrameworkTexts().sMs_Warning, FrameworkTexts().sMs_Form_Base_No_Right_Add_Record);
    return false;
}

void TFormBaseDBGrid::BeforeLoadList() {}

// --- refresh ----------------------------------------------------------------------------------------

void TFormBaseDBGrid::RefreshExecute(bool byAction)
{
    if (!d->loadAllowed)
        return;
    d->grid->setUpdatesEnabled(false);
    // The id is noted before the rows are replaced, since afterwards the old row number may point
    // to another record.
    const QVariant key = CurrentFieldValue(QStringLiteral("ID"));
    try {
        // The refresh action on a form with parameters clears the caches and builds the list anew,
        // so filters are applied again. Otherwise the open query is run again, or the dataset is
        // reopened over the same list object.
        if (byAction && Params()) {
            GetSession()->ClearCaches();
            LoadList();
        } else if (d->sqlBound) {
            d->sql->Requery();
        } else if (d->dataset->PDList()) {
            d->dataset->Close();
            d->dataset->Open();
        }
    } catch (...) {
        // Painting is switched on again before the error goes on; the grid would stay frozen
        // otherwise.
        d->grid->setUpdatesEnabled(true);
        throw;
    }
    // The search for the id is exact, not partial. A record that has vanished or fallen out of the
    // filter is simply not found.
    if (key.isValid() && !key.isNull() && RowCount() > 0)
        locateRow(QStringLiteral("ID"), key, false);
    d->grid->setUpdatesEnabled(true);
    // The panel above the grid shows the filter in words and disappears when there is nothing to
    // describe.
    if (d->frame) {
        const QString text = d->frame->GetDescription();
        d->filterResult->setText(text);
        d->filterResult->setVisible(!text.isEmpty());
    }
}

void TFormBaseDBGrid::FilterConfirmed()
{
    // An administrator's list with a filter frame waits for this permission. Modified is cleared
    // before the refresh because the values are about to be applied, so closing the frame later
    // does not reload for nothing.
    d->loadAllowed = true;
    if (d->frame)
        d->frame->Modified = false;
    Action(QStringLiteral("aRefresh"))->trigger();
}

void TFormBaseDBGrid::SetListReadOnly(bool on)
{
    d->listReadOnly = on;
    // The grid stays open for editing on a read-only list when the form's edit mode and
    // AllowEditReadOnly permit it.
    ApplyGridReadOnly(on && !editAllowedReadOnly());
    refreshActions();
}

void TFormBaseDBGrid::ApplyGridReadOnly(bool on)
{
    SetGridReadOnly(d->grid, on, this);
}

bool TFormBaseDBGrid::NoCtrlEnter()
{
    return d->grid->NotDeleteSelection();
}

// --- show -------------------------------------------------------------------------------------------------

void TFormBaseDBGrid::FormShow()
{
    TpdTree *node = TreeNode();
    // 1. the tool bar
    if (d->listReadOnly || !node || node->ShowToolbar() == 1)
        d->toolbar->hide();
    d->toolbar->findChild<QAction *>(QStringLiteral("bExportPdfPlace"))->setVisible(false);
    // 2. bookmarks
    if (HasBookmarks()) {
        // The tabs beyond the first are removed, so that loading the bookmarks begins with a
        // single tab even when the form is shown again.
        while (d->sheets->count() > 1)
            d->sheets->removeTab(d->sheets->count() - 1);
        d->bookmarks.reset(GetBookmarkClass());
        if (d->bookmarks)
            d->bookmarks->Load(this);
    }
    // 3. the filter frame
    const QString base = Settings()->SettingsBase();
    // A frame set from outside is kept, and without a registered maker none is built. When both
    // files exist, ".filter_control" is taken before ".filter".
    if (!d->frame && ListFilterFrameMaker()) {
        QString file;
        bool control = false;
        if (TListSettings::Exists(base + QStringLiteral(".filter_control"))) {
            file = base + QStringLiteral(".filter_control");
            control = true;
        } else if (TListSettings::Exists(base + QStringLiteral(".filter"))) {
            file = base + QStringLiteral(".filter");
        }
        if (!file.isEmpty()) {
            d->frame.reset(ListFilterFrameMaker()(this, file, control));
            if (d->frame) {
                d->frame->FilterFile = file;
                // A script written for the session's engine wins; the common ".filter.sql" name is
                // used when there is none.
                const QString script = base + QStringLiteral(".filter.sql");
                d->frame->ScriptFile = TListSettings::Exists(script + kindSql(GetSession()))
                    ? script + kindSql(GetSession())
                    : script;
                RunGuarded([&] { d->frame->ValuesFile = Settings()->GetUserLayoutFolder() + QStringLiteral("/Settings.list"); });
                const QString text = d->frame->GetDescription();
                d->filterResult->setText(text);
                d->filterResult->setVisible(!text.isEmpty());
            }
        }
    }
    // 4. the design layout
    if (!d->designTaken) {
        // Taken once and before the columns are touched, so a second show does not mistake the
        // user's layout for the original one.
        d->design = d->grid->saveLayout();
        d->designTaken = true;
    }
    // 5. column-file mode
    bool collapse = false;
    if (d->usesColumnFile) {
        // A column file without an SQL file for this list type just renames the grid's own
        // columns. Clearing the flag sends LoadList down the object path.
        if (Settings()->ListSqlFile(ListType).isEmpty()) {
            RenameColumns(d->grid, GetColumnSettings());
            d->usesColumnFile = false;
        } else {
            // Goes from the last column to the first, so a removal does not shift the indexes
            // still to come. Columns without a field, such as the row number, and those tagged 1
            // stay.
            for (int c = d->grid->columnCount() - 1; c >= 0; --c) {
                const GridColumn col = d->grid->column(c);
                if (!col.fieldName.isEmpty() && col.tag != 1)
                    d->grid->removeColumn(c);
            }
            for (int b = 1; b < d->grid->bandCount(); ++b)
                d->grid->setBandVisible(b, false);
            if (d->grid->bandCount() > 0)
                d->grid->setBandVisible(0, true);
            // The user was refused: the rest of the show is skipped, so nothing is loaded, and the
            // form closes by the timer set there.
            if (!BuildColumnFileColumns(collapse))
                return;
        }
    }
    // 6. the vertical grid
    if (d->hasVerticalGrid)
        BuildVerticalGrid(d->vgrid, GetVColumnSettings());
    // 7. the dialog's show
    TFormBaseDB::FormShow();
    // 8. the data source and the caption
    if (!d->grid->model())
        bindDataset();
    if (GetParams() && !GetParams()->Caption.isEmpty())
        setWindowTitle(GetParams()->Caption);
    // 10. read-only state on the grid
    if (UseGridReadOnly())
        ApplyGridReadOnly(listIsReadOnly() && !editAllowedReadOnly());
    // 11. multi-select
    QAction *multi = MenuItem(QStringLiteral("pmMultiSelect"));
    // The parameters come first: here just the menu mark is set, and LoadSettings passes the mode
    // to the grid. The mark kept from an earlier run counts only when the item is visible.
    if (IsMultiSelect())
        multi->setChecked(true);
    else if (multi->isVisible())
        SetMultiSelect(multi->isChecked());
    // 12. administration
    MenuItem(QStringLiteral("miAdministrator"))->setVisible(IsAdministrator());
    MenuItem(QStringLiteral("miOther"))->setVisible(IsAdministrator() || (node && IsTreeAdmin(node)));
    Action(QStringLiteral("aShowPD"))->setEnabled(IsAdministrator() || BrxAdminMode());
    // 13. focus
    FocusOnShow();
    // 14. the current sheet and its settings
    QStringList captions;
    int current = 0;
    // Stored captions are ignored with bookmarks, which bring their own tabs. The first caption
    // renames the tab made in the constructor, and the others add tabs.
    if (Settings()->ReadTabCaptions(&captions, &current) && !captions.isEmpty() && !d->bookmarks) {
        d->sheets->setTabText(0, captions.first());
        for (int i = 1; i < captions.size(); ++i)
            d->sheets->addTab(captions.at(i));
        CurrentSheetOnLoad = current;
    }
    // A stored index that no longer fits falls back to the first sheet: index 5 with three tabs
    // gives 0.
    d->sheets->setCurrentIndex(CurrentSheetOnLoad >= 0 && CurrentSheetOnLoad < d->sheets->count() ? CurrentSheetOnLoad : 0);
    SheetChosen();
    // On the first show loadAllowed is still false, so this applies the layout without reading
    // rows; the load comes further down.
    RunGuarded([this] { LoadSettings(GetSheetName()); });
    d->shownSheet = GetSheetName();
    // From here on a change of tab saves and loads layouts. The tab changes made above only
    // updated the remembered caption.
    d->sheetsLive = true;
    // 15. load permission
    if (!d->frame) {
        d->loadAllowed = true;
    } else if (IsAdministrator()) {
        // An administrator's list with a filter frame is not loaded on show: loadAllowed stays
        // false, so the refresh triggered below returns at once until FilterConfirmed. Everybody
        // else gets the rows right away.
        d->frame->Modified = true;
        Action(QStringLiteral("aLikeFind"))->setEnabled(true);
    } else {
        d->loadAllowed = true;
    }
    // 16. the first load
    const bool open = d->sqlBound ? (d->sql && d->sql->Active()) : d->dataset->Active();
    // With bookmarks the list is read again even if it is open, because the chosen bookmark adds
    // to the filter.
    if (!open || d->bookmarks)
        Action(QStringLiteral("aRefresh"))->trigger();
    // 9. the start row (once the rows are there)
    const QVariant value = GetLocateValue();
    if (value.isValid() && !value.isNull() && RowCount() > 0 && !GetKeyField().isEmpty())
        LocateValue(GetKeyField(), value);
    if (collapse)
        d->grid->collapseAll();
    // 17. colours
    ColourOnShow();
    ArrangeToolButtons();
    refreshActions();
    // 18. an MDI list is maximised on its first show only
    if (MdiSubWindow() && !ShownOnce) {
        MdiSubWindow()->showMaximized();
        ShownOnce = true;
    }
}

bool TFormBaseDBGrid::BuildColumnFileColumns(bool &collapse)
{
    BuildColumns(d->grid, GetColumnSettings(), TreeNode(), {}, Settings()->GetBands());
    try {
        // One call with two answers: the result says whether groups start collapsed, and an
        // exception says that this user may not see the list.
        collapse = Settings()->CheckIni();
    } catch (const std::exception &e) {
        // the list is not for this user: it does not open
        d->refused = true;
        ShowMessage(ExceptionMessage(e));
        // The form is still inside its own show here, so closing waits until control is back in
        // the event loop.
        QTimer::singleShot(0, this, [this] {
            if (MdiSubWindow())
                MdiSubWindow()->close();
            else
                reject();
        });
        return false;
    }
    return true;
}

void TFormBaseDBGrid::FocusOnShow()
{
    d->grid->focusFirstEditableColumn(AllowNonTabFocus());
}

void TFormBaseDBGrid::ColourOnShow()
{
    const QColor color = GlobalFormColor();
    // Without a valid program-wide colour the widgets keep their normal palette.
    if (!color.isValid())
        return;
    for (QWidget *w : {static_cast<QWidget *>(d->toolbar), static_cast<QWidget *>(BottomPanel()),
                       static_cast<QWidget *>(d->sheets)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, color);
        pal.setColor(QPalette::Button, color);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
}

void TFormBaseDBGrid::SheetChosen() {}

// --- settings ----------------------------------------------------------------------------------------

QString TFormBaseDBGrid::GetSheetName() const
{
    // The caption is also the key of the stored layout, so two sheets with the same caption would
    // share one.
    return d->sheets->tabText(d->sheets->currentIndex());
}

void TFormBaseDBGrid::SaveSettings(const QString &sheet)
{
    if (SaveSettingsHook)
        SaveSettingsHook(this, sheet);
    SaveSheetLayout(sheet);
}

void TFormBaseDBGrid::SaveSheetLayout(const QString &sheet)
{
    Settings()->SaveGridLayout(d->grid, sheet);
}

void TFormBaseDBGrid::LoadSheetLayout(const QString &sheet)
{
    // The original layout is passed along only after it has been taken; before that the pointer is
    // null.
    Settings()->LoadGridLayout(d->grid, sheet, d->designTaken ? &d->design : nullptr, NoStoredLayout());
}

void TFormBaseDBGrid::LoadSettings(const QString &sheet)
{
    LoadSheetLayout(sheet);
    // A stored layout must not decide the selection mode of a form opened with parameters, so the
    // mode from the parameters is applied again after loading.
    if (GetParams()) {
        d->grid->view()->setFocus();
        SetMultiSelect(IsMultiSelect());
    }
    // Rows already shown are read again under the new layout, and the cursor returns to the same
    // id. Before the first permitted load this part is skipped.
    if (d->loadAllowed && RowCount() > 0) {
        const QVariant id = CurrentFieldValue(QStringLiteral("ID"));
        RefreshExecute(false);
        if (id.isValid())
            locateRow(QStringLiteral("ID"), id, false);
    }
}

void TFormBaseDBGrid::closeEvent(QCloseEvent *event)
{
    // Saving after a refusal would write the bare grid over the user's stored layout.
    if (!d->refused) {
        RunGuarded([this] {
            QStringList captions;
            for (int i = 0; i < d->sheets->count(); ++i)
                captions << d->sheets->tabText(i);
            // Tabs that come from bookmarks are not the user's own sheets, so their captions are
            // not stored.
            if (!d->bookmarks)
                Settings()->WriteTabCaptions(captions, d->sheets->currentIndex());
            SaveSettings(GetSheetName());
        });
    }
    TFormBaseDB::closeEvent(event);
}

void TFormBaseDBGrid::exportExecute()
{
    ExportGrid(this, d->grid);
}

void TFormBaseDBGrid::printExecute()
{
    PrintGrid(d->grid, windowTitle());
}

// --- record actions ----------------------------------------------------------------------------------

namespace {

bool editingState(TPDListDataset *dataset)
{
    return dataset->State() == TPDListDataset::dsEdit || dataset->State() == TPDListDataset::dsInsert;
}

// Hands a double click on a row of the grid to the form instead of the grid.
class DoubleClickFilter : public QObject
{
public:
    DoubleClickFilter(GridView *view, std::function<void()> handler)
        : QObject(view)
        , m_view(view)
        , m_handler(std::move(handler))
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning false lets the view handle the event as usual. That covers other buttons and a
        // double click on the empty space below the rows.
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_view->indexAt(mouse->position().toPoint()).isValid())
            return false;
        m_handler();
        return true;
    }

private:
    GridView *m_view;
    std::function<void()> m_handler;
};

QString idFieldOf(TDMSession *session, TPDClass cls)
{
    // The condition in ForEachSelected needs the key's name in the database; a class without a
    // mapper is taken to use "ID".
    TDMObject *mapper = GetDMObject(session, cls, true);
    return mapper ? DMIdFieldName(mapper) : QStringLiteral("ID");
}

} // namespace

void TFormBaseDBGrid::SetActionHandler(const QString &action, const std::function<void()> &handler)
{
    // An empty function removes the entry, and the action then does nothing when triggered,
    // because runAction finds no handler.
    if (handler)
        d->handlers.insert(action, handler);
    else
        d->handlers.remove(action);
    if (action == QLatin1String("aForm"))
        Action(action)->setEnabled(bool(handler));
}

bool TFormBaseDBGrid::HasActionHandler(const QString &action) const
{
    return d->handlers.contains(action);
}

std::function<void()> TFormBaseDBGrid::ActionHandler(const QString &action) const
{
    return d->handlers.value(action);
}

void TFormBaseDBGrid::runAction(const QString &name)
{
    // Works on a copy of the handler, so a handler may replace or remove itself in the map while
    // it runs.
    const auto handler = d->handlers.value(name);
    if (handler)
        RunGuarded(handler);
}

TPDListDataset *TFormBaseDBGrid::Dataset() const
{
    return d->dataset.get();
}

bool TFormBaseDBGrid::IsEditing() const
{
    // The rows of an SQL query have no edit state, so the answer there is false whatever the
    // unused dataset holds.
    return !d->sqlBound && editingState(d->dataset.get());
}

bool TFormBaseDBGrid::listIsReadOnly() const
{
    return d->listReadOnly || IsReadOnly();
}

bool TFormBaseDBGrid::editAllowedReadOnly() const
{
    // The cast is needed because AllowEditReadOnly is a non-const virtual while this question is
    // asked from const methods.
    return GetEditMode() == 1 && const_cast<TFormBaseDBGrid *>(this)->AllowEditReadOnly();
}

TPDObject *TFormBaseDBGrid::currentObject(std::unique_ptr<TPDObject> &owned)
{
    // Here the object belongs to the dataset and the owned pointer stays empty.
    if (!d->sqlBound) {
        if (!d->dataset->Active() || d->dataset->IsEmpty())
            return nullptr;
        return d->dataset->GetCurrentObject();
    }
    const QVariant id = CurrentFieldValue(QStringLiteral("ID"));
    if (!id.isValid() || id.isNull())
        return nullptr;
    // On the SQL path an object is created from the row's id and handed to the caller's pointer.
    // The returned address is valid only as long as that pointer lives, and each call makes a new
    // object.
    owned.reset(TPDObject::CreateById(GetPDClass(), GetSession(), StrToID(id.toString())));
    return owned.get();
}

QList<int> TFormBaseDBGrid::targetRows() const
{
    // Rows are numbers in the data source, not positions on the screen. Marked rows win; without
    // any the current row is taken; an empty list gives no rows, and callers must be ready for
    // that.
    QList<int> rows;
    if (d->grid->isMultiSelect())
        rows = d->grid->selectedSourceRows();
    if (rows.isEmpty()) {
        const int row = d->sqlBound ? d->grid->currentSourceRow() : d->dataset->CurrentRow();
        if (row >= 0 && RowCount() > 0)
            rows << row;
    }
    return rows;
}

void TFormBaseDBGrid::makeRowCurrent(int row)
{
    if (d->sqlBound)
        d->grid->setCurrentSourceRow(row);
    else
        d->dataset->SetCurrentRow(row);
}

void TFormBaseDBGrid::refreshActions()
{
    // the enabling is advisory: a failure in it leaves the actions as they were
    try {
        UpdateActions();
    } catch (...) {
    }
}

void TFormBaseDBGrid::UpdateActions(TPDListDataset *dataset)
{
    // The states are left alone on lists with a column file, since the checks below need the
    // dataset's objects.
    if (d->sqlBound || d->usesColumnFile)
        return;
    if (!dataset)
        dataset = d->dataset.get();
    TPDObject *current = dataset->Active() && !dataset->IsEmpty() ? dataset->GetCurrentObject() : nullptr;
    const bool inserting = dataset->State() == TPDListDataset::dsInsert;
    const bool readOnly = listIsReadOnly();
    auto set = [this](const char *name, bool on) {
        QAction *a = Action(QLatin1String(name));
        // An action whose "Tag" property is not 0 is exempt: its state is set elsewhere and not
        // changed here.
        if (a->property("Tag").toInt() == 0)
            a->setEnabled(on);
    };
    set("aEdit", current && HasActionHandler(QStringLiteral("aEdit")) && (!readOnly || editAllowedReadOnly())
                     && !inserting && current->CanEdit());
    set("aInsert", HasActionHandler(QStringLiteral("aInsert")) && !readOnly && !inserting);
    set("aDelete", current && HasActionHandler(QStringLiteral("aDelete")) && !readOnly && !inserting
                       && current->CanDelete());
    const bool form = current && HasActionHandler(QStringLiteral("aForm"));
    set("aForm", form);
    MenuItem(QStringLiteral("miForm"))->setShortcut(form ? QKeySequence(Qt::Key_F3) : QKeySequence());
    set("aCopy", !readOnly && current && HasActionHandler(QStringLiteral("aCopy")));
    // The user can switch the grid's filter without the action, so the mark is taken from the
    // grid.
    Action(QStringLiteral("aFilter"))->setChecked(d->grid->isFilterActive() && d->grid->isFilterRowVisible());
}

void TFormBaseDBGrid::EditExecute()
{
    if (listIsReadOnly() && !editAllowedReadOnly())
        return;
    std::unique_ptr<TPDObject> owned;
    TPDObject *object = currentObject(owned);
    if (!object || !object->CanEdit())
        return;
    // The same command that starts an edit also ends it: a second call posts the row instead of
    // editing it again.
    if (IsEditing()) {
        d->dataset->Post();
        return;
    }
    if ((GetParams() || UseRightsCheck()) && !CanChangeRecord())
        throw EFWError(FrameworkTexts().sMs_Form_Base_No_Right_Edit_Record);
    // Every edit holds the row: a row another session changed since it was read is refused
    // here instead of being overwritten by the save.
    if (object->HasID() && !CheckObjectState(object->Lock()))
        return;
    if (d->sqlBound)
        return; // the rows of a column file are not edited in the grid
    d->dataset->Edit();
    // Stays in the current column if it can be edited, otherwise goes to the next one that can.
    MoveToNextEditableColumn(d->grid->currentColumn(), true);
}

void TFormBaseDBGrid::InsertExecute()
{
    // The cursor goes to the first visible column before the new row is added; the editable column
    // is chosen at the end.
    const QList<int> cols = d->grid->visibleColumns();
    if (!cols.isEmpty() && d->grid->currentSourceRow() >= 0)
        d->grid->setCurrentSourceRow(d->grid->currentSourceRow(), cols.first());
    if (GetParams() || UseRightsCheck()) {
        if (listIsReadOnly() || !CheckInsertRight())
            return;
    }
    if (d->sqlBound || !d->dataset->Active())
        return;
    // The source is fetched before Append, because the new row becomes the current one and the old
    // row could no longer be asked for.
    TPDObject *source = d->copying && !d->dataset->IsEmpty() ? d->dataset->GetCurrentObject() : nullptr;
    d->grid->setUpdatesEnabled(false);
    try {
        d->dataset->Append();
        if (source) {
            if (TPDObject *made = d->dataset->GetCurrentObject()) {
                // Assign fills the object directly, past the dataset, so the dataset must be told
                // that the row has changed.
                made->Assign(source);
                d->dataset->RowChanged(d->dataset->CurrentRow());
            }
        }
    } catch (...) {
        d->grid->setUpdatesEnabled(true);
        throw;
    }
    d->grid->setUpdatesEnabled(true);
    FocusFirstEditableColumn();
}

void TFormBaseDBGrid::CopyExecute()
{
    // the insert handler with the current row as the source
    d->copying = true;
    // The flag is taken back on both ways out; left set, the next plain insert would copy the
    // current row.
    try {
        InsertExecute();
    } catch (...) {
        d->copying = false;
        throw;
    }
    d->copying = false;
}

void TFormBaseDBGrid::DeleteExecute()
{
    if (listIsReadOnly())
        return;
    if (!d->sqlBound && (!d->dataset->Active() || d->dataset->IsEmpty()))
        return;
    // While a row is being edited nothing is deleted, except in in-place mode, where a row is in
    // edit nearly all the time.
    if (!d->sqlBound && IsEditing() && !IsInplaceEdit())
        return;
    const QList<int> rows = targetRows();
    if (rows.isEmpty())
        return;
    TDMSession *session = GetSession();
    // every row is checked before anything goes: one refusal deletes nothing
    QList<TObjectID> ids;
    // Rights and locks are checked with TParamsDBGrid or when UseRightsCheck asks for it;
    // CanDelete is asked for in any case.
    const bool check = GetParams() || UseRightsCheck();
    // The check below makes each row current in turn, so the cursor and the selection setting are
    // noted here and put back by restore. Keeping the selection stops those moves from clearing
    // the marks.
    const int kept = d->sqlBound ? d->grid->currentSourceRow() : d->dataset->CurrentRow();
    const bool keptSelection = d->grid->keepSelection();
    d->grid->setKeepSelection(true);
    auto restore = [&] {
        if (kept >= 0 && kept < RowCount())
            makeRowCurrent(kept);
        d->grid->setKeepSelection(keptSelection);
    };
    auto refuse = [&] {
        restore();
        // the locks the check took go with the transaction
        if (UseTransactions())
            session->Rollback();
    };
    try {
        for (int row : rows) {
            // CanChangeRecord reads the current row, so the cursor has to stand on the row being
            // checked.
            makeRowCurrent(row);
            std::unique_ptr<TPDObject> owned;
            TPDObject *object = currentObject(owned);
            if (!object || !object->CanDelete()) {
                refuse();
                return;
            }
            if (check) {
                if (!CanChangeRecord())
                    throw EFWError(FrameworkTexts().sMs_Form_Base_No_Right_Delete_Record);
                if (!CheckObjectState(object->Lock())) {
                    refuse();
                    return;
                }
            }
            // Ids are collected instead of row numbers, because the numbers shift as soon as the
            // first row is gone.
            ids << object->GetID();
        }
    } catch (...) {
        refuse();
        throw;
    }
    restore();
    // The locks taken during the check are still held while the question is open; a "no" releases
    // them through the rollback.
    if (ConfirmDelete && !AskYesNo(FrameworkTexts().sMs_Del_Question, TQuestionKind::Confirmation)) {
        if (UseTransactions())
            session->Rollback();
        return;
    }
    if (!DeleteThroughObjects()) {
        if (UseTransactions())
            session->Rollback();
        return;
    }
    d->grid->setUpdatesEnabled(false);
    if (d->sqlBound) {
        try {
            // From the last chosen row to the first. All rows share one commit, so with
            // transactions a failure on any of them brings the others back too.
            for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
                std::unique_ptr<TPDObject> object(TPDObject::CreateById(GetPDClass(), session, *it));
                object->BeforeDelete(this);
                object->Delete();
            }
            if (UseTransactions())
                session->Commit();
        } catch (...) {
            // what could not go stays; the refreshed list shows it
            if (UseTransactions())
                session->Rollback();
        }
        d->grid->setUpdatesEnabled(true);
        Action(QStringLiteral("aRefresh"))->trigger();
        return;
    }
    try {
        // Each row is found again by its id, and one that has gone meanwhile is skipped. Unlike
        // the SQL path, the commit sits in the afterDelete handler, so with transactions every
        // deletion is committed on its own and an error leaves the earlier ones done.
        for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
            if (!d->dataset->Locate(QStringLiteral("ID"), IDToStr(*it)))
                continue;
            BeforeDeleteRow(d->dataset->GetCurrentObject());
            d->dataset->Delete();
        }
    } catch (...) {
        d->grid->setUpdatesEnabled(true);
        throw;
    }
    d->grid->setUpdatesEnabled(true);
    d->grid->clearSelection();
    RefreshList();
}

void TFormBaseDBGrid::SaveExecute()
{
    if (IsEditing())
        d->dataset->Post();
}

// --- in-place editing -----------------------------------------------------------------------------------

void TFormBaseDBGrid::bindEditing()
{
    TPDListDataset *ds = d->dataset.get();
    // The grid's editing options are switched before the dataset enters the edit state and back
    // after the post or cancel, so they frame the whole edit.
    auto before = [this] { switchEditOptions(true); };
    connect(ds, &TPDListDataset::beforeEdit, this, before);
    connect(ds, &TPDListDataset::beforeInsert, this, before);
    connect(ds, &TPDListDataset::afterPost, this, [this] {
        RunGuarded([this] {
            // Runs before the commit, so what an override writes here belongs to the same
            // transaction as the posted row.
            DoAfterPost();
            if (UseTransactions())
                GetSession()->Commit();
        });
        switchEditOptions(false);
    });
    connect(ds, &TPDListDataset::afterCancel, this, [this] {
        RunGuarded([this] {
            if (UseTransactions())
                GetSession()->Rollback();
        });
        switchEditOptions(false);
    });
    connect(ds, &TPDListDataset::afterDelete, this, [this] {
        RunGuarded([this] {
            if (UseTransactions())
                GetSession()->Commit();
        });
    });
    connect(ds, &TPDListDataset::stateChanged, this, [this](TPDListDataset::TDataSetState state) {
        // Del reaches the cell editor while a row is edited
        const bool editing = state == TPDListDataset::dsEdit || state == TPDListDataset::dsInsert;
        QAction *del = Action(QStringLiteral("aDelete"));
        if (editing)
            del->setShortcuts({QKeySequence(Qt::Key_F8)});
        else
            del->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_F8)});
        refreshActions();
    });
    connect(ds, &TPDListDataset::newRecord, this, [this] {
        // one field and its value, or "A;B" and a value each
        const QStringList fields = GetDefaultField().split(u';', Qt::SkipEmptyParts);
        // Fields "A;B" with the values 1, 2 give A=1 and B=2, and a missing value becomes an empty
        // one. A single field gets the value as it is, so it is not unpacked as a list.
        const QVariantList values = fields.size() > 1 ? GetDefaultValue().toList() : QVariantList {GetDefaultValue()};
        // Names the dataset does not know are passed over, and each field is set under its own
        // guard, so one bad value does not stop the others.
        for (int i = 0; i < fields.size(); ++i)
            if (d->dataset->FieldIndex(fields.at(i)) >= 0)
                RunGuarded([this, &fields, &values, i] { d->dataset->SetFieldValue(fields.at(i), values.value(i)); });
    });
    connect(ds, &TPDListDataset::afterOpen, this, [this] { refreshActions(); });
    connect(ds, &TPDListDataset::currentRowChanged, this, [this](int row, int previous) {
        refreshActions();
        // Applies only in in-place mode and while the grid has the focus. The pending flag keeps
        // several quick moves from queueing more than one edit.
        if (row < 0 || row == previous || !IsInplaceEdit() || !d->inside || d->inplaceEditPending)
            return;
        // a new row in in-place mode is edited at once, once the move has ended
        d->inplaceEditPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                d->inplaceEditPending = false;
                // Checked again because the list may have been emptied or an edit started between
                // the move and this queued call.
                if (!IsEditing() && RowCount() > 0)
                    RunGuarded([this] { EditExecute(); });
            },
            Qt::QueuedConnection);
    });
    connect(d->grid, &DataGrid::gridEntered, this, [this] { gridEntered(); });
    connect(d->grid, &DataGrid::gridLeft, this, [this] { gridLeft(); });
    connect(d->grid, &DataGrid::currentColumnChanged, this, [this](int column, int previous) {
        if (column < 0 || column == previous || !IsEditing())
            return;
        // Just button columns reached during an edit are of interest here.
        const GridColumn col = d->grid->column(column);
        if (col.kind() != GridColumnKind::Button)
            return;
        const int row = d->grid->currentSourceRow();
        const QVariant value = d->dataset->FieldValue(col.fieldName);
        if (col.readOnly && (value.isNull() || value.toString().isEmpty())) {
            // an empty read-only button column is filled by its button; the cursor stays
            d->grid->setCurrentSourceRow(row, previous >= 0 ? previous : column);
            Q_EMIT d->grid->buttonClicked(column, row, 0);
        }
    });
    // Mouse events of an item view arrive at its viewport, so a filter on the view itself would
    // not see the double click.
    d->grid->view()->viewport()->installEventFilter(new DoubleClickFilter(d->grid->view(), [this] {
        RunGuarded([this] { DBGridDblClick(); });
    }));
}

void TFormBaseDBGrid::switchEditOptions(bool editing)
{
    if (editing == d->editOptions)
        return;
    d->editOptions = editing;
    // Marks are dropped at the start of an edit unless the selection is being kept on purpose, as
    // during the checks of DeleteExecute.
    if (editing && !d->grid->keepSelection())
        d->grid->clearSelection();
    // Incremental search would take the typed letters for itself, so it is off while a cell is
    // edited.
    d->grid->setIncrementalSearch(!editing);
    d->grid->setEditing(editing);
    d->grid->setEnterMovesToNextCell(editing);
    d->grid->setButtonsAlwaysShown(editing);
}

void TFormBaseDBGrid::gridEntered()
{
    // Set before the tests below, because the currentRowChanged handler relies on it even when
    // nothing is started here.
    d->inside = true;
    // a chooser picks a row: it neither edits in place nor appends a blank row
    if (!IsInplaceEdit() || d->sqlBound || !d->dataset->Active() || IsEditing() || !GetKeyField().isEmpty())
        return;
    RunGuarded([this] {
        // A list with rows opens the current one for editing. An empty one gets a first row,
        // unless it is read-only.
        if (RowCount() > 0) {
            EditExecute();
        } else if (!listIsReadOnly()) {
            d->dataset->Append();
            InitNewRecord(d->dataset->GetCurrentObject(), GetMasterObject());
            d->dataset->RowChanged(d->dataset->CurrentRow());
            FocusFirstEditableColumn();
        }
    });
    // The grey header marks the grid as active; gridLeft gives the default palette back.
    QPalette pal = d->grid->header()->palette();
    pal.setColor(QPalette::Button, QColor(Qt::lightGray));
    d->grid->header()->setPalette(pal);
}

void TFormBaseDBGrid::gridLeft()
{
    d->inside = false;
    if (!IsInplaceEdit())
        return;
    // a question or message of the form's own takes the focus for a moment: the row stays
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != this)
        return;
    if (IsEditing()) {
        // True takes the typed text into the row before it is posted; cancelRow passes false to
        // drop it.
        d->grid->closeCurrentEditor(true);
        RunGuarded([this] { d->dataset->Post(); });
    }
    d->grid->header()->setPalette(QPalette());
}

void TFormBaseDBGrid::cancelRow()
{
    d->grid->closeCurrentEditor(false);
    d->dataset->Cancel();
}

void TFormBaseDBGrid::FocusFirstEditableColumn()
{
    // The search begins before the first column, hence -1. No editable column or no row leaves the
    // cursor where it is.
    const int column = d->grid->nextEditableColumn(-1, true, AllowNonTabFocus());
    if (column >= 0 && d->grid->currentSourceRow() >= 0)
        d->grid->setCurrentSourceRow(d->grid->currentSourceRow(), column);
}

void TFormBaseDBGrid::MoveToNextEditableColumn(int column, bool fromThis)
{
    const int row = d->grid->currentSourceRow();
    // The third source of -1 besides "no column left" is a missing row; the test after this block
    // tells the two apart.
    const int next = row >= 0 ? d->grid->nextEditableColumn(column, fromThis, AllowNonTabFocus()) : -1;
    if (next >= 0) {
        if (next != d->grid->currentColumn())
            d->grid->setCurrentSourceRow(row, next);
        return;
    }
    if (row < 0)
        return;
    // past the last column: the row is posted and the next one taken
    d->grid->closeCurrentEditor(true);
    if (IsEditing())
        d->dataset->Post();
    if (RowCount() == 0)
        return;
    const QList<int> cols = d->grid->visibleColumns();
    d->grid->setCurrentSourceRow(row, cols.isEmpty() ? 0 : cols.first());
    // The next row is taken in displayed order. If source row 12 stands at position 3, position 4
    // may hold source row 7, and that is where the cursor goes.
    const int position = d->grid->proxy()->positionOfSourceRow(d->grid->currentSourceRow());
    const int below = d->grid->proxy()->sourceRowAt(position + 1);
    // On the last displayed row the cursor stays in the first column and no new row is added.
    if (below < 0)
        return;
    d->grid->setCurrentSourceRow(below, cols.isEmpty() ? 0 : cols.first());
    // In in-place mode the change of row already queues an edit, so the action is triggered only
    // outside it.
    if (!IsInplaceEdit())
        Action(QStringLiteral("aEdit"))->trigger();
}

// --- keys and mouse ---------------------------------------------------------------------------------------

bool TFormBaseDBGrid::FormKeyDown(QKeyEvent *event)
{
    QWidget *focus = QApplication::focusWidget();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool ctrlEnter = enter && (event->modifiers() & Qt::ControlModifier);
    // Ctrl+Enter is kept from the grid and goes to the base dialog even when the grid has the
    // focus. Other keys reach the dialog only if the grid does not use them.
    if (!ctrlEnter && focus && d->grid->isAncestorOf(focus) && DBGridKeyDown(event))
        return true;
    return TFormBaseDB::FormKeyDown(event);
}

bool TFormBaseDBGrid::DBGridKeyDown(QKeyEvent *event)
{
    // Keys of the numeric pad carry an extra modifier; without removing it the pad's Enter would
    // not count as plain Enter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool editing = IsEditing();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier)
            return false;
        // During an edit Enter walks to the next editable cell, and at other times it does what a
        // double click does.
        if (editing)
            RunGuarded([this] { MoveToNextEditableColumn(d->grid->currentColumn(), false); });
        else
            RunGuarded([this] { DBGridDblClick(); });
        return true;
    case Qt::Key_Escape:
        if (mods != Qt::NoModifier)
            return false;
        if (editing) {
            RunGuarded([this] { cancelRow(); });
            return true;
        }
        // In a dialog Escape presses Cancel. An MDI list does not use the key, so it stays open to
        // the base class.
        if (!MdiSubWindow()) {
            btnCancel()->click();
            return true;
        }
        return false;
    case Qt::Key_Down:
        // Alt+Down during an edit presses the button of a button column, and the key is used up in
        // other columns too.
        if (mods == Qt::AltModifier && editing) {
            const int column = d->grid->currentColumn();
            if (column >= 0 && d->grid->column(column).kind() == GridColumnKind::Button)
                Q_EMIT d->grid->buttonClicked(column, d->grid->currentSourceRow(), 0);
            return true;
        }
        return false;
    case Qt::Key_Insert:
        if (mods == Qt::ControlModifier && !editing)
            return false; // the grid copies the rows
        // The enabled state is tested here because the key is used up in either case; a disabled
        // insert then does nothing.
        if (mods == Qt::NoModifier && !editing && Action(QStringLiteral("aInsert"))->isEnabled())
            Action(QStringLiteral("aInsert"))->trigger();
        return true;
    case Qt::Key_Delete:
        // Ctrl+Delete is swallowed, so it neither deletes the row nor reaches another handler.
        if (mods == Qt::ControlModifier)
            return true;
        if (mods != Qt::NoModifier)
            return false;
        if (editing && !IsInplaceEdit() && d->grid->currentEditor())
            return false; // the cell editor deletes its text
        if (Action(QStringLiteral("aDelete"))->isEnabled())
            Action(QStringLiteral("aDelete"))->trigger();
        return true;
    case Qt::Key_C:
        if (mods == Qt::ControlModifier && !d->grid->currentEditor()) {
            // Copies the text of the current cell alone. With a cell editor open the key is left
            // to the editor.
            const QModelIndex index = d->grid->view()->currentIndex();
            if (index.isValid())
                QApplication::clipboard()->setText(index.data(Qt::EditRole).toString());
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TFormBaseDBGrid::DBGridDblClick()
{
    const bool form = HasActionHandler(QStringLiteral("aForm"));
    // An MDI list opens the view form if there is a handler. A dialog not in edit takes the row as
    // the choice and closes through OK. In the remaining cases a dialog in edit tries the view
    // form too, and without one the cell is edited.
    if (MdiSubWindow()) {
        if (form) {
            runAction(QStringLiteral("aForm"));
            return;
        }
    } else if (!IsEditing()) {
        btnOkClick();
        return;
    } else if (form) {
        runAction(QStringLiteral("aForm"));
        return;
    }
    d->grid->editCurrentCell();
}

// --- other actions -----------------------------------------------------------------------------------------

void TFormBaseDBGrid::SortExecute()
{
    const int column = d->grid->currentColumn();
    if (column < 0 || d->grid->column(column).kind() == GridColumnKind::RowNumber)
        return;
    Qt::SortOrder order = Qt::AscendingOrder;
    // Sorting the same column again turns the order round: ascending at first, descending on the
    // second call, ascending on the third.
    for (const GridSortKey &key : d->grid->sortKeys())
        if (key.column == column && key.order == Qt::AscendingOrder)
            order = Qt::DescendingOrder;
    d->grid->sortBy(column, order);
}

void TFormBaseDBGrid::FilterExecute()
{
    // the grid's filter is on while its filter row shows
    const bool on = !(d->grid->isFilterActive() && d->grid->isFilterRowVisible());
    d->grid->setFilterActive(on);
    d->grid->setFilterRowVisible(on);
    Action(QStringLiteral("aFilter"))->setChecked(on);
}

void TFormBaseDBGrid::SearchExecute()
{
    TFormBaseListSearch::Execute(d->grid, this);
}

void TFormBaseDBGrid::LikeFindExecute()
{
    if (!d->frame) {
        ShowMessage(QStringLiteral("Поиск не настроен."));
        return;
    }
    // Shows or hides the frame. Hiding it reloads the list only when its values were changed since
    // they were last applied.
    const bool show = !d->frame->Visible;
    d->frame->SetVisible(show);
    if (!show && d->frame->Modified)
        Action(QStringLiteral("aRefresh"))->trigger();
}

void TFormBaseDBGrid::PropertiesExecute()
{
    d->grid->setColumnCustomizationVisible(!d->grid->isColumnCustomizationVisible());
}

void TFormBaseDBGrid::ArrangeToolButtons()
{
    // Places the visible buttons side by side from 5 px on, leaving no gap for hidden ones. Of
    // three buttons 63 px wide with the second hidden, the others stand at 5 and 68.
    int left = 5;
    for (QToolButton *button : d->toolbar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QAction *place = d->toolbar->findChild<QAction *>(button->objectName() + QStringLiteral("Place"));
        if (!place || !place->isVisible())
            continue;
        button->move(left, button->y());
        left += button->width();
    }
}

void TFormBaseDBGrid::ForEachSelected(const QVariant &value, bool keepSelection, bool refresh, const TSelectedProc &proc)
{
    const QList<int> rows = targetRows();
    if (d->sqlBound) {
        TDMSession *session = GetSession();
        const QString idField = idFieldOf(session, GetPDClass());
        // Row numbers were taken above, so a refresh started from inside the procedure must not
        // replace the rows. Loading is blocked for the loop and set back to its earlier value,
        // also after an error.
        const bool allowed = d->loadAllowed;
        d->loadAllowed = false;
        try {
            for (int row : rows) {
                const TObjectID id = StrToID(d->sql->Value(row, QStringLiteral("ID")).toString());
                // Each object exists for one turn of the loop; the procedure must not keep its
                // address.
                std::unique_ptr<TPDObject> object(TPDObject::CreateById(GetPDClass(), session, id));
                proc(object.get(), value);
                // Remembers the handled rows for the next load: after ids 5 and 9 the text is
                // "ID=5 or ID=9". It grows over several calls until GetFilterStrDocIds uses it.
                const QString condition = idField + QLatin1Char('=') + IDToStr(id);
                DocIdsFilter = DocIdsFilter.isEmpty() ? condition : DocIdsFilter + QStringLiteral(" or ") + condition;
            }
        } catch (...) {
            d->loadAllowed = allowed;
            throw;
        }
        d->loadAllowed = allowed;
    } else {
        // The objects are gathered first and handled afterwards, so a procedure that changes the
        // order or number of rows does not spoil the row numbers.
        QList<TPDObject *> objects;
        for (int row : rows)
            if (auto *object = qobject_cast<TPDObject *>(
                    d->dataset->data(d->dataset->index(row, 0), TPDListDataset::ObjectRole).value<QObject *>()))
                objects << object;
        for (TPDObject *object : std::as_const(objects))
            proc(object, value);
    }
    if (!keepSelection)
        d->grid->clearSelection();
    if (refresh)
        Action(QStringLiteral("aRefresh"))->trigger();
}

void TFormBaseDBGrid::LockColumn(int column)
{
    ::LockColumn(d->grid, column);
}

// --- sheets ---------------------------------------------------------------------------------------

namespace {

// The reference books the administrator menu opens.
constexpr int UsersBook = 6060;
constexpr int ExternalColumnsBook = 6115;
constexpr int VGridColumnsBook = 6123;
constexpr int ObjectSettingsBook = 6113;

} // namespace

void TFormBaseDBGrid::bindSheets()
{
    d->listMenu = new QMenu(this);
    d->listMenu->setObjectName(QStringLiteral("pmList"));
    // Creates the item, registers it for MenuItem and runs its command under the common error
    // guard.
    const auto add = [this](const char *name, const QString &caption, const std::function<void()> &run) {
        QAction *a = d->listMenu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        d->items.insert(QLatin1String(name), a);
        connect(a, &QAction::triggered, this, [run] { RunGuarded(run); });
        return a;
    };
    add("miNewSheet", QStringLiteral("Новый лист"), [this] { NewSheetExecute(); });
    add("miRenameSheet", QStringLiteral("Переименовать"), [this] { RenameSheetExecute(); });
    add("miDeleteSheet", QStringLiteral("Удалить"), [this] { DeleteSheetExecute(); });
    d->listMenu->addAction(Action(QStringLiteral("aListNext")));
    d->listMenu->addAction(Action(QStringLiteral("aListPrev")));
    connect(d->listMenu, &QMenu::aboutToShow, this,
            [this] { MenuItem(QStringLiteral("miDeleteSheet"))->setEnabled(d->sheets->count() > 1); });
    d->sheets->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->sheets, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { d->listMenu->popup(d->sheets->mapToGlobal(pos)); });
    connect(Action(QStringLiteral("aListNext")), &QAction::triggered, this, [this] { ListNextExecute(); });
    connect(Action(QStringLiteral("aListPrev")), &QAction::triggered, this, [this] { ListPrevExecute(); });
    // a dragged tab keeps its sheet: QTabBar moves it without a change of the current sheet
    connect(d->sheets, &QTabBar::currentChanged, this, [this](int index) { RunGuarded([=, this] { sheetChanged(index); }); });
}

QMenu *TFormBaseDBGrid::pmList() const { return d->listMenu; }

void TFormBaseDBGrid::sheetChanged(int index)
{
    const QString next = index >= 0 ? d->sheets->tabText(index) : QString();
    // Before the form has shown, with bookmarks, or when the caption is the same, only the
    // remembered caption is updated.
    if (!d->sheetsLive || d->bookmarks || next == d->shownSheet) {
        d->shownSheet = next;
        return;
    }
    // The grid still shows the layout of the sheet just left, so that is saved under the old
    // caption before the new sheet's layout is loaded over it.
    const QString left = d->shownSheet;
    d->shownSheet = next;
    if (CanSaveSheetOnChange()) {
        if (!left.isEmpty())
            SaveSettings(left);
        LoadSettings(next);
    }
    ApplyGridReadOnly(d->listReadOnly);
}

void TFormBaseDBGrid::NewSheetExecute()
{
    const TFrameworkTexts &texts = FrameworkTexts();
    QStringList captions;
    for (int i = 0; i < d->sheets->count(); ++i)
        captions << d->sheets->tabText(i);
    int n = 1;
    // Finds the lowest free number: with 1 and 3 taken the proposal ends in 2. The user may type
    // another name over it.
    while (captions.contains(texts.sMs_List + QString::number(n)))
        ++n;
    QString name = texts.sMs_List + QString::number(n);
    if (InputParameterValue(texts.sMs_Add_List_Question, name) != TFormBase::mrOk)
        return;
    // Making the new tab current runs sheetChanged, which saves the sheet left behind and loads
    // settings for the new one.
    d->sheets->setCurrentIndex(d->sheets->addTab(name));
}

void TFormBaseDBGrid::RenameSheetExecute()
{
    const TFrameworkTexts &texts = FrameworkTexts();
    const int index = d->sheets->currentIndex();
    if (index < 0)
        return;
    QString name = d->sheets->tabText(index);
    if (InputParameterValue(texts.sMs_Add_List_Rename_Question, name) != TFormBase::mrOk)
        return;
    // The remembered caption has to follow the new text, or the next change of tab would save the
    // layout under the old name.
    d->sheets->setTabText(index, name);
    if (index == d->sheets->currentIndex())
        d->shownSheet = name;
}

void TFormBaseDBGrid::DeleteSheetExecute()
{
    if (d->sheets->count() <= 1)
        return;
    if (!AskYesNo(FrameworkTexts().sMs_Del_List_Question, TQuestionKind::Confirmation))
        return;
    const int index = d->sheets->currentIndex();
    const QString caption = d->sheets->tabText(index);
    EraseStoredSection(QStringLiteral("Config/") + caption);
    // this program keeps a sheet's layout in its ".grid" file: it goes with the sheet
    QFile::remove(Settings()->GetUserLayoutFile(caption));
    // nothing is saved for the deleted sheet; the one that becomes current loads its layout
    const bool live = d->sheetsLive;
    d->sheetsLive = false;
    // Removing the tab changes the current one. With live changes on, sheetChanged would save the
    // grid under the deleted caption and bring its file back.
    d->sheets->removeTab(index);
    d->sheetsLive = live;
    d->shownSheet = GetSheetName();
    if (live && !d->bookmarks)
        LoadSettings(d->shownSheet);
}

void TFormBaseDBGrid::ListNextExecute()
{
    if (d->sheets->currentIndex() + 1 < d->sheets->count())
        d->sheets->setCurrentIndex(d->sheets->currentIndex() + 1);
}

void TFormBaseDBGrid::ListPrevExecute()
{
    if (d->sheets->currentIndex() > 0)
        d->sheets->setCurrentIndex(d->sheets->currentIndex() - 1);
}

// --- administration --------------------------------------------------------------------------------

void TFormBaseDBGrid::bindAdministration()
{
    // The item is looked up while binding, so its name must already be registered by buildActions.
    const auto bind = [this](const char *item, const std::function<void()> &run) {
        connect(MenuItem(QLatin1String(item)), &QAction::triggered, this, [run] { RunGuarded(run); });
    };
    bind("miChangeOwner", [this] { ChangeOwnerExecute(); });
    bind("miColumnSettings", [this] { ColumnSettingsExecute(); });
    bind("miVGridSettings", [this] { VGridSettingsExecute(); });
    bind("miFilterSettings", [this] { FilterSettingsExecute(); });
    BindListExchange(this);
    connect(Action(QStringLiteral("aShowPD")), &QAction::triggered, this, [this] { RunGuarded([this] { ShowPDExecute(); }); });
}

void TFormBaseDBGrid::ChangeOwnerExecute()
{
    QVariant name;
    // Leaving the book without a choice changes nothing.
    if (!SelectFromNsi(QStringLiteral("Name"), name, UsersBook))
        return;
    try {
        // No refresh from inside the loop: the commit comes first, and the list is read again
        // after it.
        ForEachSelected(name, false, false, [](TPDObject *object, const QVariant &value) {
            // the row is held first: a row changed by another session since it was read is
            // refused, not written back with its old values
            CheckLockState(object->Lock());
            // marking the object modified makes the current user its owner: the chosen name goes after
            object->SetModified(true);
            object->SetOwnerRaw(value.toString());
            object->Save();
        });
    } catch (...) {
        // With transactions one refused row takes back the owners already written for the rows
        // before it.
        if (UseTransactions())
            GetSession()->Rollback();
        throw;
    }
    if (UseTransactions())
        GetSession()->Commit();
    RefreshExecute();
}

void TFormBaseDBGrid::ColumnSettingsExecute()
{
    QString name;
    GetSettingsName(name);
    QVariant value;
    // The book opens for the settings name of this list, and the value chosen there is not used.
    SelectFromNsi(QStringLiteral("ID"), value, ExternalColumnsBook, QString(), QString(), nullptr, false, QString(),
                  false, false, name);
}

void TFormBaseDBGrid::VGridSettingsExecute()
{
    QString name;
    GetSettingsName(name);
    QVariant value;
    SelectFromNsi(QStringLiteral("ID"), value, VGridColumnsBook, QString(), QString(), nullptr, false, QString(), false,
                  false, name);
}

void TFormBaseDBGrid::ShowPDExecute()
{
    const TPDClass cls = GetPDClass();
    // Identifies the list by domain class, form class and tree number; the first is empty when the
    // form has no domain class.
    const QVariantList triple{cls ? QLatin1String(cls->className()) : QString(),
                              QLatin1String(metaObject()->className()), GetTreeNum()};
    QVariant value;
    SelectFromNsi(QStringLiteral("ID"), value, ObjectSettingsBook, QString(), QString(), nullptr, false, QString(),
                  false, false, triple);
}

void TFormBaseDBGrid::FilterSettingsExecute()
{
    const TFormClass cls = FindFormClass(QStringLiteral("TFormBaseReportInfoLine"));
    const QString base = Settings()->SettingsBase();
    const QString control = base + QStringLiteral(".filter_control");
    // The same preference as in FormShow, so the settings opened are those of the file the list
    // really uses. The path is made absolute before it is passed as the list parameter.
    const QString file = QFile::exists(control) ? control : base + QStringLiteral(".filter");
    QVariant value;
    SelectFiltered(cls, QStringLiteral("ID"), value, nullptr, true, nullptr, QString(), false, false, QString(),
                   QFileInfo(file).absoluteFilePath(), 2, nullptr);
}

// --- localisation ----------------------------------------------------------------------------------

void TFormBaseDBGrid::Localize()
{
    TFormBaseDB::Localize();
    struct ActionText
    {
        const char *action;
        TResString caption, hint;
    };
    // Static, so the table is built once; it holds resource identifiers and not texts, and each
    // call reads the texts for the current language.
    static const ActionText actions[] = {
        {"aRefresh", saRefresh, saRefreshHint},     {"aEdit", saEdit, saEditHint},
        {"aInsert", saInsert, saInsertHint},        {"aDelete", saDelete, saDeleteHint},
        {"aCopy", saCopy, saCopyHint},              {"aForm", saForm, saFormHint},
        {"aSearch", saSearch, saSearchHint},        {"aSort", saSort, saSortHint},
        {"aFilter", saFilter, saFilterHint},        {"aPrint", saPrint, saPrintHint},
        {"aExport", saExport, saExportHint},        {"aListNext", saListNext, saListNextHint},
        {"aListPrev", saListPrev, saListPrevHint},  {"aProperties", saProperties, saPropertiesHint},
        {"aSelectAll", saSelectAll, saSelectAllHint}, {"aLikeFind", saLikeFind, saLikeFindHint},
    };
    for (const ActionText &t : actions) {
        // A name without an action is passed over, so the table and the set of actions need not
        // match exactly.
        if (QAction *a = Action(QLatin1String(t.action))) {
            a->setText(cxGetResourceString(t.caption));
            a->setToolTip(cxGetResourceString(t.hint));
        }
    }
    if (auto *edit = d->toolbar->findChild<QToolButton *>(QStringLiteral("brxEdit")))
        edit->setText(cxGetResourceString(saEdit));
    struct ItemText
    {
        const char *item;
        TResString caption;
    };
    static const ItemText items[] = {
        {"Like1", sLike1},
        {"miClearSelection", sbtCancelSel},
        {"pmMultiSelect", spmMultiSelect},
        {"miSelectAll", spmSelectAll},
        {"miList", spmGridList},
        {"miFilter", spmFilter},
        {"miSearch", spmSearch},
        {"miSort", spmSort},
        {"miExport", spmExport},
        {"miProperties", spmProperties},
        {"miPrint", spmPrint},
        {"miAdministrator", sbtAdmin},
        {"miShowPD", sbtShowPD},
        {"miChangeOwner", sbtChangeOwner},
        {"miColumnSettings", sbtColumnSetMenu},
        {"miFilterSettings", sbtFilterSettings},
        {"miVGridSettings", sbtVColumnSet},
        {"miOther", spmAddMenu},
    };
    for (const ItemText &t : items) {
        if (QAction *a = MenuItem(QLatin1String(t.item)))
            a->setText(cxGetResourceString(t.caption));
    }
    // Only the row-number column gets its caption from the resources here; the captions of the
    // other columns are left as they are.
    for (int c = 0; c < d->grid->columnCount(); ++c) {
        if (d->grid->column(c).kind() == GridColumnKind::RowNumber)
            d->grid->setColumnCaption(c, cxGetResourceString(sDBGridNum));
    }
}
