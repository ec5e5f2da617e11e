/*
 * Turns a JSON scene description into a live node tree with timelines, in two passes. Pass one,
 * through readDocument() and SceneReaderParser, checks the JSON, creates nodes with loaders and
 * notes selectors, members and custom properties in PendingNode records. Pass two, through
 * finishDocument() and finishNode(), resolves those notes and calls assigners, resolvers and
 * listeners, so they are not called for a scene that fails to parse. Sub-scenes recurse through
 * the same functions and share the reader's file stack, owner and list of finished managers.
 * Timelines marked for it start playing only after both passes.
 */
#include "engine/reader/SceneReader.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/reader/NodeLoaders.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "json11/json11.hpp"

namespace engine {

namespace {

using json11::Json;

// Counted from 0 at a document's root and refused only when greater, so a chain of 129 nodes still
// passes. A sub-scene starts again at 0, which leaves kMaxFileDepth to bound the total recursion.
constexpr int kMaxNodeDepth = 128;
// Compared with the file stack before the new file is pushed: eight documents may be open inside
// one another, the outermost included, and a ninth is refused.
constexpr size_t kMaxFileDepth = 8;

// The value type fixes both the JSON shape that applyProperty() accepts and the loader handler it
// calls. A new entry needs a case there and a name in typeNames(), otherwise a file cannot ask for
// it.
enum class PropType {
    POSITION,
    POINT,
    SIZE,
    SCALE,
    FLOAT,
    INTEGER,
    BYTE,
    CHECK,
    FLOAT_VAR,
    COLOR3,
    COLOR4_VAR,
    FLIP,
    BLEND_FUNC,
    SPRITE_FRAME,
    TEXTURE,
    STRING,
    MENU_SELECTOR,
    CONTROL_SELECTOR,
    SCENE_FILE,
};

// Spellings accepted in a property's optional "type". An explicit type wins over defaultTypes(),
// so a file can pass a property with an unlisted name, or send a listed one to a different
// handler.
const std::map<std::string, PropType>& typeNames() {
    static const std::map<std::string, PropType> names = {
        {"position", PropType::POSITION},
        {"point", PropType::POINT},
        {"size", PropType::SIZE},
        {"scale", PropType::SCALE},
        {"float", PropType::FLOAT},
        {"integer", PropType::INTEGER},
        {"byte", PropType::BYTE},
        {"check", PropType::CHECK},
        {"floatVar", PropType::FLOAT_VAR},
        {"color3", PropType::COLOR3},
        {"color4Var", PropType::COLOR4_VAR},
        {"flip", PropType::FLIP},
        {"blendFunc", PropType::BLEND_FUNC},
        {"spriteFrame", PropType::SPRITE_FRAME},
        {"texture", PropType::TEXTURE},
        {"string", PropType::STRING},
        {"menuSelector", PropType::MENU_SELECTOR},
        {"controlSelector", PropType::CONTROL_SELECTOR},
        {"sceneFile", PropType::SCENE_FILE},
    };
    return names;
}

// The type of the common properties when a file does not give one.
const std::map<std::string, PropType>& defaultTypes() {
    // Built once, on first use. A property whose name is not listed here must carry its own
    // "type", or applyProperty() fails the read.
    static const std::map<std::string, PropType> types = {
        {"position", PropType::POSITION},
        {"contentSize", PropType::SIZE},
        {"anchorPoint", PropType::POINT},
        {"scale", PropType::SCALE},
        {"rotation", PropType::FLOAT},
        {"rotationX", PropType::FLOAT},
        {"rotationY", PropType::FLOAT},
        {"skew", PropType::POINT},
        {"tag", PropType::INTEGER},
        {"visible", PropType::CHECK},
        {"ignoreAnchorPointForPosition", PropType::CHECK},
        {"opacity", PropType::BYTE},
        {"color", PropType::COLOR3},
        {"displayFrame", PropType::SPRITE_FRAME},
        {"flip", PropType::FLIP},
        {"blendFunc", PropType::BLEND_FUNC},
        {"string", PropType::STRING},
        {"fontName", PropType::STRING},
        {"fontSize", PropType::FLOAT},
        {"fntFile", PropType::STRING},
        {"dimensions", PropType::SIZE},
        {"horizontalAlignment", PropType::INTEGER},
        {"verticalAlignment", PropType::INTEGER},
        {"preferredSize", PropType::SIZE},
        {"insetLeft", PropType::FLOAT},
        {"insetTop", PropType::FLOAT},
        {"insetRight", PropType::FLOAT},
        {"insetBottom", PropType::FLOAT},
        {"file", PropType::SCENE_FILE},
        {"texture", PropType::TEXTURE},
        {"block", PropType::MENU_SELECTOR},
        {"ccControl", PropType::CONTROL_SELECTOR},
        // control buttons
        {"titleNormal", PropType::STRING},
        {"titleHighlighted", PropType::STRING},
        {"titleDisabled", PropType::STRING},
        {"titleSelected", PropType::STRING},
        {"titleColorNormal", PropType::COLOR3},
        {"titleColorHighlighted", PropType::COLOR3},
        {"titleColorDisabled", PropType::COLOR3},
        {"titleColorSelected", PropType::COLOR3},
        {"backgroundSpriteFrameNormal", PropType::SPRITE_FRAME},
        {"backgroundSpriteFrameHighlighted", PropType::SPRITE_FRAME},
        {"backgroundSpriteFrameDisabled", PropType::SPRITE_FRAME},
        {"backgroundSpriteFrameSelected", PropType::SPRITE_FRAME},
        {"labelAnchorPoint", PropType::POINT},
        {"zoomOnTouchDown", PropType::CHECK},
        {"enabled", PropType::CHECK},
        {"selected", PropType::CHECK},
        // menu items
        {"normalSpriteFrame", PropType::SPRITE_FRAME},
        {"selectedSpriteFrame", PropType::SPRITE_FRAME},
        {"disabledSpriteFrame", PropType::SPRITE_FRAME},
        {"isEnabled", PropType::CHECK},
        // scroll views
        {"viewSize", PropType::SIZE},
        {"container", PropType::SCENE_FILE},
        {"direction", PropType::INTEGER},
        {"clipsToBounds", PropType::CHECK},
        {"bounces", PropType::CHECK},
        {"touchEnabled", PropType::CHECK},
        // particle systems
        {"emitterMode", PropType::INTEGER},
        {"totalParticles", PropType::INTEGER},
        {"emissionRate", PropType::FLOAT},
        {"duration", PropType::FLOAT},
        {"posVar", PropType::POINT},
        {"gravity", PropType::POINT},
        {"life", PropType::FLOAT_VAR},
        {"startSize", PropType::FLOAT_VAR},
        {"endSize", PropType::FLOAT_VAR},
        {"startSpin", PropType::FLOAT_VAR},
        {"endSpin", PropType::FLOAT_VAR},
        {"angle", PropType::FLOAT_VAR},
        {"speed", PropType::FLOAT_VAR},
        {"tangentialAccel", PropType::FLOAT_VAR},
        {"radialAccel", PropType::FLOAT_VAR},
        {"startRadius", PropType::FLOAT_VAR},
        {"endRadius", PropType::FLOAT_VAR},
        {"rotatePerSecond", PropType::FLOAT_VAR},
        {"startColor", PropType::COLOR4_VAR},
        {"endColor", PropType::COLOR4_VAR},
        {"positionType", PropType::INTEGER},
        {"emitFirstFrameEnabled", PropType::CHECK},
        // frame-index sprites
        {"frameNamePrefix", PropType::STRING},
        {"frameIndex", PropType::BYTE},
    };
    return types;
}

// Pairs the manager's property id with the value type its keyframes must have. Files cannot
// override this type for keyframes, and applyProperty() compares against it before keeping a
// listed value as a base value.
struct AnimatableInfo {
    TimelineProperty property;
    PropType type;
};

// The properties timelines can animate, with the type of their values.
const std::map<std::string, AnimatableInfo>& animatables() {
    static const std::map<std::string, AnimatableInfo> info = {
        {"position", {TimelineProperty::POSITION, PropType::POSITION}},
        {"scale", {TimelineProperty::SCALE, PropType::SCALE}},
        {"rotation", {TimelineProperty::ROTATION, PropType::FLOAT}},
        {"rotationX", {TimelineProperty::ROTATION_X, PropType::FLOAT}},
        {"rotationY", {TimelineProperty::ROTATION_Y, PropType::FLOAT}},
        {"skew", {TimelineProperty::SKEW, PropType::POINT}},
        {"opacity", {TimelineProperty::OPACITY, PropType::BYTE}},
        {"color", {TimelineProperty::COLOR, PropType::COLOR3}},
        {"visible", {TimelineProperty::VISIBLE, PropType::CHECK}},
        {"displayFrame", {TimelineProperty::SPRITE_FRAME, PropType::SPRITE_FRAME}},
        {"frameIndex", {TimelineProperty::FRAME_INDEX, PropType::BYTE}},
    };
    return info;
}

// Easing names are matched exactly, including case. An unknown name fails the read; only an absent
// or null "easing" leaves the keyframe's default in place.
const std::map<std::string, TimelineEasing>& easings() {
    static const std::map<std::string, TimelineEasing> names = {
        {"instant", TimelineEasing::INSTANT},
        {"linear", TimelineEasing::LINEAR},
        {"easeIn", TimelineEasing::EASE_IN},
        {"easeOut", TimelineEasing::EASE_OUT},
        {"easeInOut", TimelineEasing::EASE_IN_OUT},
        {"elasticIn", TimelineEasing::ELASTIC_IN},
        {"elasticOut", TimelineEasing::ELASTIC_OUT},
        {"elasticInOut", TimelineEasing::ELASTIC_IN_OUT},
        {"bounceIn", TimelineEasing::BOUNCE_IN},
        {"bounceOut", TimelineEasing::BOUNCE_OUT},
        {"bounceInOut", TimelineEasing::BOUNCE_IN_OUT},
        {"backIn", TimelineEasing::BACK_IN},
        {"backOut", TimelineEasing::BACK_OUT},
        {"backInOut", TimelineEasing::BACK_IN_OUT},
    };
    return names;
}

// NONE is just the starting value before parsing, as parseTarget() yields ROOT or OWNER or fails.
// Pass two tests for ROOT and treats the rest as the owner, so a record must not be stored with
// its target unparsed.
enum class TargetType { NONE, ROOT, OWNER };

// Leaves the target untouched on failure. A missing target also fails, because an absent key reads
// as a null value, which is not a string.
bool parseTarget(const Json& json, TargetType& target) {
    if (!json.is_string()) return false;
    if (json.string_value() == "root") {
        target = TargetType::ROOT;
        return true;
    }
    if (json.string_value() == "owner") {
        target = TargetType::OWNER;
        return true;
    }
    return false;
}

// An index past the end yields a null value in json11 and so fails the number test. Finiteness is
// checked after narrowing: 1e39 is a valid double but becomes infinite as a float, so it is
// refused.
bool numberAt(const Json& array, size_t index, float& out) {
    const Json& item = array[index];
    if (!item.is_number()) return false;
    out = float(item.number_value());
    return std::isfinite(out);
}

// Needs exactly two numbers. When the second one is bad the first has already been written, so
// callers must discard the output on false.
bool parseNumberPair(const Json& json, Vec2& out) {
    return json.is_array() && json.array_items().size() == 2 && numberAt(json, 0, out.x) &&
           numberAt(json, 1, out.y);
}

bool parseUnit(const Json& json, PositionReference::Unit& unit) {
    // Absence is success and keeps what the caller put in the unit beforehand. parsePlaced()
    // relies on this to layer a per-axis unit over a shared one.
    if (json.is_null()) return true;
    if (!json.is_string()) return false;
    if (json.string_value() == "points") {
        unit = PositionReference::Unit::POINTS;
    } else if (json.string_value() == "percent") {
        unit = PositionReference::Unit::PERCENT;
    } else {
        return false;
    }
    return true;
}

// [x, y] or {"x", "y", "corner", "unit", "xUnit", "yUnit"}; for sizes the keys are "width",
// "height", "unit", "widthUnit", "heightUnit" and there is no corner.
bool parsePlaced(const Json& json, bool isSize, Vec2& value, PositionReference& reference) {
    // Reset first so that the array form, which cannot name units or a corner, gets the default
    // reference instead of what the caller's object held before.
    reference = PositionReference();
    if (json.is_array()) return parseNumberPair(json, value);
    if (!json.is_object()) return false;
    const char* xKey = isSize ? "width" : "x";
    const char* yKey = isSize ? "height" : "y";
    if (!json[xKey].is_number() || !json[yKey].is_number()) return false;
    value = Vec2(float(json[xKey].number_value()), float(json[yKey].number_value()));
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) return false;
    // Units are settled in layers: points, then "unit" for both axes, then the per-axis key. With
    // "unit" as "percent" and "yUnit" as "points", x ends as percent and y as points. The shared
    // unit must be stored before the per-axis calls, which leave it alone when their key is
    // absent.
    PositionReference::Unit both = PositionReference::Unit::POINTS;
    if (!parseUnit(json["unit"], both)) return false;
    reference.xUnit = reference.yUnit = both;
    if (!parseUnit(json[isSize ? "widthUnit" : "xUnit"], reference.xUnit)) return false;
    if (!parseUnit(json[isSize ? "heightUnit" : "yUnit"], reference.yUnit)) return false;
    // A "corner" key on a size is ignored rather than refused. For a position, an absent corner
    // keeps the default one and an unknown name fails.
    if (!isSize && !json["corner"].is_null()) {
        static const std::map<std::string, PositionReference::Corner> corners = {
            {"bottomLeft", PositionReference::Corner::BOTTOM_LEFT},
            {"topLeft", PositionReference::Corner::TOP_LEFT},
            {"topRight", PositionReference::Corner::TOP_RIGHT},
            {"bottomRight", PositionReference::Corner::BOTTOM_RIGHT},
        };
        auto it = corners.find(json["corner"].string_value());
        if (!json["corner"].is_string() || it == corners.end()) return false;
        reference.corner = it->second;
    }
    return true;
}

// Each axis is resolved by itself against the matching parent dimension. A width of 50 percent in
// a parent 480 wide gives 50 * 480 / 100 = 240, while a height of 50 points stays 50. The corner
// plays no part in sizes.
Size resolveSize(const Vec2& value, const PositionReference& reference, const Size& parentSize) {
    const float w =
        reference.xUnit == PositionReference::Unit::PERCENT ? value.x * parentSize.width / 100.f : value.x;
    const float h =
        reference.yUnit == PositionReference::Unit::PERCENT ? value.y * parentSize.height / 100.f : value.y;
    return Size(w, h);
}

bool parseScale(const Json& json, Vec2& scale) {
    // A single number scales both axes alike: 1.5 gives (1.5, 1.5), whereas [2, 0.5] sets them
    // separately.
    if (json.is_number()) {
        scale.x = scale.y = float(json.number_value());
        return std::isfinite(scale.x);
    }
    return parseNumberPair(json, scale);
}

bool parseByte(const Json& json, unsigned char& out) {
    if (!json.is_number()) return false;
    const double v = json.number_value();
    // Written as a negated range so that a value failing both comparisons, such as NaN, is refused
    // too. The test comes before the cast and fractions are cut off: 127.9 becomes 127, but 255.5
    // is out of range.
    if (!(v >= 0.0 && v <= 255.0)) return false;
    out = static_cast<unsigned char>(v);
    return true;
}

bool parseColor3(const Json& json, Color3B& color) {
    if (!json.is_array() || json.array_items().size() != 3) return false;
    // Components are collected in a local array first, so the caller's colour changes only when
    // all three are good.
    unsigned char c[3];
    for (size_t i = 0; i < 3; ++i) {
        if (!parseByte(json[i], c[i])) return false;
    }
    color = Color3B(c[0], c[1], c[2]);
    return true;
}

// Takes four finite floats and does not limit them to 0..1. Negative or larger components reach
// the loader as written, which a variance may need.
bool parseColor4(const Json& json, Color4F& color) {
    if (!json.is_array() || json.array_items().size() != 4) return false;
    float c[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!numberAt(json, i, c[i])) return false;
    }
    color = Color4F(c[0], c[1], c[2], c[3]);
    return true;
}

