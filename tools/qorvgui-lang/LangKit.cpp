/*
 * Turns the built-in text tables into translator messages and turns a translated PO back into the
 * bytes of a language file. Messages and tables are joined by one context string: messagesOf
 * writes it, and targetsOf maps it back to the table entry it came from. Texts leave a table
 * through toPoText and return through encode, each with the code page that codePageFor gives for
 * that column. checkPo compares a PO with freshly built messages and finally runs
 * buildLanguageFile on it, so texts that cannot be encoded show up in the same list.
 */
#include "tools/qorvgui-lang/LangKit.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <map>
#include <optional>
#include <set>

#include "resources/Resources.h"
#include "texts/Encoding.h"
#include "texts/LanguageFile.h"
#include "texts/TableWalk.h"

namespace qorv::lang {
namespace {

using texts::Section;
using texts::TranslationTable;

// The order here is the order of the tables, and so of the messages and the written file. Each
// name also forms the resource path in builtInTables.
constexpr const char* kClasses[] = {"TfrmCommonStrings", "TfrmAcquisition", "TfrmUnavailabilityReason",
                                    "TfrmZoom"};
// Takes the section's place in the context of an extended entry, which has no section of its own.
constexpr const char* kExtendedName = "qvExtended";

// Every class without a case of its own, TfrmCommonStrings among them, falls through to the shared
// texts.
std::string windowName(const std::string& cls) {
    if (cls == "TfrmAcquisition") return "the acquisition window";
    if (cls == "TfrmUnavailabilityReason") return "the unavailability dialog";
    if (cls == "TfrmZoom") return "the zoom window";
    return "the library's shared texts";
}

// The kind of an element from its name's type prefix.
std::string kindOf(const std::string& element) {
    // The match is case-sensitive, and no prefix here begins another one, so the order of the
    // pairs does not affect the result.
    static const std::pair<const char*, const char*> kPrefixes[] = {
        {"cmd", "button"},    {"lbl", "label"},       {"grp", "group box"}, {"mnu", "menu entry"},
        {"chk", "check box"}, {"pan", "panel"},       {"img", "image"},     {"shp", "shape"},
        {"cmb", "combo box"}, {"lst", "list"},        {"pb", "progress bar"}, {"Memo", "text box"},
        {"Label", "label"},   {"Panel", "panel"},     {"pop", "popup menu"},
    };
    for (const auto& [prefix, kind] : kPrefixes)
        if (element.starts_with(prefix)) return kind;
    // Only the translator's comment depends on the kind, so an unlisted prefix merely gives a
    // vaguer sentence.
    return "element";
}

bool among(int n, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), n) != set.end(); }

// Gives the number after "IDS_", or -1 when there is none: "IDS_62" gives 62, while "IDS_VERSION"
// makes std::stoi throw and gives -1. The lists in messageUse hold no negative number, so -1
// matches none of them.
int idsNumber(const std::string& key) {
    if (!key.starts_with("IDS_")) return -1;
    try {
        return std::stoi(key.substr(4));
    } catch (...) {
        return -1;
    }
}

