/*
 * Runs one particle effect tick by tick and draws it as textured quads. start ties the instance to
 * an owner, takes that owner's pools and builds the child instances; each update then moves the
 * emission timer on, may take new particles from the pools and gives expired ones back. Particles
 * are not moved from tick to tick: drawing works out position, size, colour and frame from the
 * values fixed at birth and the age in ticks. Owner and anchor placement is read at most once per
 * step and once more per draw, through a cached pair of states that both clear first.
 */
#include "SceneObjects/Particles/HoParticleSystemInstance.h"

#include "Core/App/HoTrig.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Particles/HoParticle.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Particles/HoParticleRandom.h"
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <algorithm>
#include <cmath>

using particles::lerp;
using particles::rangeAt;
using particles::unit;

namespace {

const char* particleDefinitionName(const HoParticleSystem& system) {
    return system.name ? system.name : "(unnamed)";
}

} // namespace

HoParticleSystemInstance::HoParticleSystemInstance(HoParticleSystem* system) : definition(system) {}

HoParticleSystemInstance::~HoParticleSystemInstance() = default;

// The list sizes reserved are powers of two up to the first that holds the estimate. With the
// default definition, one birth every 10 ticks living 100 ticks gives 1 * (1 + 100 / 10) = 11
// particles, so sizes 1, 2, 4, 8 and 16 are reserved.
void HoParticleSystemInstance::keepRoomFor(int count, const HoParticleSystem* definition) {
    EKeptStorage::reserveFor<HoParticleSystemInstance>(count);
    if (!definition || definition->unusable)
        return;
    // Births of one emission times the emissions a particle outlives, each list doubling
    // through every size up to there; larger effects than kMostKept are not kept whole.
    constexpr double kMostKept = 256;
    const double births = std::max(1.0, std::ceil(double(definition->countMax)));
    const double emissions = 1.0 + double(std::max(1, definition->lifeMax)) / double(std::max(1, definition->intervalMin));
    const double most = std::min(kMostKept, births * emissions);
    for (double size = 1; size < most * 2; size *= 2)
        EKeptStorage::reserve(size_t(size) * sizeof(HoParticle*), count);
}

uint32_t particleOwnerLifetimeOf(const HoParticleOwner* owner) {
    return owner ? owner->particleOwnerLifetime() : ELifetimes::kForever;
}

// The particle list is emptied without giving anything back to the pools, so live particles must
// have been returned through clear() beforehand. ticks_ runs on, which does no harm because ages
// are differences between ticks.
void HoParticleSystemInstance::reset(HoParticleSystem* system) {
    owner = anchor = nullptr;
    started = alive = looping = false;
    scene = nullptr;
    emissionTimer = spawnCountdown = particlesLeft = 0;
    progress = 0;
    emissionDone = false;
    alphaFactor = 1;
    offsetX = offsetY = positionX = positionY = 0;
    spawnLimitX = spawnLimitY = 1000000;
    countScale = 1;
    particles.clear();
    nextDeath_ = INT64_MAX;
    children.clear();
    definition = system;
    ownColour = false;
    colour[0] = colour[1] = colour[2] = colour[3] = 0;
    layer = -1;
    emitStartedHook = false;
}

// The instance's own definition takes precedence even when it is unusable: the result is then
// null, and the owner's is not tried instead.
HoParticleSystem* HoParticleSystemInstance::usableDefinition() const {
    HoParticleSystem* system = definition ? definition : owner ? owner->particleDefinition() : nullptr;
    return system && !system->unusable ? system : nullptr;
}

void HoParticleSystemInstance::start(HoParticleOwner* newOwner, bool loop, HoScene* newScene,
                                     HoParticleOwner* newAnchor, float x, float y, float newLayer) {
    // Must come before pools_ is replaced below, so that particles left from the previous run
    // return to the pools they were taken from.
    clear();
    owner = newOwner;
    looping = loop;
    scene = newScene;
    anchor = newAnchor;
    offsetX = x;
    offsetY = y;
    layer = newLayer;
    started = alive = true;
    positionX = positionY = 0;
    spawnLimitX = spawnLimitY = 1000000;
    countScale = 1;
    ownColour = false;
    colour[0] = colour[1] = colour[2] = colour[3] = 0;
    if (owner)
        pools_ = owner->particlePools();

    if (HoParticleSystem* system = usableDefinition()) {
        // A negative timer is the delay: with 3 drawn, two updates return early and the third
        // brings the timer to 0 and runs in full.
        emissionTimer = -particles::randomInt(system->startDelayMin, system->startDelayMax);
        spawnCountdown = 0;
        particlesLeft = system->particleLimit;
        emissionDone = false;
        alphaFactor = 1;
        // A dead instance skips its own part of update, which would otherwise divide by this
        // period, but its children are still made and stepped.
        if (system->emissionPeriod <= 0)
            alive = false;
        children.clear();
        for (HoParticleSystem* sub : system->subSystems) {
            auto child = std::make_unique<HoParticleSystemInstance>(sub);
            child->pools_ = pools_;
            child->start(owner.get(), looping, scene, anchor.get(), offsetX, offsetY, -1);
            children.push_back(std::move(child));
        }
    }
    emitStartedHook = owner != nullptr;
}

