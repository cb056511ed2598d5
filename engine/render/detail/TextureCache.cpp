#include "engine/render/detail/TextureCache.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <utility>

#include "engine/render/PictureCache.h"

namespace engine::detail {

namespace {
void FreeOffFrame(std::vector<uint8_t>& pixels) {
    if (pixels.capacity() > 0) PictureCache::Instance().DisposeOffFrame(std::exchange(pixels, {}));
}
} // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, bool smoothScaling) : sdl(renderer), smooth(smoothScaling) {}

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
    for (auto& [bitmap, slot] : textures)
        if (slot.Texture) SDL_DestroyTexture(slot.Texture);
    textures.clear();
    for (auto& [bitmap, slot] : turnedTextures)
        if (slot.Uploaded.Texture) SDL_DestroyTexture(slot.Uploaded.Texture);
    turnedTextures.clear();
    spares.Clear();
    failed.clear();
}

const UploadedTexture* TextureCache::Use(const Bitmap& picture, bool waits, bool& uploaded, bool& isPending) {
    uploaded = isPending = false;
    if (!HasPixels(picture)) return nullptr;
    UploadedTexture& slot = textures[&picture];
    slot.LastUsedFrame = frame;
    if (!IsCurrent(slot, picture, picture.Width, picture.Height)) {
        const Pace pace = waits || !IsStreamed(picture) ? Pace::Whole : Pace::OneStep;
        if (!Upload(picture, slot, pace)) {
            ReleaseTexture(slot);
            textures.erase(&picture);
            return nullptr;
        }
        if (!slot.IsWhole()) {
            isPending = true; // shows once whole, as a picture still decoding does
            return nullptr;
        }
        uploaded = true;
    }
    slot.Drawn = true;
    if (IsDecoded(picture)) aheadTurns = 0;
    FreeOffFrame(picture.TexturePixels); // a turn, if one is wanted, makes its own
    return &slot;
}

const UploadedTexture* TextureCache::UseTurned(const Bitmap& picture, int turns, bool waits, bool& uploaded,
                                               bool& isPending) {
    uploaded = isPending = false;
    if (!HasPixels(picture)) return nullptr;
    const Pace pace = waits ? Pace::Whole : Pace::OneStep;
    if (auto found = turnedTextures.find(&picture); found != turnedTextures.end()) {
        TurnedTexture& slot = found->second;
        slot.Uploaded.LastUsedFrame = frame;
        if (slot.Turns == turns && slot.TurningVersion == picture.Version) {
            aheadTurns = turns;
            slot.Uploaded.Drawn = true;
            if (slot.Turning.valid() || !slot.Pixels.empty())
                return FinishTurn(picture, slot, pace, true, waits, uploaded, isPending);
            if (slot.Uploaded.IsWhole() && slot.Uploaded.Version == picture.Version) return &slot.Uploaded;
        }
    }
    if (!IsDecoded(picture)) return nullptr;
    // An upright texture made ahead for it will not be drawn.
    if (auto upright = textures.find(&picture); upright != textures.end() && !upright->second.Drawn) {
        ReleaseTexture(upright->second);
        textures.erase(upright);
    }
    TurnedTexture& slot = turnedTextures[&picture];
    slot.Uploaded.LastUsedFrame = frame;
    slot.Uploaded.Drawn = true;
    aheadTurns = turns;
    StartTurn(picture, turns, slot);
    return FinishTurn(picture, slot, pace, true, waits, uploaded, isPending);
}

// The turned texture once its turn is done and its strips are uploaded; null (and `isPending`)
// before, unless `waits`.
const UploadedTexture* TextureCache::FinishTurn(const Bitmap& picture, TurnedTexture& slot, Pace pace,
                                                bool mayCreate, bool waits, bool& uploaded, bool& isPending) {
    if (slot.Turning.valid()) {
        if (!waits && slot.Turning.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            isPending = true;
            return nullptr;
        }
        slot.Pixels = slot.Turning.get();
    }
    const bool sideways = slot.Turns % 2 != 0;
    const int width = sideways ? picture.Height : picture.Width, height = sideways ? picture.Width : picture.Height;
    if (slot.Pixels.size() < StreamedBytes) pace = Pace::Whole;
    if (!Advance(picture, slot.Pixels, width, height, slot.Uploaded, pace, mayCreate)) {
        FreeOffFrame(slot.Pixels);
        return nullptr;
    }
    if (!slot.Uploaded.IsWhole()) {
        isPending = true;
        return nullptr;
    }
    FreeOffFrame(slot.Pixels);
    uploaded = true;
    return &slot.Uploaded;
}

