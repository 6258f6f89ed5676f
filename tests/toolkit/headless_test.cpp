// The headless platform: virtual clock, scripted operator, modal loops, window
// handles and calls from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/Headless.h"

using namespace qorv::tk;

namespace {

// These tests drive the headless platform the way a program and its operator would: timers, posted
// calls, message boxes, modal forms and window handles. Time is virtual by default, so sleeping or
// running a modal loop moves a counter and fires what falls due on the way, which makes exact
// ticks testable. Scripts for boxes and modal forms are registered before the call that blocks,
// since nothing else could answer it. Two tests build a second platform on the real clock, where
// only lower bounds or results can be checked.
struct HeadlessTest : ::testing::Test {
    HeadlessPlatform headless;
    void SetUp() override { setPlatform(&headless); }
    void TearDown() override { setPlatform(nullptr); }
};

TEST_F(HeadlessTest, SleepFiresTimersAndActionsInTimeOrderAtTheirTick) {
    std::vector<std::pair<std::string, std::uint64_t>> log;
    // The timer repeats every 40 ms, so it is due at 40 and 80, and next at 120, beyond the sleep.
    // The actions are added out of order on purpose, to show that due time decides and not the
    // order of registration.
    headless.startTimer(40, [&] { log.push_back({"timer", headless.tickMs()}); });
    headless.after(100, [&] { log.push_back({"at100", headless.tickMs()}); });
    headless.after(30, [&] { log.push_back({"at30", headless.tickMs()}); });
    headless.after(80, [&] { log.push_back({"at80", headless.tickMs()}); });
    headless.sleep(100);
    // Each entry carries the tick seen inside the callback, so the clock must stop at every due
    // time instead of jumping to the end first. At 80 the one-shot action comes before the timer,
    // and the end of the sleep is included, so the action at 100 still runs.
    const std::vector<std::pair<std::string, std::uint64_t>> expected{
        {"at30", 30}, {"timer", 40}, {"at80", 80}, {"timer", 80}, {"at100", 100}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(headless.tickMs(), 100u);
}

TEST_F(HeadlessTest, PumpRunsDeferredCallsButLeavesTheClock) {
    int calls = 0;
    // The inner call is posted while the pump is working. Leaving it for the next pump keeps a
    // call that posts itself again from holding one pump forever.
    headless.postDeferred([&] {
        ++calls;
        headless.postDeferred([&] { ++calls; });  // posted from a deferred call: next pump
    });
    headless.pumpMessages();
    EXPECT_EQ(calls, 1);
    headless.pumpMessages();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(headless.tickMs(), 0u);
}

TEST_F(HeadlessTest, MessageBoxesAreAnsweredByRulesAndRecorded) {
    const std::vector<MsgButtonLabel> yesNo{{MsgButton::Yes, u"&Yes"}, {MsgButton::No, u"&No"}};
    // The narrow rule matches on part of the text and answers No for the first box only. The
    // identical second box then falls through to the general confirmation rule and gets Yes.
    headless.answerBoxes({MsgKind::Confirmation, u"skip", MsgButton::No, 1});
    headless.answerBox(MsgKind::Confirmation, MsgButton::Yes);
    EXPECT_EQ(headless.messageBox(MsgKind::Confirmation, u"Confirm", u"Do you want to skip?", yesNo), MsgButton::No);
    EXPECT_EQ(headless.messageBox(MsgKind::Confirmation, u"Confirm", u"Do you want to skip?", yesNo), MsgButton::Yes);
    // An answer the box does not offer is never given.
    EXPECT_EQ(headless.messageBox(MsgKind::Error, u"Error", u"Broken", {{MsgButton::OK, u"OK"}}), MsgButton::OK);
    // No rule covers warnings, so the default decides the next box.
    headless.setDefaultAnswer(MsgButton::No);
    EXPECT_EQ(headless.messageBox(MsgKind::Warning, u"Warning", u"?", yesNo), MsgButton::No);
    // All four boxes are recorded in order, however their answer was found. This is an ASSERT
    // because the next lines index into the list.
    ASSERT_EQ(headless.messageBoxes().size(), 4u);
    const auto& first = headless.messageBoxes()[0];
    EXPECT_EQ(first.title, u"Confirm");
    EXPECT_EQ(first.buttons[1].label, u"&No");
    EXPECT_EQ(first.answer, MsgButton::No);
    // Plain error boxes go into a list of their own and need no answer.
    headless.plainErrorBox(u"Invalid clipping position!");
    EXPECT_EQ(headless.plainErrors().back(), u"Invalid clipping position!");
}

// The results 1 and 2 come back from showModal as mr::Ok and mr::Cancel. Default ties cmdOK to the
// Return key and Cancel ties cmdCancel to Escape, which the key tests below rely on.
const char* dialogLayout = R"(
object TfrmDialog: Form
  object cmdOK: Button
    ModalResult = 1
    Default = true
  end
  object cmdCancel: Button
    ModalResult = 2
    Cancel = true
  end
end
)";

TEST_F(HeadlessTest, ModalLoopRunsUntilAScheduledClickCloses) {
    Form dlg("TfrmDialog");
    dlg.loadLayout(dialogLayout);
    // The script runs when the form is shown modally and only schedules the click, so the modal
    // loop itself has to advance the clock by 500 ms to reach it.
    headless.onModal("TfrmDialog", [&](Form& f) { headless.after(500, [&f] { f.get<Button>("cmdOK").click(); }); });
    const std::uint64_t start = headless.tickMs();
    EXPECT_EQ(dlg.showModal(), mr::Ok);
    EXPECT_EQ(headless.tickMs() - start, 500u);
    EXPECT_FALSE(dlg.visible());
    EXPECT_FALSE(dlg.modal());
    ASSERT_EQ(headless.modalForms().size(), 1u);
    EXPECT_EQ(headless.modalForms()[0].result, mr::Ok);
}

TEST_F(HeadlessTest, ModalFormClosedByKeysOrCloseQuery) {
    Form dlg("TfrmDialog");
    dlg.loadLayout(dialogLayout);
    // The key arrives from inside the script, as soon as the form is modal. The same form is then
    // shown again with another script, so the result of the first run must not carry over into the
    // second.
    headless.onModal("TfrmDialog", [](Form& f) { f.keyDown(keys::Escape); });
    EXPECT_EQ(dlg.showModal(), mr::Cancel);
    headless.onModal("TfrmDialog", [](Form& f) { f.keyDown(keys::Return); });
    EXPECT_EQ(dlg.showModal(), mr::Ok);

    // A refused close keeps the loop running until the form allows it.
    int queries = 0;
    // The first query counts to 1 and refuses, the second counts to 2 and allows the close. The
    // second close comes 10 ms later from the loop, which proves that the loop survived the
    // refusal. Closing without a button yields Cancel.
    dlg.onCloseQuery = [&](Form&, bool& canClose) { canClose = ++queries > 1; };
    headless.onModal("TfrmDialog", [&](Form& f) {
        f.close();
        headless.after(10, [&f] { f.close(); });
    });
    EXPECT_EQ(dlg.showModal(), mr::Cancel);
    EXPECT_EQ(queries, 2);
}

TEST_F(HeadlessTest, KeyPreviewSeesKeysFirstAndCanSwallowThem) {
    Form dlg("TfrmDialog");
    dlg.loadLayout(dialogLayout);
    dlg.setKeyPreview(true);
    std::vector<int> seen;
    // The key is passed by reference, and setting it to 0 tells the form that it has been used up.
    // Had Escape still reached the cancel button, the dialog would end with Cancel instead of Ok.
    dlg.onKeyDown = [&](Form&, int& key, Shift) {
        seen.push_back(key);
        if (key == keys::Escape) key = 0;
    };
    headless.onModal("TfrmDialog", [](Form& f) {
        f.keyDown(keys::Escape);  // swallowed: the cancel button does not run
        f.keyDown(keys::Return);
    });
    EXPECT_EQ(dlg.showModal(), mr::Ok);
    EXPECT_EQ(seen, (std::vector<int>{keys::Escape, keys::Return}));
}

TEST_F(HeadlessTest, UnansweredModalFormGivesUpWithCancel) {
    Form dlg("TfrmDialog");
    dlg.loadLayout(dialogLayout);
    // No script is registered for this form, so without a limit the modal loop would have nothing
    // to end it. Giving up counts as Cancel and leaves the form's name in a list, so a forgotten
    // script can be noticed.
    headless.setModalTimeout(2000);
    EXPECT_EQ(dlg.showModal(), mr::Cancel);
    EXPECT_EQ(headless.unansweredModals(), (std::vector<std::string>{"TfrmDialog"}));
}

TEST_F(HeadlessTest, WindowHandlesFromTheRegistry) {
    const WindowHandle host = headless.createHostWindow();
    EXPECT_TRUE(headless.isWindow(host));
    EXPECT_FALSE(headless.isWindow(0));
    EXPECT_FALSE(headless.isWindow(host + 1));
    headless.enableWindow(host, false);
    EXPECT_FALSE(headless.isWindowEnabled(host));
    // Forms and host windows share one set of handles, so the same platform calls work on both.
    Form f("TfrmDialog");
    f.show();
    ASSERT_NE(f.handle(), 0u);
    EXPECT_TRUE(headless.isWindow(f.handle()));
    EXPECT_EQ(headless.activeWindow(), f.handle());
    // Disabling by handle must reach the form object itself, not just a flag kept beside the
    // handle.
    headless.enableWindow(f.handle(), false);
    EXPECT_FALSE(f.enabled());
    headless.activateWindow(host);
    EXPECT_EQ(headless.activeWindow(), host);
    headless.destroyHostWindow(host);
    EXPECT_FALSE(headless.isWindow(host));
}

TEST_F(HeadlessTest, InvokeOnUiThreadWaitsForThePumpAndReturnsTheResult) {
    EXPECT_EQ(headless.invokeOnUiThread([] { return 7; }), 7);  // on the UI thread: at once
    // Both values are written on one thread and read on another, so they are atomic. Zero stands
    // for "no result yet", which works because the call returns 42.
    std::atomic<int> result{0};
    std::atomic<bool> ran{false};
    const auto uiThread = std::this_thread::get_id();
    std::thread scanner([&] {
        result = headless.invokeOnUiThread([&] {
            // Comparing thread ids proves that the call ran on the pumping thread and not on the
            // one that asked for it.
            ran = std::this_thread::get_id() == uiThread;
            return 42;
        });
    });
    // Nothing runs until the UI thread pumps.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ran);
    // The scanner thread blocks until its call has run, so this loop must keep pumping; joining
    // first would leave both threads waiting for each other.
    while (result == 0) {
        headless.pumpMessages();
        std::this_thread::yield();
    }
    scanner.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, 42);
}

