// The live image on an X display (run under xvfb-run, QT_QPA_PLATFORM=xcb): a
// new frame in full view reaches the window through an image of our own, and
// whatever happens to the window next, what the X server shows is what the form
// draws afresh. The pixels compared are read back from the server. On a server
// without shared-memory images (also run so) every frame goes through Qt's
// flush instead, showing the same.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/qt/QtPlatform.h"
#include "tests/toolkit/QtFormTest.h"

using namespace qorv::tk;

namespace {

constexpr const char* kLayout = R"(
object TfrmLive: Form
  BorderStyle = none
  ClientWidth = 260
  ClientHeight = 160
  object panOuter: Panel
    Align = client
    BevelOuter = none
    Color = gray
    object imgImage: Image
      Left = 10
      Top = 12
      Width = 220
      Height = 130
      Stretch = true
      Proportional = true
    end
    object shpMark: Shape
      Left = 60
      Top = 30
      Width = 80
      Height = 50
      Brush.Style = clear
      Pen.Color = red
      Pen.Width = 2
    end
  end
end
)";

xcb_connection_t* display() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The window's pixels as the X server has them.
QImage fromDisplay(QWidget* window) {
    xcb_connection_t* c = display();
    const int w = window->width(), h = window->height();
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window->winId()), 0, 0, std::uint16_t(w),
                         std::uint16_t(h), ~0u),
        nullptr);
    if (!r) return {};
    QImage out;
    if (r->depth == 24 && xcb_get_image_data_length(r) == w * h * 4) {
        out = QImage(w, h, QImage::Format_RGB32);
        const std::uint8_t* data = xcb_get_image_data(r);
        for (int y = 0; y < h; ++y) std::memcpy(out.scanLine(y), data + std::size_t(y) * std::size_t(w) * 4, std::size_t(w) * 4);
    }
    std::free(r);
    return out;
}

// Whether the server offers shared-memory images: only then can a frame go
// through an image of our own.
bool serverSharesMemory() {
    xcb_connection_t* c = display();
    const char name[] = "MIT-SHM";
    xcb_query_extension_reply_t* r =
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
    const bool present = r && r->present;
    std::free(r);
    return present;
}

class QtLiveImageOnX : public QtFormTest {
protected:
    void SetUp() override {
        QtFormTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QString("xcb")) << "needs an X display (xvfb-run)";
        form = std::make_unique<Form>("TfrmLive");
        form->loadLayout(kLayout);
        form->setBounds({40, 30, 260, 160});
        form->show();
        frame = std::make_shared<Bitmap>(331, 197);
        frame->setGreyPalette();
        paint(0);
        image().setBitmap(frame);
        pump(100);
        ASSERT_EQ(qt->widgetOf(*form)->devicePixelRatioF(), 1.0);
        direct = serverSharesMemory();
    }
    Image& image() { return form->get<Image>("imgImage"); }
    QWidget* window() { return qt->widgetOf(*form); }
    // A pattern that differs everywhere from frame to frame.
    void paint(int n) {
        for (int y = 0; y < frame->height(); ++y)
            for (int x = 0; x < frame->width(); ++x)
                frame->scanLine(y)[x] = std::uint8_t((x * 7 + y * 3 + n * 41) % 256);
    }
    void newFrame() {
        paint(++frames);
        image().bitmapChanged();
    }
    // Pixels where the server's window and a fresh drawing of the form differ.
    int differences() {
        const QImage shown = fromDisplay(window());
        const QImage drawn = qt->grab(*form).convertToFormat(QImage::Format_RGB32);
        if (shown.isNull() || shown.size() != drawn.size()) return -1;
        int differ = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != drawn.pixel(x, y)) ++differ;
        return differ;
    }

    // Frames sent straight to the window, out of `n` that could be.
    std::uint64_t expectedDirect(std::uint64_t n) const { return direct ? n : 0; }

    std::shared_ptr<Bitmap> frame;
    int frames = 0;
    bool direct = true;
};

TEST_F(QtLiveImageOnX, FramesInFullViewGoToTheDisplayWithTheMarkDrawnOverThem) {
    const std::uint64_t sent = QtPlatform::imageFramesSentToX();
    for (int i = 0; i < 5; ++i) {
        newFrame();
        pump(5);
    }
    pump();
    EXPECT_EQ(QtPlatform::imageFramesSentToX() - sent, expectedDirect(5));
    EXPECT_EQ(differences(), 0);
    // The mark's outline itself, over the frame, as the server shows it.
    const QImage shown = fromDisplay(window());
    const Rect m = form->get<Shape>("shpMark").bounds();
    EXPECT_EQ(shown.pixelColor(m.left + 20, m.top), QColor(255, 0, 0));
}

// After each of these the next frame still reaches the display, and the
// window shows exactly what the form draws.
TEST_F(QtLiveImageOnX, WhatHappensToTheWindowLeavesItShowingTheForm) {
    auto& mark = form->get<Shape>("shpMark");
    struct Case {
        const char* what;
        std::function<void()> apply;
        bool sentToX;  // the frame after it goes through our own image
    };
    const Case cases[] = {
        {"the mark moved over the picture", [&] { mark.setBounds({90, 50, 70, 40}); }, true},
        {"the mark dashed", [&] { mark.setPenStyle(Shape::PenStyle::Dash); }, true},
        {"the mark moved partly off the picture",
         [&] {
             mark.setPenStyle(Shape::PenStyle::Solid);
             mark.setBounds({180, 100, 70, 50});
         },
         true},
        {"the window moved", [&] { form->setBounds({90, 70, 260, 160}); }, true},
        {"the window made larger", [&] { form->setBounds({90, 70, 300, 190}); }, true},
        {"the window made smaller", [&] { form->setBounds({90, 70, 250, 150}); }, true},
        {"a rounded mark (antialiased: a repaint)", [&] { mark.setShape(Shape::Form_::RoundRect); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply();
        pump();
        EXPECT_EQ(differences(), 0) << "before the next frame";
        const std::uint64_t sent = QtPlatform::imageFramesSentToX();
        newFrame();
        pump();
        EXPECT_EQ(QtPlatform::imageFramesSentToX() - sent, expectedDirect(c.sentToX ? 1 : 0));
        EXPECT_EQ(differences(), 0) << "after the next frame";
    }
}

// Frames sent while another window covers the picture: the server leaves the
// covered part out, and the expose when the cover goes shows the window's
// backing store, which must hold the last of them.
TEST_F(QtLiveImageOnX, AnExposeAfterFramesUnderAnotherWindowShowsTheLastFrame) {
    QWidget cover(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    QPalette blue;
    blue.setColor(QPalette::Window, QColor(0, 0, 200));
    cover.setPalette(blue);
    cover.setAutoFillBackground(true);
    const QPoint at = window()->mapToGlobal(QPoint(0, 0));
    cover.setGeometry(at.x() + 30, at.y() + 25, 150, 90);
    cover.show();
    pump(100);
    const std::uint64_t sent = QtPlatform::imageFramesSentToX();
    for (int i = 0; i < 3; ++i) {
        newFrame();
        pump(5);
    }
    pump();
    ASSERT_EQ(QtPlatform::imageFramesSentToX() - sent, expectedDirect(3));
    cover.hide();
    pump(100);
    EXPECT_EQ(differences(), 0);
}

}  // namespace
