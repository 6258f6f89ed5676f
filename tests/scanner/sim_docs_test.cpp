// Every scenario the README shows and every file in platform/scanner/scenarios is
// accepted as it stands, so the documentation cannot drift from the parser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qorvapi.h"

namespace {

// Holds the documentation against the scenario parser. The README's fenced JSON blocks are cut out
// by jsonBlocks and loaded one by one, the keys in its tables are looked up in those same blocks,
// and the scenario files are loaded from disk. A file that cannot be opened reads as empty text,
// so the tests also demand minimum counts; without them missing input would pass with nothing
// checked.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> jsonBlocks(const std::string& markdown) {
    std::vector<std::string> blocks;
    const std::string open = "```json\n", close = "```";
    // The loop moves on by setting the position past each closing fence. A block that is never
    // closed ends the search and is dropped.
    for (size_t at = markdown.find(open); at != std::string::npos; at = markdown.find(open, at)) {
        const size_t begin = at + open.size();
        const size_t end = markdown.find(close, begin);
        if (end == std::string::npos) break;
        blocks.push_back(markdown.substr(begin, end - begin));
        at = end + close.size();
    }
    return blocks;
}

TEST(SimDocs, ReadmeScenariosAreAccepted) {
    const auto blocks = jsonBlocks(readFile(std::filesystem::path(QORVSIM_DOC_DIR) / "README.md"));
    ASSERT_GE(blocks.size(), 5u);
    for (const auto& b : blocks)
        EXPECT_EQ(QorvSim_LoadScenario(b.c_str()), QORVAPI_OK) << b << "\n" << QorvSim_LastScenarioError();
}

// Every key of the README's subject table is shown at work in a scenario above.
TEST(SimDocs, EverySubjectKeyHasAnExampleThatLoads) {
    const std::string readme = readFile(std::filesystem::path(QORVSIM_DOC_DIR) / "README.md");
    std::string examples;
    for (const auto& b : jsonBlocks(readme)) examples += b;
    std::vector<std::string> keys;
    std::istringstream lines(readme);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `", 0) != 0) continue;
        // Cuts out the first cell, which may name several keys: "| `from`, `to` | text |" yields
        // from and to.
        const std::string first = line.substr(0, line.find(" |", 2));
        for (size_t at = first.find('`'); at != std::string::npos; at = first.find('`', at)) {
            const size_t end = first.find('`', at + 1);
            if (end == std::string::npos) break;
            keys.push_back(first.substr(at + 1, end - at - 1));
            at = end + 1;
        }
    }
    ASSERT_GE(keys.size(), 20u);
    // The key is searched with its quotes, so "to" is not found inside a longer name.
    for (const auto& k : keys) EXPECT_NE(examples.find('"' + k + '"'), std::string::npos) << k;
}

TEST(SimDocs, ScenarioFilesAreAccepted) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QORVSIM_DOC_DIR) / "scenarios")) {
        // Other files may lie beside the scenarios; they are neither loaded nor counted.
        if (entry.path().extension() != ".json") continue;
        ++files;
        EXPECT_EQ(QorvSim_LoadScenarioFile(entry.path().c_str()), QORVAPI_OK) << QorvSim_LastScenarioError();
    }
    EXPECT_GE(files, 1);
}

}  // namespace
