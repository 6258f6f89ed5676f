// Creation of the window by the session start: caption, equipment, captions of
// the objects, glyphs, advanced view, minimum size, z-order, closing.
#include "tests/acquisition/AcquisitionFixture.h"

#include "texts/Commonstringsform.h"

namespace qorv::testing {
namespace {

using Creation = AcquisitionTest;

// The name is read when a session opens its window. The first session falls back to the device
// model; the name set after its stop appears in the window of the second.
TEST_F(Creation, CaptionIsTheProductNameOrTheScannerModel) {
    openSession();
    EXPECT_EQ(w->caption(), dm().deviceModelName);
    EXPECT_FALSE(w->caption().empty());
    ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    ASSERT_EQ(QORVGUI_SetProductNameW(u"Border Control"), 0);
    openSession();
    EXPECT_EQ(w->caption(), u"Border Control");
    EXPECT_EQ(w->get<tk::Label>("lblPersonID").caption(), u"Person 7");
}

TEST_F(Creation, OptionalEquipmentFromTheScanner) {
    struct Case {
        uint32_t bits;
        bool pedal, sound, leds, panel;
    };
    // The first bit is the pedal and 0x8 the panel. Sound and LEDs are switched together by 0x6,
    // so this table does not tell which of its two bits belongs to which.
    const Case cases[] = {{0x0, false, false, false, false},
                          {0x1, true, false, false, false},
                          {0x6, false, true, true, false},
                          {0xF, true, true, true, true},
                          {0x8, false, false, false, true}};
    for (const Case& c : cases) {
        openSession({.equipment = c.bits});
        EXPECT_EQ(w->request().hasPedal, c.pedal) << c.bits;
        EXPECT_EQ(w->request().hasScannerSound, c.sound) << c.bits;
        EXPECT_EQ(w->request().hasFingerLeds, c.leds) << c.bits;
        EXPECT_EQ(w->request().hasLcdPanel, c.panel) << c.bits;
        // The equipment is queried while the window is created, so each case needs its session
        // stopped before the next one can start with other bits.
        ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    }
}

TEST_F(Creation, FailedEquipmentQueryFailsTheWindowAndTheStart) {
    // The failure has to be permanent because the query runs twice: once for the window built
    // directly here and once more inside the session start.
    scanner.failAlways("QORVAPI_GetOptionalExternalEquipment", scanner::kUsbDriverError);
    TfrmAcquisition wnd(dm().requestSession(), settings(), u"x", 0, true);
    EXPECT_FALSE(wnd.initWindow());
    EXPECT_NE(dm().lastErrorText.find(u"(QORVAPI_GetOptionalExternalEquipment)"), std::u16string::npos);
    EXPECT_EQ(QORVGUI_StartAcquisitionSessionW(0, 0, u"x", 0), 1);
    // After the failed start no window is left registered, so code that tests this pointer sees no
    // session window.
    EXPECT_EQ(dm().acquisitionWindow, nullptr);
}

TEST_F(Creation, AdvancedViewButtonAndItsTwoHeights) {
    openSession();
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdAdvancedView").visible());
    EXPECT_EQ(w->get<tk::GroupBox>("grpScanningInfo").height(), 170);
    // The window is enabled and shown before the clicks, and each click is asserted to have
    // worked; otherwise an ignored click would look like a height that did not change.
    w->setEnabled(true);
    w->show();
    ASSERT_TRUE(w->get<tk::ImageButton>("cmdAdvancedView").click());
    EXPECT_EQ(w->get<tk::GroupBox>("grpScanningInfo").height(), 210);
    ASSERT_TRUE(w->get<tk::ImageButton>("cmdAdvancedView").click());
    EXPECT_EQ(w->get<tk::GroupBox>("grpScanningInfo").height(), 170);
    ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    openSession({.sessionOptions = soHideAdvancedView});
    EXPECT_FALSE(w->get<tk::ImageButton>("cmdAdvancedView").visible());
}

// Captions exist for the object numbers 1 to 31. The neighbours 0 and 32 give an empty text, so a
// caller may ask for a number just outside the range.
TEST_F(Creation, ObjectCaptionsAreBuiltOnceFromTheLanguageOfTheStart) {
    openSession();
    EXPECT_EQ(w->objectCaption(1), u"Flat thumb - Right");
    EXPECT_EQ(w->objectCaption(20), u"Rolled little - Left");
    EXPECT_EQ(w->objectCaption(21), u"Flat Two Thumbs");
    EXPECT_EQ(w->objectCaption(31), u"Writer's palm - Right");
    EXPECT_EQ(w->objectCaption(0), u"");
    EXPECT_EQ(w->objectCaption(32), u"");
    // A language change during the session leaves the built captions alone.
    texts::setActiveLanguage(2);
    texts::refreshTextCache();
    EXPECT_EQ(w->objectCaption(1), u"Flat thumb - Right");
    // The language is set through free functions and not on the window, so it would outlive this
    // test; it is put back, and the cache refreshed, for the tests that follow.
    texts::setActiveLanguage(1);
    texts::refreshTextCache();
}

TEST_F(Creation, CommandGlyphsHoldBothStatesOnTheButtonFace) {
    openSession();
    for (tk::ImageButton* b : {&w->get<tk::ImageButton>("cmdStop"), &w->get<tk::ImageButton>("cmdNext"), &w->get<tk::ImageButton>("cmdRepeat"), &w->get<tk::ImageButton>("cmdSkip"), &w->get<tk::ImageButton>("cmdStopSeq")}) {
        const auto& g = b->glyph();
        ASSERT_TRUE(g) << b->name();
        // One bitmap holds two 32 x 32 pictures side by side, which is why numGlyphs is 2 and the
        // width is 64. Column x of the left picture matches column x + 32 of the right one.
        EXPECT_EQ(g->width(), 64);
        EXPECT_EQ(g->height(), 32);
        EXPECT_EQ(b->numGlyphs(), 2);
        // The corners are see-through in the icons, so they show the button face.
        EXPECT_EQ(g->pixel(0, 0).rgbValue(), tk::colors::buttonFace.rgbValue()) << b->name();
        EXPECT_EQ(g->pixel(63, 31).rgbValue(), tk::colors::buttonFace.rgbValue()) << b->name();
        // Of the 1024 pixels of a picture, more than 60 have to differ from the button face and
        // more than 60 from the other state. This catches a blank icon as well as two states that
        // look alike.
        int drawn = 0, differ = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const auto e = g->pixel(x, y), d = g->pixel(x + 32, y);
                if (e.rgbValue() != tk::colors::buttonFace.rgbValue()) ++drawn;
                if (e.rgbValue() != d.rgbValue()) ++differ;
            }
        EXPECT_GT(drawn, 60) << b->name();
        EXPECT_GT(differ, 60) << b->name();
    }
}

TEST_F(Creation, MinimumSizeHoldsTheDraggedEdge) {
    openSession();
    w->setGeometry({100, 50, 1000, 900});
    // The minimum height is asked from the data module instead of being written as a number,
    // unlike the minimum width of 896.
    const int minH = dm().minWindowHeight();
    // The edge opposite the dragged one stays put. Dragging the left edge asks for 500 .. 1100;
    // 600 is too narrow, so the width becomes 896 and the left edge 1100 - 896 = 204. Dragging the
    // top works alike with the bottom at 800 + 150 = 950. For the right and bottom edges the
    // origin is kept and only the size grows.
    EXPECT_EQ(w->userResize(tk::SizingEdge::Left, {500, 50, 600, 900}), (tk::Rect{204, 50, 896, 900}));
    EXPECT_EQ(w->userResize(tk::SizingEdge::Right, {204, 50, 300, 900}), (tk::Rect{204, 50, 896, 900}));
    EXPECT_EQ(w->userResize(tk::SizingEdge::Top, {204, 800, 896, 150}), (tk::Rect{204, 950 - minH, 896, minH}));
    EXPECT_EQ(w->userResize(tk::SizingEdge::Bottom, {204, 107, 896, 10}), (tk::Rect{204, 107, 896, minH}));
}

TEST_F(Creation, ShortScreensGetTheCompactLayout) {
    // The work area is set before the session starts, so that the window is built for it.
    platform.setWorkArea({0, 0, 1280, 800});
    openSession();
    ASSERT_TRUE(dm().compactLayout());
    EXPECT_EQ(w->get<tk::GroupBox>("grpPersonID").height(), 52);
    EXPECT_EQ(w->get<tk::GroupBox>("grpScannedObject").top(), 54);
    EXPECT_EQ(w->get<tk::Panel>("panBottom").height(), 70);
    // Every group of the left column still lies inside it.
    EXPECT_LE(w->get<tk::GroupBox>("grpScanningInfo").top() + 210, w->get<tk::Panel>("panButtons").height());
}

TEST_F(Creation, TallScreensKeepTheDesignLayout) {
    platform.setWorkArea({0, 0, 1920, 1040});
    openSession();
    ASSERT_FALSE(dm().compactLayout());
    // The compact layout has 52 and 70 for these two heights; 66 and 82 show that none of its
    // reductions is applied on a tall screen.
    EXPECT_EQ(w->get<tk::GroupBox>("grpPersonID").height(), 66);
    EXPECT_EQ(w->get<tk::Panel>("panBottom").height(), 82);
}

TEST_F(Creation, ImageElementsLieInTheirOrderBackToFront) {
    openSession();
    std::vector<std::string> order;
    // The panel's child order is the stacking order. The images have to come first and the segment
    // labels last, or a later element would cover them; each label is also behind the label with
    // the next lower number.
    for (tk::Element* e : w->get<tk::Panel>("panImage").children()) order.push_back(e->name());
    const std::vector<std::string> expected = {
        "imgImage", "imgMarker", "lblStartMessage", "shpSegmBox1", "shpSegmBox2", "shpSegmBox3",
        "shpSegmBox4", "shpClip", "lblFindSegmShadow4", "lblFindSegmShadow3", "lblFindSegmShadow2",
        "lblFindSegmShadow1", "lblFindSegm4", "lblFindSegm3", "lblFindSegm2", "lblFindSegm1"};
    EXPECT_EQ(order, expected);
    // The boxes exist from the start but are hidden until there are segments to draw.
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(w->get<tk::Shape>("shpSegmBox" + std::to_string(i)).visible());
}

TEST_F(Creation, StopSequenceHintFollowsTheModeAtEveryShow) {
    openSession();
    w->show();
    // The hint is read after show(), in a new session for each mode, so a text left from the first
    // mode would be noticed in the second.
    EXPECT_EQ(w->get<tk::ImageButton>("cmdStopSeq").hint(), acq(54));
    ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    openSession({.sequenceMode = 1});
    w->show();
    EXPECT_EQ(w->get<tk::ImageButton>("cmdStopSeq").hint(), acq(68));
}

TEST_F(Creation, ShowLaysTheImageAreaOutOnceTheWindowIsOnScreen) {
    openSession();
    w->hide();
    prepare(1);
    const tk::Rect laidOut = w->get<tk::Panel>("panImage").bounds();
    w->hide();
    // The panel is given a wrong size on purpose. That it keeps this size through show() and gets
    // the recorded one back after the message pump proves that the layout runs from a posted
    // message.
    w->get<tk::Panel>("panImage").setBounds({0, 0, 10, 10});
    w->show();
    // Deferred: nothing moves inside the show itself.
    EXPECT_EQ(w->get<tk::Panel>("panImage").bounds(), (tk::Rect{0, 0, 10, 10}));
    platform.pumpMessages();
    EXPECT_EQ(w->get<tk::Panel>("panImage").bounds(), laidOut);
}

TEST_F(Creation, TheCloseBoxNeverClosesDuringASession) {
    openSession({.sequenceMode = 1});
    w->show();
    // The operator answers the question with No, so the close is refused and the window stays
    // visible.
    platform.answerBox(tk::MsgKind::Confirmation, tk::MsgButton::No);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->visible());
    ASSERT_FALSE(platform.messageBoxes().empty());
    EXPECT_EQ(platform.messageBoxes().back().text, acq(17));
    // markClosing() lifts the refusal: the same close() that failed above now succeeds, with no
    // new answer prepared.
    w->markClosing();
    EXPECT_TRUE(w->close());
}

}  // namespace
}  // namespace qorv::testing
