// The stand-in implementation: empty nodes of the right shape. The engine's layout loader,
// sprites, particles and labels take their place here.
#include "game/board/ArtLoader.h"

#include "engine/core/Action.h"

ArtTextNode* ArtTextNode::create() {
    return engine::createAutoreleased<ArtTextNode>();
}

ArtFrameNode* ArtFrameNode::create() {
    return engine::createAutoreleased<ArtFrameNode>();
}

engine::Node* ArtLoader::loadLayout(const std::string& file) {
    engine::Node* root = engine::Node::create();
    root->setName(file);
    engine::Node* inner = engine::Node::create();
    root->addChild(inner, 0, "root");
    engine::Node* body = engine::Node::create();
    root->addChild(body, 0, "body");
    body->addChild(engine::Node::create(), 0, "body");
    body->addChild(ArtTextNode::create(), 0, "label");
    return root;
}

engine::Node* ArtLoader::loadLayoutChild(const std::string& file, const std::string& name) {
    engine::Node* root = loadLayout(file);
    engine::Node* child = root->getChildByName(name);
    if (!child)
        return engine::Node::create();
    child->retain();
    child->removeFromParentAndCleanup(false);
    child->autorelease();
    return child;
}

engine::Node* ArtLoader::createSprite(const std::string& frame) {
    ArtFrameNode* node = ArtFrameNode::create();
    node->frame = frame;
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return node;
}

void ArtLoader::setSpriteFrame(engine::Node* sprite, const std::string& frame) {
    if (auto* node = dynamic_cast<ArtFrameNode*>(sprite))
        node->frame = frame;
}

void ArtLoader::playTimeline(engine::Node* target, const std::string& file,
                             const std::string& animation, bool loop,
                             const std::function<void()>& onEnd, int startFrame) {
    (void)file;
    (void)animation;
    (void)startFrame;
    // Without frames an animation ends on the next step.
    if (target && !loop && onEnd)
        target->runAction(engine::CallFunc::create(onEnd));
}

int ArtLoader::timelineDuration(const std::string& file) {
    (void)file;
    return 0;
}

engine::Node* ArtLoader::createParticle(const std::string& file) {
    engine::Node* node = engine::Node::create();
    node->setName(file);
    return node;
}

engine::Node* ArtLoader::createLabel(const std::string& font, const std::string& text) {
    (void)font;
    ArtTextNode* node = ArtTextNode::create();
    node->text = text;
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return node;
}

void ArtLoader::setLabelText(engine::Node* label, const std::string& text) {
    if (auto* node = dynamic_cast<ArtTextNode*>(label))
        node->text = text;
}

std::string ArtLoader::getLabelText(const engine::Node* label) {
    if (auto* node = dynamic_cast<const ArtTextNode*>(label))
        return node->text;
    return {};
}

engine::Node* ArtLoader::createClippingNode(engine::Node* stencil) {
    (void)stencil;
    return engine::Node::create();
}

void ArtLoader::addSpriteSheet(const std::string& plist) {
    (void)plist;
}

void reparentNode(engine::Node* node, engine::Node* parent, int z) {
    if (!node || !parent)
        return;
    node->retain();
    if (node->getParent())
        node->removeFromParentAndCleanup(false);
    parent->addChild(node, z);
    node->release();
}
