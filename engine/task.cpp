#include "engine/task.h"

#include "engine/log.h"

namespace eng {

namespace detail {
void LogUnobservedTaskError(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        Log::Exception(ex);
    } catch (...) {
        Log::Error("a task failed with an unknown error nobody awaited");
    }
}
}  // namespace detail

Task<void> Delay(double seconds) {
    TaskCompletionSource<void> src;
    MainThreadDispatcher::RunAfter(seconds, [src] { src.TrySetResult(); });
    return src.task();
}

}  // namespace eng
