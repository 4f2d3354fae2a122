/*
 * Builds, copies and names scene elements, and takes and gives back the resources they show. init
 * resets the fields and splits the name, setup derives values from the name and hotspots, and
 * loadResources and unloadResources pair up around the time the element is in use. getMember hands
 * scripts the value cells themselves; a later write through a cell can't be seen here, so merely
 * asking for one marks the element and its ancestors dirty.
 */
#include "SceneObjects/Element/ESceneElement.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Names/EWellKnownNames.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Media/HoSound.h"
#include "Core/Media/HoVideo.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Text/HoLocalization.h"
#include "SceneObjects/Element/ESceneElementHotspot.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Renderables/HoAnimatedImage.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "SceneObjects/Spine/SpineAnimation.h"

#include <cmath>
#include <cstring>

// init assigns a fresh set of these fields, so the values here are also what a reused element
// returns to. A new cell that must start as a number belongs in one of the lists.
ESceneElementFields::ESceneElementFields() {
    for (uint8_t& flag : inherit)
        flag = 1;
    for (EValue* cell : {&flipX, &flipY, &ignoreCamera, &noSerialize, &x, &y, &z, &offsetZ, &hoTextX, &hoTextY, &angle,
                         &play, &currentFrame, &highlight, &textHoverForce, &text, &charsSpeed, &textOffsetX,
                         &textOffsetY, &proActive, &noHint, &index, &cx, &cy})
        cell->setNumber(0);
    for (EValue* cell : {&sx, &sy, &a, &alpha, &r, &g, &b, &textColorR, &textColorG, &textColorB, &tooltipActive, &active})
        cell->setNumber(1);
    // Starts at -1, not 0, so that "no count set" differs from a count of no characters.
    charsCount.setNumber(-1);
}

uint32_t sceneLifetimeOf(const ESceneElement* element) {
    return element ? element->memoryLifetime() : ELifetimes::kForever;
}

uint32_t pictureLifetimeOf(const HoRenderable* picture) {
    return picture ? picture->lifetime() : ELifetimes::kForever;
}

// Without a scene there is nothing whose clearing could end the memory, so it counts as lasting
// forever.
uint32_t ESceneElement::memoryLifetime() const {
    return scene ? scene->lifetime() : ELifetimes::kForever;
}

ESceneElement::ESceneElement() = default;

// The bases start at their defaults and copyFrom does the rest, which keeps copy construction and
// later copying alike.
ESceneElement::ESceneElement(const ESceneElement& source) : ERenderable(), ESceneElementFields() {
    copyFrom(source);
}

ESceneElement::~ESceneElement() {
    giveBackParticles();
    releaseHoverSound();
}

void ESceneElement::releaseHoverSound() {
    // Sounds live as long as the resource manager; another element's hover is left playing.
    if (hoverSound && hoverSound->hoverOwner == this) {
        hoverSound->stopPlaying();
        hoverSound->hoverOwner = nullptr;
    }
}

void ESceneElement::copyFrom(const ESceneElement& source) {
    if (&source == this)
        return;
    // Must come first: it takes over the source's fields wholesale, and the lines below then
    // replace what has to belong to this element alone.
    static_cast<ESceneElementFields&>(*this) = source;
    // After the assignment the cell may still name the source; scripts asking the copy for itself
    // must get the copy.
    selfCell.setElement(this);
    tickedInWalk = 0; // a copy made during a tick walk is ticked in it
    motion.reset();
    shader = source.shader ? source.shader->copy() : nullptr;
    // The copy starts without callbacks, frame events or hit mask, whatever the source has.
    completionClosure = afterAnimateClosure = fadeClosure = nullptr;
    frameEvents.clear();
    hitMask.clear();
    textInput = source.textInput ? source.textInput->copyFor(this) : nullptr;
    copyParticlesFrom(source);
    copySpineFrom(source);
}

void ESceneElement::dropClosures() {
    for (HoScriptClosure** slot : {&completionClosure, &afterAnimateClosure, &fadeClosure}) {
        HoScriptClosure* closure = *slot;
        *slot = nullptr;
        if (scene)
            scene->discardClosure(closure);
        else
            HoScene::dropClosure(closure);
    }
}