// Where a message text appears, for the translator.
std::string messageUse(const std::string& cls, const std::string& key) {
    // Numbers have a meaning only within their class: 8 is a scanner error in TfrmCommonStrings
    // but a prompt in TfrmAcquisition. That is why the class is tested before the number.
    const int n = idsNumber(key);
    if (cls == "TfrmCommonStrings") {
        // Compared as a whole key, because idsNumber gives -1 for it and it would otherwise be
        // described as the name of an object.
        if (key == "IDS_VERSION") return "Version of the language file: must stay 1.";
        if (among(n, {0})) return "Scanner error told to the host; \" 0x\" and the driver's detail code follow it.";
        if (among(n, {8})) return "Scanner error told to the host; the status as 8 hexadecimal digits follows at once.";
        if (among(n, {1, 2, 3, 4, 5, 6, 7, 42, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81}))
            return "Scanner or driver error told to the host; \" (\", the scanner operation and \")\" follow it.";
        if (among(n, {62})) return "Error of an exported function told to the host; %s is the parameter's name.";
        if (among(n, {24, 25, 27, 28, 32, 61, 66, 67})) return "Error of an exported function told to the host.";
        if (among(n, {64, 65})) return "Reason why a finger is missing, chosen by the operator in a reason chooser.";
        // Catches every key not listed above, so a new error text needs its number in one of the
        // lists to get the right description.
        return "Name of a scanned object, hand or finger. Object captions are built as \"<finger> - <hand>\", "
               "for example \"Flat thumb - Right\".";
    }
    if (cls == "TfrmAcquisition") {
        if (among(n, {0, 61})) return "Error told to the host when the acquisition cannot go on.";
        if (among(n, {18, 70, 79})) return "Error box when the segmentation library fails.";
        if (among(n, {8, 71, 72, 73, 74, 75, 76, 77, 78}))
            return "Prompt or status line in the message area while the operator acquires; address the "
                   "operator in the imperative.";
        if (among(n, {16, 17, 69})) return "Question of a confirmation box with the buttons Yes and No.";
        if (among(n, {51}))
            return "Warning box when a slap is accepted while a missing finger has no unavailability reason.";
        if (among(n, {54, 68})) return "Tool tip of the button that cancels (single mode) or breaks the sequence.";
        if (among(n, {5, 6, 29, 30, 31, 32, 33, 34, 35, 43, 44, 45}))
            return "Line of the diagnostics list; written in capitals like the other lines.";
        if (among(n, {1, 2, 7, 36, 37, 38, 39, 40, 41, 42, 46, 48, 49, 50}))
            return "Help text of a diagnostic, shown in an information box with OK.";
        if (among(n, {9, 25, 27, 52, 53})) return "Evaluation result in the message area.";
        if (among(n, {20})) return "Segment label of a finger that is not known.";
        if (among(n, {55, 56})) return "The two states of a segment's find label (the finger is placed by hand).";
        return "Slap segmentation verdict in the message area; keep it to the lines of the English.";
    }
    return "Text of " + windowName(cls) + ".";
}

// A key without a dot is returned whole, since find gives npos and substr then takes everything;
// "a.b.c" gives "a".
std::string elementOf(const std::string& key) { return key.substr(0, key.find('.')); }

std::string commentOf(const TranslationTable& t, Section s, const std::string& key) {
    // An element equal to the class name stands for the window itself, which turns "Caption of the
    // label ..." into "Title of ...".
    const std::string& cls = t.className;
    const std::string element = elementOf(key);
    // "the label lblContrast of the acquisition window", or the window itself.
    const std::string subject =
        element == cls ? windowName(cls) : "the " + kindOf(element) + " " + element + " of " + windowName(cls);
    switch (s) {
    case Section::stCaptions:
        return element == cls ? "Title of " + windowName(cls) + "." : "Caption of " + subject + ".";
    case Section::stHints: return "Tool tip of " + subject + ".";
    case Section::stFonts: return "Font face of " + subject + "; keep it unless the language needs another.";
    case Section::stCharSets:
        return "Character set of the texts of " + subject +
               " (ANSI_CHARSET: Windows-1252); the texts of this language are written in it.";
    case Section::stDlgsCaptions:
        // The four listed keys are titles; any other key of this section is described as a button.
        return key == "Warning" || key == "Error" || key == "Information" || key == "Confirm"
                   ? "Title of a message box."
                   : "Button of a message box; & marks the accelerator letter.";
    case Section::stStrings: return messageUse(cls, key);
    default: return "Text of " + subject + ".";
    }
}

// Strings and message-box texts belong to no single element, so the class name is looked up for
// them; other sections use the element before the first dot. Slots count from 1: slot 1 is the
// English in texts[0], slot 2 the translation in texts[1].
int codePageFor(const TranslationTable& t, Section s, const std::string& key, int slot) {
    const bool ownText = s != Section::stStrings && s != Section::stDlgsCaptions;
    return texts::codePageOf(t, ownText ? elementOf(key) : t.className, slot);
}

// Decodes stored bytes to UTF-8 and drops a CR only when an LF follows, so a lone CR survives.
// encode goes the other way and puts the CR back.
std::string toPoText(const std::string& stored, int codePage) {
    std::string u = texts::toUtf8(texts::decodeCodePage(stored, codePage));
    std::string out;
    for (std::size_t i = 0; i < u.size(); ++i) {
        if (u[i] == '\r' && i + 1 < u.size() && u[i + 1] == '\n') continue;
        out.push_back(u[i]);
    }
    return out;
}

// messagesOf and targetsOf must both build their contexts here. If the two differed, a translation
// would no longer find its entry, and existing PO files are matched by this string as well.
std::string contextOf(const std::string& cls, const std::string& section, const std::string& key) {
    return cls + "|" + section + "|" + key;
}

