// The list windows of the workflow definitions.
#include "flow_pattern_forms.h"

#include <flow/flow_pd_process_in.h>
#include <flow/workflow/flow_pattern.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <forms/base/slot_edge.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>

#include <QMenu>

namespace {

// The books the step columns choose from.
constexpr int ProcessBook = 6032;
constexpr int ClassBook = 6101;
constexpr int ProcedureBook = 6102;

// The procedure kinds of the procedure chooser's list parameter.
constexpr int ExportProcedures = 0;
// Passed whenever the back procedure is asked for, whatever the step's kind, so close and export
// steps share it.
constexpr int ReopenProcedures = 3;
constexpr int CloseProcedures = 4;

// Must match the name the dialog is registered under; if the lookup finds nothing, adding, editing
// or viewing a pattern throws.
const char PatternDialogName[] = "TFormFlowPatternDlg";

// Builds a column whose text cannot be typed over: the value changes through the button, so it
// comes from what the chooser methods write into the step.
GridColumn buttonColumn(const QString &field, const QString &caption, int width)
{
    GridColumn column;
    column.fieldName = field;
    column.caption = caption;
    column.editor.kind = GridColumnKind::Button;
    column.editor.textReadOnly = true;
    column.width = width;
    return column;
}

// The first key of a chooser's answer.
QVariant firstAnswer(const QVariant &value)
{
    // For an empty list value(0) gives an invalid QVariant, which the choosers below take for a
    // cancel.
    if (value.metaType().id() == QMetaType::QVariantList)
        return value.toList().value(0);
    return value;
}

// The paths lead from the pattern object to its flow object. The same texts are the field names of
// the grid columns in the constructor below, so a path changed in one place must be changed in the
// other.
const QStringList PatternObjectPaths {QStringLiteral("FlowObject.Name"),
    QStringLiteral("FlowObject.ObjectType.Name"), QStringLiteral("FlowObject.FlowPdClassIn"),
    QStringLiteral("FlowObject.FlowPdClassOut"), QStringLiteral("FlowObject.Owner"),
    QStringLiteral("FlowObject.ChangeTime")};

} // namespace

// The visible columns all read through the FlowObject path, so they depend on LoadList having
// declared PatternObjectPaths in the dataset.
TFormFlowPatternObject::TFormFlowPatternObject(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Объекты бизнес процедур"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(
        QStringLiteral("FlowObject.Name"), QStringLiteral("Название"), GridColumnKind::Text, 200);
    grid->addColumn(QStringLiteral("FlowObject.ObjectType.Name"), QStringLiteral("Тип"),
        GridColumnKind::Text, 140);
    grid->addColumn(QStringLiteral("FlowObject.FlowPdClassIn"), QStringLiteral("ПД вх."),
        GridColumnKind::Text, 120);
    grid->addColumn(QStringLiteral("FlowObject.FlowPdClassOut"), QStringLiteral("ПД исх."),
        GridColumnKind::Text, 120);
    grid->addColumn(QStringLiteral("FlowObject.Owner"), QStringLiteral("Пользователь"),
        GridColumnKind::Text, 100);
    grid->addColumn(QStringLiteral("FlowObject.ChangeTime"), QStringLiteral("Время изменения"),
        GridColumnKind::DateTime, 130);
    // addColumn returns the index of the new column, which setColumnVisible needs; the key is in
    // the grid but hidden.
    grid->setColumnVisible(
        grid->addColumn(QStringLiteral("ID"), QStringLiteral("Идентификатор")), false);
}

void TFormFlowPatternObject::CreateListByType()
{
    if (ListType != ChooseListType) {
        CreateListByFilter();
        return;
    }
    // The type of the variant decides between the two forms of the parameter: a text goes
    // unchanged to CreateByIds, anything else is read as the pair.
    const QVariant param = GetListParam();
    if (param.metaType().id() == QMetaType::QString) {
        SetList(TpdFlowPatternObjectList::CreateByIds(GetSession(), param.toString()));
        return;
    }
    // value() gives an invalid variant for a missing element, so a pair that is too short does not
    // read past its end.
    const QVariantList pair = param.toList();
    SetList(TpdFlowPatternObjectList::CreateChoose(
        GetSession(), VariantToObjectID(pair.value(0)), VariantToObjectID(pair.value(1))));
}

void TFormFlowPatternObject::LoadList()
{
    TFormBaseEQGrid::LoadList();
    // No third list is passed, unlike in TFormFlowObject::LoadList, where it names the path that
    // may be edited; these paths are for display.
    Dataset()->ExtendDefaultFields(GetPDClass(), PatternObjectPaths);
}