// "frame.png" or {"sheet": "ui.plist", "frame": "frame.png"}.
bool parseFrameName(const Json& json, std::string& sheet, std::string& frame) {
    if (json.is_string()) {
        // Clearing the sheet is what marks the short form. loadSpriteFrame() takes an empty sheet
        // name to mean a lookup by frame name, then a picture file.
        sheet.clear();
        frame = json.string_value();
        return true;
    }
    if (!json.is_object() || !json["frame"].is_string()) return false;
    if (!json["sheet"].is_null() && !json["sheet"].is_string()) return false;
    // A null sheet reads as an empty string here, so the object form without "sheet" behaves
    // exactly like the plain string form. An empty frame name is accepted and later produces no
    // frame.
    sheet = json["sheet"].string_value();
    frame = json["frame"].string_value();
    return true;
}

}  // namespace

// --- the document being read -------------------------------------------------------------------

struct SceneReader::PendingNode {
    // A callback request noted in pass one and resolved in finishNode(). It keeps the property
    // name as well as the selector name, because the loader's handler needs the first and the
    // resolver the second.
    struct Selector {
        PropType type = PropType::MENU_SELECTOR;
        std::string property;
        std::string name;
        TargetType target = TargetType::NONE;
        // Set for control selectors, where parseSelector() demands a positive value. Menu
        // selectors leave it at 0.
        int events = 0;
    };

