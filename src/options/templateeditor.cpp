/*
 * Edits a template held as plain data, a list of entries plus one selected index, without touching
 * a widget. An operation tests its conditions before it changes the state, so one that returns
 * false has left the state as it was.
 */
#include "options/templateeditor.h"

#include "common/controlchars.h"

namespace {

bool hasSelection(const TemplateEditState &state) {
    return state.selected >= 0 && state.selected < state.entries.size();
}

} // namespace

// Literals are stored in brackets, so the literal "[M]" does not stop the item "M" from being
// added, while "m" would.
bool AddItemEntry(TemplateEditState &state, const QString &item) {
    if (item.isEmpty() || state.entries.contains(item, Qt::CaseInsensitive))
        return false;
    state.entries.append(item);
    state.selected = int(state.entries.size()) - 1;
    return true;
}

QString LiteralEntryRefusal(const QString &text) {
    // The settings file takes no control character (a tab neither) in a value.
    if (!text.contains(QLatin1Char(',')) && !HoldsControlCharacter(text))
        return {};
    return QStringLiteral("カンマ「,」と改行は使えません（保存すると項目が分かれます）");
}

bool AddLiteralEntry(TemplateEditState &state, const QString &text) {
    if (text.isEmpty() || !LiteralEntryRefusal(text).isEmpty())
        return false;
    state.entries.append(QLatin1Char('[') + text + QLatin1Char(']'));
    return true;
}

bool AddSeparatorEntry(TemplateEditState &state, const QString &token) {
    state.entries.append(token);
    return true;
}

bool RemoveSelectedEntry(TemplateEditState &state) {
    // The selection test comes first: it keeps the index lookup off -1 and off an empty list.
    if (!hasSelection(state) || state.entries[state.selected] == QStringLiteral("報番号"))
        return false;
    state.entries.removeAt(state.selected);
    // No neighbour is selected instead, so a second removal does nothing until the user selects
    // again.
    state.selected = -1;
    return true;
}

bool MoveSelectedDown(TemplateEditState &state) {
    if (!hasSelection(state) || state.selected == state.entries.size() - 1)
        return false;
    state.entries.swapItemsAt(state.selected, state.selected + 1);
    ++state.selected;
    return true;
}

bool MoveSelectedUp(TemplateEditState &state) {
    if (!hasSelection(state) || state.selected == 0)
        return false;
    state.entries.swapItemsAt(state.selected, state.selected - 1);
    --state.selected;
    return true;
}