// --- the step definitions ------------------------------------------------------------------------

TFormFlowObject::TFormFlowObject(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Бизнес объект"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 200);
    // The pick list is created without items here; FormShow fills it from the kind names.
    grid->addColumn(
        QStringLiteral("ObjectType.Name"), QStringLiteral("Тип"), GridColumnKind::PickList, 140);
    grid->addColumn(buttonColumn(QStringLiteral("FlowPdClassIn"), QStringLiteral("ПД вх."), 120));
    grid->addColumn(buttonColumn(QStringLiteral("FlowPdClassOut"), QStringLiteral("ПД исх."), 120));
    grid->addColumn(buttonColumn(QStringLiteral("ProcessIn.Name"), QStringLiteral("Процесс"), 160));
    grid->addColumn(buttonColumn(QStringLiteral("ProcString"), QStringLiteral("Процедура"), 140));
    grid->addColumn(
        buttonColumn(QStringLiteral("ProcStringBack"), QStringLiteral("Обратная процедура"), 140));
    grid->addColumn(
        QStringLiteral("IsMulti"), QStringLiteral("Объединение"), GridColumnKind::Check, 60);
    grid->addColumn(
        QStringLiteral("Owner"), QStringLiteral("Пользователь"), GridColumnKind::Text, 100);
    grid->addColumn(QStringLiteral("ChangeTime"), QStringLiteral("Время изменения"),
        GridColumnKind::DateTime, 130);
    grid->setColumnVisible(
        grid->addColumn(QStringLiteral("ID"), QStringLiteral("Идентификатор")), false);
    // The signal carries a column index, which is turned into the field name at the time of the
    // click, so the dispatch in columnButton does not depend on the order of the columns.
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        const QString field = DBGrid()->column(column).fieldName;
        RunGuarded([this, field] { columnButton(field); });
    });
}

void TFormFlowObject::CreateListByType()
{
    const QString className = GetListParam().toString();
    // Without a class name types 1 and 2 behave like any other type and use the filter list, so
    // neither query runs with an empty class.
    if ((ListType != 1 && ListType != 2) || className.isEmpty()) {
        CreateListByFilter();
        return;
    }
    // Type 1 compares the name with the FlowPdClassIn property through the general filter; type 2
    // leaves the selection to TpdFlowObjectList.
    if (ListType == 1)
        SetList(
            TPDList::CreateByFilter(GetSession(), {className}, {QStringLiteral("FlowPdClassIn")},
                &TpdFlowObject::staticMetaObject, &TpdFlowObjectList::staticMetaObject));
    else
        SetList(TpdFlowObjectList::CreateByInputClass(GetSession(), className));
}

void TFormFlowObject::LoadList()
{
    TFormBaseEQGrid::LoadList();
    // the kind is chosen by its name; the process's name is shown only
    Dataset()->ExtendDefaultFields(GetPDClass(),
        {QStringLiteral("ObjectType.Name"), QStringLiteral("ProcessIn.Name")},
        {QStringLiteral("ObjectType.Name")});
}

// Puts the kind names into the pick list before the inherited showing runs.
void TFormFlowObject::FormShow()
{
    TbrxDBGrid *grid = DBGrid();
    const int column = grid->columnByField(QStringLiteral("ObjectType.Name"));
    if (column >= 0) {
        // This is a copy of the column definition: the items take effect only when setColumn hands
        // the copy back.
        GridColumn def = grid->column(column);
        def.editor.items = TpdFlowObject::KindNames();
        grid->setColumn(column, def);
    }
    TFormBaseEQGrid::FormShow();
}

// Dispatches by field name. The two class columns share ChooseClass, which needs the field to know
// which side to write, and the two procedure columns share ChooseProcedure, told apart by its
// flag. A button of another field does nothing.
void TFormFlowObject::columnButton(const QString &field)
{
    if (field == QLatin1String("ProcessIn.Name"))
        ChooseProcess();
    else if (field == QLatin1String("FlowPdClassIn") || field == QLatin1String("FlowPdClassOut"))
        ChooseClass(field);
    else if (field == QLatin1String("ProcString"))
        ChooseProcedure(false);
    else if (field == QLatin1String("ProcStringBack"))
        ChooseProcedure(true);
}