    // The node that really stands in the tree. buildNode() first stores what the loader made, then
    // overwrites it if a sub-scene root takes that place, so pass two and addChild() must read it
    // from here.
    Node* node = nullptr;
    // Null for the root of a document, including a sub-scene's root, whose sizes are then worked
    // out against the document's container size.
    Node* parent = nullptr;
    // The loader that created the original node. It does not change when a sub-scene root takes
    // the node's place, so handlers called in pass two still go to the loader named by this node's
    // own record.
    NodeLoader* loader = nullptr;
    // Empty means that no member was asked for. buildNode() refuses an empty name in the file, so
    // the two cases cannot be confused.
    std::string memberName;
    TargetType memberTarget = TargetType::NONE;
    // Kept in file order, with repeated names preserved; finishNode() reports them one by one in
    // that order.
    std::vector<std::pair<std::string, Value>> customProperties;
    std::vector<Selector> selectors;
    std::vector<PendingNode> children;
    // Sub-scene documents read for this node's properties: the one whose root took this node's
    // place, and others its loader used (a scroll view's container, say).
    std::vector<std::unique_ptr<Document>> subDocuments;
    // Set when this node is also the root of one of its sub-documents. Finishing that document
    // already announces the node to a listener, so finishNode() uses the flag to avoid a second
    // announcement.
    bool isSubSceneRoot = false;
};

struct SceneReader::Document {
    // Points at one callback by sequence id and position in that sequence's callback list. The
    // target is held here because the sequence entry built in parseTimelines() is given only a
    // time and a selector name.
    struct CallbackRef {
        int sequenceId;
        size_t index;
        TargetType target;
    };

    // Balances the retain in readDocument(). A document that fails half way gives up its manager
    // here, together with those of its nested sub-documents, while finishDocument() takes a
    // separate reference for managers that must live on.
    ~Document() { safeRelease(manager); }

    std::string fileName;
    // Stands in for the parent's size when the root's percentages are resolved. For a sub-scene it
    // is the content size of the embedding node's parent, not of the embedding node.
    Size containerSize;
    // Set by buildNode() as soon as the first node exists and not changed afterwards. It is a
    // plain pointer and this struct does not retain the node.
    Node* root = nullptr;
    AnimationManager* manager = nullptr;  // retained
    PendingNode rootPending;
    std::vector<CallbackRef> callbacks;
};

// The parsing steps of a read (pass one: build the tree, nothing told to anybody yet).
struct SceneReaderParser {
    using Document = SceneReader::Document;
    using PendingNode = SceneReader::PendingNode;

    SceneReader& reader;
    Document& document;
    std::string error;

    // Keeps only the first message, so the innermost cause survives while the failure travels up
    // the recursion. Returning false lets callers fail and report in one statement.
    bool failWith(const std::string& message) {
        if (error.empty()) error = message;
        return false;
    }

    // Must run before buildNode(), because keyframes refer to timelines by name and are refused
    // when the manager does not know the name. A scene without timelines is valid.
    bool parseTimelines(const Json& timelines) {
        if (timelines.is_null()) return true;
        if (!timelines.is_array()) return failWith("\"timelines\" is not a list");
        AnimationManager* manager = document.manager;
        // Holds the "next" names until the whole list is read, so a timeline may chain to itself
        // or to one that appears later in the file.
        std::vector<std::string> chained;
        for (const Json& item : timelines.array_items()) {
            if (!item.is_object()) return failWith("a timeline is not an object");
            TimelineSequence sequence;
            sequence.name = item["name"].string_value();
            if (!item["name"].is_string() || sequence.name.empty()) return failWith("a timeline has no name");
            if (manager->hasSequence(sequence.name))
                return failWith("timeline \"" + sequence.name + "\" is repeated");
            // The negated comparison also turns away NaN, and infinity is excluded separately. A
            // duration of 0 is allowed.
            if (!item["duration"].is_number() || !(item["duration"].number_value() >= 0.0) ||
                !std::isfinite(item["duration"].number_value())) {
                return failWith("timeline \"" + sequence.name + "\" has no valid duration");
            }
            sequence.duration = float(item["duration"].number_value());
            if (!item["next"].is_null() && !item["next"].is_string()) {
                return failWith("timeline \"" + sequence.name + "\" has an invalid \"next\"");
            }
            // Pushed even when empty, once per timeline, so that a position in this list matches
            // the sequence id. Skipping the empty ones would shift the later links to the wrong
            // timelines.
            chained.push_back(item["next"].string_value());
            // json11 returns an empty list for a value that is not an array, so a malformed
            // "sounds" simply skips the loop and is caught by the type check after it.
            for (const Json& sound : item["sounds"].array_items()) {
                TimelineSequence::Sound entry;
                if (!sound["time"].is_number() || !(sound["time"].number_value() >= 0.0) ||
                    !sound["file"].is_string() || sound["file"].string_value().empty()) {
                    return failWith("timeline \"" + sequence.name + "\" has an invalid sound");
                }
                entry.time = float(sound["time"].number_value());
                entry.file = sound["file"].string_value();
                sequence.sounds.push_back(entry);
            }
            if (!item["sounds"].is_null() && !item["sounds"].is_array()) {
                return failWith("timeline \"" + sequence.name + "\" has an invalid sound list");
            }
            // Targets wait here because the sequence id they must be filed under is not known
            // until addSequence() returns.
            std::vector<TargetType> callbackTargets;
            for (const Json& callback : item["callbacks"].array_items()) {
                TimelineSequence::Callback entry;
                TargetType target = TargetType::NONE;
                if (!callback["time"].is_number() || !(callback["time"].number_value() >= 0.0) ||
                    !callback["selector"].is_string() || callback["selector"].string_value().empty() ||
                    !parseTarget(callback["target"], target)) {
                    return failWith("timeline \"" + sequence.name + "\" has an invalid callback");
                }
                entry.time = float(callback["time"].number_value());
                entry.selectorName = callback["selector"].string_value();
                sequence.callbacks.push_back(entry);
                callbackTargets.push_back(target);
            }
            if (!item["callbacks"].is_null() && !item["callbacks"].is_array()) {
                return failWith("timeline \"" + sequence.name + "\" has an invalid callback list");
            }
            if (!item["autoPlay"].is_null() && !item["autoPlay"].is_bool()) {
                return failWith("timeline \"" + sequence.name + "\" has an invalid \"autoPlay\"");
            }
            const bool autoPlay = item["autoPlay"].bool_value();
            // The sequence has its sounds and callbacks by now. From here on the id exists, so the
            // callback references and the auto-play mark can be recorded.
            const int id = manager->addSequence(sequence);
            for (size_t i = 0; i < callbackTargets.size(); ++i) {
                document.callbacks.push_back({id, i, callbackTargets[i]});
            }
            if (autoPlay) {
                // An id of -1 means that none has been chosen. A second auto-play timeline fails
                // the read instead of replacing the first.
                if (manager->getAutoPlaySequenceId() != -1)
                    return failWith("more than one timeline plays on load");
                manager->setAutoPlaySequenceId(id);
            }
        }
        // Second step of the chaining. For timelines A with next "B" and then B without one, the
        // list is {"B", ""}: index 0 links id 0 to id 1 and index 1 is skipped. This depends on
        // ids being handed out from 0 in the order of addSequence() calls.
        for (size_t i = 0; i < chained.size(); ++i) {
            if (chained[i].empty()) continue;
            const int next = manager->getSequenceId(chained[i]);
            if (next == -1) return failWith("timeline \"" + chained[i] + "\" (chained) does not exist");
            manager->setChainedSequenceId(int(i), next);
        }
        return true;
    }

