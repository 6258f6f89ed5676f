/*
 * Ten slots, indexed by finger number minus one, own opaque sets, and store and releaseAll call a
 * set's own release function when it leaves its slot. get only lends the pointer, which is good
 * until then.
 */
#include "acquisition/ReferenceMinutiae.h"

#include <utility>

namespace qorv {

void ReferenceMinutiae::store(int finger, void* set, Release release, int32_t quality) {
    if (finger < 1 || finger > 10) {
        if (set && release) release(set);
        return;
    }
    Entry& e = entries_[static_cast<size_t>(finger - 1)];
    if (e.set && e.release) e.release(e.set);
    e.set = set;
    e.release = std::move(release);
    // A null set empties the slot and its quality is 0 whatever was passed, so quality() agrees
    // with get().
    e.quality = set ? quality : 0;
}

void* ReferenceMinutiae::get(int finger) const {
    return finger >= 1 && finger <= 10 ? entries_[static_cast<size_t>(finger - 1)].set : nullptr;
}

int32_t ReferenceMinutiae::quality(int finger) const {
    return finger >= 1 && finger <= 10 ? entries_[static_cast<size_t>(finger - 1)].quality : 0;
}

void ReferenceMinutiae::releaseAll() {
    for (Entry& e : entries_) {
        // Cleared before the release runs, so a release that looks back finds nothing.
        Entry old = std::exchange(e, Entry{});
        if (old.set && old.release) old.release(old.set);
    }
}

int ReferenceMinutiae::count() const {
    int n = 0;
    for (const Entry& e : entries_) n += e.set != nullptr;
    return n;
}

}  // namespace qorv
