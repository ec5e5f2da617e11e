#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

// A texture atlas: page pictures and named rectangles on them (format in engine/docs/skeleton.md).
struct SkeletonAtlas {
    struct Region {
        std::string name;
        int page = 0;
        Rect rect;  // in the page picture, as shown (unrotated size), y down
        bool rotated = false;
    };
    struct Page {
        std::string image;     // as written in the atlas
        std::string fullPath;  // the picture's path, relative to the atlas file
    };

    std::vector<Page> pages;
    std::vector<Region> regions;

    const Region* findRegion(const std::string& name) const;

    // nullptr (and a log line) when the file is missing or malformed.
    static std::shared_ptr<SkeletonAtlas> createFromFile(const std::string& atlasFile);
};

// A skeleton file: bones, slots, skins, events and animations, positions already multiplied by the
// load scale (format in engine/docs/skeleton.md). Immutable once loaded.
struct SkeletonData {
    struct Bone {
        std::string name;
        int parent = -1;  // index of an earlier bone, -1 for a root
        float x = 0.f, y = 0.f;
        float angle = 0.f;  // degrees, counter-clockwise
        float scaleX = 1.f, scaleY = 1.f;
    };
    struct Slot {
        std::string name;
        int bone = 0;
        std::string attachment;  // shown in the setup pose; empty for none
    };
    struct Attachment {
        int slot = 0;
        std::string name;
        const SkeletonAtlas::Region* region = nullptr;  // in `atlas`
        float x = 0.f, y = 0.f;
        float angle = 0.f;
        float scaleX = 1.f, scaleY = 1.f;
    };
    struct Skin {
        std::string name;
        std::vector<Attachment> attachments;
        const Attachment* find(int slot, const std::string& name) const;
    };
    struct EventKey {
        float time = 0.f;
        std::string name;
        int intValue = 0;
        float floatValue = 0.f;
        std::string stringValue;
    };
    enum class Channel { X, Y, ANGLE, SCALE_X, SCALE_Y };
    struct BoneTimeline {
        int bone = 0;
        Channel channel = Channel::X;
        bool stepped = false;
        std::vector<std::pair<float, float>> keys;  // (time, value), by time
        float valueAt(float time) const;
    };
    struct AttachmentTimeline {
        int slot = 0;
        std::vector<std::pair<float, std::string>> keys;  // (time, attachment or "" for none)
        // The attachment in force at `time`; false before the first key.
        bool valueAt(float time, std::string* attachment) const;
    };
    struct Animation {
        std::string name;
        float duration = 0.f;
        std::vector<EventKey> events;  // by time
        std::vector<BoneTimeline> bones;
        std::vector<AttachmentTimeline> slots;
    };

    std::vector<Bone> bones;
    std::vector<Slot> slots;  // in drawing order
    std::vector<Skin> skins;
    std::vector<Animation> animations;
    std::shared_ptr<SkeletonAtlas> atlas;
    float scale = 1.f;

    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const Animation* findAnimation(const std::string& name) const;

    // nullptr (and a log line) when either file is missing or malformed.
    static std::shared_ptr<SkeletonData> createFromFile(const std::string& skeletonFile,
                                                        const std::string& atlasFile, float scale);
    // The same from the text of a skeleton file; `source` names it in log lines.
    static std::shared_ptr<SkeletonData> createFromText(const std::string& text,
                                                        std::shared_ptr<SkeletonAtlas> atlas, float scale,
                                                        const std::string& source);
};

}  // namespace engine
