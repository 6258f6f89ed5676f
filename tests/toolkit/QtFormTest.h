#pragma once
// A form under the Qt backend on the offscreen platform: the application made
// once per program, a fresh platform object per test, and a pump that lets Qt
// deliver what the model changed.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdlib>
#include <memory>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/qt/QtPlatform.h"

namespace qorv::tk {

class QtFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ASSERT_TRUE(QtPlatform::ensureApplication());
    }
    void SetUp() override {
        qt = std::make_unique<QtPlatform>();
        setPlatform(qt.get());
    }
    void TearDown() override {
        form.reset();
        setPlatform(nullptr);
        qt.reset();
    }
    // Pumps for at least `ms` of wall time: paints and resizes arrive in rounds.
    void pump(int ms = 30) {
        QElapsedTimer t;
        t.start();
        do {
            qt->pumpMessages();
        } while (t.elapsed() < ms);
    }

    std::unique_ptr<QtPlatform> qt;
    std::unique_ptr<Form> form;
};

}  // namespace qorv::tk
