// DialogFixture: a headless Director with one running scene, a fresh settings store and the
// game's assets, for driving dialogs the way a player would.
//
// step() runs frames at 1/60 s; tap() and key() go through the Director's input queue, so
// they reach listeners exactly as a finger or the back key would. settle() runs enough
// frames for any show or close slide (0.15 s) and the button pulse (0.12 s) to finish.
// The clock is fixed at kNoon and moved with engine::Clock. FakeHost stands in for the
// host's advertising: what it has to offer and what it was asked for.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/event/InputQueue.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Widget.h"
#include "game/bridge/AdsController.h"
#include "game/bridge/GGBridge.h"
#include "game/bridge/HostMethods.h"
#include "game/dialogs/DialogUi.h"
#include "game/services/GameData.h"
#include "support/TempDir.h"

struct FakeHost {
    bool video = false;
    bool interstitial = false;
    std::vector<int> videoTags;             // showRewardVideoAds
    std::vector<float> interstitialDelays;  // delayShowInterstitial

    void install() {
        HostMethods* m = HostMethods::getInstance();
        const char* ads = GGBridge::kAdsControllerClass;
        m->addBool(ads, "hasRewardVideoAds", [this] { return video; });
        m->addBool(ads, "hasInterstitial", [this] { return interstitial; });
        m->addVoidInt(ads, "showRewardVideoAds", [this](int tag) { videoTags.push_back(tag); });
        m->addVoidFloatInt(ads, "delayShowInterstitial",
                           [this](float delay, int) { interstitialDelays.push_back(delay); });
    }
};

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(_dir.path() + "write/");
        files->setSearchPaths({std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
        engine::Clock::setNow(kNoon);
        director = engine::Director::getInstance();
        scene = engine::Scene::create();
        director->runWithScene(scene);
        for (const char* sheet :
             {"images/img_ui_dlg.plist", "images/img_ui_icons.plist", "images/img_ui_level.plist",
              "images/img_ui_common.plist", "images/img_ui_mapnav.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        host.install();
    }
    void TearDown() override {
        engine::Director::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        RewardRouting::reset();
        HostMethods::destroyInstance();
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::Clock::clearOverride();
        engine::FileUtils::destroyInstance();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            director->step(1.0f / 60.0f);
    }
    void settle() { step(30); }
    void tap(float x, float y) {
        director->getInputQueue()->tap(engine::Vec2(x, y));
        step();
    }
    void key(engine::KeyCode code) {
        director->getInputQueue()->keyPressed(code);
        director->getInputQueue()->keyReleased(code);
        step();
    }
    GameData& data() { return *GameData::getInstance(); }

    // A tap on the middle of `node` as the player sees it, then the pulse and slides.
    void click(engine::Node* node) {
        ASSERT_TRUE(node) << "the layout has the node to tap";
        const engine::Size size = node->getContentSize();
        const engine::Vec2 p =
            node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
        tap(p.x, p.y);
        settle();
    }
    engine::Node* find(engine::Node* root, const std::string& path) {
        return pro::ui::findPath(root, path);
    }
    std::string textOf(engine::Node* root, const std::string& path) {
        return pro::ui::getText(find(root, path));
    }
    bool enabled(engine::Node* root, const std::string& path) {
        auto* widget = dynamic_cast<engine::Widget*>(find(root, path));
        return widget && widget->isEnabled();
    }
    static bool showsFrame(engine::Node* node, const std::string& frame) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        return sprite && sprite->getSpriteFrame() &&
               sprite->getSpriteFrame() ==
                   engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    }
    // True while `dialog` is on screen.
    bool isOpen(engine::Node* dialog) const { return dialog->getParent() != nullptr; }

    // 2026-06-15 12:00:00 UTC; tests that need local midnights ask the Clock for them.
    static constexpr std::int64_t kNoon = 1781524800;

    TempDir _dir;
    FakeHost host;
    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
};
