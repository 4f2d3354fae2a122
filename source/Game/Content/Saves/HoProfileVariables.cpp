/*
 * Holds one slot's script variables as pool-allocated records listed by interned name, and moves
 * them and the profile name through an XML or a binary archive. Both readers resolve names through
 * findOrCreate, so a file is merged into the list: a variable it does not mention keeps its value,
 * and a repeated name lands in the same cell. Emptying the store works on the cells in place, so
 * pointers held to them stay good.
 */
#include "Game/Content/Saves/HoProfileVariables.h"

#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Core/Saves/HoXmlCurrentNode.h"
#include "Script/Runtime/HoClearedReferenceReport.h"

#include <cstring>
#include <string>

HoProfileVariables::HoProfileVariables() {
    variables_.setGrowStep(10);
    // The name lives in this own cell until a caller points profileName elsewhere, so the store
    // can be read and written before that.
    profileName = &ownName_;
}

HoScriptVariable* HoProfileVariables::findOrCreate(const char* name) {
    const char* interned = name ? gameNames().intern(name) : nullptr;
    if (!interned)
        return nullptr;
    if (HoScriptVariable* found = variables_.find(interned))
        return found;
    HoScriptVariable* variable = variablePool_.allocate();
    variable->name = interned;
    variable->value = newCell();
    variable->saved = 1;
    variables_.append(variable);
    // An item is tied to its array once, when it is made. For "grid_01_02" the item is 2 and
    // dropping the last 3 characters leaves "grid_01"; the recursive call makes that one item 1 of
    // "grid" in turn.
    const int item = HoScriptVariable::arrayItemSuffix(interned);
    if (item < 0)
        return variable;
    // Any length of base name: it is an owned string.
    HoScriptVariable* base = findOrCreate(std::string(interned, std::strlen(interned) - 3).c_str());
    // A base that held a plain value loses it here to an empty array from the store's pool.
    if (!base->value->asArray())
        base->value->setArray(arrays_.allocate());
    setArrayItem(*base->value->asArray(), item, variable->value, ELifetimes::kForever); // cells of the store
    return variable;
}

void HoProfileVariables::reset() {
    if (profileName)
        profileName->setNone();
    for (HoScriptVariable* variable : variables_)
        variable->value->setNone();
}

void HoProfileVariables::reportClearedReferences(HoClearedReferenceReport& report) const {
    report.reportVariables(variables_, "");
}

void HoProfileVariables::setProfileName(const char* name) {
    if (!profileName)
        return;
    if (name)
        profileName->setText(name);
    else
        profileName->setNone();
}

bool HoProfileVariables::serializeXml(HoXmlArchive& archive) {
    pugi::xml_node node = archive.currentNode();
    if (!node)
        return true;
    if (archive.isWriting()) {
        const char* name = profileName ? profileName->text() : nullptr;
        archive.transferString(name, "Name");
        HoXmlCurrentNode list(archive, node.append_child("PROFILES_VARS"));
        for (HoScriptVariable* variable : variables_)
            if (variable->saved && !variable->holdsHashFunction())
                archive.serializeVariable(variable->name, *variable->value);
        return true;
    }
    // Without a name in the document the cell keeps what it had. The binary form differs: it hands
    // null on to setProfileName, which empties the cell.
    const char* name = nullptr;
    archive.transferString(name, "Name");
    if (name)
        setProfileName(name);
    for (pugi::xml_node child : node.child("PROFILES_VARS").children()) {
        const char* variableName = child.attribute("name").value();
        if (!*variableName)
            continue; // stray text or a record without a name
        HoScriptVariable* variable = findOrCreate(variableName);
        HoXmlCurrentNode entry(archive, child);
        archive.serializeVariable(variable->name, *variable->value);
    }
    return true;
}

bool HoProfileVariables::serializeBinary(HoBinaryArchive& archive) {
    const bool writing = archive.isWriting();
    const char* name = writing && profileName ? profileName->text() : nullptr;
    if (!archive.transferString(name))
        return false;
    if (!writing)
        setProfileName(name);
    // Data of version 29 or less ends at the name. Looking for tags there would eat the bytes that
    // follow, such as the next slot's record.
    if (archive.version() < 30)
        return true;
    if (writing) {
        // Unlike the XML form, "__hash__" functions are written like any value.
        uint8_t tag = 'V';
        // Tag, name and value go out in the order the reading loop expects. A failure ends the
        // write before the closing 'X', and the caller learns of it by the false.
        for (HoScriptVariable* variable : variables_) {
            const char* variableName = variable->name;
            if (variable->saved && (!archive.transferBytes(&tag, 1) || !archive.transferString(variableName) ||
                                    !archive.transferValue(*variable->value)))
                return false;
        }
        tag = 'X';
        return archive.transferBytes(&tag, 1);
    }
    for (;;) {
        uint8_t tag = 0;
        if (!archive.transferBytes(&tag, 1))
            return true; // the end of the data ends the store
        if (tag == 'X')
            return true;
        if (tag != 'V')
            continue;
        const char* variableName = nullptr;
        if (!archive.transferString(variableName))
            return false;
        HoScriptVariable* variable = findOrCreate(variableName);
        EValue dropped; // a record without a name still moves its value
        if (!archive.transferValue(variable ? *variable->value : dropped))
            return false;
    }
}
