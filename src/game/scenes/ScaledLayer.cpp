/*
 * Corrects the distortion that arises when a fixed design size is stretched to a screen of another
 * shape. initValues() stores the two stretch factors and their ratio _rateYX in static members,
 * which everything here shares and which must be set before use. addChildLayout() corrects a node
 * through a container and can tie it to screen edges, adjustNodeScale() changes a node's own
 * scale, and addRootChild() also centres the node.
 */
#include "game/scenes/ScaledLayer.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/platform/Log.h"

namespace pro {

engine::Size ScaledLayer::_screenSize;
engine::Size ScaledLayer::_designSize;
float ScaledLayer::_scaleX = 0.0f;
float ScaledLayer::_scaleY = 0.0f;
// Zero means that no metrics have been taken yet; 1 means screen and design have the same shape.
float ScaledLayer::_rateYX = 0.0f;

ScaledLayer* ScaledLayer::create() {
    auto* layer = new ScaledLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ScaledLayer::init() {
    if (!engine::Layer::init())
        return false;
    initValues();
    return true;
}

namespace {
// The metrics were taken from the director (not given by a host or a test), so a later
// change of its frame size (a desktop window resized) is followed by the next screen built.
bool s_fromDirector = false;
}  // namespace

void ScaledLayer::initValues() {
    // Metrics passed in explicitly stay until resetValues(); those taken from the director are
    // renewed when its frame size changes.
    if (_rateYX != 0.0f && !s_fromDirector)
        return;
    engine::Director* director = engine::Director::getInstance();
    if (_rateYX != 0.0f && director->getFrameSize() == _screenSize)
        return;
    initValues(director->getFrameSize(), director->getWinSize());
    // Has to follow the call above, which clears the flag.
    s_fromDirector = true;
}

void ScaledLayer::initValues(const engine::Size& screenSize, const engine::Size& designSize) {
    engine::Size screen = screenSize;
    engine::Size design = designSize;
    if (design.width <= 0 || design.height <= 0)
        design = engine::Size(720, 1280);
    // A window that reports no size yet (minimised, headless) is treated as the design's
    // shape, so nothing is corrected rather than everything divided by zero.
    if (screen.width <= 0 || screen.height <= 0) {
        engine::logf(engine::LogLevel::Warn, "ScaledLayer",
                     "screen size %.0f x %.0f is empty; laying out at the design size",
                     screen.width, screen.height);
        // The stored size then differs from the director's empty frame size, so the next
        // initValues() measures again.
        screen = design;
    }
    s_fromDirector = false;
    _screenSize = screen;
    _designSize = design;
    // A 1080 x 2400 screen with a 720 x 1280 design gives factors 1.5 and 1.875 and a ratio of
    // 1.25.
    _scaleX = screen.width / design.width;
    _scaleY = screen.height / design.height;
    _rateYX = _scaleY / _scaleX;
}

void ScaledLayer::resetValues() {
    _screenSize = engine::Size();
    _designSize = engine::Size();
    // A ratio of zero makes the next initValues() read the director again, whatever the source was
    // before.
    _scaleX = _scaleY = _rateYX = 0.0f;
}

void ScaledLayer::addChildLayout(engine::Node* node, ScaleMode mode, const engine::Vec2& p,
                                 VerticalAnchor va, HorizontalAnchor ha, int z) {
    if (!node)
        return;
    initValues();
    engine::Node* container = engine::Node::create();
    engine::Vec2 q = p;
    if (_rateYX != 1.0f && mode != ScaleMode::None) {
        float s;
        // Fit shrinks the axis that is stretched more; the other mode enlarges the one stretched
        // less. With factors 1.5 and 1.875, Fit scales y by 0.8, since 1.875 * 0.8 = 1.5, and the
        // other mode scales x by 1.25, so both axes reach 1.875.
        if (mode == ScaleMode::Fit) {
            s = std::min(_scaleX, _scaleY);
            if (_rateYX > 1.0f)
                container->setScale(1.0f, 1.0f / _rateYX);
            else
                container->setScale(_rateYX, 1.0f);
        } else {
            s = std::max(_scaleX, _scaleY);
            if (_rateYX > 1.0f)
                container->setScale(_rateYX, 1.0f);
            else
                container->setScale(1.0f, 1.0f / _rateYX);
        }
        // Keeps the distance to the chosen edge at the uniform scale s and converts back to design
        // units. On that screen with Fit, y = 1180 anchored to the top becomes (2400 - 100 * 1.5)
        // / 1.875 = 1200. Other anchors leave the coordinate as given.
        if (ha == HorizontalAnchor::Right)
            q.x = (_screenSize.width - (_designSize.width - p.x) * s) / _scaleX;
        else if (ha == HorizontalAnchor::Left)
            q.x = p.x * s / _scaleX;
        if (va == VerticalAnchor::Top)
            q.y = (_screenSize.height - (_designSize.height - p.y) * s) / _scaleY;
        else if (va == VerticalAnchor::Bottom)
            q.y = p.y * s / _scaleY;
    }
    // The container carries the position, so any the node had is dropped.
    node->setPosition(0.0f, 0.0f);
    container->addChild(node);
    container->setPosition(q);
    addChild(container, z);
}

void ScaledLayer::adjustNodeScale(engine::Node* node, ScaleMode mode) {
    if (!node)
        return;
    initValues();
    if (_rateYX == 1.0f || mode == ScaleMode::None)
        return;
    // Multiplies the scale the node already has, so a second call would correct it twice.
    const float sx = node->getScaleX();
    const float sy = node->getScaleY();
    if (mode == ScaleMode::Fit) {
        if (_rateYX > 1.0f)
            node->setScale(sx, sy / _rateYX);
        else
            node->setScale(sx * _rateYX, sy);
    } else {
        if (_rateYX > 1.0f)
            node->setScale(sx * _rateYX, sy);
        else
            node->setScale(sx, sy / _rateYX);
    }
}

}  // namespace pro

void addRootChild(engine::Node* parent, engine::Node* child) {
    if (!parent || !child)
        return;
    using pro::ScaledLayer;
    ScaledLayer::initValues();
    const float rate = ScaledLayer::_rateYX;
    // Centres the child along the axis that is about to shrink: at a ratio of 1.25, a height of
    // 1280 becomes 1024, and half of the 256 left over is 128. The other coordinate is kept.
    if (rate > 1.0f)
        child->setPositionY((1.0f - 1.0f / rate) * ScaledLayer::_designSize.height * 0.5f);
    else if (rate < 1.0f)
        child->setPositionX((1.0f - rate) * ScaledLayer::_designSize.width * 0.5f);
    ScaledLayer::adjustNodeScale(child, pro::ScaleMode::Fit);
    parent->addChild(child);
}
