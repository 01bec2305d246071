// The registry browsers.
#include "zelmar_object_base.h"

#include "task_tree.h"
#include "zelmar_pd_object.h"

#include <core/base/fw_exceptions.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_tree.h>
#include <flow/flow_pd_process_out.h>
#include <flow/windows/flow_doc_dialogs.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/base/window_host.h>

#include <QAction>
#include <QMenu>

#include <memory>

namespace {

QStringList typeNames()
{
    // The names come from the type field of a temporary object, which needs no session or stored
    // record here and is gone on return.
    TpdProcessOut names;
    return names.TypeObject()->Names();
}

} // namespace

int AddAdminColumn(DataGrid *grid, const char *name, const QString &field, const QString &caption, int width,
                   bool visible)
{
    // Builds a read-only column and answers its index. The name is what columnByName finds later,
    // so the derived forms can show or hide a column without knowing its position.
    GridColumn column;
    column.name = QLatin1String(name);
    column.fieldName = field;
    column.caption = caption;
    column.width = width;
    column.readOnly = true;
    const int at = grid->addColumn(column);
    grid->setColumnVisible(at, visible);
    return at;
}

void DisableRecordCommands(TFormBaseDBGrid *form)
{
    // The actions stay in place but get an empty handler, so a shortcut or button that reaches
    // them changes nothing.
    for (const char *action : {"aEdit", "aInsert", "aDelete"})
        form->SetActionHandler(QLatin1String(action), [] {});
}

TFormZelmarObjectBase::TFormZelmarObjectBase(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Справочник диалоговых форм Зелмар"));
    // 1 is the plain list. The browsers' MakeList functions compare with 2, where the list is
    // narrowed, in most of them by the list parameter.
    ListType = 1;
    addColumn("DBGridName", QStringLiteral("Name"), QStringLiteral("Название"), 200);
    addColumn("DBGridPDClass", QStringLiteral("PDClass"), QStringLiteral("PD класс"), 150);
    addColumn("DBGridTable", QStringLiteral("Table"), QStringLiteral("Таблица"), 120);
    addColumn("DBGridInfo", QStringLiteral("Info"), QStringLiteral("Примечание"), 250);
    addColumn("DBGridVersion", QStringLiteral("Version"), QStringLiteral("Версия"), 60);
    addColumn("DBGridTypeObjectName", QStringLiteral("TypeObject.Name"), QStringLiteral("Тип"), 130, false);
    // The grid is handed over with its columns already added, among them the dotted
    // TypeObject.Name.
    DeclareGridPathFields(Dataset(), &TpdZelmarObject::staticMetaObject, DBGrid());
    // the entries are the registries' own: nothing to edit, add or delete
    DisableRecordCommands(this);
    // An empty handler alone would leave dead entries in the menu, so these are hidden as well.
    for (const char *item : {"miEdit", "miInsert", "miDelete"})
        MenuItem(QLatin1String(item))->setVisible(false);
    m_notUsed = pmMainMenu()->addAction(QStringLiteral("Только неиспользуемые"));
    m_notUsed->setObjectName(QStringLiteral("btNotUsed"));
    m_notUsed->setCheckable(true);
    // The check is read while the list is built, so a change needs a full reload. The signal is
    // triggered, not toggled: setting the check from code does not reload.
    connect(m_notUsed, &QAction::triggered, this, [this] { RunGuarded([this] { LoadList(); }); });
}

void TFormZelmarObjectBase::addColumn(const char *name, const QString &field, const QString &caption, int width,
                                      bool visible)
{
    AddAdminColumn(DBGrid(), name, field, caption, width, visible);
}

bool TFormZelmarObjectBase::OnlyNotUsed() const
{
    return m_notUsed->isChecked();
}

TpdZelmarObject *TFormZelmarObjectBase::CurrentEntry() const
{
    // Answers null when there is no current object or it is of another class, so callers test the
    // result first.
    return qobject_cast<TpdZelmarObject *>(Dataset()->GetCurrentObject());
}

void TFormZelmarObjectBase::CreateListByType()
{
    // The one place where the list is handed to the form; the derived browsers differ in what
    // their MakeList builds.
    SetList(MakeList());
}

TpdZelmarObjectList *TFormZelmarObjectBase::MakeList()
{
    return new TpdZelmarObjectList(GetSession());
}

TPDClass TFormZelmarObjectBase::ListParamClass(const QString &name) const
{
    // An unknown name is an error here and not a null, because a null filter means "no filter" to
    // the list builders, and a mistyped class would quietly list everything.
    TPDClass cls = FindPDClass(name);
    if (!cls)
        throw EFWError(QStringLiteral("ПД объект ") + name + QStringLiteral(" не найден."));
    return cls;
}

void TFormZelmarObjectBase::FormShow()
{
    TFormBaseDBGrid::FormShow();
    TbrxDBGrid *grid = DBGrid();
    const int types = grid->columnByName(QStringLiteral("DBGridTypeObjectName"));
    // The column is looked up by name and may be absent; then there is nothing to fill.
    if (types >= 0) {
        // A copy again: the pick items reach the grid through setColumn.
        GridColumn column = grid->column(types);
        column.editor.items = typeNames();
        grid->setColumn(types, column);
    }
    SetListReadOnly(true);
}

