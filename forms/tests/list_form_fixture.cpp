/*
 * Gives list-form tests three views of one fresh database: the working session of the environment,
 * a plain Qt SQL connection that is opened anew for each query, and a second attachment logged in
 * as another user. makeEnv has to succeed first, because the session, the statements and both
 * extra connections go through env without checking it. The cell helpers drive the real grid with
 * key events, so a test passes through the same editors and posting as a user.
 */
#include "list_form_fixture.h"

#include <forms/grid/tests/grid_test_support.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>

#include <QApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QTest>
#include <QSqlQuery>

namespace zelmar::testing {

ListFormFixture::ListFormFixture(const QString &plainConnection)
    : m_plainName(plainConnection)
{
}

ListFormFixture::~ListFormFixture()
{
    dropEnv();
}

bool ListFormFixture::makeEnv(const QList<std::pair<QString, QString>> &rows)
{
    env = std::make_unique<FormsTestEnv>();
    if (!env->isValid())
        return false;
    MakeEditRows(env->session(), rows);
    return true;
}

void ListFormFixture::dropEnv()
{
    if (other)
        other->Disconnect();
    other = nullptr;
    {
        // The handle lives in its own block because Qt wants no copy of a connection left when
        // removeDatabase runs. The false keeps the lookup from opening the connection.
        QSqlDatabase db = QSqlDatabase::database(m_plainName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_plainName);
    // The environment goes last: both extra connections are attached to its database.
    env.reset();
}

TSDIBSession *ListFormFixture::session() const
{
    return env->session();
}

void ListFormFixture::exec(const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session()->NewQuery());
    session()->ExecSQL(q.get(), sql, nullptr, nullptr);
}

QVariant ListFormFixture::plain(const QString &sql, const QVariantList &values)
{
    QSqlDatabase db = QSqlDatabase::database(m_plainName, false);
    // The connection is registered once per environment; dropEnv removes the name, so the next
    // environment's path is read afresh.
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("ZFIREBIRD"), m_plainName);
        db.setDatabaseName(session()->ConnectParam(QStringLiteral("REMOTE DATABASE")));
        db.setUserName(QStringLiteral("SYSDBA"));
    }
    // Reopening on each call gives a new transaction, which sees what has been committed up to
    // now.
    db.close();
    if (!db.open())
        return QStringLiteral("no connection");
    QVariant result;
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &value : values)
            q.addBindValue(value);
        // A statement that fails leaves the result invalid, just like a query without rows.
        if (q.exec() && q.next())
            result = q.value(0);
    }
    db.close();
    return result;
}

TSDIBSession *ListFormFixture::second()
{
    if (!other) {
        other = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
        other->ConnectParams = session()->ConnectParams;
        other->UserName = QStringLiteral("PETROV");
        other->Connect();
    }
    return other;
}

int ListFormFixture::rowOf(TFormBaseDBGrid *form, const QString &name)
{
    TPDListDataset *ds = form->Dataset();
    const int field = ds->FieldIndex(QStringLiteral("Name"));
    for (int r = 0; r < ds->RecordCount(); ++r)
        if (ds->Value(r, field).toString() == name)
            return r;
    return -1;
}

void ListFormFixture::goTo(TFormBaseDBGrid *form, const QString &name)
{
    form->Dataset()->SetCurrentRow(rowOf(form, name));
}

void ListFormFixture::typeCell(TFormBaseDBGrid *list, const QString &field, const QString &text)
{
    DataGrid *grid = list->DBGrid();
    const int column = grid->columnByField(field);
    QVERIFY2(column >= 0, qPrintable(field));
    grid->setCurrentSourceRow(grid->currentSourceRow(), column);
    grid->view()->setFocus();
    QVERIFY(grid->editCurrentCell());
    // The editor is found through the keyboard focus, hence the setFocus above. A failed QVERIFY
    // leaves this helper but not the test that called it.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY2(editor, qPrintable(field));
    editor->selectAll();
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        GridTest::typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

void ListFormFixture::leaveRow(TFormBaseDBGrid *list)
{
    DataGrid *grid = list->DBGrid();
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Up);
    // the only row of a list has no row above: the row is posted as the grid leaves it
    if (list->Dataset()->State() != TPDListDataset::dsBrowse)
        RunGuarded([list] { list->Dataset()->Post(); });
}

} // namespace zelmar::testing
