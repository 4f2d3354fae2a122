#pragma once

#include "Platform/System/KInstanceLock.h"
#include "Platform/System/KWindow.h"

#include <memory>
#include <string>

// The kit's application frame: owns the window, the state folder and the frame timing.
// A game derives from it and names itself through the four queries.
class KGame {
public:
    // The program's folder is the current folder at start: game data is looked up there.
    KGame();
    virtual ~KGame();
    KGame(const KGame&) = delete;
    KGame& operator=(const KGame&) = delete;

    virtual const char* getTitle() = 0;
    virtual const char* getSafeName() = 0;
    virtual const char* getCompanyFolder() = 0;
    virtual const char* getVersion() = 0;

    KWindow* getWindow() const { return window.get(); }
    const std::string& getStatePath() const { return statePath; }

    // Makes the state folder (company folder, then safe name) and logs it.
    bool makeStatePath();
    // False when another copy of the game holds the state folder's lock.
    bool checkSingleInstance();

    // One frame's timing: processes pending events, measures the frame and turns the time owed
    // into 10 ms update steps (stepsDue).
    void stepTiming();
    // The balance loses the frame's milliseconds (never below -200); every whole 10 ms owed is
    // one step and is paid back. Returns the steps.
    static int advanceTime(double& timeBalance, double frameMilliseconds);

    double timeBalance = 0;
    double frameMilliseconds = 0;
    int stepsDue = 0;

protected:
    std::unique_ptr<KWindow> window;
    std::string statePath;

private:
    KInstanceLock instanceLock_;
};
