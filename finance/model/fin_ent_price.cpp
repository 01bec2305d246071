// Price lists of works, their lines and the current prices.
#include "fin_ent_price.h"

#include "fin_ent_raboty.h"
#include "fin_sql.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_ediz.h>
#include <refbooks/sprstd_staff.h>

#include <QDate>

#include <memory>

TDateTime FinEntPriceOpenEnd()
{
    // A date far ahead makes the "dat_end >= date" test of OpenValidOn hold for ordinary working
    // dates, so a price stays current until its row is deleted.
    return TDateTime::fromDate(QDate(3000, 1, 1));
}

namespace {

template<class Interface>
Interface *queriesOf(TDMSession *session, const QMetaObject *cls)
{
    // The cast gives null when the mapper of the class does not declare the interface in
    // Q_INTERFACES. The callers use the result unchecked, so a mapper must keep that declaration.
    return qobject_cast<Interface *>(::GetDMObject(session, cls, false));
}

} // namespace

// ---- price-list document

const QMetaObject *TpdFinEntPriceDoc::LineClass() const
{
    return &TpdFinEntPriceLine::staticMetaObject;
}

ZELMAR_FIN_REFERENCE(TpdFinEntPriceDoc, Pdr, TpdPdr, m_pdrId, m_pdr)

bool TpdFinEntPriceDoc::CloseDoc()
{
    // The row lock first: a list another workstation is closing, or one closed before, leaves
    // the current prices alone.
    LockFlowDocRow(this);
    TDMSession *session = GetSession();
    // The whole table is emptied, not just the rows of this list's works, so a work absent from
    // the list has no current price afterwards.
    queriesOf<IDMFinEntPrice>(session, &TpdFinEntPrice::staticMetaObject)->DeleteAllPrices();
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinEntPriceLine *>(lines->Item(i));
        TpdFinEntPrice price(session);
        // Setting the work also fills the unit of measure through SetEdizId, which is why no unit
        // is copied from the line.
        price.SetFinEntRabotyId(line->FinEntRabotyId());
        // The line's PsumNds is not passed on. The price works it out from the cost and the
        // percent: 200 at 20 percent gives 40.
        price.SetCostNde(line->CostNde());
        price.SetPercentNds(line->PercentNds());
        price.SetPsumCurrSprecl(line->PsumCurrSprecl());
        price.SetCostCurr(line->CostCurr());
        price.SetDatEnd(FinEntPriceOpenEnd());
        price.Save();
    }
    // The engine's close comes last and supplies the result. The new prices are written by then,
    // so undoing them after a failure is up to the caller's transaction.
    return TpdFlowDocDatNum::CloseDoc();
}

void TpdFinEntPriceDoc::OpenDoc()
{
    // A list in work has nothing to reopen: its prices are left as they are.
    if (Status() == FlowStatus::InWork)
        return;
    TDMSession *session = GetSession();
    // This check precedes the deletion, so a refusal leaves the current prices in place. The
    // comparison is strict: another list with the same DatBeg does not block reopening.
    if (queriesOf<IDMFinEntPriceDoc>(session, &staticMetaObject)->LaterExists(m_datBeg))
        throw EFWError(QStringLiteral("Открытие невозможно, существует более поздний прайс"));
    // The prices of an earlier list are not restored, so the table stays empty until some list is
    // closed again.
    queriesOf<IDMFinEntPrice>(session, &TpdFinEntPrice::staticMetaObject)->DeleteAllPrices();
    TpdFlowDocDatNum::OpenDoc();
}

void TpdFinEntPriceDoc::CopyFrom(TPDObject *source)
{
    TpdFlowDocDatNum::CopyFrom(source);
    FreeLines();
    // The new number is set after the engine's copy, so that it replaces whatever number the copy
    // brought.
    SetNum(GetNextNum());
    auto *from = qobject_cast<TpdFinEntPriceDoc *>(source);
    if (!from)
        return;
    if (!HasID()) {
        SetModified(true);
        Save();
    }
    TpdFlowLineDatNumList *sourceLines = from->GetLines();
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < sourceLines->Count(); ++i) {
        auto *sourceLine = static_cast<TpdFinEntPriceLine *>(sourceLines->Item(i));
        if (sourceLine->FinEntRabotyId().isNull())
            continue;
        auto *line = static_cast<TpdFinEntPriceLine *>(lines->AddNew());
        line->Assign(sourceLine);
        // The document id is set after Assign, so the line ends up in this copy even if Assign
        // brought the source's id.
        line->SetDocId(GetID());
        line->Save();
    }
}

