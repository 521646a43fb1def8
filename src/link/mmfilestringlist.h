#pragma once

#include "link/stringlisttable.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class SharedMemoryObject;

// The two mapping names, "/" and the Windows name as POSIX wants it. Tests
// choose their own so that parallel runs do not meet.
struct MappingNames {
    QString normal = QLatin1Char('/') + QLatin1String(StringListNormalName);
    QString test = QLatin1Char('/') + QLatin1String(StringListTestName);
};

// The shared-memory string list between Vorlane and Zentrel: an allocation
// table and up to 31 UTF-16LE strings in a 32768-byte mapping. The writer
// (Server or Test) creates the mapping and appends; the reader opens it
// read-only and reads by index. The writer maps a view per operation and
// unmaps it before returning; reads copy the bytes out of the object, so a
// writer that shrinks it meanwhile cannot fault the reader. Failures are
// logged as "TMMFileStringList.<operation>" and never raised.
class TMMFileStringList {
public:
    static constexpr qint32 MappingSize = StringListMappingSize;
    static constexpr qint32 TableSize = StringListTableSize;
    static constexpr qint32 Capacity = StringListCapacity;

    TMMFileStringList(bool Server, bool Test, const MappingNames &names = MappingNames());
    ~TMMFileStringList(); // Destroy: closes the mapping
    TMMFileStringList(const TMMFileStringList &) = delete;
    TMMFileStringList &operator=(const TMMFileStringList &) = delete;

    void MapFile(const QString &name);
    void Add(const QString &Text);
    void Clear();
    QString GetString(int Index);
    // Read afresh from the mapping; a table claiming more than 31 or fewer
    // than 0 strings counts as 31 or 0.
    int Count();
    void Init();
    void LoadFat();
    void SaveFat();
    bool Enabled() const { return FEnabled; }

    // A reader that found no mapping, or whose mapping's name a writer has
    // since removed, opens the name again. True when a new mapping was opened.
    bool reopenIfStale();
    bool hasMapping() const { return FMMF_Handle != nullptr; }
    QString name() const { return m_name; }

private:
    bool isWriter() const { return FServer || FTest; }
    QString stringAt(int index, const uchar *data, qsizetype size);

    std::unique_ptr<SharedMemoryObject> FMMF_Handle;
    TMMF_FAT Fat;
    qint32 FSize = MappingSize;
    bool FEnabled = false;
    bool FServer = false;
    bool FTest = false;
    QString m_name;
};
