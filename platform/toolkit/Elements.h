#pragma once
// The element kinds of the windows. Each class holds exactly the state the
// window code reads and writes; the backend renders it. The form (Form.h) and
// the box editor (BoxEditor.h) have their own headers.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Element.h"

namespace qorv::tk {

// A container with an optional bevel and caption; use it to group and align.
class Panel : public Element {
public:
    enum class Bevel { None, Raised, Lowered };
    explicit Panel(std::string name, Kind k = Kind::Panel);
    Bevel bevelOuter() const { return bevelOuter_; }
    Bevel bevelInner() const { return bevelInner_; }
    int bevelWidth() const { return bevelWidth_; }
    int borderWidth() const { return borderWidth_; }
    void setBevelOuter(Bevel b);
    void setBevelInner(Bevel b);
    void setBevelWidth(int w);
    void setBorderWidth(int w);
    TextAlign alignment() const { return alignment_; }
    void setAlignment(TextAlign a);
    Rect clientRect() const override;
    bool assign(std::string_view property, const PropertyValue& value) override;

protected:
    void describeState(std::string& out) const override;

private:
    Bevel bevelOuter_ = Bevel::Raised;
    Bevel bevelInner_ = Bevel::None;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TextAlign alignment_ = TextAlign::Center;
};

// A framed container with a caption on its top edge.
class GroupBox : public Element {
public:
    explicit GroupBox(std::string name);
    static constexpr int captionInset = 15;
    static constexpr int frameInset = 2;
    Rect clientRect() const override;
    bool assign(std::string_view property, const PropertyValue& value) override;
};

// A text; transparent labels show their parent's background.
class Label : public Element {
public:
    enum class Layout { Top, Center, Bottom };
    explicit Label(std::string name);
    bool transparent() const { return transparent_; }
    void setTransparent(bool t);
    TextAlign alignment() const { return alignment_; }
    void setAlignment(TextAlign a);
    Layout layout() const { return layout_; }
    void setLayout(Layout l);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool w);
    // With autoSize the label takes the size of its text (measured by the platform)
    // whenever caption or font change.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool a);
    void adjustSize();
    bool assign(std::string_view property, const PropertyValue& value) override;

protected:
    void describeState(std::string& out) const override;
    void textChanged() override { adjustSize(); }

private:
    bool transparent_ = false;
    TextAlign alignment_ = TextAlign::Left;
    Layout layout_ = Layout::Top;
    bool wordWrap_ = false;
    bool autoSize_ = false;
};

// A push button with a caption. A non-zero modal result closes a modal form.
class Button : public Element {
public:
    explicit Button(std::string name, Kind k = Kind::Button);
    int modalResult() const { return modalResult_; }
    void setModalResult(int r) { modalResult_ = r; }
    bool isDefault() const { return default_; }
    void setDefault(bool d) { default_ = d; }
    bool isCancel() const { return cancel_; }
    void setCancel(bool c) { cancel_ = c; }
    // Gives this button the keyboard focus of its form.
    void setFocus();
    bool focused() const;
    bool click() override;
    bool assign(std::string_view property, const PropertyValue& value) override;

protected:
    void describeState(std::string& out) const override;

private:
    int modalResult_ = mr::None;
    bool default_ = false;
    bool cancel_ = false;
};

// A button showing a glyph. With two glyphs the bitmap holds the enabled image
// in its left half and the disabled image in its right half. With a group index
// the button toggles: down buttons of one group exclude each other, and with
// allowAllUp a down button goes up again when clicked.
class ImageButton : public Button {
public:
    explicit ImageButton(std::string name);
    const std::shared_ptr<const Bitmap>& glyph() const { return glyph_; }
    void setGlyph(std::shared_ptr<const Bitmap> g, int numGlyphs = 2);
    int numGlyphs() const { return numGlyphs_; }
    // The part of the glyph shown in the current enabled state.
    Rect glyphRect() const;
    int groupIndex() const { return groupIndex_; }
    void setGroupIndex(int g) { groupIndex_ = g; }
    bool allowAllUp() const { return allowAllUp_; }
    void setAllowAllUp(bool a) { allowAllUp_ = a; }
    bool down() const { return down_; }
    // Setting a grouped button down puts the others of its group up.
    void setDown(bool d);
    bool flat() const { return flat_; }
    void setFlat(bool f);
    bool click() override;
    bool assign(std::string_view property, const PropertyValue& value) override;

protected:
    void describeState(std::string& out) const override;

private:
    std::shared_ptr<const Bitmap> glyph_;
    int numGlyphs_ = 1;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool down_ = false;
    bool flat_ = false;
};

