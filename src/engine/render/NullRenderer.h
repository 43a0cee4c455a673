// NullRenderer: the renderer of headless runs (tests, the bot, --headless).
//
// It draws nothing but keeps the contract: frames begin and end in pairs (asserted), clips
// and scissors are balanced (asserted), and it counts batches by the same rule as the GLES2
// renderer (a new batch on a change of texture, blend mode or clip), so tests can check
// batching without a GL context. It counts frames and remembers the surface size so tests
// can check that the Director drove it. It needs no geometry: nodes hand it counts with null
// vertex data, so headless frames build no quads and compute no transforms.
//
// Runs: a subtree whose submissions follow from the tree alone (plain nodes, sprites,
// labels) is recorded once as a BatchRun and counted again from it in later frames until
// something in it changes (Node keeps the runs). Composing runs gives exactly the counts of
// submitting everything again: only the first submission of a run can join the batch open
// before it.
#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    NullRenderer() {
        _needsGeometry = false;
        _counter = this;
    }

    // Remembers the surface size; a frame must not already be open.
    void beginFrame(int pixelWidth, int pixelHeight) override;
    // Closes the frame opened by beginFrame and counts it.
    void endFrame() override;
    // Batches the last finished frame would have needed.
    int drawCallsLastFrame() const override { return _lastDrawCalls; }

    void drawQuads(Texture2D* texture, BlendMode blend, const Quad* quads, int count) override;
    void drawTriangles(Texture2D* texture, BlendMode blend, const Vertex* vertices, int vertexCount,
                       const uint16_t* indices, int indexCount) override;

    void pushStencilClip(bool inverted, float alphaThreshold) override;
    void endStencilShape() override;
    void popStencilClip() override;
    void pushScissor(const Rect& pixels) override;
    void popScissor() override;

    // Frames completed so far.
    long getFrameCount() const { return _frames; }
    int getPixelWidth() const { return _frameWidth; }
    int getPixelHeight() const { return _frameHeight; }
    bool isInFrame() const { return _inFrame; }
    // Triangles queued this frame (a quad counts as two).
    int trianglesThisFrame() const { return _triangles; }
    int stencilDepth() const { return _stencilDepth; }
    int scissorDepth() const { return _scissorDepth; }

    // ---- what a part of the scene submits, kept so unchanged parts need no walk -------
    // The counting state a recording set aside, restored by endRun.
    struct RunStart {
        BatchRun outer;
        bool open;
        const Texture2D* texture;
        BlendMode blend;
        int drawCalls;
        int triangles;
    };
    // Starts recording: what is submitted until endRun becomes one BatchRun.
    RunStart beginRun();
    // Ends the recording begun by `start`, adds it to the frame as submitRun would, and
    // returns it.
    BatchRun endRun(const RunStart& start);
    // Counts a recorded run again, as if its submissions were made once more.
    void submitRun(const BatchRun& run);
    // A part of the scene whose submissions depend on more than the tree (clips, widgets,
    // particles) is being drawn: the run recorded around it cannot be kept.
    void markUncacheable() { _run.cacheable = false; }
    // Around a node's draw(): Node's, Sprite's and Label's draws note that they submit only
    // what the tree says; any other draw leaves the run around it uncacheable.
    void expectTreeDraw() { _treeDraw = false; }
    void noteTreeDraw() { _treeDraw = true; }
    void checkTreeDraw() {
        if (!_treeDraw)
            markUncacheable();
    }

private:
    void submit(Texture2D* texture, BlendMode blend, int triangles);
    void breakBatch() {
        _batchOpen = false;
        if (!_run.submits)
            _run.breaksFirst = true;
    }

    long _frames = 0;
    bool _inFrame = false;
    int _drawCalls = 0;
    int _lastDrawCalls = 0;
    int _triangles = 0;
    int _stencilDepth = 0;
    int _scissorDepth = 0;
    bool _batchOpen = false;
    const Texture2D* _texture = nullptr;
    BlendMode _blend = BlendMode::Normal;
    BatchRun _run;  // of the recording under way (or of the frame so far)
    bool _treeDraw = false;
};

}  // namespace engine