// Splits at the first ':'; without one, both names start from the whole text.
// "hero.png|big:pic|v2.png" gives "hero|big" and "pic.png", and "door.png|open" gives "door|open"
// and "door.png". Null gives two empty names.
void ESceneElement::splitName(const char* fullName, std::string& elementName, std::string& shortImageName) {
    std::string whole = fullName ? fullName : "";
    size_t colon = whole.find(':');
    elementName = colon == std::string::npos ? whole : whole.substr(0, colon);
    shortImageName = colon == std::string::npos ? whole : whole.substr(colon + 1);
    // The name loses its ".ext" part up to a following "|" (or its whole tail).
    size_t dot = elementName.find('.');
    if (dot != std::string::npos) {
        size_t bar = elementName.find('|', dot);
        elementName.erase(dot, bar == std::string::npos ? std::string::npos : bar - dot);
    }
    // The short name loses its "|variant" part up to a following "." (or its whole tail).
    size_t bar = shortImageName.find('|');
    if (bar != std::string::npos) {
        size_t nextDot = shortImageName.find('.', bar);
        shortImageName.erase(bar, nextDot == std::string::npos ? std::string::npos : nextDot - bar);
    }
}

void ESceneElement::init(HoScene* owner, const char* fullName) {
    // Must stay first, since it wipes the fields that the following lines fill in.
    static_cast<ESceneElementFields&>(*this) = ESceneElementFields();
    scene = owner;
    sceneCell.setScene(owner);
    selfCell.setElement(this);
    std::string elementName, shortImageName;
    splitName(fullName, elementName, shortImageName);
    // Interned text outlives the local strings, so the raw pointers stay valid after this method
    // returns.
    name = gameNames().intern(elementName.c_str());
    shortName = gameNames().intern(shortImageName.c_str());
    nameCell.setText(name);
    size_t underscore = elementName.rfind('_');
    // Only the part from the last underscore counts: "key_picked" starts hidden, "key_picked_2"
    // does not.
    if (underscore != std::string::npos && elementName.compare(underscore, std::string::npos, "_picked") == 0)
        visible = false;
    inUntangleScene = owner && owner->isUntangle;
    dirty = true;
}

void ESceneElement::markDirty() {
    dirty = true;
    // A chain longer than the scene's element count must repeat: stop there.
    int limit = scene ? scene->elements().count() : 0;
    // Keeps room for parent chains when the element has no scene or a small one: 40 elements still
    // allow 1000 steps, 1500 allow 1500.
    if (limit < 1000)
        limit = 1000;
    ESceneElement* ancestor = parent.get();
    // The test against this ends a loop that leads back here at once; the limit ends one further
    // up that never does.
    for (int steps = 0; ancestor && ancestor != this && steps < limit; ++steps) {
        ancestor->dirty = true;
        ancestor = ancestor->parent.get();
    }
}

// Returns one end of a crop range: which is 0 for the start and 1 for the end. The pair is
// allocated at the first request, even a plain read, with the full range 0 to 1. Without a scene
// there is no pool to take it from and the result is null.
EValue* ESceneElement::cropCell(bool vertical, int which) {
    // A reference to the pointer, so that the allocation below is stored in the element and found
    // again next time.
    EValue*& range = vertical ? cropY : cropX;
    if (!range) {
        if (!scene)
            return nullptr;
        range = scene->pools().values.allocateArray(2);
        range[0].setNumber(0);
        range[1].setNumber(1);
    }
    return &range[which];
}

