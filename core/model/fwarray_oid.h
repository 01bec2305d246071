// Sorted map from object id to an owned object (the identity cache of a mapper).
#pragma once

#include <core/base/fw_types.h>

#include <QList>

class QObject;

class TSparseOIDArrayEntry
{
public:
    qint64 key = 0;
    QObject *value = nullptr;
};

// Keys are the scaled 64-bit ids compared as signed numbers; values are owned: replaced
// and removed values are freed.
class TSparseOIDArray
{
public:
    TSparseOIDArray() = default;
    ~TSparseOIDArray();
    TSparseOIDArray(const TSparseOIDArray &) = delete;
    TSparseOIDArray &operator=(const TSparseOIDArray &) = delete;

    QObject *Find(TObjectID key);
    // Puts a value under the key; a null value removes the entry.
    void Put(TObjectID key, QObject *value);
    void Remove(TObjectID key);
    void Clear();
    int Count() const { return int(m_entries.size()); }
    QObject *Value(int position) const { return m_entries.at(position).value; }
    TObjectID Key(int position) const { return TObjectID::fromRaw(m_entries.at(position).key); }

private:
    QList<TSparseOIDArrayEntry> m_entries;
    int m_lastHit = -1;
};