// pools_ stays as start set it, so particles already live still go back where they came from.
void HoParticleSystemInstance::setOwner(HoParticleOwner* newOwner) {
    owner = newOwner;
    for (auto& child : children)
        child->setOwner(newOwner);
}

const HoParticleOwnerState& HoParticleSystemInstance::anchorState() {
    if (!statesRead_)
        readStates();
    return anchorState_;
}

const HoParticleOwnerState& HoParticleSystemInstance::ownerState() {
    if (!statesRead_)
        readStates();
    return ownerState_;
}

void HoParticleSystemInstance::readStates() {
    // Both go back to their defaults first, so a missing anchor or owner yields default values and
    // not those of an earlier read.
    anchorState_ = {};
    ownerState_ = {};
    if (anchor)
        anchor->readParticleState(anchorState_);
    if (owner)
        owner->readParticleState(ownerState_);
    statesRead_ = true;
}

void HoParticleSystemInstance::update(int mode) {
    statesRead_ = false;
    if (HoParticleSystem* system = alive ? usableDefinition() : nullptr) {
        if (++emissionTimer < 0)
            return; // still in the start delay: nothing ages, the children wait
        bool emitting = mode >= 2;
        if (mode <= 0) {
            // Holding both counters at 0 means the next update with mode 2 emits at once, at the
            // beginning of the period.
            emissionTimer = 0;
            spawnCountdown = 0;
            emitting = false;
        } else if (emissionTimer >= system->emissionPeriod) {
            // With a period of 100 and a loopRestart of 150, a looping effect emits up to tick 99,
            // pauses from 100 to 149, and at 150 returns to 0 and may emit in that same step. A
            // loopRestart at or below the period leaves no pause. Without looping, emission ends
            // for good at 100.
            if (!looping) {
                emissionDone = true;
            } else if (emissionTimer >= system->loopRestart) {
                emissionTimer = 0;
                if (emitStartedHook && owner)
                    owner->emitStarted();
            } else {
                emitting = false;
            }
        }
        // Goes above 1 while the timer runs past the period, for example 1.2 at tick 120 of 100.
        progress = static_cast<float>(emissionTimer) / static_cast<float>(system->emissionPeriod);
        // While emission is paused the countdown is held at 0, so the first step that may emit
        // again does so without waiting out an interval.
        if (!emissionDone && --spawnCountdown <= 0) {
            if (!emitting)
                spawnCountdown = 0;
            else
                emit(*system);
        }
        age();
        if (particles.empty() && emissionDone)
            alive = false;
    }
    for (auto& child : children) {
        // Handed down before each child's step, so a position set on the topmost instance reaches
        // the whole tree.
        child->positionX = positionX;
        child->positionY = positionY;
        child->update(mode);
    }
}

// Without pools the multiplier is 0 and nothing is born. Otherwise, a count range of 1 to 3 with
// unit() at 0.5 gives 2, and a countScale of 1.5 makes it 3 at multiplier 1.
void HoParticleSystemInstance::emit(HoParticleSystem& system) {
    spawnCountdown = particles::randomInt(system.intervalMin, system.intervalMax);
    const float multiplier = pools_ ? pools_->multiplier : 0;
    int count = roundToInt(lerp(system.countMin, system.countMax, unit()) * countScale * multiplier);
    if (const int room = kMaxLiveParticles - liveCount(); count > room) {
        if (!system.birthsCutLogged)
            KLog::print("Particles %s: %d births an emission, cut at %d live particles", particleDefinitionName(system), count,
                        kMaxLiveParticles);
        system.birthsCutLogged = true;
        count = room;
    }
    for (int i = 0; i < count && !emissionDone && pools_; ++i) {
        HoParticle* particle = pools_->takeParticle();
        // A refused spawn goes straight back to the pools and does not use up any of
        // particlesLeft.
        if (!particle->spawn(*this, system)) {
            pools_->giveParticle(particle);
            continue;
        }
        particles.push_back(particle);
        nextDeath_ = std::min(nextDeath_, particle->death);
        // Since 0 stands for no limit, only a positive counter is decremented. Reaching 0 stops
        // this loop and all later emissions, even of a looping effect, until start or reset clears
        // the flag.
        if (particlesLeft > 0 && --particlesLeft == 0)
            emissionDone = true;
    }
}

