#include "engine/render/detail/TextureCache.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>

namespace engine::detail {

TextureCache::TextureCache(SDL_Renderer* renderer, bool smoothScaling) : sdl(renderer), smooth(smoothScaling) {}

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
    for (auto& [bitmap, slot] : textures) SDL_DestroyTexture(slot.Texture);
    textures.clear();
    for (auto& [bitmap, slot] : turnedTextures)
        if (slot.Uploaded.Texture) SDL_DestroyTexture(slot.Uploaded.Texture);
    turnedTextures.clear();
    failed.clear();
}

const UploadedTexture* TextureCache::Use(const Bitmap& picture, bool& uploaded) {
    uploaded = false;
    if (!HasPixels(picture)) return nullptr;
    UploadedTexture& slot = textures[&picture];
    slot.LastUsedFrame = frame;
    bool stale = !slot.Texture || slot.Version != picture.Version || slot.Width != picture.Width ||
                 slot.Height != picture.Height;
    if (stale) {
        if (!Upload(picture, slot)) {
            textures.erase(&picture);
            return nullptr;
        }
        uploaded = true;
    }
    return &slot;
}

const UploadedTexture* TextureCache::UseTurned(const Bitmap& picture, int turns, bool waits, bool& uploaded,
                                               bool& isPending) {
    uploaded = isPending = false;
    if (!HasPixels(picture)) return nullptr;
    auto found = turnedTextures.find(&picture);
    if (found != turnedTextures.end()) {
        TurnedTexture& slot = found->second;
        slot.Uploaded.LastUsedFrame = frame;
        if (slot.Uploaded.Texture && slot.Turns == turns && slot.Uploaded.Version == picture.Version && !slot.Turning.valid())
            return &slot.Uploaded;
        if (slot.Turning.valid() && slot.Turns == turns && slot.TurningVersion == picture.Version)
            return FinishTurn(picture, slot, waits, uploaded, isPending);
    }
    if (!HasTexturePixelsMadeAhead(picture)) return nullptr;
    TurnedTexture& slot = turnedTextures[&picture];
    slot.Uploaded.LastUsedFrame = frame;
    StartTurn(picture, turns, slot);
    return FinishTurn(picture, slot, waits, uploaded, isPending);
}

// The turned texture once its turn is done; null (and `isPending`) before, unless `waits`.
const UploadedTexture* TextureCache::FinishTurn(const Bitmap& picture, TurnedTexture& slot, bool waits, bool& uploaded,
                                                bool& isPending) {
    if (!waits && slot.Turning.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        isPending = true;
        return nullptr;
    }
    std::vector<uint8_t> pixels = slot.Turning.get();
    const bool sideways = slot.Turns % 2 != 0;
    if (!UploadPixels(picture, pixels.data(), sideways ? picture.Height : picture.Width,
                      sideways ? picture.Width : picture.Height, slot.Uploaded))
        return nullptr;
    uploaded = true;
    return &slot.Uploaded;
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

// The picture's texture pixels go to the turning thread, which frees them when done.
void TextureCache::StartTurn(const Bitmap& picture, int turns, TurnedTexture& slot) {
    slot.Turns = turns;
    slot.TurningVersion = picture.Version;
    slot.Turning = std::async(std::launch::async, [pixels = std::move(picture.TexturePixels), width = picture.Width,
                                                   height = picture.Height, turns]() mutable {
        std::vector<uint8_t> turned = TurnTexturePixels(pixels, width, height, turns);
        std::vector<uint8_t>().swap(pixels);
        return turned;
    });
    picture.TexturePixels.clear();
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

bool TextureCache::Upload(const Bitmap& picture, UploadedTexture& slot) {
    bool uploaded;
    if (HasTexturePixelsMadeAhead(picture)) {
        // Made ahead on the decoder thread; used once, then the picture need not hold it.
        uploaded = UploadPixels(picture, picture.TexturePixels.data(), picture.Width, picture.Height, slot);
        std::vector<uint8_t>().swap(picture.TexturePixels);
    } else {
        MakeTexturePixels(picture, padded);
        uploaded = UploadPixels(picture, padded.data(), picture.Width, picture.Height, slot);
    }
    // Glyph atlases are uploaded again and again and keep their buffer; a large picture is
    // uploaded once, and its copy would otherwise stay as big as the picture for good.
    constexpr size_t KeptBufferBytes = 4u << 20;
    if (padded.capacity() > KeptBufferBytes) std::vector<uint8_t>().swap(padded);
    return uploaded;
}

// `pixels`: padded texture pixels of a width x height picture.
bool TextureCache::UploadPixels(const Bitmap& picture, const uint8_t* pixels, int width, int height,
                                UploadedTexture& slot) {
    int w = width + 1, h = height + 1;
    if (slot.Texture && (slot.Width != width || slot.Height != height)) {
        SDL_DestroyTexture(slot.Texture);
        slot.Texture = nullptr;
    }
    if (!slot.Texture) {
        slot.Texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!slot.Texture) {
            if (!failed[&picture]) std::cerr << "texture " << width << "x" << height << ": " << SDL_GetError() << "\n";
            failed[&picture] = true;
            return false;
        }
        SDL_SetTextureBlendMode(slot.Texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(slot.Texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    SDL_UpdateTexture(slot.Texture, nullptr, pixels, w * 4);
    slot.Width = width;
    slot.Height = height;
    slot.Version = picture.Version;
    return true;
}

void TextureCache::Forget(const Bitmap* picture) {
    failed.erase(picture);
    if (auto turned = turnedTextures.find(picture); turned != turnedTextures.end()) {
        if (turned->second.Uploaded.Texture) SDL_DestroyTexture(turned->second.Uploaded.Texture);
        turnedTextures.erase(turned); // waits for a turn under way: it holds none of the picture
    }
    auto found = textures.find(picture);
    if (found == textures.end()) return;
    SDL_DestroyTexture(found->second.Texture);
    textures.erase(found);
}

void TextureCache::EndFrame(uint64_t idleFrames) {
    for (auto it = turnedTextures.begin(); it != turnedTextures.end();) {
        if (frame - it->second.Uploaded.LastUsedFrame > idleFrames) {
            if (it->second.Uploaded.Texture) SDL_DestroyTexture(it->second.Uploaded.Texture);
            it = turnedTextures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (frame - it->second.LastUsedFrame > idleFrames) {
            SDL_DestroyTexture(it->second.Texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    ++frame;
}

} // namespace engine::detail
