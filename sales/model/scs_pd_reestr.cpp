// Sales registers.
#include "scs_pd_reestr.h"

#include "scs_dm_sql_reestr.h"
#include "scs_mapper.h"

#include <core/base/fw_exceptions.h>
#include <refbooks/sprstd_currency.h>

#include <cmath>
#include <memory>

// Finds a register by its number and checks that a number is still free, both through the
// register's SQL mapper. The currency is kept as an id paired with an object that is fetched on
// request.
TpdScsReestr *TpdScsReestr::CreateByKod(TFWObject *owner, const QString &text)
{
    std::unique_ptr<TpdScsReestr> reestr(new TpdScsReestr(owner));
    bool isNumber = false;
    const double kod = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&isNumber);
    reestr->LoadByKodValue(isNumber && std::isfinite(kod) ? kod : 0.0);
    return reestr.release();
}

void TpdScsReestr::CheckKodUnique(TDMSession *session, double kod, TObjectID id)
{
    if (ScsMapperOf<TdmScsReestr>(session, &TpdScsReestr::staticMetaObject)->KodExists(id, kod))
        throw EFWError(QStringLiteral("Код не уникален."));
}

bool TpdScsReestr::LoadByKodValue(const QVariant &key)
{
    auto *mapper = ScsMapperOf<TdmScsReestr>(this);
    mapper->OpenByKod(key.toDouble());
    // False means that no row was read.
    return mapper->FetchNext(this);
}

TObjectID TpdScsReestr::CurrencyID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_currencyId), m_currency);
}

void TpdScsReestr::SetCurrencyID(TObjectID v)
{
    SetReference(m_currencyId, m_currency, v);
}

TpdCurrency *TpdScsReestr::Currency()
{
    return GetReference(m_currency, m_currencyId);
}
