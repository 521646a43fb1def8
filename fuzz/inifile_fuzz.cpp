// A settings file as a user may have edited it: any bytes, with any of the
// three byte-order marks or none. What is not text is refused whole; what is
// written must read back the same, and the same text must read the same in
// every encoding.

#include "fuzzsupport.h"

#include "platform/inifile.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace {

using Encoding = IniFile::Encoding;
constexpr Encoding AllEncodings[] = {Encoding::Plain, Encoding::Utf8Bom, Encoding::Utf16LE,
                                     Encoding::Utf16BE};

QStringConverter::Encoding converterFor(Encoding e) {
    if (e == Encoding::Utf16LE)
        return QStringConverter::Utf16LE;
    if (e == Encoding::Utf16BE)
        return QStringConverter::Utf16BE;
    return QStringConverter::Utf8;
}

QByteArray markFor(Encoding e) {
    switch (e) {
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF";
    case Encoding::Utf16LE:
        return "\xFF\xFE";
    case Encoding::Utf16BE:
        return "\xFE\xFF";
    default:
        return {};
    }
}

QString textOf(const QByteArray &bytes, Encoding e) {
    QStringDecoder decoder(converterFor(e), QStringConverter::Flag::Stateless);
    return decoder(bytes.mid(markFor(e).size()));
}

QByteArray bytesOf(const QString &text, Encoding e) {
    QStringEncoder encoder(converterFor(e));
    return markFor(e) + QByteArray(encoder(text));
}

// Every key of the written text reads back as the value written for it; the
// first of keys that differ only in letter case wins.
void checkEveryKeyReads(const IniFile &ini, const QString &text) {
    QString section;
    QStringList seen;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString id = (section + QLatin1Char('\n') + key).toCaseFolded();
        if (seen.contains(id))
            continue;
        seen << id;
        Require(ini.readString(section, key, QStringLiteral("\x01")) == line.mid(eq + 1),
                "a written key reads back as its value");
        ini.readInteger(section, key, 0);
        ini.readBool(section, key, false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const IniFile first = IniFile::fromBytes(input);
    const QByteArray written = first.toBytes();
    Require(written.startsWith(markFor(first.fileEncoding())),
            "the file keeps its byte-order mark");
    // Bytes that are not text (bad UTF-8 or UTF-16, a NUL) are refused whole.
    Require(first.loadProblem().isEmpty() || written.isEmpty(), "a refused file reads as empty");
    Require(!input.contains('\0') || !first.loadProblem().isEmpty() ||
                first.fileEncoding() == Encoding::Utf16LE ||
                first.fileEncoding() == Encoding::Utf16BE,
            "a UTF-8 file with a NUL is refused");

    const IniFile second = IniFile::fromBytes(written);
    Require(second.loadProblem().isEmpty(), "what is written is text that reads back");
    Require(second.fileEncoding() == first.fileEncoding(), "a written file keeps its encoding");
    Require(second.toBytes() == written, "a written file reads back and writes the same bytes");

    const QString text = textOf(written, first.fileEncoding());
    checkEveryKeyReads(second, text);

    // UTF-8 cannot carry a lone surrogate of a UTF-16 file; such text is left out here.
    if (QString::fromUtf8(text.toUtf8()) != text)
        return 0;
    for (const Encoding e : AllEncodings) {
        const IniFile other = IniFile::fromBytes(bytesOf(text, e));
        Require(other.fileEncoding() == e, "each byte-order mark is recognised");
        Require(textOf(other.toBytes(), e) == text,
                "the same text reads the same in every encoding");
    }
    return 0;
}
