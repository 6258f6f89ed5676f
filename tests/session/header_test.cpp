// The public header from C, and the shared library's dynamic symbol table
// against the header's declarations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "qorvgui.h"

extern "C" int qorv_c_header_exports(void);

namespace {

std::set<std::string> headerExports() {
    std::ifstream in(QORV_TEST_HEADER_PATH);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::set<std::string> names;
    // Declarations start a line; the defines of the macro itself do not.
    const std::regex decl(R"(\nQORVGUI_API [^;]*?\b(QORVGUI_\w+)\()");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), decl); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

std::set<std::string> dynamicSymbols(const std::string& library) {
    std::set<std::string> names;
    FILE* p = popen(("nm -D --defined-only '" + library + "'").c_str(), "r");
    if (!p) return names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name) names.insert(name);
    }
    pclose(p);
    return names;
}

TEST(PublicHeader, CompilesAsCAndDeclaresEveryExport) {
    EXPECT_EQ(qorv_c_header_exports(), 39);
    EXPECT_EQ(headerExports().size(), 39u);
}

TEST(PublicHeader, LibraryExportsExactlyTheHeadersFunctions) {
    const auto declared = headerExports();
    const auto exported = dynamicSymbols(QORV_TEST_LIBRARY_PATH);
    EXPECT_EQ(exported, declared);
}

TEST(PublicHeader, LoadedLibraryReportsItsVersion) {
    // Read from the library's own file at load.
    EXPECT_STREQ(QORVGUI_GetVersion(), QORV_TEST_PROJECT_VERSION);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 0);
    EXPECT_EQ(QORVGUI_GetLastErrorW(), nullptr);
}

}  // namespace
