// The export queue: groups and their archives, failed rows, cancels, locks and failed archives.
#include "exchange_database.h"
#include "exchange_fixture.h"

#include <flow/exchange/flow_exchange_queue.h>
#include <flow/flow_doc_log.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_address.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_pd_routines.h>

#include <QDir>
#include <QFile>

#include <memory>

using namespace zelmar::testing;

namespace {

// Runs the export queue with a stub export procedure and checks the traces it leaves: the archive
// in the address folder, the rows still in flow_export and the entries in flow_export_log. A test
// builds its out-procedures with addOut, queues document numbers with queue and then calls
// RunExportQueue. The stub decides by number alone whether a document succeeds, fails or cancels
// the run. Set-up opens the exchange database and registers the stub before any row is queued, and
// tear-down clears the shared session, folder and question handler again.
class ExportQueueTest : public ExchangeTest
{
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        // The empty exchange database is a fresh copy of the test schema.
        exchange = UseTestExchangeDatabase(files.path(), s_db->freshCopy());
        ASSERT_TRUE(exchange);
        exported.clear();
        // No document rows are created in these tests, so the stub works on the id: 13 raises an
        // ordinary error, 99 a cancel, and any other id is noted in exported and returned as the
        // id of the copy.
        TFlowExportFactory::Instance()->RegisterProc(
            QStringLiteral("TestExport"),
            [this](TDMSession *s, const QString &, TPDObject *, TObjectID docId, TObjectID, TpdProcessOut *) {
                // Makes sure that the queue hands over the exchange connection and not the main
                // one.
                if (s != exchange)
                    throw EFWError(QStringLiteral("не тот сеанс"));
                if (docId.toInt() == 13)
                    throw EFWError(QStringLiteral("документ испорчен"));
                if (docId.toInt() == 99)
                    throw TIgnorExportException(QStringLiteral("Отменено пользователем"));
                exported << int(docId.toInt());
                return docId;
            },
            QString(), nullptr, QString());
        process = addProcess();
    }
    void TearDown() override
    {
        ExchangeSession() = nullptr;
        ExchangeFolder().clear();
        // The question handler of a test captures its local list by reference, so it must be gone
        // before the next test.
        SetAskYesNoHandler(nullptr);
        TFlowExportFactory::AccessInstance(2);
        ExchangeTest::TearDown();
    }

    TObjectID addProcess()
    {
        std::unique_ptr<TpdProcessIn> p(new TpdProcessIn(session));
        p->SetKod(QStringLiteral("SALE"));
        p->SetName(QStringLiteral("Продажа"));
        p->Save();
        // Not committed yet; the commit in addOut covers this row as well.
        return p->GetID();
    }
    // An out-procedure to the address folder (made below the test's folder) with the archive name.
    TObjectID addOut(const QString &folder, const QString &fileName = QStringLiteral("pack"))
    {
        const QString address = files.filePath(folder);
        QDir().mkpath(address);
        std::unique_ptr<TpdFlowAddress> a(new TpdFlowAddress(session));
        a->SetAdres(address);
        a->Save();
        std::unique_ptr<TpdProcessOut> out(new TpdProcessOut(session));
        out->SetProcessInID(process);
        out->SetName(QStringLiteral("В офис ") + folder);
        out->SetProcExport(QStringLiteral("TestExport"));
        // RECV becomes the second field of the queued import, as in 11:RECV:Продажа Док 11; the
        // process's own code SALE does not appear there.
        out->SetKodNextProcess(QStringLiteral("RECV"));
        out->SetFileName(fileName);
        out->SetPDAddressID(a->GetID());
        out->Save();
        session->Commit();
        return out->GetID();
    }
    TObjectID queue(TObjectID out, int docId)
    {
        std::unique_ptr<TpdExport> row(new TpdExport(session));
        row->SetProcessOutID(out);
        row->SetDocID(TObjectID::fromInt(docId));
        row->SetDescription(QStringLiteral("Док ") + QString::number(docId));
        row->Save();
        session->Commit();
        return row->GetID();
    }
    // The documents queued for import in an archive.
    QString archived(const QString &archive)
    {
        // The counter gives each call its own folder, x1, x2 and so on, so an unpacked file cannot
        // collide with one from an earlier call.
        const QString folder = files.filePath(QStringLiteral("x") + QString::number(++unpacked));
        QDir().mkpath(folder);
        UnzipFiles(archive, folder, QStringLiteral("expimp.gdb"), QString());
        return scalarOn(folder + QStringLiteral("/expimp.gdb"),
            QStringLiteral("select list(doc_id || ':' || kod_process_in || ':' || name, ',') from "
                           "(select * from flow_import order by doc_id)"))
            .toString();
    }
    QString queued()
    {
        // list() has no order of its own, so the inner select sorts first. An empty queue gives an
        // empty string.
        return scalar(QStringLiteral("select list(doc_id, ',') from (select doc_id from flow_export order by doc_id)"))
            .toString();
    }
    QString logs()
    {
        return scalar(QStringLiteral("select list(description, '|') from (select description from flow_export_log "
                                     "order by doc_id, id)"))
            .toString();
    }

