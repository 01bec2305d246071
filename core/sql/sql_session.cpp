// The SQL session.
#include "sql_session.h"

#include "sd_query.h"
#include "sql_params.h"

#include <core/base/fw_exceptions.h>

#include <memory>

// Supplies the defaults that database sessions build on: commit and rollback are announced to the
// monitor before the inherited work runs, and SQL fragments get a common wording. NewQuery and
// ExecSQL raise, so a session that runs statements must override both, while the locking, DDL and
// structure methods do nothing. ExecInTransaction calls BeforeExecute first, then runs the
// statement on a query of its own.
TSQLSession::TSQLSession(TFWObject *owner)
    : TDMSession(owner)
{
}

void TSQLSession::Commit()
{
    NotifySQLMonitor(this, QStringLiteral("COMMIT"));
    TDMSession::Commit();
}

void TSQLSession::Rollback()
{
    NotifySQLMonitor(this, QStringLiteral("ROLLBACK"));
    TDMSession::Rollback();
}

void TSQLSession::CompareTableStructure(TSQLObjectBase *, QStringList &, QStringList &)
{
}

void TSQLSession::SyncTableStructure(TSQLObjectBase *)
{
}

TSDQuery *TSQLSession::NewQuery()
{
    // The name comes from the run-time class, so the message shows which derived session lacks the
    // override.
    throw EFWError(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".NewQuery: not a database session"));
}

int TSQLSession::LockRow(const QString &, const QString &, TPDObject *)
{
    // 0 is the code for locked, so callers carry on as if they held the row.
    return 0;
}

void TSQLSession::ExecSQL(TSDQuery *, const QString &, const TSQLParams *, TPDObject *)
{
    throw EFWError(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".ExecSQL: not a database session"));
}

void TSQLSession::ExecDDL(const QString &)
{
}

void ExecInTransaction(TDMSession *session, const QString &statement)
{
    auto *sql = qobject_cast<TSQLSession *>(session);
    if (!sql)
        return;
    session->BeforeExecute();
    // The caller owns the new query; the smart pointer frees it even when ExecSQL throws.
    std::unique_ptr<TSDQuery> q(sql->NewQuery());
    sql->ExecSQL(q.get(), statement, nullptr, nullptr);
}

QString TSQLSession::CastText(const QString &expr, int width) const
{
    return QStringLiteral("cast(") + expr + QStringLiteral(" as varchar(") + QString::number(width) + QStringLiteral("))");
}

QString TSQLSession::CastId(const QString &expr) const
{
    return QStringLiteral("cast(") + expr + QStringLiteral(" as numeric(18,0))");
}

QString TSQLSession::CastMoney(const QString &expr) const
{
    return QStringLiteral("cast(") + expr + QStringLiteral(" as numeric(18,6))");
}

QString TSQLSession::CastInteger(const QString &expr) const
{
    return QStringLiteral("cast(") + expr + QStringLiteral(" as Integer)");
}

QString TSQLSession::CastDate(const QString &expr) const
{
    return QStringLiteral("cast(") + expr + QStringLiteral(" as TimeStamp)");
}

// For "T b", "a.X" and "b.Y" the text is a left outer join of T b on a.X = b.Y. Its leading space
// lets it directly follow the first table.
QString TSQLSession::OuterJoinFrom(const QString &tableAndAlias, const QString &left, const QString &right) const
{
    return QStringLiteral(" left outer join ") + tableAndAlias + QStringLiteral(" on ") + QStringLiteral("        ( ") + left
        + QStringLiteral(" = ") + right + QStringLiteral(" ) ");
}

QString TSQLSession::OuterJoinWhere(const QString &, const QString &) const
{
    // The on clause already holds the condition; an override that moves it here must change
    // OuterJoinFrom too.
    return QString();
}
