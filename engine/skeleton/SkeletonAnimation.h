#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class Sprite;
class Texture2D;
class TrackEntry;

// A timed event of an animation, as handed to event listeners.
struct SkeletonEvent {
    std::string name;
    float time = 0.f;  // in the animation
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;
};

using SkeletonStartListener = std::function<void(TrackEntry*)>;
using SkeletonEndListener = std::function<void(TrackEntry*)>;
using SkeletonCompleteListener = std::function<void(TrackEntry*)>;
using SkeletonEventListener = std::function<void(TrackEntry*, const SkeletonEvent&)>;

// One animation played on a track. Kept alive by its track and by undelivered notifications; retain
// it to keep it longer.
class TrackEntry : public Ref {
public:
    int getTrackIndex() const { return _trackIndex; }
    const SkeletonData::Animation* getAnimation() const { return _animation; }
    const std::string& getAnimationName() const { return _animation->name; }
    // The animation's length in seconds.
    float getDuration() const { return _animation->duration; }
    bool getLoop() const { return _loop; }
    void setLoop(bool loop) { _loop = loop; }
    float getDelay() const { return _delay; }
    // Seconds played since it began (after the node's time scale); 0 before it begins.
    float getTrackTime() const { return static_cast<float>(_time); }
    // The position in the animation: the track time, wrapped when looping, at most the duration.
    float getAnimationTime() const;
    // True once the entry has begun playing.
    bool isStarted() const { return _started; }

    // Listeners of this entry; they run before the node's listeners of the same kind.
    void setStartListener(const SkeletonStartListener& listener) { _onStart = listener; }
    void setEndListener(const SkeletonEndListener& listener) { _onEnd = listener; }
    void setCompleteListener(const SkeletonCompleteListener& listener) { _onComplete = listener; }
    void setEventListener(const SkeletonEventListener& listener) { _onEvent = listener; }

private:
    friend class SkeletonAnimation;
    TrackEntry() = default;

    std::shared_ptr<const SkeletonData> _data;  // keeps the animation alive
    const SkeletonData::Animation* _animation = nullptr;
    int _trackIndex = 0;
    bool _loop = false;
    float _delay = 0.f;
    double _time = 0.0;       // track time
    double _waiting = 0.0;    // delay left before a first entry on an empty track starts
    double _switchAt = -1.0;  // track time of the previous entry at which this one takes over
    bool _started = false;
    bool _fresh = true;  // nothing applied yet: events at time 0 are still due
    SkeletonStartListener _onStart;
    SkeletonEndListener _onEnd;
    SkeletonCompleteListener _onComplete;
    SkeletonEventListener _onEvent;
};

