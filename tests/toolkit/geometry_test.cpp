// Geometry computed by the model: alignment, client areas, screen coordinates
// and z-order.
#include <gtest/gtest.h>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/Headless.h"

using namespace qorv::tk;

namespace {

// These tests check the geometry that forms and elements compute for themselves, with no real
// windows: layouts go in as text, and the resulting bounds, hit tests and screen points are
// compared with numbers worked out by hand. The fixture installs its own headless platform before
// each test body and removes it afterwards, so a form local to a test is created and destroyed
// while that platform is current. Element bounds are relative to the parent, whereas the bounds of
// a form include its frame. The last group swaps in a platform without window frames and therefore
// manages the current platform itself.
struct GeometryTest : ::testing::Test {
    HeadlessPlatform headless;
    void SetUp() override { setPlatform(&headless); }
    void TearDown() override { setPlatform(nullptr); }
};

// The form has no border, so its client area is exactly 400 by 300. Two top panels check stacking:
// panTop2 asks for Top = 100 but has to end up directly below panTop. Only panClient has a visible
// bevel width, which lets the nested panel show how a bevel reduces the space for aligned
// children.
const char* alignedLayout = R"(
object TfrmAligned: Form
  BorderStyle = none
  ClientWidth = 400
  ClientHeight = 300
  object panTop: Panel
    Align = top
    Height = 40
    BevelOuter = none
  end
  object panTop2: Panel
    Align = top
    Top = 100
    Height = 10
    BevelOuter = none
  end
  object panBottom: Panel
    Align = bottom
    Height = 30
    BevelOuter = none
  end
  object panLeft: Panel
    Align = left
    Width = 50
    BevelOuter = none
  end
  object panRight: Panel
    Align = right
    Width = 60
    BevelOuter = none
  end
  object panClient: Panel
    Align = client
    BevelWidth = 2
    object shpFree: Shape
      Left = 5
      Top = 6
      Width = 20
      Height = 10
    end
    object panInner: Panel
      Align = top
      Height = 15
    end
  end
end
)";

// Top and bottom panels take the full width first, then left and right share the height that
// remains, and the client panel gets the rest. Height left: 300 - 40 - 10 - 30 = 220, starting at
// y = 50. Width left: 400 - 50 - 60 = 290, starting at x = 50.
TEST_F(GeometryTest, AlignedChildrenShareTheClientAreaInAlignOrder) {
    Form f("TfrmAligned");
    f.loadLayout(alignedLayout);
    struct Row {
        const char* name;
        Rect expected;
    } rows[] = {
        {"panTop", {0, 0, 400, 40}},      {"panTop2", {0, 40, 400, 10}},   {"panBottom", {0, 270, 400, 30}},
        {"panLeft", {0, 50, 50, 220}},    {"panRight", {340, 50, 60, 220}}, {"panClient", {50, 50, 290, 220}},
        {"panInner", {2, 2, 286, 15}},    {"shpFree", {5, 6, 20, 10}},
    };
    // panInner loses the 2 pixel bevel on both sides, 290 - 4 = 286, and starts at 2,2. shpFree
    // has no Align, so it keeps the bounds from the layout, and the bevel does not shift it.
    for (const auto& r : rows) EXPECT_EQ(f.get<Element>(r.name).bounds(), r.expected) << r.name;
}

TEST_F(GeometryTest, ResizingTheFormAndHidingAChildRealign) {
    Form f("TfrmAligned");
    f.loadLayout(alignedLayout);
    // Changing the client size must realign at once, without a separate call. The client panel
    // becomes 500 - 50 - 60 = 390 wide and 400 - 40 - 10 - 30 = 320 high.
    f.setClientSize(500, 400);
    EXPECT_EQ(f.get<Panel>("panClient").bounds(), (Rect{50, 50, 390, 320}));
    f.get<Panel>("panTop").hide();
    // A hidden aligned panel gives its space to the others.
    EXPECT_EQ(f.get<Panel>("panTop2").bounds(), (Rect{0, 0, 500, 10}));
    // With the 40 pixels of panTop released, the client panel starts at y = 10 and grows to 400 -
    // 10 - 30 = 360.
    EXPECT_EQ(f.get<Panel>("panClient").bounds(), (Rect{50, 10, 390, 360}));
    f.get<Panel>("panTop").show();
    // Showing panTop again takes its 40 pixels back, and the wider left panel costs the client
    // panel 30 in width: 500 - 80 - 60 = 360. Changing the size of one aligned child therefore has
    // to realign its siblings too.
    f.get<Panel>("panLeft").setWidth(80);
    EXPECT_EQ(f.get<Panel>("panClient").bounds(), (Rect{80, 50, 360, 320}));
    // Less room than the aligned panels ask for never gives negative sizes.
    f.setClientSize(40, 20);
    // A plain subtraction would give 40 - 80 - 60 = -100 for the width and 20 - 80 = -60 for the
    // height. Only the lower bound is checked here, not the exact size.
    EXPECT_GE(f.get<Panel>("panClient").width(), 0);
    EXPECT_GE(f.get<Panel>("panClient").height(), 0);
}

