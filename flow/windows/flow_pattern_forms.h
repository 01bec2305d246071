// The list windows of the workflow definitions: the objects of a pattern (1019), also the
// chooser of a choice step and of a condition step.
#pragma once

#include <forms/form_base_eqgrid.h>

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
