/*
 * Formats a message into one time-stamped line before taking the lock, then under it appends the
 * line to the memory buffer and to each open tap and echoes it. The one LogState is shared by the
 * process; its mutex guards the buffer and the taps, while the two flags are atomic and read
 * without it. A tap is known by its address: its constructor adds an entry, take empties it and
 * the destructor removes it.
 */
#include "Platform/System/KLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct LogState {
    std::mutex lock;
    std::string buffer;
    std::vector<std::pair<const KLog::Tap*, std::string>> taps; // each open tap's lines not taken yet
    std::atomic<bool> verbose{false};
    std::atomic<bool> echo{true};

    // Whole from the start, so lines logged while a scene plays allocate nothing.
    LogState() { buffer.reserve(KLog::kBufferSize); }
};

LogState& logState() {
    static LogState s;
    return s;
}

void writeLine(const char* prefix, const char* format, va_list args) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Most lines fit on the stack; a longer one is formatted again on the heap, never cut.
    char shortLine[512];
    const int head = std::snprintf(shortLine, sizeof shortLine, "%02d:%02d:%02d: %s", local.tm_hour, local.tm_min,
                                   local.tm_sec, prefix);
    // A va_list can be walked only once, so the first try uses a copy and leaves args for the heap
    // format.
    va_list copy;
    va_copy(copy, args);
    // One byte less than the space left, to keep room for the newline. With the 10-character head
    // of print, 500 characters still fit: size is 511, the newline goes to index 510 and the zero
    // to 511.
    const int length = std::vsnprintf(shortLine + head, sizeof shortLine - size_t(head) - 1, format, copy);
    va_end(copy);
    if (length < 0)
        return;
    const size_t size = size_t(head) + size_t(length) + 1; // with the newline
    const char* line = shortLine;
    std::string longLine;
    if (size < sizeof shortLine) {
        shortLine[size - 1] = '\n';
        shortLine[size] = '\0';
    } else {
        longLine.assign(shortLine, size_t(head));
        longLine.resize(size);
        // The terminating zero lands on the last character, which the newline then replaces.
        std::vsnprintf(longLine.data() + head, size_t(length) + 1, format, args);
        longLine.back() = '\n';
        line = longLine.c_str();
    }

    LogState& s = logState();
    std::lock_guard<std::mutex> guard(s.lock);
    // A line is kept whole or not at all; a later, shorter one may still fit.
    if (s.buffer.size() + size < KLog::kBufferSize)
        s.buffer.append(line, size);
    for (auto& tap : s.taps)
        tap.second.append(line, size);
    if (s.echo)
        std::fputs(line, stderr);
}

} // namespace

void KLog::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine("", format, args);
    va_end(args);
}

void KLog::resource(const char* format, ...) {
    if (!logState().verbose)
        return;
    va_list args;
    va_start(args, format);
    writeLine("Resource: ", format, args);
    va_end(args);
}

void KLog::setVerbose(bool verbose) { logState().verbose = verbose; }
bool KLog::isVerbose() { return logState().verbose; }
void KLog::setEcho(bool echo) { logState().echo = echo; }

std::string KLog::contents() {
    std::lock_guard<std::mutex> guard(logState().lock);
    return logState().buffer;
}

void KLog::clear() {
    std::lock_guard<std::mutex> guard(logState().lock);
    logState().buffer.clear();
}

KLog::Tap::Tap() {
    std::lock_guard<std::mutex> guard(logState().lock);
    logState().taps.emplace_back(this, std::string());
}

KLog::Tap::~Tap() {
    std::lock_guard<std::mutex> guard(logState().lock);
    std::erase_if(logState().taps, [this](const auto& tap) { return tap.first == this; });
}

std::string KLog::Tap::take() {
    std::lock_guard<std::mutex> guard(logState().lock);
    std::string lines;
    for (auto& tap : logState().taps)
        if (tap.first == this)
            lines.swap(tap.second);
    return lines;
}
