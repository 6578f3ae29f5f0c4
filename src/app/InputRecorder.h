#pragma once
// InputRecorder: writes what the player does (touches, keys, typed text, the game going to the
// background and back) to a file as an input script while the program runs (--record FILE), so that
// `--headless --input FILE` plays the same session again, frame for frame.
//
// Each line is written and flushed as it happens: a session that ends badly keeps what was done.
// Main thread only (the director tells it from its input step).

#include <cstdio>
#include <memory>
#include <string>

namespace engine {
class Director;
}

namespace oremarsh {

// The --record file of one run.
class InputRecorder {
public:
    // Opens (truncates) `path`; nullptr and `error` when it cannot be written.
    static std::unique_ptr<InputRecorder> open(const std::string& path, std::string& error);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Hears every event the director queues from now on; detach before the recorder goes.
    void attach(engine::Director& director);
    void detach(engine::Director& director);

private:
    explicit InputRecorder(std::FILE* file) : file_(file) {}
    void write(const std::string& line);

    std::FILE* file_; // owned
};

} // namespace oremarsh
