#pragma once

#include "compose/itemvalues.h"

#include <QList>
#include <QString>
#include <QStringList>

// The named items a record turns into, with the number of characters the
// length estimate counts for each.
struct ItemDefinition {
    QString name;
    int width;
};

// The 29 EEW items and the 13 KMM items, in the order the builders append them.
const QList<ItemDefinition> &EEWItemTable();
const QList<ItemDefinition> &KMMItemTable();

// The widths as name=width items, looked up exactly like item values.
ItemValues CountBaseList();
ItemValues CountBaseKMMList();

// The four separator tokens, in builder order, with their constant values.
struct SeparatorToken {
    QString name;
    QString value;
};
const QList<SeparatorToken> &SeparatorTokens();
// Appends the four tokens with their values, as both builders end.
void AppendSeparatorTokens(ItemValues &items);

// The accuracy name of an EEW record's accuracy index 0..4.
const QStringList &AccuracyNames();

// The items the template editors offer (ListBox1 for EEW, ListBox3 for KMM).
const QStringList &EEWOfferedItems();
const QStringList &KMMOfferedItems();
