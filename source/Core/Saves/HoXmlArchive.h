#pragma once

#include "Core/Base/Values/EValue.h"

#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>

class HoSaveObject;
class HoSaveResolver;

// The XML save: a profile folder holding "global.sav" (the content set's own state) and one
// "<scene full name>.sav" per scene, each a ZIP file with one entry "data.xml". The archive
// keeps these documents in memory; save() hands each finished one to the content set's save
// writer as a job, load reads them back at once.
//
// Transfers work on the current node. Writing, each appends a child named by its key (or its
// default name) and fills its attributes. Reading, each finds the first child of that name and
// reads it; a missing node (or no current node) leaves the field unchanged. The serialize
// operations write a node for an object and make it current while the object transfers itself;
// reading, the caller has placed the current node on the object's node. Every operation puts
// the current node back before it returns. Read references resolve through the resolver and
// read as null when nothing has them; functions, tasks and signals are made.
//
// Arrays nest at most HoSaveNesting::kMaxDepth deep: deeper slots are not written, and a
// deeper array reads as an empty value (logged).
//
// Scene names become file names: a name with a separator, "..", or a control character is
// refused (logged) and never written or read. Main thread only.
class HoXmlArchive {
public:
    // resolver: the content set, which owns the archive; null only where nothing is resolved.
    explicit HoXmlArchive(HoSaveResolver* resolver);
    ~HoXmlArchive();
    HoXmlArchive(const HoXmlArchive&) = delete;
    HoXmlArchive& operator=(const HoXmlArchive&) = delete;

    // Starts a save into the profile folder: writing, with an empty global document current.
    void beginSave(const std::string& folder);
    // Reads "global.sav" of the folder into the global document and, with scenes, the document
    // of every registered scene; then reading, with the global document current. False when
    // "global.sav" could not be read (the document is then as it was); with problem, what is
    // wrong with it is put there rather than logged.
    bool load(const std::string& folder, bool withScenes, std::string* problem = nullptr);
    // Reads one scene's document from the folder given last (reading); null when the name is
    // refused. A missing file leaves the document as it was (empty when new).
    pugi::xml_document* loadSceneDocument(const char* sceneName);
    // The scene's document, made empty when missing (writing a scene); null when refused.
    pugi::xml_document* sceneDocument(const char* sceneName);
    // The scene's document read from the folder (loadSceneDocument), the scene transferred
    // from its first node when it has one, then the document emptied; the current node is put
    // back. Nothing for a refused name.
    void restoreScene(HoSaveObject& scene, const char* sceneName);
    // Queues "global.sav" and every scene document that has a node and whose scene may be
    // saved; empties every document. False when the profile folder cannot be made (nothing is
    // queued then).
    bool save();

    bool isWriting() const { return writing_; }
    const std::string& folder() const { return folder_; }
    pugi::xml_document& globalDocument() { return global_; }
    pugi::xml_node currentNode() const { return current_; }
    void setCurrentNode(pugi::xml_node node) { current_ = node; }

    // The object serialize operations; the result is the object's own.
    bool serializeScene(HoSaveObject& scene, const char* fullName);
    bool serializeElement(HoSaveObject& element, const char* name);
    bool serializeInventoryItem(HoSaveObject& item, const char* name);
    bool serializeTask(HoSaveObject& task, const char* name);
    // A node named by key (default "var") with the value below it.
    void serializeVariable(const char* name, EValue& value, const char* key = nullptr);
    bool serializeHoItem(HoSaveObject& item, const char* name);
    // itemName: null when the record has no item (no name attribute then).
    bool serializeHoInfo(HoSaveObject& info, const char* itemName);

    void transferChar(uint8_t& value, const char* key = nullptr);
    void transferFloat(float& value, const char* key = nullptr);
    void transferBool(bool& value, const char* key = nullptr);
    void transferInt(int32_t& value, const char* key = nullptr);
    // Nothing is written for a null text; a read text is interned.
    void transferString(const char*& text, const char* key = nullptr);
    // Nothing is written for a null element.
    void transferElementRef(ESceneElement*& element, const char* key = nullptr);
    // The element a reference node names (any node written by transferElementRef), resolved
    // like a read reference; null when nothing has it. Lists of references read with it.
    ESceneElement* readElementRef(pugi::xml_node node);
    void transferGroupRef(ESceneGroup*& group, const char* key = nullptr);
    void transferSceneRef(HoScene*& scene, const char* key = nullptr);
    void transferInventoryItemRef(HoInventoryItem*& item, const char* key = nullptr);
    void transferSoundRef(HoSound*& sound, const char* key = nullptr);
    void transferFunctionRef(HoScriptFunction*& function, const char* key = nullptr);
    void transferTaskRef(HoScriptTask*& task, const char* key = nullptr);
    void transferSignalRef(HoScriptSignal*& signal, const char* key = nullptr);
    // Whole 64 bits; files written with 32-bit times still read.
    void transferTime(int64_t& time, const char* key = nullptr);
    // Reading replaces the value's kind and payload; an array value gets a fresh array.
    void transferValue(EValue& value, const char* key = nullptr);
    // A null value writes a "vtNone" node; reading gives a null value a fresh cell first.
    void transferOptionalValue(EValue*& value, const char* key = nullptr);
    // One node per slot below the current node, in order. Reading takes the element children
    // in order as slots, growing the array; a "vtNone" node empties its slot.
    void transferValueArray(EValueArray& array);

private:
    struct Scope;

    // Writing: a new child of the current node. Reading: its first child of that name.
    pugi::xml_node child(const char* name);
    bool serializeObject(HoSaveObject& object, const char* node, const char* type, const char* name);
    void transferReference(EValueKind kind, const void*& object, const char* key);
    template <class T>
    void transferReference(EValueKind kind, T*& object, const char* key);
    // The value whose own node is node (found or just written).
    void transferValueNode(EValue& value, pugi::xml_node node);
    // Fills slots from the element children of the current node, at most length of them.
    void readValueArray(EValueArray& array, int length);

    HoSaveResolver* resolver_; // null when references cannot be resolved
    bool writing_ = false;
    int depth_ = 0; // arrays being transferred inside each other
    std::string folder_;
    pugi::xml_node current_;
    pugi::xml_document global_;
    std::map<std::string, std::unique_ptr<pugi::xml_document>> scenes_;
};
