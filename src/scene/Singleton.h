#pragma once
// Singleton<T>: the one live instance of a class the game creates itself (the main scene).
// The constructor of T registers it and the destructor clears it; main thread only.

#include <cassert>

template <typename T> class Singleton {
public:
    static T* getInstance() { return instance_; }

protected:
    explicit Singleton(T* self) {
        assert(!instance_ && "a second instance of a single-instance class");
        instance_ = self;
    }
    ~Singleton() { instance_ = nullptr; }

private:
    inline static T* instance_ = nullptr;
};
