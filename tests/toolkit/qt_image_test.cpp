// Images under the Qt backend: averaged when shrunk, interpolated when
// enlarged, sharp at the screen's device pixel ratio, painted once per shown
// pixel when a frame arrives, and see-through where transparent. The same tests
// run at device pixel ratios 1, 1.5 and 2 (QT_SCALE_FACTOR).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QBackingStore>
#include <QPaintEvent>
#include <QWidget>
#include <cmath>
#include <map>
#include <set>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/qt/QtPlatform.h"
#include "tests/toolkit/QtFormTest.h"

using namespace qorv::tk;

namespace {

constexpr const char* kLayout = R"(
object TfrmPicture: Form
  BorderStyle = none
  ClientWidth = 240
  ClientHeight = 140
  object panOuter: Panel
    Align = client
    BevelOuter = none
    Color = gray
    object panInner: Panel
      Align = client
      BevelOuter = none
      Color = red
      object imgImage: Image
        Left = 0
        Top = 0
        Width = 200
        Height = 100
        Stretch = true
        Proportional = true
      end
      object imgOverlay: Image
        Left = 0
        Top = 0
        Width = 200
        Height = 100
        Stretch = true
        Transparent = true
        TransparentColor = white
        Visible = false
      end
      object shpMark: Shape
        Left = 150
        Top = 20
        Width = 60
        Height = 20
        Brush.Style = clear
      end
    end
  end
end
)";

// Paint events of every widget, by widget, with the area each was asked to paint.
struct PaintCounter : QObject {
    std::map<QObject*, long long> area;
    std::map<QObject*, int> paints;
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::Paint) {
            long long a = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(ev)->region()) a += (long long)r.width() * r.height();
            area[obj] += a;
            ++paints[obj];
        }
        return false;
    }
};

class QtImageDisplay : public QtFormTest {
protected:
    void SetUp() override {
        QtFormTest::SetUp();
        form = std::make_unique<Form>("TfrmPicture");
        form->loadLayout(kLayout);
        form->setBounds({0, 0, 240, 140});
        form->show();
        pump();
        dpr = qt->widgetOf(*form)->devicePixelRatioF();
    }
    Image& image() { return form->get<Image>("imgImage"); }
    // The image's display rectangle in device pixels of a grab of the form.
    QRect deviceRect() {
        const Rect d = image().displayRect();
        return QRect(int(std::lround(d.left * dpr)), int(std::lround(d.top * dpr)), int(std::lround(d.width * dpr)),
                     int(std::lround(d.height * dpr)));
    }
    // Columns alternating 0 and 200, every row the same.
    static std::shared_ptr<Bitmap> stripes(int w, int h) {
        auto b = std::make_shared<Bitmap>(w, h);
        b->setGreyPalette();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b->scanLine(y)[x] = x % 2 ? 200 : 0;
        return b;
    }
    QImage grab() { return qt->grab(*form); }
    void save(const QImage& shot, const char* what) {
        QDir().mkpath(QORV_SCREENSHOT_DIR);
        shot.save(QString("%1/%2_dpr%3.png").arg(QORV_SCREENSHOT_DIR, what).arg(dpr));
    }

    qreal dpr = 1;
};

TEST_F(QtImageDisplay, FineRidgesShrinkToTheirAverage) {
    const int deviceWidth = int(std::lround(200 * dpr)), deviceHeight = int(std::lround(100 * dpr));
    image().setBitmap(stripes(deviceWidth * 2, deviceHeight * 2));
    pump();
    const QImage shot = grab();
    save(shot, "image_shrunk");
    const QRect r = deviceRect();
    ASSERT_EQ(r.width(), deviceWidth);
    int off = 0;
    // Below the mark that covers part of the image's top.
    for (int y = int(std::lround(45 * dpr)); y < r.bottom(); y += 7)
        for (int x = r.left() + 1; x < r.right(); ++x)
            if (std::abs(shot.pixelColor(x, y).red() - 100) > 2) ++off;
    // Picked pixels would be 0 or 200 everywhere.
    EXPECT_EQ(off, 0);
}

