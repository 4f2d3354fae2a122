#pragma once

#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Element/ESceneLink.h"

#include <vector>

// Crumbles the element's image into grains row by row: every fifth step one more row of cells
// lets go, its grains falling ever faster with a sideways jitter, while the rows not yet
// released still show as one piece. Draws in the element's place; at most the 30 newest
// released rows are drawn. Finished at once without an image that has a texture.
class HoEffectSand : public HoEffect {
public:
    struct Grain {
        float x = 0, y = 0, speed = 0;
    };

    // columns and rows below 1 count as 1; a time below 1 s counts as 1 s.
    HoEffectSand(ESceneElement* element, int columns, int rows, float time);

    void step() override;
    void render(float alpha) override;

    int columns = 0, rows = 0;
    std::vector<Grain> grains; // row by row
    int releasedRows = 0;
    HoRenderableLink renderable;                     // the element's at construction (it may be lent)
    float cellWidth = 0, cellHeight = 0;             // on screen
    float sourceCellWidth = 0, sourceCellHeight = 0; // in the texture
    float frame[4] = {};
    float quad[8] = {};
};
