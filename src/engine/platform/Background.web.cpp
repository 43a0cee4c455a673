// The web page runs without threads: a background job runs at once, on the main thread.
#include "engine/platform/Background.h"

namespace engine {

void runInBackground(std::function<void()> job) {
    job();
}

}  // namespace engine
