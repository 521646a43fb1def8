#pragma once

#include "compose/composecontext.h"
#include "compose/itemvalues.h"

#include <QString>

// Turns one earthquake-information record (quakeinforecord.h) into its item
// values, appended in item table order (quakeinfoitems.h). The area code and
// the picture folder of the context are not used. Reads what the record
// carries and nothing else: a field it lacks gives an empty item.
void MakeQuakeInfoList(const QString &record, ItemValues &items, const ComposeContext &context);

// The texts of the items that name what the feed codes.
QString QuakeInfoTypeText(const QString &infoType); // "DetailScale": "各地の震度に関する情報"
QString
DomesticTsunamiText(const QString &tsunami); // "None": "この地震による津波の心配はありません。"
QString
ForeignTsunamiText(const QString &tsunami); // "WarningPacific": "太平洋で津波の可能性があります。"
