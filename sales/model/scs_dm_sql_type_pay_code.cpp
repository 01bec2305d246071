// The mapper of the reservation systems' form-of-payment codes.
#include "scs_dm_sql_type_pay_code.h"

#include "scs_pd_type_pay_code.h"

#include <refbooks/sprstd_text_lookup.h>

#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_lookup_text.h>

TdmScsTypePayCode::TdmScsTypePayCode(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdScsTypePayCode::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 250);
    AddField(c, QStringLiteral("Cod"), QStringLiteral("Cod"), QString(), 250);
    AddField(c, QStringLiteral("ScsTypePayId"), QStringLiteral("scs_type_pay_id"), QStringLiteral("SCS_TYPE_PAY"));
}

void TdmScsTypePayCode::OpenByCod(const QString &code)
{
    OpenByUpperText(this, QStringLiteral("Cod"), code,
                    QStringLiteral("upper(cod) = :TEXT_VALUE order by scs_type_pay_code_id"));
}

void TdmScsTypePayCode::OpenByCodLike(const QString &code)
{
    // a text the column cannot hold is held by no code
    const std::optional<QString> text = LookupText(this, QStringLiteral("Cod"), code);
    if (!text) {
        Dataset()->Close();
        return;
    }
    QString pattern = text->toUpper();
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    pattern.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    pattern.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    TSQLParams params;
    TSQLParam *p = params.Add(QStringLiteral("PATTERN"));
    p->DataType = TFieldType::String;
    p->Value = QString(QLatin1Char('%') + pattern + QLatin1Char('%'));
    // the pattern may be longer than the column: it is compared as a text of its own length
    OpenSQLWithParams(SelectSQL()
                          + QStringLiteral(" where upper(cod) like cast(:PATTERN as varchar(1024)) escape '\\'"
                                           " order by scs_type_pay_code_id"),
                      QString(), params);
}
