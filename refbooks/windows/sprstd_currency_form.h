// The list window of the currency book.
#pragma once

#include <forms/nsi/form_base_cx_grid_nsi.h>

// "Валюты": list type 1 lists the currencies outside the id set of the list parameter
// ("(id1,id2)"), list type 2 every currency; rows are edited in TFormCurrencyDlg.
class TFormCurrency : public TFormBaseCxGridNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6009")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdCurrency")
    Q_CLASSINFO("PDListClass", "TpdCurrencyList")
public:
    Q_INVOKABLE explicit TFormCurrency(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
};
