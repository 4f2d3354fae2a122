#pragma once

#include "Core/Base/Containers/EProducer.h"

#include <cstdint>

// A scene's pool of one kind of picture: every picture it makes carries the lifetime of the
// pools' memory, so a handle to it, whoever takes it, reads null once the scene clears.
template <class Picture>
class HoPicturePool {
public:
    explicit HoPicturePool(uint32_t lifetime) : lifetime_(lifetime) {}
    HoPicturePool(const HoPicturePool&) = delete;
    HoPicturePool& operator=(const HoPicturePool&) = delete;

    Picture* allocate() {
        Picture* picture = pictures_.allocate();
        picture->liveIn(lifetime_);
        return picture;
    }

private:
    EProducer<Picture> pictures_;
    uint32_t lifetime_;
};
