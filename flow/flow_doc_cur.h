// Currency and sum documents and the lines with a currency and sums.
#pragma once

#include "flow_doc_datnum.h"

#include <refbooks/sum_object.h>

class TpdCurrency;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)

// A dated document in a currency at a rate to the national currency.
class TpdFlowDocCur : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_PROPERTY(double Course READ Course WRITE SetCourse)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
public:
    Q_INVOKABLE explicit TpdFlowDocCur(TFWObject *owner = nullptr);

    double Course() const { return m_course; }
    virtual void SetCourse(double v) { SetFloatField(m_course, v); }
    TObjectID CurrencyId();
    // A changed currency of an idle document takes the rate on the document's date.
    virtual void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    // The national currency (setting CURRENCY), made once.
    virtual TpdCurrency *GetNdeCurrency();
    // The base currency (setting BASE_CURRENCY), made once.
    TpdCurrency *BaseCurrency();
    virtual bool UsesCourse() const { return true; }
    // The cross rate of the currency against the national one on Dat.
    virtual double GetCourseOnDate();
    // The cross rate of the currency against the base one on Dat.
    virtual double GetBaseCourseOnDate();
    // Sum setters rounding in the document's and in the national currency.
    virtual bool SetCurSum(double &field, double value);
    bool SetNdeSum(double &field, double value);
    // Recomputes the totals from the lines.
    virtual void Recalc() { }

    // A changed date of an idle document takes the rate of the new date.
    void SetDat(TDateTime v) override;

private:
    void takeCourseOnDate();

    double m_course = 0;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TpdCurrency *m_ndeCurrency = nullptr;
    TpdCurrency *m_baseCurrency = nullptr;
};

// A currency document with the totals of its sum lines.
class TpdFlowDocSum : public TpdFlowDocCur
{
    Q_OBJECT
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(double PSumNds READ PSumNds WRITE SetPSumNds)
    Q_PROPERTY(double PSumWithNds READ PSumWithNds WRITE SetPSumWithNds)
public:
    Q_INVOKABLE explicit TpdFlowDocSum(TFWObject *owner = nullptr);

    double PSum() const { return m_pSum; }
    void SetPSum(double v) { SetFloatField(m_pSum, v); }
    double PSumNds() const { return m_pSumNds; }
    void SetPSumNds(double v) { SetFloatField(m_pSumNds, v); }
    double PSumWithNds() const { return m_pSumWithNds; }
    void SetPSumWithNds(double v) { SetFloatField(m_pSumWithNds, v); }
    // The totals summed from the lines' sum objects.
    void Recalc() override;

private:
    double m_pSum = 0;
    double m_pSumNds = 0;
    double m_pSumWithNds = 0;
};

// A sum document that also totals the lines in the national currency.
class TpdFlowDocSumNde : public TpdFlowDocSum
{
    Q_OBJECT
    Q_PROPERTY(double PSumNde READ PSumNde WRITE SetPSumNde)
    Q_PROPERTY(double PSumNdsNde READ PSumNdsNde WRITE SetPSumNdsNde)
    Q_PROPERTY(double PSumWithNdsNde READ PSumWithNdsNde WRITE SetPSumWithNdsNde)
public:
    Q_INVOKABLE explicit TpdFlowDocSumNde(TFWObject *owner = nullptr);

    double PSumNde() const { return m_pSumNde; }
    void SetPSumNde(double v) { storeExact(m_pSumNde, v); }
    double PSumNdsNde() const { return m_pSumNdsNde; }
    void SetPSumNdsNde(double v) { storeExact(m_pSumNdsNde, v); }
    double PSumWithNdsNde() const { return m_pSumWithNdsNde; }
    void SetPSumWithNdsNde(double v) { storeExact(m_pSumWithNdsNde, v); }
    void Recalc() override;

private:
    void storeExact(double &field, double v);

    double m_pSumNde = 0;
    double m_pSumNdsNde = 0;
    double m_pSumWithNdsNde = 0;
};

