// The list windows of the staff books and the MOL and sub-division filter frames.
#include "sprstd_staff_forms.h"

#include "sprstd_grid_columns.h"
#include "sprstd_list_params.h"
#include "sprstd_book_numbers.h"
#include "sprstd_staff_dlg.h"

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/grid_routines.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QDate>
#include <QDateTime>

namespace {

// The list type of the employees book that the MOL list opens it with.
constexpr int AllEmployesListType = 10;

// A named query of the item class's table with its parameters.
TPDList *staffNamedList(TDMSession *session, const QMetaObject *itemClass, const QMetaObject *listClass,
                   const QString &query, const QVariantList &values = {}, const QStringList &names = {})
{
    // Values and names are matched by position, so both lists must have the same length and order.
    // Queries without parameters leave both empty.
    return TPDList::CreateBySQLFile(listClass, session, itemClass, values, names, query);
}

// The rows of a where text that the calling code gives (type 12); an empty one lists nothing.
TPDList *staffWhereOrEmpty(TDMSession *session, const QVariant &param, const QMetaObject *itemClass,
                      const QMetaObject *listClass)
{
    // Trimming makes a text of blanks count as empty, so it gives a list without rows instead of
    // being sent as a condition.
    const QString where = param.toString().trimmed();
    if (!where.isEmpty())
        return TPDList::CreateWhere(session, where, itemClass, listClass);
    // Q_ARG passes the type by its name, so the session is first converted to the TFWObject
    // pointer that the list constructor is invoked with. Passing the TDMSession pointer directly
    // would not match that signature.
    TFWObject *owner = session;
    auto *list = static_cast<TPDList *>(listClass->newInstance(Q_ARG(TFWObject *, owner)));
    // Even a list without rows is told its item class, since the class is not passed when the list
    // is created here.
    list->SetPDClass(itemClass);
    return list;
}

// A date parameter of a named query; the no-date value (-700000), an unset date and an empty
// value bind as null.
QVariant staffDateParam(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    // A TDateTime goes through unchanged unless it is null or its number is -700000 or lower. So
    // -700000 binds as null, while -699999 is still a date.
    if (value.metaType() == QMetaType::fromType<TDateTime>()) {
        const TDateTime d = value.value<TDateTime>();
        return d.isNull() || d.value <= -700000 ? QVariant() : value;
    }
    // A QDateTime loses its time of day: 3 May 2024 14:30 becomes 3 May 2024.
    if (value.metaType().id() == QMetaType::QDateTime)
        return QVariant::fromValue(TDateTime::fromDate(value.toDateTime().date()));
    // A QDate is used as it is; other types are read as text in the form dd.MM.yyyy. "05.03.2024"
    // gives 5 March 2024, while "2024-03-05" does not parse and binds as null.
    const QDate date = value.metaType().id() == QMetaType::QDate
        ? value.toDate()
        : QDate::fromString(value.toString(), QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? QVariant::fromValue(TDateTime::fromDate(date)) : QVariant();
}

// Turns a list parameter into an id wrapped in a QVariant, the form that the value lists of the
// named queries take.
QVariant staffIdParam(const QVariant &value)
{
    return QVariant::fromValue(ListParamId(value));
}

// Opens the book of a node as a chooser; a book the tree does not have is reported with the
// text and nothing else happens.
bool staffChooseFromBook(int node, const QString &missing, const QString &keys, QVariant &value, int listType,
                    bool transaction)
{
    // The node is looked up first, so that a missing book ends in the caller's message and a false
    // answer, with value left as it was.
    if (!FindTreeNodeByNum(node, QString())) {
        ShowInfo(missing);
        return false;
    }
    // Value holds the current key on the way in and the chosen one on the way out. Callers that
    // write to a row do so after a true answer.
    return SelectFromNsi(keys, value, node, QString(), QString(), nullptr, transaction, QString(), false, false,
                         QVariant(), listType);
}

// The id a chooser answered for one or several key fields (the id is the first).
TObjectID staffChosenId(const QVariant &value)
{
    return ListParamId(ListParamElement(value, 0));
}

// Writes the chosen id into a field of the current row and shows the row again.
void staffWriteRowField(TPDListDataset *ds, const QString &field, TObjectID id)
{
    // A browsing dataset is put into edit state first. A row already being edited or inserted
    // keeps its state, and the new id joins the other unsaved changes.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->SetFieldValue(field, QVariant::fromValue(id));
    ds->RowChanged(ds->CurrentRow());
}

// The number and the fiscal mark of sub-divisions, and the tab number of employees, are the
// business of administrators of the book.
bool staffAdministersList(TFormBaseDBGrid *form)
{
    // Either right is enough: administrator of the whole system, or of the tree node this list was
    // opened from.
    return IsAdministrator() || IsTreeAdmin(form->TreeNode());
}

} // namespace

// --- posts ---------------------------------------------------------------------------------------

TFormPost::TFormPost(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Должности"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(ListColumn(QStringLiteral("Name"), QStringLiteral("Сокращение"), GridColumnKind::Text, 120));
    grid->addColumn(ListColumn(QStringLiteral("NameFull"), QStringLiteral("Название"), GridColumnKind::Text, 220));
    grid->addColumn(ListColumn(QStringLiteral("Rem"), QStringLiteral("Примечание"), GridColumnKind::Text, 160));
    grid->addColumn(ListColumn(QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80, true, true));
    grid->addColumn(
        ListColumn(QStringLiteral("ChangeTime"), QStringLiteral("Время изменения"), GridColumnKind::DateTime, 120, true, true));
    // Replaces the delete action. The deletion is committed at once, and the list is read again
    // after the commit so that the grid shows what is left.
    SetActionHandler(QStringLiteral("aDelete"), [this] {
        DeleteExecute();
        GetSession()->Commit();
        RefreshExecute();
    });
}

void TFormPost::CreateListByType()
{
    // Type 2 takes the parameter as a condition text, type 3 as a name to search for; the
    // remaining types go to the ordinary filter.
    switch (ListType) {
    case 2:
        // a where text of the calling code
        SetList(TPDList::CreateWhere(GetSession(), GetListParam().toString(), &TpdPost::staticMetaObject,
                                     &TpdPostList::staticMetaObject));
        break;
    case 3:
        SetList(NewList());
        break;
    default:
        CreateListByFilter();
        break;
    }
}

TPDList *TFormPost::NewList()
{
    // The search text is upper-cased before it is bound as aName. CreateListByType uses this for
    // type 3.
    return staffNamedList(GetSession(), &TpdPost::staticMetaObject, &TpdPostList::staticMetaObject,
                     QStringLiteral("CreateLikeName"), {GetListParam().toString().toUpper()}, {QStringLiteral("aName")});
}

// --- MOLs ------------------------------------------------------------------------------------------

TFormMol::TFormMol(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("МОЛы"));
    // The window starts with list type 10, which CreateListByType answers with CreateMols. Without
    // this line a plain opening would depend on the base class's type.
    ListType = 10;
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(ListColumn(QStringLiteral("NAME"), QStringLiteral("ФИО"), GridColumnKind::Text, 200, true, true));
    grid->addColumn(ListColumn(QStringLiteral("TabNum"), QStringLiteral("Табельный номер"), GridColumnKind::Text, 90, true, true));
    grid->addColumn(ListColumn(QStringLiteral("PDRNAME"), QStringLiteral("Подразделение"), GridColumnKind::Button, 150));
    grid->addColumn(ListColumn(QStringLiteral("POSTNAME"), QStringLiteral("Должность"), GridColumnKind::Button, 150));
    grid->addColumn(ListColumn(QStringLiteral("DatIn"), QStringLiteral("Дата вступления в должность"), GridColumnKind::Date, 100, true, true));
    grid->addColumn(ListColumn(QStringLiteral("DatOut"), QStringLiteral("Дата увольнения"), GridColumnKind::Date, 100, true, true));
    // The two information columns differ in caption and kind, picked by comparing the field name:
    // Owner is text, ChangeTime a date with time. Both get the information colour.
    for (const char *field : {"Owner", "ChangeTime"}) {
        GridColumn info = ListColumn(QLatin1String(field), QString::fromUtf8(qstrcmp(field, "Owner") == 0 ? "Пользователь" : "Время изменения"), qstrcmp(field, "Owner") == 0 ? GridColumnKind::Text : GridColumnKind::DateTime, 110, true, false);
        info.color = GridInfoColor();
        grid->addColumn(info);
    }
    // The row numbers are ignored because the choosers work on the dataset's current row. This
    // grid has two button columns, so one that is not PDRNAME is taken as the post; a third button
    // column would need its own branch.
    connect(grid, &DataGrid::buttonClicked, this, [this, grid](int col, int, int) {
        RunGuarded([this, grid, col] {
            if (grid->column(col).fieldName == QLatin1String("PDRNAME"))
                ChoosePdr();
            else
                ChoosePost();
        });
    });
    // MOLs are employees: every change goes through the employees book
    for (const char *action : {"aEdit", "aInsert", "aDelete"})
        SetActionHandler(QLatin1String(action), [this] { OpenEmployees(); });
}