namespace {

// The cast gives null for a null object as well as for one of another class, so one test in each
// chooser covers both.
TpdFlowObject *currentStep(TPDListDataset *ds)
{
    return qobject_cast<TpdFlowObject *>(ds->GetCurrentObject());
}

// The book's chooser with the current value offered; the first key of the answer, or an invalid
// value on a cancel.
QVariant chooseFromBook(int book, const QString &keyField, int listType, const QVariant &listParam,
    const QVariant &current)
{
    TNsiChoice choice;
    choice.KeyFields = keyField;
    choice.NodeNum = book;
    choice.ListType = listType;
    choice.ListParam = listParam;
    // Serves both ways: the current value goes in as the offer and the chosen one comes back in
    // the same variable.
    QVariant value = current;
    // A cancel is reported by an invalid variant and not by an empty text, so an empty text that
    // was really chosen still counts as an answer.
    if (!SelectFromNsi(choice, value))
        return QVariant();
    return firstAnswer(value);
}

// Stores the changed row and shows it again.
void postStep(TPDListDataset *ds, TpdFlowObject *step)
{
    // The choosers call the step's setters directly and not through the dataset, so the object is
    // marked as changed here before it is posted.
    step->SetModified(true);
    // Edit is called only from the browse state; a row already being edited or inserted keeps its
    // state, and its pending changes go out with the same Post.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->Post();
    // The whole row is announced, since more than the clicked cell may differ: ChooseProcess alone
    // writes the process and both class columns.
    const int row = ds->CurrentRow();
    ds->RowChanged(row);
}

} // namespace

// Sets the process of an operation and derives both classes from it, so the three values change in
// one post.
void TFormFlowObject::ChooseProcess()
{
    TPDListDataset *ds = Dataset();
    TpdFlowObject *step = currentStep(ds);
    // An operation takes its classes from its process. ChooseClass has the opposite test, so the
    // two methods never write the class columns of the same kind of step.
    if (!step || step->ObjectTypeInt() != FlowStep::Operation)
        return;
    const QVariant answer = chooseFromBook(
        ProcessBook, QStringLiteral("ID"), 0, QString(), QVariant::fromValue(step->ProcessInID()));
    if (!answer.isValid())
        return;
    // The answer may hold an id or its text; both are brought to a TObjectID before the comparison
    // below.
    const TObjectID id = answer.userType() == qMetaTypeId<TObjectID>() ? answer.value<TObjectID>()
                                                                       : StrToID(answer.toString());
    // Choosing the same process again ends here: nothing is posted and the class columns keep
    // their values.
    if (id == step->ProcessInID())
        return;
    step->SetProcessInID(id);
    // Read after SetProcessInID, because the class of the new process is wanted. If the step then
    // has no process, both class columns become empty.
    const QString cls = step->ProcessIn() ? step->ProcessIn()->PDSClass() : QString();
    step->SetFlowPdClassIn(cls);
    step->SetFlowPdClassOut(cls);
    postStep(ds, step);
}

void TFormFlowObject::ChooseClass(const QString &field)
{
    TPDListDataset *ds = Dataset();
    TpdFlowObject *step = currentStep(ds);
    if (!step || step->ObjectTypeInt() == FlowStep::Operation)
        return;
    // Every field other than FlowPdClassIn counts as the outgoing side; columnButton passes only
    // the two class fields.
    const bool in = field == QLatin1String("FlowPdClassIn");
    const QVariant answer = chooseFromBook(ClassBook, QStringLiteral("Name"), 1, QString(),
        in ? step->FlowPdClassIn() : step->FlowPdClassOut());
    if (!answer.isValid())
        return;
    const QString name = answer.toString();
    if (in)
        step->SetFlowPdClassIn(name);
    else
        step->SetFlowPdClassOut(name);
    postStep(ds, step);
}

// Offers procedures that fit the step's kind, the direction and the incoming class, and writes the
// chosen name to the matching property.
void TFormFlowObject::ChooseProcedure(bool back)
{
    TPDListDataset *ds = Dataset();
    TpdFlowObject *step = currentStep(ds);
    if (!step)
        return;
    const int kind = step->ObjectTypeInt();
    if (kind != FlowStep::Close && kind != FlowStep::Export)
        return;
    // The direction is tested before the kind: a close step gives 3 with back and 4 without, an
    // export step 3 and 0.
    const int procedures = back   ? ReopenProcedures
        : kind == FlowStep::Close ? CloseProcedures
                                  : ExportProcedures;
    // The list parameter is the pair of procedure kind and class name. The incoming class is used
    // for the back procedure as well, so the forward procedure of an export step asks with 0 and
    // FlowPdClassIn.
    const QVariant answer = chooseFromBook(ProcedureBook, QStringLiteral("Name"), 2,
        QVariantList {procedures, step->FlowPdClassIn()},
        back ? step->ProcStringBack() : step->ProcString());
    if (!answer.isValid())
        return;
    const QString name = answer.toString();
    if (back)
        step->SetProcStringBack(name);
    else
        step->SetProcString(name);
    postStep(ds, step);
}

