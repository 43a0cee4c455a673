// Sprite: a node that shows one sprite frame (a sheet frame or a whole image).
//
// Factories return null (with a log line) when neither a sheet frame nor an image file of
// the name exists. The content size is the frame's untrimmed size; a different content
// size stretches the picture. The quad is tinted by the displayed colour and opacity.
// The sprite retains its frame; setSpriteFrame with an unknown name keeps the old one.
#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    // An empty sprite (draws nothing until it gets a frame).
    static Sprite* create();
    // From an image file; a sheet frame of that name is taken when no file has it.
    static Sprite* create(const std::string& file);
    // From a sheet frame; the image file of that path is the fallback.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithSpriteFrameName(const std::string& name);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows another frame and takes its size; a null frame is ignored.
    void setSpriteFrame(SpriteFrame* frame);
    // By name (frame first, then image file); false and unchanged when neither exists.
    bool setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const { return _frame; }
    Texture2D* getTexture() const { return _frame ? _frame->getTexture() : nullptr; }

    void setFlippedX(bool flipped) { _flipX = flipped; }
    void setFlippedY(bool flipped) { _flipY = flipped; }
    bool isFlippedX() const { return _flipX; }
    bool isFlippedY() const { return _flipY; }
    void setBlendMode(BlendMode blend) {
        if (blend == _blend)
            return;
        _blend = blend;
        markBatchesChanged();
    }
    BlendMode getBlendMode() const { return _blend; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;
    // The quad draw() would submit (node space → `transform`); false for an empty sprite.
    bool buildQuad(const AffineTransform& transform, Quad& quad) const;

protected:
    Sprite() = default;
    ~Sprite() override;
    // Autoreleases `s`, or deletes it when its init failed.
    static Sprite* finish(Sprite* s, bool ok);

    SpriteFrame* _frame = nullptr;
    bool _flipX = false;
    bool _flipY = false;
    BlendMode _blend = BlendMode::Normal;
};

}  // namespace engine
