#pragma once

#include <string>
#include <unordered_map>

namespace engine {

class Animation;

// Animations by name (retained).
class AnimationCache {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    // Replaces an animation of the same name.
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    // nullptr when none is cached under the name.
    Animation* getAnimation(const std::string& name) const;
    size_t getAnimationCount() const { return _animations.size(); }
    void removeAllAnimations();

private:
    AnimationCache() = default;
    ~AnimationCache();
    AnimationCache(const AnimationCache&) = delete;
    AnimationCache& operator=(const AnimationCache&) = delete;

    std::unordered_map<std::string, Animation*> _animations;
};

}  // namespace engine
