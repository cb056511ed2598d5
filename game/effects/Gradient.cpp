/*
 * Cuts a triangle list along vertical lines, then writes the faded alphas into it. ModifyMesh
 * works with two meshes: for each key line that crosses, CutAlongLine reads one and fills the
 * other, and the two swap roles. Vertices and key indices are parallel lists that must grow
 * together, because ApplyAlphas reads both by the same index. Alphas are written only after the
 * last cut, since cutting interpolates colours and would otherwise blend alphas that are already
 * faded.
 */
#include "game/effects/Gradient.h"

#include <cmath>
#include <utility>

#include "engine/ui/RectTransform.h"

namespace game {

using engine::Color32;
using engine::UIVertex;
using engine::Vector3;

// Clearing a vector keeps its capacity, so the two swapped meshes reuse their memory from key to
// key.
void Gradient::Mesh::Clear() {
    vertices.clear();
    keyIndices.clear();
}

void Gradient::ModifyMesh(engine::VertexHelper& vh) {
    if (!isActiveAndEnabled() || !isEnabled || vh.currentVertCount() < 3 || gradient.alphaKeys.empty()) return;

    Mesh mesh;
    Mesh next;
    vh.GetUIVertexStream(mesh.vertices);
    mesh.keyIndices.assign(mesh.vertices.size(), -1);

    const float w = 1 / (right - left);
    const float objectX = ObjectWorldX();
    const auto& keys = gradient.alphaKeys;
    for (size_t b = 0; b < keys.size(); ++b) {
        // Turns the key's time into world x and then into the mesh's own x. With left -112 and
        // right 912, time 0.25 is world x 144; for an object at 100 the line is at 44.
        const float lineX = left + keys[b].time / w - objectX;
        // A line that crosses nothing would copy every triangle unchanged; skip the copy.
        if (!LineCrossesMesh(mesh, lineX)) continue;
        CutAlongLine(mesh, lineX, static_cast<int>(b), next);
        std::swap(mesh, next);
    }

    ApplyAlphas(mesh, objectX, w);
    // The received mesh has to go first, or the cut triangles would be added on top of it.
    vh.Clear();
    vh.AddUIVertexTriangleStream(mesh.vertices);
}

void Gradient::Describe(engine::FieldVisitor& v) {
    BaseMeshEffect::Describe(v);
    v.Field("gradient", gradient);
    v.Field("isEnabled", isEnabled);
    v.Field("left", left);
    v.Field("right", right);
}

float Gradient::ObjectWorldX() const {
    engine::RectTransform* rt = rectTransform();
    return rt ? rt->worldPosition().x : 0.0f;
}

// Only a line strictly between the leftmost and rightmost vertex can have vertices on both
// sides of it.
bool Gradient::LineCrossesMesh(const Mesh& mesh, float lineX) {
    bool anyLeft = false;
    bool anyRight = false;
    for (const UIVertex& v : mesh.vertices) {
        // A NaN x fails both comparisons and so counts for neither side.
        anyLeft = anyLeft || v.position.x < lineX;
        anyRight = anyRight || v.position.x > lineX;
        if (anyLeft && anyRight) return true;
    }
    return false;
}

void Gradient::CutAlongLine(const Mesh& source, float lineX, int key, Mesh& result) {
    result.Clear();
    // Each crossed triangle grows from three vertices to at most nine; most are not crossed.
    result.vertices.reserve(source.vertices.size() + source.vertices.size() / 2);
    result.keyIndices.reserve(result.vertices.capacity());
    // Leaves out a trailing incomplete triangle: of 7 vertices, 6 are used.
    const size_t n = source.vertices.size() - source.vertices.size() % 3;
    for (size_t i = 0; i < n; i += 3) CutTriangle(source, i, lineX, key, result);
}

// Looks for the points where the line crosses the edges, then emits the part on each side as its
// own polygon. A line through the inside gives two cuts, or one when it also passes through a
// corner.
void Gradient::CutTriangle(const Mesh& source, size_t first, float lineX, int key, Mesh& result) {
    const UIVertex* corner = &source.vertices[first];
    Cut cuts[2];
    int cutCount = 0;
    // A vertex at x = NaN sits on neither side; cutting around it would leave a polygon of two
    // vertices and shift every triangle after it.
    bool hasNaN = std::isnan(corner[0].position.x) || std::isnan(corner[1].position.x) ||
                  std::isnan(corner[2].position.x);
    for (int j = 0; j < 3 && !hasNaN && cutCount < 2; ++j) {
        const UIVertex& a = corner[j];
        const UIVertex& b = corner[(j + 1) % 3];
        int s1 = sign(a.position.x - lineX);
        int s2 = sign(b.position.x - lineX);
        // An end lying on the line makes no cut, because EmitPolygon gives that corner to both
        // sides. Past this test the ends are on opposite sides, so the division below is never by
        // zero.
        if (s1 == 0 || s2 == 0 || s1 == s2) continue;
        // The share of the way from a to b: for x 10 and 50 with the line at 20, k is 0.25.
        float k = (lineX - a.position.x) / (b.position.x - a.position.x);
        cuts[cutCount++] = {j, VertexOnEdge(a, b, k)};
    }

    if (cutCount == 0) {
        for (int j = 0; j < 3; ++j)
            AddVertex(result.vertices, corner[j], result.keyIndices, source.keyIndices[first + j], j);
        return;
    }
    // One side is finished before the other starts, since AddVertex finds a polygon's earlier
    // vertices by counting back from the end of the list.
    EmitPolygon(source, first, cuts, cutCount, key, true, lineX, result);
    EmitPolygon(source, first, cuts, cutCount, key, false, lineX, result);
}

// Goes round the corners in order and puts each cut right after the corner its edge starts from,
// which keeps the winding. For corners at x 10, 50, 30 and a line at 20, the left side gets one
// corner and two cuts (one triangle), the right side two corners and two cuts (two triangles).
void Gradient::EmitPolygon(const Mesh& source, size_t first, const Cut (&cuts)[2], int cutCount, int key,
                           bool leftSide, float lineX, Mesh& result) {
    int index = 0;
    for (int j = 0; j < 3; ++j) {
        const UIVertex& v = source.vertices[first + j];
        bool onThisSide = leftSide ? v.position.x <= lineX : v.position.x >= lineX;
        if (onThisSide) AddVertex(result.vertices, v, result.keyIndices, source.keyIndices[first + j], index++);
        if (cuts[0].edge == j)
            AddVertex(result.vertices, cuts[0].vertex, result.keyIndices, key, index++);
        else if (cutCount > 1 && cuts[1].edge == j)
            AddVertex(result.vertices, cuts[1].vertex, result.keyIndices, key, index++);
    }
}

// Position, normal, colour, uv0 and uv1 are blended with the same k; uv2, uv3 and the tangent's
// last component are not carried over.
UIVertex Gradient::VertexOnEdge(const UIVertex& a, const UIVertex& b, float k) {
    UIVertex v;
    v.position = cut(a.position, b.position, k);
    v.normal = cut(a.normal, b.normal, k);
    v.tangent = {cut(a.tangent.x, b.tangent.x, k), cut(a.tangent.y, b.tangent.y, k),
                 cut(a.tangent.z, b.tangent.z, k), 0};
    v.color = cut(a.color, b.color, k);
    v.uv0 = {cut(a.uv0.x, b.uv0.x, k), cut(a.uv0.y, b.uv0.y, k)};
    v.uv1 = {cut(a.uv1.x, b.uv1.x, k), cut(a.uv1.y, b.uv1.y, k)};
    v.uv2 = {};
    v.uv3 = {};
    return v;
}

void Gradient::ApplyAlphas(Mesh& mesh, float objectX, float w) const {
    const auto& keys = gradient.alphaKeys;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        UIVertex& v = mesh.vertices[i];
        int key = mesh.keyIndices[i];
        // A vertex made on a key's line takes that key's alpha directly, as rounding or a second
        // key at the same time could make an evaluation there give another value. The others are
        // evaluated: world x 400 between -112 and 912 is time 0.5.
        float f = key >= 0 ? keys[static_cast<size_t>(key)].alpha
                           : gradient.EvaluateAlpha((v.position.x + objectX - left) * w);
        v.color.a = TruncateToChannel(v.color.a / 255.0f * f * 255.0f);
    }
}

