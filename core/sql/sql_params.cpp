// Statement parameters and the SQL monitor's listeners.
#include "sql_params.h"

#include <core/base/fw_types.h>

#include <atomic>
#include <memory>

// Keeps statement parameters in an owning list and passes statement texts to a process-wide list
// of monitor listeners. Clearing or destroying a collection deletes its parameters, so pointers
// got from Add or FindParam die with it. Adding and clearing draw a new stamp, which marks
// anything worked out from the old parameters as stale. NotifySQLMonitor calls the listeners in
// the order they were added and withholds secret parameters from them.
TSQLParams::~TSQLParams()
{
    Clear();
}

TSQLParam *TSQLParams::FindParam(const QString &name) const
{
    for (TSQLParam *p : m_items) {
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return nullptr;
}

// Names are not checked for duplicates; when two match, FindParam returns the one added first.
TSQLParam *TSQLParams::Add(const QString &name)
{
    auto *p = new TSQLParam;
    p->Name = name;
    p->ID = m_nextId++;
    m_items.append(p);
    Changed();
    return p;
}

void TSQLParams::Clear()
{
    qDeleteAll(m_items);
    m_items.clear();
    m_nextId = 0;
    Changed();
}

void TSQLParams::Changed()
{
    // One counter serves all collections, so two changes never draw the same number. It is
    // incremented before use, which leaves 0 to collections that have never changed.
    static std::atomic<quint64> last {0};
    m_stamp = ++last;
}

namespace {

struct MonitorEntry
{
    int handle = 0;
    TSQLMonitorEvent event;
    bool removed = false;
};

struct MonitorListeners
{
    QList<std::shared_ptr<MonitorEntry>> entries;
    int lastHandle = 0;
};

MonitorListeners &listeners()
{
    static MonitorListeners all;
    return all;
}

} // namespace

int AddSQLMonitorListener(TSQLMonitorEvent listener)
{
    if (!listener)
        return 0;
    MonitorListeners &all = listeners();
    auto entry = std::make_shared<MonitorEntry>();
    // Handles start at 1, so 0 can stand for no listener.
    entry->handle = ++all.lastHandle;
    entry->event = std::move(listener);
    all.entries.append(entry);
    return entry->handle;
}

void RemoveSQLMonitorListener(int handle)
{
    QList<std::shared_ptr<MonitorEntry>> &entries = listeners().entries;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i)->handle == handle) {
            // A notification running now holds its own reference and skips the entry.
            entries.at(i)->removed = true;
            entries.removeAt(i);
            return;
        }
    }
}

void TSQLMonitorListener::Listen(TSQLMonitorEvent listener)
{
    Stop();
    m_handle = AddSQLMonitorListener(std::move(listener));
}

void TSQLMonitorListener::Stop()
{
    if (m_handle != 0)
        RemoveSQLMonitorListener(m_handle);
    m_handle = 0;
}

void NotifySQLMonitor(QObject *sender, const QString &text, const QString &fileName, const TSQLParams *params,
                      TPDObject *object)
{
    if (listeners().entries.isEmpty())
        return;
    // The round works on a copy, so that listeners may add and remove listeners meanwhile.
    const QList<std::shared_ptr<MonitorEntry>> round = listeners().entries;
    // The list is copied only when it holds a secret; otherwise listeners get the caller's own
    // parameters, or null.
    bool secret = false;
    for (int i = 0; params && i < params->Count() && !secret; ++i)
        secret = params->Item(i)->Secret;
    TSQLParams shown;
    if (secret) {
        for (int i = 0; i < params->Count(); ++i) {
            const TSQLParam *p = params->Item(i);
            if (p->Secret)
                continue;
            // The assignment also copies the ID, so with IDs 0, 1 and 2 and a secret at 1,
            // listeners see 0 and 2. The copy lives only until this call returns.
            TSQLParam *copy = shown.Add(p->Name);
            *copy = *p;
        }
    }
    for (const std::shared_ptr<MonitorEntry> &entry : round) {
        if (!entry->removed)
            entry->event(sender, text, fileName, secret ? &shown : params, object);
    }
}

TSQLParam *AddParam(TSQLParams &params, const QString &name, TFieldType type, const QVariant &value)
{
    // Add draws the stamp before the type is set, so code that retypes the parameter later must
    // call Changed.
    TSQLParam *p = params.Add(name);
    p->DataType = type;
    p->Value = value;
    return p;
}

TSQLParam *AddIdParam(TSQLParams &params, const QString &name, TObjectID id)
{
    return AddParam(params, name, TFieldType::Float, QVariant::fromValue(id));
}

// An int 5 gives Integer and 2.5 gives Float, while a bool or an empty variant falls through to
// String.
TFieldType BoundFieldType(const QVariant &value)
{
    const QMetaType t = value.metaType();
    if (t == QMetaType::fromType<TDateTime>())
        return TFieldType::DateTime;
    if (t == QMetaType::fromType<TObjectID>() || t.id() == QMetaType::Double)
        return TFieldType::Float;
    if (t.id() == QMetaType::Int || t.id() == QMetaType::LongLong)
        return TFieldType::Integer;
    return TFieldType::String;
}

void AddBoundParams(TSQLParams &params, const QList<QPair<QString, QVariant>> &values)
{
    for (const auto &[name, value] : values)
        AddParam(params, name, BoundFieldType(value), value);
}
