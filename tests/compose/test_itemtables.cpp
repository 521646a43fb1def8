/*
 * Checks the fixed tables used for composing texts against one another: the items offered in the
 * editors, the full item tables, the default templates and the prefecture names. The sizes are
 * pinned, so adding or removing an entry means changing the numbers here as well.
 */
#include "compose/defaults.h"
#include "compose/itemtables.h"
#include "compose/preftable.h"
#include "compose/tweettemplate.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order of the table, so the result can be searched by name with contains.
QStringList names(const QList<ItemDefinition> &table) {
    QStringList result;
    for (const ItemDefinition &item : table)
        result << item.name;
    return result;
}

TEST(ItemTables, EditorsOfferOnlyRealItemsAndNeitherKindNorSeparators) {
    // The sample earthquake report yields 29 items, and without ToolType and the four separators
    // 24 are left. For the other kind it is 13 - 1 - 4 = 8.
    EXPECT_EQ(EEWOfferedItems().size(), 24);
    EXPECT_EQ(KMMOfferedItems().size(), 8);
    const QStringList eew = names(EEWItemTable());
    const QStringList kmm = names(KMMItemTable());
    for (const QString &item : EEWOfferedItems())
        EXPECT_TRUE(eew.contains(item)) << item.toStdString();
    for (const QString &item : KMMOfferedItems())
        EXPECT_TRUE(kmm.contains(item)) << item.toStdString();
    // Separators must be in both item tables because templates use them like items, but they are
    // not offered as items to choose.
    for (const SeparatorToken &token : SeparatorTokens()) {
        EXPECT_FALSE(EEWOfferedItems().contains(token.name));
        EXPECT_TRUE(eew.contains(token.name));
        EXPECT_TRUE(kmm.contains(token.name));
    }
    EXPECT_FALSE(EEWOfferedItems().contains(QStringLiteral("ToolType")));
}

TEST(ItemTables, DefaultTemplatesUseOnlyKnownItems) {
    const QStringList eew = TemplateFromStored(DefaultEEWTemplateStored());
    const QStringList kmm = TemplateFromStored(DefaultKMMTemplateStored());
    EXPECT_EQ(eew.size(), 33);
    EXPECT_EQ(kmm.size(), 17);
    EXPECT_EQ(eew.first(), QStringLiteral("[[緊急地震速報]]"));
    for (const QString &entry : eew) {
        // Literal entries are free text and need no match. Any other entry must be in the base
        // list, or the default template would name an item that does not exist.
        if (ClassifyTemplateEntry(entry) != TemplateEntryKind::Literal) {
            EXPECT_TRUE(CountBaseList().contains(entry)) << entry.toStdString();
        }
    }
    for (const QString &entry : kmm) {
        if (ClassifyTemplateEntry(entry) != TemplateEntryKind::Literal) {
            EXPECT_TRUE(CountBaseKMMList().contains(entry)) << entry.toStdString();
        }
    }
    EXPECT_EQ(DefaultGoogleMapsURL(QStringLiteral("maps.example")),
              QStringLiteral("https://maps.example/maps?t=k&ll=36.0,136.0&q=LatLon&z=5"));
}

TEST(PrefectureTable, HoldsTheMonitorCodes) {
    EXPECT_EQ(PrefList().size(), 51);
    EXPECT_EQ(PrefList().lines().first(), QStringLiteral("10=道央"));
    EXPECT_EQ(PrefList().lines().last(), QStringLiteral("91=相模湾"));
    EXPECT_EQ(PrefectureName(QStringLiteral("22")), QStringLiteral("宮城県"));
    EXPECT_EQ(PrefectureName(QStringLiteral("55")), QStringLiteral("和歌山県"));
    // An unknown code and an empty one both give an empty name, not an error.
    EXPECT_EQ(PrefectureName(QStringLiteral("99")), QString());
    EXPECT_EQ(PrefectureName(QString()), QString());
}

} // namespace
