// LevelButton and BgSegment: the map's level stones and background segments.
//
// Both wrap nodes of "scene/LevelSelectScene.csb" and are owned by the map (plain objects);
// the nodes belong to the scene graph. A BgSegment holds the buttons of its stones and
// the ambient animations of its "ani" node; refresh() shows its levels from _firstLevel on.
#pragma once

#include <functional>

#include "engine/core/Node.h"
#include "game/foundation/List.h"

namespace engine {
class Button;
class Timeline;
}  // namespace engine

class LevelButton {
public:
    // Looks up the button's parts in `node` (one level's stone).
    explicit LevelButton(engine::Node* node);
    // Shows level n (hidden outside the pack) in its state for the player.
    void setLevel(int n);
    // Multiplies the scale of every part by s.
    void setScale(float s);
    void setListener(const std::function<void(engine::Ref*)>& listener);
    engine::Node* getNode() const { return _node; }
    engine::Button* getButton() const { return _button; }

    float _baseScale = 1.0f;
    engine::Button* _button = nullptr;
    engine::Node* _label = nullptr;
    engine::Node* _silver = nullptr;
    engine::Node* _gold = nullptr;
    engine::Node* _blue = nullptr;
    engine::Node* _current = nullptr;  // the player's current level
    engine::Node* _bg3star = nullptr;
    engine::Node* _stars[3] = {};

private:
    engine::Node* _node = nullptr;  // the stone: the parent of the button widget
};

class BgSegment {
public:
    struct Animation {
        engine::Node* node = nullptr;
        engine::Timeline* timeline = nullptr;  // retained; null when the node has none
    };

    BgSegment(int index, engine::Node* node, const std::function<void(engine::Ref*)>& listener);
    ~BgSegment();
    BgSegment(const BgSegment&) = delete;
    BgSegment& operator=(const BgSegment&) = delete;

    // Applies _firstLevel to the buttons when it changed (or always with force) and restarts
    // ambient animations that stopped.
    void refresh(bool force);
    // Map units: content height × vertical scale; a button's stone position × scale.
    float getHeight() const;
    float getButtonPosX(int i) const;
    float getButtonPosY(int i) const;
    int getButtonCount() const { return _buttons.size(); }

    int index = 0;
    int _shownFirstLevel = 0;
    int _firstLevel = 0;
    engine::Node* node = nullptr;
    pro::List<LevelButton*> _buttons{8};
    pro::List<Animation> _animations{8};
};