// Shows a bitmap it shares with the window's code: the code writes rows into the
// bitmap and calls bitmapChanged(); nothing is copied per frame.
class Image : public Element {
public:
    explicit Image(std::string name);
    const std::shared_ptr<Bitmap>& bitmap() const { return bitmap_; }
    void setBitmap(std::shared_ptr<Bitmap> b);
    // The pixels (or size) of the shared bitmap changed.
    void bitmapChanged();
    // Counts bitmapChanged() calls; lets tests see that a frame was shown.
    std::uint64_t frameCount() const { return frames_; }
    bool stretch() const { return stretch_; }
    void setStretch(bool s);
    bool proportional() const { return proportional_; }
    void setProportional(bool p);
    bool center() const { return center_; }
    void setCenter(bool c);
    // Transparent images leave pixels of the transparent colour unpainted.
    bool transparent() const { return transparent_; }
    void setTransparent(bool t);
    Color transparentColor() const { return transparentColor_; }
    void setTransparentColor(Color c);
    // Where the bitmap is drawn inside the element: proportional stretch keeps the
    // proportions (and, like the classic component, only shrinks unless stretch is
    // set); center centres the result.
    Rect displayRect() const;
    bool assign(std::string_view property, const PropertyValue& value) override;

protected:
    void describeState(std::string& out) const override;

private:
    std::shared_ptr<Bitmap> bitmap_;
    std::uint64_t frames_ = 0;
    bool stretch_ = false;
    bool proportional_ = false;
    bool center_ = false;
    bool transparent_ = false;
    Color transparentColor_ = colors::white;
};

// A rectangle or rounded rectangle outline, optionally filled; the operator can
// drag it when draggable.
class Shape : public Element {
public:
    enum class Form_ { Rectangle, RoundRect };
    enum class PenStyle { Solid, Dash, Dot, DashDot, Clear };
    enum class BrushStyle { Solid, Clear };
    explicit Shape(std::string name);
    Form_ shape() const { return shape_; }
    void setShape(Form_ s);
    Color penColor() const { return penColor_; }
    void setPenColor(Color c);
    PenStyle penStyle() const { return penStyle_; }
    void setPenStyle(PenStyle s);
    int penWidth() const { return penWidth_; }
    void setPenWidth(int w);
    BrushStyle brushStyle() const { return brushStyle_; }
    void setBrushStyle(BrushStyle s);
    Color brushColor() const { return brushColor_; }
    void setBrushColor(Color c);
    bool draggable() const { return draggable_; }
    void setDraggable(bool d) { draggable_ = d; }
    bool assign(std::string_view property, const PropertyValue& value) override;

protected:
    void describeState(std::string& out) const override;

private:
    Form_ shape_ = Form_::Rectangle;
    Color penColor_ = colors::black;
    PenStyle penStyle_ = PenStyle::Solid;
    int penWidth_ = 1;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    Color brushColor_ = colors::white;
    bool draggable_ = false;
};

// Lines of text, each with an object of the caller's (a number or pointer value).
class ListBox : public Element {
public:
    explicit ListBox(std::string name);
    struct Line {
        std::u16string text;
        std::intptr_t object = 0;
        Cue cue = Cue::None;  // a symbol before the text (a line's severity)
    };
    const std::vector<Line>& lines() const { return lines_; }
    int count() const { return int(lines_.size()); }
    int addLine(const std::u16string& text, std::intptr_t object = 0, Cue cue = Cue::None);
    // Both replace all lines and change nothing when the lines are those shown
    // (a list refreshed on every frame costs nothing while it stays the same).
    void setLines(const std::vector<std::u16string>& texts);
    void setLines(std::span<const Line> lines);
    void clear();
    // -1 when nothing is selected.
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int i);
    // The operator selects line i (a click on it): selection, then onClick.
    bool selectLine(int i);
    bool assign(std::string_view property, const PropertyValue& value) override;

protected:
    void describeState(std::string& out) const override;

private:
    std::vector<Line> lines_;
    int itemIndex_ = -1;
};

