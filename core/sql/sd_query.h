// The dataset of the sessions: one query on one connection, with its text and parameters.
#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TSQLParam;

// A query of a session's connection. The text's ":NAME" parameters are found when the text
// is set; values are bound by name before the statement runs. A failed statement raises
// EDatabaseError with the server's native code.
class TSDQuery
{
public:
    explicit TSDQuery(const QString &connectionName);
    ~TSDQuery();
    TSDQuery(const TSDQuery &) = delete;
    TSDQuery &operator=(const TSDQuery &) = delete;

    QString ConnectionName() const { return m_connection; }
    QString SQL() const { return m_sql; }
    // Closes the query and sets a new text.
    void SetSQL(const QString &sql);
    // The names of the text's parameters in order of first appearance, each once.
    const QStringList &ParamNames() const { return m_paramNames; }
    void SetParamValue(const QString &name, const QVariant &value);
    // The value of the text's parameter at that position of ParamNames.
    void SetParamValueAt(int index, QVariant &&value) { m_paramValues[index] = std::move(value); }
    QVariant ParamValue(const QString &name) const;

    // Where each parameter of the text takes its value from, as the session worked it out for
    // one parameter collection (by its stamp) and with or without an object: kept until the
    // text changes, so that a mapper running one statement for many rows matches names once.
    struct ParamSource
    {
        enum Kind : quint8 { ObjectId, ObjectOwner, ObjectChangeTime, ObjectStoredChangeTime, ObjectStoredChangeTimeEnd,
                             Param, Missing };
        Kind kind = Missing;
        const TSQLParam *param = nullptr;
    };
    struct BindPlan
    {
        bool made = false;
        quint64 paramsStamp = 0;
        bool withObject = false;
        QList<ParamSource> sources;
    };
    BindPlan &Plan() { return m_plan; }

    // Runs a select and stands on its first row.
    void Open();
    // Runs a statement that returns no rows.
    void ExecSQL();
    // While set, ExecSQL keeps the number of rows each statement changed (asking it costs
    // the server a call): RowsAffected, -1 when unknown.
    void SetCountRowsAffected(bool on) { m_countRowsAffected = on; }
    int RowsAffected() const { return m_rowsAffected; }
    void Close();
    bool Active() const { return m_active; }
    bool Eof() const { return !m_active || !m_onRow; }
    void Next();

    int FieldCount() const { return m_record.count(); }
    QString FieldName(int index) const { return m_record.fieldName(index); }
    // Position of a column, letters compared without regard to case; -1 when absent.
    int FieldIndex(const QString &name) const;
    QVariant FieldValue(int index) const;
    QVariant FieldByName(const QString &name) const;
    // The number of rows of the result when the driver knows it, 0 at the end, else -1.
    int RecordCount() const;

    QSqlQuery &Query() { return *m_query; }
    // Fired after every successful Open.
    std::function<void()> AfterOpen;

    // Marks that a connection was opened again: queries on it prepare their text anew.
    static void ConnectionReopened(const QString &connectionName);

    // The parameter names of an SQL text (":NAME" outside literals and comments).
    static QStringList ParseParamNames(const QString &sql);

private:
    void run(bool select);
    int paramIndex(const QString &name) const;

    QString m_connection;
    QString m_sql;
    QString m_preparedSql;
    int m_preparedGeneration = -1;
    QStringList m_paramNames;
    // The text's placeholders (":NAME") and their values, in the order of m_paramNames.
    QStringList m_placeholders;
    QList<QVariant> m_paramValues;
    QHash<QString, QVariant> m_values; // names not in the text; key: upper-case name
    BindPlan m_plan;
    QSqlQuery *m_query = nullptr;
    QSqlRecord m_record;
    // Folded column names of m_record and their positions, made on the first look-up.
    mutable QHash<QString, int> m_fieldPositions;
    bool m_active = false;
    bool m_onRow = false;
    bool m_countRowsAffected = false;
    int m_rowsAffected = -1;
};
