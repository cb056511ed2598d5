// The renderer's drawing of only what changed: each graphic's emitted run kept as a piece, the
// damage found against the last frame drawn, and the damaged rectangles drawn again
// (docs/rendering.md, Only the damaged rectangles).
#include <algorithm>
#include <cmath>

#include "engine/core/Color32.h"
#include "engine/render/Renderer.h"

namespace engine {

void Renderer::StartPiece(const Graphic& graphic, const BatchKey& key) {
    detail::Piece piece;
    piece.Source = &graphic;
    piece.Texture = key.Texture;
    piece.Clipped = key.Clipped;
    piece.Clip = key.Clip;
    piece.Batch = batches.size(); // the batch under way, pushed when it closes
    piece.FirstVertex = frameVertices.size();
    piece.FirstIndex = frameIndices.size();
    piece.IndexBase = BatchBase();
    pieces.push_back(piece);
    pieceUncuttable = false;
}

// The piece's counts and the pixels it can colour: its vertices' bounds widened to whole pixels
// and one more each way (SDL rounds positions its own way), within its clip and the target.
void Renderer::EndPiece() {
    detail::Piece& piece = pieces.back();
    piece.VertexCount = frameVertices.size() - piece.FirstVertex;
    piece.IndexCount = frameIndices.size() - piece.FirstIndex;
    if (piece.IndexCount == 0) {
        pieces.pop_back();
        return;
    }
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (size_t k = piece.FirstVertex; k < frameVertices.size(); ++k) {
        const SDL_FPoint& p = frameVertices[k].position;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    SDL_Rect reach{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1, 0, 0};
    reach.w = static_cast<int>(std::ceil(x1)) + 1 - reach.x;
    reach.h = static_cast<int>(std::ceil(y1)) + 1 - reach.y;
    SDL_Rect within = viewport;
    if (piece.Clipped && !SDL_IntersectRect(&viewport, &piece.Clip, &within)) within = {};
    if (!SDL_IntersectRect(&reach, &within, &piece.Bounds)) piece.Bounds = {};
    piece.Uncuttable = pieceUncuttable;
}

bool Renderer::FindDamage(Color clear) {
    damaged.Reset(viewport);
    if (!redrawsOnlyDamage || !hasDrawnFrame || !(clear == drawnClear) || viewport.w != drawnViewport.w ||
        viewport.h != drawnViewport.h) {
        damaged.AddWhole();
        return false;
    }
    differ.Find({drawnPieces, drawnVertices, drawnIndices}, {pieces, frameVertices, frameIndices}, changedTextures,
                damaged);
    detail::FrameDamage::TakeUncuttableWhole(pieces, damaged);
    return !damaged.isWhole();
}

// Each damage rectangle is cleared and drawn again with every piece that reaches into it, in
// order, clipped to it; the rectangles do not overlap, so no pixel is blended twice.
void Renderer::SubmitDamage(Color clear) {
    Color32 c = Color32::FromColor(clear);
    for (const SDL_Rect& area : damaged.Rects()) {
        SDL_RenderSetClipRect(sdl, &area);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(sdl, &area);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        size_t piece = 0;
        for (size_t batch = 0; batch < batches.size(); ++batch) DrawBatchWithin(batch, piece, area);
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    drewOnlyDamage = true;
    KeepAsDrawn(clear);
}

// The pieces of one batch that reach into `area`; `piece` walks the frame's pieces in step.
void Renderer::DrawBatchWithin(size_t batchIndex, size_t& piece, const SDL_Rect& area) {
    const Batch& batch = batches[batchIndex];
    partIndices.clear();
    for (; piece < pieces.size() && pieces[piece].Batch == batchIndex; ++piece) {
        const detail::Piece& p = pieces[piece];
        if (!SDL_HasIntersection(&p.Bounds, &area)) continue;
        auto first = frameIndices.begin() + static_cast<std::ptrdiff_t>(p.FirstIndex);
        partIndices.insert(partIndices.end(), first, first + static_cast<std::ptrdiff_t>(p.IndexCount));
    }
    SDL_Rect clip = area;
    if (partIndices.empty() || (batch.Key.Clipped && !SDL_IntersectRect(&batch.Key.Clip, &area, &clip))) return;
    SDL_RenderSetClipRect(sdl, &clip);
    SubmitBatch(batch, partIndices.data(), partIndices.size());
}

} // namespace engine
