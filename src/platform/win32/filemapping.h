#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A mapped range of a named file mapping. Unmapped when the view goes away,
// so no view outlives the operation that needed it.
class Win32MappingView {
public:
    Win32MappingView() = default;
    Win32MappingView(Win32MappingView &&other) noexcept;
    Win32MappingView &operator=(Win32MappingView &&other) noexcept;
    Win32MappingView(const Win32MappingView &) = delete;
    Win32MappingView &operator=(const Win32MappingView &) = delete;
    ~Win32MappingView();

    bool IsValid() const { return m_data != nullptr; }
    std::int64_t Size() const { return m_size; }
    const unsigned char *Data() const { return m_data; }
    // Null unless the view was mapped writable.
    unsigned char *WritableData() const { return m_writable ? m_data : nullptr; }
    // Gives the view up: the caller unmaps it (UnmapWin32View) at its start.
    void *ReleaseBase();

private:
    friend Win32MappingView MapWin32View(void *, std::int64_t, std::int64_t, bool);
    void release();

    void *m_base = nullptr;
    unsigned char *m_data = nullptr;
    std::int64_t m_size = 0;
    bool m_writable = false;
};

// A named file mapping backed by the paging file, the way Vorlane shares its
// string list. Names are the system's object names (the session's own
// namespace unless prefixed "Global\").
class Win32FileMapping {
public:
    // Writer: creates the mapping with read/write pages and the given maximum
    // size, or gets the existing one of that name (whatever its size). Null
    // with the reason on failure.
    static std::unique_ptr<Win32FileMapping> Create(const std::wstring &name, std::uint32_t size,
                                                    std::string &error);
    // Reader: opens an existing mapping for reading only, not inheritable.
    // Null on failure; the reason stays empty when no mapping of that name exists.
    static std::unique_ptr<Win32FileMapping> OpenReadOnly(const std::wstring &name,
                                                          std::string &error);
    Win32FileMapping(const Win32FileMapping &) = delete;
    Win32FileMapping &operator=(const Win32FileMapping &) = delete;
    ~Win32FileMapping(); // closes the handle

    bool IsWritable() const { return m_writable; }
    void *Handle() const { return m_handle; }
    // Gives the handle up: the caller closes it (CloseWin32Handle).
    void *ReleaseHandle();
    // The mapping's size in bytes as the system reports it (whole pages), read
    // afresh; 0 when it cannot be read.
    std::int64_t Size() const;
    // A view of [offset, offset + length). Invalid when the range leaves the
    // mapping or the access is refused (a writable view of a reader's mapping).
    Win32MappingView Map(std::int64_t offset, std::int64_t length, bool writable) const;

private:
    Win32FileMapping(void *handle, bool writable) : m_handle(handle), m_writable(writable) {}

    void *m_handle = nullptr;
    bool m_writable = false;
};

// The same on a bare mapping handle, for owners that keep the handle themselves.
std::int64_t Win32MappingSize(void *mapping);
Win32MappingView MapWin32View(void *mapping, std::int64_t offset, std::int64_t length,
                              bool writable);
// UnmapViewOfFile, for views given up by ReleaseBase; nothing for null.
void UnmapWin32View(void *base);
// CloseHandle, for handles given up by ReleaseHandle.
void CloseWin32Handle(void *handle);
