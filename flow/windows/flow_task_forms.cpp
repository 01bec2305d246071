// The list windows of the small flow books: tasks, programs and process types.
#include "flow_task_forms.h"

#include <flow/flow_pd_program.h>
#include <flow/flow_pd_task.h>
#include <flow/flow_pd_type.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/grid_routines.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_registry.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>

#include <QCoreApplication>

namespace {

// The program-end step of the process-type window.
void unregisterFlowTypeForm()
{
    // Runs as a Qt post routine while the application object is being destroyed, so it takes no
    // arguments and names the class itself.
    UnregisterFormClass(&TFormFlowType::staticMetaObject);
}

} // namespace

bool ChooseFlowBookIntoField(TPDListDataset *dataset, int nodeNum, const QString &idField)
{
    // All three checks come before the selection window opens, so without a current record the
    // user is not asked to choose something that could not be stored.
    if (!dataset || !dataset->Active() || !dataset->GetCurrentObject())
        return false;
    // The variable works both ways: it goes in holding the id now stored in the field and is read
    // afterwards as the choice.
    QVariant value = dataset->FieldValue(idField);
    if (!SelectFromNsi(QStringLiteral("ID"), value, nodeNum))
        return false;
    // A selection may come back as a list, of which only the first element is used. value(0) gives
    // an invalid QVariant for an empty list instead of reading out of range.
    if (value.metaType().id() == QMetaType::QVariantList)
        value = value.toList().value(0);
    // Edit is called only from browse state, so a record already being edited or inserted stays in
    // the state it is in. There is no post here; saving is left to the caller.
    if (dataset->State() == TPDListDataset::dsBrowse)
        dataset->Edit();
    // The choice is converted to an object id first, so the field receives the same type whatever
    // type the selection returned.
    dataset->SetFieldValue(idField, QVariant::fromValue(VariantToObjectID(value)));
    dataset->RowChanged(dataset->CurrentRow());
    return true;
}

// Walks from the class up to its root and prepends each text found, which puts the base class
// first. A null class gives an empty result.
QString FlowFormRevisionChain(const QMetaObject *cls)
{
    QStringList own;
    for (const QMetaObject *m = cls; m; m = m->superClass()) {
        const int i = m->indexOfClassInfo("Revision");
        // indexOfClassInfo also searches the base classes and returns an absolute index, so an
        // entry belongs to this class only from classInfoOffset on. If the bases hold entries 0 to
        // 2 and the class has no revision of its own, the index found is at most 2 against an
        // offset of 3, and the class is skipped instead of repeating its base's text. A result of
        // -1 fails the same test.
        if (i >= m->classInfoOffset())
            own.prepend(QString::fromUtf8(m->classInfo(i).value()));
    }
    return own.join(QString());
}

// --- tasks -----------------------------------------------------------------------------------------

TFormTask::TFormTask(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Задачи "));
    DataGrid *grid = cxGrid();
    // The index is kept because the click handler below recognises the button column by it; a
    // fixed number would break if columns were added before this one.
    const int program = grid->addColumn(QStringLiteral("FlowProgram.Name"), QStringLiteral("Программа"),
                                        GridColumnKind::Button, 160);
    ::LockColumn(grid, grid->addColumn(QStringLiteral("FlowProgram.Kod"), QStringLiteral("Код")));
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 200);
    grid->addColumn(QStringLiteral("Info"), QStringLiteral("Примечание"), GridColumnKind::Memo, 200);
    // The clicked row is ignored, since ChooseProgram works on the dataset's current record.
    connect(grid, &DataGrid::buttonClicked, this, [this, program](int column, int, int) {
        if (column == program)
            RunGuarded([this] { ChooseProgram(); });
    });
}

void TFormTask::CreateListByType()
{
    if (ListType != EmployeeContactListType) {
        TFormBaseCxGridNSI::CreateListByType();
        return;
    }
    SetList(TpdTaskList::CreateByEmployeeContact(GetSession(), VariantToObjectID(GetListParam())));
}

void TFormTask::LoadList()
{
    TFormBaseCxGridNSI::LoadList();
    // These names must match the dotted column names given to the grid in the constructor. The
    // base load runs first, as the fields are added to the dataset of the loaded list.
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("FlowProgram.Name"), QStringLiteral("FlowProgram.Kod")});
}

void TFormTask::ChooseProgram()
{
    // The node number comes from the program window's own class, so it is not repeated here.
    ChooseFlowBookIntoField(Dataset(), TFormFlowProgram::GetTreeNum(&TFormFlowProgram::staticMetaObject),
                            QStringLiteral("FlowProgramId"));
}

// --- programs --------------------------------------------------------------------------------------

TFormFlowProgram::TFormFlowProgram(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Программы (зелмар2, зелмар3) "));
    DataGrid *grid = cxGrid();
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 200);
    grid->addColumn(QStringLiteral("Ver"), QStringLiteral("Версия"), GridColumnKind::Text, 90);
    grid->addColumn(QStringLiteral("ShortName"), QStringLiteral("Сокращение"), GridColumnKind::Text, 120);
}

// --- process types ---------------------------------------------------------------------------------

TFormFlowType::TFormFlowType(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Тип бизнес-процесса"));
    TbrxDBGrid *grid = DBGrid();
    // the list's own row number column serves, when the base has one
    bool rowNumber = false;
    // Columns are recognised by kind, not by position or caption. With no columns yet, the flag
    // stays false and a row number column is added.
    for (int c = 0; c < grid->columnCount(); ++c)
        rowNumber = rowNumber || grid->column(c).kind() == GridColumnKind::RowNumber;
    if (!rowNumber)
        grid->addRowNumberColumn();
    grid->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Number, 70);
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Полное наименование"), GridColumnKind::Text, 250);
    grid->addColumn(QStringLiteral("ShortName"), QStringLiteral("Краткое наименование"), GridColumnKind::Text, 150);
    // The labels of the fields the grid does not show.
    grid->setColumnVisible(grid->addColumn(QStringLiteral("Owner"), QStringLiteral("Владелец")), false);
    grid->setColumnVisible(grid->addColumn(QStringLiteral("ChangeTime"), QStringLiteral("Время изменения"),
                                           GridColumnKind::DateTime),
                           false);
}

void RegisterFlowTaskForms()
{
    // The list form finds its domain class by name; the process type is mapped by flow alone.
    RegisterPDClassOnce(&TpdFlowType::staticMetaObject, QStringLiteral("Тип бизнес-процесса"));
    const struct
    {
        TFormClass cls;
        const char *caption;
    } forms[] = {
        {&TFormTask::staticMetaObject, "Задачи "},
        {&TFormFlowProgram::staticMetaObject, "Программы (зелмар2, зелмар3) "},
        {&TFormFlowType::staticMetaObject, "Тип бизнес-процесса"},
    };
    // Looking the class up by name first lets this function be called again: a form already
    // registered keeps its entry and caption.
    for (const auto &f : forms)
        if (!LookupFormClass(QString::fromLatin1(f.cls->className())))
            RegisterFormClass(f.cls, QString::fromUtf8(f.caption));
    static bool routineAdded = false;
    // The flag keeps repeated calls from queuing the routine twice. It is set only when an
    // application object exists, so a call made earlier than that leaves a later one free to add
    // the routine.
    if (!routineAdded && QCoreApplication::instance()) {
        qAddPostRoutine(unregisterFlowTypeForm);
        routineAdded = true;
    }
}
