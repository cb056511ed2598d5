// The renderer's mesh emission: quads recognised and handed to SDL in the order its software
// renderer copies as rectangles, turned pictures' uv, crops, triangles and tessellated quads.
#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/render/detail/MeshContext.h"

namespace engine {

using detail::Clamp01;
using detail::SameColor;
using detail::Scaled;

namespace {

// A picture's uv as its copy turned `turns` quarter turns clockwise has it.
void TurnUv(int turns, float& u, float& v) {
    float pu = u, pv = v;
    if (turns == 1) u = 1 - pv, v = pu;
    else if (turns == 2) u = 1 - pu, v = 1 - pv;
    else if (turns == 3) u = pv, v = 1 - pu;
}

} // namespace

void Renderer::EmitMesh(const MeshContext& context) {
    const std::vector<int>& indices = context.Mesh->Indices();
    int vertexCount = context.Mesh->currentVertCount();
    size_t count = indices.size() - indices.size() % 3;
    auto valid = [&](size_t at, size_t n) {
        for (size_t k = at; k < at + n; ++k)
            if (indices[k] < 0 || indices[k] >= vertexCount) return false;
        return true;
    };
    size_t i = 0;
    while (i < count) {
        if (i + 6 <= count && valid(i, 6) && TryEmitQuad(context, &indices[i])) {
            i += 6;
            continue;
        }
        if (valid(i, 3)) EmitTriangle(context, &indices[i]);
        i += 3;
    }
}

// Two triangles that tile an axis-aligned rectangle (in the mesh's own coordinates) whose u
// follows x and v follows y: the shape of every image cell and glyph. Such quads get the
// software renderer's treatment; anything else is drawn as plain triangles.
bool Renderer::TryEmitQuad(const MeshContext& context, const int* tri) {
    const auto& verts = context.Mesh->Vertices();
    const UIVertex* v[6];
    for (int k = 0; k < 6; ++k) v[k] = &verts[static_cast<size_t>(tri[k])];
    float xMin = v[0]->position.x, xMax = xMin, yMin = v[0]->position.y, yMax = yMin;
    for (const UIVertex* p : v) {
        xMin = std::min(xMin, p->position.x);
        xMax = std::max(xMax, p->position.x);
        yMin = std::min(yMin, p->position.y);
        yMax = std::max(yMax, p->position.y);
    }
    if (!(xMin < xMax && yMin < yMax)) return false;

    // Corner slots: 0 = (xMin, yMin), 1 = (xMin, yMax), 2 = (xMax, yMax), 3 = (xMax, yMin).
    const UIVertex* corner[4] = {nullptr, nullptr, nullptr, nullptr};
    int missing[2] = {0, 0};
    for (int t = 0; t < 2; ++t) {
        int seen = 0;
        for (int k = 0; k < 3; ++k) {
            const UIVertex* p = v[t * 3 + k];
            bool left = p->position.x == xMin, right = p->position.x == xMax;
            bool bottom = p->position.y == yMin, top = p->position.y == yMax;
            if (!(left || right) || !(bottom || top)) return false;
            int slot = left ? (bottom ? 0 : 1) : (top ? 2 : 3);
            if (seen & (1 << slot)) return false;
            seen |= 1 << slot;
            if (!corner[slot]) {
                corner[slot] = p;
            } else if (!(corner[slot]->color == p->color) || !(corner[slot]->uv0 == p->uv0)) {
                return false;
            }
        }
        missing[t] = std::countr_zero(static_cast<unsigned>(~seen & 0xF));
    }
    // Each triangle leaves out one corner; they tile the rectangle only if those are opposite.
    if ((missing[0] + 2) % 4 != missing[1]) return false;
    if (corner[0]->uv0.x != corner[1]->uv0.x || corner[3]->uv0.x != corner[2]->uv0.x ||
        corner[0]->uv0.y != corner[3]->uv0.y || corner[1]->uv0.y != corner[2]->uv0.y)
        return false;

    Corner out[4];
    for (int k = 0; k < 4; ++k) {
        const UIVertex& p = *corner[k];
        Vector2 pixel = context.ToPixels.Apply({p.position.x, p.position.y});
        out[k].X = pixel.x;
        out[k].Y = pixel.y;
        out[k].U = p.uv0.x;
        out[k].V = p.uv0.y;
        out[k].Color = {p.color.r, p.color.g, p.color.b, p.color.a};
    }
    EmitQuadCorners(context, out, context.AxisAligned);
    return true;
}

void Renderer::EmitQuadCorners(const MeshContext& context, Corner (&c)[4], bool axisAligned) {
    for (Corner& k : c) {
        TurnUv(context.Turns, k.U, k.V);
        if (!context.PlainTint) {
            k.Color.r = Scaled(k.Color.r, context.Tint[0]);
            k.Color.g = Scaled(k.Color.g, context.Tint[1]);
            k.Color.b = Scaled(k.Color.b, context.Tint[2]);
            k.Color.a = Scaled(k.Color.a, context.Tint[3]);
        }
        k.U = Clamp01(k.U) * context.UScale;
        k.V = Clamp01(k.V) * context.VScale;
    }
    if (c[0].Color.a == 0 && c[1].Color.a == 0 && c[2].Color.a == 0 && c[3].Color.a == 0) return; // colours no pixel
    // Order the corners on screen: top-left, top-right, bottom-right, bottom-left.
    Corner ordered[4];
    if (axisAligned) {
        float left = c[0].X, right = c[0].X, top = c[0].Y, bottom = c[0].Y;
        for (const Corner& k : c) {
            left = std::min(left, k.X);
            right = std::max(right, k.X);
            top = std::min(top, k.Y);
            bottom = std::max(bottom, k.Y);
        }
        if (!(left < right && top < bottom)) return;
        // By the nearer edge: a quarter-turned quad's corners miss their edges by rounding noise.
        for (const Corner& k : c) {
            bool isTop = k.Y - top < bottom - k.Y, isLeft = k.X - left < right - k.X;
            int slot = isTop ? (isLeft ? 0 : 1) : (isLeft ? 3 : 2);
            ordered[slot] = k;
            ordered[slot].X = isLeft ? left : right;
            ordered[slot].Y = isTop ? top : bottom;
        }
        if (context.Texture) {
            // No sub-pixel positions in the software renderer: every edge goes to the nearest
            // pixel line by the same rule, so quads that share an edge still share it (the cells
            // of a nine-slice leave no gap between them) and a glyph as wide as its texels stays
            // exactly that wide (floor(x + 0.5) moves both edges of a whole width alike).
            auto snap = [](float v) { return std::floor(v + 0.5f); };
            float x = snap(left), y = snap(top);
            float w = snap(right) - x, h = snap(bottom) - y;
            if (w <= 0 || h <= 0) return;
            ordered[0].X = ordered[3].X = x;
            ordered[1].X = ordered[2].X = x + w;
            ordered[0].Y = ordered[1].Y = y;
            ordered[2].Y = ordered[3].Y = y + h;
        }
    } else {
        // Rotated: keep the mesh's corner order, starting from its top-left corner.
        ordered[0] = c[1];
        ordered[1] = c[2];
        ordered[2] = c[3];
        ordered[3] = c[0];
    }

    bool sameColors = SameColor(ordered[0].Color, ordered[1].Color) && SameColor(ordered[0].Color, ordered[2].Color) &&
                      SameColor(ordered[0].Color, ordered[3].Color);
    bool uvForward = ordered[0].U <= ordered[1].U && ordered[0].V <= ordered[3].V;
    bool exactCopy = software && axisAligned && sameColors && (!context.Texture || uvForward);
    if (software && context.Texture && !exactCopy) {
        // The triangle path samples one texel short of the max u/v; reach one further.
        float uMax = std::max(ordered[0].U, ordered[1].U), vMax = std::max(ordered[0].V, ordered[3].V);
        bool uSpan = ordered[0].U != ordered[1].U, vSpan = ordered[0].V != ordered[3].V;
        for (Corner& k : ordered) {
            if (uSpan && k.U == uMax) k.U = std::min(1.0f, k.U + context.TexelU);
            if (vSpan && k.V == vMax) k.V = std::min(1.0f, k.V + context.TexelV);
        }
    }
    if (exactCopy && context.Texture && !CropToVisible(ordered, context)) {
        ++current.Culled;
        return;
    }
    if (exactCopy) ++current.FastQuads;
    if (exactCopy && context.Texture) {
        // A scaled copy: its texels across differ from its pixels across.
        float texelsAcross = (ordered[1].U - ordered[0].U) * static_cast<float>(context.Texture->Width + 1);
        float texelsDown = (ordered[3].V - ordered[0].V) * static_cast<float>(context.Texture->Height + 1);
        if (std::abs(texelsAcross - (ordered[1].X - ordered[0].X)) > 0.05f ||
            std::abs(texelsDown - (ordered[3].Y - ordered[0].Y)) > 0.05f)
            pieceUncuttable = true;
    }
    if (software && context.Texture && !exactCopy) {
        EmitTessellatedQuad(ordered);
        return;
    }
    int base = BatchBase();
    for (const Corner& k : ordered) frameVertices.push_back({{k.X, k.Y}, k.Color, {k.U, k.V}});
    // (top-left, top-right, bottom-right) (top-left, bottom-right, bottom-left): the order the
    // software renderer recognises as a rectangle copy.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order) frameIndices.push_back(base + k);
}

// A picture reaching past the target (a comic panned across) is cut to what shows, in whole
// texels: SDL's software copy of a scaled picture that crosses the target's edge first scales
// all of it into a surface of its own, every frame.
bool Renderer::CropToVisible(Corner (&q)[4], const MeshContext& context) const {
    const SDL_Rect& visible = context.Visible;
    float left = q[0].X, right = q[1].X, top = q[0].Y, bottom = q[3].Y;
    float visibleLeft = static_cast<float>(visible.x), visibleRight = static_cast<float>(visible.x + visible.w);
    float visibleTop = static_cast<float>(visible.y), visibleBottom = static_cast<float>(visible.y + visible.h);
    if (left >= visibleLeft && right <= visibleRight && top >= visibleTop && bottom <= visibleBottom) return true;
    float newLeft = std::max(left, visibleLeft), newRight = std::min(right, visibleRight);
    float newTop = std::max(top, visibleTop), newBottom = std::min(bottom, visibleBottom);
    if (newLeft >= newRight || newTop >= newBottom) return false;
    // SDL turns u and v into texels by truncation: land a quarter texel inside the wanted one.
    const float texelsWide = static_cast<float>(context.Texture->Width + 1);
    const float texelsHigh = static_cast<float>(context.Texture->Height + 1);
    auto cut = [](float from, float to, float a, float b, float edge, float texels) {
        return std::round((a + (b - a) * (edge - from) / (to - from)) * texels);
    };
    float u0 = cut(left, right, q[0].U, q[1].U, newLeft, texelsWide);
    float u1 = std::max(cut(left, right, q[0].U, q[1].U, newRight, texelsWide), u0 + 1);
    float v0 = cut(top, bottom, q[0].V, q[3].V, newTop, texelsHigh);
    float v1 = std::max(cut(top, bottom, q[0].V, q[3].V, newBottom, texelsHigh), v0 + 1);
    const float uA = (u0 + 0.25f) / texelsWide, uB = (u1 + 0.25f) / texelsWide;
    const float vA = (v0 + 0.25f) / texelsHigh, vB = (v1 + 0.25f) / texelsHigh;
    q[0] = {newLeft, newTop, uA, vA, q[0].Color};
    q[1] = {newRight, newTop, uB, vA, q[1].Color};
    q[2] = {newRight, newBottom, uB, vB, q[2].Color};
    q[3] = {newLeft, newBottom, uA, vB, q[3].Color};
    return true;
}

void Renderer::EmitTriangle(const MeshContext& context, const int* tri) {
    int base = BatchBase();
    for (int k = 0; k < 3; ++k) {
        const UIVertex& p = context.Mesh->Vertices()[static_cast<size_t>(tri[k])];
        Vector2 pixel = context.ToPixels.Apply({p.position.x, p.position.y});
        SDL_Color color{p.color.r, p.color.g, p.color.b, p.color.a};
        if (!context.PlainTint) {
            color.r = Scaled(color.r, context.Tint[0]);
            color.g = Scaled(color.g, context.Tint[1]);
            color.b = Scaled(color.b, context.Tint[2]);
            color.a = Scaled(color.a, context.Tint[3]);
        }
        float u = p.uv0.x, v = p.uv0.y;
        TurnUv(context.Turns, u, v);
        u = Clamp01(u) * context.UScale;
        v = Clamp01(v) * context.VScale;
        frameVertices.push_back({{pixel.x, pixel.y}, color, {u, v}});
        frameIndices.push_back(base + k);
    }
    // Transparent in every corner, it leaves every pixel as it was (the outside of a band that
    // fades in is most of its mesh): not handed to SDL at all.
    auto last = frameVertices.end() - 3;
    if (last[0].color.a == 0 && last[1].color.a == 0 && last[2].color.a == 0) {
        frameVertices.resize(frameVertices.size() - 3);
        frameIndices.resize(frameIndices.size() - 3);
    }
}

// SDL 2.26's software triangle path overflows its fixed-point maths on large textured triangles
// and then reads outside the texture (seen with a full-screen picture turned by 90 degrees). A
// large quad is therefore drawn as a grid of smaller ones; corners are interpolated bilinearly,
// which is exact for the parallelograms a rectangle under an affine transform becomes.
void Renderer::EmitTessellatedQuad(const Corner (&q)[4]) {
    constexpr float MaxCellPixels = 96;
    auto length = [](const Corner& a, const Corner& b) { return std::hypot(b.X - a.X, b.Y - a.Y); };
    float longest = std::max(std::max(length(q[0], q[1]), length(q[1], q[2])), std::max(length(q[2], q[3]), length(q[3], q[0])));
    int n = std::clamp(static_cast<int>(std::ceil(longest / MaxCellPixels)), 1, 32);
    auto mix = [](uint8_t a, uint8_t b, float t) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
    auto lerp = [&](const Corner& a, const Corner& b, float t) {
        Corner c;
        c.X = a.X + (b.X - a.X) * t;
        c.Y = a.Y + (b.Y - a.Y) * t;
        c.U = a.U + (b.U - a.U) * t;
        c.V = a.V + (b.V - a.V) * t;
        c.Color = {mix(a.Color.r, b.Color.r, t), mix(a.Color.g, b.Color.g, t), mix(a.Color.b, b.Color.b, t),
                   mix(a.Color.a, b.Color.a, t)};
        return c;
    };
    int base = BatchBase();
    for (int row = 0; row <= n; ++row) {
        float t = static_cast<float>(row) / n;
        Corner left = lerp(q[0], q[3], t), right = lerp(q[1], q[2], t);
        for (int col = 0; col <= n; ++col) {
            Corner k = lerp(left, right, static_cast<float>(col) / n);
            frameVertices.push_back({{k.X, k.Y}, k.Color, {k.U, k.V}});
        }
    }
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
            int tl = base + row * (n + 1) + col, tr = tl + 1, bl = tl + n + 1, br = bl + 1;
            for (int k : {tl, tr, br, tl, br, bl}) frameIndices.push_back(k);
        }
}

} // namespace engine
