/*
 * Turns the key=value lines of a text definition into named lists of frame textures and picks the
 * frame that belongs to a given time. loadDefinition reads the text and parseDefinition fills one
 * animation after another, with current as its cursor. Later getFrameRect is the step that moves
 * the current animation's frame and finished flag along; getTexture, getGraphic and draw use the
 * frame it left, so it has to run first for a new time. acquire and release both walk the frames
 * of all animations and have to be paired, since each list entry holds one reference.
 */
#include "SceneObjects/Renderables/HoAnimatedImage.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Text/ELineReader.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Text/ETokenReader.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Resources/EFileBuffer.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

HoTexture* findTexture(const std::string& path) {
    HoEngine* engine = HoEngine::instance();
    return engine ? engine->getTexture(gameNames().intern(path.c_str()), true) : nullptr;
}

// A picture a file or an atlas holds (without an engine nothing can be looked for).
bool pictureFound(const std::string& path) {
    HoEngine* engine = HoEngine::instance();
    KFileInfo info;
    return !engine || engine->findAtlasSprite(gameNames().intern(path.c_str())) || KResource::fileInfo(path, info);
}

// The ticks of one pass; 0 for an animation without a duration.
int32_t periodOf(const HoAnimatedImage::Animation& animation) {
    // A tick is a hundredth of a second: a duration of 0.5 gives 50. A tiny one such as 0.004
    // rounds to 0 and so counts as no duration.
    return roundToInt(animation.duration * 100.0f);
}

// Time within a pass, taken in 64 bits: a negative duration of one tick would make
// INT_MIN % -1 trap.
int32_t wrapTime(int32_t time, int32_t period) {
    // The period must not be 0; both callers test that first. A negative time is mirrored rather
    // than continued: with a period of 100, 130 gives 30 and -30 gives 30 too.
    return int32_t(std::abs(int64_t(time) % period));
}

void report(const std::string& message) {
    if (HoEngine* engine = HoEngine::instance())
        engine->reportError(message.c_str());
    else
        KLog::print("%s", message.c_str());
}

} // namespace

// The returned pointer stays valid while more animations are added: a growing vector moves the
// owning pointers, not the animations themselves.
HoAnimatedImage::Animation* HoAnimatedImage::addAnimation(const char* animationName) {
    animations.push_back(std::make_unique<Animation>());
    animations.back()->name = animationName;
    return animations.back().get();
}

void HoAnimatedImage::loadDefinition(const char* folder, const char* fileName) {
    definitionName = fileName ? gameNames().intern(fileName) : nullptr;
    definitionFolder = folder ? gameNames().intern(folder) : nullptr;
    std::string path = std::string(folder ? folder : "") + "/" + (fileName ? fileName : "");
    EFileBuffer file;
    if (file.loadText(path))
        parseDefinition(file.text(), path);
}

void HoAnimatedImage::parseDefinition(const char* text, const std::string& path) {
    // The default animation exists before the first line is read, so settings and frames that come
    // before any Animation line have a place to go.
    current = addAnimation("default");
    framesLeft_ = kMaxDefinitionFrames;
    ELineReader lines(text);
    ETokenReader tokens('=');
    while (lines.readLine()) {
        tokens.setText(lines.line());
        if (!tokens.next())
            continue;
        // Copied, because the next step moves the reader on to the value while the key is still
        // needed below.
        std::string key = tokens.token();
        bool hasValue = tokens.next();
        const char* value = hasValue ? tokens.token() : nullptr;
        if (key == "Duration") {
            // A bare Duration means one second. Without any Duration line the value stays 0, which
            // getFrameRect shows as a still first frame.
            current->duration = hasValue ? parseFastFloat(value) : 1.0f;
        } else if (key == "Loops") {
            // A bare Loops or Loops=1 turns looping on; another number, such as 0 or 2, turns it
            // off.
            current->loops = !hasValue || parseFastInt(value) == 1;
        } else if (key == "Animation") {
            // The default animation is already in the list, so naming it adds none and leaves
            // current as it is.
            if (hasValue && std::strcmp(value, "default") != 0)
                current = addAnimation(value);
        } else {
            // A key that is no setting is taken as the file name of a frame, so a misspelt setting
            // ends up here and is reported as a missing frame.
            addFrames(*current, key.c_str(), value, path, lines.lineCount());
        }
    }
    // current served as the cursor of the parse; playing starts with the first animation, not with
    // the last one read.
    current = animations.empty() ? nullptr : animations.front().get();
}

