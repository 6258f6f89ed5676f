/*
 * Implements the concrete window elements: how each one stores its own state, takes values from a
 * layout and answers the operator. Layout and translation values enter through assign, which
 * parses the text, hands it to a setter and passes names it does not know to the base class. A
 * setter stores the value and calls notify, so the attached view learns which part to update.
 * Operator input takes another path: click, selectLine and selectItem first check that the element
 * can be used, change the state, then run the window's handler. Setting the same state from code
 * runs no handler.
 */
#include "platform/toolkit/Elements.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/Platform.h"

namespace qorv::tk {

namespace {
// Matches exact lower-case words only. p is the property name and serves the error text, so the
// message names the property that was being assigned.
TextAlign textAlignFrom(std::string_view p, const std::u16string& t) {
    if (t == u"left") return TextAlign::Left;
    if (t == u"right") return TextAlign::Right;
    if (t == u"center") return TextAlign::Center;
    throw std::invalid_argument(std::string(p) + ": '" + toUtf8(t) + "' is not left, right or center");
}
const char* textAlignName(TextAlign a) {
    return a == TextAlign::Left ? "left" : a == TextAlign::Right ? "right" : "center";
}
// Multi-line values come as a list from layouts and as CR LF separated text from
// translation tables.
std::vector<std::u16string> linesOf(const PropertyValue& v) {
    // Empty text gives no lines at all, not one empty line. A trailing separator does count:
    // "a\r\nb\r\n" gives "a", "b" and an empty third line. A lone LF or CR does not split and
    // stays inside its line.
    if (v.isList) return v.list;
    std::vector<std::u16string> out;
    if (v.text.empty()) return out;
    std::size_t start = 0;
    while (true) {
        std::size_t at = v.text.find(u"\r\n", start);
        if (at == std::u16string::npos) {
            out.push_back(v.text.substr(start));
            break;
        }
        out.push_back(v.text.substr(start, at - start));
        // Skips both characters of the separator. When the text ends right there, start equals the
        // length, which substr accepts and answers with an empty string.
        start = at + 2;
    }
    return out;
}
}  // namespace

// --- Panel ---

Panel::Panel(std::string name, Kind k) : Element(k, std::move(name)) {}

// Every setter below changes nothing, not even the backend's widget, when the
// value is the one already held: windows set their displays on every frame.
void Panel::setBevelOuter(Bevel b) {
    if (b == bevelOuter_) return;
    bevelOuter_ = b;
    // The bevel is part of the inset clientRect computes, so the aligned children are placed again
    // before the view is told to repaint the edge. The same order holds in the other bevel and
    // border setters.
    realign();
    notify(ChangeContent);
}
void Panel::setBevelInner(Bevel b) {
    if (b == bevelInner_) return;
    bevelInner_ = b;
    realign();
    notify(ChangeContent);
}
void Panel::setBevelWidth(int w) {
    // Clamped before the comparison, so a negative width on a panel that already has 0 counts as
    // no change. A negative value must not get through, because it would make clientRect larger
    // than the panel.
    w = std::max(w, 0);
    if (w == bevelWidth_) return;
    bevelWidth_ = w;
    realign();
    notify(ChangeContent);
}
void Panel::setBorderWidth(int w) {
    w = std::max(w, 0);
    if (w == borderWidth_) return;
    borderWidth_ = w;
    realign();
    notify(ChangeContent);
}
void Panel::setAlignment(TextAlign a) { if (a != alignment_) { alignment_ = a; notify(ChangeText); } }

// The border counts once and bevelWidth_ once for each bevel that is not None. With a border of 2,
// both bevels on and a bevel width of 1, the inset is 4, and a 100 x 50 panel leaves {4, 4, 92,
// 42}. A panel smaller than its edges gets a client size of 0, never a negative one.
Rect Panel::clientRect() const {
    int inset = borderWidth_;
    if (bevelOuter_ != Bevel::None) inset += bevelWidth_;
    if (bevelInner_ != Bevel::None) inset += bevelWidth_;
    return {inset, inset, std::max(width() - 2 * inset, 0), std::max(height() - 2 * inset, 0)};
}

bool Panel::assign(std::string_view p, const PropertyValue& v) {
    // Throws before any setter runs, so a misspelt bevel leaves the panel as it was.
    auto bevel = [&](const std::u16string& t) {
        if (t == u"none") return Bevel::None;
        if (t == u"raised") return Bevel::Raised;
        if (t == u"lowered") return Bevel::Lowered;
        throw std::invalid_argument(std::string(p) + ": '" + toUtf8(t) + "' is not none, raised or lowered");
    };
    if (p == "BevelOuter") setBevelOuter(bevel(v.text));
    else if (p == "BevelInner") setBevelInner(bevel(v.text));
    else if (p == "BevelWidth") setBevelWidth(toInt(p, v));
    else if (p == "BorderWidth") setBorderWidth(toInt(p, v));
    else if (p == "Alignment") setAlignment(textAlignFrom(p, v.text));
    else return Element::assign(p, v);
    return true;
}

void Panel::describeState(std::string& out) const {
    out += " color=" + color().name();
}

// --- GroupBox ---

GroupBox::GroupBox(std::string name) : Element(Kind::GroupBox, std::move(name)) {}

// The top edge gives way to the caption, the other three to the frame. Only aligned children feel
// this: clientOrigin is not overridden here, so the bounds of children still count from the box's
// own top left corner.
Rect GroupBox::clientRect() const {
    return {frameInset, captionInset, std::max(width() - 2 * frameInset, 0),
            std::max(height() - captionInset - frameInset, 0)};
}

bool GroupBox::assign(std::string_view p, const PropertyValue& v) { return Element::assign(p, v); }

// --- Label ---

Label::Label(std::string name) : Element(Kind::Label, std::move(name)) {}

void Label::setTransparent(bool t) { if (t != transparent_) { transparent_ = t; notify(ChangeColor); } }
void Label::setAlignment(TextAlign a) { if (a != alignment_) { alignment_ = a; notify(ChangeText); } }
void Label::setLayout(Layout l) { if (l != layout_) { layout_ = l; notify(ChangeText); } }
void Label::setWordWrap(bool w) {
    if (w == wordWrap_) return;
    wordWrap_ = w;
    notify(ChangeText);
    // Wrapping changes the measured size, so an auto-sized label must be measured again, after
    // wordWrap_ holds the new value.
    adjustSize();
}
void Label::setAutoSize(bool a) {
    if (a == autoSize_) return;
    autoSize_ = a;
    // Switching on fits the label at once. Switching off leaves the size it had, since adjustSize
    // then returns without touching the bounds.
    adjustSize();
}

// Fits the bounds to the caption in the font shown, which may be the parent's. While the form is
// loading nothing is measured, because caption, font and width may still be on their way. The wrap
// width passed is the current width, or 0 when the label does not wrap. If a 100 wide wrapping
// label measures 80 x 45 it becomes 100 x 45; without wrapping it would take the measured width
// too.
void Label::adjustSize() {
    if (!autoSize_ || (form() && form()->loading())) return;
    const Point size = platform().measureText(font(), caption(), wordWrap_ ? width() : 0);
    // A wrapping label keeps its width and grows downwards.
    setBounds({left(), top(), wordWrap_ ? width() : size.x, size.y});
}

bool Label::assign(std::string_view p, const PropertyValue& v) {
    if (p == "Transparent") setTransparent(toBool(p, v));
    else if (p == "Alignment") setAlignment(textAlignFrom(p, v.text));
    else if (p == "Layout") {
        if (v.text == u"top") setLayout(Layout::Top);
        else if (v.text == u"center") setLayout(Layout::Center);
        else if (v.text == u"bottom") setLayout(Layout::Bottom);
        else throw std::invalid_argument("Layout: '" + toUtf8(v.text) + "' is not top, center or bottom");
    } else if (p == "WordWrap") setWordWrap(toBool(p, v));
    else if (p == "AutoSize") setAutoSize(toBool(p, v));
    else return Element::assign(p, v);
    return true;
}

void Label::describeState(std::string& out) const {
    // A transparent label reports that word instead of a colour, as its own colour is then not the
    // one to look for.
    out += " color=" + (transparent_ ? std::string("transparent") : color().name());
    out += " font=" + toUtf8(font().name) + "," + std::to_string(font().size) + (font().bold ? ",bold" : "") +
           "," + font().color.name();
    out += std::string(" align=") + textAlignName(alignment_);
}

// --- Button ---

Button::Button(std::string name, Kind k) : Element(k, std::move(name)) {}

// Focus is kept by the form as its active control, not in the button. Setting it here takes it
// from whichever element had it, and a button without a form ignores the call.
void Button::setFocus() {
    if (form()) form()->setActiveControl(this);
}

bool Button::focused() const { return form() && form()->activeControl() == this; }

bool Button::click() {
    if (!reachable()) return false;
    if (onClick) onClick(*this);
    // The modal result is read and handed to the form after the handler has run, so a handler can
    // still change this button's modalResult_ and have that take effect. With mr::None the form's
    // result is left to the handler.
    if (modalResult_ != mr::None && form()) form()->setModalResult(modalResult_);
    return true;
}

bool Button::assign(std::string_view p, const PropertyValue& v) {
    if (p == "ModalResult") setModalResult(toInt(p, v));
    else if (p == "Default") setDefault(toBool(p, v));
    else if (p == "Cancel") setCancel(toBool(p, v));
    else return Element::assign(p, v);
    return true;
}

void Button::describeState(std::string& out) const {
    if (focused()) out += " focused=1";
}

// --- ImageButton ---

ImageButton::ImageButton(std::string name) : Button(std::move(name), Kind::ImageButton) {}

// With two glyphs the bitmap is a strip of equal halves, the enabled picture on the left and the
// disabled one on the right, as glyphRect reads it. A null bitmap is accepted and removes the
// picture. The count is checked first, so a bad one leaves the old glyph in place.
void ImageButton::setGlyph(std::shared_ptr<const Bitmap> g, int numGlyphs) {
    if (numGlyphs < 1 || numGlyphs > 2) throw std::invalid_argument("an image button has one or two glyphs");
    glyph_ = std::move(g);
    numGlyphs_ = numGlyphs;
    notify(ChangeContent);
}

// The part of the bitmap to paint. A 32 x 16 strip with two glyphs gives {0, 0, 16, 16} while
// enabled and {16, 0, 16, 16} while disabled. A disabled parent or form also selects the right
// half. With a single glyph the whole bitmap is used in either state.
Rect ImageButton::glyphRect() const {
    if (!glyph_) return {};
    const int w = glyph_->width() / numGlyphs_;
    const bool disabledHalf = numGlyphs_ == 2 && !effectivelyEnabled();
    return {disabledHalf ? w : 0, 0, w, glyph_->height()};
}

void ImageButton::setDown(bool d) {
    if (d == down_) return;
    down_ = d;
    // Going down releases the other down buttons of the same group under the same parent, which
    // keeps at most one of them down. Index 0 means no group, so such a button releases nobody.
    // Going up never touches the siblings, so a group can end with none down when code asks for
    // it.
    if (d && groupIndex_ != 0 && parent()) {
        for (Element* sibling : parent()->children()) {
            auto* b = dynamic_cast<ImageButton*>(sibling);
            if (b && b != this && b->groupIndex_ == groupIndex_ && b->down_) {
                // Each released sibling tells its own view; the notify at the end speaks for this
                // button only.
                b->down_ = false;
                b->notify(ChangeState);
            }
        }
    }
    notify(ChangeState);
}

void ImageButton::setFlat(bool f) { if (f != flat_) { flat_ = f; notify(ChangeContent); } }

bool ImageButton::click() {
    if (!reachable()) return false;
    // The toggle comes before Button::click, so onClick already sees the new down state. Clicking
    // a down button in a group without allowAllUp_ leaves it down, yet the handler and the modal
    // result still run.
    if (groupIndex_ != 0) {
        // A toggle: a down button only comes up again when the group allows all up.
        if (!down_) setDown(true);
        else if (allowAllUp_) setDown(false);
    }
    return Button::click();
}

bool ImageButton::assign(std::string_view p, const PropertyValue& v) {
    if (p == "GroupIndex") setGroupIndex(toInt(p, v));
    else if (p == "AllowAllUp") setAllowAllUp(toBool(p, v));
    else if (p == "Down") setDown(toBool(p, v));
    else if (p == "Flat") setFlat(toBool(p, v));
    else if (p == "NumGlyphs") {
        const int n = toInt(p, v);
        // Checked here as well as in setGlyph, because glyphRect divides by this number.
        if (n < 1 || n > 2) throw std::invalid_argument("NumGlyphs: one or two");
        numGlyphs_ = n;
    } else return Button::assign(p, v);
    return true;
}

void ImageButton::describeState(std::string& out) const {
    Button::describeState(out);
    if (groupIndex_ != 0) out += " group=" + std::to_string(groupIndex_) + " down=" + std::to_string(down_);
    if (glyph_) out += " glyph=" + std::to_string(glyph_->width()) + "x" + std::to_string(glyph_->height());
}

// --- Image ---

Image::Image(std::string name) : Element(Kind::Image, std::move(name)) {}

void Image::setBitmap(std::shared_ptr<Bitmap> b) {
    // Even the same bitmap counts as new content: its pixels may have changed.
    bitmap_ = std::move(b);
    // The counter rises with each delivery of content, so a caller can tell that a new frame
    // arrived even when the bitmap pointer is the same.
    ++frames_;
    notify(ChangeContent);
}

// For a caller that drew into the bitmap already set here: the pointer has not changed, so the
// view must be told explicitly.
void Image::bitmapChanged() {
    ++frames_;
    notify(ChangeContent);
}

void Image::setStretch(bool s) { if (s != stretch_) { stretch_ = s; notify(ChangeContent); } }
void Image::setProportional(bool p) { if (p != proportional_) { proportional_ = p; notify(ChangeContent); } }
void Image::setCenter(bool c) { if (c != center_) { center_ = c; notify(ChangeContent); } }
void Image::setTransparent(bool t) { if (t != transparent_) { transparent_ = t; notify(ChangeContent); } }
void Image::setTransparentColor(Color c) {
    if (c == transparentColor_) return;
    transparentColor_ = c;
    notify(ChangeContent);
}

// Where the bitmap lands inside the element. Stretch alone fills the element, and proportional
// alone only shrinks a bitmap that is too large. Both together also enlarge a small one. With
// neither, the bitmap keeps its size.
Rect Image::displayRect() const {
    // A missing or empty bitmap leaves here, before its width and height are used as divisors
    // below.
    if (!bitmap_ || bitmap_->empty()) return {0, 0, 0, 0};
    const int bw = bitmap_->width(), bh = bitmap_->height();
    int w = bw, h = bh;
    if (stretch_ && !proportional_) {
        w = width();
        h = height();
    } else if (proportional_ && (stretch_ || bw > width() || bh > height())) {
        // Fit inside the element keeping the proportions: compare w/bw with h/bh
        // in integers so that both backends agree to the pixel.
        const long long ew = width(), eh = height();
        // The products are taken in long long so large sizes do not overflow. A 400 x 300 bitmap
        // in a 200 x 200 element compares 60000 with 80000, so the width is the limit: w is 200
        // and h is 200 * 300 / 400 = 150. Centred, that gives {0, 25, 200, 150}.
        if (ew * bh <= eh * bw) {
            w = int(ew);
            h = int(ew * bh / bw);
        } else {
            h = int(eh);
            w = int(eh * bw / bh);
        }
    }
    int x = 0, y = 0;
    if (center_) {
        // The offset is negative when an unscaled bitmap is larger than the element: 300 wide in
        // 200 gives -50, which shows the middle of the picture.
        x = (width() - w) / 2;
        y = (height() - h) / 2;
    }
    return {x, y, w, h};
}

bool Image::assign(std::string_view p, const PropertyValue& v) {
    if (p == "Stretch") setStretch(toBool(p, v));
    else if (p == "Proportional") setProportional(toBool(p, v));
    else if (p == "Center") setCenter(toBool(p, v));
    else if (p == "Transparent") setTransparent(toBool(p, v));
    else if (p == "TransparentColor") setTransparentColor(toColor(p, v));
    else return Element::assign(p, v);
    return true;
}

void Image::describeState(std::string& out) const {
    if (bitmap_) out += " bitmap=" + std::to_string(bitmap_->width()) + "x" + std::to_string(bitmap_->height());
    // Reports the computed rectangle, so the line shows the effect of stretch, proportional and
    // center together.
    const Rect d = displayRect();
    out += " display=" + std::to_string(d.left) + ',' + std::to_string(d.top) + ',' + std::to_string(d.width) + ',' +
           std::to_string(d.height);
}

// --- Shape ---

Shape::Shape(std::string name) : Element(Kind::Shape, std::move(name)) {}

namespace {
template <class T>
bool change(T& field, const T& value) {
    // Returns true only when the value differed and was stored; the setters below notify on that
    // answer alone.
    if (field == value) return false;
    field = value;
    return true;
}
}  // namespace

void Shape::setShape(Form_ s) { if (change(shape_, s)) notify(ChangeContent); }
void Shape::setPenColor(Color c) { if (change(penColor_, c)) notify(ChangeContent); }
void Shape::setPenStyle(PenStyle s) { if (change(penStyle_, s)) notify(ChangeContent); }
// The clamped width is what gets compared and stored, so a negative pen width acts as 0.
void Shape::setPenWidth(int w) { if (change(penWidth_, std::max(w, 0))) notify(ChangeContent); }
void Shape::setBrushStyle(BrushStyle s) { if (change(brushStyle_, s)) notify(ChangeContent); }
void Shape::setBrushColor(Color c) { if (change(brushColor_, c)) notify(ChangeContent); }

bool Shape::assign(std::string_view p, const PropertyValue& v) {
    if (p == "Shape") {
        if (v.text == u"rectangle") setShape(Form_::Rectangle);
        else if (v.text == u"roundrect") setShape(Form_::RoundRect);
        else throw std::invalid_argument("Shape: '" + toUtf8(v.text) + "' is not rectangle or roundrect");
    } else if (p == "Pen.Color") setPenColor(toColor(p, v));
    else if (p == "Pen.Width") setPenWidth(toInt(p, v));
    else if (p == "Pen.Style") {
        if (v.text == u"solid") setPenStyle(PenStyle::Solid);
        else if (v.text == u"dash") setPenStyle(PenStyle::Dash);
        else if (v.text == u"dot") setPenStyle(PenStyle::Dot);
        else if (v.text == u"dashdot") setPenStyle(PenStyle::DashDot);
        else if (v.text == u"clear") setPenStyle(PenStyle::Clear);
        else throw std::invalid_argument("Pen.Style: '" + toUtf8(v.text) + "' is no pen style");
    } else if (p == "Brush.Style") {
        if (v.text == u"solid") setBrushStyle(BrushStyle::Solid);
        else if (v.text == u"clear") setBrushStyle(BrushStyle::Clear);
        else throw std::invalid_argument("Brush.Style: '" + toUtf8(v.text) + "' is not solid or clear");
    } else if (p == "Brush.Color") setBrushColor(toColor(p, v));
    else if (p == "DragMode") {
        if (v.text == u"automatic") setDraggable(true);
        else if (v.text == u"manual") setDraggable(false);
        else throw std::invalid_argument("DragMode: '" + toUtf8(v.text) + "' is not automatic or manual");
    } else return Element::assign(p, v);
    return true;
}

void Shape::describeState(std::string& out) const {
    // Indexed by the numeric value of penStyle_, so the order of these names must follow the
    // enumerators of PenStyle. A new style needs an entry here as well as in assign.
    static const char* pens[] = {"solid", "dash", "dot", "dashdot", "clear"};
    out += std::string(" shape=") + (shape_ == Form_::Rectangle ? "rectangle" : "roundrect");
    out += " pen=" + penColor_.name() + "," + pens[int(penStyle_)] + "," + std::to_string(penWidth_);
    out += " brush=" + (brushStyle_ == BrushStyle::Clear ? std::string("clear") : brushColor_.name());
    if (draggable_) out += " draggable=1";
}

// --- ListBox ---

ListBox::ListBox(std::string name) : Element(Kind::ListBox, std::move(name)) { setColor(colors::window); }

// Returns the index of the new line. Each call notifies the view, so a long list is cheaper to
// fill through setLines, which notifies once.
int ListBox::addLine(const std::u16string& text, std::intptr_t object, Cue cue) {
    lines_.push_back({text, object, cue});
    notify(ChangeText);
    return int(lines_.size()) - 1;
}

void ListBox::setLines(const std::vector<std::u16string>& texts) {
    // A held line with a nonzero object counts as different even when its text matches, because
    // lines set from plain texts carry object 0.
    const bool same = std::equal(lines_.begin(), lines_.end(), texts.begin(), texts.end(),
                                 [](const Line& l, const std::u16string& t) { return l.text == t && l.object == 0; });
    if (same) return;
    lines_.clear();
    for (const auto& t : texts) lines_.push_back({t, 0});
    // The selection is kept by position, not by text. With index 4, a new list of three lines
    // drops it to -1, while index 1 stays and now points at whatever line is second.
    if (itemIndex_ >= count()) itemIndex_ = -1;
    notify(ChangeText | ChangeState);
}

void ListBox::setLines(std::span<const Line> lines) {
    const bool same = std::equal(lines_.begin(), lines_.end(), lines.begin(), lines.end(),
                                 [](const Line& a, const Line& b) {
                                     return a.text == b.text && a.object == b.object && a.cue == b.cue;
                                 });
    if (same) return;
    lines_.assign(lines.begin(), lines.end());
    if (itemIndex_ >= count()) itemIndex_ = -1;
    notify(ChangeText | ChangeState);
}

void ListBox::clear() {
    // An empty list with no selection has nothing to clear, so the view is left alone.
    if (lines_.empty() && itemIndex_ == -1) return;
    lines_.clear();
    itemIndex_ = -1;
    notify(ChangeText | ChangeState);
}

void ListBox::setItemIndex(int i) {
    // -1 is allowed and means no selection. Other values outside the list throw, unlike in
    // selectLine, where a bad index is only refused with false.
    if (i < -1 || i >= count()) throw std::out_of_range("list " + name() + " has no line " + std::to_string(i));
    if (i == itemIndex_) return;
    itemIndex_ = i;
    notify(ChangeState);
}

bool ListBox::selectLine(int i) {
    if (!reachable() || i < 0 || i >= count()) return false;
    setItemIndex(i);
    // Runs even when the line was already selected, as setItemIndex then returns early but the
    // operator did click.
    if (onClick) onClick(*this);
    return true;
}

bool ListBox::assign(std::string_view p, const PropertyValue& v) {
    if (p == "Items") setLines(linesOf(v));
    else return Element::assign(p, v);
    return true;
}

void ListBox::describeState(std::string& out) const {
    out += " color=" + color().name() + " index=" + std::to_string(itemIndex_) + " lines=" + std::to_string(count());
    for (const auto& l : lines_) appendQuoted(out, "line", l.text);
}

// --- ComboBox ---

ComboBox::ComboBox(std::string name) : Element(Kind::ComboBox, std::move(name)) { setColor(colors::window); }

int ComboBox::addItem(const std::u16string& text, int value, std::shared_ptr<const Bitmap> icon) {
    items_.push_back({text, value, std::move(icon)});
    notify(ChangeText);
    return int(items_.size()) - 1;
}

void ComboBox::setItems(std::vector<Item> items) {
    // Icons are compared by pointer: the same picture in a new Bitmap object counts as a change.
    const bool same = std::equal(items_.begin(), items_.end(), items.begin(), items.end(), [](const Item& x, const Item& y) {
        return x.text == y.text && x.value == y.value && x.icon == y.icon;
    });
    if (same) return;
    items_ = std::move(items);
    if (itemIndex_ >= count()) itemIndex_ = -1;
    notify(ChangeText | ChangeState);
}

// Replaces the texts but keeps the value and icon at each position, so a translated list still
// yields the same values. Two items valued 1 and 2 given three new texts keep 1 and 2, and the
// third starts from a default Item. Fewer texts drop the items at the end.
void ComboBox::setItemTexts(const std::vector<std::u16string>& texts) {
    std::vector<Item> next;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Item it = i < items_.size() ? items_[i] : Item{};
        it.text = texts[i];
        next.push_back(std::move(it));
    }
    setItems(std::move(next));
}

