/*
 * Keeps a store's entries as elements of a pugixml document and moves them between that document
 * and file text. For a save, reset makes the root, entries and the version are appended, and
 * text() prints the result; for a load, the file is parsed into the same document and its version
 * compared with the game's. node_ is the element the entry methods work on: the root in a
 * top-level store, an element of another store's document in a sub-store.
 */
#include "Script/Objects/XMLDataStore.h"

#include "Core/Saves/xml_string_writer.h"
#include "Platform/Files/KSafeFile.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KSystem.h"
#include "Script/HoScriptHost.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

// path_ is built from the members, not from the moved-from parameters, which relies on name_ and
// folder_ being declared before it.
XMLDataStore::XMLDataStore(std::string name, std::string folder)
    : name_(std::move(name)), folder_(std::move(folder)), path_(pathFor(name_, folder_)) {}

XMLDataStore::XMLDataStore(pugi::xml_node node) : node_(node), loaded_(true), topLevel_(false) {}

std::string XMLDataStore::pathFor(const std::string& name, const std::string& folder) {
    // Store names may come from player text: they must stay one file name.
    if (!KSystem::isSafeFileName(name)) {
        KLog::print("Store name refused: %s", name.c_str());
        return {};
    }
    std::string base = folder.empty() ? KSystem::stateFolder() : folder;
    if (base.empty()) {
        KLog::print("No state folder for the store %s", name.c_str());
        return {};
    }
    return base + "/" + name + "_store.xml";
}

bool XMLDataStore::load(int currentVersion) {
    if (loaded_)
        return true;
    std::error_code error;
    fileFound_ = !path_.empty() && std::filesystem::exists(path_, error);
    if (!fileFound_)
        return false;
    std::string text;
    KSafeFile::read(path_, text); // an unreadable file reads as the empty text, which fails below
    return loadText(text, currentVersion);
}

bool XMLDataStore::loadText(std::string_view text, int currentVersion) {
    if (loaded_)
        return true;
    size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    // load_buffer discards the old tree, so the handle into it is dropped first.
    node_ = {};
    damaged_ = !document_.load_buffer(text.data(), text.size());
    if (!damaged_)
        node_ = document_.child("value");
    // Covers both a failed parse and a missing root "value". A root without entries is not
    // damaged, but it does not count as loaded either.
    damaged_ = !node_;
    loaded_ = node_ && node_.first_child();
    if (!loaded_)
        return false;
    const char* version = node_.child("save_version").attribute("data").value();
    // Without a "save_version" entry pugixml's null handles give "", which reads as 0 and is
    // deprecated from version 1 on. A newer file, 3 against a current 2, is not deprecated.
    storedSaveVersion_ = static_cast<int>(std::strtol(version, nullptr, 10));
    deprecated_ = storedSaveVersion_ < currentVersion;
    return true;
}

void XMLDataStore::reset() {
    if (!topLevel_) {
        // Only the children go: the element keeps its "type" attribute and so still reads as a
        // nested store.
        node_.remove_children();
        return;
    }
    document_.reset();
    node_ = document_.append_child("value");
}

void XMLDataStore::setValue(const char* name, const std::string& text) {
    node_.append_child(name).append_attribute("data") = text.c_str();
}

pugi::xml_node XMLDataStore::childStore(const char* name) {
    if (pugi::xml_node found = node_.child(name))
        return found;
    pugi::xml_node made = node_.append_child(name);
    made.append_attribute("type") = "store";
    return made;
}

void XMLDataStore::setSaveVersion(int version) {
    pugi::xml_node entry = node_.child("save_version");
    if (!entry)
        entry = node_.append_child("save_version");
    pugi::xml_attribute data = entry.attribute("data");
    if (!data)
        data = entry.append_attribute("data");
    data = std::to_string(version).c_str();
}

std::string XMLDataStore::text() const {
    xml_string_writer writer;
    document_.save(writer);
    // result is a member of writer, so it would be copied on return without the explicit move.
    return std::move(writer.result);
}

int XMLDataStore::currentSaveVersion(HoScriptContext* context) {
    HoScriptHost* host = context ? context->host() : nullptr;
    HoScriptContext* game = host ? host->gameContext() : nullptr;
    if (!game)
        return 1;
    HoScriptVariable* variable = game->findOrCreateVariable("#SAVE_VERSION");
    const EValue* value = variable ? variable->value : nullptr;
    float number = value && value->kind() == vtNumber ? value->number() : 0.0f;
    // Tested before the cast, which is undefined for a float beyond int. The upper bound is
    // 2147483648 because a float cannot hold 2147483647 exactly, and the negated form also catches
    // NaN, which fails both comparisons.
    if (!(number > -2147483648.0f && number < 2147483648.0f))
        return 0; // not a number, or beyond int
    return static_cast<int>(number);
}
