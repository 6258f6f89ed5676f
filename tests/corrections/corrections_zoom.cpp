// The zoom window of a segment: its size from the image and the work area, its
// corner on the acquisition window's, its caption, and the ways it closes.
#include "corrections/Zoom.h"
#include "qorvgui.h"
#include "tests/corrections/CorrectionsFixture.h"
#include "texts/LanguageInForce.h"

namespace qorv::testing {
namespace {

class Zoom : public CorrectionsTest {
protected:
    struct Seen {
        std::u16string caption;
        tk::Rect bounds;
        tk::Rect client;
        int closeLeft = 0;
        int closeLeftAfterResize = 0;
    };
    // Opens the zoom window for an image of w x h and records what it showed.
    Seen open(int width, int height, const std::function<void(tk::Form&)>& answer) {
        Seen seen;
        platform.onModal("TfrmZoom", [&](tk::Form& f) {
            seen.caption = f.caption();
            seen.bounds = f.bounds();
            seen.client = f.clientRect();
            seen.closeLeft = f.get<tk::Button>("cmdClose").left();
            f.setClientSize(501, f.clientRect().height);
            seen.closeLeftAfterResize = f.get<tk::Button>("cmdClose").left();
            answer(f);
        });
        tk::Bitmap bitmap(width, height);
        bitmap.setGreyPalette();
        showSegmentZoom(*w, bitmap, u"Little");
        return seen;
    }
    static void pressClose(tk::Form& f) { f.get<tk::Button>("cmdClose").click(); }
};

TEST_F(Zoom, OpensAtSixTenthsOfTheImageOnTheWindowsBottomLeftCorner) {
    openSession();
    w->setBounds({100, 50, 900, 700});
    const Seen seen = open(400, 500, pressClose);
    EXPECT_EQ(seen.client.width, 240);
    EXPECT_EQ(seen.client.height, 300 + 43);
    EXPECT_EQ(seen.bounds.left, 100);
    EXPECT_EQ(seen.bounds.bottom(), 50 + 700);
    EXPECT_EQ(seen.caption, u"Zoom - Little");
    EXPECT_EQ(seen.closeLeft, 240 / 2 - 97 / 2);
    EXPECT_EQ(seen.closeLeftAfterResize, 501 / 2 - 97 / 2);
}

TEST_F(Zoom, ATooLargeImageGetsNinetyNinePercentOfTheWorkArea) {
    openSession();
    platform.setWorkArea({0, 0, 1000, 700});
    const Seen wide = open(2000, 100, pressClose);
    EXPECT_EQ(wide.client.width, 990);
    EXPECT_EQ(wide.client.height, 60 + 43);
    const Seen tall = open(100, 2000, pressClose);
    EXPECT_EQ(tall.client.width, 60);
    EXPECT_EQ(tall.client.height, 693);
}

TEST_F(Zoom, ClosesEveryWayAndLeavesTheAcquisitionWindowAsItWas) {
    openSession();
    prepare(22, aoSegmentation);
    const tk::Rect bounds = w->bounds();
    const std::u16string line = message();
    const Phase phase = w->request().phase;
    const std::pair<const char*, std::function<void(tk::Form&)>> ways[] = {
        {"Close", pressClose},
        {"Enter", [](tk::Form& f) { f.keyDown(tk::keys::Return); }},
        {"Escape", [](tk::Form& f) { f.keyDown(tk::keys::Escape); }},
        {"frame", [](tk::Form& f) { f.close(); }},
    };
    for (const auto& [name, way] : ways) {
        platform.clearRecords();
        platform.setModalTimeout(100);
        open(40, 40, way);
        ASSERT_EQ(platform.modalForms().size(), 1u) << name;
        EXPECT_TRUE(platform.unansweredModals().empty()) << name;
        EXPECT_EQ(platform.modalForms()[0].className, "TfrmZoom") << name;
        EXPECT_TRUE(w->visible() && w->enabled()) << name;
        EXPECT_EQ(w->bounds(), bounds) << name;
        EXPECT_EQ(message(), line) << name;
        EXPECT_EQ(w->request().phase, phase) << name;
        EXPECT_FALSE(w->request().decided()) << name;
    }
}

#ifdef QORV_LANGUAGE_DIR
// Under German the window's title is translated ("Vergrößerung") and the finger
// names too; the caption the zoom gets is the fixed prefix and the name shown
// on the slot's label.
TEST_F(Zoom, TheCaptionKeepsItsPrefixUnderAnotherLanguage) {
    texts::setLanguageDirectory(QORV_LANGUAGE_DIR);
    ASSERT_EQ(QORVGUI_SetLanguage(1031), 0) << QORVGUI_GetLastError();
    openSession();
    segmenter.push(result({finger(kLeftHand, 5, 10), finger(kLeftHand, 4, 100)}));
    captureSlap(22);
    ASSERT_TRUE(slot(0).present);
    const std::u16string little = elements(0).nameLabel->caption();
    EXPECT_EQ(little, u"Kleinfinger");
    std::u16string caption, close;
    platform.onModal("TfrmZoom", [&](tk::Form& f) {
        caption = f.caption();
        close = f.get<tk::Button>("cmdClose").caption();
        f.close();
    });
    platform.choosePopupItem("popRemoveSegmMenu", "mnuZoom");
    ASSERT_TRUE(elements(0).findLabel->contextPopup({2, 2}));
    EXPECT_EQ(caption, u"Zoom - Kleinfinger");
    // The window itself is in German.
    EXPECT_EQ(close, u"&Schließen");
    ASSERT_EQ(QORVGUI_SetLanguage(1033), 0);
}
#endif

}  // namespace
}  // namespace qorv::testing
