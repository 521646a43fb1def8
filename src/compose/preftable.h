#pragma once

#include "compose/itemvalues.h"

// The 51 prefecture codes of the strong-motion monitor as code=name items
// ("10=道央"), in monitor order.
const ItemValues &PrefList();

// The name of a 2-character code; empty for a code the table lacks.
QString PrefectureName(const QString &code);
