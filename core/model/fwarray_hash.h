// Sorted map from a name to a text (the base of the bundle of named texts).
#pragma once

#include <QList>
#include <QString>

class TStringHashEntry
{
public:
    QString key;
    QString value;
};

// Despite the name the entries are one ordered list searched by bisection. Keys are
// case-sensitive; putting the empty text removes the key.
class TStringHash
{
public:
    virtual ~TStringHash() = default;

    QString Find(const QString &key);
    void Put(const QString &key, const QString &value);
    void Clear();
    int Count() const { return int(m_entries.size()); }
    QString Name(int position) const { return m_entries.at(position).key; }
    QString Text(int position) const { return m_entries.at(position).value; }

private:
    QList<TStringHashEntry> m_entries;
    int m_lastHit = -1;
};
