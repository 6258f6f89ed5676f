#pragma once
// The base of every window element: a named node of a form's element tree with
// the state the workflow reads and writes (bounds, align, visible, enabled,
// texts, font, colour, tag, cursor) and the input events a backend feeds in.
//
// Geometry is the model's own: bounds are relative to the parent's client area,
// aligned children are placed by the parent, so every backend shows the same
// numbers. A backend attaches one ElementView per element and is told of every
// change; it never polls.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/Types.h"

namespace qorv::tk {

class Form;
class Element;
class PopupMenu;

enum class Kind {
    Form, Panel, GroupBox, Label, Button, ImageButton, Image, Shape, ListBox, ComboBox,
    ProgressBar, CheckBox, Memo, PopupMenu, MenuItem, Timer, BoxEditor
};
std::string_view kindName(Kind k);

// What changed; a backend updates only that part of its widget.
enum Change : unsigned {
    ChangeGeometry = 1u << 0,
    ChangeVisible = 1u << 1,
    ChangeEnabled = 1u << 2,
    ChangeText = 1u << 3,     // caption, hint, lines, items
    ChangeFont = 1u << 4,
    ChangeColor = 1u << 5,
    ChangeContent = 1u << 6,  // bitmap pixels, glyph, pen and brush
    ChangeState = 1u << 7,    // down, checked, selection, value
    ChangeZOrder = 1u << 8,
    ChangeCursor = 1u << 9,
    ChangeChildren = 1u << 10,
};

class ElementView {
public:
    virtual ~ElementView() = default;
    virtual void changed(Element& e, unsigned what) = 0;
};

// A value of a layout property or a translation entry: the text, and the list
// form for list-valued properties (Items, Lines).
struct PropertyValue {
    std::u16string text;
    std::vector<std::u16string> list;
    bool isList = false;
};

class Element {
public:
    Element(Kind kind, std::string name);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    Form* form() const { return form_; }
    Element* parent() const { return parent_; }
    // Children in z-order, back to front.
    const std::vector<Element*>& children() const { return children_; }
    // Visual elements take part in geometry; menus, timers and the box editor do not.
    virtual bool isVisual() const { return true; }

    // --- geometry (parent client coordinates) ---
    Rect bounds() const { return bounds_; }
    int left() const { return bounds_.left; }
    int top() const { return bounds_.top; }
    int width() const { return bounds_.width; }
    int height() const { return bounds_.height; }
    void setBounds(Rect r);
    void setLeft(int v) { setBounds({v, bounds_.top, bounds_.width, bounds_.height}); }
    void setTop(int v) { setBounds({bounds_.left, v, bounds_.width, bounds_.height}); }
    void setWidth(int v) { setBounds({bounds_.left, bounds_.top, v, bounds_.height}); }
    void setHeight(int v) { setBounds({bounds_.left, bounds_.top, bounds_.width, v}); }
    Align align() const { return align_; }
    void setAlign(Align a);
    // Which edges of the parent's client area a non-aligned element keeps its
    // distance to when the parent is resized: anchored left and right it
    // stretches, anchored right only it moves (left and top by default).
    struct Anchors {
        bool left = true, top = true, right = false, bottom = false;
        bool operator==(const Anchors&) const = default;
    };
    Anchors anchors() const { return anchors_; }
    void setAnchors(Anchors a) { anchors_ = a; }
    // The area children are placed in, relative to this element's own top left.
    // Children's bounds are relative to clientOrigin() (the form's client corner,
    // every other element's top left); clientRect() is where aligned children go.
    virtual Rect clientRect() const { return {0, 0, bounds_.width, bounds_.height}; }
    virtual Point clientOrigin() const { return {0, 0}; }
    int clientWidth() const { return clientRect().width; }
    int clientHeight() const { return clientRect().height; }
    // Screen coordinates of this element's top left corner and conversions of
    // points given relative to this element.
    Point screenOrigin() const;
    Rect screenRect() const;
    Point clientToScreen(Point p) const;
    Point screenToClient(Point p) const;
    // Places aligned children in this element's client area.
    void realign();
    // The topmost visible descendant under a point given relative to this element.
    Element* childAt(Point p, bool includeDisabled = true);

    // --- z-order ---
    void bringToFront();
    // Brings siblings to the front, the last one topmost; nothing happens when
    // they are already the frontmost in this order.
    static void bringToFront(std::initializer_list<Element*> elements);
    void sendToBack();

