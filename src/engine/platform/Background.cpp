#include "engine/platform/Background.h"

#include <thread>

namespace engine {

// The thread is detached, so callers cannot join the job.
void runInBackground(std::function<void()> job) {
    std::thread(std::move(job)).detach();
}

}  // namespace engine
