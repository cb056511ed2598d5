#include "engine/render/Renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iostream>

#include "engine/core/Scene.h"
#include "engine/render/PictureCache.h"
#include "engine/render/detail/TextureCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct Renderer::MeshContext {
    const VertexHelper* Mesh = nullptr;
    Matrix2D ToPixels;
    bool AxisAligned = true;
    const detail::UploadedTexture* Texture = nullptr;
    float UScale = 1, VScale = 1; // picture uv -> padded texture uv
    float TexelU = 0, TexelV = 0; // one texel of the padded texture
    float Tint[4] = {1, 1, 1, 1};
    bool PlainTint = true;
    SDL_Rect Visible{}; // the target, within the graphic's clip
    int Turns = 0;      // quarter turns (clockwise) of the texture against the picture
};

namespace {

bool IsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

uint8_t Scaled(uint8_t channel, float factor) {
    float v = channel * factor;
    return static_cast<uint8_t>(v >= 255 ? 255 : (v <= 0 ? 0 : std::lround(v)));
}

bool SameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// layout units, origin bottom-left, y up -> pixels, origin top-left, y down
Matrix2D CanvasToPixels(float scale, float canvasHeight) { return {scale, 0, 0, -scale, 0, canvasHeight * scale}; }

SDL_Rect ClipToPixels(const Rect& clip, float scale, float canvasHeight) {
    int x0 = static_cast<int>(std::lround(clip.x * scale));
    int x1 = static_cast<int>(std::lround((clip.x + clip.width) * scale));
    int y0 = static_cast<int>(std::lround((canvasHeight - clip.y - clip.height) * scale));
    int y1 = static_cast<int>(std::lround((canvasHeight - clip.y) * scale));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Whether the quad (corners in order around it, either way round) holds every corner of `r`.
bool EnclosesRect(const Vector2 (&quad)[4], const SDL_Rect& r) {
    const Vector2 points[4] = {{static_cast<float>(r.x), static_cast<float>(r.y)},
                               {static_cast<float>(r.x + r.w), static_cast<float>(r.y)},
                               {static_cast<float>(r.x + r.w), static_cast<float>(r.y + r.h)},
                               {static_cast<float>(r.x), static_cast<float>(r.y + r.h)}};
    auto cross = [](Vector2 a, Vector2 b, Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    for (const Vector2& p : points) {
        bool anyPositive = false, anyNegative = false;
        for (int k = 0; k < 4; ++k) {
            float side = cross(quad[k], quad[(k + 1) % 4], p);
            anyPositive |= side > 0;
            anyNegative |= side < 0;
        }
        if (anyPositive && anyNegative) return false;
    }
    return true;
}

// Turned by a multiple of 90 degrees: what a rounded sine or cosine leaves of the other axis is noise.
bool IsQuarterTurned(const Matrix2D& m) {
    float turned = std::max(std::abs(m.b), std::abs(m.c)), straight = std::max(std::abs(m.a), std::abs(m.d));
    return std::min(turned, straight) <= std::max(turned, straight) * 1e-5f;
}

// How the first triangle's u and v change along the screen's x and y: the quarter turns
// (clockwise) that make a copy of the picture stand as it shows, or 0 when they follow no axis.
int TurnsToUpright(const VertexHelper& mesh, const Matrix2D& toPixels) {
    const auto& vertices = mesh.Vertices();
    const auto& indices = mesh.Indices();
    if (indices.size() < 3) return 0;
    for (size_t k = 0; k < 3; ++k)
        if (indices[k] < 0 || static_cast<size_t>(indices[k]) >= vertices.size()) return 0;
    const UIVertex& a = vertices[static_cast<size_t>(indices[0])];
    const UIVertex& b = vertices[static_cast<size_t>(indices[1])];
    const UIVertex& c = vertices[static_cast<size_t>(indices[2])];
    Vector2 pa = toPixels.Apply({a.position.x, a.position.y});
    Vector2 e1 = toPixels.Apply({b.position.x, b.position.y}) - pa, e2 = toPixels.Apply({c.position.x, c.position.y}) - pa;
    float det = e1.x * e2.y - e1.y * e2.x;
    if (det == 0) return 0;
    auto gradient = [&](float fa, float fb, float fc) {
        float f1 = fb - fa, f2 = fc - fa;
        return Vector2{(f1 * e2.y - f2 * e1.y) / det, (f2 * e1.x - f1 * e2.x) / det};
    };
    Vector2 u = gradient(a.uv0.x, b.uv0.x, c.uv0.x), v = gradient(a.uv0.y, b.uv0.y, c.uv0.y);
    auto along = [](float main, float other) { return main != 0 && std::abs(other) <= std::abs(main) * 1e-3f; };
    if (along(v.x, v.y) && along(u.y, u.x)) {
        if (v.x < 0 && u.y > 0) return 1; // right goes up the picture, down goes right
        if (v.x > 0 && u.y < 0) return 3;
    }
    if (along(u.x, u.y) && along(v.y, v.x) && u.x < 0 && v.y < 0) return 2;
    return 0;
}

// A picture's uv as its copy turned `turns` quarter turns clockwise has it.
void TurnUv(int turns, float& u, float& v) {
    float pu = u, pv = v;
    if (turns == 1) u = 1 - pv, v = pu;
    else if (turns == 2) u = 1 - pu, v = 1 - pv;
    else if (turns == 3) u = pv, v = 1 - pu;
}

bool Overlaps(float x0, float y0, float x1, float y1, const SDL_Rect& r) {
    return x1 > static_cast<float>(r.x) && x0 < static_cast<float>(r.x + r.w) && y1 > static_cast<float>(r.y) &&
           y0 < static_cast<float>(r.y + r.h);
}

} // namespace

bool Renderer::BatchKey::SameClip(const BatchKey& o) const {
    return Clipped == o.Clipped &&
           (!Clipped || (Clip.x == o.Clip.x && Clip.y == o.Clip.y && Clip.w == o.Clip.w && Clip.h == o.Clip.h));
}

bool Renderer::BatchKey::operator==(const BatchKey& o) const { return Texture == o.Texture && SameClip(o); }

bool Renderer::Batch::operator==(const Batch& o) const {
    return Key == o.Key && FirstVertex == o.FirstVertex && VertexCount == o.VertexCount &&
           FirstIndex == o.FirstIndex && IndexCount == o.IndexCount;
}

Renderer::Renderer(SDL_Renderer* renderer)
    : sdl(renderer), software(IsSoftware(renderer)),
      textures(std::make_unique<detail::TextureCache>(renderer, !software)) {
    PictureCache::Instance().AddReleaseListener(this, [this](const Bitmap* picture) { textures->Forget(picture); });
}

Renderer::~Renderer() { PictureCache::Instance().RemoveReleaseListener(this); }

void Renderer::ReleaseTextures() { textures->Clear(); }

size_t Renderer::textureCount() const { return textures->size(); }

void Renderer::Draw(Scene& scene, Color clear) {
    BuildFrame(scene);
    Submit(clear);
}

bool Renderer::DrawIfChanged(Scene& scene, Color clear) {
    BuildFrame(scene);
    if (SameAsLastDrawn(clear)) {
        ++framesSkipped;
        return false;
    }
    Submit(clear);
    return true;
}

bool Renderer::SameAsLastDrawn(Color clear) const {
    if (!hasDrawnFrame || current.TextureUploads > 0 || !(clear == drawnClear)) return false;
    if (viewport.w != drawnViewport.w || viewport.h != drawnViewport.h) return false;
    if (batches != drawnBatches || frameVertices.size() != drawnVertices.size() ||
        frameIndices.size() != drawnIndices.size())
        return false;
    if (frameIndices.empty()) return true; // nothing drawn then or now (and no data to compare)
    return std::memcmp(frameVertices.data(), drawnVertices.data(), frameVertices.size() * sizeof(SDL_Vertex)) == 0 &&
           std::memcmp(frameIndices.data(), drawnIndices.data(), frameIndices.size() * sizeof(int)) == 0;
}

void Renderer::Submit(Color clear) {
    SDL_RenderSetClipRect(sdl, nullptr);
    Color32 c = Color32::FromColor(clear);
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    SDL_RenderClear(sdl);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    bool clipSet = false;
    BatchKey appliedClip;
    for (const Batch& batch : batches) {
        if (!clipSet || !appliedClip.SameClip(batch.Key)) {
            SDL_RenderSetClipRect(sdl, batch.Key.Clipped ? &batch.Key.Clip : nullptr);
            appliedClip = batch.Key;
            clipSet = true;
        }
        int rc = SDL_RenderGeometry(sdl, batch.Key.Texture, &frameVertices[batch.FirstVertex],
                                    static_cast<int>(batch.VertexCount), &frameIndices[batch.FirstIndex],
                                    static_cast<int>(batch.IndexCount));
        if (rc != 0 && !reportedFailure) {
            std::cerr << "drawing failed: " << SDL_GetError() << "\n";
            reportedFailure = true;
        }
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    std::swap(frameVertices, drawnVertices);
    std::swap(frameIndices, drawnIndices);
    std::swap(batches, drawnBatches);
    drawnViewport = viewport;
    drawnClear = clear;
    hasDrawnFrame = true;
}

void Renderer::BuildFrame(Scene& scene) {
    current = {};
    frameVertices.clear();
    frameIndices.clear();
    batches.clear();
    batchKey = {};
    batchFirstVertex = batchFirstIndex = 0;
    viewport = {0, 0, 0, 0};
    SDL_GetRendererOutputSize(sdl, &viewport.w, &viewport.h);

    // Whatever lies under the last opaque graphic that covers the whole target cannot show.
    size_t firstShown = 0, index = 0;
    ForEachGraphic(scene, [&](const Graphic& graphic, const CanvasMapping& mapping) {
        if (CoversTarget(graphic, mapping)) firstShown = index;
        ++index;
    });
    index = 0;
    ForEachGraphic(scene, [&](const Graphic& graphic, const CanvasMapping& mapping) {
        if (index++ >= firstShown) DrawGraphic(graphic, mapping);
        else ++current.Covered;
    });
    CloseBatch();
    textures->EndFrame();
    lastStats = current;
}

void Renderer::ForEachGraphic(Scene& scene, const GraphicVisitor& visit) {
    for (const auto& root : scene.Roots()) {
        if (!root->activeSelf() || root->IsDestroyPending()) continue;
        auto* canvas = root->GetComponent<Canvas>();
        if (!canvas) continue;
        CanvasMapping mapping;
        mapping.Scale = canvas->scaleFactor();
        mapping.Height = root->rectTransform() ? root->rectTransform()->rect().height
                                               : canvas->screenPixels().y / mapping.Scale;
        VisitTree(*root, mapping, visit);
    }
}

void Renderer::VisitTree(const GameObject& object, const CanvasMapping& mapping, const GraphicVisitor& visit) {
    if (!object.activeSelf() || object.IsDestroyPending()) return;
    for (void* found : object.ComponentsOfType<Graphic>())
        if (auto* graphic = static_cast<const Graphic*>(found); graphic->enabled()) visit(*graphic, mapping);
    for (const auto& child : object.Children()) VisitTree(*child, mapping, visit);
}

// A single quad, opaque in every vertex and in its picture, at full alpha, unclipped, whose
// corners enclose the whole target.
bool Renderer::CoversTarget(const Graphic& graphic, const CanvasMapping& mapping) const {
    const VertexHelper& mesh = graphic.Mesh();
    RectTransform* rt = graphic.rectTransform();
    if (!rt || mesh.currentVertCount() != 4 || mesh.currentIndexCount() != 6) return false;
    if (graphic.tint().a < 1 || CanvasGroup::EffectiveAlpha(graphic.gameObject()) < 1) return false;
    for (const UIVertex& v : mesh.Vertices())
        if (v.color.a != 255) return false;
    Rect clip;
    if (RectMask::ClipRectFor(graphic.gameObject(), clip)) return false;
    Matrix2D toPixels = CanvasToPixels(mapping.Scale, mapping.Height) * rt->worldMatrix();
    Vector2 corners[4];
    for (int k = 0; k < 4; ++k) {
        const UIVertex& v = mesh.Vertices()[static_cast<size_t>(k)];
        corners[k] = toPixels.Apply({v.position.x, v.position.y});
    }
    if (!EnclosesRect(corners, viewport)) return false;
    const Bitmap* picture = graphic.mainTexture();
    return !picture || picture->IsOpaque;
}

void Renderer::DrawGraphic(const Graphic& graphic, const CanvasMapping& mapping) {
    const VertexHelper& mesh = graphic.Mesh();
    const GameObject* object = graphic.gameObject();
    RectTransform* rt = graphic.rectTransform();
    if (mesh.currentIndexCount() < 3 || !rt) return;

    MeshContext context;
    context.Mesh = &mesh;
    Color tint = graphic.tint();
    float alpha = tint.a * CanvasGroup::EffectiveAlpha(object);
    if (alpha <= 0) {
        ++current.Culled;
        return;
    }
    context.Tint[0] = Clamp01(tint.r);
    context.Tint[1] = Clamp01(tint.g);
    context.Tint[2] = Clamp01(tint.b);
    context.Tint[3] = Clamp01(alpha);
    context.PlainTint = context.Tint[0] == 1 && context.Tint[1] == 1 && context.Tint[2] == 1 && context.Tint[3] == 1;

    BatchKey key;
    Rect worldClip;
    if (RectMask::ClipRectFor(object, worldClip)) {
        key.Clipped = true;
        key.Clip = ClipToPixels(worldClip, mapping.Scale, mapping.Height);
        if (key.Clip.w <= 0 || key.Clip.h <= 0) {
            ++current.Culled;
            return;
        }
    }

    context.Visible = viewport;
    if (key.Clipped) SDL_IntersectRect(&viewport, &key.Clip, &context.Visible);
    context.ToPixels = CanvasToPixels(mapping.Scale, mapping.Height) * rt->worldMatrix();
    context.AxisAligned = context.ToPixels.b == 0 && context.ToPixels.c == 0;
    if (software && !context.AxisAligned && graphic.mainTexture() && IsQuarterTurned(context.ToPixels)) {
        context.Turns = TurnsToUpright(mesh, context.ToPixels);
        context.AxisAligned = context.Turns > 0;
    }

    // Skip meshes that cannot colour a pixel: transparent in every vertex (the splash and
    // titles wait at colour alpha 0), off screen, or outside their clip.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    uint8_t mostOpaque = 0;
    for (const UIVertex& v : mesh.Vertices()) {
        Vector2 p = context.ToPixels.Apply({v.position.x, v.position.y});
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
        mostOpaque = std::max(mostOpaque, v.color.a);
    }
    if (Scaled(mostOpaque, context.Tint[3]) == 0 || !Overlaps(x0, y0, x1, y1, viewport) ||
        (key.Clipped && !Overlaps(x0, y0, x1, y1, key.Clip))) {
        ++current.Culled;
        return;
    }

    if (const Bitmap* picture = graphic.mainTexture()) {
        bool uploaded = false, isPending = false;
        if (context.Turns > 0) {
            context.Texture = textures->UseTurned(*picture, context.Turns, PictureCache::Instance().waitsForPending(),
                                                  uploaded, isPending);
            if (isPending) { // shows once its turned copy is ready, as a picture still decoding does
                ++current.Culled;
                return;
            }
            if (!context.Texture) {
                context.Turns = 0;
                context.AxisAligned = false;
            }
        }
        if (!context.Texture) context.Texture = textures->Use(*picture, uploaded);
        if (!context.Texture) {
            ++current.Culled;
            return;
        }
        if (uploaded) ++current.TextureUploads;
        key.Texture = context.Texture->Texture;
        float paddedW = static_cast<float>(context.Texture->Width + 1);
        float paddedH = static_cast<float>(context.Texture->Height + 1);
        context.UScale = static_cast<float>(context.Texture->Width) / paddedW;
        context.VScale = static_cast<float>(context.Texture->Height) / paddedH;
        context.TexelU = 1 / paddedW;
        context.TexelV = 1 / paddedH;
    }

    if (!(key == batchKey)) StartBatch(key);
    EmitMesh(context);
    ++current.Graphics;
}

void Renderer::StartBatch(const BatchKey& key) {
    CloseBatch();
    batchKey = key;
}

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

void Renderer::CloseBatch() {
    if (frameIndices.size() > batchFirstIndex) {
        Batch batch{batchKey, batchFirstVertex, frameVertices.size() - batchFirstVertex, batchFirstIndex,
                    frameIndices.size() - batchFirstIndex};
        batches.push_back(batch);
        ++current.DrawCalls;
        current.Vertices += static_cast<int>(batch.VertexCount);
        current.Indices += static_cast<int>(batch.IndexCount);
    }
    batchFirstVertex = frameVertices.size();
    batchFirstIndex = frameIndices.size();
}

} // namespace engine
