// The mapper of the inspector registers and the lookups it shares with the rules.
#include "scs_dm_sql_reestr_proverka.h"

#include "scs_pd_reestr_proverka.h"

#include <core/sql/sd_query.h>
#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_text_lookup.h>

#include <cmath>

// Gives inspector register mappers a common base with the shared columns and the searches by name
// and by number. The base constructor binds nothing; a derived mapper must call addNamedColumns
// with its own data class and then add the columns peculiar to it.
TdmScsReestrProverkaBase::TdmScsReestrProverkaBase(TDMSession *session)
    : TSQLObject3(session)
{
}

// The class is a parameter because each derived mapper binds these same columns to the properties
// of a different data class, which must therefore have all five.
void TdmScsReestrProverkaBase::addNamedColumns(const QMetaObject *cls)
{
    AddField(cls, QStringLiteral("Kod"), QStringLiteral("Kod"));
    AddField(cls, QStringLiteral("ShortName"), QStringLiteral("short_name"), QString(), 20);
    AddField(cls, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(cls, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(cls, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

void TdmScsReestrProverkaBase::OpenByName(const QString &text)
{
    OpenByUpperText(this, QStringLiteral("Name"), text, QStringLiteral("upper(Name) = :TEXT_VALUE"));
}

void TdmScsReestrProverkaBase::OpenByKod(const QString &text)
{
    bool isNumber = false;
    // A decimal comma is read as a point, so "7,5" searches for 7.5.
    const double kod = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&isNumber);
    // Text that is no finite number matches nothing: the dataset is closed, which also drops the
    // rows of any earlier search.
    if (!isNumber || !std::isfinite(kod)) {
        Dataset()->Close();
        return;
    }
    OpenBound(this, SelectWhere(this, QStringLiteral("Kod = :KOD")), {{QStringLiteral("KOD"), kod}});
}

TdmScsReestrProverka::TdmScsReestrProverka(TDMSession *session)
    : TdmScsReestrProverkaBase(session)
{
    // Must be called here, as the base constructor cannot know which data class the mapper serves.
    addNamedColumns(&TpdScsReestrProverka::staticMetaObject);
    AddField(&TpdScsReestrProverka::staticMetaObject, QStringLiteral("Info"), QStringLiteral("Info"));
}
