#pragma once
// The reference minutiae sets of the sequence check, one per finger number
// (1..10, right thumb .. left little), each with the quality its segment showed.
// The session owns them; each set is released by the function stored with it,
// when it is replaced, cleared or the owner goes.
#include <array>
#include <cstdint>
#include <functional>

namespace qorv {

class ReferenceMinutiae {
public:
    using Release = std::function<void(void*)>;
    ReferenceMinutiae() = default;
    ~ReferenceMinutiae() { releaseAll(); }
    ReferenceMinutiae(const ReferenceMinutiae&) = delete;
    ReferenceMinutiae& operator=(const ReferenceMinutiae&) = delete;

    // Replaces (and releases) the set of finger 1..10; a set for any other
    // number is released at once.
    void store(int fingerNumber, void* set, Release release, int32_t quality = 5);
    // The set of that finger, or null.
    void* get(int fingerNumber) const;
    // The quality kept with that finger's set (0 without one).
    int32_t quality(int fingerNumber) const;
    void releaseAll();
    int count() const;

private:
    struct Entry {
        void* set = nullptr;
        Release release;
        int32_t quality = 0;
    };
    std::array<Entry, 10> entries_{};
};

}  // namespace qorv
