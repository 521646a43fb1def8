/*
 * A set answers whether a key is known, and a queue gives the order of forgetting, counted from a
 * key's first sight.
 */
#include "feed/seenkeys.h"

bool SeenKeys::firstTime(const QStringList &keys) {
    bool first = true;
    for (const QString &key : keys) {
        if (m_keys.contains(key)) {
            first = false;
            continue;
        }
        m_keys.insert(key);
        m_order.enqueue(key);
    }
    while (m_order.size() > m_capacity)
        m_keys.remove(m_order.dequeue());
    return first;
}