void ComboBox::clear() {
    items_.clear();
    itemIndex_ = -1;
    notify(ChangeText | ChangeState);
}

void ComboBox::setItemIndex(int i) {
    if (i < -1 || i >= count()) throw std::out_of_range("combo box " + name() + " has no item " + std::to_string(i));
    if (i == itemIndex_) return;
    itemIndex_ = i;
    notify(ChangeState);
}

bool ComboBox::selectItem(int i) {
    if (!reachable() || i < 0 || i >= count()) return false;
    setItemIndex(i);
    if (onChange) onChange(*this);
    return true;
}

bool ComboBox::assign(std::string_view p, const PropertyValue& v) {
    if (p == "Items") setItemTexts(linesOf(v));
    else if (p == "Values") {
        const auto vals = linesOf(v);
        // One value per item, matched by position, so the items must be in place before their
        // values are assigned.
        if (vals.size() != items_.size())
            throw std::invalid_argument("Values: " + std::to_string(vals.size()) + " values for " +
                                        std::to_string(items_.size()) + " items");
        for (std::size_t i = 0; i < vals.size(); ++i) items_[i].value = toInt(p, PropertyValue{vals[i], {}, false});
    } else if (p == "ItemIndex") setItemIndex(toInt(p, v));
    else return Element::assign(p, v);
    return true;
}

