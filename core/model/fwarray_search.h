// The one search procedure of the sorted maps: last-hit index, then bisection.
#pragma once

#include <QList>

namespace fwarray {

// Result of a search: found at index, or the place where the key would be inserted.
struct SearchResult
{
    bool found = false;
    int index = 0; // found: the entry; not found: the insertion place (count = append)
};

// Searches entries sorted ascending by `key`; `lastHit` is the remembered index (-1 none).
template<typename Entry, typename Key>
SearchResult search(const QList<Entry> &entries, const Key &key, int &lastHit)
{
    if (lastHit >= 0 && lastHit < entries.size() && entries.at(lastHit).key == key)
        return {true, lastHit};
    lastHit = -1;
    int low = 0;
    int high = int(entries.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const Key &k = entries.at(middle).key;
        if (key < k) {
            high = middle - 1;
        } else if (k < key) {
            low = middle + 1;
        } else {
            lastHit = middle;
            return {true, middle};
        }
    }
    return {false, low};
}

} // namespace fwarray
