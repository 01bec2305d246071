// Entry periods and the carry-over of balances into them.
#include "wire_period.h"

#include "wire.h"

#include <core/base/fw_exceptions.h>

#include <QList>

#include <memory>

namespace {

// The first period a named list of wire_period gives for the day, owned by the caller.
TpdWirePeriod *firstPeriod(TFWObject *owner, const QDate &day, const QString &query)
{
    // The list serves only to learn the id of the first row and is freed on return. An empty list
    // gives null, which callers have to test.
    std::unique_ptr<TPDList> found(TPDList::CreateBySQLFile(&TpdWirePeriodList::staticMetaObject, owner,
                                                            &TpdWirePeriod::staticMetaObject,
                                                            QVariant::fromValue(TDateTime::fromDate(day)),
                                                            QStringLiteral("Dat"), query));
    if (found->Count() == 0)
        return nullptr;
    // The row is built again by its id as a separate object, because the list's own item must not
    // be used after the list is gone.
    return static_cast<TpdWirePeriod *>(
        TPDObject::CreateById(&TpdWirePeriod::staticMetaObject, owner, found->Item(0)->GetID()));
}

// Works on the calendar day, so any time of day is dropped: 1 March 2026 gives 28 February 2026.
TDateTime dayBefore(TDateTime day)
{
    return TDateTime::fromDate(day.toDate().addDays(-1));
}

// One net movement: currency, accounts, the ten analytics and the two sums.
struct Movement
{
    TObjectID currency, debit, credit;
    TObjectID ad[5], ak[5];
    double sumCurr = 0;
    double sumNde = 0;

    // True when the other movement runs the opposite way: same currency, accounts swapped and
    // analytics crossed. Debit 10 with item 1 against credit 20 with item 2 mirrors debit 20 with
    // item 2 against credit 10 with item 1. One differing analytic of the five is enough to keep
    // the two apart.
    bool mirrors(const Movement &other) const
    {
        if (other.currency != currency || other.debit != credit || other.credit != debit)
            return false;
        for (int n = 0; n < 5; ++n)
            if (other.ak[n] != ad[n] || other.ad[n] != ak[n])
                return false;
        return true;
    }
};

// The opening entries of the period go (a second carry must not count them twice).
void deleteOpeningEntries(TDMSession *session, TObjectID periodId)
{
    // An entry counts as an opening one by its WirePeriodID alone, so nothing else may be stored
    // with that id.
    std::unique_ptr<TPDList> entries(TPDList::CreateByFilter(session, {QVariant::fromValue(periodId)},
                                                             {QStringLiteral("WirePeriodID")},
                                                             &TpdWire::staticMetaObject,
                                                             &TpdWireList::staticMetaObject));
    for (int i = 0; i < entries->Count(); ++i)
        entries->Item(i)->Delete();
}

} // namespace

TpdWirePeriod *TpdWirePeriod::FindByDat(TFWObject *owner, const QDate &day)
{
    return firstPeriod(owner, day, QStringLiteral("CreateByDat"));
}

TpdWirePeriod *TpdWirePeriod::FindMinByDat(TFWObject *owner, const QDate &day)
{
    return firstPeriod(owner, day, QStringLiteral("CreateMinByDat"));
}

void TpdWirePeriod::SetDatBeg(TDateTime v)
{
    // The time is cut first, so that the comparisons below are between whole days.
    v = TDateTime::fromDate(v.toDate());
    if (v == m_datBeg)
        return;
    // Checked before the field changes, so a refusal leaves the object as it was. Only the same
    // first day is refused; a day further inside another period is accepted, and ComputeEnd then
    // splits that period.
    if (IsIdle() && !v.isNull()) {
        std::unique_ptr<TpdWirePeriod> holder(FindByDat(GetSession(), v.toDate()));
        if (holder && holder->GetID() != GetID() && holder->DatBeg() == v)
            throw EFWError(QStringLiteral("Период с этой даты уже существует"));
    }
    if (SetDateTimeField(m_datBeg, v) && IsIdle() && !v.isNull())
        SetDatEnd(ComputeEnd(v));
}

// Not a plain calculation: it can shorten and save a neighbour and it rewrites opening entries.
// With a stored period of 1 January to 31 December, a new start of 1 July returns 31 December and
// leaves the neighbour ending on 30 June. The start must not be the neighbour's own first day,
// which SetDatBeg rules out beforehand.
TDateTime TpdWirePeriod::ComputeEnd(TDateTime start)
{
    TDMSession *session = GetSession();
    const QDate day = start.toDate();
    TDateTime end;
    std::unique_ptr<TpdWirePeriod> holder(FindByDat(session, day));
    // A period moving its start inside its own range keeps the end it has.
    if (holder && holder->GetID() == GetID())
        holder.reset();
    if (holder) {
        // The old end is read before the next line overwrites it; it becomes the end of this
        // period.
        end = holder->DatEnd();
        holder->SetDatEnd(TDateTime::fromDate(day.addDays(-1)));
        holder->Save();
    } else {
        std::unique_ptr<TpdWirePeriod> next(FindMinByDat(session, day));
        end = next ? dayBefore(next->DatBeg()) : TDateTime::fromDate(OpenEnd());
    }
    CarryBalances();
    return end;
}