    // Reads one property value as a timeline value of the given type.
    bool parseTimelineValue(const Json& json, PropType type, TimelineValue& value) {
        unsigned char byte = 0;
        // The cases cover the types used in animatables(). A property added there with another
        // type needs a case here as well, or its keyframes would be refused by the default branch.
        switch (type) {
            case PropType::POSITION:
                // Keeps the raw numbers together with their units and corner, unlike
                // applyProperty(), which turns a position into a plain point before handing it to
                // the loader.
                return parsePlaced(json, false, value.vec, value.reference);
            case PropType::SCALE:
                return parseScale(json, value.vec);
            case PropType::POINT:
                return parseNumberPair(json, value.vec);
            case PropType::FLOAT:
                if (!json.is_number() || !std::isfinite(json.number_value())) return false;
                value.number = float(json.number_value());
                return true;
            case PropType::BYTE:
                if (!parseByte(json, byte)) return false;
                value.number = byte;
                return true;
            case PropType::COLOR3:
                return parseColor3(json, value.color);
            case PropType::CHECK:
                if (!json.is_bool()) return false;
                value.flag = json.bool_value();
                return true;
            case PropType::SPRITE_FRAME: {
                std::string sheet, frame;
                if (!parseFrameName(json, sheet, frame)) return false;
                // The frame may be null when nothing could be loaded. That still counts as a valid
                // value, so a missing picture does not fail the scene.
                value.setFrame(reader.loadSpriteFrame(sheet, frame));
                return true;
            }
            default:
                return false;
        }
    }

    using Tracks = std::vector<std::tuple<int, TimelineProperty, std::vector<TimelineKeyframe>>>;

    // Only collects the tracks and does not give them to the manager yet. buildNode() needs to
    // know which properties are animated before it applies the listed ones, and the node to
    // animate may still be replaced by a sub-scene root.
    bool parseKeyframes(const Json& json, Tracks& tracks) {
        if (json.is_null()) return true;
        if (!json.is_object()) return failWith("\"keyframes\" is not an object");
        for (const auto& timeline : json.object_items()) {
            const int sequenceId = document.manager->getSequenceId(timeline.first);
            if (sequenceId == -1) return failWith("keyframes of unknown timeline \"" + timeline.first + "\"");
            if (!timeline.second.is_object())
                return failWith("keyframes of \"" + timeline.first + "\" are not an object");
            for (const auto& track : timeline.second.object_items()) {
                auto info = animatables().find(track.first);
                if (info == animatables().end())
                    return failWith("property \"" + track.first + "\" cannot be animated");
                const std::string where =
                    "keyframes of \"" + track.first + "\" in \"" + timeline.first + "\"";
                // An empty list is refused, so a stored track holds at least one keyframe.
                if (!track.second.is_array() || track.second.array_items().empty()) {
                    return failWith(where + " are not a list");
                }
                std::vector<TimelineKeyframe> keyframes;
                for (const Json& item : track.second.array_items()) {
                    TimelineKeyframe keyframe;
                    if (!item.is_object() || !item["time"].is_number() ||
                        !(item["time"].number_value() >= 0.0) ||
                        !std::isfinite(item["time"].number_value())) {
                        return failWith(where + ": a keyframe has no valid time");
                    }
                    keyframe.time = float(item["time"].number_value());
                    // Only a step backwards is an error. Times 0, 0.5, 0.5, 1 pass, which permits
                    // two keyframes at one moment, while 0, 1, 0.5 fails at the third.
                    if (!keyframes.empty() && keyframe.time < keyframes.back().time) {
                        return failWith(where + " are not in time order");
                    }
                    // The expected type comes from the table, so a rotation keyframe must be a
                    // number whatever "type" the node's own rotation property declares.
                    if (!parseTimelineValue(item["value"], info->second.type, keyframe.value)) {
                        return failWith(where + ": a keyframe has an invalid value");
                    }
                    if (!item["easing"].is_null()) {
                        auto easing = easings().find(item["easing"].string_value());
                        if (!item["easing"].is_string() || easing == easings().end()) {
                            return failWith(where + ": unknown easing");
                        }
                        keyframe.easing = easing->second;
                    }
                    if (!item["easingOpt"].is_null()) {
                        if (!item["easingOpt"].is_number())
                            return failWith(where + ": invalid easing option");
                        keyframe.easingOpt = float(item["easingOpt"].number_value());
                    }
                    keyframes.push_back(keyframe);
                }
                tracks.emplace_back(sequenceId, info->second.property, std::move(keyframes));
            }
        }
        return true;
    }

    // Checks the shape of the request only; whether the name leads to a function is found out in
    // finishNode(). On false the selector may be partly filled and must be dropped.
    bool parseSelector(const Json& json, PropType type, PendingNode::Selector& selector) {
        if (!json.is_object() || !json["selector"].is_string() ||
            !parseTarget(json["target"], selector.target)) {
            return false;
        }
        selector.type = type;
        selector.name = json["selector"].string_value();
        if (type == PropType::CONTROL_SELECTOR) {
            // int_value() cuts off fractions, so 0.5 becomes 0 and is refused along with negative
            // numbers.
            if (!json["events"].is_number()) return false;
            selector.events = json["events"].int_value();
            if (selector.events <= 0) return false;
        }
        return !selector.name.empty();
    }

