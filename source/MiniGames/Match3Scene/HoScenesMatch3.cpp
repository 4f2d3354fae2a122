#include "MiniGames/Match3Scene/HoScenesMatch3.h"

#include "Game/Content/HoContent.h"

HoScenesMatch3::HoScenesMatch3(HoContent* content) : HoScene(content) {}

HoScenesMatch3::~HoScenesMatch3() = default;

std::unique_ptr<HoScene> HoScenesMatch3::create(HoContent* content) {
    return std::make_unique<HoScenesMatch3>(content);
}
