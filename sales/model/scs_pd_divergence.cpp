// Cash divergences per currency.
#include "scs_pd_divergence.h"

#include "scs_mapper.h"

#include <refbooks/sprstd_currency.h>

#include <core/base/fw_ids.h>
#include <core/sql/sd_query.h>

SCS_REFN_IMPL(TpdScsDivergence, CurrencyId, Currency, TpdCurrency, m_currency)

TpdScsDivergence *TpdScsDivergence::CreateByCurrency(TFWObject *owner, TObjectID currencyId)
{
    auto *row = new TpdScsDivergence(owner);
    auto *mapper = ScsMapperOf<TSQLObjectBase>(row->GetSession(), &TpdScsDivergence::staticMetaObject);
    // The condition is appended to the mapper's own select text. Ordering by id makes the choice
    // stable: if a currency has several rows, the one with the lowest id is taken.
    mapper->OpenSQL(mapper->SelectSQL() + QStringLiteral(" where currency_id = ") + IDToStr(currencyId)
                        + QStringLiteral(" order by scs_divergence_id"),
                    QString());
    // One row is enough, so the dataset is closed without reading the rest.
    if (mapper->FetchNext(row))
        mapper->Dataset()->Close();
    return row;
}
