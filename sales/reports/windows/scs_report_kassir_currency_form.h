// The currency settings of cashier reports, edited in place.
#pragma once

#include <forms/lists/form_base_eqgrid.h>

inline const char *const ScsNoPdrBookText = "Не могу найти справочник подразделений - 6002";

// "Валюты для отчёта кассира": per currency the balance articles, the sub-divisions and the
// business process of the cash postings. The reference columns open their choosers; Backspace
// while a row is edited clears a sub-division column.
class TFormReportKassirCurrency : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1106")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsReportKassirCurrency")
    Q_CLASSINFO("PDListClass", "TPDList")
public:
    Q_INVOKABLE explicit TFormReportKassirCurrency(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override { return true; }
    void LoadList() override;

    // The choosers of the columns, on the current row.
    void ChooseCurrency();
    void ChooseBalance();
    void ChooseBalanceOb();
    void ChoosePdrSr();
    void ChoosePdrOb();
    void ChooseProcess();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseInto(int book, const char *setter);
    void choosePdr(bool sr);
};

void RegisterScsReportKassirCurrencyForms();
void UnregisterScsReportKassirCurrencyForms();
