// ArtLoader: the one place where the board turns asset names into node trees.
//
// Pieces, borders, tiles, belts and effects are drawn from layout files (".csb": a node
// tree plus a timeline of named animations), sprite-sheet frames, particle files and
// bitmap fonts. Every board class asks this loader instead of the engine directly, so the
// way art is loaded can change in one file. A missing file never stops the board: the
// loader logs one line and hands back an empty stand-in node of the same shape (a layout
// stand-in has the children "root" and "body", and "body" has "body" and "label"), so
// the game logic runs the same with or without art (tests, the headless bot).
//
// Nodes come back autoreleased, like every engine factory.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "game/rules/Setup.h"

// A stand-in for a text label while no font is loaded; keeps its text.
class ArtTextNode : public engine::Node {
public:
    static ArtTextNode* create();
    std::string text;
};

// A stand-in for a sprite while no frame is loaded; keeps its frame name.
class ArtFrameNode : public engine::Node {
public:
    static ArtFrameNode* create();
    std::string frame;
};

class ArtLoader {
public:
    // The whole node tree of a layout file.
    static engine::Node* loadLayout(const std::string& file);
    // The child `name` of a layout file's tree, detached from it.
    static engine::Node* loadLayoutChild(const std::string& file, const std::string& name);
    // A sprite of the sprite-sheet frame (or image file) `frame`.
    static engine::Node* createSprite(const std::string& frame);
    // Shows another frame on a sprite made by createSprite.
    static void setSpriteFrame(engine::Node* sprite, const std::string& frame);
    // Plays the animation `animation` of the layout `file`'s timeline on `target` (an empty
    // name plays the whole timeline from `startFrame`); onEnd runs when a non-looping
    // animation ends.
    static void playTimeline(engine::Node* target, const std::string& file,
                             const std::string& animation, bool loop,
                             const std::function<void()>& onEnd = nullptr, int startFrame = 0);
    // Number of frames of a layout file's timeline (0 when it has none).
    static int timelineDuration(const std::string& file);
    // Frames of the named animation of a layout file's timeline; none when the file or the
    // animation is missing.
    static std::optional<int> animationFrames(const std::string& file, const std::string& name);
    // The durations the rules take from the art (game/rules/Setup.h): a butterfly's death,
    // the in-level screen's notices, the hammer's blow; what is missing counts as no art.
    static rules::Timings rulesTimings();
    // A particle system from a particle file. It carries kParticleZOrder, so that on the
    // effects layer the particles draw together, before the layout effects: each particle
    // file has a texture of its own, and mixed in between the effects every one of them
    // would cost two extra draw calls. Before, not after: a piece shows its particles just
    // before its layout effect, which thus still lies over them (its flash lights the chips).
    static engine::Node* createParticle(const std::string& file);
    static constexpr int kParticleZOrder = -1;
    // A centred bitmap-font label.
    static engine::Node* createLabel(const std::string& font, const std::string& text);
    static void setLabelText(engine::Node* label, const std::string& text);
    static std::string getLabelText(const engine::Node* label);
    // A node that draws its children only where `stencil` draws.
    static engine::Node* createClippingNode(engine::Node* stencil);
    // Adds a sprite sheet's frames to the frame cache.
    static void addSpriteSheet(const std::string& plist);
};

// Moves `node` under `parent` (z-order z) without letting it be destroyed on the way.
void reparentNode(engine::Node* node, engine::Node* parent, int z);