void TFormMol::CreateListByType()
{
    TDMSession *session = GetSession();
    const QVariant param = GetListParam();
    // The parameter's shape depends on the type: a name for 9, nothing for 10, a sub-division id
    // for 11, a condition text for 12, and a pair for 13.
    switch (ListType) {
    case 9:
        SetList(staffNamedList(session, &TpdMol::staticMetaObject, &TpdMolList::staticMetaObject,
                          QStringLiteral("CreateLikeName"), {param.toString()}, {QStringLiteral("aName")}));
        break;
    case 10:
        SetList(TpdMolList::CreateMols(session, &TpdMol::staticMetaObject));
        break;
    case 11:
        SetList(TpdMolList::CreateByPdr(session, ListParamId(param)));
        break;
    case 12:
        SetList(staffWhereOrEmpty(session, param, &TpdMol::staticMetaObject, &TpdMolList::staticMetaObject));
        break;
    case 13:
        // Element 0 is the sub-division and element 1 the post, so the opener must pass them in
        // this order.
        SetList(TpdMolList::CreateByPdrPost(session, ListParamId(ListParamElement(param, 0)),
                                            ListParamId(ListParamElement(param, 1))));
        break;
    default:
        CreateListByFilter();
        break;
    }
}

TPDList *TFormMol::NewList()
{
    return staffNamedList(GetSession(), &TpdMol::staticMetaObject, &TpdMolList::staticMetaObject,
                     QStringLiteral("CreateLikeName"), {GetListParam().toString().toUpper()}, {QStringLiteral("aName")});
}

