#pragma once

#include "Core/Base/Containers/EKeptStorage.h"
#include "SceneObjects/Element/ESceneLink.h"
#include "SceneObjects/Particles/HoParticleOwner.h"

#include <cstdint>
#include <memory>
#include <vector>

class HoParticlePools;
class HoParticleSystem;
class HoScene;
struct HoParticle;

// One running particle effect: emits, ages and draws the particles of a definition, and runs
// one child instance per sub-system of it. Its particles come from the pools of the owner's
// content set and go back there. An instance without a usable definition (its own, else its
// owner's) does nothing but step and draw its children.
//
// Instances come from HoParticlePools::takeInstance (elements) or are owned directly (figures).
// They hold their owner and anchor through the owners' lifetimes: once an owner's scene is
// cleared the instance has no owner (lostOwner) and the set's running effects let it go. The
// scene is borrowed (scenes outlive their clears). One 10 ms step per update; main thread only.
class HoParticleSystemInstance {
public:
    // Bounds on what a definition file can ask for, far past any real effect: the live particles
    // of one instance (births beyond them are left out) and the ticks one pre-emission runs.
    // Each cut is logged once per definition.
    static constexpr int kMaxLiveParticles = 20000;
    static constexpr int32_t kMaxPreEmitTicks = 3000;

    HoParticleSystemInstance() = default;
    explicit HoParticleSystemInstance(HoParticleSystem* definition);
    ~HoParticleSystemInstance();
    HoParticleSystemInstance(const HoParticleSystemInstance&) = delete;
    HoParticleSystemInstance& operator=(const HoParticleSystemInstance&) = delete;
    // Figures make an instance for every burst: its storage is kept for the next ones.
    static void* operator new(std::size_t size) { return EKeptStorage::take(size); }
    static void operator delete(void* memory, std::size_t size) noexcept { EKeptStorage::give(memory, size); }
    // Fills the kept storage for count instances of the definition at their busiest, their
    // particle lists grown as emission grows them (null: the instances alone).
    static void keepRoomFor(int count, const HoParticleSystem* definition);

    // As newly made for the definition (null: the owner's), keeping the lists' storage.
    void reset(HoParticleSystem* definition);

    // (Re)starts emission: a random start delay, fresh child instances. Elements start theirs
    // with (element, true, null, element, 0, 0, -1).
    void start(HoParticleOwner* owner, bool looping, HoScene* scene, HoParticleOwner* anchor, float offsetX,
               float offsetY, float layer);
    // Runs the definition's longest life in steps (at most kMaxPreEmitTicks), so the effect
    // starts full.
    void preEmit();
    // One step: mode 0 resets the emission timers, 1 ages without emitting, 2 also emits.
    void update(int mode);
    // Every live particle back to the pools, the children's too.
    void clear();
    // Draws the live particles, then the children. With ownerImage the owner's image is used
    // when it has one.
    void render(float alpha, bool ownerImage);
    void setOwner(HoParticleOwner* owner);

    // The definition in use when it is usable; else null.
    HoParticleSystem* usableDefinition() const;
    int liveCount() const { return static_cast<int>(particles.size()); }

    // An owner or anchor was given and its scene has been cleared since.
    bool lostOwner() const { return owner.lost() || anchor.lost(); }

    HoParticleOwnerLink owner; // null before start
    bool started = false;
    bool alive = false;
    bool looping = false;
    HoScene* scene = nullptr; // null unless the content set draws the instance with a scene
    int32_t emissionTimer = 0;
    float progress = 0;
    int32_t spawnCountdown = 0;
    int32_t particlesLeft = 0; // 0: no limit
    bool emissionDone = false;
    float alphaFactor = 1;
    HoParticleOwnerLink anchor; // null when the particles are placed on no element
    float offsetX = 0;
    float offsetY = 0;
    float positionX = 0;
    float positionY = 0;
    float spawnLimitX = 1000000;
    float spawnLimitY = 1000000;
    float countScale = 1;
    // Borrowed from the pools; the list's storage is kept for the next instance.
    std::vector<HoParticle*, EKeptAllocator<HoParticle*>> particles;
    std::vector<std::unique_ptr<HoParticleSystemInstance>> children;
    HoParticleSystem* definition = nullptr; // null: the owner's
    bool ownColour = false;
    float colour[4] = {0, 0, 0, 0};
    float layer = -1; // -1: drawn with the scene's particles; else a depth in its draw order
    bool emitStartedHook = false; // an owner was given at start

private:
    friend struct HoParticle;
    friend class HoParticlePools;

    void emit(HoParticleSystem& system);
    void age();
    void drawParticles(HoParticleSystem& system, float alpha, bool ownerImage);
    static float wave(const float period[4], const float amplitude[4], float periodPick, float amplitudePick, float t,
                      float f);
    void readStates();
    // The anchor's and owner's placement for the spawns of one step, read once.
    const HoParticleOwnerState& anchorState();
    const HoParticleOwnerState& ownerState();

    HoParticlePools* pools_ = nullptr; // null before start or when the owner has none
    HoParticleOwnerState anchorState_;
    HoParticleOwnerState ownerState_;
    bool statesRead_ = false;
    // Ageing counts the instance's ticks, not each particle's: a tick before the next death
    // touches no particle.
    int64_t ticks_ = 0;
    int64_t nextDeath_ = INT64_MAX; // the earliest death among the live particles
};
