// Types of financial calculation.
#include "fin_pd_balance_settings.h"

#include "fin_dm_sql_type_calc.h"

#include <core/model/dmobject.h>

QVariant TpdFinTypeCalc::GetKodValue() const
{
    return QString::number(m_kod, 'g', 15);
}

bool TpdFinTypeCalc::LoadByKodValue(const QVariant &key)
{
    bool ok = false;
    double code = key.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        code = 0;
    auto *mapper = static_cast<TdmFinTypeCalc *>(GetDMObjectOf(GetSession(), this));
    mapper->OpenByKod(code);
    return mapper->FetchNext(this);
}
