#pragma once
// Asynchronous tasks with await (C++20 coroutines).
//
//   eng::Task<int> LoadCount() {
//       co_await eng::Delay(0.5);          // 0.5 s on the one clock's real time
//       int n = co_await SomeOtherTask();  // resumes on the main thread
//       co_return n + 1;
//   }
//
// Rules:
//  - A task coroutine starts at once, on the caller's thread, and runs until
//    its first await of something not yet done.
//  - Awaiting a task that has already completed goes on at once, without
//    leaving the current frame.
//  - Otherwise the awaiting coroutine resumes on the main thread, through the
//    main-thread dispatch queue, in a later drain; waiters of one task resume
//    in the order they began to wait, whatever thread completed the task.
//  - An exception thrown inside a task coroutine completes the task as
//    faulted; awaiting it (or Result) rethrows. A faulted task whose error
//    nobody looked at is logged as an exception when the task is dropped.
//  - A task that can never complete (its coroutine destroyed while waiting,
//    or its completion source dropped) drops its waiters: coroutines waiting
//    on it are destroyed, not resumed, so nothing dangles or leaks.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/dispatch.h"

namespace eng {

template <class T = void>
class Task;

namespace detail {

// Owns a suspended coroutine until it is resumed; dropping it unresumed
// destroys the coroutine's frame.
class ResumeToken {
  public:
    explicit ResumeToken(std::coroutine_handle<> h) : h_(h) {}
    ResumeToken(const ResumeToken&) = delete;
    ResumeToken& operator=(const ResumeToken&) = delete;
    ~ResumeToken() {
        if (h_) h_.destroy();
    }
    void Resume() {
        if (auto h = std::exchange(h_, {})) h.resume();
    }

  private:
    std::coroutine_handle<> h_;
};

void LogUnobservedTaskError(std::exception_ptr e);

template <class T>
using TaskValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
class TaskState : public std::enable_shared_from_this<TaskState<T>> {
  public:
    using Waiter = std::function<void(const std::shared_ptr<TaskState>&)>;

    ~TaskState() {
        if (error_ && !observed_) LogUnobservedTaskError(error_);
    }

    bool Done() const {
        std::lock_guard lock(m_);
        return done_;
    }
    bool Faulted() const {
        std::lock_guard lock(m_);
        return done_ && error_ != nullptr;
    }
    std::exception_ptr Error() {
        std::lock_guard lock(m_);
        observed_ = true;
        return error_;
    }
    // Rethrows the error of a faulted task; only valid once done.
    TaskValue<T>& Value() {
        std::lock_guard lock(m_);
        observed_ = true;
        if (!done_) throw std::logic_error("task result read before the task completed");
        if (error_) std::rethrow_exception(error_);
        return *value_;
    }

    template <class V>
    bool SetValue(V&& v) {
        std::vector<Waiter> ws;
        {
            std::lock_guard lock(m_);
            if (done_) return false;
            value_.emplace(std::forward<V>(v));
            done_ = true;
            ws.swap(waiters_);
        }
        Release(std::move(ws));
        return true;
    }
    bool SetError(std::exception_ptr e) {
        std::vector<Waiter> ws;
        {
            std::lock_guard lock(m_);
            if (done_) return false;
            error_ = std::move(e);
            done_ = true;
            ws.swap(waiters_);
        }
        Release(std::move(ws));
        return true;
    }
    // The task will never complete: its waiters are dropped.
    void Abandon() {
        std::vector<Waiter> ws;
        {
            std::lock_guard lock(m_);
            if (done_) return;
            ws.swap(waiters_);
        }
        // Destroyed here, outside the lock.
    }
    // Runs `w` on the main thread once the task is done (in a later drain).
    void AddWaiter(Waiter w) {
        {
            std::lock_guard lock(m_);
            if (!done_) {
                waiters_.push_back(std::move(w));
                return;
            }
        }
        Post(std::move(w));
    }

  private:
    void Release(std::vector<Waiter> ws) {
        for (auto& w : ws) Post(std::move(w));
    }
    void Post(Waiter w) {
        MainThreadDispatcher::Enqueue([w = std::move(w), self = this->shared_from_this()] { w(self); });
    }

    mutable std::mutex m_;
    bool done_ = false;
    bool observed_ = false;
    std::optional<TaskValue<T>> value_;
    std::exception_ptr error_;
    std::vector<Waiter> waiters_;
};

template <class T>
struct TaskPromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    ~TaskPromiseBase() {
        // Destroyed before completing: the frame was dropped while waiting.
        if (state) state->Abandon();
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->SetError(std::current_exception()); }
};

template <class T>
struct TaskPromise : TaskPromiseBase<T> {
    Task<T> get_return_object();
    template <class V>
    void return_value(V&& v) {
        this->state->SetValue(std::forward<V>(v));
    }
};
template <>
struct TaskPromise<void> : TaskPromiseBase<void> {
    Task<void> get_return_object();
    void return_void() { this->state->SetValue(std::monostate{}); }
};

}  // namespace detail

