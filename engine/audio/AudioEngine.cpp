/*
 * Plays sounds without producing any output: a sound is an entry in a registry whose clock moves
 * forward with each frame. Starting one resolves its file name, obtains its length from the cache
 * or by probing the file, and stores a numbered instance. A per-frame update then adds the frame
 * time to the playing instances, wraps the looping ones, and removes the ones that ended before
 * running their finish callbacks. The other functions look an instance up by id and change or read
 * that entry, so an id that has finished or been stopped simply finds nothing.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/audio/AudioFileInfo.h"
#include "engine/base/Director.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// Frame sums below the length by less than this count as the end (float frame times).
constexpr double kEndTolerance = 1e-6;

// One started sound. The defaults describe a fresh start, playing from time 0, so creating the map
// entry is enough to make it run. The duration is copied in at the start, so emptying the cache
// does not affect a stored instance's length.
struct Instance {
    std::string fileName;
    double duration = 0.0;
    double time = 0.0;
    float volume = 1.f;
    bool loop = false;
    AudioEngine::AudioState state = AudioEngine::AudioState::PLAYING;
    std::function<void(int, const std::string&)> finishCallback;
};

// The state shared by the whole static API. It has its own type so that a default-constructed one
// can supply the starting values again.
struct AudioRegistry {
    std::map<int, Instance> instances;  // by id, in start order
    std::unordered_map<std::string, AudioFileInfo> cache;
    // Ids start at 1: callers keep 0 as "no track".
    int nextId = 1;
    int maxInstances = AudioEngine::DEFAULT_MAX_INSTANCES;
    int deviceApiLevel = AudioEngine::DEFAULT_DEVICE_API_LEVEL;
};

// Built on first use, so it is ready whatever the initialization order of other statics. Its
// address also serves as the scheduler target.
AudioRegistry& audio() {
    static AudioRegistry state;
    return state;
}

// The pointer stays good until that instance is erased, since inserting or erasing other map
// entries does not move it.
Instance* findInstance(int id) {
    auto& instances = audio().instances;
    auto it = instances.find(id);
    return it == instances.end() ? nullptr : &it->second;
}

// Evaluated at each lookup, so a changed API level counts from the next sound on. Entries cached
// earlier stay in the map but are bypassed while this is false.
bool cacheEnabled() {
    return audio().deviceApiLevel >= EngineConfig::minAudioCacheSupportAndroidSystemVersion();
}

// The ".ogg" replacement of the name when the switch is on and that file exists.
std::string resolveName(const std::string& name) {
    if (name.empty() || !EngineConfig::isAndroidMp3ReplaceOgg()) return name;
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder: "sfx.v2/hit" has no extension and becomes
    // "sfx.v2/hit.ogg", while "sfx/hit.mp3" becomes "sfx/hit.ogg".
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    std::string ogg = (hasExtension ? name.substr(0, dot) : name) + ".ogg";
    if (ogg == name) return name;
    return FileUtils::getInstance()->isFileExist(ogg) ? ogg : name;
}

AudioFileInfo decode(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    // A missing file yields the default info, whose valid flag is false, and is never read.
    if (files->fullPathForFilename(name).empty()) return AudioFileInfo();
    Data data = files->getDataFromFile(name);
    return AudioFileInfo::probe(data.getBytes(), data.getSize());
}

// The sound of the name: from the cache when enabled (decoding it there on first use).
AudioFileInfo soundFor(const std::string& name) {
    if (!cacheEnabled()) return decode(name);
    auto& cache = audio().cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    AudioFileInfo info = decode(name);
    // Failures are not stored, so a file that turns up later is decoded on the next request.
    if (info.valid) cache[name] = info;
    return info;
}

void tick(float dt);

// Called on each start and resume, so the update is registered again if the scheduler no longer
// has it. The check keeps it from being registered twice.
void ensureTicking() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    void* target = &audio();
    if (!scheduler->isUpdateScheduled(target))
        scheduler->scheduleUpdate(target, Scheduler::PRIORITY_SYSTEM, false, tick);
}

// Works in two passes. The first advances the instances and takes the finished ones out of the
// map; the second runs their callbacks. By then the iteration is over and the ids are gone, so a
// callback can change the map freely and sees ERROR as the state of its own id.
void tick(float dt) {
    struct Finished {
        int id;
        std::string fileName;
        std::function<void(int, const std::string&)> callback;
    };
    std::vector<Finished> finished;
    auto& instances = audio().instances;
    for (auto it = instances.begin(); it != instances.end();) {
        Instance& inst = it->second;
        if (inst.state != AudioEngine::AudioState::PLAYING) {
            ++it;
            continue;
        }
        inst.time += dt;
        if (inst.time + kEndTolerance < inst.duration) {
            ++it;
            continue;
        }
        if (inst.loop) {
            // Keeps the overshoot so that loops do not drift: with a length of 2 s, a time of 2.5
            // becomes 0.5. A zero length would make fmod return NaN, hence the separate case.
            inst.time = inst.duration > 0.0 ? std::fmod(inst.time, inst.duration) : 0.0;
            // A remainder just short of the full length is a rounding leftover of a complete pass.
            // Without this it would count as a nearly finished pass and wrap again on the next
            // frame.
            if (inst.duration - inst.time <= kEndTolerance) inst.time = 0.0;
            ++it;
            continue;
        }
        // The id, name and callback are moved or copied out first because the erase below destroys
        // the instance.
        finished.push_back({it->first, inst.fileName, std::move(inst.finishCallback)});
        it = instances.erase(it);
    }
    // Callbacks may start, stop or uncache sounds.
    for (auto& f : finished)
        if (f.callback) f.callback(f.id, f.fileName);
}

}  // namespace

// The limit is tested before any file access, and paused instances count towards it. An id is used
// up only once the sound is known to be valid. The clock first moves at the next tick, so a finish
// callback set right after this call is in time even for a very short sound.
int AudioEngine::play2d(const std::string& filePath, bool loop, float volume) {
    if (filePath.empty()) return INVALID_AUDIO_ID;
    AudioRegistry& state = audio();
    if (static_cast<int>(state.instances.size()) >= state.maxInstances) {
        log("AudioEngine::play2d: the maximum of %d instances is playing, %s not played", state.maxInstances,
            filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    std::string name = resolveName(filePath);
    AudioFileInfo info = soundFor(name);
    if (!info.valid) {
        log("AudioEngine::play2d: cannot play %s", name.c_str());
        return INVALID_AUDIO_ID;
    }
    int id = state.nextId++;
    Instance& inst = state.instances[id];
    inst.fileName = name;
    inst.duration = info.duration;
    inst.loop = loop;
    inst.volume = std::clamp(volume, 0.f, 1.f);
    ensureTicking();
    return id;
}

// Takes effect when the current pass ends: switching looping off lets the sound play out and
// finish normally.
void AudioEngine::setLoop(int audioID, bool loop) {
    if (Instance* inst = findInstance(audioID)) inst->loop = loop;
}

bool AudioEngine::isLoop(int audioID) {
    Instance* inst = findInstance(audioID);
    return inst && inst->loop;
}

void AudioEngine::setVolume(int audioID, float volume) {
    if (Instance* inst = findInstance(audioID)) inst->volume = std::clamp(volume, 0.f, 1.f);
}

float AudioEngine::getVolume(int audioID) {
    Instance* inst = findInstance(audioID);
    return inst ? inst->volume : 0.f;
}

// Only the state changes. The tick skips paused instances, so the time stays where it is and
// resume continues from there.
void AudioEngine::pause(int audioID) {
    Instance* inst = findInstance(audioID);
    if (inst && inst->state == AudioState::PLAYING) inst->state = AudioState::PAUSED;
}

void AudioEngine::pauseAll() {
    for (auto& entry : audio().instances)
        if (entry.second.state == AudioState::PLAYING) entry.second.state = AudioState::PAUSED;
}

void AudioEngine::resume(int audioID) {
    Instance* inst = findInstance(audioID);
    if (inst && inst->state == AudioState::PAUSED) {
        inst->state = AudioState::PLAYING;
        ensureTicking();
    }
}

void AudioEngine::resumeAll() {
    for (auto& entry : audio().instances)
        if (entry.second.state == AudioState::PAUSED) entry.second.state = AudioState::PLAYING;
    if (!audio().instances.empty()) ensureTicking();
}

void AudioEngine::stop(int audioID) {
    audio().instances.erase(audioID);
}

void AudioEngine::stopAll() {
    audio().instances.clear();
}

float AudioEngine::getCurrentTime(int audioID) {
    Instance* inst = findInstance(audioID);
    return inst ? static_cast<float>(std::min(inst->time, inst->duration)) : 0.f;
}

float AudioEngine::getDuration(int audioID) {
    Instance* inst = findInstance(audioID);
    return inst ? static_cast<float>(inst->duration) : TIME_UNKNOWN;
}

AudioEngine::AudioState AudioEngine::getState(int audioID) {
    Instance* inst = findInstance(audioID);
    return inst ? inst->state : AudioState::ERROR;
}

void AudioEngine::setFinishCallback(int audioID,
                                    const std::function<void(int, const std::string&)>& callback) {
    if (Instance* inst = findInstance(audioID)) inst->finishCallback = callback;
}

bool AudioEngine::setMaxAudioInstance(int maxInstances) {
    if (maxInstances < 1) return false;
    audio().maxInstances = maxInstances;
    return true;
}

int AudioEngine::getMaxAudioInstance() {
    return audio().maxInstances;
}

int AudioEngine::getPlayingAudioCount() {
    return static_cast<int>(audio().instances.size());
}

// Fills the cache as a side effect of soundFor; only the validity of the result is used here. The
// callback is queued rather than called directly, so it does not run inside this call, and it
// carries the result by value.
void AudioEngine::preload(const std::string& filePath, std::function<void(bool)> callback) {
    bool ok = true;
    if (cacheEnabled()) {
        std::string name = resolveName(filePath);
        ok = !name.empty() && soundFor(name).valid;
        if (!ok) log("AudioEngine::preload: cannot decode %s", name.c_str());
    }
    if (callback) {
        Director::getInstance()->getScheduler()->performFunctionInEngineThread(
            [callback = std::move(callback), ok]() { callback(ok); });
    }
}

// Instances store the resolved name, so the argument must go through the same resolution to match
// them. Their finish callbacks are dropped without being called.
void AudioEngine::uncache(const std::string& filePath) {
    std::string name = resolveName(filePath);
    AudioRegistry& state = audio();
    for (auto it = state.instances.begin(); it != state.instances.end();)
        it = it->second.fileName == name ? state.instances.erase(it) : std::next(it);
    state.cache.erase(name);
}

void AudioEngine::uncacheAll() {
    audio().instances.clear();
    audio().cache.clear();
}

void AudioEngine::setDeviceApiLevel(int apiLevel) {
    audio().deviceApiLevel = apiLevel;
}

int AudioEngine::getDeviceApiLevel() {
    return audio().deviceApiLevel;
}

// Numbering restarts at 1, so ids kept from before this call may later refer to new sounds.
void AudioEngine::end() {
    AudioRegistry& state = audio();
    state.instances.clear();
    state.cache.clear();
    state.nextId = AudioRegistry().nextId;
    state.maxInstances = DEFAULT_MAX_INSTANCES;
    state.deviceApiLevel = DEFAULT_DEVICE_API_LEVEL;
}

}  // namespace engine
