/*
 * Collects vertices and the indices that join them into triangles, and converts between that form
 * and a flat triangle stream. Replacing a mesh takes a Clear first, because the stream is
 * appended.
 */
#include "engine/ui/VertexHelper.h"

namespace engine {

void VertexHelper::Clear() {
    vertices.clear();
    indices.clear();
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0) {
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    vertices.push_back(v);
}

void VertexHelper::AddTriangle(int i0, int i1, int i2) {
    indices.push_back(i0);
    indices.push_back(i1);
    indices.push_back(i2);
}

void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
    // Taken before the vertices are added: with 4 present, the triangles are 4, 5, 6 and 6, 7, 4.
    int start = currentVertCount();
    for (const auto& v : quad) vertices.push_back(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices.size());
    // Shared corners are duplicated, so a quad yields six vertices.
    for (int i : indices) stream.push_back(vertices[static_cast<size_t>(i)]);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    // Drops an incomplete last triangle: 8 vertices become 6.
    size_t complete = stream.size() - stream.size() % 3;
    int start = currentVertCount();
    for (size_t i = 0; i < complete; ++i) vertices.push_back(stream[i]);
    for (size_t i = 0; i < complete; ++i) indices.push_back(start + static_cast<int>(i));
}

} // namespace engine