bool TextureCache::MakeAhead(const std::vector<const Bitmap*>& coming, bool hasRoom) {
    if (TurnAhead(hasRoom)) return true;
    for (const Bitmap* picture : coming) {
        if (!IsStreamed(*picture)) continue;
        if (aheadTurns == 0) {
            if (UprightAhead(*picture, hasRoom)) return true;
            continue;
        }
        if (turnedTextures.contains(picture)) continue;
        TurnedTexture& slot = turnedTextures[picture];
        slot.Uploaded.LastUsedFrame = frame;
        StartTurn(*picture, aheadTurns, slot);
        return true;
    }
    return false;
}

// A step for a turned texture made ahead whose turn is done; false when there is none.
bool TextureCache::TurnAhead(bool hasRoom) {
    for (auto& [picture, slot] : turnedTextures) {
        const bool turned = slot.Turning.valid() &&
                            slot.Turning.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (!turned && slot.Pixels.empty()) continue;
        bool uploaded = false, isPending = false;
        FinishTurn(*picture, slot, Pace::OneStep, hasRoom, false, uploaded, isPending);
        return true;
    }
    return false;
}

// A step for the upright texture of a picture decoded but not drawn yet; false when none was
// made (it is whole, or a new texture was wanted in a frame without room).
bool TextureCache::UprightAhead(const Bitmap& picture, bool hasRoom) {
    auto [found, added] = textures.try_emplace(&picture);
    UploadedTexture& slot = found->second;
    if (added) slot.LastUsedFrame = frame;
    if (IsCurrent(slot, picture, picture.Width, picture.Height)) return false;
    if (!Advance(picture, picture.TexturePixels, picture.Width, picture.Height, slot, Pace::OneStep, hasRoom) ||
        !slot.Texture) {
        ReleaseTexture(slot);
        textures.erase(found);
        return false;
    }
    if (slot.IsWhole()) FreeOffFrame(picture.TexturePixels);
    return true;
}

bool TextureCache::HasPixels(const Bitmap& picture) {
    return picture.Width > 0 && picture.Height > 0 &&
           picture.Pixels.size() >= static_cast<size_t>(picture.Width) * picture.Height * 4;
}

// The texture pixels the decoder thread made, for this version of the picture.
bool TextureCache::HasTexturePixelsMadeAhead(const Bitmap& picture) {
    size_t bytes = (static_cast<size_t>(picture.Width) + 1) * (static_cast<size_t>(picture.Height) + 1) * 4;
    return picture.TexturePixels.size() == bytes && picture.TexturePixelsVersion == picture.Version;
}

// Decoded by the decoder thread, which made its texture pixels (they may be gone since).
bool TextureCache::IsDecoded(const Bitmap& picture) {
    return picture.TexturePixelsVersion != 0 && picture.TexturePixelsVersion == picture.Version;
}

bool TextureCache::IsStreamed(const Bitmap& picture) {
    return HasTexturePixelsMadeAhead(picture) && picture.TexturePixels.size() >= StreamedBytes;
}

bool TextureCache::IsCurrent(const UploadedTexture& slot, const Bitmap& picture, int width, int height) {
    return slot.IsWhole() && slot.Version == picture.Version && slot.Width == width && slot.Height == height;
}

// The picture's texture pixels go to the turning thread, which frees them when done; once they
// are gone (uploaded upright), the thread makes them again from the picture's pixels, which stay
// as they are while the turn is under way (releasing the picture waits for it).
void TextureCache::StartTurn(const Bitmap& picture, int turns, TurnedTexture& slot) {
    slot.Turns = turns;
    slot.TurningVersion = picture.Version;
    slot.Uploaded.RowsUploaded = 0;
    FreeOffFrame(slot.Pixels);
    std::vector<uint8_t> pixels;
    if (HasTexturePixelsMadeAhead(picture)) pixels = std::exchange(picture.TexturePixels, {});
    slot.Turning = std::async(std::launch::async, [pixels = std::move(pixels), source = &picture, turns]() mutable {
        if (pixels.empty()) MakeTexturePixels(*source, pixels);
        std::vector<uint8_t> turned = TurnTexturePixels(pixels, source->Width, source->Height, turns);
        std::vector<uint8_t>().swap(pixels);
        return turned;
    });
}

