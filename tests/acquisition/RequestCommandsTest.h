#pragma once
// A request with its equipment and commands over the scripted session, on the
// headless platform: the fixture of the command and start-sequence tests, each
// with the command view its cases need.
#include <gtest/gtest.h>

#include "acquisition/Commands.h"
#include "platform/toolkit/Headless.h"
#include "tests/fakes/FakeRequestSession.h"

namespace qorv::testing {

template <typename CommandView>
class RequestCommandsTest : public ::testing::Test {
protected:
    RequestCommandsTest() : equipment(req, session, settings), commands(req, equipment, session, commandView) {
        tk::setPlatform(&platform);
    }
    ~RequestCommandsTest() override {
        commands.cancelPending();
        tk::setPlatform(nullptr);
    }
    fakes::FakeScanner& scanner() { return session.scannerFake; }

    tk::HeadlessPlatform platform;
    TAcquisitionRequest req;
    fakes::FakeRequestSession session;
    TSessionSettings settings;
    CommandView commandView;
    TEquipment equipment;
    TCommands commands;
};

}  // namespace qorv::testing
