// The cash rows of the cashier reports.
#include "scs_pd_money_kassir.h"

#include "scs_pd_report_to_airline.h"

#include "scs_pd_report_to_airline_kassir.h"
#include "scs_pd_sp_money_kassa_book.h"

#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_staff.h>

#include <core/model/dmobject.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>

#include <cmath>
#include <memory>

namespace {


// Cuts off the time, so that 10 March 15:30 is compared as 10 March 00:00 and the date conditions
// work on whole days.
QVariant dayValue(TDateTime d)
{
    return QVariant::fromValue(TDateTime::fromDate(d.toDate()));
}

// The cast holds because the row class is registered with this mapper class. The mapper belongs to
// the session's side and is not freed here.
TdmScsMoneyKassir *rowMapper(TDMSession *session)
{
    return static_cast<TdmScsMoneyKassir *>(GetDMObject(session, &TpdScsMoneyKassir::staticMetaObject, false));
}

// Shared by the list factories, which differ only in the query they open. The list is held by a
// smart pointer until it is filled, so an exception in between does not leave it behind.
TpdScsMoneyKassirList *rowList(TFWObject *owner, const std::function<void(TdmScsMoneyKassir *)> &open)
{
    std::unique_ptr<TpdScsMoneyKassirList> list(new TpdScsMoneyKassirList(owner));
    TdmScsMoneyKassir *mapper = rowMapper(list->Session());
    // The query must be open before Fill, which reads its rows from this same mapper.
    open(mapper);
    list->Fill(&TpdScsMoneyKassir::staticMetaObject, mapper);
    return list.release();
}

} // namespace

// --- the row ---------------------------------------------------------------------------------

const QMetaObject *TpdScsMoneyKassir::DocClass() const
{
    return &TpdScsMoneyKassaBook::staticMetaObject;
}

// Id and object pointer are kept as a pair: SetReference changes them together, GetReference gives
// the object, and ReferenceID reads the id. The cast is needed because ReferenceID takes the
// stored id by non-const reference.
TObjectID TpdScsMoneyKassir::ScsReportToAirlineId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_reportId), m_report);
}

void TpdScsMoneyKassir::SetScsReportToAirlineId(TObjectID v)
{
    SetReference(m_reportId, m_report, v);
}

TpdScsReportKassir *TpdScsMoneyKassir::ScsReportToAirline()
{
    return GetReference(m_report, m_reportId);
}

TObjectID TpdScsMoneyKassir::CurrencyId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_currencyId), m_currency);
}

void TpdScsMoneyKassir::SetCurrencyId(TObjectID v)
{
    SetReference(m_currencyId, m_currency, v);
}

TpdCurrency *TpdScsMoneyKassir::GetCurrency()
{
    return GetReference(m_currency, m_currencyId);
}

TObjectID TpdScsMoneyKassir::MolID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_molId), m_mol);
}

void TpdScsMoneyKassir::SetMolID(TObjectID v)
{
    SetReference(m_molId, m_mol, v);
}

TpdMol *TpdScsMoneyKassir::Mol()
{
    return GetReference(m_mol, m_molId);
}

// The report's cashier wins when the row has a report that really exists. With no report id, or
// one whose record is not found, the row's own cashier is used, and with no cashier the name is
// empty.
QString TpdScsMoneyKassir::MolName()
{
    TpdScsReportKassir *report = ScsReportToAirlineId().isNull() ? nullptr : ScsReportToAirline();
    TpdMol *mol = report && report->HasID() ? report->Mol() : Mol();
    return mol ? mol->GetName() : QString();
}

// Chooses the cashier exactly as MolName does, so that the name and the number belong to one
// person.
QString TpdScsMoneyKassir::MolNum()
{
    TpdScsReportKassir *report = ScsReportToAirlineId().isNull() ? nullptr : ScsReportToAirline();
    TpdMol *mol = report && report->HasID() ? report->Mol() : Mol();
    return mol ? mol->TabNum() : QString();
}

