// Named SQL: lookup of the template, evaluation through the script layer, bound run.
#include "fw_sql_file.h"

#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_types.h>
#include <core/script/fw_functions.h>
#include <core/model/fw_registry.h>
#include <core/script/fw_script.h>
#include "sd_query.h"
#include "sql_object.h"
#include "sql_params.h"
#include "sql_session.h"
#include <core/model/zelmar_bin.h>

#include <QDateTime>

#include <memory>

namespace {

// Turns a named or given SQL template into finished SQL and runs it on the mapper of a domain
// class. Values and names from the caller are first zipped into Param pairs; evaluate gives the
// pairs to the template as script variables, and run binds the same pairs to the statement when
// the mapper is a TSQLObjectBase. The entry points that need a mapper get it through mapperOf,
// which checks session and class. nextNamedID uses the same path to draw ids and is plugged into
// the model by SetupNamedSQL.
struct Param
{
    QString name;
    QVariant value;
};


// Array names decide the shape: a single value beside them counts as a list of one, so names [A]
// with value 5 give one pair, while names [A, B] with value 5 fail with 2 against 1. A single name
// takes the value whole, even if it is an array. Empty or invalid names give no pairs, and the
// values are dropped.
QList<Param> paramPairs(const QVariant &values, const QVariant &names)
{
    QList<Param> pairs;
    if (IsVarArray(names)) {
        const QVariantList n = names.toList();
        const QVariantList v = IsVarArray(values) ? values.toList() : QVariantList{values};
        if (n.size() != v.size())
            throw EFWError(QStringLiteral("Число имён параметров (%1) не совпадает с числом значений (%2)")
                               .arg(n.size())
                               .arg(v.size()));
        for (int i = 0; i < n.size(); ++i)
            pairs.append({n.at(i).toString(), v.at(i)});
    } else if (names.isValid() && !names.toString().isEmpty()) {
        pairs.append({names.toString(), values});
    }
    return pairs;
}

// The custom types are compared by meta type because their ids are assigned at run time and can't
// be switch labels. Bool counts as Integer, which is why fillParams turns it into 1 or 0.
TFieldType fieldTypeOf(const QVariant &v)
{
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<TDateTime>() || t.id() == QMetaType::QDateTime)
        return TFieldType::DateTime;
    if (t == QMetaType::fromType<TDate>() || t.id() == QMetaType::QDate)
        return TFieldType::Date;
    if (t == QMetaType::fromType<TTime>() || t.id() == QMetaType::QTime)
        return TFieldType::Time;
    switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return TFieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return TFieldType::Float;
    default:
        // An object id that reaches this point is bound as Float; whatever else matched nothing
        // above, an invalid variant included, goes as String.
        return t == QMetaType::fromType<TObjectID>() ? TFieldType::Float : TFieldType::String;
    }
}

void fillParams(TSQLParams &params, const QList<Param> &pairs)
{
    for (const Param &p : pairs) {
        // A name already in the set is overwritten, not added again, so the later value wins.
        TSQLParam *param = params.FindParam(p.name);
        if (!param)
            param = params.Add(p.name);
        param->DataType = fieldTypeOf(p.value);
        // Flags are stored as integers 0 and 1.
        param->Value = p.value.metaType().id() == QMetaType::Bool ? QVariant(p.value.toBool() ? 1 : 0) : p.value;
    }
}

// Evaluates a template on a script of this thread's pool (a new engine with its modules for
// every call would cost more than the template); the compile failure names the source as
// " File: <name>".
QString evaluate(const QString &text, const QString &fileLabel, const QString &sourceName,
                 const QStringList &extraPairs, const QList<Param> &pairs)
{
    // The lease must outlive every use of script, which refers to the leased object; leaving the
    // function, by return or by exception, ends it.
    TFWScriptLease lease;
    TFWScript &script = *lease;
    script.SetText(text);
    script.SetSourceName(sourceName);
    for (const Param &p : pairs)
        script.AddVariable(p.name, QStringLiteral("Variant"), p.value);
    for (int i = 0; i < extraPairs.size() - 1; i += 2)
        script.AddVariable(extraPairs.at(i), QStringLiteral("string"), extraPairs.at(i + 1));
    // The variables have to be declared before this point, because the template may refer to them.
    if (!script.Compile())
        throw EFWError(script.ErrorMessage() + QStringLiteral(" ") + fileLabel + QStringLiteral(" Position: ")
                       + script.ErrorPos());
    script.Execute();
    return script.ResultText();
}

TDMObject *mapperOf(TDMSession *session, TPDClass domainClass)
{
    if (!session)
        throw EFWError(QStringLiteral("OpenSQLFile: no session assigned"));
    if (!domainClass)
        throw EFWError(QStringLiteral("OpenSQLFile: no domain class assigned"));
    return GetDMObject(session, domainClass, false);
}

// Runs the SQL on the mapper, binding the parameters where the mapper is an SQL mapper.
TSDQuery *run(TDMObject *mapper, TSDQuery *dataset, const QString &sql, const QString &sourceName,
              const QList<Param> &pairs)
{
    if (auto *sqlMapper = qobject_cast<TSQLObjectBase *>(mapper)) {
        TSQLParams params;
        fillParams(params, pairs);
        TSDQuery *result = sqlMapper->OpenSQLWithParams(sql, sourceName, params, dataset);
        // Null tells the caller that the rows are in the dataset it passed.
        return dataset ? nullptr : result;
    }
    // A mapper of another kind receives just the text; the pairs have taken effect only as script
    // variables during evaluation.
    if (dataset) {
        mapper->OpenSQLInto(dataset, sql, sourceName);
        return nullptr;
    }
    return mapper->OpenSQL(sql, sourceName);
}