TEST_F(HeadlessTest, RunUntilStopsAtTheConditionOrTheLimit) {
    bool flag = false;
    headless.after(250, [&] { flag = true; });
    // The clock stops at the tick where the condition becomes true. The second call can never
    // succeed and gives up after its limit: 250 + 100 = 350.
    EXPECT_TRUE(headless.runUntil([&] { return flag; }));
    EXPECT_EQ(headless.tickMs(), 250u);
    EXPECT_FALSE(headless.runUntil([] { return false; }, 100));
    EXPECT_EQ(headless.tickMs(), 350u);
}

TEST_F(HeadlessTest, RealTimeModeSleepsOnTheWallClock) {
    HeadlessPlatform real(HeadlessPlatform::Time::Real);
    const std::uint64_t t0 = real.tickMs();
    int fired = 0;
    real.startTimer(5, [&] { ++fired; });
    real.sleep(20);
    real.pumpMessages();
    // The system may sleep longer than asked, so only lower bounds hold. The 5 ms timer could fire
    // several times in 20 ms, but one firing is enough here.
    EXPECT_GE(real.tickMs() - t0, 20u);
    EXPECT_GE(fired, 1);
}

// The wait of a loop in virtual time is the classic 1 ms step: tests of the
// workflow keep their exact ticks.
TEST_F(HeadlessTest, WaitForWorkInVirtualTimeIsOneMillisecond) {
    std::vector<std::uint64_t> fired;
    headless.startTimer(3, [&] { fired.push_back(headless.tickMs()); });
    // Seven waits of 1 ms end at tick 7. The 3 ms timer fires at 3 and 6, and its next turn at 9
    // is not reached.
    for (int i = 0; i < 7; ++i) headless.waitForWork();
    EXPECT_EQ(headless.tickMs(), 7u);
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{3, 6}));
}

