// Named SQL: templates looked up by table, query name and database kind, evaluated and run.
#pragma once

#include <core/base/fw_types.h>

#include <QString>
#include <QStringList>
#include <QVariant>

class TDMSession;
class TSDQuery;

// Parameter values and names are single values or arrays of equal length (element i of the
// names names element i of the values). Each parameter becomes a script variable of type
// "Variant" and, when the template's SQL names it as ":NAME", a bound parameter of the
// statement (see the safety rule in fw_script.h). Extra pairs are lines name, value, name,
// value, ... that become "string" variables (an odd last line is ignored).

// The path OpenSQLFile takes for a query of a domain class's table: the database-kind text
// ("ib" after ".sql" on an InterBase session, "ora" on any other) when it exists, else the
// base ".sql" text; fails with "Файл <base path> не найден!" when neither exists.
QString SQLFilePath(TDMSession *session, TPDClass domainClass, const QString &queryName);

// Runs the named query of the domain class's table on its mapper. With a dataset the
// result goes into it and none is returned; otherwise the mapper's own dataset is returned
// (read next by FetchNext).
TSDQuery *OpenSQLFile(TDMSession *session, TPDClass domainClass, TSDQuery *dataset, const QVariant &values,
                      const QVariant &names, const QString &queryName);
// The same with a template given by its full path (no suffix, no fallback).
TSDQuery *OpenSQLFileByPath(TDMSession *session, TPDClass domainClass, TSDQuery *dataset,
                            const QStringList &extraPairs, const QVariant &values, const QVariant &names,
                            const QString &path);
// Evaluates a template given as text and, unless evalOnly, runs it on the domain class's
// mapper and returns the mapper's dataset. The SQL text is handed back through sqlText.
TSDQuery *OpenSQLTemplateText(TDMSession *session, TPDClass domainClass, bool evalOnly, const QStringList &extraPairs,
                              const QVariant &values, const QVariant &names, const QString &templateText,
                              QString *sqlText = nullptr);
// Evaluates a template file without running it.
void EvalSQLFileTemplate(const QString &path, QString &sql, const QStringList &extraPairs, const QVariant &values,
                         const QVariant &names);
// Runs a finished SQL text on the domain class's mapper.
TSDQuery *OpenPDClassSQL(TDMSession *session, TPDClass domainClass, const QString &sql, const QString &sourceName);

// Installs what named SQL serves the rest of the model: the id source of id-source mode 2
// (the named query "GetNextID" of the class registered as TpdSequences, parameter "Name",
// run on the mapper's own session) and the script functions of TFunctions. Called once
// when the program starts; calling it again changes nothing.
void SetupNamedSQL();
// Removes the script functions again (program end, tests).
void TeardownNamedSQL();
