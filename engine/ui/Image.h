#pragma once
// A picture (or a plain colour when it has none) drawn over the rectangle. Simple images stretch
// the picture over the rectangle (or fit it, keeping its aspect, with preserveAspect). Sliced
// images keep the four border widths (in layout units, left/bottom/right/top, measured on the
// picture in texels) unscaled and stretch the middle: a nine-slice. While its picture is still
// being decoded (PictureCache::Request) it draws nothing, and it rebuilds once the picture is in.
#include <string>

#include "engine/core/Vector4.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public ComponentBase<Image, Graphic> {
public:
    static constexpr const char* StaticTypeName() { return "Image"; }
    enum class Type { Simple, Sliced };

    const std::string& sprite() const { return spritePath; }
    void SetSprite(std::string path);
    Type type() const { return imageType; }
    void SetType(Type value);
    bool preserveAspect() const { return keepAspect; }
    void SetPreserveAspect(bool value);
    // Left, bottom, right, top.
    Vector4 border() const { return sliceBorder; }
    void SetBorder(Vector4 value);

    const Bitmap* mainTexture() const override;
    void Describe(FieldVisitor& visitor) override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
    // The part of the rectangle the picture covers; kinds that hug their content narrow it.
    virtual Rect DrawRect() const;
    bool HasStaleContent() const override;

private:
    void PopulateSliced(VertexHelper& vh, const Bitmap& picture) const;
    Rect FittedRect(const Bitmap& picture) const;

    std::string spritePath;
    Type imageType = Type::Simple;
    bool keepAspect = false;
    Vector4 sliceBorder{};
    bool waitsForPicture = false; // its picture was still being decoded at the last rebuild
};

} // namespace engine
