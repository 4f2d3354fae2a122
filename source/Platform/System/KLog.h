#pragma once

#include <string>

// The kit's log: one line "%02d:%02d:%02d: %s\n" in local time per message, kept in an
// 8192-byte memory buffer (lines that no longer fit are dropped) and echoed to stderr. Lines may
// come from any thread.
class KLog {
public:
    // Every line logged while it lives, in order however many: what a reader that must miss none
    // takes (the replay driver's checks), where the buffer keeps at most 8 KB.
    class Tap {
    public:
        Tap();
        ~Tap();
        Tap(const Tap&) = delete;
        Tap& operator=(const Tap&) = delete;

        // The lines since the last take.
        std::string take();
    };

    static constexpr size_t kBufferSize = 8192;

    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // "Resource:" lines of the file layer only appear when verbose.
    static void resource(const char* format, ...) __attribute__((format(printf, 1, 2)));

    static void setVerbose(bool verbose);
    static bool isVerbose();
    static void setEcho(bool echo);

    // A copy of the memory buffer (for tests).
    static std::string contents();
    static void clear();
};
