// The administrator's class windows.
#include "zelmar_class_browser.h"

#include "zelmar_object_base.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw.h>
#include <core/model/fw_registry.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_tree.h>
#include <flow/windows/flow_dlg_registry.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/tree_list.h>
#include <refbooks/sprstd_pd_zelmar_info.h>

#include <QAction>
#include <QHash>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Builds the administrator's class trees, the list of numbered task-tree nodes and the property
// list of one domain class. The two tree browsers share one refresh: virtual methods supply the
// classes and the row texts, each class is hung under its parent class, and its pointer is kept in
// the row under this role, so the focused row can be turned back into a class. The two grid
// windows set up their columns in the constructor and pick their list later from ListType and the
// list parameter. A registration function at the end makes the windows known to the form registry.
constexpr int ClassRole = Qt::UserRole + 1;

// The text of column 0 and also the key for finding nodes: place() and FocusClass() both compare
// it, so the two must go on using the same form of the name.
QString classTreeNameOf(const QMetaObject *cls)
{
    return QString::fromLatin1(cls->className());
}

QStandardItem *textItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    // Items of a QStandardItem model are editable by default; without this a double click would
    // open an editor on a class name.
    item->setEditable(false);
    return item;
}

} // namespace

TFormZelmarClassTree::TFormZelmarClassTree(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
{
    resize(700, 500);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new TreeList(this);
    m_tree->setObjectName(QStringLiteral("dxClassTree"));
    m_model = new QStandardItemModel(this);
    m_tree->setTreeModel(m_model);
    // Sorting is left to the view, so the order in which classes are registered does not decide
    // the order set here by class name.
    m_tree->view()->setSortingEnabled(true);
    m_tree->view()->sortByColumn(0, Qt::AscendingOrder);
    m_tree->view()->header()->setSectionsMovable(true);
    m_tree->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(m_tree);
    m_refresh = new QAction(QStringLiteral("Обновить"), this);
    m_refresh->setObjectName(QStringLiteral("pmRefresh"));
    m_refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // Ctrl+R works from any child widget of this form that has the focus, but not from other
    // windows.
    m_refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action is added twice on purpose: to the form for the shortcut, and to the view, whose
    // ActionsContextMenu policy builds the popup menu from its own actions.
    addAction(m_refresh);
    m_tree->view()->addAction(m_refresh);
    connect(m_refresh, &QAction::triggered, this, [this] { RunGuarded([this] { pmRefreshClick(); }); });
}

TFormZelmarClassTree::~TFormZelmarClassTree() = default;

// The base class alone shows one blank root row. Descendants supply the classes, and their RootRow
// and ClassRow must give texts in the order of their header labels.
QList<const QMetaObject *> TFormZelmarClassTree::RegisteredClasses() const { return {}; }
const QMetaObject *TFormZelmarClassTree::RootClass() const { return nullptr; }
QList<QStandardItem *> TFormZelmarClassTree::RootRow() const { return {textItem(QString())}; }
QList<QStandardItem *> TFormZelmarClassTree::ClassRow(const QMetaObject *cls) const { return {textItem(classTreeNameOf(cls))}; }

// The tree is first filled here and not in the constructor, where calls to the virtual methods
// would not yet reach the descendant's overrides.
void TFormZelmarClassTree::FormShow()
{
    TFormBase::FormShow();
    pmRefreshClick();
}

// The node of a class: found by name, or added under the node of its parent class (placed
// first the same way, up to the root).
QStandardItem *TFormZelmarClassTree::place(const QMetaObject *cls, QHash<QString, QStandardItem *> &nodes,
                                           QStandardItem *root)
{
    // A null class means the chain of parents ended without meeting RootClass(); such a class
    // hangs directly under the root. The root class itself gets no second node.
    if (!cls || cls == RootClass())
        return root;
    // A class that is listed twice, or was already added as the parent of another, keeps its one
    // node.
    if (QStandardItem *known = nodes.value(classTreeNameOf(cls)))
        return known;
    // Parents go in first even when they are not registered themselves. In Form Browser, placing
    // TFormClassBrowser first makes sure of a node for TFormZelmarClassTree, which in turn needs
    // the one for TFormBase.
    QStandardItem *parent = cls->superClass() ? place(cls->superClass(), nodes, root) : root;
    QList<QStandardItem *> row = ClassRow(cls);
    // Stored as const void *, the type that FocusedClass() asks for; a change of type here must be
    // made there too, or the value comes back null.
    row.first()->setData(QVariant::fromValue(static_cast<const void *>(cls)), ClassRole);
    parent->appendRow(row);
    nodes.insert(classTreeNameOf(cls), row.first());
    return row.first();
}

// Rebuilds the whole tree from the registered classes and returns the focus by class name, since
// the old rows and their indexes are gone by then.
void TFormZelmarClassTree::pmRefreshClick()
{
    // Must be read before the rows are removed, because the class pointer lives in the focused
    // row.
    const QMetaObject *focused = FocusedClass();
    const QString remembered = focused ? classTreeNameOf(focused) : QString();
    // Holds back repainting while the rows are removed and added again one by one.
    m_tree->view()->setUpdatesEnabled(false);
    m_model->removeRows(0, m_model->rowCount());
    const QList<QStandardItem *> rootRow = RootRow();
    m_model->appendRow(rootRow);
    QHash<QString, QStandardItem *> nodes;
    for (const QMetaObject *cls : RegisteredClasses())
        place(cls, nodes, rootRow.first());
    m_tree->view()->setUpdatesEnabled(true);
    m_tree->expandAll();
    FocusClass(remembered);
}

const QMetaObject *TFormZelmarClassTree::FocusedClass() const
{
    const QModelIndex current = m_tree->view()->currentIndex();
    if (!current.isValid())
        return nullptr;
    // The focus may stand in any column, but only the item in column 0 carries the class pointer.
    const QModelIndex first = current.sibling(current.row(), 0);
    // The root row has no value under ClassRole, so for it the result is null, the same as without
    // a focus.
    return static_cast<const QMetaObject *>(first.data(ClassRole).value<const void *>());
}

void TFormZelmarClassTree::FocusClass(const QString &className)
{
    // Indexes are taken from the view's own model and not from m_model, because setCurrentIndex()
    // needs an index of the model the view shows.
    QTreeView *view = m_tree->view();
    QModelIndex found;
    if (!className.isEmpty()) {
        // The search starts at the root row, goes down through its children and stops at the first
        // exact match.
        const QModelIndexList hits = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, className, 1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
        if (!hits.isEmpty())
            found = hits.first();
    }
    // An empty name, or a class that is no longer in the tree, puts the focus on the root row.
    if (!found.isValid())
        found = view->model()->index(0, 0);
    view->setCurrentIndex(found);
}

QStringList TFormZelmarClassTree::TreeLines() const
{
    QStringList lines;
    const QAbstractItemModel *model = m_tree->view()->model();
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex at = model->index(r, 0, parent);
            // In Class Browser the root gives "TPDObject<" with nothing after the sign, and a
            // direct descendant gives for example "TpdZelmarDBUpdate<TPDObject".
            lines << at.data().toString() + QLatin1Char('<') + parent.data().toString();
            walk(at);
        }
    };
    walk(QModelIndex());
    return lines;
}