// The setting is read on first use only, so a later change of it is not seen by this row object.
// The currency is created with the row as its owner.
TpdCurrency *TpdScsMoneyKassir::NdeCurrency()
{
    if (!m_nde)
        m_nde = static_cast<TpdCurrency *>(
            TPDObject::CreateById(&TpdCurrency::staticMetaObject, this, GetNdeCurrencyID(GetSession())));
    return m_nde;
}

// Compares without a tolerance, so even a tiny difference marks the row as modified, while storing
// the same value again does not.
bool TpdScsMoneyKassir::storeExact(double &field, double v)
{
    if (field == v)
        return false;
    field = v;
    SetModified(true);
    return true;
}

double TpdScsMoneyKassir::roundBy(TpdCurrency *currency, double v)
{
    return currency ? currency->RoundSum(v) : v;
}

// Changes one of the three sums that make up the closing sum. With two digits, an opening of 100
// and an outflow of -30, setting an inflow of 50.126 stores 50.13 and gives a closing sum of 100 +
// 50.13 - 30 = 120.13.
void TpdScsMoneyKassir::setCurrSum(double &field, double v)
{
    // An unchanged value stops here too, which leaves a closing sum that was set directly as it
    // is. During loading the stored closing sum must not be recomputed.
    if (!storeExact(field, v) || !IsIdle())
        return;
    TpdCurrency *currency = CurrencyId().isNull() ? nullptr : GetCurrency();
    // Assigned directly, as storeExact has already marked the row. Setting 50.126 again still
    // counts as a change, since the field now holds 50.13.
    field = roundBy(currency, field);
    storeExact(m_psumCurrOut,
               roundBy(currency, m_psumCurrIn + m_psumCurrOborotIn - std::fabs(m_psumCurrOborotOut)));
}

// The same steps in national money. The two sets of sums are independent: nothing here converts
// one into the other.
void TpdScsMoneyKassir::setNdeSum(double &field, double v)
{
    if (!storeExact(field, v) || !IsIdle())
        return;
    TpdCurrency *nde = NdeCurrency();
    field = roundBy(nde, field);
    storeExact(m_psumNdeOut, roundBy(nde, m_psumNdeIn + m_psumNdeOborotIn - std::fabs(m_psumNdeOborotOut)));
}

// The opening and turnover setters may be called in any order on an idle row, since each change
// recomputes the closing sum from all three current values.
void TpdScsMoneyKassir::SetPSumCurrIn(double v)
{
    setCurrSum(m_psumCurrIn, v);
}

void TpdScsMoneyKassir::SetPSumCurrOborotIn(double v)
{
    setCurrSum(m_psumCurrOborotIn, v);
}

void TpdScsMoneyKassir::SetPSumCurrOborotOut(double v)
{
    setCurrSum(m_psumCurrOborotOut, v);
}

// Sets the closing sum itself, without touching the others. It lasts until an opening or turnover
// sum next changes on an idle row and the formula replaces it.
void TpdScsMoneyKassir::SetPSumCurrOut(double v)
{
    if (storeExact(m_psumCurrOut, v) && IsIdle())
        m_psumCurrOut = roundBy(CurrencyId().isNull() ? nullptr : GetCurrency(), m_psumCurrOut);
}

void TpdScsMoneyKassir::SetPSumNdeIn(double v)
{
    setNdeSum(m_psumNdeIn, v);
}

void TpdScsMoneyKassir::SetPSumNdeOborotIn(double v)
{
    setNdeSum(m_psumNdeOborotIn, v);
}

void TpdScsMoneyKassir::SetPSumNdeOborotOut(double v)
{
    setNdeSum(m_psumNdeOborotOut, v);
}

// Follows the same rule as SetPSumCurrOut, rounded by the national currency.
void TpdScsMoneyKassir::SetPSumNdeOut(double v)
{
    if (storeExact(m_psumNdeOut, v) && IsIdle())
        m_psumNdeOut = roundBy(NdeCurrency(), m_psumNdeOut);
}

