#pragma once

#include "Core/Base/Values/EComponent.h"

#include <cstdint>
#include <string>

// The kind of a content set, from its name: 10 "main", 20 "se", 30 "ce", 0 any other.
class EContentType : public EComponent {
public:
    static constexpr int32_t kMain = 10;
    static constexpr int32_t kSpecialEdition = 20;
    static constexpr int32_t kCollectorsEdition = 30;

    explicit EContentType(const char* contentName);

    int32_t kind = 0;
    std::string name; // the content name, at most 32 characters
};
