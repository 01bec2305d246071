// The import queue of the exchange database, the export and import logs, and the import run.
#include "flow_exchange_queue.h"

#include "flow_mail_export.h"

#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common.h>

#include <memory>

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

TpdExportLog::TpdExportLog(TFWObject *owner)
    : TPDObject(owner)
{
}

TdmExportLog::TdmExportLog(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdExportLog::staticMetaObject;
    AddField(c, QStringLiteral("ProcessOutID"), QStringLiteral("process_out_id"), QStringLiteral("FLOW_PROCESS_OUT"));
    AddField(c, QStringLiteral("ProcessExportID"), QStringLiteral("process_export_id"));
    AddField(c, QStringLiteral("Description"), QStringLiteral("description"), QString(), 2000);
    AddField(c, QStringLiteral("FilePath"), QStringLiteral("file_path"), QString(), 250);
    AddField(c, QStringLiteral("DocID"), QStringLiteral("doc_id"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

TpdImportLog::TpdImportLog(TFWObject *owner)
    : TPDObject(owner)
{
}

TdmImportLog::TdmImportLog(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdImportLog::staticMetaObject;
    AddField(c, QStringLiteral("ProcessInID"), QStringLiteral("process_in_id"), QStringLiteral("FLOW_PROCESS_IN"));
    AddField(c, QStringLiteral("ProcessImportID"), QStringLiteral("process_import_id"));
    AddField(c, QStringLiteral("Description"), QStringLiteral("description"), QString(), 2000);
    AddField(c, QStringLiteral("FilePath"), QStringLiteral("file_path"), QString(), 250);
    AddField(c, QStringLiteral("DocID"), QStringLiteral("doc_id"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

void EnsureExchangeConnected(TDMSession *session)
{
    if (!session)
        throw EFWError(QStringLiteral("Ошибка при подключении к базе данных в каталоге ") + ExchangeFolder());
    if (session->Connected())
        return;
    try {
        session->Connect();
    } catch (const EFWError &) {
        throw EFWError(QStringLiteral("Ошибка при подключении к базе данных в каталоге ") + ExchangeFolder());
    }
}

TProcessChooser &ImportProcessChooser()
{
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
        m_saved(nullptr, text, cancel, count ? done * 100 / count : 0, done);
    }

private:
    TDMSession *m_main;
    TProgressEvent m_saved;
};

} // namespace

void RunImportQueue(TPDList *list)
{
    TDMSession *exchange = ExchangeSession();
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
        std::unique_ptr<TpdProcessIn> process(TpdProcessIn::CreateByKod(main, row->KodProcessIn()));
        progress.report(QStringLiteral("Импорт"), i + 1, int(rows.size()));
        std::unique_ptr<TpdImportLog> log(new TpdImportLog(main));
        log->SetProcessInID(process->GetID());
        log->SetProcessImportID(row->GetID());
        log->SetDocID(row->DocID());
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
                if (chosen.isNull())
                    throw EFWError(QStringLiteral("Бизнес процесс с кодом ") + code + QStringLiteral(" не найден"));
                process->Load(chosen);
                log->SetProcessInID(process->GetID());
            }
            const QString proc =
                process->ProcImport().isEmpty() ? QStringLiteral("ImportFromExpImpSession") : process->ProcImport();
            TFlowImportFactory::Instance()->Execute(proc, row->DocID(), process->GetID());
            log->SetDescription(row->Name() + QStringLiteral(" Импорт прошёл успешно"));
            log->Save();
            row->Delete();
            main->Commit();
            exchange->Commit();
        } catch (const TIgnorExportException &e) {
            fail(e.message());
            throw EFWError(e.message());
        } catch (const EAbort &e) {
            fail(e.message());
            throw;
        } catch (const EFWError &e) {
            fail(e.message());
        }
    }
}

void RegisterExchangeClasses()
{
    RegisterClassOnce(&TpdFlowMailExport::staticMetaObject, QStringLiteral("Список адресов рассылки"),
        &TdmFlowMailExport::staticMetaObject);
    RegisterClassOnce(&TpdExportLog::staticMetaObject, QStringLiteral("Лог экспорта"), &TdmExportLog::staticMetaObject);
    RegisterClassOnce(&TpdImportLog::staticMetaObject, QStringLiteral("Лог импорта"), &TdmImportLog::staticMetaObject);
    RegisterClassOnce(&TpdImport::staticMetaObject, QString(), &TdmImport::staticMetaObject);
}
