// The rests report: on a date, the money of each cash holder and bank account of the own
// organisations per currency and settlement kind, with a total per currency. Never stored.
#pragma once

#include "fin_fields.h"

#include <core/model/fw.h>
#include <core/model/fw_list.h>

class TpdCurrency;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)

class TpdFinRepMoneyRest : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdCurrency *Currency READ Currency STORED false)
    Q_PROPERTY(QString Org READ Org WRITE SetOrg)
    Q_PROPERTY(QString TypeOpl READ TypeOpl WRITE SetTypeOpl)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
public:
    Q_INVOKABLE explicit TpdFinRepMoneyRest(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID CurrencyID() const { return m_currencyId; }
    void SetCurrencyID(TObjectID v) { SetReference(m_currencyId, m_currency, v); }
    TpdCurrency *Currency();
    // The own organisation's name and the holder's name; " ИТОГО" for a total row.
    ZELMAR_FIN_FIELD(QString, Org, m_org, SetStringField)
    // The name of the settlement kind.
    ZELMAR_FIN_FIELD(QString, TypeOpl, m_typeOpl, SetStringField)
    double PSum() const { return m_psum; }
    // Outside loading rounded to the digits of the row's currency.
    void SetPSum(double v);

private:
    TObjectID m_currencyId;
    TPDObject *m_currency = nullptr;
    QString m_org;
    QString m_typeOpl;
    double m_psum = 0;
};

class TpdFinRepMoneyRestList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinRepMoneyRestList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The rows of the allocation documents posted on or before the date (offsets and
    // documents in work left out), then a total row per currency; sorted by Org and currency,
    // numbered 1, 2, ... in the order they were made.
    static TpdFinRepMoneyRestList *CreateByDate(TFWObject *owner, TDateTime dat);
    TpdFinRepMoneyRest *GetItem(int index) override { return static_cast<TpdFinRepMoneyRest *>(TPDList::GetItem(index)); }
    TpdFinRepMoneyRest *Current() const { return static_cast<TpdFinRepMoneyRest *>(GetCurrent()); }
};

// Registers the report row.
void RegisterFinanceRestsReportClasses();