QString notFound(const QString &path)
{
    return QStringLiteral("Файл ") + path + QStringLiteral(" не найден!");
}

// Runs the GetNextID template with the single pair Name = sequenceName and takes the first column
// of the first row as the id. A class that isn't registered and a query without rows raise the
// same message.
TObjectID nextNamedID(TSQLObjectBase *mapper, const QString &sequenceName)
{
    TPDClass sequences = FindPDClass(QStringLiteral("TpdSequences"));
    const QString missing = QStringLiteral("Последовательность ") + sequenceName + QStringLiteral(" не найдена.");
    if (!sequences)
        throw EFWError(missing);
    TSQLSession *session = mapper->SQLSession();
    // Owned here, so the query is also freed when the template or the SQL throws.
    std::unique_ptr<TSDQuery> query(session->NewQuery());
    OpenSQLFile(session, sequences, query.get(), sequenceName, QStringLiteral("Name"), QStringLiteral("GetNextID"));
    if (query->Eof())
        throw EFWError(missing);
    const TObjectID id = VariantToObjectID(query->FieldValue(0));
    query->Close();
    return id;
}

} // namespace

QString SQLFilePath(TDMSession *session, TPDClass domainClass, const QString &queryName)
{
    TDMObject *mapper = mapperOf(session, domainClass);
    const QString tail = QStringLiteral("SQL\\") + mapper->TableName() + QLatin1Char('\\') + queryName + QStringLiteral(".sql");
    // For table DOCS and query List the tail is SQL\DOCS\List.sql; outside bundle mode the reports
    // folder goes in front.
    const QString base = BundleMode() ? tail : ReportsFolder() + QLatin1Char('\\') + tail;
    const QString kind = base + (session->inherits("TSDIBSession") ? QStringLiteral("ib") : QStringLiteral("ora"));
    // Tried before the base text, so a kind can override the common template.
    if (FileExistsEx(kind, true))
        return kind;
    if (FileExistsEx(base, true))
        return base;
    throw EFWError(notFound(base));
}

TSDQuery *OpenSQLFile(TDMSession *session, TPDClass domainClass, TSDQuery *dataset, const QVariant &values,
                      const QVariant &names, const QString &queryName)
{
    // Resolved first, so a missing template is reported before the parameters are paired.
    const QString path = SQLFilePath(session, domainClass, queryName);
    const QList<Param> pairs = paramPairs(values, names);
    const QString sql = evaluate(NamedText(path), QStringLiteral(" File: ") + path, path, QStringList(), pairs);
    return run(mapperOf(session, domainClass), dataset, sql, path, pairs);
}

TSDQuery *OpenSQLFileByPath(TDMSession *session, TPDClass domainClass, TSDQuery *dataset,
                            const QStringList &extraPairs, const QVariant &values, const QVariant &names,
                            const QString &path)
{
    // Fetched before the file check and the evaluation, so a missing session or class fails before
    // any script runs.
    TDMObject *mapper = mapperOf(session, domainClass);
    if (!FileExistsEx(path, true))
        throw EFWError(notFound(path));
    const QList<Param> pairs = paramPairs(values, names);
    const QString sql = evaluate(NamedText(path), QStringLiteral(" File: ") + path, path, extraPairs, pairs);
    return run(mapper, dataset, sql, path, pairs);
}

// With evalOnly neither session nor class is touched, so both may be null.
TSDQuery *OpenSQLTemplateText(TDMSession *session, TPDClass domainClass, bool evalOnly, const QStringList &extraPairs,
                              const QVariant &values, const QVariant &names, const QString &templateText,
                              QString *sqlText)
{
    const QList<Param> pairs = paramPairs(values, names);
    const QString sql = evaluate(templateText, QStringLiteral(" File:"), QString(), extraPairs, pairs);
    // Set before the run, so the caller has the text even if the database then rejects it.
    if (sqlText)
        *sqlText = sql;
    if (evalOnly)
        return nullptr;
    return run(mapperOf(session, domainClass), nullptr, sql, QString(), pairs);
}

void EvalSQLFileTemplate(const QString &path, QString &sql, const QStringList &extraPairs, const QVariant &values,
                         const QVariant &names)
{
    // Assigned after evaluate returns; if that throws, the caller's old text stays.
    sql = evaluate(NamedText(path), QStringLiteral(" File: ") + path, path, extraPairs, paramPairs(values, names));
}

TSDQuery *OpenPDClassSQL(TDMSession *session, TPDClass domainClass, const QString &sql, const QString &sourceName)
{
    return mapperOf(session, domainClass)->OpenSQL(sql, sourceName);
}

void SetupNamedSQL()
{
    NamedSequenceSource() = nextNamedID;
    RegisterFunctions();
}

void TeardownNamedSQL()
{
    // Only the script functions go; the id source set by SetupNamedSQL stays in place.
    UnregisterFunctions();
}
