#pragma once

#include "compose/itemtables.h"
#include "compose/itemvalues.h"

#include <QList>
#include <QStringList>

// The 21 items an earthquake information turns into, in the order the
// builder appends them, with the characters the length estimate counts.
const QList<ItemDefinition> &QuakeInfoItemTable();

// The widths as name=width items, looked up like item values.
ItemValues CountBaseQuakeInfoList();

// The items its template editor offers.
const QStringList &QuakeInfoOfferedItems();
