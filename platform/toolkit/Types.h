#pragma once
// Value types shared by every element: points, rectangles, colours, fonts and the
// small enumerations of input and alignment.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/unicode/Unicode.h"

namespace qorv::tk {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Bounds as left, top, width, height (the element model's own form).
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool contains(Point p) const { return p.x >= left && p.x < right() && p.y >= top && p.y < bottom(); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A colour is either a plain RGB value or one of the system colours, which keep
// their identity so that "window background" is distinguishable from a grey that
// happens to look the same.
class Color {
public:
    enum class System : std::uint8_t { None, WindowBackground, ButtonFace, WindowText };

    constexpr Color() = default;
    static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return Color((std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b, System::None);
    }
    static constexpr Color system(System s) { return Color(systemRgb(s), s); }

    constexpr std::uint8_t r() const { return std::uint8_t(rgb_ >> 16); }
    constexpr std::uint8_t g() const { return std::uint8_t(rgb_ >> 8); }
    constexpr std::uint8_t b() const { return std::uint8_t(rgb_); }
    constexpr std::uint32_t rgbValue() const { return rgb_; }
    constexpr System systemColor() const { return system_; }
    friend constexpr bool operator==(const Color&, const Color&) = default;

    // "lime", "clLime", "window", "btnface", "#RRGGBB"; nothing for unknown names.
    static std::optional<Color> fromName(std::string_view name);
    // The name fromName() understands ("lime", "window", "#102030").
    std::string name() const;

private:
    constexpr Color(std::uint32_t rgb, System s) : rgb_(rgb), system_(s) {}
    static constexpr std::uint32_t systemRgb(System s) {
        switch (s) {
        case System::WindowBackground: return 0xFFFFFF;
        case System::ButtonFace: return 0xF0F0F0;
        case System::WindowText: return 0x000000;
        case System::None: break;
        }
        return 0;
    }
    std::uint32_t rgb_ = 0;
    System system_ = System::None;
};

namespace colors {
inline constexpr Color black = Color::rgb(0, 0, 0);
inline constexpr Color white = Color::rgb(255, 255, 255);
inline constexpr Color red = Color::rgb(255, 0, 0);
inline constexpr Color lime = Color::rgb(0, 255, 0);
inline constexpr Color green = Color::rgb(0, 128, 0);
inline constexpr Color yellow = Color::rgb(255, 255, 0);
inline constexpr Color blue = Color::rgb(0, 0, 255);
inline constexpr Color navy = Color::rgb(0, 0, 128);
inline constexpr Color aqua = Color::rgb(0, 255, 255);
inline constexpr Color fuchsia = Color::rgb(255, 0, 255);
inline constexpr Color silver = Color::rgb(192, 192, 192);
inline constexpr Color gray = Color::rgb(128, 128, 128);
inline constexpr Color maroon = Color::rgb(128, 0, 0);
inline constexpr Color olive = Color::rgb(128, 128, 0);
inline constexpr Color teal = Color::rgb(0, 128, 128);
inline constexpr Color purple = Color::rgb(128, 0, 128);
inline constexpr Color window = Color::system(Color::System::WindowBackground);
inline constexpr Color buttonFace = Color::system(Color::System::ButtonFace);
inline constexpr Color windowText = Color::system(Color::System::WindowText);
}  // namespace colors

struct Font {
    std::u16string name = u"Arial";
    int size = 8;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Color color = colors::windowText;
    std::u16string charset = u"DEFAULT_CHARSET";
    // A size in pixels when the layout gave one (Height = -n); 0 means use size.
    int pixelHeight = 0;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class Align { None, Top, Bottom, Left, Right, Client };

// A symbol drawn on an element whose colour carries a meaning, so that the
// meaning does not rest on telling colours apart: a tick, an exclamation mark or
// a cross, each a different outline even in grey.
enum class Cue { None, Tick, Exclamation, Cross };
std::string_view cueName(Cue c);
// "tick", "exclamation", "cross", "none"; nothing for other names.
std::optional<Cue> cueFromName(std::string_view name);
enum class TextAlign { Left, Right, Center };
enum class MouseButton { Left, Right, Middle };

// Modifier state of a mouse or key event.
struct Shift {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool left = false;
    bool right = false;
    bool doubleClick = false;
};

// Virtual key codes the windows react to (values of the Windows key set, so that
// code reads like the key tables operators know).
namespace keys {
inline constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Escape = 0x1B, Space = 0x20;
inline constexpr int Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Delete = 0x2E;
inline constexpr int F1 = 0x70;
}  // namespace keys

// Modal results of forms and buttons.
namespace mr {
inline constexpr int None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7,
                     All = 8, NoToAll = 9, YesToAll = 10;
}  // namespace mr

// Cursor numbers: 0 default, positive numbers are registered cursors, the
// negative ones the standard shapes.
namespace cursors {
inline constexpr int Default = 0, Arrow = -2, Cross = -3, HourGlass = -11, HandPoint = -21, SizeAll = -22;
}  // namespace cursors

// UTF-8 <-> UTF-16 for layouts, descriptions and messages.
inline std::u16string fromUtf8(std::string_view s) { return unicode::utf16FromUtf8(s, unicode::kQuestionMark); }
inline std::string toUtf8(std::u16string_view s) { return unicode::utf8FromUtf16(s, unicode::kQuestionMark); }

}  // namespace qorv::tk