// --- domain classes ----------------------------------------------------------------------------

TFormClassBrowser::TFormClassBrowser(QWidget *owner, const QString &keySuffix)
    : TFormZelmarClassTree(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Class Browser"));
    Model()->setHorizontalHeaderLabels({QStringLiteral("ClassName"), QStringLiteral("Название класса"),
                                        QStringLiteral("Версия"), QStringLiteral("Описание класса")});
}

QList<const QMetaObject *> TFormClassBrowser::RegisteredClasses() const
{
    return PDClassList();
}

const QMetaObject *TFormClassBrowser::RootClass() const
{
    // The same class that RootRow() shows; place() stops at it, so TPDObject does not appear again
    // below itself.
    return &TPDObject::staticMetaObject;
}

QList<QStandardItem *> TFormClassBrowser::RootRow() const
{
    return ClassRow(&TPDObject::staticMetaObject);
}

QList<QStandardItem *> TFormClassBrowser::ClassRow(const QMetaObject *cls) const
{
    // Caption and revision are asked only of descendants of TPDObject; any other registered class
    // leaves these two columns blank, while the description is looked up by name for both kinds.
    const bool domain = cls->inherits(&TPDObject::staticMetaObject);
    return {textItem(classTreeNameOf(cls)), textItem(domain ? TPDObject::GetClassCaption(cls) : QString()),
            textItem(domain ? TPDObject::GetRevisionNumber(cls).trimmed() : QString()),
            textItem(PDClassCaption(classTreeNameOf(cls)))};
}

// --- form classes ------------------------------------------------------------------------------

