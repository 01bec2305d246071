// Payment types and the books of services.
#include "fin_pd_services.h"

#include "fin_dm_sql_raboty.h"
#include "fin_next_child_kod.h"
#include "scs_dm_sql_sp_uslugi.h"
#include "scs_dm_sql_type_pay.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_ediz.h>

#include <memory>

namespace {

// The cast to Mapper is unchecked, so the class named in the angle brackets has to be the mapper
// that GetDMObjectOf gives for the object's class.
template<class Mapper>
Mapper *mapperOf(TPDObject *object)
{
    return static_cast<Mapper *>(GetDMObjectOf(object->GetSession(), object));
}

} // namespace

TpdTypePay::TpdTypePay(TFWObject *owner)
    : TpdBaseNsi(owner)
    , m_typeAddInfList({QString(), QStringLiteral("Номер БСО"), QStringLiteral("Фин. документ"),
                        QStringLiteral("Кредитная карточка"), QStringLiteral("Банковский чек"),
                        QStringLiteral("Доп. документ")})
{
}

TpdTypePay *TpdTypePay::CreateByShortName(TFWObject *owner, const QString &shortName)
{
    // The unique_ptr deletes the object if the load throws; release then hands it to the caller.
    // The load result is dropped here, so a caller tells a miss by HasID.
    std::unique_ptr<TpdTypePay> type(new TpdTypePay(owner));
    type->LoadByShortName(shortName);
    return type.release();
}

bool TpdTypePay::LoadByShortName(const QString &shortName)
{
    auto *mapper = mapperOf<TSQLpdTypePay>(this);
    mapper->OpenByShortName(shortName);
    if (mapper->FetchNext(this))
        return true;
    // An object that held another type must not keep it under the new short name.
    if (HasID()) {
        // The modified flag is reset last, so that neither Clear nor SetID can leave the emptied
        // object marked as changed.
        Clear();
        SetID(TObjectID());
        SetModified(false);
    }
    return false;
}

void TpdTypePay::SetCode(double v)
{
    // Kod takes the short name as it stands at this moment. When both are set on an idle object,
    // the short name has to come first, or Kod gets the former one.
    if (SetFloatField(m_code, v) && IsIdle())
        SetKod(m_shortName);
}

QString TpdTypePay::TypeAddInfName() const
{
    // The index is stored as a double, so a fraction is refused as well as a value out of range.
    // With the six entries, 2 gives "Фин. документ", while -1, 6 and 2.5 throw.
    const double index = m_typeAddInf;
    if (index < 0 || index >= m_typeAddInfList.size() || index != int(index))
        throw EFWError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_typeAddInfList.at(int(index));
}

void TpdTypePay::SetTypeAddInfName(const QString &v)
{
    // indexOf gives -1 for an unknown text, and the stored index then stays. "Банковский чек" is
    // found at 4, so TypeAddInf becomes 4.
    const qsizetype index = m_typeAddInfList.indexOf(v);
    if (index >= 0)
        SetTypeAddInf(double(index));
}

QVariant TpdTypePay::GetKodValue() const
{
    // Fifteen significant digits drop the rounding tail of a double: 12 gives "12", and 0.1 + 0.2
    // gives "0.3".
    return QString::number(m_code, 'g', 15);
}

bool TpdTypePay::LoadByKodValue(const QVariant &key)
{
    auto *mapper = mapperOf<TSQLpdTypePay>(this);
    mapper->OpenByText(key.toString());
    // Just the first row is fetched. Unlike LoadByShortName, a miss is reported without emptying
    // the object here.
    return mapper->FetchNext(this);
}

bool TpdRaboty::LoadByKodValue(const QVariant &key)
{
    auto *mapper = mapperOf<TSQLRaboty>(this);
    mapper->OpenByKod(key.toString());
    return mapper->FetchNext(this);
}

void TpdRaboty::GetNextChildKod(QString &kod)
{
    kod = FinNextChildKod(this);
}

void TpdScsSpUslugi::CheckBeforePost()
{
    // The row's own id goes along with the code, so that saving an existing row again does not
    // count as a duplicate of itself.
    if (mapperOf<TdmScsSpUslugi>(this)->KodExists(Kod(), GetID()))
        throw EFWError(QStringLiteral("Код не уникален."));
    // A zero price needs no currency; a negative one does, just as a positive one.
    if (m_pSum != 0 && CurrencyId().isNull())
        throw EFWError(QStringLiteral("Укажите валюту услуги"));
}

// ---- references

TObjectID TpdRaboty::EDIZID()
{
    return m_edizId;
}

void TpdRaboty::SetEDIZID(TObjectID v)
{
    // The id and the cached unit are passed together. A plain assignment to m_edizId would leave
    // m_ediz as it was.
    SetReference(m_edizId, m_ediz, v);
}

TpdEDIZ *TpdRaboty::EDIZ()
{
    return GetReference(m_ediz, m_edizId);
}

TObjectID TpdFinUslugi::EdIzId()
{
    return m_edIzId;
}

void TpdFinUslugi::SetEdIzId(TObjectID v)
{
    SetReference(m_edIzId, m_edIz, v);
}

TpdEDIZ *TpdFinUslugi::EdIz()
{
    return GetReference(m_edIz, m_edIzId);
}

TObjectID TpdScsSpUslugi::EdizId()
{
    return m_edizId;
}

void TpdScsSpUslugi::SetEdizId(TObjectID v)
{
    SetReference(m_edizId, m_ediz, v);
}

TpdEDIZ *TpdScsSpUslugi::Ediz()
{
    return GetReference(m_ediz, m_edizId);
}

TObjectID TpdScsSpUslugi::CurrencyId()
{
    return m_currencyId;
}

void TpdScsSpUslugi::SetCurrencyId(TObjectID v)
{
    SetReference(m_currencyId, m_currency, v);
}

TpdCurrency *TpdScsSpUslugi::Currency()
{
    return GetReference(m_currency, m_currencyId);
}
