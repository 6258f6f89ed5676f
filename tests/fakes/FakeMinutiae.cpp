/*
 * Hands out minutiae sets that the fake itself owns until it is destroyed, so a released set stays
 * valid memory and its address can still be looked up. getMinutiae adds an owned record,
 * freeMinutiae only marks it, and live() and released() read those marks.
 */
#include "tests/fakes/FakeMinutiae.h"

#include <algorithm>

namespace qorv::fakes {

FakeMinutiae::~FakeMinutiae() = default;

int FakeMinutiae::getMinutiae(MinutiaeSet** set, const uint8_t* image, int width, int height, int depth,
                              double pixelsPerMm) {
    Call call{width, height, depth, pixelsPerMm, set == nullptr, image == nullptr, {}, nullptr};
    // One byte per pixel is copied, whatever depth says.
    if (image != nullptr && width > 0 && height > 0)
        call.image.assign(image, image + static_cast<size_t>(width) * static_cast<size_t>(height));
    Result r = fallback_;
    if (!script_.empty()) {
        r = script_.front();
        script_.pop_front();
    }
    // Like the library: a failure leaves no set behind.
    if (r.status < 0) {
        if (set != nullptr) *set = nullptr;
    } else if (set != nullptr) {
        auto owned = std::make_unique<Owned>();
        // A negative scripted count gives an empty set with a null list. The entries are filled
        // before their address goes into the list, since resizing them later could move them.
        owned->entries.assign(static_cast<size_t>(std::max(0, r.count)), qvm_minutia{0, 0, 0, QVM_RIDGE_ENDING, 50});
        owned->set = std::make_unique<MinutiaeSet>();
        owned->set->count = static_cast<int>(owned->entries.size());
        owned->set->list = owned->entries.empty() ? nullptr : owned->entries.data();
        *set = owned->set.get();
        call.result = *set;
        sets_.push_back(std::move(owned));
    }
    calls_.push_back(std::move(call));
    return r.status;
}

void FakeMinutiae::freeMinutiae(MinutiaeSet* set) {
    if (set == nullptr) return;  // ignored, as by the library
    for (auto& owned : sets_)
        if (owned->set.get() == set) {
            if (owned->released) ++badReleases_;
            owned->released = true;
            return;
        }
    ++badReleases_;
}

int FakeMinutiae::live() const {
    return static_cast<int>(std::count_if(sets_.begin(), sets_.end(), [](const auto& o) { return !o->released; }));
}

bool FakeMinutiae::released(const MinutiaeSet* set) const {
    for (const auto& owned : sets_)
        if (owned->set.get() == set) return owned->released;
    // An unknown set also gives false, so false alone does not prove that a set is live.
    return false;
}

}  // namespace qorv::fakes
