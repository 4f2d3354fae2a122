#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ESceneElement;
class EValue;

// The value of keys (frames ascending) at time t: the first value before the first key, a loop
// of the last key's period after it, linear in between (the shorter way round for angles).
// interpolated tells whether two keys were blended. n must be at least 1.
float evaluateKeys(const int32_t* frames, const float* values, int32_t n, int32_t t, bool angle, bool& interpolated);

// Angle a degrees at frame fa to b at fb, at frame t, the shorter way round.
float interpolateAngle(int32_t fa, int32_t fb, float a, float b, int32_t t);

// A keyframe track: one animated cell of an element with its key frames (ascending) and
// values. The key arrays come from the scene's int and float pools and live with them.
struct ESceneElementProperty {
    // Binds the track to element's cell and takes room for capacity keys from the pools of the
    // element's scene.
    void init(ESceneElement* owner, int32_t capacity, EValue* cell);
    // Appends a key while the announced room lasts; false when it is full.
    bool addKey(int32_t frame, float value);
    // Writes the track's value at the element's current time into the target cell.
    void apply();

    ESceneElement* element = nullptr;
    EValue* target = nullptr;
    int32_t* frames = nullptr;
    float* values = nullptr;
    int32_t keyCount = 0;    // keys stored so far
    int32_t keyCapacity = 0; // keys announced
};

// A track copy that any element can play: the target is kept as its place inside an element.
// x (of an element without a parent) and y keys become relative to their first value.
class EElementAnimation {
public:
    explicit EElementAnimation(const ESceneElementProperty& track);
    // Evaluates at element's current time into its cell at the track's place; no keys: nothing.
    void apply(ESceneElement& element) const;

    int32_t keyCount = 0;
    std::vector<int32_t> frames;
    std::vector<float> values;
    std::ptrdiff_t targetOffset = 0;
};
