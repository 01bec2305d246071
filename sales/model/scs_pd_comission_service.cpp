// The commission rules of airlines.
#include "scs_pd_comission_service.h"

#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

SCS_REFN_IMPL(TpdScsComissionService, ParentId, Parent, TpdScsComissionService, m_parent)
SCS_REFN_IMPL(TpdScsComissionService, CurrencyId, Currency, TpdCurrency, m_currency)

TpdScsComissionService::TpdScsComissionService(TFWObject *owner)
    : TpdBaseNsi(owner)
{
    // Each condition gets its own pick object, owned by this rule, so the three choices vary
    // independently while sharing one list of names.
    m_comCondition = new TPickObject(this, ConditionNames());
    m_origCondition = new TPickObject(this, ConditionNames());
    m_countryCondition = new TPickObject(this, ConditionNames());
}

const QStringList &TpdScsComissionService::ConditionNames()
{
    static const QStringList names {QString(), QStringLiteral("="), QStringLiteral("<>")};
    return names;
}

TObjectID TpdScsComissionService::AviaOrgId() const
{
    // ReferenceID takes the id by non-const reference, hence the cast in this const getter.
    return ReferenceID(const_cast<TObjectID &>(m_aviaOrgId), m_aviaOrg);
}

TpdOrg *TpdScsComissionService::AviaOrg()
{
    return GetReference(m_aviaOrg, m_aviaOrgId);
}

void TpdScsComissionService::SetAviaOrgId(TObjectID v)
{
    // Stopping while the rule is not idle keeps the KodAvia being loaded from being replaced by
    // the airline's present code.
    if (!SetReference(m_aviaOrgId, m_aviaOrg, v) || !IsIdle())
        return;
    // Clearing the airline clears KodAvia too.
    SetKodAvia(AviaOrg() ? AviaOrg()->GetParamValue(QStringLiteral("KODDIGITAL")) : QString());
}