// Survivors are moved forward in place in their old order, because drawing relies on the list
// running from oldest to newest. With deaths at ticks 120, 150 and 130, tick 120 drops the first
// and sets nextDeath_ to 130, so ticks 121 to 129 return on the first line.
void HoParticleSystemInstance::age() {
    if (++ticks_ < nextDeath_)
        return;
    const int64_t now = ticks_;
    int64_t next = INT64_MAX;
    size_t kept = 0;
    for (HoParticle* particle : particles) {
        if (particle->death <= now) {
            if (pools_)
                pools_->giveParticle(particle);
            continue;
        }
        next = std::min(next, particle->death);
        particles[kept++] = particle;
    }
    particles.resize(kept);
    nextDeath_ = next;
}

void HoParticleSystemInstance::preEmit() {
    HoParticleSystem* system = usableDefinition();
    if (!system)
        return;
    // Only this definition's life sets the number of steps, the children's own lives are not
    // consulted, and a start delay uses up part of them.
    int32_t ticks = system->lifeMax;
    if (ticks > kMaxPreEmitTicks) {
        if (!system->preEmitCutLogged)
            KLog::print("Particles %s: pre-emission of %d ticks cut to %d", particleDefinitionName(*system), ticks, kMaxPreEmitTicks);
        system->preEmitCutLogged = true;
        ticks = kMaxPreEmitTicks;
    }
    for (int32_t i = 0; i < ticks; ++i)
        update(2);
    for (auto& child : children)
        child->update(2);
}

// Children are emptied but kept, and emission state is untouched, so a running effect goes on
// emitting afterwards.
void HoParticleSystemInstance::clear() {
    if (pools_)
        for (HoParticle* particle : particles)
            pools_->giveParticle(particle);
    particles.clear();
    nextDeath_ = INT64_MAX;
    for (auto& child : children)
        child->clear();
}

void HoParticleSystemInstance::render(float alpha, bool ownerImage) {
    if (HoParticleSystem* system = alive ? usableDefinition() : nullptr)
        drawParticles(*system, alpha, ownerImage);
    for (auto& child : children)
        child->render(alpha, ownerImage);
}