void TpdWirePeriod::CarryBalances()
{
    // Opening entries belong to a stored period; an unsaved row gets its own once saved.
    if (!HasID())
        return;
    TDMSession *session = GetSession();
    const TObjectID periodId = GetID();
    std::unique_ptr<TpdWirePeriod> stored(
        static_cast<TpdWirePeriod *>(TPDObject::CreateById(&TpdWirePeriod::staticMetaObject, session, periodId)));
    // The stored start takes precedence over the field, which may hold an unsaved change.
    const TDateTime start = stored->HasID() ? stored->DatBeg() : m_datBeg;
    TDateTime from;
    TDateTime to = dayBefore(start);
    // The source range is the whole period that holds the eve of the start. With no such period,
    // the lower bound stays null and the upper one is the eve itself.
    if (std::unique_ptr<TpdWirePeriod> before(FindByDat(session, to.toDate())); before) {
        from = before->DatBeg();
        to = before->DatEnd();
    }
    deleteOpeningEntries(session, periodId);

    // The movements are copied into plain rows, so the list and its entries are freed before new
    // entries are written.
    QList<Movement> rows;
    {
        std::unique_ptr<TPDList> movements(TPDList::CreateBySQLFile(
            &TpdWireList::staticMetaObject, session, &TpdWire::staticMetaObject,
            QVariantList {QVariant::fromValue(from), QVariant::fromValue(to)},
            QStringList {QStringLiteral("DatBeg"), QStringLiteral("DatEnd")}, QStringLiteral("CreateOstForPeriod")));
        for (int i = 0; i < movements->Count(); ++i) {
            auto *w = static_cast<TpdWire *>(movements->Item(i));
            Movement m;
            m.currency = w->CurrencyId();
            m.debit = w->dtID();
            m.credit = w->ktID();
            for (int n = 0; n < 5; ++n) {
                m.ad[n] = w->Analytic(true, n + 1);
                m.ak[n] = w->Analytic(false, n + 1);
            }
            m.sumCurr = w->PsummCurr();
            m.sumNde = w->PSumNde();
            rows << m;
        }
    }
    // Opposite movements of one key net into the first of them.
    for (int i = 0; i < rows.size() - 1; ++i) {
        // Runs from the end, so removing row j does not shift the rows still to be compared with
        // row i.
        for (int j = rows.size() - 1; j > i; --j) {
            if (!rows.at(i).mirrors(rows.at(j)))
                continue;
            // The first row keeps its direction and may turn negative: 100 one way and 30 back
            // leave 70, while 30 and 100 back leave -70.
            rows[i].sumCurr -= rows.at(j).sumCurr;
            rows[i].sumNde -= rows.at(j).sumNde;
            rows.removeAt(j);
        }
    }
    for (const Movement &m : rows) {
        std::unique_ptr<TpdWire> entry(new TpdWire(session));
        entry->SetCurrencyId(m.currency);
        entry->SetdtID(m.debit);
        entry->SetktID(m.credit);
        for (int n = 0; n < 5; ++n) {
            entry->SetAnalytic(true, n + 1, m.ad[n]);
            entry->SetAnalytic(false, n + 1, m.ak[n]);
        }
        entry->SetPsummCurr(m.sumCurr);
        entry->SetPSumNde(m.sumNde);
        // This id is what lets a later carry or Delete find the entry again.
        entry->SetWirePeriodID(periodId);
        entry->SetDat(start);
        entry->SetOverview(QStringLiteral("Остатки на дату"));
        // A pair that cancels out leaves no entry. One non-zero sum is enough to save, so a
        // national remainder with a zero currency sum is still carried.
        if (entry->PsummCurr() != 0 || entry->PSumNde() != 0)
            entry->Save();
    }
}

void TpdWirePeriod::Delete()
{
    TDMSession *session = GetSession();
    if (!m_datBeg.isNull()) {
        std::unique_ptr<TpdWirePeriod> before(FindByDat(session, dayBefore(m_datBeg).toDate()));
        // The period before is stretched to this one's end: 1 January to 31 March followed by a
        // deleted 1 April to 30 June becomes 1 January to 30 June. Without a period before, no
        // other period is changed.
        if (before && before->GetID() != GetID()) {
            before->SetDatEnd(m_datEnd);
            before->Save();
        }
    }
    if (HasID())
        deleteOpeningEntries(session, GetID());
    TPDObject::Delete();
}

TdmWirePeriod::TdmWirePeriod(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdWirePeriod::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
}
