// The dataset of the sessions.
#include "sd_query.h"

#include <core/base/fw_exceptions.h>

#include <core/fbsql/fbdriver.h>

#include <QSqlDatabase>
#include <QSqlError>

namespace {
// Runs one SQL statement at a time on a named Qt connection and walks its rows forward. SetSQL
// finds the parameters, SetParamValue fills them, and Open and ExecSQL go through run, which
// prepares, binds and executes; values have to be set after SetSQL, because it clears them. The
// prepared statement is kept across Close until the text changes, an execution fails or
// ConnectionReopened raises the count of its connection. Errors reported by the driver leave as an
// EDatabaseError built by toError.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The driver's text comes first, then Qt's, then a fixed one, so the message isn't empty. A native
// code that isn't a number, such as HY000, becomes 0.
EDatabaseError toError(const QSqlError &e)
{
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    if (text.isEmpty())
        text = QStringLiteral("Unknown database error");
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return EDatabaseError(text, ok ? code : 0, FbDriver::gdsCode(e), FbDriver::isConnectionLost(e));
}
} // namespace

namespace {
QHash<QString, int> &generations()
{
    static QHash<QString, int> g;
    return g;
}
} // namespace

// Doesn't touch the queries themselves: each compares the count in its next run. A name never
// reopened counts as 0 there, so the first reopen gives 1 and forces a new prepare.
void TSDQuery::ConnectionReopened(const QString &connectionName)
{
    ++generations()[connectionName];
}

TSDQuery::TSDQuery(const QString &connectionName)
    : m_connection(connectionName)
{
}

TSDQuery::~TSDQuery()
{
    delete m_query;
}

QStringList TSDQuery::ParseParamNames(const QString &sql)
{
    QStringList names;
    QStringList upper;
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        // A doubled quote needs no special case: in 'it''s' the second quote ends one literal and
        // the third starts another, so the text stays skipped.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar quote = c;
            ++i;
            while (i < n && sql.at(i) != quote)
                ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            // Steps past both characters, so that the star of the opening mark can't also serve as
            // the start of the closing one.
            i += 2;
            while (i + 1 < n && !(sql.at(i) == QLatin1Char('*') && sql.at(i + 1) == QLatin1Char('/')))
                ++i;
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(sql.at(i + 1))
                   && (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            // A colon right after another colon was refused above, so a cast like x::int yields no
            // parameter.
            int j = i + 1;
            while (j < n && isIdentChar(sql.at(j)))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            // Case doesn't count: :Id and :ID give one entry, in the spelling met first.
            if (!upper.contains(name.toUpper())) {
                upper << name.toUpper();
                names << name;
            }
            i = j - 1;
        }
    }
    return names;
}

void TSDQuery::SetSQL(const QString &sql)
{
    Close();
    // The same text again (a mapper's insert for every row) keeps its parsed parameters.
    if (sql != m_sql || m_placeholders.size() != m_paramNames.size()) {
        m_sql = sql;
        m_paramNames = ParseParamNames(sql);
        m_placeholders.clear();
        for (const QString &name : std::as_const(m_paramNames))
            m_placeholders << QLatin1Char(':') + name;
        m_plan = BindPlan();
    }
    m_paramValues.fill(QVariant(), m_paramNames.size());
    m_values.clear();
}

int TSDQuery::paramIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_paramNames.size(); ++i) {
        if (m_paramNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// A name the statement doesn't have is kept aside in m_values: ParamValue still finds it, but run
// doesn't bind it.
void TSDQuery::SetParamValue(const QString &name, const QVariant &value)
{
    const int i = paramIndex(name);
    if (i >= 0)
        m_paramValues[i] = value;
    else
        m_values.insert(name.toUpper(), value);
}

QVariant TSDQuery::ParamValue(const QString &name) const
{
    const int i = paramIndex(name);
    return i >= 0 ? m_paramValues.at(i) : m_values.value(name.toUpper());
}

void TSDQuery::run(bool select)
{
    Close();
    // A statement run again with the same text keeps its prepared form (inserts and
    // updates of a mapper run the same text for every row).
    const int generation = generations().value(m_connection);
    if (!m_query || m_preparedSql != m_sql || m_preparedGeneration != generation) {
        delete m_query;
        // Emptied first, so that a failed prepare leaves no text that the next run could take for
        // prepared.
        m_preparedSql.clear();
        // The false keeps Qt from opening a closed connection here.
        m_query = new QSqlQuery(QSqlDatabase::database(m_connection, false));
        m_query->setForwardOnly(true);
        if (!m_query->prepare(m_sql))
            throw toError(m_query->lastError());
        m_preparedSql = m_sql;
        m_preparedGeneration = generation;
    }
    for (qsizetype i = 0; i < m_placeholders.size(); ++i)
        m_query->bindValue(m_placeholders.at(i), m_paramValues.at(i));
    if (!m_query->exec()) {
        const EDatabaseError error = toError(m_query->lastError());
        m_preparedSql.clear();
        throw error;
    }
    if (select) {
        m_record = m_query->record();
        m_fieldPositions.clear();
        m_active = true;
        // The first row is fetched at once, so m_onRow shows right after Open whether there are
        // any rows.
        m_onRow = m_query->next();
        // next() is false both at the end and on an error; lastError tells them apart.
        if (!m_onRow && m_query->lastError().isValid())
            throw toError(m_query->lastError());
        if (AfterOpen)
            AfterOpen();
    }
}

void TSDQuery::Open()
{
    run(true);
}

void TSDQuery::ExecSQL()
{
    // Stays -1 when the statement fails or counting is off.
    m_rowsAffected = -1;
    run(false);
    // Read before finish, after which Qt no longer gives the count.
    if (m_countRowsAffected && m_query)
        m_rowsAffected = m_query->numRowsAffected();
    if (m_query)
        m_query->finish();
}

void TSDQuery::Close()
{
    if (m_query)
        m_query->finish();
    m_active = false;
    m_onRow = false;
    m_record = QSqlRecord();
    m_fieldPositions.clear();
}

void TSDQuery::Next()
{
    if (!m_active || !m_onRow)
        return;
    m_onRow = m_query->next();
    if (!m_onRow && m_query->lastError().isValid()) {
        // Copied before Close, because finish clears the query's last error.
        const EDatabaseError error = toError(m_query->lastError());
        Close();
        throw error;
    }
}

int TSDQuery::FieldIndex(const QString &name) const
{
    // Mappers ask for columns by name on every row: the names are folded once per result
    // (the first of equal names keeps its position).
    if (m_fieldPositions.isEmpty() && !m_record.isEmpty()) {
        // Walking backwards lets the first column win: for ID, NAME, ID the entry 2 is overwritten
        // by 0.
        for (int i = m_record.count() - 1; i >= 0; --i)
            m_fieldPositions.insert(m_record.fieldName(i).toCaseFolded(), i);
    }
    return m_fieldPositions.value(name.toCaseFolded(), -1);
}

QVariant TSDQuery::FieldValue(int index) const
{
    if (!m_active || !m_onRow || index < 0)
        return QVariant();
    return m_query->value(index);
}

// An unknown name gives -1 from FieldIndex and so an invalid variant, not an error.
QVariant TSDQuery::FieldByName(const QString &name) const
{
    return FieldValue(FieldIndex(name));
}

int TSDQuery::RecordCount() const
{
    if (Eof())
        return 0;
    // Qt gives -1 when the driver can't report the size of a result, so a negative answer means
    // unknown, not empty.
    return m_query->size();
}
