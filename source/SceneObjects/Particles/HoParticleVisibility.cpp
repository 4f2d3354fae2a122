#include "SceneObjects/Particles/HoParticleVisibility.h"

#include "Core/Resources/HoAuthorReport.h"
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include <algorithm>
#include <string>

namespace {

bool noRange(const HoParticleSystem::Range& range) {
    return std::all_of(range, range + 4, [](float value) { return value == 0; });
}

struct NeverShown {
    char key = 0;
    std::string why; // empty: a particle may show
};

NeverShown neverShown(const HoParticleSystem& d) {
    if (d.unusable)
        return {0, "no line of it starts with a particle key"};
    const auto* sheet = dynamic_cast<const HoSceneImage*>(d.image.get());
    if (sheet && sheet->name && !HoSceneImage::pictureExists(sheet->name))
        return {'I', std::string("its picture ") + sheet->name + " does not exist"};
    // A carrier of sub-systems may show none of its own.
    if (!d.subSystems.isEmpty())
        return {};
    if (d.emissionPeriod <= 0)
        return {'Q', "its emission period (the third value of Q, in seconds) is 0, so it never emits"};
    // An emission makes R(count) particles, and the game's particle_multiplier is at most 1.
    if (std::max(d.countMin, d.countMax) < 0.5f)
        return {'C', "C makes fewer than one particle per emission"};
    if (std::max(d.lifeMin, d.lifeMax) <= 0)
        return {'L', "L gives its particles no life"};
    if (noRange(d.sizeX))
        return {'X', "its particles have no size: X gives their width and Y their height, or O A 1 makes them "
                     "square"};
    if (!d.option('A') && noRange(d.sizeY))
        return {'Y', "its particles have no height: Y gives it, or O A 1 makes them square"};
    // Written as 0 to 1, the alpha stays below what a screen shows.
    if (std::max(d.alpha[0], d.alpha[1]) * 255 < 1.5f)
        return {'A', "A gives its particles an alpha of at most 1 of 255, so none can be seen (A's values are 0 to "
                     "255)"};
    return {};
}

} // namespace

void HoParticleKeyLines::note(const char* line, int32_t number) {
    while (*line == ' ')
        ++line;
    const auto key = static_cast<unsigned char>(line[0]);
    if (key && key < 128 && (line[1] == '\0' || line[1] == ' '))
        lines[key] = number;
}

void tellParticlesNeverShow(const HoParticleSystem& definition, const HoParticleKeyLines& keys) {
    if (!definition.path)
        return;
    const NeverShown found = neverShown(definition);
    if (found.why.empty())
        return;
    HoAuthorReport::report(definition.path, found.key ? keys.of(found.key) : 0,
                           "the effect never shows a particle: " + found.why);
}

bool particlesHaveOwnPicture(const HoParticleSystem& definition) {
    // Sub-systems are added once each, by name: a file naming itself would still loop, so the
    // walk keeps to a few levels.
    auto walk = [](const HoParticleSystem& d, int depth, auto& self) -> bool {
        if (d.image)
            return true;
        if (depth >= 8)
            return false;
        for (const HoParticleSystem* sub : d.subSystems)
            if (sub && self(*sub, depth + 1, self))
                return true;
        return false;
    };
    return walk(definition, 0, walk);
}
