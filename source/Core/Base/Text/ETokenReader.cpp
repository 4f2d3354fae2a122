/*
 * Walks a borrowed text once, forwards: next moves position_ on and rebuilds token_, and the
 * number readers parse what it left there. A token pointer is therefore good only until the
 * following next or setText.
 */
#include "Core/Base/Text/ETokenReader.h"

#include "Core/Base/Text/ENumbers.h"

#include <cstring>

void ETokenReader::setText(const char* text) {
    text_ = text;
    position_ = 0;
    token_.clear();
}

bool ETokenReader::next() {
    token_.clear();
    if (!text_ || text_[position_] == 0)
        return false;
    while (char c = text_[position_]) {
        ++position_;
        if (static_cast<signed char>(c) < ' ' || c == separator_) {
            // Leading separators are skipped; the one that ends a token is already consumed.
            if (!token_.empty())
                return true;
            continue;
        }
        // Characters over the limit are still consumed, so a long token's tail never comes back as
        // another token.
        if (token_.size() < kMaxToken)
            token_ += c;
    }
    return !token_.empty();
}

int ETokenReader::readInt(int fallback) { return next() ? parseFastInt(token()) : fallback; }

float ETokenReader::nextNumber(float scale) { return parseFastFloat(token()) * scale; }

// With scale 1, "1 2 : 3" gives 1 2 3 3 and "1 : 3" gives 1 1 3 3. The colon must be a token of
// its own.
void ETokenReader::readRange(float scale, float out[4]) {
    if (!next())
        return;
    out[0] = nextNumber(scale);
    if (!next()) {
        out[1] = out[2] = out[3] = out[0];
        return;
    }
    if (std::strcmp(token(), ":") == 0) {
        out[1] = out[0];
    } else {
        out[1] = nextNumber(scale);
        // Anything but ":" after the first pair ends the reading (and is dropped).
        if (!next() || std::strcmp(token(), ":") != 0) {
            out[2] = out[0];
            out[3] = out[1];
            return;
        }
    }
    if (!next()) {
        out[2] = out[0];
        out[3] = out[1];
        return;
    }
    out[2] = nextNumber(scale);
    out[3] = next() ? nextNumber(scale) : out[2];
}

void ETokenReader::readColorRange(float out[2]) {
    constexpr float kPerUnit = 0.003921569f; // 1 / 255
    if (!next())
        return;
    out[0] = parseFastFloat(token()) * kPerUnit;
    out[1] = next() ? parseFastFloat(token()) * kPerUnit : out[0];
}
