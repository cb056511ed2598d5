/*
 * Evaluates colour gradients at single points and compares the result with expected colours, one
 * named case per point. A case carries its gradient, a time and the expected colour, and one
 * parameterised test runs them all. Colour keys and alpha keys are held in separate lists, so the
 * helpers fill one and leave the other empty.
 */
#include <gtest/gtest.h>

#include "engine/ui/ColorGradient.h"

namespace {
using engine::Color;
using engine::ColorGradient;

ColorGradient Colors(std::vector<engine::GradientColorKey> keys) { return {std::move(keys), {}}; }
ColorGradient Alphas(std::vector<engine::GradientAlphaKey> keys) { return {{}, std::move(keys)}; }

struct GradientCase {
    const char* name;
    ColorGradient gradient;
    float t;
    Color expected;
};

const Color red{1, 0, 0}, blue{0, 0, 1}, black{0, 0, 0}, white{1, 1, 1};

class ColorGradientEvaluate : public ::testing::TestWithParam<GradientCase> {};

TEST_P(ColorGradientEvaluate, MatchesTheKeys) {
    const GradientCase& c = GetParam();
    Color got = c.gradient.Evaluate(c.t);
    EXPECT_NEAR(got.r, c.expected.r, 1e-5f);
    EXPECT_NEAR(got.g, c.expected.g, 1e-5f);
    EXPECT_NEAR(got.b, c.expected.b, 1e-5f);
    EXPECT_NEAR(got.a, c.expected.a, 1e-5f);
    // Compared exactly, not within a tolerance: both ways of asking for alpha must give the
    // identical value.
    EXPECT_EQ(c.gradient.EvaluateAlpha(c.t), got.a);
}

// At 0.5 between keys at 0.2 and 0.8 the position is 0.3 / 0.6, so black to white gives one half.
// The clamped cases expect the same colours as times 0 and 1; without clamping, -3 would lie
// before the key at -0.5 and give pure red. Alpha falling from 1 to 0 is 0.75 at a quarter, with
// the colour left white.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorGradientEvaluate,
    ::testing::Values(
        GradientCase{"NoKeysIsOpaqueWhite", {}, 0.3f, white},
        GradientCase{"BeforeFirstKeyTakesIt", Colors({{black, 0.2f}, {white, 0.8f}}), 0.1f, black},
        GradientCase{"AfterLastKeyTakesIt", Colors({{black, 0.2f}, {white, 0.8f}}), 0.9f, white},
        GradientCase{"BetweenKeysIsLinear", Colors({{black, 0.2f}, {white, 0.8f}}), 0.5f, {0.5f, 0.5f, 0.5f}},
        // Keys outside 0..1 are kept: at t = 0 we are a quarter of the way from -0.5 to 1.5.
        GradientCase{"KeysOutsideRangeAtZero", Colors({{red, -0.5f}, {blue, 1.5f}}), 0, {0.75f, 0, 0.25f}},
        GradientCase{"KeysOutsideRangeAtOne", Colors({{red, -0.5f}, {blue, 1.5f}}), 1, {0.25f, 0, 0.75f}},
        GradientCase{"TimeBelowZeroIsClamped", Colors({{red, -0.5f}, {blue, 1.5f}}), -3, {0.75f, 0, 0.25f}},
        GradientCase{"TimeAboveOneIsClamped", Colors({{red, -0.5f}, {blue, 1.5f}}), 7, {0.25f, 0, 0.75f}},
        GradientCase{"UnsortedKeysAreTakenInTimeOrder", Colors({{white, 1}, {black, 0}}), 0.25f, {0.25f, 0.25f, 0.25f}},
        GradientCase{"AlphaKeysSeparateFromColour", Alphas({{1, 0}, {0, 1}}), 0.25f, {1, 1, 1, 0.75f}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