TEST_F(QtImageDisplay, ABitmapOfTheDeviceSizeShowsEveryPixelSharp) {
    const int deviceWidth = int(std::lround(200 * dpr)), deviceHeight = int(std::lround(100 * dpr));
    image().setBitmap(stripes(deviceWidth, deviceHeight));
    pump();
    const QImage shot = grab();
    save(shot, "image_sharp");
    const QRect r = deviceRect();
    const int y = r.top() + r.height() / 2;
    int wrong = 0;
    for (int x = r.left(); x < r.left() + deviceWidth; ++x)
        if (shot.pixelColor(x, y).red() != ((x - r.left()) % 2 ? 200 : 0)) ++wrong;
    EXPECT_EQ(wrong, 0) << "the picture was not drawn one bitmap pixel per device pixel";
}

TEST_F(QtImageDisplay, EnlargedPicturesInterpolate) {
    auto b = std::make_shared<Bitmap>(2, 1);
    b->setGreyPalette();
    b->scanLine(0)[0] = 0;
    b->scanLine(0)[1] = 200;
    image().setBitmap(b);
    pump();
    const QImage shot = grab();
    const QRect r = deviceRect();
    const int y = r.top() + r.height() / 2;
    std::set<int> levels;
    int previous = -1;
    for (int x = r.left(); x <= r.right(); ++x) {
        const int v = shot.pixelColor(x, y).red();
        EXPECT_GE(v, previous) << "x " << x;
        previous = v;
        levels.insert(v);
    }
    // Two picked pixels would show two levels; a ramp shows many.
    EXPECT_GT(levels.size(), 50u);
    EXPECT_EQ(*levels.begin(), 0);
    EXPECT_EQ(*levels.rbegin(), 200);
}

TEST_F(QtImageDisplay, ANewFramePaintsTheImageOnceAndNothingUnderIt) {
    auto frame = stripes(800, 400);
    image().setBitmap(frame);
    pump();
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    const std::uint64_t before = QtPlatform::imagePixelsPresented();
    frame->scanLine(0)[0] = 99;
    image().bitmapChanged();
    pump();
    qApp->removeEventFilter(&counter);

    QWidget* img = qt->widgetOf(image());
    QWidget* surface = img->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(surface, nullptr);
    const Rect d = image().displayRect();
    if (dpr == 1.0) {
        // Straight into the window's pixels, the mark drawn over them there:
        // each shown pixel written once, and no widget paints.
        EXPECT_EQ(QtPlatform::imagePixelsPresented() - before, std::uint64_t(d.width) * std::uint64_t(d.height));
        EXPECT_TRUE(counter.paints.empty()) << counter.paints.size() << " widgets painted";
        return;
    }
    EXPECT_EQ(QtPlatform::imagePixelsPresented(), before);
    EXPECT_EQ(counter.paints[surface], 1);
    EXPECT_EQ(counter.area[surface], (long long)d.width * d.height);
    for (const char* under : {"panInner", "panOuter"})
        EXPECT_EQ(counter.paints[qt->widgetOf(form->get<Element>(under))], 0) << under << " painted under the image";
    EXPECT_EQ(counter.paints[qt->widgetOf(*form)], 0);
    EXPECT_EQ(counter.paints[img], 0);
    // The mark above the image repaints where it overlaps, and only there.
    const Rect m = form->get<Shape>("shpMark").bounds();
    const int overlapW = std::min(m.right(), d.width) - m.left;
    EXPECT_EQ(counter.area[qt->widgetOf(form->get<Element>("shpMark"))], (long long)overlapW * m.height);
}

// The mark over the live image keeps its pen and brush between frames; each
// change of its look shows in the next paint.
TEST_F(QtImageDisplay, AMarkOverTheImageShowsEachNewLook) {
    auto frame = std::make_shared<Bitmap>(400, 200);
    frame->setGreyPalette();
    frame->fill(128);
    image().setBitmap(frame);
    auto& mark = form->get<Shape>("shpMark");
    const Rect m = mark.bounds();
    struct Look {
        const char* name;
        Color pen;
        int width;
        Shape::PenStyle style;
        QColor atEdge, inside;  // at the outline's outer pixel, and 2 pixels in
    };
    const QColor grey(128, 128, 128);
    const Look looks[] = {
        {"red", Color::rgb(255, 0, 0), 1, Shape::PenStyle::Solid, QColor(255, 0, 0), grey},
        {"blue", Color::rgb(0, 0, 255), 1, Shape::PenStyle::Solid, QColor(0, 0, 255), grey},
        {"blue and wide", Color::rgb(0, 0, 255), 5, Shape::PenStyle::Solid, QColor(0, 0, 255), QColor(0, 0, 255)},
        {"no outline", Color::rgb(0, 0, 255), 5, Shape::PenStyle::Clear, grey, grey},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        mark.setPenColor(look.pen);
        mark.setPenWidth(look.width);
        mark.setPenStyle(look.style);
        frame->scanLine(0)[0] = frame->scanLine(0)[0] == 128 ? 127 : 128;
        image().bitmapChanged();
        pump();
        const QImage shot = grab();
        const int x = int(std::lround((m.left + 30) * dpr));
        EXPECT_EQ(shot.pixelColor(x, int(std::lround(m.top * dpr))), look.atEdge);
        EXPECT_EQ(shot.pixelColor(x, int(std::lround((m.top + 2) * dpr))), look.inside);
    }
}

