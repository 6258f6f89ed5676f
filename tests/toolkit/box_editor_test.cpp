// The box editor: selection, moves and resizes by handle, the grid, and the
// end-of-edit report.
#include <gtest/gtest.h>

#include "platform/toolkit/BoxEditor.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Headless.h"

using namespace qorv::tk;

namespace {

// Drives a box editor directly with mouse positions, without a real window. Two boxes of 50 x 80
// stand side by side in a panel and are registered with the editor, whose end-of-edit callback
// appends the box name and the kind of edit to a list. The tests then compare the box bounds, the
// selection and that list. The platform is set before the elements are added and taken back in
// TearDown, because it is a member that dies with the fixture.
struct BoxEditorTest : ::testing::Test {
    HeadlessPlatform headless;
    Form form{"TfrmBoxes"};
    Panel* pan = nullptr;
    Shape* box1 = nullptr;
    Shape* box2 = nullptr;
    BoxEditor* editor = nullptr;
    std::vector<std::pair<std::string, BoxEditor::Edit>> edits;

    void SetUp() override {
        setPlatform(&headless);
        pan = &form.add<Panel>("panImage");
        pan->setBounds({0, 0, 400, 400});
        box1 = &form.add<Shape>("shpSegmBox1", pan);
        box1->setBounds({10, 10, 50, 80});
        box2 = &form.add<Shape>("shpSegmBox2", pan);
        box2->setBounds({100, 10, 50, 80});
        editor = &form.add<BoxEditor>("boxEditor");
        editor->setContainer(pan);
        editor->registerBox(*box1);
        editor->registerBox(*box2);
        editor->onEndEdit = [this](BoxEditor&, Element& b, BoxEditor::Edit e) { edits.push_back({b.name(), e}); };
    }
    void TearDown() override { setPlatform(nullptr); }
};

TEST_F(BoxEditorTest, DraggingABoxMovesItAndReportsOnce) {
    EXPECT_TRUE(editor->mouseDown({20, 20}));
    EXPECT_EQ(editor->selected(), box1);
    editor->mouseMove({25, 22});
    editor->mouseMove({30, 30});
    EXPECT_TRUE(edits.empty());  // only the end of a move is reported
    editor->mouseUp({30, 30});
    // The box moves by the whole way from press to release, 10 by 10, however many moves lie
    // between.
    EXPECT_EQ(box1->bounds(), (Rect{20, 20, 50, 80}));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0], std::make_pair(std::string("shpSegmBox1"), BoxEditor::Edit::Move));
}

TEST_F(BoxEditorTest, AClickWithoutMovementSelectsWithoutAnEdit) {
    editor->mouseDown({110, 20});
    editor->mouseUp({110, 20});
    EXPECT_EQ(editor->selected(), box2);
    EXPECT_TRUE(edits.empty());
    EXPECT_FALSE(editor->mouseDown({300, 300}));  // beside every box: nothing selected
    EXPECT_EQ(editor->selected(), nullptr);
    EXPECT_TRUE(editor->handleRects().empty());
}

TEST_F(BoxEditorTest, ResizeByEachHandle) {
    using H = BoxEditor::Handle;
    // The edges named by the handle move and the opposite ones stay: TopLeft by -5, -5 puts the
    // corner at 5, 5 and grows the size to 55 x 85. The last row drags the left edge past the
    // right one at 60; the width stops at 4, so the left edge ends at 56.
    struct Row {
        H handle;
        int dx, dy;
        Rect expected;
    } rows[] = {
        {H::TopLeft, -5, -5, {5, 5, 55, 85}},       {H::Top, 0, 10, {10, 20, 50, 70}},
        {H::TopRight, 7, 3, {10, 13, 57, 77}},      {H::Right, -20, 0, {10, 10, 30, 80}},
        {H::BottomRight, 4, 6, {10, 10, 54, 86}},   {H::Bottom, 0, -30, {10, 10, 50, 50}},
        {H::BottomLeft, 8, 2, {18, 10, 42, 82}},    {H::Left, 100, 0, {56, 10, 4, 80}},
    };
    for (const auto& r : rows) {
        // Every row starts from the same bounds, as the previous resize has changed them.
        box1->setBounds({10, 10, 50, 80});
        edits.clear();
        editor->resizeBy(*box1, r.handle, r.dx, r.dy);
        EXPECT_EQ(box1->bounds(), r.expected) << int(r.handle);
        ASSERT_EQ(edits.size(), 1u);
        EXPECT_EQ(edits[0].second, BoxEditor::Edit::Resize);
    }
}

TEST_F(BoxEditorTest, HandlesFollowTheSelectedBoxAndStartAResize) {
    editor->select(box1);
    const auto rects = editor->handleRects();
    ASSERT_EQ(rects.size(), 8u);
    // Handles are 6 pixel squares centred on their point: the corner at 10, 10 gives 7, 7 and the
    // one at 60, 90 gives 57, 87.
    EXPECT_EQ(rects[0], (Rect{7, 7, 6, 6}));       // top left corner
    EXPECT_EQ(rects[4], (Rect{57, 87, 6, 6}));     // bottom right corner
    EXPECT_TRUE(editor->mouseDown({60, 90}));      // on the bottom right handle
    // No move comes before the release, so the release position itself must be applied: 10 wider
    // and 5 higher.
    editor->mouseUp({70, 95});
    EXPECT_EQ(box1->bounds(), (Rect{10, 10, 60, 85}));
    EXPECT_EQ(edits.back().second, BoxEditor::Edit::Resize);
}

TEST_F(BoxEditorTest, GridSnapsPositions) {
    editor->setGrid(5);
    editor->moveBy(*box1, 7, 3);
    // Positions go to the nearest grid line, not the lower one: 17 becomes 15, and 13 becomes 15
    // as well.
    EXPECT_EQ(box1->bounds(), (Rect{15, 15, 50, 80}));
    EXPECT_THROW(editor->setGrid(0), std::invalid_argument);
}

TEST_F(BoxEditorTest, UnregisteredBoxesAreNotEditable) {
    editor->select(box2);
    editor->unregisterBox(*box2);
    // Unregistering the selected box must also drop the selection, or the editor would keep
    // handles on a box it no longer edits.
    EXPECT_EQ(editor->selected(), nullptr);
    EXPECT_FALSE(editor->mouseDown({110, 20}));
    EXPECT_THROW(editor->select(box2), std::invalid_argument);
    // This shape is added without the panel as parent, and a box outside the editor's container is
    // refused.
    auto& stranger = form.add<Shape>("shpElsewhere");
    EXPECT_THROW(editor->registerBox(stranger), std::invalid_argument);
    editor->setEnabled(false);
    // The press is on box1, which is still registered, so only the disabled state can refuse it.
    EXPECT_FALSE(editor->mouseDown({20, 20}));
}

TEST_F(BoxEditorTest, OverlappingBoxesPickTheFrontOne) {
    box2->setBounds({30, 30, 50, 80});
    box1->bringToFront();
    // The point 40, 40 lies inside both boxes, so the stacking order alone decides.
    editor->mouseDown({40, 40});
    EXPECT_EQ(editor->selected(), box1);
    box2->bringToFront();
    editor->mouseUp({40, 40});
    editor->mouseDown({40, 40});
    EXPECT_EQ(editor->selected(), box2);
}

}  // namespace
