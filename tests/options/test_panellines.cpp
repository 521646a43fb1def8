// The lines of the log panel that quote a server.
#include "options/panellines.h"

#include "support/cleanline.h"

#include <gtest/gtest.h>

namespace {

// The configuration the start-up check and the button show is the server's
// text, but one clean line and never megabytes of it.
TEST(PanelLines, TheConfigurationIsOneCleanLineOfBoundedLength) {
    const QString compact =
        QStringLiteral(R"({"photo_size_limit": 3145728, "short_url_length": 23})");
    struct Case {
        QString sent, shown;
    };
    const Case cases[] = {
        {compact, compact},
        {QStringLiteral("{\n  \"a\": 1,\r\n  \"b\": \"\x1b[2J\"\n}"),
         QStringLiteral(R"({ "a": 1, "b": " [2J" })")},
        {QString(4000000, QLatin1Char('x')),
         QString(MaxShownConfiguration, QLatin1Char('x')) + QStringLiteral("…")},
    };
    for (const Case &c : cases) {
        const QString shown = ShownConfiguration(c.sent);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(IsOneCleanLine(shown));
    }
}

} // namespace
