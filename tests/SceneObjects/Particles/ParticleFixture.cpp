/*
 * Gives particle tests repeatable random numbers, filled trigonometric tables, an empty log and a
 * temporary game folder. The log and the base folder are shared by the whole process, so TearDown
 * resets them for later tests.
 */
#include "ParticleFixture.h"

#include "Core/App/HoTrig.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"

void RecordingImage::getFrameRect(int32_t time, float rect[4]) {
    frameTimes.push_back(time);
    HoSceneImage::getFrameRect(time, rect);
}

void ParticleTest::SetUp() {
    KLog::setEcho(false);
    KLog::clear();
    KRandom::seed(1234);
    KRandom::seedRand(99);
    buildTrigTables();
    // Must be saved before the next line replaces it, since TearDown restores this value.
    oldBase_ = KResource::baseFolder();
    KResource::setBaseFolder(folder.path().string());
    std::filesystem::create_directories(folder.path() / "data" / "particles");
}

void ParticleTest::TearDown() {
    KResource::setBaseFolder(oldBase_);
    KLog::clear();
    KLog::setEcho(true);
}

void ParticleTest::writeDefinition(const std::string& name, const std::string& text) {
    testsupport::writeFile(folder.path() / "data" / "particles" / name, text);
}

std::string ParticleTest::logText() const {
    return KLog::contents();
}
