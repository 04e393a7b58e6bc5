/*
 * Logs unobserved task errors and completes delay tasks through the main-thread dispatcher.
 */
#include "engine/task.h"

#include "engine/log.h"

namespace eng {

namespace detail {
void LogUnobservedTaskError(std::exception_ptr e) {
    Log::Exception(e);
}
}  // namespace detail

Task<void> Delay(double seconds) {
    TaskCompletionSource<void> src;
    // The captured copy of src keeps the task from being abandoned on return.
    MainThreadDispatcher::RunAfter(seconds, [src] { src.TrySetResult(); });
    return src.task();
}

}  // namespace eng
