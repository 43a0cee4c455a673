/*
 * Holds one process-wide window pointer, unowned, null until setCurrent() stores one.
 */
#include "engine/platform/Window.h"

namespace engine {
namespace {

Window* s_current = nullptr;

}  // namespace

Window* Window::current() {
    return s_current;
}

void Window::setCurrent(Window* window) {
    s_current = window;
}

}  // namespace engine
