/*
 * Bundles one fake per port with the state a request reads, so a test can script the fakes, run
 * the request against this object and then inspect what it left behind. The port accessors return
 * references to public members, so test and request work on the same objects. Those references are
 * valid only while the session lives.
 */
#pragma once
// A session for a request tested on its own: the fakes as ports, the reports
// kept for assertions, scanner errors written as "status (operation)".
#include <string>
#include <vector>

#include "acquisition/ReferenceMinutiae.h"
#include "acquisition/RequestSession.h"
#include "objects/ObjectCatalogue.h"
#include "tests/fakes/FakeBeeper.h"
#include "tests/fakes/FakeMatcher.h"
#include "tests/fakes/FakeMinutiae.h"
#include "tests/fakes/FakeQuality.h"
#include "tests/fakes/FakeScanner.h"
#include "tests/fakes/FakeSegmenter.h"

namespace qorv::fakes {

class FakeRequestSession final : public TRequestSession {
public:
    // Compared by code and text, so a test can match the whole list of reports, order included, in
    // one comparison.
    struct Report {
        int code;
        std::u16string text;
        friend bool operator==(const Report&, const Report&) = default;
    };
    std::vector<Report> reports;
    // Scanner errors as the operation's name and the status.
    std::vector<std::pair<std::string, int>> scannerErrors;
    // Separate from scannerFake.features: a test that needs both to agree must set both.
    uint32_t features = 0;
    SlapMarks marks;

    FakeScanner scannerFake;
    FakeSegmenter segmenterFake;
    FakeQuality qualityFake;
    FakeBeeper beeperFake;
    FakeMinutiae minutiaeFake;
    FakeMatcher matcherFake;
    ReferenceMinutiae references;

    void report(int code, std::u16string text) override { reports.push_back({code, std::move(text)}); }
    void reportScannerError(std::string_view operation, int status) override {
        // The view is copied into a string, since its characters may not outlive the call.
        scannerErrors.emplace_back(std::string(operation), status);
    }
    ScannerPort& scanner() override { return scannerFake; }
    SegmenterPort& segmenter() override { return segmenterFake; }
    QualityPort& quality() override { return qualityFake; }
    BeeperPort& beeper() override { return beeperFake; }
    MinutiaePort& minutiae() override { return minutiaeFake; }
    MatcherPort& matcher() override { return matcherFake; }
    uint32_t deviceFeatures() const override { return features; }
    std::u16string windowCaption() const override { return u"Fake"; }
    int minWindowHeight() override { return 724; }
    bool compactLayout() override { return false; }
    SlapMarks& slapMarks() override { return marks; }
    ReferenceMinutiae& referenceMinutiae() override { return references; }
};

}  // namespace qorv::fakes
