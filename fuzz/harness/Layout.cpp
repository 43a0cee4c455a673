// Layout files: the bytes are a *.csb layout ("scene/fuzz.csb" in a scratch asset folder
// searched before the game's own assets, so nested layouts, images and fonts it names can be
// real ones, or the file itself). The tree is built, entered, its timeline played through
// every way the game plays one, run for a second of frames, drawn on the null renderer and
// taken down again.
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/BMFont.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "fuzz/harness/Common.h"
#include "fuzz/harness/Harness.h"

namespace fuzz {

void fuzzLayout(const std::uint8_t* data, std::size_t size) {
    prepareEnvironment();
    static const std::string s_assets = [] {
        std::string folder = fuzzScratchFolder() + "assets/";
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->createDirectory(folder + "scene/");
        files->addSearchPath(folder, true);
        files->addSearchPath(std::string(GEMLORE_SOURCE_DIR) + "/assets/");
        return folder;
    }();
    static engine::NullRenderer s_renderer;
    const char* name = "scene/fuzz.csb";
    if (!engine::FileUtils::getInstance()->writeStringToFile(asText(data, size), s_assets + name))
        return;
    engine::LayoutLoader::purgeCache();

    if (engine::Node* root = engine::LayoutLoader::createNode(name)) {
        root->retain();
        root->onEnter();
        root->onEnterTransitionDidFinish();
        engine::LayoutLoader::findChildRecursive(root, "btn_play");
        engine::LayoutLoader::getCustomProperty(root);
        if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(name)) {
            root->runAction(timeline);
            timeline->setLastFrameCallFunc([] {});
            timeline->gotoFrameAndPlay(0, true);
            timeline->play("normal", true);
            timeline->play("explode", false);
            timeline->gotoFrameAndPause(timeline->getDuration() / 2);
            timeline->gotoFrameAndPlay(0, timeline->getDuration(), false);
        }
        engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
        for (int frame = 0; frame < 60; ++frame) {
            scheduler->update(1.0f / 60.0f);
            if (frame % 20 == 0) {
                s_renderer.beginFrame(720, 1280);
                root->visit(&s_renderer, engine::AffineTransform());
                s_renderer.endFrame();
            }
        }
        root->onExitTransitionDidStart();
        root->onExit();
        root->cleanup();
        root->release();
    }
    engine::AutoreleasePool::getInstance().clear();
    engine::LayoutLoader::purgeCache();
    engine::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
}

}  // namespace fuzz
