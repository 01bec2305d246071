// The list windows of the workflow definitions: the step definitions (1017), the patterns (1018)
// and the objects of a pattern (1019), also the chooser of a choice step and of a condition step.
#pragma once

#include <forms/lists/form_base_eqgrid.h>

// "Бизнес объект": the step definitions, edited in the grid. The process, class and procedure
// columns open their choosers by the step's kind. List type 1 takes a class name (the objects
// entered by it), list type 2 a class name for CreateByInputClass; an empty name keeps the
// usual list.
class TFormFlowObject : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1017")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdFlowObject")
    Q_CLASSINFO("PDListClass", "TpdFlowObjectList")
public:
    Q_INVOKABLE explicit TFormFlowObject(
        QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
    void LoadList() override;

    // The business process of a business operation (book 6032); a changed process gives both
    // class columns its class.
    void ChooseProcess();
    // The incoming or outgoing class of a step other than a business operation (book 6101).
    void ChooseClass(const QString &field);
    // The forward (back false) or reopen procedure of a close or export step (book 6102).
    void ChooseProcedure(bool back);

protected:
    void FormShow() override;

private:
    void columnButton(const QString &field);
};

// "Бизнес процессы": the patterns offered to the user. Add, edit and view open the pattern dialog
// registered under the name "TFormFlowPatternDlg", in the list's transaction.
class TFormFlowPattern : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1018")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdFlowPattern")
    Q_CLASSINFO("PDListClass", "TpdFlowPatternList")
public:
    Q_INVOKABLE explicit TFormFlowPattern(
        QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The inherited condition, and for a non-administrator the patterns of his groups.
    void GetFilterStr(QString &text) override;

    void InsertPattern();
    void EditPattern();
    void ViewPattern();

private:
    void runDialog(int mode);
};

// Pattern objects with their flow object's name, kind and classes. List type 1 takes either the
// pair [pattern id, pattern object id] (the objects a link leads to from that object, the
// named query "CreateChoose") or the text "( 12, 15 )" (those pattern objects).
class TFormFlowPatternObject : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1019")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdFlowPatternObject")
    Q_CLASSINFO("PDListClass", "TpdFlowPatternObjectList")
public:
    static constexpr int ChooseListType = 1;

    Q_INVOKABLE explicit TFormFlowPatternObject(
        QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
    void LoadList() override;
};

// Registers the workflow windows and fills the engine's chooser hook with SelectFromNsi.
void RegisterFlowPatternForms();
