#include "Platform/System/KLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

struct LogState {
    std::mutex lock;
    std::string buffer;
    std::atomic<bool> verbose{false};
    std::atomic<bool> echo{true};
};

LogState& state() {
    static LogState s;
    return s;
}

void writeLine(const char* prefix, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0)
        return;
    std::string message(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(message.data(), message.size(), format, args);
    message.resize(static_cast<size_t>(length));

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d: ", local.tm_hour, local.tm_min, local.tm_sec);
    std::string line = std::string(stamp) + prefix + message + "\n";

    LogState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.buffer.size() + line.size() < KLog::kBufferSize)
        s.buffer += line;
    if (s.echo)
        std::fputs(line.c_str(), stderr);
}

} // namespace

void KLog::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine("", format, args);
    va_end(args);
}

void KLog::resource(const char* format, ...) {
    if (!state().verbose)
        return;
    va_list args;
    va_start(args, format);
    writeLine("Resource: ", format, args);
    va_end(args);
}

void KLog::setVerbose(bool verbose) { state().verbose = verbose; }
bool KLog::isVerbose() { return state().verbose; }
void KLog::setEcho(bool echo) { state().echo = echo; }

std::string KLog::contents() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().buffer;
}

void KLog::clear() {
    std::lock_guard<std::mutex> guard(state().lock);
    state().buffer.clear();
}
