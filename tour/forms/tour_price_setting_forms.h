// "Настройка расчета": the price settings of the price calculator, edited in the grid; the room
// type, the accommodation variant and the template are chosen from their small lists.
#pragma once

#include <forms/lists/form_base_eqgrid.h>

// Every posted row is committed. The three buttons open the generic small lists (book 1000)
// of "PLACE_TYPE", "PLACE_ACCOMMODATION" and "SPO_EXCEL_TEMPLATE".
class TFormTourPriceSetting : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "22013")
    Q_CLASSINFO("ModuleName", "tour_.bpl")
    Q_CLASSINFO("PDClass", "TpdTourPriceSetting")
    Q_CLASSINFO("PDListClass", "TpdTourPriceSettingList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormTourPriceSetting(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override { return true; }
    // The rows with the names of their references.
    void LoadList() override;
    // The small list's chooser into the field of the current row; the column shows the name.
    void ChooseSmallListValue(const QString &smallList, const QString &idField, const QString &shownField);
};
