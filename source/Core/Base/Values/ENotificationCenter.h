#pragma once

#include "Core/Base/Values/EObject.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A receiver of notifications by name: its own map from name to handler. The caller owns the
// listener and keeps it alive until it is removed or the centre is gone.
class NotificationListner : public EObject {
public:
    using Handler = std::function<void()>;
    std::map<std::string, Handler> handlers;
};

// Callbacks of one integer key, called with two untyped pointers.
struct ENotificationList {
    using Callback = void (*)(void*, void*);
    int key = 0;
    std::vector<Callback> callbacks;
};

// Exists only while a post is delivered.
class ENotification : public EObject {
public:
    explicit ENotification(std::string name) : name(std::move(name)) {}
    std::string name;
};

// Lets engine code announce events without knowing who listens: by name to listener objects,
// or by integer key to plain callbacks. The engine itself installs no receiver.
class ENotificationCenter : public EObject {
public:
    ENotificationCenter() = default;
    ~ENotificationCenter() override;
    ENotificationCenter(const ENotificationCenter&) = delete;
    ENotificationCenter& operator=(const ENotificationCenter&) = delete;

    // The engine's centre, made on first use; deleteInstance (from the engine's destructor)
    // drops it so that a rebuilt engine gets a fresh one.
    static ENotificationCenter* getInstance();
    static void deleteInstance();
    // The process-wide centre of the application's events.
    static ENotificationCenter& staticCenter();

    void post(const char* name);
    void dispatch(int key, void* first, void* second);

    // Registration: a handler for name, kept in the listener's own map.
    void addListener(NotificationListner* listener, const char* name, NotificationListner::Handler handler);
    // Takes the listener out of every name's list and deletes its handlers for those names.
    void removeListener(NotificationListner* listener);
    // A callback for key, added to the first list of that key (made at the end when absent).
    void addCallback(int key, ENotificationList::Callback callback);

private:
    std::vector<NotificationListner*> listeners_;
    std::map<std::string, std::list<NotificationListner*>> names_;
    std::vector<std::unique_ptr<ENotificationList>> keyed_;
};
