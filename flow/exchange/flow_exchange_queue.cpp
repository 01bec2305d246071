// The import queue of the exchange database, the export and import logs, and the import run.
#include "flow_exchange_queue.h"

#include "flow_mail_export.h"

#include <flow/flow_doc.h>
#include <flow/flow_doc_log.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_common.h>

#include <QDir>
#include <QFileInfo>

#include <memory>

// Moves documents between the main database and an exchange database, in both directions, and logs
// the outcomes on the main session. On export, rows sorted by address form groups: the procedures
// of a group fill the exchange database, which is archived before the main session is committed.
// On import, each queue row finds its process by code, runs that process's procedure and is
// committed on its own. In both directions failed work is rolled back first and logged afterwards,
// so that the log line survives. The mappers at the top tie the queue and log classes to their
// tables.
TpdImport::TpdImport(TFWObject *owner)
    : TPDObject(owner)
{
}

TdmImport::TdmImport(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdImport::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 2000);
    AddField(c, QStringLiteral("KodProcessIn"), QStringLiteral("kod_process_in"), QString(), 250);
    AddField(c, QStringLiteral("DocID"), QStringLiteral("doc_id"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"));
}

TpdExchangeLog::TpdExchangeLog(TFWObject *owner)
    : TPDObject(owner)
{
}

// The procedure and queueRow arguments are property names of cls, such as ProcessOutID kept in
// process_out_id, so renaming a property means changing the string passed here too.
TdmExchangeLog::TdmExchangeLog(TDMSession *session, const QMetaObject *cls, const QString &procedure,
    const QString &procedureColumn, const QString &procedureTable, const QString &queueRow,
    const QString &queueRowColumn)
    : TSQLObject3(session)
{
    AddField(cls, procedure, procedureColumn, procedureTable);
    AddField(cls, queueRow, queueRowColumn);
    // The size 2000 equals the cut made in SetDescription, which shortens long error texts; change
    // both together.
    AddField(cls, QStringLiteral("Description"), QStringLiteral("description"), QString(), 2000);
    AddField(cls, QStringLiteral("FilePath"), QStringLiteral("file_path"), QString(), 250);
    AddField(cls, QStringLiteral("DocID"), QStringLiteral("doc_id"));
    AddField(cls, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(cls, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

TpdExportLog::TpdExportLog(TFWObject *owner)
    : TpdExchangeLog(owner)
{
}

TdmExportLog::TdmExportLog(TDMSession *session)
    : TdmExchangeLog(session, &TpdExportLog::staticMetaObject, QStringLiteral("ProcessOutID"),
          QStringLiteral("process_out_id"), QStringLiteral("FLOW_PROCESS_OUT"), QStringLiteral("ProcessExportID"),
          QStringLiteral("process_export_id"))
{
}

TObjectID TpdExportLog::ProcessOutID()
{
    // The id and the loaded object are handed over as a pair here, in the setter and in
    // ProcessOut(). Writing one of the two fields directly could leave them disagreeing.
    return ReferenceID(m_processOutId, m_processOut);
}

void TpdExportLog::SetProcessOutID(TObjectID v)
{
    SetReference(m_processOutId, m_processOut, v);
}

TpdProcessOut *TpdExportLog::ProcessOut()
{
    return GetReference(m_processOut, m_processOutId);
}

QString TpdExportLog::Address()
{
    // The id is tested first, so a log row without a procedure gives an empty text and nothing is
    // loaded.
    return ProcessOutID().isNull() ? QString() : ProcessOut()->Address();
}

QString TpdExportLog::ProcessOutName()
{
    if (ProcessOutID().isNull())
        return QString();
    // An out-procedure may belong to no process; the name is then empty.
    TpdProcessIn *process = ProcessOut()->GetProcessIn();
    return process ? process->Name() : QString();
}

TpdImportLog::TpdImportLog(TFWObject *owner)
    : TpdExchangeLog(owner)
{
}

TObjectID TpdImportLog::ProcessInID()
{
    return ReferenceID(m_processInId, m_processIn);
}

void TpdImportLog::SetProcessInID(TObjectID v)
{
    SetReference(m_processInId, m_processIn, v);
}

TpdProcessIn *TpdImportLog::ProcessIn()
{
    return GetReference(m_processIn, m_processInId);
}

QString TpdImportLog::Kod()
{
    return ProcessInID().isNull() ? QString() : ProcessIn()->Kod();
}

QString TpdImportLog::Name()
{
    return ProcessInID().isNull() ? QString() : ProcessIn()->Name();
}

TdmImportLog::TdmImportLog(TDMSession *session)
    : TdmExchangeLog(session, &TpdImportLog::staticMetaObject, QStringLiteral("ProcessInID"),
          QStringLiteral("process_in_id"), QStringLiteral("FLOW_PROCESS_IN"), QStringLiteral("ProcessImportID"),
          QStringLiteral("process_import_id"))
{
}

void EnsureExchangeConnected(TDMSession *session)
{
    if (!session)
        throw EFWError(ExchangeFolderNotSetText());
    if (session->Connected())
        return;
    // The connection's own error text is replaced: the caller sees either the missing-folder text
    // or the folder that could not be opened.
    try {
        session->Connect();
    } catch (const EFWError &) {
        // Without a folder the text would end in an empty folder name.
        if (ExchangeFolder().isEmpty())
            throw EFWError(ExchangeFolderNotSetText());
        throw EFWError(QStringLiteral("Ошибка при подключении к базе данных в каталоге ") + ExchangeFolder());
    }
}

QString ExchangeFolderNotSetText()
{
    return QStringLiteral("Не задан каталог базы обмена");
}

TProcessChooser &ImportProcessChooser()
{
    // One chooser serves the whole program and is returned by reference so that it can be
    // assigned. It starts empty, so callers must test it before calling, as RunImportQueue does.
    static TProcessChooser chooser;
    return chooser;
}

namespace {

// Keeps the main session's progress callback aside for a run and gives it back at the end.
class QueueProgressScope
{
public:
    explicit QueueProgressScope(TDMSession *main)
        : m_main(main)
    {
        // With the callback taken off the session, code that looks for it there during the run
        // finds none; only report() reaches the saved one.
        if (m_main) {
            m_saved = m_main->OnProgress;
            m_main->OnProgress = nullptr;
        }
    }
    ~QueueProgressScope()
    {
        if (!m_main)
            return;
        m_main->OnProgress = m_saved;
        // The callback is back in place before this last call, which reports an empty text and
        // zero progress. Running in the destructor, it also happens when the run ends by an
        // exception.
        if (m_saved) {
            bool cancel = false;
            m_saved(nullptr, QString(), cancel, 0, 0);
        }
    }
    void report(const QString &text, int done, int count) const
    {
        if (!m_saved)
            return;
        bool cancel = false;
        // The percentage is a whole number rounded down: 3 of 8 gives 300 / 8 = 37. A count of
        // zero gives 0 instead of a division by zero.
        m_saved(nullptr, text, cancel, count ? done * 100 / count : 0, done);
    }

private:
    TDMSession *m_main;
    TProgressEvent m_saved;
};

// Gives all before the last slash, after turning backslashes round: C:\out\a.xml becomes C:/out. A
// path without a slash gives an empty text, which the folder test in checkExportRow then refuses.
QString exportFolderOf(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int slash = int(p.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QString() : p.left(slash);
}

// The checks that stop the run before anything of a row is done.
void checkExportRow(TpdExport *row, TpdProcessOut *out)
{
    // In bundle mode the file itself must already exist and the address is not looked at.
    // Otherwise only the parent folders are tested: for D:/out/shop it is D:/out that must exist,
    // while the message names the full path.
    if (BundleMode()) {
        if (!out->FilePath().isEmpty() && !FileExistsEx(out->FilePath(), true))
            throw EFWError(QStringLiteral("Файл ") + out->FilePath() + QStringLiteral(" не существует"));
        return;
    }
    const QString address = row->Address();
    if (!address.isEmpty() && !QFileInfo(exportFolderOf(address)).isDir())
        throw EFWError(QStringLiteral("Директория ") + address + QStringLiteral(" не существует"));
    if (!out->FilePath().isEmpty() && !QFileInfo(exportFolderOf(out->FilePath())).isDir())
        throw EFWError(QStringLiteral("Директория ") + out->FilePath() + QStringLiteral(" не существует"));
}

// One export run: the open group and the log rows.
class ExportQueueRun
{
public:
    ExportQueueRun(TDMSession *main, TDMSession *exchange)
        : m_main(main)
        , m_exchange(exchange)
    {
    }

    // Closes the open group and opens one for the row when its address or archive name differ.
    void enterGroup(const QString &address, const QString &fileName)
    {
        // Only the open group is compared, so the rows of one address must arrive next to each
        // other; RunExportQueue sorts by address for this.
        if (m_open && address == m_address && fileName == m_fileName)
            return;
        // Must run before the two fields below are overwritten, because closing archives under the
        // old address and name. If it raises, the new group is not opened.
        closeGroup();
        m_address = address;
        m_fileName = fileName;
        m_open = true;
        // Rows without an address produce no archive, so the exchange database is left alone for
        // them.
        if (!m_address.isEmpty())
            ResetExchangeDatabase();
    }

    // Archives the group's exchange database, then commits the group's work on the main session.
    void closeGroup()
    {
        if (!m_open)
            return;
        // Cleared before the work below, so that after a failure another call does not try to
        // archive the same group again.
        m_open = false;
        if (m_address.isEmpty()) {
            m_main->Commit();
            return;
        }
        try {
            EnsureExchangeConnected(m_exchange);
            // The order matters: exchange data is committed, then archived, and only then does the
            // main session make the removal of the queue rows permanent. Committing the main
            // session earlier could lose rows whose archive was never written.
            m_exchange->Commit();
            SaveExchangeDatabase(m_address, true, m_fileName);
        } catch (const EFWError &e) {
            // Brings back the queue rows deleted by the group and drops their success lines. The
            // failure lines are therefore written after it and need a commit of their own before
            // the exception leaves.
            m_main->Rollback();
            for (const Done &d : m_done)
                writeLog(d.outId, d.queueId, d.docId,
                    d.description + QStringLiteral(". Экспорт был прерван. Архив не сохранён: ") + e.message());
            m_done.clear();
            m_main->Commit();
            throw EFWError(QStringLiteral("Архив обмена в ") + m_address + QStringLiteral(" не сохранён: ") + e.message());
        }
        m_done.clear();
        m_main->Commit();
    }

    // Exports one row of the first pass; false when the user cancelled.
    bool exportRow(TpdExport *row, TpdProcessOut *out)
    {
        // Each row gets its own savepoint, so undoRow can take back one failed row while the
        // earlier rows of the group stay. The exchange session gets one only when the group has an
        // address.
        ExecInTransaction(m_main, QStringLiteral("SAVEPOINT FLOW_EXPORT_ROW"));
        if (!m_address.isEmpty())
            ExecInTransaction(m_exchange, QStringLiteral("SAVEPOINT FLOW_EXPORT_ROW"));
        // Copied before the procedure runs, because the texts and ids are still needed after
        // row->Delete() and again if the archive fails later.
        const Done done {out->GetID(), row->GetID(), row->DocID(), row->Description()};
        try {
            const QString proc =
                out->ProcExport().isEmpty() ? QStringLiteral("ExportToExpImpSession") : out->ProcExport();
            TFlowExportFactory::Instance()->Execute(
                proc, m_exchange, row->DocID(), out->GetID(), out->Info(), nullptr, out);
            // The archive carries its own import queue: the next process's code saved here is what
            // RunImportQueue looks up on the receiving side.
            if (!m_address.isEmpty()) {
                std::unique_ptr<TpdImport> queued(new TpdImport(m_exchange));
                queued->SetKodProcessIn(out->KodNextProcess());
                queued->SetName(row->ProcessOutName() + QStringLiteral(" ") + row->Description());
                queued->SetDocID(row->DocID());
                queued->Save();
            }
            writeLog(done.outId, done.queueId, done.docId, done.description + QStringLiteral(". Экспорт прошёл успешно"));
            row->Delete();
            // Added last, so a row whose log line or deletion failed, and was undone, is not taken
            // for an exported one.
            m_done << done;
            return true;
        } catch (const TIgnorExportException &e) {
            // The undo comes before the log line; in the other order the rollback to the savepoint
            // would remove the line as well.
            undoRow();
            writeLog(done.outId, done.queueId, done.docId,
                done.description + QStringLiteral(". Экспорт был прерван. ") + e.message());
            // Kept for RunExportQueue, which first closes the group, so that the rows done so far
            // are archived and committed, and then raises this text.
            m_cancel = e.message();
            return false;
        } catch (const EAbort &) {
            // An EAbort is passed on without a log line, unlike the other two cases.
            undoRow();
            throw;
        } catch (const EFWError &e) {
            undoRow();
            writeLog(done.outId, done.queueId, done.docId,
                done.description + QStringLiteral(". Экспорт был прерван. ") + e.message());
            // True means that the run may go on, not that the row succeeded. The queue row is back
            // through the savepoint and waits for a later run.
            return true;
        }
    }

    void writeLog(TObjectID outId, TObjectID queueId, TObjectID docId, const QString &text)
    {
        std::unique_ptr<TpdExportLog> log(new TpdExportLog(m_main));
        log->SetProcessOutID(outId);
        log->SetProcessExportID(queueId);
        log->SetDocID(docId);
        log->SetDescription(text);
        log->Save();
    }

    QString cancelMessage() const { return m_cancel; }

private:
    struct Done
    {
        TObjectID outId;
        TObjectID queueId;
        TObjectID docId;
        QString description;
    };

    void undoRow()
    {
        ExecInTransaction(m_main, QStringLiteral("ROLLBACK TO SAVEPOINT FLOW_EXPORT_ROW"));
        // Mirrors exportRow, which sets no exchange savepoint for an empty address. The session
        // must also still be connected for the statement to run.
        if (!m_address.isEmpty() && m_exchange->Connected())
            ExecInTransaction(m_exchange, QStringLiteral("ROLLBACK TO SAVEPOINT FLOW_EXPORT_ROW"));
    }

    TDMSession *m_main;
    TDMSession *m_exchange;
    bool m_open = false;
    QString m_address;
    QString m_fileName;
    QList<Done> m_done;
    QString m_cancel;
};

// Locks a queue row for this run: false when another workstation holds it or it is gone.
bool lockExportRow(TDMSession *main, TpdExport *row)
{
    auto *sql = qobject_cast<TSQLSession *>(main);
    // A main session that is not a TSQLSession offers no LockRow, so the row counts as locked.
    // Otherwise only the result 0 lets the row through.
    return !sql || sql->LockRow(QStringLiteral("flow_export"), QStringLiteral("id"), row) == 0;
}

// The second pass: the procedure, then status 4 for the document; a failure keeps the row.
void exportToXmlRow(ExportQueueRun &run, TDMSession *main, TDMSession *exchange, TpdExport *row, TpdProcessOut *out)
{
    try {
        // No default procedure is needed here, since only rows whose ProcExport contains "ToXml"
        // reach this function.
        TFlowExportFactory::Instance()->Execute(
            out->ProcExport(), exchange, row->DocID(), out->GetID(), out->Info(), nullptr, out);
        // A missing process or an unknown class name gives null; the status step is then skipped
        // and the export still counts as successful. The same holds for a document that is not a
        // TpdFlowDoc.
        TPDClass cls = out->GetProcessIn() ? FindPDClass(out->GetProcessIn()->PDSClass()) : nullptr;
        if (cls) {
            std::unique_ptr<TPDObject> doc(TPDObject::CreateById(cls, main, row->DocID()));
            if (auto *flowDoc = qobject_cast<TpdFlowDoc *>(doc.get())) {
                flowDoc->SetStatus(4);
                flowDoc->Save();
            }
        }
        run.writeLog(out->GetID(), row->GetID(), row->DocID(),
            row->Description() + QStringLiteral(". Экспорт прошёл успешно"));
        row->Delete();
        // Unlike the first pass, each row is committed by itself, so a later failure cannot undo
        // it.
        main->Commit();
    } catch (const EAbort &) {
        main->Rollback();
        throw;
    } catch (const EFWError &e) {
        // Takes back the new status, the log line and the deletion together; the failure line is
        // then written and committed separately.
        main->Rollback();
        run.writeLog(out->GetID(), row->GetID(), row->DocID(),
            row->Description() + QStringLiteral(". Экспорт был прерван. ") + e.message());
        main->Commit();
    }
}

} // namespace

void RunExportQueue(TPDList *list)
{
    TDMSession *main = MainSession();
    TDMSession *exchange = ExchangeSession();
    std::unique_ptr<TPDList> own;
    if (!list) {
        // A list made here is freed at the end of the run; one passed in stays the caller's.
        own.reset(TPDList::CreateAll(main, &TpdExport::staticMetaObject));
        list = own.get();
    }
    // Address comes first so that enterGroup sees the rows of one recipient together. A list
    // passed in is reordered as well.
    list->Sort(QStringLiteral("Address;ProcessOut.Name;ProcessOut.FilePath;ProcessOut.OrgKod"), false);
    ShowWaitForm();
    // A local object hides the wait form on every way out, exceptions included. It is declared
    // before the progress scope, so the callback is restored before the form goes.
    struct HideWait
    {
        ~HideWait() { HideWaitForm(); }
    } hideWait;
    QueueProgressScope progress(main);
    QList<TpdExport *> rows;
    for (int i = 0; i < list->Count(); ++i)
        rows << static_cast<TpdExport *>(list->Item(i));

    ExportQueueRun run(main, exchange);
    QList<TpdExport *> second;
    for (int i = 0; i < rows.size(); ++i) {
        TpdExport *row = rows.at(i);
        TpdProcessOut *out = row->ProcessOut();
        // Rows without an out-procedure are passed over without a log line and stay queued.
        if (!out)
            continue;
        checkExportRow(row, out);
        // Second-pass rows have passed the path checks already, but are locked only when their
        // turn comes.
        if (out->ProcExport().contains(QLatin1String("ToXml"))) {
            second << row;
            continue;
        }
        run.enterGroup(row->Address(), out->FileName());
        progress.report(QStringLiteral("Экспорт"), i + 1, int(rows.size()));
        if (!lockExportRow(main, row))
            continue;
        if (!run.exportRow(row, out)) {
            run.closeGroup();
            throw EFWError(run.cancelMessage());
        }
    }
    // Must come before the second pass: a failure in exportToXmlRow rolls back the whole main
    // transaction, which would take the last group's uncommitted work with it.
    run.closeGroup();
    for (TpdExport *row : second) {
        if (!lockExportRow(main, row))
            continue;
        exportToXmlRow(run, main, exchange, row, row->ProcessOut());
    }
    // Ends the main transaction also when no group was opened or the last rows were skipped.
    main->Commit();
}

void RunImportQueue(TPDList *list)
{
    TDMSession *exchange = ExchangeSession();
    // Connected first, because the list below is read from the exchange session.
    EnsureExchangeConnected(exchange);
    TDMSession *main = MainSession();
    std::unique_ptr<TPDList> own;
    if (!list) {
        own.reset(TPDList::CreateAll(exchange, &TpdImport::staticMetaObject));
        list = own.get();
    }
    QueueProgressScope progress(main);
    // Rows are deleted as they succeed, so the walk goes over a fixed set of them.
    QList<TpdImport *> rows;
    for (int i = 0; i < list->Count(); ++i)
        rows << static_cast<TpdImport *>(list->Item(i));
    for (int i = 0; i < rows.size(); ++i) {
        TpdImport *row = rows.at(i);
        // The lines below rely on getting an object even for an unknown code; its null id is what
        // marks the miss.
        std::unique_ptr<TpdProcessIn> process(TpdProcessIn::CreateByKod(main, row->KodProcessIn()));
        progress.report(QStringLiteral("Импорт"), i + 1, int(rows.size()));
        std::unique_ptr<TpdImportLog> log(new TpdImportLog(main));
        log->SetProcessInID(process->GetID());
        log->SetProcessImportID(row->GetID());
        log->SetDocID(row->DocID());
        // Rolling back the exchange session keeps the row queued, and rolling back the main one
        // drops the half-imported document. Only then is the log saved and committed, so that it
        // outlives both.
        const auto fail = [&](const QString &message) {
            exchange->Rollback();
            main->Rollback();
            log->SetDescription(row->Name() + QStringLiteral(" Импорт был прерван. ") + message);
            log->Save();
            main->Commit();
        };
        try {
            if (process->GetID().isNull()) {
                const QString code = row->KodProcessIn();
                const TObjectID chosen = ImportProcessChooser()
                    ? ImportProcessChooser()(QStringLiteral("Процесс с кодом ") + code
                          + QStringLiteral(" не найден. Выберите из списка."))
                    : TObjectID();
                // Reached when no chooser is installed or the user picked nothing. It fails this
                // row only, and the loop goes on with the next.
                if (chosen.isNull())
                    throw EFWError(QStringLiteral("Бизнес процесс с кодом ") + code + QStringLiteral(" не найден"));
                process->Load(chosen);
                // The log was given the null id of the unknown process above, so it must be set
                // again after the choice.
                log->SetProcessInID(process->GetID());
            }
            const QString proc =
                process->ProcImport().isEmpty() ? QStringLiteral("ImportFromExpImpSession") : process->ProcImport();
            TFlowImportFactory::Instance()->Execute(proc, row->DocID(), process->GetID());
            log->SetDescription(row->Name() + QStringLiteral(" Импорт прошёл успешно"));
            log->Save();
            row->Delete();
            // The main session is committed first: if the exchange commit then fails, the document
            // is in and the row merely stays queued. In the reverse order the row could be gone
            // without its document.
            main->Commit();
            exchange->Commit();
        } catch (const TIgnorExportException &e) {
            // A cancel is logged like a failure and then ends the run; rows imported before it are
            // already committed and stay so.
            fail(e.message());
            throw EFWError(e.message());
        } catch (const EAbort &e) {
            // Here an EAbort is logged before it is passed on, which the export does not do.
            fail(e.message());
            throw;
        } catch (const EFWError &e) {
            // Nothing is raised again, so the next row is tried.
            fail(e.message());
        }
    }
}

// Pairs each class with the mapper that knows its table. TpdExport, which RunExportQueue lists, is
// not registered here.
void RegisterExchangeClasses()
{
    RegisterClassOnce(&TpdFlowMailExport::staticMetaObject, QStringLiteral("Список адресов рассылки"),
        &TdmFlowMailExport::staticMetaObject);
    RegisterClassOnce(&TpdExportLog::staticMetaObject, QStringLiteral("Лог экспорта"), &TdmExportLog::staticMetaObject);
    RegisterClassOnce(&TpdImportLog::staticMetaObject, QStringLiteral("Лог импорта"), &TdmImportLog::staticMetaObject);
    RegisterClassOnce(&TpdImport::staticMetaObject, QStringLiteral("Импорт"), &TdmImport::staticMetaObject);
}
