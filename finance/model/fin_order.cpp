// Client orders.
#include "fin_order.h"

#include "fin_contract.h"
#include "fin_pd_small_books.h"
#include "fin_settings.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_session.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <memory>

// Keeps the dependent fields of an order in step and maps the order to its table. A percentage
// gives the discount amount, price less that amount gives the sum to pay, and the debt is worked
// out on reading from the sums to pay and paid. These follow-up steps run when a value really
// changes and the order is idle; otherwise the setters just store. A new organisation enters the
// same chain through the discount lookup, which can save the order. The marker setter also writes
// to the order's goods through named SQL texts.
ZELMAR_FIN_REFERENCE(TpdFinOrder, Pdr, TpdPdr, m_pdrId, m_pdr)

TObjectID TpdFinOrder::OrgID()
{
    return ReferenceID(m_orgId, m_org);
}

void TpdFinOrder::SetOrgID(TObjectID v)
{
    if (!SetReference(m_orgId, m_org, v) || !IsIdle())
        return;
    // Cleared before the lookup, because a changed discount saves the order, and that save must
    // already hold the empty contact person.
    SetEmployesID(TObjectID());
    RecalcDiscount();
}

TpdOrg *TpdFinOrder::Org()
{
    return GetReference(m_org, m_orgId);
}

TObjectID TpdFinOrder::EmployesID()
{
    return ReferenceID(m_employesId, m_employes);
}

void TpdFinOrder::SetEmployesID(TObjectID v)
{
    SetReference(m_employesId, m_employes, v);
}

TpdPeople *TpdFinOrder::Employes()
{
    return GetReference(m_employes, m_employesId);
}

TObjectID TpdFinOrder::MemberID()
{
    return ReferenceID(m_memberId, m_member);
}

void TpdFinOrder::SetMemberID(TObjectID v)
{
    if (SetReference(m_memberId, m_member, v) && IsIdle())
        SetPdrId(Member()->GetPdrID());
}

TpdEmployes *TpdFinOrder::Member()
{
    return GetReference(m_member, m_memberId);
}

TObjectID TpdFinOrder::ContractID()
{
    return ReferenceID(m_contractId, m_contract);
}

void TpdFinOrder::SetContractID(TObjectID v)
{
    SetReference(m_contractId, m_contract, v);
}

TpdContract *TpdFinOrder::Contract()
{
    return GetReference(m_contract, m_contractId);
}

// An order that is not idle keeps the value exactly as given.
void TpdFinOrder::setOrderSum(double &field, double v)
{
    SetFloatField(field, IsIdle() ? FinEntRoundRest(GetSession(), v) : v);
}

// The sum paid stays as it is, so a later change of price shows up in the debt.
void TpdFinOrder::recalcOpl()
{
    SetPSumOpl(m_pSumPrice - m_pSumDiscount);
}

// The price is stored unrounded and leaves the discount amount alone: with price 1000 and discount
// 100, a new price of 2000 gives 1900 to pay.
void TpdFinOrder::SetPSumPrice(double v)
{
    if (SetFloatField(m_pSumPrice, v) && IsIdle())
        recalcOpl();
}

void TpdFinOrder::SetPSumDiscount(double v)
{
    // setOrderSum returns nothing, so the old amount is compared with the rounded one; a
    // difference lost in rounding triggers no recalculation.
    const double before = m_pSumDiscount;
    setOrderSum(m_pSumDiscount, v);
    if (m_pSumDiscount != before && IsIdle())
        recalcOpl();
}

void TpdFinOrder::SetDiscount(double v)
{
    if (!SetFloatField(m_discount, v) || !IsIdle())
        return;
    // Price 2000 at 5 percent gives a discount of 100 and, through SetPSumDiscount, 1900 to pay.
    // The save comes last so that it includes both sums.
    SetPSumDiscount(m_pSumPrice * m_discount / 100);
    SaveKeepModified();
}

// The sum is taken once, at the change of date; if the sum to pay changes afterwards, the sum paid
// does not follow.
void TpdFinOrder::SetDatSettling(TDateTime v)
{
    if (SetDateTimeField(m_datSettling, v) && IsIdle())
        SetPSumPaid(m_pSumOpl);
}

double TpdFinOrder::PSumDolg()
{
    return FinEntRoundRest(GetSession(), m_pSumOpl - m_pSumPaid);
}

