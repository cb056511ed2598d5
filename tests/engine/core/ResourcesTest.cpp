// Paths that scene files name must stay inside the asset folder.
#include <gtest/gtest.h>

#include "engine/core/Resources.h"

namespace {

// A single-dot step is harmless to the result, while "art/../../x.png" goes down one folder and up
// two, ending outside. The empty path counts as outside too.
TEST(ResourcesTest, OnlyRelativePathsWithoutParentStepsStayInsideTheAssets) {
    struct Case {
        const char* path;
        bool inside;
    } cases[] = {
        {"art/splash.png", true}, {"audio/music.ogg", true}, {"a/./b.png", true},
        {"../secret.png", false}, {"art/../../x.png", false}, {"/etc/passwd", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::Resources::IsInsideAssets(c.path), c.inside) << c.path;
}

// A refused name shows as an empty path from PathOf and as a false result from LoadText.
TEST(ResourcesTest, ResourceNamesCannotLeaveTheResourcesFolder) {
    EXPECT_TRUE(engine::Resources::PathOf("../config").empty());
    EXPECT_TRUE(engine::Resources::PathOf("/etc/hosts").empty());
    EXPECT_FALSE(engine::Resources::LoadText("../../etc/hosts"));
}

} // namespace
