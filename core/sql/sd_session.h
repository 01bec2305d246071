// The session over Qt SQL: two connections of one database, the statement runner, id
// sequences, row locks, structure changes and the error log.
#pragma once

#include "sql_session.h"
#include "sql_params.h"
#include <core/base/fw_types.h>

#include <functional>
#include <memory>

class TSDQuery;
class TSQLObjectBase;
class EFWError;
class TSDSession;

// The error hook of a database kind: shows the error (and normally ends in a silent abort);
// returning normally means the error was handled.
using TSDErrorHook = std::function<void(const EFWError &error, TSDSession *session)>;

// One row of a kind's columns query: the column's catalogue description.
struct TColumnInfo
{
    QString name;
    QVariant dataType;
    int dataLength = 0;
    int dataPrecision = 0;
    int dataScale = 0;
};

// Takes the first statement off an SQL script; returns the rest of the script.
QString SplitSQLScript(const QString &script, QString &statement);

// The main connection carries the long work transaction of every mapper statement; the
// second connection runs id sequences and structure changes, each committed at once. The
// second connection opens when it is first needed (many sessions only read and never need
// it), with the same parameters as the main one.
class TSDSession : public TSQLSession
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSDSession(TFWObject *owner = nullptr);
    ~TSDSession() override;

    void Connect() override;
    void Disconnect() override;
    void BeforeExecute() override;
    void Commit() override;
    void Rollback() override;
    TObjectID GetGeneratorValue(const QString &name, int step) override;
    void ReturnGeneratorValue(const QString &name, int step, TObjectID drawn) override;
    void SetGeneratorValue(const QString &name, TObjectID value) override;
    // Draws from a range of the sequence that this session took beforehand. A range is taken
    // like any other advance of the sequence (locked row, short committed transaction of the
    // second connection), so ranges of different clients never overlap; while draws come
    // quickly (a batch of inserts) each new range is twice the last, up to a limit, so the
    // number of advances stays small however many objects one transaction inserts.
    TObjectID DrawObjectID(const QString &name, int step) override;

    void SyncTableStructure(TSQLObjectBase *mapper) override;
    void CompareTableStructure(TSQLObjectBase *mapper, QStringList &statements, QStringList &descriptions) override;
    TSDQuery *NewQuery() override;
    int LockRow(const QString &table, const QString &idColumn, TPDObject *object) override;
    void ExecSQL(TSDQuery *dataset, const QString &sql, const TSQLParams *params, TPDObject *object) override;
    void ExecDDL(const QString &sql) override;

    // What differs by database kind.
    virtual QString DriverName() const;
    virtual QString ColumnsQuerySQL() const { return QString(); }
    virtual QString ForeignKeysQuerySQL() const { return QString(); }
    virtual QString AlterColumnTemplate() const { return QString(); }
    virtual QString ColumnTypeSQL(TSQLParam *param, bool adding) const;
    virtual bool ColumnTypeMatches(const TSQLParam *param, const TColumnInfo &column) const;
    virtual QString AlterColumnSQL(const QString &table, TSQLParam *param, const TColumnInfo *column) const;
    virtual QString AddForeignKeySQL(const QString &table, const TSQLParam *param) const;
    virtual QString ForeignKeyIndexSQL(const QString &table, const TSQLParam *param) const;
    // The type of the id column of a new table.
    virtual QString IdColumnTypeSQL() const { return QStringLiteral("NUMERIC(18,0)"); }
    // The statement of a missing reference: the foreign key, with the kind's index after it
    // (";", a line break, the index, ";") where the kind gives one.
    QString ForeignKeyStatements(const QString &table, const TSQLParam *param) const;
    // A missing table: its create statement (the id column, then every typed parameter), its
    // primary key and its references, in that order.
    QStringList CreateTableStatements(TSQLObjectBase *mapper) const;
    // The statements of the sequences, with the name bound as :NAME and the value as :FVALUE;
    // prepared once per session.
    virtual QString SequenceLockSQL() const;
    virtual QString SequenceUpdateSQL() const;
    virtual QString LockClause() const { return QStringLiteral(" for update with lock"); }
    // The kind's process-wide error hook (none for kinds without a database-error window).
    virtual TSDErrorHook ErrorHook() const { return nullptr; }
    // The connect options of the driver from ConnectParams; `second` for the sequence connection.
    virtual QString DriverConnectOptions(bool second) const;
    // Runs once on the main connection after it connects.
    virtual void AfterConnectMain() {}

    QString MainConnectionName() const { return m_mainName; }
    QString SecondConnectionName() const { return m_secondName; }
    // Opens the second connection when it is not open yet; EDatabaseError naming the second
    // connection, with the server's message, when it cannot be opened (the next use tries
    // again).
    void OpenSecondConnection();
    bool SecondConnectionOpen() const;
    bool InTransaction() const { return m_mainInTransaction; }
    TSDQuery *LockQuery() const { return m_lockQuery; }

    // The value of a name=value line of ConnectParams (names compared without regard to case).
    QString ConnectParam(const QString &name) const;

protected:
    // Binds the statement's parameters by name: ID, OWNER and CHANGETIME from the object,
    // the others from the given parameters; a missing name or a zero date binds NULL.
    void bindParams(TSDQuery *dataset, const TSQLParams *params, TPDObject *object) const;
    void writeErrorLog(const TSDQuery *dataset, const QString &message) const;
    void runStructureChange(const QString &sql);
    // The columns and the (column;table) references of a table from the kind's catalogue
    // queries on the second connection; EFWError with the server's message when they fail.
    void readTableCatalogue(const QString &table, QList<TColumnInfo> &columns, QStringList &foreignKeys);
    void ensureSecondTransaction();
    void commitSecond();
    void rollbackSecond();

private:
    void openConnection(const QString &name, bool second);
    void runStatement(TSDQuery *dataset, const QString &sql, const TSQLParams *params, TPDObject *object);
    // Advances a sequence by an amount in a short transaction of the second connection and
    // returns what GetGeneratorValue returns; found tells whether the row existed.
    TObjectID advanceSequence(const QString &upperName, qint64 amount, bool *found);
    // Locks the row of a sequence on the second connection and reads its value (when stored is
    // given); false when there is no row.
    bool lockSequence(const QString &upperName, TObjectID *stored);
    void updateSequence(const QString &upperName, TObjectID value);

    struct SequenceState;
    std::unique_ptr<SequenceState> m_sequences;

    QString m_mainName;
    QString m_secondName;
    bool m_mainInTransaction = false;
    bool m_secondInTransaction = false;
    TSDQuery *m_lockQuery = nullptr;
    TSDQuery *m_ddlQuery = nullptr;
    TSDQuery *m_columnsQuery = nullptr;
    TSDQuery *m_foreignKeysQuery = nullptr;
};

// Converts a parameter value to what Qt SQL binds (ids as exact decimals, dates, NULLs). A
// double of a Float parameter with a numeric scale goes as the exact decimal text of its value
// rounded half away from zero to that scale ("." between the parts), so that 2.675 is stored
// as 2.68 in a column of two decimals and 0.1 as 0.1 whatever the binary value.
QVariant SQLBindValue(const QVariant &value, TFieldType type, int numericScale = 0);
// The same for an id and for a date and time (a null one binds NULL).
QVariant SQLBindID(TObjectID id);
QVariant SQLBindDateTime(TDateTime value);
