// The derived values a RectTransform keeps between reads: after any change of an object or of
// one of its ancestors, what a tree read before the change gives must be what a tree built
// anew with the same settings gives on its first read, to the bit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"

namespace {
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

// The defaults are mostly fractions that a float cannot hold exactly, so sums done in another
// order can show up in the exact comparisons.
struct Settings {
    Vector2 anchorMin{0.1f, 0.2f}, anchorMax{0.9f, 0.7f}, pivot{0.3f, 0.6f};
    Vector3 position{3.3f, -7.1f, 0};
    Vector2 size{-11.7f, 13.9f};
    Vector3 scale{1, 1, 1};
    float rotation = 0;
};

void Apply(RectTransform& rt, const Settings& s) {
    rt.SetAnchors(s.anchorMin, s.anchorMax);
    rt.SetPivot(s.pivot);
    rt.SetAnchoredPosition3D(s.position);
    rt.SetSizeDelta(s.size);
    rt.SetLocalScale(s.scale);
    rt.SetRotation(s.rotation);
}

// A chain root -> level1 -> level2 -> leaf, each with its own settings.
struct Chain {
    // The scene owns the objects and `levels` only points into it, from the root down, so the
    // pointers are good as long as the objects stay in the tree.
    engine::Scene scene;
    std::vector<RectTransform*> levels;

    // `settings` must not be empty if leaf() is used, as it takes the last level.
    explicit Chain(const std::vector<Settings>& settings) {
        GameObject* parent = nullptr;
        for (size_t i = 0; i < settings.size(); ++i) {
            auto object = std::make_unique<GameObject>("Level" + std::to_string(i));
            Apply(*object->AddComponent<RectTransform>(), settings[i]);
            // The first object becomes the root and each later one a child of the one before;
            // `parent` then moves down to the object just added.
            parent = parent ? parent->AddChild(std::move(object)) : scene.AddRoot(std::move(object));
            levels.push_back(parent->rectTransform());
        }
    }
    RectTransform& leaf() const { return *levels.back(); }
};

// Each level adds something different for its descendants to inherit or for itself: a size at the
// root, a rotation, an uneven scale, and a leaf with a z of 2.
std::vector<Settings> FourLevels() {
    std::vector<Settings> s(4);
    s[0].position = {0, 0, 0};
    s[0].size = {720.5f, 1280.25f};
    s[1].rotation = 12.5f;
    s[2].scale = {1.25f, 0.8f, 1};
    s[3].position = {-40.7f, 1234.567f, 2};
    return s;
}

// The world matrix as a walk of the chain makes it, one ancestor at a time from this end.
engine::Matrix2D FoldedWorld(const RectTransform& rt) {
    // The order of the products matters, since float multiplication of matrices is not
    // associative. For the leaf this gives L0 * (L1 * (L2 * L3)), and worldMatrix() must round in
    // the same way.
    engine::Matrix2D m = rt.localMatrix();
    for (const RectTransform* p = rt.parentRect(); p; p = p->parentRect()) m = p->localMatrix() * m;
    return m;
}

// Plain equality, not EXPECT_FLOAT_EQ, which would let through a difference of a few units in the
// last place.
void ExpectSameMatrix(const engine::Matrix2D& a, const engine::Matrix2D& b) {
    EXPECT_EQ(a.a, b.a);
    EXPECT_EQ(a.b, b.b);
    EXPECT_EQ(a.c, b.c);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.tx, b.tx);
    EXPECT_EQ(a.ty, b.ty);
}

// The world matrix is checked twice: against the product of the object's own current local
// matrices, and against the fresh tree. Passing the same object for both arguments serves to read
// every value once before a change.
void ExpectSameReads(const RectTransform& read, const RectTransform& fresh) {
    EXPECT_EQ(read.rect(), fresh.rect());
    EXPECT_EQ(read.localPosition(), fresh.localPosition());
    ExpectSameMatrix(read.worldMatrix(), FoldedWorld(read));
    ExpectSameMatrix(read.worldMatrix(), fresh.worldMatrix());
    EXPECT_EQ(read.screenPosition(), fresh.screenPosition());
    EXPECT_EQ(read.position3D(), fresh.position3D());
}

// A scene reader that sets one field by name.
class FieldSetter final : public engine::FieldVisitor {
public:
    FieldSetter(const char* name, Vector2 value) : name(name), value(value) {}
    void Field(const char* field, Vector2& target) override {
        // The target is a reference, so this writes the field itself without going through a
        // setter such as SetSizeDelta.
        if (std::string(field) == name) target = value;
    }

private:
    std::string name;
    Vector2 value;
};

// `change` acts on a tree already read, and `sameInSettings` puts the same change into the
// settings of the tree built anew. The latter may be null when the resulting size depends on the
// parent, as with SetHeight.
struct ChangeCase {
    const char* name;
    size_t level;
    std::function<void(RectTransform&)> change;
    std::function<void(Settings&)> sameInSettings;
};

