#pragma once
// Task: a move-only `void()` callable for handing work to another thread. A closure of up to
// kInlineBytes (a few pointers and numbers, a string, a vector) lives inside the task itself, so
// making, moving and running one allocates nothing; a bigger one, or one whose move may throw, is
// kept on the heap. A closure that is trivially copyable moves as plain bytes.
//
// Not thread-safe by itself: one thread at a time owns a task (the main-thread queue hands them over
// under its lock, or through its lane).

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

// One closure waiting to run, stored inline when it is small.
class Task {
public:
    static constexpr std::size_t kInlineBytes = 56; // with the operations' pointer, one 64-byte line

    Task() = default;
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Task> &&
                                                      std::is_invocable_r_v<void, std::decay_t<F>&>>>
    Task(F&& closure) { // NOLINT: converting, so a lambda can be passed where a task is asked for
        using Closure = std::decay_t<F>;
        if constexpr (fitsInline<Closure>()) {
            ::new (static_cast<void*>(storage_)) Closure(std::forward<F>(closure));
            ops_ = &kInlineOps<Closure>;
        } else {
            auto held = std::make_unique<Closure>(std::forward<F>(closure));
            ::new (static_cast<void*>(storage_)) Closure*(held.release());
            ops_ = &kHeapOps<Closure>;
        }
    }
    Task(Task&& other) noexcept { takeFrom(other); }
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            takeFrom(other);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    // Runs the closure; it stays in the task until the task goes.
    void operator()() {
        assert(ops_ && "running an empty task");
        ops_->run(storage_);
    }
    // Whether a closure of this type is stored inside the task (no allocation).
    template <typename Closure> static constexpr bool fitsInline() {
        return sizeof(Closure) <= kInlineBytes && alignof(Closure) <= alignof(std::max_align_t) &&
               std::is_nothrow_move_constructible_v<Closure>;
    }

private:
    struct Ops {
        void (*run)(void* storage);
        // Moves the closure at `from` into the raw storage `to` and ends it at `from`; null when
        // copying the storage's bytes does that.
        void (*relocate)(void* from, void* to) noexcept;
        void (*destroy)(void* storage) noexcept; // null when there is nothing to end
    };

    template <typename Closure> static constexpr bool kPlainBytes =
        std::is_trivially_copyable_v<Closure> && std::is_trivially_destructible_v<Closure>;

    template <typename Closure> static Closure& inlineClosure(void* storage) {
        return *std::launder(static_cast<Closure*>(storage));
    }
    template <typename Closure> static Closure& heapClosure(void* storage) {
        return **std::launder(static_cast<Closure**>(storage));
    }

    template <typename Closure> static constexpr Ops kInlineOps{
        [](void* storage) { inlineClosure<Closure>(storage)(); },
        kPlainBytes<Closure> ? nullptr
                             : +[](void* from, void* to) noexcept {
                                   Closure& moved = inlineClosure<Closure>(from);
                                   ::new (to) Closure(std::move(moved));
                                   moved.~Closure();
                               },
        kPlainBytes<Closure> ? nullptr : +[](void* storage) noexcept { inlineClosure<Closure>(storage).~Closure(); },
    };
    // The storage holds the pointer, which moves as plain bytes.
    template <typename Closure> static constexpr Ops kHeapOps{
        [](void* storage) { heapClosure<Closure>(storage)(); },
        nullptr,
        [](void* storage) noexcept { delete &heapClosure<Closure>(storage); },
    };

    void takeFrom(Task& other) noexcept {
        ops_ = std::exchange(other.ops_, nullptr);
        if (!ops_) return;
        if (ops_->relocate)
            ops_->relocate(other.storage_, storage_);
        else
            std::memcpy(storage_, other.storage_, kInlineBytes);
    }
    void reset() noexcept {
        if (ops_ && ops_->destroy) ops_->destroy(storage_);
        ops_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char storage_[kInlineBytes];
    const Ops* ops_ = nullptr;
};

} // namespace engine
