/*
 * Keeps sprite frames by name and fills itself from sheet files, from dictionaries or from single
 * pictures. The sheet loaders find a dictionary and a texture and pass both to addFrames, which
 * reads four layouts and stores the results through addSpriteFrame. The cache holds one reference
 * to each stored frame, and every removal path gives it back. Aliases map a second name to a
 * frame's name, and the set of loaded files, keyed by full path, stops a sheet from being read
 * twice. That set has to be kept in step with the frames, or a sheet whose frames are gone would
 * still count as loaded.
 */
#include "engine/2d/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/2d/SpriteFrame.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

SpriteFrameCache* s_instance = nullptr;

// The numbers of texts such as "{{1,2},{3,4}}" or "{5, -6.5}", in order.
std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            // The end pointer stays at the start when no number follows, as with a lone minus
            // sign; the character is then stepped over like a brace or comma. In "{5, -6.5}" this
            // yields 5 and -6.5.
            const float v = std::strtof(p, &end);
            if (end != p) {
                out.push_back(v);
                p = end;
                continue;
            }
        }
        ++p;
    }
    return out;
}

Rect rectFromString(const std::string& text) {
    const auto n = numbersIn(text);
    // "{{1,2},{3,4}}" becomes origin (1, 2) and size 3 x 4. Fewer than four numbers give the zero
    // rectangle, and extra ones are ignored.
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect::ZERO;
}

Vec2 pointFromString(const std::string& text) {
    const auto n = numbersIn(text);
    return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2::ZERO;
}

Size sizeFromString(const std::string& text) {
    const auto n = numbersIn(text);
    return n.size() >= 2 ? Size(n[0], n[1]) : Size::ZERO;
}

// A missing key gives the shared null value and adds nothing to the map. The result is a reference
// into the map, so the map must outlive it.
const Value& valueOf(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

bool has(const ValueMap& map, const char* key) {
    return map.find(key) != map.end();
}

int sheetFormat(const ValueMap& dictionary) {
    const Value& meta = valueOf(dictionary, "metadata");
    // A sheet without a metadata map is read as format 0.
    if (meta.getType() != Value::Type::MAP) return 0;
    return valueOf(meta.asValueMap(), "format").asInt();
}

// The sheet's texture name from its metadata, "" when it names none.
std::string textureNameIn(const ValueMap& dictionary) {
    const Value& meta = valueOf(dictionary, "metadata");
    if (meta.getType() != Value::Type::MAP) return "";
    std::string name = valueOf(meta.asValueMap(), "textureFileName").asString();
    // The second key is consulted only when the first gives an empty name.
    if (name.empty()) name = valueOf(meta.asValueMap(), "realTextureFileName").asString();
    return name;
}

std::string withPngExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory, so "a.b/sheet" becomes "a.b/sheet.png",
    // while "dir/sheet.plist" becomes "dir/sheet.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".png";
    return path.substr(0, dot) + ".png";
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!s_instance) s_instance = new SpriteFrameCache();
    return s_instance;
}

void SpriteFrameCache::destroyInstance() {
    // The destructor releases the frames, so a frame nobody else retained dies here. The next
    // getInstance starts with an empty cache.
    delete s_instance;
    s_instance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() {
    removeSpriteFrames();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    auto* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plist);
    if (fullPath.empty()) {
        log("SpriteFrameCache: sheet not found: %s", plist.c_str());
        return false;
    }
    // The full path is the key, so different spellings that resolve to the same file count as one
    // sheet.
    if (_loadedFiles.count(fullPath)) return true;
    const ValueMap dictionary = files->getValueMapFromFile(fullPath);
    if (dictionary.empty()) {
        log("SpriteFrameCache: not a sheet: %s", plist.c_str());
        return false;
    }
    const std::string named = textureNameIn(dictionary);
    // A texture named in the metadata is looked up relative to the sheet; otherwise a .png with
    // the sheet's own name beside it is used.
    const std::string texturePath =
        named.empty() ? withPngExtension(fullPath) : files->fullPathFromRelativeFile(named, fullPath);
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        log("SpriteFrameCache: texture %s of sheet %s cannot be loaded", texturePath.c_str(), plist.c_str());
        return false;
    }
    if (!addFrames(dictionary, texture, texturePath)) return false;
    // Recorded only after the frames were added, so a failed attempt can be repeated.
    _loadedFiles.insert(fullPath);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    // The texture is loaded before the sheet is looked at, so a bad texture name fails even when
    // the sheet is already loaded.
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFileName);
    if (!texture) {
        log("SpriteFrameCache: texture %s cannot be loaded", textureFileName.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) return false;
    auto* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plist);
    if (fullPath.empty()) return false;
    // A sheet that is already loaded keeps the texture it was loaded with; the one passed in is
    // ignored.
    if (_loadedFiles.count(fullPath)) return true;
    const ValueMap dictionary = files->getValueMapFromFile(fullPath);
    if (!addFrames(dictionary, texture, texture->getPath())) return false;
    _loadedFiles.insert(fullPath);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture) {
    if (!texture || plistContent.empty()) return false;
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromData(
        plistContent.data(), static_cast<int>(plistContent.size()));
    // No file is recorded for content given directly. Adding it again parses it again, but names
    // already in the cache are skipped.
    return addFrames(dictionary, texture, texture->getPath());
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture) {
    if (!texture) return false;
    return addFrames(dictionary, texture, texture->getPath());
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    return !fullPath.empty() && _loadedFiles.count(fullPath) > 0;
}