TFormFormBrowser::TFormFormBrowser(QWidget *owner, const QString &keySuffix)
    : TFormZelmarClassTree(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Form Browser"));
    Model()->setHorizontalHeaderLabels({QStringLiteral("ClassName"), QStringLiteral("Название класса"),
                                        QStringLiteral("Описание класса"), QStringLiteral("Узел дерева")});
    m_show = new QAction(QStringLiteral("Показать"), this);
    m_show->setObjectName(QStringLiteral("N1"));
    dxClassTree()->view()->addAction(m_show);
    connect(m_show, &QAction::triggered, this, [this] { RunGuarded([this] { FormClassBrowserN1Click(); }); });
}

QList<const QMetaObject *> TFormFormBrowser::RegisteredClasses() const
{
    // A class found in both lists is still shown once, because place() finds nodes by name.
    return FormClassList() + FlowDlgFormClasses();
}

const QMetaObject *TFormFormBrowser::RootClass() const
{
    // Form classes are followed up to QDialog, whose place in the tree is taken by the row
    // labelled "TForm".
    return &QDialog::staticMetaObject;
}

QList<QStandardItem *> TFormFormBrowser::RootRow() const
{
    return {textItem(QStringLiteral("TForm")), textItem(QString()), textItem(QString()), textItem(QString())};
}

QList<QStandardItem *> TFormFormBrowser::ClassRow(const QMetaObject *cls) const
{
    // Parent classes and document dialogs that do not descend from TFormBase have no tree number
    // to show.
    const bool form = cls->inherits(&TFormBase::staticMetaObject);
    return {textItem(classTreeNameOf(cls)), textItem(QString()), textItem(QString()),
            textItem(form ? QString::number(TFormBase::GetTreeNum(cls)) : QString())};
}

void TFormFormBrowser::FormClassBrowserN1Click()
{
    const QMetaObject *cls = FocusedClass();
    // The root row and dialogs outside TFormBase cannot be created through CreateBare, so the
    // command does nothing on them.
    if (!cls || !cls->inherits(&TFormBase::staticMetaObject))
        return;
    // The form is freed as soon as the modal exec() returns, and does not stay until this browser
    // closes.
    std::unique_ptr<TFormBase> form(TFormBase::CreateBare(cls, this));
    form->exec();
}

// --- tree numbers ------------------------------------------------------------------------------

TFormDictionaryNum::TFormDictionaryNum(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Номера справочников"));
    // The default lists the numbered nodes; an opener that wants the nodes of one number sets type
    // 2 and the list parameter.
    ListType = 1;
    TbrxDBGrid *grid = DBGrid();
    auto add = [grid](const char *name, const QString &field, const QString &caption, int width, bool visible = true) {
        AddAdminColumn(grid, name, field, caption, width, visible);
    };
    add("Name", QStringLiteral("Name"), QStringLiteral("Название"), 250);
    add("Num", QStringLiteral("Num"), QStringLiteral("Номер"), 70);
    add("DBGridColumnOwner", QStringLiteral("Owner"), QStringLiteral("Пользователь"), 90, false);
    add("DBGridColumnChangetime", QStringLiteral("ChangeTime"), QStringLiteral("Изменено"), 110, false);
    add("DBGridDll", QStringLiteral("Dll"), QStringLiteral("Dll"), 90);
    add("DBGridForm", QStringLiteral("Form"), QStringLiteral("Form"), 160);
    add("DBGridDat", QStringLiteral("Dat"), QStringLiteral("Dat"), 80);
    add("DBGridNum", QStringLiteral("Num"), QStringLiteral("Num"), 60);
    add("DBGridParentNum", QStringLiteral("ParentNum"), QStringLiteral("ParentNum"), 70);
    add("DBGridFilterName", QStringLiteral("FilterName"), QStringLiteral("FilterName"), 120);
    add("DBGridOrder", QStringLiteral("Order"), QStringLiteral("Order"), 60);
    add("DBGridDescription", QStringLiteral("Description"), QStringLiteral("Описание"), 200);
    DisableRecordCommands(this);
}

void TFormDictionaryNum::CreateListByType()
{
    // Any type other than 2 gives the numbered nodes. A list parameter that is no number becomes 0
    // through toInt(), so the list is then made for number 0.
    if (ListType == 2)
        SetList(TpdTreeList::CreateByNum(GetSession(), GetListParam().toInt()));
    else
        SetList(TpdTreeList::CreateNumbered(GetSession()));
}

// --- class description -------------------------------------------------------------------------