// What the window shows after a frame (its own pixels, as the screen gets them)
// is what the form draws when asked for a picture of itself: the frame's pixels
// in place at the device pixel ratio, and an opaque picture over part of the
// image keeps its own pixels.
TEST_F(QtImageDisplay, TheWindowShowsTheFrameInPlaceAroundWhatCoversIt) {
    auto frame = std::make_shared<Bitmap>(333, 211);
    frame->setGreyPalette();
    for (int y = 0; y < frame->height(); ++y)
        for (int x = 0; x < frame->width(); ++x) frame->scanLine(y)[x] = std::uint8_t((x * 7 + y * 13) % 251);
    image().setBitmap(frame);
    pump();
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "a picture over the image" : "nothing over the image");
        if (covered) {
            // Another picture, opaque, over part of the image: Qt leaves its
            // pixels out of the image's paint.
            auto& cover = form->add<Image>("imgCover", &form->get<Element>("panInner"));
            auto green = std::make_shared<Bitmap>(10, 4);
            for (int i = 0; i < 256; ++i) green->setPaletteEntry(i, Color::rgb(0, 160, 0));
            cover.setBounds({20, 30, 50, 20});
            cover.setStretch(true);
            cover.setBitmap(green);
            cover.show();
            pump();
        }
        frame->scanLine(5)[5] = frame->scanLine(5)[5] == 0 ? 1 : 0;
        image().bitmapChanged();
        pump();
        // The window's own pixels: the offscreen platform keeps them in an image.
        QPaintDevice* pixels = qt->widgetOf(*form)->backingStore()->paintDevice();
        ASSERT_EQ(pixels->devType(), QInternal::Image);
        const QImage shown = static_cast<QImage*>(pixels)->convertToFormat(QImage::Format_RGB32);
        const QImage drawn = grab().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), drawn.size());
        int differ = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != drawn.pixel(x, y)) ++differ;
        EXPECT_EQ(differ, 0);
        if (covered) {
            const QPoint inCover(int(std::lround(40 * dpr)), int(std::lround(40 * dpr)));
            EXPECT_EQ(shown.pixelColor(inCover), QColor(0, 160, 0));
        }
    }
}