// The value decides how many frames the key gives. None, an empty one or one starting with '-'
// gives a single frame, "x3" the same frame three times, "7" or "8:11" numbered files. With the
// key "walk_xx", "8:11" names walk_08, walk_09, walk_10 and walk_11.
void HoAnimatedImage::addFrames(Animation& animation, const char* key, const char* value,
                                const std::string& definitionPath, int line) {
    std::string path = std::string(definitionFolder ? definitionFolder : "") + "/" + key;
    std::replace(path.begin(), path.end(), '\\', '/');
    // A frame that is not there is skipped: the animation plays without it, so tell the author
    // (once a line: a range may miss many).
    bool told = false;
    auto findFrame = [&](const std::string& frame) {
        if (!told && !pictureFound(frame)) {
            told = true;
            HoAuthorReport::report(definitionPath, line, "frame " + frame + " does not exist");
        }
        return findTexture(frame);
    };
    // Every frame a line names, found or not, takes one from the file's budget, so that no
    // repeat count or range can make the load hang or run out of memory.
    auto addOnce = [&](HoTexture* texture) {
        // framesLeft_ has three states: above 0 frames may be added, 0 means the budget has just
        // run out and the next frame logs it, -1 means it was logged and further frames are
        // refused silently. The 10000th frame is still taken, the 10001st writes the line.
        if (framesLeft_ <= 0) {
            if (framesLeft_ == 0)
                KLog::print("Animation %s: more than %d frames; %s and the lines after it add none",
                            definitionPath.c_str(), kMaxDefinitionFrames, key);
            framesLeft_ = -1;
            return false;
        }
        --framesLeft_;
        // A missing texture uses up budget but is not appended, and the result is still true, so a
        // range carries on past a gap. The list therefore holds no null, which acquire relies on
        // when it reads typeId.
        if (texture)
            animation.frames.append(texture);
        return true;
    };
    if (!value) {
        addOnce(findFrame(path));
        return;
    }
    if (value[0] == 'x') {
        // Looked up once and appended repeatedly, so each repeat is an entry with a reference of
        // its own. A missing texture ends the loop before its first turn.
        HoTexture* texture = findFrame(path);
        int repeats = parseFastInt(value + 1);
        for (int i = 0; texture && i < repeats && addOnce(texture); ++i) {
        }
        return;
    }
    std::string range = value;
    size_t colon = range.find(':');
    std::string firstText = range.substr(0, colon);
    // This also keeps a negative first number out of the range code: "-3:5" gives one frame with
    // the key as its file name.
    if (firstText.empty() || firstText[0] == '-') {
        addOnce(findFrame(path));
        return;
    }
    int first = parseFastInt(firstText.c_str());
    // A lone number is a range of one, "7" being the same as "7:7". A range whose end lies below
    // its start adds nothing.
    int last = colon == std::string::npos ? first : parseFastInt(range.c_str() + colon + 1);
    // The search covers the folder as well as the key; the first "xx" of the whole path is the one
    // replaced.
    size_t marker = path.find("xx");
    if (marker == std::string::npos) {
        report("ERROR FOR AIMATION DEFINITION IN " + definitionPath +
               ": Texture name must have defined xx substring.");
        return;
    }
    // 64 bits: a range may end at the largest int.
    for (int64_t number = first; number <= last; ++number) {
        char digits[24];
        // At least two digits: 7 becomes 07, 12 stays 12 and 100 takes three places.
        std::snprintf(digits, sizeof digits, "%02lld", static_cast<long long>(number));
        if (!addOnce(findFrame(path.substr(0, marker) + digits + path.substr(marker + 2))))
            break;
    }
}

// The first animation of that name wins. When none matches, the current one keeps its frame and
// goes on undisturbed.
bool HoAnimatedImage::setAnimation(const char* animationName) {
    if (!animationName)
        return false;
    for (auto& animation : animations) {
        if (animation->name == animationName) {
            if (current) {
                current->frame = 0;
                current->finished = false;
            }
            current = animation.get();
            current->frame = 0;
            current->finished = false;
            return true;
        }
    }
    return false;
}