// Finds a built-in member by comparing addresses, not letters: the name must be the very pointer
// held in EName, and equal text stored elsewhere finds nothing. Null means no such member.
EValue* ESceneElement::getMember(const char* member) {
    markDirty();
    using namespace EName;
    // The EName:: prefix is needed wherever a field has the same name, because the field would
    // hide the one brought in by the using directive.
    if (member == EName::x)
        return &x;
    if (member == EName::y)
        return &y;
    if (member == EName::angle)
        return &angle;
    if (member == abs_angle)
        return &transform.angle;
    if (member == EName::alpha)
        return &alpha;
    if (member == EName::sx)
        return &sx;
    if (member == EName::sy)
        return &sy;
    if (member == EName::z)
        return &z;
    if (member == offset_z)
        return &offsetZ;
    if (member == EName::active)
        return &active;
    if (member == no_hint)
        return &noHint;
    if (member == EName::cx)
        return &cx;
    if (member == EName::cy)
        return &cy;
    if (member == EName::index)
        return &index;
    if (member == tooltip_active)
        return &tooltipActive;
    if (member == pro_active)
        return &proActive;
    if (member == text_key)
        return &textKey;
    if (member == EName::text)
        return &text;
    if (member == chars_count)
        return &charsCount;
    if (member == chars_speed)
        return &charsSpeed;
    if (member == text_offset_x)
        return &textOffsetX;
    if (member == text_offset_y)
        return &textOffsetY;
    if (member == text_hover_force)
        return &textHoverForce;
    if (member == EName::inventory)
        return &inventory;
    if (member == EName::scene)
        return &sceneCell;
    if (member == EName::name)
        return &nameCell;
    if (member == abs_x)
        return &transform.x;
    if (member == abs_y)
        return &transform.y;
    if (member == w)
        return &transform.width;
    if (member == h)
        return &transform.height;
    if (member == current_frame)
        return &currentFrame;
    if (member == flip_x)
        return &flipX;
    if (member == flip_y)
        return &flipY;
    if (member == EName::vspace)
        return &vspace;
    if (member == text_color_r)
        return &textColorR;
    if (member == text_color_g)
        return &textColorG;
    if (member == text_color_b)
        return &textColorB;
    if (member == EName::x1 || member == EName::x2)
        return cropCell(false, member == EName::x1 ? 0 : 1);
    if (member == EName::y1 || member == EName::y2)
        return cropCell(true, member == EName::y1 ? 0 : 1);
    if (member == no_serialize)
        return &noSerialize;
    // The position is asked for anew at each read and only the requested cell is updated. Without
    // an item, a host or a position, the search runs on to the null at the end.
    if ((member == ho_text_x || member == ho_text_y) && hoInfo && hoInfo->item) {
        float textX = 0, textY = 0;
        HoSceneHost* host = scene ? scene->host() : nullptr;
        if (host && host->hoItemTextPosition(hoInfo->item, textX, textY)) {
            EValue& cell = member == ho_text_x ? hoTextX : hoTextY;
            cell.setNumber(member == ho_text_x ? textX : textY);
            return &cell;
        }
    }
    if (member == EName::r)
        return &r;
    if (member == EName::b)
        return &b;
    if (member == EName::g)
        return &g;
    if (member == EName::a)
        return &a;
    if (member == EName::parent) {
        // The parent pointer is what counts: the cell is refilled from it at each read, so a value
        // left in the cell is overwritten by the next one.
        parentCell.setElement(parent.get());
        return &parentCell;
    }
    if (member == ignore_camera) {
        // The camera hangs the element's tree under CAMERA_IGNORE at its next update.
        if (scene)
            scene->camera.reparentPending = true;
        return &ignoreCamera;
    }
    if (member == EName::highlight)
        return &highlight;
    return nullptr;
}

// Interns the name first, so unlike getMember it accepts text from anywhere. Null for a null name.
ENamedValue* ESceneElement::findProperty(const char* propertyName, bool create) {
    if (!propertyName)
        return nullptr;
    return properties_.findOrCreate(gameNames().intern(propertyName), create);
}

bool ESceneElement::setSpriteAnimation(const EValue& value) {
    if (!renderable || renderable->kind != kRenderableAnimatedImage)
        return false;
    auto* image = static_cast<HoAnimatedImage*>(renderable.get());
    // The rewind comes before the choice, so an index or name that turns out not to exist still
    // restarts the current animation.
    currentFrame.setNumber(0);
    currentTime = 0;
    // The index is cut to a whole number, 2.9 to 2, and a negative one fails.
    if (value.kind() == vtNumber)
        return value.number() >= 0 && image->setAnimationByIndex(int(value.number()));
    if (value.kind() == vtText)
        return image->setAnimation(value.text());
    // A value that is neither number nor text only rewinds, which counts as success.
    return true;
}

// Orders the points by their angle around their mean, so that joining them in sequence goes round
// the shape instead of crossing it. Up to three points form the same outline in any order and are
// left alone.
void ESceneElement::sortHotspotPoints(ESceneElementHotspot& hotspot) {
    int count = hotspot.count;
    if (count <= 3 || !hotspot.points)
        return;
    float meanX = 0, meanY = 0;
    for (int i = 0; i < count; ++i) {
        meanX += hotspot.points[i].x;
        meanY += hotspot.points[i].y;
    }
    meanX /= float(count);
    meanY /= float(count);
    auto angleOf = [&](const EVector2& point) {
        float dx = point.x - meanX;
        float dy = point.y - meanY;
        float length = std::sqrt(dx * dx + dy * dy);
        // A point on the mean has no direction: it takes angle 0 rather than NaN.
        if (!(length > 0))
            return 0.0f;
        // Rounding can push the ratio just past 1 or -1, where acos gives NaN and the comparisons
        // in the sort would fail.
        float degrees = std::acos(std::fmax(-1.0f, std::fmin(1.0f, dx / length))) * 180.0f / float(M_PI);
        // acos covers only 0 to 180, so points with a larger y than the mean take the other half:
        // straight above the mean gives 90, straight below gives 270.
        return meanY < point.y ? 360.0f - degrees : degrees;
    };
    // Selection sort in place. Swapping points leaves the mean unchanged, so the angles stay
    // comparable throughout.
    for (int i = 0; i < count - 1; ++i) {
        int smallest = i;
        float smallestAngle = angleOf(hotspot.points[i]);
        for (int j = i + 1; j < count; ++j) {
            float candidate = angleOf(hotspot.points[j]);
            if (candidate < smallestAngle) {
                smallest = j;
                smallestAngle = candidate;
            }
        }
        if (smallest != i)
            std::swap(hotspot.points[i], hotspot.points[smallest]);
    }
}

