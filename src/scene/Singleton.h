#pragma once
// Singleton<T>: the one live instance of a class the game creates itself (the main scene).
// The constructor of T registers it and the destructor clears it, on the main thread. getInstance may
// be called from any thread (the host's purchase result comes on a thread of its own): the pointer is
// atomic. It is set when construction begins, so another thread may use the instance only once it is
// built (the host's result answers a purchase that the built scene started).

#include <atomic>
#include <cassert>

template <typename T> class Singleton {
public:
    static T* getInstance() { return instance_.load(std::memory_order_acquire); }

protected:
    explicit Singleton(T* self) {
        assert(!getInstance() && "a second instance of a single-instance class");
        instance_.store(self, std::memory_order_release);
    }
    ~Singleton() { instance_.store(nullptr, std::memory_order_release); }

private:
    inline static std::atomic<T*> instance_{nullptr};
};
