#pragma once

#include "SceneObjects/Scene/HoScene.h"

#include <memory>

class HoContent;

// A match-3 board played over a painted scene ("alt_ho_match3", "match3_*").
class HoScenesMatch3 : public HoScene {
public:
    // content: null for a scene outside any content set (tests, tools).
    explicit HoScenesMatch3(HoContent* content);
    ~HoScenesMatch3() override;
    // The factory's creator for the class key "HoScenesMatch3".
    static std::unique_ptr<HoScene> create(HoContent* content);
};
