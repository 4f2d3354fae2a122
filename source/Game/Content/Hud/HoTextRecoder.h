#pragma once

#include <string>

// Cuts texts to a count of characters in a face's encoding for the texts that reveal a
// character at a time (tooltips, found labels), in one buffer kept from call to call.
class HoTextRecoder {
public:
    // Room for a long label or tooltip, so revealing the first one allocates nothing.
    HoTextRecoder() { buffer_.reserve(128); }

    // The first count characters of a UTF-8 text in a face encoding (0-5), terminated, in the
    // buffer, which grows as needed and stays valid until the next call. A null text, and
    // encoding 1 with count 1000000 (the whole text), give the text itself.
    const char* recodeText(const char* text, int count, int encoding);

private:
    std::string buffer_;
};
