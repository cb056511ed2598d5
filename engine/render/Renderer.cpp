/*
 * Turns a scene's graphics into batches of pixel-space triangles and hands them to SDL. A frame is
 * built in full first: the enabled graphics are gathered in drawing order, the ones hidden or
 * invisible are dropped, and the rest append vertices and indices to shared buffers that are cut
 * into batches wherever the texture, clip or fill kind changes. Only then is it drawn, or compared
 * with the buffers kept from the last drawing and skipped or drawn in part. Keeping a frame swaps
 * those buffers, so it comes after all reading of them. Time left over goes to textures for coming
 * pictures.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

#include "engine/core/Scene.h"
#include "engine/render/PictureCache.h"
#include "engine/render/detail/MeshContext.h"
#include "engine/render/detail/TextureCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

using detail::Clamp01;
using detail::Scaled;

namespace {

// A failed query counts as not software, which leaves the turned texture copies and the unblended
// fills switched off.
bool IsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// layout units, origin bottom-left, y up -> pixels, origin top-left, y down
Matrix2D CanvasToPixels(float scale, float canvasHeight) { return {scale, 0, 0, -scale, 0, canvasHeight * scale}; }

// Rounds the edges and takes the size from them, so clips that share an edge in layout units share
// it in pixels. At scale 1, x 10.4 and width 10.2 give edges 10 and 21, so a width of 11, where
// rounding the width itself would give 10. The vertical edges are flipped: in a canvas 100 high, y
// 20 and height 30 become rows 50 to 80.
SDL_Rect ClipToPixels(const Rect& clip, float scale, float canvasHeight) {
    int x0 = static_cast<int>(std::lround(clip.x * scale));
    int x1 = static_cast<int>(std::lround((clip.x + clip.width) * scale));
    int y0 = static_cast<int>(std::lround((canvasHeight - clip.y - clip.height) * scale));
    int y1 = static_cast<int>(std::lround((canvasHeight - clip.y) * scale));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Whether the quad (corners in order around it, either way round) holds every corner of `r`.
bool EnclosesRect(const Vector2 (&quad)[4], const SDL_Rect& r) {
    // The far corners are the outer edges of the last pixels (x + w, not x + w - 1), so the quad
    // has to reach the very border of the target.
    const Vector2 points[4] = {{static_cast<float>(r.x), static_cast<float>(r.y)},
                               {static_cast<float>(r.x + r.w), static_cast<float>(r.y)},
                               {static_cast<float>(r.x + r.w), static_cast<float>(r.y + r.h)},
                               {static_cast<float>(r.x), static_cast<float>(r.y + r.h)}};
    auto cross = [](Vector2 a, Vector2 b, Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    for (const Vector2& p : points) {
        // A point inside lies on the same side of all four edges, whichever way round the quad
        // runs. A point exactly on an edge gives 0 and sets neither flag, so a quad that just fits
        // the rectangle passes.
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
    // One axis pair must be negligible beside the other. A 90 degree turn at scale 2 leaves about
    // 1e-7 in a and d against 2 in b and c, well under the limit of 2e-5. An unturned matrix
    // passes too.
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
    // Twice the signed area of the triangle on screen. At 0 the triangle is a line or a point, has
    // no gradient, and the divisions below would be by zero.
    float det = e1.x * e2.y - e1.y * e2.x;
    if (det == 0) return 0;
    // Solves for the vector whose dot products with e1 and e2 are the value's changes along those
    // two edges (Cramer's rule), which is the change per pixel in x and in y.
    auto gradient = [&](float fa, float fb, float fc) {
        float f1 = fb - fa, f2 = fc - fa;
        return Vector2{(f1 * e2.y - f2 * e1.y) / det, (f2 * e1.x - f1 * e2.x) / det};
    };
    Vector2 u = gradient(a.uv0.x, b.uv0.x, c.uv0.x), v = gradient(a.uv0.y, b.uv0.y, c.uv0.y);
    // Allows a thousandth of slant: a gradient of (-0.01, 0.000005) still counts as running along
    // x.
    auto along = [](float main, float other) { return main != 0 && std::abs(other) <= std::abs(main) * 1e-3f; };
    if (along(v.x, v.y) && along(u.y, u.x)) {
        if (v.x < 0 && u.y > 0) return 1; // right goes up the picture, down goes right
        if (v.x > 0 && u.y < 0) return 3;
    }
    // The half turn, where both coordinates run backwards. Upright and mirrored pictures match
    // none of the cases and fall through to 0, which sends the caller to the upright texture.
    if (along(u.x, u.y) && along(v.y, v.x) && u.x < 0 && v.y < 0) return 2;
    return 0;
}

// Four corners of one colour at full alpha, under a tint that leaves them at full alpha.
bool IsOnePlainOpaqueQuad(const VertexHelper& mesh, const float (&tint)[4]) {
    // The counts are tested first, so front() below always has a vertex. The tint's red, green and
    // blue need no test because they change all four corners alike.
    if (mesh.currentVertCount() != 4 || mesh.currentIndexCount() != 6 || tint[3] != 1) return false;
    const Color32& first = mesh.Vertices().front().color;
    return first.a == 255 && std::all_of(mesh.Vertices().begin(), mesh.Vertices().end(), [&](const UIVertex& v) {
               return v.color.r == first.r && v.color.g == first.g && v.color.b == first.b && v.color.a == 255;
           });
}

// Strict comparisons: a box that only touches the rectangle's edge shares no pixel with it. The
// inverted infinite box of a mesh without vertices fails as well.
bool Overlaps(float x0, float y0, float x1, float y1, const SDL_Rect& r) {
    return x1 > static_cast<float>(r.x) && x0 < static_cast<float>(r.x + r.w) && y1 > static_cast<float>(r.y) &&
           y0 < static_cast<float>(r.y + r.h);
}

} // namespace

// The rectangle counts only when both are clipped; whatever Clip holds in an unclipped key is
// ignored.
bool Renderer::BatchKey::SameClip(const BatchKey& o) const {
    return Clipped == o.Clipped &&
           (!Clipped || (Clip.x == o.Clip.x && Clip.y == o.Clip.y && Clip.w == o.Clip.w && Clip.h == o.Clip.h));
}

bool Renderer::BatchKey::operator==(const BatchKey& o) const {
    return Texture == o.Texture && OpaqueFill == o.OpaqueFill && SameClip(o);
}

// Compares the ranges, not the vertices in them; SameAsLastDrawn compares the contents separately.
bool Renderer::Batch::operator==(const Batch& o) const {
    return Key == o.Key && FirstVertex == o.FirstVertex && VertexCount == o.VertexCount &&
           FirstIndex == o.FirstIndex && IndexCount == o.IndexCount;
}

// The texture cache is given `software`, so that member has to stay declared before `textures`.
// The listener captures this and is registered under it, which is how the destructor finds it
// again.
Renderer::Renderer(SDL_Renderer* renderer)
    : sdl(renderer), software(IsSoftware(renderer)),
      textures(std::make_unique<detail::TextureCache>(renderer, !software)) {
    PictureCache::Instance().AddReleaseListener(this, [this](const Bitmap* picture) { textures->Forget(picture); });
}

// Runs before the members are destroyed, so no release can reach a texture cache that is already
// gone.
Renderer::~Renderer() { PictureCache::Instance().RemoveReleaseListener(this); }

void Renderer::ReleaseTextures() { textures->Clear(); }

size_t Renderer::textureCount() const { return textures->size(); }

void Renderer::Draw(Scene& scene, Color clear) {
    const uint64_t start = SDL_GetPerformanceCounter();
    BuildFrame(scene);
    Submit(clear);
    MakeTexturesAhead(start);
}

// The clock starts before the walk so that the time left for textures counts the whole frame.
// Textures are made ahead even when nothing was drawn, as such a frame has the most time to spare.
bool Renderer::DrawIfChanged(Scene& scene, Color clear) {
    const uint64_t start = SDL_GetPerformanceCounter();
    BuildFrame(scene);
    const bool drawn = DrawChangedParts(clear);
    MakeTexturesAhead(start);
    return drawn;
}

// Tries the cheapest answer first: an exact match with the last drawing, then the damaged
// rectangles, then the whole target.
bool Renderer::DrawChangedParts(Color clear) {
    if (SameAsLastDrawn(clear)) {
        ++framesSkipped;
        return false;
    }
    if (!FindDamage(clear)) {
        Submit(clear);
        return true;
    }
    if (damaged.isEmpty()) { // different batches, the same pixels
        // The new batches still replace the kept ones, so that the next frame is compared with the
        // latest build and not with an older one.
        KeepAsDrawn(clear);
        ++framesSkipped;
        return false;
    }
    SubmitDamage(clear);
    return true;
}

// Pictures decoded but not drawn yet get their textures ahead, so that the frame one first
// shows in uploads nothing: a step a frame, and more while the frame has drawn in under half its
// budget at 60 Hz (then the texture pixels are not held long). A new texture (some 5 ms for a
// full-screen picture) is made only in such a frame, or at load, reserved for a picture on its way.
void Renderer::MakeTexturesAhead(uint64_t frameStart) {
    // About 8.3 ms. The time is checked between steps, so a step begun at 8 ms may run past the
    // limit.
    constexpr double RoomSeconds = 1.0 / 120;
    for (auto [width, height] : PictureCache::Instance().TakeReservedSizes()) textures->Reserve(width, height);
    auto hasRoom = [frameStart] {
        return static_cast<double>(SDL_GetPerformanceCounter() - frameStart) /
                   static_cast<double>(SDL_GetPerformanceFrequency()) <
               RoomSeconds;
    };
    const std::vector<const Bitmap*> coming = PictureCache::Instance().ComingPictures();
    // The first step is asked for even in a slow frame, with the flag telling the cache there is
    // no room. The loop goes on only while a step reports success and time remains.
    bool stepped = textures->MakeAhead(coming, hasRoom());
    while (stepped && hasRoom()) stepped = textures->MakeAhead(coming, true);
}

bool Renderer::SameAsLastDrawn(Color clear) const {
    // An upload rules out a match by itself: a refreshed texture can keep its address, and then
    // the vertices and batches are equal though the pixels differ.
    if (!hasDrawnFrame || current.TextureUploads > 0 || !(clear == drawnClear)) return false;
    if (viewport.w != drawnViewport.w || viewport.h != drawnViewport.h) return false;
    if (batches != drawnBatches || frameVertices.size() != drawnVertices.size() ||
        frameIndices.size() != drawnIndices.size())
        return false;
    if (frameIndices.empty()) return true; // nothing drawn then or now (and no data to compare)
    // SDL_Vertex is four floats and four colour bytes without padding, so comparing bytes is
    // sound. Values equal as numbers but not as bytes, such as 0 and -0, only cost a redraw.
    return std::memcmp(frameVertices.data(), drawnVertices.data(), frameVertices.size() * sizeof(SDL_Vertex)) == 0 &&
           std::memcmp(frameIndices.data(), drawnIndices.data(), frameIndices.size() * sizeof(int)) == 0;
}

void Renderer::Submit(Color clear) {
    SDL_RenderSetClipRect(sdl, nullptr);
    Color32 c = Color32::FromColor(clear);
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    SDL_RenderClear(sdl);
    // SDL_RenderGeometry uses the renderer's draw blend mode for batches without a texture, so
    // this must be set before the loop, and FillQuads has to put it back after changing it.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    bool clipSet = false;
    BatchKey appliedClip;
    for (const Batch& batch : batches) {
        // The clip is sent only when it changes; neighbouring batches that differ just in texture
        // share it.
        if (!clipSet || !appliedClip.SameClip(batch.Key)) {
            SDL_RenderSetClipRect(sdl, batch.Key.Clipped ? &batch.Key.Clip : nullptr);
            appliedClip = batch.Key;
            clipSet = true;
        }
        SubmitBatch(batch, &frameIndices[batch.FirstIndex], batch.IndexCount);
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    drewOnlyDamage = false;
    // Records the whole target as damage, so that a caller presenting damage() after a full
    // drawing presents everything.
    damaged.Reset(viewport);
    damaged.AddWhole();
    // Has to be last: it swaps away the batches and buffers the loop reads.
    KeepAsDrawn(clear);
}

// The indices come apart from the batch, so a selection of them can be drawn over the same
// vertices. They count from the batch's first vertex: with FirstVertex 40, index 2 means
// frameVertices[42]. Only the first failure is reported, to keep a lasting one from flooding the
// log.
void Renderer::SubmitBatch(const Batch& batch, const int* indices, size_t indexCount) {
    if (batch.Key.OpaqueFill && FillQuads(batch, indices, indexCount)) return;
    int rc = SDL_RenderGeometry(sdl, batch.Key.Texture, &frameVertices[batch.FirstVertex],
                                static_cast<int>(batch.VertexCount), indices, static_cast<int>(indexCount));
    if (rc != 0 && !reportedFailure) {
        std::cerr << "drawing failed: " << SDL_GetError() << "\n";
        reportedFailure = true;
    }
}

// SDL's software renderer takes two triangles (top-left, top-right, bottom-right) (top-left,
// bottom-right, bottom-left) of one plain colour as the rectangle from the top-left to the
// bottom-right corner, and fills it blending. At full alpha the same rectangle filled without
// blending has the same pixels. False, having drawn nothing, when the batch holds anything else.
bool Renderer::FillQuads(const Batch& batch, const int* indices, size_t indexCount) {
    if (indexCount % 6 != 0) return false;
    // All quads are checked before any is filled, because the caller draws the whole batch again
    // when this returns false. A quad starting at vertex 4 must read 4 5 6 4 6 7.
    for (size_t k = 0; k < indexCount; k += 6) {
        const int* q = indices + k;
        if (q[1] != q[0] + 1 || q[2] != q[0] + 2 || q[3] != q[0] || q[4] != q[0] + 2 || q[5] != q[0] + 3) return false;
    }
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    for (size_t k = 0; k < indexCount; k += 6) {
        // Two opposite corners describe the rectangle only because OpaqueFill is set for
        // axis-aligned quads alone.
        const SDL_Vertex& topLeft = frameVertices[batch.FirstVertex + static_cast<size_t>(indices[k])];
        const SDL_Vertex& bottomRight = frameVertices[batch.FirstVertex + static_cast<size_t>(indices[k]) + 2];
        SDL_FRect rect{topLeft.position.x, topLeft.position.y, bottomRight.position.x - topLeft.position.x,
                       bottomRight.position.y - topLeft.position.y};
        SDL_SetRenderDrawColor(sdl, topLeft.color.r, topLeft.color.g, topLeft.color.b, topLeft.color.a);
        SDL_RenderFillRectF(sdl, &rect);
    }
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    return true;
}

// Swapping avoids a copy and lets both sets of buffers keep their capacity. Afterwards the frame
// buffers hold the older frame's data until BuildFrame clears them.
void Renderer::KeepAsDrawn(Color clear) {
    std::swap(frameVertices, drawnVertices);
    std::swap(frameIndices, drawnIndices);
    std::swap(batches, drawnBatches);
    std::swap(pieces, drawnPieces);
    drawnViewport = viewport;
    drawnClear = clear;
    hasDrawnFrame = true;
}

void Renderer::BuildFrame(Scene& scene) {
    current = {};
    // The cache's byte count runs on from frame to frame, so the frame's own share is a
    // difference. MakeTexturesAhead runs after it is taken and stays out of it.
    const size_t uploadedBefore = textures->bytesUploaded();
    frameVertices.clear();
    frameIndices.clear();
    batches.clear();
    pieces.clear();
    changedTextures.clear();
    batchKey = {};
    batchFirstVertex = batchFirstIndex = 0;
    viewport = {0, 0, 0, 0};
    SDL_GetRendererOutputSize(sdl, &viewport.w, &viewport.h);

    // Whatever lies under the last opaque graphic that covers the whole target cannot show.
    GatherGraphics(scene);
    // The index counts graphics across all canvases. If numbers 3 and 7 of ten cover the target,
    // the last one wins: 0 to 6 are counted as covered and drawing starts with 7 itself. With none
    // covering, it stays 0 and everything is drawn.
    size_t firstShown = 0, index = 0;
    for (const CanvasRun& run : runs) {
        CanvasMapping mapping = MappingOf(run);
        for (size_t i = run.Begin; i < run.End; ++i, ++index)
            if (CoversTarget(*gathered[i], mapping)) firstShown = index;
    }
    index = 0;
    for (const CanvasRun& run : runs) {
        CanvasMapping mapping = MappingOf(run);
        for (size_t i = run.Begin; i < run.End; ++i) {
            if (index++ >= firstShown) DrawGraphic(*gathered[i], mapping);
            else ++current.Covered;
        }
    }
    // A batch is otherwise closed only when the key changes, so the last one would be lost without
    // this.
    CloseBatch();
    textures->EndFrame();
    current.UploadedBytes = textures->bytesUploaded() - uploadedBefore;
    lastStats = current;
}

// The gathered pointers are kept between frames. That holds only as long as the tree version
// changes whenever an object or graphic is added, removed, switched on or off, or moved in the
// order.
void Renderer::GatherGraphics(const Scene& scene) {
    if (gatheredScene == &scene && gatheredVersion == Scene::TreeVersion()) return;
    gatheredScene = &scene;
    gatheredVersion = Scene::TreeVersion();
    gathered.clear();
    runs.clear();
    for (const auto& root : scene.Roots()) {
        if (!root->activeSelf() || root->IsDestroyPending()) continue;
        auto* canvas = root->GetComponent<Canvas>();
        if (!canvas) continue;
        size_t begin = gathered.size();
        GatherTree(*root);
        runs.push_back({root.get(), canvas, begin, gathered.size()});
    }
}

// An inactive object hides its whole subtree, while a disabled graphic drops only itself and its
// children are still walked.
void Renderer::GatherTree(const GameObject& object) {
    if (!object.activeSelf() || object.IsDestroyPending()) return;
    for (void* found : object.ComponentsOfType<Graphic>())
        if (auto* graphic = static_cast<const Graphic*>(found); graphic->enabled()) gathered.push_back(graphic);
    for (const auto& child : object.Children()) GatherTree(*child);
}

// A root without a rect transform takes its height from the screen: 1080 pixels at scale 2 make
// 540 units, and y 540 then lands on pixel row 0.
Renderer::CanvasMapping Renderer::MappingOf(const CanvasRun& run) {
    CanvasMapping mapping;
    mapping.Scale = run.RootCanvas->scaleFactor();
    mapping.Height = run.Root->rectTransform() ? run.Root->rectTransform()->rect().height
                                               : run.RootCanvas->screenPixels().y / mapping.Scale;
    return mapping;
}

// A single quad, opaque in every vertex and in its picture, at full alpha, unclipped, whose
// corners enclose the whole target.
bool Renderer::CoversTarget(const Graphic& graphic, const CanvasMapping& mapping) const {
    // When in doubt the answer is false: that costs only some drawing, while a wrong true would
    // remove graphics that show. So any mask above the graphic rules it out, even one as large as
    // the target.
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
    // An empty mesh is left out of the culled count as well.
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

    // The part of the target the mesh may colour: the whole of it, or what its clip leaves.
    context.Visible = viewport;
    if (key.Clipped) SDL_IntersectRect(&viewport, &key.Clip, &context.Visible);
    context.ToPixels = CanvasToPixels(mapping.Scale, mapping.Height) * rt->worldMatrix();
    context.AxisAligned = context.ToPixels.b == 0 && context.ToPixels.c == 0;
    // Only the software renderer takes this path, drawing a quarter-turned picture from a copy
    // already turned so that the quad counts as axis-aligned. Zero turns leaves it on the general
    // path.
    if (software && !context.AxisAligned && graphic.mainTexture() && IsQuarterTurned(context.ToPixels)) {
        context.Turns = TurnsToUpright(mesh, context.ToPixels);
        context.AxisAligned = context.Turns > 0;
    }

    // Skip meshes that cannot colour a pixel: transparent in every vertex (the splash and
    // titles wait at colour alpha 0), off screen, or outside their clip.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // The largest vertex alpha decides, since a single visible corner is enough to show a
    // gradient.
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

    // Reached only after all the culling above, so a picture that cannot show never asks for a
    // texture.
    if (const Bitmap* picture = graphic.mainTexture()) {
        bool uploaded = false, isPending = false;
        if (context.Turns > 0) {
            context.Texture = textures->UseTurned(*picture, context.Turns, PictureCache::Instance().waitsForPending(),
                                                  uploaded, isPending);
            if (isPending) { // shows once its turned copy is ready, as a picture still decoding does
                ++current.Culled;
                return;
            }
            // No turned copy and none on its way: fall back to the upright texture and undo the
            // axis-aligned claim, which held only for the turned one.
            if (!context.Texture) {
                context.Turns = 0;
                context.AxisAligned = false;
            }
        }
        if (!context.Texture)
            context.Texture = textures->Use(*picture, PictureCache::Instance().waitsForPending(), uploaded, isPending);
        if (!context.Texture) {
            ++current.Culled;
            return;
        }
        if (uploaded) {
            ++current.TextureUploads;
            changedTextures.push_back(context.Texture->Texture);
        }
        key.Texture = context.Texture->Texture;
        // The texture is one texel wider and higher than the picture, so picture coordinates are
        // scaled down. For a width of 255 the texture has 256, and u = 1 becomes 255/256, the
        // picture's right edge.
        float paddedW = static_cast<float>(context.Texture->Width + 1);
        float paddedH = static_cast<float>(context.Texture->Height + 1);
        context.UScale = static_cast<float>(context.Texture->Width) / paddedW;
        context.VScale = static_cast<float>(context.Texture->Height) / paddedH;
        context.TexelU = 1 / paddedW;
        context.TexelV = 1 / paddedH;
    }

    // Decided only now because it depends on the final texture and on AxisAligned, which the
    // texture step may have taken back.
    key.OpaqueFill = software && !key.Texture && context.AxisAligned && IsOnePlainOpaqueQuad(mesh, context.Tint);
    // Only neighbours in drawing order are merged, so what overlaps keeps its order. The batch
    // must be switched before the mesh is emitted, as indices count from the batch's first vertex.
    if (!(key == batchKey)) StartBatch(key);
    StartPiece(graphic, key);
    EmitMesh(context);
    EndPiece();
    ++current.Graphics;
}

void Renderer::StartBatch(const BatchKey& key) {
    // Closes under the old key, so this has to come before the key is replaced.
    CloseBatch();
    batchKey = key;
}

void Renderer::CloseBatch() {
    // A run that added no indices makes no batch, but the start marks still move on. Two quads of
    // 4 vertices and 6 indices from the start give a batch of 8 and 12, and the next begins at
    // vertex 8 and index 12. The counts are of batches built, including those of a frame
    // DrawIfChanged then skips.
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
