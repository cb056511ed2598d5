#include "engine/render/detail/TextureCache.h"

#include <cstring>
#include <iostream>

namespace engine::detail {

TextureCache::TextureCache(SDL_Renderer* renderer, bool smoothScaling) : sdl(renderer), smooth(smoothScaling) {}

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
    for (auto& [bitmap, slot] : textures) SDL_DestroyTexture(slot.Texture);
    textures.clear();
    failed.clear();
}

const UploadedTexture* TextureCache::Use(const Bitmap& picture, bool& uploaded) {
    uploaded = false;
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Pixels.size() < static_cast<size_t>(picture.Width) * picture.Height * 4)
        return nullptr;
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

bool TextureCache::Upload(const Bitmap& picture, UploadedTexture& slot) {
    int w = picture.Width + 1, h = picture.Height + 1;
    if (slot.Texture && (slot.Width != picture.Width || slot.Height != picture.Height)) {
        SDL_DestroyTexture(slot.Texture);
        slot.Texture = nullptr;
    }
    if (!slot.Texture) {
        slot.Texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!slot.Texture) {
            if (!failed[&picture])
                std::cerr << "texture " << picture.Width << "x" << picture.Height << ": " << SDL_GetError() << "\n";
            failed[&picture] = true;
            return false;
        }
        SDL_SetTextureBlendMode(slot.Texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(slot.Texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    size_t paddedRow = static_cast<size_t>(w) * 4;
    if (picture.TexturePixels.size() == paddedRow * h && picture.TexturePixelsVersion == picture.Version) {
        // Made ahead on the decoder thread; used once, then the picture need not hold it.
        SDL_UpdateTexture(slot.Texture, nullptr, picture.TexturePixels.data(), static_cast<int>(paddedRow));
        std::vector<uint8_t>().swap(picture.TexturePixels);
    } else {
        MakeTexturePixels(picture, padded);
        SDL_UpdateTexture(slot.Texture, nullptr, padded.data(), static_cast<int>(paddedRow));
    }
    // Glyph atlases are uploaded again and again and keep their buffer; a large picture is
    // uploaded once, and its copy would otherwise stay as big as the picture for good.
    constexpr size_t KeptBufferBytes = 4u << 20;
    if (padded.capacity() > KeptBufferBytes) std::vector<uint8_t>().swap(padded);
    slot.Width = picture.Width;
    slot.Height = picture.Height;
    slot.Version = picture.Version;
    return true;
}

void TextureCache::Forget(const Bitmap* picture) {
    failed.erase(picture);
    auto found = textures.find(picture);
    if (found == textures.end()) return;
    SDL_DestroyTexture(found->second.Texture);
    textures.erase(found);
}

void TextureCache::EndFrame(uint64_t idleFrames) {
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
