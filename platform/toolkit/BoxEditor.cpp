/*
 * Turns presses, moves and releases of the mouse into moved or resized boxes. mouseDown() picks a
 * handle or a box and records the start point and bounds, mouseMove() derives new bounds from them
 * through dragged(), and mouseUp() applies the last point and reports the edit. activeHandle_
 * marks a running gesture and is None outside one. moveBy() and resizeBy() fill in the same fields
 * and end in mouseUp(), so edits by code follow the same rules as the mouse.
 */
#include "platform/toolkit/BoxEditor.h"

#include <algorithm>
#include <stdexcept>

namespace qorv::tk {

BoxEditor::BoxEditor(std::string name) : Element(Kind::BoxEditor, std::move(name)) {}
BoxEditor::~BoxEditor() = default;

// Registered boxes belong to the old container, so they and the selection are dropped before the
// change.
void BoxEditor::setContainer(Element* c) {
    if (c == container_) return;
    clearBoxes();
    container_ = c;
}

void BoxEditor::setGrid(int g) {
    if (g < 1) throw std::invalid_argument("box editor grid below 1");
    grid_ = g;
}

// The parent is checked only once a container is set. Registering a box twice keeps one entry. The
// editor holds a plain pointer and does not own the box.
void BoxEditor::registerBox(Element& box) {
    if (container_ && box.parent() != container_)
        throw std::invalid_argument("box '" + box.name() + "' is not on the editor's container");
    if (!isRegistered(box)) boxes_.push_back(&box);
}

void BoxEditor::unregisterBox(Element& box) {
    boxes_.erase(std::remove(boxes_.begin(), boxes_.end(), &box), boxes_.end());
    // Removing the selected box also ends a gesture running on it, so later mouse calls do
    // nothing.
    if (selected_ == &box) {
        selected_ = nullptr;
        activeHandle_ = Handle::None;
        handlesChanged();
    }
}

bool BoxEditor::isRegistered(const Element& box) const {
    return std::find(boxes_.begin(), boxes_.end(), &box) != boxes_.end();
}

void BoxEditor::clearBoxes() {
    boxes_.clear();
    if (selected_) {
        selected_ = nullptr;
        activeHandle_ = Handle::None;
        handlesChanged();
    }
}

void BoxEditor::select(Element* box) {
    if (box && !isRegistered(*box)) throw std::invalid_argument("box '" + box->name() + "' is not registered");
    if (box == selected_) return;
    selected_ = box;
    handlesChanged();
}

std::vector<Rect> BoxEditor::handleRects() const {
    if (!selected_) return {};
    const Rect b = selected_->bounds();
    const int h = handleSize, half = handleSize / 2;
    // Handles are centred on the edges and middles: a box at left 10 with width 100 gets them at x
    // = 7, 57 and 107.
    const int xs[3] = {b.left - half, b.left + b.width / 2 - half, b.right() - half};
    const int ys[3] = {b.top - half, b.top + b.height / 2 - half, b.bottom() - half};
    // Clockwise from the top left corner, matching the Handle values.
    const int order[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    std::vector<Rect> out;
    for (const auto& o : order) out.push_back({xs[o[0]], ys[o[1]], h, h});
    return out;
}

BoxEditor::Handle BoxEditor::handleAt(Point p) const {
    // On a small box the handles overlap, and the first in Handle order wins.
    const auto rects = handleRects();
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(p)) return Handle(int(i));
    return Handle::None;
}

int BoxEditor::snap(int v) const {
    // Round to the nearest grid line, also for negative values.
    const int g = grid_;
    // The second remainder makes r non-negative for negative v. On a grid of 8, -5 has r = 3 and
    // goes to -8, -3 has r = 5 and goes to 0, and the halfway 12 goes up to 16.
    const int r = ((v % g) + g) % g;
    return r * 2 >= g ? v - r + g : v - r;
}

Rect BoxEditor::dragged(Point p) const {
    // The distance is taken from the start of the gesture, not from the last move, so rounding to
    // the grid does not add up over many moves.
    const int dx = p.x - dragStart_.x, dy = p.y - dragStart_.y;
    Rect r = startBounds_;
    int l = r.left, t = r.top, rr = r.right(), b = r.bottom();
    switch (activeHandle_) {
    case Handle::Move:
        return {snap(r.left + dx), snap(r.top + dy), r.width, r.height};
    case Handle::TopLeft: l += dx; t += dy; break;
    case Handle::Top: t += dy; break;
    case Handle::TopRight: rr += dx; t += dy; break;
    case Handle::Right: rr += dx; break;
    case Handle::BottomRight: rr += dx; b += dy; break;
    case Handle::Bottom: b += dy; break;
    case Handle::BottomLeft: l += dx; b += dy; break;
    case Handle::Left: l += dx; break;
    case Handle::None: return r;
    }
    l = snap(l);
    t = snap(t);
    rr = snap(rr);
    b = snap(b);
    // The dragged side stops where the box would become smaller than the minimum.
    if (rr - l < minSize_) {
        // With edges at 10 and 30 on a grid of 1, pulling the left one 25 to the right gives 35,
        // which is put back to 30 - 4 = 26.
        if (l != r.left) l = rr - minSize_;
        else rr = l + minSize_;
    }
    if (b - t < minSize_) {
        if (t != r.top) t = b - minSize_;
        else b = t + minSize_;
    }
    return {l, t, rr - l, b - t};
}

bool BoxEditor::mouseDown(Point p) {
    if (!enabled()) return false;
    // Handles are tried before boxes, because they stick out over the edge of the selected box and
    // may cover a neighbour.
    Handle h = handleAt(p);
    if (h == Handle::None) {
        Element* hit = nullptr;
        // This search settles whether a box is hit at all; with a container, the next loop decides
        // which one.
        for (auto it = boxes_.rbegin(); it != boxes_.rend(); ++it)
            if ((*it)->visible() && (*it)->bounds().contains(p)) {
                hit = *it;
                break;
            }
        // Boxes higher in z-order win, whatever the order of registration.
        if (hit && container_)
            for (auto it = container_->children().rbegin(); it != container_->children().rend(); ++it)
                if (isRegistered(**it) && (*it)->visible() && (*it)->bounds().contains(p)) {
                    hit = *it;
                    break;
                }
        if (!hit) {
            select(nullptr);
            return false;
        }
        select(hit);
        h = Handle::Move;
    }
    activeHandle_ = h;
    dragStart_ = p;
    // selected_ is set on both paths here, since handleAt() finds handles only while a box is
    // selected.
    startBounds_ = selected_->bounds();
    moved_ = false;
    return true;
}

void BoxEditor::mouseMove(Point p) {
    if (activeHandle_ == Handle::None || !selected_) return;
    const Rect r = dragged(p);
    if (r != selected_->bounds()) {
        selected_->setBounds(r);
        moved_ = true;
        handlesChanged();
    }
}

void BoxEditor::mouseUp(Point p) {
    if (activeHandle_ == Handle::None || !selected_) return;
    // Applying the release point makes a gesture complete even without a move in between, which
    // moveBy() and resizeBy() rely on.
    mouseMove(p);
    const Edit kind = activeHandle_ == Handle::Move ? Edit::Move : Edit::Resize;
    // The handle is cleared before the callback, so editing() is already false inside onEndEdit.
    activeHandle_ = Handle::None;
    Element* box = selected_;
    // A press and release without movement is a selection, not an edit.
    if (moved_ && onEndEdit) onEndEdit(*this, *box, kind);
    moved_ = false;
}

void BoxEditor::moveBy(Element& box, int dx, int dy) {
    select(&box);
    const Rect b = box.bounds();
    // Any start point would do, as only the difference counts. The target still snaps: on a grid
    // of 8, left 16 moved by 5 ends at 24.
    const Point start{b.left + b.width / 2, b.top + b.height / 2};
    activeHandle_ = Handle::Move;
    dragStart_ = start;
    startBounds_ = b;
    moved_ = false;
    mouseUp({start.x + dx, start.y + dy});
}

void BoxEditor::resizeBy(Element& box, Handle handle, int dx, int dy) {
    // None is -1 and Move is 8, both outside the eight rectangles indexed below.
    if (handle == Handle::None || handle == Handle::Move)
        throw std::invalid_argument("resizeBy needs one of the eight handles");
    select(&box);
    const Rect hr = handleRects()[std::size_t(handle)];
    const Point start{hr.left + hr.width / 2, hr.top + hr.height / 2};
    activeHandle_ = handle;
    dragStart_ = start;
    startBounds_ = box.bounds();
    moved_ = false;
    mouseUp({start.x + dx, start.y + dy});
}

void BoxEditor::handlesChanged() {
    notify(ChangeState);
    if (onHandlesChanged) onHandlesChanged(*this);
}

bool BoxEditor::assign(std::string_view p, const PropertyValue& v) {
    // Only the name is stored; container_ itself changes through setContainer().
    if (p == "Container") setOtherText("Container", v.text);
    else if (p == "Grid") setGrid(toInt(p, v));
    else return Element::assign(p, v);
    return true;
}

// Two boxes with the first selected read " boxes=2:a,b selected=a".
void BoxEditor::describeState(std::string& out) const {
    out += " boxes=" + std::to_string(boxes_.size());
    for (const Element* b : boxes_) out += (b == boxes_.front() ? ":" : ",") + b->name();
    if (selected_) out += " selected=" + selected_->name();
}

}  // namespace qorv::tk