// Polygons here have at most four vertices; from the fourth on, the polygon's first and
// previous vertex are repeated so that the list stays a triangle list (a fan).
void Gradient::AddVertex(std::vector<UIVertex>& vertices, const UIVertex& v, std::vector<int>& keyIndices,
                         int key, int index) {
    // Vertices 0, 1, 2, 3 become the triangles 0 1 2 and 0 2 3. Counting back by index finds the
    // first vertex only while the polygon has exactly three entries in the list, so this holds for
    // four vertices and no more.
    if (index >= 3) {
        size_t size = vertices.size();
        size_t firstOfPolygon = size - static_cast<size_t>(index);
        vertices.push_back(vertices[firstOfPolygon]);
        keyIndices.push_back(keyIndices[firstOfPolygon]);
        vertices.push_back(vertices[size - 1]);
        keyIndices.push_back(keyIndices[size - 1]);
    }
    vertices.push_back(v);
    keyIndices.push_back(key);
}

float Gradient::cut(float a, float b, float k) { return a + (b - a) * k; }

uint8_t Gradient::cut_color_component(uint8_t c1, uint8_t c2, float k) {
    float f1 = c1 / 255.0f;
    float f2 = c2 / 255.0f;
    // Fractions are dropped: halfway between 0 and 255 is 127.
    return TruncateToChannel((f1 + (f2 - f1) * k) * 255.0f);
}

Color32 Gradient::cut(Color32 c1, Color32 c2, float k) {
    return {cut_color_component(c1.r, c2.r, k), cut_color_component(c1.g, c2.g, k),
            cut_color_component(c1.b, c2.b, k), cut_color_component(c1.a, c2.a, k)};
}

Vector3 Gradient::cut(Vector3 a, Vector3 b, float k) {
    return {cut(a.x, b.x, k), cut(a.y, b.y, k), cut(a.z, b.z, k)};
}

// NaN gives 0, as for a point on the line, so a line at NaN cuts nothing.
int Gradient::sign(float a) {
    if (a < 0) return -1;
    if (a > 0) return 1;
    return 0;
}

// Truncates toward zero; values outside 0..255 (from alphas outside 0..1) are clamped first,
// and NaN becomes 0, because converting those to 8 bits directly is undefined.
uint8_t Gradient::TruncateToChannel(float value) {
    // Written as a negation because NaN fails `value > 0`; a test for `value <= 0` would let it
    // through.
    if (!(value > 0)) return 0;
    if (value >= 255) return 255;
    return static_cast<uint8_t>(value);
}

} // namespace game