void TFormMol::OpenEmployees()
{
    // The current MOL's id is handed to the employees book as the starting value. With a closed
    // dataset or no current row the value stays empty.
    TPDObject *row = Dataset()->Active() ? Dataset()->GetCurrentObject() : nullptr;
    QVariant value = row ? QVariant::fromValue(row->GetID()) : QVariant();
    // The answer is ignored on purpose of the flow: the book is opened for its own editing, with
    // the transaction flag on, and no field of this list is written from the choice.
    staffChooseFromBook(book_numbers::Employes, QStringLiteral("Не могу найти справочник сотрудников - 6039"), QStringLiteral("ID"), value,
                   AllEmployesListType, true);
    // whatever was done there shows here: the list is read again
    RefreshExecute();
}

void TFormMol::ChoosePdr()
{
    // The rows are handled through the employee class, which holds the sub-division and the post.
    // With no current row the cast gives null and nothing opens.
    auto *mol = qobject_cast<TpdEmployes *>(Dataset()->GetCurrentObject());
    if (!mol)
        return;
    // Two elements, matching the two keys "id;name" asked for below. The chooser answers in the
    // same order, so staffChosenId takes element 0 as the id.
    QVariant value = QVariantList{QVariant::fromValue(mol->GetPdrID()), mol->GetPdrName()};
    if (staffChooseFromBook(book_numbers::Pdr, QStringLiteral("Не могу найти справочник подразделений - 6002"),
                       QStringLiteral("id;name"), value, KeepListType, false))
        staffWriteRowField(Dataset(), QStringLiteral("PdrId"), staffChosenId(value));
}

void TFormMol::ChoosePost()
{
    auto *mol = qobject_cast<TpdEmployes *>(Dataset()->GetCurrentObject());
    if (!mol)
        return;
    // The same exchange as in ChoosePdr, with the post's id and name; just the id is written back,
    // into PostId.
    QVariant value = QVariantList{QVariant::fromValue(mol->GetPostID()), mol->GetPostName()};
    if (staffChooseFromBook(book_numbers::Post, QStringLiteral("Не могу найти справочник должностей - 6023"),
                       QStringLiteral("id;name"), value, KeepListType, false))
        staffWriteRowField(Dataset(), QStringLiteral("PostId"), staffChosenId(value));
}

// --- employees -------------------------------------------------------------------------------------

