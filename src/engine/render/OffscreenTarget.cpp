/*
 * Sets up a window and a GLES2 renderer for drawing off screen and lends the renderer to the
 * Director for as long as the target lives. create() gives null as soon as one of the two fails,
 * before the Director is touched.
 */
#include "engine/render/OffscreenTarget.h"

#include <GLES2/gl2.h>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/render/Image.h"

namespace engine {

std::unique_ptr<OffscreenTarget> OffscreenTarget::create(int pixelWidth, int pixelHeight) {
    SdlWindow::useOffscreenDriver();
    WindowConfig config;
    config.width = pixelWidth;
    config.height = pixelHeight;
    config.hidden = true;
    config.resizable = false;
    std::unique_ptr<OffscreenTarget> t(new OffscreenTarget());
    t->_window = SdlWindow::create(config);
    if (!t->_window)
        return nullptr;
    t->_renderer = GLES2Renderer::create();
    if (!t->_renderer)
        return nullptr;
    // The size the window reports is used from here on, not the size asked for.
    t->_window->getDrawableSize(t->_width, t->_height);
    Director* d = Director::getInstance();
    d->setFrameSize(float(t->_width), float(t->_height));
    d->setRenderer(t->_renderer.get());
    return t;
}

OffscreenTarget::~OffscreenTarget() {
    if (Director* d = Director::peekInstance()) {
        // Another renderer may have been set since; only this target's own is taken away, so the
        // Director keeps no dangling pointer.
        if (d->getRenderer() == _renderer.get())
            d->setRenderer(nullptr);
    }
    _renderer.reset();
    _window.reset();
}

void OffscreenTarget::finishFrame() const {
    glFinish();
}

bool OffscreenTarget::savePNG(const std::string& path) const {
    std::vector<uint8_t> pixels = capture();
    // The frame drawn, which is smaller than the target when the game keeps its shape.
    return Image::savePNG(path, _renderer->getFrameWidth(), _renderer->getFrameHeight(),
                          pixels.data());
}

}  // namespace engine
