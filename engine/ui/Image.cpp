/*
 * Turns the picture, colour and border settings into quads. The setters return early when nothing
 * changes and otherwise only mark the mesh stale, so several changes in one frame share a rebuild.
 * The rebuild runs OnPopulateMesh, which picks between no mesh, a plain quad, a fitted quad and a
 * nine-slice. The first case leaves waitsForPicture set, and HasStaleContent reads it to ask for
 * another rebuild.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/render/PictureCache.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Image::SetSprite(std::string path) {
    if (spritePath == path) return;
    spritePath = std::move(path);
    SetVerticesDirty();
}

void Image::SetType(Type value) {
    if (imageType == value) return;
    imageType = value;
    SetVerticesDirty();
}

void Image::SetPreserveAspect(bool value) {
    if (keepAspect == value) return;
    keepAspect = value;
    SetVerticesDirty();
}

void Image::SetBorder(Vector4 value) {
    if (sliceBorder == value) return;
    sliceBorder = value;
    SetVerticesDirty();
}

const Bitmap* Image::mainTexture() const {
    return spritePath.empty() ? nullptr : PictureCache::Instance().Get(spritePath);
}

Rect Image::DrawRect() const { return rectTransform()->rect(); }

// Shrinks one side of the rectangle until it has the picture's aspect and shares out the spare
// room by the pivot. A 200x100 picture in a 100x100 rectangle with pivot 0.5 gets h = 50 and y
// moved up by 25.
Rect Image::FittedRect(const Bitmap& picture) const {
    Rect r = DrawRect();
    // An empty picture or rectangle has no usable aspect, and the divisions below could be by
    // zero.
    if (picture.Width <= 0 || picture.Height <= 0 || r.width <= 0 || r.height <= 0) return r;
    float pictureAspect = static_cast<float>(picture.Width) / static_cast<float>(picture.Height);
    float rectAspect = r.width / r.height;
    Vector2 pivot = rectTransform()->pivot();
    if (pictureAspect > rectAspect) {
        float h = r.width / pictureAspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * pictureAspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

bool Image::HasStaleContent() const { return waitsForPicture && PictureCache::Instance().IsReady(spritePath); }

void Image::OnPopulateMesh(VertexHelper& vh) {
    const Bitmap* picture = mainTexture();
    Color32 c = Color32::FromColor(color());
    // Worked out anew on each rebuild, so a picture that has arrived clears the flag. A path that
    // is neither loaded nor pending falls through to the plain quad.
    waitsForPicture = !picture && !spritePath.empty() && PictureCache::Instance().IsPending(spritePath);
    if (waitsForPicture) return;
    if (!picture) {
        AddQuad(vh, DrawRect(), {0, 0}, {1, 1}, c);
        return;
    }
    // One positive border is enough to slice; with none the image is drawn as a simple one. The
    // sliced path ignores keepAspect.
    if (imageType == Type::Sliced && (sliceBorder.x > 0 || sliceBorder.y > 0 || sliceBorder.z > 0 || sliceBorder.w > 0)) {
        PopulateSliced(vh, *picture);
        return;
    }
    AddQuad(vh, keepAspect ? FittedRect(*picture) : DrawRect(), {0, 0}, {1, 1}, c);
}

namespace {
// Borders that meet in the picture leave its middle slice no texels; stretched, such a slice
// samples nothing (the software renderer draws it white). It takes the one texel row or column
// where the borders meet.
void KeepOneTexel(float& low, float& high, float size) {
    if (size <= 0 || high - low >= 1 / size) return;
    float middle = 0.5f * (low + high);
    low = std::max(0.0f, middle - 0.5f / size);
    high = std::min(1.0f, middle + 0.5f / size);
}
} // namespace

void Image::PopulateSliced(VertexHelper& vh, const Bitmap& picture) const {
    Rect r = DrawRect();
    Color32 c = Color32::FromColor(color());
    float left = sliceBorder.x, bottom = sliceBorder.y, right = sliceBorder.z, top = sliceBorder.w;
    // Borders that do not fit shrink in proportion, as a rectangle smaller than its borders needs.
    if (left + right > r.width && left + right > 0) {
        // With left and right 40 each on a width of 40, k is 0.5: both become 20 and the middle
        // column vanishes. The uvs below keep the full borders, so the corners are squeezed, not
        // cropped.
        float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0) {
        float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    float w = static_cast<float>(picture.Width), h = static_cast<float>(picture.Height);
    // uv v grows downward in the picture; layout y grows upward.
    float us[4] = {0, sliceBorder.x / w, 1 - sliceBorder.z / w, 1};
    float vs[4] = {1, 1 - sliceBorder.y / h, sliceBorder.w / h, 0};
    KeepOneTexel(us[1], us[2], w);
    // v runs downward, so vs[2] is the low end here and vs[1] the high one.
    KeepOneTexel(vs[2], vs[1], h);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect cell{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            if (cell.width <= 0 || cell.height <= 0) continue;
            AddQuad(vh, cell, {us[col], vs[row + 1]}, {us[col + 1], vs[row]}, c);
        }
    }
}

void Image::Describe(FieldVisitor& v) {
    Graphic::Describe(v);
    v.Field("sprite", spritePath);
    bool sliced = imageType == Type::Sliced;
    v.Field("sliced", sliced);
    // The visitor may have written the local flag, so it is copied back.
    imageType = sliced ? Type::Sliced : Type::Simple;
    v.Field("preserveAspect", keepAspect);
    v.Field("border", sliceBorder);
}

} // namespace engine