// Needs the name and hotspots to be in place already, as it derives the centre, the name flags and
// the text input from them.
void ESceneElement::setup() {
    cachedAnimateFrames = nullptr;
    int pointTotal = 0;
    float sumX = 0, sumY = 0;
    for (int i = 0; i < hotspotCount; ++i) {
        ESceneElementHotspot& hotspot = hotspots[i];
        if (!hotspot.points)
            continue;
        // With textInQuad the points keep their given order.
        if (!textInQuad)
            sortHotspotPoints(hotspot);
        // Closes the outline by repeating the first point, so the array needs room for count + 1
        // points. It must follow the sorting, which may change which point is first.
        hotspot.points[hotspot.count] = hotspot.points[0];
        for (int j = 0; j < hotspot.count; ++j) {
            sumX += hotspot.points[j].x;
            sumY += hotspot.points[j].y;
        }
        pointTotal += hotspot.count;
    }
    // The centre is the mean over the points of all hotspots together, without the closing
    // repeats: a hotspot with 6 points weighs twice as much as one with 3. With no points the
    // former centre stays.
    if (pointTotal > 0) {
        hotspotCenterX = sumX / float(pointTotal);
        hotspotCenterY = sumY / float(pointTotal);
    }
    if (name) {
        hud = std::strncmp(name, "_hud_", 5) == 0;
        hoHud = std::strncmp(name, "_ho_hud_", 8) == 0;
    }
    journal = shortName && std::strcmp(shortName, "journal") == 0;
    // Profile names are typed here and become file names: letters, digits and '-', 12 at most.
    if (name && std::strncmp(name, "KUIEdit_", 8) == 0 && !textInput) {
        isTextInput = true;
        textInput = std::make_unique<ETextInput>(this);
        textInput->layout();
        textInput->maximumLength = 12;
        textInput->nameCharactersOnly = true;
    }
    setupParticles();
    if (motion)
        motion->setup();
}

// Takes the references that unloadResources gives back; the conditions in the two methods have to
// stay in step, or counts drift.
void ESceneElement::loadResources() {
    HoEngine* engine = HoEngine::instance();
    if (renderable) {
        // With imageElement set, this element neither acquires the picture here nor releases it in
        // unloadResources.
        if (!imageElement)
            renderable->acquire();
        if (savedRenderable)
            savedRenderable->acquire();
        loadHitMask();
    }
    loadParticleResources();
    if (video && engine && engine->resources)
        engine->resources->addRef(video);
    loadSpineResources();
    HoSceneHost* host = scene ? scene->host() : nullptr;
    if (HoInventoryItem* item = inventory.asInventoryItem(); item && host)
        host->loadItemResources(item);
    bool showsText = textKey.text() || font > 0 || isTextInput;
    // fontInUse lets the element count as a user of its font once, however often loading runs.
    if (showsText && !fontInUse && engine) {
        engine->useFont(font, true);
        fontInUse = true;
    }
}

void ESceneElement::unloadResources() {
    // Effects go first, while the picture and other resources they may draw with are still held.
    effects.removeAll();
    HoEngine* engine = HoEngine::instance();
    HoSceneHost* host = scene ? scene->host() : nullptr;
    // A picked item keeps its resources when the element gives up its own.
    if (HoInventoryItem* item = inventory.asInventoryItem(); item && host && !host->isItemPicked(item))
        host->unloadItemResources(item);
    if (!imageElement && renderable)
        renderable->release();
    hitMask.clear();
    if (savedRenderable) {
        savedRenderable->release();
        // Forgotten as well as released, so a second unload cannot release it twice.
        savedRenderable = nullptr;
    }
    unloadParticleResources();
    if (video && engine && engine->resources)
        engine->resources->release(video);
    if (fontInUse && engine) {
        // Gives back the number now in font, so it must still be the one taken at loading.
        engine->useFont(font, false);
        fontInUse = false;
    }
    unloadSpineResources();
}

void ESceneElement::reportAtRecord(const std::string& message) const {
    HoAuthorReport::report(sourceFile ? sourceFile : "", sourceLine, message);
}

// Looks up the text for the element's key; null without a key, an engine or its localization.
const char* ESceneElement::keyText() const {
    HoEngine* engine = HoEngine::instance();
    if (!engine || !engine->localization || !textKey.text())
        return nullptr;
    // File and line switch together: a key with a recorded place of its own passes that one,
    // otherwise the element's, so the pair never mixes two places.
    const bool written = textKeyFile != nullptr;
    return engine->localization->requireText(textKey.text(), written ? textKeyFile : sourceFile,
                                             written ? textKeyLine : sourceLine);
}
