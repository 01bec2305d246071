// Cash divergences per currency: how far a sale's total and what was paid for it may differ,
// and to how many places cash payments in the currency are rounded.
#pragma once

#include <sales/model/scs_fields.h>

#include <core/model/fw_list.h>
#include <core/system/form_pd_nsi.h>

class TpdCurrency;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)

class TpdScsDivergence : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Отклонение")
    Q_PROPERTY(double Divergence READ Divergence WRITE SetDivergence)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(double RoundTo READ RoundTo WRITE SetRoundTo)
public:
    Q_INVOKABLE explicit TpdScsDivergence(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }
    // The first row of the currency, new (id 0) when it has none.
    static TpdScsDivergence *CreateByCurrency(TFWObject *owner, TObjectID currencyId);

    // The largest allowed absolute difference, in the currency.
    SCS_FLOAT(Divergence, m_divergence)
    SCS_REFN(CurrencyId, Currency, TpdCurrency, m_currency)
    // Decimal places of cash payments: 2 to hundredths, 0 to whole units.
    SCS_FLOAT(RoundTo, m_roundTo)

private:
    double m_divergence = 0;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    double m_roundTo = 0;
};

class TpdScsDivergenceList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsDivergenceList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdScsDivergence::staticMetaObject);
    }
    TpdScsDivergence *GetCurrent() const { return static_cast<TpdScsDivergence *>(TPDList::GetCurrent()); }
};
