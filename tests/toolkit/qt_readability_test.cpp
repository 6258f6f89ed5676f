// The Qt backend draws what the operator must read at a glance: bar values
// clear of the marks in front of the bar and in a colour that stands out from
// the fill, cues beside meaningful colours, the focused command framed, texts
// made to fit their labels, and windows as large as their bounds offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QIcon>
#include <QPushButton>
#include <QTimer>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/qt/QtPlatform.h"
#include "tests/toolkit/QtFormTest.h"
#include "platform/toolkit/qt/QtViews.h"

using namespace qorv::tk;
using namespace qorv::tk::qt;

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {

bool dark(QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; }
bool light(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }
bool focusBlue(QColor c) { return c.red() < 40 && c.green() < 40 && c.blue() > 120; }

class QtReadability : public QtFormTest {
protected:
    void SetUp() override {
        QtFormTest::SetUp();
        form = std::make_unique<Form>("TfrmReadability");
        form->setBounds({20, 20, 700, 300});
        form->setColor(colors::buttonFace);
        panel = &form->add<Panel>("panBars");
        panel->setBounds({0, 0, 700, 300});
        panel->setBevelOuter(Panel::Bevel::None);
    }
    // The bar of the acquisition window's contrast panel, with a value.
    ProgressBar& bar(const char* name, Rect bounds, Color fill, int value) {
        auto& pb = form->add<ProgressBar>(name, panel);
        pb.setBounds(bounds);
        pb.setRange(0, 255);
        pb.setColor(colors::window);
        pb.setBarColor(fill);
        pb.setPosition(value);
        pb.setCaption(fromUtf8(std::to_string(value)));
        return pb;
    }
    Shape& mark(const char* name, int left, int top) {
        auto& m = form->add<Shape>(name, panel);
        m.setBounds({left, top, 2, 26});
        m.setBrushColor(colors::black);
        m.setPenColor(colors::black);
        return m;
    }
    QImage shot() {
        form->show();
        pump();
        return qt->grab(*form);
    }
    // Columns of a rectangle of the shot that hold a pixel passing the test.
    static std::vector<int> columnsWith(const QImage& img, QRect r, bool (*test)(QColor)) {
        std::vector<int> cols;
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (test(img.pixelColor(x, y))) {
                    cols.push_back(x);
                    break;
                }
        return cols;
    }
    static int count(const QImage& img, QRect r, bool (*test)(QColor)) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += test(img.pixelColor(x, y));
        return n;
    }

    Panel* panel = nullptr;
};