TEST_F(HeadlessTest, WaitForWorkInRealTimeWakesForACallFromAnotherThread) {
    HeadlessPlatform real(HeadlessPlatform::Time::Real);
    std::atomic<int> result{0};
    std::thread scanner([&] {
        // The delay gives the main loop time to be waiting already when the call arrives, so the
        // wake-up is tested and not just a call that was there before.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        result = real.invokeOnUiThread([] { return 3; });
    });
    // Wait, then pump, as the acquisition call does, until the call has run.
    while (result == 0) {
        real.waitForWork();
        real.pumpMessages();
    }
    // The result is set by the thread's last statement, so the join is short. It must come before
    // `real` and `result` go out of scope, because the thread uses both.
    scanner.join();
    EXPECT_EQ(result, 3);
}

TEST_F(HeadlessTest, CursorsAndPointer) {
    // The line starting with # is skipped, the hotspot line gives x and y, and the rest are pixel
    // rows from top to bottom. A dot becomes 0, X becomes 1 and o becomes 2, so ".X." and "XoX"
    // give 0 1 0 and 1 2 1.
    const CursorImage img = parseCursorArt("# tiny\nhotspot 1 0\n.X.\nXoX\n");
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.pixels, (std::vector<std::uint8_t>{0, 1, 0, 1, 2, 1}));
    headless.registerCursor(6, img);
    EXPECT_TRUE(headless.hasCursor(6));
    EXPECT_FALSE(headless.hasCursor(5));
    // Three kinds of bad art are refused: a hotspot outside the picture (5,5 in a 2 by 1 image),
    // no hotspot line at all, and rows of different length.
    EXPECT_THROW(parseCursorArt("hotspot 5 5\n..\n"), std::invalid_argument);
    EXPECT_THROW(parseCursorArt("..\n"), std::invalid_argument);
    EXPECT_THROW(parseCursorArt("hotspot 0 0\n..\n...\n"), std::invalid_argument);
    headless.setBusyCursor(true);
    headless.setBusyCursor(false);
    // The count tells how often the busy cursor was switched on, so it stays at 1 after it has
    // been switched off again.
    EXPECT_EQ(headless.busyCursorCount(), 1);
    headless.setPointerPos({300, 200});
    EXPECT_EQ(headless.pointerPos(), (Point{300, 200}));
}

}  // namespace
