#include "platform/toolkit/qt/XcbPresenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QGuiApplication>
#include <QImage>
#include <QSysInfo>
#include <QWindow>
#include <cstdlib>
#include <cstring>

namespace qorv::tk::qt {

namespace {
xcb_connection_t* qtConnection() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    return c && !xcb_connection_has_error(c) ? c : nullptr;
}
}  // namespace

std::unique_ptr<XcbPresenter> XcbPresenter::create() {
    // The pixels are copied as the backing store holds them: 32-bit words in
    // this machine's byte order, which the server must read the same way.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian) return nullptr;
    xcb_connection_t* c = qtConnection();
    if (!c) return nullptr;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present) return nullptr;
    if (xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return nullptr;
    xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    if (!version) return nullptr;
    std::free(version);
    std::unique_ptr<XcbPresenter> p(new XcbPresenter(c));
    // A display on another machine cannot attach our memory: find out now,
    // with a first small image, rather than on the first frame.
    if (!p->freeSegment(4096)) return nullptr;
    return p;
}

XcbPresenter::XcbPresenter(void* connection) : connection_(connection) {}

XcbPresenter::~XcbPresenter() {
    // The server keeps what it still reads until it has handled the detach,
    // which comes after the images sent on the same connection.
    auto* c = static_cast<xcb_connection_t*>(connection_);
    const bool alive = qtConnection() == c;
    for (Segment& s : segments_) {
        if (alive && s.reading) xcb_discard_reply(c, s.readReply);
        if (alive && s.id) xcb_shm_detach(c, s.id);
        if (s.memory) shmdt(s.memory);
    }
    if (alive && gc_) xcb_free_gc(c, gc_);
    if (alive) xcb_flush(c);
}

void XcbPresenter::release(Segment& s) {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    if (s.id) xcb_shm_detach(c, s.id);
    if (s.memory) shmdt(s.memory);
    s = Segment{};
}

// Whether the server may still read the segment. The reply is read off the
// connection by Qt's event thread; asking for it here never blocks.
bool XcbPresenter::stillRead(Segment& s) {
    if (!s.reading) return false;
    auto* c = static_cast<xcb_connection_t*>(connection_);
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(c, s.readReply, &reply, &error)) return true;
    std::free(reply);
    std::free(error);
    s.reading = false;
    return false;
}

// A segment the server has finished reading, of at least `bytes`; a smaller
// one is made again at the new size. Null when the memory cannot be had.
XcbPresenter::Segment* XcbPresenter::freeSegment(std::size_t bytes) {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    int pick = -1;
    for (int i = 0; i < kSegments && pick < 0; ++i)
        if (!stillRead(segments_[(next_ + i) % kSegments])) pick = (next_ + i) % kSegments;
    if (pick < 0) {
        // The server is every image behind: wait until it has read the oldest,
        // as Qt waits before painting pixels its flush has not been read from.
        // Qt's event thread reads the reply; this thread only waits for it.
        pick = next_;
        Segment& oldest = segments_[pick];
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_wait_for_reply(c, oldest.readReply, &error));
        std::free(error);
        oldest.reading = false;
    }
    next_ = (pick + 1) % kSegments;
    Segment& s = segments_[pick];
    if (s.memory && s.bytes >= bytes) return &s;
    release(s);
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    // The server only reads our images: it attaches the segment read-only.
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, seg, std::uint32_t(id), 1));
    // Gone from the system once both sides have let go of it.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(at);
        return nullptr;
    }
    s.id = seg;
    s.memory = static_cast<std::uint8_t*>(at);
    s.bytes = bytes;
    return &s;
}

// The window's depth and visual, once per window: its pixels must be 32-bit
// words of 8-bit red, green and blue where the backing store keeps them.
bool XcbPresenter::prepareWindow(unsigned long window) {
    if (window == window_) return windowFits_;
    auto* c = static_cast<xcb_connection_t*>(connection_);
    if (gc_) xcb_free_gc(c, gc_);
    gc_ = 0;
    window_ = window;
    windowFits_ = false;
    const auto w = xcb_window_t(window);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    if (geometry && attributes) {
        depth_ = geometry->depth;
        const xcb_setup_t* setup = xcb_get_setup(c);
        bool words = false;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == depth_) words = f.data->bits_per_pixel == 32 && f.data->scanline_pad <= 32;
        bool channels = false;
        for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
            for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
                if (d.data->depth != depth_) continue;
                for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                    if (v.data->visual_id == attributes->visual)
                        channels = (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                                    v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) &&
                                   v.data->red_mask == 0xFF0000u && v.data->green_mask == 0xFF00u &&
                                   v.data->blue_mask == 0xFFu;
            }
        windowFits_ = words && channels && (depth_ == 24 || depth_ == 32);
    }
    std::free(geometry);
    std::free(attributes);
    if (windowFits_) {
        gc_ = xcb_generate_id(c);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(c, gc_, w, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
    return windowFits_;
}

bool XcbPresenter::present(QWindow* window, const QImage& pixels, const QRect& rect) {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    if (!window || xcb_connection_has_error(c) || rect.isEmpty()) return false;
    const QImage::Format f = pixels.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (!pixels.rect().contains(rect) || rect.width() > 0x7FFF || rect.height() > 0x7FFF) return false;
    if (!prepareWindow(window->winId())) return false;
    const std::size_t row = std::size_t(rect.width()) * 4;
    Segment* s = freeSegment(row * std::size_t(rect.height()));
    if (!s) return false;
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(s->memory + std::size_t(y) * row, pixels.constScanLine(rect.y() + y) + std::size_t(rect.x()) * 4, row);
    xcb_shm_put_image(c, xcb_window_t(window_), gc_, std::uint16_t(rect.width()), std::uint16_t(rect.height()), 0, 0,
                      std::uint16_t(rect.width()), std::uint16_t(rect.height()), std::int16_t(rect.x()),
                      std::int16_t(rect.y()), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, s->id, 0);
    // No completion event: Qt's handling of any event makes Xlib take the
    // connection back, a heap object each time. The reply to the smallest
    // request after the image says the same: the server is done reading it.
    s->readReply = xcb_get_input_focus_unchecked(c).sequence;
    s->reading = true;
    xcb_flush(c);
    return true;
}

}  // namespace qorv::tk::qt
