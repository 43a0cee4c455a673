// NullRenderer: the do-nothing backend; see the header.
#include "engine/render/NullRenderer.h"

#include <cassert>

namespace engine {

void NullRenderer::beginFrame(int pixelWidth, int pixelHeight) {
    assert(!_inFrame && "beginFrame() twice without endFrame()");
    _inFrame = true;
    _width = pixelWidth;
    _height = pixelHeight;
}

void NullRenderer::endFrame() {
    assert(_inFrame && "endFrame() without beginFrame()");
    _inFrame = false;
    ++_frames;
}

}  // namespace engine
