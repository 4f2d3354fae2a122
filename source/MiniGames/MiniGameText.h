#pragma once

#include "SceneObjects/Element/ESceneElement.h"

// Text lines that a mini-game scene makes itself take their look from a model element of the
// scene file: box width, horizontal scale, colour, font, offsets and layout flags.
inline void copyTextLook(ESceneElement& line, const ESceneElement& model) {
    line.baseWidth = model.baseWidth;
    line.sx = model.sx;
    line.textColorR = model.textColorR;
    line.textColorG = model.textColorG;
    line.textColorB = model.textColorB;
    line.font = model.font;
    line.textOffsetX = model.textOffsetX;
    line.textOffsetY = model.textOffsetY;
    line.textInQuad = model.textInQuad;
    line.textLayout = model.textLayout;
}
