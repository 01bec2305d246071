// The SQL console's texts: scripts split into statements, the catalogue queries of the database
// kinds, and the runs of its statements with the SQL monitor told first.
#pragma once

#include <QString>
#include <QStringList>

class TDMSession;
class TSDQuery;
class TSQLSession;

// The parts of a script between the ";" that stand outside string literals, quoted names and
// comments, in order. Each part keeps its line breaks (the server reads them as blanks, and a
// "--" comment ends at the line end); the ";" itself is dropped; empty parts are kept, so a
// script ended by ";" has an empty last part.
QStringList SplitScriptStatements(const QString &script);

// True when the statement holds nothing but blanks and comments: it runs nothing.
bool IsEmptyScriptStatement(const QString &statement);

// The first word of a statement after blanks and comments, in upper case.
QString ScriptStatementHead(const QString &statement);

// The console's catalogue queries.
enum class TScriptCatalogue { Tables, Fields, PrimaryKey, ForeignKeys, Procedures, Procedure };

// The query of the session kind named by its class ("TSDIBSession", "TSDOraSession"); empty
// for any other kind. The queries of one table or procedure take its name as the bound
// parameter NAME, never spliced into the text.
QString ScriptCatalogueSQL(const QString &sessionClass, TScriptCatalogue query);
QString ScriptCatalogueSQL(TDMSession *session, TScriptCatalogue query);

// The name as a quoted identifier: between double quotes, an inner double quote doubled.
QString QuoteScriptIdentifier(const QString &name);
// "SELECT * FROM " and the table's name as a quoted identifier.
QString ScriptTableDataSQL(const QString &tableName);

// Runs one statement of a script in the session's transaction (started when none is open): a
// select is opened into the dataset, anything else runs whole as one statement. The text goes
// to the SQL monitor first; a failure goes to the monitor too and raises the database's error.
void RunScriptStatement(TSQLSession *session, TSDQuery *dataset, const QString &statement);

// Runs a text through the session's statement runner, the monitor told first as above.
void RunScriptText(TSQLSession *session, TSDQuery *dataset, const QString &text);

// Opens a catalogue query of the session's kind into the dataset, the name bound as NAME; an
// empty query (a kind without catalogue) leaves the dataset closed and answers false.
bool OpenScriptCatalogue(TSQLSession *session, TSDQuery *dataset, TScriptCatalogue query,
                         const QString &name = QString());