void ComboBox::describeState(std::string& out) const {
    out += " index=" + std::to_string(itemIndex_) + " items=" + std::to_string(count());
    for (const auto& it : items_) {
        appendQuoted(out, "item", it.text);
        out += ":" + std::to_string(it.value) + (it.icon ? "+icon" : "");
    }
}

// --- ProgressBar ---

int ProgressBar::captionLeft(int barWidth, int textWidth, const std::vector<std::pair<int, int>>& marks, int gap) {
    const int centred = (barWidth - textWidth) / 2;
    // The range always contains the centred place. If the text is too wide to keep the gap at both
    // ends, lo and hi both become centred: a 40 wide text on a 30 wide bar with gap 4 gives -5 for
    // both.
    const int lo = std::min(gap, centred), hi = std::max(barWidth - textWidth - gap, centred);
    const auto clear = [&](int x) {
        for (const auto& [a, b] : marks)
            if (x - gap < b && a < x + textWidth + gap) return false;
        return true;
    };
    if (clear(centred)) return centred;
    // The nearest free place either touches an end of the range or sits exactly one gap beside a
    // mark, so only these need testing. Bar 200, text 40, gap 4 and a mark from 90 to 100: centred
    // is 80 and blocked. The candidates are 4, 156, 104 and 46, all free, and 104 wins with a
    // distance of 24.
    std::vector<int> candidates{lo, hi};
    for (const auto& [a, b] : marks) {
        candidates.push_back(b + gap);
        candidates.push_back(a - gap - textWidth);
    }
    int best = centred;
    int bestDistance = -1;
    for (int x : candidates) {
        if (x < lo || x > hi || !clear(x)) continue;
        const int d = std::abs(x - centred);
        // Strictly less, so on equal distances the earlier candidate stays. A negative
        // bestDistance means none has been found yet.
        if (bestDistance < 0 || d < bestDistance) {
            best = x;
            bestDistance = d;
        }
    }
    return best;
}

