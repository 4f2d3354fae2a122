#pragma once

#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Element/ESceneLink.h"

#include <memory>

class KGraphic;

// A page that turns over a vertical hinge at the element's centre: the element is drawn as 270
// strips that lift one after another, each showing its slice of the front image until it passes
// upright, then of the back image, shaded by how far it leans, over a translucent white band.
// Direction 1 turns the page on the hinge's right, 0 on its left (mirrored). The images are
// lent by two other elements, of any scene (their pictures' handles): once the lender's scene is
// cleared they read null and nothing is drawn. It ends once every strip lies
// flat on the other side, after at most 270 steps; the element keeps the last strip's shade in
// "r", "g", "b".
class HoEffectChangePage : public HoEffect {
public:
    static constexpr int kStrips = 270;

    struct Strip {
        float angle = 0;
        float shade = 0;
        float startX = 0, endX = 0;
        float startY = 0, endY = 0;
    };

    // front and back: null draws nothing (the turn still runs).
    HoEffectChangePage(ESceneElement* element, HoRenderableLink front, HoRenderableLink back, int direction);
    ~HoEffectChangePage() override;

    void step() override;
    // Nothing unless both images have a graphic.
    void render(float alpha) override;

    HoRenderableLink front; // null for none
    HoRenderableLink back;  // null for none
    float quad[8] = {};
    float frontRect[4] = {}, backRect[4] = {};
    float frontWidth = 0, frontHeight = 0, backWidth = 0, backHeight = 0;
    float frontStripWidth = 0, backStripWidth = 0;
    Strip strips[kStrips];
    int direction = 0;
    float smallestX = 0, largestX = 0;

private:
    // The strip's end, shade and bounds from its angle.
    void lay(Strip& strip, float angle, float width);
    void widen(const Strip& strip);
    void updateStrips(float width);
    float stripWidth();

    std::unique_ptr<KGraphic> shading_;
};