// A drop-down list of items with a text, a value and an optional 16 x 16 icon.
class ComboBox : public Element {
public:
    explicit ComboBox(std::string name);
    struct Item {
        std::u16string text;
        int value = 0;
        std::shared_ptr<const Bitmap> icon;
    };
    const std::vector<Item>& items() const { return items_; }
    int count() const { return int(items_.size()); }
    int addItem(const std::u16string& text, int value = 0, std::shared_ptr<const Bitmap> icon = {});
    void setItems(std::vector<Item> items);
    // Replaces the texts, keeping values and icons of the first lines (translation).
    void setItemTexts(const std::vector<std::u16string>& texts);
    void clear();
    int itemIndex() const { return itemIndex_; }
    // -1 clears the selection; an index out of range throws std::out_of_range.
    void setItemIndex(int i);
    // The operator picks item i: selection, then onChange.
    bool selectItem(int i);
    std::function<void(Element&)> onChange;
    bool assign(std::string_view property, const PropertyValue& value) override;

protected:
    void describeState(std::string& out) const override;

private:
    std::vector<Item> items_;
    int itemIndex_ = -1;
};

// A bar from min to max with a bar colour and a text drawn over it.
class ProgressBar : public Element {
public:
    explicit ProgressBar(std::string name);
    int min() const { return min_; }
    int max() const { return max_; }
    int position() const { return position_; }
    void setRange(int min, int max);
    // Clamped to min..max.
    void setPosition(int p);
    Color barColor() const { return barColor_; }
    void setBarColor(Color c);
    Color backgroundColor() const { return color(); }
    // Elements drawn in front of a bar (limit marks) must not strike through its
    // text: the text goes centred when that covers none of the spans (x ranges
    // relative to the bar, [first, second)), otherwise to the nearest place
    // inside the bar, keeping gap pixels clear on each side, that covers none.
    // Returns the left of the text.
    static int captionLeft(int barWidth, int textWidth, const std::vector<std::pair<int, int>>& marks, int gap = 3);
    bool assign(std::string_view property, const PropertyValue& value) override;

protected:
    void describeState(std::string& out) const override;

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    Color barColor_ = colors::navy;
};

class CheckBox : public Element {
public:
    explicit CheckBox(std::string name);
    bool checked() const { return checked_; }
    // Setting the state by code does not fire onClick.
    void setChecked(bool c);
    // The operator's click toggles, then onClick runs.
    bool click() override;
    bool assign(std::string_view property, const PropertyValue& value) override;

protected:
    void describeState(std::string& out) const override;

private:
    bool checked_ = false;
};

// Multi-line read-only or editable text.
class Memo : public Element {
public:
    explicit Memo(std::string name);
    const std::vector<std::u16string>& lines() const { return lines_; }
    void setLines(std::vector<std::u16string> l);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool r) { readOnly_ = r; }
    bool assign(std::string_view property, const PropertyValue& value) override;

protected:
    void describeState(std::string& out) const override;

private:
    std::vector<std::u16string> lines_;
    bool readOnly_ = true;
};

class MenuItem;

// A context menu; its entries are its MenuItem children.
class PopupMenu : public Element {
public:
    explicit PopupMenu(std::string name);
    bool isVisual() const override { return false; }
    std::vector<MenuItem*> items() const;
    // The element the menu was last opened on.
    Element* popupComponent() const { return popupComponent_; }
    // Opens the menu at a screen point through the platform; returns the item
    // chosen (already clicked) or nothing.
    MenuItem* popup(Point screen, Element* component = nullptr);
    std::function<void(PopupMenu&)> onPopup;

private:
    Element* popupComponent_ = nullptr;
};

// An entry of a popup menu; its caption may carry an & accelerator.
class MenuItem : public Element {
public:
    explicit MenuItem(std::string name);
    bool isVisual() const override { return false; }
    bool checked() const { return checked_; }
    void setChecked(bool c);
    PopupMenu* menu() const;
    bool click() override;
    bool assign(std::string_view property, const PropertyValue& value) override;

private:
    bool checked_ = false;
};

// Runs onTimer every interval ms while enabled, through the platform's timers.
// A timer of a form starts once the form's layout is loaded.
class Timer : public Element {
public:
    explicit Timer(std::string name);
    ~Timer() override;
    bool isVisual() const override { return false; }
    int interval() const { return interval_; }
    void setInterval(int ms);
    std::function<void(Timer&)> onTimer;
    // One tick (what the platform calls when the period elapsed). A tick that
    // arrives while the previous one still runs (nested pumping) is dropped.
    void fire();
    // (Re)arms the platform timer from interval and enabled.
    void restart();
    bool assign(std::string_view property, const PropertyValue& value) override;

protected:
    void describeState(std::string& out) const override;
    void enabledChanged() override { restart(); }

private:
    void stop();
    int interval_ = 1000;
    bool running_ = false;
    int timerId_ = 0;
};

}  // namespace qorv::tk
