// qorvgui-lang: the translators' tool. Exports the texts of the built-in tables
// as a POT, checks a PO against them and builds the language file of a PO.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "texts/Qvlanguage.h"
#include "tools/qorvgui-lang/LangKit.h"

namespace {

// Returns the exit status so that main() can end with it; 2 keeps a wrong call apart from 1, a job
// that failed.
int usage() {
    std::cerr << "usage: qorvgui-lang pot OUT.pot\n"
                 "       qorvgui-lang check FILE.po\n"
                 "       qorvgui-lang build FILE.po OUT.sib\n"
                 "  pot    every text of the built-in tables, one message per table entry\n"
                 "  check  every key present and translated, placeholders, escapes and accelerators\n"
                 "         kept, accelerators unique within a window, IDS_VERSION 1\n"
                 "  build  the language file; name it QORVGUI<ABR>.sib after the language's\n"
                 "         three-letter Windows abbreviation (QORVGUIDEU.sib) and put it beside\n"
                 "         libqorvgui.so\n";
    return 2;
}

void print(const std::string& file, const std::vector<qorv::lang::Problem>& problems) {
    for (const auto& p : problems)
        std::cerr << file << ": " << (p.where.empty() ? "" : p.where + ": ") << p.what << "\n";
}

// "German" for ".../QORVGUIDEU.sib".
std::string languageNameOf(const std::string& out) {
    // Without a slash rfind() gives npos, and npos + 1 wraps to 0, so a bare file name is taken
    // whole.
    const std::string file = out.substr(out.rfind('/') + 1);
    const auto prefix = qorv::texts::TQVLangList::kPrefix;
    // The length is tested first so that three letters are there to cut out after the prefix. A
    // name of another form, or an abbreviation without a locale, ends at "Translation".
    if (file.size() >= prefix.size() + 3 && file.starts_with(prefix)) {
        const int lcid = qorv::texts::languageOfAbbreviation(std::string_view(file).substr(prefix.size(), 3));
        if (const auto* l = qorv::texts::findLocale(lcid)) return std::string(l->language);
    }
    return "Translation";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qorv::lang;
    // argc counts the program name: pot and check need exactly 3, build exactly 4. Other counts
    // fall through to the usage text at the end.
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "pot" && argc == 3) {
        if (!writePo(argv[2], potHeader(), potEntries())) {
            std::cerr << "qorvgui-lang: cannot write " << argv[2] << "\n";
            return 1;
        }
        return 0;
    }
    if (command == "check" && argc == 3) {
        const PoFile po = readPo(argv[2]);
        const auto problems = checkPo(po);
        print(argv[2], problems);
        return problems.empty() ? 0 : 1;
    }
    if (command == "build" && argc == 4) {
        const PoFile po = readPo(argv[2]);
        // Entries of a PO with read errors may be incomplete, so nothing is built from them.
        if (!po.errors.empty()) {
            print(argv[2], checkPo(po));
            return 1;
        }
        const BuildResult r = buildLanguageFile(po, languageNameOf(argv[3]));
        if (!r.problems.empty()) {
            print(argv[2], r.problems);
            return 1;
        }
        // Opened only now because trunc empties an existing file: a PO that was turned down above
        // leaves the earlier language file as it was.
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out << r.bytes;
        // The flush pushes buffered bytes out, so a full disk shows up here. A failed open is
        // caught too, as the stream stays in its failed state.
        if (!out.flush()) {
            std::cerr << "qorvgui-lang: cannot write " << argv[3] << "\n";
            return 1;
        }
        return 0;
    }
    return usage();
}
