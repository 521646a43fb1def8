/*
 * Wraps named Windows file mappings: Win32FileMapping owns a handle, Win32MappingView owns one
 * mapped range. Sizing and mapping sit in free functions on bare handles, to which the class
 * methods delegate, so code that took a handle with ReleaseHandle gets the same range checks. Each
 * owner unmaps or closes in its destructor unless ReleaseBase or ReleaseHandle has handed the
 * resource on, after which the caller must do it.
 */
#include "platform/win32/filemapping.h"

#include "platform/win32/widetext.h"

#include <windows.h>

#include <utility>

namespace {

std::string failure(const std::wstring &name, DWORD code) {
    return Utf8FromWide(name) + ": " + SystemErrorText(code);
}

// Views must start at a multiple of this.
std::int64_t allocationGranularity() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwAllocationGranularity;
}

} // namespace

Win32MappingView::Win32MappingView(Win32MappingView &&other) noexcept {
    *this = std::move(other);
}

Win32MappingView &Win32MappingView::operator=(Win32MappingView &&other) noexcept {
    // Without this check a self-move would unmap the view's own range.
    if (this != &other) {
        release();
        m_base = std::exchange(other.m_base, nullptr);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_writable = std::exchange(other.m_writable, false);
    }
    return *this;
}

Win32MappingView::~Win32MappingView() {
    release();
}

void Win32MappingView::release() {
    UnmapWin32View(m_base);
    m_base = nullptr;
    m_data = nullptr;
    m_size = 0;
}

// Clears the data pointer and size too, so a caller that still needs them must read them first.
void *Win32MappingView::ReleaseBase() {
    m_data = nullptr;
    m_size = 0;
    return std::exchange(m_base, nullptr);
}

std::unique_ptr<Win32FileMapping> Win32FileMapping::Create(const std::wstring &name,
                                                           std::uint32_t size, std::string &error) {
    HANDLE handle =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name.c_str());
    if (!handle) {
        error = failure(name, GetLastError());
        return nullptr;
    }
    return std::unique_ptr<Win32FileMapping>(new Win32FileMapping(handle, true));
}

std::unique_ptr<Win32FileMapping> Win32FileMapping::OpenReadOnly(const std::wstring &name,
                                                                 std::string &error) {
    HANDLE handle = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    if (!handle) {
        const DWORD code = GetLastError();
        // error is left untouched for a missing name, so callers can tell that case apart by
        // passing in an empty string.
        if (code != ERROR_FILE_NOT_FOUND)
            error = failure(name, code);
        return nullptr;
    }
    return std::unique_ptr<Win32FileMapping>(new Win32FileMapping(handle, false));
}

Win32FileMapping::~Win32FileMapping() {
    CloseWin32Handle(m_handle);
}

void *Win32FileMapping::ReleaseHandle() {
    return std::exchange(m_handle, nullptr);
}

std::int64_t Win32FileMapping::Size() const {
    return Win32MappingSize(m_handle);
}

Win32MappingView Win32FileMapping::Map(std::int64_t offset, std::int64_t length,
                                       bool writable) const {
    if (writable && !m_writable)
        return {};
    return MapWin32View(m_handle, offset, length, writable);
}

std::int64_t Win32MappingSize(void *mapping) {
    // A view of the whole mapping spans exactly its pages.
    void *base = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (!base)
        return 0;
    MEMORY_BASIC_INFORMATION info{};
    // RegionSize counts whole pages from base: with 4096-byte pages, a mapping created for 5000
    // bytes reports 8192.
    const bool known = VirtualQuery(base, &info, sizeof info) == sizeof info;
    UnmapViewOfFile(base);
    return known ? std::int64_t(info.RegionSize) : 0;
}

Win32MappingView MapWin32View(void *mapping, std::int64_t offset, std::int64_t length,
                              bool writable) {
    Win32MappingView view;
    // A view must lie inside the mapping: the pages beyond it are not there.
    if (offset < 0 || length <= 0 || length > Win32MappingSize(mapping) - offset)
        return view;
    // With a granularity of 65536, offset 70000 and length 100 give start 65536, a mapped length
    // of 4564 bytes and data at base + 4464.
    const std::int64_t start = offset - offset % allocationGranularity();
    // The start goes over as two 32-bit halves: 0x100010000 becomes 1 and 0x10000.
    const auto begin = std::uint64_t(start);
    void *base =
        MapViewOfFile(mapping, writable ? FILE_MAP_WRITE : FILE_MAP_READ, DWORD(begin >> 32),
                      DWORD(begin & 0xFFFFFFFF), SIZE_T(offset - start + length));
    if (!base)
        return view; // refused: a writable view of a read-only handle, for one
    view.m_base = base;
    view.m_data = static_cast<unsigned char *>(base) + (offset - start);
    view.m_size = length;
    view.m_writable = writable;
    return view;
}

void UnmapWin32View(void *base) {
    if (base)
        UnmapViewOfFile(base);
}

// Null is skipped because ~Win32FileMapping passes it after ReleaseHandle.
void CloseWin32Handle(void *handle) {
    if (handle)
        CloseHandle(handle);
}
