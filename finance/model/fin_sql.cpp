// Pieces of SQL text that the finance mappers share.
#include "fin_sql.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/script/fw_script.h>
#include <core/sql/sql_object.h>

#include <QRegularExpression>
#include <QStringList>

namespace {

// How many ids one "in" list holds at the most.
constexpr int IdsPerList = 1000;

// Expects trimmed text. The whitespace after the word is required, so "selected" does not count as
// a query.
bool isSubSelect(const QString &body)
{
    static const QRegularExpression select(QStringLiteral("^select\\s"), QRegularExpression::CaseInsensitiveOption);
    return select.match(body).hasMatch();
}

} // namespace

QString FinIdInCondition(const QString &column, const QString &listText)
{
    const QString text = listText.trimmed();
    QString body = text;
    // Only one outer pair is removed: "(1, 2)" becomes "1, 2", while "((1, 2))" ends in the
    // exception below.
    if (body.startsWith(QLatin1Char('(')) && body.endsWith(QLatin1Char(')')))
        body = body.mid(1, body.size() - 2).trimmed();
    // An unchanged text had no brackets around it, so they are added.
    if (isSubSelect(body))
        return column + QStringLiteral(" in ") + (text == body ? QLatin1Char('(') + body + QLatin1Char(')') : text);
    // An empty list matches no row; "in ()" would not be valid SQL.
    if (body.isEmpty())
        return QStringLiteral("0=1");
    static const QRegularExpression number(QStringLiteral("^[+-]?\\d+(\\.\\d+)?$"));
    QStringList ids;
    for (const QString &item : body.split(QLatin1Char(','))) {
        const QString value = item.trimmed();
        // An empty item fails as well, so "1,,2" throws.
        if (!number.match(value).hasMatch())
            throw EFWError(QStringLiteral("В списке идентификаторов не число: «%1»").arg(value));
        ids << IDToStr(StrToID(value));
    }
    const QString lists = SQLInLists(column, ids, IdsPerList);
    // Beyond 1000 ids there are several lists, and the brackets keep them one condition beside a
    // caller's "and".
    return ids.size() <= IdsPerList ? lists : QLatin1Char('(') + lists + QLatin1Char(')');
}

QString FinWhereOrAll(const QString &where)
{
    // The brackets keep an "or" inside the filter from escaping when more conditions are joined.
    return where.trimmed().isEmpty() ? QStringLiteral("0=0") : QLatin1Char('(') + where + QLatin1Char(')');
}

QString FinChildrenWhere(const QString &where, TObjectID parentId)
{
    // Top rows may hold 0 or null as parent. For parent 7 and a blank filter the result is " where
    // parent_id = 7 and 0=0".
    const QString parent = parentId.isNull() ? QStringLiteral("(parent_id = 0 or parent_id is null)")
                                             : QStringLiteral("parent_id = ") + IDToStr(parentId);
    return QStringLiteral(" where ") + parent + QStringLiteral(" and ") + FinWhereOrAll(where);
}

void SetMoneyParam(TSQLObjectBase *mapper, const QString &name, double value)
{
    mapper->SetFloat(name, value);
    TSQLParam *p = mapper->Params().FindParam(name);
    // Eighteen digits with six decimals leave twelve before the point.
    p->Precision = 18;
    p->NumericScale = 6;
}

QString FinDateText(TDMSession *session, TDateTime dat)
{
    // The time of day is dropped, so two moments of one day give the same text.
    return QLatin1Char('\'') + session->DateToSQL(dat.toDate()) + QLatin1Char('\'');
}