// printf conversions in order, "%%" included.
std::vector<std::string> placeholders(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        // Steps over flags, width, precision and length modifiers up to the conversion letter: in
        // "%5.2f of %s" the results are "%5.2f" and "%s". A "%" with no conversion character after
        // it is not recorded.
        std::size_t j = i + 1;
        while (j < s.size() && std::string_view("-+ #0123456789.lhzjt").find(s[j]) != std::string_view::npos) ++j;
        if (j < s.size()) {
            out.push_back(s.substr(i, j - i + 1));
            // Continues behind the conversion character. Without this, the second "%" of "%%d"
            // would start a false "%d".
            i = j;
        }
    }
    return out;
}

// The tables' backslash escapes, sorted.
std::vector<std::string> escapes(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '\\') continue;
        out.push_back(s.substr(i, 2));
        // Skips the escaped character, so that an escaped backslash followed by "n" is not also
        // counted as a line-break escape.
        ++i;
    }
    // Sorting lets a translation move its escapes to other places while their kinds and numbers
    // must still agree.
    std::sort(out.begin(), out.end());
    return out;
}

// The accelerator characters of a caption ("&Close" -> "C"); "&&" is a plain "&".
std::vector<std::u16string> accelerators(const std::string& s) {
    // Works on UTF-16 units, so that an accented letter of the basic plane is one character and
    // not several UTF-8 bytes.
    const std::u16string w = texts::fromUtf8(s);
    std::vector<std::u16string> out;
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        if (w[i] != u'&') continue;
        if (w[i + 1] == u'&') {
            // Skips both signs of the pair: "Save && &Exit" yields only the "e" of "Exit".
            ++i;
            continue;
        }
        // Lower case makes "&Close" and "&cut" both yield "c", which lets checkPo see them as the
        // same accelerator.
        out.push_back(std::u16string(1, static_cast<char16_t>(std::towlower(w[i + 1]))));
        ++i;
    }
    return out;
}

// UTF-8 (line breaks "\n") to the stored bytes of `codePage` (CR LF); nothing when a
// character has no byte there.
std::optional<std::string> encode(const std::string& text, int codePage) {
    std::string withCrLf;
    for (char c : text) {
        // Expects bare LF line breaks as toPoText produces them; each LF gets a CR in front.
        if (c == '\n') withCrLf += '\r';
        withCrLf += c;
    }
    iconv_t cd = iconv_open(("CP" + std::to_string(codePage)).c_str(), "UTF-8");
    // A code page unknown to iconv gives the same empty result as an unencodable character, so the
    // caller reports both alike.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Leaves room for two output bytes per input byte plus 16: a text of 10 bytes gets a buffer of
    // 36.
    std::string out(withCrLf.size() * 2 + 16, '\0');
    char* src = withCrLf.data();
    std::size_t srcLeft = withCrLf.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // iconv returns -1 when it meets a character the code page lacks, and any input left over
    // means the text was not fully converted. Either way no partial text is returned.
    if (r == static_cast<std::size_t>(-1) || srcLeft != 0) return std::nullopt;
    // dstLeft is the unused rest of the buffer, so this cuts the padding zeros off.
    out.resize(out.size() - dstLeft);
    return out;
}

// Where a translation has to be written. The table pointer is borrowed from the vector given to
// targetsOf, so that vector must outlive the target and must not be resized meanwhile.
struct Target {
    TranslationTable* table;
    Section section;
    bool extended;
    std::string key;
};

std::map<std::string, Target> targetsOf(std::vector<TranslationTable>& tables) {
    std::map<std::string, Target> out;
    for (auto& t : tables) {
        for (std::size_t s = 0; s < texts::kSectionCount; ++s) {
            const auto section = static_cast<Section>(s);
            for (const auto& e : t.sections[s])
                out[contextOf(t.className, std::string(texts::sectionName(section)), e.key)] = {&t, section, false,
                                                                                               e.key};
        }
        // The section stored here is only a filler; code that reads a target has to test extended
        // first.
        for (const auto& x : t.extended)
            out[contextOf(t.className, kExtendedName, x.identifier)] = {&t, Section::stCaptions, true, x.identifier};
    }
    return out;
}

// Fuzzy and empty entries count as untranslated: buildLanguageFile passes over them silently,
// while checkPo reports them.
bool usable(const PoEntry& e) { return !e.fuzzy && !e.msgstr.empty(); }

}  // namespace

std::vector<TranslationTable> builtInTables() {
    std::vector<TranslationTable> out;
    for (const char* cls : kClasses) {
        const auto bytes = res::find(std::string("texts/") + cls + ".sil");
        // A resource that is absent, or does not parse, is left out, and the remaining tables are
        // still returned.
        if (!bytes) continue;
        auto parsed = texts::parseTable(*bytes);
        if (!parsed.table) continue;
        // The class name comes from the list and not from the parsed data, so contexts and
        // windowName comparisons rest on the same spelling.
        parsed.table->className = cls;
        out.push_back(std::move(*parsed.table));
    }
    return out;
}

