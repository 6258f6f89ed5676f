/*
 * Installs the headless platform and scripted ports around each test, resets the shared data
 * module on both sides, and converts the segmenter fake's call records into the fixture's own
 * type.
 */
#include "tests/session/SessionFixture.h"

#include "tests/fakes/FakeSegmenter.h"

namespace qorv::testing {

SessionTest::SessionTest() : segmenter(std::make_unique<fakes::FakeSegmenter>()) {}
SessionTest::~SessionTest() = default;

void SessionTest::SetUp() {
    tk::setPlatform(&platform);
    platform.adoptCurrentThreadAsUi();
    TDataModuleMain::resetForTesting();
    dm().setPortsForTesting({&scanner, segmenter.get(), &quality, &beeper});
}

void SessionTest::TearDown() {
    // The module is reset while the platform is still installed.
    TDataModuleMain::resetForTesting();
    tk::setPlatform(nullptr);
}

std::vector<RotationCall> SessionTest::rotationCalls() const {
    std::vector<RotationCall> out;
    for (const auto& c : segmenter->rotationCalls()) out.push_back({c.buffer, c.size});
    return out;
}

}  // namespace qorv::testing
