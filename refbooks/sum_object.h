// Sum objects: the money figures of one document line, kept consistent and rounded.
#pragma once

#include <core/model/fwobject.h>

class TpdCurrency;
class TPDObject;

// Quantity, price, sum and VAT added on top of the sum, in the document's currency. A
// composite child of its line (a domain object): while the line is not idle (loading,
// copying, saving, assigning) the setters only store values; marking the object modified
// marks the line modified. Money is rounded by the currency (left as is when the currency is
// missing or unsaved).
class TSumObject : public TFWObject
{
    Q_OBJECT
    Q_PROPERTY(double Kol READ Kol WRITE SetKol)
    Q_PROPERTY(double PCost READ PCost WRITE SetPCost)
    Q_PROPERTY(double Nds READ Nds WRITE SetNds)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(double PSumNds READ PSumNds WRITE SetPSumNds)
    Q_PROPERTY(double PSumWithNds READ GetPSumWithNds WRITE SetPSumWithNds)
public:
    TSumObject(TPDObject *line, TpdCurrency *currency, double course, bool priceFlag);

    double Kol() const { return m_kol; }
    double PCost() const { return m_pCost; }
    double Nds() const { return m_nds; }
    double PSum() const { return m_pSum; }
    double PSumNds() const { return m_pSumNds; }
    double Course() const { return m_course; }

    virtual void SetNds(double v);
    // Stores the rate without marking anything modified, then CourseChanged.
    virtual void SetCourse(double v);
    virtual void SetPSum(double v);
    virtual void SetPSumNds(double v);
    virtual void SetPCost(double v);
    virtual void SetKol(double v);
    // Writing the sum with VAT does nothing: a mapper may load a stored value into it.
    virtual void SetPSumWithNds(double) {}
    // PSum + PSumNds, money-rounded.
    virtual double GetPSumWithNds() const;
    virtual void RecalcNds();
    virtual void CourseChanged() {}
    virtual void RecalcSum();

protected:
    // Whether the owning line is idle.
    bool idle() const;
    double moneyRound(TpdCurrency *currency, double value) const;
    // A rate rounded half up to six places.
    static double rateRound(double value);
    // Stores a changed value and marks the object modified; false when it was equal.
    bool store(double &field, double value);

    double m_nds = 0;
    double m_course = 0;
    double m_pSumNds = 0;
    double m_pSum = 0;
    double m_kol = 0;
    double m_pCost = 0;
    bool m_priceFlag = false;
    TpdCurrency *m_currency = nullptr;
};

// A sum object that also keeps price and sums in the base currency (the "Nde" figures) by
// the document's rate. The base-currency price follows the price on a quantity or price
// change only with the price flag.
class TSumObjectWithNde : public TSumObject
{
    Q_OBJECT
    Q_PROPERTY(double PCostNde READ PCostNde WRITE SetPCostNde)
    Q_PROPERTY(double PSumNde READ PSumNde WRITE SetPSumNde)
    Q_PROPERTY(double PSumNdsNde READ PSumNdsNde WRITE SetPSumNdsNde)
    Q_PROPERTY(double PSumWithNdsNde READ GetPSumWithNdsNde)
public:
    TSumObjectWithNde(TPDObject *line, TpdCurrency *currency, TpdCurrency *baseCurrency, double course,
                      bool priceFlag);

    double PCostNde() const { return m_pCostNde; }
    double PSumNde() const { return m_pSumNde; }
    double PSumNdsNde() const { return m_pSumNdsNde; }

    virtual double GetPSumWithNdsNde() const;
    virtual void SetPSumNde(double v);
    virtual void SetPSumNdsNde(double v);
    virtual void SetPCostNde(double v);
    void RecalcNds() override;
    void CourseChanged() override;
    void RecalcSum() override;

protected:
    // An amount of the line's currency in the base currency, by the line's rate in the direction
    // the rate setting gives.
    double toNational(double amount) const;

private:
    double m_pSumNdsNde = 0;
    double m_pSumNde = 0;
    double m_pCostNde = 0;
    TpdCurrency *m_baseCurrency = nullptr;
};

// A gross sum with a tax and VAT contained in it: the tax is taken out first, the VAT from
// what remains. Price and sum are rounded by the currency's steps.
class TSumObjectVat : public TFWObject
{
    Q_OBJECT
    Q_PROPERTY(double Kol READ Kol WRITE SetKol)
    Q_PROPERTY(double PCost READ PCost WRITE SetPCost)
    Q_PROPERTY(double NdsPercent READ NdsPercent WRITE SetNdsPercent)
    Q_PROPERTY(double TaxPercent READ TaxPercent WRITE SetTaxPercent)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(double PSumTax READ PSumTax WRITE SetPSumTax)
    Q_PROPERTY(double PSumNds READ PSumNds WRITE SetPSumNds)
public:
    TSumObjectVat(TPDObject *line, TpdCurrency *currency);

    double Kol() const { return m_kol; }
    double PCost() const { return m_pCost; }
    double NdsPercent() const { return m_ndsPercent; }
    double TaxPercent() const { return m_taxPercent; }
    double PSum() const { return m_pSum; }
    double PSumTax() const { return m_pSumTax; }
    double PSumNds() const { return m_pSumNds; }

    virtual void SetNdsPercent(double v);
    virtual void SetTaxPercent(double v);
    virtual void SetPSum(double v);
    virtual void SetPSumNds(double v);
    virtual void SetPSumTax(double v);
    virtual void SetPCost(double v);
    virtual void SetKol(double v);
    virtual void Recalc();
    virtual void RecalcSum();

private:
    double m_ndsPercent = 0;
    double m_taxPercent = 0;
    double m_pSumNds = 0;
    double m_pSumTax = 0;
    double m_pSum = 0;
    double m_kol = 0;
    double m_pCost = 0;
    TpdCurrency *m_currency = nullptr;
};
