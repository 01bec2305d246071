// Entry periods: consecutive date ranges, each opened by the carried-over balances.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

#include <QDate>

// A period from DatBeg to DatEnd, both inclusive. The last period is open up to 1 January 3000.
// Its opening entries ("Остатки на дату") carry the net movement of the period before it.
class TpdWirePeriod : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
public:
    Q_INVOKABLE explicit TpdWirePeriod(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // The end of the last period.
    static QDate OpenEnd() { return QDate(3000, 1, 1); }

    TDateTime DatBeg() const { return m_datBeg; }
    // An idle change takes the end from the neighbours (ComputeEnd). A start on the first day of
    // another period is refused with "Период с этой даты уже существует", nothing changed.
    void SetDatBeg(TDateTime v);
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v) { SetDateTimeField(m_datEnd, v); }

    // The end of a period starting on the day: the old end of the period holding the day (which
    // now ends the day before, saved), else the day before the next period, else the open end;
    // then the balances are carried.
    TDateTime ComputeEnd(TDateTime start);
    // Writes the opening entries of the stored period anew: those it has go first. Commits
    // nothing.
    void CarryBalances();
    // The period before takes over the range; the opening entries go with the period.
    void Delete() override;

    // The period whose range holds the day, and the earliest one starting after it (none when
    // there is none); owned by the caller.
    static TpdWirePeriod *FindByDat(TFWObject *owner, const QDate &day);
    static TpdWirePeriod *FindMinByDat(TFWObject *owner, const QDate &day);

private:
    TDateTime m_datBeg;
    TDateTime m_datEnd;
};

class TpdWirePeriodList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdWirePeriodList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdWirePeriod *ItemAt(int index) const { return static_cast<TpdWirePeriod *>(Item(index)); }
};

class TdmWirePeriod : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmWirePeriod(TDMSession *session);
    QString TableName() const override { return QStringLiteral("wire_period"); }
    QString IdFieldName() const override { return QStringLiteral("wire_period_id"); }
};