TpdFinEntPriceDocList *TpdFinEntPriceDocList::CreateApplyingOn(TFWObject *owner, TDateTime date)
{
    auto list = std::make_unique<TpdFinEntPriceDocList>(owner);
    list->SetPDClass(&TpdFinEntPriceDoc::staticMetaObject);
    TDMObject *dm = ::GetDMObject(list->Session(), &TpdFinEntPriceDoc::staticMetaObject, false);
    // The query is opened on the mapper and Fill then reads from that same mapper, so no other
    // query should be run on it between the two calls.
    qobject_cast<IDMFinEntPriceDoc *>(dm)->OpenApplyingOn(date);
    list->Fill(&TpdFinEntPriceDoc::staticMetaObject, dm);
    return list.release();
}

// ---- sums of lines and prices

double TFinEntPriceSums::round(double v)
{
    TPDObject *owner = sumsOwner();
    // Values that arrive while the owner is not idle pass through unrounded, and no currency is
    // loaded for them.
    if (!owner->IsIdle())
        return v;
    if (!m_nde) {
        // The currency object is given the owner as its own owner, since this class has no code to
        // delete it. It is reused for later roundings.
        m_nde = new TpdCurrency(owner);
        m_nde->Load(GetNdeCurrencyID(owner->GetSession()));
    }
    return m_nde->RoundSum(v);
}

void TFinEntPriceSums::recalcNds()
{
    // With a currency rounded to hundredths, a cost of 199.99 at 20 percent gives 39.998, stored
    // as 40.00.
    storeFloat(m_psumNds, round(m_costNde * m_percentNds / 100));
}

void TFinEntPriceSums::setCostNde(double v)
{
    // Rounding comes before the comparison: if 10.00 is stored and 10.001 rounds to it, nothing
    // changes and a tax sum set by hand survives. The idle test keeps loading the cost from
    // recalculating the tax sum.
    if (storeFloat(m_costNde, round(v)) && sumsOwner()->IsIdle())
        recalcNds();
}

void TFinEntPriceSums::setPercentNds(double v)
{
    if (storeFloat(m_percentNds, v) && sumsOwner()->IsIdle())
        recalcNds();
}

void TFinEntPriceSums::setPsumNds(double v)
{
    // A sum set here holds until the cost or the percent next changes, when recalcNds overwrites
    // it.
    storeFloat(m_psumNds, round(v));
}

// ---- price line

ZELMAR_FIN_REFERENCE(TpdFinEntPriceLine, FinEntRaboty, TpdFinEntRaboty, m_finEntRabotyId, m_finEntRaboty)

// ---- current price

TObjectID TpdFinEntPrice::FinEntRabotyId()
{
    return ReferenceID(m_finEntRabotyId, m_finEntRaboty);
}

void TpdFinEntPrice::SetFinEntRabotyId(TObjectID v)
{
    // The new work must be stored first, because SetEdizId reads the unit from it. The null id
    // passed is a mere trigger, replaced there while the object is idle.
    if (SetReference(m_finEntRabotyId, m_finEntRaboty, v) && IsIdle())
        SetEdizId(TObjectID());
}

TpdFinEntRaboty *TpdFinEntPrice::FinEntRaboty()
{
    return GetReference(m_finEntRaboty, m_finEntRabotyId);
}

TObjectID TpdFinEntPrice::EdizId()
{
    return ReferenceID(m_edizId, m_ediz);
}

void TpdFinEntPrice::SetEdizId(TObjectID v)
{
    // While the object is not idle the given id is kept, so a loaded price shows the unit stored
    // with it even if the work's unit has changed since.
    if (IsIdle())
        v = FinEntRabotyId().isNull() ? TObjectID() : FinEntRaboty()->EdizId();
    SetReference(m_edizId, m_ediz, v);
}

TpdEDIZ *TpdFinEntPrice::Ediz()
{
    return GetReference(m_ediz, m_edizId);
}

TpdFinEntPriceList *TpdFinEntPriceList::CreateValidOn(TFWObject *owner, TObjectID workId, TDateTime date)
{
    auto list = std::make_unique<TpdFinEntPriceList>(owner);
    TDMObject *dm = ::GetDMObject(list->Session(), &TpdFinEntPrice::staticMetaObject, false);
    // A work that stands on two lines of the closed list has two prices, and the query sets no
    // order, so callers should not rely on which comes first.
    qobject_cast<IDMFinEntPrice *>(dm)->OpenValidOn(workId, date);
    list->Fill(&TpdFinEntPrice::staticMetaObject, dm);
    return list.release();
}