TpdScsMoneyKassir *TpdScsMoneyKassir::CreateLastBooked(TFWObject *owner, TObjectID currencyId, TDateTime date,
                                                       TObjectID molId)
{
    std::unique_ptr<TpdScsMoneyKassir> row(new TpdScsMoneyKassir(owner));
    TdmScsMoneyKassir *mapper = rowMapper(row->GetSession());
    mapper->OpenLastBooked(currencyId, date, molId);
    // One row is enough, so the dataset is closed with any further rows unread. When nothing is
    // fetched, the cleared id tells the caller that no earlier row exists.
    if (mapper->FetchNext(row.get()))
        mapper->Dataset()->Close();
    else
        row->SetID(TObjectID());
    return row.release();
}

// --- the list --------------------------------------------------------------------------------

TpdScsMoneyKassirList::TpdScsMoneyKassirList(TFWObject *owner)
    : TpdFlowLineDatNumList(owner)
{
    // The list creates rows of this class, which the static cast in GetItem relies on.
    SetPDClass(&TpdScsMoneyKassir::staticMetaObject);
}

// Takes the first match in list order; if a currency occurs twice, the later row is not returned.
TpdScsMoneyKassir *TpdScsMoneyKassirList::FindByCurrency(TObjectID currencyId)
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->CurrencyId() == currencyId)
            return GetItem(i);
    return nullptr;
}

TpdScsMoneyKassirList *TpdScsMoneyKassirList::CreateByReport(TFWObject *owner, TObjectID reportId)
{
    return rowList(owner, [&](TdmScsMoneyKassir *m) { m->OpenByReport(reportId); });
}

TpdScsMoneyKassirList *TpdScsMoneyKassirList::CreateByDateCurrency(TFWObject *owner, TDateTime date,
                                                                   TObjectID currencyId)
{
    return rowList(owner, [&](TdmScsMoneyKassir *m) { m->OpenByDateCurrency(date, currencyId); });
}

TpdScsMoneyKassirList *TpdScsMoneyKassirList::CreateUnbooked(TFWObject *owner, TObjectID currencyId, TDateTime date)
{
    return rowList(owner, [&](TdmScsMoneyKassir *m) { m->OpenUnbooked(currencyId, date); });
}

bool TpdScsMoneyKassirList::HasBookedRows(TDMSession *session, TObjectID reportId)
{
    return rowMapper(session)->HasBookedRows(reportId);
}

void TpdScsMoneyKassirList::DeleteByReport(TDMSession *session, TObjectID reportId)
{
    rowMapper(session)->DeleteByReport(reportId);
}

// --- the mapper ------------------------------------------------------------------------------

TdmScsMoneyKassir::TdmScsMoneyKassir(TDMSession *session)
    : TdmFlowLineDatNum3(session, QStringLiteral("scs_money_kassa_book_id"), QStringLiteral("SCS_MONEY_KASSA_BOOK"))
{
    // The base is given the cash-book sheet as the parent document, so that link needs no field
    // below. In each call the property name must match the Q_PROPERTY spelling, including the
    // different case in PsumCourseRazn. The id fields also name the table they point to.
    const QMetaObject *c = &TpdScsMoneyKassir::staticMetaObject;
    AddField(c, QStringLiteral("ScsReportToAirlineId"), QStringLiteral("scs_report_to_airline_id"),
             QStringLiteral("SCS_REPORT_TO_AIRLINE"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("MolID"), QStringLiteral("mol_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("PSumCurrIn"), QStringLiteral("psum_curr_in"));
    AddField(c, QStringLiteral("PSumCurrOborotIn"), QStringLiteral("psum_curr_oborot_in"));
    AddField(c, QStringLiteral("PSumCurrOborotOut"), QStringLiteral("psum_curr_oborot_out"));
    AddField(c, QStringLiteral("PSumCurrOut"), QStringLiteral("psum_curr_out"));
    AddField(c, QStringLiteral("PSumNdeIn"), QStringLiteral("psum_nde_in"));
    AddField(c, QStringLiteral("PSumNdeOborotIn"), QStringLiteral("psum_nde_oborot_in"));
    AddField(c, QStringLiteral("PSumNdeOborotOut"), QStringLiteral("psum_nde_oborot_out"));
    AddField(c, QStringLiteral("PSumNdeOut"), QStringLiteral("psum_nde_out"));
    AddField(c, QStringLiteral("PsumCourseRazn"), QStringLiteral("psum_course_razn"));
}

// Ordering by id gives the rows the same sequence at each opening.
void TdmScsMoneyKassir::OpenByReport(TObjectID reportId)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("scs_report_to_airline_id = :REPORT"))
                  + QStringLiteral(" order by scs_money_kassir_id"),
              {{QStringLiteral("REPORT"), ScsIdValue(reportId)}});
}

