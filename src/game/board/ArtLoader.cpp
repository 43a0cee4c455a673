#include "game/board/ArtLoader.h"

#include <unordered_set>

#include "engine/core/Action.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/platform/Log.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Text.h"

ArtTextNode* ArtTextNode::create() {
    return engine::createAutoreleased<ArtTextNode>();
}

ArtFrameNode* ArtFrameNode::create() {
    return engine::createAutoreleased<ArtFrameNode>();
}

namespace {

// Files and frames that could not be loaded: reported once by the engine, then answered
// with a stand-in without asking again.
std::unordered_set<std::string>& missing() {
    static std::unordered_set<std::string> s_missing;
    return s_missing;
}

// Builds the node names that callers look up: "root" and "body" at the top, and inside "body"
// another "body" and a "label" that can hold text.
engine::Node* standInLayout(const std::string& file) {
    engine::Node* root = engine::Node::create();
    root->setName(file);
    root->addChild(engine::Node::create(), 0, "root");
    engine::Node* body = engine::Node::create();
    root->addChild(body, 0, "body");
    body->addChild(engine::Node::create(), 0, "body");
    body->addChild(ArtTextNode::create(), 0, "label");
    return root;
}

// Each call creates a new timeline, so callers may set its callbacks and run it without disturbing
// another. The key is the bare file name, the same one loadLayout uses, so a failure recorded by
// either also answers the other.
engine::Timeline* timelineOf(const std::string& file) {
    if (missing().count(file))
        return nullptr;
    engine::Timeline* t = engine::LayoutLoader::createTimeline(file);
    if (!t)
        missing().insert(file);
    return t;
}

}  // namespace

engine::Node* ArtLoader::loadLayout(const std::string& file) {
    if (!missing().count(file)) {
        if (engine::Node* root = engine::LayoutLoader::createNode(file))
            return root;
        missing().insert(file);  // the loader logged why
    }
    return standInLayout(file);
}

engine::Node* ArtLoader::loadLayoutChild(const std::string& file, const std::string& name) {
    engine::Node* root = loadLayout(file);
    engine::Node* child = root->getChildByName(name);
    if (!child)
        child = engine::LayoutLoader::findChildRecursive(root, name);
    if (!child) {
        // insert() reports true only the first time, so the warning is logged once per file and
        // node.
        if (missing().insert(file + "#" + name).second)
            engine::logf(engine::LogLevel::Warn, "Board", "%s: no node \"%s\"", file.c_str(),
                         name.c_str());
        child = standInLayout(file)->getChildByName(name);
        if (!child)
            return engine::Node::create();
    }
    // The parent may hold the only reference, so the node is retained across the removal. Passing
    // false keeps its actions, and autorelease balances the retain, so the caller receives it like
    // a newly created node.
    child->retain();
    child->removeFromParentAndCleanup(false);
    child->autorelease();
    return child;
}

engine::Node* ArtLoader::createSprite(const std::string& frame) {
    if (!missing().count(frame)) {
        if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame))
            return sprite;
        missing().insert(frame);  // the frame cache logged it
    }
    ArtFrameNode* node = ArtFrameNode::create();
    node->frame = frame;
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return node;
}

void ArtLoader::setSpriteFrame(engine::Node* sprite, const std::string& frame) {
    if (auto* real = dynamic_cast<engine::Sprite*>(sprite)) {
        if (!missing().count(frame) && !real->setSpriteFrame(frame))
            missing().insert(frame);
    } else if (auto* node = dynamic_cast<ArtFrameNode*>(sprite)) {
        node->frame = frame;
    }
}

// With an empty animation name the whole timeline plays from startFrame; with a name, startFrame
// is not used. onEnd belongs to plays that end, so a loop never calls it, and neither does a call
// with a null target.
void ArtLoader::playTimeline(engine::Node* target, const std::string& file,
                             const std::string& animation, bool loop,
                             const std::function<void()>& onEnd, int startFrame) {
    if (!target)
        return;
    engine::Timeline* t = timelineOf(file);
    bool played = false;
    if (t && t->getDuration() > 0) {
        if (animation.empty()) {
            t->gotoFrameAndPlay(startFrame, loop);
            if (onEnd && !loop)
                t->setLastFrameCallFunc(onEnd);
            played = true;
        } else if (t->play(animation, loop)) {
            if (onEnd && !loop)
                t->setAnimationEndCallFunc(animation, onEnd);
            played = true;
        } else if (missing().insert(file + "@" + animation).second) {
            engine::logf(engine::LogLevel::Warn, "Board", "%s: no animation \"%s\"", file.c_str(),
                         animation.c_str());
        }
    }
    if (played) {
        target->runAction(t);
        return;
    }
    // Without frames an animation ends on the next step, so whoever waits for it goes on.
    if (!loop && onEnd)
        target->runAction(engine::CallFunc::create(onEnd));
}

