// Statements of the aviation mappers.
#include "avia_sql.h"

#include <core/base/fw_exceptions.h>
#include <core/model/fw.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>

#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace avia {

namespace {

// Shared check behind both list functions. Only the caller's text is matched against the form; the
// substitute is returned as given, so it must already be valid SQL. The error quotes the text
// untrimmed.
QString checkedList(const QString &text, const QString &emptySubstitute, const QRegularExpression &form,
                    const QString &message)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return emptySubstitute;
    if (!form.match(trimmed).hasMatch())
        throw EFWError(message + text);
    return trimmed;
}

} // namespace

QVariant idValue(TObjectID id)
{
    return QVariant::fromValue(id);
}

void openWhere(TSQLObjectBase *mapper, const QString &where, const TBoundValues &values)
{
    TSQLParams params;
    AddBoundParams(params, values);
    // The condition is appended as it stands and only the values are bound. The mapper's select
    // must therefore not have a where clause or an ordering of its own.
    mapper->OpenSQLWithParams(mapper->SelectSQL() + QStringLiteral(" where ") + where, QString(), params);
}

void openByIdOrAll(TSQLObjectBase *mapper, const QString &column, const QVariant &value)
{
    const TObjectID id = VariantToObjectID(value);
    if (id.isNull())
        mapper->OpenSQLWithParams(mapper->SelectSQL(), QString(), TSQLParams());
    else
        openWhere(mapper, column + QStringLiteral(" = :ID_VALUE"), {{QStringLiteral("ID_VALUE"), idValue(id)}});
}

bool anyRow(TSQLObjectBase *mapper, const QString &sql, const TBoundValues &values)
{
    TSQLParams params;
    AddBoundParams(params, values);
    // The rows go to a query made for this check, which the unique_ptr frees even if opening
    // throws. Being at the end right after opening means there was no row.
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    mapper->OpenSQLWithParams(sql, QString(), params, query.get());
    const bool found = !query->Eof();
    query->Close();
    return found;
}

QString checkedIdList(const QString &text, const QString &emptySubstitute)
{
    // Accepts "(1, 2.5)" but neither "()" nor "1,2" without brackets.
    static const QRegularExpression form(QStringLiteral(R"(^\(\s*\d+(\.\d+)?(\s*,\s*\d+(\.\d+)?)*\s*\)$)"));
    return checkedList(text, emptySubstitute, form, QStringLiteral("Неверный список идентификаторов: "));
}

QString checkedCodeList(const QString &text, const QString &emptySubstitute)
{
    // A quote inside a code must be doubled: ('O''K') passes, ('O'K') fails.
    static const QRegularExpression form(QStringLiteral(R"(^\(\s*'([^']|'')*'(\s*,\s*'([^']|'')*')*\s*\)$)"));
    return checkedList(text, emptySubstitute, form, QStringLiteral("Неверный список кодов перевозчиков: "));
}

bool followLinks(TSQLObjectBase *mapper, TPDObject *object, const std::function<bool(TPDObject *)> &fetch,
                 const std::function<TObjectID(TPDObject *)> &linkOf)
{
    // The starting id counts as visited, so an entry linked to itself is not fetched again. With
    // links 1 to 2, 2 to 3 and 3 to 1, entries 2 and 3 are fetched, then the link to 1 ends the
    // loop with 3 loaded.
    QSet<qint64> visited{object->GetID().raw};
    bool followed = false;
    for (TObjectID link = linkOf(object); !link.isNull() && !visited.contains(link.raw); link = linkOf(object)) {
        visited.insert(link.raw);
        // The id is set first because the fetch loads whatever entry the object's id names. A
        // failed fetch ends the walk, and the result then tells only of links followed before it.
        mapper->SetObjectID(object, link);
        if (!fetch(object))
            break;
        followed = true;
    }
    return followed;
}

} // namespace avia
