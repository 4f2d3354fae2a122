#pragma once

#include "Game/Content/Scenes/HoContentLayers.h"

#include <cstddef>
#include <memory>
#include <vector>

class HoScene;
class HoScriptContext;
struct HoScriptState;

// The scenes of a content set and the roles they play: the registered scenes in order, the game
// scene, the main scene, the scene that gets input and the interface layers. Setting a role also
// sets the script cell that names it. A part that only reads the roles gets a const reference.
class HoContentScenes {
public:
    using List = std::vector<std::unique_ptr<HoScene>>;

    // The cells of the roles are the state's, bound after the scenes are registered.
    explicit HoContentScenes(HoScriptState& state);
    ~HoContentScenes();
    HoContentScenes(const HoContentScenes&) = delete;
    HoContentScenes& operator=(const HoContentScenes&) = delete;

    // Every registered scene, in registration order. The list changes only while init registers
    // the scenes and when the set goes, so a walk over it may run script.
    const List& all() const { return scenes_; }
    List::const_iterator begin() const { return scenes_.begin(); }
    List::const_iterator end() const { return scenes_.end(); }
    size_t size() const { return scenes_.size(); }
    // The registered scene of that full name (looked up without interning); null when none.
    HoScene* findScene(const char* name) const;

    // Null when the data has none.
    HoScene* gameScene() const { return gameScene_; }
    // The game scene's context (game-wide variables, functions and signals); null without one.
    HoScriptContext* gameContext() const;
    // Null until the first switch.
    HoScene* mainScene() const { return mainScene_; }
    // The scene that receives input; null until the first tick chooses one. It stays set after
    // its scene closes until the next choice.
    HoScene* activeScene() const { return activeScene_; }
    const HoContentLayers& layers() const { return layers_; }

    // Takes a registered scene, after those before it.
    HoScene* add(std::unique_ptr<HoScene> scene);
    // The game scene stays for the set.
    void setGameScene(HoScene* scene);
    // Finds the interface layers by their names; the particles layer stays loaded, as a system
    // scene, since effects start from it at any time.
    void bindLayers();
    // Makes the scene the main scene and writes "##main_scene" and "##root_scene".
    void setMainScene(HoScene* scene);
    // The scene that gets input, and "##active_scene".
    void setActiveScene(HoScene* scene);
    // Deactivates every scene, then deletes them: a scene's own unloading is virtual, so it runs
    // before any destructor.
    void clear();

private:
    HoScriptState& state_;
    List scenes_;
    HoScene* gameScene_ = nullptr;
    HoScene* mainScene_ = nullptr;
    HoScene* activeScene_ = nullptr;
    HoContentLayers layers_;
};
