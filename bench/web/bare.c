/* The reference for the web build's start-up: an emscripten page that only clears a WebGL
   canvas once and marks that frame, with nothing of the game in it. */
#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

static int frame(double time, void* user) {
    (void)time;
    (void)user;
    glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EM_ASM({ performance.mark("gemlore-first-frame"); });
    return 0; /* one frame */
}

int main(void) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.stencil = 1;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context("#canvas", &attrs);
    emscripten_webgl_make_context_current(gl);
    emscripten_request_animation_frame(frame, 0);
    return 0;
}