ProgressBar::ProgressBar(std::string name) : Element(Kind::ProgressBar, std::move(name)) {}

void ProgressBar::setRange(int min, int max) {
    if (max < min) throw std::invalid_argument("progress bar " + name() + ": max below min");
    if (min == min_ && max == max_) return;
    min_ = min;
    max_ = max;
    // Keeps the position inside the new range. This may move it, and widening the range later does
    // not bring the old position back.
    position_ = std::clamp(position_, min_, max_);
    notify(ChangeState);
}

void ProgressBar::setPosition(int p) {
    p = std::clamp(p, min_, max_);
    if (p == position_) return;
    position_ = p;
    notify(ChangeState);
}

void ProgressBar::setBarColor(Color c) {
    if (c == barColor_) return;
    barColor_ = c;
    notify(ChangeColor);
}

bool ProgressBar::assign(std::string_view p, const PropertyValue& v) {
    // Min and Max arrive one at a time, so each pushes the other bound along where needed instead
    // of failing. On a range of 0..10, Min 50 gives 50..50 and a following Max 200 gives 50..200.
    // Position is clamped to the range in force when it is assigned.
    if (p == "Min") setRange(toInt(p, v), std::max(max_, toInt(p, v)));
    else if (p == "Max") setRange(std::min(min_, toInt(p, v)), toInt(p, v));
    else if (p == "Position") setPosition(toInt(p, v));
    else if (p == "BarColor") setBarColor(toColor(p, v));
    else return Element::assign(p, v);
    return true;
}