// The day is taken from the report, as the row's own date plays no part in the condition. The
// comparison is an equality with midnight, so it finds reports whose dat_begin carries no time.
void TdmScsMoneyKassir::OpenByDateCurrency(TDateTime date, TObjectID currencyId)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("currency_id = :CUR and scs_report_to_airline_id in (select r.scs_report_to_airline_id"
                                               " from scs_report_to_airline r where r.dat_begin = :DAY)"))
                  + QStringLiteral(" order by scs_money_kassir_id"),
              {{QStringLiteral("CUR"), ScsIdValue(currencyId)}, {QStringLiteral("DAY"), dayValue(date)}});
}

// A sheet id of null or 0 both count as not booked. Rows without a report are left out, because a
// null report id does not satisfy the IN condition.
void TdmScsMoneyKassir::OpenUnbooked(TObjectID currencyId, TDateTime date)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("currency_id = :CUR and coalesce(scs_money_kassa_book_id, 0) = 0"
                                               " and scs_report_to_airline_id in (select r.scs_report_to_airline_id"
                                               " from scs_report_to_airline r where r.dat_begin <= :DAY)"))
                  + QStringLiteral(" order by scs_money_kassir_id"),
              {{QStringLiteral("CUR"), ScsIdValue(currencyId)}, {QStringLiteral("DAY"), dayValue(date)}});
}

// Finds the latest sheet first and looks for the cashier on it afterwards. With sheets of 1, 3 and
// 5 March and the date 5 March, the strict comparison picks 3 March. If the cashier has no row on
// that sheet, nothing is found, and 1 March is not tried.
void TdmScsMoneyKassir::OpenLastBooked(TObjectID currencyId, TDateTime date, TObjectID molId)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("currency_id = :CUR and mol_id = :MOL and scs_money_kassa_book_id in"
                                               " (select b.scs_money_kassa_book_id from scs_money_kassa_book b"
                                               " where b.currency_id = :CUR and b.dat = (select max(p.dat) from"
                                               " scs_money_kassa_book p where p.currency_id = :CUR and p.dat < :DAY))"))
                  + QStringLiteral(" order by scs_money_kassir_id"),
              {{QStringLiteral("CUR"), ScsIdValue(currencyId)},
               {QStringLiteral("MOL"), ScsIdValue(molId)},
               {QStringLiteral("DAY"), dayValue(date)}});
}

// Must stay the exact opposite of the condition in OpenUnbooked, or a row could count as both
// booked and free.
bool TdmScsMoneyKassir::HasBookedRows(TObjectID reportId)
{
    return ExistsBound(this,
                       QStringLiteral("select scs_money_kassir_id from scs_money_kassir where scs_report_to_airline_id = :REPORT"
                                      " and coalesce(scs_money_kassa_book_id, 0) <> 0"),
                       {{QStringLiteral("REPORT"), ScsIdValue(reportId)}});
}

// Deletes booked rows as well, so a caller that must keep them asks HasBookedRows first. The
// commit is left to the caller.
void TdmScsMoneyKassir::DeleteByReport(TObjectID reportId)
{
    TSQLParams params;
    // A null id is bound as 0. Carried-over rows with a null report column are not touched, since
    // null does not equal any value.
    AddIdParam(params, QStringLiteral("REPORT"), reportId.isNull() ? TObjectID::fromInt(0) : reportId);
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    SQLSession()->ExecSQL(query.get(), QStringLiteral("delete from scs_money_kassir where scs_report_to_airline_id = :REPORT"),
                          &params, nullptr);
    // The delete goes straight to the table, past the row objects, so cached copies of the deleted
    // rows have to be dropped here.
    ClearCache();
}
