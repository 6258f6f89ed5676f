// State and operator input of the element kinds.
#include <gtest/gtest.h>

#include <functional>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/Headless.h"

using namespace qorv::tk;

namespace {

// Exercises the elements on a headless platform, through the calls that stand for operator input
// and through the setters used by code. Each test adds what it needs to a form that is already
// shown, since elements of a hidden form refuse clicks. Callbacks and small recording views note
// what the elements report, and the headless platform also supplies text sizes, popup choices and
// the passing of time for timers. A view that is local to a test has to be detached before it goes
// out of scope, because the form outlives it.
struct ElementsTest : ::testing::Test {
    HeadlessPlatform headless;
    Form form{"TfrmTest"};
    void SetUp() override {
        setPlatform(&headless);
        form.setBounds({0, 0, 400, 300});
        form.show();
    }
    void TearDown() override { setPlatform(nullptr); }
};

TEST_F(ElementsTest, GroupedImageButtonsExcludeEachOtherAndAllowAllUpToggles) {
    auto& a = form.add<ImageButton>("cmdA");
    auto& b = form.add<ImageButton>("cmdB");
    auto& single = form.add<ImageButton>("cmdSingle");
    // Buttons with the same group index release each other; the single button has a group of its
    // own, so its clicks leave a and b alone.
    a.setGroupIndex(1);
    b.setGroupIndex(1);
    single.setGroupIndex(2);
    // Allows the group to have no button down, which turns a lone button into a toggle.
    single.setAllowAllUp(true);
    int clicks = 0;
    a.onClick = [&](Element&) { ++clicks; };

    a.click();
    EXPECT_TRUE(a.down());
    b.click();
    EXPECT_FALSE(a.down());
    EXPECT_TRUE(b.down());
    b.click();  // without allowAllUp a down button stays down
    EXPECT_TRUE(b.down());
    single.click();
    EXPECT_TRUE(single.down());
    single.click();
    EXPECT_FALSE(single.down());
    a.setDown(true);  // by code: the group follows, no click runs
    EXPECT_FALSE(b.down());
    // Only the click on a itself counts: neither being released by b nor setDown runs its handler.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ElementsTest, GlyphHalfFollowsTheEnabledState) {
    auto& btn = form.add<ImageButton>("cmdGlyph");
    // The strip holds two glyphs side by side, so each is 64 / 2 = 32 wide: the left for enabled,
    // the right for disabled.
    btn.setGlyph(std::make_shared<Bitmap>(64, 32, Bitmap::Format::Rgb24), 2);
    EXPECT_EQ(btn.glyphRect(), (Rect{0, 0, 32, 32}));
    btn.setEnabled(false);
    EXPECT_EQ(btn.glyphRect(), (Rect{32, 0, 32, 32}));
    form.setEnabled(true);
    auto& pan = form.add<Panel>("panHolder");
    auto& inner = form.add<ImageButton>("cmdInner", &pan);
    inner.setGlyph(std::make_shared<Bitmap>(40, 20), 2);
    pan.setEnabled(false);  // a disabled parent shows the disabled half too
    // The button itself is still enabled; its parent's state moves the rectangle to the second
    // half, at 40 / 2 = 20.
    EXPECT_EQ(inner.glyphRect().left, 20);
    EXPECT_THROW(btn.setGlyph(nullptr, 3), std::invalid_argument);
}

// click returns whether the input was accepted. Each obstacle is removed before the next is set,
// so that every refusal has a single cause: a hidden parent, a disabled form, then a hidden form.
TEST_F(ElementsTest, InputDoesNotReachHiddenOrDisabledElements) {
    auto& pan = form.add<Panel>("panOuter");
    auto& btn = form.add<Button>("cmdGo", &pan);
    int clicks = 0;
    btn.onClick = [&](Element&) { ++clicks; };
    EXPECT_TRUE(btn.click());
    pan.hide();
    EXPECT_FALSE(btn.click());
    pan.show();
    form.setEnabled(false);
    EXPECT_FALSE(btn.click());
    form.setEnabled(true);
    form.hide();
    EXPECT_FALSE(btn.click());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ElementsTest, ImageDisplayRect) {
    auto& img = form.add<Image>("imgTest");
    img.setBounds({0, 0, 200, 100});
    // Proportional scaling takes the smaller of the two side ratios. A 400 x 100 picture in 200 x
    // 100 is halved to 200 x 50 and centred at top 25. The 1600 x 1500 frame is scaled by 1/15 to
    // 106 x 100, rounded down, and centred at (200 - 106) / 2 = 47. Without stretch the scale
    // never exceeds one, which is why the 50 x 40 picture keeps its size.
    struct Row {
        const char* name;
        int bw, bh;
        bool stretch, proportional, center;
        Rect expected;
    } rows[] = {
        {"plain keeps the size", 50, 40, false, false, false, {0, 0, 50, 40}},
        {"plain centred", 50, 40, false, false, true, {75, 30, 50, 40}},
        {"stretch fills", 50, 40, true, false, false, {0, 0, 200, 100}},
        {"proportional shrinks a wide image", 400, 100, false, true, true, {0, 25, 200, 50}},
        {"proportional shrinks a tall image", 100, 400, false, true, true, {87, 0, 25, 100}},
        {"proportional alone never enlarges", 50, 40, false, true, false, {0, 0, 50, 40}},
        {"proportional stretch enlarges", 50, 50, true, true, true, {50, 0, 100, 100}},
        {"frame of a scanner, centred", 1600, 1500, true, true, true, {47, 0, 106, 100}},
    };
    for (const auto& r : rows) {
        img.setBitmap(std::make_shared<Bitmap>(r.bw, r.bh));
        img.setStretch(r.stretch);
        img.setProportional(r.proportional);
        img.setCenter(r.center);
        EXPECT_EQ(img.displayRect(), r.expected) << r.name;
    }
    img.setBitmap(nullptr);
    // Without a bitmap there is nothing to place, and the rectangle is empty.
    EXPECT_EQ(img.displayRect(), (Rect{0, 0, 0, 0}));
}

TEST_F(ElementsTest, ImageCountsFramesAndNotifiesItsView) {
    // Gathers the change bits of all calls in one mask, so a test can ask whether a kind of change
    // came at all.
    struct CountingView : ElementView {
        unsigned seen = 0;
        int calls = 0;
        void changed(Element&, unsigned what) override {
            seen |= what;
            ++calls;
        }
    } view;
    auto& img = form.add<Image>("imgFrames");
    img.setView(&view);
    auto bmp = std::make_shared<Bitmap>(8, 8);
    img.setBitmap(bmp);
    // Writing through scanLine bypasses the image, so bitmapChanged has to announce the new
    // pixels. It counts as a frame just as setBitmap does, which makes two.
    bmp->scanLine(0)[0] = 200;
    img.bitmapChanged();
    EXPECT_EQ(img.frameCount(), 2u);
    EXPECT_EQ(img.bitmap().get(), bmp.get());  // shared, not copied
    EXPECT_EQ(view.calls, 2);
    EXPECT_TRUE(view.seen & ChangeContent);
    // The view is a local and the image lives on in the form, so it must not keep the pointer.
    img.setView(nullptr);
}

// Records every change notification an element sends its backend.
struct RecordingView : ElementView {
    // One entry per notification, so the size tells how often the backend was called.
    std::vector<unsigned> changes;
    void changed(Element&, unsigned what) override { changes.push_back(what); }
};

// A window restates its displays on every frame; a value that is already shown
// must not reach the backend at all, while a different one must.
TEST_F(ElementsTest, SettingTheShownValueReportsNoChange) {
    auto& pan = form.add<Panel>("panBox");
    auto& lbl = form.add<Label>("lblText");
    auto& shp = form.add<Shape>("shpMark");
    auto& img = form.add<Image>("imgPicture");
    auto& bar = form.add<ProgressBar>("pbValue");
    auto& lst = form.add<ListBox>("lstLines");
    auto& memo = form.add<Memo>("memText");
    auto& cmb = form.add<ComboBox>("cmbItems");
    struct Row {
        const char* name;
        Element* element;
        std::function<void()> set;  // sets a value different from the default
    };
    const std::vector<ListBox::Line> twoLines = {{u"one", 1}, {u"two", 2}};
    // Rows for the same element run one after another on the same object, so each must change a
    // property that the earlier rows left alone. The bar range is set while the position is 40,
    // which stays inside 0 to 255 and needs no clamping.
    const Row rows[] = {
        {"panel bevel", &pan, [&] { pan.setBevelOuter(Panel::Bevel::Lowered); }},
        {"panel border", &pan, [&] { pan.setBorderWidth(3); }},
        {"panel alignment", &pan, [&] { pan.setAlignment(TextAlign::Left); }},
        {"label caption", &lbl, [&] { lbl.setCaption(u"30/30"); }},
        {"label colour", &lbl, [&] { lbl.setColor(colors::red); }},
        {"label font colour", &lbl, [&] { lbl.setFontColor(colors::red); }},
        {"label font size", &lbl, [&] { lbl.setFontSize(14); }},
        {"label font bold", &lbl, [&] { lbl.setFontBold(true); }},
        {"label transparent", &lbl, [&] { lbl.setTransparent(true); }},
        {"label layout", &lbl, [&] { lbl.setLayout(Label::Layout::Center); }},
        {"shape pen", &shp, [&] { shp.setPenColor(colors::lime); }},
        {"shape pen width", &shp, [&] { shp.setPenWidth(3); }},
        {"shape brush", &shp, [&] { shp.setBrushStyle(Shape::BrushStyle::Clear); }},
        {"shape bounds", &shp, [&] { shp.setLeft(17); }},
        {"shape visible", &shp, [&] { shp.setVisible(false); }},
        {"image stretch", &img, [&] { img.setStretch(true); }},
        {"image transparent colour", &img, [&] { img.setTransparentColor(colors::red); }},
        {"bar position", &bar, [&] { bar.setPosition(40); }},
        {"bar colour", &bar, [&] { bar.setBarColor(colors::yellow); }},
        {"bar range", &bar, [&] { bar.setRange(0, 255); }},
        {"list lines", &lst, [&] { lst.setLines(twoLines); }},
        {"memo lines", &memo, [&] { memo.setLines({u"a", u"b"}); }},
        {"combo items", &cmb, [&] { cmb.setItems({{u"x", 1, nullptr}}); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingView view;
        // Attached only now, so that adding the element and the earlier rows do not count.
        row.element->setView(&view);
        row.set();
        // Exactly one, also for setters that replace several values at once, such as the range or
        // a list of lines.
        EXPECT_EQ(view.changes.size(), 1u) << "a new value is shown";
        view.changes.clear();
        row.set();
        row.set();
        EXPECT_TRUE(view.changes.empty()) << "the same value again changed the widget";
        // The view ends with this pass of the loop while the element stays in the form.
        row.element->setView(nullptr);
    }
}

TEST_F(ElementsTest, ListBoxLinesReplaceOnlyWhenTheyDiffer) {
    auto& lst = form.add<ListBox>("lstDiag");
    RecordingView view;
    lst.setView(&view);
    lst.clear();  // already empty
    EXPECT_TRUE(view.changes.empty());
    const std::vector<ListBox::Line> first = {{u"Dry finger", 0x4}, {u"Moved", 0x8}};
    lst.setLines(first);
    lst.setItemIndex(1);
    ASSERT_EQ(lst.count(), 2);
    EXPECT_EQ(lst.lines()[1].object, 0x8);
    view.changes.clear();
    // Same texts, another object: a different line, and the selection survives
    // only while its line exists.
    const std::vector<ListBox::Line> otherObject = {{u"Dry finger", 0x4}, {u"Moved", 0x10}};
    lst.setLines(otherObject);
    // One differing object is enough to replace the lines, and the replacement is reported once,
    // not line by line.
    EXPECT_EQ(view.changes.size(), 1u);
    EXPECT_EQ(lst.lines()[1].object, 0x10);
    EXPECT_EQ(lst.itemIndex(), 1);
    const std::vector<ListBox::Line> shorter = {{u"Dry finger", 0x4}};
    lst.setLines(shorter);
    // Index 1 does not exist in a list of one line. The selection is dropped and does not slide to
    // the line that is left.
    EXPECT_EQ(lst.itemIndex(), -1);
    lst.setView(nullptr);
}

TEST_F(ElementsTest, BringingSiblingsToTheFrontInTheirOrderIsNoChangeTheSecondTime) {
    auto& bar = form.add<ProgressBar>("pbContrast");
    auto& a = form.add<Shape>("shpLimit1");
    auto& b = form.add<Shape>("shpLimit2");
    auto& c = form.add<Shape>("shp0");
    // The children are kept from back to front. After these two calls they end a, c, b, bar, so
    // the marks are both covered and out of order.
    b.bringToFront();
    bar.bringToFront();  // the bar now covers the marks
    RecordingView views[3];
    a.setView(&views[0]);
    b.setView(&views[1]);
    c.setView(&views[2]);
    Element::bringToFront({&a, &b, &c});
    // A reference to the form's own list, so it shows the order after the later calls too.
    const auto& order = form.children();
    // The iterators below step back four places and need at least that many children.
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<Element*>(order.end() - 4, order.end()), (std::vector<Element*>{&bar, &a, &b, &c}));
    for (auto& v : views) v.changes.clear();
    // The three are already the last children in this order, so nothing may be reported. Raising
    // them one after another would reshuffle the list and repaint, only to end in the same order.
    Element::bringToFront({&a, &b, &c});
    for (auto& v : views) EXPECT_TRUE(v.changes.empty());
    // Another order is a change again.
    Element::bringToFront({&b, &a, &c});
    EXPECT_EQ(std::vector<Element*>(order.end() - 3, order.end()), (std::vector<Element*>{&b, &a, &c}));
    for (Element* e : {static_cast<Element*>(&a), static_cast<Element*>(&b), static_cast<Element*>(&c)})
        e->setView(nullptr);
}

TEST_F(ElementsTest, ListBoxKeepsObjectsAndSelection) {
    auto& lst = form.add<ListBox>("lstLines");
    // Neither a valid index nor the -1 of no selection, so a handler that never ran would show.
    int clicked = -2;
    lst.onClick = [&](Element& e) { clicked = static_cast<ListBox&>(e).itemIndex(); };
    lst.addLine(u"one", 10);
    lst.addLine(u"two", 20);
    EXPECT_EQ(lst.itemIndex(), -1);
    // selectLine acts as the operator: it runs onClick after the index is set, and answers false
    // for a line that does not exist. setItemIndex is the call for code and throws instead.
    EXPECT_TRUE(lst.selectLine(1));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(lst.lines()[std::size_t(lst.itemIndex())].object, 20);
    EXPECT_FALSE(lst.selectLine(5));
    EXPECT_THROW(lst.setItemIndex(2), std::out_of_range);
    lst.clear();
    EXPECT_EQ(lst.itemIndex(), -1);
    EXPECT_EQ(lst.color(), colors::window);
}

TEST_F(ElementsTest, ComboBoxItemsValuesAndTranslatedTexts) {
    auto& cmb = form.add<ComboBox>("cmbReason");
    auto icon = std::make_shared<Bitmap>(16, 16, Bitmap::Format::Rgb24);
    cmb.addItem(u"Amputated", 1, icon);
    cmb.addItem(u"Bandaged", 2, icon);
    EXPECT_EQ(cmb.itemIndex(), -1);
    int changes = 0;
    cmb.onChange = [&](Element&) { ++changes; };
    EXPECT_TRUE(cmb.selectItem(1));
    EXPECT_EQ(cmb.items()[1].value, 2);
    cmb.setItemIndex(-1);
    // Clearing the selection by code does not run onChange; only the operator's choice was
    // counted.
    EXPECT_EQ(changes, 1);
    // The translated texts are split at the line breaks and matched by position. Values and icons
    // stay with their items, so code that reads the value is independent of the language.
    EXPECT_TRUE(form.applyText("cmbReason", "Items", u"Amputiert\r\nBandagiert"));
    EXPECT_EQ(cmb.items()[0].text, u"Amputiert");
    EXPECT_EQ(cmb.items()[1].value, 2);
    EXPECT_EQ(cmb.items()[1].icon, icon);
    EXPECT_THROW(cmb.setItemIndex(2), std::out_of_range);
}

TEST_F(ElementsTest, ProgressBarClampsCheckBoxToggles) {
    auto& pb = form.add<ProgressBar>("pbLevel");
    pb.setRange(0, 255);
    pb.setPosition(300);
    EXPECT_EQ(pb.position(), 255);
    pb.setPosition(-4);
    EXPECT_EQ(pb.position(), 0);
    // A minimum above the maximum is refused; a position outside the range is only clamped.
    EXPECT_THROW(pb.setRange(10, 5), std::invalid_argument);
    auto& chk = form.add<CheckBox>("chkShow");
    bool seen = false;
    // The handler reads the box itself, which shows that the state is toggled before onClick runs.
    chk.onClick = [&](Element&) { seen = chk.checked(); };
    chk.click();
    EXPECT_TRUE(seen);
    chk.setChecked(false);
    EXPECT_TRUE(seen);  // code does not click
}

TEST(BarCaption, TheValueKeepsClearOfTheMarksInFrontOfTheBar) {
    // A bar 186 wide with a caption 30 wide; gap 3 on each side of the text.
    using Spans = std::vector<std::pair<int, int>>;
    // Marks are given as left and right edges within the bar, and expected is the left edge of the
    // caption.
    struct Case {
        const char* name;
        Spans marks;
        int expected;
    };
    // The centred caption starts at (186 - 30) / 2 = 78. A mark at 90 to 92 allows 92 + 3 = 95 on
    // its right or 90 - 3 - 30 = 57 on its left, and 95 is nearer to 78. In the fenced case the
    // space between 72 and 100 is too narrow; 105 is 27 away and still ends clear of the mark at
    // 140, while 37 on the far left is 41 away.
    const Case cases[] = {
        {"no marks: centred", {}, 78},
        {"marks away from the middle", {{20, 22}, {160, 162}}, 78},
        {"a mark through the middle: just right of it", {{90, 92}}, 95},
        {"a mark left of the middle: just right of it", {{80, 82}}, 85},
        {"a mark right of the middle: just left of it", {{105, 107}}, 72},
        {"two close marks around the middle", {{72, 74}, {103, 105}}, 108},
        {"marks fencing the middle: the nearer gap outside", {{70, 72}, {100, 102}, {140, 142}}, 105},
        {"a mark at the left end", {{0, 2}}, 78},
    };
    for (const Case& c : cases) {
        const int x = ProgressBar::captionLeft(186, 30, c.marks);
        EXPECT_EQ(x, c.expected) << c.name;
        // Checks the rule apart from the expected numbers: each mark lies wholly to one side of
        // the caption, at least the gap away.
        for (const auto& [a, b] : c.marks) EXPECT_TRUE(x + 30 + 3 <= a || b + 3 <= x) << c.name;
        EXPECT_GE(x, 0) << c.name;
        EXPECT_LE(x + 30, 186) << c.name;
    }
    // Marks everywhere: nowhere is clear, the caption stays centred.
    Spans dense;
    // Marks every 20 pixels leave 18 between them, less than the 30 of the caption even without
    // its gaps.
    for (int a = 0; a < 186; a += 20) dense.push_back({a, a + 2});
    EXPECT_EQ(ProgressBar::captionLeft(186, 30, dense), 78);
}

TEST_F(ElementsTest, CueIsSetByCodeAndByLayoutAndShownInTheDescription) {
    auto& lbl = form.add<Label>("lblQuality");
    EXPECT_EQ(lbl.cue(), Cue::None);
    lbl.setCue(Cue::Cross);
    EXPECT_NE(lbl.describe().find("cue=cross"), std::string::npos) << lbl.describe();
    auto& shp = form.add<Shape>("shpGood");
    // Takes the route of a layout file, where the cue arrives as text.
    EXPECT_TRUE(shp.assign("Cue", PropertyValue{u"tick", {}, false}));
    EXPECT_EQ(shp.cue(), Cue::Tick);
    EXPECT_TRUE(shp.assign("Cue", PropertyValue{u"exclamation", {}, false}));
    EXPECT_EQ(shp.cue(), Cue::Exclamation);
    EXPECT_THROW(shp.assign("Cue", PropertyValue{u"star", {}, false}), std::invalid_argument);
    // The refused name leaves the earlier cue in force.
    EXPECT_EQ(shp.cue(), Cue::Exclamation);
}

TEST_F(ElementsTest, AutoSizedLabelTakesTheMeasuredTextSize) {
    auto& lbl = form.add<Label>("lblAuto");
    // Deliberately too small, so that the size must come from measuring; the position has to stay.
    lbl.setBounds({10, 10, 5, 5});
    lbl.setAutoSize(true);
    lbl.setCaption(u"Twelve chars");
    const Point m = headless.measureText(lbl.font(), u"Twelve chars", 0);
    EXPECT_EQ(lbl.bounds(), (Rect{10, 10, m.x, m.y}));
    lbl.setFontSize(16);
    // A font change has to measure again, not just a new caption.
    EXPECT_GT(lbl.width(), m.x);
}

TEST_F(ElementsTest, ContextPopupOpensTheMenuUnlessHandled) {
    auto& lbl = form.add<Label>("lblFind");
    lbl.setBounds({20, 30, 50, 20});
    auto& pop = form.add<PopupMenu>("popMenu");
    auto& item = form.add<MenuItem>("mnuRemove", &pop);
    lbl.setPopupMenu(&pop);
    int removed = 0;
    item.onClick = [&](Element&) { ++removed; };
    Element* openedOn = nullptr;
    pop.onPopup = [&](PopupMenu& m) { openedOn = m.popupComponent(); };

    // The choice is laid down before the menu opens; contextPopup then runs the chosen item's
    // handler before it returns, so the count can be checked at once.
    headless.choosePopupItem("popMenu", "mnuRemove");
    EXPECT_TRUE(lbl.contextPopup({5, 6}));
    // The menu remembers the element it was opened on, so a handler can tell which one is meant.
    EXPECT_EQ(openedOn, &lbl);
    EXPECT_EQ(removed, 1);
    ASSERT_EQ(headless.popups().size(), 1u);
    // The click is given in the label's own coordinates, and the menu is placed in screen
    // coordinates.
    EXPECT_EQ(headless.popups()[0].screen, lbl.clientToScreen({5, 6}));

    lbl.onContextPopup = [](Element&, Point, bool& handled) { handled = true; };
    // A handler that reports the click as handled suppresses the menu: the result is false and no
    // second popup is recorded.
    EXPECT_FALSE(lbl.contextPopup({5, 6}));
    EXPECT_EQ(headless.popups().size(), 1u);
    // A hidden item cannot be chosen.
    lbl.onContextPopup = nullptr;
    item.hide();
    headless.choosePopupItem("popMenu", "mnuRemove");
    lbl.contextPopup({1, 1});
    // The popup is asked for the hidden item, but its handler does not run again.
    EXPECT_EQ(removed, 1);
}

TEST_F(ElementsTest, DragOverAsksTheTargetAndEndDragReportsIt) {
    auto& shp = form.add<Shape>("shpClip");
    auto& img = form.add<Image>("imgUnder");
    shp.setDraggable(true);
    Point seen{-1, -1};
    // The target decides: it sees the source and the position in the call, and its accept flag
    // becomes the result of dragOver.
    img.onDragOver = [&](Element&, Element& source, Point p, bool& accept) {
        accept = &source == &shp;
        seen = p;
    };
    Element* endedOver = nullptr;
    shp.onEndDrag = [&](Element&, Element* target, Point) { endedOver = target; };
    EXPECT_TRUE(shp.dragOver(img, {3, 4}));
    EXPECT_EQ(seen, (Point{3, 4}));
    // An element without a drag-over handler accepts nothing.
    EXPECT_FALSE(shp.dragOver(form.add<Label>("lblNoDrop"), {0, 0}));
    // The end of the drag is reported to the source, together with the element it ended over.
    shp.endDrag(&img, {3, 4});
    EXPECT_EQ(endedOver, &img);
}

TEST_F(ElementsTest, DescribeShowsNameKindAndState) {
    auto& lbl = form.add<Label>("lblMessage");
    lbl.setBounds({1, 2, 30, 40});
    lbl.setCaption(u"Say \"hi\"\r\n\u00e9");
    lbl.setColor(colors::red);
    const std::string d = lbl.describe();
    EXPECT_NE(d.find("Label lblMessage visible=1 enabled=1 bounds=1,2,30,40"), std::string::npos) << d;
    // Quotes and line breaks are escaped, so one element stays on one line; the accented letter is
    // written as UTF-8.
    EXPECT_NE(d.find("caption=\"Say \\\"hi\\\"\\r\\n\xc3\xa9\""), std::string::npos) << d;
    EXPECT_NE(d.find("color=red"), std::string::npos) << d;
    // Children are indented by two spaces in the description of the whole form.
    EXPECT_NE(form.describeAll().find("  Label lblMessage"), std::string::npos);
}

TEST_F(ElementsTest, TimerRunsOnlyWhileEnabled) {
    auto& t = form.add<Timer>("tmrListen");
    t.setInterval(50);
    int ticks = 0;
    t.onTimer = [&](Timer&) { ++ticks; };
    headless.sleep(120);
    // With an interval of 50 the ticks fall at 50 and 100; the third would be due at 150.
    EXPECT_EQ(ticks, 2);
    t.setEnabled(false);
    headless.sleep(200);
    EXPECT_EQ(ticks, 2);
    t.setEnabled(true);
    // Enabling starts a full interval afresh. The 20 ms that had passed since the last tick before
    // the stop are not carried over, so the tick comes at exactly 50 and not earlier.
    headless.sleep(49);
    EXPECT_EQ(ticks, 2);
    headless.sleep(1);
    EXPECT_EQ(ticks, 3);
}

TEST_F(ElementsTest, TimerTickDoesNotNestIntoItself) {
    auto& t = form.add<Timer>("tmrNest");
    t.setInterval(10);
    int depth = 0, maxDepth = 0, ticks = 0;
    t.onTimer = [&](Timer&) {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        // The pause is longer than the interval, so the timer falls due again inside its own
        // handler; that tick must not start a second handler on top of the first.
        headless.sleep(25);  // a handler that pumps while the timer keeps running
        --depth;
    };
    headless.sleep(100);
    EXPECT_EQ(maxDepth, 1);
    // Ticks held back during the handler must not stop the timer for good. Only a lower bound is
    // checked, since the handler's own pauses take up part of the time.
    EXPECT_GE(ticks, 3);
}

}  // namespace
