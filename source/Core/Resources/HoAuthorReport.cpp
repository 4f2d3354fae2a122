/*
 * Logs mistakes in game data without repeating them. Two sets behind one mutex remember what was
 * told: whole log lines, checked by logOnce, and causes, checked by reportFollowing and causeTold.
 * tell goes past both sets and logs at once.
 */
#include "Core/Resources/HoAuthorReport.h"

#include "Core/Resources/HoToldCauses.h"
#include "Platform/System/KLog.h"

#include <mutex>
#include <string>

namespace {

// The engine-wide sets: the texts logged, and the causes told in their own words.
struct Reported {
    std::mutex lock;
    HoToldCauses texts;
    HoToldCauses causes;
};

Reported& reported() {
    static Reported instance;
    return instance;
}

} // namespace

namespace HoAuthorReport {

std::string errorText(const std::string& file, int line, const std::string& message) {
    std::string text = "Error";
    if (!file.empty())
        text += " in " + file;
    if (line >= 1)
        text += ", line " + std::to_string(line);
    text += ": " + message;
    return text;
}

void report(const std::string& file, int line, const std::string& message) {
    logOnce(errorText(file, line, message));
}

void tell(const std::string& file, int line, const std::string& message) {
    const std::string text = errorText(file, line, message);
    KLog::print("%s", text.c_str());
}

void logOnce(const std::string& text) {
    {
        Reported& state = reported();
        std::lock_guard guard(state.lock);
        if (!state.texts.first(text))
            return;
    }
    KLog::print("%s", text.c_str());
}

void noteCause(const std::string& cause) {
    Reported& state = reported();
    std::lock_guard guard(state.lock);
    // The answer of first is not needed; the call only records the cause, which also silences
    // later reportFollowing calls for it.
    state.causes.first(cause);
}

bool causeTold(const std::string& cause) {
    Reported& state = reported();
    std::lock_guard guard(state.lock);
    return state.causes.told(cause);
}

void reportFollowing(const std::string& cause, const std::string& file, int line, const std::string& message) {
    if (cause.empty()) {
        report(file, line, message);
        return;
    }
    {
        Reported& state = reported();
        std::lock_guard guard(state.lock);
        if (!state.causes.first(cause))
            return;
    }
    report(file, line, message + ": " + cause);
}

void reset() {
    Reported& state = reported();
    std::lock_guard guard(state.lock);
    // Both sets go together; a cause left behind would keep its reports silent after the reset.
    state.texts.forget();
    state.causes.forget();
}

} // namespace HoAuthorReport