void HoParticleSystemInstance::drawParticles(HoParticleSystem& system, float alpha, bool ownerImage) {
    HoRenderable* ownersImage = owner ? owner->particleOwnerImage() : nullptr;
    // The owner's image comes first when asked for, then the definition's, and the owner's again
    // as a fallback for a definition without one.
    HoRenderable* image = ownerImage && ownersImage ? ownersImage : system.image ? system.image.get() : ownersImage;
    HoTexture* texture = image ? image->getTexture() : nullptr;
    if (!texture || !texture->graphic)
        return;
    HoQuadBatch& batch = HoQuadBatch::instance();
    batch.setBatchTexture(texture, image->blendMode);

    // Forces a fresh read, as the owner or anchor may have moved since the states were read in the
    // last update.
    statesRead_ = false;
    const HoParticleOwnerState& place = anchorState();
    const HoParticleOwnerState& look = ownerState();
    const bool worldSpace = system.option('B');
    const bool square = system.option('A');
    const bool anchorAlpha = system.option('I') && anchor;
    // In world space the current position and anchor are left out, so moving them does not drag
    // along particles already born.
    const float baseX = worldSpace ? 0 : positionX + (anchor ? place.absX : 0);
    const float baseY = worldSpace ? 0 : positionY + (anchor ? place.absY : 0);
    const bool rampColour = !owner || (look.forcedColour == 0 && look.red == 1 && look.green == 1 && look.blue == 1);

    const int count = static_cast<int>(particles.size());
    for (int n = 0; n < count; ++n) {
        // New particles are appended, so by default the walk runs backwards and the oldest are
        // drawn last, over the newer ones.
        HoParticle& p = *particles[system.oldestFirst ? n : count - 1 - n];
        const int32_t age = static_cast<int32_t>(ticks_ - p.born);
        const float t = static_cast<float>(age);
        const float f = t / static_cast<float>(p.life);

        // Distance follows directly from the age: velocity 2 and gravity 0.1 after 10 ticks give
        // 20 + 5 = 25 units.
        float x = p.birthX + offsetX + p.velocityX * t + system.gravityX * t * t * 0.5f + baseX;
        float y = p.birthY + offsetY + p.velocityY * t + system.gravityY * t * t * 0.5f + baseY;
        if (system.waveX)
            x += wave(system.wavePeriodX, system.waveAmplitudeX, p.pickWavePeriodX, p.pickWaveAmplitudeX, t, f);
        if (system.waveY)
            y += wave(system.wavePeriodY, system.waveAmplitudeY, p.pickWavePeriodY, p.pickWaveAmplitudeY, t, f);

        // The halved value is the full side of the quad built below, so a size of 40 is drawn 20
        // wide, 10 to each side of x.
        float sx = rangeAt(system.sizeX, p.pickSizeX, f) * 0.5f;
        float sy = square ? sx : rangeAt(system.sizeY, p.pickSizeY, f) * 0.5f;
        if (system.scaleWithAnchor) {
            // A negative capturedScaleX marks a particle with no scale yet. With keepFirstScale
            // the scale of its first draw is kept; otherwise it follows the owner on each draw,
            // and the last value stays in use once the owner is gone.
            if (owner && (!system.keepFirstScale || p.capturedScaleX < 0)) {
                p.capturedScaleX = look.absScaleX;
                p.capturedScaleY = look.absScaleY;
            }
            if (p.capturedScaleX >= 0) {
                sx *= p.capturedScaleX;
                sy *= p.capturedScaleY;
            }
        }
        const float turn = rangeAt(system.rotation, p.pickRotation, f);

        float a = lerp(system.alpha[0], system.alpha[1], f);
        // With fadeIn and fadeOut at 0.25, both f = 0.1 and f = 0.9 scale the alpha by 0.4. A
        // fadeIn of 0 skips the division, as f is then not below it.
        if (f < system.fadeIn)
            a *= f / system.fadeIn;
        if (f > 1 - system.fadeOut)
            a *= (1 - f) / system.fadeOut;
        if (anchorAlpha)
            a *= place.alpha;
        a *= alphaFactor * alpha;

        // The first two cases bring their own alpha, so the fades, the anchor's alpha and the
        // alpha argument do not affect them. The definition's colour ramp applies only when the
        // owner is absent or plain white with no forced colour.
        if (ownColour)
            batch.setColor(colour[0], colour[1], colour[2], colour[3]);
        else if (owner && look.forcedColour == 2)
            batch.setColor(look.red, look.green, look.blue, look.forcedAlpha);
        else if (rampColour)
            batch.setColor(lerp(system.red[0], system.red[1], f), lerp(system.green[0], system.green[1], f),
                           lerp(system.blue[0], system.blue[1], f), a);
        else
            batch.setColor(look.red, look.green, look.blue, a);

        const float c = tableCos(turn);
        const float s = tableSin(turn);
        // The first corner is placed so that the quad's centre stays on x, y at whatever turn. At
        // turn 0 with sx 20 and sy 10 the corners run from (x - 10, y - 5) to (x + 10, y + 5).
        const float x0 = x - (c * sx + s * sy) / 2;
        const float y0 = y - (c * sy - s * sx) / 2;
        const float x1 = x0 + c * sx;
        const float y1 = y0 - s * sx;
        const float quad[8] = {x0, y0, x1, y1, x1 + s * sy, y1 + c * sy, x0 + s * sy, y0 + c * sy};

        float rect[4] = {};
        // From frameChoice 2 on the age is left out, so a particle keeps one frame for life.
        image->getFrameRect(p.frameOffset + (system.frameChoice >= 2 ? 0 : age), rect);
        // Corners must be listed in the same order as in quad, or the picture would be twisted.
        const float source[8] = {rect[0], rect[1], rect[2], rect[1], rect[2], rect[3], rect[0], rect[3]};
        texture->drawBatched(source, quad);
    }
    batch.flushBatch();
}

// A triangle wave centred on 0 that begins at its lowest point: period 20 and amplitude 8 give -4
// at t = 0, 0 at 5, 4 at 10 and 0 again at 15.
float HoParticleSystemInstance::wave(const float period[4], const float amplitude[4], float periodPick,
                                     float amplitudePick, float t, float f) {
    const float length = rangeAt(period, periodPick, f);
    if (length == 0)
        return 0; // no period, no wave (fmod by 0 gives NaN)
    const float phase = std::fmod(t, length) / length;
    const float triangle = phase <= 0.5f ? 2 * phase : 2 * (1 - phase);
    const float height = rangeAt(amplitude, amplitudePick, f);
    return height * triangle - height * 0.5f;
}
