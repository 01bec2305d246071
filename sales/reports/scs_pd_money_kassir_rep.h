// The in-memory table behind the printed cashier report: rows by business process, direction
// and payment kind, with sums in exactly five currencies.
#pragma once

#include "scs_pd_report_to_airline_kassir.h"

#include <QStringList>

class TpdMoneyKassirRepList;

inline const char *const ScsRepFiveCurrenciesText = "В настройках должно быть 5 валюты.";

// One row of the printout. It only borrows the cashier report's class and is never stored.
class TpdMoneyKassirRep : public TpdScsReportKassir
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Отчет кассира")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Into READ Into WRITE SetInto)
    Q_PROPERTY(QString Nal READ Nal WRITE SetNal)
    Q_PROPERTY(QString Kol READ Kol WRITE SetKol)
    Q_PROPERTY(double PSum1 READ PSum1 WRITE SetPSum1)
    Q_PROPERTY(double PSum2 READ PSum2 WRITE SetPSum2)
    Q_PROPERTY(double PSum3 READ PSum3 WRITE SetPSum3)
    Q_PROPERTY(double PSum4 READ PSum4 WRITE SetPSum4)
    Q_PROPERTY(double PSum5 READ PSum5 WRITE SetPSum5)
public:
    Q_INVOKABLE explicit TpdMoneyKassirRep(TFWObject *owner = nullptr) : TpdScsReportKassir(owner) { }

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }
    QString Into() const { return m_into; }
    void SetInto(const QString &v) { m_into = v; }
    QString Nal() const { return m_nal; }
    void SetNal(const QString &v) { m_nal = v; }
    QString Kol() const { return m_kol; }
    void SetKol(const QString &v) { m_kol = v; }
    double PSum1() const { return m_sum[0]; }
    void SetPSum1(double v) { m_sum[0] = v; }
    double PSum2() const { return m_sum[1]; }
    void SetPSum2(double v) { m_sum[1] = v; }
    double PSum3() const { return m_sum[2]; }
    void SetPSum3(double v) { m_sum[2] = v; }
    double PSum4() const { return m_sum[3]; }
    void SetPSum4(double v) { m_sum[3] = v; }
    double PSum5() const { return m_sum[4]; }
    void SetPSum5(double v) { m_sum[4] = v; }
    // The sum of the currency at the position 0 to 4.
    double Sum(int index) const { return m_sum[index]; }
    void AddSum(int index, double v) { m_sum[index] += v; }
    // The blank numbers already counted.
    QStringList &NumList() { return m_numList; }

private:
    QString m_caption, m_into, m_nal, m_kol;
    double m_sum[5] = {};
    QStringList m_numList;
};

class TpdMoneyKassirRepList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdMoneyKassirRepList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdMoneyKassirRep::staticMetaObject);
    }
    TpdMoneyKassirRep *GetItem(int index) override { return static_cast<TpdMoneyKassirRep *>(TPDList::GetItem(index)); }
};

// The document of one cashier report: its five currency codes and its rows.
class TpdMoneyKassirRepDoc : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Отчет кассира")
    Q_PROPERTY(TpdScsReportKassir *Report READ Report)
    Q_PROPERTY(QString Cur1 READ Cur1)
    Q_PROPERTY(QString Cur2 READ Cur2)
    Q_PROPERTY(QString Cur3 READ Cur3)
    Q_PROPERTY(QString Cur4 READ Cur4)
    Q_PROPERTY(QString Cur5 READ Cur5)
    Q_PROPERTY(TpdMoneyKassirRepList *Rows READ GetRows)
public:
    Q_INVOKABLE explicit TpdMoneyKassirRepDoc(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // The document of the cashier report with its rows built. The report is read as an
    // ordinary cashier report, so the currencies are those of kind 0 also for a cargo report.
    static TpdMoneyKassirRepDoc *CreateForReport(TFWObject *owner, TObjectID reportId);

    TpdScsReportKassir *Report() const { return m_report; }
    QString Cur1() const { return m_codes.value(0); }
    QString Cur2() const { return m_codes.value(1); }
    QString Cur3() const { return m_codes.value(2); }
    QString Cur4() const { return m_codes.value(3); }
    QString Cur5() const { return m_codes.value(4); }
    TpdMoneyKassirRepList *GetRows();

private:
    void build();
    TpdMoneyKassirRep *rowOf(const QString &caption, const QString &into, const QString &nal);

    TpdScsReportKassir *m_report = nullptr;
    QStringList m_codes;
    QList<TObjectID> m_ids;
    TpdMoneyKassirRepList *m_rows = nullptr;
};