// --- dialog forms ------------------------------------------------------------------------------

TFormZelmarFormDlg::TFormZelmarFormDlg(QWidget *owner, const QString &keySuffix)
    : TFormZelmarObjectBase(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Зелмар3 - диалоговые формы"));
    SetActionHandler(QStringLiteral("aForm"), [this] { ShowDialog(); });
}

TpdZelmarObjectList *TFormZelmarFormDlg::MakeList()
{
    // With list type 2 the parameter is the name of the class whose dialogs are wanted; otherwise
    // the dialogs of all classes are listed.
    TPDClass filter = ListType == 2 ? ListParamClass(GetListParam().toString()) : nullptr;
    return TpdZelmarObjectList::CreateDialogObjects(GetSession(), filter, OnlyNotUsed());
}

void TFormZelmarFormDlg::ShowDialog()
{
    TpdZelmarObject *entry = CurrentEntry();
    // An entry may come without a form class, and then there is nothing to create.
    if (!entry || !entry->ObjectClass)
        return;
    // The dialog is created bare, runs modally and is deleted when exec returns, before its parent
    // could do it.
    std::unique_ptr<TFormBase> dialog(TFormBase::CreateBare(entry->ObjectClass, this));
    dialog->exec();
}

// --- forms -------------------------------------------------------------------------------------

TFormZelmarMdi::TFormZelmarMdi(QWidget *owner, const QString &keySuffix)
    : TFormZelmarObjectBase(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Зелмар3 - MDI формы"));
    addColumn("DBGridTreeNum", QStringLiteral("TreeNum"), QStringLiteral("Узел дерева"), 80);
    addColumn("DBGridLibraryName", QStringLiteral("LibraryName"), QStringLiteral("Библиотека"), 100);
    SetActionHandler(QStringLiteral("aForm"), [this] { OpenForm(); });
}

TpdZelmarObjectList *TFormZelmarMdi::MakeList()
{
    // Unlike the dialog and report browsers, list type 2 is passed as a plain flag here, and the
    // list parameter is not read.
    return TpdZelmarObjectList::CreateFormObjects(GetSession(), ListType == 2, OnlyNotUsed());
}

void TFormZelmarMdi::OpenForm()
{
    TpdZelmarObject *entry = CurrentEntry();
    if (!entry)
        return;
    // An entry with a tree number opens through its node, as from the task tree. One without a
    // number runs as a modal window. One whose number has no node ends in the error below, unless
    // its class is no form at all.
    if (entry->TreeNum() != 0) {
        if (TpdTree *node = FindTreeNodeByNum(entry->TreeNum(), QString())) {
            // The node's right is checked before the window is opened, so the browser gives no way
            // round the rights of the tree.
            CheckTreeNodeRight(node);
            OpenTreeForm(WindowHostOwner(), node);
            return;
        }
    }
    // The class must descend from TFormBase before it is created as one; other entries are passed
    // over without a message.
    if (!entry->ObjectClass || !entry->ObjectClass->inherits(&TFormBase::staticMetaObject))
        return;
    // Reached with a number only when the node was not found above: number 6107 without a node
    // raises the error, number 0 goes on to the modal window.
    if (entry->TreeNum() != 0)
        throw EFWError(QStringLiteral("Данной формы нет в дереве."));
    std::unique_ptr<TFormBase> form(TFormBase::CreateWithKey(entry->ObjectClass, this, QString()));
    form->exec();
}

// --- print forms -------------------------------------------------------------------------------

TFormZelmarReport::TFormZelmarReport(QWidget *owner, const QString &keySuffix)
    : TFormZelmarObjectBase(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Зелмар3 - печатные формы"));
}

TpdZelmarObjectList *TFormZelmarReport::MakeList()
{
    // The same rule as for the dialogs: under list type 2 the parameter names a class, and an
    // unknown name raises the error of ListParamClass.
    TPDClass filter = ListType == 2 ? ListParamClass(GetListParam().toString()) : nullptr;
    return TpdZelmarObjectList::CreateReportObjects(GetSession(), filter, OnlyNotUsed());
}

// --- domain classes ----------------------------------------------------------------------------

TFormZelmarPDs::TFormZelmarPDs(QWidget *owner, const QString &keySuffix)
    : TFormZelmarObjectBase(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Зелмар3 - ПД-классы"));
    DBGrid()->setColumnVisible(DBGrid()->columnByName(QStringLiteral("DBGridPDClass")), false);
    // Only the caption of the shared menu item changes; the check and the reload behind it are
    // those of the base form.
    NotUsedItem()->setText(QStringLiteral("Только неиспользуемые документы"));
    SetActionHandler(QStringLiteral("aForm"), [this] { ShowDescription(); });
}