// Anchored elements keep their distances to the anchored edges of an aligned
// parent, both at load (design size to the parent's real size) and on resizes.
TEST_F(GeometryTest, AnchoredChildrenFollowTheirParentsEdges) {
    // The distances that must survive come from the design width of 400. lstStretch ends at 348,
    // which leaves 52 to the right edge, and cmdRight ends at 392, which leaves 8. lblFixed names
    // no anchors and serves as the control that must not move.
    Form f("TfrmAnchored");
    f.loadLayout(R"(
object TfrmAnchored: Form
  BorderStyle = none
  ClientWidth = 400
  ClientHeight = 300
  object panBottom: Panel
    Align = bottom
    Height = 80
    BevelOuter = none
    object lstStretch: ListBox
      Left = 8
      Top = 10
      Width = 340
      Height = 60
      Anchors = [left, top, right, bottom]
    end
    object cmdRight: Button
      Left = 356
      Top = 10
      Width = 36
      Height = 60
      Anchors = [top, right]
    end
    object lblFixed: Label
      Left = 8
      Top = 2
      Width = 50
      Height = 8
    end
  end
end
)");
    struct Row {
        int clientWidth, clientHeight;
        Rect stretch, right;
    } rows[] = {
        {400, 300, {8, 10, 340, 60}, {356, 10, 36, 60}},
        {300, 300, {8, 10, 240, 60}, {256, 10, 36, 60}},
        {500, 300, {8, 10, 440, 60}, {456, 10, 36, 60}},
    };
    // The rows run on the same form one after another, so the step from 300 to 500 also shows that
    // shrinking has not spoiled the stored distances. At 300 the list is 300 - 8 - 52 = 240 wide,
    // and the button starts at 300 - 8 - 36 = 256.
    for (const auto& r : rows) {
        f.setClientSize(r.clientWidth, r.clientHeight);
        EXPECT_EQ(f.get<Element>("lstStretch").bounds(), r.stretch) << r.clientWidth;
        EXPECT_EQ(f.get<Element>("cmdRight").bounds(), r.right) << r.clientWidth;
        EXPECT_EQ(f.get<Element>("lblFixed").bounds(), (Rect{8, 2, 50, 8})) << r.clientWidth;
    }
    // A taller bottom panel stretches only what is anchored at both top and bottom.
    f.get<Panel>("panBottom").setHeight(100);
    // The panel grew from 80 to 100, so the list takes the 20 extra pixels, 60 + 20 = 80. The
    // button is anchored at the top but not at the bottom and keeps its height.
    EXPECT_EQ(f.get<Element>("lstStretch").height(), 80);
    EXPECT_EQ(f.get<Element>("cmdRight").height(), 60);
}

