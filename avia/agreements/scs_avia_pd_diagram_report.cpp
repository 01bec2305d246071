// The report-receipt schedule.
#include "scs_avia_pd_diagram_report.h"

#include "scs_avia_pd_contract_doc.h"

#include <finance/model/fin_contract.h>
#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_org.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>

#include <cmath>
#include <memory>

namespace {

// Plans when agents' sales reports are due and measures how late they arrive. FillDiagramReport
// cuts a span of dates into whole months or ten-day periods, and for each agreement saves one row
// per period, dropping rows that are already in the schedule. A row's due date is the period's end
// plus the agreement's DayReport. While a row is idle its date setters form a chain: a new end
// moves the due date, and a new due or receipt date recounts the days of delay.
TDateTime scheduleDay(TDateTime v)
{
    return TDateTime(std::floor(v.value));
}

TDateTime scheduleDueDate(TDateTime end, double dayReport)
{
    // Only whole days are added: an end of 31.03 with 5.7 days gives 05.04.
    return TDateTime(end.value + std::trunc(dayReport));
}

} // namespace

void TpdScsAviaDiagramReport::SetDatEnd(TDateTime v)
{
    if (!SetDateTimeField(m_datEnd, v) || !IsIdle())
        return;
    // The contract must be set before the end date, because the days allowed are looked up through
    // it. When no agreement is found the days are 0 and the due date equals the end.
    std::unique_ptr<TpdScsAviaContractDoc> agreement(
        TpdScsAviaContractDoc::CreateByContractId(GetSession(), ContractId()));
    SetDatContract(scheduleDueDate(m_datEnd, agreement->DayReport()));
}

void TpdScsAviaDiagramReport::SetDatContract(TDateTime v)
{
    if (SetDateTimeField(m_datContract, v) && IsIdle())
        recountViolation();
}

void TpdScsAviaDiagramReport::SetDatFact(TDateTime v)
{
    if (SetDateTimeField(m_datFact, v) && IsIdle())
        recountViolation();
}

void TpdScsAviaDiagramReport::recountViolation()
{
    // Both dates lose their time of day first, so a report received at 18:00 on the due date is
    // not late. Received on 15.03 against 12.03 gives 3; an early report or one not yet received
    // gives 0.
    const double days = scheduleDay(m_datFact).value - scheduleDay(m_datContract).value;
    SetViolationDays(!m_datFact.isNull() && days > 0 ? days : 0);
}

bool TpdScsAviaDiagramReport::IsUnique()
{
    auto *mapper = static_cast<TdmScsAviaDiagramReport *>(::GetDMObject(GetSession(), &staticMetaObject, false));
    // The due date is part of the comparison, while the receipt date and the delay are not. A row
    // whose report has already arrived therefore still counts as the same row.
    return !mapper->ExistsOther(GetID(), OrgId(), ContractId(), m_datBeg, m_datEnd, m_datContract);
}

TdmScsAviaDiagramReport::TdmScsAviaDiagramReport(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdScsAviaDiagramReport::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("ContractId"), QStringLiteral("contract_id"), QStringLiteral("FIN_CONTRACT"));
    AddField(c, QStringLiteral("ViolationDays"), QStringLiteral("violation_days"));
    AddField(c, QStringLiteral("ViolationInfo"), QStringLiteral("violation_info"), QString(), 500);
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("DatContract"), QStringLiteral("dat_contract"));
    AddField(c, QStringLiteral("DatFact"), QStringLiteral("dat_fact"));
}

bool TdmScsAviaDiagramReport::ExistsOther(TObjectID id, TObjectID orgId, TObjectID contractId, TDateTime datBeg,
                                          TDateTime datEnd, TDateTime datContract)
{
    // The time of day is cut off on both sides, in the columns by the cast and in the values by
    // scheduleDay, so rows are equal when their days are equal.
    return ExistsBound(this,
                       QStringLiteral("select first 1 1 from scs_diagram_report where scs_diagram_report_id <> :OWN_ID"
                                      " and org_id = :ORG_ID and contract_id = :CONTRACT_ID"
                                      " and cast(dat_beg as date) = :DAT_BEG and cast(dat_end as date) = :DAT_END"
                                      " and cast(dat_contract as date) = :DAT_CONTRACT"),
                       {{QStringLiteral("OWN_ID"), QVariant::fromValue(id)},
                        {QStringLiteral("ORG_ID"), QVariant::fromValue(orgId)},
                        {QStringLiteral("CONTRACT_ID"), QVariant::fromValue(contractId)},
                        {QStringLiteral("DAT_BEG"), QVariant::fromValue(scheduleDay(datBeg))},
                        {QStringLiteral("DAT_END"), QVariant::fromValue(scheduleDay(datEnd))},
                        {QStringLiteral("DAT_CONTRACT"), QVariant::fromValue(scheduleDay(datContract))}});
}

