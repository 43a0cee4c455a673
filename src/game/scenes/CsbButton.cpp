#include "game/scenes/CsbButton.h"

#include <algorithm>
#include <cstring>

#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/render/ClippingNode.h"
#include "engine/ui/Button.h"
#include "game/scenes/ScaledLayer.h"

namespace {

constexpr const char* kTag = "CsbButton";

// The factor that makes `size` as high as the target on screens relatively taller than
// the design (r <= 1 means not taller), else as wide; 1 when the size is empty.
float fitFactor(float r, const engine::Size& size, const engine::Size& target) {
    const float have = r <= 1.0f ? size.height : size.width;
    const float want = r <= 1.0f ? target.height : target.width;
    return have > 0.0f ? want / have : 1.0f;
}

}  // namespace

bool CsbButton::isPackageName(const char* name) {
    if (!name || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const char* c = name; *c; ++c) {
        if (*c == '/' || *c == '\\' || static_cast<unsigned char>(*c) < 0x20)
            return false;
    }
    return true;
}

CsbButton* CsbButton::createWithCsb(const char* name, engine::Size target) {
    // The name comes from the downloaded feed: it may only pick a folder inside the
    // writable folder, never a path elsewhere.
    if (!isPackageName(name)) {
        engine::logf(engine::LogLevel::Warn, kTag, "promotion package name \"%s\" refused",
                     name ? name : "(null)");
        return nullptr;
    }

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    // Appended once, not once per button.
    const auto& paths = files->getSearchPaths();
    if (std::find(paths.begin(), paths.end(), writable) == paths.end())
        files->addSearchPath(writable);

    auto* button = new CsbButton();
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();

    const std::string path = writable + name + "/index.csb";
    engine::Node* tree = engine::LayoutLoader::createNode(path);
    if (!tree)
        return nullptr;  // the loader has logged the file and its problem
    engine::Node* rootNode = tree->getChildByName("rootNode");
    if (!rootNode)
        rootNode = engine::LayoutLoader::findChildRecursive(tree, "rootNode");
    if (!rootNode) {
        engine::logf(engine::LogLevel::Warn, kTag, "%s: no \"rootNode\"", path.c_str());
        return nullptr;
    }
    if (engine::Timeline* timeline = engine::LayoutLoader::createTimeline(path)) {
        tree->runAction(timeline);
        timeline->gotoFrameAndPlay(0, true);
    }

    pro::ScaledLayer::initValues();
    const float r = pro::ScaledLayer::_rateYX;
    rootNode->setScale(fitFactor(r, rootNode->getContentSize(), target));
    rootNode->setPosition(0.0f, 0.0f);
    tree->setName("GifNode");
    const std::string link = engine::LayoutLoader::getCustomProperty(rootNode);

    engine::Button* hit = engine::Button::create(kEmptyImage, kEmptyImage, kEmptyImage);
    if (!hit)
        return nullptr;
    if (hit->getContentSize().width <= 0.0f || hit->getContentSize().height <= 0.0f)
        hit->setContentSize(target);  // no picture: the button is the target's box
    hit->setScale(fitFactor(r, hit->getContentSize(), target));
    hit->setPosition(0.0f, 0.0f);
    hit->setName("Button");
    button->addChild(hit);
    hit->addClickEventListener([button, link](engine::Ref*) {
        if (button->_clickListener)
            button->_clickListener(link);
    });

    engine::ClippingNode* clip = engine::ClippingNode::create(hit);
    clip->setInverted(false);
    clip->setPosition(0.0f, 0.0f);
    clip->addChild(tree);
    button->addChild(clip);
    return button;
}
