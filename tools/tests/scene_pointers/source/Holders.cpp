/*
 * Sets closures and links that hold on to scene pointers beside ones that use them only within the
 * call: lambdas pushed into member vectors against lambdas run on the spot, and links stamped
 * kForever against links stamped by ownerOf or stampOf.
 */
#include "Holders.h"

namespace {
ESceneElement* lastElement = nullptr;
}

void BareHolder::keep(ESceneElement* element) {
    static EValue* seen = nullptr;
    auto local = [element] { return element; };
    local();
    schedule([element, this]() { use(element); });
    // std::sort is done with its comparator when it returns, so this capture of element lasts no
    // longer than the call.
    std::sort(list.begin(), list.end(), [element](int a, int b) { return a < b; });
    [element] { use(element); }();
}

void HoPicture::arm() {
    onDraw = [this] { frame = 0; };            // stored: keeps the element
    later.push_back([&] { return frame; });    // stored: reaches the element through this
    auto now = [this] { return frame; };       // a local helper
    std::for_each(later.begin(), later.end(), [&](auto& f) { frame = f(); });
    now();
}

void BareHolder::watch(ESceneElement* element, ESceneElement& other) {
    listeners.push_back([&] { use(element); });     // stored, by reference
    listeners.push_back([&other, this] { use(&other); });
    listeners.push_back([this] { use(nullptr); }); // this is no scene object
    std::for_each(list.begin(), list.end(), [&](int) { use(element); });
}

void Track::init(HoScenePools& pools) {
    keys = pools.floats.allocateArray(4);
    scratch = new float[4];
    Curve curve;
    // Copies the pointer, not the four floats, so curve and keys share one array.
    curve.samples = this->keys;
}

void Frame::swap(Frame& other, HoRenderable* raw, EValue& value, ESceneElement* element) {
    picture = raw;                                     // for ever
    PictureLink copy(other.picture.get());             // for ever
    EWeak<EValue> cell(&value, ELifetimes::kForever);  // for ever
    ESceneElementLink link{element, ELifetimes::kForever}; // for ever
    picture = other.picture;
    picture = nullptr;
    // The same raw pointer as picture took above, but the link type of owned stamps it through
    // ownerOf instead of ownedByNoOne.
    owned = raw;
    EWeak<EValue> stamped(&value, stampOf(value));
    EWeak<EValue> none(nullptr, ELifetimes::kForever);
    setArrayItem(value, 0, &value, ELifetimes::kForever);
}
