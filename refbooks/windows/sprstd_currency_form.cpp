// The list window of the currency book.
#include "sprstd_currency_form.h"

#include "sprstd_currency_dlg.h"
#include "sprstd_list_operations.h"

#include <refbooks/sprstd_currency.h>

#include <forms/grid/data_grid.h>

// Lists the currencies in a grid and hands the dialog class to the shared list operations, which
// open it for a row. The list itself is built by list type.
TFormCurrency::TFormCurrency(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Валюты"));
    DataGrid *grid = cxGrid();
    grid->addColumn(QStringLiteral("KodDigital"), QStringLiteral("Код цифр."), GridColumnKind::Number, 60);
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 180);
    grid->addColumn(QStringLiteral("CurrencyType"), QStringLiteral("Тип"), GridColumnKind::Text, 120);
    grid->addColumn(QStringLiteral("RoundTo"), QStringLiteral("Округлять до"), GridColumnKind::Number, 70);
    UseCxDialogOperations(this, &TFormCurrencyDlg::staticMetaObject);
}

// The inherited method runs for every type; types 1 and 2 then replace its list, while any other
// type keeps it. Type 1 passes the parameter on as text, an id set such as "(3,7)".
void TFormCurrency::CreateListByType()
{
    TFormBaseCxGridNSI::CreateListByType();
    if (ListType == 1)
        SetList(TpdCurrencyList::CreateExcept(GetSession(), GetListParam().toString()));
    else if (ListType == 2)
        SetList(TPDList::CreateAll(GetSession(), &TpdCurrency::staticMetaObject, &TpdCurrencyList::staticMetaObject));
}