    // Handles one property record: settle its type, note the value if a timeline animates it, then
    // parse it and call the matching loader handler. A record with the name "rotation" and value
    // 45 has no type, gets FLOAT from defaultTypes(), and ends in handleFloatProperty() with 45.
    // Selectors are the exception and are put aside for pass two.
    bool applyProperty(const Json& record, PendingNode& pending,
                       std::map<TimelineProperty, TimelineValue>& listed,
                       const std::set<TimelineProperty>& animated, int depth) {
        Node* node = pending.node;
        Node* parent = pending.parent;
        NodeLoader* loader = pending.loader;
        if (!record.is_object() || !record["name"].is_string() || record["name"].string_value().empty()) {
            return failWith("a property has no name");
        }
        const std::string name = record["name"].string_value();
        PropType type;
        if (record["type"].is_null()) {
            auto it = defaultTypes().find(name);
            if (it == defaultTypes().end()) return failWith("property \"" + name + "\" has no type");
            type = it->second;
        } else {
            auto it = typeNames().find(record["type"].string_value());
            if (!record["type"].is_string() || it == typeNames().end()) {
                return failWith("property \"" + name + "\" has an unknown type");
            }
            type = it->second;
        }
        const Json& json = record["value"];
        const std::string invalid = "property \"" + name + "\" has an invalid value";
        // The parent's own properties were applied before its children are built, so a percentage
        // sees the size the file gave the parent. The root has no parent and uses the container
        // size.
        const Size parentSize = parent ? parent->getContentSize() : document.containerSize;

        // A value that timelines animate is kept as the value other timelines go back to.
        auto animatedAs = animatables().find(name);
        // The types must agree because an explicit "type" can change how the value is written. A
        // "rotation" declared as "integer" still reaches the loader but is not stored as a base
        // value; keepBaseValues() then asks the node instead.
        const bool keep = animatedAs != animatables().end() && animatedAs->second.type == type &&
                          animated.count(animatedAs->second.property);
        if (keep) {
            TimelineValue value;
            if (!parseTimelineValue(json, type, value)) return failWith(invalid);
            // A repeated property overwrites the earlier entry, so the last one listed becomes the
            // base value. The value also goes on to the loader below, since the node needs it
            // before a timeline runs.
            listed[animatedAs->second.property] = value;
        }

        switch (type) {
            case PropType::POSITION: {
                Vec2 value;
                PositionReference reference;
                if (!parsePlaced(json, false, value, reference)) return failWith(invalid);
                // The loader receives a plain point, with units and corner already worked out
                // against the parent size taken above.
                loader->handlePositionProperty(node, parent, name, reference.resolve(value, parentSize),
                                               &reader);
                break;
            }
            case PropType::SIZE: {
                Vec2 value;
                PositionReference reference;
                if (!parsePlaced(json, true, value, reference)) return failWith(invalid);
                // Sizes share the parser with positions but not the corner, so they go through
                // resolveSize() and not through the reference's own resolve().
                loader->handleSizeProperty(node, parent, name, resolveSize(value, reference, parentSize),
                                           &reader);
                break;
            }
            case PropType::POINT: {
                Vec2 value;
                if (!parseNumberPair(json, value)) return failWith(invalid);
                loader->handlePointProperty(node, parent, name, value, &reader);
                break;
            }
            case PropType::SCALE: {
                Vec2 value;
                if (!parseScale(json, value)) return failWith(invalid);
                loader->handleScaleProperty(node, parent, name, value, &reader);
                break;
            }
            case PropType::FLOAT:
                if (!json.is_number() || !std::isfinite(json.number_value())) return failWith(invalid);
                loader->handleFloatProperty(node, parent, name, float(json.number_value()), &reader);
                break;
            case PropType::INTEGER:
                if (!json.is_number()) return failWith(invalid);
                // A fraction is accepted and cut off: 2.7 arrives as 2.
                loader->handleIntegerProperty(node, parent, name, json.int_value(), &reader);
                break;
            case PropType::BYTE: {
                unsigned char value = 0;
                if (!parseByte(json, value)) return failWith(invalid);
                loader->handleByteProperty(node, parent, name, value, &reader);
                break;
            }
            case PropType::CHECK:
                if (!json.is_bool()) return failWith(invalid);
                loader->handleCheckProperty(node, parent, name, json.bool_value(), &reader);
                break;
            case PropType::FLOAT_VAR: {
                Vec2 value;
                if (!parseNumberPair(json, value)) return failWith(invalid);
                loader->handleFloatVarProperty(node, parent, name, value.x, value.y, &reader);
                break;
            }
            case PropType::COLOR3: {
                Color3B color;
                if (!parseColor3(json, color)) return failWith(invalid);
                loader->handleColor3Property(node, parent, name, color, &reader);
                break;
            }
            case PropType::COLOR4_VAR: {
                Color4F color, variance;
                if (!json.is_object() || !parseColor4(json["color"], color) ||
                    !parseColor4(json["variance"], variance)) {
                    return failWith(invalid);
                }
                loader->handleColor4VarProperty(node, parent, name, color, variance, &reader);
                break;
            }
            case PropType::FLIP:
                if (!json.is_array() || json.array_items().size() != 2 || !json[0].is_bool() ||
                    !json[1].is_bool()) {
                    return failWith(invalid);
                }
                loader->handleFlipProperty(node, parent, name, json[0].bool_value(), json[1].bool_value(),
                                           &reader);
                break;
            case PropType::BLEND_FUNC: {
                Vec2 value;
                // Negative factors are refused before the casts below, because converting a float
                // of -1 or less to an unsigned type is undefined.
                if (!parseNumberPair(json, value) || value.x < 0 || value.y < 0) return failWith(invalid);
                BlendFunc blendFunc;
                blendFunc.src = static_cast<unsigned int>(value.x);
                blendFunc.dst = static_cast<unsigned int>(value.y);
                loader->handleBlendFuncProperty(node, parent, name, blendFunc, &reader);
                break;
            }
            case PropType::SPRITE_FRAME: {
                std::string sheet, frame;
                if (!parseFrameName(json, sheet, frame)) return failWith(invalid);
                loader->handleSpriteFrameProperty(node, parent, name, reader.loadSpriteFrame(sheet, frame),
                                                  &reader);
                break;
            }
            case PropType::TEXTURE: {
                if (!json.is_string()) return failWith(invalid);
                // Stays null for an empty string, and may be null after a failed load. The handler
                // is called regardless, so a texture loader has to accept null.
                Texture2D* texture = nullptr;
                if (!json.string_value().empty()) {
                    texture =
                        TextureCache::getInstance()->addImage(reader.getRootPath() + json.string_value());
                }
                loader->handleTextureProperty(node, parent, name, texture, &reader);
                break;
            }
            case PropType::STRING:
                if (!json.is_string()) return failWith(invalid);
                loader->handleStringProperty(node, parent, name, json.string_value(), &reader);
                break;
            case PropType::MENU_SELECTOR:
            case PropType::CONTROL_SELECTOR: {
                PendingNode::Selector selector;
                if (!parseSelector(json, type, selector)) return failWith(invalid);
                // The handler is not called here. finishNode() passes this name to it once the
                // selector has been resolved.
                selector.property = name;
                pending.selectors.push_back(selector);
                break;
            }
            case PropType::SCENE_FILE: {
                if (!json.is_string() || json.string_value().empty()) return failWith(invalid);
                // buildNode() records the root in the document and in the manager right after
                // creating it. Letting a sub-scene take its place later would leave both pointing
                // at the replaced node.
                if (depth == 0) return failWith("the root cannot be a sub-scene");
                // Recurses into a full pass one for the other file. The sub-scene is measured
                // against this node's parent size, so its root resolves percentages as if it stood
                // directly in that parent. A failure there fails this scene as well.
                std::unique_ptr<Document> sub =
                    reader.readDocument(reader.getRootPath() + json.string_value(), parentSize);
                if (!sub) return failWith("sub-scene \"" + json.string_value() + "\" cannot be read");
                // Taken before the move, after which the local pointer is empty. The document is
                // stored before the handler runs because finishNode() needs it later to complete
                // the sub-scene.
                Node* subRoot = sub->root;
                pending.subDocuments.push_back(std::move(sub));
                loader->handleSceneFileProperty(node, parent, name, subRoot, &reader);
                break;
            }
        }
        return true;
    }

