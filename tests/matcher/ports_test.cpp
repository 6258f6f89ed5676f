// The product's adapters of the minutiae and matcher libraries answer as the C
// calls do, sets handed out by one released by the other.
#include <gtest/gtest.h>

#include "SetFixtures.h"
#include "platform/ports/QvmatcherMatcher.h"
#include "platform/ports/QvminutiaeMinutiae.h"
#include "qvmatcher.h"

namespace qorv {
namespace {

TEST(MinutiaeAdapters, PassCallsAndResultsThrough) {
    QvminutiaeMinutiae detector;
    QvmatcherMatcher matcher;
    const qorv::fp::GreyImage print = qvmatcher::test::rolledPrint(41, 3, 9);
    MinutiaeSet* set = nullptr;
    ASSERT_EQ(detector.getMinutiae(&set, print.pixels.data(), print.width, print.height, 8, 19.68), QVM_OK);
    ASSERT_NE(set, nullptr);
    EXPECT_GT(set->count, 20);
    const qvmatcher::test::Set direct = qvmatcher::test::extract(print);
    EXPECT_EQ(set->count, direct->count);
    EXPECT_EQ(matcher.bozDirectCall(200, set, set), boz_direct_call(200, direct.get(), direct.get()));
    EXPECT_EQ(matcher.bozDirectCall(200, nullptr, set), QVB_ERR_NULL_SET);
    detector.freeMinutiae(set);

    MinutiaeSet* failed = set;
    EXPECT_EQ(detector.getMinutiae(&failed, print.pixels.data(), print.width, print.height, 24, 19.68), QVM_ERR_DEPTH);
    EXPECT_EQ(failed, nullptr);
    detector.freeMinutiae(nullptr);
}

}  // namespace
}  // namespace qorv