int ArtLoader::timelineDuration(const std::string& file) {
    engine::Timeline* t = timelineOf(file);
    return t ? t->getDuration() : 0;
}

// The length is the distance between the first and last frame: 10 to 45 gives 35. An absent
// animation gives nullopt, which callers can tell from a length of 0.
std::optional<int> ArtLoader::animationFrames(const std::string& file, const std::string& name) {
    engine::Timeline* t = timelineOf(file);
    const engine::TimelineAnimation* a = t ? t->getAnimationInfo(name) : nullptr;
    if (!a)
        return std::nullopt;
    return a->end - a->start;
}

// Gives the rules the frame counts of the art. Without the "explode" animation the animations flag
// is false and butterflyDeath is 0; the two scene effects stay empty when absent, and an absent
// hammer counts as 0.
rules::Timings ArtLoader::rulesTimings() {
    rules::Timings timings;
    // The pieces' layouts all share their animations; a butterfly's tells them all.
    const std::optional<int> death = animationFrames("elems/butterfly_1.csb", "explode");
    timings.animations = death.has_value();
    timings.butterflyDeath = death.value_or(0);
    timings.noMoreSwaps = animationFrames("effects/GameScene_effects.csb", "no_more_swaps");
    timings.scrambling = animationFrames("effects/GameScene_effects.csb", "scrambling");
    timings.hammer = timelineDuration("effects/booster_hammer.csb");
    return timings;
}

engine::Node* ArtLoader::createParticle(const std::string& file) {
    if (!missing().count(file)) {
        if (engine::ParticleSystem* p = engine::ParticleSystem::create(file)) {
            p->setLocalZOrder(kParticleZOrder);
            return p;
        }
        missing().insert(file);
    }
    engine::Node* node = engine::Node::create();
    node->setName(file);
    return node;
}

engine::Node* ArtLoader::createLabel(const std::string& font, const std::string& text) {
    if (!missing().count(font)) {
        if (engine::Label* label =
                engine::Label::createWithBMFont(font, text, engine::TextHAlignment::Center)) {
            label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            return label;
        }
        missing().insert(font);
    }
    ArtTextNode* node = ArtTextNode::create();
    node->text = text;
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return node;
}

void ArtLoader::setLabelText(engine::Node* label, const std::string& text) {
    if (auto* l = dynamic_cast<engine::Label*>(label))
        l->setString(text);
    else if (auto* t = dynamic_cast<engine::Text*>(label))
        t->setString(text);
    else if (auto* b = dynamic_cast<engine::TextBMFont*>(label))
        b->setString(text);
    else if (auto* node = dynamic_cast<ArtTextNode*>(label))
        node->text = text;
}

std::string ArtLoader::getLabelText(const engine::Node* label) {
    if (auto* l = dynamic_cast<const engine::Label*>(label))
        return l->getString();
    if (auto* t = dynamic_cast<const engine::Text*>(label))
        return t->getString();
    if (auto* b = dynamic_cast<const engine::TextBMFont*>(label))
        return b->getString();
    if (auto* node = dynamic_cast<const ArtTextNode*>(label))
        return node->text;
    return {};
}

engine::Node* ArtLoader::createClippingNode(engine::Node* stencil) {
    return engine::ClippingNode::create(stencil);
}

void ArtLoader::addSpriteSheet(const std::string& plist) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
}

void reparentNode(engine::Node* node, engine::Node* parent, int z) {
    if (!node || !parent)
        return;
    // Holds the node while it has no parent, as the old parent's reference may be the last. The
    // new parent takes its own before the release. Actions survive because cleanup is false, and
    // the position is not converted, so it now counts from the new parent.
    node->retain();
    if (node->getParent())
        node->removeFromParentAndCleanup(false);
    parent->addChild(node, z);
    node->release();
}
