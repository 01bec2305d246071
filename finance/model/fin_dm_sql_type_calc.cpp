// The mapper of the types of financial calculation.
#include "fin_dm_sql_type_calc.h"

#include "fin_pd_balance_settings.h"

#include <cmath>

TdmFinTypeCalc::TdmFinTypeCalc(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFinTypeCalc::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("ShortName"), QStringLiteral("short_name"), QString(), 20);
    AddField(c, QStringLiteral("Kod"), QStringLiteral("Kod"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
}

void TdmFinTypeCalc::OpenByKod(double kod)
{
    // A number the statement cannot carry is no code of any type.
    const QString text = std::isfinite(kod) ? QString::number(kod, 'g', 15) : QStringLiteral("null");
    ExecSQL(SelectSQL() + QStringLiteral(" where kod = ") + text, nullptr);
}
