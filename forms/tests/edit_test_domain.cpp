// The domain class of the edit-control tests.
#include "edit_test_domain.h"

#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>

// Maps TpdEditRow to the table edit_rows and gives tests the means to fill, load and inspect that
// table. MakeEditRows() must run first, since it registers the class pair and creates the table
// the other helpers read. PlainValue() and OpenSecondAttachment() look at the same database from
// outside the session, so they depend on what has been committed. StatementLog collects the
// reported SQL text for counting.
TdmEditRow::TdmEditRow(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *cls = &TpdEditRow::staticMetaObject;
    AddField(cls, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(cls, QStringLiteral("Kod"), QStringLiteral("kod"));
    AddField(cls, QStringLiteral("Amount"), QStringLiteral("amount"));
    AddField(cls, QStringLiteral("Dat"), QStringLiteral("dat"));
    AddField(cls, QStringLiteral("Flag"), QStringLiteral("flag"));
    AddField(cls, QStringLiteral("RefID"), QStringLiteral("ref_id"));
    AddField(cls, QStringLiteral("Note"), QStringLiteral("note"));
    // Owner is not among the properties TpdEditRow declares itself; 30 equals the width of the
    // owner column.
    AddField(cls, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 30);
}

namespace zelmar::testing {

void MakeEditRows(TSDIBSession *session, const QList<std::pair<QString, QString>> &rows)
{
    RegisterClassOnce(&TpdEditRow::staticMetaObject, QStringLiteral("Тестовая запись"), &TdmEditRow::staticMetaObject);
    session->ExecDDL(QStringLiteral(
        "CREATE TABLE edit_rows (edit_row_id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(100), kod VARCHAR(20),"
        " amount DOUBLE PRECISION, dat TIMESTAMP, flag SMALLINT, ref_id NUMERIC(18,0), note VARCHAR(500),"
        " owner VARCHAR(30), changetime TIMESTAMP)"));
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    int id = 0;
    for (const auto &row : rows) {
        ++id;
        // The name and code go in through one two-argument arg() call, so a "%3" inside a name is
        // not taken for a placeholder. The first pair ("Dollar", "usd") gives the values 1,
        // 'Dollar', 'usd', 0, 0, 0; dat, note and owner stay null.
        session->ExecSQL(q.get(),
                         QStringLiteral("insert into edit_rows (edit_row_id, name, kod, amount, flag, ref_id) values (%1, '%2', '%3', 0, 0, 0)")
                             .arg(id)
                             .arg(row.first, row.second),
                         nullptr, nullptr);
    }
    session->Commit();
}

TpdEditRow *LoadEditRow(TSDIBSession *session, int id)
{
    auto *row = new TpdEditRow(session);
    row->Load(TObjectID::fromInt(id));
    return row;
}

int CountEditRows(TSDIBSession *session)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    // count(*) answers one row even for an empty table, so the value can be read directly.
    q->SetSQL(QStringLiteral("select count(*) from edit_rows"));
    q->Open();
    return q->FieldValue(0).toInt();
}

QVariant PlainValue(TSDIBSession *session, const QString &connection, const QString &sql)
{
    // The false keeps Qt from opening the connection here. It is invalid only until the first call
    // under this name has added it.
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isValid()) {
        QString name;
        // The prefix is 16 characters long, so mid(16) leaves just the database name.
        for (const QString &p : session->ConnectParams)
            if (p.startsWith(QStringLiteral("REMOTE DATABASE=")))
                name = p.mid(16);
        db = QSqlDatabase::addDatabase(QStringLiteral("ZFIREBIRD"), connection);
        db.setDatabaseName(name);
        db.setUserName(QStringLiteral("SYSDBA"));
    }
    // Reopening on each call ends any earlier transaction, so the query sees what was committed
    // since.
    db.close();
    // A failed connection answers a text, while a failed or empty query answers an invalid
    // QVariant, so a test can tell them apart.
    if (!db.open())
        return QStringLiteral("no connection");
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

void DropPlainConnection(const QString &connection)
{
    {
        // The inner block ends the life of this handle before removeDatabase(), which requires
        // that no copy of the connection is still in use.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

TSDIBSession *OpenSecondAttachment(TSDIBSession *session)
{
    auto *other = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    other->ConnectParams = session->ConnectParams;
    other->UserName = QStringLiteral("PETROV");
    other->Connect();
    return other;
}

StatementLog::StatementLog()
    : m_listener([this](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
        // Trimmed because count() compares the start of the text. The listener captures this, so a
        // log must stay where it was constructed.
        texts << text.trimmed();
    })
{
}

int StatementLog::count(const QString &word) const
{
    int n = 0;
    for (const QString &t : texts)
        if (t.startsWith(word, Qt::CaseInsensitive))
            ++n;
    return n;
}

} // namespace zelmar::testing

// Matches any part of the text, so "books" would also find statements on "folder_books".
QStringList zelmar::testing::StatementLog::about(const QString &table) const
{
    QStringList found;
    for (const QString &t : texts)
        if (t.contains(table, Qt::CaseInsensitive))
            found << t;
    return found;
}