// A skeleton with its animation tracks, drawn as one node per slot (the slot nodes follow their
// bones; other nodes may be added to them to ride along).
//
// Tracks are numbered from 0; in each update they are advanced in number order and a higher track's
// timelines override a lower one's. Time passes with the frame loop while the node is in the
// running scene, and with every call of update(dt) (multiplied by the time scale). Notifications
// (start, event, complete, end) are collected while tracks advance and delivered at the end of the
// update that caused them, in order; listeners may change the tracks.
//
// - start: an entry begins playing (set at once, or when its delay or the entry before it ran out);
// - event: the animation passes the time of one of its events;
// - complete: the animation reaches its end (every pass when looping);
// - end: an entry that had begun stops being current (replaced, cleared, or followed by the next).
class SkeletonAnimation : public Node {
public:
    // From a skeleton file (".json" or ".skel", both the JSON format of engine/docs/skeleton.md)
    // and an atlas file, positions multiplied by `scale`; nullptr and a log line when either file
    // is missing or malformed.
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonFile,
                                                 const std::string& atlasFile, float scale = 1.f);
    static SkeletonAnimation* createWithBinaryFile(const std::string& skeletonFile,
                                                   const std::string& atlasFile, float scale = 1.f);
    static SkeletonAnimation* createWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                             float scale = 1.f);
    // From loaded data (shared between nodes).
    static SkeletonAnimation* createWithData(std::shared_ptr<const SkeletonData> data);

    std::string getDescription() const override;
    const std::shared_ptr<const SkeletonData>& getSkeletonData() const { return _data; }

    // --- animations and tracks -----------------------------------------------------------------
    const SkeletonData::Animation* findAnimation(const std::string& name) const;
    // Replaces what the track plays (the entries queued on it are dropped); nullptr and a log line
    // when the skeleton has no animation of that name (the track is then left as it was).
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    // Queues the animation after the track's last entry: it takes over `delay` seconds after the end
    // of that entry's pass in progress when it is queued (its first pass when not yet playing); on
    // an empty track it starts after `delay` seconds. nullptr for an unknown name.
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0.f);
    // The track's current entry, or nullptr.
    TrackEntry* getCurrent(int trackIndex = 0) const;
    // Name and length of the track's current animation; "" and 0 without one.
    std::string getCurrentAnimationName(int trackIndex = 0) const;
    float getCurrentAnimationDuration(int trackIndex = 0) const;
    // Empties the tracks; the skeleton goes back to its setup pose.
    void clearTracks();
    void clearTrack(int trackIndex = 0);

    void setTimeScale(float timeScale) { _timeScale = timeScale; }
    float getTimeScale() const { return _timeScale; }

    // Listeners for every entry of the node (after the entry's own).
    void setStartListener(const SkeletonStartListener& listener) { _onStart = listener; }
    void setEndListener(const SkeletonEndListener& listener) { _onEnd = listener; }
    void setCompleteListener(const SkeletonCompleteListener& listener) { _onComplete = listener; }
    void setEventListener(const SkeletonEventListener& listener) { _onEvent = listener; }
    // The same for one entry (entry->setXxxListener).
    void setTrackStartListener(TrackEntry* entry, const SkeletonStartListener& listener);
    void setTrackEndListener(TrackEntry* entry, const SkeletonEndListener& listener);
    void setTrackCompleteListener(TrackEntry* entry, const SkeletonCompleteListener& listener);
    void setTrackEventListener(TrackEntry* entry, const SkeletonEventListener& listener);

    // Advances the tracks by dt seconds (times the time scale), poses the skeleton and delivers the
    // notifications.
    void update(float dt) override;

    // --- skins and slots -----------------------------------------------------------------------
    // Attachments are looked up in the skin, then in the skin "default". False for an unknown
    // name; "" leaves only the default skin.
    bool setSkin(const std::string& skinName);
    const std::string& getSkin() const { return _skinName; }
    // The node of the slot (a child of this node that follows the slot's bone), or nullptr.
    Node* getSlotNode(const std::string& slotName) const;
    // The attachment the slot shows now; "" for none.
    std::string getAttachmentName(const std::string& slotName) const;
    // The slot node's picture of its attachment, or nullptr while it shows none.
    Sprite* getAttachmentSprite(const std::string& slotName) const;

    void onEnter() override;

protected:
    SkeletonAnimation() = default;
    ~SkeletonAnimation() override;
    bool initWithData(std::shared_ptr<const SkeletonData> data);

private:
    enum class Note { START, EVENT, COMPLETE, END };
    struct Pending {
        TrackEntry* entry;  // retained
        Note note;
        SkeletonEvent event;
    };
    struct Track {
        TrackEntry* current = nullptr;   // retained
        std::vector<TrackEntry*> queue;  // retained
    };
    struct BonePose {
        float x, y, angle, scaleX, scaleY;
    };

    static SkeletonAnimation* createFrom(const std::string& skeletonFile, const std::string& atlasFile,
                                         float scale);
    TrackEntry* newEntry(int trackIndex, const SkeletonData::Animation* animation, bool loop, float delay);
    void notify(TrackEntry* entry, Note note, const SkeletonEvent* event = nullptr);
    void deliver();
    void begin(TrackEntry* entry);
    void endCurrent(Track& track);
    void releaseQueue(Track& track);
    void scheduleSwitch(TrackEntry* previous, TrackEntry* next);
    void advance(Track& track, double dt);
    void collect(TrackEntry* entry, double from, double to);
    void applyPose();
    void showAttachment(int slot, const std::string& attachmentName);

    std::shared_ptr<const SkeletonData> _data;
    std::map<int, Track> _tracks;
    std::vector<Pending> _pending;
    bool _delivering = false;
    float _timeScale = 1.f;
    std::string _skinName;
    std::vector<BonePose> _pose;
    std::vector<Node*> _slotNodes;                            // children, one per slot
    std::vector<Sprite*> _slotSprites;                        // children of the slot nodes, or null
    std::vector<const SkeletonData::Attachment*> _slotShown;  // null: none
    std::vector<Texture2D*> _pageTextures;                    // retained, null when a page picture is missing
    SkeletonStartListener _onStart;
    SkeletonEndListener _onEnd;
    SkeletonCompleteListener _onComplete;
    SkeletonEventListener _onEvent;
};

}  // namespace engine
