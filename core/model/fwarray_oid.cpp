// Sorted map from object id to an owned object.
#include "fwarray_oid.h"

#include "fwarray_search.h"

#include <QObject>

// Keeps objects in a list sorted by raw id and owns them: replacing, removing or clearing deletes
// the object held. An entry is changed or taken out before its object is deleted, so a destructor
// that calls back does not find the dying object.
TSparseOIDArray::~TSparseOIDArray()
{
    Clear();
}

QObject *TSparseOIDArray::Find(TObjectID key)
{
    const auto r = fwarray::search(m_entries, key.raw, m_lastHit);
    return r.found ? m_entries.at(r.index).value : nullptr;
}

void TSparseOIDArray::Put(TObjectID key, QObject *value)
{
    if (!value) {
        Remove(key);
        return;
    }
    const auto r = fwarray::search(m_entries, key.raw, m_lastHit);
    if (r.found) {
        QObject *old = m_entries[r.index].value;
        m_entries[r.index].value = value;
        // Putting the same object again must not delete it, since the entry still points to it.
        if (old != value)
            delete old;
        return;
    }
    m_entries.insert(r.index, TSparseOIDArrayEntry{key.raw, value});
}

void TSparseOIDArray::Remove(TObjectID key)
{
    const auto r = fwarray::search(m_entries, key.raw, m_lastHit);
    m_lastHit = -1;
    if (!r.found)
        return;
    QObject *old = m_entries.at(r.index).value;
    m_entries.removeAt(r.index);
    delete old;
}

void TSparseOIDArray::Clear()
{
    m_lastHit = -1;
    // Working from the end shifts no entries, and the repeated check also takes in entries added
    // by a destructor.
    while (!m_entries.isEmpty()) {
        QObject *old = m_entries.last().value;
        m_entries.removeLast();
        delete old;
    }
}