// A line of a currency document: its rate and currencies are the document's.
class TpdFlowLineCur : public TpdFlowLineDatNum
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowLineCur(TFWObject *owner = nullptr);

    // The owning currency document (none when the document is no currency document).
    TpdFlowDocCur *CurDoc();
    virtual double GetCourse();
    virtual TpdCurrency *GetCurrency();
    virtual TpdCurrency *GetNdeCurrency();
    // A sum in the document's currency.
    virtual bool SetCurSum(double &field, double value);
    // A sum in the document's currency and, when it changed while idle, its national-currency
    // value by the document's rate.
    bool SetSumWithNde(double &field, double &ndeField, double value);
};

// A line whose money figures are a sum object.
class TpdFlowLineSum : public TpdFlowLineCur
{
    Q_OBJECT
    Q_PROPERTY(TSumObject *Sum READ GetSum)
public:
    Q_INVOKABLE explicit TpdFlowLineSum(TFWObject *owner = nullptr);

    // Made on first use with the document's rate and currency; owned by the line.
    virtual TSumObject *GetSum();
    TSumObject *Sum() { return GetSum(); }

protected:
    TSumObject *m_sum = nullptr;
};

// A sum line that also keeps its figures in the national currency.
class TpdFlowLineSumNDE : public TpdFlowLineSum
{
    Q_OBJECT
    Q_PROPERTY(TSumObjectWithNde *Sum READ SumNde)
public:
    Q_INVOKABLE explicit TpdFlowLineSumNDE(TFWObject *owner = nullptr);

    TSumObject *GetSum() override;
    TSumObjectWithNde *SumNde() { return static_cast<TSumObjectWithNde *>(GetSum()); }
};

class TpdFlowDocCurList : public TpdFlowDocDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowDocCurList(TFWObject *owner = nullptr);
    static TpdFlowDocCurList *CreateByPeriodWhere(TFWObject *owner, const QString &where, TPDClass docClass);
    TpdFlowDocCur *GetItem(int index) override;
    TpdFlowDocCur *CurrentItem() const { return static_cast<TpdFlowDocCur *>(GetCurrent()); }
};

class TpdFlowDocSumList : public TpdFlowDocDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowDocSumList(TFWObject *owner = nullptr);
    static TpdFlowDocSumList *CreateByPeriodWhere(TFWObject *owner, const QString &where, TPDClass docClass);
    TpdFlowDocSum *GetItem(int index) override;
    TpdFlowDocSum *CurrentItem() const { return static_cast<TpdFlowDocSum *>(GetCurrent()); }
};

class TpdFlowDocSumNdeList : public TpdFlowDocSumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowDocSumNdeList(TFWObject *owner = nullptr);
    static TpdFlowDocSumNdeList *CreateByPeriodWhere(TFWObject *owner, const QString &where, TPDClass docClass);
    TpdFlowDocSumNde *GetItem(int index) override;
    TpdFlowDocSumNde *CurrentItem() const { return static_cast<TpdFlowDocSumNde *>(GetCurrent()); }
};

class TpdFlowLineCurList : public TpdFlowLineDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowLineCurList(TFWObject *owner = nullptr);
    static TpdFlowLineCurList *CreateByDocID(TFWObject *owner, TPDClass lineClass, TObjectID docId);
    TpdFlowLineCur *GetItem(int index) override;
    TpdFlowLineCur *CurrentItem() const { return static_cast<TpdFlowLineCur *>(GetCurrent()); }
};

class TpdFlowLineSumList : public TpdFlowLineCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowLineSumList(TFWObject *owner = nullptr);
    static TpdFlowLineSumList *CreateByDocID(TFWObject *owner, TPDClass lineClass, TObjectID docId);
    TpdFlowLineSum *GetItem(int index) override;
    TpdFlowLineSum *CurrentItem() const { return static_cast<TpdFlowLineSum *>(GetCurrent()); }
};

class TpdFlowLineSumNDEList : public TpdFlowLineSumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowLineSumNDEList(TFWObject *owner = nullptr);
    static TpdFlowLineSumNDEList *CreateByDocID(TFWObject *owner, TPDClass lineClass, TObjectID docId);
    TpdFlowLineSumNDE *GetItem(int index) override;
    TpdFlowLineSumNDE *CurrentItem() const { return static_cast<TpdFlowLineSumNDE *>(GetCurrent()); }
};
