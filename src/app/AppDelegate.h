#pragma once
// AppDelegate: the game's answers to the engine's launch, background and foreground.
// Main thread only; the program owns the one instance for the life of the process.

#include "engine/platform/Application.h"

// Starts the loading screen and silences the game while it is in the background.
class AppDelegate : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop and every effect; the music keeps its state.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop and resumes the music when music is on.
    void applicationWillEnterForeground() override;
};
