#pragma once

#include "Core/Base/Values/ELifetimes.h"

#include <cstdint>

// A pointer to an object that another owner may free first, held together with the stamp of
// that owner's lifetime (ELifetimes): get() gives the pointer while the lifetime lasts and null
// from the moment it ends. For a scene's objects (elements, groups, pictures it made, script
// records, cells) the lifetime is the scene's (HoScene::lifetime()), which its clear ends, so
// after a clear, a reload or a lazy teardown every handle taken before reads null, whoever
// holds it.
//
// Who holds one: anything outside the owning scene's own pools that keeps a pointer into it
// beyond the current statement (other scenes, the game and hud scenes, the content set,
// inventory items, effects, emitters, flights, pending blocks, element fields naming another
// scene's objects). Inside its own scene a bare pointer is enough: it goes with the scene.
//
// A handle costs a pointer and 4 bytes, is copied freely and never allocates; get() is one
// load and one compare. Stamp 0 (ELifetimes::kForever) never ends: objects no scene owns.
template <class T>
class EWeak {
public:
    EWeak() = default;
    EWeak(T* object, uint32_t stamp) : object_(object), stamp_(object ? stamp : ELifetimes::kForever) {}

    // The object, or null when none was given or its owner's lifetime has ended.
    T* get() const { return ELifetimes::alive(stamp_) ? object_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Whether this handle was given an object (live or not), without reading it.
    bool held() const { return object_ != nullptr; }
    // Compares what the handle names, alive or not (a cleared scene's memory is never read).
    bool names(const T* object) const { return object_ == object; }

    uint32_t stamp() const { return stamp_; }
    void reset() {
        object_ = nullptr;
        stamp_ = ELifetimes::kForever;
    }

private:
    T* object_ = nullptr;
    uint32_t stamp_ = ELifetimes::kForever;
};
