// The Script layer fills in as its features land.
namespace ho_script_layer {
int placeholder() { return 0; }
}
