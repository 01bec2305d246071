// The mapper of the payment types.
#include "scs_dm_sql_type_pay.h"

#include "fin_pd_services.h"

#include <core/sql/sd_query.h>
#include <core/system/sys_lookup_text.h>
#include <refbooks/sprstd_text_lookup.h>

#include <cmath>

// Finds payment types by exact short name, by short name in upper case, or by free text that may
// be a short name, a name or a numeric code. The constructor only ties properties to columns; the
// searches build on SelectSQL() and leave their rows in Dataset() for the caller to read.
TSQLpdTypePay::TSQLpdTypePay(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdTypePay::staticMetaObject;
    AddField(c, QStringLiteral("Code"), QStringLiteral("code"), QString(), 5);
    AddField(c, QStringLiteral("ShortName"), QStringLiteral("short_name"), QString(), 10);
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"), QString(), 250);
    AddField(c, QStringLiteral("TypeAddInf"), QStringLiteral("type_add_inf"));
    AddField(c, QStringLiteral("DateClose"), QStringLiteral("date_close"));
    // These two take the places of the base's change time and owner.
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("IsCreateInvoice"), QStringLiteral("IS_CREATE_INVOICE"), QString(), 1);
    AddField(c, QStringLiteral("IsConfirmPay"), QStringLiteral("IS_CONFIRM_PAY"), QString(), 1);
    AddField(c, QStringLiteral("TypeKassaCheck"), QStringLiteral("type_kassa_check"), QString(), 1);
}

void TSQLpdTypePay::OpenByShortNameExact(const QString &code)
{
    const std::optional<QString> value = LookupText(this, QStringLiteral("ShortName"), code);
    if (!value) {
        // Without the close, rows of an earlier search would stay open and pass for the answer to
        // this one.
        Dataset()->Close();
        return;
    }
    TSQLParams params;
    AddParam(params, QStringLiteral("SHORT_NAME"), TFieldType::String, *value);
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where short_name = :SHORT_NAME"), QString(), params);
}

void TSQLpdTypePay::OpenByShortName(const QString &code)
{
    OpenByUpperText(this, QStringLiteral("ShortName"), code, QStringLiteral("upper(short_name) = :TEXT_VALUE"));
}

void TSQLpdTypePay::OpenByText(const QString &text)
{
    // A text longer than a short name can still be a name.
    const std::optional<QString> name = LookupText(this, QStringLiteral("Name"), text);
    const std::optional<QString> shortName = LookupText(this, QStringLiteral("ShortName"), text);
    // Closing up front gives the early exits below one meaning: a text that is neither a known
    // name nor a number ends with no open rows.
    Dataset()->Close();
    if (name) {
        TSQLParams params;
        QString condition = QStringLiteral("upper(name) = :NAME");
        AddParam(params, QStringLiteral("NAME"), TFieldType::String, name->toUpper());
        if (shortName) {
            // The bare "or" needs no parentheses, as nothing else stands in the where clause.
            condition = QStringLiteral("upper(short_name) = :SHORT_NAME or ") + condition;
            AddParam(params, QStringLiteral("SHORT_NAME"), TFieldType::String, shortName->toUpper());
        }
        OpenSQLWithParams(SelectSQL() + QStringLiteral(" where ") + condition, QString(), params);
        // Names win over codes: "7" is tried as code 7 only when no type has "7" as its short name
        // or name.
        if (!Dataset()->Eof())
            return;
    }
    bool isNumber = false;
    // A decimal comma is accepted: " 1,5 " is trimmed, becomes "1.5" and gives 1.5.
    const double code = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&isNumber);
    if (!isNumber || !std::isfinite(code))
        return;
    // The number as the statement's own text: a bound value would take the column's scale.
    ExecSQL(SelectSQL() + QStringLiteral(" where code = ") + QString::number(code, 'g', 15), nullptr);
}
