// The first-family list form: its hooks, the window with its actions and tool buttons, opening,
// parameters and the fields and components it shows.
#include "form_base_db_grid.h"
#include "form_base_db_grid_p.h"
#include "list_exchange.h"

#include "brx_db_grid.h"
#include "grid_routines.h"
#include "list_bookmarks.h"
#include "list_search.h"
#include "list_settings.h"
#include <forms/base/localization_res.h>
#include <forms/base/form_base_mdi.h>
#include "nsi_select.h"
#include <forms/base/param_dialogs.h>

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

// The maker sits in a function-local static built on the first call, so it can be installed
// through the reference from a static initialiser in any order. It starts empty, and calling an
// empty std::function throws std::bad_function_call, so test it before use.
TListFilterFrameMaker &ListFilterFrameMaker()
{
    static TListFilterFrameMaker maker;
    return maker;
}

// Kept like the maker above. The hook starts empty, which stands for the default organisation, so
// it has to be tested before the call. The static lives as long as the program: a test that sets
// it has to put the empty hook back, or later tests in the same run inherit it.
std::function<TObjectID(TDMSession *session)> &CurrentMolOrgHook()
{
    static std::function<TObjectID(TDMSession *)> hook;
    return hook;
}

// Form is filled in by CreateWithParams or CreateMDI once the form is fully made, and
// ExecuteChoose sets it back to null at the end. Outside that span, or when the form is of another
// class, the cast gives null and the reload does nothing.
void TParamsDBGrid::Reload()
{
    if (auto *form = qobject_cast<TFormBaseDBGrid *>(Form))
        form->LoadList();
}

// Builds the widgets from top to bottom: tool bar, filter text, splitter with the two grids, sheet
// tabs. What depends on the settings is left to InitListParams, because Settings() calls the
// virtual GetSettingsName, and a descendant's override is not reached from a base constructor.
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

    // Stays hidden until there is a filter text to show, so it takes no height from the layout.
    d->filterResult = new QLabel(ClientArea());
    d->filterResult->setObjectName(QStringLiteral("FilterResultPanel"));
    d->filterResult->hide();
    layout->addWidget(d->filterResult);

    d->splitter = new QSplitter(Qt::Vertical, ClientArea());
    // A widget created with a QSplitter as its parent becomes its next pane, so the order of
    // creation puts the list grid above the vertical one.
    d->grid = new TbrxDBGrid(d->splitter);
    d->grid->setObjectName(QStringLiteral("DBGrid"));
    d->grid->setFooterVisible(true);
    d->grid->setSummarySeparator(QStringLiteral(", "));
    d->grid->setGroupPanelPrompt(QStringLiteral("Переместите заголовок колонки сюда для группировки по этой колонке"));
    d->grid->addRowNumberColumn(QStringLiteral("№пп"), 21);
    d->vgrid = new VerticalGrid(d->splitter);
    d->vgrid->setObjectName(QStringLiteral("VerticalGrid"));
    // The stretch of 1 gives the spare height to the grids; the tool bar, the filter text and the
    // tabs keep their own.
    layout->addWidget(d->splitter, 1);

    d->sheets = new QTabBar(ClientArea());
    d->sheets->setObjectName(QStringLiteral("ListSet"));
    d->sheets->setShape(QTabBar::RoundedSouth);
    d->sheets->setMovable(true);
    d->sheets->addTab(QStringLiteral("Лист 1"));
    layout->addWidget(d->sheets);

    // Has to come after the tool bar, which receives the buttons, and before the context menu
    // handler below, which uses d->menu.
    buildActions();
    connect(d->grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Runs before the popup, so that any enabled flag it changes has already reached the
        // linked menu items when the menu appears.
        refreshActions();
        d->menu->popup(d->grid->view()->mapToGlobal(pos));
    });
    // Qt emits customContextMenuRequested only under this policy; with the default one the handler
    // above would not be called.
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
    // The frame is still owned by d here, so its values have to be saved before d goes away with
    // the rest of the form's state.
    if (d->frame)
        d->frame->SaveValues();
    // The grid is a child widget and is deleted by the QWidget base, after d and the datasets in
    // it are gone. It has to let go of its model first, or it would be left with a pointer to a
    // freed one.
    d->grid->setModel(nullptr);
    // The order matters: the dataset is closed and then detached from the list before the list is
    // deleted, so it does not hold a pointer to freed rows at any step.
    d->dataset->Close();
    d->dataset->SetPDList(nullptr);
    delete d->list;
}