    // --- state ---
    bool visible() const { return visible_; }
    void setVisible(bool v);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    // Visible itself and all its parents.
    bool showing() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool v);
    // Enabled itself and all its parents, and the form is not disabled.
    bool effectivelyEnabled() const;
    // Showing and enabled: the operator can reach it.
    bool reachable() const { return showing() && effectivelyEnabled(); }
    const std::u16string& caption() const { return caption_; }
    void setCaption(const std::u16string& c);
    const std::u16string& hint() const { return hint_; }
    void setHint(const std::u16string& h);
    // Whether the hint pops up: the element's own ShowHint once set, else its
    // parent's (ParentShowHint), so a form with ShowHint shows every hint.
    bool showHint() const;
    void setShowHint(bool v);
    bool parentShowHint() const { return parentShowHint_; }
    void setParentShowHint(bool inherit);
    // Without a font of its own an element shows its parent's (ParentFont), and
    // follows it when the parent's font changes; setting any part of the font
    // gives the element its own, starting from the one it showed.
    const Font& font() const;
    void setFont(const Font& f);
    bool parentFont() const { return parentFont_; }
    void setParentFont(bool inherit);
    void setFontName(const std::u16string& n);
    void setFontSize(int points);
    void setFontBold(bool b);
    void setFontColor(Color c);
    // Labels, panels, group boxes and check boxes without a colour of their own
    // show their parent's (ParentColor); setting a colour makes it their own.
    Color color() const;
    void setColor(Color c);
    bool parentColor() const { return parentColor_; }
    void setParentColor(bool inherit);
    // The symbol painted beside the element's colour (labels, shapes and bars
    // draw it; other kinds keep it only).
    Cue cue() const { return cue_; }
    void setCue(Cue c);
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    int cursor() const { return cursor_; }
    void setCursor(int c);
    PopupMenu* popupMenu() const { return popupMenu_; }
    void setPopupMenu(PopupMenu* m) { popupMenu_ = m; }
    // Other named text properties ("About", "HelpFile", "HelpKeyword"): stored only.
    const std::u16string* otherText(std::string_view property) const;
    void setOtherText(std::string_view property, const std::u16string& v);

    // Sets a property by its layout name ("Caption", "Font.Size", "Align", ...).
    // Returns false for a property this kind does not have; throws
    // std::invalid_argument for a value that does not fit the property.
    virtual bool assign(std::string_view property, const PropertyValue& value);

    // --- events (set by the window's code) ---
    std::function<void(Element&)> onClick;
    std::function<void(Element&)> onDblClick;
    std::function<void(Element&, MouseButton, Shift, Point)> onMouseDown;
    std::function<void(Element&, MouseButton, Shift, Point)> onMouseUp;
    std::function<void(Element&, Shift, Point)> onMouseMove;
    // Before the element's popup menu opens; set handled to keep it closed.
    std::function<void(Element&, Point, bool& handled)> onContextPopup;
    // A dragged element is over this one; p is relative to this element.
    std::function<void(Element& self, Element& source, Point p, bool& accept)> onDragOver;
    // The drag of this element ended, over target (or nothing).
    std::function<void(Element& self, Element* target, Point p)> onEndDrag;
    std::function<void(Element&)> onResize;

    // --- input (what a backend or a test does as the operator) ---
    // Each does nothing and returns false while the element is not showing and
    // enabled, like a real window that cannot be reached.
    virtual bool click();
    bool doubleClick();
    bool mouseDown(MouseButton b, Point p, Shift s = {});
    bool mouseUp(MouseButton b, Point p, Shift s = {});
    bool mouseMove(Point p, Shift s = {});
    // Right-click at p (relative to the element): runs onContextPopup, then opens
    // the popup menu through the platform unless handled. Returns true if it opened.
    bool contextPopup(Point p);
    // Drag protocol for draggable elements (Shape with dragMode): the backend
    // reports the element under the pointer and the point relative to it.
    bool dragOver(Element& target, Point p);
    void endDrag(Element* target, Point p);

    // Name, kind and state as one line, e.g. `Label lblMessage visible=1 ... caption="Ready"`.
    virtual std::string describe() const;

    // --- backend side ---
    ElementView* view() const { return view_; }
    void setView(ElementView* v) { view_ = v; }

protected:
    void notify(unsigned what);
    // Adds the kind's own fields to describe().
    virtual void describeState(std::string& out) const;
    static int toInt(std::string_view property, const PropertyValue& v);
    static bool toBool(std::string_view property, const PropertyValue& v);
    static Color toColor(std::string_view property, const PropertyValue& v);
    virtual void boundsChanged() {}
    virtual void enabledChanged() {}
    virtual void visibleChanged() {}
    // Caption or font changed (labels that size themselves follow).
    virtual void textChanged() {}

private:
    friend class Form;
    void placeAligned();
    void followAnchors(int dw, int dh);
    // The shown font or colour changed: tell this element's view and those of
    // the children that inherit it.
    void fontChanged();
    void colorChanged();
    void showHintChanged();

    Kind kind_;
    std::string name_;
    Form* form_ = nullptr;
    Element* parent_ = nullptr;
    std::vector<Element*> children_;
    Rect bounds_{0, 0, 0, 0};
    Align align_ = Align::None;
    Anchors anchors_;
    bool visible_ = true;
    bool enabled_ = true;
    bool showHint_ = false;
    std::u16string caption_;
    std::u16string hint_;
    Font font_;
    Color color_ = colors::buttonFace;
    bool parentFont_ = true;
    bool parentColor_ = false;
    bool parentShowHint_ = true;
    Cue cue_ = Cue::None;
    long tag_ = 0;
    int cursor_ = cursors::Default;
    PopupMenu* popupMenu_ = nullptr;
    std::map<std::string, std::u16string, std::less<>> otherTexts_;
    ElementView* view_ = nullptr;
    bool aligning_ = false;
};

// Appends `key="text"` with the text in UTF-8 and quotes escaped.
void appendQuoted(std::string& out, std::string_view key, const std::u16string& text);

}  // namespace qorv::tk
