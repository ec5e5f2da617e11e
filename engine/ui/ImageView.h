#pragma once

#include <string>

#include "engine/2d/Sprite.h"

namespace engine::ui {

// Where a picture name points: a picture file, or a sprite frame in the frame cache.
enum class TextureResType { LOCAL, PLIST };

// A widget that shows one picture, loaded from a file or from a sprite frame; its content size is
// the picture's. It draws as a sprite, so a program state set on it applies to the picture.
class ImageView : public Sprite {
public:
    static ImageView* create();
    // Null when the picture cannot be loaded.
    static ImageView* create(const std::string& imageFileName,
                             TextureResType texType = TextureResType::LOCAL);

    bool init() override;
    virtual bool init(const std::string& imageFileName, TextureResType texType);

    // Shows the picture file or the frame of that name (SpriteFrameCache::getSpriteFrameForSprite);
    // false, with the view unchanged, when there is none.
    virtual bool loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    // The frame itself; false for null.
    virtual bool loadTexture(SpriteFrame* frame);
    const std::string& getTextureFile() const { return _textureFile; }
    TextureResType getTextureType() const { return _textureType; }

protected:
    ImageView() = default;
    ~ImageView() override = default;

    std::string _textureFile;
    TextureResType _textureType = TextureResType::LOCAL;
};

}  // namespace engine::ui
