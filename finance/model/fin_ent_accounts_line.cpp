// Work lines of accounts and orders.
#include "fin_ent_accounts_line.h"

#include "fin_ent_accounts_doc.h"
#include "fin_ent_order.h"
#include "fin_ent_price.h"
#include "fin_ent_raboty.h"
#include "fin_pd_small_books.h"

#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_session.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_staff.h>

#include <algorithm>
#include <memory>

namespace {

// The first row of a named query of the class's table, read into a new object; none when the
// query returns no row.
template<class T>
std::unique_ptr<T> firstOf(TDMSession *session, const QVariantList &values, const QStringList &names,
                           const QString &query)
{
    // Without a query object the rows are opened on the session's data object for T, which is why
    // FetchNext below asks that same object for the row. The query has to be opened before the
    // fetch.
    OpenSQLFile(session, &T::staticMetaObject, nullptr, values, names, query);
    // The session is the owner, but the unique_ptr deletes the row as soon as the caller's
    // variable goes out of scope, so rows do not pile up under the session.
    auto row = std::make_unique<T>(session);
    if (!::GetDMObject(session, &T::staticMetaObject, false)->FetchNext(row.get()))
        return nullptr;
    return row;
}

} // namespace

// Defined here because the header just forward-declares the account class, and its
// staticMetaObject needs the full definition.
const QMetaObject *TpdFinEntAccountsLine::DocClass() const
{
    return &TpdFinEntAccountsDoc::staticMetaObject;
}

// Both staff references come from the macro; the one to the work is written out below because its
// setter also prices the line.
ZELMAR_FIN_REFERENCE(TpdFinEntAccountsLine, Employes, TpdEmployes, m_employesId, m_employes)

ZELMAR_FIN_REFERENCE(TpdFinEntAccountsLine, Employes2, TpdEmployes, m_employes2Id, m_employes2)

TpdFinEntAccountsDoc *TpdFinEntAccountsLine::Account()
{
    // The cast gives null when there is no document or it is of another class. A cashless account
    // passes too, as it derives from this class.
    return qobject_cast<TpdFinEntAccountsDoc *>(Doc());
}

TpdFinEntOrder *TpdFinEntAccountsLine::Order()
{
    if (m_finOrderId.isNull())
        return nullptr;
    TFWObject *list = Parent();
    // An order that already holds this line in its list is used as it is, so SetPsum reprices and
    // saves the object being edited and not a second copy of it. The ids are compared because the
    // list may belong to a different order than the one in FinOrderId.
    if (auto *order = list ? qobject_cast<TpdFinEntOrder *>(list->Parent()) : nullptr;
        order && order->GetID() == m_finOrderId)
        return order;
    if (!m_order)
        m_order = static_cast<TpdFinEntOrder *>(
            TPDObject::CreateById(&TpdFinEntOrder::staticMetaObject, this, m_finOrderId));
    return m_order;
}

void TpdFinEntAccountsLine::SetFinOrderId(TObjectID v)
{
    if (!SetIDField(m_finOrderId, v))
        return;
    // The cached order belongs to the old id; dropping it makes Order() load the new one on the
    // next call.
    delete m_order;
    m_order = nullptr;
}

double TpdFinEntAccountsLine::roundSum(double v)
{
    // Values set while the object is not idle, such as during loading, pass unrounded, so stored
    // sums are kept as they are and no currency is read.
    if (!IsIdle())
        return v;
    TpdCurrency *nde = nullptr;
    if (TpdFinEntAccountsDoc *account = Account())
        nde = account->NdeCurrency();
    if (!nde) {
        // A line of an order only rounds by a national currency of its own.
        if (!m_nde) {
            // The line owns this currency and keeps it, so later roundings do not load it again.
            m_nde = new TpdCurrency(this);
            m_nde->Load(GetNdeCurrencyID(GetSession()));
        }
        nde = m_nde;
    }
    return nde->RoundSumByStep(false, v);
}

TObjectID TpdFinEntAccountsLine::FinEntRabotyId()
{
    return ReferenceID(m_finEntRabotyId, m_finEntRaboty);
}

TpdFinEntRaboty *TpdFinEntAccountsLine::FinEntRaboty()
{
    return GetReference(m_finEntRaboty, m_finEntRabotyId);
}

