// The database-kind sessions: Firebird (the InterBase kind), Oracle and MS SQL Server.
#pragma once

#include "sd_session.h"

// The InterBase kind, served by the project's Firebird driver.
class TSDIBSession : public TSDSession
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSDIBSession(TFWObject *owner = nullptr);

    QString DateToSQL(const QDate &date) const override;
    QString DateTimeToSQL(const QDateTime &dateTime) const override;
    QString SequenceLockSQL() const override;
    QString SequenceUpdateSQL() const override;
    QString ColumnsQuerySQL() const override;
    QString ForeignKeysQuerySQL() const override;
    QString AlterColumnTemplate() const override { return QStringLiteral("ALTER COLUMN %1 TYPE"); }
    QString ColumnTypeSQL(TSQLParam *param, bool adding) const override;
    bool ColumnTypeMatches(const TSQLParam *param, const TColumnInfo &column) const override;
    TSDErrorHook ErrorHook() const override;
    QString DriverConnectOptions(bool second) const override;

    // The process-wide error hook of the kind, installed by the database-error window.
    static TSDErrorHook &Hook();
};

// The Oracle kind, on Qt's QOCI driver.
class TSDOraSession : public TSDSession
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSDOraSession(TFWObject *owner = nullptr);

    QString DriverName() const override { return QStringLiteral("QOCI"); }
    QString DateToSQL(const QDate &date) const override;
    QString DateTimeToSQL(const QDateTime &dateTime) const override;
    QString LockClause() const override { return QStringLiteral(" for update nowait"); }
    QString ColumnsQuerySQL() const override;
    QString ForeignKeysQuerySQL() const override;
    QString AlterColumnTemplate() const override { return QStringLiteral("MODIFY %1"); }
    QString ColumnTypeSQL(TSQLParam *param, bool adding) const override;
    bool ColumnTypeMatches(const TSQLParam *param, const TColumnInfo &column) const override;
    QString ForeignKeyIndexSQL(const QString &table, const TSQLParam *param) const override;
    QString IdColumnTypeSQL() const override { return QStringLiteral("NUMBER(18,0)"); }
    TSDErrorHook ErrorHook() const override;
    void AfterConnectMain() override;
    // Oracle types the constants of a union itself; dates go through TO_DATE, and the
    // outer join is the "(+)" condition beside a plain second table.
    QString CastText(const QString &expr, int) const override { return expr; }
    QString CastId(const QString &expr) const override { return expr; }
    QString CastMoney(const QString &expr) const override { return expr; }
    QString CastInteger(const QString &expr) const override { return expr; }
    QString CastDate(const QString &expr) const override;
    QString OuterJoinFrom(const QString &tableAndAlias, const QString &, const QString &) const override;
    QString OuterJoinWhere(const QString &left, const QString &right) const override;

    static TSDErrorHook &Hook();
};

// The MS SQL Server kind (the optional further connection), on Qt's QODBC driver. It
// shares the InterBase type texts and has no catalogue queries and no error window.
class TSDMSSession : public TSDSession
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSDMSSession(TFWObject *owner = nullptr);

    QString DriverName() const override { return QStringLiteral("QODBC"); }
    QString DateToSQL(const QDate &date) const override;
    QString DateTimeToSQL(const QDateTime &dateTime) const override;
    QString SequenceLockSQL() const override;
    QString SequenceUpdateSQL() const override;
    QString AlterColumnTemplate() const override { return QStringLiteral("ALTER COLUMN %1 TYPE"); }
    QString ColumnTypeSQL(TSQLParam *param, bool adding) const override;
    bool ColumnTypeMatches(const TSQLParam *param, const TColumnInfo &column) const override;
    void SyncTableStructure(TSQLObjectBase *) override {}
};
