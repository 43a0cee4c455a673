// pro::Util: small helpers every screen uses.
//
// Node sizes after scaling, number texts ("12", "1,234,567"), the standard button press
// (a quick swell to 108 % and back, then the button's action) and moving a node to another
// parent without destroying it. All static; nothing is owned.
//
//   pro::Util::doButtonClick(button, [this] { close(nullptr); });
#pragma once

#include <functional>
#include <string>

#include "engine/core/Types.h"

namespace engine {
class Node;
class FiniteTimeAction;
}  // namespace engine

namespace pro {

class Util {
public:
    static constexpr float kClickScale = 1.08f;
    static constexpr float kClickStepSeconds = 0.06f;

    // (content width × scale x, content height × scale y); zero for a null node.
    static engine::Size getSize(engine::Node* node);

    // n in decimal.
    static std::string getString(int n);
    // n with its thousands groups joined by `separator`: 1234567 and "," give "1,234,567".
    static std::string getCommaString(int n, const char* separator);

    // Swell to 1.08 × the node's current scale (sine-out, 0.06 s), back (back-out, 0.06 s),
    // then `then` when it is set. A null node counts as scale 1. The caller runs it.
    static engine::FiniteTimeAction* getButtonClickAction(engine::Node* node,
                                                          std::function<void()> then);
    // The node runs getButtonClickAction(node, then); nothing for a null node.
    static void doButtonClick(engine::Node* node, std::function<void()> then);

    // Moves `node` under `newParent` keeping it alive, its position and its z-order.
    static void changeParent(engine::Node* node, engine::Node* newParent);
};

}  // namespace pro
