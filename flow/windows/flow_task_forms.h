// The list windows of the small flow books: tasks (19003), programs (19002), process types (1001).
#pragma once

#include <forms/nsi/form_base_cx_grid_nsi.h>
#include <forms/lists/form_base_eqgrid.h>

class TPDListDataset;

// The tasks: the application modules the business processes belong to. List type 1 with an
// employee contact id as the list parameter lists that contact's tasks (every task when the
// contact has none).
class TFormTask : public TFormBaseCxGridNSI
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "19003")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdTask")
    Q_CLASSINFO("PDListClass", "TpdTaskList")
public:
    static constexpr int EmployeeContactListType = 1;

    Q_INVOKABLE explicit TFormTask(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
    // The list with the program's name and code as fields of its own beside the task's.
    void LoadList() override;
    // The program of the current task chosen from book 19002 into FlowProgramId.
    void ChooseProgram();
};

// The software products the tasks belong to.
class TFormFlowProgram : public TFormBaseCxGridNSI
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "19002")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdFlowProgram")
    Q_CLASSINFO("PDListClass", "TpdFlowProgramList")
public:
    Q_INVOKABLE explicit TFormFlowProgram(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// The process types, classified by their numeric code.
class TFormFlowType : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1001")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdFlowType")
    Q_CLASSINFO("PDListClass", "TpdFlowTypeList")
public:
    Q_INVOKABLE explicit TFormFlowType(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// Chooses a record of the book of node nodeNum through SelectFromNsi (key "ID") and writes its id
// into idField of the current record of the dataset, which enters edit state; the row is then
// shown again, so the fields read through the reference show the chosen record. False when
// there is no current record or nothing was chosen.
bool ChooseFlowBookIntoField(TPDListDataset *dataset, int nodeNum, const QString &idField);

// The revision text of a form class: the own "Revision" texts of its class chain, from the
// framework's base down to the class.
QString FlowFormRevisionChain(const QMetaObject *cls);

// Registers the three windows with their captions in the form registry; the process-type window
// leaves it again when the program ends.
void RegisterFlowTaskForms();