TpdZelmarObjectList *TFormZelmarPDs::MakeList()
{
    // an unknown class name lists every class
    TPDClass filter = ListType == 2 ? FindPDClass(GetListParam().toString()) : nullptr;
    return TpdZelmarObjectList::CreatePDClassObjects(GetSession(), filter, OnlyNotUsed());
}

void TFormZelmarPDs::ShowDescription()
{
    TpdZelmarObject *entry = CurrentEntry();
    if (!entry)
        return;
    // The call needs a variable for the chosen id, but the result is not used: the window serves
    // to show the entry's description.
    QVariant value;
    SelectFiltered(FindFormClass(QStringLiteral("TFormZelmarPdInfo")), QStringLiteral("ID"), value, nullptr, true,
                   GetSession(), QString(), false, true, QString(), entry->Name(), 1, FindTreeNodeByNum(6113, QString()));
}

// --- procedures --------------------------------------------------------------------------------

TFormZelmarProcs::TFormZelmarProcs(QWidget *owner, const QString &keySuffix)
    : TFormZelmarObjectBase(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Зелмар3 - процедуры"));
    DBGrid()->setColumnVisible(DBGrid()->columnByName(QStringLiteral("DBGridTypeObjectName")), true);
}

TpdZelmarObjectList *TFormZelmarProcs::MakeList()
{
    // Without list type 2 neither the kind nor the class narrows the list: -1 and null are passed.
    if (ListType != 2)
        return TpdZelmarObjectList::CreateProcObjects(GetSession(), -1, OnlyNotUsed(), nullptr);
    // The parameter is a pair of kind and class name: (3, "TpdTree") asks for kind 3 of that
    // class. A missing kind becomes -1, while a class name that is not found raises an error.
    const QVariantList param = GetListParam().toList();
    const int kind = param.value(0, -1).toInt();
    TPDClass filter = ListParamClass(param.value(1).toString());
    return TpdZelmarObjectList::CreateProcObjects(GetSession(), kind, OnlyNotUsed(), filter);
}

// --- everything --------------------------------------------------------------------------------

TFormZelmarObject::TFormZelmarObject(QWidget *owner, const QString &keySuffix)
    : TFormZelmarMdi(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Зелмар3 - объекты"));
    // Entries of different types stand in one list here, so the type column, hidden by the base
    // form, is shown.
    DBGrid()->setColumnVisible(DBGrid()->columnByName(QStringLiteral("DBGridTypeObjectName")), true);
    GridStyleRule rule;
    // Runs for a row by itself and captures nothing, so it finds the columns by field name. If
    // either is absent from the model, the row keeps its normal look.
    rule.condition = [](const QAbstractItemModel *source, int row) {
        const int pd = gridColumnOfField(source, QStringLiteral("PDClass"));
        const int info = gridColumnOfField(source, QStringLiteral("Info"));
        if (pd < 0 || info < 0)
            return false;
        return IsIncomplete(source->index(row, pd).data().toString(), source->index(row, info).data().toString());
    };
    // In BGR order the lowest byte is red, so 255 gives pure red text.
    rule.style.foreground = ColorFromBGR(255);
    DBGrid()->addStyleRule(rule);
}

bool TFormZelmarObject::IsIncomplete(const QString &pdClass, const QString &info)
{
    // One gap is enough: class "TpdTree" without a description is marked, and so is "TPDObject"
    // with one, since the common base class tells nothing about the entry.
    return pdClass.isEmpty() || pdClass == QLatin1String("TPDObject") || info.isEmpty();
}

TpdZelmarObjectList *TFormZelmarObject::MakeList()
{
    // The qualified call takes the list of forms from the parent browser; calling MakeList
    // unqualified would come back here.
    if (ListType == 2)
        return TFormZelmarMdi::MakeList();
    return TpdZelmarObjectList::CreateAllObjects(GetSession(), OnlyNotUsed());
}

void RegisterZelmarObjectBrowsers()
{
    RegisterZelmarObjectClasses();
    // Only the concrete browsers are listed. Their common base form is not registered, so it
    // cannot be looked up by name through this call.
    const QList<QPair<const QMetaObject *, QString>> forms {
        {&TFormZelmarFormDlg::staticMetaObject, QStringLiteral("Зелмар3 - диалоговые формы")},
        {&TFormZelmarMdi::staticMetaObject, QStringLiteral("Зелмар3 - MDI формы")},
        {&TFormZelmarReport::staticMetaObject, QStringLiteral("Зелмар3 - печатные формы")},
        {&TFormZelmarPDs::staticMetaObject, QStringLiteral("Зелмар3 - ПД-классы")},
        {&TFormZelmarProcs::staticMetaObject, QStringLiteral("Зелмар3 - процедуры")},
        {&TFormZelmarObject::staticMetaObject, QStringLiteral("Зелмар3 - объекты")}};
    // The registry is asked by class name first, so a class registered earlier keeps its entry and
    // caption.
    for (const auto &[cls, caption] : forms)
        if (!LookupFormClass(QLatin1String(cls->className())))
            RegisterFormClass(cls, caption);
}
