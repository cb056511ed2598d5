// The easing curves: exact ends (animations land bit for bit on their targets) and the middle
// values the animations are built on.
#include <gtest/gtest.h>

#include "game/items/Utils.h"

namespace {

using game::Utils;

TEST(Utils, CurvesLandExactlyOnTheirEnds) {
    const float ends[][2] = {{0, 1}, {0.3f, 0.7f}, {5, -3}, {1e-7f, 12345.678f}};
    for (auto [t1, t2] : ends) {
        EXPECT_EQ(Utils::Serp(t1, t2, 0), t1);
        EXPECT_EQ(Utils::Serp(t1, t2, 1), t2);
        EXPECT_EQ(Utils::Serp2(t1, t2, 0), t1);
        EXPECT_EQ(Utils::Serp2(t1, t2, 1), t2);
        EXPECT_EQ(Utils::SerpInv(t1, t2, 0), t1);
        EXPECT_EQ(Utils::SerpInv(t1, t2, 1), t2);
        EXPECT_EQ(Utils::Lerp(t1, t2, 0), t1);
    }
}

TEST(Utils, MiddleValues) {
    EXPECT_EQ(Utils::Serp2(0, 1, 0.5f), 0.5f) << "0.5 pi in single precision is exactly the constant pi/2";
    EXPECT_NEAR(Utils::Serp(0, 1, 0.5f), 0.7071f, 1e-4);
    EXPECT_NEAR(Utils::SerpInv(0, 1, 0.5f), 0.2929f, 1e-4);
    EXPECT_NEAR(Utils::Serp2(0.25f), 0.1464f, 1e-4);
    EXPECT_EQ(Utils::Serp2(2, 4, 0.5f), 3.0f);
    for (float t : {-2.5f, -0.0f, 0.3f, 1.0f, 7.25f}) EXPECT_EQ(Utils::Lerp(t), t);
}

} // namespace