    TSDIBSession *exchange = nullptr;
    TObjectID process;
    QList<int> exported;
    int unpacked = 0;
};

TEST_F(ExportQueueTest, GroupsShareAnArchiveAndFailedRowsStayQueued)
{
    const TObjectID a = addOut(QStringLiteral("officeA"));
    const TObjectID b = addOut(QStringLiteral("officeB"));
    // Queued as 11, 13, 12, 14 across two addresses, yet exported as 11, 12 and then 14: rows are
    // grouped by out-procedure, not taken in queue order.
    queue(a, 11);
    queue(b, 13);
    queue(a, 12);
    queue(b, 14);
    // A row held by another workstation is skipped.
    const TObjectID held = queue(b, 15);
    std::unique_ptr<TpdExport> heldRow(new TpdExport(second));
    heldRow->Load(held);
    // A result of 0 means that the lock was obtained; without it the skipping would not be tested.
    ASSERT_EQ(second->LockRow(QStringLiteral("flow_export"), QStringLiteral("id"), heldRow.get()), 0);

    RunExportQueue(nullptr);
    second->Rollback();
    EXPECT_EQ(exported, (QList<int> {11, 12, 14}));
    EXPECT_EQ(archived(files.filePath(QStringLiteral("officeA/pack.zip"))),
        QStringLiteral("11:RECV:Продажа Док 11,12:RECV:Продажа Док 12"));
    EXPECT_EQ(archived(files.filePath(QStringLiteral("officeB/pack.zip"))), QStringLiteral("14:RECV:Продажа Док 14"));
    EXPECT_EQ(queued(), QStringLiteral("13,15"));
    // Document 13 is logged and keeps its row, while the locked 15 keeps its row without any
    // entry.
    EXPECT_EQ(logs(),
        QStringLiteral("Док 11. Экспорт прошёл успешно|Док 12. Экспорт прошёл успешно|"
                       "Док 13. Экспорт был прерван. документ испорчен|Док 14. Экспорт прошёл успешно"));
    EXPECT_FALSE(QFile::exists(ExchangeFolder() + QStringLiteral("/expimp.gdb")));
}

TEST_F(ExportQueueTest, ExistingArchiveAsksBeforeOverwriting)
{
    const TObjectID a = addOut(QStringLiteral("officeA"));
    writeFile(QStringLiteral("officeA/pack.zip"), "old archive");
    QStringList questions;
    SetAskYesNoHandler([&](const QString &text, TQuestionKind) {
        questions << text;
        return true;
    });
    queue(a, 11);
    RunExportQueue(nullptr);
    EXPECT_EQ(questions,
        QStringList {QStringLiteral("Файл ") + files.filePath(QStringLiteral("officeA")) + QStringLiteral("/pack.zip")
            + QStringLiteral(" существует. Перетереть?")});
    // The old content was no zip at all, so unpacking works only if the file was really replaced.
    EXPECT_EQ(archived(files.filePath(QStringLiteral("officeA/pack.zip"))), QStringLiteral("11:RECV:Продажа Док 11"));
}

TEST_F(ExportQueueTest, CancelLogsAndStopsKeepingTheRowsDone)
{
    const TObjectID a = addOut(QStringLiteral("officeA"));
    queue(a, 11);
    queue(a, 99);
    // Comes after the cancel, so it must stay queued and leave no log entry.
    queue(a, 100);
    try {
        RunExportQueue(nullptr);
        // Reached only if the run returns normally; without this line the test would pass when
        // nothing is thrown.
        ADD_FAILURE() << "not stopped";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Отменено пользователем"));
    }
    EXPECT_EQ(exported, QList<int> {11});
    // Document 11 was exported before the cancel, so its archive is still written and its row
    // removed.
    EXPECT_EQ(archived(files.filePath(QStringLiteral("officeA/pack.zip"))), QStringLiteral("11:RECV:Продажа Док 11"));
    EXPECT_EQ(queued(), QStringLiteral("99,100"));
    EXPECT_EQ(logs(),
        QStringLiteral("Док 11. Экспорт прошёл успешно|Док 99. Экспорт был прерван. Отменено пользователем"));
}

TEST_F(ExportQueueTest, FailedArchiveLeavesTheGroupQueued)
{
    const TObjectID a = addOut(QStringLiteral("officeA"));
    // The address folder turns into a file: the archive cannot be written there.
    QDir(files.filePath(QStringLiteral("officeA"))).removeRecursively();
    writeFile(QStringLiteral("officeA"), "not a folder");
    queue(a, 11);
    queue(a, 12);
    try {
        RunExportQueue(nullptr);
        ADD_FAILURE() << "not stopped";
    } catch (const EFWError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Архив обмена в "))) << e.message().toStdString();
    }
    // The stub accepted both documents, but rows leave the queue only once their archive is saved.
    EXPECT_EQ(queued(), QStringLiteral("11,12"));
    const QString log = logs();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Док 11. Экспорт был прерван. Архив не сохранён: "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("|Док 12. Экспорт был прерван. Архив не сохранён: ")));
    EXPECT_FALSE(log.contains(QStringLiteral("успешно")));
}

} // namespace