    // Everything a timeline animates on `node` gets a value to go back to: the one the file
    // lists, otherwise the node's own.
    void keepBaseValues(Node* node, const std::set<TimelineProperty>& animated,
                        const std::map<TimelineProperty, TimelineValue>& listed) {
        // The set holds a property once even if several timelines animate it, so there is at most
        // one base value per property of the node. It runs after the sub-scene swap, so values not
        // listed in the file are read from the node that stays in the tree.
        for (TimelineProperty property : animated) {
            auto it = listed.find(property);
            if (it != listed.end()) {
                document.manager->setBaseValue(node, property, it->second);
                continue;
            }
            TimelineValue value;
            switch (property) {
                case TimelineProperty::VISIBLE:
                    value.flag = node->isVisible();
                    break;
                case TimelineProperty::SPRITE_FRAME: {
                    auto* sprite = dynamic_cast<Sprite*>(node);
                    // Without a sprite or a current frame there is nothing to go back to, and no
                    // base value is recorded.
                    if (!sprite || !sprite->getSpriteFrame()) continue;
                    value.setFrame(sprite->getSpriteFrame());
                    break;
                }
                // The index is not read back from the node, so it gets a base value only when the
                // file lists one.
                case TimelineProperty::FRAME_INDEX:
                    continue;
                default:
                    value = currentTimelineValue(node, property);
                    break;
            }
            document.manager->setBaseValue(node, property, value);
        }
    }

    // Only ever switches cascading on; a disabled option leaves the node as it is. Static because
    // readNodeGraphFromFile() applies it again to the scene roots, without a parser, after they
    // are finished.
    static void applyCascade(Node* node) {
        if (EngineConfig::getOpacityCCBEnable()) node->setCascadeOpacityEnabled(true);
        if (EngineConfig::getColorCCBEnable()) node->setCascadeColorEnabled(true);
    }

    // Builds a node and, recursively, what is below it. The order matters: keyframes are parsed
    // before properties, the sub-scene swap follows the properties, and tracks and children are
    // attached after the swap. The caller adds the node to its parent only on return, so during
    // this call the parent must be taken from the argument and not from the node.
    bool buildNode(const Json& json, Node* parent, PendingNode& pending, int depth) {
        if (depth > kMaxNodeDepth) return failWith("nodes are nested too deeply");
        if (!json.is_object()) return failWith("a node is not an object");
        if (!json["class"].is_string() || json["class"].string_value().empty())
            return failWith("a node has no class");
        const std::string className = json["class"].string_value();
        NodeLoader* loader = nullptr;
        // An unknown custom class is not fatal. It is logged and the node is read with the loader
        // of "class", which is therefore required even when a custom class is given.
        if (!json["customClass"].is_null()) {
            if (!json["customClass"].is_string()) return failWith("a node has an invalid \"customClass\"");
            const std::string customClass = json["customClass"].string_value();
            if (!customClass.empty()) {
                loader = reader.getNodeLoaderLibrary()->getNodeLoader(customClass);
                if (!loader) {
                    log("scene file %s: class \"%s\" has no loader, read as \"%s\"",
                        document.fileName.c_str(), customClass.c_str(), className.c_str());
                }
            }
        }
        if (!loader) loader = reader.getNodeLoaderLibrary()->getNodeLoader(className);
        if (!loader) return failWith("class \"" + className + "\" has no loader");

        Node* node = loader->createNode(parent, &reader);
        if (!node) return failWith("the loader of \"" + className + "\" made no node");
        applyCascade(node);
        // Parents are made before their children, so the first node created is the root. The
        // manager learns of it before it receives keyframes or base values.
        if (!document.root) {
            document.root = node;
            document.manager->setRootNode(node);
        }
        pending.node = node;
        pending.parent = parent;
        pending.loader = loader;

        Tracks tracks;
        // Comes before the properties because the animated set built from it decides which listed
        // values applyProperty() keeps.
        if (!parseKeyframes(json["keyframes"], tracks)) return false;
        std::set<TimelineProperty> animated;
        for (const auto& track : tracks) animated.insert(std::get<1>(track));

        std::map<TimelineProperty, TimelineValue> listed;
        const Json& properties = json["properties"];
        if (!properties.is_null() && !properties.is_array()) return failWith("\"properties\" is not a list");
        for (const Json& record : properties.array_items()) {
            if (!applyProperty(record, pending, listed, animated, depth)) return false;
        }

        // A placeholder that received a sub-scene gives way to that sub-scene's root. Position,
        // rotation, scale, skew, tag and visibility are copied over, so the values of the
        // embedding node win even where its file left them at their defaults. Content size,
        // anchor, opacity and colour are not copied here and stay as the sub-scene set them.
        if (auto* placeholder = dynamic_cast<SceneFileNode*>(node)) {
            Node* embedded = placeholder->getFileNode();
            if (embedded) {
                embedded->setPosition(node->getPosition());
                embedded->setRotationSkewX(node->getRotationSkewX());
                embedded->setRotationSkewY(node->getRotationSkewY());
                embedded->setScaleX(node->getScaleX());
                embedded->setScaleY(node->getScaleY());
                embedded->setSkewX(node->getSkewX());
                embedded->setSkewY(node->getSkewY());
                embedded->setTag(node->getTag());
                embedded->setVisible(node->isVisible());
                for (const auto& sub : pending.subDocuments) {
                    // Compared by root because a node can own several sub-documents, and only the
                    // one that supplied the embedded node has already announced it.
                    if (sub->root == embedded) pending.isSubSceneRoot = true;
                }
                // Detaches the sub-scene root from the placeholder before it takes its place. From
                // here on tracks, members and children go to the embedded node, and the
                // placeholder is not added to the tree.
                placeholder->setFileNode(nullptr);
                node = embedded;
                pending.node = node;
            }
        }

        // Tracks go to the manager of the document that lists them. An embedded sub-scene root can
        // therefore be animated by the outer manager here and by its own document's manager as
        // well.
        for (auto& track : tracks) {
            document.manager->addNodeKeyframes(node, std::get<0>(track), std::get<1>(track),
                                               std::get<2>(track));
        }
        keepBaseValues(node, animated, listed);

        const Json& member = json["member"];
        if (!member.is_null()) {
            if (!member.is_object() || !member["name"].is_string() || member["name"].string_value().empty() ||
                !parseTarget(member["target"], pending.memberTarget)) {
                return failWith("a node has an invalid \"member\"");
            }
            pending.memberName = member["name"].string_value();
        }

        const Json& custom = json["customProperties"];
        if (!custom.is_null() && !custom.is_array()) return failWith("\"customProperties\" is not a list");
        for (const Json& item : custom.array_items()) {
            if (!item.is_object() || !item["name"].is_string() || item["name"].string_value().empty()) {
                return failWith("a custom property has no name");
            }
            const Json& value = item["value"];
            Value converted;
            if (value.is_bool()) {
                converted = Value(value.bool_value());
            } else if (value.is_string()) {
                converted = Value(value.string_value());
            } else if (value.is_number()) {
                const double number = value.number_value();
                // Whole numbers within int range become ints: 3 and 3.0 both give int 3, 2.5 gives
                // a float, and 3000000000 is whole but too large and also becomes a float. The
                // range check keeps the cast to int defined.
                if (std::floor(number) == number && std::fabs(number) <= 2147483647.0) {
                    converted = Value(int(number));
                } else {
                    converted = Value(float(number));
                }
            } else {
                return failWith("custom property \"" + item["name"].string_value() +
                                "\" has an invalid value");
            }
            pending.customProperties.emplace_back(item["name"].string_value(), converted);
        }

        const Json& children = json["children"];
        if (!children.is_null() && !children.is_array()) return failWith("\"children\" is not a list");
        // Sized once before the recursion. Each call holds a reference to its own element, and
        // growing the vector inside the loop would leave such references dangling.
        pending.children.resize(children.array_items().size());
        for (size_t i = 0; i < children.array_items().size(); ++i) {
            if (!buildNode(children[i], node, pending.children[i], depth + 1)) return false;
            // Reads the node back from the record because the child may have been replaced by a
            // sub-scene root. Children are added in file order, each with its own subtree already
            // complete.
            node->addChild(pending.children[i].node);
        }
        return true;
    }
};

