// The chooser of procedure rows of a business process ("Процедуры", book 6110).
#pragma once

#include <forms/form_base_db_grid.h>

class TFormFlowProcessOut : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6110")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdProcessOut")
    Q_CLASSINFO("PDListClass", "TpdProcessOutList")
public:
    Q_INVOKABLE explicit TFormFlowProcessOut(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // List type 1: the rows of the process and kind of the list parameter [process id, kind],
    // switched-on rows only unless the user may administer them.
    void GetFilterStr(QString &text) override;
    void LoadList() override;
    // Delete switches the current row off after "Выключить процедуру?".
    void DisableExecute();
    // An administrator (member of "ADMINISTRATORS") or the tree administrator of the form's node.
    bool MayAdminister() const;

protected:
    void FormShow() override;

private:
    // While the list of list type 1 loads.
    bool m_byProcess = false;
};

// Registers the windows of the procedure rows in the form registry.
void RegisterFlowProcessOutForms();
