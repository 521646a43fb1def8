#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The name=value pairs a builder fills for one record, in the order it
// appends them. Names are looked up without regard to letter case and the
// first match wins, so a template entry "eew確度" finds "EEW確度".
class ItemValues {
public:
    struct Item {
        QString name;
        QString value;
    };

    void append(const QString &name, const QString &value);
    // The value of the first item bearing the name; empty when none does.
    QString value(const QString &name) const;
    bool contains(const QString &name) const;
    // Sets the value of the first item bearing the name, keeping its place.
    // Returns false (and changes nothing) when no item bears it.
    bool replace(const QString &name, const QString &value);

    const QList<Item> &items() const { return m_items; }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // "name=value", one per item, in order.
    QStringList lines() const;

private:
    qsizetype indexOf(const QString &name) const;

    QList<Item> m_items;
};
