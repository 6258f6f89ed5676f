/*
 * Reads the stored layout into a table, writes it back and looks texts up. Parsing passes over the
 * lines more than once: they are first cut and their endings checked, then the language names are
 * taken from qvTable, and last the sections and entries are checked in file order against those
 * languages. The first fault ends the parse with a message and no partial table. Lookups are
 * linear searches through a section's entries.
 */
#include "texts/TranslationTable.h"

#include <algorithm>
#include <set>

namespace qorv::texts {
namespace {

// Same order as enum Section: the position here is the enum value, the index into
// TranslationTable::sections and the order the parser demands.
constexpr std::array<std::string_view, kSectionCount> kSectionNames = {
    "stCaptions",     "stHints",  "stDisplayLabels", "stFonts",       "stMultiLines",
    "stDlgsCaptions", "stStrings", "stOtherStrings", "stLocales",     "stCollections",
    "stCharSets",
};
// These continue the numbering after the eleven: qvTable is 11, qvExtended 12 and qvExcluded 13.
// readEntry relies on these positions.
constexpr std::array<std::string_view, 3> kOwnSections = {"qvTable", "qvExtended", "qvExcluded"};

// Stored texts keep every line on one line: CR and LF travel as 0x19 and 0x1A.
constexpr char kStoredCr = '\x19';
constexpr char kStoredLf = '\x1A';

// One byte replaces one byte, so the length stays the same. This runs after the line has been
// split, since real CR or LF bytes would have ended it.
std::string restoreBreaks(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c == kStoredCr) c = '\r';
        else if (c == kStoredLf) c = '\n';
    }
    return out;
}

// The inverse of restoreBreaks, needed before writing because a raw break inside a text would end
// its line.
std::string storeBreaks(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c == '\r') c = kStoredCr;
        else if (c == '\n') c = kStoredLf;
    }
    return out;
}

