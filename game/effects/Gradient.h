#pragma once
// Fades the graphic on the same object horizontally: every vertex's alpha is multiplied by the
// alpha of `gradient` taken at the vertex's world x, with time 0 at world x `left` and time 1 at
// `right`. So that the fade follows the gradient's keys exactly, every triangle is first cut
// along the vertical line of each alpha key (in key-array order); vertices made on a key's line
// take that key's alpha. Runs only while the component is active and enabled and `isEnabled` is
// set; it keeps no state between rebuilds and never asks for one: whoever changes its fields
// calls the graphic's SetVerticesDirty. Colour keys are ignored.
//
// Fallbacks for damaged settings or meshes: an alpha outside 0..1, or `left` equal to `right`,
// gives vertex alphas clamped to 0..255; a triangle with a vertex whose x is not a number is
// never cut. Without a RectTransform the object's world x counts as 0.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/ColorGradient.h"

namespace game {

class Gradient final : public engine::ComponentBase<Gradient, engine::BaseMeshEffect> {
public:
    static constexpr const char* StaticTypeName() { return "Gradient"; }

    engine::ColorGradient gradient;
    bool isEnabled = false;
    float left = -112;
    float right = 912;

    void ModifyMesh(engine::VertexHelper& vh) override;
    void Describe(engine::FieldVisitor& v) override;

private:
    // A vertex made on a key's line, and the triangle edge (0, 1, 2) it lies on.
    struct Cut {
        int edge = -1;
        engine::UIVertex vertex;
    };
    // The working triangle list of one ModifyMesh call, with the index of the key on whose
    // line each vertex was made (-1 for the vertices as received).
    struct Mesh {
        std::vector<engine::UIVertex> vertices;
        std::vector<int> keyIndices;
        void Clear();
    };

    float ObjectWorldX() const;
    static bool LineCrossesMesh(const Mesh& mesh, float lineX);
    static void CutAlongLine(const Mesh& source, float lineX, int key, Mesh& result);
    static void CutTriangle(const Mesh& source, size_t first, float lineX, int key, Mesh& result);
    static void EmitPolygon(const Mesh& source, size_t first, const Cut (&cuts)[2], int cutCount, int key,
                            bool leftSide, float lineX, Mesh& result);
    static engine::UIVertex VertexOnEdge(const engine::UIVertex& a, const engine::UIVertex& b, float k);
    void ApplyAlphas(Mesh& mesh, float objectX, float w) const;

    static void AddVertex(std::vector<engine::UIVertex>& vertices, const engine::UIVertex& v,
                          std::vector<int>& keyIndices, int key, int index);
    static float cut(float a, float b, float k);
    static uint8_t cut_color_component(uint8_t c1, uint8_t c2, float k);
    static engine::Color32 cut(engine::Color32 c1, engine::Color32 c2, float k);
    static engine::Vector3 cut(engine::Vector3 a, engine::Vector3 b, float k);
    static int sign(float a);
    static uint8_t TruncateToChannel(float value);
};

} // namespace game
