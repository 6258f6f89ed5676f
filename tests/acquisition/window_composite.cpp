// The rolled image's composition report as the window draws it at the end of
// a roll: the area with its band, the composite's contrast, the panel and the
// overlay. The band's part in review and acceptance is the evaluation stage's
// (tests/evaluation/rules_pipeline.cpp).
#include "tests/acquisition/AcquisitionFixture.h"

namespace qorv::testing {
namespace {

// Runs object 11 through to its evaluated end in one call, so that a test sets the scanner's
// replies first and then reads the window.
class Composite : public AcquisitionTest {
protected:
    // A completed roll of object 11, evaluated at its end.
    void roll(uint32_t options = 0) {
        // The order matters: the replies are read as the events arrive, so whatever a test sets on
        // the scanner has to be in place before roll() is called.
        prepare(11, options);
        scanner.deliverPreviewStarted();
        scanner.deliverAcquisitionEnded(0x1 | 0x2, kRollW, kRollH);
    }
};

TEST_F(Composite, AreaBandContrastAndOverlay) {
    // Equipment bit 0x8 is the LCD panel; the two panel calls checked below are made in a session
    // that has it.
    openSession({.equipment = 0x8});
    prepare(11);
    scanner.compositeArea = 9;
    scanner.compositeContrast = 170;
    // The map is row-major with one byte per image pixel, so the entry for (x, y) is y * kRollW +
    // x. Bit 0x20 marks an artefact: 0x20 and 0x30 both carry it, 0x10 alone does not.
    scanner.artefactMap.assign(std::size_t(kRollW) * kRollH, 0);
    scanner.artefactMap[10 * kRollW + 20] = 0x20;
    scanner.artefactMap[30 * kRollW + 40] = 0x30;
    scanner.artefactMap[50 * kRollW + 60] = 0x10;  // not an artefact bit
    roll();
    EXPECT_EQ(w->get<tk::Label>("lblArtefactSize").caption(), u"9");
    EXPECT_EQ(w->get<tk::Label>("lblArtefactSize").color(), tk::colors::yellow);
    EXPECT_EQ(w->get<tk::Label>("lblArtefactSize").cue(), tk::Cue::Exclamation);
    EXPECT_EQ(w->request().artefacts, Band::Medium);
    EXPECT_EQ(w->get<tk::ProgressBar>("pbContrast").position(), 170);
    const auto scale = scanner.callsOf("QORVAPI_VUI_LCD_ShowArtefactScale");
    ASSERT_EQ(scale.size(), 1u);
    EXPECT_EQ(scale[0].args, (std::vector<int64_t>{7, 3}));
    EXPECT_EQ(scanner.callsOf("QORVAPI_VUI_LCD_ShowArtefactArea").at(0).args[0], 9);
    ASSERT_TRUE(w->get<tk::Image>("imgMarker").visible());
    ASSERT_TRUE(w->get<tk::CheckBox>("chkShowHideMarker").checked());
    const auto& overlay = w->get<tk::Image>("imgMarker").bitmap();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->width(), w->get<tk::Panel>("panImage").width());
    // One screen pixel per image pixel here: the 2 x 2 square covers x - 1 .. x.
    ASSERT_DOUBLE_EQ(w->displayScale, 1.0);
    // The entry at (20, 10) paints 19..20 by 9..10, so (18, 8) and (21, 11) just outside stay
    // white. The 0x30 entry at (40, 30) reaches (39, 29) in the same way.
    EXPECT_EQ(overlay->pixel(19, 9), tk::colors::red);
    EXPECT_EQ(overlay->pixel(20, 10), tk::colors::red);
    EXPECT_EQ(overlay->pixel(21, 11), tk::colors::white);
    EXPECT_EQ(overlay->pixel(18, 8), tk::colors::white);
    EXPECT_EQ(overlay->pixel(39, 29), tk::colors::red);
    EXPECT_EQ(overlay->pixel(59, 49), tk::colors::white);
    EXPECT_EQ(overlay->pixel(60, 50), tk::colors::white);
    // Show/hide.
    ASSERT_TRUE(w->get<tk::CheckBox>("chkShowHideMarker").click());
    EXPECT_FALSE(w->get<tk::Image>("imgMarker").visible());
    ASSERT_TRUE(w->get<tk::CheckBox>("chkShowHideMarker").click());
    EXPECT_TRUE(w->get<tk::Image>("imgMarker").visible());
}

TEST_F(Composite, AGoodAreaIsDrawnLimeAndWithoutAMapThereIsNoOverlay) {
    openSession();
    // An area of 7 gets lime and a tick where 9 got yellow. No map is set here, so the marker
    // image stays hidden although the area is reported.
    scanner.compositeArea = 7;
    roll();
    EXPECT_EQ(w->get<tk::Label>("lblArtefactSize").color(), tk::colors::lime);
    EXPECT_EQ(w->get<tk::Label>("lblArtefactSize").cue(), tk::Cue::Tick);
    EXPECT_FALSE(w->get<tk::Image>("imgMarker").visible());
}

TEST_F(Composite, WithoutTheReportOnlyTheContrastIsShown) {
    openSession();
    // The scanner has an area of 40 ready, so the "0" and the white label show that the area was
    // not taken over, while the contrast of 99 still reaches the bar.
    scanner.compositeArea = 40;
    scanner.compositeContrast = 99;
    roll(aoNoCompositeReport);
    EXPECT_EQ(w->get<tk::ProgressBar>("pbContrast").position(), 99);
    EXPECT_EQ(w->get<tk::Label>("lblArtefactSize").caption(), u"0");
    EXPECT_EQ(w->get<tk::Label>("lblArtefactSize").color(), tk::colors::white);
}

TEST_F(Composite, AFailedQueryIsShownAndLeavesTheLabel) {
    openSession();
    scanner.failOnce("QORVAPI_ROLL_GetCompositeImageInfo", scanner::kNotConfigured);
    roll();
    ASSERT_EQ(platform.plainErrors().size(), 1u);
    EXPECT_EQ(platform.plainErrors()[0], u"QORVAPI_ROLL_GetCompositeImageInfo error");
    EXPECT_EQ(w->get<tk::Label>("lblArtefactSize").caption(), u"0");
    EXPECT_EQ(w->get<tk::Label>("lblArtefactSize").color(), tk::colors::white);
    // The result stays at -1, neither the 0 of an accepted image nor the 1 of a scanner error: a
    // failed report is shown but does not end the request.
    EXPECT_EQ(w->request().acquisitionResult, -1);
}

}  // namespace
}  // namespace qorv::testing
