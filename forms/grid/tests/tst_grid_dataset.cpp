// The data grid bound to a dataset model on Firebird: a row edited in the grid is saved when the
// cursor leaves it, Esc in an inserted row stores nothing, Ins and Del go through the dataset.
#include "grid_test_support.h"

#include <core/sql/tests/db_fixture.h>

#include <core/model/dmobject.h>
#include <core/model/fw.h>
#include <core/fbsql/fbdriver.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>

#include <QLineEdit>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using zelmar::testing::FbTestDb;
using zelmar::testing::TempFolder;

namespace {

// The property names Name and Sum are the keys that tie the fixture together: TdmGdDoc maps them
// to table columns, bind() gives them to the grid columns, and a test looks one up with
// FieldIndex(). Rename one in all of these places together.
class TpdGdDoc : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(double Sum READ Sum WRITE SetSum)
public:
    Q_INVOKABLE explicit TpdGdDoc(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    double Sum() const { return m_sum; }
    void SetSum(double v) { SetFloatField(m_sum, v); }

private:
    QString m_name;
    double m_sum = 0;
};

// Property Sum is stored in column summa, so the two names differ here. The table's owner and
// changetime columns are not mapped.
class TdmGdDoc : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmGdDoc(TDMSession *s) : TSQLObject3(s)
    {
        AddField(&TpdGdDoc::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"));
        AddField(&TpdGdDoc::staticMetaObject, QStringLiteral("Sum"), QStringLiteral("summa"));
    }
    QString TableName() const override { return QStringLiteral("gd_docs"); }
};

// Ids 15, 16 and 17 become rows 0, 1 and 2 once bind() orders by id, and the tests address them by
// these positions. Adding a row here changes the expected counts of 2, 3 and 4 below.
const char *const Ddl = R"(
CREATE TABLE gd_docs (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(100) CHARACTER SET WIN1251,
  summa DOUBLE PRECISION, owner VARCHAR(50), changetime TIMESTAMP);
INSERT INTO gd_docs (id, name, summa) VALUES (15, 'Анна', 10.5);
INSERT INTO gd_docs (id, name, summa) VALUES (16, 'Борис', 20);
INSERT INTO gd_docs (id, name, summa) VALUES (17, 'Вера', 30);
)";

} // namespace

// Every test works on its own copy of the database, made in init(), and calls bind() for a grid
// over it. What the grid did is judged from two sides: the dataset's state and the SQL texts
// collected in statements.
class TestGridDataset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void leavingAnEditedRowSavesIt();
    void escInAnInsertedRowSendsNothing();
    void deleteGoesThroughTheDataset();

private:
    // Members are destroyed in reverse order: the grid goes before the dataset it shows, and the
    // dataset before the list it reads. Keep this order, since both links are raw pointers.
    struct Bound
    {
        std::unique_ptr<TPDList> list;
        TPDListDataset dataset;
        DataGrid grid;
    };
    std::unique_ptr<Bound> bind();
    QVariant scalar(const QString &sql);

    // Filled by the monitor's callback while a test runs; tests clear it to count only what
    // follows.
    QStringList statements;
    TSQLMonitorListener monitor;
    TSDIBSession *session = nullptr;
    std::unique_ptr<FbTestDb> m_db;
    std::unique_ptr<TempFolder> m_folder;
    QString m_database;
};

void TestGridDataset::initTestCase()
{
    // The driver is registered before the first database is made. The schema is built once here,
    // and init() then takes copies of it.
    FbDriver::registerDriver();
    m_db = std::make_unique<FbTestDb>(zelmar::testing::projectSchema({QString::fromUtf8(Ddl)}));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
}

void TestGridDataset::cleanupTestCase()
{
    m_db.reset();
}

void TestGridDataset::init()
{
    // A fresh copy for each test keeps an edited or deleted row from reaching the next one.
    m_database = m_db->freshCopy();
    m_folder = std::make_unique<TempFolder>();
    SetProgramFolder(m_folder->path());
    fwids::resetAllocation();
    session = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    // LOCAL CHARSET agrees with the WIN1251 character set of the name column, which holds Cyrillic
    // text.
    session->ConnectParams = QStringList{QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
                                         QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
                                         QStringLiteral("REMOTE DATABASE=") + m_database};
    session->UserName = QStringLiteral("TESTER");
    session->Connect();
    // This pairs the object class with the class that maps it to SQL, and has to be done before
    // bind() creates a list of TpdGdDoc.
    TSQLObjectFactory::Instance()->RegisterClasses(&TpdGdDoc::staticMetaObject, &TdmGdDoc::staticMetaObject);
    statements.clear();
    monitor.Listen([this](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
        statements << text;
    });
}

void TestGridDataset::cleanup()
{
    // The monitor stops first, so nothing sent during the teardown lands in statements. The
    // program folder is unset before the temporary folder behind it is removed.
    monitor.Stop();
    FreeSQLFactories();
    m_db->closeConnections();
    SetProgramFolder(QString());
    m_folder.reset();
}

