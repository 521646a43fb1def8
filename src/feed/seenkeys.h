#pragma once

#include <QQueue>
#include <QSet>
#include <QString>
#include <QStringList>

// The keys of the reports seen lately, the oldest forgotten once there are
// more than the capacity, so that the memory stays small however long the
// feed runs.
class SeenKeys {
public:
    static constexpr qsizetype DefaultCapacity = 4096;

    explicit SeenKeys(qsizetype capacity = DefaultCapacity) : m_capacity(capacity) {}

    // True when none of the keys was seen before; remembers them all either way.
    bool firstTime(const QStringList &keys);

private:
    qsizetype m_capacity;
    QSet<QString> m_keys;
    QQueue<QString> m_order;
};
