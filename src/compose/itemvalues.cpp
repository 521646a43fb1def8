/*
 * Keeps the items in a plain list; lookups and replacements share one linear search, so they agree
 * on which item a name means.
 */
#include "compose/itemvalues.h"

// Duplicates are not refused: a second item of the same name stays in the list, but lookups find
// the first.
void ItemValues::append(const QString &name, const QString &value) {
    m_items.append({name, value});
}

qsizetype ItemValues::indexOf(const QString &name) const {
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A missing item and an empty value look alike here; contains tells them apart.
QString ItemValues::value(const QString &name) const {
    const qsizetype i = indexOf(name);
    return i < 0 ? QString() : m_items[i].value;
}

bool ItemValues::contains(const QString &name) const {
    return indexOf(name) >= 0;
}

bool ItemValues::replace(const QString &name, const QString &value) {
    const qsizetype i = indexOf(name);
    if (i < 0)
        return false;
    m_items[i].value = value;
    return true;
}

QStringList ItemValues::lines() const {
    QStringList result;
    result.reserve(m_items.size());
    for (const Item &item : m_items)
        result << item.name + QLatin1Char('=') + item.value;
    return result;
}