// With nothing over the image, a new frame at one device pixel per pixel goes
// straight into the window's pixels and is shown without any widget painting;
// at other ratios it is an ordinary repaint of the picture alone. Either way the
// window shows what the form draws, also once a mark is shown over the image
// after such a frame.
TEST_F(QtImageDisplay, AFrameInFullViewGoesStraightIntoTheWindow) {
    auto frame = std::make_shared<Bitmap>(301, 173);
    frame->setGreyPalette();
    for (int y = 0; y < frame->height(); ++y)
        for (int x = 0; x < frame->width(); ++x) frame->scanLine(y)[x] = std::uint8_t((x * 5 + y * 11) % 253);
    auto& mark = form->get<Shape>("shpMark");
    mark.hide();
    image().setBitmap(frame);
    pump();
    auto shownMatchesDrawn = [&] {
        QPaintDevice* pixels = qt->widgetOf(*form)->backingStore()->paintDevice();
        if (pixels->devType() != QInternal::Image) return -1;
        const QImage shown = static_cast<QImage*>(pixels)->convertToFormat(QImage::Format_RGB32);
        const QImage drawn = grab().convertToFormat(QImage::Format_RGB32);
        if (shown.size() != drawn.size()) return -1;
        int differ = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != drawn.pixel(x, y)) ++differ;
        return differ;
    };

    PaintCounter counter;
    qApp->installEventFilter(&counter);
    const std::uint64_t before = QtPlatform::imagePixelsPresented();
    for (int i = 0; i < 3; ++i) {
        frame->scanLine(7)[9] = std::uint8_t(60 * i);
        frame->scanLine(100)[200] = std::uint8_t(250 - 60 * i);
        image().bitmapChanged();
        pump();
    }
    qApp->removeEventFilter(&counter);
    const Rect d = image().displayRect();
    QWidget* surface = qt->widgetOf(image())->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(surface, nullptr);
    if (dpr == 1.0) {
        EXPECT_EQ(QtPlatform::imagePixelsPresented() - before, 3u * std::uint64_t(d.width) * std::uint64_t(d.height));
        EXPECT_TRUE(counter.paints.empty()) << counter.paints.size() << " widgets painted";
    } else {
        EXPECT_EQ(QtPlatform::imagePixelsPresented(), before);
        EXPECT_EQ(counter.paints[surface], 3);
    }
    EXPECT_EQ(shownMatchesDrawn(), 0);

    // A mark shown over the image after such a frame: the part it covers is
    // painted again from the same frame, with the mark over it.
    mark.show();
    pump();
    EXPECT_EQ(shownMatchesDrawn(), 0);
    // Frames go on straight into the window, a rectangular mark drawn over each
    // of them there, in each of its looks.
    const Shape::PenStyle styles[] = {Shape::PenStyle::Solid, Shape::PenStyle::Dash, Shape::PenStyle::Dot,
                                      Shape::PenStyle::DashDot, Shape::PenStyle::Clear};
    for (const Shape::PenStyle style : styles)
        for (const int width : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "pen style " << int(style) << ", width " << width);
            mark.setPenStyle(style);
            mark.setPenWidth(width);
            mark.setPenColor(Color::rgb(255, 0, 0));
            pump();
            const std::uint64_t covered = QtPlatform::imagePixelsPresented();
            frame->scanLine(30)[30] = std::uint8_t(frame->scanLine(30)[30] + 1);
            image().bitmapChanged();
            pump();
            if (dpr == 1.0)
                EXPECT_EQ(QtPlatform::imagePixelsPresented() - covered, std::uint64_t(d.width) * std::uint64_t(d.height));
            EXPECT_EQ(shownMatchesDrawn(), 0);
        }
    // A panel beside the image over the mark's other end: the mark is drawn
    // within the frame's rectangle only, and the panel keeps its pixels.
    auto& beside = form->add<Panel>("panBeside", &form->get<Element>("panInner"));
    beside.setBevelOuter(Panel::Bevel::None);
    beside.setColor(Color::rgb(0, 0, 200));
    beside.setBounds({d.right() + 2, 10, 30, 40});
    beside.show();
    mark.setPenStyle(Shape::PenStyle::Solid);
    pump();
    const std::uint64_t besidePresented = QtPlatform::imagePixelsPresented();
    frame->scanLine(30)[30] = std::uint8_t(frame->scanLine(30)[30] + 1);
    image().bitmapChanged();
    pump();
    if (dpr == 1.0) EXPECT_GT(QtPlatform::imagePixelsPresented(), besidePresented);
    EXPECT_EQ(shownMatchesDrawn(), 0);
    // A rounded mark is antialiased: the frame under it is left to Qt's repaint.
    mark.setShape(Shape::Form_::RoundRect);
    pump();
    const std::uint64_t round = QtPlatform::imagePixelsPresented();
    PaintCounter rounded;
    qApp->installEventFilter(&rounded);
    frame->scanLine(30)[30] = std::uint8_t(frame->scanLine(30)[30] + 1);
    image().bitmapChanged();
    pump();
    qApp->removeEventFilter(&rounded);
    EXPECT_EQ(QtPlatform::imagePixelsPresented(), round);
    EXPECT_EQ(rounded.paints[surface], 1);
}

TEST_F(QtImageDisplay, TransparentPixelsShowWhatLiesUnder) {
    auto& overlay = form->get<Image>("imgOverlay");
    auto b = std::make_shared<Bitmap>(20, 10);
    b->setGreyPalette();
    b->fill(255);
    for (int y = 3; y < 7; ++y)
        for (int x = 8; x < 12; ++x) b->scanLine(y)[x] = 0;
    overlay.setBitmap(b);
    overlay.show();
    pump();
    const QImage shot = grab();
    save(shot, "image_transparent");
    // The panel's red through the white key, the black square opaque.
    const QColor corner = shot.pixelColor(int(5 * dpr), int(5 * dpr));
    EXPECT_EQ(corner, QColor(255, 0, 0));
    const QColor centre = shot.pixelColor(int(100 * dpr), int(50 * dpr));
    EXPECT_EQ(centre, QColor(0, 0, 0));
}

}  // namespace
