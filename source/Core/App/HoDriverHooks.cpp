/*
 * Stores what a driver sets before an engine exists, for the engine's constructor to fetch: the
 * overrides under a mutex, the message callback in an atomic. Both stay in force for later engines
 * until they are replaced.
 */
#include "Core/App/HoDriverHooks.h"

#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoConfigurationValue.h"

#include <atomic>
#include <mutex>

namespace HoDriverHooks {

namespace {

struct Hooks {
    std::mutex lock; // engines are made on the main thread; the lock keeps a driver's calls safe anyway
    std::vector<std::pair<std::string, std::string>> overrides;
    std::atomic<MessageCallback> callback{nullptr};
};

Hooks& hooks() {
    // Built at first use, so a call made during static initialisation finds it ready.
    static Hooks all;
    return all;
}

} // namespace

void setConfigOverrides(std::vector<std::pair<std::string, std::string>> overrides) {
    std::lock_guard guard(hooks().lock);
    hooks().overrides = std::move(overrides);
}

void applyConfigOverrides(HoConfiguration* config) {
    if (!config)
        return;
    std::lock_guard guard(hooks().lock);
    for (const auto& [key, text] : hooks().overrides) {
        HoConfigurationValue* value = config->find(key.c_str());
        if (!value)
            value = config->addValue(key.c_str());
        // Overwrites the file's text, or fills the value just added.
        value->setText(text.c_str());
    }
}

void setMessageCallback(MessageCallback callback) {
    hooks().callback = callback;
}

MessageCallback messageCallback() {
    return hooks().callback;
}

} // namespace HoDriverHooks