struct TFormEmployesq::Private
{
    // One operations object serves the window for its whole life; runOperation fills it in before
    // its first use.
    TOperationsDlg ops;
    // Tells whether the operations object has been set up. It cannot be done in the constructor,
    // as the opener sets the tree node and the transaction flag later.
    bool opsReady = false;
};

TFormEmployesq::TFormEmployesq(QWidget *owner, const QString &keySuffix)
    : TFormBaseNSI(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Сотрудники"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(ListColumn(QStringLiteral("Name"), QStringLiteral("Ф.И.О."), GridColumnKind::Text, 200, true, true));
    grid->addColumn(ListColumn(QStringLiteral("TabNum"), QStringLiteral("*Таб. номер"), GridColumnKind::Text, 80));
    grid->addColumn(ListColumn(QStringLiteral("PdrName"), QStringLiteral("Подразделение"), GridColumnKind::Text, 150, true, true));
    grid->addColumn(ListColumn(QStringLiteral("PostName"), QStringLiteral("Должность"), GridColumnKind::Text, 150, true, true));
    grid->addColumn(ListColumn(QStringLiteral("People.SexName"), QStringLiteral("Пол"), GridColumnKind::Text, 50, true, true));
    // This column gets a name of its own because FormShow finds it by that name to fill its pick
    // list.
    GridColumn access = ListColumn(QStringLiteral("IsMol.Name"), QStringLiteral("Доступ"), GridColumnKind::PickList, 80);
    access.name = QStringLiteral("ColumnIsMol");
    grid->addColumn(access);
    grid->addColumn(ListColumn(QStringLiteral("DatIn"), QStringLiteral("Принят"), GridColumnKind::Date, 90));
    grid->addColumn(ListColumn(QStringLiteral("DatOut"), QStringLiteral("Уволен"), GridColumnKind::Date, 90));
    grid->addColumn(ListColumn(QStringLiteral("Owner"), QStringLiteral("Пользователь"), GridColumnKind::Text, 80, true, false));
    grid->addColumn(ListColumn(QStringLiteral("Changetime"), QStringLiteral("Changetime"), GridColumnKind::DateTime, 110, true, false));
    // the tab-number question comes before the code check of the reference books
    disconnect(Dataset(), &TPDListDataset::beforePost, this, nullptr);
    // The disconnect above removes all beforePost connections from the dataset to this window, the
    // base class's included. It must therefore stay before this connect, and checkBeforePost has
    // to do the code check itself.
    connect(Dataset(), &TPDListDataset::beforePost, this, [this] { checkBeforePost(); });
    // The four actions differ just in the member function passed on, so the checks and the setup
    // stay in one place, runOperation.
    SetActionHandler(QStringLiteral("aEdit"), [this] { runOperation(&TOperationsDlg::Edit); });
    SetActionHandler(QStringLiteral("aInsert"), [this] { runOperation(&TOperationsDlg::Insert); });
    SetActionHandler(QStringLiteral("aCopy"), [this] { runOperation(&TOperationsDlg::Copy); });
    SetActionHandler(QStringLiteral("aForm"), [this] { runOperation(&TOperationsDlg::View); });
}

TFormEmployesq::~TFormEmployesq() = default;

// The dialog is named by its meta-object; runOperation hands this to the operations object as the
// class to open.
TFormClass TFormEmployesq::GetDialogClass()
{
    return &TFormEmployesDlg::staticMetaObject;
}

void TFormEmployesq::FormShow()
{
    // With a column file the columns come from there, so the pick list is filled for the built-in
    // columns alone.
    if (!UsesColumnFile()) {
        DataGrid *grid = DBGrid();
        const int pick = grid->columnByName(QStringLiteral("ColumnIsMol"));
        if (pick >= 0) {
            // The column is taken as a copy, changed and put back with setColumn; changing the
            // copy alone would not reach the grid.
            GridColumn c = grid->column(pick);
            c.editor.items = TpdEmployes::MolKindNames();
            grid->setColumn(pick, c);
        }
    }
    TFormBaseNSI::FormShow();
    DataGrid *grid = DBGrid();
    // Done after the base class has shown the form. A negative index means the tab number column
    // is absent, and there is nothing to lock.
    const int tab = grid->columnByField(QStringLiteral("TabNum"));
    if (tab >= 0 && !staffAdministersList(this))
        grid->setColumnReadOnly(tab, true);
}

