// Values as callers hand them to the settings file's writer, server values
// among them: any text, line breaks, NULs and escapes included. Whatever is
// written, the file keeps its sections and keys; a value with a control
// character (or half a surrogate pair, which has no UTF-8 form) is refused
// and the key keeps what it had.
//
// The input is a list of writes separated by U+001E: each a character that
// picks the section, one that picks the key, then the value.

#include "fuzzsupport.h"

#include "common/controlchars.h"
#include "platform/inifile.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

namespace {

const QStringList Sections = {"MainForm", "Contents", "Twitter", "Posting",
                              "Mastodon", "Misskey",  "Bluesky"};
const QStringList Keys = {"AccessToken", "Did", "Handle", "ClientId", "Account", "Host", "Body"};

const QByteArray Start = "[MainForm]\nAccessToken=1234-abc\n[Bluesky]\nDid=did:plc:x\n";

using Entry = QPair<QString, QString>; // section, key

// The lines of a file with these entries: a header, the entries and a blank
// line for each section.
qsizetype lineCount(const QMap<Entry, QString> &values) {
    QStringList sections;
    for (const Entry &entry : values.keys()) {
        if (!sections.contains(entry.first))
            sections << entry.first;
    }
    return values.size() + 2 * sections.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QuietLogs();
    IniFile ini = IniFile::fromBytes(Start);
    QMap<Entry, QString> expected{{{"MainForm", "AccessToken"}, "1234-abc"},
                                  {{"Bluesky", "Did"}, "did:plc:x"}};
    for (const QString &write : FuzzText(data, size).split(QChar(0x1E))) {
        if (write.size() < 2)
            continue;
        const Entry entry{Sections[write[0].unicode() % Sections.size()],
                          Keys[write[1].unicode() % Keys.size()]};
        const QString value = write.mid(2);
        const bool written = ini.writeString(entry.first, entry.second, value);
        Require(written == (!HoldsControlCharacter(value) && value.isValidUtf16()),
                "a value is refused exactly when it holds a control character or half a "
                "surrogate pair");
        if (written)
            expected[entry] = value.trimmed();
    }

    const QByteArray bytes = ini.toBytes();
    const IniFile reread = IniFile::fromBytes(bytes);
    Require(reread.loadProblem().isEmpty(), "what is written reads back as text");
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        Require(reread.readString(it.key().first, it.key().second, QStringLiteral("\x01")) ==
                    it.value(),
                "every key reads back the value last written, blanks at its ends aside");
    Require(QString::fromUtf8(bytes).count(QLatin1Char('\n')) == lineCount(expected),
            "the file holds its sections and keys and nothing else");
    return 0;
}