TEST_F(QtReadability, TheBarValueStaysClearOfTheMarksInFrontOfTheBar) {
    // Thresholds 100 and 140 on a bar 186 wide: marks 72 and 102 pixels in,
    // the value 200 centred between them would touch both.
    bar("pbContrast", {66, 18, 186, 18}, colors::lime, 200);
    auto& m1 = mark("shpLimit1", 66 + 72, 14);
    auto& m2 = mark("shpLimit2", 66 + 102, 14);
    m1.bringToFront();
    m2.bringToFront();
    const QImage img = shot();
    ASSERT_FALSE(img.isNull());
    // Text ink inside the bar, leaving out the marks' own columns and the frame.
    const QRect inside(67, 20, 184, 14);
    std::vector<int> ink;
    for (int x : columnsWith(img, inside, dark))
        if (x < m1.left() || x >= m1.bounds().right()) {
            if (x < m2.left() || x >= m2.bounds().right()) ink.push_back(x);
        }
    ASSERT_GE(ink.size(), 12u) << "no value drawn";
    for (int x : ink) {
        EXPECT_FALSE(x >= m1.left() - 2 && x < m1.bounds().right() + 2) << "value touches the first mark at " << x;
        EXPECT_FALSE(x >= m2.left() - 2 && x < m2.bounds().right() + 2) << "value touches the second mark at " << x;
    }
    // The value is drawn at nearly the bar's height, not in a small caption font.
    int top = 1000, bottom = -1;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x : ink)
            if (dark(img.pixelColor(x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(bottom - top + 1, 9);

    // Moving a mark away lets the value go back to the middle of the bar.
    m1.setLeft(66 + 10);
    m2.setLeft(66 + 20);
    pump();
    const QImage moved = qt->grab(*form);
    const std::vector<int> middle = columnsWith(moved, QRect(66 + 80, 20, 26, 14), dark);
    EXPECT_GE(middle.size(), 10u) << "the value did not return to the middle once the marks moved";
}

TEST_F(QtReadability, TheBarValueIsDrawnInTheInkThatStandsOutFromWhatIsUnderIt) {
    // Full navy bar: white text; a bar filled in red: black text.
    bar("pbNavy", {10, 10, 186, 18}, colors::navy, 255);
    bar("pbRed", {10, 50, 186, 18}, colors::red, 255);
    const QImage img = shot();
    const QRect navyInside(11, 12, 184, 14), redInside(11, 52, 184, 14);
    EXPECT_GE(count(img, navyInside, light), 15);
    EXPECT_EQ(count(img, navyInside, dark), 0);  // navy itself is not dark by this test
    EXPECT_GE(count(img, redInside, dark), 15);
    EXPECT_EQ(count(img, redInside, light), 0);
}

TEST_F(QtReadability, CuesMarkTheBandBesideItsColour) {
    auto& bad = form->add<Label>("lblBad", panel);
    bad.setBounds({10, 10, 90, 48});
    bad.setColor(colors::red);
    bad.setCue(Cue::Cross);
    auto& plain = form->add<Label>("lblPlain", panel);
    plain.setBounds({110, 10, 90, 48});
    plain.setColor(colors::red);
    auto& good = form->add<Shape>("shpGood", panel);
    good.setBounds({210, 10, 16, 16});
    good.setBrushColor(colors::lime);
    good.setCue(Cue::Tick);
    auto& medium = form->add<Shape>("shpMedium", panel);
    medium.setBounds({240, 10, 16, 16});
    medium.setBrushColor(colors::yellow);
    medium.setCue(Cue::Exclamation);
    auto& unmarked = form->add<Shape>("shpUnmarked", panel);
    unmarked.setBounds({270, 10, 16, 16});
    unmarked.setBrushColor(colors::yellow);
    const QImage img = shot();
    // The cue sits at the label's left; the unmarked label there is plain red.
    EXPECT_GE(count(img, QRect(12, 20, 20, 28), dark), 20);
    EXPECT_EQ(count(img, QRect(112, 20, 20, 28), dark), 0);
    // Inside the squares (their outline left out).
    const QRect tick(212, 12, 12, 12), bang(242, 12, 12, 12), none(272, 12, 12, 12);
    EXPECT_GE(count(img, tick, dark), 8);
    EXPECT_GE(count(img, bang, dark), 8);
    EXPECT_EQ(count(img, none, dark), 0);
    // The three symbols differ in shape, not only in where they are.
    const QImage t = img.copy(tick), b = img.copy(bang);
    int differ = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) differ += dark(t.pixelColor(x, y)) != dark(b.pixelColor(x, y));
    EXPECT_GE(differ, 10);
    // A cue of a label with a dark colour is drawn in white.
    bad.setColor(colors::navy);
    pump();
    EXPECT_GE(count(qt->grab(*form), QRect(12, 20, 20, 28), light), 20);
}

TEST_F(QtReadability, TheDiagnosticsListStaysReadableInItsSeverityColours) {
    auto& lst = form->add<ListBox>("lstDiag", panel);
    lst.setBounds({10, 10, 400, 80});
    lst.addLine(u"FINGER GOES OUT ON THE LEFT BORDER", 0x20, Cue::Exclamation);
    lst.addLine(u"TOO FAST FINGER ROLL", 0x40000, Cue::Cross);
    lst.setColor(colors::red);
    lst.setItemIndex(1);
    QImage img = shot();
    auto* list = qobject_cast<QListWidget*>(qt->widgetOf(lst));
    ASSERT_NE(list, nullptr);
    const QPoint origin = list->viewport()->mapTo(qt->widgetOf(*form), QPoint(0, 0));
    const QRect first = list->visualItemRect(list->item(0)).translated(origin);
    const QRect second = list->visualItemRect(list->item(1)).translated(origin);
    // Black text on red; the selected line white on navy.
    EXPECT_GE(count(img, first, dark), 40);
    EXPECT_EQ(count(img, first, light), 0);
    EXPECT_GE(count(img, second, light), 40);
    const auto navy = [](QColor c) { return c.red() < 30 && c.green() < 30 && c.blue() > 100 && c.blue() < 160; };
    EXPECT_GE(count(img, second, navy), second.width() * second.height() / 2);
    // The severity symbols stand before the texts, each in its own shape.
    const QImage bang = list->item(0)->icon().pixmap(QSize(12, 12)).toImage();
    const QImage cross = list->item(1)->icon().pixmap(QSize(12, 12)).toImage();
    ASSERT_FALSE(bang.isNull());
    ASSERT_FALSE(cross.isNull());
    EXPECT_GE(count(bang, bang.rect(), dark), 6);
    EXPECT_NE(bang, cross);
    // On a dark colour the text turns white.
    lst.setColor(colors::maroon);
    lst.setItemIndex(-1);
    pump();
    img = qt->grab(*form);
    EXPECT_GE(count(img, first, light), 40);
}

TEST_F(QtReadability, TheFocusedCommandIsFramed) {
    auto& accept = form->add<ImageButton>("cmdNext", panel);
    accept.setBounds({10, 10, 48, 48});
    auto& repeat = form->add<ImageButton>("cmdRepeat", panel);
    repeat.setBounds({62, 10, 48, 48});
    form->show();
    pump();
    qt->widgetOf(*form)->activateWindow();
    accept.setFocus();
    pump();
    QImage img = qt->grab(*form);
    EXPECT_GE(count(img, QRect(10, 10, 48, 48), focusBlue), 60);
    EXPECT_EQ(count(img, QRect(62, 10, 48, 48), focusBlue), 0);
    repeat.setFocus();
    pump();
    img = qt->grab(*form);
    EXPECT_EQ(count(img, QRect(10, 10, 48, 48), focusBlue), 0);
    EXPECT_GE(count(img, QRect(62, 10, 48, 48), focusBlue), 60);
}

TEST_F(QtReadability, TheFocusedButtonOfAMessageBoxIsFramed) {
    int framed = -1, others = -1;
    QTimer::singleShot(100, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        QPushButton* focused = nullptr;
        for (auto* b : box->findChildren<QPushButton*>())
            if (b->hasFocus()) focused = b;
        if (focused) {
            const QImage own = focused->grab().toImage();
            framed = count(own, own.rect(), focusBlue);
            others = 0;
            for (auto* b : box->findChildren<QPushButton*>())
                if (b != focused) {
                    const QImage i = b->grab().toImage();
                    others += count(i, i.rect(), focusBlue);
                }
        }
        box->done(0);
    });
    qt->messageBox(MsgKind::Confirmation, u"Question", u"Repeat the acquisition?",
                   {{MsgButton::Yes, u"Yes"}, {MsgButton::No, u"No"}});
    EXPECT_GE(framed, 60) << "no focused button, or its frame is missing";
    EXPECT_EQ(others, 0);
}

