// The inspector's report.
#include "scs_pd_report_prov.h"

#include <sales/model/scs_mapper.h>
#include <sales/model/scs_sale.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>

#include <memory>

// Gathers an inspector's sales into a report, splits them into three lists and keeps their
// register positions in order. FillSales runs the filling query, commits and drops the lists,
// which the getters then read again on demand. ReturnCheckedSale undoes the check of one sale and
// closes the gap it leaves. The mapper at the end answers the period questions about neighbouring
// reports, each by a query that must find no rows.
TpdScsReportProv::~TpdScsReportProv()
{
    FreeCheckedSales();
    FreeUncheckedSales();
    FreeUnconfirmedSales();
}

TpdSaleList *TpdScsReportProv::loadLines(TFWObject *owner)
{
    return TpdSaleProvList::CreateByReportProv(owner, GetID());
}

TpdSaleProvList *TpdScsReportProv::GetCheckedSales()
{
    // A null pointer means not loaded yet. Once loaded, the list is returned as read until
    // FreeCheckedSales drops it.
    if (!m_checked)
        m_checked = TpdSaleProvList::CreateChecked(this, GetID());
    return m_checked;
}

TpdSaleProvList *TpdScsReportProv::GetUncheckedSales()
{
    // The factory names do not match the getters one to one: this list comes from
    // CreateRegisteredUnchecked, while CreateUnchecked serves GetUnconfirmedSales.
    if (!m_unchecked)
        m_unchecked = TpdSaleProvList::CreateRegisteredUnchecked(this, GetID());
    return m_unchecked;
}

TpdSaleProvList *TpdScsReportProv::GetUnconfirmedSales()
{
    if (!m_unconfirmed)
        m_unconfirmed = TpdSaleProvList::CreateUnchecked(this, GetID());
    return m_unconfirmed;
}

void TpdScsReportProv::FreeCheckedSales()
{
    delete m_checked;
    // Clearing the pointer makes the next getter call reload and a second free harmless. List
    // pointers handed out earlier are invalid from here on.
    m_checked = nullptr;
}

void TpdScsReportProv::FreeUncheckedSales()
{
    delete m_unchecked;
    m_unchecked = nullptr;
}

void TpdScsReportProv::FreeUnconfirmedSales()
{
    delete m_unconfirmed;
    m_unconfirmed = nullptr;
}

void TpdScsReportProv::SetKodAvia(const QString &v)
{
    storeKodAvia(v);
}

void TpdScsReportProv::FillSales()
{
    // Only a begin after the end is refused, so a period of a single day passes.
    if (DatBegin().value <= 0 || DatEnd().value <= 0 || DatBegin() > DatEnd())
        throw EFWError(QString::fromUtf8(ScsWrongPeriodText));
    if (OrgID().isNull())
        throw EFWError(QString::fromUtf8(ScsNoOrgText));
    // The list is needed only for the work its creation does and is freed on leaving. If that
    // throws, nothing is committed here and the loaded lists stay.
    std::unique_ptr<TpdSaleProvList> filled(TpdSaleProvList::CreateForReportProv(
        GetSession(), KodAvia(), OrgID(), PdrID(), GetID(), DatBegin(), DatEnd()));
    GetSession()->Commit();
    SetModified(true);
    FreeCheckedSales();
    FreeUncheckedSales();
    FreeUnconfirmedSales();
}

void TpdScsReportProv::UpdateNumPz()
{
    OpenSQLFile(GetSession(), &TpdSaleProv::staticMetaObject, nullptr, QVariantList {QVariant::fromValue(GetID())},
                QStringList {QStringLiteral("ReportID")}, QStringLiteral("UpdateNumPzForProv"));
    GetSession()->Commit();
}

bool TpdScsReportProv::HasSalesWithoutReestr()
{
    return ScsNamedQueryHasRows(GetSession(), &TpdSaleProv::staticMetaObject, QStringLiteral("CheckIsReestrProvAssigned"),
                                QVariantList {QVariant::fromValue(GetID())}, QStringList {QStringLiteral("ReportID")});
}

bool TpdScsReportProv::HasUnnumberedSales()
{
    return ScsNamedQueryHasRows(GetSession(), &TpdSaleProv::staticMetaObject, QStringLiteral("CheckIsNumPzProvAssigned"),
                                QVariantList {QVariant::fromValue(GetID())}, QStringList {QStringLiteral("ReportID")});
}

