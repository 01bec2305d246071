// Export and import of a list form's records through the local exchange database.
#include "list_exchange.h"

#include "form_base_db_grid.h"
#include "forms_list_registration.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_procedures.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>

#include <QAction>

#include <memory>

namespace {

// The wait window for the time of one exchange command.
class ListExchangeWait
{
public:
    ListExchangeWait() { ShowWaitForm(); }
    ~ListExchangeWait() { HideWaitForm(); }
    ListExchangeWait(const ListExchangeWait &) = delete;
    ListExchangeWait &operator=(const ListExchangeWait &) = delete;
};

TDMSession *listExchangeSession()
{
    TDMSession *session = ExchangeSession();
    if (!session)
        throw EFWError(QStringLiteral("Не задана база обмена"));
    return session;
}

} // namespace

void ExportListObjects(TFormBaseDBGrid *form)
{
    const TPDClass cls = form->GetPDClass();
    if (!cls)
        return;
    // The rows' objects of column-file mode live only for the visit: the ids are collected and
    // the objects loaded again into a list of their own.
    QList<TObjectID> ids;
    form->ForEachSelected(QVariant(), true, false, [&ids](TPDObject *object, const QVariant &) {
        if (object && object->HasID() && !ids.contains(object->GetID()))
            ids << object->GetID();
    });
    if (ids.isEmpty())
        return;
    TDMSession *source = form->GetSession();
    TDMSession *target = listExchangeSession();
    std::unique_ptr<TPDList> list(new TPDList(source));
    list->SetPDClass(cls);
    for (const TObjectID &id : std::as_const(ids))
        TPDObject::CreateById(cls, list.get(), id);
    ListExchangeWait wait;
    // Rows keep their ids in the exchange database, so that importing them back meets the
    // same rows again.
    ExportPDList(list.get(), source, target, false, ProgramFolder(), cls,
                 [](const QString &folder, bool withoutDialog, QObject *) {
                     SaveExchangeDatabase(folder, withoutDialog, QString());
                 },
                 [] { ResetExchangeDatabase(); });
}

void ImportListObjects(TFormBaseDBGrid *form)
{
    const TPDClass cls = form->GetPDClass();
    if (!cls)
        return;
    const QString archive = SelectZipFile();
    if (archive.isEmpty())
        return;
    TDMSession *exchange = listExchangeSession();
    {
        ListExchangeWait wait;
        TImportQuestionsScope questions;
        // The database file is replaced only while nobody is attached to it.
        exchange->Disconnect();
        if (!RestoreExchangeDatabase(archive))
            return;
        // The exchange session names the restored file already.
        ImportPDList(form->GetSession(), exchange, archive, false, nullptr, cls,
                     [](TDMSession *, const QString &) { return true; },
                     ActiveUser() ? ActiveUser()->Name() : QString());
    }
    form->RefreshExecute();
}

void BindListExchange(TFormBaseDBGrid *form)
{
    const auto bind = [form](const char *item, void (*run)(TFormBaseDBGrid *)) {
        QObject::connect(form->MenuItem(QLatin1String(item)), &QAction::triggered, form,
                         [form, run] { RunGuarded([form, run] { run(form); }); });
    };
    bind("miUnload", &ExportListObjects);
    bind("miExportObjects", &ExportListObjects);
    bind("miImportObjects", &ImportListObjects);
}
