#pragma once
// Shows a rectangle of a window's backing store on an X display through a
// shared-memory image of our own, so that a live frame reaches the screen
// without Qt's flush: Qt's flush waits (a round trip to the X server) before
// the next paint of the same pixels until the server has read the previous
// ones, and builds regions on every frame.
//
// The backing store stays the window's truth: the caller writes the frame into
// it first and this only copies the rectangle out of it, so an expose, a
// repaint of a widget over the picture or any later flush of Qt's shows the
// same pixels.
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <memory>

class QImage;
class QWindow;

namespace qorv::tk::qt {

class XcbPresenter {
public:
    // One for the application's X display; null on any other platform, when the
    // display has no shared-memory images or cannot attach ours (a remote
    // display).
    static std::unique_ptr<XcbPresenter> create();
    ~XcbPresenter();
    XcbPresenter(const XcbPresenter&) = delete;
    XcbPresenter& operator=(const XcbPresenter&) = delete;

    // Shows `rect` of `pixels` (the window's backing store, one device pixel
    // per pixel, the window's own coordinates) in the window. False, with
    // nothing sent, when it cannot: the window's pixel layout is not the
    // image's, or no shared memory is to be had (the caller then flushes the
    // backing store as usual).
    bool present(QWindow* window, const QImage& pixels, const QRect& rect);

private:
    struct Segment {
        std::uint32_t id = 0;  // the server's name for it (0: none)
        std::uint8_t* memory = nullptr;
        std::size_t bytes = 0;
        // The server may still read it: until the reply to the request sent
        // right after the image has come (the server handles requests in order).
        bool reading = false;
        unsigned int readReply = 0;
    };
    explicit XcbPresenter(void* connection);
    bool stillRead(Segment& s);
    bool prepareWindow(unsigned long window);
    Segment* freeSegment(std::size_t bytes);
    void release(Segment& s);

    void* connection_;  // xcb_connection_t, Qt's own
    unsigned long window_ = 0;  // the window the graphics context was made for
    std::uint32_t gc_ = 0;
    std::uint8_t depth_ = 0;
    bool windowFits_ = false;  // its pixels are laid out as the backing store's
    static constexpr int kSegments = 3;
    Segment segments_[kSegments];
    int next_ = 0;
};

}  // namespace qorv::tk::qt
