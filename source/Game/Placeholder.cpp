// The Game layer fills in as its features land.
namespace ho_game_layer {
int placeholder() { return 0; }
}
