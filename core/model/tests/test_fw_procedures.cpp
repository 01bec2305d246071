// Copying lists between two Firebird databases: export, import, progress and cancel.
#include <core/base/tests/core_test_util.h>
#include <core/sql/tests/db_fixture.h>

#include <core/model/fw.h>
#include <core/base/fw_exceptions.h>
#include <core/model/fw_list.h>
#include <core/model/fw_procedures.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>

#include <QSqlQuery>

#include <memory>

using zelmar::testing::DbTest;

namespace {

// One text property is enough: the tests tell rows apart by id and by a name built from it.
class TpdCopyItem : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdCopyItem(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

class TdmCopyItem : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmCopyItem(TDMSession *s) : TSQLObject3(s)
    {
        AddField(&TpdCopyItem::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"));
    }
    QString TableName() const override { return QStringLiteral("copy_items"); }
};

// Used for both databases. The source file is a copy from the same fixture database, so rows can
// go across without any change of structure.
const char *const FwProceduresDdl = R"(
CREATE TABLE copy_items (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(100) CHARACTER SET WIN1251,
  owner VARCHAR(50), changetime TIMESTAMP);
)";

const TPDClass Item = &TpdCopyItem::staticMetaObject;

using zelmar::testing::failureText;

// The two directions share their ends: rows go from m_source to session in import and in export
// alike, and the results are counted in the database of session.
class CopyListTest : public DbTest
{
protected:
    static void SetUpTestSuite()
    {
        extraDdl() = QStringList{QString::fromUtf8(FwProceduresDdl)};
        DbTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        DbTest::SetUp();
        TSQLObjectFactory::Instance()->RegisterClasses(Item, &TdmCopyItem::staticMetaObject);
        // The source database file with three rows.
        m_sourceFile = s_db->freshCopy();
        {
            // The scope destroys the query and the connection object before closeConnections runs.
            // Qt wants no such objects left when a connection is removed.
            QSqlDatabase db = s_db->connect(m_sourceFile);
            QSqlQuery q(db);
            // The %1 mark occurs twice and both places take the same number, so row 100 is named
            // item 100. Ids in hundreds are easy to recognise after a copy.
            for (int i = 1; i <= 3; ++i)
                ASSERT_TRUE(q.exec(QStringLiteral("insert into copy_items (id, name) values (%1, 'item %1')").arg(i * 100)));
        }
        s_db->closeConnections();
        // Created but not connected. An import gets the parameters from openFile(), while the
        // export test sets them and connects by itself.
        m_source = TSDIBObjectFactory::Instance()->CreateSession();
    }
    // Points the source session at a file, as the exchange database routines do.
    TOpenFileProc openFile()
    {
        // Only sets the parameters and notes the file; the connection itself is made later by the
        // import. A wrong file therefore shows as a connection failure and not as a false result
        // from here.
        return [this](TDMSession *s, const QString &file) {
            opened << file;
            s->ConnectParams = QStringList{QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
                                           QStringLiteral("REMOTE DATABASE=") + file};
            return true;
        };
    }
    int committedRows() { return scalar(QStringLiteral("select count(*) from copy_items")).toInt(); }

    QString m_sourceFile;
    TDMSession *m_source = nullptr;
    QStringList opened;
};

} // namespace

TEST_F(CopyListTest, ImportCopiesEveryRowAndCommits)
{
    QStringList progress;
    session->OnProgress = [&](QObject *, const QString &text, bool &, int percent, int position) {
        progress << text + QLatin1Char(' ') + QString::number(percent) + QLatin1Char('/') + QString::number(position);
    };
    // The fourth argument is false, so rows keep their ids, and id 200 can be looked up in the
    // target afterwards.
    ImportPDList(session, m_source, m_sourceFile, false, nullptr, Item, openFile(), QStringLiteral("IMPORTER"));
    EXPECT_EQ(opened, QStringList{m_sourceFile});
    EXPECT_EQ(m_source->UserName, QStringLiteral("IMPORTER"));
    // The test has not called Commit itself, so the rows counted here were committed by the
    // import.
    EXPECT_EQ(committedRows(), 3);
    EXPECT_EQ(scalar(QStringLiteral("select name from copy_items where id = 200")).toString(), QStringLiteral("item 200"));
    // The percentage is rounded: 1 of 3 gives 33 and 2 of 3 gives 67. The last call, with an empty
    // text and zeros, resets the display.
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Импорт 33/1"), QStringLiteral("Импорт 67/2"),
                                     QStringLiteral("Импорт 100/3"), QStringLiteral(" 0/0")}));
    EXPECT_TRUE(bool(session->OnProgress));

    // Nothing happens without a file name, or when the file is not opened.
    ImportPDList(session, m_source, QString(), false, nullptr, Item, openFile(), QString());
    ImportPDList(session, m_source, m_sourceFile, false, nullptr, Item,
                 [](TDMSession *, const QString &) { return false; }, QString());
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(CopyListTest, ImportCancelledFromTheProgressHandlerCommitsNothing)
{
    int calls = 0;
    session->OnProgress = [&](QObject *, const QString &text, bool &, int, int) {
        // The empty text of the closing reset is not counted. The exception comes at the second
        // item, when one has already been reported, so there is work to undo.
        if (!text.isEmpty() && ++calls == 2)
            throw TIgnorExportException();
    };
    EXPECT_EQ(failureText([&] {
                  ImportPDList(session, m_source, m_sourceFile, false, nullptr, Item, openFile(), QString());
              }),
              QStringLiteral("Операция прервана пользователем"));
    // No further item was reported after the cancel. The caller's handler must also still be in
    // place after a failure.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(bool(session->OnProgress));
    // The commit makes the check strict: any row the cancelled import had left pending in the
    // session would now be stored and counted.
    session->Commit();
    EXPECT_EQ(committedRows(), 0);

    // The cancel flag does the same.
    session->OnProgress = [&](QObject *, const QString &, bool &cancel, int, int) { cancel = true; };
    TDMSession *second = TSDIBObjectFactory::Instance()->CreateSession();
    EXPECT_EQ(failureText([&] {
                  ImportPDList(session, second, m_sourceFile, false, nullptr, Item, openFile(), QString());
              }),
              QStringLiteral("Операция прервана пользователем"));
    session->Commit();
    EXPECT_EQ(committedRows(), 0);
}