// Gives at least one field, so fields[0] exists even for an empty line. A closing delimiter yields
// an empty last field: "Ok<01>A<01>B<01>" gives "Ok", "A", "B" and "".
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(kLanguageDelimiter, start);
        if (at == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

// The texts of an entry: what lies between the delimiters. The delimiter after the
// last text is optional (a text reaches to the next delimiter or the line end).
std::vector<std::string> textsOf(const std::vector<std::string_view>& fields, std::size_t first) {
    std::vector<std::string> texts;
    for (std::size_t i = first; i < fields.size(); ++i) texts.push_back(restoreBreaks(fields[i]));
    // Drops just one empty text, the one made by the closing delimiter. "k<01>A<01><01>" splits
    // into "k", "A", "", "" and keeps "A" and "", so a blank second language survives; without
    // this step the line would count three texts and be refused for two languages.
    if (texts.size() > 0 && fields.size() > first && fields.back().empty()) texts.pop_back();
    return texts;
}

// A line without its CR LF, numbered from 1 for messages. The text is a view into the parsed
// bytes, not a copy.
struct Line {
    std::size_t number;
    std::string_view text;
};

// Serves a single run: lines, table and text count build up in the members and are never reset.
class Parser {
public:
    explicit Parser(std::string_view bytes) : bytes_(bytes) {}

    // The order matters: the later steps work on the lines cut first, and readSections needs the
    // language count that readOwnTableSection sets.
    ParseResult run() {
        if (bytes_.empty()) return fail("the table is empty");
        if (!splitLines()) return fail(error_);
        if (!readOwnTableSection()) return fail(error_);
        if (!readSections()) return fail(error_);
        ParseResult result;
        result.table = std::move(table_);
        return result;
    }

private:
    ParseResult fail(std::string message) {
        ParseResult r;
        r.error = std::move(message);
        return r;
    }

    // Returns false in every case, so a caller can record the fault and leave in one statement.
    bool error(const Line& line, const std::string& what) {
        error_ = "line " + std::to_string(line.number) + ": " + what;
        return false;
    }

    bool splitLines() {
        std::size_t start = 0;
        std::size_t number = 1;
        while (start < bytes_.size()) {
            const std::size_t end = bytes_.find_first_of("\r\n", start);
            if (end == std::string_view::npos) {
                error_ = "line " + std::to_string(number) + " is not ended by CR LF";
                return false;
            }
            // The end test stands before the look at the next byte, so a CR as the very last byte
            // is reported rather than read past.
            if (bytes_[end] == '\n' || end + 1 == bytes_.size() || bytes_[end + 1] != '\n') {
                error_ = "line " + std::to_string(number) + " has a lone " +
                         (bytes_[end] == '\n' ? "LF" : "CR") + " (lines end with CR LF)";
                return false;
            }
            const std::string_view text = bytes_.substr(start, end - start);
            if (text.find('\0') != std::string_view::npos) {
                error_ = "line " + std::to_string(number) + " holds a NUL byte";
                return false;
            }
            lines_.push_back({number, text});
            start = end + 2;
            ++number;
        }
        return true;
    }

    // Compares the whole line, so an entry whose key equals a section name is still an entry,
    // because a delimiter follows its key.
    static bool isSectionName(std::string_view s) {
        return std::find(kSectionNames.begin(), kSectionNames.end(), s) != kSectionNames.end() ||
               std::find(kOwnSections.begin(), kOwnSections.end(), s) != kOwnSections.end();
    }

    // The language names come from our trailing qvTable section, but every entry
    // before it is checked against them, so that section is read first.
    bool readOwnTableSection() {
        // Takes the first qvTable wherever it stands; readSections later refuses one that is out
        // of place.
        auto it = std::find_if(lines_.begin(), lines_.end(),
                               [](const Line& l) { return l.text == "qvTable"; });
        // Without the section the defaults of TranslationTable stay: two languages and no class
        // name.
        if (it == lines_.end()) return true;
        for (++it; it != lines_.end() && !isSectionName(it->text); ++it) {
            const auto fields = splitFields(it->text);
            const auto values = textsOf(fields, 1);
            // A repeated property is not refused; the last line wins.
            if (fields[0] == "ClassName") {
                if (values.size() != 1 || values[0].empty())
                    return error(*it, "ClassName needs exactly one class name");
                table_.className = values[0];
            } else if (fields[0] == "Languages") {
                if (values.empty()) return error(*it, "Languages names no language");
                // Catches a blank name before the closing delimiter, as in
                // "Languages<01>English<01><01>", which gives "English" and "".
                if (std::any_of(values.begin(), values.end(), [](const std::string& v) { return v.empty(); }))
                    return error(*it, "Languages has an empty language name");
                table_.languageNames = values;
            } else {
                return error(*it, "unknown table property '" + std::string(fields[0]) + "'");
            }
        }
        return true;
    }

    bool readSections() {
        std::size_t next = 0;      // index of the next expected section
        int current = -1;          // section being read; 11.. are our own sections
        std::set<std::string, std::less<>> keys;
        for (const Line& line : lines_) {
            if (line.text.empty()) return error(line, "empty line");
            if (isSectionName(line.text)) {
                const int index = sectionIndex(line.text);
                if (index < static_cast<int>(kSectionCount)) {
                    if (next >= kSectionCount)
                        return error(line, "section " + std::string(line.text) + " after the last section " +
                                               std::string(kSectionNames[kSectionCount - 1]));
                    // Also refuses a repeated section, since next has already moved past it. With
                    // the check for the end below, each of the eleven appears exactly once.
                    if (index != static_cast<int>(next))
                        return error(line, "section " + std::string(line.text) + " out of order, expected " +
                                               std::string(kSectionNames[next]));
                    ++next;
                } else {
                    if (next < kSectionCount)
                        return error(line, "section " + std::string(line.text) + " before section " +
                                               std::string(kSectionNames[next]));
                    // Our sections may be skipped but not repeated or reversed: qvExtended (12)
                    // after qvExcluded (13) fails. The first one passes because current is then
                    // 10.
                    if (index <= current)
                        return error(line, "section " + std::string(line.text) + " out of order");
                }
                current = index;
                // Keys must be unique within a section only; a control can have both a caption and
                // a hint under one key.
                keys.clear();
                continue;
            }
            if (current < 0)
                return error(line, "expected section stCaptions, found '" + std::string(line.text) + "'");
            if (!readEntry(line, current, keys)) return false;
        }
        // Reached when the file ends early; next then names the first section not seen.
        if (next < kSectionCount) {
            error_ = "section " + std::string(kSectionNames[next]) + " is missing";
            return false;
        }
        return true;
    }

    static int sectionIndex(std::string_view s) {
        for (std::size_t i = 0; i < kSectionCount; ++i)
            if (kSectionNames[i] == s) return static_cast<int>(i);
        for (std::size_t i = 0; i < kOwnSections.size(); ++i)
            if (kOwnSections[i] == s) return static_cast<int>(kSectionCount + i);
        return -1;
    }

    // Checks one line against the section it stands in and adds it to the table. The keys are
    // those already read in that section.
    bool readEntry(const Line& line, int section, std::set<std::string, std::less<>>& keys) {
        const auto fields = splitFields(line.text);
        const std::string key(fields[0]);
        const std::string sectionName(section < static_cast<int>(kSectionCount)
                                          ? kSectionNames[section]
                                          : kOwnSections[section - kSectionCount]);
        if (section == static_cast<int>(kSectionCount)) return true;  // qvTable, read before
        if (section == static_cast<int>(kSectionCount) + 2) {        // qvExcluded
            if (fields.size() != 1) return error(line, "an excluded property is a key without texts");
            // The search for a dot comes first and also rules out an empty key, for which front()
            // and back() would be undefined.
            if (key.find('.') == std::string::npos || key.front() == '.' || key.back() == '.')
                return error(line, "excluded property '" + key + "' is not element.property");
            table_.excluded.push_back(key);
            return true;
        }
        if (key.empty()) return error(line, "entry without a key in " + sectionName);
        // A line without any delimiter lands here, for example a misspelled section name.
        if (fields.size() < 2)
            return error(line, "'" + key + "' in " + sectionName + " is neither a section name nor an entry");
        if (!keys.insert(key).second) return error(line, "duplicate key '" + key + "' in " + sectionName);
        const std::size_t languages = table_.languageCount();
        // Every entry holds a text per language, given or not; a long Languages
        // line over many short entries must not turn a small file into a huge
        // table. A written text costs at least its delimiter, so a sound file
        // never comes near twice its size in texts.
        textSlots_ += languages;
        // Tested before the texts are resized, so the refusal comes before the memory is taken. A
        // file of 1000 bytes may hold 2000 texts: with 300 languages, six entries make 1800 and
        // the seventh, at 2100, is refused.
        if (textSlots_ > 2 * bytes_.size())
            return error(line, "the entries would hold more texts for " + std::to_string(languages) +
                                   " languages than a file of " + std::to_string(bytes_.size()) + " bytes carries");
        if (section == static_cast<int>(kSectionCount) + 1) {  // qvExtended
            // Three fields mean that a delimiter follows the type, even if no value does:
            // "id<01>Integer<01>" is accepted with blank values.
            if (fields.size() < 3 || fields[1].empty())
                return error(line, "extended entry '" + key + "' has no value type");
            auto values = textsOf(fields, 2);
            if (values.size() > languages)
                return error(line, "extended entry '" + key + "' has " + std::to_string(values.size()) +
                                       " values for " + std::to_string(languages) + " languages");
            values.resize(languages);
            table_.extended.push_back({key, std::string(fields[1]), std::move(values)});
            return true;
        }
        auto texts = textsOf(fields, 1);
        if (texts.size() > languages)
            return error(line, "'" + key + "' in " + sectionName + " has " + std::to_string(texts.size()) +
                                   " texts for " + std::to_string(languages) + " languages");
        // Languages left out at the end become empty texts, so every entry of a parsed table has
        // exactly languageCount() texts. Too many were refused above, so nothing is cut off here.
        texts.resize(languages);
        table_.sections[section].push_back({key, std::move(texts)});
        return true;
    }

    // Not owned: the caller's buffer must outlive the parser, as lines_ points into it too. The
    // finished table holds its own copies.
    std::string_view bytes_;
    // Running total over all sections, extended entries included.
    std::size_t textSlots_ = 0;
    std::vector<Line> lines_;
    TranslationTable table_;
    std::string error_;
};

// Puts a delimiter before each text and one after the last: key "Ok" with "A" and "" becomes
// "Ok<01>A<01><01>", from which textsOf gets both texts back.
void appendLine(std::string& out, std::string_view key, const std::vector<std::string>& texts) {
    out += key;
    for (const auto& t : texts) {
        out += kLanguageDelimiter;
        out += storeBreaks(t);
    }
    out += kLanguageDelimiter;
    out += "\r\n";
}

}  // namespace

