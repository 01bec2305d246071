// Statements of an SQL script in the form Firebird's isql reads, and running them.
#pragma once

#include <QSqlError>
#include <QStringList>

class QSqlDatabase;

// A script is a series of statements, each ended by the terminator (";" at first).
// "SET TERM x ;" makes x the terminator, so that procedure and trigger bodies, whose
// statements end with ";", can stand in a script. Terminators inside quoted strings, quoted
// names and comments do not count. Parts holding only blanks and comments are left out.
class FbScript
{
public:
    // The statements of a script in order, without their terminators.
    static QStringList split(const QString &script);

    // Runs the statements one after the other on the database (each committed at once unless
    // a transaction is open). Stops at the first failure: its error is returned and the
    // statement written to failedStatement; an invalid error when all ran.
    static QSqlError run(
        const QSqlDatabase &database, const QString &script, QString *failedStatement = nullptr);
};
