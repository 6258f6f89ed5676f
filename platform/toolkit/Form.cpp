/*
 * Runs a window as the root of an element tree: it owns the elements, finds them by name, and
 * handles the window's frame size, closing and keys. Layout text is parsed first, then built
 * through adopt(), the one place here where elements enter the form. While loading_ is set,
 * adopt() puts off alignment and timers, and finishLoading() does both once the tree is whole.
 * Four places refer to an element: owned_ holds it, while byName_, its parent's children_ and
 * activeControl_ only point to it. Showing, hiding, modal loops and teardown are passed on to
 * platform().
 */
#include "platform/toolkit/Form.h"

#include <algorithm>
#include <charconv>

#include "platform/toolkit/FormLoader.h"
#include "platform/toolkit/Platform.h"

namespace qorv::tk {

// The form is its own form_, so adopt() accepts it as a parent by the same test as any element. It
// starts hidden, and 640 x 480 is the outer size, frame included.
Form::Form(std::string className) : Element(Kind::Form, std::move(className)) {
    form_ = this;
    visible_ = false;
    setBounds({0, 0, 640, 480});
}

Form::~Form() {
    // A form without a handle has no window in the platform to report as gone.
    if (handle_ != 0) platform().formDestroyed(*this);
    // The elements go with the form; none of them may reach back into it.
    for (auto& e : owned_) {
        e->form_ = nullptr;
        e->view_ = nullptr;
    }
    // Cleared here and not left to member destruction, which would destroy byName_ before owned_;
    // this way the elements die while the form's other members still exist.
    owned_.clear();
}

void Form::loadLayout(std::string_view layoutText) {
    // Parsing comes before anything is changed, so a syntax error leaves the form as it was.
    const LayoutNode root = parseLayout(layoutText, className() + ".form");
    loading_ = true;
    try {
        buildLayout(*this, root, className() + ".form");
    } catch (...) {
        // The flag must drop on failure too, or later adopt() calls would go on skipping alignment
        // and timers.
        loading_ = false;
        throw;
    }
    loading_ = false;
    finishLoading();
}

// The form is aligned first, then the elements in creation order. A layout creates parents before
// their children, so an outer container has its size before the inner ones divide theirs. Labels
// and timers wait for the second loop, when every container has been aligned.
void Form::finishLoading() {
    realign();
    for (auto& e : owned_) e->realign();
    for (auto& e : owned_) {
        if (auto* l = dynamic_cast<Label*>(e.get())) l->adjustSize();
        if (auto* t = dynamic_cast<Timer*>(e.get())) t->restart();
    }
}

Element* Form::element(std::string_view name) {
    // The class name is not in byName_; adopt() refuses it as an element name, so it can only mean
    // the form.
    if (name == className()) return this;
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// All checks run before the first change, so a refused element leaves the form and the parent
// untouched and is destroyed with its pointer.
Element& Form::adopt(std::unique_ptr<Element> e, Element* parent) {
    if (!e) throw std::invalid_argument("adopt: no element");
    if (e->name().empty()) throw std::invalid_argument("form " + className() + ": an element needs a name");
    if (e->name() == className() || byName_.count(e->name()))
        throw std::invalid_argument("form " + className() + " already has an element '" + e->name() + "'");
    if (!parent) parent = this;
    if (parent->form_ != this) throw std::invalid_argument("adopt: parent of '" + e->name() + "' is on another form");
    // The reference is taken now because e is empty after the move into owned_.
    Element& ref = *e;
    ref.form_ = this;
    ref.parent_ = parent;
    parent->children_.push_back(&ref);
    byName_.emplace(ref.name(), &ref);
    owned_.push_back(std::move(e));
    parent->notify(ChangeChildren);
    // During a layout load the element has no properties yet and its siblings may be missing;
    // finishLoading() does this work then.
    if (!loading_) {
        if (ref.align() != Align::None) parent->realign();
        if (auto* t = dynamic_cast<Timer*>(&ref)) t->restart();
    }
    return ref;
}

// Drops the name, the parent's pointer and the focus on the element. The entry in owned_ and the
// element's own children are not touched.
void Form::forget(Element* e) {
    byName_.erase(e->name());
    if (e->parent_) {
        auto& v = e->parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), e), v.end());
    }
    if (activeControl_ == e) activeControl_ = nullptr;
}

std::vector<std::string> Form::elementNames() const {
    std::vector<std::string> out{className()};
    for (const auto& e : owned_) out.push_back(e->name());
    return out;
}

std::vector<Element*> Form::elements() const {
    std::vector<Element*> out;
    for (const auto& e : owned_) out.push_back(e.get());
    return out;
}

