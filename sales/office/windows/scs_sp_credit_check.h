// "Кредитные чеки": the card receipts of the ticket office edited in place, within the user's work
// period, or the open receipts of one currency.
#pragma once

#include <forms/lists/form_base_db_grid.h>

// The receipts are edited in their rows; deleting one does nothing. List type 1 (list parameter
// a currency id) holds the receipts of that currency whose remainder is not 0, the ones a card
// payment can still use.
class TFormScsSpCreditCheck : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11008")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpCreditCheck")
    Q_CLASSINFO("PDListClass", "TpdScsSpCreditCheckList")
public:
    static constexpr int OpenByCurrencyListType = 1;

    Q_INVOKABLE explicit TFormScsSpCreditCheck(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override { return true; }
    // The ordinary list's condition with the receipts of the work period.
    void GetFilterStr(QString &text) override;
    void CreateListByType() override;
    // The rows also give the currency's code.
    void LoadList() override;
    // The currency of the current row chosen from book 6009.
    void ChooseCurrency();

    // The condition of the template FilterByPeriod for the period (whole days).
    static QString PeriodCondition(TDMSession *session, TDateTime begin, TDateTime end);
};

void RegisterScsSpCreditCheckForm();
void UnregisterScsSpCreditCheckForm();
