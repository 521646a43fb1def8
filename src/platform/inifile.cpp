/*
 * Parses an INI file into a list of sections with their entries, answers lookups from that list,
 * and writes the whole list back in the encoding it was read with. A load that fails leaves the
 * list empty and sets a reason, and that reason alone sends the later write to another name.
 * Readers and writers share one name match, so a value set in memory is seen at once, while the
 * disk changes only in updateFile.
 */
#include "platform/inifile.h"

#include "common/controlchars.h"
#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "common/numbers.h"
#include "common/recordtext.h"
#include "platform/filecommit.h"
#include "platform/ownfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryFile>

namespace {

bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QStringConverter::Encoding converterFor(IniFile::Encoding e) {
    switch (e) {
    case IniFile::Encoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case IniFile::Encoding::Utf16BE:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

IniFile::Encoding detectEncoding(const QByteArray &bytes, qsizetype &bomSize) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bomSize = 3;
        return IniFile::Encoding::Utf8Bom;
    }
    if (bytes.startsWith("\xFF\xFE")) {
        bomSize = 2;
        return IniFile::Encoding::Utf16LE;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        bomSize = 2;
        return IniFile::Encoding::Utf16BE;
    }
    // Bytes without a mark are decoded as UTF-8, so UTF-16 text is recognized only by its mark.
    bomSize = 0;
    return IniFile::Encoding::Plain;
}

QByteArray byteOrderMark(IniFile::Encoding e) {
    switch (e) {
    case IniFile::Encoding::Utf8Bom:
        return "\xEF\xBB\xBF";
    case IniFile::Encoding::Utf16LE:
        return "\xFF\xFE";
    case IniFile::Encoding::Utf16BE:
        return "\xFE\xFF";
    default:
        return {};
    }
}

// Why text cannot stand in the file as it is: a line break would end the
// value and start whatever line follows it, and half a surrogate pair has no
// UTF-8 form, so it would read back as something else. Empty when it can.
QString textProblem(const QString &text) {
    if (HoldsControlCharacter(text))
        return QStringLiteral("holds a control character");
    if (!text.isValidUtf16())
        return QStringLiteral("holds half a surrogate pair");
    return {};
}

bool tryReadHex(const QString &digits, int &value) {
    // Eight digits fill 32 bits, so a longer number is refused here before it could overflow. On
    // failure value is left untouched.
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    bool ok = false;
    const uint v = digits.toUInt(&ok, 16);
    if (!ok)
        return false;
    value = int(v); // 0xFFFFFFFF reads as -1, as a 32-bit integer would
    return true;
}

// Writes bytes into a new file beside target and forces them to disk; the
// file is closed on return (Windows cannot move a file that is still open,
// and a temporary file stays open until its object goes).
QString writeBeside(const QFileInfo &target, const QString &fileName, const QByteArray &bytes) {
    // The temporary file must share the target's folder: a rename can replace the target in one
    // step only within one file system.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw ZentrelError(fileName + QStringLiteral(": ") + temp.errorString());
    // The flush hands Qt's buffer to the system first, since the sync covers only what the
    // descriptor has received. When this throws, automatic removal is still on and deletes the
    // temporary file.
    if (temp.write(bytes) != bytes.size() || !temp.flush() || !SyncFileOwnerOnly(temp.handle()))
        throw ZentrelError(fileName + QStringLiteral(": ") + temp.errorString());
    // From here on the file belongs to the caller, who has to move or delete it.
    temp.setAutoRemove(false);
    return temp.fileName();
}

} // namespace

IniFile::IniFile(const QString &fileName) : m_fileName(fileName) {
    const OwnFileRead file =
        ReadOwnFile(fileName, {.forbiddenModeBits = 022, .maxBytes = MaxFileBytes});
    if (file.status == OwnFileStatus::Refused)
        m_loadProblem = file.error;
    else if (file.status == OwnFileStatus::Read) {
        const QString problem = parse(file.bytes);
        if (!problem.isEmpty())
            m_loadProblem = fileName + QStringLiteral(": ") + problem;
    }
}

IniFile IniFile::fromBytes(const QByteArray &bytes) {
    IniFile ini;
    ini.m_loadProblem = ini.parse(bytes);
    return ini;
}

QString IniFile::writeFileName() const {
    return m_loadProblem.isEmpty() ? m_fileName : m_fileName + QStringLiteral(".new");
}

