/*
 * Sets the base folder for game data, makes the state folder and turns frame times into fixed
 * update steps. makeStatePath has to run before checkSingleInstance, which locks the folder it
 * stored.
 */
#include "Platform/System/KGame.h"

#include "Platform/System/KLog.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KSystem.h"

#include <cmath>
#include <filesystem>

namespace {
constexpr double kBalanceFloor = -200.0;
constexpr double kStepMilliseconds = 10.0;
} // namespace

KGame::KGame() {
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    if (!error)
        KResource::setBaseFolder(folder);
}

KGame::~KGame() = default;

bool KGame::makeStatePath() {
    statePath = KSystem::makeStateFolder(getCompanyFolder(), getSafeName());
    if (statePath.empty())
        return false;
    KLog::print("Game: state path is %s", statePath.c_str());
    return true;
}

bool KGame::checkSingleInstance() {
    // Without a state folder there is nothing to lock; the game runs.
    if (statePath.empty() || instanceLock_.acquire(statePath))
        return true;
    KLog::print("Game: %s is already running", getSafeName());
    return false;
}

void KGame::stepTiming() {
    if (window) {
        window->processEvents();
        KRenderer::beginFrame();
        frameMilliseconds = window->getFrameTime();
    } else {
        // Without a window no frame is measured, so a call counts as one sixtieth of a second.
        frameMilliseconds = 1000.0 / 60.0;
    }
    stepsDue = advanceTime(timeBalance, frameMilliseconds);
}

int KGame::advanceTime(double& timeBalance, double frameMilliseconds) {
    timeBalance -= frameMilliseconds;
    // NaN would survive every later subtraction, so the balance starts again from zero.
    if (std::isnan(timeBalance))
        timeBalance = 0;
    if (timeBalance < kBalanceFloor)
        timeBalance = kBalanceFloor;
    if (!(timeBalance < 0))
        return 0;
    // A balance of -16.7 gives 1 step and leaves -6.7 for the next frame; the floor of -200 limits
    // a long stall to 20 steps.
    int steps = static_cast<int>(std::trunc(-timeBalance * 0.1));
    timeBalance += steps * kStepMilliseconds;
    return steps;
}
