#include "Core/Resources/HoAuthorReport.h"

#include "Platform/System/KLog.h"

#include <mutex>
#include <string>
#include <unordered_set>

namespace {

struct Reported {
    std::mutex lock;
    std::unordered_set<std::string> texts;
    std::unordered_set<std::string> causes;
};

Reported& reported() {
    static Reported instance;
    return instance;
}

// Garbage data could name endless distinct causes; past this many, texts are no longer kept
// (and so no longer logged) to bound memory and the log.
constexpr size_t kMaxReported = 4096;

} // namespace

namespace HoAuthorReport {

void report(const std::string& file, int line, const std::string& message) {
    std::string text = "Error";
    if (!file.empty())
        text += " in " + file;
    if (line >= 1)
        text += ", line " + std::to_string(line);
    text += ": " + message;
    logOnce(text);
}

void logOnce(const std::string& text) {
    {
        Reported& state = reported();
        std::lock_guard guard(state.lock);
        if (state.texts.size() >= kMaxReported || !state.texts.insert(text).second)
            return;
    }
    KLog::print("%s", text.c_str());
}

void noteCause(const std::string& cause) {
    Reported& state = reported();
    std::lock_guard guard(state.lock);
    if (state.causes.size() < kMaxReported)
        state.causes.insert(cause);
}

bool causeTold(const std::string& cause) {
    Reported& state = reported();
    std::lock_guard guard(state.lock);
    return state.causes.count(cause) != 0;
}

void reportFollowing(const std::string& cause, const std::string& file, int line, const std::string& message) {
    if (cause.empty()) {
        report(file, line, message);
        return;
    }
    {
        Reported& state = reported();
        std::lock_guard guard(state.lock);
        if (state.causes.count(cause) || state.causes.size() >= kMaxReported)
            return;
        state.causes.insert(cause);
    }
    report(file, line, message + ": " + cause);
}

void reset() {
    Reported& state = reported();
    std::lock_guard guard(state.lock);
    state.texts.clear();
    state.causes.clear();
}

} // namespace HoAuthorReport
