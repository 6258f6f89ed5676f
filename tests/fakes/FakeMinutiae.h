#pragma once
// Scripted minutiae detector: answers calls from a queue of results (then the
// default), logs every call with a copy of the image, and keeps track of the
// sets it handed out so tests can see which were released, and how often.
#include <deque>
#include <memory>
#include <vector>

#include "platform/ports/MinutiaePort.h"

namespace qorv::fakes {

class FakeMinutiae final : public MinutiaePort {
public:
    struct Result {
        int status = 0;     // negative: failure, no set
        int count = 0;      // minutiae in the set handed out (all at 0, 0)
    };
    struct Call {
        int width = 0, height = 0, depth = 0;
        double pixelsPerMm = 0;
        bool setNull = false, imageNull = false;
        std::vector<uint8_t> image;  // width x height bytes, empty for a null image
        MinutiaeSet* result = nullptr;
    };

    ~FakeMinutiae() override;

    void setDefault(Result r) { fallback_ = r; }
    void push(Result r) { script_.push_back(r); }

    int getMinutiae(MinutiaeSet** set, const uint8_t* image, int width, int height, int depth,
                    double pixelsPerMm) override;
    void freeMinutiae(MinutiaeSet* set) override;

    const std::vector<Call>& calls() const { return calls_; }
    // Sets handed out and not yet released.
    int live() const;
    bool released(const MinutiaeSet* set) const;
    // Releases of unknown sets, or of a set a second time.
    int badReleases() const { return badReleases_; }

private:
    struct Owned {
        std::unique_ptr<MinutiaeSet> set;
        std::vector<qvm_minutia> entries;
        bool released = false;
    };
    Result fallback_;
    std::deque<Result> script_;
    std::vector<Call> calls_;
    std::vector<std::unique_ptr<Owned>> sets_;
    int badReleases_ = 0;
};

}  // namespace qorv::fakes
