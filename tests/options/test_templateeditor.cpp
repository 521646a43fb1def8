// The editing operations of the template pages, without widgets.
#include "options/templateeditor.h"

#include <gtest/gtest.h>

namespace {

const QString Number = QStringLiteral("報番号");
const QString Time = QStringLiteral("現在時間");
const QString Break = QStringLiteral("<改行>");

// The selection is a row index into the entries; -1 means that nothing is selected.
TemplateEditState stateOf(QStringList entries, int selected) {
    return {std::move(entries), selected};
}

TEST(TemplateEditorTest, AnItemIsAddedOnceAndSelected) {
    TemplateEditState s = stateOf({Number, Break}, 0);
    EXPECT_TRUE(AddItemEntry(s, Time));
    EXPECT_EQ(s.entries, (QStringList{Number, Break, Time}));
    // The new entry is the last of three, so its index is 2.
    EXPECT_EQ(s.selected, 2);

    // Already there, letter case aside: nothing changes, the selection included.
    s.selected = 1;
    EXPECT_FALSE(AddItemEntry(s, Time));
    // The stored entry is in capitals and the offered one in small letters, yet they count as the
    // same item.
    TemplateEditState withCase = stateOf({QStringLiteral("EEW確度")}, 0);
    EXPECT_FALSE(AddItemEntry(withCase, QStringLiteral("eew確度")));
    EXPECT_EQ(s.selected, 1);
    // An empty item name is refused as well.
    EXPECT_FALSE(AddItemEntry(s, QString()));

    // After removal it can be added again.
    s.selected = 2;
    EXPECT_TRUE(RemoveSelectedEntry(s));
    EXPECT_TRUE(AddItemEntry(s, Time));
    EXPECT_EQ(s.entries.count(Time), 1);
}

TEST(TemplateEditorTest, LiteralsAndSeparatorsAreAppendedWithoutMovingTheSelection) {
    TemplateEditState s = stateOf({Number}, 0);
    EXPECT_FALSE(AddLiteralEntry(s, QString()));
    // Blanks are text, so two of them become "[  ]". The square brackets mark an entry as a
    // literal.
    EXPECT_TRUE(AddLiteralEntry(s, QStringLiteral("  ")));
    EXPECT_TRUE(AddLiteralEntry(s, QStringLiteral("テスト")));
    // Unlike items, literals and separators may repeat, so the second "テスト" is added as well.
    EXPECT_TRUE(AddLiteralEntry(s, QStringLiteral("テスト")));
    EXPECT_TRUE(AddSeparatorEntry(s, Break));
    EXPECT_TRUE(AddSeparatorEntry(s, Break));
    EXPECT_EQ(s.entries, (QStringList{Number, "[  ]", QStringLiteral("[テスト]"),
                                      QStringLiteral("[テスト]"), Break, Break}));
    EXPECT_EQ(s.selected, 0);
}

// The stored template splits at "," and line breaks, so a literal holding
// one is refused with the reason, as is one with another control character
// (the settings file would refuse the template); every other text is added
// as before.
TEST(TemplateEditorTest, ALiteralThatWouldSplitWhenStoredIsRefused) {
    struct Case {
        const char *text;
        // Expected result of AddLiteralEntry(). It also decides whether the refusal text is empty
        // and whether the list grows.
        bool added;
    } cases[] = {
        {"M5,0以上", false}, {",", false},  {"a\nb", false},  {"a\r", false}, {"a\tb", false},
        {"M5.0以上", true},  {"[5]", true}, {"，全角", true}, {"、", true},
    };
    // The full-width "，" and "、" are other characters than ",", so they pass, and so do square
    // brackets inside a literal.
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        TemplateEditState s = stateOf({Number}, 0);
        EXPECT_EQ(AddLiteralEntry(s, text), c.added) << c.text;
        // The refusal text and the result of adding must agree: text that is added has no reason,
        // and refused text has one.
        EXPECT_EQ(LiteralEntryRefusal(text).isEmpty(), c.added) << c.text;
        EXPECT_EQ(s.entries.size(), c.added ? 2 : 1) << c.text;
    }
    EXPECT_EQ(LiteralEntryRefusal(QStringLiteral(",")),
              QStringLiteral("カンマ「,」と改行は使えません（保存すると項目が分かれます）"));
}

TEST(TemplateEditorTest, RemovingNeedsASelectionOtherThanTheReportNumber) {
    TemplateEditState s = stateOf({Time, Number, Break}, -1);
    EXPECT_FALSE(RemoveSelectedEntry(s));
    s.selected = 1;
    EXPECT_FALSE(RemoveSelectedEntry(s));
    // A row past the end of the three entries is refused like no selection at all.
    s.selected = 5;
    EXPECT_FALSE(RemoveSelectedEntry(s));
    EXPECT_EQ(s.entries.size(), 3);
    s.selected = 2;
    EXPECT_TRUE(RemoveSelectedEntry(s));
    EXPECT_EQ(s.entries, (QStringList{Time, Number}));
    // Removing clears the selection, so a second removal needs a new choice first.
    EXPECT_EQ(s.selected, -1);
}

TEST(TemplateEditorTest, MovesExchangeNeighboursAndStopAtTheEnds) {
    struct Case {
        const char *name;
        // A function pointer, so that one table covers both directions.
        bool (*move)(TemplateEditState &);
        int selected;
        bool acts;
        QStringList after;
        // The selection follows the entry that moved: row 0 moved down is selected as row 1. When
        // nothing moves it stays as it was.
        int selectedAfter;
    };
    const QStringList start{Time, Number, Break};
    const QList<Case> cases = {
        {"down from the first", MoveSelectedDown, 0, true, {Number, Time, Break}, 1},
        {"up from the last", MoveSelectedUp, 2, true, {Time, Break, Number}, 1},
        {"down from the last", MoveSelectedDown, 2, false, start, 2},
        {"up from the first", MoveSelectedUp, 0, false, start, 0},
        {"down without a selection", MoveSelectedDown, -1, false, start, -1},
        {"up without a selection", MoveSelectedUp, -1, false, start, -1},
        {"the report number moves", MoveSelectedDown, 1, true, {Time, Break, Number}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so no move builds on the one before.
        TemplateEditState s = stateOf(start, c.selected);
        EXPECT_EQ(c.move(s), c.acts);
        EXPECT_EQ(s.entries, c.after);
        EXPECT_EQ(s.selected, c.selectedAfter);
    }
}

} // namespace
