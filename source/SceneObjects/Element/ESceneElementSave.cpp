// An element's part of a save game. One field list serves both files and both directions: the
// binary form gates each field by the version it first appeared in, the XML form names it.
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Core/Saves/HoXmlCurrentNode.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

namespace {

// Binary records: a field is a record once the file's version has it, else it is skipped.
class BinaryFields {
public:
    explicit BinaryFields(HoBinaryArchive& archive) : archive_(archive) {}

    bool reading() const { return !archive_.isWriting(); }
    bool properties(ESceneElement&) { return true; } // the scene writes them as records of their own
    bool integer(int32_t& value, const char*, int32_t since) { return skipped(since) || archive_.transferInt(value); }
    bool number(float& value, const char*, int32_t since) { return skipped(since) || archive_.transferFloat(value); }
    bool value(EValue& value, const char*, int32_t since) { return skipped(since) || archive_.transferValue(value); }
    bool element(ESceneElement*& element, const char*, int32_t since) {
        return skipped(since) || archive_.transferElementRef(element);
    }
    bool sound(HoSound*& sound, const char*, int32_t since) { return skipped(since) || archive_.transferSoundRef(sound); }
    bool byte(uint8_t& value, const char*, int32_t since) { return skipped(since) || archive_.transferBytes(&value, 1); }
    bool flag(bool& value, const char* key, int32_t since) {
        // A byte of any value reads as a flag; a bool never holds anything but 0 or 1.
        uint8_t stored = value ? 1 : 0;
        if (!byte(stored, key, since))
            return false;
        value = stored != 0;
        return true;
    }

private:
    bool skipped(int32_t since) const { return archive_.version() < since; }
    HoBinaryArchive& archive_;
};

// XML nodes named by key; a node missing on reading leaves the field as it is.
class XmlFields {
public:
    explicit XmlFields(HoXmlArchive& archive) : archive_(archive) {}

    bool reading() const { return !archive_.isWriting(); }
    bool properties(ESceneElement& element);
    bool integer(int32_t& value, const char* key, int32_t) { return archive_.transferInt(value, key), true; }
    bool number(float& value, const char* key, int32_t) { return archive_.transferFloat(value, key), true; }
    bool value(EValue& value, const char* key, int32_t) { return archive_.transferValue(value, key), true; }
    bool element(ESceneElement*& element, const char* key, int32_t) {
        return archive_.transferElementRef(element, key), true;
    }
    bool sound(HoSound*& sound, const char* key, int32_t) { return archive_.transferSoundRef(sound, key), true; }
    bool byte(uint8_t& value, const char* key, int32_t) { return archive_.transferChar(value, key), true; }
    bool flag(bool& value, const char* key, int32_t) { return archive_.transferBool(value, key), true; }

private:
    HoXmlArchive& archive_;
};

bool XmlFields::properties(ESceneElement& element) {
    pugi::xml_node node = archive_.currentNode();
    if (!node)
        return true;
    if (!reading()) {
        pugi::xml_node list = node.append_child("ELEMENT_PROPERTIES");
        for (ENamedValue* property : element.properties().values()) {
            HoXmlCurrentNode entry(archive_, list.append_child("ElementProperty"));
            const char* name = property->name;
            EValue* value = &property->value;
            archive_.transferString(name, "NamedValueName");
            archive_.transferOptionalValue(value, "NamedVal");
        }
        return true;
    }
    for (pugi::xml_node child : node.child("ELEMENT_PROPERTIES").children("ElementProperty")) {
        HoXmlCurrentNode entry(archive_, child);
        const char* name = nullptr;
        archive_.transferString(name, "NamedValueName");
        ENamedValue* property = name ? element.findProperty(name, true) : nullptr;
        EValue* value = property ? &property->value : nullptr;
        if (value)
            archive_.transferOptionalValue(value, "NamedVal");
    }
    return true;
}

} // namespace

