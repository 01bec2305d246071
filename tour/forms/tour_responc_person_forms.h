// "Уполномоченные сотрудники": the authorised employees, edited in the grid; every posted row
// is committed.
#pragma once

#include <forms/lists/form_base_db_grid.h>

// The first band holds the texts the contract prints in its clause on the signatory; the
// hidden band "Прочее " the id, owner and change time. A row missing its name, post or
// document is refused before it is posted and stays in editing.
class TFormTourResponcPerson : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "22002")
    Q_CLASSINFO("ModuleName", "tour_.bpl")
    Q_CLASSINFO("PDClass", "TpdTourResponcPerson")
    Q_CLASSINFO("PDListClass", "TpdTourResponcPersonList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormTourResponcPerson(
        QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
};
