// Scene and Layer: the roots of what is on screen.
//
// A Scene is the node the Director runs; its content size is the design size (720 × 1280)
// and it sits at the origin, so its space is the design space. A Layer is a full-screen
// node to group the children of a scene (dialogs and colour layers derive from it).
// Both have the anchor (0.5, 0.5) but ignore it for positioning: the position places the
// bottom left corner, while scaling and rotation pivot on the centre (so a layer at
// (360, 640) scaled by 4 covers the whole screen).
#pragma once

#include "engine/core/Node.h"

namespace engine {

class Scene : public Node {
public:
    // A new scene of the design size, autoreleased.
    static Scene* create();
    bool init() override;
};

class Layer : public Node {
public:
    // A new layer of the design size, autoreleased.
    static Layer* create();
    bool init() override;
};

}  // namespace engine
