/*
 * Holds the tree of window elements: their place, their state and their answer to input. Setters
 * store a new value before notifying the view and running the hooks, so that both find it in
 * place. A size change runs down through followAnchors() and realign(), and an aligned element
 * also has its parent arrange the siblings again. Font, colour and hint display are looked up
 * through the parents, and their changes are passed down to the children that inherit them. Layout
 * texts enter through assign(), which converts them and uses the same setters, while describe()
 * writes the state out.
 */
#include "platform/toolkit/Element.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/toolkit/Elements.h"
#include "platform/toolkit/Form.h"

namespace qorv::tk {

std::string_view kindName(Kind k) {
    switch (k) {
    case Kind::Form: return "Form";
    case Kind::Panel: return "Panel";
    case Kind::GroupBox: return "GroupBox";
    case Kind::Label: return "Label";
    case Kind::Button: return "Button";
    case Kind::ImageButton: return "ImageButton";
    case Kind::Image: return "Image";
    case Kind::Shape: return "Shape";
    case Kind::ListBox: return "ListBox";
    case Kind::ComboBox: return "ComboBox";
    case Kind::ProgressBar: return "ProgressBar";
    case Kind::CheckBox: return "CheckBox";
    case Kind::Memo: return "Memo";
    case Kind::PopupMenu: return "PopupMenu";
    case Kind::MenuItem: return "MenuItem";
    case Kind::Timer: return "Timer";
    case Kind::BoxEditor: return "BoxEditor";
    }
    return "?";
}

Element::Element(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {
    // The classic defaults: these kinds are drawn in their parent's colour
    // unless given one; lists, edits, buttons and bars have their own.
    parentColor_ = kind == Kind::Label || kind == Kind::Panel || kind == Kind::GroupBox || kind == Kind::CheckBox;
}

Element::~Element() {
    // A form does not call itself here: when this destructor runs, the derived part of the object
    // is already gone.
    if (form_ && form_ != this) form_->forget(this);
}

void Element::notify(unsigned what) {
    if (view_) view_->changed(*this, what);
}

// --- geometry ---

void Element::setBounds(Rect r) {
    // Negative sizes become 0 before the comparison, so repeating such a request counts as no
    // change.
    if (r.width < 0) r.width = 0;
    if (r.height < 0) r.height = 0;
    if (r == bounds_) return;
    const bool resized = r.width != bounds_.width || r.height != bounds_.height;
    // The differences must be taken before bounds_ is overwritten; followAnchors() needs them.
    const int dw = r.width - bounds_.width, dh = r.height - bounds_.height;
    bounds_ = r;
    notify(ChangeGeometry);
    boundsChanged();
    // Children are placed relative to this element, so a mere move leaves them alone. On a resize
    // the anchored children follow first, then the aligned ones are laid out, and onResize sees
    // the finished result.
    if (resized) {
        followAnchors(dw, dh);
        realign();
        if (onResize) onResize(*this);
    }
    // An aligned element that changes makes its siblings give way. When the call comes from the
    // parent's own realign(), the aligning_ flag there stops the recursion.
    if (parent_ && align_ != Align::None) parent_->realign();
}

// Going back to None leaves the bounds as they are, but the siblings are laid out again to use the
// room.
void Element::setAlign(Align a) {
    if (a == align_) return;
    align_ = a;
    if (parent_) parent_->realign();
}

// Applies the parent's size change to the children without alignment. If the parent grows by 20, a
// child at left 10 with width 50 becomes 70 wide when anchored left and right, and moves to left
// 30 when anchored right only. Without right or bottom it stays where it is.
void Element::followAnchors(int dw, int dh) {
    for (Element* c : children_) {
        if (c->align_ != Align::None) continue;
        const Anchors a = c->anchors_;
        if (!a.right && !a.bottom) continue;
        Rect r = c->bounds_;
        if (a.right) {
            if (a.left) r.width += dw;
            else r.left += dw;
        }
        if (a.bottom) {
            if (a.top) r.height += dh;
            else r.top += dh;
        }
        c->setBounds(r);
    }
}

// Deals out the client area: each aligned child takes a strip off one side, and what remains goes
// to the next. In an area of 200 x 100 at 0,0, a top child of height 20 and a left child of width
// 50 leave 150 x 80 at 50,20 for a client child.
void Element::realign() {
    // setBounds() on a child calls back into this method, which would otherwise start a nested
    // layout for every child placed.
    if (aligning_) return;
    aligning_ = true;
    Rect area = clientRect();
    auto place = [&](Align which) {
        std::vector<Element*> group;
        // Hidden and non-visual children take no room.
        for (Element* c : children_)
            if (c->align_ == which && c->visible_ && c->isVisual()) group.push_back(c);
        // Aligned children keep the order of their positions, as the operator
        // arranged them; children created at the same place keep creation order.
        std::stable_sort(group.begin(), group.end(), [which](Element* a, Element* b) {
            switch (which) {
            case Align::Top: return a->bounds_.top < b->bounds_.top;
            // Bottom and right compare the far edge in descending order, so the outermost child is
            // placed first and keeps its place at the rim.
            case Align::Bottom: return a->bounds_.bottom() > b->bounds_.bottom();
            case Align::Left: return a->bounds_.left < b->bounds_.left;
            case Align::Right: return a->bounds_.right() > b->bounds_.right();
            default: return false;
            }
        });
        for (Element* c : group) {
            Rect r = c->bounds_;
            switch (which) {
            case Align::Top:
                r = {area.left, area.top, area.width, r.height};
                area.top += r.height;
                area.height -= r.height;
                break;
            case Align::Bottom:
                r = {area.left, area.bottom() - r.height, area.width, r.height};
                area.height -= r.height;
                break;
            case Align::Left:
                r = {area.left, area.top, r.width, area.height};
                area.left += r.width;
                area.width -= r.width;
                break;
            case Align::Right:
                r = {area.right() - r.width, area.top, r.width, area.height};
                area.width -= r.width;
                break;
            // The area is not reduced here, so several client children all get the same rectangle
            // and lie on top of each other.
            case Align::Client: r = area; break;
            case Align::None: break;
            }
            // When the children need more than there is, the later ones get size 0 in that
            // direction instead of a negative one.
            area.width = std::max(area.width, 0);
            area.height = std::max(area.height, 0);
            c->setBounds(r);
        }
    };
    // The order decides the corners: top and bottom children span the full width, left and right
    // ones only the height between them. Client must come last to get the rest.
    place(Align::Top);
    place(Align::Bottom);
    place(Align::Left);
    place(Align::Right);
    place(Align::Client);
    aligning_ = false;
}

// Adds up the way to the root: the parent's corner, the offset of its client area, then the own
// position. The bounds of an element without a parent are taken as screen coordinates.
Point Element::screenOrigin() const {
    if (!parent_) return {bounds_.left, bounds_.top};
    const Point p = parent_->screenOrigin();
    const Point o = parent_->clientOrigin();
    return {p.x + o.x + bounds_.left, p.y + o.y + bounds_.top};
}

Rect Element::screenRect() const {
    const Point o = screenOrigin();
    return {o.x, o.y, bounds_.width, bounds_.height};
}

Point Element::clientToScreen(Point p) const {
    const Point o = screenOrigin();
    const Point c = clientOrigin();
    return {o.x + c.x + p.x, o.y + c.y + p.y};
}

// The exact inverse of clientToScreen(); a change to one needs the same change in the other.
Point Element::screenToClient(Point p) const {
    const Point o = screenOrigin();
    const Point c = clientOrigin();
    return {p.x - o.x - c.x, p.y - o.y - c.y};
}

// Finds the deepest child under a point given in this element's client coordinates. Children are
// tried from the last, which is the front one, and the first match settles the search. A disabled
// child that is passed over lets the point through to siblings behind it.
Element* Element::childAt(Point p, bool includeDisabled) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Element* c = *it;
        if (!c->visible_ || !c->isVisual() || !c->bounds_.contains(p)) continue;
        if (!includeDisabled && !c->enabled_) continue;
        const Point o = c->clientOrigin();
        // The point is converted for the next level: 50,40 over a child at 30,20 whose client area
        // starts at 2,2 becomes 18,18.
        Point inner{p.x - c->bounds_.left - o.x, p.y - c->bounds_.top - o.y};
        Element* deeper = c->childAt(inner, includeDisabled);
        return deeper ? deeper : c;
    }
    return nullptr;
}

