#pragma once

#include "compose/itemvalues.h"

#include <QString>
#include <QStringList>

// The length a template's tweets are expected to have, knowing no report:
// each literal entry counts its text, each other entry the width the list
// gives its name (CountBaseList or CountBaseKMMList); unknown names count 0.
int EstimateTweetLength(const QStringList &entries, const ItemValues &widths);

// "文字数: N /140", the caption under a template list.
QString EstimateCaption(int length);
