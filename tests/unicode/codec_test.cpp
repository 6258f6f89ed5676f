// The one codec: what converts, what each policy puts in place of what does
// not, and the integer formatter.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/unicode/Unicode.h"

namespace qorv::unicode {
namespace {

TEST(Codec, EveryPlaneRoundTrips) {
    // The characters sit on the edges where the encoded length changes: U+07FF is the last of two
    // bytes, U+0800 the first of three, U+FFFF the last of three and U+10000 the first of four,
    // which is also the first to need a surrogate pair.
    const std::u16string text = u"A\u00e9\u07ff\u0800\u20ac\uffff\U00010000\U0001F600\U0010FFFF";
    const std::string bytes = "A\xC3\xA9\xDF\xBF\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF\xF0\x90\x80\x80"
                              "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF";
    EXPECT_EQ(utf8FromUtf16(text, kQuestionMark), bytes);
    EXPECT_EQ(utf16FromUtf8(bytes, kQuestionMark), text);
}

struct BadUtf8 {
    const char* name;
    std::string bytes;
    std::u16string withQuestionMarks;  // the same with U+FFFD for each '?'
};

class MalformedUtf8 : public ::testing::TestWithParam<BadUtf8> {};

// A broken sequence is not collapsed into one mark: the three bytes F0 9F 98 give three. Decoding
// resumes right after the byte that failed, so in E2 C3 A9 only E2 is replaced and C3 A9 still
// becomes U+00E9.
TEST_P(MalformedUtf8, BecomesOneReplacementPerOffendingByte) {
    const auto& c = GetParam();
    EXPECT_EQ(utf16FromUtf8(c.bytes, kQuestionMark), c.withQuestionMarks);
    // The second expectation is derived from the first, so no case may contain a genuine question
    // mark in its input.
    std::u16string fffd = c.withQuestionMarks;
    for (char16_t& ch : fffd)
        if (ch == u'?') ch = kReplacementCharacter;
    EXPECT_EQ(utf16FromUtf8(c.bytes, kReplacementCharacter), fffd);
    // Nothing a host sends ever yields a lone surrogate.
    const std::u16string out = utf16FromUtf8(c.bytes, kReplacementCharacter);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] >= 0xD800 && out[i] <= 0xDBFF) {
            ASSERT_LT(i + 1, out.size());
            EXPECT_TRUE(out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF);
            // Steps over the low half of a checked pair, which the other branch would otherwise
            // report as lone.
            ++i;
        } else {
            EXPECT_FALSE(out[i] >= 0xDC00 && out[i] <= 0xDFFF) << c.name;
        }
    }
}

// Some literals are split, as in "\xFF" "b", because a hex escape takes every hex digit that
// follows and would swallow the letter.
INSTANTIATE_TEST_SUITE_P(
    Utf8, MalformedUtf8,
    ::testing::Values(BadUtf8{"cutTwoByte", "x\xC3", u"x?"}, BadUtf8{"cutFourByte", "\xF0\x9F\x98", u"???"},
                      BadUtf8{"notALeadByte", "\xFF" "b", u"?b"}, BadUtf8{"strayTrail", "\x80" "a", u"?a"},
                      BadUtf8{"overlongTwoByte", "\xC0\x80", u"??"}, BadUtf8{"overlongC1", "\xC1\xBF", u"??"},
                      BadUtf8{"overlongThreeByte", "\xE0\x80\xAF", u"???"},
                      BadUtf8{"overlongFourByte", "\xF0\x8F\xBF\xBF", u"????"},
                      BadUtf8{"encodedLowSurrogate", "\xED\xB1\xBB", u"???"},
                      BadUtf8{"encodedHighSurrogate", "a\xED\xA0\x80z", u"a???z"},
                      BadUtf8{"pastTheLastCodePoint", "\xF4\x90\x80\x80", u"????"},
                      BadUtf8{"leadF5", "\xF5\x80\x80\x80", u"????"},
                      BadUtf8{"goodAfterBadLead", "\xE2\xC3\xA9", u"?\u00e9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Codec, UnpairedSurrogatesBecomeTheReplacement) {
    const std::u16string lone[] = {std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDC00)),
                                   std::u16string{char16_t(0xDC00), char16_t(0xD800)},
                                   std::u16string{u'a', char16_t(0xD83D), u'b'}};
    const std::string expectedQ[] = {"?", "?", "??", "a?b"};
    const std::string expectedFffd[] = {"\xEF\xBF\xBD", "\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD",
                                        "a\xEF\xBF\xBD" "b"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(utf8FromUtf16(lone[i], kQuestionMark), expectedQ[i]) << i;
        EXPECT_EQ(utf8FromUtf16(lone[i], kReplacementCharacter), expectedFffd[i]) << i;
    }
}

// INT64_MIN is the delicate value: its magnitude does not fit in int64_t, so a formatter that
// simply negates its argument would overflow.
TEST(Decimal, FormatsTheWholeRange) {
    EXPECT_EQ(decimal(0), u"0");
    EXPECT_EQ(decimal(-7), u"-7");
    EXPECT_EQ(decimal(150), u"150");
    EXPECT_EQ(decimal(INT64_MIN), u"-9223372036854775808");
    EXPECT_EQ(decimal(INT64_MAX), u"9223372036854775807");
}

}  // namespace
}  // namespace qorv::unicode