void TpdFinEntAccountsLine::SetFinEntRabotyId(TObjectID v)
{
    if (!SetReference(m_finEntRabotyId, m_finEntRaboty, v) || !IsIdle())
        return;
    TDateTime dat;
    TObjectID pdrId;
    if (TpdFinEntAccountsDoc *account = Account()) {
        dat = account->Dat();
        pdrId = account->PdrId();
    }
    if (TpdFinEntOrder *order = Order()) {
        dat = order->Dat();
        pdrId = order->PdrId();
        TpdFinEntTypeRaboty *type = FinEntRaboty()->FinEntTypeRaboty();
        // CalcDiscount below replaces this value unless the order has an extra charge, in which
        // case it returns at once and the order's discount stays on the line.
        if (type->Extra() != 0)
            SetDiscount(order->Discount());
        if (type->Discount1() != 0 && !type->FinDiscountTypeId().isNull())
            SetDiscount(order->Discount());
    }
    auto price = firstOf<TpdFinEntPriceLine>(
        GetSession(), {QVariant::fromValue(m_finEntRabotyId), QVariant::fromValue(dat), QVariant::fromValue(pdrId)},
        {QStringLiteral("FinEntRabotyId"), QStringLiteral("Dat"), QStringLiteral("PdrID")},
        QStringLiteral("CreateByRabotyDatEnd"));
    // With no list price for the date and sub-division, the line keeps its previous cost price and
    // VAT rate.
    if (!price)
        return;
    // The list price goes in first and triggers nothing by itself; the setters after it may run
    // Recalc, which already needs the new price.
    SetCostPrice(price->CostNde());
    SetPercentNds(price->PercentNds());
    CalcDiscount();
    // The setters above recalculate just when their value changes. This call covers a new list
    // price that comes with the same VAT rate and discount.
    Recalc();
}

void TpdFinEntAccountsLine::CalcDiscount()
{
    double byOrg = 0;
    double byKol = 0;
    TpdFinEntOrder *order = Order();
    // The line's discount is left untouched here, not reset to 0.
    if (order && order->Extra() != 0)
        return;
    TDMSession *session = GetSession();
    TpdFinEntTypeRaboty *type = FinEntRaboty()->FinEntTypeRaboty();
    // The customer is taken from the order, so a line without an order gets no customer discount,
    // even when its account has a customer.
    if (order && !order->OrgID().isNull() && type->FinDiscountType()->DiscountType()->ValueIndex() == 1) {
        if (auto discount = firstOf<TpdFinEntOrgDiscount>(
                session, {QVariant::fromValue(order->OrgID()), QVariant::fromValue(order->Dat())},
                {QStringLiteral("OrgID"), QStringLiteral("Dat")}, QStringLiteral("CreateDiscountbyOrgIDDat")))
            byOrg = discount->FinDiscountType()->Percent();
    }
    if (type->Discount2() == 1) {
        if (auto ref = firstOf<TpdFinEntDiscountRef>(session, {QVariant::fromValue(FinEntRabotyId()), m_kol},
                                                     {QStringLiteral("RabotyID"), QStringLiteral("Kol")},
                                                     QStringLiteral("CreatebyRabotyIDKol"))) {
            const double percent = ref->FinDiscountType()->Percent();
            // With a quantity discount of 7, an order discount of 5 lets it through, while one of
            // 10 leaves byKol at 0. Without an order the limit is 0.
            if ((order ? order->Discount() : 0) < percent)
                byKol = percent;
        }
    }
    // When neither discount applies this stores 0, which Recalc reads as "none of its own" and
    // replaces with the order's discount.
    SetDiscount(std::max(byOrg, byKol));
}

void TpdFinEntAccountsLine::recalcSums()
{
    // The sum goes first because the VAT is worked out from the rounded m_psum. A quantity of 3 at
    // a cost of 180 gives 540, and 20 percent VAT on it gives 108.
    SetPsum(m_kol * m_cost);
    SetPsumNds(m_psum * m_percentNds / 100);
}

void TpdFinEntAccountsLine::Recalc()
{
    // Run before the cost is looked at, so a new quantity or VAT rate reaches the sums even if the
    // cost was entered by hand or comes out the same.
    recalcSums();
    if (m_costModified == 1)
        return;
    TpdFinEntOrder *order = Order();
    const double discount = m_discount != 0 ? m_discount : (order ? order->Discount() : 0);
    // A list price of 200 with a discount of 10 gives a cost of 180. The sums are worked out a
    // second time if that differs from the cost held so far.
    if (SetFloatField(m_cost, roundSum(m_costPrice - discount * m_costPrice / 100)))
        recalcSums();
}

void TpdFinEntAccountsLine::SetCost(double v)
{
    // Recalc is not used here, as it would put the list price less the discount back over the
    // entered cost. This setter leaves CostModified alone: unless it is 1, the next Recalc
    // replaces the cost.
    if (SetFloatField(m_cost, v) && IsIdle())
        recalcSums();
}

void TpdFinEntAccountsLine::SetKol(double v)
{
    if (!SetFloatField(m_kol, v) || !IsIdle())
        return;
    // The quantity must be stored by now, since the quantity discount is looked up by m_kol.
    // Recalc follows because an unchanged discount would not start it.
    CalcDiscount();
    Recalc();
}

