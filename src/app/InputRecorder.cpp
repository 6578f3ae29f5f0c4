/*
 * Turns the director's input notifications into script lines and appends them to one open file.
 * Recorders come from open(), which reports a failure as text; attach() installs two observers
 * that both end in write(). The observers hold a bare this pointer, so detach() must run before
 * the recorder is destroyed.
 */
#include "app/InputRecorder.h"

#include "app/InputScript.h"
#include "engine/director/Director.h"

#include <cerrno>
#include <cstring>

namespace oremarsh {

std::unique_ptr<InputRecorder> InputRecorder::open(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "--record '" + path + "' cannot be written: " + std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it. From here on the recorder
    // owns the file and closes it in its destructor.
    auto recorder = std::unique_ptr<InputRecorder>(new InputRecorder(file));
    recorder->write("# recorded by oremarsh --record; replay with: oremarsh --headless --input FILE");
    return recorder;
}

InputRecorder::~InputRecorder() {
    std::fclose(file_);
}

void InputRecorder::attach(engine::Director& director) {
    using Kind = ScriptedEvent::Kind;
    director.setInputObservers(
        [this](std::uint64_t frame, const engine::InputEvent& input) {
            write(scriptLine({frame, Kind::Input, input, {}}));
        },
        [this](std::uint64_t frame, bool inBackground) {
            write(scriptLine({frame, inBackground ? Kind::Background : Kind::Foreground, {}, {}}));
        });
}

void InputRecorder::detach(engine::Director& director) {
    director.setInputObservers(nullptr, nullptr);
}

void InputRecorder::write(const std::string& line) {
    if (line.empty()) return; // an event no script line can carry
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

} // namespace oremarsh