// --- reader ------------------------------------------------------------------------------------

SceneReader::SceneReader(NodeLoaderLibrary* library, CCBMemberVariableAssigner* memberAssigner,
                         CCBSelectorResolver* selectorResolver, NodeLoaderListener* nodeLoaderListener)
    : _library(library),
      _memberAssigner(memberAssigner),
      _selectorResolver(selectorResolver),
      _nodeLoaderListener(nodeLoaderListener) {
    // Only the library is retained. The assigner, the resolver and the listener are kept as plain
    // pointers, so they must stay alive while this reader is reading.
    safeRetain(_library);
}

SceneReader::~SceneReader() {
    // Gives back the references taken in finishDocument(). A manager then lives on only if
    // somebody else retains it.
    clearManagers();
    safeRelease(_library);
}

// Drops the results of the last read. The map holds the reader's only lasting reference to the
// managers, so the finished list and the current manager, which are plain pointers, must be
// emptied together with it.
void SceneReader::clearManagers() {
    for (auto& entry : _animationManagers) entry.second->release();
    _animationManagers.clear();
    _finished.clear();
    _animationManager = nullptr;
}

// Gives the document being worked on, in both passes, or an empty string when idle. The reference
// points into the file stack, so copy it if it must outlast the callback.
const std::string& SceneReader::getCurrentFileName() const {
    static const std::string none;
    return _fileStack.empty() ? none : _fileStack.back();
}

Node* SceneReader::readNodeGraphFromFile(const std::string& fileName, Ref* owner) {
    // Percentages in the root are measured against the window when no parent size is given.
    return readNodeGraphFromFile(fileName, owner, Director::getInstance()->getWinSize());
}

Node* SceneReader::readNodeGraphFromFile(const std::string& fileName, Ref* owner, const Size& parentSize) {
    // The file stack, the owner and the finished list belong to one read at a time. A loader or
    // listener that starts another read on this same reader gets null and a log line; it needs a
    // reader of its own.
    if (_reading) {
        log("scene file %s: the reader is busy with %s", fileName.c_str(), getCurrentFileName().c_str());
        return nullptr;
    }
    if (!_library) {
        log("scene file %s: no loader library", fileName.c_str());
        return nullptr;
    }
    // Happens before the new file is opened, so the managers of the previous read are released
    // even if this read fails.
    clearManagers();
    _owner = owner;
    // Lowers the flag on each way out, including the early return below. Without that, one failed
    // read would leave the reader busy for good.
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(_reading);
    std::unique_ptr<Document> document = readDocument(fileName, parentSize);
    // The reason has already been logged. Resolvers, assigners and node listeners have not been
    // called at this point.
    if (!document) return nullptr;

    // readDocument() popped the name when it finished, so it is pushed again to let code called in
    // pass two ask for the current file.
    _fileStack.push_back(fileName);
    finishDocument(*document);
    _fileStack.pop_back();

    // Covers the roots of the sub-scenes too. Each root carries its own manager as user object,
    // which is how a caller can reach the manager of an embedded scene.
    for (const auto& entry : _finished) {
        SceneReaderParser::applyCascade(entry.first);
        entry.first->setUserObject(entry.second);
    }
    _animationManager = document->manager;
    // Copied: an auto-played timeline may run code that reads again with this reader.
    const std::vector<std::pair<Node*, AnimationManager*>> finished = _finished;
    for (const auto& entry : finished) {
        // Playing waits until the callbacks and nodes of the whole tree have been finished and the
        // managers are attached. Sub-scenes come before the scenes that use them in this list, and
        // an id of -1 means there is nothing to play.
        if (entry.second->getAutoPlaySequenceId() != -1) {
            entry.second->runAnimationsForSequenceIdTweenDuration(entry.second->getAutoPlaySequenceId(), 0.f);
        }
    }
    // The document is destroyed on return and releases its reference to the manager, which
    // survives through the one held in the map.
    return document->root;
}

std::unique_ptr<SceneReader::Document> SceneReader::readDocument(const std::string& fileName,
                                                                 const Size& parentSize) {
    // Looks only at files that are open right now. A using B using A is refused, while two sibling
    // nodes that both use B are fine. The comparison is by exact path string; a loop hidden behind
    // different spellings is stopped by the depth limit that follows.
    if (std::find(_fileStack.begin(), _fileStack.end(), fileName) != _fileStack.end()) {
        log("scene file %s: includes itself", fileName.c_str());
        return nullptr;
    }
    if (_fileStack.size() >= kMaxFileDepth) {
        log("scene file %s: sub-scenes are nested too deeply", fileName.c_str());
        return nullptr;
    }
    const std::string text = FileUtils::getInstance()->getStringFromFile(fileName);
    // An unreadable file and an empty one look the same here and are reported alike.
    if (text.empty()) {
        log("scene file %s: cannot be read", fileName.c_str());
        return nullptr;
    }
    std::string parseError;
    const json11::Json json = json11::Json::parse(text, parseError);
    if (!parseError.empty() || !json.is_object()) {
        log("scene file %s: not a JSON object%s%s", fileName.c_str(), parseError.empty() ? "" : ": ",
            parseError.c_str());
        return nullptr;
    }
    if (!json["root"].is_object()) {
        log("scene file %s: has no root node", fileName.c_str());
        return nullptr;
    }

    auto document = std::make_unique<Document>();
    document->fileName = fileName;
    document->containerSize = parentSize;
    document->manager = AnimationManager::create();
    if (!document->manager) return nullptr;
    // Keeps the manager alive for as long as the document exists; the document's destructor gives
    // the reference back.
    document->manager->retain();
    document->manager->setRootContainerSize(parentSize);
    document->manager->setOwner(_owner);

    // Marks the file as open during its parse, which is what the loop and depth checks of nested
    // calls look at. It is popped on failure as well, before the result is examined.
    _fileStack.push_back(fileName);
    SceneReaderParser parser{*this, *document, std::string()};
    // The short circuit matters: a bad timeline list stops the read before a node is created, and
    // a good one gives buildNode() the names its keyframes refer to.
    const bool built = parser.parseTimelines(json["timelines"]) &&
                       parser.buildNode(json["root"], nullptr, document->rootPending, 0);
    _fileStack.pop_back();
    // A failure inside a sub-scene is logged once for each file on the way out, the innermost
    // first with the actual cause.
    if (!built) {
        log("scene file %s: %s", fileName.c_str(), parser.error.c_str());
        return nullptr;
    }
    return document;
}

