#pragma once

#include "Core/Base/Containers/EArray.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HoTexture;

// A frame-by-frame image from an ".anim" definition: named animations, each a list of frame
// textures shown evenly over its duration. The frame textures belong to the resource manager
// and are referenced between acquire and release; the animations are owned.
class HoAnimatedImage : public HoRenderable {
public:
    struct Animation {
        std::string name;
        float duration = 0; // seconds for all frames
        bool loops = true;
        bool finished = false;
        int32_t frame = 0;
        EArray<HoTexture*, 0> frames; // a texture may repeat
    };

    static constexpr int kMaxDefinitionFrames = 10000;

    HoAnimatedImage() : HoRenderable(kRenderableAnimatedImage) {}

    // Reads folder/fileName. A file that cannot be read leaves the image without animations;
    // a range line without "xx" is reported and adds nothing. A file names at most
    // kMaxDefinitionFrames frames, found or not: the rest is left out with one log line.
    void loadDefinition(const char* folder, const char* fileName);
    // Reads the text of a definition file as loadDefinition does; path names it in reports.
    void parseDefinition(const char* text, const std::string& path);
    // Makes the named (or numbered) animation current, both rewound; false when none matches.
    bool setAnimation(const char* animationName);
    bool setAnimationByIndex(int index);

    HoTexture* getTexture() override;
    KGraphic* getGraphic() override;
    void getFrameRect(int32_t time, float rect[4]) override;
    bool getLoopTime(int32_t time, int32_t& wrapped) override;
    void acquire() override;
    void release() override;
    void draw(ESceneElement* element, float alpha, const float source[8], const float destination[8]) override;
    void collectFiles(EArray<const char*>& files) override;

    const char* definitionName = nullptr;   // interned
    const char* definitionFolder = nullptr; // interned
    Animation* current = nullptr;           // null without animations
    std::vector<std::unique_ptr<Animation>> animations;

private:
    Animation* addAnimation(const char* animationName);
    // line: the definition's line, for reports.
    void addFrames(Animation& animation, const char* key, const char* value, const std::string& definitionPath,
                   int line);

    int framesLeft_ = 0; // of the definition being read; -1 once the cut is logged
};
