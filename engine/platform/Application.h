#pragma once
// Application: the game's delegate — told when it has launched, and when it goes to the background
// and comes back.
//
// The director calls the background and foreground hooks from Director::enterBackground and
// enterForeground: the window backend when the window is minimised or hidden and when it is shown
// again (not when it only loses the focus), scripted input in headless runs. The delegate decides what
// that means (the game pauses the director and silences its effects). Each hook runs once per change:
// a second enterBackground while already in the background calls nothing.
//
// Main thread only. The program owns its delegate; the director only points at it.

namespace engine {

// The game's entry points called by the engine.
class Application {
public:
    virtual ~Application() = default;

    // Sets up the first scene; false stops the program before the first frame.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

} // namespace engine
