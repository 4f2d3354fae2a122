#pragma once

#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Values/EValue.h"
#include "SceneObjects/Animation/ESceneElementProperty.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/ESceneElementHotspot.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Renderables/HoAnimatedImage.h"
#include "SceneObjects/Renderables/HoCustomImage.h"
#include "SceneObjects/Renderables/HoDrawableImage.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "SceneObjects/Scene/ESceneGroup.h"
#include "SceneObjects/Scene/HoPicturePool.h"

#include <cstdint>

// The pools a scene makes everything of its file and scripts from. Nothing is given back one
// by one: all of it dies when the scene clears or ends. Members are destroyed in reverse
// order, the value pool first and the int pool last. lifetime: the scene's while these pools
// are its own, which the pictures carry.
struct HoScenePools {
    explicit HoScenePools(uint32_t lifetime)
        : images(lifetime), animatedImages(lifetime), drawableImages(lifetime), customImages(lifetime) {}

    EProducer<int32_t> ints;
    EProducer<float> floats;
    EProducer<EVector2> points;
    EProducer<ESceneElement> elements;
    HoPicturePool<HoSceneImage> images;
    HoPicturePool<HoAnimatedImage> animatedImages;
    HoPicturePool<HoDrawableImage> drawableImages; // "draw_init" copies
    HoPicturePool<HoCustomImage> customImages;     // "render" targets
    EProducer<ESceneElementProperty> tracks;
    EProducer<HoSceneElementHoInfo> hoInfos;
    EProducer<ESceneElementHotspot> hotspots;
    EProducer<ESceneGroup> groups;
    EProducer<EValue> values;
};