bool Form::applyText(std::string_view elementName, std::string_view property, const std::u16string& value) {
    Element* target = element(elementName);
    if (!target) return false;
    try {
        if (property == "Caption") target->setCaption(value);
        else if (property == "Hint") target->setHint(value);
        else if (property == "Font.Name") target->setFontName(value);
        else if (property == "Font.Size") {
            const std::string s = toUtf8(value);
            int size = 0;
            auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), size);
            // The whole text must be a positive number: "12" passes, while "12px" stops before the
            // end and "0" is too small, and both return false.
            if (ec != std::errc() || p != s.data() + s.size() || size <= 0) return false;
            target->setFontSize(size);
        } else if (property == "Font.Charset") {
            Font f = target->font();
            f.charset = value;
            target->setFont(f);
        } else if (property == "Items" || property == "Lines") {
            // An element without such a property of its own keeps the value as a generic text.
            if (!target->assign(property, PropertyValue{value, {}, false})) target->setOtherText(property, value);
        } else {
            target->setOtherText(property, value);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// --- frame ---

// The client size stays: layouts give ClientWidth / ClientHeight, and the
// border style may come before or after them.
void Form::setBorderStyle(BorderStyle b) {
    if (b == borderStyle_) return;
    // Read before borderStyle_ changes, because clientRect() depends on the current frame. On a
    // platform that decorates windows, a 640 x 480 sizeable form has a 624 x 441 client area;
    // switched to Dialog it becomes 630 x 470 outside.
    const Rect client = clientRect();
    borderStyle_ = b;
    const Frame f = frame();
    const Rect outer{left(), top(), client.width + f.left + f.right, client.height + f.top + f.bottom};
    // Single and Dialog have equal frames, and without decoration all styles do, so the bounds may
    // not change. The alignment and the notification are then made directly.
    if (outer == bounds()) {
        realign();
        notify(ChangeGeometry);
    } else {
        setBounds(outer);
    }
}

Form::Frame Form::frame() const {
    // Where the platform draws no frame, outer size and client size are the same.
    if (!platform().decoratesWindows()) return {0, 0, 0, 0};
    switch (borderStyle_) {
    case BorderStyle::Sizeable: return {8, 31, 8, 8};
    case BorderStyle::Single:
    case BorderStyle::Dialog: return {3, 26, 3, 3};
    case BorderStyle::ToolWindow: return {3, 22, 3, 3};
    case BorderStyle::None: return {0, 0, 0, 0};
    }
    return {0, 0, 0, 0};
}

Point Form::clientOrigin() const {
    const Frame f = frame();
    return {f.left, f.top};
}

Rect Form::clientRect() const {
    const Frame f = frame();
    // Held at zero for a window smaller than its frame: 10 wide with 8 + 8 of frame gives 0, not
    // -6.
    return {0, 0, std::max(width() - f.left - f.right, 0), std::max(height() - f.top - f.bottom, 0)};
}

void Form::setClientSize(int w, int h) {
    const Frame f = frame();
    setBounds({left(), top(), w + f.left + f.right, h + f.top + f.bottom});
}

// Stores the limits only; the present bounds stay until userResize() applies them. A negative
// limit counts as none.
void Form::setMinSize(int w, int h) {
    minWidth_ = std::max(w, 0);
    minHeight_ = std::max(h, 0);
}

Rect Form::userResize(SizingEdge edge, Rect r) {
    // Runs before the limits, so a handler cannot push the window below its minimum size.
    if (onSizing) onSizing(*this, edge, r);
    const bool leftEdge = edge == SizingEdge::Left || edge == SizingEdge::TopLeft || edge == SizingEdge::BottomLeft;
    const bool topEdge = edge == SizingEdge::Top || edge == SizingEdge::TopLeft || edge == SizingEdge::TopRight;
    // The dragged edge stops at the minimum; the opposite edge stays put.
    if (minWidth_ > 0 && r.width < minWidth_) {
        // The left side is worked out while the old width still gives the right side. With left
        // 100, width 50 and a minimum of 120, the right side stays at 150 and left becomes 30.
        if (leftEdge) r.left = r.right() - minWidth_;
        r.width = minWidth_;
    }
    if (minHeight_ > 0 && r.height < minHeight_) {
        if (topEdge) r.top = r.bottom() - minHeight_;
        r.height = minHeight_;
    }
    setBounds(r);
    return bounds();
}

// --- showing ---

void Form::show() { setVisible(true); }
void Form::hide() { setVisible(false); }

// The platform is told first, so onShow and onHide run after it has dealt with the change.
void Form::visibleChanged() {
    if (visible()) {
        platform().formShown(*this);
        if (onShow) onShow(*this);
    } else {
        platform().formHidden(*this);
        if (onHide) onHide(*this);
    }
}

int Form::showModal() { return platform().runModal(*this); }

void Form::setModalResult(int r) { modalResult_ = r; }

// Either handler can keep the window open: onCloseQuery by clearing canClose, onClose by setting
// the action to None.
bool Form::close() {
    bool canClose = true;
    if (onCloseQuery) onCloseQuery(*this, canClose);
    if (!canClose) return false;
    CloseAction action = CloseAction::Hide;
    if (onClose) onClose(*this, action);
    if (action == CloseAction::None) return false;
    // Set before hide(), so the result is in place when the platform and onHide learn of the
    // hiding. A result chosen earlier is kept.
    if (modal_ && modalResult_ == mr::None) modalResult_ = mr::Cancel;
    hide();
    return true;
}

// True means the form was reachable, not that a button was pressed; a swallowed key returns true
// as well.
bool Form::keyDown(int key, Shift s) {
    if (!reachable()) return false;
    key = previewKey(key, s);
    if (key != 0) dialogKey(key);
    return true;
}

int Form::previewKey(int key, Shift s) {
    if (keyPreview_ && onKeyDown && reachable()) onKeyDown(*this, key, s);
    return key;
}

bool Form::dialogKey(int key) {
    // Asked again here because an onKeyDown handler may have closed the form since keyDown()
    // looked.
    if (!reachable() || (key != keys::Escape && key != keys::Return)) return false;
    for (const auto& e : owned_) {
        auto* b = dynamic_cast<Button*>(e.get());
        // The first match in creation order wins; a button that is not reachable is passed over in
        // favour of a later one.
        if (b && b->reachable() && (key == keys::Escape ? b->isCancel() : b->isDefault())) {
            b->click();
            return true;
        }
    }
    // With no default button to press, Return goes to the button that has the focus, if the active
    // control is one.
    if (key == keys::Return)
        if (auto* b = dynamic_cast<Button*>(activeControl_)) return b->click();
    return false;
}

void Form::setActiveControl(Element* e) {
    if (e == activeControl_) return;
    Element* old = activeControl_;
    // Changed before either notification, so both elements see the new focus when they react.
    activeControl_ = e;
    if (old) old->notify(ChangeState);
    if (e) e->notify(ChangeState);
}

bool Form::assign(std::string_view p, const PropertyValue& v) {
    // Each of the two properties reads the other dimension back from the current size, so a layout
    // may give them in either order.
    if (p == "ClientWidth") setClientSize(toInt(p, v), clientHeight());
    else if (p == "ClientHeight") setClientSize(clientWidth(), toInt(p, v));
    else if (p == "MinWidth") setMinSize(toInt(p, v), minHeight_);
    else if (p == "MinHeight") setMinSize(minWidth_, toInt(p, v));
    else if (p == "KeyPreview") setKeyPreview(toBool(p, v));
    else if (p == "StayOnTop") setStayOnTop(toBool(p, v));
    else if (p == "BorderStyle") {
        if (v.text == u"sizeable") setBorderStyle(BorderStyle::Sizeable);
        else if (v.text == u"single") setBorderStyle(BorderStyle::Single);
        else if (v.text == u"dialog") setBorderStyle(BorderStyle::Dialog);
        else if (v.text == u"none") setBorderStyle(BorderStyle::None);
        else if (v.text == u"toolwindow") setBorderStyle(BorderStyle::ToolWindow);
        else throw std::invalid_argument("BorderStyle: '" + toUtf8(v.text) + "' is no border style");
    } else if (p == "Visible") {
        // A layout never shows its window; the code does.
        toBool(p, v);
    } else return Element::assign(p, v);
    return true;
}

void Form::describeState(std::string& out) const {
    out += " client=" + std::to_string(clientWidth()) + "x" + std::to_string(clientHeight());
    if (modalResult_ != mr::None) out += " modalResult=" + std::to_string(modalResult_);
}

std::string Form::describeAll() const {
    std::string out;
    // The lambda receives itself as self, since it cannot name itself to recurse. Each level
    // indents by two blanks, and a parent's line precedes those of its children.
    auto walk = [&](auto& self, const Element& e, int depth) -> void {
        out += std::string(std::size_t(depth) * 2, ' ');
        out += e.describe();
        out += '\n';
        for (const Element* c : e.children()) self(self, *c, depth + 1);
    };
    walk(walk, *this, 0);
    return out;
}

}  // namespace qorv::tk