void TFormEmployesq::LoadList()
{
    TFormBaseNSI::LoadList();
    // The built-in columns show fields of related objects by dotted paths, and these are added to
    // the dataset's default fields here. That needs an open dataset, hence the check after the
    // base class has loaded the list.
    if (!UsesColumnFile() && Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("People.SexName"), QStringLiteral("IsMol.Name")},
                                       {QStringLiteral("IsMol.Name")});
}

void TFormEmployesq::checkBeforePost()
{
    auto *row = qobject_cast<TpdEmployes *>(Dataset()->GetCurrentObject());
    if (!row)
        return;
    // Declining the question calls Abort, and a refused code throws from CheckKod. Either way
    // RunGuarded answers false. A unique number skips the question, because the right side of the
    // condition is not evaluated.
    const bool passed = RunGuarded([row] {
        if (row->TabNumExists()
            && !AskYesNo(QStringLiteral("Введенный табельный номер не уникален. Сохранить введенное значение?"),
                         TQuestionKind::Confirmation))
            Abort();
        // an employee's code is its tab number: a duplicate is refused here even after Yes
        row->CheckKod();
    });
    // The guard has already caught the exception, so the post has to be stopped explicitly here.
    if (!passed)
        Dataset()->AbortOperation();
}

void TFormEmployesq::DoAfterPost()
{
    TPDListDataset *ds = Dataset();
    auto *row = ds->Active() ? qobject_cast<TpdEmployes *>(ds->GetCurrentObject()) : nullptr;
    // An employee left without a tab number gets its id as text, for example id 57 gives "57".
    // This waits until after the post because the id is needed, and so takes a second Save.
    if (row && row->HasID() && row->TabNum().isEmpty()) {
        row->SetTabNum(IDToStr(row->GetID()));
        row->Save();
        ds->RowChanged(ds->CurrentRow());
    }
    // The base class runs last, so that it meets the row with its number filled in.
    TFormBaseNSI::DoAfterPost();
}

void TFormEmployesq::CreateListByType()
{
    TDMSession *session = GetSession();
    const QVariant param = GetListParam();
    const QMetaObject *item = &TpdEmployes::staticMetaObject;
    const QMetaObject *list = &TpdEmployesList::staticMetaObject;
    switch (ListType) {
    // For these two types the list type itself is the value bound as IsMol: 2 asks for IsMol 2,
    // and 3 for IsMol 3.
    case 2:
    case 3:
        SetList(staffNamedList(session, item, list, QStringLiteral("CreateByIsMol"), {ListType}, {QStringLiteral("IsMol")}));
        break;
    // The parameter is a pair: the organisation's id, then the date. A date that staffDateParam
    // cannot use is bound as null.
    case 6:
        SetList(staffNamedList(session, item, list, QStringLiteral("CreateByOrgIdDat"),
                          {staffIdParam(ListParamElement(param, 0)), staffDateParam(ListParamElement(param, 1))},
                          {QStringLiteral("OrgID"), QStringLiteral("Dat")}));
        break;
    case 7:
        SetList(staffNamedList(session, item, list, QStringLiteral("CreateByOrgId"), {staffIdParam(param)}, {QStringLiteral("OrgID")}));
        break;
    // Both types are searches by name, and NewList looks at ListType again to tell them apart.
    case 8:
    case 14:
        SetList(NewList());
        break;
    // This list ignores the parameter. The bounds of the working period and the working date come
    // from the session and are bound in the order of the names below.
    case 9:
        SetList(staffNamedList(session, item, list, QStringLiteral("CreateByWorkPeriod"),
                          {staffDateParam(QVariant::fromValue(GetDateWPeriodBegin(session))),
                           staffDateParam(QVariant::fromValue(GetDateWPeriodEnd(session))),
                           staffDateParam(QVariant::fromValue(GetDateWork(session)))},
                          {QStringLiteral("DatBeg"), QStringLiteral("DatEnd"), QStringLiteral("DatWork")}));
        break;
    case 10:
        SetList(TpdEmployesList::CreateAllEmployes(session, item));
        break;
    case 11:
        SetList(TpdEmployesList::CreateBySalaryOrg(session, ListParamId(param)));
        break;
    case 12:
        SetList(staffNamedList(session, item, list, QStringLiteral("CreateForSamostNalet")));
        break;
    case 13:
        SetList(staffNamedList(session, item, list, QStringLiteral("CreateByPdrId"), {staffIdParam(param)}, {QStringLiteral("PdrID")}));
        break;
    // The parameter is a pair, with the sub-division's id first and the post's id second.
    case 15:
        SetList(staffNamedList(session, item, list, QStringLiteral("CreateByPdrPost"),
                          {staffIdParam(ListParamElement(param, 0)), staffIdParam(ListParamElement(param, 1))},
                          {QStringLiteral("PdrID"), QStringLiteral("PostID")}));
        break;
    default:
        CreateListByFilter();
        break;
    }
}