template <class Fields>
bool ESceneElement::transferState(Fields& f) {
    touched = true;
    const bool reading = f.reading();
    ESceneElement* parentBefore = parent.get();
    ESceneElement* shownParticles = reading ? nullptr : particlesOwner();
    // Read from the element's own state first, so a file without the field changes nothing.
    bool emitting = emitsParticles();
    ESceneElement* shownImage = reading ? nullptr : imageElement.get();
    // A link to an element of a cleared scene is written as none.
    auto link = [&f](ESceneElementLink& field, const char* key, int32_t since) {
        ESceneElement* element = field.get();
        const bool moved = f.element(element, key, since);
        field = element;
        return moved;
    };

    bool ok = f.integer(animateFrom, "_AnimateFromTime", 10) && f.integer(animateTo, "_AnimateToTime", 10) &&
              f.properties(*this) && f.number(animateSpeed, "_AnimateSpeed", 25) &&
              f.number(currentTime, "_CurrentTime", 25) && f.flag(animating, "_IsAnimateActive", 25) &&
              f.flag(animationFx, "_AnimateIsEffect", 25) && f.flag(forcedPosition, "_HasForcedPosition", 10) &&
              f.number(forcedX, "_ForcedX", 10) && f.number(forcedY, "_ForcedY", 10) &&
              f.flag(forcedZ, "_HasForcedZ", 10) && f.flag(forcedRgba, "_HasForcedRGBA", 10) &&
              f.flag(forcedRgb, "_HasForcedRGB", 10);
    // The colour values follow the flags just moved: four with alpha, three without, or none.
    if (ok && (forcedRgba || forcedRgb))
        ok = f.number(forcedR, "_ForcedR", 36) && f.number(forcedG, "_ForcedG", 36) &&
             f.number(forcedB, "_ForcedB", 36) && (!forcedRgba || f.number(forcedA, "_ForcedA", 36));
    ok = ok && f.number(forcedZValue, "_ForcedZ", 10) && f.flag(forcedAngle, "_HasForcedAngle", 10) &&
         f.number(forcedAngleValue, "_ForcedAngle", 10) && f.number(customAlpha, "_CustomAlpha", 10) &&
         link(parent, "_Parent", 29) && f.flag(visible, "_IsVisible", 10) &&
         f.value(active, "_IsActiveVar", 10) && f.value(proActive, "_IsProActiveVar", 10) &&
         f.flag(lookable, "_IsLookable", 10) && f.flag(pickable, "_IsPickable", 10) &&
         f.flag(gotoable, "_IsGotoable", 10) && f.flag(movable, "_IsMovable", 10) &&
         link(bounder, "_ForcedBounder", 10) && f.byte(movingType, "_MovingType", 10) &&
         f.flag(rotatable, "_IsRotatable", 10) && f.flag(clickable, "_IsClickable", 10) &&
         f.flag(slidable, "_IsSlidable", 10) && f.flag(takeable, "_IsTakeable", 34) &&
         f.byte(pointerIndex, "_PointerIndex", 10) && f.value(noHint, "_NoHintVar", 23) &&
         f.element(shownParticles, "ParticlesElement", 10) && f.flag(emitting, "_EmitsParticles", 38) &&
         f.element(shownImage, "_ImageElement", 10) &&
         f.sound(hoverSound, "_HoverSound", 10) && f.number(hoverVolume, "_HoverVolume", 10) &&
         f.value(text, "_CustomText", 10) && f.value(textKey, "_TextKey", 10) &&
         f.value(textColorR, "_TextColorR", 10) && f.value(textColorG, "_TextColorG", 10) &&
         f.value(textColorB, "_TextColorB", 10);
    if (!reading)
        return ok;
    // What was read before a failed record stays, as the scene's restore keeps what it read.
    if (parent != parentBefore) {
        markDirty();
        if (scene)
            scene->reorderElementTree(this);
    }
    if (shownParticles)
        showParticlesOf(shownParticles);
    else
        restoreEmitting(emitting);
    if (shownImage)
        showImageOf(shownImage);
    return ok;
}

bool ESceneElement::serializeBinary(HoBinaryArchive& archive) {
    BinaryFields fields(archive);
    return transferState(fields);
}

bool ESceneElement::serializeXml(HoXmlArchive& archive) {
    XmlFields fields(archive);
    transferState(fields);
    return true;
}

void ESceneElement::showImageOf(ESceneElement* source) {
    if (!source)
        return;
    // Only the element's own image is kept: a second swap must not keep the first one's.
    if (!imageElement && !savedRenderable)
        savedRenderable = renderable;
    imageElement = source;
    renderable = source->renderable;
}
