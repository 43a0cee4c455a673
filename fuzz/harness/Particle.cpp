// Particle files: the bytes are a Particle Designer .plist, created as the game creates an
// effect (file, texture next to it or embedded), then run for a few seconds of frames with
// a short and a long step and drawn on the null renderer.
#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "fuzz/harness/Common.h"
#include "fuzz/harness/Harness.h"

namespace fuzz {

void fuzzParticle(const std::uint8_t* data, std::size_t size) {
    prepareEnvironment();
    static const std::string s_folder = [] {
        std::string folder = fuzzScratchFolder() + "particles/";
        engine::FileUtils::getInstance()->createDirectory(folder);
        return folder;
    }();
    static engine::NullRenderer s_renderer;
    const std::string path = s_folder + "effect.plist";
    const std::string xml = asText(data, size);

    engine::ParticleConfig config;
    std::string error;
    engine::parseParticleConfig(xml, config, error);

    if (engine::FileUtils::getInstance()->writeStringToFile(xml, path)) {
        if (engine::ParticleSystem* effect = engine::ParticleSystem::create(path)) {
            effect->retain();
            effect->setPosition(engine::Vec2(360, 640));
            for (int frame = 0; frame < 90; ++frame) {
                effect->update(1.0f / 60.0f);
                if (frame == 45)
                    effect->setPosition(engine::Vec2(100, 100));
            }
            effect->update(2.5f);  // a long frame (the game came back from the background)
            s_renderer.beginFrame(720, 1280);
            effect->draw(&s_renderer, engine::AffineTransform());
            s_renderer.endFrame();
            effect->stopSystem();
            effect->update(1.0f);
            effect->resetSystem();
            effect->release();
        }
    }
    engine::AutoreleasePool::getInstance().clear();
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    textures->removeTextureForKey(path + "#textureImageData");
    textures->removeUnusedTextures();
}

}  // namespace fuzz