TPDList *TFormEmployesq::NewList()
{
    TDMSession *session = GetSession();
    const QVariant param = GetListParam();
    // Type 14 narrows the name search to one sub-division, so its parameter holds the text first
    // and the sub-division's id second.
    if (ListType == 14)
        return staffNamedList(session, &TpdEmployes::staticMetaObject, &TpdEmployesList::staticMetaObject,
                         QStringLiteral("CreateLikeNameByPdr"),
                         {ListParamElement(param, 0).toString().toUpper(), staffIdParam(ListParamElement(param, 1))},
                         {QStringLiteral("aName"), QStringLiteral("PdrID")});
    // Other types search by name alone. Taking element 0 gives the text the same place in the
    // parameter as in type 14.
    return staffNamedList(session, &TpdEmployes::staticMetaObject, &TpdEmployesList::staticMetaObject,
                     QStringLiteral("CreateLikeName"), {ListParamElement(param, 0).toString().toUpper()},
                     {QStringLiteral("aName")});
}

void TFormEmployesq::runOperation(void (TOperationsDlg::*operation)())
{
    // Without an open dataset there is no list to work on, so the action does nothing.
    if (!Dataset()->Active())
        return;
    // made on first use: the node and the transaction flag are the opener's
    if (!d->opsReady) {
        d->opsReady = true;
        d->ops.SetGrid(this);
        d->ops.Dataset = Dataset();
        d->ops.DialogClass = GetDialogClass();
        // The object is tied to this window's grid, dataset and classes once. A tree node or
        // transaction flag changed after the first operation is not picked up again.
        d->ops.PDClass = &TpdEmployes::staticMetaObject;
        d->ops.TreeNode = TreeNode();
        d->ops.UseTransactions = UseTransactions();
    }
    (d->ops.*operation)();
}

// --- sub-divisions ---------------------------------------------------------------------------------

TFormPdr::TFormPdr(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Подразделения"));
    DataGrid *grid = cxGrid();
    grid->addColumn(ListColumn(QStringLiteral("Owner"), QStringLiteral("Пользователь"), GridColumnKind::Text, 80, true, true));
    grid->addColumn(ListColumn(QStringLiteral("ChangeTime"), QStringLiteral("Время изменения"), GridColumnKind::DateTime, 110, true, true));
    grid->addColumn(ListColumn(QStringLiteral("Org.Name"), QStringLiteral("Принадлженость"), GridColumnKind::Button, 160));
    grid->addColumn(ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160));
    grid->addColumn(ListColumn(QStringLiteral("Num"), QStringLiteral("Номер"), GridColumnKind::Number, 60));
    grid->addColumn(ListColumn(QStringLiteral("Address"), QStringLiteral("Адрес"), GridColumnKind::Text, 160));
    grid->addColumn(ListColumn(QStringLiteral("NameFull"), QStringLiteral("Полное наименование"), GridColumnKind::Text, 200));
    grid->addColumn(ListColumn(QStringLiteral("Rem"), QStringLiteral("Примечание"), GridColumnKind::Text, 140));
    grid->addColumn(ListColumn(QStringLiteral("IsFiscal"), QStringLiteral("Фиск."), GridColumnKind::Check, 50));
    // The id is shown for information, and leaving it out of the tab order lets the keyboard pass
    // over it.
    GridColumn id = ListColumn(QStringLiteral("ID"), QStringLiteral("ID"), GridColumnKind::Number, 70, true, true);
    id.tabStop = false;
    grid->addColumn(id);
    // Org.Name is the one button column here, so the clicked column need not be examined.
    connect(grid, &DataGrid::buttonClicked, this, [this](int, int, int) { RunGuarded([this] { ChooseOrg(); }); });
    connect(Dataset(), &TPDListDataset::newRecord, this, [this] {
        RunGuarded([this] {
            auto *pdr = qobject_cast<TpdPdr *>(Dataset()->GetCurrentObject());
            // An organisation that the new record already has is kept; otherwise the session's own
            // one is filled in, provided it exists and has an id.
            if (!pdr || !pdr->GetOrgId().isNull())
                return;
            TpdOrg *own = GetCurrentOrg(GetSession());
            if (own && own->HasID())
                pdr->SetOrgId(own->GetID());
        });
    });
    connect(Dataset(), &TPDListDataset::beforePost, this, [this] {
        auto *pdr = qobject_cast<TpdPdr *>(Dataset()->GetCurrentObject());
        // CheckNumUnique reports a taken number by throwing. RunGuarded turns that into false, and
        // the post is then stopped by hand.
        if (pdr && !RunGuarded([pdr] { pdr->CheckNumUnique(); }))
            Dataset()->AbortOperation();
    });
}