// Pass two for one document: timeline callbacks, then the nodes, then registration of the manager.
// An unresolved name is only logged here and no longer fails the read.
void SceneReader::finishDocument(Document& document) {
    AnimationManager* manager = document.manager;
    for (const auto& ref : document.callbacks) {
        // The id serves directly as an index into the manager's sequence list, the same assumption
        // that parseTimelines() makes when it links chained timelines.
        const TimelineSequence& sequence = manager->getSequences()[size_t(ref.sequenceId)];
        const std::string& name = sequence.callbacks[ref.index].selectorName;
        Ref* target = ref.target == TargetType::ROOT ? static_cast<Ref*>(document.root) : _owner;
        SEL_CallFuncN selector = nullptr;
        // The target itself is asked first if it can resolve selectors, and the reader's resolver
        // only when that gives nothing. A null owner skips both and ends in the log line below.
        if (target) {
            if (auto* resolver = dynamic_cast<CCBSelectorResolver*>(target)) {
                selector = resolver->onResolveCCBCCCallFuncSelector(target, name);
            }
            if (!selector && _selectorResolver)
                selector = _selectorResolver->onResolveCCBCCCallFuncSelector(target, name);
        }
        if (selector) {
            manager->setCallbackSelector(ref.sequenceId, ref.index, target, selector);
        } else {
            log("scene file %s: timeline callback \"%s\" not resolved", document.fileName.c_str(),
                name.c_str());
        }
    }
    finishNode(document.rootPending, document);
    // A second reference, owned by the map and released by clearManagers(). Without it the manager
    // would lose the reader's hold on it as soon as the document is destroyed.
    manager->retain();
    _animationManagers[document.root] = manager;
    // Appended after the nodes are finished. Sub-scenes are finished within that step, so they
    // stand earlier in the list and the outermost scene comes last.
    _finished.emplace_back(document.root, manager);
}

// Pass two for one node: sub-scenes, selectors, member, custom properties, children, then the load
// notification. A parent's member is thus assigned before those of its children, but its
// notification comes after theirs, when the subtree is complete.
void SceneReader::finishNode(PendingNode& pending, Document& document) {
    Node* node = pending.node;
    for (const auto& sub : pending.subDocuments) {
        // A sub-scene its loader did not put into the tree is dropped.
        if (sub->root != node && !sub->root->getParent()) {
            log("scene file %s: sub-scene %s is not used", document.fileName.c_str(), sub->fileName.c_str());
            continue;
        }
        // Keeps getCurrentFileName() right while the sub-scene's callbacks run, then returns to
        // the outer file.
        _fileStack.push_back(sub->fileName);
        finishDocument(*sub);
        _fileStack.pop_back();
    }

    for (const auto& selector : pending.selectors) {
        Ref* target = selector.target == TargetType::ROOT ? static_cast<Ref*>(document.root) : _owner;
        // With no owner given, a selector aimed at it is skipped silently, whereas an unresolved
        // timeline callback is logged.
        if (!target) continue;
        auto* targetResolver = dynamic_cast<CCBSelectorResolver*>(target);
        if (selector.type == PropType::MENU_SELECTOR) {
            MenuSelector resolved;
            resolved.name = selector.name;
            resolved.target = target;
            if (targetResolver)
                resolved.selector = targetResolver->onResolveCCBCCMenuItemSelector(target, selector.name);
            if (!resolved.selector && _selectorResolver) {
                resolved.selector = _selectorResolver->onResolveCCBCCMenuItemSelector(target, selector.name);
            }
            if (resolved.selector) {
                // Goes to the loader that made the original node but passes the final node, which
                // can be a sub-scene root of another class.
                pending.loader->handleMenuSelectorProperty(node, pending.parent, selector.property, resolved,
                                                           this);
                // Jumps past the log line at the end of the loop, which is reached only when
                // neither resolver knew the name.
                continue;
            }
        } else {
            ControlSelector resolved;
            resolved.name = selector.name;
            resolved.target = target;
            // The events are passed on with the function, so the loader knows which ones the file
            // asked for; they play no part in resolving the name.
            resolved.events = selector.events;
            if (targetResolver)
                resolved.selector = targetResolver->onResolveCCBCCControlSelector(target, selector.name);
            if (!resolved.selector && _selectorResolver) {
                resolved.selector = _selectorResolver->onResolveCCBCCControlSelector(target, selector.name);
            }
            if (resolved.selector) {
                pending.loader->handleControlSelectorProperty(node, pending.parent, selector.property,
                                                              resolved, this);
                continue;
            }
        }
        log("scene file %s: selector \"%s\" not resolved", document.fileName.c_str(), selector.name.c_str());
    }

    if (!pending.memberName.empty()) {
        // The name is looked up on the root of the document that contains the node. Inside a
        // sub-scene that is the sub-scene's root, while the owner is the same object for the whole
        // read.
        Ref* target = pending.memberTarget == TargetType::ROOT ? static_cast<Ref*>(document.root) : _owner;
        if (target) {
            bool assigned = false;
            if (auto* assigner = dynamic_cast<CCBMemberVariableAssigner*>(target)) {
                assigned = assigner->onAssignCCBMemberVariable(target, pending.memberName, node);
            }
            // Asked only when the target is no assigner or declined the member. The result is not
            // checked, so a member that nobody takes goes unnoticed.
            if (!assigned && _memberAssigner)
                _memberAssigner->onAssignCCBMemberVariable(target, pending.memberName, node);
        }
    }

    for (const auto& property : pending.customProperties) {
        bool assigned = false;
        // Here the node itself is asked first, not the root or the owner, because a custom
        // property belongs to the node that lists it. The reader's assigner is the fallback.
        if (auto* assigner = dynamic_cast<CCBMemberVariableAssigner*>(node)) {
            assigned = assigner->onAssignCCBCustomProperty(node, property.first, property.second);
        }
        if (!assigned && _memberAssigner)
            _memberAssigner->onAssignCCBCustomProperty(node, property.first, property.second);
    }

    // Runs before the notification below, so a node hears that it is loaded only after its
    // children have been finished.
    for (auto& child : pending.children) finishNode(child, document);

    if (!pending.isSubSceneRoot) {
        // A node that listens for itself takes the call, and the reader's listener is then not
        // told about it. The listener gets the final node together with the loader from this
        // node's record.
        if (auto* listener = dynamic_cast<NodeLoaderListener*>(node)) {
            listener->onNodeLoaded(node, pending.loader);
        } else if (_nodeLoaderListener) {
            _nodeLoaderListener->onNodeLoaded(node, pending.loader);
        }
    }
}

// Tries the frame cache first and falls back to a default picture. With root path "res/", sheet
// "ui.plist" and frame "ok.png", it adds "res/ui.plist" to the cache and asks for "ok.png";
// without a sheet it asks the cache for "ok.png" and then tries the file "res/ok.png".
SpriteFrame* SceneReader::loadSpriteFrame(const std::string& sheet, const std::string& frameName) {
    // An empty name is a request for no frame, so it returns null at once and does not get the
    // default picture.
    if (frameName.empty()) return nullptr;
    auto wholePicture = [](const std::string& file) -> SpriteFrame* {
        if (file.empty()) return nullptr;
        Texture2D* texture = TextureCache::getInstance()->addImage(file);
        if (!texture) return nullptr;
        // Makes one frame that covers the full texture, so a single image file can stand where a
        // sheet frame is expected.
        return SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
    };
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    SpriteFrame* frame = nullptr;
    // When sheet paths are to be ignored, a named sheet is not loaded here, so its frames must
    // already be in the cache or exist as single files.
    if (EngineConfig::getIgnoreCCBPath() || sheet.empty()) {
        frame = cache->getSpriteFrameByName(frameName);
        if (!frame) frame = wholePicture(_rootPath + frameName);
    } else {
        const std::string sheetPath = _rootPath + sheet;
        // insert() reports true only the first time a path is seen, so this reader adds a sheet to
        // the cache once. clearManagers() leaves the set alone, which makes this hold across
        // reads.
        if (_loadedSheets.insert(sheetPath).second) cache->addSpriteFramesWithFile(sheetPath);
        // The cache is asked by frame name alone. A frame missing from it is not tried as a
        // picture file in this branch and goes straight to the default picture.
        frame = cache->getSpriteFrameByName(frameName);
    }
    // May still give null, when no default picture is configured or its texture does not load, so
    // callers have to cope with a null frame.
    if (!frame) frame = wholePicture(EngineConfig::getDefaultEmptyPic());
    return frame;
}

}  // namespace engine
