// PendingPixels: the pixels of a deferred texture while TextureCache's decoding thread works
// on them. Shared by the texture and the thread's queue; every field is guarded by `mutex`.
//
// A job starts Queued. The decoding thread that takes it sets Decoding and then Ready (with
// the decoded image, empty when the file failed, and which of its texels are opaque, so the
// main thread does not scan the pixels again). The main thread claims it: a Queued job
// it decodes itself (the thread then skips it), a Decoding one it waits for, a Ready one it
// takes. Only pixels cross threads: GL uploads and everything else stay on the main thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

struct PendingPixels {
    enum class State { Queued, Decoding, Ready, Claimed };
    std::mutex mutex;
    std::condition_variable ready;
    State state = State::Queued;
    std::string file;            // the full path, resolved on the main thread
    bool premultiplied = false;  // the file stores colours multiplied by alpha
    Image image;
    std::vector<uint64_t> opaqueBits;  // Texture2D::opaqueBitsOf(image's pixels)
};

}  // namespace engine
