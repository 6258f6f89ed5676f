#pragma once
// Scripted matcher: answers calls from a queue of scores (then the default) and
// logs which sets every call compared.
#include <deque>
#include <vector>

#include "platform/ports/MatcherPort.h"

namespace qorv::fakes {

class FakeMatcher final : public MatcherPort {
public:
    struct Call {
        int maxMinutiae = 0;
        const MinutiaeSet* probe = nullptr;
        const MinutiaeSet* reference = nullptr;
    };

    void setDefault(int score) { fallback_ = score; }
    void push(int score) { script_.push_back(score); }

    int bozDirectCall(int maxMinutiae, const MinutiaeSet* probe, const MinutiaeSet* reference) override;

    const std::vector<Call>& calls() const { return calls_; }

private:
    int fallback_ = 0;
    std::deque<int> script_;
    std::vector<Call> calls_;
};

}  // namespace qorv::fakes
