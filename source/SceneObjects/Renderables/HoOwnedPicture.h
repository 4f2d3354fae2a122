#pragma once

#include "Core/Base/Values/ELifetimes.h"

#include <memory>

// A picture made outside a scene's pools and owned here (a board's, an effect's copy). It carries
// this owner's lifetime, which ends whenever the picture goes, so a handle another element took
// of it (a clone, a shown image) reads null from then on.
template <class Picture>
class HoOwnedPicture {
public:
    HoOwnedPicture() = default;
    HoOwnedPicture(const HoOwnedPicture&) = delete;
    HoOwnedPicture& operator=(const HoOwnedPicture&) = delete;

    // Holds picture (null: none) in place of the one held so far.
    void reset(std::unique_ptr<Picture> picture = nullptr) {
        if (picture_)
            lifetime_.renew();
        picture_ = std::move(picture);
        if (picture_)
            picture_->liveIn(lifetime_.stamp());
    }
    Picture* get() const { return picture_.get(); }
    Picture* operator->() const { return picture_.get(); }
    explicit operator bool() const { return picture_ != nullptr; }

private:
    std::unique_ptr<Picture> picture_;
    ELifetime lifetime_; // after the picture: it ends before the picture goes
};
