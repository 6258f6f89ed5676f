#pragma once
// Working memory carved out of the caller's work buffer: every array of one
// call comes from here, so the library reserves nothing of its own.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qvfinimg {

class Arena {
public:
    Arena(void* data, size_t size) : base_(static_cast<uint8_t*>(data)), size_(size) {}

    // n zeroed elements, or null when the buffer is used up (the call then
    // answers insufficient memory).
    template <typename T>
    T* take(size_t n) {
        const size_t align = alignof(T) < 8 ? 8 : alignof(T);
        const size_t at = (used_ + align - 1) / align * align;
        if (at > size_ || n > (size_ - at) / sizeof(T)) {
            failed_ = true;
            return nullptr;
        }
        used_ = at + n * sizeof(T);
        T* p = reinterpret_cast<T*>(base_ + at);
        std::memset(static_cast<void*>(p), 0, n * sizeof(T));
        return p;
    }

    bool failed() const { return failed_; }
    size_t used() const { return used_; }
    // Gives back everything taken since used() answered `mark`: scratch arrays
    // of one step that the next step may use again.
    void rewind(size_t mark) {
        if (mark < used_) used_ = mark;
    }

private:
    uint8_t* base_;
    size_t size_;
    size_t used_ = 0;
    bool failed_ = false;
};

}  // namespace qvfinimg
