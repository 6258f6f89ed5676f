// boz_direct_call as a host calls it: the checks of its arguments, and the
// invariances of the score on transformed copies of a real set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>

#include "SetFixtures.h"
#include "qvmatcher.h"

namespace qvmatcher {
namespace {

using test::Copy;

const qvm_minutiae& rolledSet() {
    static const test::Set set = test::extract(test::rolledPrint(11, 2, 4));
    return *set;
}

int score(qvm_minutiae a, qvm_minutiae b) { return boz_direct_call(200, &a, &b); }

TEST(BozDirectCall, RejectsBadArgumentsWithTheirOwnCode) {
    const qvm_minutiae& good = rolledSet();
    struct Case {
        const char* name;
        void (*spoil)(Copy&, qvm_minutiae&);
        int expected;
    };
    const Case cases[] = {
        {"negative count", [](Copy&, qvm_minutiae& s) { s.count = -1; }, QVB_ERR_COUNT},
        {"list missing", [](Copy&, qvm_minutiae& s) { s.list = nullptr; }, QVB_ERR_COUNT},
        {"x below 0", [](Copy& c, qvm_minutiae&) { c.list[3].x = -1; }, QVB_ERR_POSITION},
        {"y past the largest side", [](Copy& c, qvm_minutiae&) { c.list[3].y = QVM_MAX_SIDE; }, QVB_ERR_POSITION},
        {"angle 360", [](Copy& c, qvm_minutiae&) { c.list[0].angle = 360; }, QVB_ERR_ANGLE},
        {"angle below 0", [](Copy& c, qvm_minutiae&) { c.list[0].angle = -5; }, QVB_ERR_ANGLE},
        {"type 0", [](Copy& c, qvm_minutiae&) { c.list[1].type = 0; }, QVB_ERR_TYPE},
        {"quality 101", [](Copy& c, qvm_minutiae&) { c.list[2].quality = 101; }, QVB_ERR_QUALITY},
    };
    for (const Case& c : cases) {
        Copy copy = test::copyOf(good);
        qvm_minutiae bad = copy.set();
        c.spoil(copy, bad);
        EXPECT_EQ(boz_direct_call(200, &bad, &good), c.expected) << c.name << " as probe";
        EXPECT_EQ(boz_direct_call(200, &good, &bad), c.expected) << c.name << " as reference";
        EXPECT_STRNE(qvb_status_text(c.expected), "unknown status") << c.name;
    }
    EXPECT_EQ(boz_direct_call(200, nullptr, &good), QVB_ERR_NULL_SET);
    EXPECT_EQ(boz_direct_call(200, &good, nullptr), QVB_ERR_NULL_SET);
    EXPECT_EQ(boz_direct_call(2, &good, &good), QVB_ERR_MAX_MINUTIAE);
    EXPECT_EQ(boz_direct_call(QVB_MAX_MINUTIAE + 1, &good, &good), QVB_ERR_MAX_MINUTIAE);
}

TEST(BozDirectCall, EmptyAndTinySetsScoreZero) {
    const qvm_minutiae empty{0, nullptr};
    EXPECT_EQ(boz_direct_call(200, &empty, &rolledSet()), 0);
    EXPECT_EQ(boz_direct_call(200, &rolledSet(), &empty), 0);
    Copy two{{rolledSet().list[0], rolledSet().list[1]}};
    EXPECT_EQ(score(two.set(), two.set()), 0);
}

TEST(BozDirectCall, DoesNotDependOnPlacementOrRotation) {
    Copy self = test::copyOf(rolledSet());
    const int same = score(self.set(), self.set());
    ASSERT_GT(same, 100);
    struct Case {
        double degrees, dx, dy;
    };
    const Case cases[] = {{0, 120, -80}, {20, 0, 0}, {-45, 30, 40}, {45, -60, 10}, {90, 0, 0}, {180, 200, 100}, {-135, 0, 0}};
    for (const Case& c : cases) {
        Copy t = test::turned(rolledSet(), c.degrees, 400, 375, c.dx + 300, c.dy + 300);
        const int s = score(t.set(), self.set());
        // Rounding positions and angles to whole units costs a few edges.
        EXPECT_GE(s, same * 8 / 10) << c.degrees << " degrees, moved " << c.dx << "," << c.dy;
        EXPECT_GE(score(self.set(), t.set()), same * 8 / 10) << c.degrees << " degrees, as reference";
    }
}

TEST(BozDirectCall, AnySetMatchesItselfAtAnyTurn) {
    // Sets of every common size, as dense as a print's minutiae (one in about
    // 4000 square pixels), turned by angles that fall anywhere between the
    // rotation bins of the vote.
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> angle(0, 359), type(1, 2), quality(30, 99);
    for (int size : {20, 44, 45, 60, 90, 140}) {
        const int side = static_cast<int>(std::sqrt(size * 4000.0));
        std::uniform_int_distribution<int> pos(100, 100 + side);
        Copy set;
        for (int i = 0; i < size; ++i) set.list.push_back({pos(rng), pos(rng), angle(rng), type(rng), quality(rng)});
        const int same = score(set.set(), set.set());
        // Fewer minutiae join fewer edges; from about 40 on a set matches itself
        // well above the line.
        if (size >= 40) {
            EXPECT_GT(same, 40) << size << " minutiae";
        }
        for (double degrees : {3.0, 5.6, 8.4, 11.2, 47.0, 93.0, 181.0, 272.5}) {
            Copy t = test::turned(set.set(), degrees, 100 + side / 2.0, 100 + side / 2.0, 900, 900);
            EXPECT_GE(score(t.set(), set.set()), same * 7 / 10) << size << " minutiae turned " << degrees;
        }
    }
}

TEST(BozDirectCall, NeedsOnlyThePartBothShare) {
    // The part a segment sees: a 400 x 500 window of the rolled print.
    Copy part;
    for (int i = 0; i < rolledSet().count; ++i) {
        const qvm_minutia& m = rolledSet().list[i];
        if (m.x >= 250 && m.x < 650 && m.y >= 150 && m.y < 650) part.list.push_back(m);
    }
    ASSERT_GE(part.list.size(), 15u);
    Copy whole = test::copyOf(rolledSet());
    EXPECT_GE(score(part.set(), whole.set()), 60);
    EXPECT_GE(score(whole.set(), part.set()), 60);
}

TEST(BozDirectCall, BearsTheSkinsStretch) {
    // A smooth displacement of up to 6 % of the distance from the centre, as
    // pressing a finger flat stretches it against its rolled print.
    Copy stretched = test::copyOf(rolledSet());
    for (qvm_minutia& m : stretched.list) {
        const double x = m.x - 400.0, y = m.y - 375.0;
        m.x = static_cast<int>(std::lround(400 + x * (1.06 + 0.03 * std::sin(y / 150))));
        m.y = static_cast<int>(std::lround(375 + y * (0.96 + 0.02 * std::cos(x / 120))));
    }
    Copy self = test::copyOf(rolledSet());
    EXPECT_GE(score(stretched.set(), self.set()), 40);
}

TEST(BozDirectCall, RandomMinutiaeStayBelowTheLowScoreLine) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> x(150, 650), y(120, 620), angle(0, 359), type(1, 2), quality(20, 99);
    Copy self = test::copyOf(rolledSet());
    for (int round = 0; round < 20; ++round) {
        Copy random;
        for (int i = 0; i < 60; ++i) random.list.push_back({x(rng), y(rng), angle(rng), type(rng), quality(rng)});
        EXPECT_LT(score(random.set(), self.set()), 24) << round;
    }
}

TEST(BozDirectCall, TakesTheBestMinutiaeUpToTheLimit) {
    // The real set (every quality at least 2) with as many junk minutiae of
    // quality 1 behind it: with the limit at the real set's size the junk takes
    // no part; a lower limit leaves real minutiae out.
    Copy real = test::copyOf(rolledSet());
    for (qvm_minutia& m : real.list) m.quality = std::max(m.quality, 2);
    Copy padded = real;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> x(150, 650), y(120, 620), angle(0, 359);
    for (size_t i = 0; i < real.list.size(); ++i) padded.list.push_back({x(rng), y(rng), angle(rng), 1, 1});
    const qvm_minutiae p = padded.set(), r = real.set(), reference = rolledSet();
    const int limit = static_cast<int>(real.list.size());
    EXPECT_EQ(boz_direct_call(limit, &p, &reference), boz_direct_call(200, &r, &reference));
    EXPECT_LT(boz_direct_call(limit / 2, &p, &reference), boz_direct_call(200, &r, &reference));
}

TEST(BozDirectCall, ComparesAnyValidSets) {
    // Sets a host could build: up to the largest limit, minutiae on top of each
    // other, every value at its bounds.
    std::mt19937 rng(29);
    std::uniform_int_distribution<int> count(0, 1000), pos(0, QVM_MAX_SIDE - 1), near(0, 40), angle(0, 359),
        type(1, 2), quality(0, 100);
    for (int round = 0; round < 12; ++round) {
        Copy a, b;
        for (Copy* c : {&a, &b}) {
            const bool crowded = round % 2 == 1;
            const int n = round <= 1 ? 1000 : count(rng) / (crowded ? 8 : round % 3 + 1);
            for (int i = 0; i < n; ++i) {
                c->list.push_back({crowded ? near(rng) : pos(rng), crowded ? near(rng) : pos(rng), angle(rng),
                                   type(rng), quality(rng)});
            }
        }
        const qvm_minutiae sa = a.set(), sb = b.set();
        for (int limit : {3, 200, QVB_MAX_MINUTIAE}) EXPECT_GE(boz_direct_call(limit, &sa, &sb), 0) << round;
    }
}

TEST(BozDirectCall, GivesTheSameScoreWhateverTheThreadComparedBefore) {
    // Each thread keeps its working lists from one comparison to the next: what
    // a larger, a crowded or an empty comparison left in them must not reach the
    // next one.
    Copy a = test::copyOf(rolledSet());
    Copy b = test::turned(rolledSet(), -20, 400, 375, 40, 0);
    const qvm_minutiae sa = a.set(), sb = b.set();
    int fresh = -100;
    std::thread([&] { fresh = boz_direct_call(200, &sa, &sb); }).join();
    ASSERT_GT(fresh, 40);

    std::mt19937 rng(41);
    std::uniform_int_distribution<int> spread(0, 2000), near(500, 560), angle(0, 359);
    Copy large, crowded;
    for (int i = 0; i < 900; ++i) large.list.push_back({spread(rng), spread(rng), angle(rng), 1, 50});
    for (int i = 0; i < 300; ++i) crowded.list.push_back({near(rng), near(rng), angle(rng), 2, 50});
    const qvm_minutiae empty{0, nullptr};
    int results[4];
    std::thread([&] {
        const qvm_minutiae sl = large.set(), sc = crowded.set();
        results[0] = boz_direct_call(QVB_MAX_MINUTIAE, &sl, &sl);
        results[1] = boz_direct_call(200, &sa, &sb);
        boz_direct_call(QVB_MAX_MINUTIAE, &sc, &sl);
        results[2] = boz_direct_call(200, &sa, &sb);
        boz_direct_call(200, &empty, &sb);
        boz_direct_call(200, &sb, &sa);
        results[3] = boz_direct_call(200, &sa, &sb);
    }).join();
    EXPECT_GT(results[0], 40);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(results[k], fresh) << k;
}

TEST(BozDirectCall, IsDeterministicAndSafeFromManyThreads) {
    Copy a = test::copyOf(rolledSet());
    Copy b = test::turned(rolledSet(), 30, 400, 375, 0, 0);
    const qvm_minutiae sa = a.set(), sb = b.set();
    const int first = boz_direct_call(200, &sa, &sb);
    std::vector<int> results(4, -100);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 20; ++k) results[t] = boz_direct_call(200, &sa, &sb);
        });
    for (auto& t : threads) t.join();
    for (int r : results) EXPECT_EQ(r, first);
}

}  // namespace
}  // namespace qvmatcher