std::string_view sectionName(Section s) { return kSectionNames[static_cast<std::size_t>(s)]; }

// The pointer goes into the section's vector, so it is valid only until that vector changes or the
// table goes.
const TableEntry* TranslationTable::find(Section s, std::string_view key) const {
    for (const auto& e : entries(s))
        if (e.key == key) return &e;
    return nullptr;
}

std::string TranslationTable::text(Section s, std::string_view key, int slot) const {
    const TableEntry* e = find(s, key);
    if (!e || slot < 1 || static_cast<std::size_t>(slot) > e->texts.size()) return {};
    return e->texts[slot - 1];
}

bool TranslationTable::isExcluded(std::string_view element, std::string_view property) const {
    // Compares without building the joined string. The length test comes first and keeps the index
    // of the dot in range: "lblItem.Caption" has 15 characters, 7 + 1 + 7. Case counts.
    return std::any_of(excluded.begin(), excluded.end(), [&](const std::string& x) {
        return x.size() == element.size() + 1 + property.size() && x.starts_with(element) &&
               x[element.size()] == '.' && x.ends_with(property);
    });
}

std::string TranslationTable::serialize() const {
    std::string out;
    // Section names are written even for empty sections, because the parser demands all eleven.
    for (std::size_t i = 0; i < kSectionCount; ++i) {
        out += kSectionNames[i];
        out += "\r\n";
        for (const auto& e : sections[i]) appendLine(out, e.key, e.texts);
    }
    out += "qvTable\r\n";
    // Left out when empty, since the parser refuses a ClassName line with a blank name.
    if (!className.empty()) appendLine(out, "ClassName", {className});
    appendLine(out, "Languages", languageNames);
    if (!extended.empty()) {
        out += "qvExtended\r\n";
        for (const auto& x : extended) {
            // The value type takes the first field after the identifier, ahead of the values,
            // where readEntry expects it.
            std::vector<std::string> fields{x.valueType};
            fields.insert(fields.end(), x.values.begin(), x.values.end());
            appendLine(out, x.identifier, fields);
        }
    }
    if (!excluded.empty()) {
        out += "qvExcluded\r\n";
        // No delimiter here: the parser takes an excluded property only as a line of one field.
        for (const auto& x : excluded) out += x + "\r\n";
    }
    return out;
}

ParseResult parseTable(std::string_view bytes) { return Parser(bytes).run(); }

// Views the same bytes as characters without copying them.
ParseResult parseTable(std::span<const std::uint8_t> bytes) {
    return parseTable(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace qorv::texts
