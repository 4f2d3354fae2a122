#pragma once

#include <cstdint>

struct ETaskInfo;
class HoScene;
class HoSceneHost;
class HoTaskDataDocument;
class HoTickState;

// The scenes' task-info records: read from and written to the content set's task data, and
// searched for the nearest scene where the player can do something now, also across scenes
// whose scripts are not loaded.
//
// Document form: under the root, one node per root scene ("RootSceneName"), under it one node
// per scene named after it ("SkipStarted"), under that one "Task" per task ("Name", "States",
// "ElementsNoHintable", "TaskType") with one "InventoryItem" ("Name") per item it needs.
// Missing nodes or attributes leave the registry as it was; nothing here fails.
namespace HoTaskRegistry {

// A record's type: 1 an ordinary task (no scene), 2 it opens a child scene, 3 it leads to
// another location.
int taskType(const ETaskInfo& record);

// Reads the scene's node into its registry (records matched by name, new ones appended), then
// orders the registry by type (stable); the scene's tasks are linked to their records.
// The host finds the scenes and items the records name
// (null: none is looked up).
void readScene(HoTaskDataDocument& document, HoSceneHost* host, HoScene& scene);
// Replaces the scene's node by one written from its live tasks; a task with more than 99
// sub-tasks keeps its first 100 digits (logged).
void writeScene(HoTaskDataDocument& document, HoScene& scene);

// Where the nearest open task is: scene and depth (steps to it; 0 when none), and via, the
// neighbouring location the best result was reached through.
struct Result {
    HoScene* scene = nullptr;
    int depth = 0;
    HoScene* via = nullptr;
};

// Each scene is visited at most once per content tick (visitMark = tick): a second search in
// the same tick finds nothing.
void findNearestOpenTask(const HoTickState& clock, HoScene& start, Result& result);
// One step of the search; portalsOnly keeps it from going on into other locations.
void searchTaskScene(const HoTickState& clock, Result& result, HoScene* scene, int depth, bool portalsOnly);

} // namespace HoTaskRegistry
