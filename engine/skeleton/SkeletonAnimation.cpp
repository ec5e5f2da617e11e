/*
 * Plays keyframed skeleton animations on numbered tracks and shows the result as one child node
 * per slot. Each update moves the tracks forward in time, which queues start, event, complete and
 * end notices, then rebuilds the pose from the setup pose plus the started entries, and last hands
 * the queued notices to listeners. Because listeners run after the tracks have been walked and the
 * pose is set, they may change tracks freely. Track entries are reference counted: the track holds
 * one reference and each queued notice another, so an entry outlives its track until its last
 * notice is delivered.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

// Frame-time sums within this of a key time count as reaching it.
constexpr double kTimeTolerance = 1e-5;
// Most animation passes counted in one update (a tiny looping animation under a long step).
constexpr int kMaxPassesPerUpdate = 10000;
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.f;

}  // namespace

// A looping entry wraps, so with duration 1.5 a track time of 3.2 gives 0.2, and exactly 3.0 gives
// 0. A non-looping entry stays at the duration once its track time has passed it, which holds the
// last pose.
float TrackEntry::getAnimationTime() const {
    double d = _animation->duration;
    if (d <= 0.0) return 0.f;
    if (!_loop) return static_cast<float>(std::min(_time, d));
    double t = std::fmod(_time, d);
    return static_cast<float>(t < 0.0 ? 0.0 : t);
}

// --- creation ----------------------------------------------------------------------------------

SkeletonAnimation* SkeletonAnimation::createFrom(const std::string& skeletonFile,
                                                 const std::string& atlasFile, float scale) {
    std::shared_ptr<SkeletonData> data = SkeletonData::createFromFile(skeletonFile, atlasFile, scale);
    return data ? createWithData(data) : nullptr;
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonFile,
                                                         const std::string& atlasFile, float scale) {
    return createFrom(skeletonFile, atlasFile, scale);
}

SkeletonAnimation* SkeletonAnimation::createWithBinaryFile(const std::string& skeletonFile,
                                                           const std::string& atlasFile, float scale) {
    return createFrom(skeletonFile, atlasFile, scale);
}

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& skeletonFile,
                                                     const std::string& atlasFile, float scale) {
    return createFrom(skeletonFile, atlasFile, scale);
}

// The returned node is autoreleased, so the caller has to add it to a parent or retain it to keep
// it. Null data gives nullptr.
SkeletonAnimation* SkeletonAnimation::createWithData(std::shared_ptr<const SkeletonData> data) {
    if (!data) return nullptr;
    auto* node = new SkeletonAnimation();
    if (node->initWithData(std::move(data))) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// Builds textures and slot nodes in the order of the data's pages and slots, since page and slot
// numbers index these vectors directly from here on.
bool SkeletonAnimation::initWithData(std::shared_ptr<const SkeletonData> data) {
    if (!Node::init()) return false;
    _data = std::move(data);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);

    if (_data->atlas) {
        for (const SkeletonAtlas::Page& page : _data->atlas->pages) {
            Texture2D* texture = TextureCache::getInstance()->addImage(page.fullPath);
            if (!texture) log("skeleton atlas page %s: picture not loaded", page.image.c_str());
            safeRetain(texture);
            // A page without a picture still takes its place as null, otherwise the page numbers
            // of later regions would point at the wrong texture.
            _pageTextures.push_back(texture);
        }
    }
    for (size_t i = 0; i < _data->slots.size(); ++i) {
        Node* slot = Node::create();
        slot->setName(_data->slots[i].name);
        slot->setCascadeOpacityEnabled(true);
        slot->setCascadeColorEnabled(true);
        // The slot number is the local z order, so later slots draw over earlier ones.
        addChild(slot, static_cast<int>(i));
        _slotNodes.push_back(slot);
    }
    _slotSprites.assign(_data->slots.size(), nullptr);
    _slotShown.assign(_data->slots.size(), nullptr);
    // Needs the three slot vectors filled and sized, as posing writes to each slot's node and
    // compares its shown attachment.
    applyPose();
    scheduleUpdate();
    return true;
}

// Drops the references held by tracks, queues, undelivered notices and page textures. No end
// notice is sent to listeners here.
SkeletonAnimation::~SkeletonAnimation() {
    for (auto& entry : _tracks) {
        releaseQueue(entry.second);
        safeRelease(entry.second.current);
    }
    for (Pending& p : _pending) p.entry->release();
    for (Texture2D* texture : _pageTextures) safeRelease(texture);
}

std::string SkeletonAnimation::getDescription() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<SkeletonAnimation | Tag = %d>", _tag);
    return buf;
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    // A cleanup (removal with cleanup) cancels the update; being added again restores it.
    if (_scheduler && !_scheduler->isUpdateScheduled(this)) scheduleUpdate();
}

// --- tracks ------------------------------------------------------------------------------------

const SkeletonData::Animation* SkeletonAnimation::findAnimation(const std::string& name) const {
    return _data ? _data->findAnimation(name) : nullptr;
}

// The entry comes back with the one reference from its creation, which passes to the track or
// queue that stores it. It shares ownership of the skeleton data, so its animation pointer stays
// valid even if the entry is kept longer than the node.
TrackEntry* SkeletonAnimation::newEntry(int trackIndex, const SkeletonData::Animation* animation, bool loop,
                                        float delay) {
    auto* entry = new TrackEntry();
    entry->_data = _data;
    entry->_animation = animation;
    entry->_trackIndex = trackIndex;
    entry->_loop = loop;
    entry->_delay = delay;
    return entry;
}

// Only queues the notice; deliver() calls the listeners later and then drops the reference taken
// here. The event is copied, so the caller's may be a local.
void SkeletonAnimation::notify(TrackEntry* entry, Note note, const SkeletonEvent* event) {
    entry->retain();
    _pending.push_back(Pending{entry, note, event ? *event : SkeletonEvent()});
}

void SkeletonAnimation::begin(TrackEntry* entry) {
    entry->_started = true;
    notify(entry, Note::START);
}

// Queues an end notice only for an entry that had begun, so one still waiting for its delay leaves
// silently. The notice must be queued before the release, because its reference keeps the entry
// alive for the listeners.
void SkeletonAnimation::endCurrent(Track& track) {
    TrackEntry* current = track.current;
    if (!current) return;
    track.current = nullptr;
    if (current->_started) notify(current, Note::END);
    current->release();
}

// Queued entries have not begun, so they are dropped without any notice.
void SkeletonAnimation::releaseQueue(Track& track) {
    for (TrackEntry* queued : track.queue) queued->release();
    track.queue.clear();
}

// Works out when next takes over, measured in the track time of previous. For a looping previous
// of duration 1.5 at time 2.0, floor(2.0 / 1.5) + 1 is 2 passes, so the pass ends at 3.0 and a
// delay of 0.5 gives 3.5. The tolerance counts a time just short of a pass end as already in the
// following pass. A zero-length previous ends at its present time.
void SkeletonAnimation::scheduleSwitch(TrackEntry* previous, TrackEntry* next) {
    double d = previous->_animation->duration;
    double passEnd;
    if (d <= 0.0)
        passEnd = previous->_time;
    else if (previous->_loop)
        passEnd = (std::floor(previous->_time / d + kTimeTolerance) + 1.0) * d;
    else
        passEnd = d;
    next->_switchAt = passEnd + next->_delay;
}

// The entry begins at once, but its start notice waits for the next delivery, so the caller can
// still set listeners on the returned entry and have them hear the start. The pose changes with
// the next update.
TrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    const SkeletonData::Animation* animation = findAnimation(name);
    if (!animation) {
        log("SkeletonAnimation::setAnimation: no animation \"%s\"", name.c_str());
        return nullptr;
    }
    // The track is touched only after the name was found, so an unknown name neither stops what is
    // playing nor creates an empty track.
    Track& track = _tracks[trackIndex];
    releaseQueue(track);
    endCurrent(track);
    TrackEntry* entry = newEntry(trackIndex, animation, loop, 0.f);
    track.current = entry;
    begin(entry);
    return entry;
}

TrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    const SkeletonData::Animation* animation = findAnimation(name);
    if (!animation) {
        log("SkeletonAnimation::addAnimation: no animation \"%s\"", name.c_str());
        return nullptr;
    }
    Track& track = _tracks[trackIndex];
    TrackEntry* entry = newEntry(trackIndex, animation, loop, delay);
    if (!track.current) {
        track.current = entry;
        // On an empty track the entry becomes current immediately, though it neither poses the
        // skeleton nor counts as started until the delay has run out. A negative delay counts as 0
        // here, while behind another entry it brings the switch forward.
        entry->_waiting = std::max(0.f, delay);
        if (entry->_waiting <= 0.0) begin(entry);
        return entry;
    }
    track.queue.push_back(entry);
    // Only the front of the queue gets a switch time, since it depends on the entry playing before
    // it. Later entries get theirs in advance() when they reach the front.
    if (track.queue.size() == 1) scheduleSwitch(track.current, entry);
    return entry;
}

TrackEntry* SkeletonAnimation::getCurrent(int trackIndex) const {
    auto it = _tracks.find(trackIndex);
    return it == _tracks.end() ? nullptr : it->second.current;
}

std::string SkeletonAnimation::getCurrentAnimationName(int trackIndex) const {
    TrackEntry* entry = getCurrent(trackIndex);
    return entry ? entry->getAnimationName() : std::string();
}

float SkeletonAnimation::getCurrentAnimationDuration(int trackIndex) const {
    TrackEntry* entry = getCurrent(trackIndex);
    return entry ? entry->getDuration() : 0.f;
}

// The pose is rebuilt at once without this track, while the end notice waits for the next
// delivery.
void SkeletonAnimation::clearTrack(int trackIndex) {
    auto it = _tracks.find(trackIndex);
    if (it == _tracks.end()) return;
    releaseQueue(it->second);
    endCurrent(it->second);
    _tracks.erase(it);
    applyPose();
}

void SkeletonAnimation::clearTracks() {
    for (auto& entry : _tracks) {
        releaseQueue(entry.second);
        endCurrent(entry.second);
    }
    _tracks.clear();
    applyPose();
}

void SkeletonAnimation::setTrackStartListener(TrackEntry* entry, const SkeletonStartListener& listener) {
    if (entry) entry->setStartListener(listener);
}

void SkeletonAnimation::setTrackEndListener(TrackEntry* entry, const SkeletonEndListener& listener) {
    if (entry) entry->setEndListener(listener);
}

void SkeletonAnimation::setTrackCompleteListener(TrackEntry* entry,
                                                 const SkeletonCompleteListener& listener) {
    if (entry) entry->setCompleteListener(listener);
}

void SkeletonAnimation::setTrackEventListener(TrackEntry* entry, const SkeletonEventListener& listener) {
    if (entry) entry->setEventListener(listener);
}

// --- time --------------------------------------------------------------------------------------

void SkeletonAnimation::update(float dt) {
    if (!_data) return;
    double step = static_cast<double>(dt) * _timeScale;
    // Written as a negated test so that NaN also becomes 0, along with negative steps. A step of 0
    // still poses the skeleton, delivers waiting notices and fires events at time 0 of an entry
    // that has just begun.
    if (!(step > 0.0)) step = 0.0;
    for (auto& entry : _tracks) advance(entry.second, step);
    applyPose();
    deliver();
}

// Spends dt on the current entry and passes what is left to the next one, so a long step can run
// through several queued entries without losing time. Each further turn of the loop takes one
// entry off the queue, so it ends even when the animations have zero length.
void SkeletonAnimation::advance(Track& track, double dt) {
    TrackEntry* entry = track.current;
    double remaining = dt;
    while (entry) {
        if (!entry->_started) {
            // A first entry on an empty track waits for its delay.
            if (entry->_waiting > remaining + kTimeTolerance) {
                entry->_waiting -= remaining;
                return;
            }
            // The part of the step beyond the delay is played right away: with 0.3 left to wait
            // and a step of 0.5, the entry starts and plays 0.2.
            remaining = std::max(0.0, remaining - entry->_waiting);
            entry->_waiting = 0.0;
            begin(entry);
        }
        double from = entry->_time;
        double to = from + remaining;
        TrackEntry* next = track.queue.empty() ? nullptr : track.queue.front();
        if (!next || to + kTimeTolerance < next->_switchAt) {
            collect(entry, from, to);
            entry->_time = to;
            return;
        }
        // The switch time may lie behind the current time when a negative delay was given, and the
        // maximum keeps time from running backwards. Normally, from 1.4 with a step of 0.25 and a
        // switch at 1.5, the old entry plays to 1.5 and 0.15 goes to the next.
        double at = std::max(from, next->_switchAt);
        collect(entry, from, at);
        entry->_time = at;
        remaining = std::max(0.0, to - at);
        // Taken off the queue without a release, because its reference is handed on. The old entry
        // is ended before the new one begins so that listeners hear end before start.
        track.queue.erase(track.queue.begin());
        endCurrent(track);
        track.current = next;  // the queue's reference moves to the track
        if (!track.queue.empty()) scheduleSwitch(next, track.queue.front());
        begin(next);
        entry = next;
    }
}

// Queues the events and completions lying between two track times. The interval excludes from and
// includes to, so a key on the border of two updates fires once. The first call for an entry also
// includes its starting time, without which events at time 0 would be lost.
void SkeletonAnimation::collect(TrackEntry* entry, double from, double to) {
    const SkeletonData::Animation& animation = *entry->_animation;
    const double d = animation.duration;
    const bool fresh = entry->_fresh;
    entry->_fresh = false;
    auto crossed = [&](double t) {
        return (fresh ? t >= -kTimeTolerance : t > from + kTimeTolerance) && t <= to + kTimeTolerance;
    };
    auto fire = [&](const SkeletonData::EventKey& key) {
        SkeletonEvent event{key.name, key.time, key.intValue, key.floatValue, key.stringValue};
        notify(entry, Note::EVENT, &event);
    };

    // Handled apart because the pass arithmetic below divides by the duration. It completes once,
    // even when looping.
    if (d <= kTimeTolerance) {
        // A zero-length animation has one instant: its events and its end.
        if (!fresh) return;
        for (const auto& key : animation.events) fire(key);
        notify(entry, Note::COMPLETE);
        return;
    }
    // Track time keeps growing after the end, but it crosses the duration only once, so completion
    // is reported once.
    if (!entry->_loop) {
        for (const auto& key : animation.events)
            if (crossed(key.time)) fire(key);
        if (crossed(d)) notify(entry, Note::COMPLETE);
        return;
    }
    // Starts with the pass that contains from. With duration 1.5, from 1.4 and to 1.65, pass 0
    // reports completion at 1.5, pass 1 then fires an event keyed at 0, also at 1.5, and pass 2
    // would begin at 3.0, so the loop stops. The cap limits only how many passes are reported; the
    // entry's time still moves by the full step.
    double pass = fresh ? 0.0 : std::floor((from + kTimeTolerance) / d);
    for (int n = 0; pass * d <= to + kTimeTolerance && n < kMaxPassesPerUpdate; ++n, pass += 1.0) {
        double base = pass * d;
        for (const auto& key : animation.events)
            if (crossed(base + key.time)) fire(key);
        if (crossed(base + d)) notify(entry, Note::COMPLETE);
    }
}

// Calls the entry's own listener before the node's for each notice, in queue order. If a listener
// calls update(), the nested call returns here at once and the outer loop picks up the notices it
// added.
void SkeletonAnimation::deliver() {
    if (_delivering) return;
    _delivering = true;
    retain();  // a listener may drop the last reference to this node
    // Listeners may add notifications (changing tracks); they are delivered in the same pass.
    for (size_t i = 0; i < _pending.size(); ++i) {
        // Copied, and walked by index, because a listener that changes tracks can make the vector
        // grow and move its elements.
        Pending p = _pending[i];
        TrackEntry* e = p.entry;
        switch (p.note) {
            case Note::START:
                // Each listener is tested just before its call, so one set or removed by an
                // earlier listener in this pass already counts.
                if (e->_onStart) e->_onStart(e);
                if (_onStart) _onStart(e);
                break;
            case Note::EVENT:
                if (e->_onEvent) e->_onEvent(e, p.event);
                if (_onEvent) _onEvent(e, p.event);
                break;
            case Note::COMPLETE:
                if (e->_onComplete) e->_onComplete(e);
                if (_onComplete) _onComplete(e);
                break;
            case Note::END:
                if (e->_onEnd) e->_onEnd(e);
                if (_onEnd) _onEnd(e);
                break;
        }
    }
    // The references are dropped only after the whole pass, so entries stay valid for every
    // listener called in it. The list is emptied first, so the releases work on a separate vector.
    std::vector<Pending> done;
    done.swap(_pending);
    for (Pending& p : done) p.entry->release();
    _delivering = false;
    // Must stay last: it may destroy this node, after which no member can be touched.
    release();
}

// --- pose --------------------------------------------------------------------------------------

void SkeletonAnimation::applyPose() {
    // Starts from the setup pose each time, so a bone or slot that no track drives any more
    // returns to it by itself.
    const SkeletonData& data = *_data;
    _pose.resize(data.bones.size());
    for (size_t i = 0; i < data.bones.size(); ++i) {
        const SkeletonData::Bone& b = data.bones[i];
        _pose[i] = BonePose{b.x, b.y, b.angle, b.scaleX, b.scaleY};
    }
    std::vector<std::string> attachments(data.slots.size());
    for (size_t i = 0; i < data.slots.size(); ++i) attachments[i] = data.slots[i].attachment;

    // The map is ordered by track number, so higher tracks overwrite single channels set by lower
    // ones. Values are replaced, not blended, and channels without a timeline keep what they had.
    for (const auto& item : _tracks) {
        const TrackEntry* entry = item.second.current;
        if (!entry || !entry->_started) continue;
        float t = entry->getAnimationTime();
        for (const auto& timeline : entry->_animation->bones) {
            BonePose& pose = _pose[timeline.bone];
            float value = timeline.valueAt(t);
            switch (timeline.channel) {
                case SkeletonData::Channel::X:
                    pose.x = value;
                    break;
                case SkeletonData::Channel::Y:
                    pose.y = value;
                    break;
                case SkeletonData::Channel::ANGLE:
                    pose.angle = value;
                    break;
                case SkeletonData::Channel::SCALE_X:
                    pose.scaleX = value;
                    break;
                case SkeletonData::Channel::SCALE_Y:
                    pose.scaleY = value;
                    break;
            }
        }
        std::string name;
        for (const auto& timeline : entry->_animation->slots)
            if (timeline.valueAt(t, &name)) attachments[timeline.slot] = name;
    }

    // World transforms: x' = a x + c y + tx, y' = b x + d y + ty; parents come first.
    struct World {
        float a, b, c, d, tx, ty, angle, scaleX, scaleY;
    };
    // Each bone is combined with its parent's finished transform. A parent at (10, 0) turned by 90
    // degrees has a = 0, b = 1, c = -1, d = 0, so a child at local (5, 0) lands at (10, 5). Angle
    // and scale are carried beside the matrix, as a sum and a product, because the slot nodes are
    // set by rotation and scale.
    std::vector<World> world(data.bones.size());
    for (size_t i = 0; i < data.bones.size(); ++i) {
        const BonePose& p = _pose[i];
        float r = p.angle * kDegreesToRadians;
        float cosR = std::cos(r), sinR = std::sin(r);
        World local{cosR * p.scaleX, sinR * p.scaleX, -sinR * p.scaleY, cosR * p.scaleY, p.x, p.y,
                    p.angle,         p.scaleX,        p.scaleY};
        int parent = data.bones[i].parent;
        if (parent < 0) {
            world[i] = local;
            continue;
        }
        const World& w = world[parent];
        world[i] = World{w.a * local.a + w.c * local.b,
                         w.b * local.a + w.d * local.b,
                         w.a * local.c + w.c * local.d,
                         w.b * local.c + w.d * local.d,
                         w.a * local.tx + w.c * local.ty + w.tx,
                         w.b * local.tx + w.d * local.ty + w.ty,
                         w.angle + local.angle,
                         w.scaleX * local.scaleX,
                         w.scaleY * local.scaleY};
    }
    for (size_t i = 0; i < data.slots.size(); ++i) {
        const World& w = world[data.slots[i].bone];
        Node* slot = _slotNodes[i];
        slot->setPosition(w.tx, w.ty);
        slot->setRotation(-w.angle);  // node rotation is clockwise
        slot->setScale(w.scaleX, w.scaleY);
        showAttachment(static_cast<int>(i), attachments[i]);
    }
}

// Finds the attachment for a slot and swaps its sprite if it changed. An empty name, or one found
// in neither the chosen skin nor the default one, leaves the slot without a picture.
void SkeletonAnimation::showAttachment(int slot, const std::string& attachmentName) {
    const SkeletonData::Attachment* attachment = nullptr;
    if (!attachmentName.empty()) {
        if (const SkeletonData::Skin* skin = _data->findSkin(_skinName))
            attachment = skin->find(slot, attachmentName);
        if (!attachment)
            if (const SkeletonData::Skin* skin = _data->findSkin("default"))
                attachment = skin->find(slot, attachmentName);
    }
    // This runs for every slot on each pose, so an unchanged attachment must return early or the
    // sprites would be rebuilt each update. Comparing pointers rather than names also catches a
    // skin change that keeps the name.
    if (attachment == _slotShown[slot]) return;
    _slotShown[slot] = attachment;
    if (_slotSprites[slot]) {
        _slotSprites[slot]->removeFromParentAndCleanup(true);
        _slotSprites[slot] = nullptr;
    }
    if (!attachment) return;
    const SkeletonAtlas::Region& region = *attachment->region;
    Texture2D* texture =
        region.page < static_cast<int>(_pageTextures.size()) ? _pageTextures[region.page] : nullptr;
    Sprite* sprite =
        texture ? Sprite::createWithTexture(texture, region.rect, region.rotated) : Sprite::create();
    if (!sprite) return;
    // Without its page picture the sprite still gets the region's size.
    if (!texture) sprite->setTextureRect(Rect(0, 0, region.rect.size.width, region.rect.size.height));
    sprite->setPosition(attachment->x, attachment->y);
    sprite->setRotation(-attachment->angle);
    // The data's scale is applied to the picture here, while the attachment's x and y are used as
    // they are.
    sprite->setScale(attachment->scaleX * _data->scale, attachment->scaleY * _data->scale);
    // The z order of -1 puts the picture behind nodes that users add to the slot node with the
    // usual order of 0.
    _slotNodes[slot]->addChild(sprite, -1);
    _slotSprites[slot] = sprite;
}

// --- skins and slots ---------------------------------------------------------------------------

bool SkeletonAnimation::setSkin(const std::string& skinName) {
    if (!skinName.empty() && !_data->findSkin(skinName)) {
        log("SkeletonAnimation::setSkin: no skin \"%s\"", skinName.c_str());
        return false;
    }
    _skinName = skinName;
    applyPose();
    return true;
}

Node* SkeletonAnimation::getSlotNode(const std::string& slotName) const {
    int slot = _data->findSlot(slotName);
    return slot < 0 ? nullptr : _slotNodes[slot];
}

// Reports what was actually resolved, so a name set by a timeline but found in no skin gives an
// empty string.
std::string SkeletonAnimation::getAttachmentName(const std::string& slotName) const {
    int slot = _data->findSlot(slotName);
    return slot < 0 || !_slotShown[slot] ? std::string() : _slotShown[slot]->name;
}

// The sprite is removed and replaced when the slot's attachment changes, so ask again rather than
// keep the pointer. The slot node itself stays the same.
Sprite* SkeletonAnimation::getAttachmentSprite(const std::string& slotName) const {
    int slot = _data->findSlot(slotName);
    return slot < 0 ? nullptr : _slotSprites[slot];
}

}  // namespace engine
