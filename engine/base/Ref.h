#pragma once
// Ref and RefPtr: intrusive reference counting for nodes, actions and textures.
//
// Ownership rules: a parent node keeps its children, a running action is kept by the action manager,
// a cached texture by its cache; anything else that keeps an object alive holds a RefPtr. Counts are
// touched on the main thread only (textures cross threads only before they are published).

#include <cassert>
#include <cstdint>
#include <utility>

namespace engine {

// The base of every counted object; it deletes itself when the last keeper releases it.
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++count_; }
    void release() {
        assert(count_ > 0);
        if (--count_ == 0) delete this;
    }
    std::uint32_t referenceCount() const { return count_; }

protected:
    virtual ~Ref() = default;

private:
    std::uint32_t count_ = 0;
};

// A counted pointer: keeps its object alive while it points at it.
template <typename T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : ptr_(object) { retainPtr(); }
    RefPtr(const RefPtr& other) : ptr_(other.ptr_) { retainPtr(); }
    RefPtr(RefPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <typename U> RefPtr(const RefPtr<U>& other) : ptr_(other.get()) { retainPtr(); }
    ~RefPtr() { releasePtr(); }

    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& other) noexcept { std::swap(ptr_, other.ptr_); }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.ptr_ == b.ptr_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.ptr_ == b; }

private:
    void retainPtr() {
        if (ptr_) ptr_->retain();
    }
    void releasePtr() {
        if (ptr_) ptr_->release();
    }

    T* ptr_ = nullptr;
};

// The one way to create a counted object: make<Sprite>(...) returns the only owner.
template <typename T, typename... Args> RefPtr<T> make(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

template <typename T, typename U> RefPtr<T> static_pointer_cast(const RefPtr<U>& p) {
    return RefPtr<T>(static_cast<T*>(p.get()));
}

} // namespace engine