// Builds three layers from tables: the actions with their keys, the menu items that forward to
// them, and the tool buttons that show them. The layers are tied together by names, which are also
// what Action and MenuItem look up, so a renamed entry has to change wherever its string is used.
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
        // The keys work while the focus is in this form or one of its children. With a window-wide
        // scope, two open lists in one main window would both claim F4 or Ctrl+R, and Qt fires
        // neither of two ambiguous shortcuts.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (r.hint)
            a->setToolTip(QString::fromUtf8(r.hint));
        // A widget-scoped shortcut needs its action to be added to the widget; being the action's
        // parent is not enough.
        addAction(a);
        d->actions.insert(QLatin1String(r.name), a);
    }
    // Switched off before the menu is built, so that miShowPD copies the disabled state when it is
    // linked below.
    Action(QStringLiteral("aShowPD"))->setEnabled(false);
    // the view has no handler in the base: it stays off until a descendant gives it one
    for (const char *name : {"aForm", "aExportPdf"})
        Action(QLatin1String(name))->setEnabled(false);
    // The base handlers are kept by action name, so a descendant can swap one through
    // SetActionHandler without touching the connections. aRefresh passes true to tell the user's
    // command from a reopen made by code.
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
        const QString key = QLatin1String(name);
        // The connection captures the name, not the handler, so a handler replaced later takes
        // effect at the next trigger. aForm is connected too although it has no entry above: a
        // descendant has just to set its handler and enable it.
        connect(Action(key), &QAction::triggered, this, [this, key] { runAction(key); });
    }
    Action(QStringLiteral("aFilter"))->setCheckable(true);
    // Export and print skip the handler table and run through RunGuarded directly; a descendant
    // changes them by overriding the virtual exportExecute and printExecute.
    connect(Action(QStringLiteral("aExport")), &QAction::triggered, this, [this] { RunGuarded([this] { exportExecute(); }); });
    connect(Action(QStringLiteral("aPrint")), &QAction::triggered, this, [this] { RunGuarded([this] { printExecute(); }); });

    d->menu = new QMenu(this);
    d->menu->setObjectName(QStringLiteral("pmMainMenu"));
    auto item = [this](QMenu *menu, const char *name, const QString &caption, QAction *action = nullptr,
                       const QKeySequence &key = {}) {
        QAction *it = menu->addAction(caption);
        it->setObjectName(QLatin1String(name));
        it->setShortcut(key);
        it->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (action) {
            connect(it, &QAction::triggered, action, &QAction::trigger);
            connect(action, &QAction::enabledChanged, it, &QAction::setEnabled);
            // enabledChanged reports later changes only, so the present state is copied once. This
            // is how miForm starts disabled along with aForm.
            it->setEnabled(action->isEnabled());
            // The key belongs to the action, which is already added to the form. The same sequence
            // on the item as well could make the shortcut ambiguous, and then neither would fire.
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
    // Added to the form as well as to the menu, so that Ctrl+M works from the form and its
    // children without opening the menu.
    addAction(multi);
    // triggered comes from the user or from trigger(), not from setChecked(). Code that changes
    // the check mark therefore does not reach SetMultiSelect this way and has to call it itself.
    connect(multi, &QAction::triggered, this, [this](bool on) { SetMultiSelect(on); });
    // The part before the dot is the object name given to the item above; the two have to change
    // together.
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
    // Hidden and disabled from the start. A disabled action ignores its key, so F12 does nothing
    // here until the item is enabled.
    totals->setVisible(false);
    totals->setEnabled(false);

    QMenu *admin = d->menu->addMenu(QStringLiteral("Администратор"));
    admin->setObjectName(QStringLiteral("miAdministrator"));
    // A QMenu is not an action itself, so its menuAction is registered instead. MenuItem can then
    // hide or disable the whole submenu through it, which the list submenu above, not being
    // registered, does not offer.
    d->items.insert(QStringLiteral("miAdministrator"), admin->menuAction());
    item(admin, "miShowPD", QStringLiteral("Show PD"), Action(QStringLiteral("aShowPD")));
    // From here down the items have no action behind them and are not connected in this method;
    // they are reachable by name through MenuItem.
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
    // A null action makes a button that stands alone, as brxSave does; a null caption lets the
    // button show the text of its action.
    const Button buttons[] = {
        {"brxEdit", "aEdit", "Редактир."},   {"brxInsert", "aInsert", nullptr}, {"brxSave", nullptr, "Сохранить"},
        {"brxCopy", "aCopy", nullptr},       {"brxDelete", "aDelete", nullptr}, {"brxRefresh", "aRefresh", nullptr},
        {"brxFilter", "aFilter", nullptr},   {"brxPrint", "aPrint", nullptr},   {"brxExport", "aExport", nullptr},
        {"brxSearch", "aLikeFind", nullptr}, {"bExportPdf", "aExportPdf", "в PDF"},
    };
    for (const Button &b : buttons) {
        auto *button = new QToolButton(d->toolbar);
        button->setObjectName(QLatin1String(b.name));
        SetupListToolButton(button, b.action ? Action(QLatin1String(b.action)) : nullptr,
                            b.caption ? QString::fromUtf8(b.caption) : QString());
        if (qstrcmp(b.name, "brxSave") == 0) {
            button->setToolTip(QStringLiteral("Сохранить текущую запись"));
            connect(button, &QToolButton::clicked, this, [this] { RunGuarded([this] { SaveExecute(); }); });
        }
        // A widget in a QToolBar is shown and hidden through the action that addWidget returns,
        // not through its own visible flag. The action gets the button's name plus "Place", and
        // InitListParams finds "brxSearchPlace" that way to hide the search button.
        QAction *place = d->toolbar->addWidget(button);
        place->setObjectName(QLatin1String(b.name) + QStringLiteral("Place"));
    }
}

void SetupListToolButton(QToolButton *button, QAction *action, const QString &caption)
{
    // Has to come before the caption is set, because setDefaultAction copies the action's text
    // over whatever the button shows.
    if (action)
        button->setDefaultAction(action);
    // Recomputes the fixed size from the present text. A text 30 px wide gives 42, and with a size
    // hint of 50 the button stays at 63; a text of 70 px gives 82, and with a hint of 76 the
    // button becomes 82 wide. The height is 43 in both cases.
    auto fit = [button] {
        // the style's own margins around the text, and at least the tool bar's 63 px
        const int text = button->fontMetrics().horizontalAdvance(button->text()) + 12;
        button->setFixedSize(qMax(63, qMax(text, button->sizeHint().width())), 43);
    };
    if (!caption.isEmpty())
        button->setText(caption);
    // The button is the context object of the connection, so Qt drops the connection when the
    // button is deleted even if the action lives on.
    if (action) {
        // the button takes the action's new text first; a caption of its own then comes back
        QObject::connect(action, &QAction::changed, button, [button, caption, fit] {
            if (!caption.isEmpty() && button->text() != caption)
                button->setText(caption);
            fit();
        });
    }
    // The first fit, since the handler above runs only when the action changes later, and a button
    // without an action has no such handler.
    fit();
}

// --- opening ----------------------------------------------------------------------------------

TFormBaseDBGrid *TFormBaseDBGrid::CreateWithParams(TFormClass cls, TParamsBase *params, const QString &keySuffix)
{
    // The base makes the form and the cast then checks its class. A class that is no list form is
    // deleted and reported with EFWError, so the caller does not get null for it.
    TFormBaseDB *made = TFormBaseDB::CreateWithParams(cls, params, keySuffix);
    auto *form = qobject_cast<TFormBaseDBGrid *>(made);
    if (!form) {
        delete made;
        throw EFWError(QStringLiteral("%1 is no list form").arg(QLatin1String(cls->className())));
    }
    // The node has to be set before InitListParams, which builds the settings from it. Parameters
    // of another class are accepted and simply bring no node.
    if (auto *p = dynamic_cast<TParamsDBGrid *>(params); p && p->TreeNode)
        form->SetTreeNode(p->TreeNode);
    if (params)
        params->Form = form;
    form->InitListParams();
    return form;
}

void TFormBaseDBGrid::InitListParams()
{
    // Settings() may have been called earlier, with another node or session in force. Dropping the
    // cached object makes the next call build it from the present ones; pointers obtained before
    // this line become invalid.
    d->settings.reset();
    ConfirmDelete = true;
    // the view item has no handler in the base: no shortcut on its menu item
    MenuItem(QStringLiteral("miForm"))->setShortcut(QKeySequence());
    // Decides the mode of the list once per opening: a column file name in the settings means
    // column-file mode, an empty one means object mode.
    d->usesColumnFile = !Settings()->ColumnSettingsFile().isEmpty();
    const QString base = Settings()->SettingsBase();
    // Searching by pattern needs a filter, so one of the two files is enough to keep it. With
    // neither, the menu item and the button are hidden, and the action is disabled as well,
    // because hiding those two would leave Ctrl+F working.
    if (!TListSettings::Exists(base + QStringLiteral(".filter"))
        && !TListSettings::Exists(base + QStringLiteral(".filter_control"))) {
        MenuItem(QStringLiteral("Like1"))->setVisible(false);
        if (QAction *place = d->toolbar->findChild<QAction *>(QStringLiteral("brxSearchPlace")))
            place->setVisible(false);
        Action(QStringLiteral("aLikeFind"))->setEnabled(false);
    }
    // The file of the current locale counts as well as the common one: for locale 7, base +
    // ".vcolumn7" or base + ".vcolumn" is enough to show the vertical grid.
    d->hasVerticalGrid = TListSettings::Exists(base + QStringLiteral(".vcolumn") + QString::number(CurrentLocale()))
        || TListSettings::Exists(base + QStringLiteral(".vcolumn"));
    d->vgrid->setVisible(d->hasVerticalGrid);
}

// Unlike the modal entries, nobody outside keeps the parameters here, so they are made on the heap
// and handed to the form. The form is made first by the base and gets its parameters and node
// afterwards, so its constructor cannot rely on either.
TFormBaseDBGrid *TFormBaseDBGrid::CreateMDI(TFormClass cls, QWidget *owner, TpdTree *node)
{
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
    // Moving the unique_ptr keeps the object at the same address, so the pointer already given to
    // InitParams stays valid for as long as d holds it.
    form->d->mdiParams = std::move(params);
    form->InitListParams();
    return form;
}

void TFormBaseDBGrid::InitMDI(TpdTree *node)
{
    TFormBaseDB::InitMDI(node);
    // The maximized flag is added to the present state, so other state flags set by the base are
    // kept.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// value works both ways: it goes in as the value to locate and is overwritten only after a choice,
// so a cancelled chooser leaves it as it was. The parameters may live on the stack because
// ExecuteChoose destroys the form before it returns.
bool TFormBaseDBGrid::Select(TFormClass cls, const QString &keyField, QVariant &value,
                             const std::function<void(TFormBaseDBGrid *)> &onSetup)
{
    TParamsDBGrid params;
    params.KeyField = keyField;
    params.Value = value;
    params.OnSetup = onSetup;
    const bool chosen = ExecuteChoose(cls, &params);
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

// Passes every setting through to the parameters. A caller that wants the form's own list type has
// to pass KeepListType, since 0 is taken as a real type.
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
    params.ListType = listType;
    params.TreeNode = treeNode;
    const bool chosen = ExecuteChoose(cls, &params);
    if (chosen)
        value = params.Result;
    return chosen;
}

// Runs the chooser modally. The settings are applied after OnSetup, so ReadOnly, ListType and
// MultiSelect from the parameters win over what OnSetup did to the form.
bool TFormBaseDBGrid::ExecuteChoose(TFormClass cls, TParamsDBGrid *params)
{
    std::unique_ptr<TFormBaseDBGrid> form(CreateWithParams(cls, params, QStringLiteral("DEF")));
    // CreateWithParams sets the node only when there is one; this call passes it on even when it
    // is null.
    form->SetTreeNode(params->TreeNode);
    if (params->OnSetup)
        params->OnSetup(form.get());
    form->SetReadOnly(params->ReadOnly);
    // The default in the parameters is 0 and not -100, so a chooser opened through Select sets the
    // form's list type to 0.
    if (params->ListType != KeepListType)
        form->ListType = params->ListType;
    form->SetMultiSelect(params->MultiSelect);
    // The caller has fixed whether one or several rows may be chosen, so the switch is taken away
    // from the user, together with the object export and import.
    for (const char *name : {"pmMultiSelect", "miExportObjects", "miImportObjects"})
        form->MenuItem(QLatin1String(name))->setVisible(false);
    // a list that sets no size of its own would open at the size its few columns ask for
    if (!form->testAttribute(Qt::WA_Resized))
        form->resize(form->sizeHint().expandedTo(QSize(640, 420)));
    const int result = form->exec();
    // OK on an empty list counts as no choice: there is no row to take a key from, and the
    // caller's value stays untouched.
    const bool chosen = result == mrOk && form->RowCount() > 0;
    if (chosen)
        form->GetSelectedValue(params->Result);
    // The form is destroyed on return while the parameters go on living with the caller; without
    // this, a later Reload would follow a pointer to a freed form.
    params->Form = nullptr;
    return chosen;
}

// --- parameters ---------------------------------------------------------------------------------

TParamsDBGrid *TFormBaseDBGrid::GetParams() const
{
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

// Answers false without list parameters, although the field itself defaults to true in
// TParamsDBGrid.
bool TFormBaseDBGrid::UseTransactions() const
{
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
// reset frees the frame held before, so do not pass in the one already attached: it would be
// deleted and its stale pointer kept.
void TFormBaseDBGrid::SetFilterFrame(TListFilterFrame *frame) { d->frame.reset(frame); }
TListBookmarks *TFormBaseDBGrid::Bookmarks() const { return d->bookmarks.get(); }
TbrxDBGrid *TFormBaseDBGrid::DBGrid() const { return d->grid; }
VerticalGrid *TFormBaseDBGrid::VGrid() const { return d->vgrid; }
QToolBar *TFormBaseDBGrid::ToolButtonsPanel() const { return d->toolbar; }
QTabBar *TFormBaseDBGrid::ListSet() const { return d->sheets; }
QMenu *TFormBaseDBGrid::pmMainMenu() const { return d->menu; }
// An unknown name gives null, and the calls in this class use the result without a test, so the
// names have to match the table in buildActions exactly.
QAction *TFormBaseDBGrid::Action(const QString &name) const { return d->actions.value(name); }
QAction *TFormBaseDBGrid::MenuItem(const QString &name) const { return d->items.value(name); }
QWidget *TFormBaseDBGrid::FilterResultPanel() const { return d->filterResult; }

// Built on first use and cached, under the name of the actual class rather than this base. A node
// or session changed afterwards does not reach the cached object; InitListParams drops it for that
// purpose.
TListSettings *TFormBaseDBGrid::Settings() const
{
    if (!d->settings) {
        QString name;
        GetSettingsName(name);
        d->settings = std::make_unique<TListSettings>(QLatin1String(metaObject()->className()), name, TreeNode(),
                                                      GetSession());
    }
    return d->settings.get();
}

// Goes by the dataset that is bound now and not by UsesColumnFile, so in column-file mode the
// answer also fits the time before the query is bound. A dataset that is absent or closed counts
// as 0 rows.
int TFormBaseDBGrid::RowCount() const
{
    if (d->sqlBound)
        return d->sql ? d->sql->RecordCount() : 0;
    return d->dataset->Active() ? d->dataset->RecordCount() : 0;
}

QVariant TFormBaseDBGrid::CurrentFieldValue(const QString &field) const
{
    if (d->sqlBound) {
        // The SQL dataset is read by row number, so the grid's current row is needed as a source
        // row; a negative one means there is no current row and gives an empty value.
        const int row = d->grid->currentSourceRow();
        return d->sql && row >= 0 ? d->sql->Value(row, field) : QVariant();
    }
    // In object mode the dataset keeps its own current record, so the grid is not asked; closed or
    // empty, it has no record to read.
    if (!d->dataset->Active() || d->dataset->IsEmpty())
        return QVariant();
    return d->dataset->FieldValue(field);
}
