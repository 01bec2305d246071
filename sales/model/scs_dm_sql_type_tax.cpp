// The mapper of the tax types.
#include "scs_dm_sql_type_tax.h"

#include "scs_pd_type_tax.h"

#include <core/sql/sd_query.h>
#include <core/system/sys_lookup_text.h>
#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_text_lookup.h>

#include <cmath>

// Ties the tax type columns to TpdTypeTax and finds tax types by short name, either exactly or
// without regard to case with a fallback to the numeric code.
TSQLpdTypeTax::TSQLpdTypeTax(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdTypeTax::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(c, QStringLiteral("Code"), QStringLiteral("code"));
    AddField(c, QStringLiteral("ShortName"), QStringLiteral("short_name"), QString(), 10);
    AddField(c, QStringLiteral("DateClose"), QStringLiteral("date_close"));
    AddField(c, QStringLiteral("Formula"), QStringLiteral("formula"));
    AddField(c, QStringLiteral("Analitic"), QStringLiteral("analitic"));
}

void TSQLpdTypeTax::OpenByShortName(const QString &text)
{
    const std::optional<QString> value = LookupText(this, QStringLiteral("ShortName"), text);
    // Without a usable value no row can match. Closing the dataset keeps the rows of an earlier
    // call from passing for the answer.
    if (!value) {
        Dataset()->Close();
        return;
    }
    OpenBound(this, SelectWhere(this, QStringLiteral("short_name = :SHORT_NAME")),
              {{QStringLiteral("SHORT_NAME"), *value}});
}

void TSQLpdTypeTax::OpenByShortNameOrCode(const QString &text)
{
    OpenByUpperText(this, QStringLiteral("ShortName"), text, QStringLiteral("upper(short_name) = :TEXT_VALUE"));
    // The short name wins: "12" is tried as a code just when no short name is "12".
    if (!Dataset()->Eof())
        return;
    bool isNumber = false;
    const double code = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&isNumber);
    if (!isNumber || !std::isfinite(code))
        return;
    OpenBound(this, SelectWhere(this, QStringLiteral("code = :CODE")), {{QStringLiteral("CODE"), code}});
}
