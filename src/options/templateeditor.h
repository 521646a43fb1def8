#pragma once

#include <QString>
#include <QStringList>

// A template as its editor holds it: the entries and the selected one (-1: none).
struct TemplateEditState {
    QStringList entries;
    int selected = -1;
};

// The editing operations of a template page. Each returns whether it acted;
// additions and removals change the length estimate, moves do not.

// Appends an item unless the template already holds it (letter case aside),
// and selects it.
bool AddItemEntry(TemplateEditState &state, const QString &item);
// Why a text cannot become a literal entry: the stored template splits its
// entries at "," and at line breaks, so such a literal would come back as
// two entries after the next start, and the settings file refuses a value
// with any other control character (a tab). Empty when the text can be added.
QString LiteralEntryRefusal(const QString &text);
// Appends "[" + text + "]" for a non-empty text that LiteralEntryRefusal
// accepts; the selection stays.
bool AddLiteralEntry(TemplateEditState &state, const QString &text);
// Appends a separator token; the selection stays. Tokens may repeat.
bool AddSeparatorEntry(TemplateEditState &state, const QString &token);
// Removes the selected entry unless it is "報番号", which every template keeps.
bool RemoveSelectedEntry(TemplateEditState &state);
// Exchange the selected entry with its neighbour; the selection follows it.
bool MoveSelectedDown(TemplateEditState &state);
bool MoveSelectedUp(TemplateEditState &state);
