#pragma once
// A window: the root of an element tree, the owner of its elements, and the
// state of a top-level window (caption, frame, client size, modal result,
// owner, close query, key preview, minimum-size hook).
//
// A window class either derives from Form and calls loadLayout() in its
// constructor, or holds the result of loadForm("TfrmX"). Elements are then
// found once by name: `auto& lbl = form.get<Label>("lblMessage");`.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/Element.h"
#include "platform/toolkit/Elements.h"

namespace qorv::tk {

using WindowHandle = std::uintptr_t;

// Thrown when code asks a form for an element its layout does not have, or for
// one of another kind.
class ElementNotFound : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// Which edge or corner the operator drags while resizing a window.
enum class SizingEdge { None, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

class Form : public Element {
public:
    enum class BorderStyle { Sizeable, Single, Dialog, None, ToolWindow };
    enum class CloseAction { None, Hide, Free };

    explicit Form(std::string className);
    ~Form() override;

    const std::string& className() const { return name(); }

    // Builds the element tree from resources/forms/<className>.form. Throws
    // LayoutError when the layout is missing or wrong.
    void loadLayout();
    // Builds the element tree from layout text (the gallery and tests use this).
    void loadLayout(std::string_view layoutText);
    bool loading() const { return loading_; }

    // --- elements by name ---
    Element* element(std::string_view name);
    template <class T>
    T* find(std::string_view name) {
        return dynamic_cast<T*>(element(name));
    }
    template <class T>
    T& get(std::string_view name) {
        Element* e = element(name);
        if (!e) throw ElementNotFound("form " + className() + " has no element '" + std::string(name) + "'");
        T* t = dynamic_cast<T*>(e);
        if (!t)
            throw ElementNotFound("element '" + std::string(name) + "' of form " + className() + " is a " +
                                  std::string(kindName(e->kind())));
        return *t;
    }
    // Creates an element at run time under parent (the form when null).
    template <class T>
    T& add(std::string name, Element* parent = nullptr) {
        auto owned = std::make_unique<T>(std::move(name));
        T& ref = *owned;
        adopt(std::move(owned), parent ? parent : this);
        return ref;
    }
    // Takes ownership of an element and hangs it under parent. Throws
    // std::invalid_argument for a duplicate name.
    Element& adopt(std::unique_ptr<Element> e, Element* parent);
    // Every element name of the form, the form's own class name first, then in
    // creation order.
    std::vector<std::string> elementNames() const;
    // All elements in creation order (the form itself not included).
    std::vector<Element*> elements() const;

    // Sets a text property by element name for the translation tables. Known
    // properties: Caption, Hint, Font.Name, Font.Size, Font.Charset, Items and
    // Lines (one line per CR LF); any other name is stored as a generic text.
    // The form's class name addresses the form. False when the element is absent
    // or the value does not fit (a font size that is no number).
    bool applyText(std::string_view elementName, std::string_view property, const std::u16string& value);

    // --- frame and geometry; bounds() are the outer bounds on the screen ---
    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle b);
    // Width of the frame on each side and of the caption bar.
    struct Frame {
        int left, top, right, bottom;
    };
    Frame frame() const;
    Rect clientRect() const override;
    void setClientSize(int width, int height);
    int minWidth() const { return minWidth_; }
    int minHeight() const { return minHeight_; }
    // Minimum outer size applied to every resize (0 = none).
    void setMinSize(int width, int height);
    // The operator drags an edge or corner to the proposed outer bounds:
    // onSizing may change them, then the minimum size holds the dragged edge at
    // the limit, then the bounds are set. Returns the bounds that came out.
    Rect userResize(SizingEdge edge, Rect proposed);
    std::function<void(Form&, SizingEdge, Rect& proposed)> onSizing;

    // --- showing ---
    // Showing a form creates its window in the platform.
    void show();
    void hide();
    // Runs the form modally (nested loop) and returns its modal result.
    int showModal();
    bool modal() const { return modal_; }
    // Set by the platform around a modal loop.
    void setModalState(bool m) { modal_ = m; }
    int modalResult() const { return modalResult_; }
    // A non-zero result ends a modal loop.
    void setModalResult(int r);
    // Asks the form to close (close box, Escape, code): onCloseQuery may refuse;
    // otherwise a modal form gets result Cancel when it has none, and the form
    // is hidden. Returns true when it closed.
    bool close();
    std::function<void(Form&, bool& canClose)> onCloseQuery;
    std::function<void(Form&, CloseAction&)> onClose;
    std::function<void(Form&)> onShow;
    std::function<void(Form&)> onHide;

    // --- keys ---
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool k) { keyPreview_ = k; }
    // A key pressed in the window. With key preview the form's onKeyDown sees it
    // first and may clear it (key = 0). Escape then presses the cancel button,
    // Return the default button. Returns false when the form is not reachable.
    bool keyDown(int key, Shift s = {});
    std::function<void(Form&, int& key, Shift)> onKeyDown;
    // The two halves of keyDown() for a backend that lets the focused widget
    // see the key in between: the preview returns the key left over (0 when the
    // form swallowed it); dialogKey() presses the cancel or default button.
    int previewKey(int key, Shift s = {});
    bool dialogKey(int key);

    Element* activeControl() const { return activeControl_; }
    void setActiveControl(Element* e);

    // --- ownership between windows ---
    Form* owner() const { return owner_; }
    void setOwner(Form* f) { owner_ = f; }
    WindowHandle ownerHandle() const { return ownerHandle_; }
    void setOwnerHandle(WindowHandle h) { ownerHandle_ = h; }
    bool stayOnTop() const { return stayOnTop_; }
    void setStayOnTop(bool s) { stayOnTop_ = s; }
    // The window handle the platform gave this form (0 until first shown).
    WindowHandle handle() const { return handle_; }
    void setHandle(WindowHandle h) { handle_ = h; }

    bool assign(std::string_view property, const PropertyValue& value) override;
    Point clientOrigin() const override;
    // describe() of the form and every element, one line each, in tree order.
    std::string describeAll() const;

protected:
    void describeState(std::string& out) const override;
    void visibleChanged() override;

private:
    friend class Element;
    // After a layout was built: aligns every container, sizes labels, starts timers.
    void finishLoading();
    void forget(Element* e);

    std::vector<std::unique_ptr<Element>> owned_;
    std::map<std::string, Element*, std::less<>> byName_;
    BorderStyle borderStyle_ = BorderStyle::Sizeable;
    int minWidth_ = 0;
    int minHeight_ = 0;
    bool loading_ = false;
    bool modal_ = false;
    int modalResult_ = mr::None;
    bool keyPreview_ = false;
    bool stayOnTop_ = false;
    Element* activeControl_ = nullptr;
    Form* owner_ = nullptr;
    WindowHandle ownerHandle_ = 0;
    WindowHandle handle_ = 0;
};

// Creates a form of a class from its embedded layout.
std::unique_ptr<Form> loadForm(std::string_view className);

}  // namespace qorv::tk