std::vector<Message> messagesOf(const std::vector<TranslationTable>& tables) {
    std::vector<Message> out;
    for (const auto& t : tables) {
        for (std::size_t s = 0; s < texts::kSectionCount; ++s) {
            const auto section = static_cast<Section>(s);
            for (const auto& e : t.sections[s]) {
                // An entry without English gives the translator nothing to work from and becomes
                // no message.
                if (e.texts.empty() || e.texts[0].empty()) continue;
                Message m;
                m.context = contextOf(t.className, std::string(texts::sectionName(section)), e.key);
                m.className = t.className;
                m.section = section;
                m.key = e.key;
                // Slot 1 is the code page of the English column, the one texts[0] is stored in.
                m.english = toPoText(e.texts[0], codePageFor(t, section, e.key, 1));
                m.comment = commentOf(t, section, e.key);
                // Tested on the converted English, with the same function that checkPo later uses
                // to compare placeholders.
                m.cFormat = !placeholders(m.english).empty();
                out.push_back(std::move(m));
            }
        }
        for (const auto& x : t.extended) {
            if (x.values.empty() || x.values[0].empty()) continue;
            Message m;
            m.context = contextOf(t.className, kExtendedName, x.identifier);
            m.className = t.className;
            // section keeps its default value for these messages, so checks that depend on the
            // section must also look at this flag.
            m.extended = true;
            m.key = x.identifier;
            m.english = x.values[0];
            m.comment = "Font size in points of " + elementOf(x.identifier) + " (" + windowName(t.className) +
                        "); a whole number.";
            out.push_back(std::move(m));
        }
    }
    return out;
}

// The declared charset has to stay UTF-8, since toPoText delivers the msgids in it.
std::string potHeader() {
    return "Project-Id-Version: QORVGUI\n"
           "Report-Msgid-Bugs-To: \n"
           "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\n"
           "Last-Translator: FULL NAME <EMAIL@ADDRESS>\n"
           "Language-Team: LANGUAGE <LL@li.org>\n"
           "Language: \n"
           "MIME-Version: 1.0\n"
           "Content-Type: text/plain; charset=UTF-8\n"
           "Content-Transfer-Encoding: 8bit\n";
}

// Fills only context, msgid, comment and format flag; the translation is left for the translator.
std::vector<PoEntry> potEntries() {
    std::vector<PoEntry> out;
    for (const Message& m : messagesOf(builtInTables())) {
        PoEntry e;
        e.context = m.context;
        e.msgid = m.english;
        e.comment = m.comment;
        e.cFormat = m.cFormat;
        out.push_back(std::move(e));
    }
    return out;
}

// Works on its own copy of the built-in tables and fills their second column. Entries are placed
// in two passes over the PO, because the code page of a text may depend on a character set that
// comes later in it.
BuildResult buildLanguageFile(const PoFile& po, const std::string& languageName) {
    BuildResult result;
    std::vector<TranslationTable> tables = builtInTables();
    for (auto& t : tables)
        if (t.languageNames.size() >= 2) t.languageNames[1] = languageName;
    // Points into tables, which must therefore keep its size until the bytes are written.
    const auto targets = targetsOf(tables);

    // Character sets first: they decide how every other text is written.
    auto place = [&](const PoEntry& e, bool charsets) {
        auto it = targets.find(e.context);
        // An unknown context or an unusable entry is no problem here; the second column simply
        // keeps what the built-in table has.
        if (it == targets.end() || !usable(e)) return;
        const Target& target = it->second;
        // Lets each entry through in exactly one of the two passes. Extended entries carry a
        // filler section and always go with the second pass.
        if ((target.section == Section::stCharSets && !target.extended) != charsets) return;
        TranslationTable& t = *target.table;
        if (target.extended) {
            for (auto& x : t.extended)
                if (x.identifier == target.key) x.values[1] = e.msgstr;
            return;
        }
        std::string stored = e.msgstr;
        if (!charsets) {
            // Slot 2 is the translation's column, whose character sets the first pass has already
            // written.
            const int page = codePageFor(t, target.section, target.key, 2);
            const auto bytes = encode(e.msgstr, page);
            if (!bytes) {
                // Records the problem and goes on with the next entry, so one run gathers all
                // texts that cannot be written.
                result.problems.push_back({e.context, "has a character that code page " + std::to_string(page) +
                                                          " (its character set) cannot hold"});
                return;
            }
            stored = *bytes;
        }
        for (auto& entry : t.sections[static_cast<std::size_t>(target.section)])
            if (entry.key == target.key) entry.texts[1] = stored;
    };
    for (const PoEntry& e : po.entries) place(e, true);
    for (const PoEntry& e : po.entries) place(e, false);
    // One unwritable text leaves bytes empty, so a caller must look at problems before using them.
    if (result.problems.empty()) result.bytes = texts::writeLanguageFile(tables);
    return result;
}

