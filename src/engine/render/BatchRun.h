// BatchRun: what a run of draws adds to a frame, as a renderer that only counts batches
// sees it (NullRenderer). Nodes keep the run of a subtree that has not changed, so the
// counting renderer adds it again without walking the subtree (see NullRenderer.h).
#pragma once

#include <cstdint>

namespace engine {

class Texture2D;

enum class BlendMode : uint8_t {
    Normal,    // premultiplied "over": src + dst·(1 − src alpha)
    Additive,  // src + dst
};

struct BatchRun {
    int drawCalls = 0;  // when no batch is open before the run
    int triangles = 0;
    bool submits = false;      // anything at all was drawn
    bool breaksFirst = false;  // a clip closed the batch before the first draw
    bool openAtEnd = false;    // the last draw's batch is still open at the end
    bool cacheable = true;     // every part of it said its draws can be kept
    const Texture2D* firstTexture = nullptr;
    BlendMode firstBlend = BlendMode::Normal;
    const Texture2D* lastTexture = nullptr;
    BlendMode lastBlend = BlendMode::Normal;
};

}  // namespace engine
