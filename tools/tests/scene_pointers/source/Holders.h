#pragma once

#include <functional>
#include <map>
#include <vector>

class ESceneElement;
class HoScriptFunction;
class EValue;
template <class T> class EWeak;
template <class T, int (*stamp)(const T*)> class ESceneLink;
using ESceneElementLink = ESceneLink<ESceneElement, nullptr>;
using HoScriptFunctionHandle = EWeak<HoScriptFunction>;
using Elements = std::vector<ESceneElement*>;

class HoPicture : public ESceneElement {
public:
    void arm();
    std::function<void()> onDraw;
    std::vector<std::function<int()>> later;
    int frame = 0;
};

class BareHolder {
public:
    void keep(ESceneElement* element); // a parameter, not a holder
    void watch(ESceneElement* element, ESceneElement& other);
    std::vector<std::function<void()>> listeners;
    std::function<void(ESceneElement*)> onElement; // a signature, not a holder

private:
    ESceneElement* element = nullptr; // bare
    const HoScriptFunction *function;
    std::map<int, EValue*> cells;
    Elements elements;
    HoPicture& picture;
    static HoScriptFunction* cached;
    struct Inner {
        EValue* cell{nullptr};
    };
};

// Two classes of one name: the allow-list tells them apart by namespace.
class Tile {
    ESceneElement* held = nullptr; // allowed
};
namespace Board {
class Tile {
    ESceneElement* held = nullptr; // bare
};
} // namespace Board

template <class T> class EProducer;
struct ENamedValue;
struct HoScenePools {
    EProducer<float> floats;
    EProducer<EValue> values;
};
struct Track {
    float* keys = nullptr;    // a pool's array
    float* scratch = nullptr; // its own
    ENamedValue* property = nullptr;
    void init(HoScenePools& pools);
};
struct Curve {
    const float* samples = nullptr; // copied from a pool's array
};

// A picture's handle whose stamp never ends, as opposed to one that reads its owner's.
class HoRenderable;
struct ELifetimes { static constexpr uint32_t kForever = 0; };
inline uint32_t ownedByNoOne(const HoRenderable*) { return ELifetimes::kForever; }
using PictureLink = ESceneLink<HoRenderable, ownedByNoOne>;
uint32_t ownerOf(const HoRenderable*);
using OwnedPictureLink = ESceneLink<HoRenderable, ownerOf>;
struct Frame {
    PictureLink picture;
    OwnedPictureLink owned;
    void swap(Frame& other, HoRenderable* raw, EValue& value, ESceneElement* element);
};

class HandleHolder {
    ESceneElementLink element;
    HoScriptFunctionHandle function;
    std::vector<EWeak<EValue>> cells;
    ESceneElement* allowed = nullptr; // in the allow-list
};
