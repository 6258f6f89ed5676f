#pragma once
// Edits boxes on a container: the boxes registered with the editor can be
// selected with the mouse, moved by dragging and resized by eight handles, one
// box at a time, on a grid. The end of every move or resize is reported.
// Points are in the container's client coordinates; the backend feeds the
// mouse in through mouseDown/mouseMove/mouseUp and draws handleRects().
#include <array>
#include <functional>
#include <vector>

#include "platform/toolkit/Element.h"

namespace qorv::tk {

class BoxEditor : public Element {
public:
    enum class Handle { None = -1, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left, Move };
    enum class Edit { Move, Resize };
    static constexpr int handleSize = 6;

    explicit BoxEditor(std::string name);
    ~BoxEditor() override;
    bool isVisual() const override { return false; }

    // The element whose children the boxes are (the parent of the boxes).
    Element* container() const { return container_; }
    void setContainer(Element* c);
    int grid() const { return grid_; }
    void setGrid(int g);
    int minBoxSize() const { return minSize_; }

    void registerBox(Element& box);
    void unregisterBox(Element& box);
    bool isRegistered(const Element& box) const;
    void clearBoxes();
    const std::vector<Element*>& boxes() const { return boxes_; }

    Element* selected() const { return selected_; }
    void select(Element* box);
    // Handle rectangles around the selected box (container coordinates), in the
    // order of the Handle values; empty when nothing is selected.
    std::vector<Rect> handleRects() const;
    Handle handleAt(Point p) const;

    // --- gestures ---
    // Returns true when the point hits a handle or a registered box (the editor
    // then owns the gesture); a press elsewhere clears the selection.
    bool mouseDown(Point p);
    void mouseMove(Point p);
    void mouseUp(Point p);
    bool editing() const { return activeHandle_ != Handle::None; }
    // A whole move or resize by code, as the operator would do it.
    void moveBy(Element& box, int dx, int dy);
    void resizeBy(Element& box, Handle handle, int dx, int dy);

    // Layout properties: Container (an element name), Grid.
    bool assign(std::string_view property, const PropertyValue& value) override;

    std::function<void(BoxEditor&, Element& box, Edit)> onEndEdit;
    // Any change of the selection or the handles (the backend redraws them).
    std::function<void(BoxEditor&)> onHandlesChanged;

protected:
    void describeState(std::string& out) const override;

private:
    int snap(int v) const;
    Rect dragged(Point p) const;
    void handlesChanged();

    Element* container_ = nullptr;
    int grid_ = 1;
    int minSize_ = 4;
    std::vector<Element*> boxes_;
    Element* selected_ = nullptr;
    Handle activeHandle_ = Handle::None;
    Point dragStart_;
    Rect startBounds_;
    bool moved_ = false;
};

}  // namespace qorv::tk