// The end of the parent's children_ is the front. An element already there causes no notification.
void Element::bringToFront() {
    if (!parent_) return;
    auto& v = parent_->children_;
    auto it = std::find(v.begin(), v.end(), this);
    if (it == v.end() || it + 1 == v.end()) return;
    v.erase(it);
    v.push_back(this);
    notify(ChangeZOrder);
}

void Element::bringToFront(std::initializer_list<Element*> elements) {
    // Siblings already at the front in this order stay as they are: no change
    // is reported, so a window may restate the order on every frame.
    Element* parent = nullptr;
    for (Element* e : elements) {
        // A null entry, an element without a parent or a second parent leaves no single sibling
        // list to compare with, so each element is raised within its own parent.
        if (!e || !e->parent_ || (parent && e->parent_ != parent)) {
            for (Element* each : elements)
                if (each) each->bringToFront();
            return;
        }
        parent = e->parent_;
    }
    if (!parent) return;
    const auto& v = parent->children_;
    // Compares the list with the tail of the siblings. For a b c d, the list c d matches and
    // nothing happens, while d c does not and leads to a b d c.
    if (v.size() >= elements.size() && std::equal(elements.begin(), elements.end(), v.end() - std::ptrdiff_t(elements.size())))
        return;
    // Raising them in list order leaves the last one in front.
    for (Element* e : elements) e->bringToFront();
}

