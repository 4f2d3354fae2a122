/*
 * Delivers events by name to listeners and by integer key to plain functions. For names the centre
 * keeps who listens while each listener holds its own handlers, so adding and removing must change
 * both sides. post and dispatch walk copies, which lets a callback change registrations during
 * delivery. No lock is taken, so threads must keep their calls apart.
 */
#include "Core/Base/Values/ENotificationCenter.h"

#include <algorithm>

namespace {

ENotificationCenter* engineCenter = nullptr;

} // namespace

ENotificationCenter::~ENotificationCenter() {
    // removeListener erases from listeners_, so the loop needs a copy. It also writes to each
    // listener, which must still be alive.
    for (NotificationListner* listener : std::vector<NotificationListner*>(listeners_))
        removeListener(listener);
}

ENotificationCenter* ENotificationCenter::getInstance() {
    if (!engineCenter)
        engineCenter = new ENotificationCenter();
    return engineCenter;
}

void ENotificationCenter::deleteInstance() {
    delete engineCenter;
    engineCenter = nullptr;
}

ENotificationCenter& ENotificationCenter::staticCenter() {
    static ENotificationCenter center;
    return center;
}

void ENotificationCenter::post(const char* name) {
    if (!name)
        return;
    ENotification notification(name);
    auto entry = names_.find(notification.name);
    if (entry == names_.end())
        return;
    // A handler may remove listeners (even its own): walk a copy and skip whoever left.
    std::vector<NotificationListner*> receivers(entry->second.begin(), entry->second.end());
    for (NotificationListner* listener : receivers) {
        // Until it is found in the live list the listener is only compared, never read, so an
        // earlier handler may remove and delete it. One added during the post waits for the next.
        auto live = names_.find(notification.name);
        if (live == names_.end() ||
            std::find(live->second.begin(), live->second.end(), listener) == live->second.end())
            continue;
        auto handler = listener->handlers.find(notification.name);
        if (handler == listener->handlers.end() || !handler->second)
            continue;
        // A handler that removes its own listener erases the stored function; this copy lives
        // until the call returns.
        NotificationListner::Handler call = handler->second;
        call();
    }
}

void ENotificationCenter::dispatch(int key, void* first, void* second) {
    for (const auto& list : keyed_) {
        if (list->key != key)
            continue;
        std::vector<ENotificationList::Callback> callbacks = list->callbacks;
        // The last callback added is called first.
        for (auto callback = callbacks.rbegin(); callback != callbacks.rend(); ++callback)
            (*callback)(first, second);
        return;
    }
}

void ENotificationCenter::addListener(NotificationListner* listener, const char* name,
                                      NotificationListner::Handler handler) {
    if (!listener || !name)
        return;
    // Registering the same name again replaces the handler but keeps the listener's place in the
    // order.
    listener->handlers[name] = std::move(handler);
    std::list<NotificationListner*>& list = names_[name];
    if (std::find(list.begin(), list.end(), listener) == list.end())
        list.push_back(listener);
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void ENotificationCenter::removeListener(NotificationListner* listener) {
    for (auto& [name, list] : names_) {
        if (std::find(list.begin(), list.end(), listener) == list.end())
            continue;
        listener->handlers.erase(name);
        list.remove(listener);
    }
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void ENotificationCenter::addCallback(int key, ENotificationList::Callback callback) {
    if (!callback)
        return;
    for (const auto& list : keyed_) {
        if (list->key == key) {
            // Duplicates are not filtered: a callback added twice is called twice.
            list->callbacks.push_back(callback);
            return;
        }
    }
    auto list = std::make_unique<ENotificationList>();
    list->key = key;
    list->callbacks.push_back(callback);
    keyed_.push_back(std::move(list));
}
