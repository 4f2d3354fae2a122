#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Values/EValue.h"

#include <cstdint>
#include <string>

class ESceneElement;
class ESceneGroup;
class HoInventoryItem;
class HoScene;
class HoScriptContext;
struct ETaskInfo;
struct HoScriptReferenceLink;

// The kind flags of a scene that choose the common script files it loads.
enum HoScriptSceneKind : uint32_t {
    kSceneGameplay = 1u << 0,
    kSceneZoomZone = 1u << 1,
    kSceneMiniGame = 1u << 2,
    kSceneHiddenObject = 1u << 3,
    kSceneInventoryHiddenObject = 1u << 4,
    kSceneKho = 1u << 5,
    kSceneDialogue = 1u << 6,
};

// What the script layer needs of a scene. HoScene implements it; the script layer never
// includes the scene's headers and treats elements, groups and scenes as opaque pointers.
// Every text is interned and lives as long as the scene; the scene outlives its context.
//
// The element and group operations take elements of any scene (the implementation reaches the
// element itself, not this scene's lists). The operations with a body answer "nothing" until
// the scene layer overrides them.
class HoScriptScene {
public:
    // The scene's full name ("room1", "room1_zz_shelf"): error messages, qualified look-ups.
    virtual const char* scriptName() const = 0;
    // The folder of the scene's files ("data/scenes/room1").
    virtual const char* scriptFolder() const = 0;
    // The name the content set registered the scene under: its script is <folder>/<local>.script.
    virtual const char* scriptLocalName() const = 0;
    // HoScriptSceneKind bits.
    virtual uint32_t scriptKinds() const = 0;
    // The parent scene; null at the root of a scene tree.
    virtual HoScriptScene* scriptParent() const = 0;
    // What left the scene without its file's elements (a scene file that cannot be read), told
    // once in its own words: the elements its scripts then miss follow from it. Empty: none.
    virtual std::string elementsCause() const { return {}; }
    // The scene's value pool: cells of variables and array items come from here and live as
    // long as the scene.
    virtual EProducer<EValue>& scriptValuePool() = 0;
    // The scene object that values of kind 6 point at.
    virtual HoScene* scriptScene() = 0;
    // The scene's current script context; null while it has none.
    virtual HoScriptContext* scriptContext() = 0;
    // The stamp of the scene's current lifetime (ELifetimes), which its clear ends; the records
    // of its context and the cells of its pools live as long. 0: never ends.
    virtual uint32_t scriptLifetime() const { return 0; }
    // Whether the scene's elements and groups are built (false for a lazy scene not set up).
    virtual bool scriptBuilt() const { return true; }
    // Whether the scene is being torn down (or waits for its tree's teardown to be set up): the
    // names of it that another scene meets meanwhile give nothing and never set it up again.
    virtual bool scriptTearingDown() const { return false; }

    // This scene's element or group of an interned name; null when none.
    virtual ESceneElement* findScriptElement(const char* name) { (void)name; return nullptr; }
    virtual ESceneGroup* findScriptGroup(const char* name) { (void)name; return nullptr; }
    // Items written "^name" resolve through the scene (a piece-collecting scene and its close-ups
    // answer with their own items). False when this scene does not look items up: the script
    // host's items serve then.
    virtual bool findScriptItem(const char* name, HoInventoryItem*& item) {
        (void)name;
        item = nullptr;
        return false;
    }
    // The cell of a member of this scene: a built-in member, else the named property, which is
    // added (kind 0) when missing and create is set. Null when there is none.
    virtual EValue* sceneMember(const char* name, bool create) { (void)name; (void)create; return nullptr; }

    // The same for an element (built-in member first, then named property). Marks it touched.
    virtual EValue* elementMember(ESceneElement* element, const char* name, bool create) {
        (void)element; (void)name; (void)create;
        return nullptr;
    }
    // Marks an element as touched by script: it is written into saves.
    virtual void touchElement(ESceneElement* element) { (void)element; }
    // Marks every element of a group as touched.
    virtual void touchGroup(ESceneGroup* group) { (void)group; }
    // Marks the scene as changed by script, so the next save writes it.
    virtual void markScriptChanged() {}
    // The cell that holds the element (kind 4) or the group (kind 5) itself.
    virtual EValue* elementValue(ESceneElement* element) { (void)element; return nullptr; }
    virtual EValue* groupValue(ESceneGroup* group) { (void)group; return nullptr; }

    // An element's interned name; null when unknown.
    virtual const char* elementName(ESceneElement* element) { (void)element; return nullptr; }
    // This scene's task record of an interned task name; null when the scene keeps none.
    virtual ETaskInfo* findTaskInfo(const char* name) { (void)name; return nullptr; }

    // The function references this scene's code held into torn-down scenes; the scene owns the
    // records. Null when the scene keeps none.
    virtual EArray<HoScriptReferenceLink*, 0>* referenceLinks() { return nullptr; }

    // Records that a compiled parameter names the profile variable fullName, so selecting
    // another profile can re-point it. Several parameters may share a name.
    virtual void addProfileReference(const char* fullName, EValue* parameter) { (void)fullName; (void)parameter; }

    // Code of the scene runs between these (HoSceneCode): what would free the scene's memory
    // meanwhile waits until the outermost returns.
    virtual void enterOwnCode() {}
    virtual void leaveOwnCode() {}

protected:
    ~HoScriptScene() = default;
};
