// The world's random generator.

#include <cmath>
#include <set>

#include "WorldFixture.h"

TEST(RandomDraws, IntegersStayInRangeAndCoverIt) {
    SeedRandom(3);
    for (int32_t n : {1, 2, 5, 20, 1000}) {
        std::set<int32_t> seen;
        // A uniform draw misses a given value in 20 * n tries with a chance of about e^-20, so
        // even n = 1000, with its 20000 draws, should be covered in full.
        for (int i = 0; i < 20 * n; ++i) {
            int32_t r = Random(n);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, n);
            seen.insert(r);
        }
        EXPECT_EQ(static_cast<int32_t>(seen.size()), n) << n;
    }
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-7), 0);
    // A draw that can only answer 0 still moves the sequence on.
    SeedRandom(5);
    Random(9);
    const int32_t second = Random(1000);
    SeedRandom(5);
    Random(0);
    EXPECT_EQ(Random(1000), second);
    for (int i = 0; i < 1000; ++i) ASSERT_LT(Random(INT32_MAX), INT32_MAX);
}

TEST(RandomDraws, RealsAreExactFloatsInTheUnitInterval) {
    SeedRandom(4);
    double sum = 0;
    for (int i = 0; i < 100000; ++i) {
        float u = Random();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        // 16777216 is 2^24. Scaling a float by a power of two is exact, so a whole result proves
        // the draw is a multiple of 2^-24 and was not rounded on the way.
        float scaled = u * 16777216.0f;
        ASSERT_EQ(scaled, std::floor(scaled));
        sum += u;
    }
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

TEST(RandomDraws, ASeedRepeatsItsSequence) {
    auto draw = [](uint64_t seed) {
        SeedRandom(seed);
        std::vector<int64_t> out;
        // Even steps use the real draw and odd ones the integer draw, so both forms have to repeat
        // from one seed while interleaved.
        for (int i = 0; i < 50; ++i) out.push_back(i % 2 ? Random(1000) : static_cast<int64_t>(Random() * 1e7f));
        return out;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
    EXPECT_NE(draw(0), draw(1));
}
