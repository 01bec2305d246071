// The script functions of the sale templates.
#include "scs_sale_functions.h"

#include "scs_dm_sql_sale.h"

#include <core/script/fw_script.h>

QString TFunctionsScs::ScsIdList(const QString &ids)
{
    // The result is rebuilt from the parsed ids, so the template's own text never passes through
    // as it was written.
    return ScriptGuarded(this, [&] { return ScsParseIdList(ids).join(QLatin1Char(',')); });
}

QString TFunctionsScs::ScsInList(const QString &column, const QString &ids)
{
    // Only the ids are parsed; the column name goes into the condition as the template gives it.
    return ScriptGuarded(this, [&] { return ScsInCondition(column, ScsParseIdList(ids)); });
}

QString TFunctionsScs::ScsSaleFilter(const QString &column, const QString &filter)
{
    // Differs from ScsInList only in the parser, which takes the ids out of a ready filter
    // condition.
    return ScriptGuarded(this, [&] { return ScsInCondition(column, ScsParseSaleFilter(filter)); });
}

void RegisterScsSaleFunctions()
{
    const QString category = QStringLiteral("Zelmar");
    // Each signature repeats an invokable method of TFunctionsScs, so a change there has to be
    // made here too.
    const QList<TScriptFunctionInfo> functions = {
        {QStringLiteral("function ScsIdList(IDs: String): String"), category,
         QStringLiteral("Проверенный список идентификаторов")},
        {QStringLiteral("function ScsInList(Column: String, IDs: String): String"), category,
         QStringLiteral("Условие по списку идентификаторов")},
        {QStringLiteral("function ScsSaleFilter(Column: String, Filter: String): String"), category,
         QStringLiteral("Условие по фильтру продаж")},
    };
    RegisterScriptModule(QStringLiteral("TFunctionsScs"), [] { return new TFunctionsScs; }, functions);
}
