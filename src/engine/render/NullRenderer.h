// NullRenderer: the reference implementation of the Renderer contract that draws nothing.
//
// It is what tests and the headless bot run on: frames begin and end in pairs (asserted),
// nothing is drawn, so a frame costs only the scene walk. It counts frames and remembers
// the surface size so tests can check that the Director drove it.
#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    // Remembers the surface size; a frame must not already be open.
    void beginFrame(int pixelWidth, int pixelHeight) override;
    // Closes the frame opened by beginFrame and counts it.
    void endFrame() override;
    // Always 0: nothing is ever drawn.
    int drawCallsLastFrame() const override { return 0; }

    // Frames completed so far.
    long getFrameCount() const { return _frames; }
    int getPixelWidth() const { return _width; }
    int getPixelHeight() const { return _height; }
    bool isInFrame() const { return _inFrame; }

private:
    long _frames = 0;
    int _width = 0;
    int _height = 0;
    bool _inFrame = false;
};

}  // namespace engine