QList<TReportPeriod> MonthPeriods(const QDate &from, const QDate &till)
{
    // Incomplete months at either edge are dropped: 15.01 to 20.04 gives first 01.02 and last
    // 31.03, so February and March remain. A span without a whole month puts last before first and
    // returns an empty list.
    const QDate first = from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    const QDate last = till.day() == till.daysInMonth() ? till : QDate(till.year(), till.month(), 1).addDays(-1);
    QList<TReportPeriod> periods;
    if (last < first)
        return periods;
    // Counts both edge months and carries over the year: November to February is 12 + 2 - 11 + 1 =
    // 4.
    const int count = 12 * (last.year() - first.year()) + last.month() - first.month() + 1;
    for (int k = 0; k < count; ++k) {
        const QDate begin = first.addMonths(k);
        periods.append({begin, QDate(begin.year(), begin.month(), begin.daysInMonth())});
    }
    return periods;
}

QList<TReportPeriod> DecadePeriods(const QDate &from, const QDate &till)
{
    // The start moves forward to the next 1st, 11th or 21st unless it already is one: the 5th
    // becomes the 11th, and the 25th becomes the 1st of the next month.
    const int d = from.day();
    QDate first;
    if (d == 1 || d == 11 || d == 21)
        first = from;
    else if (d < 11)
        first = QDate(from.year(), from.month(), 11);
    else if (d < 21)
        first = QDate(from.year(), from.month(), 21);
    else
        first = QDate(from.year(), from.month(), 1).addMonths(1);
    // The end moves back to the nearest 10th, 20th or month end: the 25th becomes the 20th, and
    // the 5th becomes the last day of the previous month. From 05.03 to 25.04 the periods are
    // 11–20.03, 21–31.03, 01–10.04 and 11–20.04.
    const int t = till.day();
    QDate last;
    if (t == 10 || t == 20 || t == till.daysInMonth())
        last = till;
    else if (t < 10)
        last = QDate(till.year(), till.month(), 1).addDays(-1);
    else if (t < 20)
        last = QDate(till.year(), till.month(), 10);
    else
        last = QDate(till.year(), till.month(), 20);
    QList<TReportPeriod> periods;
    for (QDate begin = first; begin <= last;) {
        // The third period runs to the end of the month, so it has 8 to 11 days. The day after it
        // is again a 1st, which keeps the loop on the period starts.
        const QDate end = begin.day() == 1 ? begin.addDays(9)
            : begin.day() == 11            ? begin.addDays(9)
                                           : QDate(begin.year(), begin.month(), begin.daysInMonth());
        if (end > last)
            break;
        periods.append({begin, end});
        begin = end.addDays(1);
    }
    return periods;
}

int FillDiagramReport(TDMSession *session, const QDate &from, const QDate &till, const QList<TObjectID> &orgIds)
{
    if (!from.isValid() || !till.isValid() || till < from)
        throw EFWError(QStringLiteral("Период задан неверно."));
    const QList<TReportPeriod> months = MonthPeriods(from, till);
    const QList<TReportPeriod> decades = DecadePeriods(from, till);
    QList<TObjectID> agents = orgIds;
    // An empty list of agents means every organisation that CreateWithAgreements returns.
    if (agents.isEmpty()) {
        std::unique_ptr<TpdOrgList> withAgreements(TpdOrgList::CreateWithAgreements(session));
        for (int i = 0; i < withAgreements->Count(); ++i)
            agents << withAgreements->GetItemAt(i)->GetID();
    }
    int added = 0;
    for (const TObjectID agent : agents) {
        std::unique_ptr<TpdScsAviaContractDocList> agreements(TpdScsAviaContractDocList::CreateByOrg(session, agent));
        for (int i = 0; i < agreements->Count(); ++i) {
            TpdScsAviaContractDoc *agreement = agreements->GetItem(i);
            for (const TReportPeriod &period : agreement->TypeReportInt() == 0 ? months : decades) {
                std::unique_ptr<TpdScsAviaDiagramReport> row(new TpdScsAviaDiagramReport(session));
                row->SetOrgId(agent);
                row->SetContractId(agreement->ContractId());
                row->SetDatBeg(TDateTime::fromDate(period.begin));
                row->SetDatEnd(TDateTime::fromDate(period.end));
                // Set explicitly after the end date, so the due date comes from the agreement in
                // hand and not from the one SetDatEnd finds by the contract.
                row->SetDatContract(scheduleDueDate(TDateTime::fromDate(period.end), agreement->DayReport()));
                // The row is saved before the check so that it has an id by which the search can
                // leave it out. A duplicate is deleted again and not counted, so the result is the
                // number of rows that stayed.
                row->Save();
                if (row->IsUnique())
                    ++added;
                else
                    row->Delete();
            }
        }
    }
    return added;
}

TObjectID TpdScsAviaDiagramReport::OrgId() const
{
    // The cast lets a const getter pass its id field to ReferenceID as non-const.
    return ReferenceID(const_cast<TObjectID &>(m_orgId), m_org);
}

TObjectID TpdScsAviaDiagramReport::ContractId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_contractId), m_contract);
}

void TpdScsAviaDiagramReport::SetOrgId(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

void TpdScsAviaDiagramReport::SetContractId(TObjectID v)
{
    SetReference(m_contractId, m_contract, v);
}

TpdOrg *TpdScsAviaDiagramReport::Org()
{
    return GetReference(m_org, m_orgId);
}

TpdContract *TpdScsAviaDiagramReport::Contract()
{
    return GetReference(m_contract, m_contractId);
}
