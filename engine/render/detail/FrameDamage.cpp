/*
 * Compares the pieces of two frames and adds the bounds of those that do not match to the damage.
 * Find looks up each new piece's source among the old pieces, marks the old one kept if both draw
 * the same, and at the end adds the old pieces left unmarked. TakeUncuttableWhole works on the
 * finished damage, as only then is it known which pieces it cuts.
 */
#include "engine/render/detail/FrameDamage.h"

#include <algorithm>
#include <cstring>

namespace engine::detail {

namespace {

bool SameClip(const Piece& a, const Piece& b) {
    return a.Clipped == b.Clipped &&
           (!a.Clipped || (a.Clip.x == b.Clip.x && a.Clip.y == b.Clip.y && a.Clip.w == b.Clip.w && a.Clip.h == b.Clip.h));
}

} // namespace

bool FrameDamage::SameDrawing(const FrameGeometry& before, const Piece& a, const FrameGeometry& now, const Piece& b) {
    if (a.Texture != b.Texture || !SameClip(a, b) || a.VertexCount != b.VertexCount || a.IndexCount != b.IndexCount)
        return false;
    // Compared byte by byte, so 0.0 and -0.0 count as different, which only costs a redraw.
    if (std::memcmp(&before.Vertices[a.FirstVertex], &now.Vertices[b.FirstVertex], a.VertexCount * sizeof(SDL_Vertex)) != 0)
        return false;
    const int* oldIndex = &before.Indices[a.FirstIndex];
    const int* newIndex = &now.Indices[b.FirstIndex];
    // Indices count from their batch's start, so each base is taken off first: 0, 1, 2 at base 0
    // match 40, 41, 42 at base 40.
    for (size_t k = 0; k < a.IndexCount; ++k)
        if (oldIndex[k] - a.IndexBase != newIndex[k] - b.IndexBase) return false;
    return true;
}

void FrameDamage::Find(const FrameGeometry& before, const FrameGeometry& now,
                       const std::vector<SDL_Texture*>& changedTextures, DamageRects& damage) {
    auto changed = [&](SDL_Texture* texture) {
        return texture && std::find(changedTextures.begin(), changedTextures.end(), texture) != changedTextures.end();
    };
    beforeBySource.clear();
    // emplace keeps the first piece of a source; a later old one with the same source is never
    // matched and becomes damage.
    for (size_t i = 0; i < before.Pieces.size(); ++i) beforeBySource.emplace(before.Pieces[i].Source, i);
    kept.assign(before.Pieces.size(), false);
    // Kept pieces must keep their order: a match before the last one kept is damage instead.
    size_t nextAllowed = 0;
    for (const Piece& piece : now.Pieces) {
        auto found = beforeBySource.find(piece.Source);
        if (found != beforeBySource.end() && found->second >= nextAllowed && !changed(piece.Texture) &&
            SameDrawing(before, before.Pieces[found->second], now, piece)) {
            kept[found->second] = true;
            // With old order A, B, C and new order B, A, C, B is kept, A becomes damage and C is
            // kept.
            nextAllowed = found->second + 1;
            continue;
        }
        damage.Add(piece.Bounds);
        if (damage.isWhole()) return;
    }
    for (size_t i = 0; i < before.Pieces.size() && !damage.isWhole(); ++i)
        if (!kept[i]) damage.Add(before.Pieces[i].Bounds);
}

void FrameDamage::TakeUncuttableWhole(const std::vector<Piece>& pieces, DamageRects& damage) {
    // Each pass either changes nothing or grows the damage; the whole target ends it for sure.
    for (bool grown = true; grown && !damage.isWhole();) {
        grown = false;
        for (const Piece& piece : pieces)
            if (piece.Uncuttable && damage.CutsAcross(piece.Bounds)) {
                // The merged rectangle may now cut a piece this pass has already checked, hence
                // another pass.
                damage.Add(piece.Bounds);
                grown = true;
            }
    }
}

} // namespace engine::detail
