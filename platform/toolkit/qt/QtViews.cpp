#include "platform/toolkit/qt/QtViews.h"

#include <QApplication>
#include <QBackingStore>
#include <QBitmap>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "platform/toolkit/Resample.h"
#if QORV_HAVE_XCB_SHM
#include "platform/toolkit/qt/XcbPresenter.h"
#endif

namespace qorv::tk::qt {

// --- conversions ---

QColor toQColor(Color c) { return QColor(c.r(), c.g(), c.b()); }

QString toQString(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

QString withoutAccelerators(const std::u16string& s) {
    QString out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                out += QChar('&');
                ++i;
            }
            continue;
        }
        out += QChar(s[i]);
    }
    return out;
}

QFont toQFont(const Font& f) {
    QString family = toQString(f.name);
    // The metric-compatible free faces stand in for the classic Windows ones.
    if (family.compare("Arial", Qt::CaseInsensitive) == 0) family = "Liberation Sans";
    else if (family.compare("Times New Roman", Qt::CaseInsensitive) == 0) family = "Liberation Serif";
    else if (family.compare("Courier New", Qt::CaseInsensitive) == 0) family = "Liberation Mono";
    QFont q(family);
    if (f.pixelHeight > 0) q.setPixelSize(f.pixelHeight);
    else q.setPointSize(std::max(f.size, 1));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

int toVirtualKey(int k) {
    switch (k) {
    case Qt::Key_Escape: return keys::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter: return keys::Return;
    case Qt::Key_Tab: return keys::Tab;
    case Qt::Key_Backspace: return keys::Back;
    case Qt::Key_Space: return keys::Space;
    case Qt::Key_Left: return keys::Left;
    case Qt::Key_Right: return keys::Right;
    case Qt::Key_Up: return keys::Up;
    case Qt::Key_Down: return keys::Down;
    case Qt::Key_Delete: return keys::Delete;
    default: break;
    }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return keys::F1 + (k - Qt::Key_F1);
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;  // same codes
    return 0;
}

QColor inkOn(const QColor& bg) {
    // Relative luminance as the contrast rule for text defines it.
    const auto lin = [](int c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double l = 0.2126 * lin(bg.red()) + 0.7152 * lin(bg.green()) + 0.0722 * lin(bg.blue());
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

void drawCue(QPainter& p, const QRectF& box, Cue cue, const QColor& background) {
    if (cue == Cue::None || box.width() < 4 || box.height() < 4) return;
    const qreal s = std::min(box.width(), box.height());
    const QRectF b(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    const auto at = [&](qreal x, qreal y) { return QPointF(b.left() + x * s, b.top() + y * s); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(inkOn(background), std::max(1.5, s * 0.17), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (cue) {
    case Cue::Tick: {
        const QPointF pts[] = {at(0.14, 0.54), at(0.40, 0.80), at(0.88, 0.22)};
        p.drawPolyline(pts, 3);
        break;
    }
    case Cue::Exclamation:
        p.drawLine(at(0.5, 0.12), at(0.5, 0.60));
        p.setPen(Qt::NoPen);
        p.setBrush(inkOn(background));
        p.drawEllipse(at(0.5, 0.86), s * 0.11, s * 0.11);
        break;
    case Cue::Cross:
        p.drawLine(at(0.18, 0.18), at(0.82, 0.82));
        p.drawLine(at(0.82, 0.18), at(0.18, 0.82));
        break;
    case Cue::None: break;
    }
    p.restore();
}

namespace {
// The square a label's cue takes at its left: as high as the label allows, up to 18 px.
QRect labelCueRect(const Label& l) {
    const int side = std::clamp(l.height() - 6, 0, 18);
    return QRect(3, (l.height() - side) / 2, side, side);
}
}  // namespace

QRect labelTextRect(const Label& l) {
    const QRect all(0, 0, l.width(), l.height());
    if (l.cue() == Cue::None || labelCueRect(l).width() < 6) return all;
    return all.adjusted(labelCueRect(l).right() + 3, 0, 0, 0);
}

int labelTextFlags(const Label& lbl) {
    int flags = lbl.alignment() == TextAlign::Left ? Qt::AlignLeft
                : lbl.alignment() == TextAlign::Right ? Qt::AlignRight : Qt::AlignHCenter;
    flags |= lbl.layout() == Label::Layout::Top ? Qt::AlignTop
             : lbl.layout() == Label::Layout::Bottom ? Qt::AlignBottom : Qt::AlignVCenter;
    if (lbl.wordWrap()) flags |= Qt::TextWordWrap;
    return flags;
}

QFont fittedLabelFont(const Label& lbl) {
    QFont f = toQFont(lbl.font());
    const QString text = withoutAccelerators(lbl.caption());
    // A label that sizes itself to its text has room by definition.
    if (text.isEmpty() || lbl.autoSize()) return f;
    const QRect area = labelTextRect(lbl);
    const int flags = labelTextFlags(lbl);
    const auto fits = [&](const QFont& font) {
        const QRect need = QFontMetrics(font).boundingRect(QRect(0, 0, area.width(), 1 << 20), flags & ~Qt::AlignVertical_Mask, text);
        return need.width() <= area.width() && need.height() <= area.height();
    };
    if (fits(f)) return f;
    int px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    while (px > 6) {
        f.setPixelSize(--px);
        if (fits(f)) break;
    }
    return f;
}

namespace {

MouseButton toButton(Qt::MouseButton b) {
    return b == Qt::RightButton ? MouseButton::Right : b == Qt::MiddleButton ? MouseButton::Middle : MouseButton::Left;
}

Shift toShift(const QInputEvent* ev, Qt::MouseButtons buttons = Qt::NoButton) {
    Shift s;
    s.shift = ev->modifiers() & Qt::ShiftModifier;
    s.ctrl = ev->modifiers() & Qt::ControlModifier;
    s.alt = ev->modifiers() & Qt::AltModifier;
    s.left = buttons & Qt::LeftButton;
    s.right = buttons & Qt::RightButton;
    return s;
}

Point toPoint(QPointF p) { return {int(std::floor(p.x())), int(std::floor(p.y()))}; }

QImage glyphImage(const Bitmap& b, const Rect& part) {
    QImage img;
    if (b.format() == Bitmap::Format::Indexed8) {
        img = QImage(b.bits(), b.width(), b.height(), qsizetype(b.stride()), QImage::Format_Indexed8);
        QList<QRgb> table;
        for (std::uint32_t c : b.palette()) table.push_back(0xFF000000u | c);
        img.setColorTable(table);
    } else {
        img = QImage(b.bits(), b.width(), b.height(), qsizetype(b.stride()), QImage::Format_BGR888);
    }
    QImage out = img.copy(part.left, part.top, part.width, part.height).convertToFormat(QImage::Format_ARGB32);
    if (out.isNull()) return out;
    // The bottom left pixel's colour is the glyph's transparent colour.
    const QRgb key = out.pixel(0, out.height() - 1);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (row[x] == key) row[x] = 0;
    }
    return out;
}

// The widget of a form: its client area. Close box, keys, moves and resizes go
// to the model.
class FormWindow : public QWidget {
public:
    FormWindow(Backend& b, Form& f) : backend_(b), form_(f) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setAutoFillBackground(true);
    }
    Form& form() { return form_; }

protected:
    void closeEvent(QCloseEvent* ev) override {
        ev->ignore();
        // The model decides; hiding the form hides this window.
        QTimer::singleShot(0, this, [this] { form_.close(); });
    }
    void keyPressEvent(QKeyEvent* ev) override {
        // Keys no widget took; with key preview the form has seen them already.
        const int vk = toVirtualKey(ev->key());
        if (vk == 0) QWidget::keyPressEvent(ev);
        else if (form_.keyPreview()) form_.dialogKey(vk);
        else form_.keyDown(vk, toShift(ev));
    }
    void moveEvent(QMoveEvent* ev) override {
        QWidget::moveEvent(ev);
        if (backend_.applyingGeometry || !isWindow()) return;
        const Form::Frame fr = form_.frame();
        Rect r = form_.bounds();
        r.left = geometry().x() - fr.left;
        r.top = geometry().y() - fr.top;
        backend_.applyingGeometry = true;
        form_.setBounds(r);
        backend_.applyingGeometry = false;
    }
    void resizeEvent(QResizeEvent* ev) override {
        QWidget::resizeEvent(ev);
        if (backend_.applyingGeometry) return;
        const Form::Frame fr = form_.frame();
        const QRect g = geometry();
        const Rect now = form_.bounds();
        const Rect proposed{g.x() - fr.left, g.y() - fr.top, g.width() + fr.left + fr.right,
                            g.height() + fr.top + fr.bottom};
        if (proposed == now) return;
        // Which edge moved tells the model which side to hold at the minimum.
        const bool l = proposed.left != now.left, t = proposed.top != now.top;
        const bool w = proposed.width != now.width, h = proposed.height != now.height;
        SizingEdge edge = SizingEdge::None;
        if (w && h) edge = l ? (t ? SizingEdge::TopLeft : SizingEdge::BottomLeft)
                             : (t ? SizingEdge::TopRight : SizingEdge::BottomRight);
        else if (w) edge = l ? SizingEdge::Left : SizingEdge::Right;
        else if (h) edge = t ? SizingEdge::Top : SizingEdge::Bottom;
        const Rect result = form_.userResize(edge, proposed);
        if (result != proposed) {
            // Put the window back where the model holds it, once Qt is done resizing.
            QTimer::singleShot(0, this, [this] {
                if (View* v = backend_.viewOf(form_)) v->changed(form_, ChangeGeometry);
            });
        }
    }

private:
    Backend& backend_;
    Form& form_;
};

// A painter the widget keeps between paints: beginning it again reuses its
// private part, one heap object less per paint of a widget that repaints with
// every frame. A paint within a paint of the same widget (a grab while it
// paints) gets a painter of its own.
class PaintScope {
public:
    PaintScope(QPainter& kept, QPaintDevice* device) {
        if (kept.isActive()) painter_ = &own_.emplace();
        else painter_ = &kept;
        painter_->begin(device);
    }
    ~PaintScope() {
        if (painter_->isActive()) painter_->end();
    }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    QPainter& painter() { return *painter_; }
    bool active() const { return painter_->isActive(); }

private:
    std::optional<QPainter> own_;
    QPainter* painter_ = nullptr;
};

// Panels, group boxes, labels, images, shapes and progress bars are painted
// from the model; mouse input goes back to the element (or to a box editor
// that owns the element).
class PaintedWidget : public QWidget {
public:
    PaintedWidget(Backend& b, Element& e, QWidget* parent) : QWidget(parent), backend_(b), element_(e) {
        setMouseTracking(false);
        if (e.kind() == Kind::Label || e.kind() == Kind::Shape || e.kind() == Kind::Image)
            setAttribute(Qt::WA_NoSystemBackground);
    }

    // Draws the shape this widget shows with a painter already placed at the
    // widget's origin (a frame written straight into the window draws the marks
    // over it this way); false for any other element.
    bool paintShapeOn(QPainter& p) {
        if (element_.kind() != Kind::Shape) return false;
        paintShape(p);
        return true;
    }
    // A plain rectangle, drawn without antialiasing (so the same pixels however
    // the paint is clipped) and without a cue.
    // A solid outline of an opaque colour with nothing inside, fully inside the
    // widget: the bands of its pen's width along the widget's edges, which is
    // what the painter fills for it. Its colour, or false for any other shape.
    bool plainOutline(QRgb& colour, int& width) const {
        if (element_.kind() != Kind::Shape) return false;
        const auto& s = static_cast<const Shape&>(element_);
        if (s.shape() != Shape::Form_::Rectangle || s.cue() != Cue::None || s.penStyle() != Shape::PenStyle::Solid ||
            s.brushStyle() != Shape::BrushStyle::Clear)
            return false;
        width = std::max(s.penWidth(), 1);
        if (this->width() < 2 * width || height() < 2 * width) return false;
        colour = toQColor(s.penColor()).rgb();
        return true;
    }
    bool showsSharpShape() const {
        if (element_.kind() != Kind::Shape) return false;
        const auto& s = static_cast<const Shape&>(element_);
        return s.shape() == Shape::Form_::Rectangle && s.cue() == Cue::None;
    }

protected:
    void paintEvent(QPaintEvent*) override;
    // Qt starts each painter with a new pen of the palette's text colour (a heap
    // object per paint); every drawing here sets its own pen and font, so the
    // painter starts from a kept pen of that colour instead.
    void initPainter(QPainter* painter) const override {
        const QColor text = palette().color(foregroundRole());
        if (!foregroundPen_ || foregroundPen_->color() != text) foregroundPen_.emplace(text);
        painter->setPen(*foregroundPen_);
    }
    void mousePressEvent(QMouseEvent* ev) override;
    void mouseMoveEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void mouseDoubleClickEvent(QMouseEvent* ev) override {
        element_.doubleClick();
        ev->accept();
    }
    void contextMenuEvent(QContextMenuEvent* ev) override {
        element_.contextPopup({ev->pos().x(), ev->pos().y()});
        ev->accept();
    }

private:
    // Container coordinates from the pointer's screen position: the widget itself
    // moves while a box is dragged, so its own coordinates will not do.
    Point inContainer(QMouseEvent* ev) const {
        Element* c = element_.parent();
        return c ? c->screenToClient(toPoint(ev->globalPosition())) : toPoint(ev->position());
    }
    Element* dropTarget(QPointF global, Point& rel) const {
        Form* f = element_.form();
        if (!f) return nullptr;
        const Point g = toPoint(global);
        Element* t = f->childAt(f->screenToClient(g));
        if (!t) t = f;
        rel = t->screenToClient(g);
        if (t == f) rel = f->screenToClient(g);
        return t;
    }
    void paintPanel(QPainter& p);
    void paintGroupBox(QPainter& p);
    void paintLabel(QPainter& p);
    void paintImage(QPainter& p);
    void paintShape(QPainter& p);
    void paintProgress(QPainter& p);

    Backend& backend_;
    Element& element_;
    BoxEditor* editing_ = nullptr;
    bool dragging_ = false;
    bool pressed_ = false;
    QPainter painter_;
    // A shape's pen and brush, made again only when its look changes: a pen or
    // brush of a colour is a heap object, and a shape over the live image
    // repaints with every frame.
    struct ShapeLook {
        Color pen, brush;
        int width = 0;
        Shape::PenStyle penStyle = Shape::PenStyle::Solid;
        Shape::BrushStyle brushStyle = Shape::BrushStyle::Clear;
        bool operator==(const ShapeLook& o) const {
            return pen == o.pen && brush == o.brush && width == o.width && penStyle == o.penStyle &&
                   brushStyle == o.brushStyle;
        }
    };
    std::optional<ShapeLook> shapeLook_;
    mutable std::optional<QPen> foregroundPen_;
    QPen shapePen_;
    QBrush shapeBrush_;
};

void PaintedWidget::paintEvent(QPaintEvent*) {
    PaintScope scope(painter_, this);
    if (!scope.active()) return;
    QPainter& p = scope.painter();
    switch (element_.kind()) {
    case Kind::Panel: paintPanel(p); break;
    case Kind::GroupBox: paintGroupBox(p); break;
    case Kind::Label: paintLabel(p); break;
    case Kind::Image: paintImage(p); break;
    case Kind::Shape: paintShape(p); break;
    case Kind::ProgressBar: paintProgress(p); break;
    default: break;
    }
}

void drawBevel(QPainter& p, QRect r, Panel::Bevel b, int width) {
    if (b == Panel::Bevel::None) return;
    const QColor light(255, 255, 255), dark(160, 160, 160);
    const QColor tl = b == Panel::Bevel::Raised ? light : dark, br = b == Panel::Bevel::Raised ? dark : light;
    for (int i = 0; i < width; ++i) {
        p.setPen(tl);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        p.setPen(br);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}

void PaintedWidget::paintPanel(QPainter& p) {
    auto& pan = static_cast<Panel&>(element_);
    p.fillRect(rect(), toQColor(pan.color()));
    drawBevel(p, rect(), pan.bevelOuter(), pan.bevelWidth());
    if (pan.bevelInner() != Panel::Bevel::None)
        drawBevel(p, rect().adjusted(pan.bevelWidth(), pan.bevelWidth(), -pan.bevelWidth(), -pan.bevelWidth()),
                  pan.bevelInner(), pan.bevelWidth());
    if (!pan.caption().empty()) {
        p.setFont(toQFont(pan.font()));
        p.setPen(toQColor(pan.font().color));
        const int h = pan.alignment() == TextAlign::Left ? Qt::AlignLeft
                      : pan.alignment() == TextAlign::Right ? Qt::AlignRight : Qt::AlignHCenter;
        const Rect c = pan.clientRect();
        p.drawText(QRect(c.left, c.top, c.width, c.height), h | Qt::AlignVCenter, withoutAccelerators(pan.caption()));
    }
}

void PaintedWidget::paintGroupBox(QPainter& p) {
    p.fillRect(rect(), toQColor(element_.color()));
    const QFont f = toQFont(element_.font());
    p.setFont(f);
    const int mid = QFontMetrics(f).height() / 2;
    p.setPen(QColor(160, 160, 160));
    p.drawRect(rect().adjusted(0, mid, -1, -1));
    const QString text = withoutAccelerators(element_.caption());
    if (!text.isEmpty()) {
        const QRect tr = QFontMetrics(f).boundingRect(text).translated(8, 0);
        const QRect box(8, 0, tr.width() + 4, QFontMetrics(f).height());
        p.fillRect(box, toQColor(element_.color()));
        p.setPen(toQColor(element_.font().color));
        p.drawText(box, Qt::AlignCenter, text);
    }
}

void PaintedWidget::paintLabel(QPainter& p) {
    auto& lbl = static_cast<Label&>(element_);
    if (!lbl.transparent()) p.fillRect(rect(), toQColor(lbl.color()));
    if (lbl.cue() != Cue::None) drawCue(p, labelCueRect(lbl), lbl.cue(), toQColor(lbl.color()));
    p.setFont(fittedLabelFont(lbl));
    p.setPen(toQColor(lbl.font().color));
    p.drawText(labelTextRect(lbl), labelTextFlags(lbl), withoutAccelerators(lbl.caption()));
}

// An image element's widget paints nothing itself: its picture is drawn by this
// child, which covers exactly the display rectangle. Opaque (unless the image is
// transparent), it lets Qt skip every widget under it, so a new frame paints each
// displayed pixel once. The picture is made at the device pixel ratio once per
// new frame, not per paint (and once more for a later paint without a new frame
// when the frame went straight into the window).
class ImageSurface : public QWidget {
public:
    ImageSurface(Backend& b, Image& img, QWidget* parent) : QWidget(parent), backend_(b), image_(img) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    // Follows the element: display rectangle, opacity, and a new picture.
    void follow(bool newContent) {
        const Rect d = image_.displayRect();
        const bool has = image_.bitmap() && !image_.bitmap()->empty() && d.width > 0 && d.height > 0;
        setAttribute(Qt::WA_OpaquePaintEvent, has && !image_.transparent());
        const QRect g(d.left, d.top, d.width, d.height);
        if (geometry() != g) setGeometry(g);
        if (isVisible() != has) setVisible(has);
        if (newContent) {
            unshown_ = true;
            pictureCurrent_ = false;
            if (has && !present()) update();
        }
    }

protected:
    // The picture is drawn as it is: the pen, background and font Qt would set
    // up for each painter (a new pen per paint) are not used.
    void initPainter(QPainter*) const override {}
    void paintEvent(QPaintEvent*) override {
        const auto& bitmap = image_.bitmap();
        if (!bitmap || bitmap->empty()) return;
        const qreal dpr = devicePixelRatioF();
        const int w = std::max(1, int(std::lround(width() * dpr)));
        const int h = std::max(1, int(std::lround(height() * dpr)));
        PaintScope scope(painter_, this);
        if (!scope.active()) return;
        QPainter& p = scope.painter();
        const Bitmap& source = bitmap->sourceFor(w, h);
        if (unshown_ && !image_.transparent()) {
            // A new frame wholly in view: averaged straight into the window's
            // pixels, without a picture in between to copy from.
            std::size_t stride = 0;
            if (std::uint32_t* at = windowPixels(p, w, h, stride)) {
                resampler_.render(source, w, h, at, stride);
                unshown_ = false;
                return;
            }
        }
        const QImage::Format fmt = image_.transparent() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        if (picture_.width() != w || picture_.height() != h || picture_.format() != fmt || dpr != pictureDpr_)
            pictureCurrent_ = false;
        if (!pictureCurrent_) {
            // The kept picture, for a frame partly covered and for paints without
            // a new frame (an expose, a mark moved over the image): made once for
            // such a paint after each frame.
            if (picture_.width() != w || picture_.height() != h || picture_.format() != fmt) picture_ = QImage(w, h, fmt);
            resampler_.render(source, w, h, reinterpret_cast<std::uint32_t*>(picture_.bits()),
                              std::size_t(picture_.bytesPerLine()), image_.transparent(), image_.transparentColor());
            picture_.setDevicePixelRatio(dpr);
            pictureDpr_ = dpr;
            pictureCurrent_ = true;
        }
        p.drawImage(QPointF(0, 0), picture_);
        unshown_ = false;
    }

private:
    // A new frame averaged straight into the window's backing store and shown,
    // without a repaint: Qt's repaint of a widget builds and walks regions and
    // posts an event (heap objects on every frame). Only where that shows what
    // a repaint would: the picture opaque and inside its parents, nothing
    // stacked over it but plain rectangles (drawn over it here), a raster
    // backing store at one device pixel per pixel. Otherwise false, and the
    // frame goes through an ordinary repaint. On an X display the written
    // rectangle is then sent from an image of our own (see XcbPresenter), else
    // the backing store flushes it.
    bool present() {
        if (image_.transparent() || !isVisible() || !updatesEnabled() || graphicsEffect()) return false;
        if (devicePixelRatioF() != 1.0) return false;
        QWidget* top = window();
        QWindow* handle = top->windowHandle();
        if (!handle || !handle->isExposed() || top->testAttribute(Qt::WA_PaintOnScreen)) return false;
        QBackingStore* store = top->backingStore();
        if (!store) return false;
        // Inside every parent's rectangle, at each level up to the window, and
        // under no later sibling but plain rectangles, which are drawn over the
        // frame here as Qt would stack them (lowest level first).
        overlays_.clear();
        QPoint offset(0, 0);
        for (const QWidget* w = this; w != top; w = w->parentWidget()) {
            const QWidget* parent = w->parentWidget();
            if (!parent || w->internalWinId() || w->graphicsEffect()) return false;
            offset += w->pos();
            const QRect inParent(offset, size());
            if (!parent->rect().contains(inParent)) return false;
            const QObjectList& siblings = parent->children();
            bool above = false;
            for (const QObject* o : siblings) {
                if (o == w) {
                    above = true;
                    continue;
                }
                if (!above || !o->isWidgetType()) continue;
                const auto* s = static_cast<const QWidget*>(o);
                if (s->isWindow() || !s->isVisible() || !s->geometry().intersects(inParent)) continue;
                const auto* shape = dynamic_cast<const PaintedWidget*>(s);
                if (!shape || !shape->showsSharpShape() || s->graphicsEffect() || s->findChild<QWidget*>()) return false;
                overlays_.push_back(const_cast<PaintedWidget*>(shape));
            }
        }
        const QRect target(offset, size());
        if (!QRect(QPoint(0, 0), store->size()).contains(target)) return false;
        if (target != presentRect_) {
            presentRect_ = target;
            presentRegion_ = QRegion(target);
        }
        const auto& bitmap = image_.bitmap();
        const Bitmap& source = bitmap->sourceFor(width(), height());
        store->beginPaint(presentRegion_);
        QPaintDevice* device = store->paintDevice();
        bool written = false, shown = false;
        if (device && device->devType() == QInternal::Image) {
            auto* pixels = static_cast<QImage*>(device);
            const QImage::Format f = pixels->format();
            if ((f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) &&
                pixels->devicePixelRatio() == 1.0 && pixels->rect().contains(target)) {
                const std::size_t stride = std::size_t(pixels->bytesPerLine());
                auto* at = reinterpret_cast<std::uint32_t*>(pixels->bits() + std::size_t(target.y()) * stride) +
                           target.x();
                resampler_.render(source, width(), height(), at, stride);
                written = drawOverlays(*pixels, top);
                if (written) shown = showOnX(handle, *pixels, target);
            }
        }
        store->endPaint();
        if (!written) return false;
        if (!shown) store->flush(presentRegion_, handle);
        unshown_ = false;
        presentedPixels() += std::uint64_t(width()) * std::uint64_t(height());
        return true;
    }

    // On an X display the rectangle just written goes to the window through an
    // image of our own; false elsewhere, or when that cannot be done now.
    bool showOnX(QWindow* handle, const QImage& pixels, const QRect& target) {
#if QORV_HAVE_XCB_SHM
        if (!x11Tried_) {
            x11Tried_ = true;
            x11_ = XcbPresenter::create();
        }
        if (!x11_ || !x11_->present(handle, pixels, target)) return false;
        ++framesSentToX();
        return true;
#else
        (void)handle;
        (void)pixels;
        (void)target;
        return false;
#endif
    }

    // The shapes over the frame, drawn into the window's pixels through an image
    // kept over the same memory (its paint engine is made once, not per frame),
    // clipped to the frame's rectangle as Qt clips a repaint, each at its place.
    bool drawOverlays(QImage& window, QWidget* top) {
        if (overlays_.empty()) return true;
        // Plain outlines (the clipping frame) are filled in directly: no painter
        // to begin, which makes a state and a brush each time.
        bool allPlain = true;
        for (PaintedWidget* shape : overlays_) {
            QRgb colour;
            int w;
            if (!shape->plainOutline(colour, w)) {
                allPlain = false;
                break;
            }
        }
        if (allPlain) {
            for (PaintedWidget* shape : overlays_) {
                QRgb colour = 0;
                int w = 0;
                shape->plainOutline(colour, w);
                const QRect b(shape->mapTo(top, QPoint(0, 0)), shape->size());
                const QRect bands[] = {QRect(b.left(), b.top(), b.width(), w),
                                       QRect(b.left(), b.bottom() - w + 1, b.width(), w),
                                       QRect(b.left(), b.top() + w, w, b.height() - 2 * w),
                                       QRect(b.right() - w + 1, b.top() + w, w, b.height() - 2 * w)};
                for (const QRect& band : bands) {
                    const QRect r = band.intersected(presentRect_);
                    for (int y = r.top(); y <= r.bottom(); ++y) {
                        auto* row = reinterpret_cast<QRgb*>(window.scanLine(y));
                        std::fill(row + r.left(), row + r.left() + r.width(), colour);
                    }
                }
            }
            return true;
        }
        if (overlayPixels_.constBits() != window.constBits() || overlayPixels_.size() != window.size() ||
            overlayPixels_.bytesPerLine() != window.bytesPerLine() || overlayPixels_.format() != window.format())
            overlayPixels_ = QImage(window.bits(), window.width(), window.height(), window.bytesPerLine(), window.format());
        QPaintEngine* engine = overlayPixels_.paintEngine();
        if (!engine) return false;
        engine->setSystemClip(presentRegion_);
        PaintScope scope(overlayPainter_, &overlayPixels_);
        if (!scope.active()) return false;
        QPainter& p = scope.painter();
        for (PaintedWidget* shape : overlays_) {
            const QPoint place = shape->mapTo(top, QPoint(0, 0));
            p.setTransform(QTransform::fromTranslate(place.x(), place.y()));
            p.setRenderHint(QPainter::Antialiasing, false);
            shape->paintShapeOn(p);
        }
        return true;
    }

    // Where this widget's w x h device pixels lie in the image the painter
    // paints on, when they may be written directly: a raster image of 32-bit
    // pixels, an untransformed whole-pixel placement at the device pixel ratio,
    // and nothing over the widget (the paint's clip covers all of it). Otherwise
    // (a grab into a pixmap, a widget partly covered) null.
    std::uint32_t* windowPixels(QPainter& p, int w, int h, std::size_t& stride) {
        QPaintEngine* engine = p.paintEngine();
        if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
        QPaintDevice* device = engine->paintDevice();
        if (!device || device->devType() != QInternal::Image) return nullptr;
        auto* window = static_cast<QImage*>(device);
        const QImage::Format f = window->format();
        if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
            return nullptr;
        if (!window->isDetached()) return nullptr;
        const QTransform t = p.deviceTransform();
        if (t.type() > QTransform::TxScale) return nullptr;
        const QRectF mapped = t.mapRect(QRectF(0, 0, width(), height()));
        const QRect target(int(std::lround(mapped.x())), int(std::lround(mapped.y())), w, h);
        auto near = [](qreal a, int b) { return std::abs(a - b) < 1e-3; };
        if (!near(mapped.x(), target.x()) || !near(mapped.y(), target.y()) || !near(mapped.width(), w) ||
            !near(mapped.height(), h) || !window->rect().contains(target))
            return nullptr;
        // The clip's rectangles do not overlap: they cover the widget when their
        // parts inside it add up to its area.
        const QRegion clip = engine->systemClip();
        long long covered = 0;
        for (const QRect& r : clip) {
            const QRect in = r.intersected(target);
            covered += (long long)in.width() * in.height();
        }
        if (covered != (long long)w * h) return nullptr;
        stride = std::size_t(window->bytesPerLine());
        return reinterpret_cast<std::uint32_t*>(window->bits() + std::size_t(target.y()) * stride) + target.x();
    }

    Backend& backend_;
    Image& image_;
    Resampler resampler_;
    QImage picture_;
    QPainter painter_;
    qreal pictureDpr_ = 0;
    std::vector<PaintedWidget*> overlays_;  // kept: cleared, not freed, per frame
    QImage overlayPixels_;                   // over the window's pixels, for the rectangles
    QPainter overlayPainter_;
    QRect presentRect_;
    QRegion presentRegion_;        // kept: a region of the same rectangle is not made again
#if QORV_HAVE_XCB_SHM
    std::unique_ptr<XcbPresenter> x11_;
    bool x11Tried_ = false;
#endif
    bool unshown_ = true;          // a new frame not painted yet
    bool pictureCurrent_ = false;  // the kept picture shows the bitmap as it is now
};

void PaintedWidget::paintImage(QPainter&) {}

void PaintedWidget::paintShape(QPainter& p) {
    auto& s = static_cast<Shape&>(element_);
    const int w = std::max(s.penWidth(), 1);
    const ShapeLook look{s.penColor(), s.brushColor(), w, s.penStyle(), s.brushStyle()};
    if (!shapeLook_ || !(*shapeLook_ == look)) {
        QPen pen(toQColor(s.penColor()));
        pen.setWidth(w);
        pen.setJoinStyle(Qt::MiterJoin);
        switch (s.penStyle()) {
        case Shape::PenStyle::Solid: pen.setStyle(Qt::SolidLine); break;
        case Shape::PenStyle::Dash: pen.setStyle(Qt::DashLine); break;
        case Shape::PenStyle::Dot: pen.setStyle(Qt::DotLine); break;
        case Shape::PenStyle::DashDot: pen.setStyle(Qt::DashDotLine); break;
        case Shape::PenStyle::Clear: pen.setStyle(Qt::NoPen); break;
        }
        shapePen_ = pen;
        shapeBrush_ = s.brushStyle() == Shape::BrushStyle::Clear ? QBrush(Qt::NoBrush) : QBrush(toQColor(s.brushColor()));
        shapeLook_ = look;
    }
    p.setPen(shapePen_);
    p.setBrush(shapeBrush_);
    // The outline lies inside the bounds, as the classic shape draws it.
    const QRectF r = QRectF(rect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
    if (s.shape() == Shape::Form_::RoundRect) {
        p.setRenderHint(QPainter::Antialiasing);
        const qreal radius = std::min(r.width(), r.height()) / 4;
        p.drawRoundedRect(r, radius, radius);
    } else {
        p.drawRect(r);
    }
    if (s.cue() != Cue::None) {
        const QColor under = s.brushStyle() == Shape::BrushStyle::Clear && s.parent() ? toQColor(s.parent()->color())
                                                                                      : toQColor(s.brushColor());
        drawCue(p, r.adjusted(w + 1, w + 1, -w - 1, -w - 1), s.cue(), under);
    }
}

void PaintedWidget::paintProgress(QPainter& p) {
    auto& pb = static_cast<ProgressBar&>(element_);
    const QColor back = toQColor(pb.color()), fill = toQColor(pb.barColor());
    p.fillRect(rect(), back);
    const int span = pb.max() - pb.min();
    const int filled = span > 0 ? int((long long)(pb.position() - pb.min()) * width() / span) : 0;
    const QRect fillRect(0, 0, filled, height());
    p.fillRect(fillRect, fill);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QString text = withoutAccelerators(pb.caption());
    if (text.isEmpty() && pb.cue() == Cue::None) return;
    // The value is read at a glance: bold, nearly the bar's height, and kept
    // clear of the marks drawn in front of the bar.
    QFont f = toQFont(pb.font());
    f.setBold(true);
    f.setPixelSize(std::max(f.pixelSize() > 0 ? f.pixelSize() : 11, height() - 5));
    const QFontMetrics fm(f);
    const int cueSide = pb.cue() == Cue::None ? 0 : std::max(height() - 6, 0);
    const int textWidth = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
    const int plate = cueSide + (cueSide && textWidth ? 3 : 0) + textWidth;
    std::vector<std::pair<int, int>> marks;
    if (Element* parent = pb.parent()) {
        const auto& siblings = parent->children();
        auto self = std::find(siblings.begin(), siblings.end(), &element_);
        const Rect me = pb.bounds();
        for (auto it = self == siblings.end() ? self : self + 1; it != siblings.end(); ++it) {
            const Element& o = **it;
            const Rect b = o.bounds();
            if (!o.visible() || b.right() <= me.left || b.left >= me.right() || b.bottom() <= me.top ||
                b.top >= me.bottom())
                continue;
            marks.push_back({b.left - me.left, b.right() - me.left});
        }
    }
    const int x = ProgressBar::captionLeft(width(), plate, marks);
    // Drawn once over the fill and once over the rest, each in the ink that
    // stands out there.
    for (const auto& [clip, under] : {std::pair{fillRect, fill}, std::pair{QRect(filled, 0, width() - filled, height()), back}}) {
        if (clip.isEmpty()) continue;
        p.save();
        p.setClipRect(clip);
        if (cueSide) drawCue(p, QRectF(x, (height() - cueSide) / 2.0, cueSide, cueSide), pb.cue(), under);
        p.setFont(f);
        p.setPen(inkOn(under));
        p.drawText(QRect(x + plate - textWidth, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        p.restore();
    }
}

void PaintedWidget::mousePressEvent(QMouseEvent* ev) {
    const Point p = toPoint(ev->position());
    if (ev->button() == Qt::LeftButton && element_.parent()) {
        for (BoxEditor* ed : backend_.editorsOf(*element_.parent()))
            if (ed->isRegistered(element_) && ed->mouseDown(inContainer(ev))) {
                editing_ = ed;
                ev->accept();
                return;
            }
    }
    if (ev->button() == Qt::LeftButton)
        for (BoxEditor* ed : backend_.editorsOf(element_)) ed->mouseDown(p);  // a press beside the boxes
    pressed_ = ev->button() == Qt::LeftButton;
    auto* shape = dynamic_cast<Shape*>(&element_);
    dragging_ = shape && shape->draggable() && ev->button() == Qt::LeftButton && element_.reachable();
    element_.mouseDown(toButton(ev->button()), p, toShift(ev, ev->buttons()));
    ev->accept();
}

void PaintedWidget::mouseMoveEvent(QMouseEvent* ev) {
    const Point p = toPoint(ev->position());
    if (editing_) {
        editing_->mouseMove(inContainer(ev));
        return;
    }
    if (dragging_) {
        Point rel;
        if (Element* t = dropTarget(ev->globalPosition(), rel)) element_.dragOver(*t, rel);
        return;
    }
    element_.mouseMove(p, toShift(ev, ev->buttons()));
}

void PaintedWidget::mouseReleaseEvent(QMouseEvent* ev) {
    const Point p = toPoint(ev->position());
    if (editing_) {
        BoxEditor* ed = editing_;
        editing_ = nullptr;
        ed->mouseUp(inContainer(ev));
        return;
    }
    if (dragging_) {
        dragging_ = false;
        Point rel;
        Element* t = dropTarget(ev->globalPosition(), rel);
        element_.endDrag(t, rel);
        return;
    }
    element_.mouseUp(toButton(ev->button()), p, toShift(ev, ev->buttons()));
    if (pressed_ && ev->button() == Qt::LeftButton && rect().contains(ev->position().toPoint())) element_.click();
    pressed_ = false;
}

// A handle of the box editor on the container.
class HandleWidget : public QWidget {
public:
    HandleWidget(BoxEditor& ed, QWidget* parent) : QWidget(parent), editor_(ed) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::SizeAllCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
    }
    Point inContainer(QMouseEvent* ev) const {
        Element* c = editor_.container();
        return c ? c->screenToClient(toPoint(ev->globalPosition())) : toPoint(ev->position());
    }
    void mousePressEvent(QMouseEvent* ev) override { editor_.mouseDown(inContainer(ev)); }
    void mouseMoveEvent(QMouseEvent* ev) override { editor_.mouseMove(inContainer(ev)); }
    void mouseReleaseEvent(QMouseEvent* ev) override { editor_.mouseUp(inContainer(ev)); }

private:
    BoxEditor& editor_;
};

// The icon of a glyph image, shared by every button of every window that shows
// the same picture: each new window's buttons would otherwise leave Qt's pixmap
// cache new disabled images, growing with every session.
QIcon sharedIcon(const QImage& image, const QImage& sharp) {
    struct Entry {
        QImage image, sharp;
        QIcon icon;
    };
    static std::deque<Entry> entries;
    for (const Entry& e : entries)
        if (e.image == image && e.sharp == sharp) return e.icon;
    QIcon icon(QPixmap::fromImage(image));
    if (!sharp.isNull()) {
        QPixmap big = QPixmap::fromImage(sharp);
        big.setDevicePixelRatio(2);
        icon.addPixmap(big);
    }
    // A few dozen glyphs at most; a bound all the same.
    if (entries.size() >= 128) entries.pop_front();
    entries.push_back({image, sharp, icon});
    return icon;
}

// A button with a glyph whose half follows the enabled state of the button
// and of its parents.
class GlyphButton : public QPushButton {
public:
    GlyphButton(ImageButton& b, QWidget* parent) : QPushButton(parent), button_(b) {}
    void applyGlyph() {
        if (!button_.glyph()) {
            icons_.clear();
            glyph_.reset();
            setIcon(QIcon());
            return;
        }
        // One icon per half of the glyph, made once: a new icon at every enabled
        // change would leave Qt's pixmap cache a new disabled image each time,
        // which grows with every acquisition until the cache is full.
        if (glyph_ != button_.glyph()) {
            icons_.clear();
            glyph_ = button_.glyph();
        }
        const Rect r = button_.glyphRect();
        const auto key = std::make_tuple(r.left, r.top, r.width, r.height);
        auto it = icons_.find(key);
        if (it == icons_.end()) {
            const QImage img = glyphImage(*glyph_, r);
            // The glyph drawn at twice the size, for screens of twice the density.
            QImage sharp;
            if (const auto& big = glyph_->doubleSize())
                sharp = glyphImage(*big, {2 * r.left, 2 * r.top, 2 * r.width, 2 * r.height});
            it = icons_.emplace(key, std::make_pair(sharedIcon(img, sharp), img.size())).first;
        }
        setIcon(it->second.first);
        setIconSize(it->second.second);
    }

protected:
    void changeEvent(QEvent* ev) override {
        QPushButton::changeEvent(ev);
        if (ev->type() == QEvent::EnabledChange) applyGlyph();
    }

private:
    ImageButton& button_;
    std::shared_ptr<const Bitmap> glyph_;
    std::map<std::tuple<int, int, int, int>, std::pair<QIcon, QSize>> icons_;
};

// A two-pixel frame inside the button that has the keyboard focus, plainly
// visible on the button face: the operator sees which command Enter fires.
void paintFocusMark(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor(0, 0, 160), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(r).adjusted(3, 3, -3, -3));
    p.restore();
}

class FocusMarkStyle : public QProxyStyle {
public:
    void drawControl(ControlElement el, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
        QProxyStyle::drawControl(el, opt, p, w);
        if ((el == CE_PushButton || el == CE_CheckBox) && (opt->state & State_HasFocus) &&
            (opt->state & State_Enabled))
            paintFocusMark(*p, opt->rect);
    }
};

}  // namespace

QStyle* Backend::focusMarkStyle() {
    if (!focusStyle) focusStyle = std::make_unique<FocusMarkStyle>();
    return focusStyle.get();
}

namespace {

QWidget* createWidget(Backend& backend, Element& e, QWidget* parent) {
    switch (e.kind()) {
    case Kind::Image: {
        auto* w = new PaintedWidget(backend, e, parent);
        new ImageSurface(backend, static_cast<Image&>(e), w);
        return w;
    }
    case Kind::Panel:
    case Kind::GroupBox:
    case Kind::Label:
    case Kind::Shape:
    case Kind::ProgressBar: return new PaintedWidget(backend, e, parent);
    case Kind::Button: {
        auto* w = new QPushButton(parent);
        w->setStyle(backend.focusMarkStyle());
        QObject::connect(w, &QPushButton::clicked, w, [&e] { e.click(); });
        return w;
    }
    case Kind::ImageButton: {
        auto& ib = static_cast<ImageButton&>(e);
        auto* w = new GlyphButton(ib, parent);
        w->setStyle(backend.focusMarkStyle());
        QObject::connect(w, &QPushButton::clicked, w, [&ib, w] {
            ib.click();
            const QSignalBlocker block(w);
            w->setChecked(ib.down());
        });
        return w;
    }
    case Kind::CheckBox: {
        auto& cb = static_cast<CheckBox&>(e);
        auto* w = new QCheckBox(parent);
        w->setStyle(backend.focusMarkStyle());
        QObject::connect(w, &QCheckBox::clicked, w, [&cb, w] {
            // Qt toggled already; the model toggles on its click and wins.
            cb.setChecked(!w->isChecked());
            cb.click();
            const QSignalBlocker block(w);
            w->setChecked(cb.checked());
        });
        return w;
    }
    case Kind::ListBox: {
        auto& lb = static_cast<ListBox&>(e);
        auto* w = new QListWidget(parent);
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(w, &QListWidget::currentRowChanged, w, [&lb](int row) {
            if (row >= 0 && row != lb.itemIndex()) lb.selectLine(row);
        });
        QObject::connect(w, &QListWidget::itemDoubleClicked, w, [&lb](QListWidgetItem*) { lb.doubleClick(); });
        QObject::connect(w, &QListWidget::customContextMenuRequested, w,
                         [&lb](const QPoint& p) { lb.contextPopup({p.x(), p.y()}); });
        return w;
    }
    case Kind::ComboBox: {
        auto& cb = static_cast<ComboBox&>(e);
        auto* w = new QComboBox(parent);
        QObject::connect(w, &QComboBox::activated, w, [&cb](int i) { cb.selectItem(i); });
        return w;
    }
    case Kind::Memo: {
        auto* w = new QPlainTextEdit(parent);
        w->setReadOnly(static_cast<Memo&>(e).readOnly());
        return w;
    }
    default: return nullptr;
    }
}

}  // namespace

// --- View ---

View::View(Backend& backend, Element& e, QWidget* widget) : backend_(backend), element_(e), widget_(widget) {
    e.setView(this);
    if (widget && e.kind() == Kind::Image)
        imageSurface = widget->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Accessibility tools and a host's screenshots find the element by its name.
    if (widget_) widget_->setObjectName(QString::fromStdString(e.name()));
}

View::~View() {
    if (element_.view() == this) element_.setView(nullptr);
    for (QWidget* h : handles) delete h;
}

void View::applyAll() {
    changed(element_, ~0u);
}

void View::changed(Element& e, unsigned what) {
    if (e.kind() == Kind::BoxEditor) {
        if (what & (ChangeState | ChangeGeometry)) applyHandles();
        return;
    }
    if (!widget_) return;
    if (e.kind() == Kind::Form) {
        if (what & ChangeGeometry) applyGeometry();
        if (what & ChangeText) widget_->setWindowTitle(toQString(e.caption()));
        if (what & ChangeEnabled) widget_->setEnabled(e.enabled());
        if (what & ChangeColor) {
            QPalette pal = widget_->palette();
            pal.setColor(QPalette::Window, toQColor(e.color()));
            widget_->setPalette(pal);
        }
        if (what & ChangeFont) widget_->setFont(toQFont(e.font()));
        if (what & ChangeCursor) widget_->setCursor(backend_.cursorFor(e.cursor()));
        if (what & ChangeChildren) backend_.buildChildren(e, widget_);
        return;
    }
    if (what & ChangeGeometry) applyGeometry();
    if (what & ChangeVisible) widget_->setVisible(e.visible());
    if (what & ChangeEnabled) widget_->setEnabled(e.enabled());
    if (what & ChangeFont) widget_->setFont(toQFont(e.font()));
    if (what & ChangeCursor) widget_->setCursor(backend_.cursorFor(e.cursor()));
    if (what & (ChangeText | ChangeFont)) applyText();
    if (what & (ChangeState | ChangeText | ChangeContent | ChangeColor)) applyState();
    if (what & ChangeZOrder && e.parent()) {
        restack();
        for (BoxEditor* ed : backend_.editorsOf(*e.parent()))
            if (View* v = backend_.viewOf(*ed)) v->applyHandles();
    } else if (what & (ChangeGeometry | ChangeVisible) && e.parent()) {
        // The selected box moved or hid by code (or by its anchors): its handles go along.
        for (BoxEditor* ed : backend_.editorsOf(*e.parent()))
            if (ed->selected() == &e)
                if (View* v = backend_.viewOf(*ed)) v->applyHandles();
    }
    if (what & (ChangeGeometry | ChangeVisible | ChangeZOrder) && e.parent()) {
        // A bar keeps its text clear of the marks in front of it.
        for (Element* sibling : e.parent()->children())
            if (sibling != &e && sibling->kind() == Kind::ProgressBar)
                if (View* v = backend_.viewOf(*sibling); v && v->widget()) v->widget()->update();
    }
    if (what & ChangeChildren) backend_.buildChildren(e, widget_);
    if (e.kind() == Kind::Image) {
        // Only the picture repaints; the element's own widget draws nothing.
        if (imageSurface) static_cast<ImageSurface*>(imageSurface)->follow((what & (ChangeContent | ChangeGeometry)) != 0);
        return;
    }
    widget_->update();
}

// Only this element's widget moves in its siblings' stack: raising every
// sibling would repaint them all.
void View::restack() {
    const auto& siblings = element_.parent()->children();
    auto self = std::find(siblings.begin(), siblings.end(), &element_);
    if (self == siblings.end()) return;
    for (auto it = self + 1; it != siblings.end(); ++it)
        if (View* v = backend_.viewOf(**it); v && v->widget()) {
            widget_->stackUnder(v->widget());
            return;
        }
    widget_->raise();
}

void View::applyGeometry() {
    const Rect b = element_.bounds();
    backend_.applyingGeometry = true;
    if (element_.kind() == Kind::Form) {
        const Form::Frame fr = static_cast<Form&>(element_).frame();
        const Rect c = element_.clientRect();
        widget_->setGeometry(b.left + fr.left, b.top + fr.top, c.width, c.height);
    } else {
        widget_->setGeometry(b.left, b.top, b.width, b.height);
    }
    backend_.applyingGeometry = false;
}

void View::applyText() {
    widget_->setToolTip(element_.showHint() ? toQString(element_.hint()) : QString());
    // Painted texts are no widget text: a screen reader reads them from here.
    if (element_.kind() == Kind::Label || element_.kind() == Kind::Panel || element_.kind() == Kind::GroupBox ||
        element_.kind() == Kind::ProgressBar)
        widget_->setAccessibleName(withoutAccelerators(element_.caption()));
    switch (element_.kind()) {
    case Kind::Button:
    case Kind::ImageButton: static_cast<QPushButton*>(widget_)->setText(toQString(element_.caption())); break;
    case Kind::CheckBox: static_cast<QCheckBox*>(widget_)->setText(toQString(element_.caption())); break;
    case Kind::ListBox: {
        auto* w = static_cast<QListWidget*>(widget_);
        const QSignalBlocker block(w);
        w->clear();
        for (const auto& l : static_cast<ListBox&>(element_).lines()) w->addItem(toQString(l.text));
        applyListCues();
        break;
    }
    case Kind::ComboBox: {
        auto* w = static_cast<QComboBox*>(widget_);
        const QSignalBlocker block(w);
        w->clear();
        for (const auto& it : static_cast<ComboBox&>(element_).items()) {
            QIcon icon;
            if (it.icon) icon = QIcon(QPixmap::fromImage(glyphImage(*it.icon, {0, 0, it.icon->width(), it.icon->height()})));
            w->addItem(icon, toQString(it.text));
        }
        w->setIconSize(QSize(16, 16));
        break;
    }
    case Kind::Memo: {
        QStringList lines;
        for (const auto& l : static_cast<Memo&>(element_).lines()) lines << toQString(l);
        static_cast<QPlainTextEdit*>(widget_)->setPlainText(lines.join('\n'));
        break;
    }
    default: break;
    }
}

void View::applyState() {
    switch (element_.kind()) {
    case Kind::ImageButton: {
        auto& ib = static_cast<ImageButton&>(element_);
        auto* w = static_cast<GlyphButton*>(widget_);
        const QSignalBlocker block(w);
        w->setCheckable(ib.groupIndex() != 0);
        w->setChecked(ib.down());
        w->setFlat(ib.flat());
        w->applyGlyph();
        if (ib.focused() && !w->hasFocus()) w->setFocus();
        break;
    }
    case Kind::Button:
        if (static_cast<Button&>(element_).focused() && !widget_->hasFocus()) widget_->setFocus();
        break;
    case Kind::CheckBox: {
        auto* w = static_cast<QCheckBox*>(widget_);
        const QSignalBlocker block(w);
        w->setChecked(static_cast<CheckBox&>(element_).checked());
        break;
    }
    case Kind::ListBox: {
        auto* w = static_cast<QListWidget*>(widget_);
        const QSignalBlocker block(w);
        w->setCurrentRow(static_cast<ListBox&>(element_).itemIndex());
        // A style sheet re-polishes the whole list; set one only for a new colour.
        const QRgb colour = toQColor(element_.color()).rgb();
        if (!listColour_ || *listColour_ != colour) {
            listColour_ = colour;
            // Lines stay readable on the severity colours: ink chosen against the
            // background, the selected line navy with white text.
            const QColor back(colour);
            w->setStyleSheet(QString("QListWidget { background-color: %1; color: %2; }"
                                     " QListWidget::item:selected { background-color: #000080; color: white; }")
                                 .arg(back.name(), inkOn(back).name()));
            applyListCues();
        }
        break;
    }
    case Kind::ComboBox: {
        auto* w = static_cast<QComboBox*>(widget_);
        const QSignalBlocker block(w);
        w->setCurrentIndex(static_cast<ComboBox&>(element_).itemIndex());
        break;
    }
    default: break;
    }
}

void View::applyListCues() {
    auto* w = static_cast<QListWidget*>(widget_);
    const auto& lines = static_cast<ListBox&>(element_).lines();
    const QColor back = toQColor(element_.color());
    const int side = 12;
    // Drawn for the list's colour and for the selected line, at 1x and 2x.
    const auto pixmap = [&](Cue cue, const QColor& under, qreal dpr) {
        QPixmap pm(int(side * dpr), int(side * dpr));
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        drawCue(p, QRectF(0, 0, side, side), cue, under);
        return pm;
    };
    bool any = false;
    for (int i = 0; i < w->count() && i < int(lines.size()); ++i) {
        const Cue cue = lines[std::size_t(i)].cue;
        if (cue == Cue::None) {
            w->item(i)->setIcon(QIcon());
            continue;
        }
        any = true;
        QIcon icon;
        for (qreal dpr : {1.0, 2.0}) {
            icon.addPixmap(pixmap(cue, back, dpr), QIcon::Normal);
            icon.addPixmap(pixmap(cue, QColor(0, 0, 128), dpr), QIcon::Selected);
        }
        w->item(i)->setIcon(icon);
    }
    if (any) w->setIconSize(QSize(side, side));
}

void View::applyHandles() {
    auto& ed = static_cast<BoxEditor&>(element_);
    View* container = ed.container() ? backend_.viewOf(*ed.container()) : nullptr;
    const auto rects = ed.handleRects();
    if (!container || !container->widget() || rects.empty() || !ed.selected()->showing()) {
        for (QWidget* h : handles) h->hide();
        return;
    }
    while (handles.size() < rects.size()) handles.push_back(new HandleWidget(ed, container->widget()));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        handles[i]->setGeometry(rects[i].left, rects[i].top, rects[i].width, rects[i].height);
        handles[i]->show();
        handles[i]->raise();
    }
}

// --- Backend ---

void Backend::build(Form& f) {
    if (!viewOf(f)) {
        auto* w = new FormWindow(*this, f);
        views[&f] = std::make_unique<View>(*this, f, w);
        viewOf(f)->applyAll();
    }
    buildChildren(f, viewOf(f)->widget());
    for (Element* e : f.elements())
        if (e->kind() == Kind::BoxEditor && !viewOf(*e)) {
            views[e] = std::make_unique<View>(*this, *e, nullptr);
            views[e]->applyAll();
        }
}

void Backend::buildChildren(Element& parent, QWidget* parentWidget) {
    for (Element* c : parent.children()) {
        if (!c->isVisual()) continue;
        View* v = viewOf(*c);
        if (!v) {
            QWidget* w = createWidget(*this, *c, parentWidget);
            if (!w) continue;
            views[c] = std::make_unique<View>(*this, *c, w);
            v = views[c].get();
            v->applyAll();
        }
        buildChildren(*c, v->widget());
    }
    if (View* pv = viewOf(parent); pv && parent.kind() != Kind::Form)
        for (Element* c : parent.children())
            if (View* v = viewOf(*c); v && v->widget()) v->widget()->raise();
}

void Backend::destroy(Form& f) {
    View* fv = viewOf(f);
    QWidget* top = fv ? fv->widget() : nullptr;
    for (Element* e : f.elements()) views.erase(e);
    views.erase(&f);
    delete top;  // takes the child widgets with it
}

QCursor Backend::cursorFor(int id) const {
    auto it = cursors.find(id);
    if (it != cursors.end()) return it->second;
    switch (id) {
    case cursors::HourGlass: return QCursor(Qt::WaitCursor);
    case cursors::Cross: return QCursor(Qt::CrossCursor);
    case cursors::HandPoint: return QCursor(Qt::PointingHandCursor);
    case cursors::SizeAll: return QCursor(Qt::SizeAllCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

std::vector<BoxEditor*> Backend::editorsOf(Element& container) {
    std::vector<BoxEditor*> out;
    if (!container.form()) return out;
    for (Element* e : container.form()->elements())
        if (auto* ed = dynamic_cast<BoxEditor*>(e); ed && ed->container() == &container) out.push_back(ed);
    return out;
}

std::uint64_t& presentedPixels() {
    static std::uint64_t pixels = 0;
    return pixels;
}

std::uint64_t& framesSentToX() {
    static std::uint64_t frames = 0;
    return frames;
}

}  // namespace qorv::tk::qt
