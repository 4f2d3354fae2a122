#pragma once

#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Element/ESceneLink.h"

#include <cstdint>
#include <memory>
#include <vector>

class KGraphic;

// A moving hole: a CPU copy of the element's pixels whose alpha is lowered by the alpha of a
// second "brush" element wherever the two overlap, drawn in place of the element's image. The
// cut is made again from the untouched pixels whenever either element moves or resizes (so
// nothing trails), and the graphic is uploaded again only when drawn after such a change. Runs
// until finished or removed from outside, or until the brush's scene is cleared.
class HoEffectBrushCpu : public HoEffect {
public:
    // The effect, or null (nothing changed) when either element has no image whose pixels can
    // be read.
    static HoEffectBrushCpu* create(ESceneElement* element, ESceneElement* brush);
    ~HoEffectBrushCpu() override;

    void step() override;
    void render(float alpha) override;

    // Where the element and the brush stand and how large they are in one step.
    struct Placement {
        float elementX = 0, elementY = 0, brushX = 0, brushY = 0;
        float elementW = 0, elementH = 0, brushW = 0, brushH = 0;
        bool operator==(const Placement&) const = default;
    };

    ESceneElementLink brush; // null once its scene was cleared
    bool changed = false;           // the cut changed since it was last drawn
    float elementQuad[8] = {};
    float brushQuad[8] = {};
    int elementWidth = 0, elementHeight = 0; // pixels
    int brushWidth = 0, brushHeight = 0;
    Placement history[2];
    int historyIndex = 0;
    std::vector<uint32_t> elementPixels, brushPixels, workPixels;

private:
    HoEffectBrushCpu(ESceneElement* element, ESceneElement* brush);
    void cut();
    Placement placementNow() const;

    std::unique_ptr<KGraphic> graphic_;
    bool created_ = false;
};
