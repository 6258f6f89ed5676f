// Every embedded layout loads, and the built-in cursors register as 1..6.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/FormLoader.h"
#include "platform/toolkit/Headless.h"
#include "resources/Resources.h"
#include "texts/TableWalk.h"
#include "texts/Translation.h"

using namespace qorv::tk;

namespace {

// The headless platform is a member, so it exists before SetUp registers it and is still alive
// when TearDown clears the global pointer. Keep that order, or later code could reach a destroyed
// platform.
struct ResourcesTest : ::testing::Test {
    HeadlessPlatform headless;
    void SetUp() override { setPlatform(&headless); }
    void TearDown() override { setPlatform(nullptr); }
};

TEST_F(ResourcesTest, EveryEmbeddedLayoutBuildsItsForm) {
    for (const std::string& path : qorv::res::list("forms/")) {
        // The size check comes first because a shorter path would make the subtraction wrap
        // around.
        if (path.size() < 5 || path.substr(path.size() - 5) != ".form") continue;
        // Cuts the six characters of "forms/" and the five of ".form": "forms/TfrmZoom.form" has
        // 19, so 8 are kept, giving "TfrmZoom".
        const std::string cls = path.substr(6, path.size() - 11);
        SCOPED_TRACE(path);
        EXPECT_NO_THROW(loadForm(cls));
    }
}

// A translation table that names an element (or a property value) its window's
// layout cannot take is a fault of one of the two; every language is walked.
TEST_F(ResourcesTest, EveryTableEntryFindsItsElementInTheWindowsLayout) {
    using namespace qorv::texts;
    const auto paths = qorv::res::list("forms/");
    int checked = 0;
    for (TableId id : {TableId::Acquisition, TableId::Unavailability, TableId::Zoom}) {
        const std::string cls(tableClassName(id));
        if (std::find(paths.begin(), paths.end(), "forms/" + cls + ".form") == paths.end()) continue;
        SCOPED_TRACE(cls);
        auto form = loadForm(cls);
        const TranslationTable& t = table(id);
        int sent = 0;
        // Slots count from 1 while languageNames counts from 0, hence the slot - 1 in the message.
        for (int slot = 1; slot <= int(t.languageCount()); ++slot)
            walkTable(t, slot, [&](std::string_view element, std::string_view property, const std::u16string& v) {
                ++sent;
                const bool taken = form->applyText(element, property, v);
                EXPECT_TRUE(taken) << t.languageNames[std::size_t(slot - 1)] << ": " << element << "." << property;
                return taken;
            });
        EXPECT_GT(sent, 0);
        ++checked;
    }
    // Tables without an embedded layout are skipped above, so this keeps the test from passing
    // with nothing checked.
    EXPECT_GE(checked, 1);
}

TEST_F(ResourcesTest, MissingLayoutIsAClearError) {
    // Caught by hand rather than with EXPECT_THROW because the message must name the path that was
    // looked for.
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
        // An assertion, since the image is dereferenced just below.
        ASSERT_TRUE(headless.hasCursor(id)) << id;
        const CursorImage* img = headless.cursorImage(id);
        EXPECT_EQ(img->width, 32);
        EXPECT_EQ(img->height, 32);
    }
}

}  // namespace