void ProgressBar::describeState(std::string& out) const {
    out += " range=" + std::to_string(min_) + ".." + std::to_string(max_) + " position=" + std::to_string(position_) +
           " bar=" + barColor_.name() + " color=" + color().name();
}

// --- CheckBox ---

CheckBox::CheckBox(std::string name) : Element(Kind::CheckBox, std::move(name)) {}

void CheckBox::setChecked(bool c) {
    if (c == checked_) return;
    checked_ = c;
    notify(ChangeState);
}

bool CheckBox::click() {
    if (!reachable()) return false;
    // Flipped before the handler runs, so onClick reads the new checked state.
    setChecked(!checked_);
    if (onClick) onClick(*this);
    return true;
}

bool CheckBox::assign(std::string_view p, const PropertyValue& v) {
    if (p == "Checked") setChecked(toBool(p, v));
    else return Element::assign(p, v);
    return true;
}

void CheckBox::describeState(std::string& out) const { out += " checked=" + std::to_string(checked_); }

// --- Memo ---

Memo::Memo(std::string name) : Element(Kind::Memo, std::move(name)) { setColor(colors::window); }

void Memo::setLines(std::vector<std::u16string> l) {
    if (l == lines_) return;
    lines_ = std::move(l);
    notify(ChangeText);
}