// --- the patterns ------------------------------------------------------------------------------

TFormFlowPattern::TFormFlowPattern(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Бизнес процессы"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 220);
    grid->addColumn(
        QStringLiteral("Info"), QStringLiteral("Примечание"), GridColumnKind::Text, 220);
    grid->addColumn(
        QStringLiteral("Owner"), QStringLiteral("Пользователь"), GridColumnKind::Text, 100);
    grid->addColumn(QStringLiteral("ChangeTime"), QStringLiteral("Время изменения"),
        GridColumnKind::DateTime, 130);
    grid->addColumn(
        QStringLiteral("UserGroup"), QStringLiteral("Доступен для"), GridColumnKind::Text, 120);
    grid->setColumnVisible(
        grid->addColumn(QStringLiteral("ID"), QStringLiteral("Идентификатор")), false);
    // Add, edit and view are redirected to the pattern dialog; the three methods differ only in
    // the mode they give runDialog.
    SetActionHandler(QStringLiteral("aInsert"), [this] { InsertPattern(); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { EditPattern(); });
    SetActionHandler(QStringLiteral("aForm"), [this] { ViewPattern(); });
    QAction *view = pmMainMenu()->addAction(QStringLiteral("Просмотр"));
    view->setObjectName(QStringLiteral("pmView"));
    // Leads to the same view as the aForm action. The menu action is connected directly, so it
    // brings its own RunGuarded.
    connect(view, &QAction::triggered, this, [this] { RunGuarded([this] { ViewPattern(); }); });
}

void TFormFlowPattern::GetFilterStr(QString &text)
{
    TFormBaseEQGrid::GetFilterStr(text);
    // The condition is appended with nothing in between, so the text FlowPatternUserCondition()
    // returns must be able to follow the inherited condition directly, or be empty.
    text += FlowPatternUserCondition();
}

void TFormFlowPattern::InsertPattern()
{
    runDialog(TParamsEdit::mdInsert);
}

void TFormFlowPattern::EditPattern()
{
    runDialog(TParamsEdit::mdEdit);
}

void TFormFlowPattern::ViewPattern()
{
    runDialog(TParamsEdit::mdView);
}

// Shared by insert, edit and view: finds the dialog class, hands it and the list's settings to
// TOperationsDlg and starts the operation for the mode.
void TFormFlowPattern::runDialog(int mode)
{
    // The dialog lives in another part of the windows: it is found by its registered name.
    const TFormClass dialog = LookupFormClass(QLatin1String(PatternDialogName));
    if (!dialog)
        throw EFWError(QStringLiteral("Форма ") + QLatin1String(PatternDialogName)
            + QStringLiteral(" не найдена \r\nили не загружена соответствующая библиотека."));
    // Lives for one operation. All its settings must be in place before the switch, because
    // Insert, Edit and View work from them.
    TOperationsDlg ops;
    ops.Dataset = Dataset();
    ops.DialogClass = dialog;
    ops.SetGrid(this);
    ops.UseTransactions = UseTransactions();
    ops.TreeNode = TreeNode();
    switch (mode) {
    case TParamsEdit::mdInsert:
        ops.Insert();
        break;
    case TParamsEdit::mdEdit:
        ops.Edit();
        break;
    // mdView ends here, and so does a mode not listed above, which then opens the dialog for
    // viewing and not for a change.
    default:
        ops.View();
        break;
    }
}

// Each class is looked up before it is registered, so a repeated call does not register it twice;
// the chooser hook is simply assigned again.
void RegisterFlowPatternForms()
{
    if (!LookupFormClass(QStringLiteral("TFormFlowPatternObject")))
        RegisterFormClass(
            &TFormFlowPatternObject::staticMetaObject, QStringLiteral("Объекты бизнес процедур"));
    if (!LookupFormClass(QStringLiteral("TFormFlowObject")))
        RegisterFormClass(&TFormFlowObject::staticMetaObject, QStringLiteral("Бизнес объект"));
    if (!LookupFormClass(QStringLiteral("TFormFlowPattern")))
        RegisterFormClass(&TFormFlowPattern::staticMetaObject, QStringLiteral("Бизнес процессы"));
    // Lets the workflow code ask for a choice through a function it can call without knowing the
    // windows. The answer comes back in value, and the result tells whether a choice was made.
    FlowWorkflowChooser() = [](int bookNum, const QString &keyField, int listType,
                                const QVariant &listParam, QVariant &value) {
        TNsiChoice choice;
        choice.KeyFields = keyField;
        choice.NodeNum = bookNum;
        choice.ListType = listType;
        choice.ListParam = listParam;
        return SelectFromNsi(choice, value);
    };
}
