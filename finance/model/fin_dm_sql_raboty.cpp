// The mapper of the services received.
#include "fin_dm_sql_raboty.h"

#include "fin_pd_services.h"
#include "fin_sql.h"

#include <core/sql/sd_query.h>
#include <core/system/sys_lookup_text.h>
#include <refbooks/sprstd_text_lookup.h>

namespace {

// Latin letters in upper case, every other character as it is.
QString latinUpper(const QString &text)
{
    // Works on a copy, because the argument is a const reference and the letters are replaced in
    // place.
    QString result = text;
    for (QChar &c : result) {
        // The distance between the cases is 32: "k" is 107 and becomes 75, "K". Digits, signs and
        // Cyrillic letters lie outside the range and stay.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return result;
}

} // namespace

// The rows form a tree: parent_id refers back to the same table, and the queries below take
// type_zap 1 for folders and 0 for elements.
TSQLRaboty::TSQLRaboty(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdRaboty::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"), QString(), 250);
    AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"), QString(), 20);
    AddField(c, QStringLiteral("TypeZap"), QStringLiteral("type_zap"), QString(), 18);
    AddField(c, QStringLiteral("Sign"), QStringLiteral("znak"), QString(), 18);
    AddField(c, QStringLiteral("ShortName"), QStringLiteral("short_name"), QString(), 20);
    AddField(c, QStringLiteral("EDIZID"), QStringLiteral("ediz_id"), QStringLiteral("EDIZ"));
    AddField(c, QStringLiteral("ParentId"), QStringLiteral("parent_id"), QStringLiteral("FIN_RABOTY"));
}

void TSQLRaboty::OpenChildren(const QString &where, TObjectID parentId)
{
    // The order clause comes last, so the text from FinChildrenWhere has to be a whole where
    // clause that can be followed by it.
    ExecSQL(SelectSQL() + FinChildrenWhere(where, parentId) + QStringLiteral("  order by kod "), nullptr);
}

void TSQLRaboty::OpenFolders(const QString &where)
{
    // FinWhereOrAll has to give a complete condition even for an empty text, otherwise the
    // statement would end in a bare "and".
    ExecSQL(SelectSQL() + QStringLiteral(" where type_zap = 1 and ") + FinWhereOrAll(where), nullptr);
}

void TSQLRaboty::OpenRoots()
{
    // Roots need "is null", since an equality with null matches no row in SQL.
    ExecSQL(SelectSQL() + QStringLiteral(" where parent_id is null "), nullptr);
}

void TSQLRaboty::OpenByKod(const QString &kod)
{
    // The helper receives the property name, the text and the condition; the parameter name
    // :TEXT_VALUE in the condition is the one it has to fill.
    OpenByUpperText(this, QStringLiteral("Kod"), kod, QStringLiteral("type_zap = 0 and upper(kod) = :TEXT_VALUE"));
}

void TSQLRaboty::OpenByShortName(const QString &text)
{
    const std::optional<QString> value = LookupText(this, QStringLiteral("ShortName"), text);
    if (!value) {
        // With no value to look for, no statement is run. Closing the dataset keeps rows of an
        // earlier query from being read as the answer to this one.
        Dataset()->Close();
        return;
    }
    // The text travels as a bound parameter, so quotes in it do not disturb the statement.
    TSQLParams params;
    AddParam(params, QStringLiteral("SHORT_NAME"), TFieldType::String, latinUpper(*value));
    // The column as stored: raised by the database, its Cyrillic letters would no longer match
    // the text, whose Cyrillic letters keep their case.
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where short_name = :SHORT_NAME"), QString(), params);
}