void MakeTexturePixels(const Bitmap& picture, std::vector<uint8_t>& padded) {
    int w = picture.Width + 1, h = picture.Height + 1;
    // The picture plus a copy of its last column and its last row.
    size_t sourceRow = static_cast<size_t>(picture.Width) * 4, paddedRow = static_cast<size_t>(w) * 4;
    padded.resize(paddedRow * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* from = picture.PixelAt(0, y < picture.Height ? y : picture.Height - 1);
        uint8_t* to = padded.data() + paddedRow * y;
        std::memcpy(to, from, sourceRow);
        std::memcpy(to + sourceRow, from + sourceRow - 4, 4);
    }
    // ARGB8888 is the offscreen surface's format and the one renderers prefer: blits skip a conversion.
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, padded.data(), static_cast<int>(paddedRow),
                      SDL_PIXELFORMAT_ARGB8888, padded.data(), static_cast<int>(paddedRow));
}

std::vector<uint8_t> TurnTexturePixels(const std::vector<uint8_t>& padded, int width, int height, int turns) {
    const bool sideways = turns % 2 != 0;
    const int turnedWidth = sideways ? height : width, turnedHeight = sideways ? width : height;
    const size_t fromStride = static_cast<size_t>(width) + 1, toStride = static_cast<size_t>(turnedWidth) + 1;
    std::vector<uint8_t> turned(toStride * (static_cast<size_t>(turnedHeight) + 1) * 4);
    const auto* from = reinterpret_cast<const uint32_t*>(padded.data());
    auto* to = reinterpret_cast<uint32_t*>(turned.data());
    // In tiles, so that both the rows read and the rows written stay in the cache; `source`
    // gives where the turned picture's (x, y) was before the turn.
    auto turn = [&](auto source) {
        constexpr int Tile = 32;
        for (int tileY = 0; tileY < turnedHeight; tileY += Tile)
            for (int tileX = 0; tileX < turnedWidth; tileX += Tile) {
                const int endY = std::min(turnedHeight, tileY + Tile), endX = std::min(turnedWidth, tileX + Tile);
                for (int y = tileY; y < endY; ++y) {
                    uint32_t* row = to + static_cast<size_t>(y) * toStride;
                    for (int x = tileX; x < endX; ++x) row[x] = from[source(x, y)];
                }
            }
    };
    auto at = [fromStride](int x, int y) { return static_cast<size_t>(y) * fromStride + static_cast<size_t>(x); };
    if (turns == 1) turn([&](int x, int y) { return at(y, height - 1 - x); });
    else if (turns == 2) turn([&](int x, int y) { return at(width - 1 - x, height - 1 - y); });
    else turn([&](int x, int y) { return at(width - 1 - y, x); });
    // The padding: the last column and the last row once more.
    for (int y = 0; y < turnedHeight; ++y)
        to[static_cast<size_t>(y) * toStride + turnedWidth] = to[static_cast<size_t>(y) * toStride + turnedWidth - 1];
    std::memcpy(to + static_cast<size_t>(turnedHeight) * toStride, to + static_cast<size_t>(turnedHeight - 1) * toStride,
                toStride * 4);
    return turned;
}

bool TextureCache::Upload(const Bitmap& picture, UploadedTexture& slot, Pace pace) {
    if (HasTexturePixelsMadeAhead(picture))
        return Advance(picture, picture.TexturePixels, picture.Width, picture.Height, slot, pace, true);
    MakeTexturePixels(picture, padded);
    const bool uploaded = Advance(picture, padded, picture.Width, picture.Height, slot, Pace::Whole, true);
    // Glyph atlases are uploaded again and again and keep their buffer; a large picture is
    // uploaded once, and its copy would otherwise stay as big as the picture for good.
    constexpr size_t KeptBufferBytes = 4u << 20;
    if (padded.capacity() > KeptBufferBytes) std::vector<uint8_t>().swap(padded);
    return uploaded;
}

