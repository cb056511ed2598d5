#pragma once
// Draws the UI of a scene through an SDL_Renderer (the window's, or the offscreen software
// one). Draw() clears the target and walks every active root that has a Canvas, depth-first,
// parents before children, children in order, skipping inactive and destroy-pending subtrees.
// Each enabled Graphic's mesh (as the canvas rebuild step left it) is transformed by its
// object's world matrix into pixels, its colours multiplied by the graphic's tint and the
// canvas groups' alpha, clipped by the RectMasks above it, and batched: consecutive meshes
// with the same texture and clip go to SDL in one SDL_RenderGeometry call. Draw does not
// present. DrawIfChanged first builds the frame's batches and hands them to SDL only when they
// differ from the last frame drawn (or a texture was uploaded, or Invalidate was called): an
// idle window then costs the walk, not the rasterising. Graphics that cannot colour a pixel
// (transparent in every vertex, off screen, clipped away, or under a later opaque graphic
// that covers the whole target) are never drawn nor uploaded. On a target that keeps its pixels
// from one frame to the next (SetRedrawsDamage: the software window's framebuffer),
// DrawIfChanged draws again only the rectangles where the frame differs from the last one
// drawn (damage(); docs/rendering.md, Only the damaged rectangles), with the same pixels as a whole
// redraw. The renderer owns the SDL_Textures it makes (one per Bitmap) but not the
// SDL_Renderer, which must outlive it. docs/rendering.md explains the pipeline and the
// software renderer's quirks handled here.
#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix2D.h"
#include "engine/render/RenderStats.h"
#include "engine/render/detail/DamageRects.h"
#include "engine/render/detail/FrameDamage.h"

namespace engine {

class Canvas;
class Scene;
class GameObject;
class Graphic;

namespace detail {
class TextureCache;
struct UploadedTexture;
} // namespace detail

class Renderer {
public:
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Draw(Scene& scene, Color clear);
    // Returns whether it drew; when not, the target still shows the last frame drawn.
    bool DrawIfChanged(Scene& scene, Color clear);
    // The next DrawIfChanged draws (the window was exposed or resized, say).
    void Invalidate() { hasDrawnFrame = false; }
    // Frames DrawIfChanged found unchanged and did not draw.
    uint64_t skippedFrames() const { return framesSkipped; }
    // The target keeps its pixels between frames, so DrawIfChanged may draw only what changed.
    // Off by default: an accelerated renderer's back buffer holds nothing defined after a present.
    void SetRedrawsDamage(bool redraws) { redrawsOnlyDamage = redraws; }
    bool redrawsDamage() const { return redrawsOnlyDamage; }
    // Whether the last drawing covered only part of the target, and which part: disjoint
    // rectangles, the ones to present.
    bool drewPart() const { return drewOnlyDamage; }
    const std::vector<SDL_Rect>& damage() const { return damaged.Rects(); }

    const RenderStats& stats() const { return lastStats; }
    bool isSoftware() const { return software; }
    SDL_Renderer* sdlRenderer() const { return sdl; }
    // Drops every texture (they are made again on next use).
    void ReleaseTextures();
    size_t textureCount() const;

private:
    // Where a canvas's layout units land on the target.
    struct CanvasMapping {
        float Scale = 1;
        float Height = 0; // the canvas's height in layout units
    };
    struct BatchKey {
        SDL_Texture* Texture = nullptr;
        // Single quads of one opaque plain colour, which SDL would fill blending every pixel:
        // filled without blending instead, which gives the same pixels at a fraction of the cost.
        bool OpaqueFill = false;
        bool Clipped = false;
        SDL_Rect Clip{};
        bool SameClip(const BatchKey& o) const;
        bool operator==(const BatchKey& o) const;
    };
    // A mesh corner on its way to SDL.
    struct Corner {
        float X = 0, Y = 0, U = 0, V = 0;
        SDL_Color Color{};
    };
    struct MeshContext;
    // A run of the frame's vertices and indices that goes to SDL in one call.
    struct Batch {
        BatchKey Key;
        size_t FirstVertex = 0, VertexCount = 0, FirstIndex = 0, IndexCount = 0;
        bool operator==(const Batch& o) const;
    };

