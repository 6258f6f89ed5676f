// The diagnostics list on the window: lines, colours and the help behind them.
#include "tests/evaluation/WindowFixture.h"

namespace qorv::testing {
namespace {

class Diagnostics : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        openSession();
        // the operator reaches only a window that is shown and enabled
        w->setEnabled(true);
        w->show();
    }
    std::vector<std::u16string> lines() const {
        std::vector<std::u16string> out;
        for (const auto& l : w->get<tk::ListBox>("lstDiag").lines()) out.push_back(l.text);
        return out;
    }
};

TEST_F(Diagnostics, SeverityColoursTheList) {
    w->request().diagnosticFlags = 0x80000;
    w->refreshDiagnostics();
    EXPECT_EQ(lines(), (std::vector<std::u16string>{acq(31)}));
    EXPECT_EQ(w->get<tk::ListBox>("lstDiag").color(), tk::colors::yellow);

    w->request().diagnosticFlags = 0x80000 | 0x8;
    w->refreshDiagnostics();
    EXPECT_EQ(lines(), (std::vector<std::u16string>{acq(44), acq(31)}));
    EXPECT_EQ(w->get<tk::ListBox>("lstDiag").color(), tk::colors::red);
    // Each line's severity also as a symbol: sliding is severe, too narrow a warning.
    const auto& shown = w->get<tk::ListBox>("lstDiag").lines();
    EXPECT_EQ(shown.at(0).cue, tk::Cue::Cross);
    EXPECT_EQ(shown.at(1).cue, tk::Cue::Exclamation);

    // rebuilt from scratch: a condition that went away leaves the list
    w->request().diagnosticFlags = 0xC0000000u;
    w->refreshDiagnostics();
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(w->get<tk::ListBox>("lstDiag").color(), tk::colors::window);
}

// Every frame refreshes the list; while its bits stay the same the list is not
// touched, so the operator's selection stays and the widget is not rebuilt.
TEST_F(Diagnostics, AnUnchangedWordLeavesTheListAlone) {
    w->request().diagnosticFlags = 0x80000 | 0x8;
    w->refreshDiagnostics();
    w->get<tk::ListBox>("lstDiag").selectLine(1);
    struct Recording : tk::ElementView {
        int changes = 0;
        void changed(tk::Element&, unsigned) override { ++changes; }
    } view;
    w->get<tk::ListBox>("lstDiag").setView(&view);
    w->refreshDiagnostics();
    w->refreshDiagnostics();
    EXPECT_EQ(view.changes, 0);
    EXPECT_EQ(w->get<tk::ListBox>("lstDiag").itemIndex(), 1);
    // Another bit in the same number of lines is a new list.
    w->request().diagnosticFlags = 0x80000 | 0x20;
    w->refreshDiagnostics();
    EXPECT_GT(view.changes, 0);
    EXPECT_EQ(lines(), (std::vector<std::u16string>{acq(31), acq(32)}));
    w->get<tk::ListBox>("lstDiag").setView(nullptr);
}

TEST_F(Diagnostics, SameLineTwiceExplainsEachItsOwnWay) {
    w->request().diagnosticFlags = 0x20 | 0x100000;
    w->refreshDiagnostics();
    ASSERT_EQ(lines(), (std::vector<std::u16string>{acq(32), acq(32)}));
    EXPECT_FALSE(w->get<tk::Button>("cmdHelpDiagnostic").enabled());
    w->get<tk::ListBox>("lstDiag").selectLine(0);
    EXPECT_TRUE(w->get<tk::Button>("cmdHelpDiagnostic").enabled());
    w->get<tk::ListBox>("lstDiag").doubleClick();
    w->get<tk::ListBox>("lstDiag").selectLine(1);
    w->get<tk::Button>("cmdHelpDiagnostic").click();
    const auto& boxes = platform.messageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, acq(39));
    EXPECT_EQ(boxes[1].text, acq(50));
    EXPECT_EQ(boxes[0].kind, tk::MsgKind::Information);
    EXPECT_EQ(boxes[0].title, texts::dialogCaption("Information"));
    ASSERT_EQ(boxes[0].buttons.size(), 1u);
    EXPECT_EQ(boxes[0].buttons[0].button, tk::MsgButton::OK);
}

TEST_F(Diagnostics, NoHelpWhileTheScannerAcquiresOrWithoutSelection) {
    w->request().diagnosticFlags = 0x8;
    w->refreshDiagnostics();
    w->lstDiagDblClick();
    w->get<tk::ListBox>("lstDiag").selectLine(0);
    w->request().scannerBusy = true;
    w->lstDiagDblClick();
    EXPECT_TRUE(platform.messageBoxes().empty());
    w->request().scannerBusy = false;
    w->lstDiagDblClick();
    ASSERT_EQ(platform.messageBoxes().size(), 1u);
    EXPECT_EQ(platform.messageBoxes()[0].text, acq(48));
}

TEST_F(Diagnostics, FramesRefreshTheListAndTheStartClearsIt) {
    prepare(2, 0);
    scanner.deliverPreviewStarted();
    scanner.deliverFrame(kFlatSize, kFlatSize, 100, 0x2 | 0x10, 25, 25, scanner::kFrameFullPixels);
    EXPECT_EQ(lines(), (std::vector<std::u16string>{acq(5), acq(43)}));
    scanner.deliverFrame(kFlatSize, kFlatSize, 100, 0x40, 25, 25, scanner::kFrameFullPixels);
    EXPECT_EQ(lines(), (std::vector<std::u16string>{acq(33)}));
    EXPECT_EQ(w->get<tk::ListBox>("lstDiag").color(), tk::colors::yellow);
    w->startAcquisition();
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(w->get<tk::ListBox>("lstDiag").color(), tk::colors::window);
}

}  // namespace
}  // namespace qorv::testing
