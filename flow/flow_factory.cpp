// The procedure factories and the IS_FIN_PROCESS_IN accessors.
#include "flow_factory.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <refbooks/sprstd_pd_constants.h>

#include <memory>

// Keeps procedures under names and runs them for the steps of document processing, such as
// opening, closing, checking and export. Registration puts each procedure with its caption, class
// and revision into m_entries; Execute of a concrete factory fetches one by name through FindProc
// and calls it with that factory's own arguments. The shared instance of a factory is created,
// returned and dropped through accessInstance. The last two functions read and write the
// IS_FIN_PROCESS_IN constant, keeping the session's cache in step with the stored value.
TFlowProcFactory::~TFlowProcFactory() = default;

const TFlowItem *TFlowProcFactory::FindItem(const QString &name) const
{
    // The scan ignores case and stops at the first match, so of two procedures registered under
    // the same name the earlier one is used.
    for (const auto &entry : m_entries) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second.get();
    }
    return nullptr;
}

// Does not look for duplicates. Each item sits in its own shared allocation, so pointers given out
// by FindItem stay valid when the list grows.
void TFlowProcFactory::registerItem(const QString &name, std::any proc, const QString &caption, TPDClass pdClass,
                                    const QString &revision)
{
    m_entries.append({name, std::make_shared<TFlowItem>(std::move(proc), caption, pdClass, revision)});
}

// The strict form of FindItem: an unknown name raises an error telling the user to check the
// operation's settings, so the returned reference is usable at once.
const TFlowItem &TFlowProcFactory::requireItem(const QString &name) const
{
    const TFlowItem *item = FindItem(name);
    if (!item)
        throw EFWError(QStringLiteral("Процедура ") + name + QStringLiteral(" не найдена. Проверьте настройку операции."));
    return *item;
}

// Request 0 returns the current instance, which may be null; 1 creates it through make if there is
// none; 2 destroys it and so returns null. Any other number throws and leaves the slot as it was.
TFlowProcFactory *TFlowProcFactory::accessInstance(std::unique_ptr<TFlowProcFactory> &slot, int request,
                                                   const std::function<TFlowProcFactory *()> &make)
{
    switch (request) {
    case 0:
        break;
    case 1:
        if (!slot)
            slot.reset(make());
        break;
    case 2:
        slot.reset();
        break;
    default:
        throw EFWError(QStringLiteral("Illegal request %1 in AccessInstance").arg(request));
    }
    return slot.get();
}

// Does not return: it throws with the class name, to stop a factory from being constructed
// directly.
void TFlowProcFactory::refuseCreate(const char *className)
{
    throw EFWError(QStringLiteral("Access class %1 through Instance only").arg(QLatin1String(className)));
}

TObjectID TFlowExportFactory::Execute(const QString &name, TDMSession *session, TObjectID documentId,
                                      TObjectID secondId, const QString &params, TPDObject *document,
                                      TpdProcessOut *out) const
{
    // The order differs from that of Execute: params and document move ahead of the two ids. Both
    // ids have the same type, so the compiler would not notice them swapped.
    return FindProc(name)(session, params, document, documentId, secondId, out);
}

void TFlowOpenFactory::Execute(const QString &name, TPDObject *document, TObjectID processId, bool &cancel) const
{
    FindProc(name)(document, processId, cancel);
}

bool TFlowCloseFactory::Execute(const QString &name, TPDObject *document, TObjectID processId, bool &cancel) const
{
    return FindProc(name)(document, processId, cancel);
}

void TFlowImportFactory::Execute(const QString &name, TObjectID documentId, TObjectID processId) const
{
    FindProc(name)(documentId, processId);
}

// The document pointer is itself taken by reference here, unlike in the other factories, since the
// caller may have no document yet.
void TFlowCreateFactory::Execute(const QString &name, TPDObject *&document, TObjectID documentId,
                                 TObjectID processId, bool &cancel) const
{
    FindProc(name)(document, documentId, processId, cancel);
}

bool TFlowCheckFactory::Execute(const QString &name, TDMSession *session, TObjectID documentId,
                                const QString &params, TPDObject *document, TpdProcessOut *out, bool flag) const
{
    return FindProc(name)(session, params, document, documentId, out, flag);
}

bool TFlowUpdateDocFactory::Execute(const QString &name, TDMSession *session, const QVariant &value,
                                    const QString &params, TPDObject *document, TpdProcessOut *out) const
{
    return FindProc(name)(session, value, params, document, out);
}

int TFlowUpdateFactory::Execute(const QString &name, const QString &url, const QString &path, const QString &params,
                                TObjectID userId, TObjectID mailExportId, int onlyErrors) const
{
    return FindProc(name)(url, path, params, userId, mailExportId, onlyErrors);
}

void TFlowWireFactory::Execute(const QString &name, TPDObject *document, TPDList *lines) const
{
    FindProc(name)(document, lines);
}

namespace {

const QString &finProcessKey()
{
    static const QString key = QStringLiteral("IS_FIN_PROCESS_IN");
    return key;
}

} // namespace

bool GetIsFinProcessIn(TDMSession *session)
{
    TConstantsCache &cache = session->ConstantsCache();
    QString value = cache.Value(finProcessKey());
    // An empty string means "not cached". A constant that is stored empty therefore gets read
    // again on each call.
    if (value.isEmpty()) {
        std::unique_ptr<TpdConstantsList> list(TpdConstantsList::CreateGlobal(session));
        value = list->ReadValue(finProcessKey(), 0);
        cache.Put(finProcessKey(), value);
    }
    // Only the exact text "1" counts as true; "0", an empty value or anything else gives false.
    return value == QLatin1String("1");
}

void SetIsFinProcessIn(TDMSession *session, bool value)
{
    const QString text = value ? QStringLiteral("1") : QStringLiteral("0");
    std::unique_ptr<TpdConstantsList> list(TpdConstantsList::CreateGlobal(session));
    // Stored first and cached after: if the write throws, the cache does not show a value that was
    // never saved.
    list->WriteValue(finProcessKey(), text, 0);
    session->ConstantsCache().Put(finProcessKey(), text);
}
