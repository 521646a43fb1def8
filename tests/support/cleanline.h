#pragma once

#include <QString>
#include <gtest/gtest.h>

// Whether text is fit to be a log line, a panel line, a row or a tooltip as
// it stands: one line, no control character (C0, DEL, C1, line and paragraph
// separators), no direction override or isolate.
inline bool IsOneCleanLine(const QString &text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029 ||
            (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return false;
    }
    return true;
}

// The longest server text a line may show ("…" included), with room for
// what Zentrel says around it.
constexpr qsizetype MaxShownServerText = 301;

// The stand-in's hostile message faults (tools/api-standin) and a part of
// how each reads once made one clean line; one echoes the request's
// credentials, which must then read as "****".
struct HostileMessage {
    const char *fault;
    const char *shown;
    bool echoes;
};
inline const HostileMessage HostileMessages[] = {
    {"hostile:huge-message", "refused xxxxxxxx", false},
    {"hostile:control-message",
     "refused 2024/01/01 00:00:00-Info: FORGED.PostStatus:OK [31mred [0m evil isolated end", false},
    {"hostile:echo-credentials", "Unauthorized: Authorization: ", true},
};

// What every client's test expects of the message a hostile message fault
// gave: one clean line, bounded, what the server said shown, and, for the
// fault that echoes the credentials, echoMark (how the masked credential
// reads; empty: not checked).
inline void ExpectShownAsOneCleanLine(const QString &message, const HostileMessage &m,
                                      const QString &echoMark) {
    EXPECT_TRUE(IsOneCleanLine(message)) << message.toStdString();
    EXPECT_LE(message.size(), MaxShownServerText) << m.fault;
    EXPECT_TRUE(message.contains(QString::fromUtf8(m.shown))) << message.toStdString();
    if (!echoMark.isEmpty()) {
        EXPECT_EQ(message.contains(echoMark), m.echoes) << message.toStdString();
    }
}