void TpdFinEntAccountsLine::SetPercentNds(double v)
{
    if (SetFloatField(m_percentNds, v) && IsIdle())
        Recalc();
}

void TpdFinEntAccountsLine::SetDiscount(double v)
{
    if (SetFloatField(m_discount, v) && IsIdle())
        Recalc();
}

void TpdFinEntAccountsLine::SetPsumNds(double v)
{
    SetFloatField(m_psumNds, roundSum(v));
}

void TpdFinEntAccountsLine::SetPsum(double v)
{
    // The comparison is made on the rounded value, so a difference lost in rounding does not
    // reprice and save the order.
    if (!SetFloatField(m_psum, roundSum(v)) || !IsIdle())
        return;
    TpdFinEntOrder *order = Order();
    if (!order)
        return;
    // The order's copy of this line still holds the stored sum.
    order->RecalcPriceSum(this);
    order->Save();
}

void TpdFinEntAccountsLine::Delete()
{
    // A line that lacks an account, an order or an id of its own has nothing to be detached from,
    // so it takes the ordinary deletion.
    if (GetDocId().isNull() || m_finOrderId.isNull() || !HasID()) {
        TpdFlowLineDatNum::Delete();
        return;
    }
    // The order is loaded afresh for this change and freed on return; the one cached by Order() is
    // not touched.
    std::unique_ptr<TpdFinEntOrder> order(
        static_cast<TpdFinEntOrder *>(TPDObject::CreateById(&TpdFinEntOrder::staticMetaObject, GetSession(), m_finOrderId)));
    order->SetStatus(FlowStatus::Closed);
    order->Save();
    ExecFinEntLinesStatement(GetSession(), {QVariant::fromValue(GetID())}, {QStringLiteral("ID")},
                             QStringLiteral("DeleteDocID"));
    // The statement works on the table directly, so the account object has to be told that its
    // contents changed.
    if (TpdFinEntAccountsDoc *account = Account())
        account->SetModified(true);
    // The line was already detached in the table and this object's fields were not updated to
    // match, so it must not be left marked as changed.
    SetModified(false);
}

void ExecFinEntLinesStatement(TDMSession *session, const QVariantList &values, const QStringList &names,
                              const QString &name)
{
    const QMetaObject *lines = &TpdFinEntAccountsLine::staticMetaObject;
    auto *mapper = static_cast<TSQLObjectBase *>(::GetDMObject(session, lines, false));
    // A query of its own keeps the statement apart from the rows that the shared data object may
    // have open, unlike firstOf, which reads through that object. It is freed on return.
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    OpenSQLFile(session, lines, query.get(), values, names, name);
    query->Close();
}

TdmFinEntAccountsLine::TdmFinEntAccountsLine(TDMSession *session)
    : TdmFlowLineDatNum3(session, QStringLiteral("fin_ent_accounts_doc_id"), QStringLiteral("FIN_ENT_ACCOUNTS_DOC"))
{
    // The first name in each pair must match a Q_PROPERTY of the line and the second is its
    // column; a third names the table referred to. PsumSNds has no entry because it is added up
    // from Psum and PsumNds on reading.
    const QMetaObject *c = &TpdFinEntAccountsLine::staticMetaObject;
    AddField(c, QStringLiteral("FinEntRabotyId"), QStringLiteral("fin_ent_raboty_id"), QStringLiteral("FIN_ENT_RABOTY"));
    AddField(c, QStringLiteral("RegNum"), QStringLiteral("reg_num"));
    AddField(c, QStringLiteral("RegDat"), QStringLiteral("reg_dat"));
    AddField(c, QStringLiteral("EmployesId"), QStringLiteral("employes_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("Employes2Id"), QStringLiteral("employes2_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("Cost"), QStringLiteral("Cost"));
    AddField(c, QStringLiteral("Kol"), QStringLiteral("Kol"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("Psum"));
    AddField(c, QStringLiteral("PercentNds"), QStringLiteral("percent_nds"));
    AddField(c, QStringLiteral("PsumNds"), QStringLiteral("psum_nds"));
    AddField(c, QStringLiteral("PayDat"), QStringLiteral("pay_dat"));
    AddField(c, QStringLiteral("ProizvLineId"), QStringLiteral("proizv_line_id"));
    AddField(c, QStringLiteral("FinOrderId"), QStringLiteral("fin_order_id"), QStringLiteral("FIN_ORDER"));
    AddField(c, QStringLiteral("Discount"), QStringLiteral("Discount"));
    AddField(c, QStringLiteral("CostPrice"), QStringLiteral("cost_price"));
    AddField(c, QStringLiteral("CostModified"), QStringLiteral("CostModified"));
}
