/*
 * Fills a keyframe track by binding it to a cell, then appending keys up to the room taken from
 * the scene's pools.
 */
#include "SceneObjects/Animation/ESceneElementProperty.h"

#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

void ESceneElementProperty::init(ESceneElement* owner, int32_t capacity, EValue* cell) {
    element = owner;
    target = cell;
    keyCount = 0;
    keyCapacity = capacity > 0 ? capacity : 0;
    if (keyCapacity > 0 && owner && owner->scene) {
        frames = owner->scene->pools().ints.allocateArray(keyCapacity);
        values = owner->scene->pools().floats.allocateArray(keyCapacity);
    } else {
        keyCapacity = 0;
    }
}

bool ESceneElementProperty::addKey(int32_t frame, float value) {
    if (keyCount >= keyCapacity)
        return false;
    // Frames must arrive in ascending order; nothing here sorts them, and evaluateKeys searches by
    // halving.
    frames[keyCount] = frame;
    values[keyCount] = value;
    ++keyCount;
    return true;
}