void TFormPdr::FormShow()
{
    TFormBaseCxGrid::FormShow();
    // Administrators keep the grid as the base class set it up; for others the number and the
    // fiscal mark are locked below. A column that is not in the grid gives a negative index and is
    // passed over.
    if (staffAdministersList(this))
        return;
    DataGrid *grid = cxGrid();
    for (const char *field : {"Num", "IsFiscal"})
        if (const int col = grid->columnByField(QLatin1String(field)); col >= 0)
            grid->setColumnReadOnly(col, true);
}

void TFormPdr::LoadList()
{
    TFormBaseCxGrid::LoadList();
    // The organisation's name belongs to a related object, so its dotted field is added for the
    // built-in columns once the dataset is open.
    if (!UsesColumnFile() && Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Org.Name")});
}

void TFormPdr::DoAfterPost()
{
    TFormBaseCxGrid::DoAfterPost();
    TPDListDataset *ds = Dataset();
    auto *pdr = ds->Active() ? qobject_cast<TpdPdr *>(ds->GetCurrentObject()) : nullptr;
    // Zero counts as no number given. A row without an id is left alone too, as the number is
    // about to be made from the id.
    if (!pdr || !pdr->HasID() || pdr->Num() != 0)
        return;
    // The id becomes the number, so id 12 gives number 12. It has to be saved again because the
    // post is already over, and RowChanged then shows it in the grid.
    pdr->SetNum(int(pdr->GetID().toInt()));
    pdr->Save();
    ds->RowChanged(ds->CurrentRow());
}

void TFormPdr::CreateListByType()
{
    TDMSession *session = GetSession();
    // Type 9 searches by name, 12 takes a condition text, where an empty one lists nothing, and 13
    // runs a query without parameters. Other types use the filter.
    switch (ListType) {
    case 9:
        SetList(NewList());
        break;
    case 12:
        SetList(staffWhereOrEmpty(session, GetListParam(), &TpdPdr::staticMetaObject, &TpdPdrList::staticMetaObject));
        break;
    case 13:
        SetList(staffNamedList(session, &TpdPdr::staticMetaObject, &TpdPdrList::staticMetaObject,
                          QStringLiteral("CreateForOpzBonus")));
        break;
    default:
        CreateListByFilter();
        break;
    }
}

TPDList *TFormPdr::NewList()
{
    // The whole parameter is the search text here, upper-cased before it is bound as aName.
    return staffNamedList(GetSession(), &TpdPdr::staticMetaObject, &TpdPdrList::staticMetaObject,
                     QStringLiteral("CreateLikeName"), {GetListParam().toString().toUpper()}, {QStringLiteral("aName")});
}

void TFormPdr::ChooseOrg()
{
    auto *pdr = qobject_cast<TpdPdr *>(Dataset()->GetCurrentObject());
    // The button can be clicked in a read-only list as well, so the check is made here before the
    // book opens.
    if (!pdr || ListReadOnly())
        return;
    // One key is asked for, so the value is a single id and not a pair; staffChosenId handles both
    // shapes.
    QVariant value = QVariant::fromValue(pdr->GetOrgId());
    if (SelectFromNsi(QStringLiteral("ID"), value, book_numbers::Org))
        staffWriteRowField(Dataset(), QStringLiteral("OrgID"), staffChosenId(value));
}

// --- non-working periods -----------------------------------------------------------------------------

TFormEmployesSalaryFrez::TFormEmployesSalaryFrez(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Нерабочие дни"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(ListColumn(QStringLiteral("ID"), QStringLiteral("ID"), GridColumnKind::Number, 70, true, false));
    grid->addColumn(ListColumn(QStringLiteral("DatBeg"), QStringLiteral("С"), GridColumnKind::Date, 90));
    grid->addColumn(ListColumn(QStringLiteral("DatEnd"), QStringLiteral("По"), GridColumnKind::Date, 90));
    grid->addColumn(ListColumn(QStringLiteral("Owner"), QStringLiteral("Пользователь"), GridColumnKind::Text, 80, true, false));
    grid->addColumn(ListColumn(QStringLiteral("ChangeTime"), QStringLiteral("Время изменения"), GridColumnKind::DateTime, 110, true, false));
    grid->addColumn(ListColumn(QStringLiteral("Employes.Name"), QStringLiteral("Сотрудник"), GridColumnKind::Button, 200));
    grid->addColumn(ListColumn(QStringLiteral("Info"), QStringLiteral("Примечание"), GridColumnKind::Text, 200));
    connect(grid, &DataGrid::buttonClicked, this, [this](int, int, int) { RunGuarded([this] { ChooseEmployee(); }); });
    // after the opener's default value
    connect(Dataset(), &TPDListDataset::newRecord, this, [this] {
        // Type 1 is the list of one employee, whose id is the parameter. A new period is given
        // that employee, so that it belongs to the list it was added in.
        if (ListType != 1)
            return;
        if (auto *period = qobject_cast<TpdEmployesSalaryFrez *>(Dataset()->GetCurrentObject()))
            period->SetEmployesId(ListParamId(GetListParam()));
    });
}

void TFormEmployesSalaryFrez::CreateListByType()
{
    // Type 1 alone needs its own list; the others are left to the ordinary filter.
    if (ListType != 1) {
        CreateListByFilter();
        return;
    }
    // The filter has one condition, EmployesId equal to the employee in the parameter, the same id
    // that new records receive.
    SetList(TPDList::CreateByFilter(GetSession(), {staffIdParam(GetListParam())}, {QStringLiteral("EmployesId")},
                                    &TpdEmployesSalaryFrez::staticMetaObject,
                                    &TpdEmployesSalaryFrezList::staticMetaObject));
}

void TFormEmployesSalaryFrez::LoadList()
{
    TFormBaseDBGrid::LoadList();
    // The employee's name is read through the related object, so its field is added to the
    // defaults when the built-in columns are in use.
    if (!UsesColumnFile() && Dataset()->Active())
        Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Employes.Name")});
}

void TFormEmployesSalaryFrez::ChooseEmployee()
{
    auto *period = qobject_cast<TpdEmployesSalaryFrez *>(Dataset()->GetCurrentObject());
    // Nothing opens without a current period or in a read-only list, since the choice would be
    // written into the row.
    if (!period || ListReadOnly())
        return;
    // The employee is chosen from the MOL book, starting from the one now in the row. A cancelled
    // choice leaves the row and its edit state untouched.
    QVariant value = QVariant::fromValue(period->EmployesId());
    if (SelectFromNsi(QStringLiteral("ID"), value, book_numbers::Mol))
        staffWriteRowField(Dataset(), QStringLiteral("EmployesId"), staffChosenId(value));
}

// --- filter frames -------------------------------------------------------------------------------------

TFrameStaffFilter::TFrameStaffFilter(QWidget *parent, const QString &caption, TPDClass listClass,
                                     TPDClass recordClass, int node, const QString &idColumn)
    : TFrameBaseFilter(parent)
    , m_listClass(listClass)
    , m_recordClass(recordClass)
    , m_node(node)
    , m_idColumn(idColumn)
{
    // The classes, the book node and the id column are just kept in members; the derived frames
    // differ in the values they pass and in their object names.
    setTitle(caption);
}

// Binds the common frame to the MOL classes and the MOL book, with "id" as the column.
TFrameMolFilter::TFrameMolFilter(QWidget *parent)
    : TFrameStaffFilter(parent, QStringLiteral("МОЛы"), &TpdMolList::staticMetaObject, &TpdMol::staticMetaObject,
                        book_numbers::Mol, QStringLiteral("id"))
{
    setObjectName(QStringLiteral("FrameMolFilter"));
}

// The same frame for sub-divisions. Its column is "pdr_id" and not "id", so the two frames name
// different columns.
TFramePdrFilter::TFramePdrFilter(QWidget *parent)
    : TFrameStaffFilter(parent, QStringLiteral("Подразделение"), &TpdPdrList::staticMetaObject, &TpdPdr::staticMetaObject,
                        book_numbers::Pdr, QStringLiteral("pdr_id"))
{
    setObjectName(QStringLiteral("FramePdrFilter"));
}
