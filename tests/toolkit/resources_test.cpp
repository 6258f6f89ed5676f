// Every embedded layout loads, and the built-in cursors register as 1..6.
#include <gtest/gtest.h>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/FormLoader.h"
#include "platform/toolkit/Headless.h"
#include "resources/Resources.h"

using namespace qorv::tk;

namespace {

struct ResourcesTest : ::testing::Test {
    HeadlessPlatform headless;
    void SetUp() override { setPlatform(&headless); }
    void TearDown() override { setPlatform(nullptr); }
};

TEST_F(ResourcesTest, EveryEmbeddedLayoutBuildsItsForm) {
    for (const std::string& path : qorv::res::list("forms/")) {
        if (path.size() < 5 || path.substr(path.size() - 5) != ".form") continue;
        const std::string cls = path.substr(6, path.size() - 11);
        SCOPED_TRACE(path);
        EXPECT_NO_THROW(loadForm(cls));
    }
}

TEST_F(ResourcesTest, MissingLayoutIsAClearError) {
    try {
        loadForm("TfrmNoSuchWindow");
        FAIL();
    } catch (const LayoutError& e) {
        EXPECT_NE(std::string(e.what()).find("forms/TfrmNoSuchWindow.form"), std::string::npos);
    }
}

TEST_F(ResourcesTest, BuiltinCursorsRegisterAsOneToSix) {
    EXPECT_EQ(registerBuiltinCursors(), 6);
    for (int id = 1; id <= 6; ++id) {
        ASSERT_TRUE(headless.hasCursor(id)) << id;
        const CursorImage* img = headless.cursorImage(id);
        EXPECT_EQ(img->width, 32);
        EXPECT_EQ(img->height, 32);
    }
}

}  // namespace
