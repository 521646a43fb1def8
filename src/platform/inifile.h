#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An INI file held in memory: read once when created, written back only by
// updateFile. Sections and keys match without regard to letter case and keep
// their order; a new key goes to the end of its section. The byte-order mark
// of the file (UTF-8, UTF-16LE, UTF-16BE) is kept; a file without one is
// UTF-8, the locale encoding here.
class IniFile {
public:
    enum class Encoding { Plain, Utf8Bom, Utf16LE, Utf16BE };

    // Larger settings files are refused unread.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    // Reads the file; a missing file gives an empty object. So does one that
    // is refused: not a regular file of ours (see ReadOwnFile; group and
    // others may read it but not change it), unreadable, larger than
    // MaxFileBytes, or not text (bytes that are no valid UTF-8 or UTF-16, or
    // a NUL). loadProblem() then says why, and the file is never overwritten.
    explicit IniFile(const QString &fileName);
    // An object on no file, filled from bytes (tests, fuzzing).
    static IniFile fromBytes(const QByteArray &bytes);

    QString fileName() const { return m_fileName; }
    Encoding fileEncoding() const { return m_encoding; }
    // Empty when the file was read or did not exist.
    QString loadProblem() const { return m_loadProblem; }
    // Where updateFile writes: the file itself, or beside it with ".new"
    // appended when it was refused, so that nothing it held is lost.
    QString writeFileName() const;

    QString readString(const QString &section, const QString &key, const QString &def) const;
    // Whether the file names the key in the section (with any value, an empty one too).
    bool hasKey(const QString &section, const QString &key) const;
    // Decimal, or hexadecimal after "0x"; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int def) const;
    // Read as an integer; any value other than 0 is true.
    bool readBool(const QString &section, const QString &key, bool def) const;

    // A section, key or value holding a control character (a line break, a
    // NUL...) would break the file, and half a surrogate pair would read back
    // as something else: it is refused with an error-log line and false, and
    // the key keeps the value it had.
    bool writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // The whole file as it would be written.
    QByteArray toBytes() const;
    // Writes writeFileName() atomically (a temporary file renamed over the old
    // one), readable and writable by its owner only. Throws ZentrelError on failure.
    void updateFile() const;

private:
    struct Entry {
        QString key;
        QString value;
        bool hasValue = true; // a line without "=" is kept as it was, but names no key
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };

    IniFile() = default;
    // Empty when bytes are text and were parsed; else why not (nothing parsed).
    QString parse(const QByteArray &bytes);
    const Entry *find(const QString &section, const QString &key) const;
    Section &sectionFor(const QString &name);

    QString m_fileName;
    QString m_loadProblem;
    Encoding m_encoding = Encoding::Plain;
    QList<Section> m_sections;
};
