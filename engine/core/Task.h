#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/MainThread.h"
#include "engine/core/Routine.h"

namespace engine {

template <class T>
class TaskSource;

namespace detail {

template <class T>
using TaskStored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// What a task's producer and its awaiters share. Touched only on the main thread.
template <class T>
struct TaskState {
    bool done = false;
    std::optional<TaskStored<T>> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> continuations;
    std::vector<std::function<void()>> callbacks;

    void Finish() {
        done = true;
        auto waiting = std::move(continuations);
        auto listeners = std::move(callbacks);
        for (auto& callback : listeners) callback();
        for (auto handle : waiting) handle.resume();
    }
};

template <class T>
struct TaskReturn {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    void return_value(T value) {
        state->value.emplace(std::move(value));
        state->Finish();
    }
};
template <>
struct TaskReturn<void> {
    std::shared_ptr<TaskState<void>> state = std::make_shared<TaskState<void>>();
    void return_void() {
        state->value.emplace();
        state->Finish();
    }
};

}  // namespace detail

// An asynchronous operation that finishes on the main thread. It is a coroutine type (started at once,
// it may co_await other tasks) and an awaitable: a routine awaiting it resumes on the frame after it
// finishes, another task resumes as soon as it finishes.
template <class T = void>
class [[nodiscard]] Task {
public:
    using State = detail::TaskState<T>;

    struct promise_type : detail::TaskReturn<T> {
        Task get_return_object() { return Task(this->state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void unhandled_exception() {
            this->state->error = std::current_exception();
            this->state->Finish();
        }
    };

    Task() = default;
    explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool Valid() const { return static_cast<bool>(state_); }
    bool IsDone() const { return state_ && state_->done; }
    bool Failed() const { return IsDone() && state_->error; }
    // The result once done; rethrows the task's failure.
    decltype(auto) Result() const {
        if (state_->error) std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*state_->value);
    }
    // Runs the callback when the task finishes (at once if it has).
    void OnDone(std::function<void()> callback) const {
        if (state_->done)
            callback();
        else
            state_->callbacks.push_back(std::move(callback));
    }

    bool await_ready() const noexcept { return !state_ || state_->done; }
    void await_suspend(Routine::Handle routine) const {
        RoutineWait wait;
        wait.kind = RoutineWait::Kind::Until;
        wait.predicate = [state = state_] { return state->done; };
        routine.promise().wait = std::move(wait);
        routine.promise().child = {};
    }
    void await_suspend(std::coroutine_handle<> awaiting) const { state_->continuations.push_back(awaiting); }
    decltype(auto) await_resume() const {
        if constexpr (std::is_void_v<T>) {
            if (state_ && state_->error) std::rethrow_exception(state_->error);
        } else {
            if (state_->error) std::rethrow_exception(state_->error);
            return std::move(*state_->value);
        }
    }

private:
    std::shared_ptr<State> state_;
};

// The producing side of a task, which may finish it from any thread: the result reaches the task on the
// main thread (at once when finished there).
template <class T = void>
class TaskSource {
public:
    TaskSource() : state_(std::make_shared<detail::TaskState<T>>()) {}

    Task<T> GetTask() const { return Task<T>(state_); }

    template <class... Value>
    void SetResult(Value&&... value) const {
        MainThread::Post(
            [state = state_, stored = detail::TaskStored<T>(std::forward<Value>(value)...)]() mutable {
                if (state->done) return;
                state->value.emplace(std::move(stored));
                state->Finish();
            });
    }
    void SetError(const std::exception_ptr& error) const {
        MainThread::Post([state = state_, error] {
            if (state->done) return;
            state->error = error;
            state->Finish();
        });
    }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

}  // namespace engine
