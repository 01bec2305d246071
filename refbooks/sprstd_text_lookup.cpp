// Opening the rows of a reference-book mapper by a text from outside.
#include "sprstd_text_lookup.h"

#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_lookup_text.h>

// Only a text that LookupText lets through is upper-cased, bound and run; otherwise the mapper is
// left closed, so rows from an earlier opening cannot be taken for a result.
void OpenByUpperText(TSQLObject2 *mapper, const QString &property, const QString &text, const QString &condition)
{
    const std::optional<QString> value = LookupText(mapper, property, text);
    if (!value) {
        mapper->Dataset()->Close();
        return;
    }
    TSQLParams params;
    TSQLParam *p = params.Add(QStringLiteral("TEXT_VALUE"));
    p->DataType = TFieldType::String;
    p->Value = value->toUpper();
    // SelectSQL must not carry its own where clause.
    mapper->OpenSQLWithParams(mapper->SelectSQL() + QStringLiteral(" where ") + condition, QString(), params);
}