bool Memo::assign(std::string_view p, const PropertyValue& v) {
    if (p == "Lines") setLines(linesOf(v));
    else if (p == "ReadOnly") setReadOnly(toBool(p, v));
    else return Element::assign(p, v);
    return true;
}

void Memo::describeState(std::string& out) const {
    for (const auto& l : lines_) appendQuoted(out, "line", l);
}

// --- PopupMenu, MenuItem ---

PopupMenu::PopupMenu(std::string name) : Element(Kind::PopupMenu, std::move(name)) {}

// Collected from the children on each call, in their order; children of other kinds are left out.
std::vector<MenuItem*> PopupMenu::items() const {
    std::vector<MenuItem*> out;
    for (Element* c : children())
        if (auto* m = dynamic_cast<MenuItem*>(c)) out.push_back(m);
    return out;
}

// Opens the menu at a screen point on behalf of component and returns the chosen item, or null
// when none was chosen. The item is returned even if its click refused to run.
MenuItem* PopupMenu::popup(Point screen, Element* component) {
    // Set before onPopup, so that handler and the items' handlers can ask which element the menu
    // was opened for. It is not reset afterwards.
    popupComponent_ = component;
    if (onPopup) onPopup(*this);
    MenuItem* chosen = platform().showPopup(*this, screen);
    if (chosen) chosen->click();
    return chosen;
}

