#pragma once

class HoTexture;

// One textured quad through the engine's batch, tinted (r, g, b, a) and blended by its alpha.
// source: four corners in the texture's pixels, null for the whole picture; quad: the corners
// on screen (TL, TR, BR, BL). Nothing for a texture without a picture.
void drawTexturedQuad(HoTexture* texture, const float* source, const float quad[8], float r, float g, float b,
                      float a);
