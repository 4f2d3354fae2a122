/*
 * Turns a particle definition's text into the ranges, flags, picture and sub-systems that
 * emissions read. load fetches the text, and parse passes each line to readLine, which switches on
 * the key's first letters and turns seconds into ticks of a hundredth. Sub-systems load through
 * the resource manager inside their parent's load, so a per-thread chain of running loads is used
 * to refuse cycles. What depends on several lines, such as the wave switches, is settled after the
 * last one.
 */
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "SceneObjects/Particles/HoParticleVisibility.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Text/ELineReader.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Text/ETokenReader.h"
#include "Core/Resources/EFileBuffer.h"
#include "Core/Resources/HoLock.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Renderables/HoAnimatedImage.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The definitions whose load is running on this thread, outermost first. Loads nest through
// "P" lines under the recursive resource lock.
std::vector<const HoParticleSystem*>& loadingChain() {
    thread_local std::vector<const HoParticleSystem*> chain;
    return chain;
}

// True when the definition or one of its sub-systems is on the loading chain. Sub-system
// trees hold no cycle (this check keeps them so), so the walk ends.
bool reachesLoadingChain(const HoParticleSystem* system) {
    const auto& chain = loadingChain();
    if (std::find(chain.begin(), chain.end(), system) != chain.end())
        return true;
    // Catches indirect loops: while one definition loads, a line naming another that already holds
    // the first is refused.
    for (const HoParticleSystem* sub : system->subSystems)
        if (reachesLoadingChain(sub))
            return true;
    return false;
}

// On false the value is left as it was, which lets callers set a default beforehand.
bool nextFloat(ETokenReader& tokens, float& value) {
    if (!tokens.next())
        return false;
    value = parseFastFloat(tokens.token());
    return true;
}

// "a [b]": a missing first value is 0, a missing second one repeats the first.
void readPair(ETokenReader& tokens, float& a, float& b) {
    if (!nextFloat(tokens, a))
        a = 0;
    if (!nextFloat(tokens, b))
        b = a;
}

// Ticks from seconds, "R(x * 100)".
int32_t ticks(float seconds) {
    return roundToInt(seconds * 100);
}

// "E": emissions per second into ticks between them; 0 or less gives 0.
int32_t intervalTicks(float perSecond) {
    // 20 a second gives 5 ticks. Very high rates also round to 0, such as 300 a second with 0.33.
    return perSecond > 0 ? roundToInt(100 / perSecond) : 0;
}

int32_t delayTicks(float seconds) {
    return seconds > 0 ? ticks(seconds) : 0;
}

// Looks at the maximum at the start and at the end of the emission; if both are 0 the wave is off.
bool waveOn(const HoParticleSystem::Range& range) {
    return range[1] != 0 || range[3] != 0;
}

// One bit for each kind of wave line met during a parse, since an axis needs both its amplitude
// and its period line.
enum WaveLine : unsigned { kAmplitudeX = 1, kPeriodX = 2, kAmplitudeY = 4, kPeriodY = 8 };

} // namespace

HoParticleSystem* HoResourceManager::getParticleSystem(const char* name) {
    // The lock spans the lookup and the added reference, so no other holder of it can come between
    // them. The caller receives that reference.
    std::lock_guard guard(HoLocks::resource());
    auto* system = getResource<HoParticleSystem>(name, kResourceParticleSystem);
    addRef(system);
    return system;
}

HoParticleSystem::HoParticleSystem() = default;

HoParticleSystem::~HoParticleSystem() = default;

void HoParticleSystem::release() {
    image.reset();
}

int HoParticleSystem::getReloadMode(HoResourceManager&) {
    return kReloadWhenChanged;
}

std::string HoParticleSystem::folder(HoResourceManager& manager) {
    const char* fallback = "data/particles/";
    return manager.engine() ? manager.engine()->configText("paths.particles", fallback) : fallback;
}

void HoParticleSystem::load(HoResourceManager& manager) {
    // If the text can't be read, the definition keeps the values it already has.
    EFileBuffer file;
    if (!file.loadText(path ? path : ""))
        return;
    parse(manager, file.text(), folder(manager));
}

// Only the picture is dropped. Parsed values and sub-systems stay, which is why a later parse does
// not add the sub-systems again.
void HoParticleSystem::unload(HoResourceManager&) {
    image.reset();
}

// A sub-system listed twice is acquired twice. releaseImages walks the same tree, so the counts
// match as long as the tree is unchanged between the two calls.
void HoParticleSystem::acquireImages() {
    if (image)
        image->acquire();
    for (HoParticleSystem* sub : subSystems)
        sub->acquireImages();
}

void HoParticleSystem::releaseImages() {
    if (image)
        image->release();
    for (HoParticleSystem* sub : subSystems)
        sub->releaseImages();
}