MenuItem::MenuItem(std::string name) : Element(Kind::MenuItem, std::move(name)) {}

void MenuItem::setChecked(bool c) {
    if (c == checked_) return;
    checked_ = c;
    notify(ChangeState);
}

PopupMenu* MenuItem::menu() const { return dynamic_cast<PopupMenu*>(parent()); }

bool MenuItem::click() {
    // Menu items are not on the screen themselves; visible and enabled decide.
    if (!visible() || !enabled()) return false;
    if (onClick) onClick(*this);
    return true;
}

bool MenuItem::assign(std::string_view p, const PropertyValue& v) {
    if (p == "Checked") setChecked(toBool(p, v));
    else return Element::assign(p, v);
    return true;
}

// --- Timer ---

Timer::Timer(std::string name) : Element(Kind::Timer, std::move(name)) {}

// The platform's callback holds a raw this pointer, so the timer has to be stopped before the
// object goes away.
Timer::~Timer() { stop(); }

void Timer::setInterval(int ms) {
    if (ms < 0) throw std::invalid_argument("timer " + name() + ": negative interval");
    interval_ = ms;
    // Changing the interval starts the count afresh, even when the value is the same. An interval
    // of 0 is valid and leaves the timer stopped.
    restart();
}

void Timer::stop() {
    if (timerId_ != 0) {
        platform().stopTimer(timerId_);
        timerId_ = 0;
    }
}