QString IniFile::parse(const QByteArray &bytes) {
    qsizetype bomSize = 0;
    const Encoding encoding = detectEncoding(bytes, bomSize);
    // Stateless: a UTF-8 sequence cut off at the end is an error too.
    QStringDecoder decoder(converterFor(encoding), QStringConverter::Flag::Stateless);
    QString text = decoder(bytes.mid(bomSize));
    // Rewriting a file we misread would destroy what it held.
    const bool utf16 = encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE;
    // An odd byte count means a code unit was cut off: 7 bytes less the 2 of the mark leave 5, and
    // 5 % 2 is 1.
    if (utf16 && (bytes.size() - bomSize) % 2 != 0)
        return QStringLiteral("is not text (no valid UTF-16)");
    if (decoder.hasError())
        return QStringLiteral("is not text (no valid UTF-8)");
    if (text.contains(QChar(0)))
        return QStringLiteral("is not text (it holds a NUL character)");
    // Set only after all checks have passed, so a refused file leaves the encoding at Plain and
    // its ".new" file is written as UTF-8 without a mark.
    m_encoding = encoding;
    // CR LF is folded first, so that the second pass meets only lone CRs.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));

    // Points into m_sections, where adding a section may move the others; it stays good because
    // each header sets it anew.
    Section *current = nullptr;
    for (QStringView rawLine : QStringTokenizer(text, u'\n')) {
        const QString line = rawLine.trimmed().toString();
        // Comment lines are not stored, so a rewritten file no longer has them.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated header leads back to the first section of that name, which merges their
            // entries.
            current = &sectionFor(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        // Lines before the first header belong to no section and are dropped.
        if (!current)
            continue;
        // Only the first "=" splits the line: "a = b=c" gives the key "a" and the value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            current->entries.append({line, QString(), false});
        else
            current->entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), true});
    }
    return {};
}

// Adds the section when it is missing, which keeps names unique whatever their letter case. The
// reference holds only until the next section is added.
IniFile::Section &IniFile::sectionFor(const QString &name) {
    for (Section &s : m_sections)
        if (sameName(s.name, name))
            return s;
    m_sections.append({name, {}});
    return m_sections.last();
}

// The first match wins when a key is repeated. The search can end at the first section with the
// name, since sectionFor makes no second one.
const IniFile::Entry *IniFile::find(const QString &section, const QString &key) const {
    for (const Section &s : m_sections) {
        if (!sameName(s.name, section))
            continue;
        for (const Entry &e : s.entries)
            if (e.hasValue && sameName(e.key, key))
                return &e;
        return nullptr;
    }
    return nullptr;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const {
    const Entry *e = find(section, key);
    return e ? e->value : def;
}

bool IniFile::hasKey(const QString &section, const QString &key) const {
    return find(section, key) != nullptr;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const {
    const QString text = readString(section, key, QString());
    int value = 0;
    // "0x1F" gives 31, while "0x" alone or nine digits give the default.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return tryReadHex(text.mid(2), value) ? value : def;
    return TryStrToInt(text, value) ? value : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const {
    // The default travels as 1 or 0, so a value that readInteger rejects falls back to def and not
    // simply to false.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value) {
    QString problem;
    // All three texts are checked before sectionFor runs, so a refused write leaves no new empty
    // section behind.
    for (const QString &text : {section, key, value}) {
        if (problem.isEmpty())
            problem = textProblem(text);
    }
    if (!problem.isEmpty()) {
        // The names are cleaned because either may be the refused text itself; the value is left
        // out of the log line.
        WriteErrorLogQuietly(LogPlace::IniWriteString, LogMessage::IniValueRefused.arg(
                                                           RemoveControlCharacters(section),
                                                           RemoveControlCharacters(key), problem));
        return false;
    }
    Section &s = sectionFor(section);
    for (Entry &e : s.entries) {
        if (e.hasValue && sameName(e.key, key)) {
            // The key takes the caller's spelling but keeps its place; an existing section keeps
            // the spelling it had.
            e.key = key;
            e.value = value;
            return true;
        }
    }
    s.entries.append({key, value, true});
    return true;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray IniFile::toBytes() const {
    const QLatin1String lineEnd(TextFileLineEnd());
    QString text;
    for (const Section &s : m_sections) {
        text += QLatin1Char('[') + s.name + QLatin1Char(']') + lineEnd;
        for (const Entry &e : s.entries)
            text += (e.hasValue ? e.key + QLatin1Char('=') + e.value : e.key) + lineEnd;
        // The parser skips this blank line, so such lines do not pile up from one rewrite to the
        // next.
        text += lineEnd;
    }
    QStringEncoder encoder(converterFor(m_encoding));
    // The encoder adds no mark by default, so the one found on loading is put in front here.
    return byteOrderMark(m_encoding) + QByteArray(encoder(text));
}

void IniFile::updateFile() const {
    const QString fileName = writeFileName();
    const QFileInfo target(fileName);
    // The old file stays whole up to the move; a failure in this call throws with the target
    // untouched.
    const QString written = writeBeside(target, fileName, toBytes());
    if (!MoveFileIntoPlace(written, target.absoluteFilePath())) {
        // Automatic removal was switched off in writeBeside, so the leftover has to be deleted by
        // hand.
        QFile::remove(written);
        throw ZentrelError(fileName + QStringLiteral(": cannot replace the file"));
    }
}
