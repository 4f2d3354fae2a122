#pragma once

#include "Core/Base/Values/EWeak.h"

#include <cstdint>
#include <type_traits>

// The handle of one kind of scene-owned object (an element, a picture, a group, a script
// function, task or signal, an array, an item of a search scene): an EWeak whose stamp comes
// from stampOf, the lifetime of the memory the object lives in. A holder outside the object's
// own scene (another scene, the hud, the content set, an effect, an item, a skeleton) keeps
// one of these, never the bare pointer: once the owning scene is cleared it reads null, and
// the holder treats it as a missing object.
//
// There is no conversion to T*: get() is the explicit way to the pointer, and its result is
// used within the statement, never stored past it. Comparing with names() never reads memory.
template <class T, uint32_t (*stampOf)(const T*)>
class ESceneLink {
public:
    ESceneLink() = default;
    // The stamp comes from the object alone: no holder can give a scene's object another one.
    ESceneLink(T* object) : weak_(object, stampOf(object)) {}

    // The object, or null when none was given or its scene has been cleared since.
    T* get() const { return weak_.get(); }
    T* operator->() const { return weak_.get(); }
    T& operator*() const { return *weak_.get(); }
    explicit operator bool() const { return weak_.get() != nullptr; }
    // Whether this handle names object (alive or not; nothing is read).
    bool names(const T* object) const { return weak_.names(object); }
    uint32_t stamp() const { return weak_.stamp(); }
    // Given an object whose owner's lifetime has ended since.
    bool lost() const { return weak_.held() && !weak_.get(); }
    void reset() { weak_.reset(); }

    // Compares what the handles read now (a cleared one reads null).
    bool operator==(const ESceneLink& other) const { return get() == other.get(); }
    bool operator==(const T* object) const { return get() == object; }

private:
    EWeak<T> weak_;
};

// A run of handles (an array of them) read as the pointers they hold, for one loop:
// `for (ESceneElement* element : heldPointers(group.members))`. A cleared one reads null.
template <class Handle>
class EHeldPointers {
public:
    class Iterator {
    public:
        explicit Iterator(const Handle* at) : at_(at) {}
        auto operator*() const { return at_->get(); }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        const Handle* at_;
    };

    EHeldPointers(const Handle* begin, const Handle* end) : begin_(begin), end_(end) {}
    Iterator begin() const { return Iterator(begin_); }
    Iterator end() const { return Iterator(end_); }

private:
    const Handle* begin_;
    const Handle* end_;
};

template <class Handles>
auto heldPointers(const Handles& handles) {
    return EHeldPointers<std::remove_cvref_t<decltype(*handles.begin())>>(handles.begin(), handles.end());
}
