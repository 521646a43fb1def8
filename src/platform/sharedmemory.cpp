/*
 * Moves a mapped view between objects so that one owner at a time holds it, and releases it when
 * that owner ends.
 */
#include "platform/sharedmemory.h"

#include <utility>

// The view's ownership is the same on every platform; only release() differs.

SharedMemoryView::SharedMemoryView(SharedMemoryView &&other) noexcept {
    *this = std::move(other);
}

SharedMemoryView &SharedMemoryView::operator=(SharedMemoryView &&other) noexcept {
    if (this != &other) {
        // Our old mapping must go before its fields are overwritten; the source is left null and
        // zero-sized.
        release();
        m_base = std::exchange(other.m_base, nullptr);
        m_mapLength = std::exchange(other.m_mapLength, 0);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_writable = std::exchange(other.m_writable, false);
    }
    return *this;
}

SharedMemoryView::~SharedMemoryView() {
    release();
}
