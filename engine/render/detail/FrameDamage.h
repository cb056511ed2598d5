#pragma once
// What a frame draws differently from the frame before it, graphic by graphic. Each graphic the
// renderer emits is a piece: its run of the frame's vertices and indices, its texture and clip,
// and the pixels it can colour. A piece of the new frame whose graphic drew the same vertices,
// indices, texture and clip in the old frame, in the same order relative to the other kept
// pieces, and whose texture was not uploaded in between, colours the same pixels as before.
// Every other piece's place is damage, in the old frame (what it covered there must go) and in
// the new one. Outside the damage every pixel then comes out as before: the same kept pieces
// cover it, in the same order, over the same clear colour.
#include <SDL.h>

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/render/detail/DamageRects.h"

namespace engine::detail {

struct Piece {
    const void* Source = nullptr; // the graphic it came from
    SDL_Texture* Texture = nullptr;
    bool Clipped = false;
    SDL_Rect Clip{};
    SDL_Rect Bounds{}; // every pixel it can colour, within its clip and the target
    size_t Batch = 0;
    size_t FirstVertex = 0, VertexCount = 0, FirstIndex = 0, IndexCount = 0;
    int IndexBase = 0; // the index its first vertex has within its batch
    // Holds a scaled rectangle copy, which SDL samples differently once a clip cuts it: a damage
    // rectangle must take it whole or leave it out.
    bool Uncuttable = false;
};

// One frame as the renderer built it.
struct FrameGeometry {
    const std::vector<Piece>& Pieces;
    const std::vector<SDL_Vertex>& Vertices;
    const std::vector<int>& Indices;
};

class FrameDamage {
public:
    // Adds to `damage` the places of the pieces drawn differently in `now` than in `before`.
    // `changedTextures`: textures uploaded since `before` was drawn.
    void Find(const FrameGeometry& before, const FrameGeometry& now, const std::vector<SDL_Texture*>& changedTextures,
              DamageRects& damage);
    // Grows `damage` until no uncuttable piece of `frame` is cut by it.
    static void TakeUncuttableWhole(const std::vector<Piece>& pieces, DamageRects& damage);

private:
    static bool SameDrawing(const FrameGeometry& before, const Piece& a, const FrameGeometry& now, const Piece& b);

    std::unordered_map<const void*, size_t> beforeBySource;
    std::vector<bool> kept;
};

} // namespace engine::detail
