// The SQL console's texts: statement splitting, catalogue queries and monitored runs.
#include "flow_script_text.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>

namespace {

// Walks a script and calls `cut` at every ";" outside literals, quoted names and comments;
// `code` tells for every character whether it is outside comments (literals count as code).
template <typename Cut, typename Code>
void scanScript(const QString &script, Cut cut, Code code)
{
    // One pass over the script: each branch either moves i past a whole construct and continues,
    // or handles a single character. A ";" goes to cut alone, never to code, so a statement head
    // cannot begin with one.
    const int n = int(script.size());
    int i = 0;
    while (i < n) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // Stops on the line feed without consuming it; the next round passes it to code as an
            // ordinary blank.
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // a doubled quote inside stands for the quote itself
            int j = i + 1;
            // Looks for the closing quote of the same kind. In 'a'';b' the doubled quote is
            // stepped over in twos, so the ";" stays inside the literal; a double quote within
            // single quotes is plain text.
            while (j < n) {
                if (script.at(j) == c) {
                    if (j + 1 < n && script.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // One past the closing quote, or the script's end when the literal is never closed.
            // Both quotes are reported as code too, so a statement made only of a literal is not
            // empty.
            const int end = j < n ? j + 1 : n;
            for (int k = i; k < end; ++k)
                code(k);
            i = end;
            continue;
        }
        if (c == QLatin1Char(';'))
            cut(i);
        else
            code(i);
        ++i;
    }
}

// One database kind's queries, a text for each value of TScriptCatalogue. The two tables below are
// filled by position, so a new member needs its text at the same place in both, and a case in
// pick.
struct CatalogueTexts
{
    const char *tables, *fields, *primaryKey, *foreignKeys, *procedures, *procedure;
};

// System tables and views are left out of the table list. In the fields query the column named
// nullable is 1 when the field does not allow nulls, because it carries the null flag itself.
const CatalogueTexts interbaseTexts = {
    "select rdb$relation_name table_name from rdb$relations where rdb$view_blr is null and rdb$system_flag = 0 "
    "order by 1",
    "select f.rdb$field_name column_name,   decode(fs.rdb$field_type,16,'NUMERIC',35,'TIMESTAMP',37,'VARCHAR', "
    "7,'SMALLINT',261,'BLOB',fs.rdb$field_type) data_type,        fs.rdb$field_length data_length, "
    "fs.rdb$field_precision data_precision,        fs.rdb$field_scale data_scale,  fs.rdb$field_sub_type "
    "data_sub_type,        coalesce(f.rdb$null_flag,0) nullable   from rdb$relation_fields f        left join "
    "rdb$fields fs on fs.rdb$field_name = f.rdb$field_source  where f.rdb$relation_name = :NAME order by "
    "f.rdb$field_position",
    "select i.rdb$field_name column_name  from rdb$relation_constraints rc, rdb$index_segments i where "
    "i.rdb$index_name = rc.rdb$index_name   and rc.rdb$constraint_type = 'PRIMARY KEY'   and "
    "rc.rdb$relation_name = :NAME",
    "select  e.rdb$field_name column_name, c.rdb$relation_name table_name, e.rdb$index_name index_name, "
    "a.rdb$constraint_name constraint_name   from  rdb$ref_constraints b, rdb$relation_constraints a,        "
    "rdb$relation_constraints c, rdb$index_segments e where a.rdb$constraint_type = 'FOREIGN KEY'   and "
    "a.rdb$constraint_name = b.rdb$constraint_name   and b.rdb$const_name_uq=c.rdb$constraint_name   and "
    "a.rdb$index_name=e.rdb$index_name   and a.rdb$relation_name = :NAME",
    "SELECT rdb$procedure_name procedure_name, rdb$procedure_source procedure_source  FROM rdb$procedures "
    "ORDER BY rdb$procedure_name",
    "SELECT rdb$procedure_name procedure_name, rdb$procedure_source procedure_source  FROM rdb$procedures "
    "where rdb$procedure_name=:NAME ",
};

// Gives its columns the names used by the set above, with nullable again 1 for a column that
// refuses nulls. The user_ views cover the connected user's own objects. The outer join keeps a
// foreign key whose referenced constraint is not among them, with an empty table name. Procedure
// sources come back empty, and the foreign key query has no index or constraint name columns.
const CatalogueTexts oracleTexts = {
    "select table_name from user_tables order by 1",
    "select  column_name,         decode( data_type, 'NUMBER', 16, 'VARCHAR2', 37, 'CHAR', 37, 'DATE', 35,        "
    "        'LONG', 261, 'LONG RAW', 261,0) data_type,         data_length, data_precision, data_scale,         "
    "decode( data_type, 'LONG', 1, 0) data_sub_type,                 decode(nullable,'N',1,0) nullable   from  "
    "user_tab_columns where table_name=:NAME order by column_id ",
    "select substr(a.column_name,1,250) column_name  from user_cons_columns a, user_constraints b  where "
    "a.constraint_name=b.constraint_name    and b.constraint_type='P'    and a.table_name=:NAME",
    "select substr(a.column_name,1,250) column_name,c.table_name  from user_cons_columns a, user_constraints b, "
    "user_constraints c  where a.constraint_name=b.constraint_name    and b.constraint_type='R'    and "
    "b.r_constraint_name=c.constraint_name(+)    and a.table_name=:NAME",
    "select object_name procedure_name, '' procedure_source from user_procedures where object_type='PROCEDURE' "
    "or object_type='FUNCTION'  order by 1",
    " select object_name procedure_name, '' procedure_source from  user_procedures where object_name=:NAME ",
};

const char *pick(const CatalogueTexts &texts, TScriptCatalogue query)
{
    switch (query) {
    case TScriptCatalogue::Tables: return texts.tables;
    case TScriptCatalogue::Fields: return texts.fields;
    case TScriptCatalogue::PrimaryKey: return texts.primaryKey;
    case TScriptCatalogue::ForeignKeys: return texts.foreignKeys;
    case TScriptCatalogue::Procedures: return texts.procedures;
    case TScriptCatalogue::Procedure: return texts.procedure;
    }
    // Reached only by a value outside the enum, since each named value returns above.
    return "";
}

// Runs a step with the text told to the monitor first and a failure told after it.
template <typename Step>
void monitored(TSQLSession *session, const QString &text, const TSQLParams *params, Step step)
{
    // This call and the first notice stand before the try, so a failure in either one passes on
    // without a second notice.
    session->BeforeExecute();
    NotifySQLMonitor(session, text, QString(), params);
    try {
        step();
    } catch (const EFWError &e) {
        // Only framework errors are told to the monitor; other exceptions go straight through. The
        // rethrow keeps the original error for the caller.
        NotifySQLMonitor(session, e.message());
        throw;
    }
}

} // namespace

QStringList SplitScriptStatements(const QString &script)
{
    QStringList parts;
    int start = 0;
    // Cuts arrive in rising order, so each part runs from just after the previous ";" to the
    // current one. For "a;b" the cut at 1 stores "a" and moves start to 2, and the text left after
    // the scan gives "b". An empty script gives one empty part.
    scanScript(
        script,
        [&](int at) {
            parts << script.mid(start, at - start);
            start = at + 1;
        },
        [](int) {});
    parts << script.mid(start);
    return parts;
}

bool IsEmptyScriptStatement(const QString &statement)
{
    // A statement of blanks, comments or bare ";" has no head; any other character, even a single
    // bracket, gives one.
    return ScriptStatementHead(statement).isEmpty();
}

QString ScriptStatementHead(const QString &statement)
{
    int first = -1;
    // Keeps the position of the first non-blank character outside comments. The scan still runs to
    // the end, and the test on first makes later characters count for nothing.
    scanScript(
        statement, [](int) {},
        [&](int at) {
            if (first < 0 && !statement.at(at).isSpace())
                first = at;
        });
    if (first < 0)
        return QString();
    // The word takes letters, digits and underscores, so "select*from T" gives "SELECT".
    int end = first;
    while (end < statement.size() && (statement.at(end).isLetterOrNumber() || statement.at(end) == QLatin1Char('_')))
        ++end;
    // A statement that begins with a sign, such as "(", has that one character as its head, so the
    // result is empty only for an empty statement.
    if (end == first)
        end = first + 1;
    return statement.mid(first, end - first).toUpper();
}

QString ScriptCatalogueSQL(const QString &sessionClass, TScriptCatalogue query)
{
    // Exact comparison of the class name; derived session classes are resolved by the overload
    // below, which passes the name of the base kind.
    if (sessionClass == QLatin1String("TSDIBSession"))
        return QString::fromLatin1(pick(interbaseTexts, query));
    if (sessionClass == QLatin1String("TSDOraSession"))
        return QString::fromLatin1(pick(oracleTexts, query));
    return QString();
}

QString ScriptCatalogueSQL(TDMSession *session, TScriptCatalogue query)
{
    if (!session)
        return QString();
    // a session class derived from a kind's class is of that kind
    for (const char *kind : {"TSDIBSession", "TSDOraSession"})
        if (session->inherits(kind))
            return ScriptCatalogueSQL(QString::fromLatin1(kind), query);
    return QString();
}

QString QuoteScriptIdentifier(const QString &name)
{
    // Inner quotes are doubled before the outer pair is added, so a name such as a"b becomes
    // "a""b" and cannot end the identifier early.
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ScriptTableDataSQL(const QString &tableName)
{
    // A quoted identifier is matched with its letter case, so the table name has to be spelled as
    // the catalogue gives it.
    return QStringLiteral("SELECT * FROM ") + QuoteScriptIdentifier(tableName);
}

void RunScriptStatement(TSQLSession *session, TSDQuery *dataset, const QString &statement)
{
    monitored(session, statement, nullptr, [&] {
        // The dataset is closed before its text is replaced, and this happens inside the monitored
        // step, so a framework error from closing is reported as well.
        dataset->Close();
        dataset->SetSQL(statement);
        // The head is taken after leading comments, so a statement with a "--" line above its
        // select is still opened. The text handed to the dataset is the whole statement, comments
        // included.
        if (ScriptStatementHead(statement) == QLatin1String("SELECT"))
            dataset->Open();
        else
            dataset->ExecSQL();
    });
}

void RunScriptText(TSQLSession *session, TSDQuery *dataset, const QString &text)
{
    monitored(session, text, nullptr, [&] { session->ExecSQL(dataset, text, nullptr, nullptr); });
}

bool OpenScriptCatalogue(TSQLSession *session, TSDQuery *dataset, TScriptCatalogue query, const QString &name)
{
    // The text is chosen from the session's class, so the same call serves either kind of
    // database.
    const QString sql = ScriptCatalogueSQL(session, query);
    // Closing here keeps rows of an earlier query from passing for the answer. Nothing reaches the
    // monitor, as no statement runs.
    if (sql.isEmpty()) {
        dataset->Close();
        return false;
    }
    TSQLParams params;
    // The lists of tables and of procedures have no NAME in their text, so a name given with them
    // is ignored and no unused parameter is bound.
    if (sql.contains(QLatin1String(":NAME")))
        AddParam(params, QStringLiteral("NAME"), TFieldType::String, name);
    // The same parameters go to the monitor and to the run, so the log shows the name that was
    // bound.
    monitored(session, sql, &params, [&] { session->ExecSQL(dataset, sql, &params, nullptr); });
    return true;
}