void TpdFinOrder::SetX(int v)
{
    const int old = m_x;
    if (!SetIntegerField(m_x, v) || !IsIdle())
        return;
    TDMSession *session = GetSession();
    auto *mapper = static_cast<TSQLObjectBase *>(::GetDMObject(session, &staticMetaObject, false));
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    OpenSQLFile(session, &staticMetaObject, query.get(), QVariantList {GetID().toDouble()},
                QStringList {QStringLiteral("OrderID")}, QStringLiteral("CountTmcForOrder"));
    // A single returned row is enough to refuse the change. The query is closed before either
    // exit, as the same object runs the update below.
    const bool forbidden = !query->Eof();
    query->Close();
    if (forbidden) {
        SetIntegerField(m_x, old);
        throw EFWError(QStringLiteral("Преобразование невозможно"));
    }
    OpenSQLFile(session, &staticMetaObject, query.get(), QVariantList {v, GetID().toDouble()},
                QStringList {QStringLiteral("X"), QStringLiteral("OrderID")}, QStringLiteral("SetXTmc"));
    query->Close();
}

// The query receives just the order's ID, none of the field values held here. Its first row
// decides, so the order of rows in the SQL text matters; without a row the present discount stays.
void TpdFinOrder::RecalcDiscount()
{
    TDMSession *session = GetSession();
    OpenSQLFile(session, &TpdFinDiscountType::staticMetaObject, nullptr, QVariantList {GetID().toDouble()},
                QStringList {QStringLiteral("OrderID")}, QStringLiteral("CreateBySum2"));
    TpdFinDiscountType type(session);
    if (::GetDMObject(session, &TpdFinDiscountType::staticMetaObject, false)->FetchNext(&type))
        SetDiscount(type.Percent());
}

void TpdFinOrder::CopyFrom(TPDObject *source)
{
    // The base copy runs first so that the number, date and folder set below replace whatever it
    // brings.
    TpdFlowDocDatNum::CopyFrom(source);
    SetNum(GetNextNum());
    SetDat(GetDateWork(GetSession()));
    SetFolder(QString());
}

// Ties each stored property to its column, with a reference name for the ID fields. PSumDolg has
// no entry because it is computed on reading.
TdmFinOrder::TdmFinOrder(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    const QMetaObject *c = &TpdFinOrder::staticMetaObject;
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("DatPlan"), QStringLiteral("dat_plan"));
    AddField(c, QStringLiteral("PlanTime"), QStringLiteral("plan_time"), QString(), 20);
    AddField(c, QStringLiteral("DatFakt"), QStringLiteral("dat_fakt"));
    AddField(c, QStringLiteral("DatSettling"), QStringLiteral("dat_settling"));
    AddField(c, QStringLiteral("OrgID"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("EmployesID"), QStringLiteral("employes_id"), QStringLiteral("PEOPLE"));
    AddField(c, QStringLiteral("ClientName"), QStringLiteral("client_name"), QString(), 250);
    AddField(c, QStringLiteral("ClientPhone"), QStringLiteral("client_phone"), QString(), 100);
    AddField(c, QStringLiteral("MemberID"), QStringLiteral("member_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("PdrId"), QStringLiteral("pdr_id"), QStringLiteral("PDR"));
    AddField(c, QStringLiteral("ContractID"), QStringLiteral("contract_id"), QStringLiteral("FIN_CONTRACT"));
    AddField(c, QStringLiteral("Folder"), QStringLiteral("Folder"), QString(), 500);
    AddField(c, QStringLiteral("Rem"), QStringLiteral("rem"), QString(), 2000);
    AddField(c, QStringLiteral("Discount"), QStringLiteral("Discount"));
    AddField(c, QStringLiteral("PSumPrice"), QStringLiteral("psum_price"));
    AddField(c, QStringLiteral("PSumDiscount"), QStringLiteral("psum_discount"));
    AddField(c, QStringLiteral("PSumOpl"), QStringLiteral("psum_opl"));
    AddField(c, QStringLiteral("PSumPaid"), QStringLiteral("psum_paid"));
    AddField(c, QStringLiteral("PSumForDiscount"), QStringLiteral("psum_for_discount"));
    AddField(c, QStringLiteral("PSumForDiscountCalc"), QStringLiteral("psum_for_discount_calc"));
    AddField(c, QStringLiteral("X"), QStringLiteral("X"));
}