void Element::sendToBack() {
    if (!parent_) return;
    auto& v = parent_->children_;
    auto it = std::find(v.begin(), v.end(), this);
    if (it == v.end() || it == v.begin()) return;
    v.erase(it);
    // The first place among the siblings is the back, the one childAt() tries last.
    v.insert(v.begin(), this);
    notify(ChangeZOrder);
}

// --- state ---

void Element::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    notify(ChangeVisible);
    // realign() skips hidden children, so hiding an aligned element frees its room and showing it
    // claims the room again.
    if (parent_ && align_ != Align::None) parent_->realign();
    visibleChanged();
}

// An element shows only if all its ancestors are visible too, whatever its own flag says.
bool Element::showing() const {
    for (const Element* e = this; e; e = e->parent_)
        if (!e->visible_) return false;
    return true;
}

// Sets the element's own flag; effectivelyEnabled() adds those of its ancestors when asked.
void Element::setEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    notify(ChangeEnabled);
    enabledChanged();
}

bool Element::effectivelyEnabled() const {
    for (const Element* e = this; e; e = e->parent_)
        if (!e->enabled_) return false;
    return true;
}

void Element::setCaption(const std::u16string& c) {
    if (c == caption_) return;
    caption_ = c;
    notify(ChangeText);
    textChanged();
}

void Element::setHint(const std::u16string& h) {
    if (h == hint_) return;
    hint_ = h;
    notify(ChangeText);
}

// Walks up to the nearest ancestor that does not inherit. At the root the own value counts, even
// with the inherit flag set.
bool Element::showHint() const {
    return parentShowHint_ && parent_ ? parent_->showHint() : showHint_;
}

void Element::showHintChanged() {
    notify(ChangeText);
    // A child with a value of its own is skipped together with everything below it, as nothing
    // there looks up through this element.
    for (Element* c : children_)
        if (c->parentShowHint_) c->showHintChanged();
}

void Element::setShowHint(bool v) {
    const bool before = showHint();
    showHint_ = v;
    // Inheritance ends here even if the value is the one already shown, unlike in setFont() and
    // setColor().
    parentShowHint_ = false;
    if (showHint() != before) showHintChanged();
}

void Element::setParentShowHint(bool inherit) {
    if (inherit == parentShowHint_) return;
    const bool before = showHint();
    // Leaving inheritance adopts the inherited value, so what is shown does not change at that
    // moment.
    if (!inherit) showHint_ = before;
    parentShowHint_ = inherit;
    if (showHint() != before) showHintChanged();
}

