// Currency codes as the reservation systems write them, mapped to the system's currencies.
#pragma once

#include <sales/model/scs_fields.h>

#include <core/model/fw_list.h>
#include <core/system/form_pd_nsi.h>

class TpdCurrency;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)

class TpdScsCurrencyCode : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Код валюты")
    Q_PROPERTY(QString Cod READ Cod WRITE SetCod)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
public:
    Q_INVOKABLE explicit TpdScsCurrencyCode(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    // The key of the book; an idle row keeps Kod the same.
    QString Cod() const { return m_cod; }
    void SetCod(const QString &v);
    SCS_REFN(CurrencyId, Currency, TpdCurrency, m_currency)

    QVariant GetKodValue() const override { return m_cod; }

private:
    QString m_cod;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
};

class TpdScsCurrencyCodeList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsCurrencyCodeList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdScsCurrencyCode::staticMetaObject);
    }
    TpdScsCurrencyCode *GetCurrent() const { return static_cast<TpdScsCurrencyCode *>(TPDList::GetCurrent()); }
};
