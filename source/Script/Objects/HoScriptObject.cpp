/*
 * Finds or makes the properties of script objects, and empties or prints whole trees of them.
 * Reset and dump walk down through nested objects and arrays, carrying one path of what they are
 * inside at the moment. Each level adds itself on entry and removes itself on exit, and the path
 * is asked before going into a nested object, which is what ends the walk when objects hold each
 * other.
 */
#include "Script/Objects/HoScriptObject.h"

#include "Core/Base/Names/HoNames.h"

#include <algorithm>

// If A holds B and B holds A, the path is A, B when A comes up again, and it is refused. An object
// held twice side by side is entered both times, since the first visit has left the path.
bool HoScriptObject::entered(const HoScriptObject* object, const Path& path) {
    return path.size() >= kMaxNesting || std::find(path.begin(), path.end(), object) != path.end();
}

HoScriptObject::HoScriptObject() {
    referenceValue.setObject(this);
}

ENamedValue* HoScriptObject::getMember(const char* memberName, bool create) {
    const char* interned = gameNames().intern(memberName);
    return interned ? properties.findOrCreate(interned, create) : nullptr;
}

EValue& HoScriptObject::reserved(const char* reservedName) {
    static EValue spare; // only when interning fails, which it does not for these names
    ENamedValue* member = getMember(reservedName, true);
    return member ? member->value : spare;
}

void HoScriptObject::reset() {
    Path path;
    resetTree(path);
}

void HoScriptObject::resetTree(Path& path) {
    path.push_back(this);
    loadedArrays_.clear();
    for (ENamedValue* property : properties.values()) {
        if (!property)
            continue;
        // The nested object is reached through the value, so it must be reset before the value is
        // emptied. One that is refused is not reset from here, but the reference to it still goes.
        if (HoScriptObject* nested = property->value.asObject(); nested && !entered(nested, path))
            nested->resetTree(path);
        if (EValueArray* array = property->value.asArray())
            for (EValue* item : heldPointers(*array)) {
                if (!item)
                    continue;
                if (HoScriptObject* nested = item->asObject(); nested && !entered(nested, path))
                    nested->resetTree(path);
                item->setNone();
            }
        property->value.setNone();
    }
    properties.clear();
    path.pop_back();
}

std::vector<std::string> HoScriptObject::dumpLines() const {
    std::vector<std::string> lines;
    std::string header = std::string("Dumping object: ") + (name ? name : "") +
                         " (properties: " + std::to_string(properties.count()) + ") Value: ";
    ownValue.appendText(header);
    lines.push_back(std::move(header));
    Path path;
    dumpTree(lines, " ", path);
    return lines;
}

void HoScriptObject::dumpTree(std::vector<std::string>& lines, std::string prefix, Path& path) const {
    path.push_back(this);
    prefix += "- ";
    for (const ENamedValue* property : properties.values()) {
        if (!property)
            continue;
        std::string line = prefix + (property->name ? property->name : "") + " : ";
        const EValueArray* array = property->value.asArray();
        // The number shown is the highest index, not the count: cells 0 to 3 give "Array (3)".
        if (array)
            line += "Array (" + std::to_string(array->count() - 1) + ")";
        else
            property->value.appendText(line);
        lines.push_back(std::move(line));
        if (const HoScriptObject* nested = property->value.asObject(); nested && !entered(nested, path))
            nested->dumpTree(lines, prefix, path);
        if (array)
            dumpArray(lines, prefix, *array, path);
    }
    path.pop_back();
}

void HoScriptObject::dumpArray(std::vector<std::string>& lines, std::string prefix, const EValueArray& array,
                               Path& path) {
    // Arrays inside arrays count toward the nesting too: an array may hold itself.
    path.push_back(nullptr);
    prefix += "- ";
    for (int i = 0; i < array.count(); ++i) {
        const EValue* item = array[i].get();
        if (!item || item->isNone())
            continue;
        std::string line = prefix + " [" + std::to_string(i) + "]";
        if (const HoScriptObject* nested = item->asObject()) {
            lines.push_back(line + " Object:\t" + (nested->name ? nested->name : ""));
            if (!entered(nested, path))
                nested->dumpTree(lines, prefix, path);
        } else if (const EValueArray* inner = item->asArray()) {
            // An array is stopped by depth alone, so one that holds itself is printed again at
            // each level until the path is full.
            if (path.size() < kMaxNesting)
                dumpArray(lines, prefix, *inner, path);
        } else {
            line += ": ";
            item->appendText(line);
            lines.push_back(std::move(line));
        }
    }
    path.pop_back();
}
