// Tax and fee types.
#include "scs_pd_type_tax.h"

#include "scs_dm_sql_type_tax.h"
#include "scs_mapper.h"

// Covers the tax type's typed short name, the text form of its analytic kind and its lookup by
// key. The kind is stored as a digit string and translated both ways through one shared list.
TpdTypeTax::TpdTypeTax(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

const QStringList &TpdTypeTax::AnaliticKinds()
{
    // The position of each text must equal its leading digit, because reading goes by index and
    // writing by first character.
    static const QStringList kinds {QString(),
                                    QStringLiteral("1 - аэропортовый"),
                                    QStringLiteral("2 - страховой"),
                                    QStringLiteral("3 - AWB"),
                                    QStringLiteral("4 - Услуги"),
                                    QStringLiteral("5 - Прочие"),
                                    QStringLiteral("6 - Топливный сбор")};
    return kinds;
}

void TpdTypeTax::SetShortName(const QString &v)
{
    // The comparison uses the text as typed: with "YQ" stored, "yq" is not equal and goes on to
    // SetKodValue, and is upper-cased only if that returns false.
    if (v == m_shortName || SetKodValue(v))
        return;
    SetStringField(m_shortName, v.toUpper());
    if (IsIdle())
        SetKod(m_shortName);
}

QString TpdTypeTax::AnaliticValue() const
{
    bool ok = false;
    const int index = m_analitic.trimmed().toInt(&ok);
    const QStringList &kinds = AnaliticKinds();
    // "3" gives "3 - AWB", while "7" is past the end of the seven entries and gives an empty text.
    return ok && index >= 0 && index < kinds.size() ? kinds.at(index) : QString();
}

void TpdTypeTax::SetAnaliticValue(const QString &v)
{
    if (v == AnaliticValue())
        return;
    const int index = AnaliticKinds().indexOf(v);
    if (index >= 0)
        SetAnalitic(v.left(1));
}

QVariant TpdTypeTax::GetKodValue() const
{
    // Whole codes come out without a fraction, so 12.0 becomes "12".
    return QString::number(m_code, 'g', 15);
}

bool TpdTypeTax::LoadByKodValue(const QVariant &key)
{
    auto *mapper = ScsMapperOf<TSQLpdTypeTax>(this);
    mapper->OpenByShortNameOrCode(key.toString());
    return mapper->FetchNext(this);
}
