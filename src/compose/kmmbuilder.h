#pragma once

#include "compose/composecontext.h"
#include "compose/itemvalues.h"

#include <QString>

// Turns one strong-motion-monitor record line into its item values, appended
// to items in item table order. Every failure is logged under
// "TOptionsForm.MakeKMMList"; the items appended before it stay.
// The area code and map URL of the context are not used.
void MakeKMMList(const QString &record, ItemValues &items, const ComposeContext &context);

// The packed 6-character detection groups (prefecture code + acceleration)
// as "宮城県 325gal,岩手県 154gal,...": four entries at most, then "…".
QString GetPrefListText(const QString &groups);