// The reference may belong to an ancestor, which is why the setters below change a copy and hand
// it to setFont().
const Font& Element::font() const {
    return parentFont_ && parent_ ? parent_->font() : font_;
}

Color Element::color() const {
    return parentColor_ && parent_ ? parent_->color() : color_;
}

// textChanged() runs here as well, because a new font affects the same text. Children that inherit
// the font are told in turn.
void Element::fontChanged() {
    notify(ChangeFont);
    textChanged();
    for (Element* c : children_)
        if (c->parentFont_) c->fontChanged();
}

void Element::colorChanged() {
    notify(ChangeColor);
    for (Element* c : children_)
        if (c->parentColor_) c->colorChanged();
}

// Setting the value already shown changes nothing, inheritance included (a
// translation that names the same charset leaves the element following).
void Element::setFont(const Font& f) {
    if (f == font()) return;
    font_ = f;
    parentFont_ = false;
    fontChanged();
}

void Element::setParentFont(bool inherit) {
    if (inherit == parentFont_) return;
    const Font before = font();
    if (!inherit) font_ = before;  // keeps what it shows, now as its own
    parentFont_ = inherit;
    if (font() != before) fontChanged();
}

// Each part compares before it copies the font, so setting what is shown
// costs nothing.
void Element::setFontName(const std::u16string& n) {
    if (font().name == n) return;
    Font f = font();
    f.name = n;
    setFont(f);
}

void Element::setFontSize(int points) {
    // A font given by pixel height can have the same point size, so both are compared. Setting
    // points drops the pixel height.
    if (font().size == points && font().pixelHeight == 0) return;
    Font f = font();
    f.size = points;
    f.pixelHeight = 0;
    setFont(f);
}

void Element::setFontBold(bool b) {
    if (font().bold == b) return;
    Font f = font();
    f.bold = b;
    setFont(f);
}

void Element::setFontColor(Color c) {
    if (font().color == c) return;
    Font f = font();
    f.color = c;
    setFont(f);
}

void Element::setColor(Color c) {
    // Setting the colour already shown returns before parentColor_ is cleared, so the element goes
    // on following its parent.
    if (c == color()) return;
    color_ = c;
    parentColor_ = false;
    colorChanged();
}

void Element::setParentColor(bool inherit) {
    if (inherit == parentColor_) return;
    const Color before = color();
    // Keeps the colour shown as the own one, so switching inheritance off is not visible.
    if (!inherit) color_ = before;
    parentColor_ = inherit;
    if (color() != before) colorChanged();
}

void Element::setCue(Cue c) {
    if (c == cue_) return;
    cue_ = c;
    notify(ChangeContent);
}

void Element::setCursor(int c) {
    if (c == cursor_) return;
    cursor_ = c;
    notify(ChangeCursor);
}

// Null means the property was never stored, which differs from a stored empty text.
const std::u16string* Element::otherText(std::string_view property) const {
    auto it = otherTexts_.find(property);
    return it == otherTexts_.end() ? nullptr : &it->second;
}

// Stores the text without notifying the view.
void Element::setOtherText(std::string_view property, const std::u16string& v) {
    otherTexts_[std::string(property)] = v;
}

// --- properties ---

int Element::toInt(std::string_view property, const PropertyValue& v) {
    const std::string s = toUtf8(v.text);
    int out = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // std::from_chars does not accept a leading plus, so it is stepped over.
    if (b != e && *b == '+') ++b;
    auto [ptr, ec] = std::from_chars(b, e, out);
    // The whole text must be used up: "12px" stops at the p and is refused, as are an empty text
    // and a number too large for int.
    if (ec != std::errc() || ptr != e || b == e)
        throw std::invalid_argument(std::string(property) + ": '" + s + "' is not a whole number");
    // No layout needs more; within this bound sums of positions and sizes, and
    // the font's point conversion, cannot overflow.
    constexpr int kLimit = 1'000'000;
    if (out < -kLimit || out > kLimit)
        throw std::invalid_argument(std::string(property) + ": '" + s + "' lies outside -1000000..1000000");
    return out;
}