void HoParticleSystem::parse(HoResourceManager& manager, const char* text, const std::string& folder) {
    // On the chain before any line is read, so that a sub-system line can find it; it must come
    // off again on every way out.
    loadingChain().push_back(this);
    // Decided once before the loop: checked at each line, the first sub-system added would shut
    // out the second.
    const bool mayAddSubSystems = subSystems.isEmpty();
    std::optional<int> pendingBlend;
    unsigned waveLines = 0;
    bool recognised = false;
    HoParticleKeyLines keyLines;
    ELineReader lines(text);
    while (lines.readLine()) {
        if (readLine(manager, lines.line(), folder, mayAddSubSystems, pendingBlend, waveLines)) {
            recognised = true;
            keyLines.note(lines.line(), lines.lineCount());
        }
    }
    loadingChain().pop_back();

    // A text without one known key makes the definition unusable and leaves its wave switches
    // alone.
    unusable = !recognised;
    if (recognised) {
        // The line bits matter because ranges from an earlier parse remain: an axis waves only if
        // this text gave both lines and neither range has two zero maxima.
        waveX = (waveLines & kAmplitudeX) && (waveLines & kPeriodX) && waveOn(waveAmplitudeX) && waveOn(wavePeriodX);
        waveY = (waveLines & kAmplitudeY) && (waveLines & kPeriodY) && waveOn(waveAmplitudeY) && waveOn(wavePeriodY);
    }
    tellParticlesNeverShow(*this, keyLines);
}

// True means that the key is known, even if its values are missing. State that must last between
// lines, the pending blend and the wave bits, is passed in by parse.
bool HoParticleSystem::readLine(HoResourceManager& manager, const char* line, const std::string& folder,
                                bool mayAddSubSystems, std::optional<int>& pendingBlend,
                                unsigned& waveLines) {
    ETokenReader tokens(' ');
    tokens.setText(line);
    if (!tokens.next())
        return false;
    const std::string key = tokens.token();
    const char second = key.size() > 1 ? key[1] : 0;
    const char third = key.size() > 2 ? key[2] : 0;
    float a = 0, b = 0;

    switch (key[0]) {
    case 'A':
        if (second == 'D') {
            oldestFirst = tokens.readInt(0) == 1;
            return true;
        }
        tokens.readColorRange(alpha);
        return true;
    case 'B':
        tokens.readColorRange(blue);
        return true;
    case 'G':
        tokens.readColorRange(green);
        return true;
    case 'R':
        tokens.readColorRange(red);
        return true;
    case 'C':
        countMin = nextFloat(tokens, a) ? a : 0;
        countMax = nextFloat(tokens, b) ? b : countMin;
        return true;
    case 'D':
        tokens.readRange(1, direction);
        return true;
    case 'N':
        tokens.readRange(1, rotation);
        return true;
    case 'S':
        tokens.readRange(1, extentX);
        return true;
    case 'X':
        tokens.readRange(1, sizeX);
        return true;
    case 'Y':
        tokens.readRange(1, sizeY);
        return true;
    case 'E':
        readPair(tokens, a, b);
        intervalMin = intervalTicks(a);
        intervalMax = intervalTicks(b);
        return true;
    case 'F':
        // Each missing fade falls back to 0.2 by itself; the second does not repeat the first.
        fadeIn = nextFloat(tokens, a) ? a : 0.2f;
        fadeOut = nextFloat(tokens, b) ? b : 0.2f;
        return true;
    case 'H':
        emitShape = tokens.readInt(0);
        return true;
    case 'I':
        // The first picture line wins, and a picture still held from an earlier load is kept.
        if (!image)
            readImage(tokens, folder, pendingBlend);
        return true;
    case 'K':
    case 'M':
    case 'U': {
        // One reference stands for whichever flag the key names. A missing value leaves the flag
        // alone, and a value other than 1 clears it.
        bool& flag = key[0] == 'K' ? keepFirstScale : key[0] == 'M' ? scaleWithAnchor : directionFromOwner;
        if (tokens.next())
            flag = parseFastInt(tokens.token()) == 1;
        return true;
    }
    case 'L':
        readPair(tokens, a, b);
        lifeMin = ticks(a);
        lifeMax = ticks(b);
        return true;
    case 'O':
        if (tokens.next()) {
            // The letter is checked because it becomes the index: "O B 1" sets entry 1, while a
            // key outside A to Z is ignored.
            const char letter = tokens.token()[0];
            if (letter >= 'A' && letter <= 'Z' && tokens.next())
                options[letter - 'A'] = parseFastInt(tokens.token());
        }
        return true;
    case 'P':
        if (mayAddSubSystems && tokens.next())
            addSubSystem(manager, folder + tokens.token());
        return true;
    case 'Q': {
        // Defaults for values left out: "Q 0.5" gives a delay of 50 to 50 ticks, a period of 100
        // ticks and a restart of 0.
        float delayMax = 0, period = 1, restart = 0;
        readPair(tokens, a, delayMax);
        nextFloat(tokens, period);
        nextFloat(tokens, restart);
        startDelayMin = delayTicks(a);
        startDelayMax = delayTicks(delayMax);
        emissionPeriod = ticks(period);
        loopRestart = ticks(restart);
        return true;
    }
    case 'T':
        // A second letter S or F makes this a wave line, and the third picks the axis. Any other
        // second letter leaves it as the vertical extent.
        if (second == 'S' || second == 'F') {
            const bool amplitude = second == 'S';
            if (third == 'X') {
                // Amplitudes are read as they stand; periods take the factor 100 that turns
                // seconds into ticks.
                tokens.readRange(amplitude ? 1 : 100, amplitude ? waveAmplitudeX : wavePeriodX);
                waveLines |= amplitude ? kAmplitudeX : kPeriodX;
                return true;
            }
            if (third == 'Y') {
                tokens.readRange(amplitude ? 1 : 100, amplitude ? waveAmplitudeY : wavePeriodY);
                waveLines |= amplitude ? kAmplitudeY : kPeriodY;
                return true;
            }
            return false;
        }
        tokens.readRange(1, extentY);
        return true;
    case 'V':
        // The factor turns a speed per second into one per tick, so 200 becomes 2.
        tokens.readRange(0.01f, speed);
        return true;
    case 'W':
        readPair(tokens, a, b);
        // The tick factor 0.01 applies twice to an acceleration, so 100 becomes 0.01 per tick
        // squared.
        gravityX = a * 0.0001f;
        gravityY = b * 0.0001f;
        return true;
    case 'Z':
        particleLimit = tokens.readInt(0);
        return true;
    case 'b':
        if (tokens.next()) {
            // Remembered as well as applied, so the blend line works before or after the picture
            // line. Only the token's first character counts.
            pendingBlend = tokens.token()[0] - '0';
            if (image)
                image->blendMode = static_cast<int8_t>(*pendingBlend);
        }
        return true;
    case 'i':
        frameChoice = tokens.readInt(0);
        return true;
    default:
        return false;
    }
}

