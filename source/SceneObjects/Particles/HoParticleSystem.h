#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Resources/HoResource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ETokenReader;
class HoRenderable;

// A particle effect read from a ".particles" file (resource type 2), shared by every instance
// that runs it. Made with the defaults below and loaded by HoResourceManager::getParticleSystem,
// which takes a reference for the caller. The definition owns its particle image; its
// sub-systems are other definitions of the manager, each holding the reference taken when it
// was added (kept for the manager's life, like the resource objects themselves).
//
// An unreadable file changes nothing (the defaults stay, the definition is usable); a file in
// which no line is recognised makes the definition unusable and its instances do nothing.
class HoParticleSystem : public HoResource {
public:
    // A four-value range: start minimum, start maximum, end minimum, end maximum.
    using Range = float[4];

    HoParticleSystem();
    ~HoParticleSystem() override;

    void release() override;
    int getReloadMode(HoResourceManager& manager) override;
    void load(HoResourceManager& manager) override;
    // Deletes the image; the sub-systems stay.
    void unload(HoResourceManager& manager) override;

    // The image's references, then every sub-system's.
    void acquireImages();
    void releaseImages();

    // Reads definition text as load does; folder is where images and sub-systems are found.
    void parse(HoResourceManager& manager, const char* text, const std::string& folder);

    // The folder of particle images and sub-systems: "paths.particles" of "data/game.cfg".
    static std::string folder(HoResourceManager& manager);

    int32_t startDelayMin = 0;
    int32_t startDelayMax = 0;
    int32_t emissionPeriod = 100;
    int32_t loopRestart = 0;
    int32_t intervalMin = 10;
    int32_t intervalMax = 10;
    float countMin = 1;
    float countMax = 1;
    int32_t particleLimit = 0;
    int32_t emitShape = 0; // 1 ellipse ring, else rectangle ring
    Range extentX = {10, 10, 10, 10};
    Range extentY = {10, 10, 10, 10};
    Range direction = {0, 0, 0, 0}; // degrees
    Range speed = {0, 0, 0, 0};     // units per tick
    float gravityX = 0;
    float gravityY = 0;
    int32_t lifeMin = 100;
    int32_t lifeMax = 100;
    float red[2] = {1, 1}; // start, end
    float green[2] = {1, 1};
    float blue[2] = {1, 1};
    float alpha[2] = {1, 1};
    float fadeIn = 0.25f; // fractions of life
    float fadeOut = 0.25f;
    Range sizeX = {0, 0, 0, 0};
    Range sizeY = {0, 0, 0, 0};
    Range rotation = {0, 0, 0, 0}; // degrees
    bool scaleWithAnchor = false;
    bool keepFirstScale = false;
    bool directionFromOwner = false;
    bool waveX = false;
    bool waveY = false;
    Range waveAmplitudeX = {0, 0, 0, 0};
    Range waveAmplitudeY = {0, 0, 0, 0};
    Range wavePeriodX = {0, 0, 0, 0}; // ticks
    Range wavePeriodY = {0, 0, 0, 0};
    int32_t options[26] = {}; // by letter; A square, B world space, I times the anchor's alpha
    std::unique_ptr<HoRenderable> image; // a sprite sheet or an ".anim" animation; null for none
    EArray<HoParticleSystem*> subSystems;
    bool unusable = false;
    bool oldestFirst = false;
    int32_t frameChoice = 0; // 0 by age, 1 age plus a random offset, 2 or more the offset only

    // Whether an instance has logged cutting this definition's births or pre-emission (once each).
    bool birthsCutLogged = false;
    bool preEmitCutLogged = false;

    bool option(char letter) const { return options[letter - 'A'] == 1; }

private:
    bool readLine(HoResourceManager& manager, const char* line, const std::string& folder, bool mayAddSubSystems,
                  std::optional<int>& pendingBlend, unsigned& waveLines);
    void readImage(ETokenReader& tokens, const std::string& folder, std::optional<int> pendingBlend);
    void addSubSystem(HoResourceManager& manager, const std::string& path);
};
