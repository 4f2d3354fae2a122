// The MiniGames layer fills in as its features land.
namespace ho_minigames_layer {
int placeholder() { return 0; }
}
