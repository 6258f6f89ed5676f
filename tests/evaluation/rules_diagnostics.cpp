// The diagnostic word as listed: order, texts, colours and help keys.
#include <gtest/gtest.h>

#include "evaluation/DiagnosticRules.h"

#include <vector>

namespace qorv {
namespace {

// Reduces a listing to its text ids in line order, so that one vector comparison checks the order,
// the number of lines and repeated texts together.
std::vector<int> texts(const DiagnosticListing& l) {
    std::vector<int> out;
    for (const auto& line : l.lines) out.push_back(line.listTextId);
    return out;
}

std::vector<uint32_t> bits(const DiagnosticListing& l) {
    std::vector<uint32_t> out;
    for (const auto& line : l.lines) out.push_back(line.bit);
    return out;
}

struct ListingCase {
    const char* name;
    uint32_t flags;
    std::vector<int> texts;
    DiagListColour colour;
};

class DiagnosticListingTest : public ::testing::TestWithParam<ListingCase> {};

// The colour belongs to the whole listing: one severe line turns it red whatever else is listed,
// and with no line at all it stays neutral.
TEST_P(DiagnosticListingTest, LinesAndColour) {
    const auto& c = GetParam();
    const auto l = listDiagnostics(c.flags);
    EXPECT_EQ(texts(l), c.texts);
    EXPECT_EQ(l.colour, c.colour);
}

using enum DiagListColour;
// Lines follow a fixed listing order, not the bit values: 0x80000 with 0x8 gives 44 before 31, and
// 0x100000 comes before 0x20. In the last case the word is 0xFFFF01FF; bits 0 to 8 give nine lines
// and bits 17 to 23 seven, which makes the sixteen texts.
INSTANTIATE_TEST_SUITE_P(
    Words, DiagnosticListingTest,
    ::testing::Values(
        ListingCase{"empty", 0, {}, Neutral},
        ListingCase{"tooNarrowAloneIsAWarning", 0x80000, {31}, Yellow},
        ListingCase{"slidingMakesItRedAndComesFirst", 0x80000 | 0x8, {44, 31}, Red},
        ListingCase{"severeAfterWarningStaysRed", 0x100 | 0x4, {45, 35}, Red},
        ListingCase{"rollBorderBeforeFlatBorder", 0x20 | 0x100000, {32, 32}, Yellow},
        ListingCase{"rollDirectionPromptsAreNotListed", 0xC0000000u, {}, Neutral},
        ListingCase{"uninterpretedBitsAreNotListed", 0x200 | 0x10000 | 0x1000000 | 0x20000000, {},
                    Neutral},
        ListingCase{"imageParametersBeforeFingerAtStart", 0x1 | 0x2, {5, 6}, Red},
        ListingCase{"everyListedBitInOrder", 0x00FF01FF | 0xFFFF0000u,
                    {5, 6, 43, 44, 45, 29, 30, 31, 32, 33, 34, 35, 32, 33, 34, 35}, Red}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DiagnosticListing, LinesCarryTheirBitSoEqualTextsHaveDifferentHelp) {
    const auto l = listDiagnostics(0x20 | 0x100000);
    // Both lines show text 32, so the text cannot select the help; only the bit can, giving 39 for
    // the roll and 50 for the flat border.
    ASSERT_EQ(bits(l), (std::vector<uint32_t>{0x100000, 0x20}));
    EXPECT_EQ(diagnosticHelpTextId(l.lines[0].bit), 39);
    EXPECT_EQ(diagnosticHelpTextId(l.lines[1].bit), 50);
}

struct HelpCase {
    uint32_t bit;
    int help;
};

class DiagnosticHelpTest : public ::testing::TestWithParam<HelpCase> {};

// The lookup wants exactly one known bit. The combined value 0x3 gives 0 rather than the help of
// 0x1 or 0x2.
TEST_P(DiagnosticHelpTest, HelpKeyOfBit) {
    EXPECT_EQ(diagnosticHelpTextId(GetParam().bit), GetParam().help);
}

// The four flat border bits from 0x20 to 0x100 share help 50, whereas the four roll border bits
// have 39 to 42, one each.
INSTANTIATE_TEST_SUITE_P(
    Bits, DiagnosticHelpTest,
    ::testing::Values(HelpCase{0x1, 1}, HelpCase{0x2, 2}, HelpCase{0x4, 46}, HelpCase{0x8, 48},
                      HelpCase{0x10, 49}, HelpCase{0x20, 50}, HelpCase{0x40, 50},
                      HelpCase{0x80, 50}, HelpCase{0x100, 50}, HelpCase{0x20000, 36},
                      HelpCase{0x40000, 37}, HelpCase{0x80000, 38}, HelpCase{0x100000, 39},
                      HelpCase{0x200000, 40}, HelpCase{0x400000, 41}, HelpCase{0x800000, 42},
                      // not listed, combined or unknown values explain nothing
                      HelpCase{0x40000000, 0}, HelpCase{0x200, 0}, HelpCase{0x3, 0},
                      HelpCase{0, 0}));

}  // namespace
}  // namespace qorv
