#pragma once

#include <cstdint>

class ESceneElement;
class EValue;

// A keyframe track: one animated cell of an element with its key frames (ascending) and
// values. The key arrays come from the scene's int and float pools and live with them.
struct ESceneElementProperty {
    // Binds the track to element's cell and takes room for capacity keys from the pools of the
    // element's scene.
    void init(ESceneElement* owner, int32_t capacity, EValue* cell);
    // Appends a key while the announced room lasts; false when it is full.
    bool addKey(int32_t frame, float value);

    ESceneElement* element = nullptr;
    EValue* target = nullptr;
    int32_t* frames = nullptr;
    float* values = nullptr;
    int32_t keyCount = 0;    // keys stored so far
    int32_t keyCapacity = 0; // keys announced
};
