// Sorted map from a name to an owned object.
#include "fwarray_str.h"

#include "fwarray_search.h"

#include <QObject>

// Keeps owned objects sorted by name, so that Find and Put share one bisection that remembers its
// last hit. A missed search yields the insertion place, which keeps the order without a sort.
TSparseStringArray::~TSparseStringArray()
{
    Clear();
}

QObject *TSparseStringArray::Find(const QString &key)
{
    const auto r = fwarray::search(m_entries, key, m_lastHit);
    return r.found ? m_entries.at(r.index).value : nullptr;
}

void TSparseStringArray::Put(const QString &key, QObject *value)
{
    const auto r = fwarray::search(m_entries, key, m_lastHit);
    if (r.found) {
        QObject *old = m_entries.at(r.index).value;
        if (value) {
            m_entries[r.index].value = value;
        } else {
            m_entries.removeAt(r.index);
            m_lastHit = -1;
        }
        // Putting the object already stored under the key must not free it.
        if (old != value)
            delete old;
        return;
    }
    if (value)
        m_entries.insert(r.index, TSparseStringArrayEntry{key, value});
}

void TSparseStringArray::Clear()
{
    m_lastHit = -1;
    while (!m_entries.isEmpty()) {
        QObject *old = m_entries.last().value;
        // Unlinked first, so the map holds no freed pointer.
        m_entries.removeLast();
        delete old;
    }
}
