// Statements of an SQL script in the form Firebird's isql reads, and running them.
#include "fbscript.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// The text without its comments (quoted parts kept), to see whether anything is left.
bool onlyBlanksAndComments(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // The inner loop stops on the newline and the outer ++i steps over it, so the next line is
        // checked as well.
        if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                return true;
            i = end + 1;
        } else if (!c.isSpace()) {
            // A quote also ends the check here, so comment marks inside quoted text are never
            // looked at.
            return false;
        }
    }
    return true;
}

} // namespace

// Copies the script piece by piece into current. Quoted parts and comments go over whole, so the
// terminator test never sees inside them, and comments stay in the statement text.
QStringList FbScript::split(const QString &script)
{
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    auto finish = [&]() {
        const QString statement = current.trimmed();
        current.clear();
        if (onlyBlanksAndComments(statement))
            return;
        // With "SET TERM ^ ;" the terminator ";" is already cut off, so "SET TERM ^" matches and
        // "^" takes over. "SET TERM ; ^" later restores ";" in the same way. Neither is returned
        // as a statement.
        const QRegularExpressionMatch m = setTerm.match(statement);
        if (m.hasMatch()) {
            terminator = m.captured(1);
            return;
        }
        statements.append(statement);
    };

    const qsizetype n = script.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = script[i];
        if (c == u'\'' || c == u'"') {
            // A doubled quote inside ends and restarts the literal, which copies it whole.
            const qsizetype end = script.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            current += QStringView(script).mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            qsizetype end = script.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            current += QStringView(script).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            current += QStringView(script).mid(i, stop - i);
            i = stop;
            continue;
        }
        // The terminator may be several characters long. Near the end of the script mid() gives a
        // shorter piece, which compares unequal.
        if (QStringView(script).mid(i, terminator.size()).compare(terminator, Qt::CaseInsensitive)
            == 0) {
            finish();
            i += terminator.size();
            continue;
        }
        current += c;
        ++i;
    }
    // The last statement needs no terminator.
    finish();
    return statements;
}

QSqlError FbScript::run(
    const QSqlDatabase &database, const QString &script, QString *failedStatement)
{
    const QStringList statements = split(script);
    for (const QString &statement : statements) {
        // A new query for each statement, so that its cursor, if it has one, is gone before the
        // next statement runs.
        QSqlQuery q(database);
        if (!q.exec(statement)) {
            if (failedStatement)
                *failedStatement = statement;
            return q.lastError();
        }
    }
    return QSqlError();
}
