// "Список туристов": the tourists as documents of the flow, several rows chosen at once; list
// type 1 lists the tourists whose name is like the list parameter.
#pragma once

#include <flow/windows/flow_doc_lists.h>

class TFormTourTourist : public TFormFlowcxDoc2
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "22009")
    Q_CLASSINFO("ModuleName", "tour_.bpl")
    Q_CLASSINFO("PDClass", "TpdTourTourist")
    Q_CLASSINFO("PDListClass", "TpdTourTouristList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormTourTourist(
        QWidget *owner = nullptr, const QString &keySuffix = QString());

protected:
    void FormShow() override;
    // List type 1 without an SQL file of the form's own: "CreateLikeName" with the parameter's
    // text in upper case, bound.
    void CreateListByType() override;
};