bool SpriteFrameCache::addFrames(const ValueMap& dictionary, Texture2D* texture,
                                 const std::string& texturePath) {
    const Value& framesValue = valueOf(dictionary, "frames");
    if (framesValue.getType() != Value::Type::MAP) return false;
    const int format = sheetFormat(dictionary);
    // Checked before the loop, so an unsupported sheet adds no frames at all.
    if (format < 0 || format > 3) {
        log("SpriteFrameCache: sheet format %d is not supported (%s)", format, texturePath.c_str());
        return false;
    }
    for (const auto& entry : framesValue.asValueMap()) {
        const std::string& name = entry.first;
        if (entry.second.getType() != Value::Type::MAP) continue;
        const ValueMap& f = entry.second.asValueMap();
        // The first frame stored under a name wins, and the aliases of a skipped entry are not
        // registered either. This also lets a sheet be read again to fill in just the frames that
        // are missing.
        if (_frames.count(name)) continue;

        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        if (format == 0) {
            // Format 0 spells out each number under its own key and has no rotation; the original
            // size is taken without its sign.
            rect = Rect(valueOf(f, "x").asFloat(), valueOf(f, "y").asFloat(), valueOf(f, "width").asFloat(),
                        valueOf(f, "height").asFloat());
            offset = Vec2(valueOf(f, "offsetX").asFloat(), valueOf(f, "offsetY").asFloat());
            original = Size(std::fabs(valueOf(f, "originalWidth").asFloat()),
                            std::fabs(valueOf(f, "originalHeight").asFloat()));
        } else if (format == 1 || format == 2) {
            rect = rectFromString(valueOf(f, "frame").asString());
            // The rotated key counts only in format 2; a format 1 sheet that has it still gives an
            // upright frame.
            rotated = format == 2 && valueOf(f, "rotated").asBool();
            offset = pointFromString(valueOf(f, "offset").asString());
            original = sizeFromString(valueOf(f, "sourceSize").asString());
        } else {
            const Rect textureRect = rectFromString(valueOf(f, "textureRect").asString());
            const Size spriteSize =
                has(f, "spriteSize") ? sizeFromString(valueOf(f, "spriteSize").asString()) : textureRect.size;
            // The texture rectangle gives the position and spriteSize the size, which must be the
            // unrotated width x height that SpriteFrame keeps. Without spriteSize the texture
            // rectangle's own size serves.
            rect = Rect(textureRect.origin, spriteSize);
            rotated = valueOf(f, "textureRotated").asBool();
            offset = pointFromString(valueOf(f, "spriteOffset").asString());
            original = has(f, "spriteSourceSize") ? sizeFromString(valueOf(f, "spriteSourceSize").asString())
                                                  : spriteSize;
            const Value& aliases = valueOf(f, "aliases");
            if (aliases.getType() == Value::Type::VECTOR) {
                for (const auto& alias : aliases.asValueVector()) {
                    const std::string aliasName = alias.asString();
                    // An alias that already exists is pointed at this frame, so here, unlike with
                    // frame names, the last one wins.
                    if (!aliasName.empty()) _aliases[aliasName] = name;
                }
            }
        }
        // A missing or unusable original size means untrimmed: a 30 x 40 rectangle whose
        // sourceSize holds fewer than two numbers gets 30 x 40.
        if (original.width <= 0.f || original.height <= 0.f) original = rect.size;
        auto* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
        if (frame) addSpriteFrame(frame, name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName) {
    if (!frame || frameName.empty()) return;
    // Retained before the old entry is released, so storing the same frame again under its name
    // cannot destroy it. Unlike addFrames, this replaces an existing frame.
    frame->retain();
    auto it = _frames.find(frameName);
    if (it != _frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _frames.emplace(frameName, frame);
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    if (it != _frames.end()) return it->second;
    // Frame names come before aliases, and an alias is followed for one step only. One whose frame
    // has been removed gives nullptr.
    auto alias = _aliases.find(name);
    if (alias != _aliases.end()) {
        it = _frames.find(alias->second);
        if (it != _frames.end()) return it->second;
    }
    return nullptr;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameForSprite(const std::string& name) {
    if (SpriteFrame* frame = getSpriteFrameByName(name)) return frame;
    // From here on the name is treated as a picture file, and its whole area becomes the frame,
    // provided the setting allows it.
    if (name.empty() || !EngineConfig::getAutoAddSingleImage2Cache()) return nullptr;
    auto* textures = TextureCache::getInstance();
    Texture2D* texture = textures->addImage(name);
    if (!texture) return nullptr;
    auto* frame = SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
    if (!frame) return nullptr;
    const std::string fallback = EngineConfig::getDefaultEmptyPic();
    const bool standIn = !fallback.empty() && name != fallback &&
                         textures->getTextureForKey(fallback) == texture &&
                         textures->getTextureForKey(name) != texture;
    if (!standIn) addSpriteFrame(frame, name);
    return frame;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (name.empty()) return;
    std::string key = name;
    auto alias = _aliases.find(name);
    if (alias != _aliases.end()) {
        // Removing by an alias removes the frame behind it too. The target name is copied first
        // because erasing the alias destroys the string it is read from.
        key = alias->second;
        _aliases.erase(alias);
    }
    auto it = _frames.find(key);
    if (it != _frames.end()) {
        it->second->release();
        _frames.erase(it);
    }
}

// Works by name alone, whichever source the stored frame came from. Each entry's aliases are
// dropped along with its frame, so they do not linger without a target.
void SpriteFrameCache::removeFramesNamedIn(const ValueMap& dictionary) {
    const Value& framesValue = valueOf(dictionary, "frames");
    if (framesValue.getType() != Value::Type::MAP) return;
    for (const auto& entry : framesValue.asValueMap()) {
        if (entry.second.getType() == Value::Type::MAP) {
            const Value& aliases = valueOf(entry.second.asValueMap(), "aliases");
            if (aliases.getType() == Value::Type::VECTOR) {
                for (const auto& alias : aliases.asValueVector()) _aliases.erase(alias.asString());
            }
        }
        removeSpriteFrameByName(entry.first);
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plist);
    if (fullPath.empty()) return;
    // The sheet is read again to learn its names, so the file must still be there and still list
    // the frames to remove. Forgetting the path afterwards lets the sheet be loaded anew.
    removeFramesNamedIn(files->getValueMapFromFile(fullPath));
    _loadedFiles.erase(fullPath);
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string& plistContent) {
    if (plistContent.empty()) return;
    removeFramesNamedIn(FileUtils::getInstance()->getValueMapFromData(plistContent.data(),
                                                                      static_cast<int>(plistContent.size())));
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(const ValueMap& dictionary) {
    removeFramesNamedIn(dictionary);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    if (!texture) return;
    std::vector<std::string> names;
    for (const auto& entry : _frames) {
        // Names are collected first because removal erases from the map being walked. Asking a
        // frame for its texture may load it, if the frame was made from a file name.
        if (entry.second->getTexture() == texture) names.push_back(entry.first);
    }
    for (const auto& name : names) removeSpriteFrameByName(name);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> names;
    for (const auto& entry : _frames) {
        // A count of 1 means that only the cache's own reference is left.
        if (entry.second->getReferenceCount() == 1) names.push_back(entry.first);
    }
    for (const auto& name : names) removeSpriteFrameByName(name);
    // Frames do not record their sheet, so all sheets are forgotten once anything is removed.
    // Loading one again restores its missing frames and skips those still present.
    if (!names.empty()) _loadedFiles.clear();
}

void SpriteFrameCache::removeSpriteFrames() {
    // Sprites that retained a frame keep it; the map is cleared straight after because its
    // pointers may no longer be valid.
    for (auto& entry : _frames) entry.second->release();
    _frames.clear();
    _aliases.clear();
    _loadedFiles.clear();
}

}  // namespace engine
