// Copying whole lists of domain objects between two database sessions.
#include "fw_procedures.h"

#include "dmsession.h"
#include "fw.h"
#include <core/base/fw_exceptions.h>
#include "fw_list.h"

#include <cmath>
#include <memory>

namespace {

// Takes a session's progress handler off for a run and puts it back (with the closing call
// of no text and zeros) on every path.
class ProgressRun
{
public:
    explicit ProgressRun(TDMSession *session)
        : m_session(session)
        , m_handler(std::move(session->OnProgress))
    {
        // Moving from the handler does not promise to leave it empty, so it is cleared explicitly.
        session->OnProgress = nullptr;
    }
    ~ProgressRun()
    {
        m_session->OnProgress = m_handler;
        if (m_handler) {
            bool cancel = false;
            // An exception leaving a destructor would end the program, above all while another one
            // is already unwinding.
            try {
                m_handler(nullptr, QString(), cancel, 0, 0);
            } catch (...) {
                // The closing call only ends the progress display.
            }
        }
    }
    ProgressRun(const ProgressRun &) = delete;
    ProgressRun &operator=(const ProgressRun &) = delete;

    void step(const QString &text, int position, int count)
    {
        if (!m_handler)
            return;
        bool cancel = false;
        // Counts the current item as done: with 3 items the steps give 33, 67 and 100. The count
        // must not be zero, which holds because the callers step only inside their loops.
        const int percent = int(std::lround((double(position) * 100 + 100) / count));
        m_handler(nullptr, text, cancel, percent, position + 1);
        // Cancelling travels as an exception so that the caller's catch rolls the target back.
        if (cancel)
            throw TIgnorExportException();
    }

private:
    TDMSession *m_session;
    TProgressEvent m_handler;
};

void copyInto(TDMSession *target, TPDClass itemClass, TPDObject *source, bool asNew)
{
    // Each copy is freed once saved, or when copying or saving throws, so a long list does not
    // pile up objects under the target.
    std::unique_ptr<TPDObject> copy(TPDObject::Create(itemClass, target));
    copy->CopyFrom(source, true, asNew);
    copy->Save();
}

} // namespace

void ExportPDList(TPDList *list, TDMSession *source, TDMSession *target, bool asNew, const QString &folder,
                  TPDClass itemClass, const TAfterExportProc &afterExport, const TBeforeExportProc &beforeExport)
{
    if (beforeExport)
        beforeExport();
    {
        // The inner block ends before afterExport, so the session has its progress handler back by
        // then.
        ProgressRun progress(source);
        try {
            target->BeforeExecute();
            // A null list counts as empty: nothing is copied, but the commit and afterExport still
            // run.
            const int count = list ? list->Count() : 0;
            for (int i = 0; i < count; ++i) {
                progress.step(QStringLiteral("Экспорт"), i, count);
                copyInto(target, itemClass, list->Item(i), asNew);
            }
            target->Commit();
        } catch (...) {
            // Half an export must not reach the target with a later commit.
            target->Rollback();
            throw;
        }
    }
    if (afterExport)
        afterExport(folder, false, nullptr);
}

void ImportPDList(TDMSession *target, TDMSession *source, const QString &fileName, bool asNew, TPDClass listClass,
                  TPDClass itemClass, const TOpenFileProc &openFile, const QString &userName)
{
    if (fileName.isEmpty())
        return;
    source->Disconnect();
    source->UserName = userName;
    // Refusing here ends the import quietly, with the source already disconnected and its user
    // name changed.
    if (openFile && !openFile(source, fileName))
        return;
    try {
        source->Connect();
    } catch (const EFWError &) {
        throw EFWError(QStringLiteral("Ошибка при подключении к базе данных в файле ") + fileName);
    }
    try {
        // The list is loaded before the target's progress handler is taken off, and the whole of
        // it is in memory before the first copy is saved.
        std::unique_ptr<TPDList> list(TPDList::CreateAll(source, itemClass, listClass));
        ProgressRun progress(target);
        const int count = list->Count();
        for (int i = 0; i < count; ++i) {
            copyInto(target, itemClass, list->Item(i), asNew);
            progress.step(QStringLiteral("Импорт"), i, count);
        }
    } catch (const TIgnorExportException &e) {
        target->Rollback();
        throw TIgnorExportException(e.message());
    } catch (...) {
        target->Rollback();
        throw EFWError(QStringLiteral("Ошибка импорта."));
    }
    target->Commit();
}