void HoParticleSystem::readImage(ETokenReader& tokens, const std::string& folder, std::optional<int> pendingBlend) {
    if (!tokens.next())
        return;
    const std::string file = tokens.token();
    // The length test keeps a bare ".anim" from being taken as an animation name.
    if (file.size() > 5 && file.ends_with(".anim")) {
        auto animation = std::make_unique<HoAnimatedImage>();
        animation->loadDefinition(folder.c_str(), file.c_str());
        image = std::move(animation);
    } else {
        auto sheet = std::make_unique<HoSceneImage>();
        sheet->setImage((folder + file).c_str());
        // The numbers are read by position: rows, columns, first frame, frames per second, loop
        // delay. The first three are stored in 8 bits and must not exceed 127.
        sheet->rows = static_cast<int8_t>(tokens.readInt(0));
        sheet->columns = static_cast<int8_t>(tokens.readInt(0));
        sheet->firstFrame = static_cast<int8_t>(tokens.readInt(0));
        float value = 0;
        // A missing value keeps the sheet's own default. The loop delay is given in seconds but
        // stored as 16-bit ticks, so at most about 327 seconds fit.
        if (nextFloat(tokens, value))
            sheet->framesPerSecond = value;
        if (nextFloat(tokens, value))
            sheet->loopDelay = static_cast<int16_t>(ticks(value));
        image = std::move(sheet);
    }
    if (pendingBlend)
        image->blendMode = static_cast<int8_t>(*pendingBlend);
}

void HoParticleSystem::addSubSystem(HoResourceManager& manager, const std::string& path) {
    // A definition already on the chain being loaded (itself, or one that leads back to it)
    // would load inside its own load and start child instances without end.
    HoResource* found = manager.findResource(path.c_str());
    // The type is checked before the cast, as static_cast does not verify that the resource found
    // is a particle definition.
    if (found && found->typeId == kResourceParticleSystem &&
        reachesLoadingChain(static_cast<HoParticleSystem*>(found))) {
        KLog::print("Particles: %s names %s, which leads back to it; sub-system refused", name ? name : "",
                    path.c_str());
        return;
    }
    // The reference that getParticleSystem adds is kept for the list entry; a null result adds no
    // entry.
    if (HoParticleSystem* sub = manager.getParticleSystem(path.c_str()))
        subSystems.append(sub);
}
