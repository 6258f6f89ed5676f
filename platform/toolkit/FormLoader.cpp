/*
 * Turns layout text into the elements of a form in two stages. parseLayout() reads the text line
 * by line into a tree of LayoutNode and knows only the syntax; buildLayout() then checks kinds,
 * nesting and properties while it creates each element and hands it to the form. References from
 * one element to another are resolved last, by name. Nodes and properties carry their line numbers
 * from the first stage to the second, so that a LayoutError from either can point into the source.
 */
#include "platform/toolkit/FormLoader.h"

#include <cctype>

#include "platform/toolkit/BoxEditor.h"
#include "platform/toolkit/Form.h"

namespace qorv::tk {

// A line of 0 means the error has no place in the text, and the number is left out: "X.form:12:
// message" against "X.form: message". The base class is initialised before source_, so the message
// is built before source is moved from.
LayoutError::LayoutError(std::string source, int line, const std::string& message)
    : std::runtime_error(source + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message),
      source_(std::move(source)),
      line_(line) {}

namespace {

// A reading position within one line. Each function below starts at i and leaves it behind what it
// consumed.
struct Cursor {
    std::string_view s;
    std::size_t i = 0;
    bool done() const { return i >= s.size(); }
    // The '\0' at the end lets callers compare with an expected character without testing done()
    // first.
    char peek() const { return done() ? '\0' : s[i]; }
    void skipSpace() {
        while (!done() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
};

// Four hex digits of a \u escape at c.i, or -1.
int hex4(const Cursor& c) {
    if (c.i + 4 > c.s.size()) return -1;
    int v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const char h = c.s[c.i + k];
        if (!std::isxdigit(static_cast<unsigned char>(h))) return -1;
        // Each digit shifts the earlier ones up by one hex place: "00e9" runs through 0, 0, 14 and
        // ends at 14 * 16 + 9 = 233.
        v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
    }
    return v;
}

// A double-quoted string with \" \\ \n \r \t \uXXXX escapes; adjacent strings join.
std::string readQuoted(Cursor& c, const std::string& src, int line) {
    std::string out;
    // Each round reads one quoted piece and the blanks after it, so "ab" "cd" gives abcd. The
    // cursor ends on the first character that is neither.
    while (c.peek() == '"') {
        ++c.i;
        while (true) {
            if (c.done()) throw LayoutError(src, line, "text without its closing quote");
            char ch = c.s[c.i++];
            if (ch == '"') break;
            if (ch != '\\') {
                out += ch;
                continue;
            }
            if (c.done()) throw LayoutError(src, line, "backslash at the end of the line");
            char e = c.s[c.i++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                // hex4() only looks ahead; the cursor is moved past the digits here once they are
                // known to be good.
                const int unit = hex4(c);
                if (unit < 0) throw LayoutError(src, line, "\\u needs four hex digits");
                c.i += 4;
                std::u16string units(1, char16_t(unit));
                // A character past U+FFFF comes as two escapes, its surrogate pair.
                if (unit >= 0xD800 && unit <= 0xDBFF && c.s.substr(c.i, 2) == "\\u") {
                    c.i += 2;
                    const int low = hex4(c);
                    if (low < 0) throw LayoutError(src, line, "\\u needs four hex digits");
                    c.i += 4;
                    units += char16_t(low);
                }
                out += toUtf8(units);
                break;
            }
            default: throw LayoutError(src, line, std::string("unknown escape \\") + e);
            }
        }
        c.skipSpace();
    }
    return out;
}

// Reads up to one of the stop characters and leaves the cursor on it, so the caller can check
// which one ended the text. Trailing blanks are cut from the result, which may be empty. With no
// stops it runs to the end of the line.
std::string readBare(Cursor& c, std::string_view stops) {
    const std::size_t start = c.i;
    while (!c.done() && stops.find(c.s[c.i]) == std::string_view::npos) ++c.i;
    std::string_view v = c.s.substr(start, c.i - start);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return std::string(v);
}

// The first character decides the form: '[' starts a list, a quote starts quoted text, anything
// else is a bare value. Only the list form sets isList and fills list; the others fill text.
PropertyValue readValue(Cursor& c, const std::string& src, int line) {
    PropertyValue v;
    c.skipSpace();
    if (c.peek() == '[') {
        ++c.i;
        v.isList = true;
        c.skipSpace();
        while (c.peek() != ']') {
            if (c.done()) throw LayoutError(src, line, "list without its closing ]");
            // A comma or bracket inside an item needs quotes: [a, "b,c"] has two items. An empty
            // list [] never enters the loop.
            std::string item = c.peek() == '"' ? readQuoted(c, src, line) : readBare(c, ",]");
            v.list.push_back(fromUtf8(item));
            c.skipSpace();
            if (c.peek() == ',') {
                ++c.i;
                c.skipSpace();
            } else if (c.peek() != ']') {
                throw LayoutError(src, line, "items of a list are separated by commas");
            }
        }
        ++c.i;
    } else if (c.peek() == '"') {
        v.text = fromUtf8(readQuoted(c, src, line));
    } else {
        // A bare value runs to the end of the line or to a comment after a blank
        // ("#102030" alone is a colour).
        std::string bare = readBare(c, "");
        // Starting at 1 keeps a '#' that opens the value. "#102030 # dark" is cut at the second
        // '#', and the blank left before it is removed below.
        for (std::size_t i = 1; i < bare.size(); ++i)
            if (bare[i] == '#' && (bare[i - 1] == ' ' || bare[i - 1] == '\t')) {
                bare = bare.substr(0, i);
                break;
            }
        while (!bare.empty() && (bare.back() == ' ' || bare.back() == '\t')) bare.pop_back();
        v.text = fromUtf8(bare);
        // Empty text has to be written as "" in quotes; the quoted branch accepts it.
        if (v.text.empty()) throw LayoutError(src, line, "a property needs a value");
    }
    c.skipSpace();
    // Reached after all three forms; a comment is the one thing that may follow a value.
    if (!c.done() && c.peek() != '#') throw LayoutError(src, line, "unexpected text after the value");
    return v;
}

// The dot is allowed for compound property names such as Font.Size.
bool isIdent(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.'; }

}  // namespace

LayoutNode parseLayout(std::string_view text, const std::string& src) {
    // The open objects, outermost first. The pointers lead into the children vectors and stay
    // valid because only the innermost object's vector grows: a sibling is added after the
    // previous one was popped, so no pointer into a vector is held when it reallocates.
    std::vector<LayoutNode*> stack;
    LayoutNode root;
    bool haveRoot = false;
    int lineNo = 0;
    std::size_t pos = 0;
    // The <= lets an empty text, or the empty rest after a final newline, pass through once as a
    // blank line; the tests for eol == text.size() then end the loop.
    while (pos <= text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        // Accepts CR LF line ends; the CR would otherwise become part of a bare value.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Cursor c{line};
        c.skipSpace();
        if (c.done() || c.peek() == '#') {
            if (eol == text.size()) break;
            continue;
        }
        std::string_view rest = line.substr(c.i);
        // The blank after the word is required, so a property whose name merely begins with
        // "object" is still read as a property.
        if (rest.substr(0, 7) == "object " || rest.substr(0, 7) == "object\t") {
            c.i += 7;
            c.skipSpace();
            std::string name = readBare(c, ":");
            if (c.peek() != ':' || name.empty())
                throw LayoutError(src, lineNo, "an element is declared as 'object <name>: <Kind>'");
            ++c.i;
            c.skipSpace();
            // Stops at '#', so a comment may follow the kind even without a blank.
            std::string kind = readBare(c, "#");
            for (char ch : name)
                if (!isIdent(ch)) throw LayoutError(src, lineNo, "'" + name + "' is no element name");
            if (kind.empty()) throw LayoutError(src, lineNo, "element '" + name + "' has no kind");
            LayoutNode node{name, kind, lineNo, {}, {}};
            if (stack.empty()) {
                if (haveRoot) throw LayoutError(src, lineNo, "a layout holds one form; '" + name + "' is a second");
                // root is filled before its address goes on the stack, and haveRoot stays set
                // after its 'end', which is how a second outermost object is noticed.
                root = std::move(node);
                haveRoot = true;
                stack.push_back(&root);
            } else {
                stack.back()->children.push_back(std::move(node));
                // The address is taken after the push, from the node's final place in the vector.
                stack.push_back(&stack.back()->children.back());
            }
        } else if (rest == "end" || rest.substr(0, 4) == "end " || rest.substr(0, 4) == "end#") {
            if (stack.empty()) throw LayoutError(src, lineNo, "'end' without an object");
            stack.pop_back();
        } else {
            if (stack.empty()) throw LayoutError(src, lineNo, "a property outside of any object");
            // The name ends at a blank, '=' or '#'. A line without '=' is refused below, which
            // also catches misspelt keywords.
            std::string key = readBare(c, "= \t#");
            for (char ch : key)
                if (!isIdent(ch)) throw LayoutError(src, lineNo, "'" + key + "' is no property name");
            c.skipSpace();
            if (key.empty() || c.peek() != '=') throw LayoutError(src, lineNo, "a property is written 'Name = value'");
            ++c.i;
            stack.back()->properties.push_back({key, readValue(c, src, lineNo), lineNo});
        }
        if (eol == text.size()) break;
    }
    if (!haveRoot) throw LayoutError(src, 0, "the layout declares no form");
    // Names the innermost object still open and the line that declared it, since the end of the
    // text would not show where the 'end' is wanted.
    if (!stack.empty()) throw LayoutError(src, stack.back()->line, "object '" + stack.back()->name + "' has no 'end'");
    return root;
}

// Kind names are matched exactly, including case, and an unknown one gives null for the caller to
// report. Form is not among them, so a form cannot be nested in a layout. A new element kind needs
// a line here before layouts can use it.
std::unique_ptr<Element> createElement(std::string_view kind, std::string name) {
    if (kind == "Panel") return std::make_unique<Panel>(std::move(name));
    if (kind == "GroupBox") return std::make_unique<GroupBox>(std::move(name));
    if (kind == "Label") return std::make_unique<Label>(std::move(name));
    if (kind == "Button") return std::make_unique<Button>(std::move(name));
    if (kind == "ImageButton") return std::make_unique<ImageButton>(std::move(name));
    if (kind == "Image") return std::make_unique<Image>(std::move(name));
    if (kind == "Shape") return std::make_unique<Shape>(std::move(name));
    if (kind == "ListBox") return std::make_unique<ListBox>(std::move(name));
    if (kind == "ComboBox") return std::make_unique<ComboBox>(std::move(name));
    if (kind == "ProgressBar") return std::make_unique<ProgressBar>(std::move(name));
    if (kind == "CheckBox") return std::make_unique<CheckBox>(std::move(name));
    if (kind == "Memo") return std::make_unique<Memo>(std::move(name));
    if (kind == "PopupMenu") return std::make_unique<PopupMenu>(std::move(name));
    if (kind == "MenuItem") return std::make_unique<MenuItem>(std::move(name));
    if (kind == "Timer") return std::make_unique<Timer>(std::move(name));
    if (kind == "BoxEditor") return std::make_unique<BoxEditor>(std::move(name));
    return nullptr;
}

namespace {

// Properties are set in the order written. An element refuses one in two ways, by returning false
// for an unknown name or by throwing for a bad value, and both become a LayoutError at the
// property's line.
void applyProperties(Element& e, const LayoutNode& node, const std::string& src) {
    for (const auto& p : node.properties) {
        bool known = false;
        try {
            known = e.assign(p.name, p.value);
        } catch (const std::exception& ex) {
            throw LayoutError(src, p.line, "element '" + node.name + "': " + ex.what());
        }
        if (!known)
            throw LayoutError(src, p.line,
                              std::string(kindName(e.kind())) + " '" + node.name + "' has no property " + p.name);
    }
}

void buildChildren(Form& form, Element& parent, const LayoutNode& node, const std::string& src) {
    for (const LayoutNode& child : node.children) {
        auto e = createElement(child.kind, child.name);
        if (!e) throw LayoutError(src, child.line, "'" + child.kind + "' is no element kind");
        const bool isItem = child.kind == "MenuItem";
        // One comparison covers both directions: a menu item belongs directly in a PopupMenu, and
        // a PopupMenu holds nothing else. A menu item inside another menu item is refused too,
        // since its parent is not a PopupMenu.
        if (isItem != (parent.kind() == Kind::PopupMenu))
            throw LayoutError(src, child.line,
                              isItem ? "menu item '" + child.name + "' must be inside a PopupMenu"
                                     : "'" + child.name + "' cannot be inside " + std::string(kindName(parent.kind())));
        if (!parent.isVisual() && parent.kind() != Kind::PopupMenu)
            throw LayoutError(src, child.line, "'" + parent.name() + "' cannot hold elements");
        Element* added = nullptr;
        try {
            // The element joins the form before its properties are set, so assign() already finds
            // it with a parent and a form. Duplicate names are found by adopt() and reported with
            // the line.
            added = &form.adopt(std::move(e), &parent);
        } catch (const std::invalid_argument& ex) {
            throw LayoutError(src, child.line, ex.what());
        }
        // An element's own properties come before its children, even those written after a nested
        // object in the text.
        applyProperties(*added, child, src);
        buildChildren(form, *added, child, src);
    }
}

// Searches depth first for the line of a property, to place errors found after the build. A result
// of 0 means not found, which lets the recursion go on to the next child and leaves the number out
// of a message.
int lineOf(const LayoutNode& node, std::string_view element, std::string_view property) {
    if (node.name == element)
        for (const auto& p : node.properties)
            if (p.name == property) return p.line;
    for (const auto& c : node.children)
        if (int l = lineOf(c, element, property)) return l;
    return 0;
}

}  // namespace

void buildLayout(Form& form, const LayoutNode& root, const std::string& src) {
    if (root.kind != "Form") throw LayoutError(src, root.line, "the outermost object must be a Form");
    // Guards against a layout stored under the wrong name: the root object has to carry the form's
    // class name.
    if (root.name != form.className())
        throw LayoutError(src, root.line, "layout of '" + root.name + "' loaded into a form of class '" +
                                              form.className() + "'");
    applyProperties(form, root, src);
    buildChildren(form, form, root, src);
    // References between elements, now that all of them exist.
    for (Element* e : form.elements()) {
        if (const std::u16string* menu = e->otherText("PopupMenu")) {
            // Null both for an absent name and for an element of another kind, so either is
            // reported as a missing menu.
            auto* m = form.find<PopupMenu>(toUtf8(*menu));
            if (!m)
                throw LayoutError(src, lineOf(root, e->name(), "PopupMenu"),
                                  "element '" + e->name() + "': no popup menu '" + toUtf8(*menu) + "'");
            e->setPopupMenu(m);
        }
        if (auto* b = dynamic_cast<BoxEditor*>(e)) {
            if (const std::u16string* c = b->otherText("Container")) {
                // element() also accepts the form's class name, so the container can be the form
                // itself.
                Element* target = form.element(toUtf8(*c));
                if (!target || !target->isVisual())
                    throw LayoutError(src, lineOf(root, e->name(), "Container"),
                                      "box editor '" + e->name() + "': no container '" + toUtf8(*c) + "'");
                b->setContainer(target);
            }
        }
    }
}

}  // namespace qorv::tk
