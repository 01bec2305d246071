// Payment types and the books of services.
#include "fin_pd_services.h"

#include "fin_dm_sql_raboty.h"
#include "scs_dm_sql_type_pay.h"

#include <core/model/dmobject.h>

#include <memory>

namespace {

template<class Mapper>
Mapper *mapperOf(TPDObject *object)
{
    return static_cast<Mapper *>(GetDMObjectOf(object->GetSession(), object));
}

} // namespace

TpdTypePay *TpdTypePay::CreateByShortName(TFWObject *owner, const QString &shortName)
{
    std::unique_ptr<TpdTypePay> type(new TpdTypePay(owner));
    auto *mapper = mapperOf<TSQLpdTypePay>(type.get());
    mapper->OpenByShortName(shortName);
    mapper->FetchNext(type.get());
    return type.release();
}

QVariant TpdTypePay::GetKodValue() const
{
    return QString::number(m_code, 'g', 15);
}

bool TpdTypePay::LoadByKodValue(const QVariant &key)
{
    auto *mapper = mapperOf<TSQLpdTypePay>(this);
    mapper->OpenByText(key.toString());
    return mapper->FetchNext(this);
}

bool TpdRaboty::LoadByKodValue(const QVariant &key)
{
    auto *mapper = mapperOf<TSQLRaboty>(this);
    mapper->OpenByKod(key.toString());
    return mapper->FetchNext(this);
}