// LeafPosition keeps z at 2 in its settings because SetAnchoredPosition sets only x and y.
const ChangeCase changeCases[] = {
    {"RootSize", 0, [](RectTransform& r) { r.SetSizeDelta({500.5f, 900.75f}); }, [](Settings& s) { s.size = {500.5f, 900.75f}; }},
    {"RootPosition", 0, [](RectTransform& r) { r.SetAnchoredPosition({7.25f, 3.5f}); }, [](Settings& s) { s.position = {7.25f, 3.5f, 0}; }},
    {"MiddleAnchorMin", 1, [](RectTransform& r) { r.SetAnchorMin({0, 0.05f}); }, [](Settings& s) { s.anchorMin = {0, 0.05f}; }},
    {"MiddleAnchorMax", 1, [](RectTransform& r) { r.SetAnchorMax({1, 1}); }, [](Settings& s) { s.anchorMax = {1, 1}; }},
    {"MiddlePivot", 2, [](RectTransform& r) { r.SetPivot({1, 0}); }, [](Settings& s) { s.pivot = {1, 0}; }},
    {"MiddleRotation", 1, [](RectTransform& r) { r.SetRotation(-33); }, [](Settings& s) { s.rotation = -33; }},
    {"MiddleScale", 2, [](RectTransform& r) { r.SetLocalScale({0.5f, 2, 1}); }, [](Settings& s) { s.scale = {0.5f, 2, 1}; }},
    {"LeafPosition", 3, [](RectTransform& r) { r.SetAnchoredPosition({1.1f, 2.2f}); }, [](Settings& s) { s.position = {1.1f, 2.2f, 2}; }},
    {"LeafHeight", 3, [](RectTransform& r) { r.SetHeight(77.7f); }, nullptr},
    {"MiddleSizeReadBySceneReader", 1, [](RectTransform& r) {
         FieldSetter setter("sizeDelta", {-3.5f, 9.25f});
         r.Describe(setter);
     }, [](Settings& s) { s.size = {-3.5f, 9.25f}; }},
};

class RectTransformCache : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(RectTransformCache, ReadsAfterAChangeAreThoseOfATreeBuiltWithIt) {
    const ChangeCase& c = GetParam();
    std::vector<Settings> settings = FourLevels();
    Chain read(settings);
    for (RectTransform* level : read.levels) ExpectSameReads(*level, *level); // fills every cache
    c.change(*read.levels[c.level]);
    // Without a matching change, the size the setter worked out is copied into the settings, so
    // the case checks that the derived values agree with that size, not the size itself.
    if (c.sameInSettings) c.sameInSettings(settings[c.level]);
    else settings[c.level].size = read.levels[c.level]->sizeDelta();
    Chain fresh(settings);
    // Levels above the changed one are compared as well as those below, so a change that wrongly
    // reached an ancestor would also show.
    for (size_t i = 0; i < read.levels.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        ExpectSameReads(*read.levels[i], *fresh.levels[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, RectTransformCache, ::testing::ValuesIn(changeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The two trees differ at level 1, by position and by 12.5 against 0 degrees of rotation, so a
// leaf still using values from its old parent cannot match. Both are read first to fill what they
// keep.
TEST(RectTransformCacheMoves, AnObjectMovedUnderAnotherParentFollowsItsNewParent) {
    std::vector<Settings> settings = FourLevels();
    Chain read(settings);
    std::vector<Settings> other = FourLevels();
    other[1].position = {100.5f, -250.25f, 0};
    other[1].rotation = 0;
    Chain target(other);
    ExpectSameReads(read.leaf(), read.leaf());
    ExpectSameReads(*target.levels[2], *target.levels[2]);

    read.leaf().gameObject()->SetParent(target.levels[2]->gameObject());
    Chain fresh(other); // its leaf has the same settings as the moved one
    ExpectSameReads(read.leaf(), fresh.leaf());
}

TEST(RectTransformCacheMoves, ARectTransformAddedAboveTakesItsChildren) {
    engine::Scene scene;
    GameObject* root = scene.CreateRoot("Root"); // no RectTransform yet
    GameObject* child = root->AddChild(std::make_unique<GameObject>("Child"));
    Apply(*child->AddComponent<RectTransform>(), Settings{});
    // Read while the parent has no RectTransform, so that the child already holds values when one
    // appears above it.
    Vector2 alone = child->rectTransform()->screenPosition();

    Settings rootSettings;
    rootSettings.size = {400, 300};
    Apply(*root->AddComponent<RectTransform>(), rootSettings);
    // Makes sure the new parent really moves the child; otherwise values kept from before could
    // pass the comparison below.
    EXPECT_NE(child->rectTransform()->screenPosition(), alone);

    Chain fresh({rootSettings, Settings{}});
    ExpectSameReads(*child->rectTransform(), fresh.leaf());
}

// The leaf is read before it is copied, and the copy goes under level 1 instead of level 2. Values
// carried over from the source would still include level 2's scale, which the fresh chain leaves
// out.
TEST(RectTransformCacheMoves, ACopyIsLaidOutUnderItsOwnParent) {
    std::vector<Settings> settings = FourLevels();
    Chain read(settings);
    ExpectSameReads(read.leaf(), read.leaf());
    GameObject* copy = read.scene.Instantiate(*read.leaf().gameObject(), read.levels[1]->gameObject());

    Chain fresh({settings[0], settings[1], settings[3]});
    ExpectSameReads(*copy->rectTransform(), fresh.leaf());
}

} // namespace
