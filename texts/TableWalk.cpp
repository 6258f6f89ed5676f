/*
 * Hands the texts of one language to a sink as element, property and decoded text. In the caption,
 * hint, font and character set sections the whole key is the element and the property is fixed; in
 * the other sections and the extended entries the key carries both. Both kinds go through one
 * helper, which drops blank and excluded texts and picks the code page per element.
 */
#include "texts/TableWalk.h"

#include "texts/Encoding.h"

namespace qorv::texts {
namespace {

std::optional<int> storedCodePage(const TranslationTable& t, std::string_view key, int slot) {
    std::string name = t.text(Section::stCharSets, key, slot);
    // The key's own language 1 entry is tried before codePageOf turns to the window's entry.
    if (name.empty()) name = t.text(Section::stCharSets, key, 1);
    if (name.empty()) return std::nullopt;
    return codePageOfCharset(name);
}

void send(const TranslationTable& t, int slot, std::string_view element, std::string_view property,
          const std::string& raw, const TextSink& sink) {
    // A blank text never reaches the sink, so it clears nothing on the window; unlike message
    // lookups, there is no fallback to language 1.
    if (raw.empty() || t.isExcluded(element, property)) return;
    sink(element, property, decodeCodePage(raw, codePageOf(t, element, slot)));
}

// "lstDiag.Items" -> element "lstDiag", property "Items".
std::pair<std::string_view, std::string_view> splitKey(std::string_view key) {
    // The first dot splits, so "lblItem.Font.Size" gives "lblItem" and "Font.Size".
    const std::size_t dot = key.find('.');
    if (dot == std::string_view::npos) return {key, {}};
    return {key.substr(0, dot), key.substr(dot + 1)};
}

}  // namespace

int codePageOf(const TranslationTable& t, std::string_view key, int slot) {
    if (auto cp = storedCodePage(t, key, slot)) return *cp;
    if (auto cp = storedCodePage(t, t.className, slot)) return *cp;
    return 1252;
}

void walkTable(const TranslationTable& t, int slot, const TextSink& sink) {
    auto textOf = [slot](const TableEntry& e) -> const std::string& {
        // Static because the lambda returns a reference, which must outlive the call.
        static const std::string empty;
        return slot >= 1 && static_cast<std::size_t>(slot) <= e.texts.size() ? e.texts[slot - 1] : empty;
    };
    const std::pair<Section, std::string_view> plain[] = {
        {Section::stCaptions, "Caption"},
        {Section::stHints, "Hint"},
        {Section::stFonts, "Font.Name"},
        {Section::stCharSets, "Font.Charset"},
    };
    for (const auto& [section, property] : plain)
        for (const auto& e : t.entries(section)) send(t, slot, e.key, property, textOf(e), sink);
    for (Section section : {Section::stMultiLines, Section::stOtherStrings}) {
        for (const auto& e : t.entries(section)) {
            const auto [element, property] = splitKey(e.key);
            if (!property.empty()) send(t, slot, element, property, textOf(e), sink);
        }
    }
    for (const auto& x : t.extended) {
        const auto [element, property] = splitKey(x.identifier);
        // The slot is checked before it is used as index slot - 1.
        if (property.empty() || slot < 1 || static_cast<std::size_t>(slot) > x.values.size()) continue;
        send(t, slot, element, property, x.values[slot - 1], sink);
    }
}

}  // namespace qorv::texts
