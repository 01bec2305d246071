// Types of works, works, quantity discounts and organisation discounts.
#include "fin_ent_raboty.h"

#include "fin_ent_accounts_doc.h"
#include "fin_pd_small_books.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_ediz.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>

#include <memory>

// ---- types of works

ZELMAR_FIN_REFERENCE(TpdFinEntTypeRaboty, FinDiscountType, TpdFinDiscountType,
                     m_finDiscountTypeId, m_finDiscountType)

// ---- works

ZELMAR_FIN_REFERENCE(TpdFinEntRaboty, Ediz, TpdEDIZ, m_edizId, m_ediz)

ZELMAR_FIN_REFERENCE(TpdFinEntRaboty, FinEntTypeRaboty, TpdFinEntTypeRaboty,
                     m_finEntTypeRabotyId, m_finEntTypeRaboty)

TpdFinEntDiscountRefList *TpdFinEntRaboty::DiscountRefList()
{
    // Only the first request runs the filter, with the id the work has at that moment; later calls
    // return the stored pointer without a query. References stored in the meantime by other code
    // therefore show up only after Load has dropped the list.
    if (!m_discountRefs) {
        std::unique_ptr<TPDList> list(TPDList::CreateByFilter(
            this, {QVariant::fromValue(GetID())}, {QStringLiteral("FinEntRabotyId")},
            &TpdFinEntDiscountRef::staticMetaObject, &TpdFinEntDiscountRefList::staticMetaObject));
        // The cast is unchecked and relies on the list class given as the last argument of
        // CreateByFilter, so the two must change together. Until this point the unique_ptr frees
        // the list if something throws.
        m_discountRefs = static_cast<TpdFinEntDiscountRefList *>(list.release());
    }
    return m_discountRefs;
}

// The cached list was filtered by the previous id, so it goes before the base class reads the new
// row. A pointer obtained earlier from DiscountRefList dangles after this call.
void TpdFinEntRaboty::Load(TObjectID id)
{
    delete m_discountRefs;
    // Without the reset the next DiscountRefList call would return the deleted list, since it
    // tests only for null.
    m_discountRefs = nullptr;
    TpdBaseNsi::Load(id);
}

// ---- quantity discounts

ZELMAR_FIN_REFERENCE(TpdFinEntDiscountRef, FinDiscountType, TpdFinDiscountType,
                     m_finDiscountTypeId, m_finDiscountType)

// ---- organisation discounts

TpdFinEntOrgDiscount::TpdFinEntOrgDiscount(TFWObject *owner)
    : TPDObject(owner)
    , m_isActive(new TPickObject(this, {QStringLiteral("Откл."), QStringLiteral("Вкл."), QStringLiteral("Больше"),
                                        QStringLiteral("Меньше")}))
{
}

ZELMAR_FIN_REFERENCE(TpdFinEntOrgDiscount, Org, TpdOrg, m_orgId, m_org)

ZELMAR_FIN_REFERENCE(TpdFinEntOrgDiscount, FinDiscountType, TpdFinDiscountType,
                     m_finDiscountTypeId, m_finDiscountType)

ZELMAR_FIN_REFERENCE(TpdFinEntOrgDiscount, OrgTree, TpdOrgTree, m_orgTreeId, m_orgTree)

void TpdFinEntOrgDiscount::RecalcActivity()
{
    // Index 0 is a state that recalculation neither leaves nor sets: the code below writes only 1,
    // 2 or 3.
    if (OrgId().isNull() || m_isActive->ValueIndex() == 0)
        return;
    TDMSession *session = GetSession();
    const TObjectID user = ConstantsCurrentUserID();
    // The period belongs to the current user, not to the discount: two users with different
    // filters can store different turnovers for the same row. NoDate stands in for a date that is
    // not set and is passed on to the query as it is.
    const TDateTime from =
        ConstTextToDate(GetUserConstValue(session, QStringLiteral("BAR_FILTER_FROM"), user), TDateTime(NoDate));
    const TDateTime to =
        ConstTextToDate(GetUserConstValue(session, QStringLiteral("BAR_FILTER_TO"), user), TDateTime(NoDate));

    // The customer's account total in the period: the first row's PsumSNds, 0 without one.
    double turnover = 0;
    {
        auto *accounts =
            static_cast<TSQLObjectBase *>(::GetDMObject(session, &TpdFinEntAccountsDoc::staticMetaObject, false));
        // The inner block ends the life of this query before the discount types are read.
        std::unique_ptr<TSDQuery> query(accounts->SQLSession()->NewQuery());
        // Values and names pair up by position: from goes to DatBeg, to to DatEnd, the
        // organisation to OrgID. Both lists must keep the same order.
        OpenSQLFile(session, &TpdFinEntAccountsDoc::staticMetaObject, query.get(),
                    QVariantList{QVariant::fromValue(from), QVariant::fromValue(to), QVariant::fromValue(OrgId())},
                    QVariantList{QStringLiteral("DatBeg"), QStringLiteral("DatEnd"), QStringLiteral("OrgID")},
                    QStringLiteral("CreateSummByPeriodOrg"));
        if (!query->Eof())
            turnover = query->FieldByName(QStringLiteral("PsumSNds")).toDouble();
        query->Close();
    }

    // The discount type of the customers' kind that the turnover reaches; the own type's
    // threshold against it gives the state. Thresholds are sums: compared at two decimals.
    std::unique_ptr<TPDList> types(TPDList::CreateBySQLFile(
        &TpdFinDiscountTypeList::staticMetaObject, session, &TpdFinDiscountType::staticMetaObject,
        QVariantList{turnover, 1}, QVariantList{QStringLiteral("PSumm"), QStringLiteral("lType")},
        QStringLiteral("CreateBySumType")));
    // Only the first type returned counts, so the result depends on the row order of
    // CreateBySumType. With no type the state stays as it was, while the turnover and period below
    // are still stored.
    if (types->Count() > 0) {
        // Rounding lets sums that differ only by floating point noise count as equal: 50000.001
        // and 50000 both become 50000.00 and give state 1.
        const double reached = fwRoundTo(2, static_cast<TpdFinDiscountType *>(types->Item(0))->PSum());
        const double own = fwRoundTo(2, FinDiscountType()->PSum());
        // With 50000 reached, an own threshold of 50000 gives 1, one of 100000 gives 2 and one of
        // 20000 gives 3. The numbers are positions in the caption list built by the constructor.
        m_isActive->SetValueIndex(own == reached ? 1 : (own > reached ? 2 : 3));
    }
    // Turnover and period are set together before the save, so the stored sum can be traced to the
    // dates it was computed for.
    SetPsumMonth(turnover);
    SetDatBeg(from);
    SetDatEnd(to);
    SaveKeepModified();
}

