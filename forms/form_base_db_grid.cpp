// The first-family list form: opening, the list source, loading, refresh, show and settings.
#include "form_base_db_grid.h"

#include "brx_db_grid.h"
#include "list_bookmarks.h"
#include "list_settings.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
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
#include <forms/grid/grid_layout.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/vertical_grid.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <core/base/fw_ids.h>

#include <QAction>
#include <QCloseEvent>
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

#include <memory>

TListFilterFrameMaker &ListFilterFrameMaker()
{
    static TListFilterFrameMaker maker;
    return maker;
}

std::function<TObjectID(TDMSession *session)> &CurrentMolOrgHook()
{
    static std::function<TObjectID(TDMSession *)> hook;
    return hook;
}

void TParamsDBGrid::Reload()
{
    if (auto *form = qobject_cast<TFormBaseDBGrid *>(Form))
        form->LoadList();
}

struct TFormBaseDBGrid::Private
{
    TbrxDBGrid *grid = nullptr;
    VerticalGrid *vgrid = nullptr;
    QSplitter *splitter = nullptr;
    QToolBar *toolbar = nullptr;
    QTabBar *sheets = nullptr;
    QLabel *filterResult = nullptr;
    QMenu *menu = nullptr;
    QMap<QString, QAction *> actions;
    QMap<QString, QAction *> items;
    std::unique_ptr<TPDListDataset> dataset;
    TPDList *list = nullptr;
    std::unique_ptr<TSDQuery> query;
    std::unique_ptr<TSDQueryModel> sql;
    std::unique_ptr<TListSettings> settings;
    std::unique_ptr<TListFilterFrame> frame;
    std::unique_ptr<TListBookmarks> bookmarks;
    std::unique_ptr<TParamsDBGridMDI> mdiParams;
    GridLayout design;
    bool designTaken = false;
    bool usesColumnFile = false;
    bool hasVerticalGrid = false;
    bool loadAllowed = false;
    bool listReadOnly = false;
    bool sqlBound = false;
    bool refused = false;
};

namespace {

QString kindSql(TDMSession *session)
{
    return dynamic_cast<TSDIBSession *>(session) != nullptr ? QStringLiteral("ib") : QStringLiteral("ora");
}

QString idText(const TPDObject *o)
{
    return o ? IDToStr(o->GetID()) : QStringLiteral("0");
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

    buildActions();
    connect(d->grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        RunGuarded([this] { UpdateActions(); });
        d->menu->popup(d->grid->view()->mapToGlobal(pos));
    });
    d->grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
}

TFormBaseDBGrid::~TFormBaseDBGrid()
{
    if (d->frame)
        d->frame->SaveValues();
    d->grid->setModel(nullptr);
    d->dataset->Close();
    d->dataset->SetPDList(nullptr);
    delete d->list;
}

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
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (r.hint)
            a->setToolTip(QString::fromUtf8(r.hint));
        addAction(a);
        d->actions.insert(QLatin1String(r.name), a);
    }
    Action(QStringLiteral("aShowPD"))->setEnabled(false);
    // the record actions get their handlers in the descendants; without one they stay off
    for (const char *name : {"aEdit", "aInsert", "aDelete", "aCopy", "aForm", "aExportPdf"})
        Action(QLatin1String(name))->setEnabled(false);
    connect(Action(QStringLiteral("aRefresh")), &QAction::triggered, this,
            [this] { RunGuarded([this] { RefreshExecute(true); }); });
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
            it->setEnabled(action->isEnabled());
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
    addAction(multi);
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
        button->setFixedSize(63, 43);
        if (b.action)
            button->setDefaultAction(Action(QLatin1String(b.action)));
        if (b.caption)
            button->setText(QString::fromUtf8(b.caption));
        if (qstrcmp(b.name, "brxSave") == 0)
            button->setToolTip(QStringLiteral("Сохранить текущую запись"));
        QAction *place = d->toolbar->addWidget(button);
        place->setObjectName(QLatin1String(b.name) + QStringLiteral("Place"));
    }
}

// --- opening ----------------------------------------------------------------------------------