TEST_F(CopyListTest, ImportFailures)
{
    // The opener returns true here as well, so the failure comes from connecting, and its text
    // names the file.
    EXPECT_EQ(failureText([&] {
                  ImportPDList(session, m_source, QStringLiteral("/nowhere/none.fdb"), false, nullptr, Item, openFile(),
                               QString());
              }),
              QStringLiteral("Ошибка при подключении к базе данных в файле /nowhere/none.fdb"));
    // A target whose table refuses the rows: the failure is reported as one text and
    // nothing is kept.
    session->ExecDDL(QStringLiteral("alter table copy_items add must integer not null"));
    EXPECT_EQ(failureText([&] {
                  ImportPDList(session, m_source, m_sourceFile, false, nullptr, Item, openFile(), QString());
              }),
              QStringLiteral("Ошибка импорта."));
    session->Commit();
    EXPECT_EQ(committedRows(), 0);
}

TEST_F(CopyListTest, ExportCopiesTheListAndRunsTheCallersSteps)
{
    // An export takes a list that is already read, so there is no opener and the source session is
    // connected by hand before the list is filled.
    m_source->ConnectParams = QStringList{QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("REMOTE DATABASE=") + m_sourceFile};
    m_source->Connect();
    std::unique_ptr<TPDList> list(TPDList::CreateAll(m_source, Item));
    QStringList steps;
    // Export reports to the source session, while import reports to the target. In both it is the
    // session on whose data the user is working.
    m_source->OnProgress = [&](QObject *, const QString &text, bool &, int percent, int) {
        steps << text + QString::number(percent);
    };
    // The step that runs after the copy is passed before the one that runs first. The folder is
    // handed on unchanged to the later step.
    ExportPDList(list.get(), m_source, session, true, QStringLiteral("/exchange"), Item,
                 [&](const QString &folder, bool flag, QObject *object) {
                     steps << QStringLiteral("after ") + folder + (flag ? QStringLiteral(" true") : QStringLiteral(" false"))
                             + (object ? QStringLiteral(" object") : QString());
                 },
                 [&] { steps << QStringLiteral("before"); });
    // The whole order in one check: the first step, one report for each item, the reset (an empty
    // text with 0), then the closing step with the folder.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("before"), QStringLiteral("Экспорт33"), QStringLiteral("Экспорт67"),
                                  QStringLiteral("Экспорт100"), QStringLiteral("0"),
                                  QStringLiteral("after /exchange false")}));
    EXPECT_EQ(committedRows(), 3);
    // As new: the copies got ids of the target's own.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from copy_items where id in (100, 200, 300)")).toInt(), 0);

    // An empty list still runs both steps.
    steps.clear();
    // Has no items, so the only report left is the closing reset between the two steps.
    std::unique_ptr<TPDList> empty(new TPDList(m_source));
    ExportPDList(empty.get(), m_source, session, false, QString(), Item,
                 [&](const QString &, bool, QObject *) { steps << QStringLiteral("after"); },
                 [&] { steps << QStringLiteral("before"); });
    EXPECT_EQ(steps, (QStringList{QStringLiteral("before"), QStringLiteral("0"), QStringLiteral("after")}));

    // A cancel ends the export with nothing of it kept in the target.
    m_source->OnProgress = [](QObject *, const QString &text, bool &, int percent, int) {
        // Passes the first item at 33 and stops at the second, at 67, so the export is broken off
        // halfway.
        if (!text.isEmpty() && percent > 50)
            throw TIgnorExportException();
    };
    // Both steps may be left out by passing null.
    EXPECT_EQ(failureText([&] { ExportPDList(list.get(), m_source, session, true, QString(), Item, nullptr, nullptr); }),
              QStringLiteral("Операция прервана пользователем"));
    // The three rows are those of the first export. They are counted before and after a commit, so
    // neither a stored nor a pending row of the cancelled one can go unnoticed.
    EXPECT_EQ(committedRows(), 3);
    session->Commit();
    EXPECT_EQ(committedRows(), 3);
}

#include "test_fw_procedures.moc"