TEST_F(GeometryTest, AnUnknownAnchorIsRefusedByName) {
    Form f("TfrmBadAnchor");
    // A valid word stands before the wrong one, so the whole list has to be checked; one known
    // anchor does not make the rest acceptable.
    EXPECT_THROW(f.loadLayout(R"(
object TfrmBadAnchor: Form
  object lst: ListBox
    Anchors = [left, middle]
  end
end
)"), std::exception);
}

TEST_F(GeometryTest, TheClientSizeOfALayoutHoldsWhereverItsBorderStyleStands) {
    struct Case {
        const char* name;
        const char* layout;
        Rect outer;
    };
    // The same client size is combined with the border style before and after it. A style read
    // last changes the frame when the size is already set, so the outer bounds must grow around
    // the client area instead of the client area shrinking. The dialog frame adds 6 to the width
    // and 29 to the height: 300 by 200 becomes 306 by 229.
    const Case cases[] = {
        {"style first", "object TfrmA: Form\n  BorderStyle = dialog\n  ClientWidth = 300\n  ClientHeight = 200\nend\n",
         {0, 0, 306, 229}},
        {"style last", "object TfrmA: Form\n  ClientWidth = 300\n  ClientHeight = 200\n  BorderStyle = dialog\nend\n",
         {0, 0, 306, 229}},
        {"no border last", "object TfrmA: Form\n  ClientWidth = 300\n  ClientHeight = 200\n  BorderStyle = none\nend\n",
         {0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        Form f("TfrmA");
        f.loadLayout(c.layout);
        EXPECT_EQ(f.clientWidth(), 300) << c.name;
        EXPECT_EQ(f.clientHeight(), 200) << c.name;
        EXPECT_EQ(f.bounds(), c.outer) << c.name;
    }
    // A client-aligned child follows the change of style at run time.
    Form f("TfrmA");
    f.loadLayout("object TfrmA: Form\n  ClientWidth = 300\n  ClientHeight = 200\n"
                 "  object panAll: Panel\n    Align = client\n  end\nend\n");
    // The client area stays 300 by 200 although the frame around it changes, so the aligned panel
    // must still fill exactly that area.
    f.setBorderStyle(Form::BorderStyle::ToolWindow);
    EXPECT_EQ(f.get<Panel>("panAll").bounds(), (Rect{0, 0, 300, 200}));
}

TEST_F(GeometryTest, ScreenCoordinatesAddFrameBevelsAndParents) {
    Form f("TfrmScreen");
    f.loadLayout(R"(
object TfrmScreen: Form
  Left = 100
  Top = 50
  ClientWidth = 300
  ClientHeight = 200
  object grpBox: GroupBox
    Left = 10
    Top = 20
    Width = 200
    Height = 150
    object panIn: Panel
      Align = client
      BevelOuter = lowered
      BevelWidth = 3
      object lblIn: Label
        Left = 4
        Top = 5
      end
    end
  end
end
)");
    // The frame sizes are read from the form instead of being written as numbers, so the expected
    // values below hold for whatever frame the default border style has.
    const Form::Frame fr = f.frame();
    EXPECT_EQ(f.clientWidth(), 300);
    EXPECT_EQ(f.width(), 300 + fr.left + fr.right);
    auto& pan = f.get<Panel>("panIn");
    // The group box keeps 2 pixels at the left, right and bottom, and 15 at the top for its
    // caption: 200 - 2 - 2 = 196 and 150 - 15 - 2 = 133.
    EXPECT_EQ(pan.bounds(), (Rect{GroupBox::frameInset, GroupBox::captionInset, 196, 133}));
    auto& lbl = f.get<Label>("lblIn");
    const Point origin = lbl.screenOrigin();
    // Each level adds its offset: form position, form frame, group box position, group box inset,
    // then the label's own position. The panel's bevel of 3 is not part of the sum, because child
    // positions count from the panel's outer corner.
    EXPECT_EQ(origin, (Point{100 + fr.left + 10 + 2 + 4, 50 + fr.top + 20 + 15 + 5}));
    EXPECT_EQ(pan.clientToScreen({1, 1}), (Point{100 + fr.left + 10 + 2 + 1, 50 + fr.top + 20 + 15 + 1}));
    EXPECT_EQ(pan.screenToClient(pan.clientToScreen({7, 9})), (Point{7, 9}));
}

TEST_F(GeometryTest, BringToFrontChangesHitTestingButNotAlignment) {
    Form f("TfrmZ");
    f.loadLayout(R"(
object TfrmZ: Form
  object panArea: Panel
    Width = 100
    Height = 100
    BevelOuter = none
    object shpBack: Shape
      Width = 50
      Height = 50
    end
    object shpFront: Shape
      Left = 25
      Top = 25
      Width = 50
      Height = 50
    end
  end
end
)");
    auto& area = f.get<Panel>("panArea");
    // The point 30,30 lies in both shapes, since shpBack covers 0 to 50 and shpFront 25 to 75. The
    // later child in the list is on top and wins.
    EXPECT_EQ(area.childAt({30, 30}), &f.get<Shape>("shpFront"));
    f.get<Shape>("shpBack").bringToFront();
    // The front of the z-order is the end of the child list, so bringToFront moves the element to
    // back() and sendToBack moves it to front().
    EXPECT_EQ(area.children().back()->name(), "shpBack");
    EXPECT_EQ(area.childAt({30, 30}), &f.get<Shape>("shpBack"));
    // Only shpFront covers 60,60, so a hit test must go on to lower children when the topmost one
    // does not contain the point.
    EXPECT_EQ(area.childAt({60, 60}), &f.get<Shape>("shpFront"));
    f.get<Shape>("shpBack").sendToBack();
    EXPECT_EQ(area.children().front()->name(), "shpBack");
    // This point is inside the panel but outside both shapes, so the answer is null and not the
    // panel itself.
    EXPECT_EQ(area.childAt({90, 90}), nullptr);
}

// When a proposed size is too small, the edge opposite the dragged one must stay where it is. For
// the left edge the right side is at 300 + 800 = 1100, so the corrected left is 1100 - 896 = 204.
// For the top edge the bottom is at 300 + 500 = 800, giving 800 - 600 = 200. Correcting only the
// size would push the window away from the pointer.
TEST_F(GeometryTest, UserResizeHoldsTheDraggedEdgeAtTheMinimum) {
    Form f("TfrmSize");
    f.setBounds({100, 100, 1000, 700});
    f.setMinSize(896, 600);
    struct Row {
        const char* name;
        SizingEdge edge;
        Rect proposed;
        Rect expected;
    } rows[] = {
        {"left edge keeps the right", SizingEdge::Left, {300, 100, 800, 700}, {204, 100, 896, 700}},
        {"right edge keeps the left", SizingEdge::Right, {100, 100, 500, 700}, {100, 100, 896, 700}},
        {"top edge keeps the bottom", SizingEdge::Top, {100, 300, 1000, 500}, {100, 200, 1000, 600}},
        {"bottom corner keeps the top left", SizingEdge::BottomRight, {100, 100, 10, 10}, {100, 100, 896, 600}},
        {"top left corner keeps the bottom right", SizingEdge::TopLeft, {1000, 700, 100, 100}, {204, 200, 896, 600}},
        {"above the minimum nothing changes", SizingEdge::Right, {100, 100, 1200, 800}, {100, 100, 1200, 800}},
    };
    for (const auto& r : rows) {
        // Every row starts from the same bounds, so no result depends on the row before it.
        f.setBounds({100, 100, 1000, 700});
        EXPECT_EQ(f.userResize(r.edge, r.proposed), r.expected) << r.name;
    }
}

// A platform whose windows have no frame around them (an offscreen screen).
struct Undecorated : HeadlessPlatform {
    bool decoratesWindows() const override { return false; }
};

// This test uses no fixture because it needs two different platforms in turn.
TEST(UndecoratedGeometry, AFormIsAsLargeAsItsOuterBoundsWhereThePlatformDrawsNoFrame) {
    Undecorated bare;
    setPlatform(&bare);
    {
        // The inner block destroys this form while its platform is still installed; the platform
        // is changed only after that.
        Form f("TfrmSize");
        f.setMinSize(896, 600);
        f.setBounds({0, 0, 896, 600});
        // The window on the screen is the client area: at the minimum it must
        // still be the minimum, not the minimum less a frame nobody draws.
        EXPECT_EQ(f.clientWidth(), 896);
        EXPECT_EQ(f.clientHeight(), 600);
        // With no frame drawn, the client origin and the outer origin are the same point.
        EXPECT_EQ(f.clientToScreen({0, 0}), (Point{0, 0}));
        f.setClientSize(933, 760);
        EXPECT_EQ(f.bounds(), (Rect{0, 0, 933, 760}));
    }
    setPlatform(nullptr);
    HeadlessPlatform framed;
    setPlatform(&framed);
    Form g("TfrmSize");
    g.setBounds({0, 0, 896, 600});
    // The contrast case: on a platform that does draw frames, the same outer width leaves less
    // than 896 for the client area.
    EXPECT_LT(g.clientWidth(), 896);
    setPlatform(nullptr);
}

TEST_F(GeometryTest, SizingHookRunsBeforeTheMinimum) {
    Form f("TfrmSize");
    f.setMinSize(200, 100);
    // Starting from None makes the later check meaningful, because only a hook that really ran can
    // have put Right here.
    SizingEdge seen = SizingEdge::None;
    f.onSizing = [&](Form&, SizingEdge e, Rect& r) {
        seen = e;
        r.width = 150;  // the hook asks for less than the minimum
    };
    // The hook lowers 400 to 150 and the minimum then raises it to 200. If the minimum were
    // applied first, the hook's 150 would come through.
    EXPECT_EQ(f.userResize(SizingEdge::Right, {0, 0, 400, 300}).width, 200);
    EXPECT_EQ(seen, SizingEdge::Right);
}

}  // namespace