// One step towards `slot` holding these padded pixels of a width x height picture whole: a
// texture first where it has none of the size (a spare one, else a new one unless not
// `mayCreate`), then the next strip of rows, or all of them. False when no texture can be made.
bool TextureCache::Advance(const Bitmap& picture, const std::vector<uint8_t>& pixels, int width, int height,
                           UploadedTexture& slot, Pace pace, bool mayCreate) {
    const bool sameTexture = slot.Texture && slot.Width == width && slot.Height == height;
    if (!sameTexture || slot.Version != picture.Version) {
        if (!sameTexture && !mayCreate && !spares.Has(width + 1, height + 1)) return true;
        if (!EnsureTexture(picture, width, height, slot)) return false;
        slot.Version = picture.Version;
        slot.RowsUploaded = 0;
    }
    const int rows = height + 1;
    const size_t rowBytes = (static_cast<size_t>(width) + 1) * 4;
    const int strip = pace == Pace::Whole ? rows : static_cast<int>(std::max<size_t>(1, StripBytes / rowBytes));
    UploadRows(slot, pixels.data(), std::min(rows - slot.RowsUploaded, strip));
    return true;
}

bool TextureCache::EnsureTexture(const Bitmap& picture, int width, int height, UploadedTexture& slot) {
    if (slot.Texture && (slot.Width != width || slot.Height != height)) ReleaseTexture(slot);
    const int w = width + 1, h = height + 1;
    if (!slot.Texture) slot.Texture = spares.Take(w, h);
    if (!slot.Texture) {
        slot.Texture = MakeTexture(w, h);
        if (!slot.Texture) {
            if (!failed[&picture]) std::cerr << "texture " << width << "x" << height << ": " << SDL_GetError() << "\n";
            failed[&picture] = true;
            return false;
        }
    }
    slot.Width = width;
    slot.Height = height;
    return true;
}

// The next `rows` padded rows of `pixels` (all the texture's padded pixels) into the texture.
void TextureCache::UploadRows(UploadedTexture& slot, const uint8_t* pixels, int rows) {
    if (rows <= 0) return;
    const int pitch = (slot.Width + 1) * 4;
    const SDL_Rect strip{0, slot.RowsUploaded, slot.Width + 1, rows};
    SDL_UpdateTexture(slot.Texture, &strip, pixels + static_cast<size_t>(slot.RowsUploaded) * pitch, pitch);
    slot.RowsUploaded += rows;
    uploadedBytes += static_cast<size_t>(rows) * pitch;
}

SDL_Texture* TextureCache::MakeTexture(int w, int h) {
    SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return texture;
}

// A texture that cannot be made now is left to the picture, which then says why it cannot.
void TextureCache::Reserve(int width, int height) {
    const int w = width + 1, h = height + 1;
    if (SDL_Texture* texture = MakeTexture(w, h)) spares.Keep(texture, w, h, frame, true);
}

// Large textures are kept for the next picture of their size; others go.
void TextureCache::ReleaseTexture(UploadedTexture& slot) {
    if (!slot.Texture) return;
    const size_t bytes = (static_cast<size_t>(slot.Width) + 1) * (static_cast<size_t>(slot.Height) + 1) * 4;
    if (bytes >= StreamedBytes) spares.Keep(slot.Texture, slot.Width + 1, slot.Height + 1, frame);
    else SDL_DestroyTexture(slot.Texture);
    slot.Texture = nullptr;
    slot.RowsUploaded = 0;
}

void TextureCache::Forget(const Bitmap* picture) {
    failed.erase(picture);
    if (auto turned = turnedTextures.find(picture); turned != turnedTextures.end()) {
        ReleaseTexture(turned->second.Uploaded);
        FreeOffFrame(turned->second.Pixels);
        turnedTextures.erase(turned); // waits for a turn under way: it holds none of the picture
    }
    auto found = textures.find(picture);
    if (found == textures.end()) return;
    ReleaseTexture(found->second);
    textures.erase(found);
}

// Textures made ahead and not drawn yet stay until their picture is released.
void TextureCache::EndFrame(uint64_t idleFrames) {
    auto isIdle = [&](const UploadedTexture& slot) { return slot.Drawn && frame - slot.LastUsedFrame > idleFrames; };
    for (auto it = turnedTextures.begin(); it != turnedTextures.end();) {
        if (isIdle(it->second.Uploaded)) {
            ReleaseTexture(it->second.Uploaded);
            FreeOffFrame(it->second.Pixels);
            it = turnedTextures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (isIdle(it->second)) {
            ReleaseTexture(it->second);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    spares.DropIdle(frame, idleFrames);
    ++frame;
}

} // namespace engine::detail
