#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Behaviour;

// What a suspended routine waits for before the scheduler resumes it.
struct RoutineWait {
    enum class Kind { NextFrame, Seconds, Frames, EndOfFrame, Until };
    Kind kind = Kind::NextFrame;
    double until = 0;                 // engine time, for Seconds
    std::int64_t frame = 0;           // frame count, for Frames
    std::function<bool()> predicate;  // for Until
};

// A resumable sequence stepped once per frame: a C++20 coroutine that co_awaits waits or other routines.
// Lazily started: nothing runs until a behaviour starts it (or another routine awaits it).
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::coroutine_handle<promise_type> child;         // the routine this one awaits
        std::coroutine_handle<promise_type> continuation;  // the routine awaiting this one
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Final {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept {
                    auto parent = self.promise().continuation;
                    if (parent) return parent;
                    return std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Final{};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle GetHandle() const { return handle_; }

    // Awaiting a routine runs it at once and resumes the awaiting one when it ends.
    auto operator co_await() && {
        struct Awaiter {
            Routine child;
            bool await_ready() const noexcept { return child.Done(); }
            std::coroutine_handle<> await_suspend(Handle parent) noexcept {
                parent.promise().child = child.handle_;
                child.handle_.promise().continuation = parent;
                return child.handle_;
            }
            void await_resume() {
                if (auto* promise = child.handle_ ? &child.handle_.promise() : nullptr) {
                    if (promise->error) std::rethrow_exception(promise->error);
                }
            }
        };
        return Awaiter{std::move(*this)};
    }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies a started routine on its host.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
// Suspends the awaiting routine with the given wait.
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle self) noexcept {
        self.promise().wait = std::move(wait);
        self.promise().child = {};
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes on the first frame at or after the engine time plus seconds (never in the same frame).
detail::WaitAwaiter WaitForSeconds(double seconds);
// Resumes on the next frame.
detail::WaitAwaiter WaitFrame();
// Resumes after this frame is drawn.
detail::WaitAwaiter WaitForEndOfFrame();
// Resumes on the first frame, from the next one on, when the predicate holds.
detail::WaitAwaiter WaitUntil(std::function<bool()> predicate);

}  // namespace engine
