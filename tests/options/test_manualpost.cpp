// How the post button sends the text of the manual post box.
#include "options/manualpost.h"

#include <gtest/gtest.h>

namespace {

TEST(ManualPost, AnEmptyTextGoesNowhereOthersByTheirLength) {
    struct Case {
        QString plain; // as the box holds it
        ManualPostRoute route;
    } cases[] = {
        {QString(), ManualPostRoute::Nothing},
        {QStringLiteral(" "), ManualPostRoute::Form},
        {QStringLiteral("\n"), ManualPostRoute::Form},
        {QStringLiteral("地震"), ManualPostRoute::Form},
        {QString(139, QChar(0x3042)), ManualPostRoute::Form},
        {QString(140, QChar(0x3042)), ManualPostRoute::Multipart},
        // Two lines of 69: the line break counts 2, so 140 in all.
        {QString(69, QLatin1Char('a')) + QLatin1Char('\n') + QString(69, QLatin1Char('b')),
         ManualPostRoute::Multipart},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ManualPostRouteFor(ManualPostText(c.plain)), c.route)
            << c.plain.left(20).toStdString();
    EXPECT_EQ(EmptyManualPostNotice(), QStringLiteral("投稿する文字がありません"));
}

} // namespace