void Timer::restart() {
    // Without a form, or while it is loading, only the settings are kept and no platform timer
    // starts, so onTimer cannot run in a half-built window. Something must call restart once
    // loading is over.
    if (!form() || form()->loading()) return;
    // The old timer goes first, otherwise its id would be overwritten and it would tick on with
    // nobody able to stop it.
    stop();
    if (enabled() && interval_ > 0)
        timerId_ = platform().startTimer(interval_, [this] { fire(); });
}

void Timer::fire() {
    // running_ guards against re-entry: if the handler lets events be processed and another tick
    // arrives, that tick is dropped, not queued. The enabled check drops a tick that arrives after
    // the timer was disabled.
    if (running_ || !enabled()) return;
    running_ = true;
    try {
        if (onTimer) onTimer(*this);
    } catch (...) {
        // Cleared before the exception travels on; left set, it would block every later tick.
        running_ = false;
        throw;
    }
    running_ = false;
}

bool Timer::assign(std::string_view p, const PropertyValue& v) {
    if (p == "Interval") setInterval(toInt(p, v));
    else return Element::assign(p, v);
    return true;
}

void Timer::describeState(std::string& out) const {
    // The running field here tells whether a platform timer is active, not whether the handler is
    // executing, which is what running_ records.
    out += " interval=" + std::to_string(interval_) + " running=" + std::to_string(timerId_ != 0);
}

}  // namespace qorv::tk