std::vector<Problem> checkPo(const PoFile& po) {
    std::vector<Problem> problems;
    for (const std::string& e : po.errors) problems.push_back({"", e});
    const std::vector<Message> messages = messagesOf(builtInTables());
    std::map<std::string, const PoEntry*> byContext;
    for (const PoEntry& e : po.entries) {
        // emplace keeps the first entry of a context, so the checks below look at that one and a
        // repeat is only reported.
        if (!byContext.emplace(e.context, &e).second) problems.push_back({e.context, "appears twice"});
    }
    std::set<std::string> known;
    // Accelerators in use per window: letter -> the context that has it.
    std::map<std::string, std::map<std::u16string, std::string>> inUse;
    for (const Message& m : messages) {
        known.insert(m.context);
        auto it = byContext.find(m.context);
        if (it == byContext.end()) {
            problems.push_back({m.context, "is missing (merge the PO with the POT: msgmerge -U file.po qorvgui.pot)"});
            continue;
        }
        const PoEntry& e = *it->second;
        // The translation may no longer fit a changed English text, so the remaining checks of
        // this message are skipped.
        if (e.msgid != m.english) {
            problems.push_back({m.context, "translates an English text that has changed (merge the PO with the POT)"});
            continue;
        }
        if (e.fuzzy) {
            problems.push_back({m.context, "is marked fuzzy"});
            continue;
        }
        if (e.msgstr.empty()) {
            problems.push_back({m.context, "is not translated"});
            continue;
        }
        // Compared in order, because printf takes its arguments by position: "%d %s" in place of
        // "%s %d" would read the wrong ones.
        if (placeholders(e.msgstr) != placeholders(m.english))
            problems.push_back({m.context, "does not keep the placeholders of the English (%s, %d) in their order"});
        if (escapes(e.msgstr) != escapes(m.english))
            problems.push_back({m.context, "does not keep the escape sequences of the English (such as \\n)"});
        const auto keys = accelerators(e.msgstr);
        const auto englishKeys = accelerators(m.english);
        if (keys.size() != englishKeys.size()) {
            // Only the number of accelerators is compared with the English; the letter itself may
            // differ.
            problems.push_back({m.context, englishKeys.empty()
                                               ? "has an accelerator (&) where the English has none; write && for a plain &"
                                               : "needs exactly one accelerator (&) like the English"});
        } else if (!keys.empty() && !m.extended &&
                   (m.section == Section::stCaptions ||
                    (m.section == Section::stDlgsCaptions && (m.key == "Yes" || m.key == "No")))) {
            // Captions share one window; of the message-box buttons, Yes and No
            // appear together.
            auto [at, fresh] = inUse[m.className].emplace(keys[0], m.context);
            // The first message in table order keeps the letter, and each later one in the same
            // window is reported with the holder's context.
            if (!fresh)
                problems.push_back({m.context, "has the accelerator '" + texts::toUtf8(keys[0]) + "' of " + at->second});
        }
        if (m.key == "IDS_VERSION" && e.msgstr != "1")
            problems.push_back({m.context, "must be 1, the version of the language file layout"});
        if (m.section == Section::stCharSets && !m.extended && !texts::codePageOfCharset(e.msgstr))
            problems.push_back({m.context, "names no character set (for example ANSI_CHARSET)"});
        // An empty text cannot get here, since it was reported as untranslated above; a sign, a
        // point or a space counts as an error.
        if (m.extended && e.msgstr.find_first_not_of("0123456789") != std::string::npos)
            problems.push_back({m.context, "must be a whole number"});
    }
    // Finds entries whose context matches no current message, such as those of a text since
    // removed from the tables.
    for (const PoEntry& e : po.entries)
        if (!known.count(e.context)) problems.push_back({e.context, "is no text of the tables"});
    // A trial build finds texts their character set cannot hold. Its bytes are dropped, so the
    // language name given here does not matter.
    for (const Problem& p : buildLanguageFile(po, "check").problems) problems.push_back(p);
    return problems;
}

}  // namespace qorv::lang
