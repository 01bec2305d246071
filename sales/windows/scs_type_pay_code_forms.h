// "Коды типов оплат": the form-of-payment codes of the reservation systems, each mapped to one of
// the system's payment types, edited in the grid.
#pragma once

#include <forms/lists/form_base_db_grid.h>

// The code and the payment type, chosen from the payment types' book (6037) by the button of its
// cell. Opened with list type 2 (a chooser asked for a code) a new row takes the opener's code.
class TFormScsTypePayCode : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "11013")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsTypePayCode")
    Q_CLASSINFO("PDListClass", "TpdScsTypePayCodeList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsTypePayCode(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override { return true; }
    // List type 2 lists the rows of the form's where text; the others build the base's list.
    void CreateListByType() override;
    // The rows with the payment type's short name.
    void LoadList() override;
    // The payment types' chooser into the current row.
    void ChooseTypePay();
};