    void BuildFrame(Scene& scene);
    void MakeTexturesAhead(uint64_t frameStart);
    bool SameAsLastDrawn(Color clear) const;
    // Draws what differs from the last frame drawn (all of it where damage is not tracked);
    // false when nothing needed drawing.
    bool DrawChangedParts(Color clear);
    void Submit(Color clear);
    // Finds what differs from the last frame drawn; false when the whole target is to be drawn.
    bool FindDamage(Color clear);
    void SubmitDamage(Color clear);
    void DrawBatchWithin(size_t batch, size_t& piece, const SDL_Rect& area);
    void KeepAsDrawn(Color clear);
    void StartPiece(const Graphic& graphic, const BatchKey& key);
    void EndPiece();
    int BatchBase() const { return static_cast<int>(frameVertices.size() - batchFirstVertex); }
    // The graphics of one root canvas, a run of `gathered`.
    struct CanvasRun {
        const GameObject* Root = nullptr;
        const Canvas* RootCanvas = nullptr;
        size_t Begin = 0, End = 0;
    };
    // The enabled graphics of the active tree in drawing order, walked again only when the
    // tree has changed since the last frame built.
    void GatherGraphics(const Scene& scene);
    void GatherTree(const GameObject& object);
    static CanvasMapping MappingOf(const CanvasRun& run);
    bool CoversTarget(const Graphic& graphic, const CanvasMapping& mapping) const;
    void DrawGraphic(const Graphic& graphic, const CanvasMapping& mapping);
    void EmitMesh(const MeshContext& mesh);
    bool TryEmitQuad(const MeshContext& mesh, const int* triangleIndices);
    void EmitTriangle(const MeshContext& mesh, const int* triangleIndices);
    void EmitTessellatedQuad(const Corner (&corners)[4]);
    void EmitQuadCorners(const MeshContext& mesh, Corner (&corners)[4], bool axisAligned);
    bool CropToVisible(Corner (&corners)[4], const MeshContext& mesh) const;
    void StartBatch(const BatchKey& key);
    void SubmitBatch(const Batch& batch, const int* indices, size_t indexCount);
    bool FillQuads(const Batch& batch, const int* indices, size_t indexCount);
    void CloseBatch();

    SDL_Renderer* sdl;
    bool software = false;
    std::unique_ptr<detail::TextureCache> textures;
    RenderStats lastStats;
    RenderStats current;
    SDL_Rect viewport{};
    BatchKey batchKey;
    size_t batchFirstVertex = 0;
    size_t batchFirstIndex = 0;
    std::vector<SDL_Vertex> frameVertices;
    std::vector<int> frameIndices;
    std::vector<Batch> batches;
    // The last frame handed to SDL, to tell whether the next one differs.
    std::vector<SDL_Vertex> drawnVertices;
    std::vector<int> drawnIndices;
    std::vector<Batch> drawnBatches;
    // The same frames graphic by graphic, and the textures uploaded since the last drawing.
    std::vector<detail::Piece> pieces;
    std::vector<detail::Piece> drawnPieces;
    std::vector<SDL_Texture*> changedTextures;
    bool pieceUncuttable = false;
    bool redrawsOnlyDamage = false;
    bool drewOnlyDamage = false;
    detail::DamageRects damaged;
    detail::FrameDamage differ;
    std::vector<int> partIndices;
    SDL_Rect drawnViewport{};
    Color drawnClear{};
    bool hasDrawnFrame = false;
    uint64_t framesSkipped = 0;
    bool reportedFailure = false;
    std::vector<const Graphic*> gathered;
    std::vector<CanvasRun> runs;
    const Scene* gatheredScene = nullptr;
    uint64_t gatheredVersion = 0;
};

} // namespace engine