TFormBaseDBGrid *TFormBaseDBGrid::CreateWithParams(TFormClass cls, TParamsBase *params, const QString &keySuffix)
{
    TFormBaseDB *made = TFormBaseDB::CreateWithParams(cls, params, keySuffix);
    auto *form = qobject_cast<TFormBaseDBGrid *>(made);
    if (!form) {
        delete made;
        throw EFWError(QStringLiteral("%1 is no list form").arg(QLatin1String(cls->className())));
    }
    if (auto *p = dynamic_cast<TParamsDBGrid *>(params); p && p->TreeNode)
        form->SetTreeNode(p->TreeNode);
    if (params)
        params->Form = form;
    form->InitListParams();
    return form;
}

void TFormBaseDBGrid::InitListParams()
{
    d->settings.reset();
    ConfirmDelete = true;
    // the view item has no handler in the base: no shortcut on its menu item
    MenuItem(QStringLiteral("miForm"))->setShortcut(QKeySequence());
    d->usesColumnFile = !Settings()->ColumnSettingsFile().isEmpty();
    const QString base = Settings()->SettingsBase();
    if (!TListSettings::Exists(base + QStringLiteral(".filter"))
        && !TListSettings::Exists(base + QStringLiteral(".filter_control"))) {
        MenuItem(QStringLiteral("Like1"))->setVisible(false);
        if (QAction *place = d->toolbar->findChild<QAction *>(QStringLiteral("brxSearchPlace")))
            place->setVisible(false);
        Action(QStringLiteral("aLikeFind"))->setEnabled(false);
    }
    d->hasVerticalGrid = TListSettings::Exists(base + QStringLiteral(".vcolumn"));
    d->vgrid->setVisible(d->hasVerticalGrid);
}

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