void TpdScsReportProv::ReturnCheckedSale(TpdSaleProv *sale)
{
    // Copied before the sale is zeroed below: the loop needs the old position to know which sales
    // stood above it.
    const TObjectID reestrId = sale->ScsReestrProverkaID();
    const double position = sale->NumPzInReestr();
    const TObjectID saleId = sale->GetID();
    try {
        ScsInSavepoint(GetSession(), QStringLiteral("SCS_PROV_RETURN"), [&] {
            sale->SetNumPzInReestr(0);
            sale->SetProvStatus(0);
            sale->Save();
            // A fresh list is read after the save, inside the savepoint, instead of using the
            // cached one.
            std::unique_ptr<TpdSaleProvList> checked(TpdSaleProvList::CreateChecked(GetSession(), GetID()));
            for (int i = 0; i < checked->Count(); ++i) {
                TpdSaleProv *other = checked->GetItem(i);
                // With positions 1, 2, 3, 4 in one register and 2 returned, 1 stays, 3 becomes 2
                // and 4 becomes 3. Sales of other registers are left alone.
                if (other->GetID() == saleId || other->ScsReestrProverkaID() != reestrId
                    || other->NumPzInReestr() <= position)
                    continue;
                other->SetNumPzInReestr(other->NumPzInReestr() - 1);
                other->Save();
            }
            return true;
        });
    } catch (...) {
        FreeCheckedSales();
        FreeUncheckedSales();
        FreeUnconfirmedSales();
        throw;
    }
    // A sale taken from one of these lists should not be used after the call.
    FreeCheckedSales();
    FreeUncheckedSales();
}

void TpdScsReportProv::releaseLinkedSales()
{
    // The link is cleared in the database before the loaded lines are dropped, so a later read
    // does not bring the sales back.
    TpdSaleProv::ClearReportProv(GetSession(), GetID());
    FreeLines();
    TpdScsReport::releaseLinkedSales();
}

// Gives the common start of the three queries below and adds its parameters to params. The text
// ends inside the where clause, so callers append further conditions with "and".
QString TSQLScsReportProv::codeAndPdr(TSQLParams &params, TpdScsReport *report)
{
    AddParam(params, QStringLiteral("KOD_AVIA"), TFieldType::String, report->KodAvia());
    return QStringLiteral("select scs_report_to_airline_id from scs_report_to_airline where kod_avia = :KOD_AVIA")
        + idOrNone(params, QStringLiteral("pdr_id"), QStringLiteral("PDR"), report->PdrID())
        + QStringLiteral(" and mol_id is null");
}

bool TSQLScsReportProv::NoOverlap(TpdScsReport *report)
{
    TSQLParams params;
    QString sql = codeAndPdr(params, report);
    AddParam(params, QStringLiteral("BEG"), TFieldType::DateTime, ScsReportDay(report->DatBegin()));
    AddParam(params, QStringLiteral("FIN"), TFieldType::DateTime, ScsReportDay(report->DatEnd()));
    // An unsaved report compares with 0; a null would make <> reject every row and hide overlaps.
    AddIdParam(params, QStringLiteral("SELF"), report->HasID() ? report->GetID() : TObjectID::fromInt(0));
    // Both ends are inclusive: for a report of days 10 to 20, another of 20 to 25 overlaps and one
    // of 21 to 25 does not.
    sql += QStringLiteral(" and not (dat_end < :BEG or dat_begin > :FIN) and scs_report_to_airline_id <> :SELF");
    return noRows(sql, params);
}

bool TSQLScsReportProv::NoEarlierOpen(TpdScsReport *report)
{
    TSQLParams params;
    QString sql = codeAndPdr(params, report);
    AddParam(params, QStringLiteral("BEG"), TFieldType::DateTime, ScsReportDay(report->DatBegin()));
    // Strictly before the begin, so a report ending on that very day is not looked at here.
    return noRows(sql + QStringLiteral(" and dat_end < :BEG and status = 1"), params);
}

bool TSQLScsReportProv::NoLaterClosed(TpdScsReport *report)
{
    TSQLParams params;
    QString sql = codeAndPdr(params, report);
    AddParam(params, QStringLiteral("FIN"), TFieldType::DateTime, ScsReportDay(report->DatEnd()));
    // The opposite status test to NoEarlierOpen; a row with a null status matches neither.
    return noRows(sql + QStringLiteral(" and dat_begin > :FIN and status <> 1"), params);
}
