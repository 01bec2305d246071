// The mapper of the sales registers.
#include "scs_dm_sql_reestr.h"

#include "scs_pd_reestr.h"

#include <core/system/sys_lookup_text.h>
#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_text_lookup.h>

#include <cmath>

// Binds the sales register to its columns and finds registers by name, by number, or by one text
// tried as both. Search values are bound as parameters, not written into the query text. KodExists
// answers whether a number is already taken by another register.
TdmScsReestr::TdmScsReestr(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdScsReestr::staticMetaObject;
    AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(c, QStringLiteral("ShortName"), QStringLiteral("short_name"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("CurrencyID"), QStringLiteral("currency_id"), QStringLiteral("currency"));
}

void TdmScsReestr::OpenByName(const QString &text)
{
    OpenByUpperText(this, QStringLiteral("Name"), text, QStringLiteral("upper(name) = :TEXT_VALUE"));
}

void TdmScsReestr::OpenByKod(double kod)
{
    // Ordering by id gives a stable sequence when several registers carry the same number.
    OpenBound(this, SelectWhere(this, QStringLiteral("kod = :KOD")) + QStringLiteral(" order by reestr_id"),
              {{QStringLiteral("KOD"), kod}});
}

// Collects a condition for each reading of the text that makes sense and joins them with "or", so
// "125" finds a register named 125 as well as one numbered 125.
void TdmScsReestr::OpenByNameOrKod(const QString &text)
{
    bool isNumber = false;
    // Accepts a decimal comma: " 12,5 " is trimmed, becomes "12.5" and reads as 12.5, while
    // "1,234,5" becomes "1.234.5" and is no number. The caller's text is unchanged, since
    // trimmed() returns a copy.
    const double kod = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&isNumber);
    const std::optional<QString> name = LookupText(this, QStringLiteral("Name"), text);
    QStringList where;
    TBoundValues values;
    if (name) {
        where << QStringLiteral("upper(name) = :NAME");
        values.append({QStringLiteral("NAME"), name->toUpper()});
    }
    if (isNumber && std::isfinite(kod)) {
        where << QStringLiteral("kod = :KOD");
        values.append({QStringLiteral("KOD"), kod});
    }
    // With neither reading usable, the dataset is closed so that rows of an earlier search do not
    // remain as the answer.
    if (where.isEmpty()) {
        Dataset()->Close();
        return;
    }
    // The parentheses keep the "or" together if another condition is joined to it with "and".
    OpenBound(this, SelectWhere(this, QLatin1Char('(') + where.join(QStringLiteral(" or ")) + QLatin1Char(')')), values);
}

bool TdmScsReestr::KodExists(TObjectID id, double kod)
{
    // The register's own id is excluded, so saving it again with its number unchanged is not
    // reported as a duplicate.
    return ExistsBound(this,
                       QStringLiteral("select reestr_id from scs_reestr where kod = :KOD and reestr_id <> :OWN_ID"),
                       {{QStringLiteral("KOD"), kod}, {QStringLiteral("OWN_ID"), QVariant::fromValue(id)}});
}
