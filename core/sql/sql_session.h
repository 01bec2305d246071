// The SQL session: the session class from which every database-kind session derives.
#pragma once

#include <core/model/dmsession.h>

#include <QStringList>

class TSDQuery;
class TSQLObjectBase;
class TSQLParams;
class TPDObject;

// Reports commit and rollback to the SQL monitor and declares what a mapper needs of an
// SQL session.
class TSQLSession : public TDMSession
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLSession(TFWObject *owner = nullptr);

    void Commit() override;
    void Rollback() override;

    // Brings a mapper's table in line with its checked parameters.
    virtual void SyncTableStructure(TSQLObjectBase *mapper);
    // The differences between a mapper's table and the database, without running anything:
    // one statement per difference, prefixed by its kind ("0" missing table with its key and
    // references, "1" column of another type, "2" missing column, "3" missing reference), and
    // a parallel description. A session without a catalogue appends nothing; a catalogue that
    // cannot be read raises EFWError with the server's message.
    virtual void CompareTableStructure(TSQLObjectBase *mapper, QStringList &statements, QStringList &descriptions);
    // A new query on the main connection, owned by the caller.
    virtual TSDQuery *NewQuery();
    // Lock state code: 0 locked, 1 held by another transaction, 2 deleted, 3 changed.
    virtual int LockRow(const QString &table, const QString &idColumn, TPDObject *object);
    virtual void ExecSQL(TSDQuery *dataset, const QString &sql, const TSQLParams *params, TPDObject *object);
    virtual void ExecDDL(const QString &sql);

    // Constant columns of a union, typed where the kind needs it: an expression as a text of
    // the width, an id, money, an integer and a timestamp (the date given as a quoted text).
    virtual QString CastText(const QString &expr, int width) const;
    virtual QString CastId(const QString &expr) const;
    virtual QString CastMoney(const QString &expr) const;
    virtual QString CastInteger(const QString &expr) const;
    virtual QString CastDate(const QString &expr) const;
    // A second table joined to the first by an outer join on left = right (right a column
    // of the second table): the text that follows the first table in the from clause, and
    // the condition that goes among the where conditions (empty where the join holds it).
    virtual QString OuterJoinFrom(const QString &tableAndAlias, const QString &left, const QString &right) const;
    virtual QString OuterJoinWhere(const QString &left, const QString &right) const;
};

// Runs a statement without parameters in the session's open transaction (a savepoint, its
// rollback); a session that is no SQL session runs nothing.
void ExecInTransaction(TDMSession *session, const QString &statement);
