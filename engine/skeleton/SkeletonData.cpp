/*
 * Turns JSON text into a checked texture atlas and a checked skeleton that refers to it. The atlas
 * is loaded first, then the skeleton is read in the order bones, slots, skins, events, animations,
 * because each section looks up names in the ones already stored and keeps indexes or pointers
 * instead. Problems do not stop the parse at once: a shared Reader keeps the first one, and the
 * half-built object is dropped at the end if there was any. Sampling a loaded timeline relies on
 * the key order that the loader enforces.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "json11/json11.hpp"

namespace engine {

namespace {

using json11::Json;

// Reads typed fields, remembering the first problem met.
class Reader {
public:
    // The source name is used just for log lines; nothing is opened through it.
    explicit Reader(std::string source) : _source(std::move(source)) {}

    // Later problems are often consequences of the first, so they are ignored and the log names
    // the root cause. Callers may therefore go on with placeholder values after a failure, as long
    // as ok() is checked before the result is handed out.
    bool fail(const std::string& what) {
        if (_error.empty()) _error = what;
        return false;
    }
    bool ok() const { return _error.empty(); }
    void report(const char* kind) const { log("%s %s: %s", kind, _source.c_str(), _error.c_str()); }

    // An optional number (default when absent); a present non-number is an error.
    float number(const Json& object, const char* key, float fallback, const std::string& where) {
        const Json& value = object[key];
        if (value.is_null()) return fallback;
        // The finite check matters because a literal such as 1e999 can overflow to infinity while
        // still counting as a number.
        if (!value.is_number() || !std::isfinite(value.number_value())) {
            fail(where + ": \"" + key + "\" is not a number");
            return fallback;
        }
        return static_cast<float>(value.number_value());
    }
    // An optional [a, b] pair of numbers.
    void pair(const Json& object, const char* key, float* a, float* b, const std::string& where) {
        // When the key is absent or wrong, both outputs stay untouched, so the caller's member
        // initialisers serve as the defaults: 0, 0 for a position and 1, 1 for a scale.
        const Json& value = object[key];
        if (value.is_null()) return;
        if (!value.is_array() || value.array_items().size() != 2 || !value[0].is_number() ||
            !value[1].is_number()) {
            fail(where + ": \"" + key + "\" is not a pair of numbers");
            return;
        }
        *a = static_cast<float>(value[0].number_value());
        *b = static_cast<float>(value[1].number_value());
    }
    std::string text(const Json& object, const char* key, bool required, const std::string& where) {
        const Json& value = object[key];
        if (value.is_string()) return value.string_value();
        // An optional text may be absent or null and gives "", but a value of another type is an
        // error even then. A present empty string passes, also when the text is required.
        if (required || !value.is_null()) fail(where + ": \"" + key + "\" is not a text");
        return std::string();
    }
    const Json::array& list(const Json& object, const char* key, const std::string& where) {
        // Static because the function returns a reference, which must stay valid after the call.
        // In the other case the reference points into the parsed document, so the root has to
        // outlive the loop over it.
        static const Json::array kEmpty;
        const Json& value = object[key];
        if (value.is_array()) return value.array_items();
        if (!value.is_null()) fail(where + ": \"" + key + "\" is not a list");
        return kEmpty;
    }

private:
    std::string _source;
    std::string _error;
};

// Returns a null Json on failure, after logging it. Success yields an object, so callers need to
// test just for null. The resolved path goes out through fullPath because the atlas needs it to
// locate its images.
Json parseFile(const std::string& file, const char* kind, std::string* fullPath) {
    FileUtils* files = FileUtils::getInstance();
    *fullPath = files->fullPathForFilename(file);
    if (fullPath->empty()) {
        log("%s %s: file not found", kind, file.c_str());
        return Json();
    }
    std::string error;
    Json root = Json::parse(files->getStringFromFile(*fullPath), error);
    if (!root.is_object()) {
        log("%s %s: not a JSON object%s%s", kind, file.c_str(), error.empty() ? "" : ": ", error.c_str());
        return Json();
    }
    return root;
}

template <class T>
bool sortedByTime(const std::vector<T>& keys) {
    // Compares neighbours and refuses a step back in time. Equal times pass, which lets a timeline
    // jump at one instant; lists with no key or one key count as sorted.
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].first < keys[i - 1].first) return false;
    return true;
}

}  // namespace

// --- atlas -------------------------------------------------------------------------------------

const SkeletonAtlas::Region* SkeletonAtlas::findRegion(const std::string& name) const {
    // The result points into the regions vector, so it is valid only while that vector neither
    // grows nor dies.
    for (const Region& region : regions)
        if (region.name == name) return &region;
    return nullptr;
}

std::shared_ptr<SkeletonAtlas> SkeletonAtlas::createFromFile(const std::string& atlasFile) {
    std::string fullPath;
    Json root = parseFile(atlasFile, "skeleton atlas", &fullPath);
    if (root.is_null()) return nullptr;
    Reader reader(atlasFile);
    auto atlas = std::make_shared<SkeletonAtlas>();
    const Json::array& pages = reader.list(root, "pages", "atlas");
    if (pages.empty()) reader.fail("no \"pages\"");
    // A page with a problem ends the loop before the next page, since the atlas is going to be
    // refused anyway.
    for (size_t p = 0; p < pages.size() && reader.ok(); ++p) {
        const Json& page = pages[p];
        std::string where = "page " + std::to_string(p);
        Page entry;
        entry.image = reader.text(page, "image", true, where);
        // The image is resolved against the atlas's own full path, so an atlas can be moved
        // together with its pictures.
        entry.fullPath = FileUtils::getInstance()->fullPathFromRelativeFile(entry.image, fullPath);
        atlas->pages.push_back(entry);
        for (const Json& item : reader.list(page, "regions", where)) {
            Region region;
            region.page = static_cast<int>(p);
            region.name = reader.text(item, "name", true, where);
            std::string at = where + " region \"" + region.name + "\"";
            const Json& rect = item["rect"];
            if (!rect.is_array() || rect.array_items().size() != 4) {
                reader.fail(at + ": \"rect\" is not [x, y, width, height]");
                // Leaves this page's regions, because the code below indexes four elements of the
                // array.
                break;
            }
            float v[4];
            for (int i = 0; i < 4; ++i) {
                if (!rect[i].is_number() || rect[i].number_value() < 0) reader.fail(at + ": bad \"rect\"");
                // number_value() gives 0 for a non-number, so v is filled even after the failure
                // above.
                v[i] = static_cast<float>(rect[i].number_value());
            }
            region.rect = Rect(v[0], v[1], v[2], v[3]);
            // An absent or non-boolean value reads as false without an error.
            region.rotated = item["rotated"].bool_value();
            // Checked before the push, or the region would find itself. The search covers the
            // earlier pages too: names must be unique in the whole atlas because findRegion takes
            // no page.
            if (atlas->findRegion(region.name)) reader.fail(at + ": defined twice");
            atlas->regions.push_back(region);
        }
    }
    if (!reader.ok()) {
        reader.report("skeleton atlas");
        return nullptr;
    }
    return atlas;
}

// --- skeleton ----------------------------------------------------------------------------------

const SkeletonData::Attachment* SkeletonData::Skin::find(int slot, const std::string& attachmentName) const {
    // Attachment names are unique neither across slots nor by any check in the loader, so both
    // slot and name must match and the first match wins.
    for (const Attachment& a : attachments)
        if (a.slot == slot && a.name == attachmentName) return &a;
    return nullptr;
}

// Holds the first value before the first key and the last value after the last key, and
// interpolates linearly between. With keys (1, 20) and (3, 40), time 1.5 gives f = 0.25 and the
// value 25, or 20 when stepped. Angles get the same treatment with no wrapping: halfway from 350
// to 10 is 180.
float SkeletonData::BoneTimeline::valueAt(float time) const {
    if (keys.empty()) return 0.f;
    if (time <= keys.front().first) return keys.front().second;
    if (time >= keys.back().first) return keys.back().second;
    // Finds the first key strictly later than time. The two early returns guarantee that it is
    // neither the first key nor the end, so both next and prev are valid. Where inner keys share a
    // time, prev is the last of them at that instant.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const std::pair<float, float>& key) { return t < key.first; });
    auto prev = next - 1;
    // The time comparison keeps the division below from ever having a zero divisor.
    if (stepped || next->first <= prev->first) return prev->second;
    float f = (time - prev->first) / (next->first - prev->first);
    return prev->second + (next->second - prev->second) * f;
}

// On false the output is left as it was, so the caller can keep the setup attachment. True with an
// empty name is different: a key says that the slot shows nothing. With keys (0.5, "a") and (1,
// ""), time 0.7 gives "a" and time 1 gives "".
bool SkeletonData::AttachmentTimeline::valueAt(float time, std::string* attachment) const {
    if (keys.empty() || time < keys.front().first) return false;
    // The first key is not later than time here, so stepping back one is valid; past the last key
    // the search returns the end and the step back lands on the last key.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), time,
                         [](float t, const std::pair<float, std::string>& key) { return t < key.first; });
    *attachment = (next - 1)->second;
    return true;
}

// A linear search that also runs during loading, when it sees just the bones stored so far. The -1
// for an unknown name is also the parent value of a root, so callers must tell the two apart.
int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return static_cast<int>(i);
    return -1;
}

const SkeletonData::Skin* SkeletonData::findSkin(const std::string& name) const {
    for (const Skin& skin : skins)
        if (skin.name == name) return &skin;
    return nullptr;
}

const SkeletonData::Animation* SkeletonData::findAnimation(const std::string& name) const {
    for (const Animation& animation : animations)
        if (animation.name == name) return &animation;
    return nullptr;
}

std::shared_ptr<SkeletonData> SkeletonData::createFromFile(const std::string& skeletonFile,
                                                           const std::string& atlasFile, float scale) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(skeletonFile);
    if (fullPath.empty()) {
        log("skeleton %s: file not found", skeletonFile.c_str());
        return nullptr;
    }
    // The atlas loader has already logged its own failure, so the null is passed on silently.
    std::shared_ptr<SkeletonAtlas> atlas = SkeletonAtlas::createFromFile(atlasFile);
    if (!atlas) return nullptr;
    return createFromText(FileUtils::getInstance()->getStringFromFile(fullPath), atlas, scale, skeletonFile);
}

// The atlas is dereferenced for each skin attachment, so it must not be null for a skeleton that
// has them. The scale multiplies positions and the keys of the x and y channels, but no angle or
// scale factor.
std::shared_ptr<SkeletonData> SkeletonData::createFromText(const std::string& text,
                                                           std::shared_ptr<SkeletonAtlas> atlas, float scale,
                                                           const std::string& source) {
    std::string error;
    Json root = Json::parse(text, error);
    if (!root.is_object()) {
        log("skeleton %s: not a JSON object%s%s", source.c_str(), error.empty() ? "" : ": ", error.c_str());
        return nullptr;
    }
    Reader reader(source);
    auto data = std::make_shared<SkeletonData>();
    // Sharing ownership keeps the atlas alive as long as the skeleton, which the region pointers
    // in the skins depend on.
    data->atlas = atlas;
    data->scale = scale;

    const Json::array& bones = reader.list(root, "bones", "skeleton");
    if (bones.empty()) reader.fail("no \"bones\"");
    for (const Json& item : bones) {
        Bone bone;
        bone.name = reader.text(item, "name", true, "bone");
        std::string where = "bone \"" + bone.name + "\"";
        std::string parent = reader.text(item, "parent", false, where);
        if (!parent.empty()) {
            // The current bone is not stored yet, so only earlier ones can match. Each parent
            // index is thus smaller than the child's, which rules out cycles and lets one forward
            // pass handle parents before children.
            bone.parent = data->findBone(parent);
            if (bone.parent < 0) reader.fail(where + ": parent \"" + parent + "\" is not an earlier bone");
        }
        reader.pair(item, "position", &bone.x, &bone.y, where);
        // With scale 0.5 a position of [10, 20] is stored as 5, 10; an absent position stays 0, 0.
        bone.x *= scale;
        bone.y *= scale;
        bone.angle = reader.number(item, "angle", 0.f, where);
        reader.pair(item, "scale", &bone.scaleX, &bone.scaleY, where);
        // Must come before the push, or the bone would count as its own duplicate.
        if (data->findBone(bone.name) >= 0) reader.fail(where + ": defined twice");
        data->bones.push_back(bone);
    }

    for (const Json& item : reader.list(root, "slots", "skeleton")) {
        Slot slot;
        slot.name = reader.text(item, "name", true, "slot");
        std::string where = "slot \"" + slot.name + "\"";
        std::string bone = reader.text(item, "bone", true, where);
        slot.bone = data->findBone(bone);
        // The slot is stored with bone -1 even so, but the recorded failure keeps such data from
        // being returned.
        if (slot.bone < 0) reader.fail(where + ": unknown bone \"" + bone + "\"");
        // This name is not checked against the skins, so a lookup of it in a skin can still come
        // back null.
        slot.attachment = reader.text(item, "attachment", false, where);
        if (data->findSlot(slot.name) >= 0) reader.fail(where + ": defined twice");
        data->slots.push_back(slot);
    }

    for (const Json& item : reader.list(root, "skins", "skeleton")) {
        Skin skin;
        skin.name = reader.text(item, "name", true, "skin");
        std::string where = "skin \"" + skin.name + "\"";
        for (const Json& entry : reader.list(item, "attachments", where)) {
            Attachment a;
            std::string slot = reader.text(entry, "slot", true, where);
            a.slot = data->findSlot(slot);
            if (a.slot < 0) reader.fail(where + ": unknown slot \"" + slot + "\"");
            a.name = reader.text(entry, "name", true, where);
            // The region defaults to the attachment's name, so "region" is needed only when the
            // two differ, for example when two skins show different pictures under one name.
            std::string regionName =
                entry["region"].is_null() ? a.name : reader.text(entry, "region", true, where);
            // Points into the atlas's regions vector, so the atlas must not gain or lose regions
            // once a skeleton uses it.
            a.region = atlas->findRegion(regionName);
            if (!a.region) reader.fail(where + ": region \"" + regionName + "\" is not in the atlas");
            reader.pair(entry, "position", &a.x, &a.y, where);
            a.x *= scale;
            a.y *= scale;
            a.angle = reader.number(entry, "angle", 0.f, where);
            reader.pair(entry, "scale", &a.scaleX, &a.scaleY, where);
            skin.attachments.push_back(a);
        }
        if (data->findSkin(skin.name)) reader.fail(where + ": defined twice");
        data->skins.push_back(skin);
    }

    // Declared events give the default payload of their keys.
    std::vector<EventKey> declared;
    // These declarations live only while loading and are merged into the keys below, so the
    // finished data has no separate list of them.
    for (const Json& item : reader.list(root, "events", "skeleton")) {
        EventKey e;
        e.name = reader.text(item, "name", true, "event");
        std::string where = "event \"" + e.name + "\"";
        // The fraction is cut off towards zero: 2.9 becomes 2.
        e.intValue = static_cast<int>(reader.number(item, "int", 0.f, where));
        e.floatValue = reader.number(item, "float", 0.f, where);
        e.stringValue = reader.text(item, "string", false, where);
        declared.push_back(e);
    }

    for (const Json& item : reader.list(root, "animations", "skeleton")) {
        // Stops once anything has failed, including in the sections above, as the timelines would
        // refer to bones or slots that may not exist.
        if (!reader.ok()) break;
        Animation animation;
        animation.name = reader.text(item, "name", true, "animation");
        std::string where = "animation \"" + animation.name + "\"";
        float lastTime = 0.f;

        for (const Json& entry : reader.list(item, "events", where)) {
            EventKey key;
            key.name = reader.text(entry, "name", true, where);
            // Copies the whole declaration, time included, so the key's own time has to be read
            // afterwards. Undeclared events are accepted and start from 0, 0 and "". If a name is
            // declared twice, the later one wins because the loop does not stop at a match.
            for (const EventKey& d : declared)
                if (d.name == key.name) key = d;
            key.time = reader.number(entry, "time", 0.f, where);
            // The declared value is the fallback: with 3 declared, a key without "int" gets 3 and
            // a key with "int" 5 gets 5.
            key.intValue =
                static_cast<int>(reader.number(entry, "int", static_cast<float>(key.intValue), where));
            key.floatValue = reader.number(entry, "float", key.floatValue, where);
            // text() has no fallback parameter, so an absent string must skip the call or the
            // declared one would be replaced by "".
            if (!entry["string"].is_null()) key.stringValue = reader.text(entry, "string", true, where);
            if (key.time < 0) reader.fail(where + ": event \"" + key.name + "\" before 0");
            lastTime = std::max(lastTime, key.time);
            animation.events.push_back(key);
        }
        // Events may be listed in any order, unlike timeline keys. The stable sort keeps the file
        // order of events that share a time.
        std::stable_sort(animation.events.begin(), animation.events.end(),
                         [](const EventKey& a, const EventKey& b) { return a.time < b.time; });

        for (const Json& entry : reader.list(item, "bones", where)) {
            BoneTimeline timeline;
            std::string bone = reader.text(entry, "bone", true, where);
            timeline.bone = data->findBone(bone);
            if (timeline.bone < 0) reader.fail(where + ": unknown bone \"" + bone + "\"");
            std::string channel = reader.text(entry, "channel", true, where);
            static const std::pair<const char*, Channel> kChannels[] = {{"x", Channel::X},
                                                                        {"y", Channel::Y},
                                                                        {"angle", Channel::ANGLE},
                                                                        {"scaleX", Channel::SCALE_X},
                                                                        {"scaleY", Channel::SCALE_Y}};
            // Needed because an unmatched name leaves the channel at its default X, which could
            // not be told from a real "x".
            bool known = false;
            for (const auto& c : kChannels)
                if (channel == c.first) timeline.channel = c.second, known = true;
            if (!known) reader.fail(where + ": unknown channel \"" + channel + "\"");
            timeline.stepped = entry["stepped"].bool_value();
            // Only x and y are lengths, so only they follow the load scale. At scale 0.5 a key [1,
            // 30] is stored as 15 on x but stays 30 on angle.
            bool positional = timeline.channel == Channel::X || timeline.channel == Channel::Y;
            for (const Json& key : reader.list(entry, "keys", where)) {
                if (!key.is_array() || key.array_items().size() != 2 || !key[0].is_number() ||
                    !key[1].is_number()) {
                    reader.fail(where + ": a key of bone \"" + bone + "\" is not [time, value]");
                    break;
                }
                float value = static_cast<float>(key[1].number_value());
                timeline.keys.emplace_back(static_cast<float>(key[0].number_value()),
                                           positional ? value * scale : value);
            }
            // An empty timeline would evaluate to 0, which on a scale channel would collapse the
            // bone.
            if (timeline.keys.empty()) reader.fail(where + ": bone \"" + bone + "\" has no keys");
            // The binary search in valueAt needs this order. Keys are refused rather than sorted,
            // but equal times are allowed.
            if (!sortedByTime(timeline.keys) || (!timeline.keys.empty() && timeline.keys.front().first < 0))
                reader.fail(where + ": keys of bone \"" + bone + "\" are not in time order from 0");
            if (!timeline.keys.empty()) lastTime = std::max(lastTime, timeline.keys.back().first);
            animation.bones.push_back(timeline);
        }

        for (const Json& entry : reader.list(item, "slots", where)) {
            AttachmentTimeline timeline;
            std::string slot = reader.text(entry, "slot", true, where);
            timeline.slot = data->findSlot(slot);
            if (timeline.slot < 0) reader.fail(where + ": unknown slot \"" + slot + "\"");
            // Empty key lists are accepted here, as evaluation then reports false and changes
            // nothing.
            for (const Json& key : reader.list(entry, "keys", where)) {
                if (!key.is_array() || key.array_items().size() != 2 || !key[0].is_number() ||
                    !(key[1].is_string() || key[1].is_null())) {
                    reader.fail(where + ": a key of slot \"" + slot + "\" is not [time, name or null]");
                    break;
                }
                // string_value() gives "" for null, which is how a key that hides the slot is
                // stored.
                timeline.keys.emplace_back(static_cast<float>(key[0].number_value()), key[1].string_value());
            }
            if (!sortedByTime(timeline.keys) || (!timeline.keys.empty() && timeline.keys.front().first < 0))
                reader.fail(where + ": keys of slot \"" + slot + "\" are not in time order from 0");
            if (!timeline.keys.empty()) lastTime = std::max(lastTime, timeline.keys.back().first);
            animation.slots.push_back(timeline);
        }

        // Without an explicit duration the animation ends at its latest event or key, and one with
        // neither lasts 0.
        animation.duration = reader.number(item, "duration", lastTime, where);
        if (animation.duration < 0) reader.fail(where + ": negative duration");
        // The small tolerance absorbs float rounding. With the last key at 1.5, a duration of 1.2
        // is refused, while 2 is accepted and the last values hold for the remaining half second.
        if (animation.duration + 1e-6f < lastTime) reader.fail(where + ": keys after the duration");
        if (data->findAnimation(animation.name)) reader.fail(where + ": defined twice");
        data->animations.push_back(animation);
    }

    // The one exit check for all sections above; everything stored so far is released with the
    // shared pointer.
    if (!reader.ok()) {
        reader.report("skeleton");
        return nullptr;
    }
    return data;
}

}  // namespace engine