TFormZelmarPdInfo::TFormZelmarPdInfo(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Зелмар3 - описание пд-объекта"));
    // This starting type is one that CreateListByType() refuses: the opener has to set type 1 and
    // name the class before the list is made.
    ListType = 2;
    TbrxDBGrid *grid = DBGrid();
    auto add = [grid](const char *name, const QString &field, const QString &caption, int width) {
        AddAdminColumn(grid, name, field, caption, width);
    };
    add("DBGridName", QStringLiteral("Name"), QStringLiteral("Поде ПД"), 150);
    add("DBGridDBName", QStringLiteral("DBName"), QStringLiteral("Поле БД"), 120);
    add("DBGridInfo", QStringLiteral("Info"), QStringLiteral("Название"), 200);
    add("DBGridPropType", QStringLiteral("PropType"), QStringLiteral("Тип"), 100);
    add("DBGridGridBand", QStringLiteral("GridBand"), QStringLiteral("Группа"), 100);
    add("DBGridGridColumn", QStringLiteral("GridColumn"), QStringLiteral("Колонка"), 100);
    add("DBGridPropValue", QStringLiteral("PropValue"), QStringLiteral("Значение"), 150);
    GridStyleRule rule;
    rule.condition = [](const QAbstractItemModel *source, int row) {
        // The column is looked up at each call; in a source without FoundInForm no row is
        // coloured.
        const int found = gridColumnOfField(source, QStringLiteral("FoundInForm"));
        return found >= 0 && source->index(row, found).data(Qt::EditRole).toBool();
    };
    rule.style.background = ColorFromBGR(12639424);
    grid->addStyleRule(rule);
    DisableRecordCommands(this);
}

void TFormZelmarPdInfo::CreateListByType()
{
    // Without a class chosen there is nothing to describe, so the method throws before any list is
    // made or the caption is changed.
    if (ListType != 1)
        throw EFWError(QStringLiteral("Пд класс не выбран."));
    const QVariant param = GetListParam();
    QString className = param.toString();
    QString formName;
    QString number;
    // The parameter is either the class name alone or an array of class, form and number. For
    // ("TpdTree", "TFormDictionaryNum", 1002) the caption ends with "TpdTree", the table in
    // brackets if there is one, then "Форма: TFormDictionaryNum 1002".
    if (param.typeId() == QMetaType::QVariantList || param.typeId() == QMetaType::QStringList) {
        const QVariantList values = param.toList();
        // value() gives an empty variant past the end, so an array holding only the class leaves
        // the form name empty.
        className = values.value(0).toString();
        formName = values.value(1).toString();
        if (values.size() > 2)
            number = values.at(2).toString();
    }
    TPDClass cls = FindPDClass(className);
    TpdZelmarInfoList *list = TpdZelmarInfoList::CreateForClass(GetSession(), cls);
    SetList(list);
    QString caption = QStringLiteral("Зелмар3 - описание пд-объекта: ") + className;
    QString table;
    // The table name is an extra for the caption: with an unknown class, no session or no mapper
    // the caption simply goes without it.
    if (cls && GetSession())
        if (TDMObject *mapper = GetDMObject(GetSession(), cls, true))
            table = DMTableName(mapper);
    if (!table.isEmpty())
        caption += QStringLiteral(" (") + table + QLatin1Char(')');
    if (!formName.isEmpty())
        caption += QStringLiteral(" Форма: ") + formName;
    if (!number.isEmpty())
        caption += QLatin1Char(' ') + number;
    setWindowTitle(caption);
}

void TFormZelmarPdInfo::FormShow()
{
    // The base class runs first; the list is read only after that to decide which columns to show.
    TFormBaseDBGrid::FormShow();
    TPDList *list = List();
    TbrxDBGrid *grid = DBGrid();
    // the columns that only some classes fill are shown when a row has a value there
    for (const char *field : {"DBName", "GridColumn", "GridBand", "PropValue"}) {
        bool filled = false;
        // One non-empty value is enough, so the loop stops there. Without a list, or with an empty
        // one, all four columns are hidden.
        for (int i = 0; list && i < list->Count() && !filled; ++i)
            filled = !list->Item(i)->property(field).toString().isEmpty();
        grid->setColumnVisible(grid->columnByField(QLatin1String(field)), filled);
    }
    SetListReadOnly(true);
}

void RegisterZelmarClassBrowsers()
{
    // A window with an empty caption here is registered without one.
    const QList<QPair<const QMetaObject *, QString>> forms {
        {&TFormClassBrowser::staticMetaObject, QString()},
        {&TFormFormBrowser::staticMetaObject, QString()},
        {&TFormDictionaryNum::staticMetaObject, QString()},
        {&TFormZelmarPdInfo::staticMetaObject, QStringLiteral("Зелмар3 - описание пд-объекта")}};
    // Classes already in the registry are skipped, so calling this again does not register them
    // twice.
    for (const auto &[cls, caption] : forms)
        if (!LookupFormClass(QLatin1String(cls->className())))
            RegisterFormClass(cls, caption);
}