// The words are compared exactly, so "True" with a capital is refused.
bool Element::toBool(std::string_view property, const PropertyValue& v) {
    if (v.text == u"true" || v.text == u"1" || v.text == u"yes") return true;
    if (v.text == u"false" || v.text == u"0" || v.text == u"no") return false;
    throw std::invalid_argument(std::string(property) + ": '" + toUtf8(v.text) + "' is not true or false");
}

Color Element::toColor(std::string_view property, const PropertyValue& v) {
    if (auto c = Color::fromName(toUtf8(v.text))) return *c;
    throw std::invalid_argument(std::string(property) + ": '" + toUtf8(v.text) + "' is no colour");
}

namespace {
Align alignFrom(std::string_view property, const std::u16string& t) {
    if (t == u"none") return Align::None;
    if (t == u"top") return Align::Top;
    if (t == u"bottom") return Align::Bottom;
    if (t == u"left") return Align::Left;
    if (t == u"right") return Align::Right;
    if (t == u"client") return Align::Client;
    throw std::invalid_argument(std::string(property) + ": '" + toUtf8(t) + "' is no alignment");
}
}  // namespace

// Returns false for a name it does not know and throws std::invalid_argument for a value it cannot
// read. Overrides handle their own names first and pass the rest on to this one.
bool Element::assign(std::string_view p, const PropertyValue& v) {
    if (p == "Left") setLeft(toInt(p, v));
    else if (p == "Top") setTop(toInt(p, v));
    else if (p == "Width") setWidth(toInt(p, v));
    else if (p == "Height") setHeight(toInt(p, v));
    else if (p == "Align") setAlign(alignFrom(p, v.text));
    else if (p == "Anchors") {
        // Starts with no edge, so the words replace the earlier anchors rather than add to them.
        // An empty text is allowed and clears all four.
        Anchors a{false, false, false, false};
        std::vector<std::u16string> words = v.isList ? v.list : std::vector<std::u16string>{v.text};
        for (const auto& w : words) {
            if (w == u"left") a.left = true;
            else if (w == u"top") a.top = true;
            else if (w == u"right") a.right = true;
            else if (w == u"bottom") a.bottom = true;
            else if (!w.empty()) throw std::invalid_argument("Anchors: '" + toUtf8(w) + "' is no edge");
        }
        setAnchors(a);
    }
    else if (p == "Visible") setVisible(toBool(p, v));
    else if (p == "Enabled") setEnabled(toBool(p, v));
    else if (p == "Caption") setCaption(v.text);
    else if (p == "Hint") setHint(v.text);
    else if (p == "ShowHint") setShowHint(toBool(p, v));
    else if (p == "ParentShowHint") setParentShowHint(toBool(p, v));
    else if (p == "Font.Name") setFontName(v.text);
    else if (p == "Font.Size") setFontSize(toInt(p, v));
    else if (p == "Font.Height") {
        // Pixel heights as the classic layouts give them (negative = character height).
        Font f = font();
        const int h = toInt(p, v);
        f.pixelHeight = h < 0 ? -h : h;
        // Converts pixels to points at 96 per inch, with 48 added to round to the nearest: -13
        // gives 13 pixels, 936 + 48 = 984, and 984 / 96 = 10 points.
        f.size = (f.pixelHeight * 72 + 48) / 96;
        setFont(f);
    } else if (p == "Font.Style") {
        Font f = font();
        // The words state the whole style, so styles not named are switched off, and an empty text
        // gives a plain font.
        f.bold = f.italic = f.underline = false;
        std::vector<std::u16string> words = v.isList ? v.list : std::vector<std::u16string>{v.text};
        for (const auto& w : words) {
            if (w == u"bold") f.bold = true;
            else if (w == u"italic") f.italic = true;
            else if (w == u"underline") f.underline = true;
            else if (!w.empty())
                throw std::invalid_argument("Font.Style: '" + toUtf8(w) + "' is no style");
        }
        setFont(f);
    } else if (p == "Font.Color") setFontColor(toColor(p, v));
    else if (p == "Font.Charset") {
        Font f = font();
        f.charset = v.text;
        setFont(f);
    } else if (p == "ParentFont") setParentFont(toBool(p, v));
    else if (p == "Color") setColor(toColor(p, v));
    else if (p == "ParentColor") setParentColor(toBool(p, v));
    else if (p == "Cue") {
        const auto c = cueFromName(toUtf8(v.text));
        if (!c) throw std::invalid_argument("Cue: '" + toUtf8(v.text) + "' is no cue");
        setCue(*c);
    } else if (p == "Tag") setTag(toInt(p, v));
    else if (p == "Cursor") setCursor(toInt(p, v));
    else if (p == "PopupMenu") setOtherText("PopupMenu", v.text);  // resolved once all elements exist
    else return false;
    return true;
}

