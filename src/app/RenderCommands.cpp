/*
 * Draws one layout file into a PNG. renderLayout() loads the sprite sheets before the layout that
 * names their frames, sets the tree over grey and pauses its timeline, if it has one, at frame 0.
 * renderScene() then steps the Director on an offscreen target, saves the picture and destroys the
 * Director.
 */
#include "app/RenderCommands.h"

#include <cmath>
#include <filesystem>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/render/LayerColor.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/services/Localization.h"

namespace app {
namespace {

using namespace engine;

int renderScene(Scene* scene, const std::string& outPng, const RenderOptions& o) {
    std::unique_ptr<OffscreenTarget> target = OffscreenTarget::create(o.width, o.height);
    if (!target)
        return 1;
    Director* d = Director::getInstance();
    d->runWithScene(scene);
    // A frame count of zero or less still steps once, so there is a picture to save.
    for (int i = 0; i < std::max(1, o.frames); ++i) {
        d->step(1.0f / 60.0f);
        target->finishFrame();
    }
    bool ok = target->savePNG(outPng);
    target.reset();
    Director::destroyInstance();
    if (ok)
        logf(LogLevel::Info, "Render", "wrote %s (%dx%d)", outPng.c_str(), o.width, o.height);
    return ok ? 0 : 1;
}

}  // namespace

// Layouts name sheet frames: load every sprite sheet under "images/" of the search paths.
void loadSpriteSheets() {
    namespace fs = std::filesystem;
    for (const std::string& base : FileUtils::getInstance()->getSearchPaths()) {
        // With an error code, a search path that has no "images" folder gives an empty loop
        // instead of an exception.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(base + "images", ec)) {
            if (e.path().extension() == ".plist")
                SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                    "images/" + e.path().filename().string());
        }
    }
}

int renderLayout(const std::string& layoutFile, const std::string& outPng,
                 const RenderOptions& options) {
    loadSpriteSheets();
    pro::Localization::getInstance();  // the layout's text keys read the chosen language
    Node* root = LayoutLoader::createNode(layoutFile);
    if (!root) {
        logf(LogLevel::Error, "Render", "%s: cannot be loaded", layoutFile.c_str());
        return 1;
    }
    // These references keep root and scene valid until the releases below, after renderScene() has
    // destroyed the Director.
    root->retain();
    Scene* scene = Scene::create();
    scene->retain();
    scene->addChild(LayerColor::create(Color4B(128, 128, 128, 255)));
    // Centre the tree's content box on the design area.
    Size s = root->getContentSize();
    Vec2 a = root->getAnchorPoint();
    // The position places the anchor point, so the offset depends on it: a 200 x 100 box anchored
    // at (0, 0) goes to (260, 590) and spans 260 to 460 across, centred on 360. Anchored at (0.5,
    // 0.5), it goes to (360, 640).
    root->setPosition(360 - s.width * (0.5f - a.x), 640 - s.height * (0.5f - a.y));
    scene->addChild(root);
    if (Timeline* t = LayoutLoader::createTimeline(layoutFile)) {
        root->runAction(t);
        t->gotoFrameAndPause(0);
    }
    int rc = renderScene(scene, outPng, options);
    root->release();
    scene->release();
    return rc;
}

}  // namespace app