// ---- mappers

namespace {

// The date, the number and its text.
TFlowDocColumns priceDocColumns()
{
    TFlowDocColumns columns;
    columns.numStr = true;
    return columns;
}

} // namespace

TdmFinEntPriceDoc::TdmFinEntPriceDoc(TDMSession *session)
    : TdmFlowDocDatNum3(session, priceDocColumns())
{
    // Fields are tied to properties by name, so a property renamed in the header has to be renamed
    // here as well.
    const QMetaObject *c = &TpdFinEntPriceDoc::staticMetaObject;
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("PdrId"), QStringLiteral("pdr_id"), QStringLiteral("PDR"));
}

bool TdmFinEntPriceDoc::LaterExists(TDateTime datBeg)
{
    TSQLParams params;
    AddParam(params, QStringLiteral("DAT_BEG"), TFieldType::DateTime, QVariant::fromValue(datBeg));
    TSDQuery *rows = OpenSQLWithParams(
        QStringLiteral("select count(*) from fin_ent_price_doc where dat_beg > :DAT_BEG"), QString(), params);
    // The result is taken before Close, while the row can still be read.
    const bool found = !rows->Eof() && rows->FieldValue(0).toInt() > 0;
    rows->Close();
    return found;
}

void TdmFinEntPriceDoc::OpenApplyingOn(TDateTime date)
{
    // A list starting on the date itself is included, and among equal dates the higher id comes
    // first. For lists from 1 March and 1 June, 15 May finds the March one. Neither the status nor
    // the sub-division is tested, so a caller that cares must check them.
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where dat_beg <= ") + FinDateText(Session(), date)
                          + QStringLiteral(" order by dat_beg desc, fin_ent_price_doc_id desc"),
                      QString(), TSQLParams());
}

TdmFinEntPriceLine::TdmFinEntPriceLine(TDMSession *session)
    : TdmFlowLineDatNum3(session, QStringLiteral("fin_ent_price_doc_id"), QStringLiteral("FIN_ENT_PRICE_DOC"))
{
    const QMetaObject *c = &TpdFinEntPriceLine::staticMetaObject;
    AddField(c, QStringLiteral("FinEntRabotyId"), QStringLiteral("fin_ent_raboty_id"), QStringLiteral("FIN_ENT_RABOTY"));
    AddField(c, QStringLiteral("CostNde"), QStringLiteral("cost_nde"));
    AddField(c, QStringLiteral("PercentNds"), QStringLiteral("percent_nds"));
    AddField(c, QStringLiteral("PsumNds"), QStringLiteral("psum_nds"));
    AddField(c, QStringLiteral("PsumCurrSprecl"), QStringLiteral("psum_curr_sprecl"));
    AddField(c, QStringLiteral("CostCurr"), QStringLiteral("cost_curr"));
}

TdmFinEntPrice::TdmFinEntPrice(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFinEntPrice::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("FinEntRabotyId"), QStringLiteral("fin_ent_raboty_id"), QStringLiteral("FIN_ENT_RABOTY"));
    AddField(c, QStringLiteral("EdizId"), QStringLiteral("ediz_id"), QStringLiteral("EDIZ"));
    AddField(c, QStringLiteral("CostNde"), QStringLiteral("cost_nde"));
    AddField(c, QStringLiteral("PercentNds"), QStringLiteral("percent_nds"));
    AddField(c, QStringLiteral("PsumNds"), QStringLiteral("psum_nds"));
    AddField(c, QStringLiteral("PsumCurrSprecl"), QStringLiteral("psum_curr_sprecl"));
    AddField(c, QStringLiteral("CostCurr"), QStringLiteral("cost_curr"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
}

void TdmFinEntPrice::OpenValidOn(TObjectID workId, TDateTime date)
{
    TSQLParams params;
    AddIdParam(params, QStringLiteral("WORK_ID"), workId);
    // The last day counts as valid. There is no start date to test, as the table holds just the
    // prices written by the last close.
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where fin_ent_raboty_id = :WORK_ID and dat_end >= ")
                          + FinDateText(Session(), date),
                      QString(), params);
}

void TdmFinEntPrice::DeleteAllPrices()
{
    // No sub-division is mapped for this table, so the deletion covers the prices of all of them.
    // It is not undone here; CloseDoc and OpenDoc rely on the surrounding transaction.
    ExecSQL(QStringLiteral("delete from fin_ent_price"), nullptr);
}
