#pragma once
// Builds a graphic's mesh: a vertex list and a triangle index list. Graphics fill it in
// OnPopulateMesh; mesh effects read it as a triangle stream and may replace it.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/ui/UIVertex.h"

namespace engine {

class VertexHelper {
public:
    void Clear();
    int currentVertCount() const { return static_cast<int>(vertices.size()); }
    int currentIndexCount() const { return static_cast<int>(indices.size()); }

    void AddVert(const UIVertex& v) { vertices.push_back(v); }
    void AddVert(Vector3 position, Color32 color, Vector2 uv0);
    void AddTriangle(int i0, int i1, int i2);
    // Four corners in order bottom-left, top-left, top-right, bottom-right: two triangles.
    void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);
    void PopulateUIVertex(UIVertex& v, int index) const { v = vertices[static_cast<size_t>(index)]; }
    void SetUIVertex(const UIVertex& v, int index) { vertices[static_cast<size_t>(index)] = v; }

    // The mesh as a triangle list: three vertices per triangle, in index order.
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;
    // Appends a triangle list (three vertices per triangle).
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);

    const std::vector<UIVertex>& Vertices() const { return vertices; }
    const std::vector<int>& Indices() const { return indices; }

private:
    std::vector<UIVertex> vertices;
    std::vector<int> indices;
};

} // namespace engine
