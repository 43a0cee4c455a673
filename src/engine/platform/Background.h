// Background work: a job that may run off the main thread.
//
// On the desktop each job gets a thread of its own (detached), so a long job such as
// unpacking a downloaded archive never holds up a frame. A platform without threads (the web
// page) runs the job at once on the calling thread. Either way a job reports back through
// state it shares with the main thread under its own lock, never by touching the scene.
#pragma once

#include <functional>

namespace engine {

// Runs `job` in the background where the platform can, else at once.
void runInBackground(std::function<void()> job);

}  // namespace engine
