// Finger unavailability: the host's presets in the reason boxes, the operator's
// choice in a reason box, the accept check, and the dialog that skipping asks
// under unavailability handling, with what the getters report afterwards.
#include "corrections/Unavailabilityreason.h"
#include "objects/ObjectCatalogue.h"
#include "tests/corrections/CorrectionsFixture.h"
#include "texts/Commonstringsform.h"
#include "texts/Translation.h"

namespace qorv::testing {
namespace {

using tk::MsgKind;

// Scripts the modal dialog in advance: a test registers the operator's answer, starts the skip,
// and afterwards reads what the dialog showed and what reached the slots and getters.
class Unavailability : public CorrectionsTest {
protected:
    // The operator's answer to the dialog, recorded with what it showed.
    struct Shown {
        int panels = 0;
        int width = 0;
        int clientHeight = 0;
        std::vector<std::u16string> names;
        // Starts as true, so a dialog that never opened fails the tests that expect OK to be
        // disabled at first.
        bool okEnabledAtFirst = true;
        // Gets one entry per choice actually made; a box left empty adds none.
        std::vector<bool> okAfterEachChoice;
        int buttonsLeft = 0;
    };
    enum class Answer { Ok, Cancel, Escape, FrameClose, Enter };

    // Chooses items (index per box, -1 = leave empty) then answers.
    void answerDialog(std::vector<int> choices, Answer answer, Shown* shown = nullptr) {
        // The lambda runs later, when the dialog opens, so choices and answer are captured by
        // value. `shown` is copied as a pointer, and the struct behind it has to outlive the skip.
        platform.onModal("TfrmUnavailabilityReason", [=](tk::Form& f) {
            auto& ok = f.get<tk::Button>("cmdOk");
            // Recorded before any choice is made, so this is the dialog as the operator first sees
            // it.
            if (shown) {
                for (int k = 0; k < 4; ++k) {
                    if (f.get<tk::Panel>("panFinger" + std::to_string(k)).visible()) {
                        ++shown->panels;
                        shown->names.push_back(f.get<tk::Label>("lblFinger" + std::to_string(k)).caption());
                    }
                }
                shown->width = f.width();
                shown->clientHeight = f.clientRect().height;
                shown->okEnabledAtFirst = ok.enabled();
                shown->buttonsLeft = f.get<tk::Panel>("panButtons").left();
            }
            for (std::size_t k = 0; k < choices.size(); ++k) {
                if (choices[k] < 0) continue;
                f.get<tk::ComboBox>("cmbReason" + std::to_string(k)).selectItem(choices[k]);
                if (shown) shown->okAfterEachChoice.push_back(ok.enabled());
            }
            switch (answer) {
            case Answer::Ok: ok.click(); break;
            case Answer::Cancel: f.get<tk::Button>("cmdCancel").click(); break;
            case Answer::Escape: f.keyDown(tk::keys::Escape); break;
            case Answer::Enter: f.keyDown(tk::keys::Return); break;
            case Answer::FrameClose: f.close(); break;
            }
        });
    }
};

// ---- presets ------------------------------------------------------------------------

TEST_F(Unavailability, APresetShowsInItsReasonBoxAndComesBackWithoutOperatorAction) {
    openSession();
    ASSERT_EQ(QORVGUI_SetFingerUnavailability(23, 1, 2), 0);
    previewAt(10);
    // Filled in during the preview, since the preset is gone again once the request has ended.
    // Reason 2 is item 1 of the box, and both the box and the find button must be locked.
    bool shownAtStart = false;
    at(15, [&] {
        const auto& box = *elements(1).reasonBox;
        shownAtStart = box.itemIndex() == 1 && box.items()[1].text == texts::common(65) && !box.enabled() &&
                       !elements(1).findButton->enabled() && slot(1).reason == 2;
    });
    endedAt(20, kSlapW, kSlapH);
    // A finger declared unavailable leaves the others to the operator; the
    // request is skipped here (the plain question answered Yes).
    at(40, [this] { w->get<tk::ImageButton>("cmdSkip").click(); });
    // Runs the steps scheduled above and returns when the request is decided; 2 is the result of a
    // skip.
    EXPECT_EQ(acquire(23, aoSegmentation), 2) << QORVGUI_GetLastError();
    EXPECT_TRUE(shownAtStart);
    const HostView middle = hostView(1);
    EXPECT_EQ(middle.rc, 0);
    EXPECT_EQ(middle.present, 0);
    EXPECT_EQ(middle.reason, 2);
    // A finger without a preset reports -1, so the preset did not spill over to its neighbour.
    EXPECT_EQ(hostView(0).reason, -1);
    // The preset applied to that request only.
    EXPECT_EQ(slot(1).presetReason, -1);
}

TEST_F(Unavailability, PresetsGoToTheSlotOfTheFingerInEachObjectsOrder) {
    struct Case {
        int objectId, index, slot;
    };
    // The host counts fingers from the index finger outwards, while left hand slots run inwards.
    // For object 22 index 0 is therefore slot 3, and for object 24 it is slot 1; right hands and
    // thumb pairs keep their order.
    const Case cases[] = {{22, 0, 3}, {22, 3, 0}, {24, 0, 1}, {24, 1, 0}, {23, 1, 1}, {25, 0, 0}, {21, 1, 1}, {33, 0, 0}};
    openSession();
    for (const Case& c : cases) {
        // No request runs in this loop to use up the presets, so those of the previous case are
        // cleared by hand.
        for (auto& s : w->request().segments) s.presetReason = -1;
        // 0x101 must arrive in the slot as plain reason 1, without the higher bit.
        ASSERT_EQ(QORVGUI_SetFingerUnavailability(c.objectId, c.index, 0x101), 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(slot(i).presetReason, i == c.slot ? 1 : -1) << c.objectId << " index " << c.index;
    }
}

// ---- the window's reason boxes ----------------------------------------------------------

TEST_F(Unavailability, ReasonBoxesCarryBothReasonsWithTheirPictures) {
    openSession();
    prepare(23, aoSegmentation);
    for (int i = 0; i < 4; ++i) {
        const tk::ComboBox& box = *elements(i).reasonBox;
        ASSERT_EQ(box.count(), 2);
        EXPECT_EQ(box.items()[0].text, texts::common(64));
        // The item's value is the reason's code, one more than its index: choosing item 0 stores 1
        // and item 1 stores 2, which the tests below rely on.
        EXPECT_EQ(box.items()[0].value, 1);
        EXPECT_EQ(box.items()[1].text, texts::common(65));
        EXPECT_EQ(box.items()[1].value, 2);
        for (const auto& item : box.items()) {
            ASSERT_NE(item.icon, nullptr);
            EXPECT_EQ(item.icon->width(), 16);
            EXPECT_EQ(item.icon->height(), 16);
        }
        EXPECT_EQ(box.itemIndex(), -1);
    }
    EXPECT_NE(w->ilUnavailability[0], w->ilUnavailability[1]);
}

TEST_F(Unavailability, AcceptAsksForTheReasonOfAnAbsentFingerUntilOneIsChosen) {
    openSession({soUnavailability});
    // Object 25 expects two fingers and just the index finger is found, so slot 1 is the absent
    // one that needs a reason.
    segmenter.setDefault(result({finger(kRightHand, 2, 10)}));
    captureSlap(25);
    ASSERT_TRUE(slot(0).present);
    ASSERT_FALSE(slot(1).present);
    ASSERT_TRUE(elements(1).reasonBox->enabled());
    w->get<tk::ImageButton>("cmdNext").click();
    ASSERT_FALSE(platform.messageBoxes().empty());
    EXPECT_EQ(platform.messageBoxes().back().text, acq(51));
    EXPECT_EQ(platform.messageBoxes().back().kind, MsgKind::Warning);
    // The warning refuses the accept: the request stays open and the operator can still choose a
    // reason.
    EXPECT_FALSE(w->request().decided());

    ASSERT_TRUE(elements(1).reasonBox->selectItem(0));  // "Amputated"
    EXPECT_EQ(slot(1).reason, 1);
    // The count is taken before the second accept, which must pass without another message.
    const std::size_t boxes = platform.messageBoxes().size();
    w->get<tk::ImageButton>("cmdNext").click();
    loopUntilDecided();
    EXPECT_EQ(platform.messageBoxes().size(), boxes);
    EXPECT_EQ(w->request().acquisitionResult, 0);
}

// A finger whose find button was pressed but that was never placed is still
// absent: its button being down does not let the slap through without a reason.
TEST_F(Unavailability, AFingerWaitingToBePlacedStillNeedsAReasonToAccept) {
    openSession({soUnavailability});
    segmenter.setDefault(result({finger(kRightHand, 2, 10)}));
    captureSlap(25);
    ASSERT_TRUE(elements(1).findButton->click());
    ASSERT_TRUE(slot(1).findPending);
    ASSERT_TRUE(elements(1).findButton->down());
    w->get<tk::ImageButton>("cmdNext").click();
    ASSERT_FALSE(platform.messageBoxes().empty());
    EXPECT_EQ(platform.messageBoxes().back().text, acq(51));
    EXPECT_FALSE(w->request().decided());
}

// ---- the dialog ------------------------------------------------------------------------

TEST_F(Unavailability, ARolledFingerIsAskedInOnePanelAndTheReasonComesBack) {
    openSession({soUnavailability});
    Shown shown;
    answerDialog({1}, Answer::Ok, &shown);
    previewAt(10);
    endedAt(20, kRollW, kRollH);
    at(30, [this] { w->get<tk::ImageButton>("cmdSkip").click(); });
    EXPECT_EQ(acquire(12), 2);
    EXPECT_EQ(shown.panels, 1);
    ASSERT_EQ(shown.names.size(), 1u);
    EXPECT_EQ(shown.names[0], displayName(12));
    EXPECT_EQ(shown.width, 353);
    EXPECT_FALSE(shown.okEnabledAtFirst);
    EXPECT_EQ(shown.okAfterEachChoice, std::vector<bool>{true});
    // The buttons are centred with both halves rounded down: 176 - 92 = 84.
    EXPECT_EQ(shown.buttonsLeft, 353 / 2 - 185 / 2);
    // A rolled finger's reason is read with a getter of its own, not per slot; item 1 gives 2.
    EXPECT_EQ(QORVGUI_GetFingerUnavailabilityReason(), 2);
}

TEST_F(Unavailability, FourFingersNeedAllFourChoicesBeforeOk) {
    openSession({soUnavailability});
    prepare(22, aoSegmentation);
    Shown shown;
    answerDialog({0, 1, 0, 1}, Answer::Ok, &shown);
    w->cmdSkipClick();
    EXPECT_EQ(shown.panels, 4);
    EXPECT_EQ(shown.clientHeight, 192);
    // OK stays disabled after three choices and opens with the fourth.
    EXPECT_EQ(shown.okAfterEachChoice, (std::vector<bool>{false, false, false, true}));
    // The panels follow the slot order of object 22, from the little finger to the index finger.
    const std::vector<std::u16string> names{texts::textCache().txtLittle, texts::textCache().txtRing,
                                            texts::textCache().txtMiddle, texts::textCache().txtIndex};
    EXPECT_EQ(shown.names, names);
    EXPECT_EQ(shown.buttonsLeft, shown.width / 2 - 185 / 2);
    EXPECT_EQ(w->request().acquisitionResult, 2);
    // Slot k is finger k of the dialog.
    EXPECT_EQ(slot(0).reason, 1);
    EXPECT_EQ(slot(1).reason, 2);
    EXPECT_EQ(slot(2).reason, 1);
    EXPECT_EQ(slot(3).reason, 2);
}

TEST_F(Unavailability, ThreeChoicesOfFourLeaveOkDisabledAndEnterDoesNothing) {
    openSession({soUnavailability});
    prepare(22, aoSegmentation);
    Shown shown;
    // The third box stays empty, so three choices are recorded for four panels.
    answerDialog({0, 0, -1, 0}, Answer::Enter, &shown);
    // Nothing closes this dialog, since Return does not get past the disabled OK; the timeout ends
    // the modal run.
    platform.setModalTimeout(50);
    w->cmdSkipClick();
    EXPECT_EQ(shown.okAfterEachChoice, (std::vector<bool>{false, false, false}));
    // Enter went to a disabled OK; the dialog stayed until it gave up unconfirmed.
    ASSERT_EQ(platform.unansweredModals().size(), 1u);
    EXPECT_FALSE(w->request().decided());
    // The three choices made in the dialog are dropped with it and reach no slot.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(slot(i).reason, -1);
}

TEST_F(Unavailability, ConfirmingTwoThumbsStoresBothReasonsAndSkips) {
    openSession({soUnavailability});
    segmenter.setDefault(result({finger(kLeftHand, 1, 20), finger(kRightHand, 1, 200)}));
    Shown shown;
    answerDialog({0, 1}, Answer::Ok, &shown);
    previewAt(10);
    endedAt(20, kSlapW, kSlapH);
    at(40, [this] { w->get<tk::ImageButton>("cmdSkip").click(); });
    EXPECT_EQ(acquire(21, aoSegmentation), 2);
    EXPECT_EQ(shown.panels, 2);
    EXPECT_EQ(shown.width, 353);
    EXPECT_EQ(shown.names, (std::vector<std::u16string>{texts::textCache().txtLeft, texts::textCache().txtRight}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(slot(i).reason, i + 1);
        // Both thumbs had been found by the segmentation. Confirming them as unavailable wipes
        // centre, quality and score back to -1, so no measured values remain beside a reason.
        EXPECT_EQ(slot(i).centerX, -1);
        EXPECT_EQ(slot(i).centerY, -1);
        EXPECT_EQ(slot(i).nfiq, -1);
        EXPECT_EQ(slot(i).score, -1);
        EXPECT_EQ(hostView(i).reason, i + 1) << i;
    }
}

TEST_F(Unavailability, AnUnconfirmedDialogSkipsNothingAndKeepsTheOperatorsChoices) {
    for (Answer answer : {Answer::Cancel, Answer::Escape, Answer::FrameClose}) {
        SCOPED_TRACE(static_cast<int>(answer));
        // The test framework calls this pair just once around the whole test; calling it here
        // gives each answer a fresh session.
        TearDown();
        SetUp();
        openSession({soUnavailability});
        segmenter.setDefault(result({finger(kRightHand, 2, 10)}));
        captureSlap(25);
        ASSERT_TRUE(elements(1).reasonBox->selectItem(1));
        const int32_t centre = slot(0).centerX;
        // The dialog picks item 0 (reason 1) for both fingers, while the operator chose reason 2
        // in the window. A choice leaking out of the unconfirmed dialog would show as 1 in slot 1.
        answerDialog({0, 0}, answer);
        // Drops earlier records so that the single modal form counted below is the one this skip
        // opened.
        platform.clearRecords();
        w->cmdSkipClick();
        EXPECT_FALSE(w->request().decided());
        ASSERT_EQ(platform.modalForms().size(), 1u);
        EXPECT_EQ(platform.modalForms()[0].className, "TfrmUnavailabilityReason");
        EXPECT_EQ(platform.modalForms()[0].result, tk::mr::Cancel);
        EXPECT_EQ(slot(1).reason, 2);
        EXPECT_EQ(slot(0).centerX, centre);
        // 80 is the score the scripted segment came with: the finger found keeps its values,
        // unlike after a confirmed dialog.
        EXPECT_EQ(slot(0).score, 80);
        // The request goes on: the operator can still accept.
        w->get<tk::ImageButton>("cmdNext").click();
        loopUntilDecided();
        EXPECT_EQ(w->request().acquisitionResult, 0);
        EXPECT_EQ(hostView(1).reason, 2);
    }
}

TEST_F(Unavailability, AnUnconfirmedDialogLeavesTheItemReasonAlone) {
    openSession({soUnavailability});
    prepare(3);
    // A reason set beforehand: the dialog picks item 1, which would store 2, and after Escape the
    // getter must still return 1.
    w->request().itemReason = 1;
    answerDialog({1}, Answer::Escape);
    w->cmdSkipClick();
    EXPECT_FALSE(w->request().decided());
    EXPECT_EQ(QORVGUI_GetFingerUnavailabilityReason(), 1);
}

}  // namespace
}  // namespace qorv::testing