bool HoAnimatedImage::setAnimationByIndex(int index) {
    if (index < 0 || index >= int(animations.size()))
        return false;
    return setAnimation(animations[size_t(index)]->name.c_str());
}

HoTexture* HoAnimatedImage::getTexture() {
    if (!current)
        return nullptr;
    // An animation without frames fails this test with frame 0 and count 0, and then reports on
    // every call.
    if (current->frame >= 0 && current->frame < current->frames.count())
        return current->frames[current->frame];
    report(std::string("Error i anim file: ") + (definitionName ? definitionName : ""));
    return nullptr;
}

KGraphic* HoAnimatedImage::getGraphic() {
    HoTexture* texture = getTexture();
    return texture ? texture->graphic : nullptr;
}

// Four frames over 2 seconds make a period of 200 ticks, 50 for each frame. Time 330 wraps to 130,
// and 130 / 50 = 2.6 selects frame 2.
void HoAnimatedImage::getFrameRect(int32_t time, float rect[4]) {
    if (!current)
        return;
    int frameCount = current->frames.count();
    int32_t period = periodOf(*current);
    // An animation that does not loop is advanced until a call lands on its last frame; from then
    // on it stays there, whatever the time, until setAnimation rewinds it.
    if ((current->loops || !current->finished) && frameCount > 0) {
        // Without a duration the animation stands on its first frame.
        if (period == 0) {
            current->frame = 0;
        } else {
            float wrapped = float(wrapTime(time, period));
            current->frame = int32_t(wrapped / (current->duration * 100.0f / float(frameCount)));
            // A negative duration makes the quotient zero or negative; the clamp brings it to the
            // first frame.
            current->frame = std::clamp(current->frame, 0, frameCount - 1);
        }
        if (current->frame == frameCount - 1)
            current->finished = true;
    }
    // Checked again because the list may be empty. A frame without a texture or a loaded graphic
    // gives a rectangle of size 0.
    HoTexture* texture = current->frame >= 0 && current->frame < frameCount ? current->frames[current->frame] : nullptr;
    bool loaded = texture && texture->graphic;
    rect[0] = rect[1] = 0;
    rect[2] = loaded ? texture->width : 0;
    rect[3] = loaded ? texture->height : 0;
}

bool HoAnimatedImage::getLoopTime(int32_t time, int32_t& wrapped) {
    wrapped = 0;
    if (!current)
        return false;
    int32_t period = periodOf(*current);
    // Without a duration the wrapped time stays 0, but the result is still true: it only says that
    // there is a current animation.
    if (period != 0)
        wrapped = wrapTime(time, period);
    return true;
}

void HoAnimatedImage::acquire() {
    HoEngine* engine = HoEngine::instance();
    if (!engine || !engine->resources)
        return;
    for (auto& animation : animations) {
        // Taken by reference, because the fallback writes the replacement into the list; release
        // then drops the reference of the texture that was really kept.
        for (HoTexture*& texture : animation->frames) {
            engine->resources->addRef(texture);
            if (texture->typeId != kResourceAtlasTexture || texture->graphic)
                continue;
            // An atlas page that did not load: the plain file of the same name stands in.
            engine->resources->release(texture);
            texture = engine->getTexture(texture->name, false);
            // The replacement needs its own reference, as the one taken above went back with the
            // atlas texture. Each entry again holds exactly one.
            engine->resources->addRef(texture);
        }
    }
}

void HoAnimatedImage::release() {
    HoEngine* engine = HoEngine::instance();
    if (!engine || !engine->resources)
        return;
    // One release for each entry, repeats included, to match acquire. The lists stay filled, so
    // the image can be acquired again without reading its definition.
    for (auto& animation : animations)
        for (HoTexture* texture : animation->frames)
            engine->resources->release(texture);
}

void HoAnimatedImage::draw(ESceneElement* element, float alpha, const float source[8], const float destination[8]) {
    drawElementQuad(getTexture(), blendMode, element, alpha, source, destination);
}

void HoAnimatedImage::collectFiles(EArray<const char*>& files) {
    // Repeated frames are listed once, and names that were in files before the call are not added
    // again.
    for (auto& animation : animations)
        for (HoTexture* texture : animation->frames)
            if (files.indexOf(texture->name) < 0)
                files.append(texture->name);
}
