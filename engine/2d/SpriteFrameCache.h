#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// Sprite frames by name, filled from sprite-sheet property lists.
//
// A sheet is a dictionary with "frames" (frame name -> frame dictionary) and "metadata" (with
// "format" and the texture's "textureFileName", or "realTextureFileName" when that is absent).
// Frame dictionaries by format:
//   0: "x", "y", "width", "height", "offsetX", "offsetY", "originalWidth", "originalHeight";
//   1 and 2: "frame" ("{{x,y},{w,h}}"), "offset" ("{x,y}"), "sourceSize" ("{w,h}") and, in 2,
//      "rotated" ("sourceColorRect" is read by nobody);
//   3: "textureRect" (its origin; its size unless "spriteSize" is given), "textureRotated",
//      "spriteOffset", "spriteSourceSize" (the original size; "spriteSize" when it is missing)
//      and "aliases" (other names of the same frame).
// A rotated frame's rectangle is given unrotated (width x height of the picture). The texture
// named by the sheet is looked for beside the sheet; with no name the sheet's own name with the
// extension ".png" is used. Names already cached keep their frame.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Adds the frames of a sheet file, once per file; false when the file gives no frames or
    // its texture cannot be loaded.
    bool addSpriteFramesWithFile(const std::string& plist);
    // As above with the texture given by file name or as a texture.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Adds the frames of sheet text on the given texture.
    bool addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
    bool addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // Retains the frame under the name, replacing a frame of that name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);
    // The frame of that name (or of an alias of it); nullptr when none is cached.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // The frame a sprite gets for a frame name: the cached one, else, while single images count
    // as frames (EngineConfig::getAutoAddSingleImage2Cache), a frame of the whole picture of that
    // name, added to the cache under the name. nullptr when neither gives a frame. A stand-in
    // picture that the texture cache loads for a missing file is used but not cached under the
    // missing name, so that the real picture shows once it exists.
    SpriteFrame* getSpriteFrameForSprite(const std::string& name);

    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames named in the sheet file (and forgets that it was loaded).
    void removeSpriteFramesFromFile(const std::string& plist);
    // Removes the frames named in the sheet text.
    void removeSpriteFramesFromFileContent(const std::string& plistContent);
    void removeSpriteFramesFromDictionary(const ValueMap& dictionary);
    // Removes every frame on that texture.
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // Removes the frames nothing else holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();

    size_t getSpriteFrameCount() const { return _frames.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

    bool addFrames(const ValueMap& dictionary, Texture2D* texture, const std::string& texturePath);
    void removeFramesNamedIn(const ValueMap& dictionary);

    std::unordered_map<std::string, SpriteFrame*> _frames;
    std::unordered_map<std::string, std::string> _aliases;
    std::set<std::string> _loadedFiles;
};

}  // namespace engine