// Reads through a QSqlDatabase of its own instead of the session under test. A failed query or an
// empty result gives an invalid QVariant, whose toInt() is 0.
QVariant TestGridDataset::scalar(const QString &sql)
{
    // The value is declared outside the block so that the query and the database handle are gone
    // before the function returns.
    QVariant value;
    {
        QSqlDatabase db = m_db->connect(m_database);
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            value = q.value(0);
    }
    return value;
}

std::unique_ptr<TestGridDataset::Bound> TestGridDataset::bind()
{
    auto b = std::make_unique<Bound>();
    // The condition 1=1 lets every row through and serves to carry the order clause, which fixes
    // the row positions the tests use.
    b->list.reset(TPDList::CreateWhere(session, QStringLiteral("1=1 order by id"), &TpdGdDoc::staticMetaObject));
    b->dataset.SetPDList(b->list.get());
    b->dataset.Open();
    b->grid.addColumn(QStringLiteral("Name"), QStringLiteral("Имя"));
    b->grid.addColumn(QStringLiteral("Sum"), QStringLiteral("Сумма"), GridColumnKind::Currency);
    b->grid.setDataset(&b->dataset);
    b->grid.setEditing(true);
    b->grid.resize(400, 200);
    b->grid.show();
    // Loading the rows may have sent statements of its own; clearing here leaves only those a test
    // causes.
    statements.clear();
    return b;
}

void TestGridDataset::leavingAnEditedRowSavesIt()
{
    auto b = bind();
    QVERIFY(QTest::qWaitForWindowExposed(&b->grid));
    // Row 1 is id 16, Борис.
    b->grid.setCurrentSourceRow(1, 0);
    QCOMPARE(b->dataset.CurrentRow(), 1);
    QTest::keyClick(b->grid.view(), Qt::Key_F2);
    // The opened editor is found through the keyboard focus, so the window must be exposed first.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    GridTest::typeText(editor, QStringLiteral("Богдан"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Return ends the cell editor, and Down then moves from row 1 to row 2. The dataset is checked
    // after this move, because leaving the row is what has to save it.
    QTest::keyClick(b->grid.view(), Qt::Key_Down);
    QCOMPARE(b->dataset.CurrentRow(), 2);
    QCOMPARE(b->dataset.State(), TPDListDataset::dsBrowse);
    // the post wrote the row in the session's transaction
    QVERIFY2(statements.join(u'\n').contains(QStringLiteral("update"), Qt::CaseInsensitive), qPrintable(statements.join(u'\n')));
    QCOMPARE(b->dataset.Value(1, b->dataset.FieldIndex(QStringLiteral("Name"))).toString(), QStringLiteral("Богдан"));
    GridTest::saveScreenshot(&b->grid, QStringLiteral("grid_dataset_link"));
}

void TestGridDataset::escInAnInsertedRowSendsNothing()
{
    auto b = bind();
    QVERIFY(QTest::qWaitForWindowExposed(&b->grid));
    b->grid.view()->setFocus();
    QTest::keyClick(b->grid.view(), Qt::Key_Insert);
    QCOMPARE(b->dataset.State(), TPDListDataset::dsInsert);
    // Three stored rows and the new one make 4 positions; the new row comes last, at source row 3.
    QCOMPARE(b->grid.proxy()->positionCount(), 4);
    QCOMPARE(b->grid.currentSourceRow(), 3);
    // Cleared again so that only statements sent by Esc would count, not those the insert may have
    // needed.
    statements.clear();
    QTest::keyClick(b->grid.view(), Qt::Key_Escape);
    QCOMPARE(b->dataset.State(), TPDListDataset::dsBrowse);
    QCOMPARE(b->grid.proxy()->positionCount(), 3);
    QVERIFY2(statements.isEmpty(), qPrintable(statements.join(u'\n')));
    QCOMPARE(scalar(QStringLiteral("select count(*) from gd_docs")).toInt(), 3);
}

void TestGridDataset::deleteGoesThroughTheDataset()
{
    auto b = bind();
    QVERIFY(QTest::qWaitForWindowExposed(&b->grid));
    b->grid.setCurrentSourceRow(0, 0);
    b->grid.view()->setFocus();
    QTest::keyClick(b->grid.view(), Qt::Key_Delete);
    // Both counts drop from 3 to 2: the dataset lost the row, and the grid followed it.
    QCOMPARE(b->dataset.RecordCount(), 2);
    QVERIFY2(statements.join(u'\n').contains(QStringLiteral("delete"), Qt::CaseInsensitive), qPrintable(statements.join(u'\n')));
    QCOMPARE(b->grid.proxy()->positionCount(), 2);
}

QTEST_MAIN(TestGridDataset)
#include "tst_grid_dataset.moc"
