#pragma once

#include "SceneObjects/Renderables/HoRenderable.h"

#include <cstdint>

class HoTexture;

// A still image or a sprite sheet: columns x rows cells shown in turn at framesPerSecond,
// each loop holding the first cell for loopDelay ticks. Its texture and the "_h" hover twin
// are resource-manager textures, referenced between acquire and release.
class HoSceneImage : public HoRenderable {
public:
    HoSceneImage() : HoRenderable(kRenderableSceneImage) {}

    // Resolves the texture of path (atlas sprites allowed) and its hover twin; loads nothing.
    // Resets the sheet to one cell and forgets earlier textures without releasing them.
    void setImage(const char* path);
    // Whether a picture name is an atlas sprite or a file (true without an engine to ask).
    static bool pictureExists(const char* name);

    HoTexture* getTexture() override { return texture; }
    KGraphic* getGraphic() override;
    void getFrameRect(int32_t time, float rect[4]) override;
    bool getLoopTime(int32_t time, int32_t& wrapped) override;
    // Also cuts the sheet into cells of cellWidth x cellHeight once the texture's size is known.
    void acquire() override;
    void release() override;
    void draw(ESceneElement* element, float alpha, const float source[8], const float destination[8]) override;
    void collectFiles(EArray<const char*>& files) override;

    // The cell index shown at time (0 for a still image).
    int frameIndex(int32_t time) const;
    // The ticks of one loop (hold plus frames); below 1 when the sheet does not run.
    int32_t period() const;

    int8_t columns = 0;
    int8_t rows = 0;
    int8_t firstFrame = 0;
    float framesPerSecond = 0;
    int16_t loopDelay = 0; // ticks; negative: not animated
    // The cell size the scene file gives; 0 when it gives none.
    float cellWidth = 0;
    float cellHeight = 0;
    HoTexture* texture = nullptr;      // the resource manager's; null when none
    HoTexture* hoverTexture = nullptr; // null when the image has no twin
};

// Exchanges the corners of a source quad as the element's "flip_x" and "flip_y" (number 1) ask:
// flip_x swaps left and right, flip_y reverses the corner order.
void flipSourceQuad(const ESceneElement& element, float corners[8]);

// Draws a source quad of texture through the quad batch in the element's colour, flipped as
// the element's "flip_x" and "flip_y" ask.
void drawElementQuad(HoTexture* texture, int blendMode, ESceneElement* element, float alpha, const float source[8],
                     const float destination[8]);