bool TFormBaseDBGrid::ExecuteChoose(TFormClass cls, TParamsDBGrid *params)
{
    std::unique_ptr<TFormBaseDBGrid> form(CreateWithParams(cls, params, QStringLiteral("DEF")));
    form->SetTreeNode(params->TreeNode);
    if (params->OnSetup)
        params->OnSetup(form.get());
    form->SetReadOnly(params->ReadOnly);
    if (params->ListType != KeepListType)
        form->ListType = params->ListType;
    form->SetMultiSelect(params->MultiSelect);
    for (const char *name : {"pmMultiSelect", "miExportObjects", "miImportObjects"})
        form->MenuItem(QLatin1String(name))->setVisible(false);
    const int result = form->exec();
    const bool chosen = result == mrOk && form->RowCount() > 0;
    if (chosen)
        form->GetSelectedValue(params->Result);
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
void TFormBaseDBGrid::SetFilterFrame(TListFilterFrame *frame) { d->frame.reset(frame); }
TListBookmarks *TFormBaseDBGrid::Bookmarks() const { return d->bookmarks.get(); }
TbrxDBGrid *TFormBaseDBGrid::DBGrid() const { return d->grid; }
VerticalGrid *TFormBaseDBGrid::VGrid() const { return d->vgrid; }
QToolBar *TFormBaseDBGrid::ToolButtonsPanel() const { return d->toolbar; }
QTabBar *TFormBaseDBGrid::ListSet() const { return d->sheets; }
QMenu *TFormBaseDBGrid::pmMainMenu() const { return d->menu; }
QAction *TFormBaseDBGrid::Action(const QString &name) const { return d->actions.value(name); }
QAction *TFormBaseDBGrid::MenuItem(const QString &name) const { return d->items.value(name); }
QWidget *TFormBaseDBGrid::FilterResultPanel() const { return d->filterResult; }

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

int TFormBaseDBGrid::RowCount() const
{
    if (d->sqlBound)
        return d->sql ? d->sql->RecordCount() : 0;
    return d->dataset->Active() ? d->dataset->RecordCount() : 0;
}

QVariant TFormBaseDBGrid::CurrentFieldValue(const QString &field) const
{
    if (d->sqlBound) {
        const int row = d->grid->currentSourceRow();
        return d->sql && row >= 0 ? d->sql->Value(row, field) : QVariant();
    }
    if (!d->dataset->Active() || d->dataset->IsEmpty())
        return QVariant();
    return d->dataset->FieldValue(field);
}

// --- virtual operations -------------------------------------------------------------------------------

void TFormBaseDBGrid::DBGridDblClick() {}
TListBookmarks *TFormBaseDBGrid::GetBookmarkClass() { return new TFormBaseBookmark; }
void TFormBaseDBGrid::AddMacros(QStringList &) {}
bool TFormBaseDBGrid::NoStoredLayout() const { return false; }
TpdReportColumnList *TFormBaseDBGrid::GetColumnSettings() { return Settings()->GetColumnSettings(); }
bool TFormBaseDBGrid::DeleteThroughObjects() { return true; }

bool TFormBaseDBGrid::locateRow(const QString &field, const QVariant &value, bool partial)
{
    if (d->sqlBound) {
        if (!d->sql || !d->sql->Locate(field, value, partial))
            return false;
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
    const QString key = GetKeyField();
    if (key.isEmpty()) {
        value = QVariant();
        return;
    }
    if (!IsMultiSelect()) {
        value = CurrentFieldValue(key);
        return;
    }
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
    if (Params())
        Params()->MultiSelect = on;
}

void TFormBaseDBGrid::GetFilterStr(QString &text)
{
    // a list opened without a node sees every owner
    text = TreeNode() ? OwnerFilter(TreeNode()) : QStringLiteral("0=0");
    const QString condition = GetParamsFilter();
    if (!condition.isEmpty())
        text += QStringLiteral(" and (") + condition + QLatin1Char(')');
    if (WhereHook) {
        const QString extra = WhereHook(this);
        if (!extra.isEmpty())
            text += QStringLiteral(" and (") + extra + QLatin1Char(')');
    }
    if (!LikeFilter.isEmpty()) {
        text += QStringLiteral(" and ( ") + LikeFilter + QStringLiteral(" ) ");
        LikeFilter.clear();
    }
    if (d->bookmarks)
        text += d->bookmarks->GetFilterStr();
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
    d->list = TPDList::CreateWhere(GetSession(), FilterStr(), GetPDClass(), GetPDListClass());
}

void TFormBaseDBGrid::CreateListByType()
{
    throw EFWError(QStringLiteral("%1: list type %2 has no list").arg(QLatin1String(metaObject()->className())).arg(ListType));
}

QStringList TFormBaseDBGrid::PairList()
{
    TDMSession *session = GetSession();
    TpdTree *node = TreeNode();
    QStringList p;
    auto add = [&p](const char *name, const QString &value) { p << QLatin1String(name) << value; };
    add("FilterName", node ? node->FilterName() : QString());
    add("LikeFilter", LikeFilter);
    add("GetFilterStr", FilterStr());
    add("ExternalFilter", d->frame ? d->frame->GetWhereStr() : QString());
    if (d->bookmarks)
        add("GetBookmarkFilterStr", d->bookmarks->GetFilterStr());
    add("GetFilterStrForTree", node ? OwnerFilter(node) : QStringLiteral("0=0"));
    QString docIds;
    if (!DocIdsFilter.isEmpty()) {
        docIds = QStringLiteral(" or ( ") + DocIdsFilter + QStringLiteral(" ) ");
        DocIdsFilter.clear();
    }
    add("GetFilterStrDocIds", docIds);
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
    add("CurrentUser", ActiveUser() ? IDToStr(ActiveUser()->GetID()) : QStringLiteral("0"));
    AddMacros(p);
    return p;
}

void TFormBaseDBGrid::bindDataset()
{
    if (d->sqlBound) {
        if (d->grid->model() != d->sql.get())
            d->grid->setModel(d->sql.get());
    } else if (d->grid->dataset() != d->dataset.get()) {
        d->grid->setDataset(d->dataset.get());
    }
}

void TFormBaseDBGrid::LoadList()
{
    if (!d->usesColumnFile) {
        d->dataset->Close();
        d->dataset->SetPDList(nullptr);
        delete d->list;
        d->list = nullptr;
    }
    BeforeLoadList();
    TDMSession *session = GetSession();
    const QString file = Settings()->ListSqlFile(ListType);
    if (!file.isEmpty() && d->usesColumnFile) {
        QStringList pairs = PairList();
        if (!d->sql) {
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
        d->sql->Close();
        d->query->Close();
        OpenSQLFileByPath(session, GetPDClass(), d->query.get(), pairs, GetListParam(), QStringLiteral("Filter"), file);
        d->sql->Open(d->query.get());
        d->sqlBound = true;
        bindDataset();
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
    if (d->list)
        d->dataset->Open();
}

bool TFormBaseDBGrid::HasInsertRight()
{
    return CanAccessOwnerRecords(TreeNode(), ActiveUser() ? ActiveUser()->Name() : QString());
}

bool TFormBaseDBGrid::ReservedFlag() { return false; }
bool TFormBaseDBGrid::IsInplaceEdit() { return false; }
void TFormBaseDBGrid::InitNewRecord(TPDObject *, TPDObject *) {}
void TFormBaseDBGrid::UpdateActions(TPDListDataset *) {}
bool TFormBaseDBGrid::UseGridReadOnly() { return true; }
bool TFormBaseDBGrid::CanSaveSheetOnChange() { return true; }
bool TFormBaseDBGrid::AllowNonTabFocus() { return false; }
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
    if (!TreeNode())
        return true;
    if (RowCount() == 0)
        return false;
    QString owner;
    if (d->sqlBound) {
        owner = CurrentFieldValue(QStringLiteral("owner")).toString();
    } else if (TPDObject *current = d->dataset->GetCurrentObject()) {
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
    RefreshExecute(false);
}

bool TFormBaseDBGrid::CheckInsertRight()
{
    if (HasInsertRight())
        return true;
    QMessageBox::information(this, QStringLiteral("Предупреждение"), QStringLiteral("Нет прав на добавление записи"));
    return false;
}

void TFormBaseDBGrid::BeforeLoadList() {}

// --- refresh ----------------------------------------------------------------------------------------

void TFormBaseDBGrid::RefreshExecute(bool byAction)
{
    if (!d->loadAllowed)
        return;
    d->grid->setUpdatesEnabled(false);
    const QVariant key = CurrentFieldValue(QStringLiteral("ID"));
    try {
        if (byAction && GetParams()) {
            GetSession()->ClearCaches();
            LoadList();
        } else if (d->sqlBound) {
            d->sql->Requery();
        } else if (d->dataset->PDList()) {
            d->dataset->Close();
            d->dataset->Open();
        }
    } catch (...) {
        d->grid->setUpdatesEnabled(true);
        throw;
    }
    if (key.isValid() && !key.isNull() && RowCount() > 0)
        locateRow(QStringLiteral("ID"), key, false);
    d->grid->setUpdatesEnabled(true);
    if (d->frame) {
        const QString text = d->frame->GetDescription();
        d->filterResult->setText(text);
        d->filterResult->setVisible(!text.isEmpty());
    }
}

void TFormBaseDBGrid::FilterConfirmed()
{
    d->loadAllowed = true;
    if (d->frame)
        d->frame->Modified = false;
    Action(QStringLiteral("aRefresh"))->trigger();
}

void TFormBaseDBGrid::SetListReadOnly(bool on)
{
    d->listReadOnly = on;
    for (const char *name : {"miInsert", "miEdit", "miDelete"})
        MenuItem(QLatin1String(name))->setEnabled(!on);
    QPalette pal = d->grid->view()->palette();
    pal.setColor(QPalette::Base, on ? pal.color(QPalette::ToolTipBase) : palette().color(QPalette::Base));
    d->grid->view()->setPalette(pal);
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
        while (d->sheets->count() > 1)
            d->sheets->removeTab(d->sheets->count() - 1);
        d->bookmarks.reset(GetBookmarkClass());
        if (d->bookmarks)
            d->bookmarks->Load(this);
    }
    // 3. the filter frame
    const QString base = Settings()->SettingsBase();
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
        d->design = d->grid->saveLayout();
        d->designTaken = true;
    }
    // 5. column-file mode
    bool collapse = false;
    if (d->usesColumnFile) {
        if (Settings()->ListSqlFile(ListType).isEmpty()) {
            RenameColumns(d->grid, GetColumnSettings());
            d->usesColumnFile = false;
        } else {
            for (int c = d->grid->columnCount() - 1; c >= 0; --c) {
                const GridColumn col = d->grid->column(c);
                if (!col.fieldName.isEmpty() && col.tag != 1)
                    d->grid->removeColumn(c);
            }
            for (int b = 1; b < d->grid->bandCount(); ++b)
                d->grid->setBandVisible(b, false);
            if (d->grid->bandCount() > 0)
                d->grid->setBandVisible(0, true);
            BuildColumns(d->grid, GetColumnSettings(), node, {}, Settings()->GetBands());
            try {
                collapse = Settings()->CheckIni();
            } catch (const std::exception &e) {
                // the list is not for this user: it does not open
                d->refused = true;
                ShowMessage(ExceptionMessage(e));
                QTimer::singleShot(0, this, [this] {
                    if (MdiSubWindow())
                        MdiSubWindow()->close();
                    else
                        reject();
                });
                return;
            }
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
        d->grid->setReadOnly(IsReadOnly() || d->listReadOnly);
    // 11. multi-select
    QAction *multi = MenuItem(QStringLiteral("pmMultiSelect"));
    if (IsMultiSelect())
        multi->setChecked(true);
    else if (multi->isVisible())
        SetMultiSelect(multi->isChecked());
    // 12. administration
    MenuItem(QStringLiteral("miAdministrator"))->setVisible(IsAdministrator());
    MenuItem(QStringLiteral("miOther"))->setVisible(IsAdministrator() || (node && IsTreeAdmin(node)));
    Action(QStringLiteral("aShowPD"))->setEnabled(IsAdministrator() || BrxAdminMode());
    // 13. focus
    d->grid->focusFirstEditableColumn(AllowNonTabFocus());
    // 14. the current sheet and its settings
    QStringList captions;
    int current = 0;
    if (Settings()->ReadTabCaptions(&captions, &current) && !captions.isEmpty() && !d->bookmarks) {
        d->sheets->setTabText(0, captions.first());
        for (int i = 1; i < captions.size(); ++i)
            d->sheets->addTab(captions.at(i));
        CurrentSheetOnLoad = current;
    }
    d->sheets->setCurrentIndex(CurrentSheetOnLoad >= 0 && CurrentSheetOnLoad < d->sheets->count() ? CurrentSheetOnLoad : 0);
    RunGuarded([this] { LoadSettings(GetSheetName()); });
    // 15. load permission
    if (!d->frame) {
        d->loadAllowed = true;
    } else if (IsAdministrator()) {
        d->frame->Modified = true;
        Action(QStringLiteral("aLikeFind"))->setEnabled(true);
    } else {
        d->loadAllowed = true;
    }
    // 16. the first load
    const bool open = d->sqlBound ? (d->sql && d->sql->Active()) : d->dataset->Active();
    if (!open || d->bookmarks)
        Action(QStringLiteral("aRefresh"))->trigger();
    // 9. the start row (once the rows are there)
    const QVariant value = GetLocateValue();
    if (value.isValid() && !value.isNull() && RowCount() > 0 && !GetKeyField().isEmpty())
        LocateValue(GetKeyField(), value);
    if (collapse)
        d->grid->collapseAll();
    // 17. colours
    const QColor color = GlobalFormColor();
    if (color.isValid()) {
        for (QWidget *w : {static_cast<QWidget *>(d->toolbar), static_cast<QWidget *>(BottomPanel()),
                           static_cast<QWidget *>(d->sheets)}) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::Window, color);
            pal.setColor(QPalette::Button, color);
            w->setPalette(pal);
            w->setAutoFillBackground(true);
        }
    }
    // 18. an MDI list is maximised on its first show only
    if (MdiSubWindow() && !ShownOnce) {
        MdiSubWindow()->showMaximized();
        ShownOnce = true;
    }
}

// --- settings ----------------------------------------------------------------------------------------

QString TFormBaseDBGrid::GetSheetName() const
{
    return d->sheets->tabText(d->sheets->currentIndex());
}

void TFormBaseDBGrid::SaveSettings(const QString &sheet)
{
    if (SaveSettingsHook)
        SaveSettingsHook(this, sheet);
    Settings()->SaveGridLayout(d->grid, sheet);
}

void TFormBaseDBGrid::LoadSettings(const QString &sheet)
{
    Settings()->LoadGridLayout(d->grid, sheet, d->designTaken ? &d->design : nullptr, NoStoredLayout());
    if (GetParams()) {
        d->grid->view()->setFocus();
        SetMultiSelect(IsMultiSelect());
    }
    if (d->loadAllowed && RowCount() > 0) {
        const QVariant id = CurrentFieldValue(QStringLiteral("ID"));
        RefreshExecute(false);
        if (id.isValid())
            locateRow(QStringLiteral("ID"), id, false);
    }
}

void TFormBaseDBGrid::closeEvent(QCloseEvent *event)
{
    if (!d->refused) {
        RunGuarded([this] {
            QStringList captions;
            for (int i = 0; i < d->sheets->count(); ++i)
                captions << d->sheets->tabText(i);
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