template <class T>
class Task {
  public:
    using promise_type = detail::TaskPromise<T>;
    using State = detail::TaskState<T>;

    Task() = default;
    explicit Task(std::shared_ptr<State> s) : s_(std::move(s)) {}

    bool Valid() const { return s_ != nullptr; }
    bool IsCompleted() const { return s_ && s_->Done(); }
    bool IsFaulted() const { return s_ && s_->Faulted(); }
    bool IsCompletedSuccessfully() const { return IsCompleted() && !IsFaulted(); }
    std::exception_ptr Exception() const { return s_ ? s_->Error() : nullptr; }

    // The value of a completed task; rethrows its error. Throws
    // std::logic_error while the task is still running.
    decltype(auto) Result() const {
        if constexpr (std::is_void_v<T>) {
            s_->Value();
        } else {
            return static_cast<const T&>(s_->Value());
        }
    }

    // Calls `fn` with this task on the main thread once it is done (in a
    // later drain, also when it is done already).
    void ContinueWith(std::function<void(Task)> fn) const {
        if (!s_ || !fn) return;
        s_->AddWaiter([fn = std::move(fn)](const std::shared_ptr<State>& s) { fn(Task(s)); });
    }

    static Task FromResult(detail::TaskValue<T> v = {}) {
        auto s = std::make_shared<State>();
        s->SetValue(std::move(v));
        return Task(std::move(s));
    }
    static Task FromException(std::exception_ptr e) {
        auto s = std::make_shared<State>();
        s->SetError(std::move(e));
        return Task(std::move(s));
    }

    struct Awaiter {
        std::shared_ptr<State> s;
        bool await_ready() const { return s->Done(); }
        void await_suspend(std::coroutine_handle<> h) const {
            auto token = std::make_shared<detail::ResumeToken>(h);
            s->AddWaiter([token](const std::shared_ptr<State>&) { token->Resume(); });
        }
        decltype(auto) await_resume() const {
            if constexpr (std::is_void_v<T>) {
                s->Value();
            } else {
                return T(s->Value());
            }
        }
    };
    Awaiter operator co_await() const { return Awaiter{s_}; }

    const std::shared_ptr<State>& state() const { return s_; }

  private:
    std::shared_ptr<State> s_;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() {
    return Task<T>(this->state);
}
inline Task<void> TaskPromise<void>::get_return_object() {
    return Task<void>(this->state);
}
}  // namespace detail

// Completes a task from outside a coroutine, on any thread (an SDK callback).
// When the last copy of a source is dropped before it completed its task, the
// task is abandoned (see above).
template <class T = void>
class TaskCompletionSource {
  public:
    TaskCompletionSource() : guard_(std::make_shared<Guard>()) {}

    Task<T> task() const { return Task<T>(guard_->state); }
    bool TrySetResult(detail::TaskValue<T> v = {}) const { return guard_->state->SetValue(std::move(v)); }
    bool TrySetException(std::exception_ptr e) const { return guard_->state->SetError(std::move(e)); }
    void SetResult(detail::TaskValue<T> v = {}) const { TrySetResult(std::move(v)); }
    void SetException(std::exception_ptr e) const { TrySetException(std::move(e)); }

  private:
    struct Guard {
        std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
        ~Guard() { state->Abandon(); }
    };
    std::shared_ptr<Guard> guard_;
};

// Completes after `seconds` of the one clock's real time (drained on the main
// thread; in fixed mode exactly after the frames that cover it).
Task<void> Delay(double seconds);

// True once `t` completes (normally or not) within `seconds`; false when the
// time runs out first. `t` itself goes on either way.
template <class T>
Task<bool> WithTimeout(const Task<T>& t, double seconds) {
    TaskCompletionSource<bool> src;
    t.ContinueWith([src](Task<T>) { src.TrySetResult(true); });
    MainThreadDispatcher::RunAfter(seconds, [src] { src.TrySetResult(false); });
    return src.task();
}

// `co_await eng::NextDrain{}`: resumes in the next drain of the main-thread
// queue (also moves a coroutine from a worker thread to the main thread).
struct NextDrain {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        auto token = std::make_shared<detail::ResumeToken>(h);
        MainThreadDispatcher::Enqueue([token] { token->Resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace eng
