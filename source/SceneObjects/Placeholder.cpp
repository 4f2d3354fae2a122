// The SceneObjects layer fills in as its features land.
namespace ho_sceneobjects_layer {
int placeholder() { return 0; }
}
