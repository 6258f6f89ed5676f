#pragma once
// Layout files: the declarative description of a window class
// (resources/forms/<ClassName>.form; the format is in README.md).
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/Element.h"

namespace qorv::tk {

class Form;

// A layout that cannot be read, with the line it failed on.
class LayoutError : public std::runtime_error {
public:
    LayoutError(std::string source, int line, const std::string& message);
    const std::string& source() const { return source_; }
    int line() const { return line_; }

private:
    std::string source_;
    int line_;
};

// One parsed element of a layout, before it is built.
struct LayoutNode {
    std::string name;
    std::string kind;
    int line = 0;
    struct Property {
        std::string name;
        PropertyValue value;
        int line = 0;
    };
    std::vector<Property> properties;
    std::vector<LayoutNode> children;
};

// Parses layout text; the root is the form. Throws LayoutError.
LayoutNode parseLayout(std::string_view text, const std::string& source = "layout");
// Builds a parsed layout into a form whose class name equals the root's name.
// Unknown kinds, unknown properties, bad values and duplicate names throw LayoutError.
void buildLayout(Form& form, const LayoutNode& root, const std::string& source = "layout");
// An element of a kind by its layout name ("Label", "ImageButton", ...).
std::unique_ptr<Element> createElement(std::string_view kind, std::string name);

// The embedded layout text of a window class, if there is one (forms/<name>.form).
std::optional<std::string> findLayoutResource(std::string_view className);
// Registers the six built-in cursors (cursors/CURSOR_1 .. CURSOR_4, CURSOR_ZOOM,
// CURSOR_FIND as numbers 1..6) with the installed platform. Returns how many
// were found.
int registerBuiltinCursors();

}  // namespace qorv::tk
