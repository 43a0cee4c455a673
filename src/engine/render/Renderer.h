// Renderer: the drawing backend behind the scene graph.
//
// The Director calls beginFrame() with the window's size in pixels, visits the running scene
// (each node's draw() calls into the renderer with its node-to-pixel transform, y up,
// origin at the bottom left) and calls endFrame(). Implementations: NullRenderer (draws
// nothing; tests and the headless bot) and the GLES2 renderer. Drawing primitives (textured
// quads, clipping) are added here as the nodes that need them arrive.
#pragma once

namespace engine {

class Renderer {
public:
    virtual ~Renderer() = default;

    // Starts a frame for a drawing surface of this many pixels.
    virtual void beginFrame(int pixelWidth, int pixelHeight) = 0;
    // Finishes the frame (flushes batches, presents).
    virtual void endFrame() = 0;
    // Number of draw calls the last finished frame needed.
    virtual int drawCallsLastFrame() const = 0;
};

}  // namespace engine
