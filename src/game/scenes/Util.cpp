/*
 * Small stateless helpers for node sizes, number texts, the button press animation and
 * reparenting. doButtonClick runs the action that getButtonClickAction builds; the others stand
 * alone. Null nodes are accepted throughout.
 */
#include "game/scenes/Util.h"

#include <cstdio>

#include "engine/core/ActionEase.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Node.h"

namespace pro {

engine::Size Util::getSize(engine::Node* node) {
    if (!node)
        return engine::Size();
    const engine::Size& size = node->getContentSize();
    return engine::Size(size.width * node->getScaleX(), size.height * node->getScaleY());
}

std::string Util::getString(int n) {
    // The longest int, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

std::string Util::getCommaString(int n, const char* separator) {
    const char* sep = separator ? separator : "";
    // Groups after the first are padded to three digits, so 1005 becomes "1,005" and not "1,5".
    char text[64];
    // Negative numbers are all below 1000 and print plainly, as the game has always shown
    // them; no count the player sees is negative.
    if (n < 1000)
        std::snprintf(text, sizeof text, "%d", n);
    else if (n < 1000000)
        std::snprintf(text, sizeof text, "%d%s%03d", n / 1000, sep, n % 1000);
    else if (n < 1000000000)
        std::snprintf(text, sizeof text, "%d%s%03d%s%03d", n / 1000000, sep, n / 1000 % 1000, sep,
                      n % 1000);
    else
        std::snprintf(text, sizeof text, "%d%s%03d%s%03d%s%03d", n / 1000000000, sep,
                      n / 1000000 % 1000, sep, n / 1000 % 1000, sep, n % 1000);
    return text;
}

engine::FiniteTimeAction* Util::getButtonClickAction(engine::Node* node,
                                                     std::function<void()> then) {
    // The scale is read when the action is built, and it is what the node returns to. Building one
    // in the middle of another press would make the swollen scale the resting one.
    const float sx = node ? node->getScaleX() : 1.0f;
    const float sy = node ? node->getScaleY() : 1.0f;
    auto* swell = engine::EaseSineOut::create(
        engine::ScaleTo::create(kClickStepSeconds, sx * kClickScale, sy * kClickScale));
    auto* back = engine::EaseBackOut::create(engine::ScaleTo::create(kClickStepSeconds, sx, sy));
    // An empty function is left out of the sequence because calling it would throw.
    if (!then)
        return engine::Sequence::create(swell, back);
    return engine::Sequence::create(swell, back, engine::CallFunc::create(std::move(then)));
}

void Util::doButtonClick(engine::Node* node, std::function<void()> then) {
    if (!node)
        return;
    node->runAction(getButtonClickAction(node, std::move(then)));
}

void Util::changeParent(engine::Node* node, engine::Node* newParent) {
    if (!node || !newParent || node->getParent() == newParent)
        return;
    // Removal drops the old parent's reference, which may be the last one; this extra one keeps
    // the node alive until the new parent holds it.
    node->retain();
    const int z = node->getLocalZOrder();
    // Passing false keeps the node's running actions and timers.
    node->removeFromParentAndCleanup(false);
    newParent->addChild(node, z);
    node->release();
}

}  // namespace pro
