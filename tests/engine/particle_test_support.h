#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/EngineConfig.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/renderer/Texture2D.h"

namespace particle_test {

// The EngineConfig particle switches off and the engine's particle count factor at 1.
inline void resetEngineParticleSwitches() {
    using engine::EngineConfig;
    EngineConfig::setParticleVisibleReset(false);
    EngineConfig::setParticleOpacity(false);
    EngineConfig::setParticleUpdateOptimize(false);
    EngineConfig::setCCBParticleUseEmitrate(false);
    engine::ParticleSystem::setTotalParticleCountFactor(1.f);
}

// An RGBA texture of w x h pixels (caller releases).
inline engine::Texture2D* makeTexture(int w, int h, bool premultiplied = true) {
    std::vector<unsigned char> pixels(size_t(w) * h * 4, 255);
    auto* texture = new engine::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), engine::Texture2D::PixelFormat::RGBA8888, w, h,
                          engine::Size(float(w), float(h)));
    texture->setPremultipliedAlpha(premultiplied);
    return texture;
}

}  // namespace particle_test