TEST_F(QtReadability, AThreeLineVerdictIsWhollyVisibleInTheMessageLine) {
    // The message line of the acquisition window: 645 x 42, bold 16 px, wrapped.
    auto& msg = form->add<Label>("lblMessage", panel);
    msg.setBounds({8, 16, 645, 42});
    msg.setWordWrap(true);
    msg.setAlignment(TextAlign::Center);
    msg.setLayout(Label::Layout::Center);
    Font f = msg.font();
    f.pixelHeight = 16;
    f.bold = true;
    msg.setFont(f);
    msg.setCaption(u"Acquisition successful\r\nIAFIS Quality of finger 2 is not sufficient\r\n"
                   u"The finger was rolled too fast");
    const QFont fitted = fittedLabelFont(msg);
    EXPECT_LT(fitted.pixelSize(), 16);
    const QRect need = QFontMetrics(fitted).boundingRect(labelTextRect(msg), labelTextFlags(msg),
                                                         withoutAccelerators(msg.caption()));
    EXPECT_LE(need.height(), msg.height());
    EXPECT_LE(need.width(), msg.width());
    // Painted: ink in the first and in the last of three line bands, nothing cut.
    const QImage img = shot();
    const int lineBand = msg.height() / 3;
    EXPECT_GT(count(img, QRect(8, 16, 645, lineBand), dark), 30);
    EXPECT_GT(count(img, QRect(8, 16 + 2 * lineBand, 645, lineBand), dark), 30);
    // A line that fits keeps the layout's font.
    msg.setCaption(u"Acquisition successful");
    EXPECT_EQ(fittedLabelFont(msg).pixelSize(), 16);
}

TEST_F(QtReadability, AGlyphDrawnAtTwiceTheSizeServesScreensOfTwiceTheDensity) {
    // Enabled half red at 32 x 32; its double size blue, so the icon shows which it drew.
    auto fill = [](int w, int h, std::uint8_t r, std::uint8_t b) {
        auto bmp = std::make_shared<Bitmap>(w, h, Bitmap::Format::Rgb24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = bmp->scanLine(y) + 3 * x;
                p[0] = b;
                p[1] = 0;
                p[2] = r;
            }
        // The bottom left pixel is the see-through colour: make it another.
        std::uint8_t* corner = bmp->scanLine(h - 1);
        corner[0] = corner[1] = corner[2] = 255;
        return bmp;
    };
    auto glyph = fill(64, 32, 255, 0);
    glyph->setDoubleSize(fill(128, 64, 0, 255));
    auto& btn = form->add<ImageButton>("cmdNext", panel);
    btn.setBounds({10, 10, 48, 48});
    btn.setGlyph(glyph, 2);
    form->show();
    pump();
    auto* w = qobject_cast<QPushButton*>(qt->widgetOf(btn));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->iconSize(), QSize(32, 32));
    const QImage sharp = w->icon().pixmap(QSize(32, 32), 2.0).toImage();
    EXPECT_EQ(sharp.size(), QSize(64, 64));
    EXPECT_EQ(sharp.pixelColor(20, 20), QColor(0, 0, 255));
    const QImage plain = w->icon().pixmap(QSize(32, 32), 1.0).toImage();
    EXPECT_EQ(plain.pixelColor(10, 10), QColor(255, 0, 0));
}

TEST_F(QtReadability, WithoutAWindowManagerAWindowIsAsLargeAsItsBounds) {
    // No window manager frame is drawn offscreen or on an X display without a
    // window manager (the test runs on both): the widget is the whole window,
    // so the acquisition window at its minimum width shows 896 pixels.
    form->setBounds({0, 0, 896, 600});
    form->show();
    pump();
    EXPECT_EQ(qt->widgetOf(*form)->width(), 896);
    EXPECT_EQ(qt->widgetOf(*form)->height(), 600);
}

}  // namespace