// ---- mappers

TdmFinEntTypeRaboty::TdmFinEntTypeRaboty(TDMSession *session)
    : TdmBaseNsi(session)
{
    // Each AddField ties a property, found by name in this meta object, to a column. Names are
    // plain strings, so renaming a property without changing it here still compiles.
    const QMetaObject *c = &TpdFinEntTypeRaboty::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Kod"), QStringLiteral("Kod"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 500);
    AddField(c, QStringLiteral("FinDiscountTypeId"), QStringLiteral("fin_discount_type_id"));
    AddField(c, QStringLiteral("Discount1"), QStringLiteral("discount_1"));
    AddField(c, QStringLiteral("Discount2"), QStringLiteral("discount_2"));
    AddField(c, QStringLiteral("Extra"), QStringLiteral("Extra"));
}

// Only the ids of the unit and the type of works are mapped; the objects behind Ediz and
// FinEntTypeRaboty have no column of their own.
TdmFinEntRaboty::TdmFinEntRaboty(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdFinEntRaboty::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("EdizId"), QStringLiteral("ediz_id"), QStringLiteral("EDIZ"));
    AddField(c, QStringLiteral("Kod"), QStringLiteral("Kod"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 500);
    AddField(c, QStringLiteral("IsReg"), QStringLiteral("is_reg"), QString(), 1);
    AddField(c, QStringLiteral("ShortName"), QStringLiteral("short_name"));
    AddField(c, QStringLiteral("FinEntTypeRabotyId"), QStringLiteral("fin_ent_type_raboty_id"),
             QStringLiteral("FIN_ENT_TYPE_RABOTY"));
}

TdmFinEntDiscountRef::TdmFinEntDiscountRef(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFinEntDiscountRef::staticMetaObject;
    AddField(c, QStringLiteral("FinDiscountTypeId"), QStringLiteral("fin_discount_type_id"),
             QStringLiteral("FIN_DISCOUNT_TYPE"));
    // TpdFinEntRaboty::DiscountRefList filters by this property name, so the two spellings must
    // stay equal.
    AddField(c, QStringLiteral("FinEntRabotyId"), QStringLiteral("fin_ent_raboty_id"), QStringLiteral("FIN_ENT_RABOTY"));
    AddField(c, QStringLiteral("Kol"), QStringLiteral("Kol"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

TdmFinEntOrgDiscount::TdmFinEntOrgDiscount(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFinEntOrgDiscount::staticMetaObject;
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("Percent"), QStringLiteral("Percent"));
    AddField(c, QStringLiteral("PsumMonth"), QStringLiteral("psum_month"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Coefficient"), QStringLiteral("Coefficient"));
    AddField(c, QStringLiteral("FinDiscountTypeId"), QStringLiteral("fin_discount_type_id"));
    AddField(c, QStringLiteral("OrgTreeId"), QStringLiteral("org_tree_id"), QStringLiteral("org_tree"));
    // The dotted path reaches through the pick object to its index, so the column holds the number
    // and not the caption. Reordering the captions in the constructor would change the meaning of
    // rows already stored.
    AddField(c, QStringLiteral("IsActive.ValueIndex"), QStringLiteral("is_active"));
    // The two parameters are kept because SaveFields has to correct their values after the base
    // class has filled them.
    m_datBeg = AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    m_datEnd = AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
}

void TdmFinEntOrgDiscount::SaveFields(TPDObject *object)
{
    // The base class must run first: it copies the object's values into the parameters, and would
    // overwrite a correction made earlier.
    TSQLObject3::SaveFields(object);
    for (TSQLParam *p : {m_datBeg, m_datEnd}) {
        // Only the parameter is replaced; the object in memory keeps its NoDate. Anything at or
        // below NoDate counts as unset.
        if (p->Value.value<TDateTime>().value <= NoDate)
            p->Value = QVariant::fromValue(TDateTime());
    }
}

void TdmFinEntOrgDiscount::LoadFields(TPDObject *object)
{
    // The dates can be tested only once the base class has put the row's values into the object.
    TSQLObject3::LoadFields(object);
    auto *discount = qobject_cast<TpdFinEntOrgDiscount *>(object);
    if (!discount)
        return;
    // The counterpart of SaveFields: an empty column becomes NoDate again, so a saved and reloaded
    // discount has the same unset date as before.
    if (discount->DatBeg().isNull())
        discount->SetDatBeg(TDateTime(NoDate));
    if (discount->DatEnd().isNull())
        discount->SetDatEnd(TDateTime(NoDate));
}
