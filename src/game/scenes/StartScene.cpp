#include "game/scenes/StartScene.h"

#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Json.h"
#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widgets.h"
#include "game/bridge/AdsControl.h"
#include "game/bridge/GDPRDialog.h"
#include "game/bridge/GDPRManager.h"
#include "game/bridge/GGBridge.h"
#include "game/scenes/GameApplication.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/scenes/ScaledLayer.h"
#include "game/scenes/Util.h"
#include "game/services/GameData.h"
#include "game/services/SoundManager.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace engine;

namespace {
constexpr const char* kLayout = "scene/StartScene.csb";
constexpr const char* kLoadingKey = "StartScene.loading";
}  // namespace

Scene* StartScene::createScene() {
    Scene* scene = Scene::create();
    if (StartScene* layer = StartScene::create())
        scene->addChild(layer);
    return scene;
}

void StartScene::prefetchPictures() {
    const std::string text = FileUtils::getInstance()->getStringFromFile(kLayout);
    rapidjson::Document doc;
    if (text.empty() || !engine::parseJson(doc, text))
        return;  // init() reports it when it builds the screen
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    TextureCache* textures = TextureCache::getInstance();
    // Every text value naming a .png anywhere in the tree is a picture the screen shows.
    std::function<void(const rapidjson::Value&)> visit = [&](const rapidjson::Value& v) {
        if (v.IsObject()) {
            for (const auto& member : v.GetObject())
                visit(member.value);
        } else if (v.IsArray()) {
            for (const auto& item : v.GetArray())
                visit(item);
        } else if (v.IsString()) {
            const std::string name(v.GetString(), v.GetStringLength());
            if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".png") != 0)
                return;
            if (SpriteFrame* f = frames->getSpriteFrameByName(name))
                textures->prioritize(f->getTexture());
            else if (FileUtils::getInstance()->isFileExist(name))
                textures->prioritize(textures->addImageDeferred(name));
        }
    };
    visit(doc);
}

bool StartScene::init() {
    if (!Layer::init())
        return false;
    Node* root = LayoutLoader::createNode(kLayout);
    if (!root) {
        // The title screen is only a doorway: without its layout the map opens at once.
        logf(LogLevel::Error, "StartScene", "%s cannot be loaded; going to the map", kLayout);
        // The switch is put off to a timer because createScene is still building the scene around
        // this layer while init runs. Returning true keeps the layer alive so that the timer can
        // fire.
        scheduleOnce(
            [](float) { Director::getInstance()->replaceScene(LevelSelectScene::createScene()); },
            0.0f, "StartScene.fallback");
        return true;
    }
    addRootChild(this, root);
    _timeline = LayoutLoader::createTimeline(kLayout);
    if (_timeline) {
        root->runAction(_timeline);
        // Held on frame 0 until onLoadingData starts it.
        _timeline->gotoFrameAndPause(0);
    }

    _playButton = dynamic_cast<Button*>(LayoutLoader::findChildRecursive(root, "btn_play"));
    if (_playButton) {
        _playButton->setVisible(false);
        _playButton->addClickEventListener([this](Ref*) { onPlay(); });
    }
    Node* bar = LayoutLoader::findChildRecursive(root, "loadingBar");
    if (bar)
        _loadingBar =
            dynamic_cast<LoadingBar*>(LayoutLoader::findChildRecursive(bar, "loadingControl"));
    if (_loadingBar) {
        _loadingBar->setPercent(0);
        // From 0 in steps of 7 the bar stands at 98 after 14 ticks and passes 100 on the 15th,
        // about 1.5 s in. The key lets onLoadingData stop this timer by name.
        schedule([this](float dt) { onLoadingData(dt); }, kLoadingInterval, kLoadingKey);
    } else if (_playButton) {
        _playButton->setVisible(true);  // nothing to wait for
    }
    return true;
}

void StartScene::onPlay() {
    if (!_playButton || _playPressed)
        return;  // one press starts the map once
    _playPressed = true;
    // A press during the pop-in counts: the button stands at its size at once and swells
    // from there.
    _playButton->stopActionByTag(kPopInTag);
    _playButton->setScale(1.0f);
    _playButton->setTouchScale(0.0f);
    pro::SoundManager::playEffectSound(pro::SoundManager::SoundEffect::Button);
    _playButton->runAction(pro::Util::getButtonClickAction(_playButton, [] {
        Director::getInstance()->replaceScene(
            TransitionFade::create(1.0f, LevelSelectScene::createScene()));
    }));
}

void StartScene::onLoadingData(float) {
    if (!_loadingBar)
        return;
    if (_loadingBar->getPercent() < 100.0f) {
        // While files are still on their way (the web page's second package: the map's
        // pictures and the sounds) the bar goes no further than their download, and its end
        // waits for them, so Play opens a complete map and a slow link shows a moving bar.
        float next = _loadingBar->getPercent() + kLoadingStep;
        const engine::LateAssets* late = engine::LateAssets::getInstance();
        if (late->hasPending()) {
            const float cap =
                kLoadingWaitFrom + (kLoadingWaitTo - kLoadingWaitFrom) * late->progress();
            next = std::min(next, cap);
            if (next <= _loadingBar->getPercent())
                return;
        }
        _loadingBar->setPercent(next);
        if (_loadingBar->getPercent() < 100.0f)
            return;
    }
    unschedule(kLoadingKey);
    if (_timeline)
        _timeline->gotoFrameAndPlay(0, true);
    if (_playButton) {
        _playButton->setVisible(true);
        _playButton->setScale(0.0f);
        // It takes taps at its full size from the start: a player who taps as it appears
        // presses it.
        _playButton->setTouchScale(1.0f);
        Button* button = _playButton;
        Action* popIn = _playButton->runAction(Sequence::create(
            DelayTime::create(0.1f), ScaleTo::create(0.1f, 1.1f), ScaleTo::create(0.1f, 1.0f),
            CallFunc::create([button] { button->setTouchScale(0.0f); })));
        if (popIn)
            popIn->setTag(kPopInTag);
    }
    if (Node* bar = _loadingBar->getParent())
        bar->setVisible(false);

    if (GDPRDialog::showIfNeeded(this))
        return;
    if (GameData::getInstance()->_topLevel > kAdvertMinTopLevel && GGBridge::hasInterstitialAd())
        AdsControl::delayFullAds(0, 0);
}

void StartScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    if (_keysRegistered)
        return;
    _keysRegistered = true;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode key, Event* event) {
        // Where the game cannot quit (a web page) the back key leaves the title alone.
        if ((key == KeyCode::Back || key == KeyCode::Backspace) &&
            GameApplication::options().quitOffered) {
            event->stopPropagation();
            GGBridge::exitCP();
        }
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}