// --- input ---

bool Element::click() {
    // The result tells whether the element could take the click, not whether a handler ran. The
    // mouse methods below answer in the same way.
    if (!reachable()) return false;
    if (onClick) onClick(*this);
    return true;
}

bool Element::doubleClick() {
    if (!reachable()) return false;
    if (onDblClick) onDblClick(*this);
    return true;
}

bool Element::mouseDown(MouseButton b, Point p, Shift s) {
    if (!reachable()) return false;
    if (onMouseDown) onMouseDown(*this, b, s, p);
    return true;
}

bool Element::mouseUp(MouseButton b, Point p, Shift s) {
    if (!reachable()) return false;
    if (onMouseUp) onMouseUp(*this, b, s, p);
    return true;
}

bool Element::mouseMove(Point p, Shift s) {
    if (!reachable()) return false;
    if (onMouseMove) onMouseMove(*this, s, p);
    return true;
}

bool Element::contextPopup(Point p) {
    if (!reachable()) return false;
    bool handled = false;
    if (onContextPopup) onContextPopup(*this, p, handled);
    // True is returned only when the menu is opened here. A handler that sets handled suppresses
    // the menu, and the answer is then false.
    if (handled || !popupMenu_) return false;
    popupMenu_->popup(clientToScreen(p), this);
    return true;
}

// Called on the dragged element, while the target's handler decides. Without a handler, or if it
// leaves accept alone, the drop is refused.
bool Element::dragOver(Element& target, Point p) {
    if (!target.onDragOver) return false;
    bool accept = false;
    target.onDragOver(target, *this, p, accept);
    return accept;
}

// Reported to the dragged element, not to the target.
void Element::endDrag(Element* target, Point p) {
    if (onEndDrag) onEndDrag(*this, target, p);
}

// --- description ---

void appendQuoted(std::string& out, std::string_view key, const std::u16string& text) {
    out += ' ';
    out += key;
    out += "=\"";
    for (char c : toUtf8(text)) {
        // A quote or backslash gets a backslash in front and is then written by the last branch.
        // Line breaks become two visible characters, which keeps the description on one line.
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    out += '"';
}

// Visibility and the enabled flag are written as 1 or 0. Caption, hint, tag, cursor and cue appear
// only when they differ from their defaults, and describeState() lets subclasses add their own
// part at the end.
std::string Element::describe() const {
    std::string out(kindName(kind_));
    out += ' ';
    out += name_;
    out += " visible=" + std::to_string(visible_) + " enabled=" + std::to_string(enabled_);
    if (isVisual())
        out += " bounds=" + std::to_string(bounds_.left) + ',' + std::to_string(bounds_.top) + ',' +
               std::to_string(bounds_.width) + ',' + std::to_string(bounds_.height);
    if (!caption_.empty()) appendQuoted(out, "caption", caption_);
    if (!hint_.empty()) appendQuoted(out, "hint", hint_);
    if (tag_ != 0) out += " tag=" + std::to_string(tag_);
    if (cursor_ != cursors::Default) out += " cursor=" + std::to_string(cursor_);
    if (cue_ != Cue::None) out += " cue=" + std::string(cueName(cue_));
    describeState(out);
    return out;
}

// Adds nothing by default, so subclasses without extra state need no override.
void Element::describeState(std::string&) const {}

}  // namespace qorv::tk
